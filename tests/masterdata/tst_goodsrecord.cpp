/*
 * Tests GoodsRecord and GoodsList against a fresh TestDatabase in each test, with no window.
 * addNew gives the key after the highest one and creates missing price strategies. modify writes
 * only the fields that differ between the loaded and the edited data. load reads the trade-up
 * price from its strategy row. deleteGoods refuses while stock or unfinished documents still hold
 * the goods. Each test sets up rows with Sql::exec, drives the record or list, and reads the
 * tables back with Sql::scalar or rowsText. sample supplies one goods, and price and count are
 * query helpers.
 */
#include <QtTest>

#include "database/f_dm.h"
#include "masterdata/goodslist.h"
#include "masterdata/goodsrecord.h"
#include "platform/sqlexec.h"
#include "rowstext.h"
#include "testdatabase.h"

// The goods rules without a window: saving a goods with its strategy prices,
// the values a pick writes, and when a goods may be deleted.
class TestGoodsRecord : public QObject
{
    Q_OBJECT

    static GoodsRecordData sample()
    {
        // The name has spaces around it to show trimming, and the retail price has seven places to
        // show rounding to six (3.123457).
        GoodsRecordData d;
        d.goods = QStringLiteral(" 可口可乐 ");
        d.cls = QStringLiteral("饮料");
        d.tm = QStringLiteral("6901");
        d.unit = QStringLiteral("瓶");
        d.retailPrice = 3.1234567;
        d.memberPrice = 2.8;
        d.hgprice = 1.5;
        d.kcsx = 100;
        d.dpjf = 2;
        return d;
    }
    static QVariant price(int goodsid, const QString &strategy)
    {
        // An invalid QVariant means the goods has no row under that strategy, which the tests use
        // to show that a price was not stored.
        return Sql::scalar("select price from t_goods_price where goodsid=:g and jgcl=:s", {{"g", goodsid}, {"s", strategy}});
    }
    static int count(const QString &table)
    {
        // table is pasted into the SQL text, so only fixed test table names are passed.
        return Sql::scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

private slots:
    void addNewCreatesStrategiesRecordAndPrices();
    void tradeUpPriceOnlyWhenTakingPart();
    void modifyWritesOnlyTheChangedFields();
    void modifyUpdatesPricesAndKeepsTradeUpPrice();
    void failedSaveLeavesNothing();
    void loadReadsTradeUpPriceFromTheStrategy();
    void pickValues();
    void deletionRefusals_data();
    void deletionRefusals();
    void deletionOfAnUnusedGoods();
    void deletionKeepsTheHistory_data();
    void deletionKeepsTheHistory();
};

void TestGoodsRecord::addNewCreatesStrategiesRecordAndPrices()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // With the strategy table empty, addNew has to create the 零售价 and 会员价 strategies itself.
    Sql::exec("delete from t_price_cl");
    // An existing goods 7 makes the new key 8, the one after the highest.
    Sql::exec("insert into t_goods_info (goodsid, goods) values (7, '旧')");
    GoodsRecord record(tdb.db());
    const int key = record.addNew(sample());
    QCOMPARE(key, 8);
    // Exactly two strategies exist after the save: the goods in sample has no trade-up, so no 换购价
    // strategy is made.
    QCOMPARE(Sql::scalar("select count(*) from t_price_cl where jgcl in ('零售价','会员价')").toInt(), 2);
    QCOMPARE(Sql::scalar("select goods from t_goods_info where goodsid=8").toString(), QStringLiteral("可口可乐"));
    QCOMPARE(Sql::scalar("select pym from t_goods_info where goodsid=8").toString(), QStringLiteral("kkkl"));
    // 3.1234567 is stored rounded to six places.
    QCOMPARE(price(8, "零售价").toDouble(), 3.123457);
    QCOMPARE(price(8, "会员价").toDouble(), 2.8);
    // The price rows carry the strategy's key.
    QCOMPARE(Sql::scalar("select p.jgclid=c.jgclid from t_goods_price p join t_price_cl c on c.jgcl=p.jgcl "
                         "where p.goodsid=8 and p.jgcl='会员价'").toInt(), 1);
    // Two goods may share a barcode and a name.
    QCOMPARE(record.addNew(sample()), 9);
    QCOMPARE(Sql::scalar("select count(*) from t_goods_info where tm='6901'").toInt(), 2);
}

