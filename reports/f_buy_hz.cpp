/*
 * Builds the purchase ranking per goods. LineSums sums quantity and amount and takes the lowest
 * and highest price over the purchase receipt and return lines dated in the picker range, and
 * fills detaildetail. The grid shows those rows with a record count and sums for quantity and
 * amount. The drill-down sets buydetailmode to 2 and opens the purchase detail form modally.
 */
#include "reports/f_buy_hz.h"
#include "reports/linesums.h"
#include "reports/goodscolumns.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"

Tt_buy_hz::Tt_buy_hz(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("采购进货排行"));
    setDataset(t_dm->detaildetail);
    // The second condition keeps both purchase business types, so returns are summed in with
    // receipts rather than left out. The lowest and the greatest figures both read the price
    // field.
    LineSums::install(this,
                      LineSums::perGoods({LineSums::sum(QStringLiteral("sl"), QStringLiteral("total")),
                                          LineSums::sum(QStringLiteral("je"), QStringLiteral("amount")),
                                          LineSums::least(QStringLiteral("zdjj"), QStringLiteral("price")),
                                          LineSums::greatest(QStringLiteral("zgjj"), QStringLiteral("price"))}),
                      {QStringLiteral("(fsrq between :a and :b)"), QStringLiteral("ywlx in ('购进入库','购进退货')")});
    setHelpBox(QStringLiteral("rzgrpbx18"));
    setTemplate(QStringLiteral("采购排行"), QStringLiteral("采购排行"));

    DataGrid *g = grid();
    addGoodsColumns(g, 140);
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    g->addColumn(QStringLiteral("数量"), QStringLiteral("sl"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("金额"), QStringLiteral("je"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("最低进价"), QStringLiteral("zdjj"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("最高进价"), QStringLiteral("zgjj"), QStringLiteral("0.00"));
    // The count sits on the goods column; only quantity and amount get footer sums, because a sum
    // of lowest or highest prices would mean nothing.
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("sl"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("je"), QStringLiteral("0.00"));

    // The detail reads this form's pickers and the current row of detaildetail.
    setDrillDown(QStringLiteral("采购进货明细"), Rights::Wording::A, [this] {
        // This must be set before openModal, because the detail form picks its query from this
        // mode.
        buydetailmode = 2;
        FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
    });
}

REGISTER_FORM(Tt_buy_hz, [](QWidget *parent) -> QDialog * { return new Tt_buy_hz(parent); })
