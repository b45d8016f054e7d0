#include "common/numbers.h"
#include "documents/posting.h"
#include "masterdata/openingstock.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "promotions/bundleposting.h"
#include "counterpostings.h"
#include "postingfixture.h"
#include "rowstext.h"
#include "testdatabase.h"

#include <QtTest>

// The stock's value in a shop of two warehouses whose goods carry averages of
// four to six places, made by ordinary receipts at different prices, and
// sold below 0. After every posting that moves stock the warehouse rows add
// up to the goods' row in quantity and value (and the statistics' stock
// value with them), no warehouse row at 0 units holds a value and none has
// a value of the other sign than its units; the shop's stock can then be
// sold or counted out to nothing. (The goods' own row is the sum of rows at
// different costs: with one warehouse below 0 and another above it may hold
// a value on 0 units.)

namespace {

// goods 11 at 10.007 in 一号仓, 12 at 3.163347 in 二号仓 (and 2 at 10.01 in
// 一号仓: its latest purchase price is 10.01), 13 at 0.0049 in 一号仓, 14 at
// 1.2555 in 二号仓.
const char *const Receipts[] = {
    "11|一号仓|10.01|5", "11|一号仓|10.004|5", "12|二号仓|3.160041|1", "12|二号仓|3.165|2", "12|一号仓|10.01|2",
    "13|一号仓|0.0046|5000", "13|一号仓|0.0052|5000", "14|二号仓|1.25|2", "14|二号仓|1.261|2",
};


// Posts the lines "goodsid|store|price|quantity" as the kind; the refusal or failure, else empty.
QString post(const QString &ywlx, const QStringList &lines, const QString &head)
{
    const PostingKind *kind = postingKind(ywlx);
    for (const QString &line : lines)
        addScratchLine(kind->scratch, line);
    const PostingResult r = PostDocument(*kind, stockHeader(head));
    return r.posted() ? QString() : r.message + QLatin1Char(' ') + r.error;
}

// Where the stock tables part: each goods whose warehouse rows do not add up
// to its t_stock row (quantity exactly, value to the cent) or whose
// statistics' stock value is not t_stock's (the shop's goods, from 11 on:
// the posting fixture's own goods start without statistics), each warehouse row at 0 units
// that holds a value, and each whose value has the other sign than its units.
QString stockParts()
{
    QStringList faults;
    const QString sums =
        "select g.goodsid, coalesce(s.total, 0), coalesce(s.amount, 0), "
        "coalesce((select sum(total) from t_store w where w.goodsid=g.goodsid), 0), "
        "coalesce((select sum(amount) from t_store w where w.goodsid=g.goodsid), 0), "
        "case when g.goodsid>10 then (select amount from t_jxc j where j.goodsid=g.goodsid) else s.amount end "
        "from (select goodsid from t_stock union select goodsid from t_store) g left join t_stock s on s.goodsid=g.goodsid";
    QSqlQuery q = Sql::exec(sums);
    while (q.next()) {
        const double total = q.value(1).toDouble(), amount = q.value(2).toDouble();
        const double storeTotal = q.value(3).toDouble(), storeAmount = q.value(4).toDouble();
        const double statistics = q.value(5).isNull() ? 0 : q.value(5).toDouble();
        if (RoundTo6(total - storeTotal) != 0 || Cents::fromAmount(amount) != Cents::fromAmount(storeAmount)
            || Cents::fromAmount(amount) != Cents::fromAmount(statistics))
            faults << QStringLiteral("goods %1: t_stock %2/%3, warehouses %4/%5, t_jxc %6")
                          .arg(q.value(0).toInt())
                          .arg(total, 0, 'g', 12)
                          .arg(amount, 0, 'g', 12)
                          .arg(storeTotal, 0, 'g', 12)
                          .arg(storeAmount, 0, 'g', 12)
                          .arg(statistics, 0, 'g', 12);
    }
    QSqlQuery wrong = Sql::exec("select store, goodsid, total, amount from t_store where (total=0 and round(amount, 2)<>0) "
                                "or (total>0 and round(amount, 2)<0) or (total<0 and round(amount, 2)>0)");
    while (wrong.next())
        faults << QStringLiteral("%1 goods %2: %3 units valued %4")
                      .arg(wrong.value(0).toString())
                      .arg(wrong.value(1).toInt())
                      .arg(wrong.value(2).toDouble(), 0, 'g', 12)
                      .arg(wrong.value(3).toDouble(), 0, 'g', 12);
    return faults.join(QLatin1String("; "));
}

#define REQUIRE_STOCK_ADDS_UP(where)                                                                                   \
    do {                                                                                                               \
        const QString parts = stockParts();                                                                            \
        QVERIFY2(parts.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(where, parts)));                      \
    } while (false)

#define POSTS(ywlx, lines, head)                                                                                       \
    do {                                                                                                               \
        const QString refusal = post(ywlx, lines, head);                                                               \
        QVERIFY2(refusal.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(ywlx, refusal)));                         \
        REQUIRE_STOCK_ADDS_UP(ywlx);                                                                                   \
    } while (false)

void loadShop()
{
    loadPostingFixture();
    for (const char *sql :
         {"insert into t_store_info (store, parentname, IsBase) values ('一号仓', '全部', 0), ('二号仓', '全部', 0)",
          "insert into t_goods_info (goodsid, goods, bz) values (11, '甲', ''), (12, '乙', ''), (13, '丙', ''), "
          "(14, '丁', '')"})
        Sql::exec(QString::fromUtf8(sql)).finish();
    for (const char *line : Receipts)
        QVERIFY(post("购进入库", {QString::fromUtf8(line)}, "wh=一号仓;partner=供应商甲").isEmpty());
}

