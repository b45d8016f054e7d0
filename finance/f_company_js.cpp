/*
 * Two report forms over partner settlement. The summary lists every partner from t_company_info
 * with its payable and receivable totals, and its drill-down opens the detail journal. The two
 * forms are linked through shared state: the drill-down sets companyjsdetailmode to 2 before
 * opening the detail, and the detail's constructor copies that value into m_mode. The detail's
 * FirstQuery then reads the summary's current row of the shared query qrycompanyinfo to get the
 * partner's code. Both forms register under their class names, which is how openModal finds them.
 */
#include "finance/f_company_js.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

REGISTER_FORM(Tt_company_js, [](QWidget *parent) -> QDialog * { return new Tt_company_js(parent); })
REGISTER_FORM(Tt_company_js_detail, [](QWidget *parent) -> QDialog * { return new Tt_company_js_detail(parent); })

Tt_company_js::Tt_company_js(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_company_js"));
    setTitle(QStringLiteral("客户结算汇总"));
    setDataset(t_dm->qrycompanyinfo);
    setStatement({QStringLiteral("select * from t_company_info"), {}, {}});
    setSearch({{QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true},
               {QStringLiteral("按[单位名称]"), QStringLiteral("companyinfo")},
               {QStringLiteral("按[省份]"), QStringLiteral("sf")},
               {QStringLiteral("按[开户银行]"), QStringLiteral("khh")}},
              EmptyKeyRule::ZeroIntoBox, QStringLiteral("COMPANYJSCHAXUN"), QStringLiteral(":a"));
    setDatePanel(false);  // no date range: every partner is listed

    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("companyid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("往来单位"), QStringLiteral("companyinfo"), QString(), 150);
    cxgrd1->addColumn(QStringLiteral("应付金额"), QStringLiteral("amountyf"), QStringLiteral("0.00"), 90);
    cxgrd1->addColumn(QStringLiteral("已结算(应付)"), QStringLiteral("yfyjs"), QStringLiteral("0.00"), 90);
    cxgrd1->addColumn(QStringLiteral("未结算(应付)"), QStringLiteral("yfwjs"), QStringLiteral("0.00"), 90);
    cxgrd1->addColumn(QStringLiteral("应收金额"), QStringLiteral("amountys"), QStringLiteral("0.00"), 90);
    cxgrd1->addColumn(QStringLiteral("已结算(应收)"), QStringLiteral("ysyjs"), QStringLiteral("0.00"), 90);
    cxgrd1->addColumn(QStringLiteral("未结算(应收)"), QStringLiteral("yswjs"), QStringLiteral("0.00"), 90);
    cxgrd1->addColumn(QStringLiteral("摘要"), QStringLiteral("bz"), QString(), 120);
    // The count sits on the name column and the six money columns are summed, so the totals follow
    // whatever rows the search leaves in the grid.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    for (const char *f : {"amountyf", "yfyjs", "yfwjs", "amountys", "ysyjs", "yswjs"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QLatin1String(f), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("客户结算汇总"), QStringLiteral("客户结算汇总"));
    setPopupItemNames(QStringLiteral("mniN1"), QStringLiteral("mniN3"));
    // The flag must be set before openModal, because Tt_company_js_detail reads
    // companyjsdetailmode in its constructor; setting it later would not reach the form.
    setDrillDown(QStringLiteral("客户结算明细"), Rights::Wording::A, [this] {
        companyjsdetailmode = 2;
        FormRegistry::openModal(QStringLiteral("Tt_company_js_detail"), this);
    });
}

void Tt_company_js::FirstQuery()
{
    // The first listing has no condition, the same statement setStatement declares.
    runQuery(QStringLiteral("select * from t_company_info"));
}

Tt_company_js_detail::Tt_company_js_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_company_js_detail"));
    // The mode is copied once, so later changes to the shared flag leave this form's mode as it
    // was opened. Any value other than 1 or 2 leaves the first listing empty.
    m_mode = companyjsdetailmode;
    setTitle(QStringLiteral("客户结算明细"));
    setDataset(t_dm->jsdetaildetail);
    // Unlike the summary, this journal is limited by a date range bound as :a and :b.
    setStatement({QStringLiteral("select * from t_js_detail_detail"), {QStringLiteral("(fsrq between :a and :b)")}, {}});
    setSearch({{QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[供货单位]"), QStringLiteral("companyinfo")},
               {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true}},
              EmptyKeyRule::NoConditionFuzzyKeyZeroExact, QStringLiteral("COMPANYJSDETAILLCHAXUN"));
    setWriteFirstSearchField(true);

    // Each column is built through GridColumn so that the memo flag can be passed; only the 摘要
    // column sets it.
    auto column = [this](const char *caption, const char *field, const char *format = "", int width = 80,
                         bool memo = false) {
        GridColumn c;
        c.caption = QString::fromUtf8(caption);
        c.field = QLatin1String(field);
        c.format = QLatin1String(format);
        c.width = width;
        c.memo = memo;
        cxgrd1->addColumn(c);
    };
    column("单据类型", "ywlx");
    column("代号", "companyid", "", 50);
    column("往来单位", "companyinfo", "", 130);
    column("票据金额", "amount", "0.00");
    column("优惠金额", "yhje", "0.00");
    column("结算金额", "jsamount", "0.00");
    column("经办人", "t_jbr.name", "", 70);
    column("生效日期", "fsrq", "", 130);
    column("流水", "jsbseqid", "", 60);
    column("已结算", "yjs", "0.00");
    column("未结算", "wjs", "0.00");
    column("摘要", "bz", "", 150, true);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("jsamount"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("yhje"), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("客户结算明细"), QStringLiteral("客户结算明细"));
    // Here 7 goes into the shared storeinfomode before openModal; the other journals set 6 and 10
    // for their drill-downs.
    setDrillDown(QStringLiteral("单据目录"), Rights::Wording::A, [this] {
        storeinfomode = 7;
        FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
    });
}

void Tt_company_js_detail::FirstQuery()
{
    // Mode 1 lists the range the date panel holds, across every partner.
    if (m_mode == 1) {
        runQuery(QStringLiteral("select * from t_js_detail_detail where (fsrq between :a and :b)"));
    } else if (m_mode == 2) {
        // The partner's whole journal, whatever the dates.
        Dataset *partners = t_dm->qrycompanyinfo;
        // Only a positioned row of an open, non-empty summary gives a code. Otherwise 0 is bound,
        // which matches no partner unless one has code 0, so the journal opens empty.
        const int companyid = partners->isActive() && !partners->isEmpty() && !partners->eof()
                                  ? int(partners->asInteger(QStringLiteral("companyid")))
                                  : 0;
        runQuery(QStringLiteral("select * from t_js_detail_detail where companyid=:c"), {{QStringLiteral("c"), companyid}});
    }
}
