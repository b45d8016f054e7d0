#include "reports/partnersummaries.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/salereports.h"

namespace {

ReportStatement statementOf(Tt_partner_summary::Side side)
{
    // The lines with only the partner joined (its class narrows the rows),
    // grouped by the partner's key.
    const bool sales = side == Tt_partner_summary::Side::Sales;
    const QString partner = QStringLiteral("select d.companyid as companyid,c.companyinfo as companyinfo,");
    const QString lines = QStringLiteral(" from t_bill_detail d left join t_company_info c on c.companyid=d.companyid");
    return {sales ? partner + QStringLiteral("sum(d.total) as xssl,sum(d.amount) as xsje,sum(%1) as xsml,sum(%2) as xscb")
                                  .arg(SaleReports::netted(QStringLiteral("d.ml")), SaleReports::netted(QStringLiteral("d.cb"))) +
                        lines
                  : partner + QStringLiteral("sum(d.total) as cgsl,sum(d.amount) as cgje") + lines,
            {QStringLiteral("(d.fsrq between :a and :b)"),
             sales ? SaleReports::kindsCondition() : QStringLiteral("d.ywlx in ('购进入库','购进退货')")},
            QStringLiteral(" group by d.companyid")};
}

} // namespace

QString Tt_partner_summary::plainStatement(Side side)
{
    return ComposeStatement(statementOf(side), {}, {});
}

Tt_partner_summary::Tt_partner_summary(Side side, QWidget *parent) : Tt_reportbase(parent), m_side(side)
{
    const bool sales = side == Side::Sales;
    setObjectName(sales ? QStringLiteral("Tt_company_xs") : QStringLiteral("Tt_company_gz"));
    const QString title = sales ? QStringLiteral("客户销售汇总") : QStringLiteral("供应商采购汇总");
    setTitle(title);
    setDataset(t_dm->detaildetail);
    setStatement(statementOf(side));
    setClassTree(CategoryTable::partnerClasses(), QStringLiteral("khmc"));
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
    g->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));

    // The opened form reads the current row's companyid and this form's pickers.
    if (sales) {
        setDrillDown(QStringLiteral("商品跟踪"), Rights::Wording::A, [this] {
            kcfbmode = 4;
            FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
        });
    } else {
        setDrillDown(QStringLiteral("采购进货明细"), Rights::Wording::A, [this] {
            buydetailmode = 3;
            FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
        });
    }
}

void Tt_partner_summary::FormShow()
{
    Tt_reportbase::FormShow();
    // Captions may be edited in place; nothing is written back.
    for (QTreeWidgetItemIterator it(tv1); *it; ++it)
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
}

REGISTER_FORM(Tt_company_gz, [](QWidget *parent) -> QDialog * {
    return new Tt_partner_summary(Tt_partner_summary::Side::Purchases, parent);
})
REGISTER_FORM(Tt_company_xs, [](QWidget *parent) -> QDialog * {
    return new Tt_partner_summary(Tt_partner_summary::Side::Sales, parent);
})
