/*
 * Checks the PriceStrategies rules directly on a TestDatabase, with no window. It covers key
 * allocation and the base strategies; add, rename and remove of strategies; and adding, changing,
 * deleting and setting goods prices. Most calls return a PriceResult with written true and an
 * empty or success message, or written false with a refusal message. A database failure is forced
 * with failOn and must surface as SqlError, while every table the call touched stays as it was.
 * Each test builds its own rows through the helpers below, which bind their values as named
 * parameters.
 */
#include <QtTest>

#include "faults.h"
#include "masterdata/pricestrategies.h"
#include "platform/sqlexec.h"
#include "rowstext.h"
#include "testdatabase.h"

// The strategy and price rules on a real database, without any window.
namespace {

// hgprice defaults to 0 for goods whose trade-up price a test does not check.
void addGoods(int goodsid, const QString &name, double hgprice = 0)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, hgprice) values (:a, :n, :h)",
              {{"a", goodsid}, {"n", name}, {"h", hgprice}});
}

// jgclid is a QVariant so that a test can insert a row with a null key that carries only the
// strategy name.
void addPrice(int goodsid, const QVariant &jgclid, const QString &jgcl, double price, const QString &bz = QString())
{
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price, bz) values (:a, :id, :n, :p, :bz)",
              {{"a", goodsid}, {"id", jgclid}, {"n", jgcl}, {"p", price}, {"bz", bz}});
}

// Binds params into the statement and returns the first column of the first row as an int.
int count(const QString &statement, const QVariantMap &params = {})
{
    return Sql::scalar(statement, params).toInt();
}

// Ordered by jgclid, so the comparisons also check which key each name holds relative to the
// others.
QStringList strategyNames()
{
    QStringList names;
    QSqlQuery q = Sql::exec("select jgcl from t_price_cl order by jgclid");
    while (q.next())
        names << q.value(0).toString();
    return names;
}


} // namespace

class TestPriceStrategies : public QObject
{
    Q_OBJECT

private slots:
    void newDatabaseShipsThreeStrategies();
    void ensureAddsOnlyMissing();
    void ensureKeyPassesKeysStillInPriceRows();
    void add_data();
    void add();
    void renameCarriesNameIntoPriceRows();
    void renameRefusals_data();
    void renameRefusals();
    void renameOfFixedStrategyMayChangeItsNote();
    void renameIsOneTransaction();
    void removeRefusesBaseStrategies_data();
    void removeRefusesBaseStrategies();
    void removeDeletesStrategyAndItsPrices_data();
    void removeDeletesStrategyAndItsPrices();
    void removeIsOneTransaction();
    void addGoodsPrice();
    void addGoodsPriceDuplicate_data();
    void addGoodsPriceDuplicate();
    void addGoodsPriceOfMissingStrategy();
    void addGoodsPriceIsOneTransaction();
    void changeGoodsPrice();
    void changesKeepWhatOthersChanged();
    void changeAndDeleteOfVanishedRowThrow();
    void setGoodsPrice();
    void priceLookup();
};

// A new database holds three strategies at keys 1 to 3 in this order. idOf gives 0 for a name that
// has no row.
void TestPriceStrategies::newDatabaseShipsThreeStrategies()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QCOMPARE(strategyNames(), (QStringList{"零售价", "会员价", "换购价"}));
    PriceStrategies s(tdb.db());
    QCOMPARE(s.idOf("会员价"), 2);
    QCOMPARE(s.idOf("没有"), 0);
}

