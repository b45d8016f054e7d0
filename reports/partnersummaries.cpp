/*
 * Builds the two partner summaries, purchases per supplier and sales per customer, from one class
 * whose Side picks everything that differs. The constructor chooses the summed columns, the
 * business-type condition, the grid columns and footers, and the drill-down target by side. Each
 * drill-down sets a caller-mode variable before opening its target modally. FormShow then lets the
 * tree's captions be edited in place. The registry at the end creates each side under the object
 * name the constructor gives it.
 */
#include "reports/partnersummaries.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/linesums.h"
#include "reports/salereports.h"

namespace {

// Sales sums four columns and passes margin and cost through SaleReports::netted, because sale
// return lines keep those two positive. Purchases sums only quantity and amount, as stored.
LineSums::Summary summaryOf(Tt_partner_summary::Side side)
{
    // The lines with only the partner joined (its class narrows the rows),
    // added up by the partner's key.
    LineSums::Summary s;
    // Qualified with d. because the joined t_company_info also has a companyid, and a bare name
    // would be ambiguous. The alias gives back the plain name that the 代号 column reads.
    s.key = QStringLiteral("d.companyid");
    s.keyAlias = QStringLiteral("companyid");
    s.names = LineSums::Names::Partner;
    s.source = QStringLiteral("t_bill_detail d left join t_company_info c on c.companyid=d.companyid");
    if (side == Tt_partner_summary::Side::Sales)
        s.columns = {LineSums::sum(QStringLiteral("xssl"), QStringLiteral("d.total")),
                     LineSums::sum(QStringLiteral("xsje"), QStringLiteral("d.amount")),
                     LineSums::sum(QStringLiteral("xsml"), SaleReports::netted(QStringLiteral("d.ml"))),
                     LineSums::sum(QStringLiteral("xscb"), SaleReports::netted(QStringLiteral("d.cb")))};
    else
        s.columns = {LineSums::sum(QStringLiteral("cgsl"), QStringLiteral("d.total")),
                     LineSums::sum(QStringLiteral("cgje"), QStringLiteral("d.amount"))};
    return s;
}

} // namespace

Tt_partner_summary::Tt_partner_summary(Side side, QWidget *parent) : Tt_reportbase(parent), m_side(side)
{
    const bool sales = side == Side::Sales;
    // These names must equal the REGISTER_FORM names below: Tt_company_xs for sales and
    // Tt_company_gz for purchases.
    setObjectName(sales ? QStringLiteral("Tt_company_xs") : QStringLiteral("Tt_company_gz"));
    const QString title = sales ? QStringLiteral("客户销售汇总") : QStringLiteral("供应商采购汇总");
    setTitle(title);
    setDataset(t_dm->detaildetail);
    LineSums::install(this, summaryOf(side),
                      {QStringLiteral("(d.fsrq between :a and :b)"),
                       sales ? SaleReports::kindsCondition() : QStringLiteral("d.ywlx in ('购进入库','购进退货')")});
    setClassTree(CategoryTable::partnerClasses(), QStringLiteral("khmc"));
    // A double-click or the edit key starts in-place editing of a caption. FormShow makes the
    // items editable for this.
    tv1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTemplate(title, title);
    if (!sales)
        setHelpBox(QStringLiteral("rzgrpbx17"));

    DataGrid *g = grid();
    GridColumn code{QStringLiteral("代号"), QStringLiteral("companyid")};
    code.mergeEqual = true;
    g->addColumn(code);
    if (sales) {
        g->addColumn(QStringLiteral("客户名称"), QStringLiteral("companyinfo"), QString(), 180);
        g->addColumn(QStringLiteral("数量"), QStringLiteral("xssl"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("金额"), QStringLiteral("xsje"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("成本"), QStringLiteral("xscb"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("xssl"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("xsje"), QStringLiteral("0.00"));
    } else {
        g->addColumn(QStringLiteral("供应商名称"), QStringLiteral("companyinfo"), QString(), 180);
        g->addColumn(QStringLiteral("采购数量"), QStringLiteral("cgsl"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("采购金额"), QStringLiteral("cgje"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgsl"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgje"), QStringLiteral("0.00"));
    }
    // The count footer is tied to the name column and starts at "记录:0" until rows arrive.
    g->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));

    // The opened form reads the current row's companyid and this form's pickers.
    if (sales) {
        setDrillDown(QStringLiteral("商品跟踪"), Rights::Wording::A, [this] {
            // The mode is set before openModal because the opened form reads it as it starts.
            // Setting it afterwards would leave whatever value an earlier opener set.
            kcfbmode = 4;
            FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
        });
    } else {
        setDrillDown(QStringLiteral("采购进货明细"), Rights::Wording::A, [this] {
            // The same order holds on the purchase side: buydetailmode first, then the form that
            // reads it.
            buydetailmode = 3;
            FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
        });
    }
}

void Tt_partner_summary::FormShow()
{
    // The base step runs first, so the loop reaches the items present after it. An item added
    // later would not get the editable flag.
    Tt_reportbase::FormShow();
    // Captions may be edited in place; nothing is written back.
    for (QTreeWidgetItemIterator it(tv1); *it; ++it)
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
}

// The registry maps each object name to a factory, and the factory fixes the side.
REGISTER_FORM(Tt_company_gz, [](QWidget *parent) -> QDialog * {
    return new Tt_partner_summary(Tt_partner_summary::Side::Purchases, parent);
})
REGISTER_FORM(Tt_company_xs, [](QWidget *parent) -> QDialog * {
    return new Tt_partner_summary(Tt_partner_summary::Side::Sales, parent);
})
