/*
 * Lists document lines from t_detail, with the first list chosen by billdetailmode, which the
 * caller sets before opening the form. The constructor builds a panel of business-type boxes from
 * StoreInfo::kindBoxes and keeps typeChecks in the same order. tickedTypes maps ticked boxes back
 * to ywlx values by index, and btn8Click rebuilds the statement from the range plus those types
 * before running the search. FirstQuery uses neither the boxes nor the search key, only the mode.
 */
#include "reports/f_bill_detail.h"
#include "reports/goodscolumns.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "documents/storeinfo.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

namespace {

// Shared by the statement and every FirstQuery branch, so each grid column must name a field
// selected here.
const char *const Columns = "select bseqid,ywlx,goodsid,goods,spec,unit,company,price,total,amount,companyinfo,"
                            "store,name,fsrq,color,bz from t_detail";

const QString RangeCondition = QStringLiteral("(fsrq between :a and :b)");

} // namespace

QString Tt_bill_detail::typeCondition(const QStringList &types)
{
    // No ticked type gives an empty string rather than "()".
    if (types.isEmpty())
        return QString();
    return QLatin1Char('(') + StoreInfo::kindFilter(types) + QLatin1Char(')');
}

QList<SearchField> Tt_bill_detail::searchFields()
{
    return {{QStringLiteral("按[拼音码]"), QStringLiteral("pym"), false},
            {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
            {QStringLiteral("按[流水号]"), QStringLiteral("bseqid"), true},
            {QStringLiteral("按[商品名称]"), QStringLiteral("goods"), false},
            {QStringLiteral("按[往来单位]"), QStringLiteral("companyinfo"), false},
            {QStringLiteral("按[仓库]"), QStringLiteral("store"), false},
            {QStringLiteral("按[经办人]"), QStringLiteral("name"), false},
            {QStringLiteral("按[条码]"), QStringLiteral("tm"), false},
            {QStringLiteral("按[自编码]"), QStringLiteral("zbtm"), false}};
}

Tt_bill_detail::Tt_bill_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("单据明细"));
    setDataset(t_dm->detail);
    // Also set in the purchase line report, which likewise selects bseqid and keys by it.
    setRowsByKeys(true);
    setStatement({QLatin1String(Columns), {RangeCondition}, QString()});
    setSearch(searchFields(), EmptyKeyRule::NoCondition, QStringLiteral("BILLDETAILCHAXUN"));
    setWriteFirstSearchField(true);

    // The business-type panel: a caption and 18 boxes, all unticked.
    auto *types = new QFrame;
    types->setObjectName(QStringLiteral("pnltypes"));
    auto *grid = new QGridLayout(types);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    auto *caption = namedButton(QStringLiteral("单据类型:"), QStringLiteral("btntypes"));
    caption->setFlat(true);
    caption->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(caption, 0, 0, 2, 1);
    const QList<StoreInfo::KindBox> &boxes = StoreInfo::kindBoxes();
    // Splits the boxes over two rows, rounding up. With 18 boxes perRow is 9, so box 9 starts row
    // 1 at column 1. With 17, the second row holds 8. The caption spans both rows in column 0.
    const int perRow = (boxes.size() + 1) / 2;
    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = new QCheckBox(boxes.at(i).caption);
        box->setObjectName(boxes.at(i).box);
        grid->addWidget(box, i / perRow, 1 + i % perRow);
        // Appended in kindBoxes order; tickedTypes depends on this index match.
        typeChecks << box;
    }
    insertPanel(types);

    cxgrd1->addColumn(QStringLiteral("流水号"), QStringLiteral("bseqid"));
    cxgrd1->addColumn(QStringLiteral("业务类型"), QStringLiteral("ywlx"));
    addGoodsColumns(cxgrd1);
    cxgrd1->addColumn(QStringLiteral("价格"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("往来单位"), QStringLiteral("companyinfo"), QString(), 120);
    cxgrd1->addColumn(QStringLiteral("仓库"), QStringLiteral("store"));
    cxgrd1->addColumn(QStringLiteral("经办人"), QStringLiteral("name"));
    cxgrd1->addColumn(QStringLiteral("生效时间"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"), 90);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    addRemarkColumn(cxgrd1);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));

    setTemplate(QStringLiteral("单据明细"), QStringLiteral("单据明细"));
}

QStringList Tt_bill_detail::tickedTypes() const
{
    QStringList types;
    for (int i = 0; i < typeChecks.size(); ++i) {
        if (typeChecks.at(i)->isChecked())
            types << StoreInfo::kindBoxes().at(i).ywlx;
    }
    return types;
}

void Tt_bill_detail::FirstQuery()
{
    // FormShow has set both pickers to today.
    const QString columns = QLatin1String(Columns);
    switch (billdetailmode) {
    case 1:
        // Mode 1 filters by range only, with both pickers still at today.
        runQuery(columns + QStringLiteral(" where ") + RangeCondition);
        break;
    case 2: {
        // The whole document, whatever its date; the pickers show the register's range.
        copyRangeFrom(QStringLiteral("Tt_store_info"));
        runQuery(columns + QStringLiteral(" where bseqid=:a"),
                 {{QStringLiteral(":a"), t_dm->billheader->asInteger(QStringLiteral("bseqid"))}});
        break;
    }
    case 3:
    case 4:
    case 5: {
        // Modes 3 and 4 read the bundle record, mode 5 the split record.
        const bool bundle = billdetailmode != 5;
        Dataset *record = bundle ? t_dm->goodskbdetaildetail : t_dm->goodscfdetail;
        const QDateTime day = DateText::parse(record->asString(QStringLiteral("czrq")));
        // When czrq does not parse, the pickers keep today while the lines still come by bseqid.
        if (day.isValid())
            setRange(day.date(), day.date());
        // A bundling document takes its parts out (negative lines); a
        // splitting document puts its parts in (positive lines).
        runQuery(columns + (bundle ? QStringLiteral(" where bseqid=:a and total<0")
                                   : QStringLiteral(" where bseqid=:a and total>0")),
                 {{QStringLiteral(":a"), record->asInteger(QStringLiteral("bseqid"))}});
        break;
    }
    default:
        // Any other mode leaves the list unqueried until a search.
        break;
    }
}

void Tt_bill_detail::btn8Click()
{
    // Rebuilt on every search so the current boxes apply; the constructor's statement has no type
    // condition.
    setStatement({QLatin1String(Columns), {RangeCondition, typeCondition(tickedTypes())}, QString()});
    // rb1 checked shows the fuzzy wording; the wait text is cleared once runSearch returns.
    setWaitText(rb1->isChecked() ? QStringLiteral("正在模糊查询,请稍候...") : QStringLiteral("正在精确查询,请稍候..."));
    runSearch();
    setWaitText(QString());
}

REGISTER_FORM(Tt_bill_detail, [](QWidget *parent) -> QDialog * { return new Tt_bill_detail(parent); })
