/*
 * Checks the key allocators against a test database. Each Next function is expected to return one
 * more than the largest key in use, or 1 when none is, and to leave that value in its global. It
 * reserves nothing until a row with the key is saved. kind() pairs each allocator with its global,
 * key column and an insert statement, so the data-driven keys() test can run the same steps for
 * every kind after clearKeys() empties every table holding that column. postDocument() and
 * distinctNumbers() replay a posting inside one Sql::Transaction and read back the numbers its
 * rows got. Every test opens its own TestDatabase.
 */
#include "database/f_dm.h"
#include "database/keyalloc.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

using Allocator = std::function<int()>;

// One key kind as the data-driven test sees it: the allocator to call, the global it must update,
// the column that carries the key, and a statement that saves one row with that key.
struct KeyKind
{
    Allocator next;
    // Points at the allocator's global so the test can preset it before a call and read back what
    // the call left there.
    int *global;
    QString column;
    QString insert;  // puts one row with key :k (and a few required texts) into the base table
};

// Maps a row name from keys_data() to its KeyKind, and any name not matched falls through to
// goods. 'settle' and 'cash journal' share NextSettleSeqId and newjsbseqid but insert into
// different tables, so the cash-journal row shows that keys saved in t_sz_detail are counted by
// the same allocator.
KeyKind kind(const QString &name)
{
    if (name == QLatin1String("user"))
        return {NextUserId, &newuserid, QStringLiteral("userid"),
                QStringLiteral("insert into t_user_info (userid, name, userbh) values (:k, '员工', 'u')")};
    if (name == QLatin1String("company"))
        return {NextCompanyId, &newcompanyid, QStringLiteral("companyid"),
                QStringLiteral("insert into t_company_info (companyid, companyinfo) values (:k, '单位')")};
    if (name == QLatin1String("bill"))
        return {NextBillSeqId, &newbseqid, QStringLiteral("bseqid"),
                QStringLiteral("insert into t_bill_header (bseqid, ywlx) values (:k, '购进入库')")};
    if (name == QLatin1String("settle"))
        return {NextSettleSeqId, &newjsbseqid, QStringLiteral("jsbseqid"),
                QStringLiteral("insert into t_js_detail (jsbseqid, jslx) values (:k, '应付')")};
    if (name == QLatin1String("cash journal"))
        return {NextSettleSeqId, &newjsbseqid, QStringLiteral("jsbseqid"),
                QStringLiteral("insert into t_sz_detail (jsbseqid, szlb) values (:k, '收入')")};
    if (name == QLatin1String("priceclass"))
        return {NextPriceClassId, &newjgclid, QStringLiteral("jgclid"),
                QStringLiteral("insert into t_price_cl (jgclid, jgcl) values (:k, '批发价')")};
    if (name == QLatin1String("member"))
        return {NextMemberId, &newmemberid, QStringLiteral("memberid"),
                QStringLiteral("insert into t_member (memberid, card, member) values (:k, 'C1', '会员')")};
    return {NextGoodsId, &newgoodsid, QStringLiteral("goodsid"),
            QStringLiteral("insert into t_goods_info (goodsid, goods) values (:k, '商品')")};
}

// Empties every table that carries the key column, seeds included, so that
// no key of that kind is in use anywhere.
void clearKeys(const QString &column)
{
    // Table names are gathered first and the listing query finished, so the deletes run with no
    // read still open on sqlite_master.
    QStringList tables;
    QSqlQuery q = Sql::exec(QStringLiteral("select name from sqlite_master where type='table'"));
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    // Only type 'table' was listed, so views are never the target of a delete; a view over an
    // emptied table shows no rows anyway.
    for (const QString &t : tables)
        if (Sql::columnExists(Sql::connection(), t, column))
            Sql::exec(QStringLiteral("delete from %1").arg(t));
}

// One posting as the document forms do it: every line and then the header ask
// for the number inside the transaction, before the header is written.
int postDocument(int lines)
{
    // Lines and header go into one transaction; the rollback case in
    // documentLinesAndHeaderShareOneNumber expects an uncommitted posting to leave no row behind.
    Sql::Transaction t;
    int number = 0;
    for (int i = 0; i < lines; ++i) {
        // Every line asks again, and the test expects the same value each time because lines saved
        // so far do not raise the number. The row takes the number from newbseqid, the global the
        // call sets, not from the returned value.
        number = NextBillSeqId();
        Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, goodsid, total) values (:a, '购进入库', :g, 1)"),
                  {{QStringLiteral("a"), newbseqid}, {QStringLiteral("g"), i + 1}});
    }
    // The header asks once more after all its lines and must get the number the lines already
    // carry; that value is returned.
    number = NextBillSeqId();
    Sql::exec(QStringLiteral("insert into t_bill_header (bseqid, ywlx) values (:a, '购进入库')"),
              {{QStringLiteral("a"), newbseqid}});
    t.commit();
    return number;
}

