/*
 * Three report dialogs on Tt_reportbase, each over a shared dataset in t_dm: a per-member sales
 * summary (memberhz), the sales lines (memberdetail) and the member activity log (membergzdetail).
 * Each constructor sets the dataset, a base statement that uses :a and :b for the date range, the
 * grid columns, the footers and a print template. FirstQuery chooses the opening query by the mode
 * copied from a global at construction, often filtering by the current row of another form's
 * dataset. The summary's drill-down opens the lines with mode 2 and the log's double-click opens
 * them with mode 6, so the lines form reads the row that is current in memberhz or membergzdetail
 * at that moment.
 */
#include "promotions/f_member_xs.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

REGISTER_FORM(Tt_member_xs_hz, [](QWidget *parent) -> QDialog * { return new Tt_member_xs_hz(parent); })
REGISTER_FORM(Tt_member_xs_detail, [](QWidget *parent) -> QDialog * { return new Tt_member_xs_detail(parent); })
REGISTER_FORM(Tt_member_gz, [](QWidget *parent) -> QDialog * { return new Tt_member_gz(parent); })

namespace {

// Totals each member's sales. xsmll is the margin as a percentage of the amount: ml 30 on amount
// 200 gives 15.
const char *const SummarySelect =
    "select card,member,memberid,sum(total) as xssl,sum(amount) as xsje,sum(ml) as xsml,"
    "(sum(ml)/sum(amount)*100) as xsmll,sum(cb) as xscb,sum(jjtc) as xsjj from t_member_hz";
// Appended after the where conditions. The having clause drops members whose net amount is zero,
// for example when sales and returns cancel out.
const char *const SummaryTail = " group by memberid,card,member having sum(amount)<>0";

// Returns the field as text only when the dataset is open, has rows and is not past its end, and
// an empty string otherwise. It is also used for non-card fields such as zpmc and cznr.
QString currentCard(Dataset *ds, const QString &field)
{
    return ds->isActive() && !ds->isEmpty() && !ds->eof() ? ds->asString(field) : QString();
}

// Same rule as currentCard, with 0 when there is no current row, so the query then runs with 0 as
// its key.
qint64 currentKey(Dataset *ds, const QString &field)
{
    return ds->isActive() && !ds->isEmpty() && !ds->eof() ? ds->asInteger(field) : 0;
}

} // namespace

// --- summary ------------------------------------------------------------------------------

