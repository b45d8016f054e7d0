/*
 * Payable and receivable journals built by one class, PartnerJournalList, from one table row per
 * form name. The row fixes the settlement kind jslx, the handler and serial columns, the summary
 * form to copy a range from, and the query holding a current document. It also fixes the caller
 * forms and the register mode. The constructor copies the row and picks yfdetailmode or
 * ysdetailmode by jslx; FirstQuery's mode then chooses what limits the listing.
 */
#include "finance/f_yf_detail.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

#include <QLineEdit>

REGISTER_FORM(Tt_yf_detail, [](QWidget *parent) -> QDialog * { return new Tt_yf_detail(parent); })
REGISTER_FORM(Tt_ys_detail, [](QWidget *parent) -> QDialog * { return new Tt_ys_detail(parent); })

namespace {

const QList<PartnerJournalInfo> &listTable()
{
    static const QList<PartnerJournalInfo> rows = {
        {"Tt_yf_detail", "应付明细", "应付", "YFDETAILCHAXUN", "t_jbr.name", "jsbseqid", "Tt_yf_hz", "yfjsdetail",
         {"Tt_buy_rk", "Tt_buy_th", "Tt_yd_rk", "Tt_yd_ck"}, "正在查询数据！请稍候...", 4},
        {"Tt_ys_detail", "应收明细", "应收", "YSDETAILCHAXUN", "jbrname", "bseqid", "Tt_ys_hz", "ysjsdetail",
         {"Tt_sale_ck", "Tt_sale_th"}, "", 5},
    };
    return rows;
}

// A value of the current row of a shared query; invalid when it has none.
QVariant currentValue(Dataset *d, const QString &field)
{
    // Each guard returns an invalid QVariant, which toInt turns into 0, so a missing summary or
    // document row binds 0 as the key.
    if (!d || !d->isActive() || d->isEmpty() || d->eof() || !d->hasField(field))
        return QVariant();
    return d->value(field);
}

} // namespace

const PartnerJournalInfo *partnerJournalInfo(const QString &formName)
{
    // The lookup matches the exact form name; a name not in the table gives null.
    for (const PartnerJournalInfo &i : listTable())
        if (i.formName == formName)
            return &i;
    return nullptr;
}

PartnerJournalList::PartnerJournalList(const QString &formName, QWidget *parent) : Tt_reportbase(parent)
{
    const PartnerJournalInfo *i = partnerJournalInfo(formName);
    Q_ASSERT(i);
    m_info = *i;
    // The two kinds keep separate shared mode flags, so each journal reads the flag its own opener
    // set.
    m_mode = m_info.jslx == QStringLiteral("应付") ? yfdetailmode : ysdetailmode;
    // The first character is dropped and the rest lower-cased, so Tt_yf_detail becomes
    // t_yf_detail.
    setObjectName(formName.mid(1).toLower());
    setTitle(m_info.title);
    setDataset(t_dm->jsdetaildetail);
    // The kind is fixed in the statement too, so searches from the form never mix payables and
    // receivables.
    setStatement({QStringLiteral("select * from t_js_detail_detail"),
                  {QStringLiteral("(fsrq between :a and :b)"), QStringLiteral("(jslx='%1')").arg(m_info.jslx)},
                  {}});
    setSearch({{QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[供货单位]"), QStringLiteral("companyinfo")},
               {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true}},
              EmptyKeyRule::NoConditionFuzzyKeyZeroExact, m_info.configKey);

    auto column = [this](const QString &caption, const QString &field, const char *format = "", int width = 80,
                         bool merge = false, bool memo = false) {
        GridColumn c;
        c.caption = caption;
        c.field = field;
        c.format = QLatin1String(format);
        c.width = width;
        c.mergeEqual = merge;
        c.memo = memo;
        cxgrd1->addColumn(c);
    };
    column(QStringLiteral("单据类型"), QStringLiteral("ywlx"), "", 80, true);
    column(QStringLiteral("往来单位"), QStringLiteral("companyinfo"), "", 130);
    column(QStringLiteral("票据金额"), QStringLiteral("amount"), "0.00");
    column(QStringLiteral("结算金额"), QStringLiteral("jsamount"), "0.00");
    column(QStringLiteral("经办人"), m_info.handlerField, "", 70);
    column(QStringLiteral("生效日期"), QStringLiteral("fsrq"), "", 130);
    column(QStringLiteral("流水"), m_info.serialField, "", 60);
    column(QStringLiteral("已结算"), QStringLiteral("yjs"), "0.00");
    column(QStringLiteral("未结算"), QStringLiteral("wjs"), "0.00");
    column(QStringLiteral("优惠金额"), QStringLiteral("yhje"), "0.00");
    column(QStringLiteral("摘要"), QStringLiteral("bz"), "", 150, false, true);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("jsamount"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("yhje"), QStringLiteral("0.00"));
    setTemplate(m_info.title, m_info.title);
    const int registerMode = m_info.storeinfomode;
    setDrillDown(QStringLiteral("单据目录"), Rights::Wording::A, [this, registerMode] {
        // Payables open the register in mode 4 and receivables in mode 5, as the table's last
        // column gives.
        storeinfomode = registerMode;
        FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
    });
}

void PartnerJournalList::FirstQuery()
{
    const QString head = QStringLiteral("select * from t_js_detail_detail where ");
    const QString kind = QStringLiteral("jslx='%1'").arg(m_info.jslx);
    // The wait text applies only to this first query and is cleared at the end; the receivable
    // row's text is empty.
    setWaitText(m_info.waitText);
    if (m_mode == 1) {
        runQuery(head + QStringLiteral("(fsrq between :a and :b) and ") + kind);
    } else if (m_mode == 2) {
        // Mode 2 first takes the summary form's date range, so the journal shows the same period
        // for the summary's current partner.
        copyRangeFrom(m_info.summaryForm);
        runQuery(head + QStringLiteral("(fsrq between :a and :b) and ") + kind + QStringLiteral(" and companyid=:c"),
                 {{QStringLiteral("c"), currentValue(t_dm->jsdetailhz, QStringLiteral("companyid")).toInt()}});
    } else if (m_mode == 3) {
        // Mode 3 narrows the listing to one document: the current bseqid of the items query named
        // in the table.
        Dataset *items = t_dm->query(m_info.itemsQuery);
        runQuery(head + QStringLiteral("(fsrq between :a and :b) and ") + kind + QStringLiteral(" and bseqid=:c"),
                 {{QStringLiteral("c"), currentValue(items, QStringLiteral("bseqid")).toInt()}});
    } else if (m_mode >= 4 && m_mode - 4 < m_info.documents.size()) {
        // The partner being entered on the opening document, of every date.
        auto *box = qobject_cast<QLineEdit *>(
            Pick::findControl(m_info.documents.at(m_mode - 4), QStringLiteral("cxtxtdt1")));
        // The mode minus 4 indexes the caller list: mode 4 is Tt_buy_rk for payables, and mode 5
        // is Tt_sale_th for receivables. Modes past the list's end run no query. The untrimmed box
        // text is bound, and a closed form binds an empty name.
        runQuery(head + kind + QStringLiteral(" and companyinfo=:c"),
                 {{QStringLiteral("c"), box ? box->text() : QString()}});
    }
    setWaitText(QString());
}