// Only 会员价 exists, at key 7. ensureBaseStrategies adds just the missing 零售价, at 8, and a second
// call adds nothing; 换购价 is not among the names it supplies. ensure then creates 换购价 at 9. Called
// again, ensure returns that same key instead of adding a row.
void TestPriceStrategies::ensureAddsOnlyMissing()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("delete from t_price_cl");
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (7, '会员价', '')");
    PriceStrategies s(tdb.db());
    s.ensureBaseStrategies();
    s.ensureBaseStrategies();
    QCOMPARE(strategyNames(), (QStringList{"会员价", "零售价"}));
    QCOMPARE(s.idOf("会员价"), 7);
    QCOMPARE(s.idOf("零售价"), 8);
    QCOMPARE(s.ensure("换购价"), 9);
    QCOMPARE(s.ensure("换购价"), 9);
}

void TestPriceStrategies::ensureKeyPassesKeysStillInPriceRows()
{
    // A price row left with key 20 keeps that key from being drawn again.
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果");
    addPrice(1, 20, "旧策略", 3);
    // The highest key in t_price_cl is 3, but the price row holds 20, so the next key is 20 + 1 =
    // 21.
    PriceStrategies s(tdb.db());
    QCOMPARE(s.ensure("批发价"), 21);
}

// An empty message means the add must succeed, and an empty storedName means nothing may be
// stored. Both name and note are trimmed, and the duplicate check runs on the trimmed name, so "
// 零售价 " is refused.
void TestPriceStrategies::add_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedName");

    QTest::newRow("new, trimmed") << "  批发价 " << " 大客户 " << "" << "批发价";
    QTest::newRow("empty") << "" << "x" << "请输入价格策略名称" << "";
    QTest::newRow("blank") << "   " << "x" << "请输入价格策略名称" << "";
    QTest::newRow("existing") << "会员价" << "" << "\"会员价\"已经存在,请重新输入" << "";
    QTest::newRow("existing after trim") << " 零售价 " << "" << "\"零售价\"已经存在,请重新输入" << "";
}

// written must be true exactly when no message came back. A refusal leaves the 3 base rows, while
// a success gets key 4, one above 3.
void TestPriceStrategies::add()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(QString, message);
    QFETCH(QString, storedName);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const PriceResult r = PriceStrategies(tdb.db()).add(name, note);
    QCOMPARE(r.message, message);
    QCOMPARE(r.written, message.isEmpty());
    if (storedName.isEmpty()) {
        QCOMPARE(count("select count(*) from t_price_cl"), 3);
        return;
    }
    QCOMPARE(r.id, 4);
    QSqlQuery q = Sql::exec("select jgcl, bz from t_price_cl where jgclid=4");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), storedName);
    QCOMPARE(q.value(1).toString(), QString("大客户"));
}

// rename takes the key, the strategy as it was read, the new name and the note. Key 4's two price
// rows take the trimmed new name, and key 5's row keeps 团购价. priceOf then finds goods 2's price of
// 4 under the new name.
void TestPriceStrategies::renameCarriesNameIntoPriceRows()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', ''), (5, '团购价', '')");
    addGoods(1, "苹果");
    addGoods(2, "梨");
    addPrice(1, 4, "批发价", 3);
    addPrice(2, 4, "批发价", 4);
    addPrice(1, 5, "团购价", 2.5);
    PriceStrategies s(tdb.db());
    const PriceResult r = s.rename(4, *s.byId(4), " 大客户价 ", "新备注");
    QVERIFY(r.written);
    QVERIFY(r.message.isEmpty());
    QCOMPARE(s.byId(4)->name, QString("大客户价"));
    QCOMPARE(s.byId(4)->note, QString("新备注"));
    QCOMPARE(count("select count(*) from t_goods_price where jgclid=4 and jgcl='大客户价'"), 2);
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='批发价'"), 0);
    QCOMPARE(count("select count(*) from t_goods_price where jgclid=5 and jgcl='团购价'"), 1);
    QCOMPARE(s.priceOf(2, "大客户价").value_or(-1), 4.0);
}

