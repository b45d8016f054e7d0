/*
 * Builds the stock-movement report pairs from one list of MovementReportKind entries. Each kind
 * gets a summary form (Tt_movement_hz) and a detail form (Tt_movement_detail), both built from
 * that kind and registered under the kind's form names by a static object. The summary sums
 * quantity and amount per goods through LineSums into detaildetail. Its drill-down sets the kind's
 * shared mode variable to 2 and opens the detail by name. The detail's FirstQuery reads that mode:
 * 1 lists the pickers' range, and 2 copies the summary's range and lists the goods of
 * detaildetail's current row.
 */
#include "reports/movementreports.h"
#include "reports/goodscolumns.h"
#include "reports/linesums.h"

#include <QLabel>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

namespace {

QString detailColumns(const MovementReportKind &kind)
{
    // Only kinds with documentColumns select companyinfo, bseqid and fsrq. The detail grid adds
    // the matching columns under the same flag.
    return kind.documentColumns
               ? QStringLiteral("select goodsid,goods,spec,unit,company,store,total,price,amount,companyinfo,bseqid,fsrq,"
                                "color,bz from t_detail")
               : QStringLiteral("select goodsid,goods,spec,unit,company,store,total,price,amount,color,bz from t_detail");
}

QString templateOf(const char *file, const char *title)
{
    // A kind without a template file uses its title as the template name.
    return QString::fromUtf8(file ? file : title);
}

} // namespace

const QList<MovementReportKind> &MovementReportKinds()
{
    using R = EmptyKeyRule;
    // The list is a function-local static, built on the first call. This lets
    // MovementRegistrations read it during static initialization. Only the last entry sets the
    // trailing fields.
    static const QList<MovementReportKind> kinds = {
        {"Tt_check_ck_hz", "Tt_check_ck_detail", "盈亏汇总", "盘点明细", "库存盘点明细", &checkckdetailmode,
         "(ywlx='盘点盈亏')", "CHECKCKDETAILCHAXUN", "盘点仓库", "数量", "盘点成本", "盈亏金额", "颜色", true,
         R::NoCondition, R::NoCondition},
        {"Tt_check_rk_hz", "Tt_check_rk_detail", "报溢汇总", "报溢明细", "库存报溢明细", &checkrkdetailmode,
         "(ywlx='库存报溢')", "CHECKRKDETAILCHAXUN", "仓库", "数量", "报溢成本", "报溢金额", "颜色", true,
         R::NoCondition, R::NoCondition},
        {"Tt_store_yd_hz", "Tt_store_yd_detail", "移库调拨汇总", "移库调拨明细", "移库调拨明细", &storeyddetailmode,
         "(ywlx='异动移入' or ywlx='异动移出')", "STOREYDDETAILCHAXUN", "仓库", "数量", "移库成本", "金额", "颜色",
         false, R::NoCondition, R::NoConditionFuzzyKeyZeroExact},
        {"Tt_yd_rk_hz", "Tt_yd_rk_detail", "其它方式入库汇总", "其它方式入库明细", "其它方式入库明细",
         &ydrkdetailmode, "(ywlx='异动入库')", "YDRKDETAILCHAXUN", "仓库", "入库数量", "入库成本", "入库金额",
         "颜色", false, R::NoConditionFuzzyKeyZeroExact, R::NoConditionFuzzyKeyZeroExact},
        {"Tt_yd_ck_hz", "Tt_yd_ck_detail", "其它方式出库汇总", "其它方式出库明细", "其它方式出库明细",
         &ydckdetailmode, "(ywlx='异动出库')", "YDCKDETAILCHAXUN", "出库仓库", "数量", "出库价", "出库金额", "",
         false, R::NoConditionFuzzyKeyZeroExact, R::NoConditionFuzzyKeyZeroExact},
        {"Tt_buy_tj_hz", "Tt_buy_tj_detail", "采购调价汇总", "采购调价明细", "采购调价明细", &buytjdetailmode,
         "(ywlx='购进调价')", "BUYTJDETAILCHAXUN", "存放仓库", "数量", "进价", "金额", "颜色", false,
         R::NoCondition, R::NoCondition, Rights::Wording::B, "购进调价汇总", "购进调价明细", true, "汇总方式:"},
    };
    return kinds;
}

// --- summary -------------------------------------------------------------------

namespace {

// No nonZero column is given, so a goods whose movements cancel out still gets a row, unlike in
// the sales ranking.
LineSums::Summary summaryOf()
{
    return LineSums::perGoods({LineSums::sum(QStringLiteral("sl"), QStringLiteral("total")),
                               LineSums::sum(QStringLiteral("je"), QStringLiteral("amount"))});
}

} // namespace

