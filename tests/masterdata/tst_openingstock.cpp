/*
 * Checks how OpeningStock posts opening stock, using a fresh TestDatabase in each test.
 * addNewGoods takes an entry plus a callback that writes the goods record under the key it is
 * handed. addToGoods posts more of an existing goods named by goodsid, and findSameGoods and
 * saveImportRow cover matching and import rows. Results are read back whole through rowsText,
 * whose text joins columns with '|' and rows with ';'. Refusal and failure cases compare the
 * database file's bytes before and after, so the save must leave the file exactly as it was.
 */
#include "masterdata/openingstock.h"
#include "platform/sqlexec.h"
#include "../documents/postingfixture.h"
#include "testdatabase.h"

#include <QFile>
#include <QtTest>

#include <limits>

namespace {

// The goods editor's own write of a new goods record.
std::function<void(int)> writeGoods(const QString &name, int *key = nullptr)
{
    // The returned callback stores the key OpeningStock chose, when a pointer was given, and then
    // inserts the goods row under that key. The pointer is captured as it is, so the int it points
    // to must outlive the call to addNewGoods.
    return [name, key](int goodsid) {
        if (key)
            *key = goodsid;
        // Code, spec, unit and company are fixed, so two goods written through this helper differ
        // only in name and key.
        Sql::exec(QStringLiteral("insert into t_goods_info (goodsid, goods, tm, spec, unit, company) values (:g, :n, '690', '', '个', '')"),
                  {{QStringLiteral("g"), goodsid}, {QStringLiteral("n"), name}}).finish();
    };
}

// goodsid keeps its default here, so callers of addToGoods must set it. The timestamp falls at
// 09:30:15 on the business date, which is why detail rows show that time in czrq while the header
// shows midnight.
OpeningStockEntry entry(double price, double quantity, const QString &warehouse, const QDate &day = QDate(2024, 5, 6))
{
    OpeningStockEntry e;
    e.price = price;
    e.quantity = quantity;
    e.warehouse = warehouse;
    e.remark = QStringLiteral("备注");
    e.spec = QStringLiteral("规格");
    e.businessDate = day;
    e.timestamp = QDateTime(day, QTime(9, 30, 15));
    e.operatorId = 1;
    return e;
}

// A file that cannot be opened gives an empty array rather than an error.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each private slot runs as one test, and the _data slots feed rows to the slot of the same name.
// Q_OBJECT and the moc include at the end are needed for QTest to find them.
class TestOpeningStock : public QObject
{
    Q_OBJECT
private slots:
    void newGoodsWithoutQuantity();
    void oneDocumentPerDay();
    void accumulateOnExistingGoods();
    void moneyInWholeCents();
    void refusals();
    void failureRollsBackThePartnerToo();
    void outOfRangeEntryWritesNothing_data();
    void outOfRangeEntryWritesNothing();
    void sameGoodsMatch();
    void importRow();
};

void TestOpeningStock::newGoodsWithoutQuantity()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    int key = 0;
    // Quantity 0 with an empty warehouse is accepted for new goods. Compare refusals, where
    // quantity 5 with a blank warehouse is refused.
    const OpeningStockResult r = OpeningStock::addNewGoods(entry(3, 0, QString()), writeGoods("新品", &key));
    QVERIFY2(r.saved(), qPrintable(r.error));
    QCOMPARE(r.message, QStringLiteral("保存成功！"));
    QCOMPARE(r.goodsid, key);
    QCOMPARE(rowsText("select goods from t_goods_info"), QStringLiteral("新品"));
    // Adding the four counts lets one comparison prove that none of these tables received a row.
    QCOMPARE(rowsText("select (select count(*) from t_stock) + (select count(*) from t_store) + (select count(*) from t_bill_header) "
                      "+ (select count(*) from t_sz_detail)"),
             QStringLiteral("0"));
    // The cash account row exists with zero qcje and amount even though nothing was posted.
    QCOMPARE(rowsText("select yhname, qcje, amount from t_yh_detail"), QStringLiteral("现金|0|0"));
    // The fixed partner created by the save gets key 2. The where clause leaves out the other
    // partner the database already holds.
    QCOMPARE(rowsText("select companyid, companyinfo, khmc, pym, bz from t_company_info where companyinfo<>'临时往来单位'"),
             QStringLiteral("2|期初新增|期初新增|qcxz|期初账号"));
    QCOMPARE(rowsText("select khmc, parentname, IsBase from t_kh_class where khmc='期初新增'"), QStringLiteral("期初新增|全部|0"));
}