// Sorted distinct bseqid values of a table, so a posting whose rows disagree on the number shows
// up as more than one entry.
QList<int> distinctNumbers(const QString &table)
{
    QList<int> out;
    QSqlQuery q = Sql::exec(QStringLiteral("select distinct bseqid from %1 order by bseqid").arg(table));
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

class TestKeyAlloc : public QObject
{
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void keyAtTheLargestIntegerIsRefused();

    void documentLinesAndHeaderShareOneNumber();

    void packCounters_data();
    void packCounters();

    void deletedGoodsKeyIsNotReissued_data();
    void deletedGoodsKeyIsNotReissued();

    void memberKeySourceHasTheCard();
};

// The names must match the branches of kind(); a misspelt name would quietly test the goods
// allocator.
void TestKeyAlloc::keys_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"user", "company", "bill", "settle", "cash journal", "priceclass", "member", "goods"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestKeyAlloc::keys()
{
    QFETCH(QString, name);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const KeyKind k = kind(name);
    // With no key of this kind left, even in seed rows, the first call can be checked against 1.
    clearKeys(k.column);

    // No key in use: 1, left in the global too.
    *k.global = -5;
    // The global was set to -5 just before, so reading 1 back proves the call wrote its result
    // there.
    QCOMPARE(k.next(), 1);
    QCOMPARE(*k.global, 1);

    // Largest key 41 gives 42, also when smaller keys follow it.
    Sql::exec(k.insert, {{QStringLiteral("k"), 41}});
    Sql::exec(k.insert, {{QStringLiteral("k"), 3}});
    // The row with key 3 was saved after 41, so 42 shows the result follows the largest key and
    // not the last row written.
    QCOMPARE(k.next(), 42);
    QCOMPARE(*k.global, 42);

    // Nothing is reserved: a second call without a save gives the same number.
    QCOMPARE(k.next(), 42);

    // Once the number is saved, the next call moves on.
    Sql::exec(k.insert, {{QStringLiteral("k"), 42}});
    // 42 is now saved, so the largest key in use is 42 and the next call gives 43.
    QCOMPARE(k.next(), 43);
}

// With the largest int, 2147483647, as a goods key, one more would not fit in int; NextGoodsId is
// expected to throw SqlError and leave newgoodsid at the 7 set before the call.
void TestKeyAlloc::keyAtTheLargestIntegerIsRefused()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("insert into t_goods_info (goodsid, goods) values (:k, 'x')"),
              {{QStringLiteral("k"), std::numeric_limits<int>::max()}});
    newgoodsid = 7;
    QVERIFY_EXCEPTION_THROWN(NextGoodsId(), SqlError);
    QCOMPARE(newgoodsid, 7);
}

void TestKeyAlloc::documentLinesAndHeaderShareOneNumber()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // A header of another ywlx already holds 41, so the first posting must get 42 whatever its
    // ywlx is.
    Sql::exec(QStringLiteral("insert into t_bill_header (bseqid, ywlx) values (41, '销售出库')"));

    // Three lines and the header all carry 42, and t_bill_detail holds exactly three rows with it.
    QCOMPARE(postDocument(3), 42);
    QCOMPARE(distinctNumbers(QStringLiteral("t_bill_detail")), QList<int>{42});
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_bill_detail where bseqid=42")).toInt(), 3);

    // The next posting gets the first's number + 1 on every line and the header.
    QCOMPARE(postDocument(2), 43);
    QCOMPARE(distinctNumbers(QStringLiteral("t_bill_detail")), (QList<int>{42, 43}));
    // Header numbers are the seeded 41 plus one per posting, 42 and 43, with no gaps.
    QCOMPARE(distinctNumbers(QStringLiteral("t_bill_header")), (QList<int>{41, 42, 43}));
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_bill_detail where bseqid=43")).toInt(), 2);

    // A posting that rolls back leaves its number free for the next one.
    try {
        Sql::Transaction t;
        // Asks for 44 and writes a line with it; the insert into a table that does not exist
        // throws SqlError before commit, and the catch below lets the test go on with that line
        // rolled back.
        NextBillSeqId();
        Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid) values (:a)"), {{QStringLiteral("a"), newbseqid}});
        Sql::exec(QStringLiteral("insert into t_no_such_table values (1)"));
        t.commit();
    } catch (const SqlError &) {
    }
    // No committed row holds 44, so the call returns 44 again.
    QCOMPARE(NextBillSeqId(), 44);
}

