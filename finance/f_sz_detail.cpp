/*
 * The income and expense journal as a report form. Its mode is taken from the shared szdetailmode
 * at construction and chooses FirstQuery's filter. Mode 2 reads its key from the current row of
 * the shared account query yhdetail. Modes 4 to 7 read it from the partner box cxtxtdt1 of the
 * still-open caller form, found through Pick. A double click goes through openRow, which checks
 * rights and then sets the shared mode of the register or the drawer history before opening it.
 */
#include "finance/f_sz_detail.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"

#include <QLineEdit>

REGISTER_FORM(Tt_sz_detail, [](QWidget *parent) -> QDialog * { return new Tt_sz_detail(parent); })

namespace {

// Journal items of document postings: their rows carry the document number.
bool isDocumentItem(const QString &szxm)
{
    // The match is exact against these six items; any other item is not treated as a document row.
    static const QStringList items = {"支付货款", "付退回款", "异动支付", "收销售款", "收退货款", "异动收入"};
    return items.contains(szxm);
}

// The trimmed partner box of the open form that opened the journal.
QString callerPartner(const char *form)
{
    // The box is null when the form is not open or the control is not a QLineEdit, and an empty
    // partner is then bound.
    auto *box = qobject_cast<QLineEdit *>(Pick::findControl(QLatin1String(form), QStringLiteral("cxtxtdt1")));
    return box ? box->text().trimmed() : QString();
}

} // namespace

Tt_sz_detail::Tt_sz_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_sz_detail"));
    m_mode = szdetailmode;
    setTitle(QStringLiteral("收支明细一览"));
    setDataset(t_dm->szdetaildetail);
    setStatement({QStringLiteral("select * from t_sz_detail_detail"), {QStringLiteral("(fsrq between :a and :b)")}, {}});
    setSearch({{QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[供货单位]"), QStringLiteral("companyinfo")},
               {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true}},
              EmptyKeyRule::NoConditionFuzzyKeyZeroExact, QStringLiteral("SZDETAILCHAXUN"));

    auto column = [this](const char *caption, const char *field, const char *format = "", int width = 80,
                         bool merge = false, bool memo = false) {
        GridColumn c;
        c.caption = QString::fromUtf8(caption);
        c.field = QLatin1String(field);
        c.format = QLatin1String(format);
        c.width = width;
        c.mergeEqual = merge;
        c.memo = memo;
        cxgrd1->addColumn(c);
    };
    column("收支项目", "szxm", "", 90);
    column("代号", "companyid", "", 50);
    column("往来单位", "companyinfo", "", 120);
    column("票据金额", "amount", "0.00");
    column("优惠金额", "yhje", "0.00");
    column("收入", "sr", "0.00");
    column("收入账户", "srzh", "", 80, true);
    column("支出", "zc", "0.00");
    column("支出账户", "zczh", "", 80, true);
    column("流水", "jsbseqid", "", 50);
    column("经办人", "t_jbr.name", "", 70);
    column("生效日期", "fsrq", "", 130);
    column("摘要", "bz", "", 150, false, true);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    for (const char *field : {"sr", "amount", "zc", "yhje"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QLatin1String(field), QStringLiteral("0.00"));
    // Rows fall into the groups 收入 and 支出, each with its sums.
    const QList<FooterItem> groupSums = {{SummaryKind::Sum, QStringLiteral("sr"), QStringLiteral("0.00"), {}},
                                         {SummaryKind::Sum, QStringLiteral("zc"), QStringLiteral("0.00"), {}}};
    setGrouping(QStringLiteral("szlb"), QStringLiteral("收支类别"), groupSums, true);
    setTemplate(QStringLiteral("收支明细一览"), QStringLiteral("收支明细一览"));

    // The drill-down goes through openRow rather than setDrillDown, because the form it opens
    // depends on the row's item.
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { openRow(); });
}

void Tt_sz_detail::FirstQuery()
{
    const QString select = QStringLiteral("select * from t_sz_detail_detail ");
    switch (m_mode) {
    case 1:
        runQuery(select + QStringLiteral(" where (fsrq between :a and :b)"));
        break;
    case 2: {
        Dataset *accounts = t_dm->yhdetail;
        const QString account = accounts->isActive() && !accounts->isEmpty() && !accounts->eof()
                                    ? accounts->asString(QStringLiteral("yhname"))
                                    : QString();
        // The account's name is matched on both sides, so money into and out of it both appear.
        // Without a current account row, an empty name is bound.
        runQuery(select + QStringLiteral("where (srzh=:c or zczh=:d)"), {{"c", account}, {"d", account}});
        break;
    }
    case 3:
        // Lists account deposits, account withdrawals and any row whose income or expense account
        // is 账户往来, whatever its date.
        runQuery(select + QStringLiteral("where (szxm=:a or szxm=:b) or (srzh=:c or zczh=:d)"),
                 {{"a", QStringLiteral("账户存入")}, {"b", QStringLiteral("账户取出")},
                  {"c", QStringLiteral("账户往来")}, {"d", QStringLiteral("账户往来")}});
        break;
    case 4:
    case 5:
        // Mode 4 pairs borrowing with repayment for the loan-in form, and mode 5 pairs collection
        // with lending for the loan-out form. The partner comes from that form's box, so the form
        // must still be open.
        runQuery(select + QStringLiteral("where (szxm=:a or szxm=:b) and companyinfo=:c"),
                 {{"a", m_mode == 4 ? QStringLiteral("账户借入") : QStringLiteral("账户收款")},
                  {"b", m_mode == 4 ? QStringLiteral("账户还款") : QStringLiteral("账户借出")},
                  {"c", callerPartner(m_mode == 4 ? "Tt_dwjr" : "Tt_dwjc")}});
        break;
    case 6:
    case 7:
        // The other-income (6) and other-expense (7) forms work the same way, each with a single
        // item.
        runQuery(select + QStringLiteral("where szxm=:a and companyinfo=:c"),
                 {{"a", m_mode == 6 ? QStringLiteral("其它收入") : QStringLiteral("其它支出")},
                  {"c", callerPartner(m_mode == 6 ? "Tt_qtsr" : "Tt_qtzc")}});
        break;
    default:
        break;  // a mode no opener sets: nothing is listed
    }
}

void Tt_sz_detail::openRow()
{
    Dataset *rows = dataset();
    // A double click on a closed or empty list, or past its last row, does nothing.
    if (!rows->isActive() || rows->isEmpty() || rows->eof())
        return;
    const QString item = rows->asString(QStringLiteral("szxm"));
    if (isDocumentItem(item)) {
        // A refused right returns before storeinfomode is touched, so the shared mode keeps its
        // previous value.
        if (!Rights::require(QStringLiteral("单据目录"), Rights::Wording::A, this))
            return;
        storeinfomode = 6;
        FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
    } else if (item == QStringLiteral("POS营业款")) {
        if (!Rights::require(QStringLiteral("钱箱出入款历史"), Rights::Wording::B, this))
            return;
        // Items outside both cases, such as 其它收入, open nothing.
        qxjbdetailmode = 2;
        FormRegistry::openModal(QStringLiteral("Tt_qxjb_detail"), this);
    }
}
