/*
 * Drives the cashier summary report through its four kinds against a freshly built test database.
 * Each test loads the same till postings, sets the start date six days back, clicks the query
 * button and checks the grid's rows, cells and footer sums. The drill-down tests double-click a
 * row and read what OpenRecorder caught: which form opened, the caller mode left in
 * salelsdetailmode, how many lines it holds and its start date. init starts a session as user 1
 * before every test, and the rights test starts a second session as a user with no rights.
 */
#include <QtTest>

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "reportkit.h"
#include "reports/cashierreports.h"
#include "retailfixture.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

// Counted back from today, so the postings and the date filters line up whatever day the tests
// run.
QDate day(int daysBack) { return QDate::currentDate().addDays(-daysBack); }

// Today: cashier 张三 (2) sells 4 可乐 at 3 with promoter 李四 (3), paid 5 by
// card and 10 handed over for the rest; one 可乐 comes back; a second sale of
// 橙汁 at 0.1 and 0.2 without a promoter is returned at 0.3. Three days ago:
// cashier 李四 sells 2 面包 at 10 and takes them back.
void loadTill()
{
    loadReportShop();
    stockTheCounter();
    using CounterPostings::sell;
    using CounterPostings::takeBack;
    // Only this visit and its return carry the promoter 李四, so the promoter report gets one row
    // worth 12 - 3 = 9.
    sell(counterVisit(0, 2, "李四"), {{1, "仓库B", 4, 3}}, 5, 10);
    takeBack(counterVisit(0, 2, "李四"), {{1, "仓库B", 1, 3}});
    sell(counterVisit(0, 2), {{2, "仓库B", 1, 0.1}, {2, "仓库B", 1, 0.2}});
    takeBack(counterVisit(0, 2), {{2, "仓库B", 1, 0.3}});
    // 李四's sale and return of 2 x 10 cancel out, so his rows and that day read 0.
    sell(counterVisit(3, 3), {{3, "仓库B", 2, 10}});
    takeBack(counterVisit(3, 3), {{3, "仓库B", 2, 10}});
}

using Kind = Tt_cashier_summary::Kind;

} // namespace

class TestCashierReports : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void cashiersAndPromoters();
    void till();
    void drillDowns_data();
    void drillDowns();
    void drillDownNeedsTheRight();
};

void TestCashierReports::cashiersAndPromoters()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadTill();
    Tt_cashier_summary cashiers(Kind::Cashiers);
    cashiers.show();
    QCOMPARE(cashiers.cxlbl5->text(), QStringLiteral("收银员汇总"));
    cashiers.dtp1->setDate(day(6));
    cashiers.btn8->click();
    // 李四's sale and return cancel out; he is still listed.
    QCOMPARE(pairs(cashiers.dataset(), "name", "cgsl"), (QStringList{"张三:4", "李四:0"}));
    // The footer sums both cashiers: 9 + 0.
    QCOMPARE(cashiers.grid()->footerText("cgje"), QStringLiteral("9.00"));

    Tt_cashier_summary promoters(Kind::Promoters);
    promoters.show();
    promoters.dtp1->setDate(day(6));
    promoters.btn8->click();
    // Lines without a promoter net to zero to the cent: no row for them.
    QCOMPARE(pairs(promoters.dataset(), "name", "cgje"), QStringList{"李四:9"});
    QCOMPARE(cell(promoters.grid(), 0, "xsjj"), QStringLiteral("0.30"));
    QCOMPARE(cell(promoters.grid(), 0, "xsmll"), QStringLiteral("33.33%"));
}