void TestGoodsRecord::tradeUpPriceOnlyWhenTakingPart()
{
    TestDatabase tdb;
    GoodsRecord record(tdb.db());
    GoodsRecordData d = sample();
    // With hg false, hgprice 1.5 still goes into the goods row, but no 换购价 price row is written.
    const int without = record.addNew(d);
    QVERIFY(!price(without, "换购价").isValid());
    QCOMPARE(Sql::scalar("select hgprice from t_goods_info where goodsid=:g", {{"g", without}}).toDouble(), 1.5);
    d.hg = true;
    const int with = record.addNew(d);
    // With hg true, hgprice 1.5 becomes the 换购价 row, and that strategy is created.
    QCOMPARE(price(with, "换购价").toDouble(), 1.5);
    QVERIFY(Sql::scalar("select jgclid from t_price_cl where jgcl='换购价'").isValid());
}

void TestGoodsRecord::modifyUpdatesPricesAndKeepsTradeUpPrice()
{
    TestDatabase tdb;
    GoodsRecord record(tdb.db());
    GoodsRecordData d = sample();
    d.hg = true;
    // A photo is given so that a later save which leaves it untouched can be checked against the
    // stored JPEG bytes.
    d.photo = QImage(8, 6, QImage::Format_RGB32);
    d.photo.fill(Qt::green);
    d.goodsid = record.addNew(d);
    GoodsRecordData loaded;
    QVERIFY(record.load(d.goodsid, &loaded));
    // Edits start from what load returns, as in the editor; modify then compares loaded with d.
    d = loaded;
    // hg is unchecked and hgprice changed: the 换购价 row keeps 1.5 while the goods' hgprice column
    // takes 9.
    d.hg = false;
    d.hgprice = 9;
    d.retailPrice = 4;
    d.goods = QStringLiteral("百事可乐");
    const QByteArray stored = Sql::scalar("select jpg from t_goods_info where goodsid=:g", {{"g", d.goodsid}}).toByteArray();
    QVERIFY(stored.startsWith("\xff\xd8"));  // JPEG
    d.photo = QImage();  // untouched: stays as stored
    QVERIFY(record.modify(loaded, d));
    QCOMPARE(price(d.goodsid, "零售价").toDouble(), 4.0);
    QCOMPARE(price(d.goodsid, "换购价").toDouble(), 1.5);
    QCOMPARE(Sql::scalar("select hgprice from t_goods_info where goodsid=:g", {{"g", d.goodsid}}).toDouble(), 9.0);
    // The new name brings the new pinyin code bskl.
    QCOMPARE(Sql::scalar("select pym from t_goods_info where goodsid=:g", {{"g", d.goodsid}}).toString(), QStringLiteral("bskl"));
    QCOMPARE(Sql::scalar("select jpg from t_goods_info where goodsid=:g", {{"g", d.goodsid}}).toByteArray(), stored);
    // Three price rows (retail, member, trade-up) remain: unchecking hg removes none.
    QCOMPARE(count("t_goods_price"), 3);
    // A member price typed where the goods has none gets its row appended.
    Sql::exec("delete from t_goods_price where jgcl='会员价'");
    QVERIFY(record.load(d.goodsid, &loaded));
    // load fills the photo, so it is cleared here so that it does not count as a change.
    loaded.photo = QImage();
    d = loaded;
    d.memberPrice = 2.8;
    QVERIFY(record.modify(loaded, d));
    QCOMPARE(price(d.goodsid, "会员价").toDouble(), 2.8);
    // Trade-up checked again with its price untouched: the shown price is stored.
    Sql::exec("delete from t_goods_price where jgcl='换购价'");
    QVERIFY(record.load(d.goodsid, &loaded));
    loaded.photo = QImage();
    d = loaded;
    d.hg = true;
    QVERIFY(record.modify(loaded, d));
    // With the 换购价 row gone, load shows 0 for it, and that 0 is what checking hg again stores.
    QCOMPARE(price(d.goodsid, "换购价").toDouble(), 0.0);
    // A goods that is gone is not silently "saved", changed or not.
    d.goodsid = 999;
    QVERIFY_EXCEPTION_THROWN(record.modify(loaded, d), SqlError);
    // Compared with loaded the save has changes, compared with d itself it has none, and both
    // still throw, so a missing goods is found even when nothing would be written.
    QVERIFY_EXCEPTION_THROWN(record.modify(d, d), SqlError);
}