QString row(const QString &table, int goodsid, const QString &store = QString())
{
    return store.isEmpty() ? rowsText(QStringLiteral("select total, amount, price from %1 where goodsid=%2").arg(table).arg(goodsid))
                           : rowsText(QStringLiteral("select total, amount, price from t_store where goodsid=%1 and store='%2'")
                                          .arg(goodsid)
                                          .arg(store));
}

} // namespace

class TestStockValue : public QObject
{
    Q_OBJECT
private slots:
    void theShop();
    void everyMovementAddsUp_data();
    void everyMovementAddsUp();
    void countAndSurplusValues_data();
    void countAndSurplusValues();
    void returnIntoASoldOutWarehouse_data();
    void returnIntoASoldOutWarehouse();
    void refusals_data();
    void refusals();
    void stockBelowZeroBroughtBack_data();
    void stockBelowZeroBroughtBack();
    void inflowIntoARowSoldBelowZero_data();
    void inflowIntoARowSoldBelowZero();
    void bundleAndSplitIntoRowsBelowZero();
    void outflowsAtCarryingCost_data();
    void outflowsAtCarryingCost();
    void adjustmentOfPartlySoldGoods_data();
    void adjustmentOfPartlySoldGoods();
    void rowNeverPricedCostsAtTheGoodsCost_data();
    void rowNeverPricedCostsAtTheGoodsCost();
    void goodsCostWithAWarehouseBelowZero_data();
    void goodsCostWithAWarehouseBelowZero();
    void transferMakesNoValue();
    void negativePriceReceiptInEitherOrder_data();
    void negativePriceReceiptInEitherOrder();
};

void TestStockValue::theShop()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    QCOMPARE(row("t_store", 11, "一号仓"), QStringLiteral("10|100.07|10.007"));
    QCOMPARE(row("t_store", 12, "二号仓"), QStringLiteral("3|9.490041|3.163347"));
    QCOMPARE(row("t_store", 13, "一号仓"), QStringLiteral("10000|49|0.0049"));
    QCOMPARE(row("t_store", 14, "二号仓"), QStringLiteral("4|5.022|1.2555"));
    REQUIRE_STOCK_ADDS_UP("the receipts");
}

void TestStockValue::everyMovementAddsUp_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("head");

    QTest::newRow("盘点盈亏 gain at 最近进价") << "盘点盈亏" << QStringList{"12|二号仓||9"} << "wh=二号仓;strategy=最近进价";
    QTest::newRow("盘点盈亏 loss at 最近进价") << "盘点盈亏" << QStringList{"12|二号仓||1"} << "wh=二号仓;strategy=最近进价";
    QTest::newRow("盘点盈亏 gain at 平均成本价") << "盘点盈亏" << QStringList{"14|二号仓||7"} << "wh=二号仓;strategy=平均成本价";
    QTest::newRow("盘点盈亏 into a warehouse without a row")
        << "盘点盈亏" << QStringList{"14|一号仓||3"} << "wh=一号仓;strategy=平均成本价";
    QTest::newRow("库存报溢 at 最近进价") << "库存报溢" << QStringList{"12|二号仓||5"} << "wh=二号仓;strategy=最近进价";
    QTest::newRow("库存报溢 at 平均成本价") << "库存报溢" << QStringList{"11|一号仓||3"} << "wh=一号仓;strategy=平均成本价";
    QTest::newRow("库存报溢 into a warehouse without a row")
        << "库存报溢" << QStringList{"13|二号仓||7"} << "wh=二号仓;strategy=最近进价";
    QTest::newRow("销售退回 into a warehouse at another cost")
        << "销售退回" << QStringList{"12|二号仓|12|2"} << "wh=二号仓;partner=客户乙";
    QTest::newRow("销售退回 into a warehouse without a row")
        << "销售退回" << QStringList{"11|二号仓|12|2"} << "wh=二号仓;partner=客户乙";
    QTest::newRow("采购入库") << "购进入库" << QStringList{"12|二号仓|3.17|3"} << "wh=二号仓;partner=供应商甲";
    QTest::newRow("购进退货 of all at another price") << "购进退货" << QStringList{"11|一号仓|10.5|10"} << "wh=一号仓;partner=供应商甲";
    QTest::newRow("销售出库 of part") << "销售出库" << QStringList{"12|二号仓|5|1"} << "wh=二号仓;partner=客户乙";
    QTest::newRow("移库调拨 of all") << "异动移出" << QStringList{"12|二号仓||3"} << "wh=二号仓;in=一号仓";
    QTest::newRow("移库调拨 of part") << "异动移出" << QStringList{"13|一号仓||3333"} << "wh=一号仓;in=二号仓";
    QTest::newRow("其它入库") << "异动入库" << QStringList{"13|一号仓|0.0051|10000"} << "wh=一号仓;partner=供应商甲";
    QTest::newRow("其它出库 of all at 0") << "异动出库" << QStringList{"13|一号仓|0|10000"} << "wh=一号仓;partner=供应商甲";
    QTest::newRow("采购调价") << "购进调价" << QStringList{"14|二号仓|0.0555|3"} << "partner=供应商甲";
    QTest::newRow("counter sale") << "counter sale" << QStringList{"12|二号仓|5|2"} << "";
    QTest::newRow("counter return") << "counter return" << QStringList{"12|二号仓|5|2"} << "";
    QTest::newRow("期初 into goods with stock") << "期初" << QStringList{"14|一号仓|1.333333|3"} << "";
    QTest::newRow("bundle and split") << "bundle" << QStringList{"13|一号仓||3", "14|二号仓||1"} << "";
}

