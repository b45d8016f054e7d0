/*
 * Builds the goods ranking by wholesale sales. LineSums reads the sales lines in the date range
 * once. It sums quantity, amount and netted margin per goods, derives the margin rate and the
 * lowest and highest price, and loads the rows into detaildetail. Goods whose amount rounds to
 * 0.00 are dropped. detaildetail is also the dataset Tt_sale_detail reads its current goodsid from
 * in mode 2, and that detail copies this form's range. As a result, the drill-down opens on the
 * same goods and dates.
 */
#include "reports/f_sale_hz.h"
#include "reports/goodscolumns.h"

#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/linesums.h"
#include "reports/salereports.h"

Tt_sale_hz::Tt_sale_hz(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("销售出库排行"));
    // The detail form's mode 2 reads goodsid from the current row of this dataset.
    setDataset(t_dm->detaildetail);
    // The net amount is compared in whole cents: a sale and its return that
    // cancel out leave no row, even when the sum of the doubles is a hair
    // off zero. The rate is the margin in percent of the net amount.
    LineSums::install(this,
                      LineSums::perGoods({LineSums::sum(QStringLiteral("sl"), QStringLiteral("total")),
                                          LineSums::sum(QStringLiteral("je"), QStringLiteral("amount")),
                                          LineSums::sum(QStringLiteral("xsml"), SaleReports::netted(QStringLiteral("ml"))),
                                          LineSums::percent(QStringLiteral("xsmll"), QStringLiteral("xsml"), QStringLiteral("je")),
                                          LineSums::least(QStringLiteral("zdjj"), QStringLiteral("price")),
                                          LineSums::greatest(QStringLiteral("zgjj"), QStringLiteral("price"))},
                                         QStringLiteral("je")),
                      {QStringLiteral("(fsrq between :a and :b)"), SaleReports::kindsCondition()});

    addGoodsColumns(cxgrd1, 140);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("sl"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("je"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利率"), QStringLiteral("xsmll"), QStringLiteral("0.00%"));
    cxgrd1->addColumn(QStringLiteral("最低售价"), QStringLiteral("zdjj"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("最高售价"), QStringLiteral("zgjj"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("sl"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("je"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("xsml"), QStringLiteral("0.00"));

    setTemplate(QStringLiteral("销售排行"), QStringLiteral("销售排行"));
    // A double-click opens the sales detail in mode 2 with this form as its opener, so the detail
    // can copy this form's range.
    setDrillDown(QStringLiteral("销售出库明细"), Rights::Wording::A, [this] { SaleReports::openDetail(2, this); });
}

REGISTER_FORM(Tt_sale_hz, [](QWidget *parent) -> QDialog * { return new Tt_sale_hz(parent); })
