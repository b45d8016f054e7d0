/*
 * Builds four summary reports on one form class: per cashier and per promoter over sale lines, and
 * per day and per cashier over document headers. By Kind, the constructor picks the dataset, the
 * LineSums grouping and the grid columns. A shared tail then sets the name, title, template and a
 * drill-down that stores the kind's mode in salelsdetailmode before opening the retail line list.
 * tillSums and addTillColumns serve the two till kinds, so the output names one produces must
 * match the columns the other binds.
 */
#include "reports/cashierreports.h"

#include <QLabel>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/linesums.h"
#include "reports/retailreports.h"

namespace {

// The till sums over the document headers.
QList<LineSums::Column> tillSums()
{
    QList<LineSums::Column> sums;
    // Each pair is source column first, output name second; the call below swaps them, so amount
    // is summed into xsje, shown as 金额.
    const QList<QPair<const char *, const char *>> columns = {
        {"amount", "xsje"}, {"zkje", "zkhj"}, {"mlje", "mlhj"}, {"xjje", "xsxj"}, {"ylje", "xsyl"},
        {"czje", "xscz"},   {"ssje", "xsss"}, {"zlje", "xszl"}, {"kdsl", "kdhj"}};
    for (const auto &c : columns)
        sums.append(LineSums::sum(QLatin1String(c.second), QLatin1String(c.first)));
    return sums;
}

void addTillColumns(DataGrid *g, bool discountSum)
{
    // Caption and output name; every name here must be one tillSums produces. kdhj is added after
    // the loop with a whole-number format.
    const QList<QPair<const char *, const char *>> columns = {
        {"金额", "xsje"}, {"现金", "xsxj"}, {"银联", "xsyl"}, {"充值", "xscz"},
        {"抹零优惠", "mlhj"}, {"折扣金额", "zkhj"}, {"实收", "xsss"}, {"找零", "xszl"}};
    for (const auto &c : columns) {
        g->addColumn(QString::fromUtf8(c.first), QLatin1String(c.second), QStringLiteral("0.00"));
        // The discount total gets a footer sum only when discountSum is true: TillCashiers passes
        // true, TillDays false.
        if (discountSum || QLatin1String(c.second) != QLatin1String("zkhj"))
            g->addFooterItem(SummaryKind::Sum, QLatin1String(c.second), QStringLiteral("0.00"));
    }
    g->addColumn(QStringLiteral("客单量"), QStringLiteral("kdhj"), QStringLiteral("0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("kdhj"), QStringLiteral("0"));
}

} // namespace

Tt_cashier_summary::Tt_cashier_summary(Kind kind, QWidget *parent) : Tt_reportbase(parent)
{
    // Each install below gets this range and the kinds condition from RetailReports, so all four
    // kinds count lines of the same kinds over the picked period.
    const QString range = QStringLiteral("(fsrq between :a and :b)");
    const QString kinds = RetailReports::kindsCondition();
    DataGrid *g = grid();
    QString form, title;
    // Captured by value in the drill-down at the end, so each form keeps its own value, 4 to 7.
    int mode = 0;
    switch (kind) {
    case Kind::Cashiers:
        form = QStringLiteral("Tt_sy_detail");
        title = QStringLiteral("收银员汇总");
        mode = 4;
        setDataset(t_dm->detaildetail);
        // Groups detaildetail lines by userid, summing total into cgsl, amount into cgje and ml
        // into xsml.
        LineSums::install(this,
                          LineSums::perPerson(QStringLiteral("userid"),
                                              {LineSums::sum(QStringLiteral("cgsl"), QStringLiteral("total")),
                                               LineSums::sum(QStringLiteral("cgje"), QStringLiteral("amount")),
                                               LineSums::sum(QStringLiteral("xsml"), QStringLiteral("ml"))}),
                          {range, kinds});
        g->addColumn(QStringLiteral("代号"), QStringLiteral("userid"));
        g->addColumn(QStringLiteral("收银员"), QStringLiteral("name"), QString(), 120);
        g->addColumn(QStringLiteral("数量"), QStringLiteral("cgsl"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("金额"), QStringLiteral("cgje"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgsl"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgje"), QStringLiteral("0.00"));
        break;
    case Kind::Promoters:
        form = QStringLiteral("Tt_cx_detail");
        title = QStringLiteral("促销员汇总");
        mode = 5;
        // xsmll is derived per promoter from the summed xsml and cgje, and shown with the 0.00%
        // format.
        setDataset(t_dm->cxydetail);
        // Promoters whose lines cancel out to the cent leave no row.
        LineSums::install(this,
                          LineSums::perPerson(QStringLiteral("cxyid"),
                                              {LineSums::sum(QStringLiteral("cgsl"), QStringLiteral("total")),
                                               LineSums::sum(QStringLiteral("cgje"), QStringLiteral("amount")),
                                               LineSums::sum(QStringLiteral("xsjj"), QStringLiteral("jjtc")),
                                               LineSums::sum(QStringLiteral("xsml"), QStringLiteral("ml")),
                                               LineSums::percent(QStringLiteral("xsmll"), QStringLiteral("xsml"),
                                                                 QStringLiteral("cgje"))},
                                              QStringLiteral("cgje")),
                          {range, kinds});
        g->addColumn(QStringLiteral("代号"), QStringLiteral("userid"));
        g->addColumn(QStringLiteral("促销员"), QStringLiteral("name"), QString(), 120);
        g->addColumn(QStringLiteral("数量"), QStringLiteral("cgsl"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("金额"), QStringLiteral("cgje"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("奖金提成"), QStringLiteral("xsjj"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"));
        g->addColumn(QStringLiteral("毛利率"), QStringLiteral("xsmll"), QStringLiteral("0.00%"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgsl"), QStringLiteral("0.00"));
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("cgje"), QStringLiteral("0.00"));
        break;
    case Kind::TillDays:
        form = QStringLiteral("Tt_sy_rhz");
        title = QStringLiteral("收银日汇总");
        mode = 6;
        setDataset(t_dm->billheader);
        // Document headers grouped per day; fsrq is the group key shown in the first column.
        LineSums::install(this, LineSums::perDay(tillSums(), QString(), QStringLiteral("t_bill_header")),
                          {range, kinds});
        g->addColumn(QStringLiteral("日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 100);
        // Counting fsrq gives the number of days listed.
        g->addFooterItem(SummaryKind::Count, QStringLiteral("fsrq"), QStringLiteral("0"));
        addTillColumns(g, false);
        break;
    case Kind::TillCashiers:
        form = QStringLiteral("Tt_syy_hz");
        title = QStringLiteral("收银员收银汇总");
        mode = 7;
        setDataset(t_dm->billheader);
        // The same header sums as the day summary, grouped by userid instead.
        LineSums::install(this,
                          LineSums::perPerson(QStringLiteral("userid"), tillSums(), QString(),
                                              QStringLiteral("t_bill_header")),
                          {range, kinds});
        g->addColumn(QStringLiteral("代号"), QStringLiteral("userid"));
        g->addColumn(QStringLiteral("收银员"), QStringLiteral("name"), QString(), 100);
        addTillColumns(g, true);
        break;
    }
    setObjectName(form);
    setTitle(title);
    setTemplate(title, title);
    // Only the two till kinds focus the query and carry the tooltip; the drill-down below is
    // installed for all four kinds.
    if (kind == Kind::TillDays || kind == Kind::TillCashiers) {
        setFocusOnQuery(true);
        g->setToolTip(QStringLiteral("双击查看单据明细"));
    }
    setDrillDown(QStringLiteral("零售出库明细"), Rights::Wording::B, [this, mode] {
        // Set inside the handler, so the value is stored at click time, e.g. 6 from 收银日汇总.
        salelsdetailmode = mode;
        FormRegistry::openModal(QStringLiteral("Tt_sale_ls_detail"), this);
    });
}

// Each registration builds the same class with a different Kind; the constructor sets the matching
// objectName.
REGISTER_FORM(Tt_sy_detail, [](QWidget *parent) -> QDialog * {
    return new Tt_cashier_summary(Tt_cashier_summary::Kind::Cashiers, parent);
})
REGISTER_FORM(Tt_cx_detail, [](QWidget *parent) -> QDialog * {
    return new Tt_cashier_summary(Tt_cashier_summary::Kind::Promoters, parent);
})
REGISTER_FORM(Tt_sy_rhz, [](QWidget *parent) -> QDialog * {
    return new Tt_cashier_summary(Tt_cashier_summary::Kind::TillDays, parent);
})
REGISTER_FORM(Tt_syy_hz, [](QWidget *parent) -> QDialog * {
    return new Tt_cashier_summary(Tt_cashier_summary::Kind::TillCashiers, parent);
})