// Every entry of one business date is a line of one document; its header and
// its one journal row carry the sum. The next day starts a new document.
void TestOpeningStock::oneDocumentPerDay()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)").finish();
    QVERIFY(OpeningStock::addNewGoods(entry(3, 10, "仓库A"), writeGoods("甲")).saved());
    QVERIFY(OpeningStock::addNewGoods(entry(2.5, 4, "仓库A"), writeGoods("乙")).saved());
    // The header amount is the sum of the day's lines: 3 * 10 + 2.5 * 4 = 30 + 10 = 40. Both goods
    // share bseqid 1.
    QCOMPARE(rowsText("select bseqid, ywlx, companyid, amount, userid, jbrid, store, fsrq, czrq, bz from t_bill_header"),
             QStringLiteral("1|期初入库|2|40|1|1|仓库A|2024-05-06 00:00:00|2024-05-06 00:00:00|期初库存"));
    // tjyf is the year and month of the business date, and each line carries the entry's remark as
    // bz.
    QCOMPARE(rowsText("select bseqid, goodsid, ywlx, price, total, amount, store, fsrq, czrq, tjyf, bz from t_bill_detail order by ID"),
             QStringLiteral("1|1|期初入库|3|10|30|仓库A|2024-05-06 00:00:00|2024-05-06 09:30:15|2024-05|备注;"
                            "1|2|期初入库|2.5|4|10|仓库A|2024-05-06 00:00:00|2024-05-06 09:30:15|2024-05|备注"));
    // One journal row per document, with jsbseqid and bseqid both 1, carries the full 40.
    QCOMPARE(rowsText("select szlb, szxm, jsbseqid, zc, zczh, amount, bseqid, yhje, bz from t_sz_detail"),
             QStringLiteral("支出|期初货款|1|40|现金|40|1|0|规格"));
    // The cash account records 40 in qcje and takes it out of amount.
    QCOMPARE(rowsText("select qcje, amount from t_yh_detail where yhname='现金'"), QStringLiteral("40|-40"));
    QCOMPARE(rowsText("select goodsid, totalqc, amountqc, total, amount from t_jxc order by goodsid"),
             QStringLiteral("1|10|30|10|30;2|4|10|4|10"));
    // A new goods starts at packno 1, with every price column equal to the entry price.
    QCOMPARE(rowsText("select goodsid, packno, zjjj, zdjj, zgjj, pjcb from t_packno order by goodsid"),
             QStringLiteral("1|1|3|3|3|3;2|1|2.5|2.5|2.5|2.5"));

    QVERIFY(OpeningStock::addNewGoods(entry(1, 1, "仓库A", QDate(2024, 5, 7)), writeGoods("丙")).saved());
    // A new business date opens document 2, whose amount is 1 * 1 = 1.
    QCOMPARE(rowsText("select bseqid, amount from t_bill_header order by bseqid"), QStringLiteral("1|40;2|1"));
    QCOMPARE(rowsText("select bseqid, jsbseqid, zc from t_sz_detail order by ID"), QStringLiteral("1|1|40;2|2|1"));
}