// Another workstation changes the goods after this editor read it: the save
// writes only the fields changed here, so the other change stays; the pinyin
// code changes only with the name; a save without a change writes nothing.
void TestGoodsRecord::modifyWritesOnlyTheChangedFields()
{
    TestDatabase tdb;
    GoodsRecord record(tdb.db());
    const int key = record.addNew(sample());
    GoodsRecordData loaded;
    QVERIFY(record.load(key, &loaded));
    // The photo is cleared so it does not count as a change in any of the saves below.
    loaded.photo = QImage();
    const QString goods = "select goods, pym, spec, bz, kcsx, spjx from t_goods_info where goodsid=:g";
    const QString prices = "select jgcl, price from t_goods_price where goodsid=:g order by jgcl";

    // Meanwhile: new prices, spec and limit, and the pinyin code kept by hand.
    Sql::exec("update t_goods_price set price=price+2 where goodsid=:g", {{"g", key}});
    Sql::exec("update t_goods_info set spec='500ml', kcsx=50, pym='kl' where goodsid=:g", {{"g", key}});
    // These prices were set by the other workstation; the save here must leave them exactly so.
    const QString pricesMeanwhile = rowsText(prices, {{"g", key}});

    GoodsRecordData edited = loaded;
    edited.bz = QStringLiteral("新备注");
    edited.spjx = true;
    // Only bz and spjx differ from loaded, so spec, kcsx, pym and the prices keep the other
    // workstation's values.
    QVERIFY(record.modify(loaded, edited));
    // Expected: the name, the hand-kept pym kl, the other's 500ml, the new remark, the other's
    // limit 50, and spjx 1.
    QCOMPARE(rowsText(goods, {{"g", key}}), QStringLiteral("可口可乐|kl|500ml|新备注|50|1"));
    QCOMPARE(rowsText(prices, {{"g", key}}), pricesMeanwhile);

    // Nothing changed: nothing written, whatever the record holds now.
    Sql::exec("update t_goods_info set bz='别处' where goodsid=:g", {{"g", key}});
    // modify returns false when nothing differs, and the bz written elsewhere stays.
    QVERIFY(!record.modify(edited, edited));
    QCOMPARE(rowsText(goods, {{"g", key}}), QStringLiteral("可口可乐|kl|500ml|别处|50|1"));

    // A new name brings its pinyin code; a price typed here is written.
    GoodsRecordData renamed = edited;
    renamed.goods = QStringLiteral("百事可乐");
    renamed.retailPrice = 5.5;
    // Against edited only the name and the retail price changed: pym is worked out again (bskl),
    // retail is written as 5.5, and member keeps the other workstation's 2.8 + 2 = 4.8.
    QVERIFY(record.modify(edited, renamed));
    QCOMPARE(rowsText(goods, {{"g", key}}), QStringLiteral("百事可乐|bskl|500ml|别处|50|1"));
    QCOMPARE(price(key, "零售价").toDouble(), 5.5);
    QCOMPARE(price(key, "会员价").toDouble(), 4.8);
}

void TestGoodsRecord::failedSaveLeavesNothing()
{
    TestDatabase tdb;
    Sql::exec("delete from t_price_cl");
    // The trigger fails every price insert. The counts below show that the goods row and the
    // strategies are rolled back with it.
    Sql::exec("create trigger refuse before insert on t_goods_price begin select raise(abort, '磁盘已满'); end");
    GoodsRecord record(tdb.db());
    // addNew throws SqlError rather than returning a key.
    QVERIFY_EXCEPTION_THROWN(record.addNew(sample()), SqlError);
    QCOMPARE(count("t_goods_info"), 0);
    QCOMPARE(count("t_price_cl"), 0);  // the strategies belong to the same transaction
}

void TestGoodsRecord::loadReadsTradeUpPriceFromTheStrategy()
{
    TestDatabase tdb;
    GoodsRecord record(tdb.db());
    GoodsRecordData d = sample();
    d.hg = true;
    const int key = record.addNew(d);
    // The goods' hgprice column is set to 7, but load still returns the 换购价 strategy price of 1.5.
    Sql::exec("update t_goods_info set hgprice=7 where goodsid=:g", {{"g", key}});
    GoodsRecordData loaded;
    QVERIFY(record.load(key, &loaded));
    QCOMPARE(loaded.hgprice, 1.5);
    // The retail price comes back as stored, rounded to six places.
    QCOMPARE(loaded.retailPrice, 3.123457);
    QCOMPARE(loaded.goods, QStringLiteral("可口可乐"));
    QCOMPARE(loaded.dpjf, 2);
    // load returns false for a key with no goods.
    QVERIFY(!record.load(12345, &loaded));
}

