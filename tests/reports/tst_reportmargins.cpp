// Every report that adds up margin or cost nets a return against the sale:
// 4 可乐 sold at 25 from 仓库A (cost 20) and 1 taken back leave a margin of
// 15.00 and a cost of 60.00, wholesale (posted as the document forms post) and
// at the counter (posted as the counter posts) alike.

#include <QtTest>

#include <QPushButton>

#include "app/formregistry.h"
#include "app/f_reportbase.h"
#include "app/session.h"
#include "counterpostings.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "reportkit.h"
#include "salefixture.h"
#include "testdatabase.h"

class TestReportMargins : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void returnsAreNetted_data();
    void returnsAreNetted();
};

void TestReportMargins::returnsAreNetted_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");  // the footer's sum, else the one row's cell

    // Wholesale: 客户乙 through 张三.
    QTest::newRow("客户销售汇总 毛利") << "Tt_company_xs" << "xsml" << "15.00";
    QTest::newRow("客户销售汇总 成本") << "Tt_company_xs" << "xscb" << "60.00";
    QTest::newRow("销售出库排行 毛利") << "Tt_sale_hz" << "xsml" << "15.00";
    QTest::newRow("销售出库排行 毛利率") << "Tt_sale_hz" << "xsmll" << "20.00%";
    QTest::newRow("销售出库日汇总 毛利") << "Tt_rxs_detail" << "xsml" << "15.00";
    QTest::newRow("销售出库日汇总 成本") << "Tt_rxs_detail" << "xscb" << "60.00";
    QTest::newRow("经办人销售汇总 毛利") << "Tt_jb_detail" << "xsml" << "15.00";
    QTest::newRow("销售出库明细 毛利") << "Tt_sale_detail" << "ml" << "15.00";
    // Counter: cashier 2 with the promoter 李四.
    QTest::newRow("零售出库排行 毛利") << "Tt_sale_ls_hz" << "mlhj" << "15.00";
    QTest::newRow("零售日汇总 毛利") << "Tt_rxs_ls_detail" << "xsml" << "15.00";
    QTest::newRow("零售日汇总 成本") << "Tt_rxs_ls_detail" << "xscb" << "60.00";
    QTest::newRow("零售出库明细 毛利") << "Tt_sale_ls_detail" << "ml" << "15.00";
    QTest::newRow("收银员汇总 毛利") << "Tt_sy_detail" << "xsml" << "15.00";
    QTest::newRow("促销员汇总 毛利") << "Tt_cx_detail" << "xsml" << "15.00";
}

void TestReportMargins::returnsAreNetted()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadReportShop();
    QString error;
    QVERIFY2(postDocument("销售出库", "客户乙", "张三", 0, {"1|仓库A|25|4"}, &error), qPrintable(error));
    QVERIFY2(postDocument("销售退回", "客户乙", "张三", 0, {"1|仓库A|25|1"}, &error), qPrintable(error));
    CounterPostings::Visit at;
    at.cashier = 2;
    at.salesman = QStringLiteral("李四");
    QVERIFY(CounterPostings::sell(at, {{1, QStringLiteral("仓库A"), 4, 25}}) > 0);
    QVERIFY(CounterPostings::takeBack(at, {{1, QStringLiteral("仓库A"), 1, 25}}) > 0);
    // The lines keep what the postings wrote: a wholesale return's margin and
    // cost with the sale's sign, a counter return's negated.
    QCOMPARE(Sql::scalar("select ml from t_bill_detail where ywlx='销售退回'").toDouble(), 5.0);
    QCOMPARE(Sql::scalar("select cb from t_bill_detail where ywlx='销售退回'").toDouble(), 20.0);
    QCOMPARE(Sql::scalar("select ml from t_bill_detail where ywlx='零售退回'").toDouble(), -5.0);

    std::unique_ptr<QDialog> dialog(FormRegistry::create(form, nullptr));
    auto *report = qobject_cast<Tt_reportbase *>(dialog.get());
    QVERIFY(report);
    report->show();
    report->btn8->click();
    DataGrid *grid = report->grid();
    const QString footer = grid->footerText(field);
    if (!footer.isEmpty()) {
        QCOMPARE(footer, expected);
    } else {
        QCOMPARE(report->dataset()->recordCount(), 1);
        QCOMPARE(ReportKit::cell(grid, 0, field), expected);
    }
}

QTEST_MAIN(TestReportMargins)
#include "tst_reportmargins.moc"
