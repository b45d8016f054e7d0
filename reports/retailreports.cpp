/*
 * Builds the retail ranking per goods, the daily summary and the line list, all over retail sale
 * and return lines in a date range. The two summaries sum into t_dm->detaildetail. Their
 * drill-downs go through openLines, which stores a mode in salelsdetailmode and opens the line
 * list modally. The line list's FirstQuery reads that mode and the opener's current row to choose
 * its first query. A button on the line list sums the shown rows' amount and margin into a
 * message.
 */
#include "reports/retailreports.h"
#include "reports/goodscolumns.h"
#include "reports/linesums.h"

#include <QPushButton>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

namespace RetailReports {

QString kindsCondition()
{
    return QStringLiteral("ywlx in ('零售出库','零售退回')");
}

// Both sums are rounded to cents before any comparison. Adding 0.0 turns a -0.0 into +0.0, so the
// text never shows "-0.00". With zero rows the result is empty and no message appears.
QString CombinedMarginMessage(int rows, double amount, double margin, const QDate &start, const QDate &end)
{
    if (rows <= 0)
        return QString();
    const double s = RoundTo2(amount) + 0.0;
    const double m = RoundTo2(margin) + 0.0;
    const QString word = QStringLiteral("当前毛利率统计：");
    // An amount that rounds to zero takes this branch, which avoids dividing by zero. A zero
    // margin gives "0.00%", any other margin "100%", and neither message carries dates.
    if (s == 0.0)
        return word + (m == 0.0 ? QStringLiteral("0.00%") : QStringLiteral("100%"));
    if (m == 0.0)
        return word + QStringLiteral("0.00%");
    // The trailing % is a literal sign after the rate. For example, an amount of 1000.004 and a
    // margin of 125.5 become s 1000.00 and m 125.50, and the rate reads 12.55%.
    return QStringLiteral("从%1至%2:\n\n零售总金额:%3\n\n零售总毛利:%4\n\n%5%6%")
        .arg(start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")),
             QString::number(s, 'f', 2), QString::number(m, 'f', 2), word, QString::number(m / s * 100, 'f', 2));
}

void openLines(int mode, QWidget *parent)
{
    // The mode is stored before the form opens because Tt_sale_ls_detail::FirstQuery reads it on
    // its first list.
    salelsdetailmode = mode;
    FormRegistry::openModal(QStringLiteral("Tt_sale_ls_detail"), parent);
}

} // namespace RetailReports

using namespace RetailReports;

// --- ranking ---------------------------------------------------------------------