// Keys 1 to 3 are the fixed strategies. "name of another" collides with an existing name. Key 99
// has no row, so byId is empty and a default PriceStrategy is passed.
void TestPriceStrategies::renameRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");

    const QString fixed = "零售价、会员价和换购价是基本的价格策略,不能修改名称";
    QTest::newRow("empty") << 4 << "  " << "请输入价格策略名称";
    QTest::newRow("retail") << 1 << "普通价" << fixed;
    QTest::newRow("member") << 2 << "普通价" << fixed;
    QTest::newRow("trade-up") << 3 << "普通价" << fixed;
    QTest::newRow("name of another") << 4 << "会员价" << "\"会员价\"已经存在,请重新输入";
    QTest::newRow("gone") << 99 << "普通价" << "请选择要修改的价格策略";
}

// A refusal writes nothing: the names stay, the note 备注 is stored nowhere, and the one 批发价 price
// row keeps its name.
void TestPriceStrategies::renameRefusals()
{
    QFETCH(int, id);
    QFETCH(QString, newName);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '')");
    addGoods(1, "苹果");
    addPrice(1, 4, "批发价", 3);
    const PriceResult r = PriceStrategies(tdb.db()).rename(id, PriceStrategies(tdb.db()).byId(id).value_or(PriceStrategy()), newName, "备注");
    QCOMPARE(r.message, message);
    QVERIFY(!r.written);
    QCOMPARE(strategyNames(), (QStringList{"零售价", "会员价", "换购价", "批发价"}));
    QCOMPARE(count("select count(*) from t_price_cl where bz<>''"), 0);
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='批发价'"), 1);
}

// Passing the unchanged name lets the note of a fixed strategy change; for keys 1 to 3 only a new
// name is refused.
void TestPriceStrategies::renameOfFixedStrategyMayChangeItsNote()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const PriceResult r = PriceStrategies(tdb.db()).rename(3, *PriceStrategies(tdb.db()).byId(3), "换购价", "满额换购");
    QVERIFY(r.written);
    QCOMPARE(Sql::scalar("select bz from t_price_cl where jgclid=3").toString(), QString("满额换购"));
}

void TestPriceStrategies::renameIsOneTransaction()
{
    // The price rows cannot be written: the strategy keeps its old name too.
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '')");
    addGoods(1, "苹果");
    addPrice(1, 4, "批发价", 3);
    failOn("update", "t_goods_price");
    // The failure is thrown as SqlError rather than returned in a PriceResult. Afterwards both
    // tables still carry 批发价.
    QVERIFY_EXCEPTION_THROWN(PriceStrategies(tdb.db()).rename(4, *PriceStrategies(tdb.db()).byId(4), "大客户价", ""), SqlError);
    QCOMPARE(Sql::scalar("select jgcl from t_price_cl where jgclid=4").toString(), QString("批发价"));
    QCOMPARE(count("select count(*) from t_goods_price where jgcl='批发价'"), 1);
    // The connection is free again for the next write.
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (5, '团购价', '')");
}

void TestPriceStrategies::removeRefusesBaseStrategies_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("retail") << 1;
    QTest::newRow("member") << 2;
}

// removeRefusal answers from the name alone, and remove returns the same text. Key 1 or 2 and its
// price row both remain.
void TestPriceStrategies::removeRefusesBaseStrategies()
{
    QFETCH(int, id);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果");
    addPrice(1, id, id == 1 ? "零售价" : "会员价", 5);
    PriceStrategies s(tdb.db());
    QCOMPARE(PriceStrategies::removeRefusal(s.byId(id)->name), QString("零售价和会员价是基本的价格策略,不能删除"));
    const PriceResult r = s.remove(id);
    QCOMPARE(r.message, QString("零售价和会员价是基本的价格策略,不能删除"));
    QVERIFY(!r.written);
    QCOMPARE(count("select count(*) from t_price_cl"), 3);
    QCOMPARE(count("select count(*) from t_goods_price"), 1);
}

void TestPriceStrategies::removeDeletesStrategyAndItsPrices_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("trade-up") << 3 << "换购价";
    QTest::newRow("own strategy") << 4 << "批发价";
}

