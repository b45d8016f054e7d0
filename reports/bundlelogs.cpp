/*
 * Serves both the bundling log and the splitting log from one form class. The Kind given to the
 * constructor picks the dataset, statement, captions, control names and grid columns. FirstQuery
 * lists the posting-time range alone. btn30Click opens goods tracking after setting a mode that
 * differs between the two logs. The two registrations at the end build this class under the two
 * form names that setObjectName also assigns.
 */
#include "reports/bundlelogs.h"
#include "reports/goodscolumns.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"

Tt_bundle_log::Tt_bundle_log(Kind kind, QWidget *parent) : Tt_reportbase(parent), m_kind(kind)
{
    const bool bundling = kind == Kind::Bundling;
    setObjectName(bundling ? QStringLiteral("Tt_cfkb_hz") : QStringLiteral("Tt_kbcf_hz"));
    setTitle(bundling ? QStringLiteral("捆绑商品") : QStringLiteral("拆分商品"));
    setDataset(bundling ? t_dm->goodskbdetaildetail : t_dm->goodscfdetail);
    // The same name is quoted in the select and bound to the quantity grid column, so the two must
    // stay equal.
    const QString quantity = bundling ? QStringLiteral("t_goods_kb_detail.total") : QStringLiteral("t_goods_cf.total");
    // For splitting this gives select
    // goodsid,goods,"t_goods_cf.total",store,name,czrq,price,amount,bz,bseqid from
    // t_goods_cf_detail; bundling also selects "t_stock.total" just before bz.
    setStatement({QStringLiteral("select goodsid,goods,\"%1\",store,name,czrq,price,amount,%2bz,bseqid from %3")
                      .arg(quantity, bundling ? QStringLiteral("\"t_stock.total\",") : QString(),
                           bundling ? QStringLiteral("t_goods_kb_detail_detail") : QStringLiteral("t_goods_cf_detail")),
                  {QStringLiteral("(czrq between :a and :b)")},
                  QString()});
    setSearch(goodsSearchFields(), EmptyKeyRule::NoCondition,
              bundling ? QStringLiteral("KBHZCHAXUN") : QStringLiteral("CFJLCHAXUN"));
    setSearchSection(QStringLiteral("GOODSCX"));
    setNoFieldWithoutConfig(true);
    const QString log = bundling ? QStringLiteral("捆绑记录") : QStringLiteral("拆分记录");
    setTemplate(log, log, PrintMenu::Items::PrintAndDesign);

    // This form's own control names.
    cbb1->setObjectName(QStringLiteral("cbb5"));
    cbb2->setObjectName(QStringLiteral("cbb1"));
    btn8->setObjectName(QStringLiteral("btn1"));
    btn12->setObjectName(QStringLiteral("btn4"));
    btn9->setObjectName(QStringLiteral("btn5"));
    // The splitting log renames its two date pickers; the bundling log keeps the base names for
    // them.
    if (!bundling) {
        dtp1->setObjectName(QStringLiteral("dtp3"));
        dtp2->setObjectName(QStringLiteral("dtp4"));
    }

    DataGrid *g = grid();
    GridColumn code{QStringLiteral("代号"), QStringLiteral("goodsid")};
    code.mergeEqual = true;
    g->addColumn(code);
    g->addColumn(bundling ? QStringLiteral("被捆绑成的商品名称") : QStringLiteral("被拆分商品名称"),
                 QStringLiteral("goods"), QString(), 140);
    g->addColumn(bundling ? QStringLiteral("捆绑数量") : QStringLiteral("拆分数量"), quantity, QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("仓库"), QStringLiteral("store"));
    g->addColumn(QStringLiteral("经办人"), QStringLiteral("name"));
    g->addColumn(bundling ? QStringLiteral("捆绑时间") : QStringLiteral("拆分时间"), QStringLiteral("czrq"),
                 QStringLiteral("yyyy-mm-dd hh:mm:ss"), 140);
    g->addColumn(bundling ? QStringLiteral("捆绑成本") : QStringLiteral("拆分成本"), QStringLiteral("price"),
                 QStringLiteral("0.00"));
    g->addColumn(bundling ? QStringLiteral("捆绑金额") : QStringLiteral("拆分金额"), QStringLiteral("amount"),
                 QStringLiteral("0.00"));
    // The stock column and its footer sum exist only in the bundling log, whose statement alone
    // selects t_stock.total.
    if (bundling)
        g->addColumn(QStringLiteral("库存"), QStringLiteral("t_stock.total"), QStringLiteral("0.00"));
    addRemarkColumn(g, QStringLiteral("摘要"));
    if (bundling)
        g->addFooterItem(SummaryKind::Sum, QStringLiteral("t_stock.total"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    g->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));

    // The panel at the right with "商品跟踪  ".
    btn30 = namedButton(QStringLiteral("商品跟踪  "), QStringLiteral("btn30"));
    // The button is placed only when pnl2 has a horizontal box layout; otherwise it is left
    // unplaced but still connected.
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnl2->layout()))
        bottom->insertWidget(0, btn30);
    connect(btn30, &QPushButton::clicked, this, &Tt_bundle_log::btn30Click);

    if (bundling) {
        // The components the bundling took out, read from the current row.
        setDrillDown(QStringLiteral("单据明细"), Rights::Wording::A, [this] {
            // Set before opening, so Tt_bill_detail::FirstQuery takes its mode 4 branch: the
            // negative lines of the current goodskbdetaildetail row's document.
            billdetailmode = 4;
            FormRegistry::openModal(QStringLiteral("Tt_bill_detail"), this);
        });
    }
}

void Tt_bundle_log::FirstQuery()
{
    // No extra conditions or parameters are given, so the first list follows the statement's own
    // range whatever search field or key is set.
    runQuery(ComposeStatement(statement(), {}, {}));
}

void Tt_bundle_log::btn30Click()
{
    // Without the right, nothing opens and kcfbmode keeps its previous value.
    if (!Rights::require(QStringLiteral("商品跟踪"), Rights::Wording::A, this))
        return;
    // 8 when called from bundling, 9 from splitting, set before the modal form opens.
    kcfbmode = m_kind == Kind::Bundling ? 8 : 9;
    FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
}

REGISTER_FORM(Tt_cfkb_hz, [](QWidget *parent) -> QDialog * {
    return new Tt_bundle_log(Tt_bundle_log::Kind::Bundling, parent);
})
REGISTER_FORM(Tt_kbcf_hz, [](QWidget *parent) -> QDialog * {
    return new Tt_bundle_log(Tt_bundle_log::Kind::Splitting, parent);
})