Tt_member_xs_hz::Tt_member_xs_hz(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_member_xs_hz"));
    setWindowTitle(QStringLiteral("会员消费汇总"));
    m_mode = memberxshzmode;
    setTitle(QStringLiteral("会员消费汇总"));
    setDataset(t_dm->memberhz);
    // The date range condition sits between the aggregate select and the group-by tail.
    setStatement({QLatin1String(SummarySelect), {QStringLiteral("(fsrq between :a and :b)")}, QLatin1String(SummaryTail)});
    setFocusOnQuery(true);
    cxgrd1->addColumn(QStringLiteral("卡号"), QStringLiteral("card"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("memberid"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("会员"), QStringLiteral("member"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("xssl"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("xsje"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利率"), QStringLiteral("xsmll"), QStringLiteral("0.00%"));
    cxgrd1->addColumn(QStringLiteral("成本"), QStringLiteral("xscb"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("奖金提成"), QStringLiteral("xsjj"), QStringLiteral("0.00"));
    // The footer counts rows and sums the money columns. The margin rate has no footer, since
    // summing percentages would mean nothing.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("card"), QStringLiteral("记录:0"));
    for (const char *field : {"xssl", "xsje", "xsml", "xscb", "xsjj"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QString::fromLatin1(field), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("会员消费汇总"), QStringLiteral("会员消费汇总"));
    // Rights are checked with wording B. Mode 2 makes the lines form filter on the memberid of the
    // current summary row.
    setDrillDown(QStringLiteral("会员消费明细"), Rights::Wording::B, [this] {
        memberxsdetailmode = 2;
        FormRegistry::openModal(QStringLiteral("Tt_member_xs_detail"), this);
    });
}

void Tt_member_xs_hz::FirstQuery()
{
    // Mode 2 shows only the card that is current in the member list, within the date range. Every
    // other mode runs the ordinary search.
    if (m_mode == 2)
        runQuery(QLatin1String(SummarySelect) + QStringLiteral(" where card=:c and (fsrq between :a and :b)")
                     + QLatin1String(SummaryTail),
                 {{QStringLiteral("c"), currentCard(t_dm->member, QStringLiteral("card"))}});
    else
        btn8Click();
}

// --- lines --------------------------------------------------------------------------------

Tt_member_xs_detail::Tt_member_xs_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_member_xs_detail"));
    setWindowTitle(QStringLiteral("会员消费明细"));
    m_mode = memberxsdetailmode;
    setTitle(QStringLiteral("会员消费明细"));
    setDataset(t_dm->memberdetail);
    setRowsByKeys(true);
    // By default the lines are limited to the date range and to retail sales and returns.
    setStatement({QStringLiteral("select * from t_member_detail"),
                  {QStringLiteral("(fsrq between :a and :b)"), QStringLiteral("(ywlx='零售出库' or ywlx='零售退回')")},
                  QString()});
    setSearch({{QStringLiteral("按[卡号]"), QStringLiteral("card")},
               {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[会员]"), QStringLiteral("member")},
               {QStringLiteral("按[手机号码]"), QStringLiteral("sj")}},
              EmptyKeyRule::NoCondition, QStringLiteral("MEMBERXSDETAILCHAXUN"));
    setClassTree(CategoryTable::goodsClasses(), QStringLiteral("class"));
    cxgrd1->addColumn(QStringLiteral("会员"), QStringLiteral("member"), QString(), 80);
    GridColumn code{QStringLiteral("代号"), QStringLiteral("goodsid")};
    // Equal goods codes in neighbouring rows are merged into one cell.
    code.mergeEqual = true;
    cxgrd1->addColumn(code);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 120);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("单价"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利"), QStringLiteral("ml"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利率"), QStringLiteral("mll"), QStringLiteral("0.00%"));
    cxgrd1->addColumn(QStringLiteral("奖金提成"), QStringLiteral("jjtc"));
    cxgrd1->addColumn(QStringLiteral("生效日期"), QStringLiteral("fsrq"), QString(), 130);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    GridColumn remark{QStringLiteral("备注"), QStringLiteral("bz")};
    remark.memo = true;
    remark.width = 120;
    cxgrd1->addColumn(remark);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    for (const char *field : {"total", "amount", "ml"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QString::fromLatin1(field), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("会员消费明细"), QStringLiteral("会员消费明细"));
}

void Tt_member_xs_detail::FirstQuery()
{
    switch (m_mode) {
    // Opened from the summary: the date range plus the memberid of the current summary row.
    case 2:
        runQuery(QStringLiteral("select * from t_member_detail where (fsrq between :a and :b) and memberid=:c"),
                 {{QStringLiteral("c"), currentKey(t_dm->memberhz, QStringLiteral("memberid"))}});
        break;
    case 3:
        // Opened for one member: all of their lines, with no date limit.
        runQuery(QStringLiteral("select * from t_member_detail where memberid=:c"),
                 {{QStringLiteral("c"), currentKey(t_dm->member, QStringLiteral("memberid"))}});
        break;
    case 6:
        // Opened from the activity log: the log's date range is copied in first, but the query
        // filters only by the bseqid of the current log row.
        copyRangeFrom(QStringLiteral("Tt_member_gz"));
        runQuery(QStringLiteral("select * from t_member_detail where bseqid=:c"),
                 {{QStringLiteral("c"), currentKey(t_dm->membergzdetail, QStringLiteral("bseqid"))}});
        break;
    default:
        // Unlike the base statement, this opening query has no ywlx condition, so it lists every
        // kind of line in the range.
        runQuery(QStringLiteral("select * from t_member_detail where (fsrq between :a and :b)"));
    }
}

// --- activity log -------------------------------------------------------------------------

Tt_member_gz::Tt_member_gz(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_member_gz"));
    setWindowTitle(QStringLiteral("会员跟踪"));
    m_mode = membergzmode;
    setTitle(QStringLiteral("会员跟踪"));
    setDataset(t_dm->membergzdetail);
    setStatement({QStringLiteral("select * from t_member_gz_detail"), {QStringLiteral("(fsrq between :a and :b)")},
                  QString()});
    setSearch({{QStringLiteral("按[卡号]"), QStringLiteral("card")},
               {QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[会员]"), QStringLiteral("member")},
               {QStringLiteral("按[手机号码]"), QStringLiteral("sj")},
               {QStringLiteral("按[身份证]"), QStringLiteral("sfz")},
               {QStringLiteral("按[电话]"), QStringLiteral("dh")}},
              EmptyKeyRule::NoCondition, QStringLiteral("MEMBERGZCHAXUN"));
    setHelpBox(QStringLiteral("RzGroupBox15"));

    auto *kinds = named(new QFrame, QStringLiteral("pnl6"));
    auto *row = new QHBoxLayout(kinds);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("业务类型:")));
    auto box = [row](const QString &caption, const char *name) {
        auto *c = named(new QCheckBox(caption), QString::fromLatin1(name));
        row->addWidget(c);
        return c;
    };
    cxchckbx1 = box(QStringLiteral("会员赠品"), "cxchckbx1");
    cxchckbx2 = box(QStringLiteral("会员充值"), "cxchckbx2");
    cxchckbx3 = box(QStringLiteral("积分转换"), "cxchckbx3");
    cxchckbx4 = box(QStringLiteral("积分调整"), "cxchckbx4");
    cxchckbx5 = box(QStringLiteral("现金奖励"), "cxchckbx5");
    cxchckbx6 = box(QStringLiteral("会员过户"), "cxchckbx6");
    row->addStretch(1);
    insertPanel(kinds);

    cxgrd1->addColumn(QStringLiteral("发生日期"), QStringLiteral("fsrq"), QString(), 130);
    GridColumn card{QStringLiteral("卡号"), QStringLiteral("card")};
    card.mergeEqual = true;
    card.width = 90;
    cxgrd1->addColumn(card);
    cxgrd1->addColumn(QStringLiteral("会员"), QStringLiteral("member"), QString(), 80);
    cxgrd1->addColumn(QStringLiteral("操作内容"), QStringLiteral("cznr"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("积分"), QStringLiteral("xfjf"));
    cxgrd1->addColumn(QStringLiteral("电子钱包"), QStringLiteral("xfqb"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("经办人"), QStringLiteral("name"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("礼品"), QStringLiteral("dhzp"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("兑换数量"), QStringLiteral("total"));
    cxgrd1->addColumn(QStringLiteral("新卡"), QStringLiteral("xcard"), QString(), 90);
    GridColumn remark{QStringLiteral("备注"), QStringLiteral("bz")};
    remark.memo = true;
    remark.width = 120;
    cxgrd1->addColumn(remark);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("member"), QStringLiteral("记录:0"));
    for (const char *field : {"amount", "xfjf", "xfqb"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QString::fromLatin1(field), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("会员跟踪"), QStringLiteral("会员跟踪"));
    connect(cxgrd1, &DataGrid::doubleClicked, this, &Tt_member_gz::gridDblClick);
}

// Maps each checkbox to the cznr value it selects. Several captions differ from the stored values,
// for example 会员赠品 selects 积分兑换礼品.
QString Tt_member_gz::kindClause() const
{
    const QList<QPair<QCheckBox *, const char *>> kinds{
        {cxchckbx1, "积分兑换礼品"}, {cxchckbx2, "会员充值"},     {cxchckbx3, "会员积分转换"},
        {cxchckbx4, "会员积分调整"}, {cxchckbx5, "会员现金奖励"}, {cxchckbx6, "会员过户"}};
    QStringList parts;
    for (const auto &k : kinds)
        if (k.first->isChecked())
            parts << QStringLiteral("cznr='%1'").arg(QString::fromUtf8(k.second));
    // For example, with boxes 2 and 6 checked the result is "cznr='会员充值' or cznr='会员过户'". It is
    // empty when no box is checked.
    return parts.join(QStringLiteral(" or "));
}

void Tt_member_gz::btn8Click()
{
    // The statement is rebuilt on each search, so checkbox changes take effect without reopening
    // the form.
    QStringList conditions{QStringLiteral("(fsrq between :a and :b)")};
    const QString kinds = kindClause();
    if (!kinds.isEmpty())
        conditions << QLatin1Char('(') + kinds + QLatin1Char(')');
    setStatement({QStringLiteral("select * from t_member_gz_detail"), conditions, QString()});
    runSearch();
}

void Tt_member_gz::FirstQuery()
{
    switch (m_mode) {
    case 1:
        // Mode 1 lists one member's whole history, with no date limit.
        runQuery(QStringLiteral("select * from t_member_gz_detail where memberid=:c"),
                 {{QStringLiteral("c"), currentKey(t_dm->member, QStringLiteral("memberid"))}});
        break;
    case 2:
    case 3:
    case 4:
        // Modes 2 to 4 use only the date range. The kind checkboxes apply only later, through
        // btn8Click.
        runQuery(QStringLiteral("select * from t_member_gz_detail where fsrq between :a and :b"));
        break;
    case 5:
        // Mode 5 lists the gift exchanges for the gift named on the current zpdetail row.
        runQuery(QStringLiteral("select * from t_member_gz_detail where dhzp=:c and cznr=:d"),
                 {{QStringLiteral("c"), currentCard(t_dm->zpdetail, QStringLiteral("zpmc"))},
                  {QStringLiteral("d"), QStringLiteral("积分兑换礼品")}});
        break;
    default:
        // Any other mode opens with no query run.
        break;
    }
}

void Tt_member_gz::gridDblClick()
{
    Dataset *ds = dataset();
    const QString kind = currentCard(ds, QStringLiteral("cznr"));
    // Only retail sale and return rows have lines to show. Other rows ignore the double-click.
    if (kind != QStringLiteral("零售出库") && kind != QStringLiteral("零售退回"))
        return;
    if (!Rights::require(QStringLiteral("会员消费明细"), Rights::Wording::B, this))
        return;
    // Mode 6 makes the lines form show this row's bill through its bseqid.
    memberxsdetailmode = 6;
    FormRegistry::openModal(QStringLiteral("Tt_member_xs_detail"), this);
}
