/*
 * Checks the Tt_kcfb form in several of its caller modes, which the test picks through the global
 * kcfbmode before the form opens. Each test builds a TestDatabase and posts a small stock trail
 * through the fixture helpers. It then opens the form directly, through FormRegistry, or by
 * double-clicking a Tt_jxc row. trail() turns the opened dataset into sorted "goodsid|ywlx|total"
 * texts, and the test compares these with the expected lines, date range, captions, groups and
 * footers.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/sqlexec.h"
#include "reportkit.h"
#include "reports/f_jxc.h"
#include "promotions/specialprices.h"
#include "reports/f_kcfb.h"
#include "salefixture.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

// Dates are counted back from today (day(0) is today), so the posted trail and the expected range
// starts stay valid whatever day the tests run.
QDate day(int daysBack) { return QDate::currentDate().addDays(-daysBack); }

// Goods 1: bought 10 days ago, sold yesterday, sold and one returned today;
// goods 2 sold today to 客户丙.
bool postTrail(QString *error)
{
    loadReportShop();
    // The && chain stops at the first post that fails, so error holds that post's message and no
    // later document is posted. The last field of each item is the count that trail() later reads
    // as total, for example 10 for the purchase.
    return postDocument("购进入库", "供应商甲", "张三", 10, {"1|仓库A|20|10"}, error)
        && postDocument("销售出库", "客户乙", "张三", 1, {"1|仓库A|25|2"}, error)
        && postDocument("销售出库", "客户乙", "张三", 0, {"1|仓库A|25|3"}, error)
        && postDocument("销售退回", "客户乙", "张三", 0, {"1|仓库A|25|1"}, error)
        && postDocument("销售出库", "客户丙", "李四", 0, {"2|仓库A|10|1"}, error);
}

// Three days ago two gift boxes of one 面包 and one 雪碧 each were bundled
// and one split again; one box was sold yesterday. The gift box's key, or 0.
int postGiftBox(QString *error)
{
    const BundleTrail box =
        bundleAndSplit("礼盒", {"3|1", "4|1"}, "2", "1", QDateTime(day(3), QTime(9, 30)), error);
    // Returning 0 makes the caller's QVERIFY2(box) fail and print the message left in error.
    if (!box.split)
        return 0;
    // Sells one of the new gift boxes at price 30, using the key that bundleAndSplit returned.
    const QString sale = QString::number(box.goods) + "|仓库A|30|1";
    return postDocument("销售出库", "客户乙", "张三", 1, {sale}, error) ? box.goods : 0;
}

// Lines as "goodsid|ywlx|total", sorted.
QStringList trail(const Dataset *d)
{
    QStringList out;
    // A dataset that the form never opened yields an empty list, which the "unknown opener" row
    // expects.
    if (!d->isActive())
        return out;
    // The first arg() fills %1 and %2 with the two strings, and the second fills %3 with the total
    // as a double. This prints 10 as "10" and a return as "-1".
    for (int r = 0; r < d->recordCount(); ++r)
        out << QStringLiteral("%1|%2|%3")
                   .arg(d->valueAt(r, d->fieldIndex("goodsid")).toString(),
                        d->valueAt(r, d->fieldIndex("ywlx")).toString())
                   .arg(d->valueAt(r, d->fieldIndex("total")).toDouble());
    // Sorting makes the comparison independent of the order the report gives its rows.
    out.sort();
    return out;
}

void openOn(Dataset *d, const QString &sql)
{
    // Closing before the new statement and reopening leaves the first record of that statement as
    // the dataset's current row.
    d->close();
    d->setSql(sql);
    d->open();
}

const QStringList GoodsOne{"1|购进入库|10", "1|销售出库|2", "1|销售出库|3", "1|销售退回|-1"};
// Every line of the gift box ("BOX" stands for its key), whatever its date.
const QStringList GiftBox{"BOX|捆绑|2", "BOX|拆分|-1", "BOX|销售出库|1"};

} // namespace

class TestKcfb : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void openers_data();
    void openers();
    void fromTheRunningTotals();
    void specialPriceCoversWholeDays();
    void groupsByBusinessType();
};

void TestKcfb::openers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QDate>("start");
    QTest::newRow("stock list: every date") << 1 << GoodsOne << day(0);
    QTest::newRow("menu: today") << 2 << QStringList{"1|销售出库|3", "1|销售退回|-1", "2|销售出库|1"} << day(0);
    QTest::newRow("bundle record") << 5 << GiftBox << day(0);
    QTest::newRow("bundle log: the record's day, every date") << 8 << GiftBox << day(3);
    QTest::newRow("split log") << 9 << GiftBox << day(3);
    QTest::newRow("unknown opener: nothing") << 0 << QStringList{} << day(0);
}

void TestKcfb::openers()
{
    QFETCH(int, mode);
    QFETCH(QStringList, lines);
    QFETCH(QDate, start);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrail(&error), qPrintable(error));
    const int box = postGiftBox(&error);
    QVERIFY2(box, qPrintable(error));
    // The placeholder becomes the real key, and the list is sorted again because the key can
    // change its order.
    for (QString &line : lines)
        line.replace("BOX", QString::number(box));
    lines.sort();
    // What the openers leave as their current rows: goods 1 in the stock
    // list, the gift box's records in the bundle and split logs.
    openOn(t_dm->stockdetail, "select * from t_stock_detail where goodsid=1");
    openOn(t_dm->goodskbdetaildetail, "select * from t_goods_kb_detail_detail");
    openOn(t_dm->goodscfdetail, "select * from t_goods_cf_detail");
    // Each log must hold exactly one record so that its current row is the gift box's record.
    QVERIFY(t_dm->goodskbdetaildetail->recordCount() == 1 && t_dm->goodscfdetail->recordCount() == 1);

    // Set before the form is opened so the registry opens it in this data row's mode.
    kcfbmode = mode;
    OpenRecorder recorder([](Tt_reportbase *r) { return trail(r->dataset()); });
    QVERIFY(FormRegistry::openModal("Tt_kcfb", nullptr));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].rows, lines);
    QCOMPARE(recorder.opened[0].start.date(), start);
    // Opening the form must leave no saved query under CHAXUN/KCFBCHAXUN in the configuration.
    QVERIFY(Config::ini().readString("CHAXUN", "KCFBCHAXUN").isEmpty());
}

void TestKcfb::fromTheRunningTotals()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrail(&error), qPrintable(error));
    Tt_jxc totals;
    totals.show();
    OpenRecorder recorder([](Tt_reportbase *r) { return trail(r->dataset()); });
    // Double-clicking goods 1 in the running totals must open Tt_kcfb in mode 3 with every line of
    // goods 1, whatever its date.
    doubleClickRow(totals.grid(), rowOf(totals.dataset(), "goodsid", 1));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].form, QStringLiteral("Tt_kcfb"));
    QCOMPARE(kcfbmode, 3);
    QCOMPARE(recorder.opened[0].rows, GoodsOne);
}

void TestKcfb::specialPriceCoversWholeDays()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrail(&error), qPrintable(error));
    // A special price from the day of the purchase to yesterday, approved on
    // the special-price page: both days whole.
    SpecialPriceEntry price;
    price.goodsKey = "1";
    price.priceText = "22";
    price.start = QDateTime(day(10), QTime(0, 0));
    price.end = QDateTime(day(1), QTime(0, 0));
    const SpecialPrices prices(Sql::connection());
    const QDateTime approved = QDateTime(day(10), QTime(8, 0));
    PromotionResult r = prices.add(price, approved);
    QVERIFY2(r.done(), qPrintable(r.message));
    r = prices.approve("张三", QString(), approved);
    QVERIFY2(r.done(), qPrintable(r.message));
    openOn(t_dm->goodscxdetaildetail, "select * from t_goods_cx_detail_detail");
    QCOMPARE(t_dm->goodscxdetaildetail->recordCount(), 1);
    // Mode 7 takes its range from the special-price record. The start is 00:00 of day(10), and the
    // end is stretched to 23:59:59 of day(1). Today's sale and return fall outside, leaving the
    // purchase and yesterday's sale.
    kcfbmode = 7;
    Tt_kcfb form;
    form.show();
    QCOMPARE(trail(form.dataset()), (QStringList{"1|购进入库|10", "1|销售出库|2"}));
    QCOMPARE(form.dtp1->dateTime(), QDateTime(day(10), QTime(0, 0)));
    QCOMPARE(form.dtp2->dateTime(), QDateTime(day(1), QTime(23, 59, 59)));
}

void TestKcfb::groupsByBusinessType()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrail(&error), qPrintable(error));
    kcfbmode = 2;
    Tt_kcfb form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("商品跟踪"));
    QCOMPARE(form.btn9->text(), QStringLiteral("退出(Esc)"));
    QVERIFY(form.formula->text().startsWith("当前库存=期初入库+购进入库"));
    const GridGroupModel *groups = form.grid()->groupModel();
    QVERIFY(groups);
    QStringList texts;
    for (int g = 0; g < groups->groupCount(); ++g)
        texts << groups->groupText(g);
    texts.sort();
    // Today's lines give 销售出库 a count of 3+1=4 and an amount of 3×25+1×10=85, and the return gives
    // -1 and -25. The footer total is 4-1=3.00.
    QCOMPARE(texts, (QStringList{"业务类型 : 销售出库 (数量:4.00, 金额:85.00)",
                                 "业务类型 : 销售退回 (数量:-1.00, 金额:-25.00)"}));
    QCOMPARE(form.grid()->footerText("total"), QStringLiteral("3.00"));
    // 查询 under 按[代号] with an empty box: every line of the range.
    form.dtp1->setDate(day(30));
    form.cbb2->setCurrentIndex(1);
    form.btn8->click();
    // Five is every document that postTrail posted, including the purchase ten days back, now
    // inside the 30-day range.
    QCOMPARE(trail(form.dataset()).size(), 5);
}

QTEST_MAIN(TestKcfb)
#include "tst_kcfb.moc"
