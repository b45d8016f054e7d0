/*
 * Builds the purchase-sale-stock summary over t_jxc_detail, with no date range. The goods class
 * tree and the goods search narrow the rows. Current stock and stock value are highlighted, and
 * each movement kind follows with its quantity, amount and margin figures. The footers count rows
 * and sum every figure except the rates. Two buttons added to the bottom panel pass the grid to
 * ShowMarginRate with the retail or the wholesale fields. The drill-down sets kcfbmode to 3 and
 * opens goods tracking modally.
 */
#include "reports/f_jxc.h"
#include "reports/goodscolumns.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "reports/marginmessage.h"

namespace {

// The company field is selected as the double-quoted name t_goods_info.company. addGoodsColumns is
// given that same name below so the grid column binds to it.
const char *const Select = "select goodsid,goods,spec,unit,\"t_goods_info.company\",color,total,amount,totalqc,totalcg,"
                           "totaltj,totalls,totalxs,totalby,totalyd,totalyk,totalkb,totalcf,amountqc,amountcg,"
                           "amounttj,amountls,amountxs,amountby,amountyk,amountyd,amountkb,amountcf,lsml,lsmll,ml,mll "
                           "from t_jxc_detail";

} // namespace

Tt_jxc::Tt_jxc(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("进销存汇总"));
    setDataset(t_dm->jxcdetail);
    setStatement({QLatin1String(Select), {}, QString()});
    // The search parameter binds as :a. The empty-key rule here differs from the class tree's rule
    // set just below.
    setSearch(goodsSearchFields(), EmptyKeyRule::ZeroIntoBox, QStringLiteral("JXCCHAXUN"), QStringLiteral(":a"));
    setClassTree(CategoryTable::goodsClasses(), QStringLiteral("class"));
    setTreeEmptyKeyRule(EmptyKeyRule::NoConditionFuzzyKeyZeroExact);
    setTemplate(QStringLiteral("进销存汇总"), QStringLiteral("进销存汇总"));
    setDatePanel(false);  // no date range

    DataGrid *g = grid();
    addGoodsColumns(g, 120, QStringLiteral("t_goods_info.company"));
    const QColor skyBlue(QStringLiteral("#A6CAF0"));
    // Both stock columns get the same light-blue background and blue text, which sets them apart
    // from the movement figures.
    for (const auto &stock : {qMakePair(QStringLiteral("当前库存"), QStringLiteral("total")),
                              qMakePair(QStringLiteral("库存金额"), QStringLiteral("amount"))}) {
        GridColumn c{stock.first, stock.second, QStringLiteral("0.00")};
        c.background = skyBlue;
        c.foreground = Qt::blue;
        g->addColumn(c);
    }
    // One list drives both the columns and the footers. A figure added here gets a column and,
    // unless it is a rate, a footer sum.
    const QList<QPair<const char *, const char *>> figures = {
        {"期初库存", "totalqc"},  {"采购数量", "totalcg"},  {"调价数量", "totaltj"},  {"零售数量", "totalls"},
        {"销售数量", "totalxs"},  {"报溢数量", "totalby"},  {"异动数量", "totalyd"},  {"盈亏数量", "totalyk"},
        {"捆绑数量", "totalkb"},  {"拆分数量", "totalcf"},  {"期初金额", "amountqc"}, {"采购金额", "amountcg"},
        {"调价金额", "amounttj"}, {"零售金额", "amountls"}, {"零售毛利", "lsml"},     {"零售毛利率", "lsmll"},
        {"销售金额", "amountxs"}, {"销售毛利", "ml"},       {"销售毛利率", "mll"},    {"报溢金额", "amountby"},
        {"盈亏金额", "amountyk"}, {"异动金额", "amountyd"}, {"捆绑金额", "amountkb"}, {"拆分金额", "amountcf"}};
    for (const auto &f : figures) {
        const QString field = QLatin1String(f.second);
        // Only lsmll and mll end in "mll", so they get a percent format. lsml and ml do not match
        // and stay plain numbers.
        const bool rate = field.endsWith(QLatin1String("mll"));
        g->addColumn(QString::fromUtf8(f.first), field, rate ? QStringLiteral("0.00%") : QStringLiteral("0.00"));
    }
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    for (const auto &f : figures) {
        const QString field = QLatin1String(f.second);
        // The rates get no footer sum because adding up percentages gives no total rate. The two
        // buttons work out the overall rates instead.
        if (!field.endsWith(QLatin1String("mll")))
            g->addFooterItem(SummaryKind::Sum, field, QStringLiteral("0.00"));
    }

    btn3 = namedButton(QStringLiteral("零售毛利率"), QStringLiteral("btn3"));
    btn2 = namedButton(QStringLiteral("销售毛利率"), QStringLiteral("btn2"));
    // If pnl2's layout is not a horizontal box, the buttons are still created and connected but
    // are never shown.
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnl2->layout())) {
        // Positions 0 and 1 put the retail button first and the wholesale button after it, at the
        // left of the bottom panel.
        bottom->insertWidget(0, btn3);
        bottom->insertWidget(1, btn2);
    }
    connect(btn3, &QPushButton::clicked, this, &Tt_jxc::btn3Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_jxc::btn2Click);

    // Goods tracking reads the current row of jxcdetail.
    setDrillDown(QStringLiteral("商品跟踪"), Rights::Wording::A, [this] {
        // Mode 3 makes goods tracking list every line of the row's goods, whatever the date.
        kcfbmode = 3;
        FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
    });
}

void Tt_jxc::FirstQuery()
{
    runQuery(QLatin1String(Select));
}

void Tt_jxc::btn3Click()
{
    // The fields go in the order margin, then amount. The three captions follow the same order:
    // total margin, total amount, then rate.
    ShowMarginRate(this, grid(), QStringLiteral("lsml"), QStringLiteral("amountls"),
                   {QStringLiteral("当前零售总毛利统计："), QStringLiteral("当前零售总金额统计："),
                    QStringLiteral("当前零售总毛利率统计：")});
}

void Tt_jxc::btn2Click()
{
    ShowMarginRate(this, grid(), QStringLiteral("ml"), QStringLiteral("amountxs"),
                   {QStringLiteral("当前销售总毛利统计："), QStringLiteral("当前销售总金额统计："),
                    QStringLiteral("当前销售总毛利率统计：")});
}

REGISTER_FORM(Tt_jxc, [](QWidget *parent) -> QDialog * { return new Tt_jxc(parent); })