// Each movement, then the whole shop counted out to nothing.
void TestStockValue::everyMovementAddsUp()
{
    QFETCH(QString, ywlx);
    QFETCH(QStringList, lines);
    QFETCH(QString, head);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();

    const QStringList f = lines.value(0).split(QLatin1Char('|'));
    const int goodsid = f.value(0).toInt();
    const QString store = f.value(1);
    const double price = f.value(2).toDouble(), quantity = f.value(3).toDouble();
    if (ywlx == "counter sale" || ywlx == "counter return") {
        CounterPostings::Visit at;
        if (ywlx == "counter sale")
            QVERIFY(CounterPostings::sell(at, {{goodsid, store, quantity, price}}));
        else
            QVERIFY(CounterPostings::takeBack(at, {{goodsid, store, quantity, price}}));
        REQUIRE_STOCK_ADDS_UP(ywlx);
    } else if (ywlx == "期初") {
        OpeningStockEntry e;
        e.goodsid = goodsid;
        e.price = price;
        e.quantity = quantity;
        e.warehouse = store;
        e.operatorId = 1;
        const OpeningStockResult r = OpeningStock::addToGoods(e);
        QVERIFY2(r.outcome == OpeningStockResult::Saved, qPrintable(r.message + r.error));
        REQUIRE_STOCK_ADDS_UP(ywlx);
    } else if (ywlx == "bundle") {
        // Two bundles of the same name at two costs, then a split of the first.
        BundlePosting bundles(Sql::connection());
        BundleRequest request;
        request.name = "礼盒";
        request.quantityText = "3";
        request.priceText = "9.9";
        request.warehouse = "二号仓";
        request.handler = "张三";
        request.operatorId = 1;
        QVERIFY(bundles.addComponent("13", "一号仓", "3", QString()).done());
        const PromotionResult first = bundles.approve(request);
        QVERIFY2(first.done(), qPrintable(first.message + first.error));
        REQUIRE_STOCK_ADDS_UP("the first bundle");
        QVERIFY(bundles.addComponent("14", "二号仓", "1", QString()).done());
        BundleHooks more;
        more.addToExisting = [] { return true; };
        const PromotionResult second = bundles.approve(request, more);
        QVERIFY2(second.done(), qPrintable(second.message + second.error));
        REQUIRE_STOCK_ADDS_UP("the second bundle");
        SplitRequest split;
        split.bundleGoods = QString::number(first.goodsid);
        split.bundleNumber = QString::number(first.bseqid);
        split.quantityText = "3";
        split.warehouse = "一号仓";
        split.handler = "张三";
        split.operatorId = 1;
        const PromotionResult r = bundles.split(split);
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        REQUIRE_STOCK_ADDS_UP("the split");
    } else {
        POSTS(ywlx, lines, head);
    }

    // Everything sold out of one warehouse, then every row counted to 0.
    QStringList sales, counts;
    QSqlQuery q = Sql::exec("select goodsid, store, total from t_store where store='二号仓' and total>0");
    while (q.next())
        sales << QStringLiteral("%1|二号仓|20|%2").arg(q.value(0).toInt()).arg(q.value(2).toDouble(), 0, 'g', 12);
    if (!sales.isEmpty())
        POSTS("销售出库", sales, "wh=二号仓;partner=客户乙");
    QSqlQuery all = Sql::exec("select goodsid, store from t_store");
    while (all.next())
        counts << QStringLiteral("%1|%2||0").arg(all.value(0).toInt()).arg(all.value(1).toString());
    POSTS("盘点盈亏", counts, "wh=一号仓;strategy=最近进价");
    QCOMPARE(rowsText("select count(*) from t_store where total<>0 or amount<>0"), QStringLiteral("0"));
    QCOMPARE(rowsText("select count(*) from t_stock where total<>0 or amount<>0"), QStringLiteral("0"));
}

void TestStockValue::countAndSurplusValues_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QString>("warehouseAfter");
    QTest::addColumn<QString>("detail");  // price|total|amount of the line

    // 二号仓 3 @ 3.163347 (9.490041), latest price 10.01.
    QTest::newRow("count gain at 最近进价: both rows by V, the moving average")
        << "盘点盈亏" << "12|二号仓||9" << "最近进价" << "9|69.550041|7.727782" << "10.01|6|60.06";
    QTest::newRow("count loss at 最近进价: the missing units at their carrying cost")
        << "盘点盈亏" << "12|二号仓||1" << "最近进价" << "1|3.163347|3.163347" << "3.163347|-2|-6.326694";
    QTest::newRow("count loss at 平均成本价") << "盘点盈亏" << "12|二号仓||2" << "平均成本价" << "2|6.326694|3.163347"
                                          << "3.163347|-1|-3.163347";
    QTest::newRow("count to 0 takes what the warehouse held")
        << "盘点盈亏" << "12|二号仓||0" << "最近进价" << "0|0|3.163347" << "3.163347|-3|-9.490041";
    QTest::newRow("count gain at 平均成本价") << "盘点盈亏" << "12|二号仓||5" << "平均成本价" << "5|15.816735|3.163347"
                                          << "3.163347|2|6.326694";
    QTest::newRow("surplus at 最近进价: the moving average")
        << "库存报溢" << "12|二号仓||5" << "最近进价" << "8|59.540041|7.442505" << "10.01|5|50.05";
    QTest::newRow("surplus into a warehouse without a row is valued")
        << "库存报溢" << "11|二号仓||2" << "平均成本价" << "2|20.014|10.007" << "10.007|2|20.014";
}

