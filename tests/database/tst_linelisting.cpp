// The key statements of the line listings (LineListing::keyed) on a real
// database: the keys a listing puts in a column's order are the rows, sums
// and values the listing's own statement gives, whichever index SQLite is
// steered to; a column the lines' index lacks is read by date, one it holds
// from the index alone, a goods name from the index with the line's own name
// read by key, and a page of the members' lines is found by key.
#include "database/linelisting.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

const char *const Range = "(fsrq between '2024-03-01 00:00:00' and '2024-03-31 23:59:59')";
const char *const EveryType = "(ywlx in ('购进入库','零售出库','零售退回','销售出库','盘点盈亏'))";

// Lines of March and of April, five business types, members on some retail
// lines, goods 9 without a record (its name on the line).
void insertLines()
{
    Sql::exec("insert into t_goods_info (goodsid, goods, spec) values (1, '苹果', '箱'), (2, '香蕉', null), "
              "(3, null, '袋')");
    Sql::exec("insert into t_member (memberid, card, member) values (1, 'C1', '张三'), (2, 'C2', '李四')");
    const QStringList types{"购进入库", "零售出库", "零售退回", "销售出库", "盘点盈亏"};
    Sql::Transaction t(Sql::connection());
    for (int i = 0; i < 60; ++i) {
        const QString day = QStringLiteral("2024-%1-%2 00:00:00").arg(i < 50 ? "03" : "04").arg(1 + i % 28, 2, 10, QChar('0'));
        const int goods = i % 4 == 3 ? 9 : 1 + i % 3;
        Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, goods, spec, total, amount, store, bz, "
                  "memberid) values (:b, :y, :f, :g, :gn, :gs, :t, :a, :s, :bz, :m)",
                  {{"b", 100 + i / 3}, {"y", types.at(i % types.size())}, {"f", day}, {"g", goods},
                   {"gn", goods == 9 ? QVariant("旧货") : QVariant()}, {"gs", i % 2 ? QVariant("件") : QVariant()},
                   {"t", 1 + i % 4}, {"a", i % 6 == 0 ? QVariant() : QVariant(i * 1.5 - 20)},
                   {"s", i % 2 ? "仓库A" : "仓库B"}, {"bz", i % 3 == 0 ? QVariant() : QVariant(QString("备注%1").arg(i % 5))},
                   {"m", i % 5 == 1 ? QVariant(1 + i % 2) : QVariant()}})
            .finish();
    }
    t.commit();
}

QString planOf(const QString &statement)
{
    QSqlQuery q = Sql::exec(QStringLiteral("explain query plan ") + statement);
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(QLatin1Char('|'));
}

// Every row of a statement as text, sorted.
QStringList rowsOf(const QString &statement, const QVariantMap &params = {})
{
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    Sql::select(Sql::connection(), statement, params, &fields, &rows);
    QStringList out;
    for (const auto &row : rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

} // namespace

class TestLineListing : public QObject
{
    Q_OBJECT

private slots:
    // Ordered by a column: the key statement's keys, sums and values are the
    // listing's own, read through the view; the plan is the one named.
    void orderedKeysAsTheListing_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("plan");  // a step the key statement's plan holds
        const QString lines = QStringLiteral("select bseqid,ywlx,goodsid,goods,spec,total,amount,store,bz,fsrq from t_detail where ")
                              + Range + " and " + EveryType;
        QTest::newRow("remark, outside the lines' index: by date") << lines << "bz" << "USING INDEX ix_t_bill_detail_fsrq";
        QTest::newRow("amount: the index alone") << lines << "amount" << "USING COVERING INDEX ix_t_bill_detail_ywlx";
        QTest::newRow("document number: the index alone") << lines << "bseqid" << "USING COVERING INDEX ix_t_bill_detail_ywlx";
        QTest::newRow("warehouse: the index alone") << lines << "store" << "USING COVERING INDEX ix_t_bill_detail_ywlx";
        QTest::newRow("goods name: the index alone") << lines << "goods" << "USING COVERING INDEX ix_t_bill_detail_ywlx";
        QTest::newRow("no type chosen: by date") << QStringLiteral("select bz, total, amount from t_detail where ") + Range
                                                 << "bz" << "USING INDEX ix_t_bill_detail_fsrq";
        QTest::newRow("a quoted type name stays as written")
            << lines + " and (bz<>'ywlx in' or bz is null)" << "bz" << "USING INDEX ix_t_bill_detail_fsrq";
        QTest::newRow("members' lines, through their view, the member from the lines' index")
            << QStringLiteral("select * from t_member_detail where ") + Range + " and (ywlx='零售出库' or ywlx='零售退回')"
            << "member" << "SEARCH d USING COVERING INDEX ix_t_bill_detail_ywlx";
    }
    void orderedKeysAsTheListing()
    {
        QFETCH(QString, listing);
        QFETCH(QString, field);
        QFETCH(QString, plan);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        insertLines();
        QString keys, rows, lookup, own;
        QVERIFY(LineListing::keyed(listing, {"total", "amount"}, QString(), &keys, &rows, field, &lookup, &own));
        QVERIFY2(planOf(keys).contains(plan), qPrintable(keys + "\n" + planOf(keys)));
        if (listing.contains("'ywlx in'"))
            QVERIFY2(keys.contains("bz<>'ywlx in'"), qPrintable(keys));

        // The order's value of each key: the joined record's, else the line's
        // own, read by key.
        QVERIFY(lookup.isEmpty() || !own.isEmpty());
        QStringList read;
        const QStringList keyRows = rowsOf(keys);
        QMap<qint64, QString> ownValue;
        if (!own.isEmpty())
            for (const QString &r : rowsOf(own, {{"keys", QStringLiteral("[%1]").arg(rowsOf("select ID from t_bill_detail").join(','))}}))
                ownValue.insert(r.section('|', 0, 0).toLongLong(), r.section('|', 1));
        QMap<qint64, QString> looked;
        if (!lookup.isEmpty())
            for (const QString &r : rowsOf(lookup))
                looked.insert(r.section('|', 0, 0).toLongLong(), r.section('|', 1));
        for (const QString &r : keyRows) {
            const QStringList cells = r.split('|');
            QString value = cells.last();
            if (!lookup.isEmpty()) {
                const QString found = looked.value(value.toLongLong(), "NULL");
                value = found != "NULL" ? found : ownValue.value(cells.first().toLongLong(), "NULL");
            }
            read << QStringList{cells.at(0), cells.at(1), cells.at(2), value}.join('|');
        }
        read.sort();
        const QStringList expected =
            rowsOf(QStringLiteral("select ID, total, amount, %1 from %2").arg(field, listing.section(" from ", 1)));
        QCOMPARE(read, expected);
        QVERIFY(!expected.isEmpty());

        // A page of rows by key through the view: its plan finds each line by key.
        const QString page = planOf(QString(rows).replace(":keys", "'[1,2,3]'"));
        QVERIFY2(page.contains("USING INTEGER PRIMARY KEY"), qPrintable(page));
        QVERIFY2(!page.contains("ix_t_bill_detail"), qPrintable(page));
    }
};

QTEST_MAIN(TestLineListing)
#include "tst_linelisting.moc"