// The matched path: the rows are found by key and accumulated, values kept to cents.
void TestOpeningStock::accumulateOnExistingGoods()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0), ('仓库B', '全部', 0)").finish();
    int key = 0;
    QVERIFY(OpeningStock::addNewGoods(entry(3, 10, "仓库A"), writeGoods("甲", &key)).saved());
    // Nulling zdjj and zgjj shows that addToGoods fills null prices with the new price. Compared
    // with the old 3, zgjj would have stayed 3; the expected result is 2.
    Sql::exec("update t_packno set zdjj=null, zgjj=null").finish();

    OpeningStockEntry more = entry(2, 10, "仓库A");
    more.goodsid = key;
    // Worked example: 10 at 3 plus 10 at 2 gives total 20, amount 30 + 20 = 50 and average price
    // 50 / 20 = 2.5.
    const OpeningStockResult r = OpeningStock::addToGoods(more);
    QVERIFY2(r.saved(), qPrintable(r.error));
    QCOMPARE(rowsText("select total, amount, price from t_stock"), QStringLiteral("20|50|2.5"));
    QCOMPARE(rowsText("select store, total, amount, price from t_store"), QStringLiteral("仓库A|20|50|2.5"));
    QCOMPARE(rowsText("select totalqc, amountqc, total, amount from t_jxc"), QStringLiteral("20|50|20|50"));
    // packno goes up by one and zjjj takes the latest price of 2, while pjcb is the new average.
    QCOMPARE(rowsText("select packno, zjjj, zdjj, zgjj, pjcb from t_packno"), QStringLiteral("2|2|2|2|2.5"));
    // The same business date appends a second line to document 1 instead of opening a new one.
    QCOMPARE(rowsText("select count(*), sum(amount) from t_bill_detail where bseqid=1"), QStringLiteral("2|50"));

    // A second warehouse gets its own row; the total stock accumulates. Units
    // taken out leave at the carrying cost, here the goods' average.
    more = entry(4, -5, "仓库B");
    more.goodsid = key;
    // The new 仓库B row takes -5 * 2.5 = -12.5 at the average, not -5 * 4. t_stock becomes 20 - 5 =
    // 15 units and 50 - 12.5 = 37.5.
    QVERIFY(OpeningStock::addToGoods(more).saved());
    QCOMPARE(rowsText("select store, total, amount, price from t_store order by store"),
             QStringLiteral("仓库A|20|50|2.5;仓库B|-5|-12.5|2.5"));
    QCOMPARE(rowsText("select total, amount, price from t_stock"), QStringLiteral("15|37.5|2.5"));

    // Back to exactly 0 units and value: the last average cost stays.
    more = entry(2, -15, "仓库A");
    more.goodsid = key;
    // Taking out 15 at 2.5 removes 37.5, so t_stock reaches 0|0. The price stays 2.5 instead of
    // being computed as 0 / 0.
    QVERIFY(OpeningStock::addToGoods(more).saved());
    QCOMPARE(rowsText("select total, amount, price from t_stock"), QStringLiteral("0|0|2.5"));
    // 仓库A holds 5 at 2.5 while 仓库B owes 5: the goods cost what is held.
    QCOMPARE(rowsText("select pjcb from t_packno"), QStringLiteral("2.5"));
    // Goods keep a single t_stock row however many warehouses hold them.
    QCOMPARE(rowsText("select count(*) from t_stock"), QStringLiteral("1"));
    QCOMPARE(rowsText("select store, total, amount from t_store order by store"), QStringLiteral("仓库A|5|12.5;仓库B|-5|-12.5"));
    // The day's four lines net to zero, so both the header and the journal row carry 0.
    QCOMPARE(rowsText("select amount from t_bill_header"), QStringLiteral("0"));
    QCOMPARE(rowsText("select zc, amount from t_sz_detail"), QStringLiteral("0|0"));
}

// The document, its journal and the cash account book whole cents, half up;
// the stock keeps the value at six places. Two entries of one day add up in
// cents, never leaving a fraction no settlement can reach.
void TestOpeningStock::moneyInWholeCents()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)").finish();
    QVERIFY(OpeningStock::addNewGoods(entry(10.005, 3, "仓库A"), writeGoods("甲")).saved());
    QVERIFY(OpeningStock::addNewGoods(entry(0.001, 3, "仓库A"), writeGoods("乙")).saved());
    // Worked example: 10.005 * 3 = 30.015 rounds half up to 30.02, and 0.001 * 3 = 0.003 rounds to
    // 0.00. The header sums the rounded lines, giving 30.02.
    QCOMPARE(rowsText("select amount from t_bill_header"), QStringLiteral("30.02"));
    QCOMPARE(rowsText("select price, total, amount from t_bill_detail order by ID"),
             QStringLiteral("10.005|3|30.02;0.001|3|0"));
    QCOMPARE(rowsText("select zc, amount from t_sz_detail"), QStringLiteral("30.02|30.02"));
    QCOMPARE(rowsText("select qcje, amount from t_yh_detail where yhname='现金'"), QStringLiteral("30.02|-30.02"));
    // The stock keeps the unrounded values 30.015 and 0.003.
    QCOMPARE(rowsText("select goodsid, total, amount from t_stock order by goodsid"),
             QStringLiteral("1|3|30.015;2|3|0.003"));

    // Into goods that already have stock: six places there too, in every table.
    OpeningStockEntry more = entry(0.001, 3, "仓库A");
    more.goodsid = 2;
    QVERIFY(OpeningStock::addToGoods(more).saved());
    // 0.003 + 0.003 = 0.006, kept at six places rather than rounded to 0.01.
    QCOMPARE(rowsText("select total, amount from t_stock where goodsid=2"), QStringLiteral("6|0.006"));
    QCOMPARE(rowsText("select total, amount from t_store where goodsid=2"), QStringLiteral("6|0.006"));
    QCOMPARE(rowsText("select amountqc, amount from t_jxc where goodsid=2"), QStringLiteral("0.006|0.006"));
}

