/*
 * Tests the counter's closing logic directly on a fresh test database per test, seeded by shop().
 * ReturnSlip collects return lines per workstation and checks the typed quantity and price.
 * RetailReturn::post turns the slip into a bill with stock, cost, counter and member postings, or
 * leaves every table as it was. SaleReceipt::compose renders the return receipt, DrawerHandOver
 * counts and settles the cash drawer, and Agenda schedules reminders. Most expected figures are
 * worked from shop()'s seed, so changing a seed value changes several tests at once.
 */
#include "common/gbktext.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "pos/agenda.h"
#include "pos/cashdrawer.h"
#include "pos/drawerhandover.h"
#include "pos/retailreturn.h"
#include "pos/salereceipt.h"
#include "pos/slip.h"
#include "counterpostings.h"
#include "rowstext.h"
#include "../reports/salefixture.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <future>
#include <thread>

// The closing of the counter's day without a window: the return slip and its
// posting, the return receipt, the drawer hand-over and the agenda's rules.

namespace {

// Goods 1 可乐 (earns 2 points a unit) in stock at 仓库A at cost 6; goods 2
// 面包 (earns none) with no stock row anywhere; member 8001 张三.
void shop()
{
    // Figures the tests below work from: goods 1 has 10 units worth 60 at 仓库A and centrally, jxc
    // retail 5 units for 50 with margin 20, and return counter 4. Member 8001 has 100 points, 50
    // wallet and 3 visits. User 2 is named 李四, so a salesman typed as 李四 resolves to id 2.
    const char *statements[] = {
        "insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0), ('仓库B', '全部', 0)",
        "insert into t_goods_info (goodsid, goods, spec, unit, company, color, dpjfqy, dpjf, jjtc, bz) values "
        "(1, '可乐', '500ml', '瓶', '厂甲', '红', 1, 2, 0.5, '冷藏'), (2, '面包', '', '个', '', '', 0, 0, 0, '')",
        "insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 60, 6)",
        "insert into t_stock (goodsid, total, amount, price) values (1, 10, 60, 6)",
        "insert into t_jxc (goodsid, totalls, amountls, totalxs, amountxs, lsml, total, amount) values "
        "(1, 5, 50, 2, 20, 20, 10, 60)",
        "insert into t_member (memberid, card, member, hydj, jf, dzqb, xfcs) values (1, '8001', '张三', '金卡', 100, 50, 3)",
        "insert into t_user_info (userid, name, userbh) values (2, '李四', 'ls')",
        "insert into t_packthno (goodsid, packthno, pjcb) values (1, 4, 6)",
    };
    // Each statement runs on its own; the text is converted from UTF-8 because the literals hold
    // Chinese names.
    for (const char *s : statements)
        Sql::exec(QString::fromUtf8(s));
}

QVariant value(const QString &sql, const QVariantMap &p = {})
{
    return Sql::scalar(sql, p);
}

// On refusal the slip's own message becomes the failure text. QVERIFY2 inside a helper returns
// only from the helper, so the calling test goes on after marking the failure.
void add(ReturnSlip &slip, int goodsid, const QString &store, const QString &q, const QString &p)
{
    QString m;
    QVERIFY2(slip.add(goodsid, store, q, p, &m), qPrintable(m));
}

// Each line is encoded to GBK and ended with CR LF, the byte form of the golden receipt file.
QByteArray receiptBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += Gbk::encode(line) + "\r\n";
    return out;
}