// Each price row of the strategy is deleted, whether it matches by key or only by name, including
// the row with a null key. Goods 1's 零售价 row is kept. Of 4 strategies 3 remain, and of 3 price
// rows 1 remains.
void TestPriceStrategies::removeDeletesStrategyAndItsPrices()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '')");
    addGoods(1, "苹果");
    addGoods(2, "梨");
    addPrice(1, id, name, 3);
    addPrice(2, QVariant(), name, 4);  // a row that carries only the name
    addPrice(1, 1, "零售价", 5);
    const PriceResult r = PriceStrategies(tdb.db()).remove(id);
    QVERIFY(r.written);
    QVERIFY(r.message.isEmpty());
    QCOMPARE(count("select count(*) from t_price_cl where jgclid=:id", {{"id", id}}), 0);
    QCOMPARE(count("select count(*) from t_goods_price where jgcl=:n or jgclid=:id", {{"n", name}, {"id", id}}), 0);
    QCOMPARE(count("select count(*) from t_goods_price"), 1);
    QCOMPARE(count("select count(*) from t_price_cl"), 3);
}

// The 换购价 price row is deleted before the strategy delete fails. The rollback must restore it, so
// 1 price row and key 3 remain.
void TestPriceStrategies::removeIsOneTransaction()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果");
    addPrice(1, 3, "换购价", 3);
    failOn("delete", "t_price_cl");
    QVERIFY_EXCEPTION_THROWN(PriceStrategies(tdb.db()).remove(3), SqlError);
    QCOMPARE(count("select count(*) from t_goods_price"), 1);
    QCOMPARE(count("select count(*) from t_price_cl where jgclid=3"), 1);
}

// Name and note are trimmed, and the key is looked up from the name (会员价 is 2). The price is
// stored rounded to six decimals, so 12.3456789 becomes 12.345679.
void TestPriceStrategies::addGoodsPrice()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果", 9);
    const PriceResult r = PriceStrategies(tdb.db()).addGoodsPrice(1, " 会员价 ", 12.3456789, " 周末 ");
    QCOMPARE(r.message, QString("新增成功"));
    QVERIFY(r.written);
    QSqlQuery q = Sql::exec("select goodsid, jgclid, jgcl, price, bz from t_goods_price");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toString(), QString("会员价"));
    QCOMPARE(q.value(3).toDouble(), 12.345679);
    QCOMPARE(q.value(4).toString(), QString("周末"));
    // Another strategy than "换购价" leaves the goods' trade-up price alone.
    QCOMPARE(Sql::scalar("select hgprice from t_goods_info where goodsid=1").toDouble(), 9.0);
}

void TestPriceStrategies::addGoodsPriceDuplicate_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<int>("jgclid");
    QTest::addColumn<double>("hgprice");
    // The trade-up price follows the typed price even when the row exists.
    QTest::newRow("member") << "会员价" << 2 << 9.0;
    QTest::newRow("trade-up") << "换购价" << 3 << 7.5;
}

// The call reports 价格策略重复！, and the existing row with price 6 stays the only one, keeping its
// price. For 换购价, hgprice still moves from 9 to 7.5.
void TestPriceStrategies::addGoodsPriceDuplicate()
{
    QFETCH(QString, strategy);
    QFETCH(int, jgclid);
    QFETCH(double, hgprice);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果", 9);
    addPrice(1, jgclid, strategy, 6);
    const PriceResult r = PriceStrategies(tdb.db()).addGoodsPrice(1, strategy, 7.5, "");
    QCOMPARE(r.message, QString("价格策略重复！"));
    QCOMPARE(count("select count(*) from t_goods_price"), 1);
    QCOMPARE(Sql::scalar("select price from t_goods_price").toDouble(), 6.0);
    QCOMPARE(Sql::scalar("select hgprice from t_goods_info where goodsid=1").toDouble(), hgprice);
}