void TestOpeningStock::refusals()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QByteArray before = fileBytes(tdb.path());
    bool written = false;
    // A warehouse made only of spaces counts as empty. The refusal comes before the callback, so
    // no goods record is written.
    OpeningStockResult r = OpeningStock::addNewGoods(entry(3, 5, "  "), [&](int) { written = true; });
    QCOMPARE(int(r.outcome), int(OpeningStockResult::Refused));
    QCOMPARE(r.message, QStringLiteral("请输入存放仓库"));
    // focus names the editor control that should take the cursor.
    QCOMPARE(r.focus, QStringLiteral("cxtxtdt10"));
    QVERIFY(!written);

    OpeningStockEntry e = entry(3, 0, "仓库A");
    e.goodsid = 1;
    // addToGoods refuses quantity 0 with SameGoodsMessage before it checks the warehouse.
    r = OpeningStock::addToGoods(e);
    QCOMPARE(r.message, QString::fromUtf8(OpeningStock::SameGoodsMessage));
    e.quantity = 2;
    e.warehouse.clear();
    // Once the quantity is nonzero, the missing warehouse is the next refusal.
    QCOMPARE(OpeningStock::addToGoods(e).message, QStringLiteral("请输入存放仓库"));
    // None of the three refusals touched the file.
    QVERIFY(fileBytes(tdb.path()) == before);
}

// The fixed partner is created inside the save's transaction: a failed save
// leaves nothing behind, the partner included; the message comes after.
void TestOpeningStock::failureRollsBackThePartnerToo()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QByteArray before = fileBytes(tdb.path());
    // The callback's first insert succeeds, and the second fails on a missing table inside the
    // same transaction.
    const OpeningStockResult r = OpeningStock::addNewGoods(entry(3, 5, "仓库A"), [](int goodsid) {
        Sql::exec(QStringLiteral("insert into t_goods_info (goodsid, goods) values (:g, '甲')"), {{"g", goodsid}}).finish();
        Sql::exec(QStringLiteral("insert into no_such_table values (1)")).finish();
    });
    QCOMPARE(int(r.outcome), int(OpeningStockResult::Failed));
    QCOMPARE(r.message, QStringLiteral("初始化新增失败！\n数据库结构不完整，请升级数据库"));
    // The goods row, the partner row and everything else are rolled back, leaving the file byte
    // for byte unchanged.
    QVERIFY(fileBytes(tdb.path()) == before);
    QCOMPARE(rowsText("select count(*) from t_company_info where companyinfo='期初新增'"), QStringLiteral("0"));
}

// The last guard of the posting, whatever the editor read: a quantity, a
// price or a value beyond what the boxes and the books hold fails, for a new
// goods and for more of an existing one, and leaves the file as it was.
void TestOpeningStock::outOfRangeEntryWritesNothing_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("quantity inf") << 3.0 << inf;
    QTest::newRow("quantity -inf") << 3.0 << -inf;
    QTest::newRow("quantity NaN") << 3.0 << nan;
    // Finite rows that must still fail: quantities of 1e22, 1e13 and 1e6.
    QTest::newRow("quantity 1e22") << 3.0 << 1e22;
    QTest::newRow("quantity 1e13") << 3.0 << 1e13;
    QTest::newRow("quantity a million") << 3.0 << 1e6;
    QTest::newRow("price inf") << inf << 5.0;
    QTest::newRow("price NaN") << nan << 5.0;
    QTest::newRow("price 1e308") << 1e308 << 5.0;
    // Prices of 1e308 and 1e8 fail even with a quantity of only 5.
    QTest::newRow("price 100 million") << 1e8 << 5.0;
    // Price and quantity each sit one below the 1e8 and 1e6 rows, but their product is about 1e14.
    QTest::newRow("value beyond the books") << 99999999.0 << 999999.0;
}

