/*
 * Builds the purchase summary per handler. LineSums groups the purchase receipt and return lines
 * in the date range by jbrid, sums quantity into cgsl and amount into cgje, and fills jbrdetail.
 * The grid shows the handler's code and name and the two sums. The drill-down sets buydetailmode
 * to 4 and opens the purchase detail form modally.
 */
#include "reports/f_jb_cg_detail.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/linesums.h"

Tt_jb_cg_detail::Tt_jb_cg_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("经办人采购汇总"));
    setDataset(t_dm->jbrdetail);
    // userid is the line's handler (jbrid).
    LineSums::install(this,
                      LineSums::perPerson(QStringLiteral("jbrid"),
                                          {LineSums::sum(QStringLiteral("cgsl"), QStringLiteral("total")),
                                           LineSums::sum(QStringLiteral("cgje"), QStringLiteral("amount"))}),
                      {QStringLiteral("(fsrq between :a and :b)"), QStringLiteral("ywlx in ('购进入库','购进退货')")});
    setHelpBox(QStringLiteral("rzgrpbx19"));
    setTemplate(QStringLiteral("经办人采购汇总"), QStringLiteral("经办人采购汇总"));

    DataGrid *g = grid();
    // userid and name are the key and label columns produced by perPerson; the drill-down reads
    // the current row of jbrdetail.
    g->addColumn(QStringLiteral("代号"), QStringLiteral("userid"));
    g->addColumn(QStringLiteral("经办人"), QStringLiteral("name"), QString(), 120);
    g->addColumn(QStringLiteral("数量"), QStringLiteral("cgsl"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("金额"), QStringLiteral("cgje"), QStringLiteral("0.00"));
    // No record count: the footer shows the two sums only.
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgsl"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgje"), QStringLiteral("0.00"));

    // The detail reads this form's pickers and the current row of jbrdetail.
    setDrillDown(QStringLiteral("采购进货明细"), Rights::Wording::A, [this] {
        // This must be set before openModal, because the detail form picks its query from this
        // mode.
        buydetailmode = 4;
        FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
    });
}

REGISTER_FORM(Tt_jb_cg_detail, [](QWidget *parent) -> QDialog * { return new Tt_jb_cg_detail(parent); })