Tt_sale_ls_hz::Tt_sale_ls_hz(QWidget *parent) : Tt_reportbase(parent)
{
    // Unlike the wholesale summaries, no column here goes through netted; retail returns are
    // summed as they are stored.
    setTitle(QStringLiteral("零售出库排行"));
    setDataset(t_dm->detaildetail);
    // Goods whose sales and returns cancel out to the cent leave no row.
    LineSums::install(this,
                      LineSums::perGoods({LineSums::sum(QStringLiteral("sl"), QStringLiteral("total")),
                                          LineSums::sum(QStringLiteral("je"), QStringLiteral("amount")),
                                          LineSums::sum(QStringLiteral("mlhj"), QStringLiteral("ml")),
                                          LineSums::percent(QStringLiteral("mllhj"), QStringLiteral("mlhj"), QStringLiteral("je")),
                                          LineSums::sum(QStringLiteral("xsjj"), QStringLiteral("jjtc")),
                                          LineSums::least(QStringLiteral("zdjj"), QStringLiteral("price")),
                                          LineSums::greatest(QStringLiteral("zgjj"), QStringLiteral("price"))},
                                         QStringLiteral("je")),
                      {QStringLiteral("(fsrq between :a and :b)"), kindsCondition()});
    setTemplate(QStringLiteral("零售出库排行"), QStringLiteral("零售出库排行"));

    DataGrid *g = grid();
    addGoodsColumns(g, 140);
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    g->addColumn(QStringLiteral("数量"), QStringLiteral("sl"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("金额"), QStringLiteral("je"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("毛利"), QStringLiteral("mlhj"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("毛利率"), QStringLiteral("mllhj"), QStringLiteral("0.00%"));
    g->addColumn(QStringLiteral("奖金提成"), QStringLiteral("xsjj"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("最低售价"), QStringLiteral("zdjj"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("最高售价"), QStringLiteral("zgjj"), QStringLiteral("0.00"));
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    for (const char *f : {"sl", "je", "mlhj", "xsjj"})
        g->addFooterItem(SummaryKind::Sum, QLatin1String(f), QStringLiteral("0.00"));

    // Mode 2 makes the line list copy this form's range and filter by the goodsid of the current
    // detaildetail row.
    setDrillDown(QStringLiteral("零售出库明细"), Rights::Wording::A, [this] { openLines(2, this); });
}

// --- daily summary -------------------------------------------------------------------

Tt_rxs_ls_detail::Tt_rxs_ls_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("零售日汇总"));
    setDataset(t_dm->detaildetail);
    // Postings keep the business date at 00:00:00, so each fsrq is one day.
    LineSums::install(this,
                      LineSums::perDay({LineSums::sum(QStringLiteral("xssl"), QStringLiteral("total")),
                                        LineSums::sum(QStringLiteral("xsje"), QStringLiteral("amount")),
                                        LineSums::sum(QStringLiteral("xsml"), QStringLiteral("ml")),
                                        LineSums::percent(QStringLiteral("mllhj"), QStringLiteral("xsml"), QStringLiteral("xsje")),
                                        LineSums::sum(QStringLiteral("xscb"), QStringLiteral("cb")),
                                        LineSums::sum(QStringLiteral("xstc"), QStringLiteral("jjtc"))},
                                       QStringLiteral("xsje")),
                      {QStringLiteral("(fsrq between :a and :b)"), kindsCondition()});
    // Six days back plus today gives the seven days the form opens on.
    setFirstRangeDays(6);
    setHelpBox(QStringLiteral("rzgrpbx20"));
    setTemplate(QStringLiteral("零售日汇总"), QStringLiteral("零售日汇总"));

    DataGrid *g = grid();
    g->addColumn(QStringLiteral("销售日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 120);
    g->addColumn(QStringLiteral("数量"), QStringLiteral("xssl"), QStringLiteral("0.00"), 100);
    g->addColumn(QStringLiteral("金额"), QStringLiteral("xsje"), QStringLiteral("0.00"), 100);
    g->addColumn(QStringLiteral("毛利"), QStringLiteral("xsml"), QStringLiteral("0.00"), 100);
    g->addColumn(QStringLiteral("毛利率"), QStringLiteral("mllhj"), QStringLiteral("0.00%"), 100);
    g->addColumn(QStringLiteral("成本"), QStringLiteral("xscb"), QStringLiteral("0.00"), 100);
    g->addColumn(QStringLiteral("奖金提成"), QStringLiteral("xstc"), QStringLiteral("0.00"), 100);
    g->addFooterItem(SummaryKind::Count, QStringLiteral("fsrq"), QStringLiteral("记录:0"));
    for (const char *f : {"xssl", "xsje", "xsml", "xscb", "xstc"})
        g->addFooterItem(SummaryKind::Sum, QLatin1String(f), QStringLiteral("0.00"));

    // Mode 3 reads this row's fsrq. The line list then sets both pickers to that day and lists
    // that day only.
    setDrillDown(QStringLiteral("零售出库明细"), Rights::Wording::A, [this] { openLines(3, this); });
}

// --- line list ------------------------------------------------------------------------

namespace {

// This column list is shared by the constructor's statement and every FirstQuery branch, so the
// grid's fields are the same whichever opener chose the query.
const char *const LineColumns = "select goodsid,goods,spec,unit,company,total,price,amount,ml,mll,jjtc,store,"
                                "companyinfo,bseqid,fsrq,color,bz from t_detail";

} // namespace

Tt_sale_ls_detail::Tt_sale_ls_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("零售出库明细"));
    // The list queries t_dm->detail and not detaildetail. That keeps the summaries' current row
    // intact while FirstQuery reads goodsid, fsrq or userid from it.
    setDataset(t_dm->detail);
    setRowsByKeys(true);
    setStatement({QLatin1String(LineColumns), {QStringLiteral("(fsrq between :a and :b)"), kindsCondition()}, QString()});
    setSearch(goodsSearchFields(), EmptyKeyRule::NoCondition, QStringLiteral("SALELSDETAILCHAXUN"));
    setClassTree(CategoryTable::goodsClasses(), QStringLiteral("class"));
    setTemplate(QStringLiteral("零售出库明细"), QStringLiteral("零售出库明细"));

    btn1 = namedButton(QStringLiteral("综合毛利率"), QStringLiteral("btn1"));
    btn1->setFixedHeight(23);
    addToolButton(btn1);
    connect(btn1, &QPushButton::clicked, this, &Tt_sale_ls_detail::btn1Click);

    DataGrid *g = grid();
    addGoodsColumns(g);
    g->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("单价"), QStringLiteral("price"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("毛利"), QStringLiteral("ml"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("毛利率"), QStringLiteral("mll"), QStringLiteral("0.00%"));
    g->addColumn(QStringLiteral("奖金提成"), QStringLiteral("jjtc"), QStringLiteral("0.00"));
    g->addColumn(QStringLiteral("仓库"), QStringLiteral("store"));
    g->addColumn(QStringLiteral("采购单位"), QStringLiteral("companyinfo"), QString(), 120);
    g->addColumn(QStringLiteral("流水号"), QStringLiteral("bseqid"));
    g->addColumn(QStringLiteral("生效日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 90);
    g->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    addRemarkColumn(g);
    g->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    for (const char *f : {"total", "amount", "ml", "jjtc"})
        g->addFooterItem(SummaryKind::Sum, QLatin1String(f), QStringLiteral("0.00"));
}

void Tt_sale_ls_detail::FirstQuery()
{
    // FormShow has set both pickers to today.
    const QString base = QLatin1String(LineColumns) + QStringLiteral(" where ");
    const QString kinds = kindsCondition();
    // When the row's fsrq does not parse, the pickers stay as they are and :c is bound as null.
    // The comparison fsrq=null matches no rows, so the list comes up empty.
    auto byDay = [&](const Dataset *summary) {
        const QDateTime day = DateText::parse(summary->asString(QStringLiteral("fsrq")));
        if (day.isValid())
            setRange(day.date(), day.date());
        runQuery(base + QStringLiteral("fsrq=:c and ") + kinds,
                 {{QStringLiteral(":c"), day.isValid() ? QVariant(DateText::stored(day)) : QVariant()}});
    };
    // The opener's pickers are copied first, because the query reads :a and :b from this form's
    // range. The key column and the opener's field may differ, as cxyid against userid for
    // promoters, and the field is read as an integer.
    auto byKey = [&](const QString &opener, const QString &column, const Dataset *summary, const QString &field) {
        copyRangeFrom(opener);
        runQuery(base + column + QStringLiteral("=:c and (fsrq between :a and :b) and ") + kinds,
                 {{QStringLiteral(":c"), summary->asInteger(field)}});
    };
    switch (salelsdetailmode) {
    case 1:
        // Mode 1 runs the constructor's statement with no added conditions, over the pickers
        // FormShow set.
        runQuery(ComposeStatement(statement(), {}, {}));
        break;
    case 2:
        copyRangeFrom(QStringLiteral("Tt_sale_ls_hz"));
        // The goodsid condition comes last, after the range and the kinds. It reads the ranking's
        // current row in detaildetail.
        runQuery(base + QStringLiteral("(fsrq between :a and :b) and ") + kinds + QStringLiteral(" and goodsid=:c"),
                 {{QStringLiteral(":c"), t_dm->detaildetail->asInteger(QStringLiteral("goodsid"))}});
        break;
    case 3: byDay(t_dm->detaildetail); break;
    case 4:
        byKey(QStringLiteral("Tt_sy_detail"), QStringLiteral("userid"), t_dm->detaildetail, QStringLiteral("userid"));
        break;
    case 5:
        // The promoter summary's current row sits in cxydetail, and its userid is matched against
        // the lines' cxyid.
        byKey(QStringLiteral("Tt_cx_detail"), QStringLiteral("cxyid"), t_dm->cxydetail, QStringLiteral("userid"));
        break;
    // The till summary's row in billheader supplies the day, as the daily summary's row does in
    // mode 3.
    case 6: byDay(t_dm->billheader); break;
    case 7:
        byKey(QStringLiteral("Tt_syy_hz"), QStringLiteral("userid"), t_dm->billheader, QStringLiteral("userid"));
        break;
    default:
        // An unknown opener lists nothing, not the shared query's last rows.
        dataset()->close();
        break;
    }
}

void Tt_sale_ls_detail::btn1Click()
{
    // Without an open dataset, or when either sum fails, the click does nothing and shows no
    // message.
    const Dataset *d = dataset();
    if (!d->isActive())
        return;
    double amount = 0, margin = 0;
    if (!sumOfRows(QStringLiteral("amount"), &amount) || !sumOfRows(QStringLiteral("ml"), &margin))
        return;
    // The dates come from the pickers, so a list opened for one day reports that day as both ends
    // of the range.
    const QString text = CombinedMarginMessage(d->recordCount(), amount, margin, rangeStart().date(), rangeEnd().date());
    if (!text.isEmpty())
        Dialogs::message(this, text, Dialogs::applicationTitle(), Dialogs::Icon::Information);
}

// openLines opens the line list by the name "Tt_sale_ls_detail", so that registration must keep
// the name.
REGISTER_FORM(Tt_sale_ls_hz, [](QWidget *parent) -> QDialog * { return new Tt_sale_ls_hz(parent); })
REGISTER_FORM(Tt_rxs_ls_detail, [](QWidget *parent) -> QDialog * { return new Tt_rxs_ls_detail(parent); })
REGISTER_FORM(Tt_sale_ls_detail, [](QWidget *parent) -> QDialog * { return new Tt_sale_ls_detail(parent); })
