/*
 * Builds the wholesale sales summary per handler. LineSums groups the sales lines of the kinds
 * chosen by SaleReports::kindsCondition in the date range by jbrid. It sums quantity, amount and
 * the netted ml into xsml, and fills jbrdetail. Quantity and amount get footer sums, but the
 * margin column does not. The drill-down opens the sales detail through SaleReports::openDetail
 * with 3.
 */
#include "reports/f_jb_detail.h"

#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/linesums.h"
#include "reports/salereports.h"

Tt_jb_detail::Tt_jb_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("经办人销售汇总"));
    setDataset(t_dm->jbrdetail);
    // This uses the same dataset and the same cgsl and cgje field names as the purchase summary
    // per handler, but here they hold sales quantity and amount.
    LineSums::install(this,
                      LineSums::perPerson(QStringLiteral("jbrid"),
                                          {LineSums::sum(QStringLiteral("cgsl"), QStringLiteral("total")),
                                           LineSums::sum(QStringLiteral("cgje"), QStringLiteral("amount")),
                                           LineSums::sum(QStringLiteral("xsml"), SaleReports::netted(QStringLiteral("ml")))}),
                      {QStringLiteral("(fsrq between :a and :b)"), SaleReports::kindsCondition()});

    // The columns go straight onto cxgrd1 rather than through grid(), and each figure column is
    // given a width of 100.
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("userid"));
    cxgrd1->addColumn(QStringLiteral("经办人"), QStringLiteral("name"), QString(), 120);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("cgsl"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("cgje"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"), 100);
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("cgsl"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("cgje"), QStringLiteral("0.00"));

    setTemplate(QStringLiteral("经办人销售汇总"), QStringLiteral("经办人销售汇总"));
    // The argument 3 tells the sales detail which kind of summary row it is opened from.
    setDrillDown(QStringLiteral("销售出库明细"), Rights::Wording::A, [this] { SaleReports::openDetail(3, this); });
}

REGISTER_FORM(Tt_jb_detail, [](QWidget *parent) -> QDialog * { return new Tt_jb_detail(parent); })