void TestCashierReports::till()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadTill();
    Tt_cashier_summary days(Kind::TillDays);
    days.show();
    QCOMPARE(days.cxlbl5->text(), QStringLiteral("收银日汇总"));
    // Focus is only checked when the window is active, since an inactive window cannot hold it.
    QVERIFY(days.btn8->hasFocus() || !days.isActiveWindow());
    days.dtp1->setDate(day(6));
    days.btn8->click();
    QCOMPARE(days.grid()->footerText("fsrq"), QStringLiteral("2"));
    // The order of the two day rows isn't fixed. If the first row is the zero day three days back,
    // today is row 1; otherwise it is row 0.
    const int today = days.dataset()->recordCount() == 2 && cell(days.grid(), 0, "xsje") == "0.00" ? 1 : 0;
    // Today: sales of 12 and 0.30, returns of 3 and 0.30.
    QCOMPARE(cell(days.grid(), today, "xsje"), QStringLiteral("9.00"));
    QCOMPARE(cell(days.grid(), today, "xsyl"), QStringLiteral("5.00"));
    // Cash kept 7 + 0.30 - 3 - 0.30; 10 + 0.30 received less the refunds.
    QCOMPARE(cell(days.grid(), today, "xsxj"), QStringLiteral("4.00"));
    QCOMPARE(cell(days.grid(), today, "xsss"), QStringLiteral("7.00"));
    QCOMPARE(cell(days.grid(), today, "xszl"), QStringLiteral("3.00"));
    QCOMPARE(cell(days.grid(), today, "kdhj"), QStringLiteral("2"));  // returns bring no customer
    // Three sales in the week: the two from today plus 李四's.
    QCOMPARE(days.grid()->footerText("kdhj"), QStringLiteral("3"));
    // The day report gives zkhj no sum, while the till cashier report below shows 0.00 for it.
    QVERIFY(days.grid()->footerText("zkhj").isEmpty());

    Tt_cashier_summary cashiers(Kind::TillCashiers);
    cashiers.show();
    cashiers.dtp1->setDate(day(6));
    cashiers.btn8->click();
    QCOMPARE(pairs(cashiers.dataset(), "name", "xsje"), (QStringList{"张三:9", "李四:0"}));
    QCOMPARE(cashiers.grid()->footerText("zkhj"), QStringLiteral("0.00"));
    QCOMPARE(cashiers.grid()->footerText("xsss"), QStringLiteral("7.00"));
}

void TestCashierReports::drillDowns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("row");  // the value of the row's first column to double-click
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lines");
    // 张三's 5 lines are 1 + 2 sold and 1 + 1 taken back. Each of the other rows covers one sale
    // line and one return line.
    QTest::newRow("cashier 张三 over the week") << int(Kind::Cashiers) << "2" << 4 << 5;
    QTest::newRow("promoter 李四") << int(Kind::Promoters) << "3" << 5 << 2;
    QTest::newRow("the day three days ago") << int(Kind::TillDays) << "3" << 6 << 2;
    QTest::newRow("till cashier 李四") << int(Kind::TillCashiers) << "3" << 7 << 2;
}

void TestCashierReports::drillDowns()
{
    QFETCH(int, kind);
    QFETCH(QString, row);
    QFETCH(int, mode);
    QFETCH(int, lines);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadTill();
    Tt_cashier_summary form(static_cast<Kind>(kind));
    form.show();
    form.dtp1->setDate(day(6));
    form.btn8->click();
    int at = -1;
    // Day rows are found by their date text, and the others by the userid given in the row column.
    if (kind == int(Kind::TillDays)) {
        for (int r = 0; r < form.dataset()->recordCount() && at < 0; ++r)
            if (cell(form.grid(), r, "fsrq") == day(row.toInt()).toString("yyyy-MM-dd"))
                at = r;
    } else {
        at = rowOf(form.dataset(), "userid", row.toInt());
    }
    QVERIFY(at >= 0);
    // The recorder keeps the bseqid column of each form opened, so the size of rows is the number
    // of lines.
    OpenRecorder recorder([](Tt_reportbase *r) { return column(r->dataset(), "bseqid"); });
    doubleClickRow(form.grid(), at);
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].form, QStringLiteral("Tt_sale_ls_detail"));
    QCOMPARE(salelsdetailmode, mode);
    QCOMPARE(recorder.opened[0].rows.size(), lines);
    // Only the day drill-down starts on that day; the others keep the report's start of six days
    // back.
    if (mode == 6)
        QCOMPARE(recorder.opened[0].start.date(), day(3));
    else
        QCOMPARE(recorder.opened[0].start.date(), day(6));
}

void TestCashierReports::drillDownNeedsTheRight()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadTill();
    // User 7 is given no rights, so the double-click opens nothing and shows the message below
    // instead.
    Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '王五', '007')").finish();
    Session::start(7, "王五", tdb.path(), QString());
    OpenRecorder recorder;
    Tt_cashier_summary form(Kind::TillCashiers);
    form.show();
    Dialogs::Script script;
    doubleClickRow(form.grid(), 0);
    QVERIFY(recorder.opened.isEmpty());
    QCOMPARE(script.texts(), QStringList{"您没有[零售出库明细]权限，请联系系统管理员赋予权限"});
}

QTEST_MAIN(TestCashierReports)
#include "tst_cashierreports.moc"