void TestStockValue::countAndSurplusValues()
{
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(QString, strategy);
    QFETCH(QString, warehouseAfter);
    QFETCH(QString, detail);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    const int goodsid = line.section('|', 0, 0).toInt();
    const double stockBefore = Sql::scalar(QStringLiteral("select amount from t_stock where goodsid=%1").arg(goodsid)).toDouble();
    POSTS(ywlx, {line}, "wh=二号仓;strategy=" + strategy);
    QCOMPARE(row("t_store", goodsid, "二号仓"), warehouseAfter);
    QCOMPARE(rowsText("select price, total, amount from t_bill_detail where ywlx='" + ywlx + "'"), detail);
    // t_stock moves by the line's value; its price is the moving average.
    const double v = detail.section('|', 2).toDouble();
    QCOMPARE(Sql::scalar(QStringLiteral("select amount from t_stock where goodsid=%1").arg(goodsid)).toDouble(),
             RoundTo6(stockBefore + v));
    QSqlQuery stock = Sql::exec(QStringLiteral("select total, amount, price from t_stock where goodsid=%1").arg(goodsid));
    QVERIFY(stock.next());
    QCOMPARE(stock.value(2).toDouble(), MovingAverageCost(stock.value(1).toDouble(), stock.value(0).toDouble()));
}

void TestStockValue::returnIntoASoldOutWarehouse_data()
{
    QTest::addColumn<bool>("counter");
    QTest::newRow("销售退回") << false;
    QTest::newRow("the counter's return") << true;
}

// 一号仓's 10 @ 10.007 sold out at 12, then 2 brought back at 12: they come
// back at the cost they left at, and the margin taken back is what was made.
void TestStockValue::returnIntoASoldOutWarehouse()
{
    QFETCH(bool, counter);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    CounterPostings::Visit at;
    if (counter)
        QVERIFY(CounterPostings::sell(at, {{11, "一号仓", 10, 12}}));
    else
        POSTS("销售出库", {"11|一号仓|12|10"}, "wh=一号仓;partner=客户乙");
    REQUIRE_STOCK_ADDS_UP("the sale");
    QCOMPARE(row("t_store", 11, "一号仓"), QStringLiteral("0|0|10.007"));
    QCOMPARE(row("t_stock", 11), QStringLiteral("0|0|10.007"));

    if (counter)
        QVERIFY(CounterPostings::takeBack(at, {{11, "一号仓", 2, 12}}));
    else
        POSTS("销售退回", {"11|一号仓|12|2"}, "wh=一号仓;partner=客户乙");
    REQUIRE_STOCK_ADDS_UP("the return");
    QCOMPARE(row("t_store", 11, "一号仓"), QStringLiteral("2|20.014|10.007"));
    QCOMPARE(row("t_stock", 11), QStringLiteral("2|20.014|10.007"));
    QCOMPARE(rowsText("select abs(cb), abs(ml) from t_bill_detail where goodsid=11 and total<0 and ywlx<>'购进入库'"),
             QStringLiteral("20.014|3.986"));
    QCOMPARE(rowsText("select amount from t_jxc where goodsid=11"), QStringLiteral("20.014"));
}

void TestStockValue::refusals_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("count without a strategy") << "盘点盈亏" << "12|二号仓||9" << "wh=二号仓;strategy="
                                             << "请选择一种盘点成本价格策略" << "cbb2";
    QTest::newRow("count with a remembered text that is no strategy")
        << "盘点盈亏" << "12|二号仓||9" << "wh=二号仓;strategy=零售价" << "请选择一种盘点成本价格策略" << "cbb2";
    QTest::newRow("surplus without a strategy") << "库存报溢" << "12|二号仓||9" << "wh=二号仓;strategy="
                                               << "请选择一种报溢成本价格策略" << "cbb2";
    QTest::newRow("a transfer line out of the in-warehouse")
        << "异动移出" << "11|一号仓||2" << "wh=二号仓;in=一号仓" << "商品【甲】的调出仓库就是调入仓库【一号仓】,无需做移库调拨"
        << "cxgrd1";
    QTest::newRow("a transfer line falling back to the in-warehouse")
        << "异动移出" << "11|||2" << "wh=一号仓;in=一号仓" << "【调出仓库】与【调入仓库】相同仓库,无需做移库调拨" << "cxtxtdt2";
}

// Refused before anything is written.
void TestStockValue::refusals()
{
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(QString, head);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    const QString before = rowsText("select store, goodsid, total, amount from t_store order by store, goodsid");
    const PostingKind *kind = postingKind(ywlx);
    addScratchLine(kind->scratch, line);
    const PostingResult r = PostDocument(*kind, stockHeader(head));
    QCOMPARE(r.outcome, PostingResult::Refused);
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    QCOMPARE(rowsText("select store, goodsid, total, amount from t_store order by store, goodsid"), before);
}

// A warehouse sold below 0 (or sold out) and then brought back to 0 units by
// a receipt at another cost, or given a price adjustment after its goods were
// sold: the value has no stock to stay on, while the document books its own
// figures.
void TestStockValue::stockBelowZeroBroughtBack_data()
{
    QTest::addColumn<QStringList>("sales");  // 销售出库 lines of 客户乙
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("booked");  // total|amount of the posted line

    // goods 14: 二号仓 4 @ 1.2555 (5.022); 一号仓 has no row.
    QTest::newRow("a receipt fills a row sold below 0")
        << QStringList{"14|一号仓|2|2"} << "购进入库" << "14|一号仓|1.3|2" << "wh=一号仓;partner=供应商甲" << "2|2.6";
    QTest::newRow("a price adjustment of goods sold out")
        << QStringList{"14|二号仓|2|4"} << "购进调价" << "14|二号仓|0.0555|3" << "partner=供应商甲" << "3|0.17";
}