// Each row names a counter table and its counter column; t_packno is served by NextPackNo and
// t_packthno by NextPackReturnNo.
void TestKeyAlloc::packCounters_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("incoming") << "t_packno" << "packno";
    QTest::newRow("outgoing and returns") << "t_packthno" << "packthno";
}

void TestKeyAlloc::packCounters()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Picks the allocator by table name so one test body covers both counters.
    auto next = [&](int goodsid) {
        return table == QLatin1String("t_packno") ? NextPackNo(goodsid) : NextPackReturnNo(goodsid);
    };
    // The allocator works through this t_dm dataset, and the test checks where it leaves that
    // dataset.
    Dataset *ds = table == QLatin1String("t_packno") ? t_dm->packno : t_dm->packthno;

    // Goods 12 has no counter row yet, so the count starts at 1, and the dataset is left open with
    // no row in it.
    QCOMPARE(next(12), 1);
    QVERIFY(ds->isActive());
    QVERIFY(ds->isEmpty());

    // Stored counters 7 and 30 give 8 and 31, and goods 14, with no row, gives 1.
    Sql::exec(QStringLiteral("insert into %1 (goodsid, %2) values (12, 7), (13, 30)").arg(table, column));
    QCOMPARE(next(12), 8);
    QCOMPARE(next(13), 31);
    QCOMPARE(next(14), 1);

    // The query stays on the goods' row so the posting can store the counter there.
    QCOMPARE(next(12), 8);
    // The dataset holds only goods 12's row; writing 8 into it through edit and post is what makes
    // the next call return 9.
    QCOMPARE(ds->recordCount(), 1);
    ds->edit();
    ds->setValue(column, 8);
    ds->post();
    QCOMPARE(next(12), 9);
}

// Each row leaves goods key 5 in one table that refers to goods, so the key stays in use after its
// goods record is gone.
void TestKeyAlloc::deletedGoodsKeyIsNotReissued_data()
{
    QTest::addColumn<QString>("remaining");
    QTest::newRow("stock") << "insert into t_stock (goodsid, total, amount, price) values (5, 2, 20, 10)";
    QTest::newRow("warehouse stock") << "insert into t_store (store, goodsid, total) values ('主仓库', 5, 2)";
    QTest::newRow("document line") << "insert into t_bill_detail (bseqid, ywlx, goodsid, total) values (1, '购进入库', 5, 2)";
}

void TestKeyAlloc::deletedGoodsKeyIsNotReissued()
{
    QFETCH(QString, remaining);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("insert into t_goods_info (goodsid, goods) values (4, 'a'), (5, 'b')"));
    Sql::exec(remaining);
    // Goods 4 and 5 exist, so the largest goods key is 5 and the next is 6.
    QCOMPARE(NextGoodsId(), 6);

    // The goods record goes; its stock or lines stay, and so does its key.
    Sql::exec(QStringLiteral("delete from t_goods_info where goodsid=5"));
    QCOMPARE(NextGoodsId(), 6);
}

// t_dm->memberid is closed and reopened on t_member_id with card 'vip-9', while the stored card is
// 'VIP-9'. One row is expected, so the card match ignores case. That row gives memberid 9, and the
// next member key is 10.
void TestKeyAlloc::memberKeySourceHasTheCard()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("insert into t_member (memberid, card, member) values (9, 'VIP-9', '赵六')"));
    Dataset *ds = t_dm->memberid;
    ds->close();
    ds->setSql(QStringLiteral("select * from t_member_id where card=:a"));
    ds->setParam(QStringLiteral("a"), QStringLiteral("vip-9"));
    ds->open();
    QCOMPARE(ds->recordCount(), 1);
    QCOMPARE(ds->asInteger(QStringLiteral("memberid")), 9);
    QCOMPARE(NextMemberId(), 10);
}

QTEST_MAIN(TestKeyAlloc)
#include "tst_keyalloc.moc"