Tt_movement_hz::Tt_movement_hz(const MovementReportKind &kind, QWidget *parent) : Tt_reportbase(parent), m_kind(kind)
{
    // The object name is the kind's summaryForm, the same name the detail passes to copyRangeFrom
    // in mode 2.
    setObjectName(QLatin1String(kind.summaryForm));
    const QString title = QString::fromUtf8(kind.summaryTitle);
    setTitle(title);
    setDataset(t_dm->detaildetail);
    // The kind's ywlx condition comes after the range, so only that kind's movements are summed.
    LineSums::install(this, summaryOf(), {QStringLiteral("(fsrq between :a and :b)"), QString::fromUtf8(kind.kinds)});
    setTemplate(title, templateOf(kind.summaryTemplate, kind.summaryTitle));

    DataGrid *g = grid();
    addGoodsColumns(g);
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    g->addColumn(QStringLiteral("数量"), QStringLiteral("sl"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("金额"), QStringLiteral("je"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("sl"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("je"), QStringLiteral("0.00"));

    // The detail reads this form's pickers and the current row of detaildetail.
    setDrillDown(QString::fromUtf8(kind.detailRight), kind.wording, [this] {
        *m_kind.detailMode = 2;
        // The mode is set before opening because the detail's FirstQuery reads it. detailMode
        // points at the kind's shared mode variable.
        FormRegistry::openModal(QLatin1String(m_kind.detailForm), this);
    });
}

// --- detail --------------------------------------------------------------------

Tt_movement_detail::Tt_movement_detail(const MovementReportKind &kind, QWidget *parent)
    : Tt_reportbase(parent), m_kind(kind)
{
    setObjectName(QLatin1String(kind.detailForm));
    const QString title = QString::fromUtf8(kind.detailTitle);
    setTitle(title);
    setDataset(t_dm->detail);
    setRowsByKeys(true);
    setStatement({detailColumns(kind),
                  {QStringLiteral("(fsrq between :a and :b)"), QString::fromUtf8(kind.kinds)},
                  QString()});
    setSearch(goodsSearchFields(), kind.queryRule, QLatin1String(kind.configKey));
    setWriteFirstSearchField(kind.writeFirstField);
    setClassTree(CategoryTable::goodsClasses(), QStringLiteral("class"));
    // A separate tree rule is set only when it differs from the search rule.
    if (kind.treeRule != kind.queryRule)
        setTreeEmptyKeyRule(kind.treeRule);
    setTemplate(title, templateOf(kind.detailTemplate, kind.detailTitle));
    // For kinds that give a searchCaption, the 查询方式: label is found among pnl5's labels by its
    // text and renamed.
    if (kind.searchCaption) {
        for (QLabel *label : pnl5->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("查询方式:"))
                label->setText(QString::fromUtf8(kind.searchCaption));
        }
    }

    DataGrid *g = grid();
    addGoodsColumns(g);
    g->addColumn(QString::fromUtf8(kind.storeCaption), QStringLiteral("store"));
    g->addColumn(QString::fromUtf8(kind.quantityCaption), QStringLiteral("total"), QStringLiteral("0.00"));
    g->addColumn(QString::fromUtf8(kind.costCaption), QStringLiteral("price"), QStringLiteral("0.00"));
    g->addColumn(QString::fromUtf8(kind.amountCaption), QStringLiteral("amount"), QStringLiteral("0.00"));
    if (kind.documentColumns) {
        g->addColumn(QStringLiteral("供应商"), QStringLiteral("companyinfo"), QString(), 120);
        g->addColumn(QStringLiteral("流水号"), QStringLiteral("bseqid"));
        g->addColumn(QStringLiteral("生效日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 90);
    }
    // The kind of 其它方式出库 has an empty colour caption, so its colour column has no header.
    g->addColumn(QString::fromUtf8(kind.colourCaption), QStringLiteral("color"), QString(), 50);
    addRemarkColumn(g);
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
}

void Tt_movement_detail::FirstQuery()
{
    // FormShow has set both pickers to today.
    switch (*m_kind.detailMode) {
    case 1:
        runQuery(ComposeStatement(statement(), {}, {}));
        break;
    case 2: {
        copyRangeFrom(QLatin1String(m_kind.summaryForm));
        const Dataset *summary = t_dm->detaildetail;
        // Without an active summary that has rows, 0 is bound as the goods.
        const qint64 goods = summary->isActive() && summary->recordCount() > 0
                                 ? summary->asInteger(QStringLiteral("goodsid"))
                                 : 0;
        ReportStatement s = statement();
        // The constructor's statement keeps its range and kind conditions, and goodsid=:c is
        // appended to them.
        s.conditions << QStringLiteral("goodsid=:c");
        runQuery(ComposeStatement(s, {}, {}), {{QStringLiteral(":c"), goods}});
        break;
    }
    default:
        // An unknown opener lists nothing, not the shared query's last rows.
        dataset()->close();
        break;
    }
}

// Each kind's two forms register under their own names.
namespace {

struct MovementRegistrations
{
    MovementRegistrations()
    {
        for (const MovementReportKind &kind : MovementReportKinds()) {
            // k points into the static list, which lives until the program ends, so the factories
            // can keep the pointer.
            const MovementReportKind *k = &kind;
            FormRegistry::add(QLatin1String(kind.summaryForm),
                              [k](QWidget *parent) -> QDialog * { return new Tt_movement_hz(*k, parent); });
            FormRegistry::add(QLatin1String(kind.detailForm),
                              [k](QWidget *parent) -> QDialog * { return new Tt_movement_detail(*k, parent); });
        }
    }
};
// Constructed during static initialization, which registers both forms of every kind before any is
// opened by name.
const MovementRegistrations movementRegistrations;

} // namespace