void TestGoodsRecord::pickValues()
{
    TestDatabase tdb;
    const QSqlDatabase db = tdb.db();
    // strategyPriceText shows the price with no trailing zeros, and a strategy with no row gives
    // 0.
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '批发价', 12.5)");
    QCOMPARE(GoodsList::strategyPriceText(db, 1, "批发价"), QStringLiteral("12.5"));
    QCOMPARE(GoodsList::strategyPriceText(db, 1, "零售价"), QStringLiteral("0"));
    // unitCostText's third argument picks the source: 0 reads the warehouse price from t_store,
    // matched after the warehouse name is trimmed; 1 reads zjjj from t_packno; -1 gives 0.
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('一号仓', 1, 3, 10, 3.3333333)");
    Sql::exec("insert into t_packno (goodsid, packno, zjjj) values (1, 2, 3.25)");
    // 3.3333333 is shown with six places, and a warehouse with no row gives 0.
    QCOMPARE(GoodsList::unitCostText(db, 1, 0, " 一号仓 "), QStringLiteral("3.333333"));
    QCOMPARE(GoodsList::unitCostText(db, 1, 0, "二号仓"), QStringLiteral("0"));
    QCOMPARE(GoodsList::unitCostText(db, 1, 1, ""), QStringLiteral("3.25"));
    QCOMPARE(GoodsList::unitCostText(db, 2, 1, ""), QStringLiteral("0"));
    QCOMPARE(GoodsList::unitCostText(db, 1, -1, "一号仓"), QStringLiteral("0"));
    // bundleGoodsName keeps the name when the second argument is true, and otherwise appends (促).
    QCOMPARE(GoodsList::bundleGoodsName("礼盒", true), QStringLiteral("礼盒"));
    QCOMPARE(GoodsList::bundleGoodsName("可乐", false), QStringLiteral("可乐(促)"));
}

void TestGoodsRecord::deletionRefusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");
    // Each row plants one thing that still holds goods 1, and the refusal text names it.
    QTest::newRow("stock") << "insert into t_stock (goodsid, total, amount, price) values (1, 2, 6, 3)" << "该商品还有库存";
    // A negative warehouse total still counts as stock, and the message names the warehouse.
    QTest::newRow("warehouse stock")
        << "insert into t_store (store, goodsid, total, amount, price) values ('一号仓', 1, -1, 0, 0)"
        << "该商品在仓库[一号仓]还有库存";
    // A value of 0.01 with a zero quantity still refuses, unlike the near-zero residues in the
    // rows that may be deleted.
    QTest::newRow("stock value without quantity")
        << "insert into t_stock (goodsid, total, amount, price) values (1, 0, 0.01, 0)" << "该商品还有库存";
    // A row in any of these unfinished-document tables refuses, each with its own document name.
    QTest::newRow("receipt being entered") << "insert into t_buy_rk (goodsid, goods) values (1, '可乐')"
                                           << "该商品在未完成的[采购入库]单据中";
    QTest::newRow("cashier slip") << "insert into t_sale (goodsid, goods) values (1, '可乐')" << "该商品在未完成的[零售出库]单据中";
    QTest::newRow("held slip") << "insert into t_sale_gdqd (goodsid, goods) values (1, '可乐')" << "该商品在未完成的[挂单]单据中";
    QTest::newRow("pending bundle list") << "insert into t_goods_kb (goodsid, goods) values (1, '可乐')"
                                         << "该商品在未完成的[捆绑]单据中";
    QTest::newRow("pending special prices") << "insert into t_goods_cx (goodsid, goods) values (1, '可乐')"
                                            << "该商品在未完成的[特价促销]单据中";
}

void TestGoodsRecord::deletionRefusals()
{
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    TestDatabase tdb;
    Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可乐')");
    Sql::exec(fixture);
    QString refusal;
    // deleteGoods returns false, fills in the reason and deletes nothing.
    QVERIFY(!GoodsList::deleteGoods(tdb.db(), 1, &refusal));
    QCOMPARE(refusal, reason);
    QCOMPARE(count("t_goods_info"), 1);
}