// A name with no row in t_price_cl is refused with a message naming it, and no price row is
// written.
void TestPriceStrategies::addGoodsPriceOfMissingStrategy()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果");
    const PriceResult r = PriceStrategies(tdb.db()).addGoodsPrice(1, "已删除的策略", 5, "");
    QCOMPARE(r.message, QString("价格策略\"已删除的策略\"不存在,请重新选择"));
    QVERIFY(!r.written);
    QCOMPARE(count("select count(*) from t_goods_price"), 0);
}

void TestPriceStrategies::addGoodsPriceIsOneTransaction()
{
    // The goods record refuses the trade-up price: the price row is not kept either.
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果", 9);
    failOn("update", "t_goods_info");
    // Adding a 换购价 price also updates hgprice in t_goods_info. That update fails, and the inserted
    // price row is rolled back with it.
    QVERIFY_EXCEPTION_THROWN(PriceStrategies(tdb.db()).addGoodsPrice(1, "换购价", 5, ""), SqlError);
    QCOMPARE(count("select count(*) from t_goods_price"), 0);
}

// The row is addressed by its ID. Changing the 换购价 row to 4.25 also sets the goods' hgprice to
// 4.25 and stores the trimmed note, while the 零售价 row keeps 10.
void TestPriceStrategies::changeGoodsPrice()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果", 9);
    addPrice(1, 3, "换购价", 6, "旧");
    addPrice(1, 1, "零售价", 10);
    const qint64 row = Sql::scalar("select ID from t_goods_price where jgcl='换购价'").toLongLong();
    const PriceResult r = PriceStrategies(tdb.db()).changeGoodsPrice(row, 4.25, QString(" 新 "));
    QCOMPARE(r.message, QString("修改成功"));
    QSqlQuery q = Sql::exec("select price, bz from t_goods_price where ID=:id", {{"id", row}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 4.25);
    QCOMPARE(q.value(1).toString(), QString("新"));
    QCOMPARE(Sql::scalar("select hgprice from t_goods_info where goodsid=1").toDouble(), 4.25);
    QCOMPARE(Sql::scalar("select price from t_goods_price where jgcl='零售价'").toDouble(), 10.0);
}

// The goods editor (or another workstation) changes a price, or a strategy,
// after this editor showed it: a save writes only what was changed here.
void TestPriceStrategies::changesKeepWhatOthersChanged()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果", 9);
    addPrice(1, 1, "零售价", 10, "旧");
    PriceStrategies s(tdb.db());
    const qint64 row = Sql::scalar("select ID from t_goods_price").toLongLong();
    const QString stored = "select price, bz from t_goods_price where ID=:id";
    Sql::exec("update t_goods_price set price=12.5 where ID=:id", {{"id", row}});
    // std::nullopt leaves that column as stored. Here only the note is written, so the 12.5 set
    // elsewhere survives; in the next call only the price is written, so the note 别处 survives.
    PriceResult r = s.changeGoodsPrice(row, std::nullopt, QString("新备注"));
    QVERIFY(r.written);
    QCOMPARE(rowsText(stored, {{"id", row}}), QString("12.5|新备注"));
    Sql::exec("update t_goods_price set bz='别处' where ID=:id", {{"id", row}});
    QVERIFY(s.changeGoodsPrice(row, 11.0, std::nullopt).written);
    QCOMPARE(rowsText(stored, {{"id", row}}), QString("11|别处"));
    // With nothing to change, the call writes nothing and returns no message.
    r = s.changeGoodsPrice(row, std::nullopt, std::nullopt);
    QVERIFY(!r.written);
    QVERIFY(r.message.isEmpty());

    // A strategy: a note changed here keeps another workstation's new name.
    Sql::exec("insert into t_price_cl (jgclid, jgcl, bz) values (4, '批发价', '')");
    addPrice(1, 4, "批发价", 8);
    // shown is read once, before both renames. The first rename changes the name to 大客户价. The
    // second passes the same old snapshot with its unchanged name 批发价 and a new note, so only the
    // note is written and the other rename stays. A rename that repeats the stored values reports
    // written false.
    const PriceStrategy shown = *s.byId(4);
    QVERIFY(s.rename(4, shown, "大客户价", "").written);
    r = s.rename(4, shown, "批发价", "月结");
    QVERIFY2(r.written, qPrintable(r.message));
    QCOMPARE(rowsText("select jgcl, bz from t_price_cl where jgclid=4"), QString("大客户价|月结"));
    QCOMPARE(s.priceOf(1, "大客户价").value_or(-1), 8.0);
    QVERIFY(!s.rename(4, *s.byId(4), "大客户价", "月结").written);
}

