#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "reportkit.h"
#include "reports/retailreports.h"
#include "retailfixture.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

QDate day(int daysBack) { return QDate::currentDate().addDays(-daysBack); }

// Today: cashier 2 sells 4 可乐 at 3 (cost 2, bonus 0.4) and 1 面包 at 10
// (cost 7.5), the customer returns one 可乐; 橙汁 is sold at 0.1 and 0.2 and
// returned at 0.3 (nets to a hair off zero). Three days ago: cashier 3 sells
// 2 面包 at 10 and they come back the same day. A wholesale sale today is no
// retail.
void loadRetail()
{
    loadReportShop();
    stockTheCounter();
    using CounterPostings::sell;
    using CounterPostings::takeBack;
    sell(counterVisit(0, 2, "李四"), {{1, "仓库B", 4, 3}, {3, "仓库B", 1, 10}});
    takeBack(counterVisit(0, 2, "李四"), {{1, "仓库B", 1, 3}});
    sell(counterVisit(0, 2), {{2, "仓库B", 1, 0.1}, {2, "仓库B", 1, 0.2}});
    takeBack(counterVisit(0, 2), {{2, "仓库B", 1, 0.3}});
    sell(counterVisit(3, 3), {{3, "仓库B", 2, 10}});
    takeBack(counterVisit(3, 3), {{3, "仓库B", 2, 10}});
    QString error;
    QVERIFY2(postDocument("销售出库", "客户乙", "张三", 0, {"1|仓库A|25|2"}, &error), qPrintable(error));
    QCOMPARE(Sql::scalar("select count(*) from t_bill_detail where ywlx='销售出库' and goodsid=1").toInt(), 1);
}

QStringList goodsAndTotals(Tt_reportbase *r)
{
    return pairs(r->dataset(), "goodsid", "total");
}

} // namespace

class TestRetailReports : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void combinedMargin_data();
    void combinedMargin();
    void rankingNetsTheCents();
    void dailySummaryLeavesCancelledDaysOut();
    void drillDowns();
    void lineListSearchAndButton();
    void lineListEmptyBoxKeepsEveryLine_data();
    void lineListEmptyBoxKeepsEveryLine();
};

void TestRetailReports::combinedMargin_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("text");
    const QString range = "从2026-03-01至2026-03-31:\n\n";
    QTest::newRow("no rows") << 0 << 100.0 << 23.456 << QString();
    QTest::newRow("23.456 on 100") << 3 << 100.0 << 23.456
                                   << range + "零售总金额:100.00\n\n零售总毛利:23.46\n\n当前毛利率统计：23.46%";
    QTest::newRow("a loss") << 1 << 50.0 << -5.0
                            << range + "零售总金额:50.00\n\n零售总毛利:-5.00\n\n当前毛利率统计：-10.00%";
    QTest::newRow("no amount, a margin") << 2 << 0.0 << 3.0 << "当前毛利率统计：100%";
    QTest::newRow("no margin") << 2 << 10.0 << 0.0 << "当前毛利率统计：0.00%";
    // A hair off zero in doubles is zero to the cent.
    QTest::newRow("amount cancelled out") << 2 << (0.1 + 0.2 - 0.3) << 0.0 << "当前毛利率统计：0.00%";
}

void TestRetailReports::combinedMargin()
{
    QFETCH(int, rows);
    QFETCH(double, amount);
    QFETCH(double, margin);
    QFETCH(QString, text);
    QCOMPARE(RetailReports::CombinedMarginMessage(rows, amount, margin, QDate(2026, 3, 1), QDate(2026, 3, 31)), text);
}

void TestRetailReports::rankingNetsTheCents()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadRetail();
    QVERIFY(Sql::scalar("select sum(amount) from t_bill_detail where goodsid=2").toDouble() != 0.0);
    Tt_sale_ls_hz form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("零售出库排行"));
    // 橙汁 nets to nothing; the wholesale sale of 可乐 is not retail.
    QCOMPARE(pairs(form.dataset(), "goodsid", "sl"), (QStringList{"1:3", "3:1"}));
    const int one = rowOf(form.dataset(), "goodsid", 1);
    QCOMPARE(cell(form.grid(), one, "je"), QStringLiteral("9.00"));
    QCOMPARE(cell(form.grid(), one, "mlhj"), QStringLiteral("3.00"));
    QCOMPARE(cell(form.grid(), one, "mllhj"), QStringLiteral("33.33%"));
    QCOMPARE(cell(form.grid(), one, "xsjj"), QStringLiteral("0.30"));
    QCOMPARE(form.grid()->footerText("je"), QStringLiteral("19.00"));
}