void TestOpeningStock::outOfRangeEntryWritesNothing()
{
    QFETCH(double, price);
    QFETCH(double, quantity);
    const QString refusal = QStringLiteral("初始化新增失败！\n库存数量、初始进价或金额超出范围");
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)").finish();
    int key = 0;
    // A first goods is saved before the snapshot, so addToGoods has a real key to post against.
    QVERIFY(OpeningStock::addNewGoods(entry(3, 10, "仓库A"), writeGoods("甲", &key)).saved());
    const QByteArray before = fileBytes(tdb.path());

    // New goods fail the same range check, with the failure prefix before the reason.
    OpeningStockResult r = OpeningStock::addNewGoods(entry(price, quantity, "仓库A"), writeGoods("乙"));
    QCOMPARE(int(r.outcome), int(OpeningStockResult::Failed));
    QCOMPARE(r.message, refusal);
    QVERIFY(fileBytes(tdb.path()) == before);

    OpeningStockEntry more = entry(price, quantity, "仓库A");
    more.goodsid = key;
    r = OpeningStock::addToGoods(more);
    QCOMPARE(int(r.outcome), int(OpeningStockResult::Failed));
    QCOMPARE(r.message, refusal);
    QVERIFY(fileBytes(tdb.path()) == before);
    // The first goods' stock still shows its original 10 units at 30.
    QCOMPARE(rowsText("select total, amount from t_stock"), QStringLiteral("10|30"));
}

void TestOpeningStock::sameGoodsMatch()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_goods_info (goodsid, goods, tm, spec, unit, company) values "
              "(7, '可乐', '690', '500ml', '瓶', '甲厂'), (8, '可乐', '690', '1L', '瓶', '甲厂')").finish();
    // Surrounding spaces in the code are ignored, and spec alone tells goods 7 from goods 8.
    QCOMPARE(OpeningStock::findSameGoods(" 690 ", "可乐", "1L", "瓶", "甲厂"), 8);
    QCOMPARE(OpeningStock::findSameGoods("690", "可乐", "500ml", "瓶", "甲厂"), 7);
    // A differing unit means no match, reported as 0.
    QCOMPARE(OpeningStock::findSameGoods("690", "可乐", "500ml", "箱", "甲厂"), 0);
}

void TestOpeningStock::importRow()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_goods_dr (goods, class, pym, spjr) values ('旧名', '食品', 'jm', 1)").finish();
    const int id = Sql::scalar("select ID from t_goods_dr").toInt();
    ImportedGoods row;
    row.goods = QStringLiteral(" 新名 ");
    row.goodsClass = QStringLiteral("饮料");
    row.price = 2.5;
    row.total = 12;
    row.dpjfqy = true;
    // The name is trimmed before saving. Columns the row does not carry, pym and spjr, keep their
    // stored values, and dpjf is written as 0.
    OpeningStockResult r = OpeningStock::saveImportRow(id, row);
    QVERIFY2(r.saved(), qPrintable(r.error));
    QCOMPARE(rowsText("select goods, class, price, total, dpjfqy, dpjf, pym, spjr from t_goods_dr"),
             QStringLiteral("新名|饮料|2.5|12|1|0|jm|1"));

    // A missing import ID fails with a message rather than inserting a new row.
    QCOMPARE(OpeningStock::saveImportRow(id + 1, row).message, QStringLiteral("修改失败！\n导入记录已不存在"));
    row.goodsClass.clear();
    // An empty class is refused before anything is written.
    r = OpeningStock::saveImportRow(id, row);
    QCOMPARE(r.message, QStringLiteral("请输入商品分类"));
}

QTEST_MAIN(TestOpeningStock)
#include "tst_openingstock.moc"