void TestStockValue::stockBelowZeroBroughtBack()
{
    QFETCH(QStringList, sales);
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(QString, head);
    QFETCH(QString, booked);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    POSTS("销售出库", sales, "wh=二号仓;partner=客户乙");
    POSTS(ywlx, QStringList{line}, head);
    const QStringList f = line.split(QLatin1Char('|'));
    QCOMPARE(rowsText(QStringLiteral("select total, amount from t_store where goodsid=14 and store='%1'").arg(f.value(1))),
             QStringLiteral("0|0"));
    QCOMPARE(rowsText(QStringLiteral("select total, amount from t_bill_detail where goodsid=14 and ywlx='%1' order by ID desc limit 1").arg(ywlx)),
             booked);
}

// 二号仓's 3 units of goods 12 (3.163347 each) sold to -2, carried at
// -6.326694; then units come in at another cost by every kind of inflow: 1
// leaves the row below 0, 2 bring it to 0, 6 pass 0. The filled units take
// the carrying price and only those above 0 their own cost; the line keeps
// its own amount and its cost (cb) says what it moved on the stock.
void TestStockValue::inflowIntoARowSoldBelowZero_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("warehouseAfter");
    QTest::addColumn<bool>("lineCost");  // the line's cb is the value the row took

    const struct
    {
        const char *kind;
        const char *passed;  // the 4 units above 0 of 6 at the inflow's own cost
        bool lineCost;
    } kinds[] = {
        {"购进入库 at 10.01", "4|40.04|10.01", true},
        {"其它入库 at 10.01", "4|40.04|10.01", true},
        {"移库调拨 from 一号仓 at 10.01", "4|40.04|10.01", true},
        {"库存报溢 at 最近进价 10.01", "4|40.04|10.01", true},
        {"库存报溢 at 平均成本价", "4|12.653388|3.163347", true},
        {"盘点盈亏 at 最近进价 10.01", "4|40.04|10.01", true},
        {"销售退回 at cost", "4|12.653388|3.163347", true},
        {"the counter's return at cost", "4|12.653388|3.163347", false},
        {"期初 at 10.00", "4|40|10", true},
    };
    for (const auto &k : kinds) {
        QTest::addRow("%s, stays below 0", k.kind) << k.kind << 1 << "-1|-3.163347|3.163347" << k.lineCost;
        QTest::addRow("%s, to 0", k.kind) << k.kind << 2 << "0|0|3.163347" << k.lineCost;
        QTest::addRow("%s, past 0", k.kind) << k.kind << 6 << k.passed << k.lineCost;
    }
}

void TestStockValue::inflowIntoARowSoldBelowZero()
{
    QFETCH(QString, kind);
    QFETCH(int, units);
    QFETCH(QString, warehouseAfter);
    QFETCH(bool, lineCost);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    POSTS("销售出库", {"12|二号仓|20|5"}, "wh=二号仓;partner=客户乙");
    QCOMPARE(row("t_store", 12, "二号仓"), QStringLiteral("-2|-6.326694|3.163347"));
    QCOMPARE(rowsText("select cb from t_bill_detail where ywlx='销售出库'"), QStringLiteral("15.816735"));

    const QString n = QString::number(units);
    const QString word = kind.section(' ', 0, 0);
    if (word == "购进入库")
        POSTS("购进入库", {"12|二号仓|10.01|" + n}, "wh=二号仓;partner=供应商甲");
    else if (word == "其它入库")
        POSTS("异动入库", {"12|二号仓|10.01|" + n}, "wh=二号仓;partner=供应商甲");
    else if (word == "移库调拨")
        POSTS("异动移出", {"12|一号仓||" + n}, "wh=一号仓;in=二号仓");
    else if (word == "库存报溢")
        POSTS("库存报溢", {"12|二号仓||" + n}, "wh=二号仓;strategy=" + kind.section(' ', 2, 2));
    else if (word == "盘点盈亏")
        POSTS("盘点盈亏", {"12|二号仓||" + QString::number(units - 2)}, "wh=二号仓;strategy=最近进价");
    else if (word == "销售退回")
        POSTS("销售退回", {"12|二号仓|20|" + n}, "wh=二号仓;partner=客户乙");
    else if (word == "期初") {
        OpeningStockEntry e;
        e.goodsid = 12;
        e.price = 10;
        e.quantity = units;
        e.warehouse = "二号仓";
        e.operatorId = 1;
        const OpeningStockResult r = OpeningStock::addToGoods(e);
        QVERIFY2(r.outcome == OpeningStockResult::Saved, qPrintable(r.message + r.error));
        REQUIRE_STOCK_ADDS_UP(kind);
    } else {
        CounterPostings::Visit at;
        QVERIFY(CounterPostings::takeBack(at, {{12, "二号仓", double(units), 20}}));
        REQUIRE_STOCK_ADDS_UP(kind);
    }
    QCOMPARE(row("t_store", 12, "二号仓"), warehouseAfter);
    if (lineCost) {
        const double took = RoundTo6(warehouseAfter.section('|', 1, 1).toDouble() + 6.326694);
        QCOMPARE(Sql::scalar("select cb from t_bill_detail where goodsid=12 and store='二号仓' order by ID desc limit 1")
                     .toDouble(),
                 took);
    }

    // What the row holds sells at what it carries; it counts out to nothing.
    if (units == 6) {
        POSTS("销售出库", {"12|二号仓|20|4"}, "wh=二号仓;partner=客户乙");
        QCOMPARE(Sql::scalar("select cb from t_bill_detail where ywlx='销售出库' order by ID desc limit 1").toDouble(),
                 warehouseAfter.section('|', 1, 1).toDouble());
    }
    POSTS("盘点盈亏", (QStringList{"12|二号仓||0", "12|一号仓||0"}), "wh=二号仓;strategy=最近进价");
    QCOMPARE(rowsText("select count(*) from t_store where goodsid=12 and (total<>0 or amount<>0)"), QStringLiteral("0"));
    QCOMPARE(rowsText("select total, amount from t_stock where goodsid=12"), QStringLiteral("0|0"));
}

