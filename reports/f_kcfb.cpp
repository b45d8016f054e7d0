/*
 * Builds goods tracking on top of the document-line query. It moves the colour column next to the
 * maker, groups rows by business type with quantity and amount subtotals, and puts the stock
 * formula in the bottom panel. FirstQuery picks its query by kcfbmode, which the opening form sets
 * beforehand. It takes the goods key, the customer key or the dates from the current row of that
 * opener's dataset. The helpers map a mode to its dataset and turn a date field into a day.
 */
#include "reports/f_kcfb.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

namespace {

const char *const Columns = "select bseqid,ywlx,goodsid,goods,spec,unit,company,color,price,total,amount,companyinfo,"
                            "store,name,fsrq,bz from t_detail";

// Only the date part is kept. Callers check that the result is valid before narrowing the pickers.
QDate dayOf(const Dataset *record, const QString &field)
{
    return DateText::parse(record->asString(field)).date();
}

// The opener's query whose current row a caller mode reads.
const Dataset *openerRecord(int mode)
{
    // Mode 2 and any unknown mode map to nullptr, so FirstQuery skips the current-row check for
    // them.
    switch (mode) {
    case 1: return t_dm->stockdetail;
    case 3: return t_dm->jxcdetail;
    case 4: return t_dm->detaildetail;
    case 5:
    case 8: return t_dm->goodskbdetaildetail;
    case 6:
    case 9: return t_dm->goodscfdetail;
    case 7: return t_dm->goodscxdetaildetail;
    default: return nullptr;
    }
}

} // namespace

Tt_kcfb::Tt_kcfb(QWidget *parent) : Tt_bill_detail(parent)
{
    setTitle(QStringLiteral("商品跟踪"));
    setSearch(searchFields(), EmptyKeyRule::NoCondition, QStringLiteral("KCFBCHAXUN"));
    setWriteFirstSearchField(false);
    setTemplate(QStringLiteral("商品跟踪"), QStringLiteral("商品跟踪"));
    setHelpBox(QStringLiteral("RzGroupBox13"));
    setExitCaption(QStringLiteral("退出(Esc)"));

    // The colour follows the maker.
    QList<GridColumn> columns = cxgrd1->columns();
    // -1 marks a field that is not in the grid.
    int colour = -1, maker = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field == QLatin1String("color"))
            colour = i;
        else if (columns.at(i).field == QLatin1String("company"))
            maker = i;
    }
    // The move happens only when both columns exist and colour sits to the right of the maker. For
    // example, with the maker at 6 and colour at 9, colour moves to 7 and the old columns 7 and 8
    // shift to 8 and 9.
    if (colour > maker && maker >= 0) {
        columns.move(colour, maker + 1);
        cxgrd1->setColumns(columns);
    }
    setGrouping(QStringLiteral("ywlx"), QStringLiteral("业务类型"),
                {{SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("数量:0.00;数量:-0.00")},
                 {SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("金额:0.00;金额:-0.00")}});

    formula = new QLabel(QStringLiteral("当前库存=期初入库+购进入库-购进退货-销售出库+销售退货-零售出库+零售退回+库存报溢+库存盘点"));
    formula->setObjectName(QStringLiteral("lblformula"));
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnl2->layout()))
        bottom->insertWidget(0, formula);
}

void Tt_kcfb::FirstQuery()
{
    // FormShow has set both pickers to today.
    // An opener without a current row (its search failed or found nothing)
    // leaves the list empty.
    const Dataset *opener = openerRecord(kcfbmode);
    // Without this check, the goods key would be read from a dataset with no current row.
    if (opener && (!opener->isActive() || opener->recNo() < 0))
        return;
    const QString columns = QLatin1String(Columns);
    // Modes 1, 3, 5, 6, 8 and 9 bind the goods key to :a and add no date condition, so the pickers
    // do not limit those lists.
    const QString goodsLines = columns + QStringLiteral(" where goodsid=:a");
    auto goodsOf = [](const Dataset *record) { return record->asInteger(QStringLiteral("goodsid")); };
    switch (kcfbmode) {
    case 1:
        runQuery(goodsLines, {{QStringLiteral(":a"), goodsOf(t_dm->stockdetail)}});
        break;
    case 2:
        // Nothing is bound here; :a and :b take the pickers' range.
        runQuery(columns + QStringLiteral(" where fsrq between :a and :b"));
        break;
    case 3:
        runQuery(goodsLines, {{QStringLiteral(":a"), goodsOf(t_dm->jxcdetail)}});
        break;
    case 4:
        // The summary's range is copied into the pickers before the query, so :a and :b match that
        // summary's range.
        copyRangeFrom(QStringLiteral("Tt_company_xs"));
        runQuery(columns + QStringLiteral(" where companyid=:c and (fsrq between :a and :b) and (ywlx='零售出库' or "
                                          "ywlx='零售退回' or ywlx='销售出库' or ywlx='销售退回')"),
                 {{QStringLiteral(":c"), t_dm->detaildetail->asInteger(QStringLiteral("companyid"))}});
        break;
    case 5:
        runQuery(goodsLines, {{QStringLiteral(":a"), goodsOf(t_dm->goodskbdetaildetail)}});
        break;
    case 6:
        runQuery(goodsLines, {{QStringLiteral(":a"), goodsOf(t_dm->goodscfdetail)}});
        break;
    case 7: {
        // Whole days of the special-price period, the first and the last included.
        const Dataset *record = t_dm->goodscxdetaildetail;
        const QDate start = dayOf(record, QStringLiteral("qstime"));
        const QDate end = dayOf(record, QStringLiteral("zztime"));
        // If either date fails to parse, the pickers keep their current range and the query runs
        // over it.
        if (start.isValid() && end.isValid())
            setRange(start, end);
        runQuery(columns + QStringLiteral(" where goodsid=:c and (fsrq between :a and :b)"),
                 {{QStringLiteral(":c"), goodsOf(record)}});
        break;
    }
    case 8:
    case 9: {
        // Mode 8 reads the bundle log and mode 9 the split log; both carry the goods key and czrq.
        const Dataset *record = kcfbmode == 8 ? t_dm->goodskbdetaildetail : t_dm->goodscfdetail;
        const QDate day = dayOf(record, QStringLiteral("czrq"));
        // The pickers show the record's day, but the query has no date condition and still lists
        // every line of the goods.
        if (day.isValid())
            setRange(day, day);
        runQuery(goodsLines, {{QStringLiteral(":a"), goodsOf(record)}});
        break;
    }
    default:
        // Mode 2 also needs no opener row; it is handled above by its own case.
        break;  // an unknown opener lists nothing
    }
}

REGISTER_FORM(Tt_kcfb, [](QWidget *parent) -> QDialog * { return new Tt_kcfb(parent); })