void TestRetailReports::dailySummaryLeavesCancelledDaysOut()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadRetail();
    Tt_rxs_ls_detail form;
    form.show();
    QCOMPARE(form.dtp1->dateTime(), QDateTime(day(6), QTime(0, 0)));
    QCOMPARE(form.cbb1->currentIndex(), 0);
    // Three days ago sales and returns cancel out: only today.
    QCOMPARE(form.dataset()->recordCount(), 1);
    QCOMPARE(cell(form.grid(), 0, "xsje"), QStringLiteral("19.00"));
    QCOMPARE(cell(form.grid(), 0, "xscb"), QStringLiteral("13.50"));
    QCOMPARE(form.grid()->footerText("xsml"), QStringLiteral("5.50"));
}

void TestRetailReports::drillDowns()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadRetail();
    OpenRecorder recorder(goodsAndTotals);
    Tt_sale_ls_hz ranking;
    ranking.show();
    doubleClickRow(ranking.grid(), rowOf(ranking.dataset(), "goodsid", 1));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].form, QStringLiteral("Tt_sale_ls_detail"));
    QCOMPARE(salelsdetailmode, 2);
    QCOMPARE(recorder.opened[0].rows, (QStringList{"1:-1", "1:4"}));

    Tt_rxs_ls_detail days;
    days.show();
    doubleClickRow(days.grid(), 0);
    QCOMPARE(salelsdetailmode, 3);
    QCOMPARE(recorder.opened[1].rows.size(), 6);  // every retail line of today
    QCOMPARE(recorder.opened[1].start, QDateTime(day(0), QTime(0, 0)));
    QCOMPARE(recorder.opened[1].end, QDateTime(day(0), QTime(23, 59, 59)));
}

void TestRetailReports::lineListSearchAndButton()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadRetail();
    salelsdetailmode = 1;
    Tt_sale_ls_detail form;
    form.show();
    QCOMPARE(form.dataset()->recordCount(), 6);
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts().last(), QStringLiteral("从%1至%1:\n\n零售总金额:19.00\n\n零售总毛利:5.50\n\n"
                                                   "当前毛利率统计：28.95%").arg(day(0).toString("yyyy-MM-dd")));
    // A class: 食品 holds 面包.
    QVERIFY(clickNode(form, "食品"));
    QCOMPARE(goodsAndTotals(&form), QStringList{"3:1"});
    // Exact 代号 with an empty box after a tree click: no key condition.
    form.cbb2->setCurrentIndex(1);
    form.rb2->setChecked(true);
    QVERIFY(clickNode(form, "饮料"));
    QCOMPARE(form.dataset()->recordCount(), 5);
    // Over the week, with the old sale and its return.
    form.dtp1->setDate(day(6));
    form.cxtxtdt1->setText("3");
    form.btn8->click();
    QCOMPARE(goodsAndTotals(&form), (QStringList{"3:-2", "3:1", "3:2"}));
    // An empty list: the button says nothing.
    form.cxtxtdt1->setText("99");
    form.btn8->click();
    const int shown = script.shown.size();
    form.btn1->click();
    QCOMPARE(script.shown.size(), shown);
}

// An empty search box narrows nothing: the lines of goods without a pinyin
// code, barcode or own code, and of goods deleted since, stay listed.
void TestRetailReports::lineListEmptyBoxKeepsEveryLine_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    for (const int field : {0, 2, 3, 4})
        for (const bool exact : {false, true})
            QTest::addRow("field %d, %s", field, exact ? "exact" : "fuzzy") << field << exact;
}

void TestRetailReports::lineListEmptyBoxKeepsEveryLine()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadRetail();
    Sql::exec("update t_goods_info set pym=null, tm=null, zbtm=null where goodsid=1").finish();
    Sql::exec("delete from t_goods_info where goodsid=3").finish();
    salelsdetailmode = 1;
    Tt_sale_ls_detail form;
    form.show();
    Dialogs::Script script;
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(" ");
    form.btn8->click();
    QCOMPARE(goodsAndTotals(&form), (QStringList{"1:-1", "1:4", "2:-1", "2:1", "2:1", "3:1"}));
    QVERIFY(script.texts().isEmpty());
}

QTEST_MAIN(TestRetailReports)
#include "tst_retailreports.moc"
