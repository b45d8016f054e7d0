/*
 * Qt tests that run the Dataset and Sql helpers against a database file kept in a temporary
 * directory. Before each test, init opens a bare connection and rebuilds t_goods with two rows;
 * cleanup closes it again. The tests cover reading rows and value kinds, binding named parameters,
 * and writing appends, edits and deletes back to the table through the dataset's current row. They
 * also check that an Sql::Transaction left by an exception before commit keeps none of its writes.
 */
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestDataset : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init()
    {
        QVERIFY(openBareConnection(dir.filePath("t.db")));
        // Tables from earlier tests stay in the file; t_lines comes from
        // appendedRowCarriesItsKeyAndDefaults, which creates it without dropping it.
        Sql::exec("drop table if exists t_goods").finish();
        Sql::exec("drop table if exists t_lines").finish();
        // goods compares without regard to case, and fsrq holds dates as text.
        Sql::exec("create table t_goods (goodsid INTEGER, goods TEXT COLLATE NOCASE, price REAL, fsrq TEXT)").finish();
        // Row 2 has NULL price and date, for the tests that read NULLs.
        Sql::exec("insert into t_goods values (1,'可乐',2.5,'2024-01-02 00:00:00'),(2,'雪碧',NULL,NULL)").finish();
    }
    void cleanup()
    {
        closeBareConnection();
    }

    void openReadsAllRowsAndNullsReadAsZeroOrEmpty()
    {
        Dataset ds("goodsinfo");
        // :a gets its value from setParam before open is called.
        ds.setSql("select * from t_goods where goodsid>=:a order by goodsid");
        ds.setParam("a", 1);
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        // Field names match regardless of case, so "GOODS" reads column goods.
        QCOMPARE(ds.asString("GOODS"), QString("可乐"));
        ds.next();
        QVERIFY(!ds.eof());
        // On row 2, asFloat reads the NULL price as 0.0 and asString reads the NULL date as an
        // empty string.
        QCOMPARE(ds.asFloat("price"), 0.0);
        QCOMPARE(ds.asString("fsrq"), QString());
        ds.next();
        QVERIFY(ds.eof());
        // An unknown field name throws SqlError instead of giving an invalid value.
        QVERIFY_EXCEPTION_THROWN(ds.value("nosuchfield"), SqlError);
    }

    void valuesKeepTheirKinds()
    {
        Sql::exec("create table t_pic (id INTEGER, photo BLOB, price REAL, name TEXT)").finish();
        // The bytes include a zero, so an equal read-back shows the blob is not cut short at it.
        QByteArray jpeg("\xFF\xD8\x00\x01", 4);
        // QString() is bound as NULL, as the isNull check below shows.
        Sql::exec("insert into t_pic values (:a, :b, :c, :d)", {{"a", 7}, {"b", jpeg}, {"c", 2.5}, {"d", QString()}}).finish();
        for (int i = 0; i < 3000; ++i)  // more distinct texts than are shared
            Sql::exec("insert into t_pic values (:a, null, null, :d)", {{"a", i}, {"d", QString("名%1").arg(i % 1500)}}).finish();
        Dataset ds;
        ds.open("select id, photo, price, name, id*1.5 as half from t_pic order by rowid");
        // An INTEGER column comes back as qlonglong, not int.
        QCOMPARE(ds.value("id").userType(), int(QMetaType::LongLong));
        QCOMPARE(ds.value("photo").toByteArray(), jpeg);
        QCOMPARE(ds.value("price").toDouble(), 2.5);
        QVERIFY(ds.value("name").isNull());
        // The computed column reads back as a number: id 7 times 1.5 gives 10.5.
        QCOMPARE(ds.asFloat("half"), 10.5);
        // Row 0 is the blob row, so dataset row r came from loop pass r-1. For example, row 1501
        // came from pass 1500, which gives 1500 % 1500 = 0 and so 名0, while row 3000 gives 名1499.
        for (int row : {1, 1501, 2000, 3000})
            QCOMPARE(ds.valueAt(row, 3).toString(), QString("名%1").arg((row - 1) % 1500));
    }

    // Repeated texts are shared while a column has few enough different ones;
    // every cell reads back its own text before, at and past that point.
    void manyDifferentTextsReadBackExactly()
    {
        Dataset ds;
        // The query makes 80000 rows. name takes 40000 values, each used twice, unit is '' on
        // every third row, and same has one text on all rows.
        ds.open("with recursive n(i) as (select 0 union all select i+1 from n where i < 79999) "
                "select i, 'g' || (i % 40000) as name, case when i % 3 = 0 then '' else 'u' || (i % 7) end as unit, "
                "'同一' as same from n");
        QCOMPARE(ds.recordCount(), 80000);
        for (int row = 0; row < 80000; ++row) {
            const QString name = ds.valueAt(row, 1).toString();
            const QString unit = ds.valueAt(row, 2).toString();
            // Any mismatched cell fails with its row number and what was read.
            if (name != QString("g%1").arg(row % 40000) ||
                unit != (row % 3 == 0 ? QString() : QString("u%1").arg(row % 7)) || ds.valueAt(row, 3).toString() != "同一")
                QFAIL(qPrintable(QString("row %1: %2 %3").arg(row).arg(name, unit)));
        }
    }

    void datesAreBoundAsStoredText()
    {
        Dataset ds;
        // The QDate and QDateTime bounds must compare with the stored text. Only row 1's
        // '2024-01-02 00:00:00' falls between them, because row 2's date is NULL.
        ds.open("select * from t_goods where fsrq between :a and :b",
                {{"a", QDate(2024, 1, 2)}, {"b", QDateTime(QDate(2024, 1, 2), QTime(23, 59, 59))}});
        QCOMPARE(ds.recordCount(), 1);
        // An empty date is stored as NULL, through a statement and through a dataset.
        Sql::exec("update t_goods set fsrq=:a where goodsid=1", {{"a", QDate()}}).finish();
        // An invalid QDate was written as NULL, not as an empty text.
        QVERIFY(Sql::scalar("select fsrq from t_goods where goodsid=1").isNull());
        ds.open("select * from t_goods where goodsid=2");
        // setValue is used here without edit(), and post still writes the change.
        ds.setValue("fsrq", QDateTime());
        ds.post();
        // Both rows are now NULL: row 1 from the update above and row 2 from this post.
        QCOMPARE(Sql::scalar("select count(*) from t_goods where fsrq is null").toInt(), 2);
        ds.setValue("fsrq", QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
        ds.post();
        // A second post on the same row stores the QDateTime as "yyyy-MM-dd hh:mm:ss" text.
        QCOMPARE(Sql::scalar("select fsrq from t_goods where goodsid=2").toString(), QString("2024-03-05 09:30:00"));
    }

    void appendEditPostAndDelete()
    {
        Dataset ds;
        ds.open("select * from t_goods order by goodsid");
        // The spy counts reloaded emissions from here on.
        QSignalSpy reloads(&ds, &Dataset::reloaded);
        ds.append();
        ds.setValue("goodsid", 3);
        ds.setValue("goods", "芬达");
        // Posting the appended row inserts it, adds it to the record count and emits reloaded
        // once.
        ds.post();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(reloads.count(), 1);
        // moveTo is zero-based, so this is goodsid 2. The count check shows no other row got price
        // 3.
        ds.moveTo(1);
        ds.edit();
        ds.setValue("price", 3.0);
        ds.post();
        QCOMPARE(Sql::scalar("select price from t_goods where goodsid=2").toDouble(), 3.0);
        QCOMPARE(Sql::scalar("select count(*) from t_goods where price=3").toInt(), 1);
        ds.first();
        // After goodsid 1 is deleted, the next row, 雪碧, becomes current.
        ds.deleteCurrent();
        QCOMPARE(Sql::scalar("select count(*) from t_goods").toInt(), 2);
        QCOMPARE(ds.asString("goods"), QString("雪碧"));
    }

    // The row a post or delete changes is the dataset's current row, also
    // among rows that look alike in what the result shows.
    void postAndDeleteFindTheCurrentRow_data()
    {
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("rows");     // insert ... select, in table order
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("row");          // the dataset row edited, then deleted
        QTest::addColumn<QString>("check");    // select of the edited row's marker
        // The rows differ only in ID, and dataset row 1 must update ID=2.
        QTest::newRow("same values, hidden key") << "ID INTEGER PRIMARY KEY AUTOINCREMENT, goodsid INTEGER, bz TEXT"
                                                 << "select 1, 'x' union all select 1, 'x'"
                                                 << "select * from t_rows order by ID" << 1 << "ID=2";
        // The shown columns are unique only through ID, and the edit must land on the row with bz
        // 'y'.
        QTest::newRow("hidden key, other columns differ") << "ID INTEGER PRIMARY KEY AUTOINCREMENT, goodsid INTEGER, bz TEXT"
                                                          << "select 1, 'x' union all select 1, 'y'"
                                                          << "select ID, goodsid from t_rows order by ID" << 1 << "bz='y'";
        // Row 2 holds NULLs, which an equality test in SQL never matches.
        QTest::newRow("NULLs, no key") << "goodsid INTEGER, bz TEXT, price REAL"
                                       << "select 1, 'x', 2 union all select 1, null, null"
                                       << "select goodsid, bz, price from t_rows order by rowid" << 1 << "rowid=2";
        // In binary floating point 0.1 + 0.2 is not exactly 0.3, so editing row 0 must touch rowid
        // 1 alone.
        QTest::newRow("computed REAL, no key") << "goodsid INTEGER, bz TEXT, price REAL"
                                               << "select 1, 'x', 0.1 + 0.2 union all select 1, 'x', 0.3"
                                               << "select goodsid, bz, price from t_rows order by rowid" << 0 << "rowid=1";
        // Under NOCASE 'ABC' equals 'abc', so matching by text alone would hit both rows.
        QTest::newRow("texts differing in case, no key") << "goodsid INTEGER, bz TEXT COLLATE NOCASE"
                                                         << "select 1, 'ABC' union all select 1, 'abc'"
                                                         << "select * from t_rows order by rowid" << 1 << "rowid=2";
    }
    void postAndDeleteFindTheCurrentRow()
    {
        QFETCH(QString, create);
        QFETCH(QString, rows);
        QFETCH(QString, select);
        QFETCH(int, row);
        QFETCH(QString, check);
        Sql::exec("drop table if exists t_rows").finish();
        Sql::exec(QString("create table t_rows (%1, mark INTEGER)").arg(create)).finish();
        // Tables with ID insert goodsid and bz; the rest insert price as well when they have it.
        const QString cols = create.startsWith("ID") ? "goodsid, bz" : create.contains("price") ? "goodsid, bz, price" : "goodsid, bz";
        Sql::exec(QString("insert into t_rows (%1) %2").arg(cols, rows)).finish();
        Dataset ds;
        ds.open(select);
        ds.moveTo(row);
        ds.edit();
        ds.setValue("goodsid", 9);
        ds.post();
        // Exactly one row changed, and check picks out that row.
        QCOMPARE(Sql::scalar("select count(*) from t_rows where goodsid=9").toInt(), 1);
        QCOMPARE(Sql::scalar(QString("select count(*) from t_rows where goodsid=9 and %1").arg(check)).toInt(), 1);
        // Edited twice: the row is found again with its new values.
        ds.setValue("goodsid", 10);
        ds.post();
        QCOMPARE(Sql::scalar(QString("select count(*) from t_rows where goodsid=10 and %1").arg(check)).toInt(), 1);
        // Of the two rows, only the edited one is deleted.
        ds.deleteCurrent();
        QCOMPARE(Sql::scalar("select count(*) from t_rows").toInt(), 1);
        QCOMPARE(Sql::scalar("select count(*) from t_rows where goodsid=10").toInt(), 0);
    }

    void appendedRowCarriesItsKeyAndDefaults()
    {
        // ID is assigned by the table, and xz falls back to 0 when left out.
        Sql::exec("create table t_lines (ID INTEGER PRIMARY KEY AUTOINCREMENT, goodsid INTEGER, "
                  "xz INTEGER NOT NULL DEFAULT 0, price REAL)").finish();
        Sql::exec("insert into t_lines (goodsid) values (1)").finish();
        Dataset ds;
        ds.open("select * from t_lines");
        ds.append();
        ds.setValue("goodsid", 1);
        ds.setValue("price", "2.5");  // stored as a number by the column
        ds.post();
        // After post, the dataset shows the ID the table gave (2, after the existing 1) and xz's
        // default instead of NULL.
        QCOMPARE(ds.asInteger("ID"), 2);
        QCOMPARE(ds.value("xz").toInt(), 0);
        QVERIFY(!ds.value("xz").isNull());
        QCOMPARE(ds.value("price").userType(), int(QMetaType::Double));
        // The new row can be edited and deleted at once, and only it changes.
        ds.setValue("xz", true);
        ds.post();
        QCOMPARE(Sql::scalar("select group_concat(xz) from t_lines order by ID").toString(), QString("0,1"));
        ds.deleteCurrent();
        // Deleting the posted row leaves only the original ID 1.
        QCOMPARE(Sql::scalar("select ID from t_lines").toInt(), 1);
    }

    void deletingANewRowDropsOnlyIt()
    {
        Dataset ds;
        ds.open("select * from t_goods order by goodsid");
        ds.append();
        ds.setValue("goodsid", 3);
        // Deleting an append that was never posted just drops it. Editing ends and the table keeps
        // its two rows.
        ds.deleteCurrent();
        QVERIFY(!ds.isEditing());
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(Sql::scalar("select count(*) from t_goods").toInt(), 2);
    }

    void rowGoneThrows()
    {
        Dataset ds;
        ds.open("select * from t_goods order by goodsid");
        // The row is removed behind the dataset's back, so its current row can no longer be found.
        Sql::exec("delete from t_goods where goodsid=1").finish();
        ds.setValue("price", 9.0);
        // Both post and deleteCurrent throw, and the other row is untouched.
        QVERIFY_EXCEPTION_THROWN(ds.post(), SqlError);
        QVERIFY_EXCEPTION_THROWN(ds.deleteCurrent(), SqlError);
        QCOMPARE(Sql::scalar("select count(*) from t_goods").toInt(), 1);
    }

    void everyNamedParameterNeedsAValue()
    {
        Dataset ds;
        ds.setSql("select * from t_goods where goodsid=:a and goods=:b");
        ds.setParam("a", 1);
        ds.setParam("c", QStringLiteral("可乐"));  // a misspelt name leaves :b without a value
        // :b has no value, so open throws before running anything.
        QVERIFY_EXCEPTION_THROWN(ds.open(), SqlError);
        // exec throws when :p has no value, and the price stays 2.5.
        QVERIFY_EXCEPTION_THROWN(Sql::exec("update t_goods set price=:p where goodsid=:a", {{"a", 1}}), SqlError);
        QCOMPARE(Sql::scalar("select price from t_goods where goodsid=1").toDouble(), 2.5);
        // NULL is a value; names the statement does not use are ignored; ":a" and "a" are one name.
        ds.setParam(":b", QVariant());
        ds.open();
        // goods = NULL matches no row, so the result is empty.
        QCOMPARE(ds.recordCount(), 0);
        // ":p" and "a" both bind, "z" is ignored, and exactly one row is updated.
        QCOMPARE(Sql::exec("update t_goods set price=:p where goodsid=:a", {{":p", 3.5}, {"a", 1}, {"z", 0}})
                     .numRowsAffected(), 1);
        // Times and literals with colons are no parameters.
        QCOMPARE(Sql::scalar("select count(*) from t_goods where fsrq='2024-01-02 00:00:00'").toInt(), 1);
    }

    void failedStatementThrows()
    {
        Dataset ds;
        ds.setSql("select * from no_such_table");
        // Both a failed select and a failed insert throw SqlError.
        QVERIFY_EXCEPTION_THROWN(ds.open(), SqlError);
        QVERIFY_EXCEPTION_THROWN(Sql::exec("insert into t_goods (nosuch) values (1)"), SqlError);
    }

    // However the third of five writes fails, none of them stays.
    void anyFailureOnTheThirdWriteLeavesNone_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused statement") << "statement";
        QTest::newRow("broken unique key") << "unique";
        QTest::newRow("unbound parameter") << "parameter";
        QTest::newRow("write through a dataset") << "dataset";
        QTest::newRow("exception from elsewhere") << "other";
    }
    void anyFailureOnTheThirdWriteLeavesNone()
    {
        QFETCH(QString, failure);
        // The unique index makes a second goodsid 10 fail at i == 2 in the "unique" case.
        Sql::exec("create unique index ux_goods on t_goods (goodsid)").finish();
        Dataset ds;
        ds.open("select * from t_goods");
        bool thrown = false;
        try {
            // The transaction is left by the exception before commit, and the checks below show
            // its writes are undone.
            Sql::Transaction tx;
            for (int i = 0; i < 5; ++i) {
                const int id = (i == 2 && failure == "unique") ? 10 : 10 + i;
                if (i == 2 && failure == "statement") {
                    Sql::exec("insert into t_goods (nosuch) values (1)");
                    continue;
                }
                if (i == 2 && failure == "parameter") {
                    // "B " does not name :b, so :b has no value and the statement throws.
                    Sql::exec("insert into t_goods (goodsid, goods) values (:a, :b)", {{"a", id}, {"B ", "x"}});
                    continue;
                }
                if (i == 2 && failure == "other")
                    throw std::runtime_error("stop");
                if (failure == "dataset") {
                    ds.append();
                    // goodsid 1 already exists, so the third post breaks the unique index.
                    ds.setValue("goodsid", i == 2 ? 1 : id);  // 1 is taken
                    ds.post();
                } else {
                    Sql::exec("insert into t_goods (goodsid) values (:a)", {{"a", id}}).finish();
                }
            }
            tx.commit();
        } catch (const std::exception &) {
            thrown = true;
        }
        QVERIFY(thrown);
        // Nothing from passes 0 and 1 remains, and only the two seeded rows are left.
        QCOMPARE(Sql::scalar("select count(*) from t_goods where goodsid>=10").toInt(), 0);
        QCOMPARE(Sql::scalar("select count(*) from t_goods").toInt(), 2);
    }

    void errorOnThirdOfFiveWritesLeavesNone()
    {
        try {
            Sql::Transaction tx;
            for (int i = 0; i < 5; ++i)
                Sql::exec(i == 2 ? "insert into t_goods (nosuch) values (1)" : "insert into t_goods (goodsid) values (:a)",
                          {{"a", 10 + i}}).finish();
            tx.commit();
            // This is reached only if no exception was thrown.
            QFAIL("no exception");
        } catch (const SqlError &) {
        }
        QCOMPARE(Sql::scalar("select count(*) from t_goods where goodsid>=10").toInt(), 0);
        // The connection is usable again after the rollback.
        Sql::Transaction tx;
        Sql::exec("insert into t_goods (goodsid) values (20)").finish();
        tx.commit();
        QCOMPARE(Sql::scalar("select count(*) from t_goods where goodsid=20").toInt(), 1);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