// A bundle made into a warehouse where its goods were sold below 0, and a
// split returning components into a warehouse short of them: the filled
// units at the row's carrying price, the rest at the document's cost.
void TestStockValue::bundleAndSplitIntoRowsBelowZero()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    BundlePosting bundles(Sql::connection());
    BundleRequest request;
    request.name = "礼盒";
    request.quantityText = "2";
    request.priceText = "30";
    request.warehouse = "二号仓";
    request.handler = "张三";
    request.operatorId = 1;
    // Each 礼盒 is one 甲 of 一号仓 (10.007).
    QVERIFY(bundles.addComponent("11", "一号仓", "1", QString()).done());
    const PromotionResult first = bundles.approve(request);
    QVERIFY2(first.done(), qPrintable(first.message + first.error));
    REQUIRE_STOCK_ADDS_UP("the first bundle");
    const int box = first.goodsid;
    QCOMPARE(row("t_store", box, "二号仓"), QStringLiteral("2|20.014|10.007"));

    // 5 sold: 礼盒 in 二号仓 at -3, carried at 10.007. A receipt of 甲 into
    // 一号仓 at 13 raises the component's cost, and 4 more bundles fill the
    // 3 short at 10.007; the one above 0 takes the new cost.
    POSTS("销售出库", {QStringLiteral("%1|二号仓|30|5").arg(box)}, "wh=二号仓;partner=客户乙");
    QCOMPARE(row("t_store", box, "二号仓"), QStringLiteral("-3|-30.021|10.007"));
    POSTS("购进入库", {"11|一号仓|13|2"}, "wh=一号仓;partner=供应商甲");
    QCOMPARE(row("t_store", 11, "一号仓"), QStringLiteral("10|106.056|10.6056"));
    request.quantityText = "4";
    QVERIFY(bundles.addComponent("11", "一号仓", "1", QString()).done());
    BundleHooks more;
    more.addToExisting = [] { return true; };
    const PromotionResult second = bundles.approve(request, more);
    QVERIFY2(second.done(), qPrintable(second.message + second.error));
    REQUIRE_STOCK_ADDS_UP("the second bundle");
    QCOMPARE(row("t_store", box, "二号仓"), QStringLiteral("1|10.6056|10.6056"));

    // 甲 sold below 0 in 二号仓 (no receipt there: carried at the goods'
    // average), then the first bundle split back into 二号仓: 2 of 甲 at the
    // bundle's cost fill the 2 short.
    POSTS("销售出库", {"11|二号仓|20|3"}, "wh=二号仓;partner=客户乙");
    const QString carried = row("t_store", 11, "二号仓");
    QCOMPARE(carried.section('|', 0, 0), QStringLiteral("-3"));
    const double price = carried.section('|', 2, 2).toDouble();
    QVERIFY(price > 0);
    SplitRequest split;
    split.bundleGoods = QString::number(box);
    split.bundleNumber = QString::number(first.bseqid);
    split.quantityText = "1";
    split.warehouse = "二号仓";
    split.handler = "张三";
    split.operatorId = 1;
    const PromotionResult r = bundles.split(split);
    QVERIFY2(r.done(), qPrintable(r.message + r.error));
    REQUIRE_STOCK_ADDS_UP("the split");
    QCOMPARE(row("t_store", 11, "二号仓").section('|', 0, 1),
             QStringLiteral("-2|%1").arg(RoundTo6(RoundTo6(-3 * price) * 2 / 3), 0, 'g', 12));
    QCOMPARE(row("t_store", box, "二号仓"), QStringLiteral("0|0|10.6056"));
}

// Every outflow leaves at the warehouse's carrying cost: a purchase return
// or 其它出库 at a price above the average keeps its own amount for the
// supplier and its statistics, and the units left sell at what they cost.
void TestStockValue::outflowsAtCarryingCost_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("jxcAmount");
    QTest::newRow("购进退货 at the latest price") << "购进退货" << "amountcg";
    QTest::newRow("其它出库 at a typed price") << "异动出库" << "amountyd";
}

void TestStockValue::outflowsAtCarryingCost()
{
    QFETCH(QString, ywlx);
    QFETCH(QString, jxcAmount);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    const double kindBefore =
        Sql::scalar(QStringLiteral("select coalesce(%1, 0) from t_jxc where goodsid=12").arg(jxcAmount)).toDouble();
    POSTS(ywlx, {"12|二号仓|10.01|1"}, "wh=二号仓;partner=供应商甲");
    QCOMPARE(row("t_store", 12, "二号仓"), QStringLiteral("2|6.326694|3.163347"));
    QCOMPARE(rowsText("select total, amount, cb from t_bill_detail where ywlx='" + ywlx + "'"),
             QStringLiteral("-1|-10.01|-3.163347"));
    QCOMPARE(Sql::scalar(QStringLiteral("select %1 from t_jxc where goodsid=12").arg(jxcAmount)).toDouble(),
             RoundTo6(kindBefore - 10.01));
    QCOMPARE(rowsText("select amount from t_bill_header where ywlx='" + ywlx + "'"), QStringLiteral("-10.01"));
    POSTS("销售出库", {"12|二号仓|12|2"}, "wh=二号仓;partner=客户乙");
    QCOMPARE(rowsText("select cb, ml from t_bill_detail where ywlx='销售出库'"), QStringLiteral("6.326694|17.673306"));
}

