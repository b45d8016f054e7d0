/*
 * Builds the daily sales summary. LineSums groups the sales lines of the kinds chosen by
 * kindsCondition in the date range by fsrq. It sums quantity, amount, the netted margin and cost,
 * and the commission into detaildetail. The grid shows the day and four sums, with a day count and
 * footer sums. The drill-down opens the sales detail through SaleReports::openDetail with 4.
 */
#include "reports/f_rxs_detail.h"

#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/linesums.h"
#include "reports/salereports.h"

Tt_rxs_detail::Tt_rxs_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("销售出库日汇总"));
    setDataset(t_dm->detaildetail);
    // Postings keep the business date at 00:00:00, so each fsrq is one day.
    // The commission sum xstc goes to the template only.
    LineSums::install(this,
                      LineSums::perDay({LineSums::sum(QStringLiteral("xssl"), QStringLiteral("total")),
                                        LineSums::sum(QStringLiteral("xsje"), QStringLiteral("amount")),
                                        LineSums::sum(QStringLiteral("xsml"), SaleReports::netted(QStringLiteral("ml"))),
                                        LineSums::sum(QStringLiteral("xscb"), SaleReports::netted(QStringLiteral("cb"))),
                                        LineSums::sum(QStringLiteral("xstc"), QStringLiteral("jjtc"))}),
                      {QStringLiteral("(fsrq between :a and :b)"), SaleReports::kindsCondition()});
    // Only this summary sets a first-range length; the other summaries here open with the base
    // form's range.
    setFirstRangeDays(6);

    // The yyyy-mm-dd format shows just the date, which fits one row per day.
    cxgrd1->addColumn(QStringLiteral("销售日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 120);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("xssl"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("xsje"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("成本"), QStringLiteral("xscb"), QStringLiteral("0.00"), 100);
    // The count sits on fsrq, so the footer shows how many days in the range have sales lines.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("fsrq"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("xssl"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("xsje"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("xscb"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("xsml"), QStringLiteral("0.00"));

    // The template names differ from the title, so print layouts are found under 日销售统计汇总 and
    // 日统计汇总.
    setTemplate(QStringLiteral("日销售统计汇总"), QStringLiteral("日统计汇总"));
    // The argument 4 tells the sales detail that the current row is a day of this summary.
    setDrillDown(QStringLiteral("销售出库明细"), Rights::Wording::A, [this] { SaleReports::openDetail(4, this); });
}

REGISTER_FORM(Tt_rxs_detail, [](QWidget *parent) -> QDialog * { return new Tt_rxs_detail(parent); })