// Everything a return touches, in one text.
QString books()
{
    // Each query gives its first two columns joined by '|', one line per query. A single-column
    // query leaves an empty right half, so equal texts mean all these tables are unchanged.
    const char *queries[] = {
        "select count(*), sum(amount) from t_bill_header", "select count(*), sum(amount) from t_bill_detail",
        "select count(*) from t_sale_ls_th", "select group_concat(total) from t_store",
        "select group_concat(total) from t_stock", "select group_concat(totalls) from t_jxc",
        "select xfcs, jf from t_member", "select count(*) from t_member_gz",
        "select group_concat(packthno) from t_packthno", "select count(*) from t_packno",
        "select count(*) from t_company_info"};
    QStringList out;
    for (const char *q : queries) {
        QSqlQuery r = Sql::exec(QString::fromUtf8(q));
        r.next();
        out << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString();
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestReturnRules : public QObject
{
    Q_OBJECT

private slots:
    // An empty message means the line is accepted; the last three columns are then the stored
    // quantity, price and amount.
    void addLine_data()
    {
        QTest::addColumn<int>("goodsid");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<double>("amount");

        QTest::newRow("typed") << 1 << "2" << "10" << "" << 2.0 << 10.0 << 20.0;
        // A blank quantity becomes 1, as a zero one does in the next row.
        QTest::newRow("empty quantity means 1") << 1 << " " << "3.5" << "" << 1.0 << 3.5 << 3.5;
        QTest::newRow("quantity 0 means 1") << 1 << "0" << "3" << "" << 1.0 << 3.0 << 3.0;
        QTest::newRow("empty price means 0") << 1 << "2" << "" << "" << 2.0 << 0.0 << 0.0;
        // The line keeps the price with its places; the amount is the sale's
        // line rule, quantity × price in whole cents (half up), so a return
        // pays back what the sale of the same line charged.
        QTest::newRow("six decimals") << 1 << "1.123457" << "3" << "" << 1.123457 << 3.0 << 3.37;
        // 3 × 10.005 = 30.015, which rounds half up to 30.02 even though the price keeps its three
        // places.
        QTest::newRow("price of three decimals") << 1 << "3" << "10.005" << "" << 3.0 << 10.005 << 30.02;
        // 1.5 × 0.33 = 0.495, which rounds up to 0.50.
        QTest::newRow("half a cent rounds up") << 1 << "1.5" << "0.33" << "" << 1.5 << 0.33 << 0.5;
        // 1.5 × 3.335 = 5.0025, giving 5.00; the product uses the unrounded price.
        QTest::newRow("quantity times the price as kept") << 1 << "1.5" << "3.335" << "" << 1.5 << 3.335 << 5.0;
        QTest::newRow("100 at 0.335") << 1 << "100" << "0.335" << "" << 100.0 << 0.335 << 33.5;
        // 100 × 0.333333 = 33.3333, giving 33.33.
        QTest::newRow("price of six places") << 1 << "100" << "0.333333" << "" << 100.0 << 0.333333 << 33.33;
        // Seven places are refused outright rather than rounded, so no line is written.
        QTest::newRow("price of seven places") << 1 << "1" << "0.3333333" << "单价最多6位小数" << 0.0 << 0.0 << 0.0;
        QTest::newRow("seven decimals") << 1 << "1.1234567" << "3" << "数量最多6位小数" << 0.0 << 0.0 << 0.0;
        // Quantity and price each in range, their amount not below what a
        // sale may take as 实收 (in cents: 3 × 33,333,333.333333 is
        // 100,000,000.00), nor countable at all.
        const QString beyond = "商品【可乐】的金额必须小于100000000";
        QTest::newRow("amount too large") << 1 << "999999" << "99999999" << beyond << 0.0 << 0.0 << 0.0;
        // 999,999 × 9,999.999999 is about 9,999,990,000, far past the limit although each number
        // alone passes its own range.
        QTest::newRow("9999.999999 x 999,999") << 1 << "999999" << "9999.999999" << beyond << 0.0 << 0.0 << 0.0;
        // 2 × 50,000,000 is exactly 100,000,000, which is refused because the amount must be
        // strictly below it.
        QTest::newRow("amount of 100,000,000") << 1 << "2" << "50000000" << beyond << 0.0 << 0.0 << 0.0;
        // 3 × 33,333,333.333333 = 99,999,999.999999, which rounds to 100,000,000.00. The limit is
        // checked on the rounded amount, so this is refused.
        QTest::newRow("amount rounding to 100,000,000") << 1 << "3" << "33333333.333333" << beyond << 0.0 << 0.0 << 0.0;
        QTest::newRow("amount a cent below") << 1 << "1" << "99999999.99" << "" << 1.0 << 99999999.99 << 99999999.99;
        // Full-width ３ and ２.5 are read as 3 and 2.5, giving 7.5.
        QTest::newRow("full-width digits") << 1 << "\uFF13" << "\uFF12.5" << "" << 3.0 << 2.5 << 7.5;
        QTest::newRow("no goods chosen") << 0 << "1" << "1" << "请重新选择商品信息！" << 0.0 << 0.0 << 0.0;
        // Goods 99 does not exist in shop()'s goods, which gives a different message than id 0.
        QTest::newRow("goods gone") << 99 << "1" << "1" << "请检查商品信息后重新录入！" << 0.0 << 0.0 << 0.0;
        // A negative line would take stock out through the return screen.
        QTest::newRow("negative quantity") << 1 << "-5" << "3" << "数量必须大于0" << 0.0 << 0.0 << 0.0;
        // The quantity must stay below 1,000,000, so 1,000,000 itself is refused.
        QTest::newRow("a million") << 1 << "1000000" << "3" << "数量必须小于1000000" << 0.0 << 0.0 << 0.0;
        QTest::newRow("quantity not a number") << 1 << "2x" << "1" << "数量必须是数字" << 0.0 << 0.0 << 0.0;
        // An exponent form is refused even though a floating-point parser would read it as 1000.
        QTest::newRow("exponent") << 1 << "1e3" << "1" << "数量必须是数字" << 0.0 << 0.0 << 0.0;
        // A comma decimal and "inf" are both refused as not a number.
        QTest::newRow("price not a number") << 1 << "1" << "1,5" << "单价必须是数字" << 0.0 << 0.0 << 0.0;
        QTest::newRow("price infinite") << 1 << "1" << "inf" << "单价必须是数字" << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative price") << 1 << "1" << "-10" << "单价不能小于0" << 0.0 << 0.0 << 0.0;
        // A 20-digit price fails the price range with its own message before any amount is worked
        // out.
        QTest::newRow("20-digit price") << 1 << "1" << "69012345678901234567" << "单价必须小于100000000" << 0.0 << 0.0
                                        << 0.0;
    }
    // The store is passed padded with spaces and must come back trimmed. A successful line copies
    // the goods name and bz from the goods row, and its slip row carries spec, unit, company and
    // colour.
    void addLine()
    {
        QFETCH(int, goodsid);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        ReturnSlip slip(tdb.db());
        QString said;
        // add returns true exactly when no message is expected, and it fills the message only on
        // refusal.
        QCOMPARE(slip.add(goodsid, " 仓库A ", quantity, price, &said), message.isEmpty());
        QCOMPARE(said, message);
        const QVector<ReturnLine> lines = slip.lines();
        QCOMPARE(lines.size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            return;
        QTEST(lines.at(0).total, "total");
        QTEST(lines.at(0).price, "storedPrice");
        QTEST(lines.at(0).amount, "amount");
        QCOMPARE(lines.at(0).store, QString("仓库A"));
        QCOMPARE(lines.at(0).goods, QString("可乐"));
        QCOMPARE(lines.at(0).bz, QString("冷藏"));
        QCOMPARE(value("select spec || unit || company || color from t_sale_ls_th").toString(), QString("500ml瓶厂甲红"));
    }

    // Lines are never merged; 品规 sums quantities; the slip is the workstation's own.
    void slipTotalsAndWorkstations()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        ReturnSlip slip(tdb.db());
        // An empty slip shows plain "0", while one with lines shows two decimal places.
        QCOMPARE(slip.amountText(), QString("0"));
        QCOMPARE(slip.quantityText(), QString("0"));
        add(slip, 1, "仓库A", "1", "10");
        // A second line with the same goods, store and price stays a separate line; quantities 1 +
        // 2 give 3.00 and amount 30.00.
        add(slip, 1, "仓库A", "2", "10");
        QCOMPARE(slip.lines().size(), 2);
        QCOMPARE(slip.quantityText(), QString("3.00"));
        QCOMPARE(slip.amountText(), QString("30.00"));

        // Under another workstation id the slip shows none of these lines. Posting there finds
        // nothing and refuses without a message, and clearing there removes nothing: after
        // switching back, both lines are still present.
        Workstation::setIdForTests("other-counter");
        QCOMPARE(ReturnSlip(tdb.db()).lines().size(), 0);
        RetailReturnInput in;
        in.store = "仓库A";
        const RetailReturnResult r = RetailReturn::post(tdb.db(), in);
        QVERIFY(!r.posted);
        QVERIFY(r.message.isEmpty());
        ReturnSlip(tdb.db()).clear();
        Workstation::setIdForTests(QString());
        QCOMPARE(slip.lines().size(), 2);
        // Deleting the first line (quantity 1) leaves quantity 2.00.
        slip.deleteLine(slip.lines().at(0).id);
        QCOMPARE(slip.quantityText(), QString("2.00"));
        slip.clear();
        QCOMPARE(slip.lines().size(), 0);
    }

    // A two-line return with a member: every table it touches.
    void postTwoLines()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Whole-order points: 10 of amount per point, multiplier 1, per-goods points off.
        Sql::exec("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=0");
        ReturnSlip slip(tdb.db());
        add(slip, 1, "仓库A", "1", "10");
        // Goods 2 is added at a store that does not exist. The line is accepted here, and the
        // posting places it at the return's own store.
        add(slip, 2, "不存在的仓库", "1", "5.5");
        RetailReturnInput in;
        // The store and card are padded with spaces to show that posting trims them.
        in.store = " 仓库B ";
        in.businessDate = QDate(2024, 3, 5);
        in.salesman = "李四";
        in.card = " 8001 ";
        in.operatorId = 7;
        bool drawerOpened = false;
        RetailReturnHooks hooks;
        hooks.openDrawer = [&] { drawerOpened = true; };
        // The drawer opens only when in.openDrawer is set; nothingWritten shows the hook is not
        // called when nothing is posted.
        in.openDrawer = true;
        const RetailReturnResult r = RetailReturn::post(tdb.db(), in, hooks);
        QVERIFY2(r.posted, qPrintable(r.message));
        QVERIFY(drawerOpened);
        // The refund is the sum of the line amounts, 10 + 5.5 = 15.5.
        QCOMPARE(r.refund, 15.5);

        QSqlQuery h = Sql::exec("select ywlx, amount, yjs, wjs, xjje, ssje, zlje, ylje, czje, card, userid, jbrid, fsrq, "
                                "jfamount, qxjb, kdsl from t_bill_header where bseqid=:a",
                                {{"a", r.bseqid}});
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QString("零售退回"));
        // Columns 1, 2, 4 and 5 (amount, yjs, xjje, ssje) carry the negative refund; columns 3, 6,
        // 7 and 8 (wjs, zlje, ylje, czje) are zero.
        for (int c : {1, 2, 4, 5})
            QCOMPARE(h.value(c).toDouble(), -15.5);
        for (int c : {3, 6, 7, 8})
            QCOMPARE(h.value(c).toDouble(), 0.0);
        QCOMPARE(h.value(9).toString(), QString("8001"));
        QCOMPARE(h.value(10).toInt(), 7);
        // jbrid 2 is the user id of salesman 李四, found by name.
        QCOMPARE(h.value(11).toInt(), 2);
        QCOMPARE(h.value(12).toString(), QString("2024-03-05 00:00:00"));
        QCOMPARE(h.value(13).toDouble(), -1.0);  // trunc((15.5 - 5.5) / 10)
        QVERIFY(h.value(14).toInt() == 0);
        QVERIFY(h.value(15).isNull());

        // Goods 1 back at 仓库A's cost 6; goods 2 into 仓库B (its own store is
        // no warehouse) with no stock row: cost 0.
        QSqlQuery d = Sql::exec("select goodsid, total, amount, price, cb, ml, store, memberid, cxyid, jjtc, jf, jfbs, bz, "
                                "userid, mll from t_bill_detail where bseqid=:a order by goodsid",
                                {{"a", r.bseqid}});
        // Goods 1 row: quantity −1 and amount −10 at price 10. Cost is −1 × 6 = −6, so margin ml
        // is −10 − (−6) = −4 and mll is −4 / −10 = 40 %. jjtc is 0.5 × −1. jf is left null and
        // jfbs is 1.
        QVERIFY(d.next());
        QCOMPARE(d.value(1).toDouble(), -1.0);
        QCOMPARE(d.value(2).toDouble(), -10.0);
        QCOMPARE(d.value(3).toDouble(), 10.0);
        QCOMPARE(d.value(4).toDouble(), -6.0);
        QCOMPARE(d.value(5).toDouble(), -4.0);
        QCOMPARE(d.value(6).toString(), QString("仓库A"));
        QCOMPARE(d.value(7).toInt(), 1);
        // cxyid is the salesman 李四's id, userid is the operator 7, and memberid is member 8001's
        // id 1.
        QCOMPARE(d.value(8).toInt(), 2);
        QCOMPARE(d.value(9).toDouble(), -0.5);
        QVERIFY(d.value(10).isNull());
        QCOMPARE(d.value(11).toInt(), 1);
        QCOMPARE(d.value(12).toString(), QString("冷藏"));
        QCOMPARE(d.value(13).toInt(), 7);
        QCOMPARE(d.value(14).toDouble(), 40.0);
        // Goods 2 has no stock row, so its cost is 0 and its margin is the whole −5.5. jfbs is 0
        // because goods 2 earns no points.
        QVERIFY(d.next());
        QCOMPARE(d.value(4).toDouble(), 0.0);
        QCOMPARE(d.value(5).toDouble(), -5.5);
        QCOMPARE(d.value(6).toString(), QString("仓库B"));
        QCOMPARE(d.value(11).toInt(), 0);
        QVERIFY(!d.next());

        // At 仓库A, 10 + 1 = 11 units and 60 + 6 = 66 at cost 6. 仓库B gains a new row for goods 2
        // with one unit worth 0.
        QCOMPARE(value("select total || '/' || amount || '/' || price from t_store where store='仓库A' and goodsid=1")
                     .toString(),
                 QString("11.0/66.0/6.0"));
        QCOMPARE(value("select total || '/' || amount || '/' || price from t_store where store='仓库B' and goodsid=2")
                     .toString(),
                 QString("1.0/0.0/0.0"));
        QCOMPARE(value("select total from t_stock where goodsid=2").toDouble(), 1.0);
        QCOMPARE(value("select total from t_stock where goodsid=1").toDouble(), 11.0);
        // t_jxc: retail columns reduced, wholesale untouched, margin 16 / 40.
        QSqlQuery j = Sql::exec("select totalls, amountls, lsml, lsmll, totalxs, amountxs, total, amount from t_jxc where goodsid=1");
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toDouble(), 4.0);
        QCOMPARE(j.value(1).toDouble(), 40.0);
        QCOMPARE(j.value(2).toDouble(), 16.0);
        QCOMPARE(j.value(3).toDouble(), 40.0);
        QCOMPARE(j.value(4).toDouble(), 2.0);
        QCOMPARE(j.value(5).toDouble(), 20.0);
        QCOMPARE(j.value(6).toDouble(), 11.0);
        QCOMPARE(j.value(7).toDouble(), 66.0);
        // Goods 2 had no jxc row: a new row holds the negative retail line, with margin −5.5 since
        // its cost is 0.
        QCOMPARE(value("select totalls || '/' || amountls || '/' || lsml from t_jxc where goodsid=2").toString(),
                 QString("-1.0/-5.5/-5.5"));
        // Return counters: the existing one + 1, a new one starting at 1; cost records.
        QCOMPARE(value("select packthno from t_packthno where goodsid=1").toInt(), 5);
        QCOMPARE(value("select pjcb from t_packthno where goodsid=1").toDouble(), 6.0);
        QCOMPARE(value("select packthno from t_packthno where goodsid=2").toInt(), 1);
        QCOMPARE(value("select pjcb from t_packno where goodsid=1").toDouble(), 6.0);
        // Member: one more visit, points down by the return's, wallet untouched.
        QCOMPARE(value("select xfcs || '/' || jf || '/' || dzqb from t_member").toString(), QString("4/99.0/50.0"));
        QSqlQuery g = Sql::exec("select cznr, amount, xfjf, bseqid, userid from t_member_gz");
        QVERIFY(g.next());
        QCOMPARE(g.value(0).toString(), QString("零售退回"));
        QCOMPARE(g.value(1).toDouble(), -15.5);
        QCOMPARE(g.value(2).toDouble(), -1.0);
        QCOMPARE(g.value(3).toInt(), r.bseqid);
        // The posting empties the slip, and a '散客' company row is present afterwards.
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 0);
        QCOMPARE(value("select count(*) from t_company_info where companyinfo='散客'").toInt(), 1);
        // No money booking of its own: the refund waits for the hand-over.
        QCOMPARE(value("select count(*) from t_sz_detail").toInt(), 0);
        QCOMPARE(value("select count(*) from t_js_detail").toInt(), 0);
        QCOMPARE(value("select count(*) from t_yh_detail").toInt(), 0);
    }

    // Each row posts 9.5 of goods 1 at 10, an amount of 95. Whole order gives trunc(95 / 10) = 9
    // points back, so 100 − 9 = 91. Per goods gives 9.5 × dpjf 2 × DANPINBEISHU 3 = 57, so 100 −
    // 57 = 43.
    void points_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("jfamount");
        QTest::addColumn<double>("memberPoints");
        QTest::addColumn<int>("visits");
        QTest::addColumn<int>("logRows");

        QTest::newRow("whole order 95 yuan")
            << "ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=0" << "8001" << "-9" << 91.0 << 4 << 1;
        QTest::newRow("per goods replaces whole order")
            << "ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=1, DANPINBEISHU=3" << "8001" << "-57"
            << 43.0 << 4 << 1;
        // With no rule, jfamount stays null but the visit and log row are still written.
        QTest::newRow("no rule: empty points") << "ZHENGDAN=0, DANPIN=0" << "8001" << "" << 100.0 << 4 << 1;
        QTest::newRow("ZHENGDANJIFEN 0 posts without points")
            << "ZHENGDAN=1, ZHENGDANJIFEN=0, ZHENGDANBEISHU=1, DANPIN=0" << "8001" << "" << 100.0 << 4 << 1;
        // Without a card, or with one no member has, jfamount is still worked out (−9), but no
        // member, visit or log row changes.
        QTest::newRow("no card: no member change") << "ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=0" << ""
                                                   << "-9" << 100.0 << 3 << 0;
        QTest::newRow("unknown card") << "ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1, DANPIN=0" << "9999"
                                      << "-9" << 100.0 << 3 << 0;
    }
    void points()
    {
        QFETCH(QString, settings);
        QFETCH(QString, card);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set " + settings);
        ReturnSlip slip(tdb.db());
        add(slip, 1, "仓库A", "9.5", "10");
        RetailReturnInput in;
        in.store = "仓库A";
        in.card = card;
        const RetailReturnResult r = RetailReturn::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        // coalesce turns a null jfamount into "", so "" in the data means null.
        QTEST(value("select coalesce(jfamount, '') from t_bill_header").toString(), "jfamount");
        QTEST(value("select jf from t_member").toDouble(), "memberPoints");
        QTEST(value("select xfcs from t_member").toInt(), "visits");
        QTEST(value("select count(*) from t_member_gz").toInt(), "logRows");
        // Detail lines carry a memberid only when the card belongs to a member.
        QCOMPARE(value("select count(*) from t_bill_detail where memberid is not null").toInt(), card == "8001" ? 1 : 0);
    }

    // Refusals and failures leave every table as it was.
    void nothingWritten_data()
    {
        // before is SQL run after the lines are added and before the snapshot, to create the
        // refusal or failure.
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("message");

        QTest::newRow("no warehouse") << "" << true << "" << "请选择有效【退回仓库】";
        // 仓库C is not among shop()'s stores, so it is refused as the empty name is.
        QTest::newRow("not a warehouse") << "仓库C" << true << "" << "请选择有效【退回仓库】";
        QTest::newRow("empty slip: silent") << "仓库A" << false << "" << "";
        QTest::newRow("goods deleted since adding")
            << "仓库A" << true << "delete from t_goods_info where goodsid=2"
            << "商品:面包(代号2)已不存在,请从退回单中删除后再结算";
        // The trigger aborts every insert into the member log, so the failure arises inside the
        // posting; equal books afterwards show that everything it wrote was undone.
        QTest::newRow("database fails midway") << "仓库A" << true
                                               << "create trigger boom before insert on t_member_gz begin "
                                                  "select raise(abort, '写入失败'); end"
                                               << "零售退回失败\n写入失败";
    }
    void nothingWritten()
    {
        QFETCH(QString, store);
        QFETCH(bool, withLines);
        QFETCH(QString, before);
        QFETCH(QString, message);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        ReturnSlip slip(tdb.db());
        if (withLines) {
            add(slip, 1, "仓库A", "1", "10");
            add(slip, 2, "仓库A", "1", "5");
        }
        if (!before.isEmpty())
            Sql::exec(before);
        // The snapshot is taken after setup, so only the posting's own effects are compared.
        const QString was = books();
        RetailReturnInput in;
        in.store = store;
        in.card = "8001";
        in.openDrawer = true;
        RetailReturnHooks hooks;
        bool drawerOpened = false;
        hooks.openDrawer = [&] { drawerOpened = true; };
        const RetailReturnResult r = RetailReturn::post(tdb.db(), in, hooks);
        QVERIFY(!r.posted);
        // Failure messages are matched by prefix because a database failure appends the database's
        // text after a newline. An empty expectation requires an empty message.
        QVERIFY2(message.isEmpty() ? r.message.isEmpty() : r.message.startsWith(message), qPrintable("said: " + r.message));
        QCOMPARE(books(), was);
        QVERIFY(!drawerOpened);
    }

    // The return receipt, byte for byte, against the stored GBK file; the
    // printer route's differences.
    void returnReceipt()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // Fixed header and footer texts, with both point rules off so the receipt shows no points
        // earned by this return.
        Sql::exec("update t_jbsz set TAITOUONE='欢迎光临', TAITOUTWO='', BSEQID=1, YEWEIONE='谢谢惠顾', "
                  "YEWEITWO='', YEWEITHREE='', YEWEIFOUR='', ZOUZHI='1', ZHENGDAN=0, DANPIN=0");
        ReturnSlip slip(tdb.db());
        add(slip, 1, "仓库A", "2", "9.5");
        add(slip, 2, "仓库A", "1.5", "3.4");
        RetailReturnInput in;
        in.store = "仓库A";
        in.card = "8001";
        const RetailReturnResult r = RetailReturn::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        QCOMPARE(r.bseqid, 1);

        SaleReceipt::Facts f;
        f.isReturn = true;
        f.bseqid = r.bseqid;
        f.memberName = "张三";
        f.card = "8001";
        f.pointsBox = "100";
        f.operatorName = "收银员";
        f.shopName = "好又多超市";
        f.printedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7));
        TextReceipt::Settings s;
        QVERIFY(TextReceipt::readSettings(tdb.db(), &s));
        // The lines are compared decoded one by one first, so a mismatch shows the differing text.
        // The whole bytes are compared after that, which also catches line endings and line count.
        const QStringList port = SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Port, f);
        QFile golden(QStringLiteral(TESTS_SOURCE_DIR) + "/pos/data/return_receipt.gbk");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QByteArray expected = golden.readAll();
        const QList<QByteArray> want = expected.split('\n');
        const QList<QByteArray> got = receiptBytes(port).split('\n');
        for (int i = 0; i < qMin(want.size(), got.size()); ++i)
            QCOMPARE(Gbk::decode(got.at(i)), Gbk::decode(want.at(i)));
        QCOMPARE(receiptBytes(port), expected);

        const QStringList usb = SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Printer, f);
        QCOMPARE(usb.at(3), QString("退回日期:24-03-05 09:08:07"));
        QVERIFY(usb.contains(QString("收银员     单号:1")));
        // A card no member has: the printer route prints the screen's points.
        add(slip, 1, "仓库A", "1", "9.5");
        in.card = "9999";
        const RetailReturnResult unknown = RetailReturn::post(tdb.db(), in);
        QVERIFY2(unknown.posted, qPrintable(unknown.message));
        f.bseqid = unknown.bseqid;
        f.card = "9999";
        QVERIFY(SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Printer, f).contains("会员:    张三:积分:    100"));
        QVERIFY(!SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Port, f).join('\n').contains("会员:"));
    }

    // The refund is printed to the cent that was paid out, as the line's
    // amount is.
    void returnReceiptPrintsTheRefundPaid()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        ReturnSlip slip(tdb.db());
        add(slip, 1, "仓库A", "1", "20.02");
        RetailReturnInput in;
        in.store = "仓库A";
        const RetailReturnResult r = RetailReturn::post(tdb.db(), in);
        QVERIFY2(r.posted, qPrintable(r.message));
        QCOMPARE(r.refund, 20.02);

        SaleReceipt::Facts f;
        f.isReturn = true;
        f.bseqid = r.bseqid;
        f.operatorName = "收银员";
        TextReceipt::Settings s;
        QVERIFY(TextReceipt::readSettings(tdb.db(), &s));
        const QStringList port = SaleReceipt::compose(tdb.db(), s, TextReceipt::Route::Port, f);
        // The item line sits two lines below the column header. indexOf returns −1 when the header
        // is missing, giving 1, hence the check.
        const int line = port.indexOf("商品名称       数量 单价 金额") + 2;
        QVERIFY(line > 1);
        // The amount 1 × 20.02 is kept to the cent and printed negative, and the refund line shows
        // the same 20.02.
        QCOMPARE(receiptBytes(port.mid(line, 3)),
                 receiptBytes({"可乐          -1 20.02 -20.02", "-----------------------------", "退款:   20.02"}));
    }

    // An earlier sale handed over with the drawer left at 200; since then a
    // sale at 99 % with 抹零, stored value and bank card, a cash sale with
    // change, a wholesale delivery (no counter document) and a cash return.
    // Every sum of the window has its own figure, so a box reading another
    // column shows.
    void handOver()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_company_info (companyid, companyinfo, khmc) values (3, '客户乙', '销售商')");
        CounterPostings::Visit at;
        // Sale 1 of 80 is handed over with nothing taken out and 120 put in. balance is drawer −
        // out + in, so 80 − 0 + 120 = 200 is left in the drawer.
        QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 80}}), 1);
        HandOverBoxes earlier = DrawerHandOver::opening(tdb.db());
        earlier.out = "0";
        earlier.in = "120";
        earlier.balance = DrawerHandOver::balance(earlier.drawer, earlier.out, earlier.in);
        QCOMPARE(DrawerHandOver::settle(tdb.db(), earlier, false, 7, QDateTime(QDate(2024, 3, 1), QTime(20, 0)))
                     .outcome,
                 HandOverResult::Settled);

        CounterPostings::Visit member = at;
        member.card = "8001";
        CounterPostings::Payment mixed;
        mixed.percent = 99;        // 300 → 297: 3.00 off
        mixed.roundOff = 0.4;
        mixed.storedValue = 5;
        mixed.bankCard = 10;       // cash 281.60
        // 300 at 99 % is 297, minus 0.4 roundoff is 296.60, minus 5 stored value and 10 bank card
        // leaves 281.60 in cash.
        QCOMPARE(CounterPostings::sell(member, {{1, "仓库A", 1, 300}}, mixed), 2);
        // 200 paid with 250 tendered, giving 50 change.
        QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 200}}, 0, 250), 3);
        QString error;
        // A wholesale document takes number 4 but is not a counter document, so the hand-over
        // never counts it.
        QCOMPARE(postDocument("销售出库", "客户乙", "李四", 0, {"1|仓库A|999|1"}, &error), 4);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // 3 × 10 is paid back in cash.
        QCOMPARE(CounterPostings::takeBack(at, {{1, "仓库A", 3, 10}}), 5);

        HandOverBoxes b = DrawerHandOver::opening(tdb.db());
        QCOMPARE(b.cash, QString("451.60"));  // 281.60 + 200 - 30
        // The drawer is cash plus the last balance, 451.60 + 200. out starts equal to the drawer,
        // so the balance starts at 0.00.
        QCOMPARE(b.drawer, QString("651.60"));
        QCOMPARE(b.out, QString("651.60"));
        QCOMPARE(b.balance, QString("0.00"));
        QCOMPARE(b.lastBalance, QString("200.00"));
        QCOMPARE(b.lastNumber, QString("5"));
        // tickets counts the two sales but not the return; the same holds in
        // handOverOfCounterSales.
        QCOMPARE(b.tickets, QString("2"));
        QCOMPARE(b.tendered, QString("501.60"));  // 281.60 + 250 - 30
        QCOMPARE(b.change, QString("50.00"));
        // 优惠: the counter grants none of its own.
        QCOMPARE(QStringList({b.discount, b.roundOff, b.bankCard, b.storedValue, b.markdown}),
                 QStringList({"0.00", "0.40", "10.00", "5.00", "3.00"}));

        // Either order of typing gives the same balance.
        QCOMPARE(DrawerHandOver::balance(b.drawer, "600", "0"), QString("51.60"));
        QCOMPARE(DrawerHandOver::balance(b.drawer, "600", "50"), QString("101.60"));
        QCOMPARE(DrawerHandOver::balance(b.drawer, "651.6", "50"), QString("50.00"));
        b.out = "600";
        b.in = "50";
        b.balance = DrawerHandOver::balance(b.drawer, b.out, b.in);
        b.note = "早班";

        // A failure before the commit leaves nothing.
        const auto drawerBooks = [] {
            return rowsText("select * from t_qxjb") + rowsText("select bseqid, qxjb, qxfsrq from t_bill_header")
                   + rowsText("select * from t_yh_detail") + rowsText("select * from t_sz_detail")
                   + rowsText("select * from t_company_info") + rowsText("select * from t_jbsz");
        };
        const QString before = drawerBooks();
        HandOverHooks failing;
        // The hook throws just before commit. settle turns this into Failed, with the text after
        // "结算失败\n", and leaves nothing behind.
        failing.beforeCommit = [] { throw SqlError(QStringLiteral("注入的失败"), QString()); };
        const QDateTime now(QDate(2024, 3, 5), QTime(18, 30, 15, 640));
        const HandOverResult failed = DrawerHandOver::settle(tdb.db(), b, true, 7, now, failing);
        QCOMPARE(failed.outcome, HandOverResult::Failed);
        QCOMPARE(failed.reason, QString("结算失败\n注入的失败"));
        QCOMPARE(drawerBooks(), before);
        // After the failure: still only the earlier hand-over row, only document 1 marked, no cash
        // or money booking, no '账户往来' company, and QIANXIANGYUE still 200.
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 1);
        QCOMPARE(value("select coalesce(sum(sr),0) from t_yh_detail").toDouble(), 0.0);
        QCOMPARE(value("select count(*) from t_sz_detail").toInt(), 0);
        QCOMPARE(value("select count(*) from t_company_info where companyinfo='账户往来'").toInt(), 0);
        QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), 200.0);

        // Ticked, so the cash taken out is also booked as money.
        QCOMPARE(DrawerHandOver::settle(tdb.db(), b, true, 7, now).outcome, HandOverResult::Settled);
        QSqlQuery q = Sql::exec("select fsrq, amountsy, scjy, amountck, bcjy, yhje, mlje, ylje, ssje, zlje, czje, jzbseqid, "
                                "kdl, userid, bz from t_qxjb where fsrq>'2024-03-02'");
        QVERIFY(q.next());
        // The stored moment drops the 640 ms of now.
        QCOMPARE(q.value(0).toString(), QString("2024-03-05 18:30:15"));
        QCOMPARE(q.value(1).toDouble(), 451.6);
        QCOMPARE(q.value(2).toDouble(), 200.0);
        // amountck is −out + in = −600 + 50 = −550, and bcjy is the new balance, 101.6.
        QCOMPARE(q.value(3).toDouble(), -550.0);
        QCOMPARE(q.value(4).toDouble(), 101.6);
        QCOMPARE(q.value(5).toDouble(), 0.0);
        // mlje is the roundoff, ylje the bank card, and czje the stored value, each from the
        // boxes.
        QCOMPARE(q.value(6).toDouble(), 0.4);
        QCOMPARE(q.value(7).toDouble(), 10.0);
        QCOMPARE(q.value(8).toDouble(), 501.6);
        QCOMPARE(q.value(9).toDouble(), 50.0);
        QCOMPARE(q.value(10).toDouble(), 5.0);
        QCOMPARE(q.value(11).toInt(), 5);
        QCOMPARE(q.value(12).toInt(), 2);
        QCOMPARE(q.value(13).toInt(), 7);
        QCOMPARE(q.value(14).toString(), QString("早班"));
        QVERIFY(!q.next());
        // The retail documents waiting are marked with the same moment; the
        // earlier hand-over's and the wholesale document are not.
        QCOMPARE(value("select group_concat(bseqid) from (select bseqid from t_bill_header where qxfsrq='2024-03-05 18:30:15' "
                       "and qxjb=1 order by bseqid)")
                     .toString(),
                 QString("2,3,5"));
        QCOMPARE(value("select qxfsrq from t_bill_header where bseqid=1").toString(), QString("2024-03-01 20:00:00"));
        QCOMPARE(value("select coalesce(qxjb,0) from t_bill_header where bseqid=4").toInt(), 0);
        // The cash taken out, booked as income of "现金" under the same moment.
        QCOMPARE(value("select sr || '/' || amount from t_yh_detail where yhname='现金'").toString(), QString("600.0/600.0"));
        // One income row for the cash taken out. kprq is the day at midnight, and companyid points
        // at the '账户往来' company, which had no row before the failed attempt.
        QSqlQuery j = Sql::exec("select szlb, szxm, sr, srzh, fsrq, kprq, jbrid, companyid, jsbseqid from t_sz_detail");
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toString(), QString("收入"));
        QCOMPARE(j.value(1).toString(), QString("POS营业款"));
        QCOMPARE(j.value(2).toDouble(), 600.0);
        QCOMPARE(j.value(3).toString(), QString("现金"));
        QCOMPARE(j.value(4).toString(), QString("2024-03-05 18:30:15"));
        QCOMPARE(j.value(5).toString(), QString("2024-03-05 00:00:00"));
        QCOMPARE(j.value(6).toInt(), 7);
        QCOMPARE(j.value(7).toInt(), value("select companyid from t_company_info where companyinfo='账户往来'").toInt());
        QVERIFY(j.value(8).toInt() > 0);
        QVERIFY(!j.next());
        // QIANXIANGYUE becomes the balance left, 101.6, and JZBSEQID the last document counted, 5.
        QCOMPARE(value("select QIANXIANGYUE || '/' || JZBSEQID from t_jbsz").toString(), QString("101.6/5"));

        // A second hand-over right after counts nothing and starts from 101.60;
        // unticked, it books no money.
        HandOverBoxes second = DrawerHandOver::opening(tdb.db());
        // Nothing was posted since, so cash is 0.00 and the drawer is the last balance, 101.60.
        QCOMPARE(second.cash, QString("0.00"));
        QCOMPARE(second.drawer, QString("101.60"));
        QCOMPARE(second.lastNumber, QString("5"));
        QCOMPARE(second.tickets, QString("0"));
        // Unticked, no money row is added. out starts equal to the drawer, so the balance left is
        // 0.
        QCOMPARE(DrawerHandOver::settle(tdb.db(), second, false, 7, now.addSecs(60)).outcome, HandOverResult::Settled);
        QCOMPARE(value("select count(*) from t_sz_detail").toInt(), 1);
        QCOMPARE(value("select amount from t_yh_detail").toDouble(), 600.0);
        QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), 0.0);
    }

    // The hand-over sums what the counter's own postings write: a cash sale
    // with change, a sale paid partly by bank card, and a cash return.
    void handOverOfCounterSales()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        CounterPostings::Visit at;
        // Cash 20 − 0 bank, tendered 50, change 30. Then 10 with 4 on bank card gives 6 in cash,
        // and the return pays 10 out: cash is 20 + 6 − 10 = 16.
        QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 2, 10}}, 0, 50), 1);
        QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 10}}, 4), 2);
        QCOMPARE(CounterPostings::takeBack(at, {{1, "仓库A", 1, 10}}), 3);

        const HandOverBoxes b = DrawerHandOver::opening(tdb.db());
        QCOMPARE(b.cash, QString("16.00"));
        QCOMPARE(b.drawer, QString("16.00"));
        QCOMPARE(b.lastBalance, QString("0.00"));
        QCOMPARE(b.lastNumber, QString("3"));
        QCOMPARE(b.tickets, QString("2"));
        QCOMPARE(b.bankCard, QString("4.00"));
        QCOMPARE(b.tendered, QString("46.00"));  // 50 + 6 handed over, 10 paid back
        QCOMPARE(b.change, QString("30.00"));
        QCOMPARE(DrawerHandOver::settle(tdb.db(), b, true, 2, QDateTime(QDate(2024, 3, 5), QTime(18, 0))).outcome,
                 HandOverResult::Settled);
        // All three counter documents are marked, and the cash booked is out, which starts equal
        // to the drawer, 16.
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 3);
        QCOMPARE(value("select sr from t_yh_detail where yhname='现金'").toDouble(), 16.0);
    }

    // "加入退回单" while another counter holds the write lock to commit: the
    // addition waits for the commit instead of failing at once with "数据库正忙"
    // (it reads the goods to the end before it writes).
    void addingWaitsForAnotherCountersCommit()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        std::promise<void> locked;
        std::thread other([&] {
            {
                // The second connection lives in an inner block, so its QSqlDatabase and QSqlQuery
                // are gone before removeDatabase, as Qt requires.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "othercounter");
                db.setDatabaseName(tdb.path());
                db.open();
                QSqlQuery q(db);
                // begin immediate takes the write lock at once and holds it for 400 ms before
                // committing.
                q.exec("begin immediate");
                q.exec("insert into t_rc (txtime, bz) values ('2024-01-01 00:00:00', 'other counter')");
                locked.set_value();
                QThread::msleep(400);
                q.exec("commit");
            }
            QSqlDatabase::removeDatabase("othercounter");
        });
        // The main thread waits until the lock is held, so add runs against it.
        locked.get_future().wait();
        QString message, error;
        bool added = false;
        // A thrown SqlError is caught to report its text instead of ending the test.
        try {
            added = ReturnSlip(tdb.db()).add(1, "仓库A", "2", "6", &message);
        } catch (const SqlError &e) {
            error = e.message();
        }
        // Joining before the checks ensures the other counter has committed.
        other.join();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(added, qPrintable(message));
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 1);
        QCOMPARE(value("select count(*) from t_rc where bz='other counter'").toInt(), 1);
    }

    // The hand-over books what its window counted. A sale posted at another
    // counter after the window read the figures is neither counted nor
    // marked: it waits for the next hand-over. A hand-over settled meanwhile
    // elsewhere makes this one find its figures changed: nothing is booked
    // and the fresh figures come back. A window that never read the figures
    // (all boxes empty) settles nothing.
    void handOverBooksWhatItCounted()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        CounterPostings::Visit at;
        QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 2, 10}}), 1);
        const HandOverBoxes first = DrawerHandOver::opening(tdb.db());
        const HandOverBoxes alsoFirst = DrawerHandOver::opening(tdb.db());
        QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 7}}), 2);  // meanwhile, another counter

        // first saw only sale 1 (20). Settling it records 20 / 1 ticket / last document 1 and
        // marks document 1 only, leaving sale 2 for later. Unticked, out starts equal to the
        // drawer, so 0 is left.
        QCOMPARE(DrawerHandOver::settle(tdb.db(), first, false, 2).outcome, HandOverResult::Settled);
        QCOMPARE(value("select amountsy || '/' || kdl || '/' || jzbseqid from t_qxjb").toString(), QString("20.0/1/1"));
        QCOMPARE(value("select group_concat(bseqid) from t_bill_header where qxjb=1").toString(), QString("1"));
        QCOMPARE(value("select QIANXIANGYUE || '/' || JZBSEQID from t_jbsz").toString(), QString("0.0/1"));

        // The second window showed sale 1, which is handed over now.
        const HandOverResult late = DrawerHandOver::settle(tdb.db(), alsoFirst, true, 2);
        // alsoFirst was read before that settle, so its figures no longer match. settle returns
        // Changed with fresh figures showing only sale 2 (7.00, 1 ticket), and writes nothing.
        QCOMPARE(late.outcome, HandOverResult::Changed);
        QCOMPARE(late.fresh.cash, QString("7.00"));
        QCOMPARE(late.fresh.lastNumber, QString("2"));
        QCOMPARE(late.fresh.tickets, QString("1"));
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);
        QCOMPARE(value("select count(*) from t_sz_detail").toInt(), 0);

        // Settling with nothing read books nothing either.
        const HandOverResult blind = DrawerHandOver::settle(tdb.db(), HandOverBoxes(), true, 2);
        QCOMPARE(blind.outcome, HandOverResult::Changed);
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 1);

        QCOMPARE(DrawerHandOver::settle(tdb.db(), late.fresh, false, 2).outcome, HandOverResult::Settled);
        // The two hand-overs together hold 20 + 7 = 27 over 2 tickets, and no document is left
        // unmarked.
        QCOMPARE(value("select sum(amountsy) || '/' || sum(kdl) from t_qxjb").toString(), QString("27.0/2"));
        QCOMPARE(value("select count(*) from t_bill_header where coalesce(qxjb,0)=0").toInt(), 0);
    }

    // Without a settings row: 上次结余 "0", and settling creates the row.
    void handOverWithoutSettings()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // A 12.5 sale with a default-built Visit.
        QCOMPARE(CounterPostings::sell({}, {{1, "仓库A", 1, 12.5}}), 1);
        Sql::exec("delete from t_jbsz");
        HandOverBoxes b = DrawerHandOver::opening(tdb.db());
        // Without a settings row the figures come back unformatted ("0", "12.5"), whereas earlier
        // tests show "0.00" style.
        QCOMPARE(b.lastBalance, QString("0"));
        QCOMPARE(b.drawer, QString("12.5"));
        b.out = "10";
        b.in.clear();
        // An empty in counts as 0: 12.5 − 10 + 0 = 2.50.
        b.balance = DrawerHandOver::balance(b.drawer, b.out, b.in);
        QCOMPARE(b.balance, QString("2.50"));
        QCOMPARE(DrawerHandOver::settle(tdb.db(), b, false, 1).outcome, HandOverResult::Settled);
        // settle creates the settings row with the balance 2.5 and last document 1; amountck is
        // −10.
        QCOMPARE(value("select count(*) from t_jbsz").toInt(), 1);
        QCOMPARE(value("select QIANXIANGYUE || '/' || JZBSEQID from t_jbsz").toString(), QString("2.5/1"));
        QCOMPARE(value("select amountck from t_qxjb").toDouble(), -10.0);
    }

    void nextOccurrence_data()
    {
        // The rows expect txtime's time of day on now's date when that is strictly later than now,
        // and otherwise on the next day; the date part of txtime only matters through its time.
        QTest::addColumn<QDateTime>("txtime");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        auto at = [](int y, int m, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); };

        QTest::newRow("fired today") << at(2024, 3, 5, 9, 0) << at(2024, 3, 5, 9, 5) << at(2024, 3, 6, 9, 0);
        // Each month-end row checks that one calendar day is added, not a month or 30 days.
        QTest::newRow("end of a 31-day month") << at(2024, 1, 31, 9, 0) << at(2024, 1, 31, 9, 5) << at(2024, 2, 1, 9, 0);
        QTest::newRow("end of a 30-day month") << at(2024, 4, 30, 9, 0) << at(2024, 4, 30, 9, 5) << at(2024, 5, 1, 9, 0);
        QTest::newRow("new year") << at(2024, 12, 31, 9, 0) << at(2024, 12, 31, 23, 0) << at(2025, 1, 1, 9, 0);
        QTest::newRow("to leap day") << at(2024, 2, 28, 9, 0) << at(2024, 2, 28, 10, 0) << at(2024, 2, 29, 9, 0);
        QTest::newRow("from leap day") << at(2024, 2, 29, 9, 0) << at(2024, 2, 29, 10, 0) << at(2024, 3, 1, 9, 0);
        QTest::newRow("february without leap day") << at(2023, 2, 28, 9, 0) << at(2023, 2, 28, 10, 0)
                                                   << at(2023, 3, 1, 9, 0);
        QTest::newRow("entered for the 31st, rolled in a 30-day month")
            << at(2024, 3, 31, 9, 0) << at(2024, 4, 30, 12, 0) << at(2024, 5, 1, 9, 0);
        // The time is still ahead on 29 February, so it fires that day even though it was entered
        // for the 31st.
        QTest::newRow("entered for the 31st, rolled in february")
            << at(2024, 1, 31, 9, 0) << at(2024, 2, 29, 8, 0) << at(2024, 2, 29, 9, 0);
        QTest::newRow("days behind, time still ahead today")
            << at(2024, 3, 1, 9, 0) << at(2024, 3, 5, 8, 0) << at(2024, 3, 5, 9, 0);
        // The stored day is behind, but 23:59:30 is still ahead today, so it stays on today.
        QTest::newRow("past midnight: tonight's still ahead")
            << at(2024, 3, 4, 23, 59, 30) << at(2024, 3, 5, 0, 0, 10) << at(2024, 3, 5, 23, 59, 30);
        QTest::newRow("just before midnight") << at(2024, 3, 5, 0, 0, 0) << at(2024, 3, 5, 23, 59, 59)
                                              << at(2024, 3, 6, 0, 0, 0);
        // Equal to now counts as passed, so it goes to the next day.
        QTest::newRow("same second goes to tomorrow") << at(2024, 3, 5, 9, 0) << at(2024, 3, 5, 9, 0)
                                                      << at(2024, 3, 6, 9, 0);
    }
    void nextOccurrence()
    {
        QFETCH(QDateTime, txtime);
        QFETCH(QDateTime, now);
        QTEST(Agenda::nextOccurrence(txtime, now), "next");
    }

    void rollAndDue()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        auto at = [](int d, int h, int mi, int s = 0) { return QDateTime(QDate(2024, 1, d), QTime(h, mi, s)); };
        // Id 0 makes save insert a new row and return its id. The same day at 9:00 and 17:00
        // daily, the day before once, and 9:00:01.500 once.
        Reminder daily{0, at(31, 9, 0), "开店", true};
        Reminder laterToday{0, at(31, 17, 0), "盘点", true};
        Reminder once{0, at(30, 9, 0), "进货", false};
        Reminder fraction{0, QDateTime(QDate(2024, 1, 31), QTime(9, 0, 1, 500)), "带毫秒", false};
        const qint64 dailyId = Agenda::save(tdb.db(), daily);
        Agenda::save(tdb.db(), laterToday);
        Agenda::save(tdb.db(), once);
        Agenda::save(tdb.db(), fraction);

        // Due exactly in its second: the whole-second one and the stored fraction, never the neighbour.
        QCOMPARE(Agenda::dueAt(tdb.db(), at(31, 9, 0)).size(), 1);
        QCOMPARE(Agenda::dueAt(tdb.db(), at(31, 9, 0, 1)).size(), 1);
        QCOMPARE(Agenda::dueAt(tdb.db(), at(31, 9, 0, 1)).at(0).bz, QString("带毫秒"));
        // The fraction's row in t_rc_cx is stored to the whole second, which is why dueAt 9:00:01
        // finds it.
        QCOMPARE(value("select count(*) from t_rc_cx where txtime=:a", {{"a", "2024-01-31 09:00:01"}}).toInt(), 1);
        // The range holds the three reminders of the 31st, not the 30th's one-off.
        QCOMPARE(Agenda::between(tdb.db(), at(31, 0, 0), at(31, 23, 59, 59)).size(), 3);

        // At 9:05 only the passed daily reminder is rolled, to the next day at 9:00. 17:00 is
        // still ahead, and the one-offs are not daily.
        QCOMPARE(Agenda::rollDaily(tdb.db(), at(31, 9, 5)), 1);
        QCOMPARE(value("select txtime from t_rc where ID=:id", {{"id", dailyId}}).toString(), QString("2024-02-01 09:00:00"));
        QCOMPARE(value("select txtime from t_rc where bz='盘点'").toString(), QString("2024-01-31 17:00:00"));
        QCOMPARE(value("select txtime from t_rc where bz='进货'").toString(), QString("2024-01-30 09:00:00"));

        // A change keeps the row; deleting removes only it.
        daily.id = dailyId;
        daily.bz = "开店准备";
        daily.daily = false;
        // A non-zero id updates that row and returns the same id; daily false stores mr 0.
        QCOMPARE(Agenda::save(tdb.db(), daily), dailyId);
        QCOMPARE(value("select bz || mr from t_rc where ID=:id", {{"id", dailyId}}).toString(), QString("开店准备0"));
        // Only the given id is removed, so three of the four rows remain.
        Agenda::remove(tdb.db(), dailyId);
        QCOMPARE(value("select count(*) from t_rc").toInt(), 3);
    }
};

QTEST_MAIN(TestReturnRules)
#include "tst_returnrules.moc"
