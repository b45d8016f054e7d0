// Sums added up per key while the rows are read must give what SQLite's own
// GROUP BY gives for the same rows: every case is checked against
// "select key, sum(v), min(v), max(v) ... group by key" on a real file.
#include "platform/groupedsums.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

// One temporary folder serves the whole run; init and cleanup open and close t.db in it around
// every test function and data row.
class TestGroupedSums : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Packs the first four columns of each result row (key, sum, min, max) into a nested list, the
    // same shape sameAsGroupBy builds from the GroupedSums groups, so both compare item by item.
    QVariantList groupBy(const QString &select)
    {
        QVariantList rows;
        QSqlQuery q = Sql::exec(select);
        while (q.next())
            rows << QVariant(QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)});
        return rows;
    }

private slots:
    // Runs before every data row, so each case starts from an empty t_lines; dropping first keeps
    // the previous row's data out.
    void init()
    {
        QVERIFY(openBareConnection(dir.filePath("t.db")));
        Sql::exec("drop table if exists t_lines").finish();
        // No declared types: each value keeps the type it was written with.
        Sql::exec("create table t_lines (k, v, kind TEXT)").finish();
    }
    // Paired with init: each row's connection is closed before the next opens one on the same
    // file.
    void cleanup()
    {
        closeBareConnection();
    }

    // Each string is pasted into an insert as SQL literals; the rows pick where SQLite's rules are
    // easy to miss: key order across types, integer against real sums, NULLs, and 5 equal to 5.0.
    void sameAsGroupBy_data()
    {
        QTest::addColumn<QString>("values");  // "(key, value)" rows for the insert
        QTest::newRow("integer keys out of order") << "(3,1.5),(1,2.25),(3,-4.0),(2,7.0),(1,0.5)";
        QTest::newRow("integers stay an integer sum") << "(1,2),(1,3),(2,5)";
        QTest::newRow("an integer and a real make a real sum") << "(1,2),(1,0.5)";
        QTest::newRow("NULL values skipped, all NULL gives NULL") << "(1,NULL),(1,4.0),(2,NULL),(2,NULL)";
        QTest::newRow("NULL key is one group, first") << "(NULL,1.0),(5,2.0),(NULL,3.0)";
        QTest::newRow("5 and 5.0 are one key") << "(5,1.0),(5.0,2.0),(5.5,4.0)";
        QTest::newRow("day texts in byte order") << "('2024-03-02 00:00:00',1.0),('2024-03-01 00:00:00',2.0),"
                                                     "('2024-03-02 00:00:00',4.0),('2024-02-29 00:00:00',8.0)";
        QTest::newRow("numbers before texts") << "('1',1.0),(1,2.0),('a',4.0),(NULL,8.0)";
        QTest::newRow("min and max among negatives and zero") << "(1,-3.5),(1,0),(1,-0.25),(2,-1),(2,-7)";
        QTest::newRow("no rows") << "";
    }
    void sameAsGroupBy()
    {
        QFETCH(QString, values);
        // For "no rows" the insert is skipped, since "values " with nothing after it is not a
        // statement; both sides must then give zero groups.
        if (!values.isEmpty())
            Sql::exec("insert into t_lines (k, v) values " + values).finish();
        // SQLite's own GROUP BY, ordered by key, so GroupedSums must give groups in that order
        // too: NULL first, then numbers, then texts by bytes.
        const QVariantList expected = groupBy("select k, sum(v), min(v), max(v) from t_lines group by k order by k");
        // v appears three times because each Fold takes one column after the key by position: Sum
        // the second, Min the third, Max the fourth; the empty braces bind no parameters.
        const auto groups = GroupedSums::read(Sql::connection(), "select k, v, v, v from t_lines", {},
                                              {GroupedSums::Fold::Sum, GroupedSums::Fold::Min, GroupedSums::Fold::Max});
        QVariantList got;
        for (const GroupedSums::Group &g : groups)
            got << QVariant(QVariantList{g.key, g.values.at(0), g.values.at(1), g.values.at(2)});
        // Sizes first, so a missing or extra group fails here instead of indexing past either list
        // below.
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            const QVariantList a = got.at(i).toList(), e = expected.at(i).toList();
            for (int c = 0; c < 4; ++c) {
                const QString where = QStringLiteral("group %1, column %2").arg(i).arg(c);
                // NULL must match NULL: a group whose values are all NULL sums to NULL in SQLite,
                // not 0, and a NULL key stays NULL.
                QVERIFY2(a.at(c).isNull() == e.at(c).isNull(), qPrintable(where + " NULL"));
                if (e.at(c).isNull())
                    continue;
                // An integer sum stays an integer, as SQLite gives it.
                const bool integer = e.at(c).userType() == QMetaType::LongLong;
                if (c > 0)  // of a key that is one number twice (5 and 5.0), either form
                    QVERIFY2((a.at(c).userType() == QMetaType::LongLong) == integer, qPrintable(where + " type"));
                // Values are compared as text, so no float tolerance is needed: for (1,2),(1,0.5)
                // both sides must print 2.5.
                QVERIFY2(a.at(c).toString() == e.at(c).toString(), qPrintable(where + ": " + a.at(c).toString() +
                                                                               " where " + e.at(c).toString()));
            }
        }
    }

    // Only rows of kind 'a' count once :kind is bound: key 1 sums 1.0 (its 2.0 is kind 'b') and
    // key 2 sums 4.0, giving two groups.
    void conditionsAndParametersReachTheStatement()
    {
        Sql::exec("insert into t_lines values (1,1.0,'a'),(1,2.0,'b'),(2,4.0,'a')").finish();
        const auto groups = GroupedSums::read(Sql::connection(), "select k, v from t_lines where kind=:kind",
                                              {{"kind", "a"}}, {GroupedSums::Fold::Sum});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).values.at(0).toDouble(), 1.0);
        QCOMPARE(groups.at(1).values.at(0).toDouble(), 4.0);
        // A statement SQLite refuses, or a parameter without a value, throws.
        QVERIFY_EXCEPTION_THROWN(GroupedSums::read(Sql::connection(), "select k, v from t_lines where kind=:kind", {},
                                                   {GroupedSums::Fold::Sum}),
                                 SqlError);
        // A column t_lines lacks makes SQLite refuse the statement, which must surface as SqlError
        // rather than as an empty result.
        QVERIFY_EXCEPTION_THROWN(GroupedSums::read(Sql::connection(), "select k, nothere from t_lines", {},
                                                   {GroupedSums::Fold::Sum}),
                                 SqlError);
    }
};

QTEST_MAIN(TestGroupedSums)
#include "tst_groupedsums.moc"