// A missing ID, here 42, makes both changeGoodsPrice and deleteGoodsPrice throw SqlError instead
// of returning a refusal; an existing ID is deleted.
void TestPriceStrategies::changeAndDeleteOfVanishedRowThrow()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    PriceStrategies s(tdb.db());
    QVERIFY_EXCEPTION_THROWN(s.changeGoodsPrice(42, 1.0, QString()), SqlError);
    QVERIFY_EXCEPTION_THROWN(s.deleteGoodsPrice(42), SqlError);
    addGoods(1, "苹果");
    addPrice(1, 1, "零售价", 10);
    s.deleteGoodsPrice(Sql::scalar("select ID from t_goods_price").toLongLong());
    QCOMPARE(count("select count(*) from t_goods_price"), 0);
}

// setGoodsPrice updates the row for the same goods and name rather than adding one. The two 零售价
// calls leave one row at 3.5, making 3 rows in all. A price of 0 is stored, and an unknown name is
// stored with a null key. 1.0000004 is rounded to six decimals and reads back as 1.0.
void TestPriceStrategies::setGoodsPrice()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果");
    PriceStrategies s(tdb.db());
    s.setGoodsPrice(1, "零售价", 3.1234567);
    s.setGoodsPrice(1, "零售价", 3.5);
    s.setGoodsPrice(1, "会员价", 0);
    s.setGoodsPrice(1, "未建策略", 2);
    QCOMPARE(count("select count(*) from t_goods_price"), 3);
    QCOMPARE(Sql::scalar("select price from t_goods_price where jgcl='零售价' and jgclid=1").toDouble(), 3.5);
    QCOMPARE(Sql::scalar("select price from t_goods_price where jgcl='会员价' and jgclid=2").toDouble(), 0.0);
    QVERIFY(Sql::scalar("select jgclid from t_goods_price where jgcl='未建策略'").isNull());
    s.setGoodsPrice(1, "会员价", 1.0000004);
    QCOMPARE(s.priceOr0(1, "会员价"), 1.0);
}

// priceOf tells a stored 0 apart from a missing row: goods 2 gives 0, while goods 1 has no 会员价
// row, where priceOr0 falls back to 0. all() lists the 3 base strategies.
void TestPriceStrategies::priceLookup()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addGoods(1, "苹果");
    addGoods(2, "梨");
    addPrice(1, 1, "零售价", 5.5);
    addPrice(2, 1, "零售价", 0);
    PriceStrategies s(tdb.db());
    QCOMPARE(s.priceOf(1, "零售价").value_or(-1), 5.5);
    QCOMPARE(s.priceOf(2, "零售价").value_or(-1), 0.0);
    QVERIFY(!s.priceOf(1, "会员价").has_value());
    QCOMPARE(s.priceOr0(1, "会员价"), 0.0);
    QVERIFY(s.exists("换购价"));
    QCOMPARE(s.all().size(), 3);
}

// Runs every private slot of TestPriceStrategies. The moc include that follows is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestPriceStrategies)
#include "tst_pricestrategies.moc"