// 二号仓 received 2 @ 3.165 of its 3 units of goods 12, then sold 2; 一号仓
// holds 2 @ 10.01. The shop still holds 3 units, so both adjusted units take
// their share: 二号仓's one first, the other on 一号仓's; no row below
// nothing. The supplier and 调价金额 take it all.
void TestStockValue::adjustmentOfPartlySoldGoods_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("warehouseAfter");
    QTest::addColumn<QString>("otherAfter");  // 一号仓
    QTest::addColumn<QString>("booked");      // amount|cb of the line
    QTest::newRow("-1.00 each") << "12|二号仓|-1|2" << "1|2.163347|2.163347" << "2|19.02|9.51" << "-2|-2";
    QTest::newRow("-3.00 each") << "12|二号仓|-3|2" << "1|0.163347|0.163347" << "2|17.02|8.51" << "-6|-6";
    QTest::newRow("-5.00 each: no value below nothing")
        << "12|二号仓|-5|2" << "1|0|0" << "2|15.02|7.51" << "-10|-8.163347";
    QTest::newRow("+0.50 each") << "12|二号仓|0.5|2" << "1|3.663347|3.663347" << "2|20.52|10.26" << "1|1";
    QTest::newRow("1 of the 2 adjusted: all of it held")
        << "12|二号仓|-1|1" << "1|2.163347|2.163347" << "2|20.02|10.01" << "-1|-1";
}

void TestStockValue::adjustmentOfPartlySoldGoods()
{
    QFETCH(QString, line);
    QFETCH(QString, warehouseAfter);
    QFETCH(QString, otherAfter);
    QFETCH(QString, booked);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    POSTS("销售出库", {"12|二号仓|20|2"}, "wh=二号仓;partner=客户乙");
    QCOMPARE(row("t_store", 12, "二号仓"), QStringLiteral("1|3.163347|3.163347"));
    const double tj = Sql::scalar("select coalesce(amounttj, 0) from t_jxc where goodsid=12").toDouble();
    POSTS("购进调价", {line}, "partner=供应商甲");
    QCOMPARE(row("t_store", 12, "二号仓"), warehouseAfter);
    QCOMPARE(row("t_store", 12, "一号仓"), otherAfter);
    QCOMPARE(rowsText("select amount, cb from t_bill_detail where ywlx='购进调价'"), booked);
    QCOMPARE(Sql::scalar("select amounttj from t_jxc where goodsid=12").toDouble(),
             RoundTo6(tj + booked.section('|', 0, 0).toDouble()));
}

// A row at or below 0 that no priced unit set costs at the goods' cost:
// what the units held cost, else the last purchase price. Neither a sale
// at no cost, nor a fill that leaves the row below 0, nor a receipt at
// 0.00 into it makes 0 its price.
void TestStockValue::rowNeverPricedCostsAtTheGoodsCost_data()
{
    QTest::addColumn<QStringList>("steps");  // ywlx: goodsid|store|price|quantity; the last a sale of 1
    QTest::addColumn<double>("cost");        // what that sale costs
    QTest::addColumn<QString>("rowAfter");   // 二号仓 after it
    QTest::newRow("sold before the first receipt, then received elsewhere")
        << QStringList{"销售出库:15|二号仓|5|2", "购进入库:15|一号仓|10|5"} << 10.0 << "-3|-10|10";
    QTest::newRow("a first fill that leaves the row below 0")
        << QStringList{"销售出库:15|二号仓|5|5", "购进入库:15|二号仓|5|3"} << 5.0 << "-3|-5|5";
    QTest::newRow("received at 0.00, sold past it, received elsewhere")
        << QStringList{"购进入库:15|二号仓|0|1", "销售出库:15|二号仓|5|3", "购进入库:15|一号仓|4|10"} << 4.0
        << "-3|-4|4";
    QTest::newRow("units held at no value: the last purchase price")
        << QStringList{"销售出库:15|二号仓|5|2", "销售退回:15|一号仓|5|1", "购进入库:15|三号仓|6|2",
                       "销售出库:15|三号仓|5|2"}
        << 6.0 << "-3|-6|6";
}

void TestStockValue::rowNeverPricedCostsAtTheGoodsCost()
{
    QFETCH(QStringList, steps);
    QFETCH(double, cost);
    QFETCH(QString, rowAfter);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('三号仓', '全部', 0)").finish();
    Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (15, '戊', '')").finish();
    for (const QString &step : steps) {
        const QString ywlx = step.section(':', 0, 0), line = step.section(':', 1);
        const bool sales = ywlx.startsWith(QStringLiteral("销售"));
        POSTS(ywlx, {line}, QStringLiteral("wh=%1;partner=%2").arg(line.section('|', 1, 1), sales ? "客户乙" : "供应商甲"));
    }
    POSTS("销售出库", {"15|二号仓|5|1"}, "wh=二号仓;partner=客户乙");
    QCOMPARE(Sql::scalar("select cb from t_bill_detail where ywlx='销售出库' order by ID desc limit 1").toDouble(), cost);
    QCOMPARE(row("t_store", 15, "二号仓"), rowAfter);
}

