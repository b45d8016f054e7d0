/*
 * Checks the supplier purchase summary and the customer sales summary built by Tt_partner_summary
 * for its Purchases and Sales sides. Each test builds a fresh TestDatabase and posts a fixed set
 * of trade documents. The fixture also replaces the partner class tree and moves one customer into
 * a sub-class. The tests read sums, footers and cells from the grid and filter the sales side
 * through the class tree. They also check that the tree caption is bound as a value, and capture
 * drill-downs with OpenRecorder.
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
#include "reports/partnersummaries.h"
#include "salefixture.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

// Partner classes 全部 > 供货商, 销售商 > 批发商; 客户丙 is a 批发商. Today
// 供应商甲 delivers goods 1 and 客户乙 buys goods 1 and returns one, 客户丙
// buys goods 2; ten days ago 客户丙 bought goods 3.
bool postTrade(QString *error)
{
    loadReportShop();
    // The class table is emptied first so the tree holds exactly the four classes inserted below.
    Sql::exec("delete from t_kh_class").finish();
    Sql::exec("insert into t_kh_class (khmc, parentname, IsBase) values ('全部', '', 1), ('供货商', '全部', 0), "
              "('销售商', '全部', 0), ('批发商', '销售商', 0)").finish();
    Sql::exec("update t_company_info set khmc='批发商' where companyinfo='客户丙'").finish();
    // Purchases: 10 at 20 and 5 at 4 give 220 in amount and 15 in quantity; the delivery is also
    // the cost base of later sales.
    return postDocument("购进入库", "供应商甲", "张三", 0, {"1|仓库A|20|10", "2|仓库A|4|5"}, error)
        && postDocument("销售出库", "客户乙", "张三", 0, {"1|仓库A|25|4"}, error)
        && postDocument("销售退回", "客户乙", "张三", 0, {"1|仓库A|25|1"}, error)
        && postDocument("销售出库", "客户丙", "李四", 0, {"2|仓库A|10|2"}, error)
        && postDocument("销售出库", "客户丙", "李四", 10, {"3|仓库A|10|1"}, error);
}

using Side = Tt_partner_summary::Side;

} // namespace

class TestPartnerSummaries : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so each test starts from the same session.
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void sumsPerPartner();
    void deletedPartnerKeepsItsName();
    void classTree_data();
    void classTree();
    void editedCaptionsAreBound();
    void drillDowns();
};

void TestPartnerSummaries::sumsPerPartner()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrade(&error), qPrintable(error));

    Tt_partner_summary purchases(Side::Purchases);
    purchases.show();
    QCOMPARE(purchases.cxlbl5->text(), QStringLiteral("供应商采购汇总"));
    // The summary hides the search panel; only the dates and the tree filter it.
    QVERIFY(!purchases.pnl5->isVisible());
    QCOMPARE(pairs(purchases.dataset(), "companyinfo", "cgje"), QStringList{"供应商甲:220"});
    QCOMPARE(purchases.grid()->footerText("cgsl"), QStringLiteral("15.00"));

    Tt_partner_summary sales(Side::Sales);
    sales.show();
    // Sums sold quantity less returns per customer: 4 sold and 1 returned leave 3; the sale ten
    // days back is outside the default range.
    QCOMPARE(pairs(sales.dataset(), "companyinfo", "xssl"), (QStringList{"客户丙:2", "客户乙:3"}));
    const int b = rowOf(sales.dataset(), "companyinfo", "客户乙");
    // 3 net units at 25 give 75.00.
    QCOMPARE(cell(sales.grid(), b, "xsje"), QStringLiteral("75.00"));
    // 客户丙 bought at 10 what stands at 4.
    const int c = rowOf(sales.dataset(), "companyinfo", "客户丙");
    // 2 units at 10 bring in 20 against a cost of 2 × 4 = 8, leaving 12 margin.
    QCOMPARE(cell(sales.grid(), c, "xsml"), QStringLiteral("12.00"));
    QCOMPARE(cell(sales.grid(), c, "xscb"), QStringLiteral("8.00"));
    // 75 + 20 = 95.00; the margin column has no footer sum.
    QCOMPARE(sales.grid()->footerText("xsje"), QStringLiteral("95.00"));
    QCOMPARE(sales.grid()->footerText("companyinfo"), QStringLiteral("记录:2"));
    QVERIFY(sales.grid()->footerText("xsml").isEmpty());
}

// A partner whose record was deleted keeps its rows, under the name its
// documents' open items keep, as the payables and receivables summaries name it.
void TestPartnerSummaries::deletedPartnerKeepsItsName()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrade(&error), qPrintable(error));
    // Deleting the partner records must leave the summary rows, which keep the stored names,
    // unchanged.
    Sql::exec("delete from t_company_info where companyinfo in ('供应商甲', '客户乙')").finish();

    Tt_partner_summary purchases(Side::Purchases);
    purchases.show();
    QCOMPARE(pairs(purchases.dataset(), "companyinfo", "cgje"), QStringList{"供应商甲:220"});
    Tt_partner_summary sales(Side::Sales);
    sales.show();
    QCOMPARE(pairs(sales.dataset(), "companyinfo", "xssl"), (QStringList{"客户丙:2", "客户乙:3"}));
}

void TestPartnerSummaries::classTree_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("partners");
    // A class node covers its sub-classes, so 销售商 includes the customer filed under 批发商.
    QTest::newRow("a class and the class below it") << "销售商" << QStringList{"客户丙", "客户乙"};
    QTest::newRow("a leaf") << "批发商" << QStringList{"客户丙"};
    // A class with no sales gives an empty list, not an error.
    QTest::newRow("a class of no customer") << "供货商" << QStringList{};
    QTest::newRow("全部") << "全部" << QStringList{"客户丙", "客户乙"};
}

void TestPartnerSummaries::classTree()
{
    QFETCH(QString, node);
    QFETCH(QStringList, partners);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrade(&error), qPrintable(error));
    Tt_partner_summary sales(Side::Sales);
    sales.show();
    // clickNode selects the node and runs the tree filter; the result is then compared without
    // sorting, in the report's own row order.
    QVERIFY(clickNode(sales, node));
    QCOMPARE(column(sales.dataset(), "companyinfo"), partners);
    // 查询 drops the class again.
    sales.btn8->click();
    QCOMPARE(column(sales.dataset(), "companyinfo"), (QStringList{"客户丙", "客户乙"}));
}

void TestPartnerSummaries::editedCaptionsAreBound()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrade(&error), qPrintable(error));
    Tt_partner_summary sales(Side::Sales);
    sales.show();
    const auto items = sales.tv1->findItems("批发商", Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    // Tree nodes can be edited in place, so the filter must use whatever caption the node shows.
    QVERIFY(items.first()->flags() & Qt::ItemIsEditable);
    // A caption typed over the node is a name to look for, never statement text.
    items.first()->setText(0, "x\" or khmc<>\"");
    sales.tv1->setCurrentItem(items.first());
    // Called directly to run the filter with the edited caption as the current node.
    sales.tv1Click();
    // Still active with zero rows: the quotes in the caption did not break the query or widen it.
    QVERIFY(sales.dataset()->isActive());
    QCOMPARE(sales.dataset()->recordCount(), 0);
    // Nothing is saved.
    QCOMPARE(Sql::scalar("select count(*) from t_kh_class where khmc='批发商'").toInt(), 1);
    // The parent still finds 客户乙 only, since 客户丙's class now has no node.
    QVERIFY(clickNode(sales, "销售商"));
    QCOMPARE(column(sales.dataset(), "companyinfo"), QStringList{"客户乙"});
}

void TestPartnerSummaries::drillDowns()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postTrade(&error), qPrintable(error));
    OpenRecorder recorder([](Tt_reportbase *r) { return column(r->dataset(), "goodsid"); });

    Tt_partner_summary sales(Side::Sales);
    sales.show();
    // Over the last two weeks: 客户丙's older purchase too.
    sales.dtp1->setDate(QDate::currentDate().addDays(-14));
    sales.btn8->click();
    doubleClickRow(sales.grid(), rowOf(sales.dataset(), "companyinfo", "客户丙"));
    QCOMPARE(recorder.opened.size(), 1);
    // A sales row drills down to Tt_kcfb with kcfbmode 4, listing that customer's goods 2 and 3
    // from the summary's range.
    QCOMPARE(recorder.opened[0].form, QStringLiteral("Tt_kcfb"));
    QCOMPARE(kcfbmode, 4);
    QCOMPARE(recorder.opened[0].rows, (QStringList{"2", "3"}));
    // The drill-down takes its start date from the summary's picker.
    QCOMPARE(recorder.opened[0].start.date(), QDate::currentDate().addDays(-14));

    Tt_partner_summary purchases(Side::Purchases);
    purchases.show();
    // Row 0 is the only supplier; it opens Tt_buy_detail in mode 3 with the two goods it
    // delivered.
    doubleClickRow(purchases.grid(), 0);
    QCOMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened[1].form, QStringLiteral("Tt_buy_detail"));
    QCOMPARE(buydetailmode, 3);
    QCOMPARE(recorder.opened[1].rows, (QStringList{"1", "2"}));
}

QTEST_MAIN(TestPartnerSummaries)
#include "tst_partnersummaries.moc"
