/*
 * Builds the wholesale sales-lines report over t_detail. The constructor fixes the statement,
 * search, goods-class tree, grid columns and footer. FirstQuery then picks the first list from
 * saledetailmode, which is set by whichever form opened this one. The modes that come from another
 * form read that form's state: its date range through copyRangeFrom, the current row of a shared
 * dataset (detaildetail or jbrdetail), or a partner text box found by control name. linesStatement
 * joins the shared column list with a caller's conditions and the sales kinds condition.
 * btn11Click adds up amount and margin over the rows and shows their rate.
 */
#include "reports/f_sale_detail.h"
#include "reports/goodscolumns.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "reports/salereports.h"

namespace {

// A return line shows its margin netted, as the footer and the overall rate add it.
QString columns()
{
    // ml is replaced by the expression SaleReports::netted gives for it and aliased back to ml, so
    // the grid column, the footer sum and btn11Click all read the netted value.
    return QStringLiteral("select goodsid,goods,spec,unit,company,total,price,amount,%1 as ml,mll,store,companyinfo,"
                          "bseqid,fsrq,color,bz from t_detail")
        .arg(SaleReports::netted(QStringLiteral("ml")));
}

// The document form whose partner box a mode reads.
QString partnerForm(int mode)
{
    // Only modes 5, 6 and 7 have a partner form; any other mode gives an empty form name.
    switch (mode) {
    case 5: return QStringLiteral("Tt_sale_ck");
    case 6: return QStringLiteral("Tt_sale_th");
    case 7: return QStringLiteral("Tt_sale_dd");
    default: return QString();
    }
}

} // namespace

Tt_sale_detail::Tt_sale_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("销售出库明细"));
    setDataset(t_dm->detail);
    setRowsByKeys(true);
    // The range and the sales kinds are kept as separate conditions. The range uses :a and :b, the
    // same names the statements in FirstQuery use.
    setStatement({columns(),
                  {QStringLiteral("(fsrq between :a and :b)"), SaleReports::kindsCondition()},
                  QString()});
    setSearch(goodsSearchFields(), EmptyKeyRule::NoCondition, QStringLiteral("SALEDETAILCHAXUN"));
    setClassTree(CategoryTable::goodsClasses(), QStringLiteral("class"));

    // The button gets the object name btn11 besides its caption.
    btn11 = namedButton(QStringLiteral("综合毛利率"), QStringLiteral("btn11"));
    btn11->setFixedHeight(23);
    addToolButton(btn11);
    connect(btn11, &QPushButton::clicked, this, &Tt_sale_detail::btn11Click);

    addGoodsColumns(cxgrd1);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("单价"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利"), QStringLiteral("ml"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("毛利率"), QStringLiteral("mll"), QStringLiteral("0.00%"));
    cxgrd1->addColumn(QStringLiteral("仓库"), QStringLiteral("store"));
    cxgrd1->addColumn(QStringLiteral("采购单位"), QStringLiteral("companyinfo"), QString(), 120);
    cxgrd1->addColumn(QStringLiteral("流水号"), QStringLiteral("bseqid"));
    cxgrd1->addColumn(QStringLiteral("生效日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 90);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    addRemarkColumn(cxgrd1);
    // The footer counts goods and sums quantity, amount and the netted margin. btn11Click does its
    // own sums over the rows and does not read these items.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("ml"), QStringLiteral("0.00"));

    setTemplate(QStringLiteral("销售明细"), QStringLiteral("销售明细"));
}

// Unlike the constructor's statement, this string carries no class or search conditions. The given
// conditions come first, and the caller binds any :c they use.
QString Tt_sale_detail::linesStatement(const QString &conditions)
{
    return columns() + QStringLiteral(" where ") + conditions + QStringLiteral(" and ") +
           SaleReports::kindsCondition();
}

void Tt_sale_detail::FirstQuery()
{
    // FormShow has set both pickers to today.
    switch (saledetailmode) {
    case 1:
        // Mode 1 composes the constructor's statement with two empty lists and runs it over the
        // pickers' range, which FormShow set to today.
        runQuery(ComposeStatement(statement(), {}, {}));
        break;
    case 2:
        // The range is copied from the ranking first, so :a and :b match the range the goods was
        // summed over. The goodsid comes from the ranking's current row in detaildetail.
        copyRangeFrom(QStringLiteral("Tt_sale_hz"));
        runQuery(linesStatement(QStringLiteral("goodsid=:c and (fsrq between :a and :b)")),
                 {{QStringLiteral(":c"), t_dm->detaildetail->asInteger(QStringLiteral("goodsid"))}});
        break;
    case 3:
        // The handler summary's range is copied the same way, and jbrid is matched to the userid
        // of its current row in jbrdetail.
        copyRangeFrom(QStringLiteral("Tt_jb_detail"));
        runQuery(linesStatement(QStringLiteral("jbrid=:c and (fsrq between :a and :b)")),
                 {{QStringLiteral(":c"), t_dm->jbrdetail->asInteger(QStringLiteral("userid"))}});
        break;
    case 4: {
        // The fsrq of the day summary's current row is parsed. When it parses, both pickers are
        // set to that day. When it does not, :c is bound to a null QVariant, and fsrq=NULL matches
        // no row in SQL.
        const QDateTime day = DateText::parse(t_dm->detaildetail->asString(QStringLiteral("fsrq")));
        if (day.isValid())
            setRange(day.date(), day.date());
        runQuery(linesStatement(QStringLiteral("fsrq=:c")),
                 {{QStringLiteral(":c"), day.isValid() ? QVariant(DateText::stored(day)) : QVariant()}});
        break;
    }
    case 5:
    case 6:
    case 7: {
        // The partner text is read from cxtxtdt1 on the opener form and trimmed. If the control is
        // not found, the cast gives null and an empty string is bound. No date condition is added,
        // so every date of that partner is listed.
        const auto *box = qobject_cast<QLineEdit *>(Pick::findControl(partnerForm(saledetailmode),
                                                                      QStringLiteral("cxtxtdt1")));
        runQuery(linesStatement(QStringLiteral("companyinfo=:c")),
                 {{QStringLiteral(":c"), box ? box->text().trimmed() : QString()}});
        break;
    }
    default:
        // Any other mode runs no query.
        break;
    }
}

void Tt_sale_detail::btn11Click()
{
    // Both sums start at 0, so an inactive dataset shows zeros in the message.
    double amount = 0, margin = 0;
    // A failed sum of either column returns without a message. Because || short-circuits, ml is
    // summed only after the amount sum succeeds.
    if (dataset()->isActive()
        && (!sumOfRows(QStringLiteral("amount"), &amount) || !sumOfRows(QStringLiteral("ml"), &margin)))
        return;
    // An amount under half a cent gives 0.00% instead of dividing. For example, an amount of
    // 200.00 and a margin of 30.00 give 30/200*100 = 15.00%.
    const QString rate = qAbs(amount) < 0.005 ? QStringLiteral("0.00%")
                                              : DisplayFormat::number(margin / amount * 100, QStringLiteral("0.00%"));
    Dialogs::message(this,
                     QStringLiteral("金额合计: %1\n毛利合计: %2\n综合毛利率: %3")
                         .arg(DisplayFormat::number(amount, QStringLiteral("0.00")),
                              DisplayFormat::number(margin, QStringLiteral("0.00")), rate),
                     QStringLiteral("综合毛利率"), Dialogs::Icon::Information);
}

// Registers a factory that creates this form with the given parent.
REGISTER_FORM(Tt_sale_detail, [](QWidget *parent) -> QDialog * { return new Tt_sale_detail(parent); })
