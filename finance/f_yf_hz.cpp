/*
 * Builds the per-partner summary forms of both sides from a two-row table. The constructor finds
 * its row by form name, copies it, and from it builds the grouped query, the grid columns, the
 * footer totals and the drill-down. The query reads every bill header through an inner select that
 * names each partner. It filters by the business-date range and the row's document kinds, and
 * groups by partner id and name. The drill-down sets the side's caller mode to 2, the mode the
 * list header names for one partner of the summary, and then opens the side's detail form.
 */
#include "finance/f_yf_hz.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "documents/openitems.h"
#include "platform/datagrid.h"

REGISTER_FORM(Tt_yf_hz, [](QWidget *parent) -> QDialog * { return new Tt_yf_hz(parent); })
REGISTER_FORM(Tt_ys_hz, [](QWidget *parent) -> QDialog * { return new Tt_ys_hz(parent); })

namespace {

// Static, so the pointers that partnerSummaryInfo hands out stay valid for the life of the
// program. The last column marks the side: true for payables.
const QList<PartnerSummaryInfo> &summaryTable()
{
    static const QList<PartnerSummaryInfo> rows = {
        {"Tt_yf_hz", "应付汇总", {"购进入库", "购进退货", "异动入库", "异动出库"}, "应付明细", "Tt_yf_detail", true},
        {"Tt_ys_hz", "应收汇总", {"销售出库", "销售退回"}, "应收明细", "Tt_ys_detail", false},
    };
    return rows;
}

} // namespace

// Linear search by exact form name. It returns null for a name not in the table, which the
// constructor asserts against.
const PartnerSummaryInfo *partnerSummaryInfo(const QString &formName)
{
    for (const PartnerSummaryInfo &i : summaryTable())
        if (i.formName == formName)
            return &i;
    return nullptr;
}

PartnerSummary::PartnerSummary(const QString &formName, QWidget *parent) : Tt_reportbase(parent)
{
    const PartnerSummaryInfo *i = partnerSummaryInfo(formName);
    Q_ASSERT(i);
    m_info = *i;
    // The object name is the form name without its first letter, lowercased: "Tt_yf_hz" becomes
    // "t_yf_hz".
    setObjectName(formName.mid(1).toLower());
    setTitle(m_info.title);
    setDataset(t_dm->jsdetailhz);
    // Each kind becomes ywlx='…', and the kinds are joined with or further down. For the
    // receivables row this gives (ywlx='销售出库' or ywlx='销售退回').
    QStringList kinds;
    for (const QString &k : qAsConst(m_info.kinds))
        kinds << QStringLiteral("ywlx='%1'").arg(k);
    // Every document counts, also one whose partner record was deleted: its
    // open items can still be settled, so its row keeps the name they hold
    // (or its settlements hold).
    const QString items = OpenItems::table(m_info.payable ? OpenItemSide::Payable : OpenItemSide::Receivable);
    // The partner name falls back in order: the partner record, then the document's first open
    // item, then its first settlement that has a name, then ''. So companyinfo is never null.
    const QString documents =
        QStringLiteral("(select h.companyid, coalesce(c.companyinfo, "
                       "(select o.companyinfo from %1 o where o.bseqid = h.bseqid limit 1), "
                       "(select j.companyinfo from t_js_detail j where j.bseqid = h.bseqid and j.companyinfo is not null "
                       "limit 1), '') as companyinfo, h.fsrq, h.ywlx, h.amount, h.yjs, h.wjs, h.yhje "
                       "from t_bill_header h left join t_company_info c on c.companyid = h.companyid)")
            .arg(items);
    // Head, two conditions and the grouping tail. Because rows group on both id and name, one
    // partner id whose documents yield different names shows as separate rows.
    setStatement({QStringLiteral("select companyid, companyinfo, sum(amount) as amounthj, sum(yjs) as yjshj, "
                                 "sum(wjs) as wjshj, sum(yhje) as yhhj from ") + documents,
                  {QStringLiteral("(fsrq between :a and :b)"), QLatin1Char('(') + kinds.join(QStringLiteral(" or ")) + QLatin1Char(')')},
                  QStringLiteral(" group by companyid, companyinfo")});
    setFocusOnQuery(true);

    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("companyid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("往来单位"), QStringLiteral("companyinfo"), QString(), 160);
    cxgrd1->addColumn(QStringLiteral("票据金额"), QStringLiteral("amounthj"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("已结算"), QStringLiteral("yjshj"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("未结算"), QStringLiteral("wjshj"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("优惠金额"), QStringLiteral("yhhj"), QStringLiteral("0.00"), 100);
    // The count footer sits under the partner column and starts as 记录:0.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    for (const char *f : {"amounthj", "yjshj", "wjshj", "yhhj"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QLatin1String(f), QStringLiteral("0.00"));
    setTemplate(m_info.title, m_info.title);
    const bool payable = m_info.payable;
    const QString detail = m_info.detailForm;
    // The side and the form are captured by value when the constructor runs.
    setDrillDown(m_info.detailRight, Rights::Wording::A, [this, payable, detail] {
        if (payable)
            yfdetailmode = 2;
        else
            ysdetailmode = 2;
        FormRegistry::openModal(detail, this);
    });
}