// 一号仓 holds 10 @ 10.007 and 二号仓 3 @ 3.163347 until 二号仓 sells 12:
// t_stock then nets 1 unit worth 71.60, but what the shop holds costs
// 10.007. A warehouse without a row costs at that, and so does the goods'
// overall price while the warehouses hold units of both signs.
void TestStockValue::goodsCostWithAWarehouseBelowZero_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("booked");  // total|cb of the line
    QTest::newRow("销售出库 from a warehouse without a row")
        << "销售出库" << "16|三号仓|12|1" << "wh=三号仓;partner=客户乙" << "1|10.007";
    QTest::newRow("销售退回 into it") << "销售退回" << "16|三号仓|12|1" << "wh=三号仓;partner=客户乙" << "-1|10.007";
    QTest::newRow("a count finding 2 at 平均成本价")
        << "盘点盈亏" << "16|三号仓||2" << "wh=三号仓;strategy=平均成本价" << "2|20.014";
}

void TestStockValue::goodsCostWithAWarehouseBelowZero()
{
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(QString, head);
    QFETCH(QString, booked);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('三号仓', '全部', 0)").finish();
    Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (16, '己', '')").finish();
    POSTS("购进入库", (QStringList{"16|一号仓|10.01|5", "16|一号仓|10.004|5"}), "wh=一号仓;partner=供应商甲");
    POSTS("购进入库", (QStringList{"16|二号仓|3.160041|1", "16|二号仓|3.165|2"}), "wh=二号仓;partner=供应商甲");
    POSTS("销售出库", {"16|二号仓|12|12"}, "wh=二号仓;partner=客户乙");
    QCOMPARE(row("t_stock", 16), QStringLiteral("1|71.599877|10.007"));
    POSTS(ywlx, {line}, head);
    const QString lineOf = "from t_bill_detail where ywlx='" + ywlx + "' and store='三号仓'";
    QCOMPARE(rowsText("select total, cb " + lineOf), booked);
    const double unitCost = std::fabs(rowsText("select cb / total " + lineOf).toDouble());
    QVERIFY2(unitCost >= 3.16 && unitCost <= 10.01, qPrintable(QString::number(unitCost)));
    QCOMPARE(row("t_stock", 16).section('|', 2), QStringLiteral("10.007"));
}

// A transfer moves value and makes none: a line of negative quantity takes
// its units out of the in-warehouse at that warehouse's own cost and into
// the out-warehouse at exactly that; the stock's value stays what its
// units cost.
void TestStockValue::transferMakesNoValue()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (16, '己', '')").finish();
    POSTS("购进入库", {"16|一号仓|21.374|14"}, "wh=一号仓;partner=供应商甲");
    POSTS("购进入库", {"16|二号仓|10.237|12"}, "wh=二号仓;partner=供应商甲");
    POSTS("异动移出", {"16|一号仓||-1"}, "wh=一号仓;in=二号仓");
    QCOMPARE(row("t_store", 16, "一号仓"), QStringLiteral("15|309.473|20.631533"));
    QCOMPARE(row("t_store", 16, "二号仓"), QStringLiteral("11|112.607|10.237"));
    QCOMPARE(row("t_stock", 16).section('|', 0, 1), QStringLiteral("26|422.08"));
    // The two halves book what moved: 1 unit at 10.237 back out of 二号仓.
    QCOMPARE(rowsText("select ywlx, store, total, amount, cb from t_bill_detail where ywlx like '异动移%' order by ID"),
             QStringLiteral("异动移出|一号仓|1|10.237|10.237;异动移入|二号仓|-1|-10.237|-10.237"));

    // A row an older file left (2 units valued -0.52) moves as it stands:
    // what leaves is what arrives, and the goods' value does not move.
    Sql::exec("update t_store set amount=-0.52, price=-0.26 where goodsid=16 and store='二号仓'").finish();
    Sql::exec("update t_store set total=2 where goodsid=16 and store='二号仓'").finish();
    Sql::exec("update t_stock set total=17, amount=308.953 where goodsid=16").finish();
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('三号仓', '全部', 0)").finish();
    QCOMPARE(post("异动移出", {"16|二号仓||1"}, "wh=二号仓;in=三号仓"), QString());
    QCOMPARE(row("t_store", 16, "二号仓"), QStringLiteral("1|-0.26|-0.26"));
    QCOMPARE(row("t_store", 16, "三号仓"), QStringLiteral("1|-0.26|-0.26"));
    QCOMPARE(row("t_stock", 16).section('|', 0, 1), QStringLiteral("17|308.953"));
}

// A receipt at a negative price (a supplier's credit typed as a line) is
// valued as typed: the warehouse row is the same whatever the order of the
// document's lines, and is what the supplier is booked.
void TestStockValue::negativePriceReceiptInEitherOrder_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("the credit first") << QStringList{"16|一号仓|-13.01|5", "16|一号仓|44.99|14"};
    QTest::newRow("the credit last") << QStringList{"16|一号仓|44.99|14", "16|一号仓|-13.01|5"};
}

void TestStockValue::negativePriceReceiptInEitherOrder()
{
    QFETCH(QStringList, lines);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadShop();
    Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (16, '己', '')").finish();
    POSTS("购进入库", lines, "wh=一号仓;partner=供应商甲");
    QCOMPARE(row("t_store", 16, "一号仓"), QStringLiteral("19|564.81|29.726842"));
    QCOMPARE(row("t_stock", 16), QStringLiteral("19|564.81|29.726842"));
    QCOMPARE(rowsText("select amount from t_bill_header where ywlx='购进入库' order by bseqid desc limit 1"),
             QStringLiteral("564.81"));
    POSTS("销售出库", {"16|一号仓|40|1"}, "wh=一号仓;partner=客户乙");
    QCOMPARE(rowsText("select cb from t_bill_detail where ywlx='销售出库'"), QStringLiteral("29.726842"));
}

QTEST_MAIN(TestStockValue)
#include "tst_stockvalue.moc"