void TestGoodsRecord::deletionOfAnUnusedGoods()
{
    TestDatabase tdb;
    Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可乐'), (2, '雪碧')");
    // A stock row emptied to zero no longer holds the goods.
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 0, 0, 0)");
    QString refusal;
    QVERIFY(GoodsList::deleteGoods(tdb.db(), 1, &refusal));
    QVERIFY(refusal.isEmpty());
    // Only goods 2 is left.
    QCOMPARE(Sql::scalar("select goodsid from t_goods_info").toInt(), 2);
}

// A goods whose trade is over may go: stock rows at zero (also a binary
// residue of cancelling quantities), posted lines, batch counters. Its lines
// keep its texts, and the line views still show them.
void TestGoodsRecord::deletionKeepsTheHistory_data()
{
    QTest::addColumn<QString>("fixture");
    // Posted lines in both directions, with a net quantity of 0, do not stop the deletion.
    QTest::newRow("posted lines") << "insert into t_bill_detail (bseqid, goodsid, ywlx, total, amount) values "
                                     "(5, 1, '购进入库', 2, 6), (6, 1, '销售出库', -2, -9)";
    // A quantity of 5.55e-17 and a value of 0.004 count as zero here, while a value of 0.01
    // refuses.
    QTest::newRow("stock rows at zero") << "insert into t_stock (goodsid, total, amount, price) values (1, 5.55e-17, 0.004, 0)";
    // A warehouse total of -0.0000001 counts as zero, while -1 refuses.
    QTest::newRow("warehouse row at zero")
        << "insert into t_store (store, goodsid, total, amount, price) values ('一号仓', 1, -0.0000001, 0, 0)";
    // Two statements in one fixture, which the test splits on "; ".
    QTest::newRow("batch counters") << "insert into t_packno (goodsid, packno) values (1, 3); "
                                       "insert into t_packthno (goodsid, packthno) values (1, 1)";
}

void TestGoodsRecord::deletionKeepsTheHistory()
{
    QFETCH(QString, fixture);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Goods 1 has every text column filled so the views can be shown to keep each one after the
    // deletion; goods 2 stays as a live goods.
    Sql::exec("insert into t_goods_info (goodsid, goods, spec, unit, company, color, class, pym, tm, zbtm) values "
              "(1, '可乐', '500ml', '瓶', '饮料厂', '红', '饮料', 'kl', '6901', 'A1'), (2, '雪碧', '', '', '', '', '饮料', 'xb', '', '')");
    // A posted line of goods 2, used below to show the views follow a live record.
    Sql::exec("insert into t_bill_detail (bseqid, goodsid, ywlx, total, amount) values (7, 2, '购进入库', 1, 1)");
    for (const QString &sql : fixture.split("; "))
        Sql::exec(sql);
    QString refusal;
    QVERIFY(GoodsList::deleteGoods(tdb.db(), 1, &refusal));
    QVERIFY(refusal.isEmpty());
    QCOMPARE(Sql::scalar("select group_concat(goodsid) from t_goods_info").toString(), QStringLiteral("2"));

    // lines is 2 for the posted-lines row and 0 for the others, so both views must show the
    // deleted goods' texts on exactly its own lines.
    const int lines = Sql::scalar("select count(*) from t_bill_detail where goodsid=1").toInt();
    // t_detail shows every text column of goods 1 on its lines after the goods row is gone.
    QCOMPARE(Sql::scalar("select count(*) from t_detail where goodsid=1 and goods='可乐' and spec='500ml' and unit='瓶' "
                         "and company='饮料厂' and color='红' and class='饮料' and pym='kl' and tm='6901' and zbtm='A1'")
                 .toInt(),
             lines);
    QCOMPARE(Sql::scalar("select count(*) from t_detail_detail where goodsid=1 and goods='可乐' and class='饮料' and tm='6901'")
                 .toInt(),
             lines);
    // The other goods' lines still follow its record.
    Sql::exec("update t_goods_info set goods='雪碧新' where goodsid=2");
    // t_bill_detail holds no name for goods 2, yet t_detail shows its new name, so for a live
    // goods the view takes the texts from t_goods_info.
    QCOMPARE(Sql::scalar("select goods from t_detail where goodsid=2").toString(), QStringLiteral("雪碧新"));
    QVERIFY(Sql::scalar("select goods from t_bill_detail where goodsid=2").isNull());
}

QTEST_MAIN(TestGoodsRecord)
#include "tst_goodsrecord.moc"
