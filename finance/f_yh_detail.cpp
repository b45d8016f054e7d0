/*
 * Runs the money account list in a role chosen by yhdetailmode, which the constructor reads once.
 * In mode 1 it keeps accounts, and a double click opens the account's journal. In modes 2 to 16 it
 * is a picker. pickTarget maps each picker mode to the caller form, the box that receives the
 * account name, and the box to focus. btn21Click, a double click and Enter all deliver through
 * that mapping and then close the list. Add and edit open Tt_yh_wh with yhwhmode 1 or 2. Delete
 * refuses the cash account and asks before removing a row.
 */
#include "finance/f_yh_detail.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "finance/moneyaccounts.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

REGISTER_FORM(Tt_yh_detail, [](QWidget *parent) -> QDialog * { return new Tt_yh_detail(parent); })

bool Tt_yh_detail::pickTarget(int mode, Pick::Target *target)
{
    // Most modes write into cxtxtdt5 and focus nothing; the cases below override the box, the
    // focus, or both. Mode 14 writes into cxtxtdt1 of Tt_yh_cq and focuses cxtxtdt5. Mode 16
    // writes into cxtxtdt5 of the same form and focuses cxtxtdt3.
    const char *form = nullptr;
    const char *box = "cxtxtdt5";
    const char *focus = "";
    switch (mode) {
    case 2: form = "Tt_buy_rk"; break;
    case 3: form = "Tt_buy_th"; break;
    case 4: form = "Tt_sale_ck"; break;
    case 5: form = "Tt_sale_th"; break;
    case 6: form = "Tt_yfjs_detail"; focus = "cxtxtdt3"; break;
    case 7: form = "Tt_ysjs_detail"; focus = "cxtxtdt3"; break;
    case 8: form = "Tt_yd_rk"; focus = "cxtxtdt4"; break;
    case 9: form = "Tt_yd_ck"; focus = "cxtxtdt4"; break;
    case 10: form = "Tt_dwjr"; focus = "cxclcdt3"; break;
    case 11: form = "Tt_dwjc"; focus = "cxclcdt3"; break;
    case 12: form = "Tt_qtsr"; focus = "cxclcdt3"; break;
    case 13: form = "Tt_qtzc"; focus = "cxclcdt3"; break;
    case 14: form = "Tt_yh_cq"; box = "cxtxtdt1"; focus = "cxtxtdt5"; break;
    case 15: form = "Tt_bill_zk"; focus = "cxtxtdt5"; break;
    case 16: form = "Tt_yh_cq"; focus = "cxtxtdt3"; break;
    // Mode 1 and any number not listed pick nothing. That turns off both the pick on Enter and
    // btn21Click.
    default: return false;
    }
    // A null target only asks whether the mode picks, which is how the event filter uses it.
    if (target)
        *target = {QLatin1String(form), QLatin1String(box), QLatin1String(focus)};
    return true;
}

Tt_yh_detail::Tt_yh_detail(QWidget *parent) : Tt_reportbase(parent)
{
    setObjectName(QStringLiteral("t_yh_detail"));
    // Read once here, so a later change to yhdetailmode does not change this form's role.
    m_mode = yhdetailmode;
    setTitle(QStringLiteral("账户管理"));
    setHelpBox(QStringLiteral("rzgrpbx22"));
    setDataset(t_dm->yhdetail);
    // With the date panel off, the list query takes no range.
    setDatePanel(false);  // no date range: every account is listed

    cxgrd1->addColumn(QStringLiteral("账户名称"), QStringLiteral("yhname"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("期初金额"), QStringLiteral("qcje"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("收入"), QStringLiteral("sr"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("支出"), QStringLiteral("zc"), QStringLiteral("0.00"), 100);
    cxgrd1->addColumn(QStringLiteral("余额"), QStringLiteral("amount"), QStringLiteral("0.00"), 100);
    GridColumn memo;
    memo.caption = QStringLiteral("摘要");
    memo.field = QStringLiteral("bz");
    memo.width = 200;
    memo.memo = true;
    cxgrd1->addColumn(memo);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("yhname"), QStringLiteral("0"));
    for (const char *field : {"qcje", "sr", "zc", "amount"})
        cxgrd1->addFooterItem(SummaryKind::Sum, QLatin1String(field), QStringLiteral("0.00"));
    setTemplate(QStringLiteral("账户管理"), QStringLiteral("账户管理"));

    btn7 = namedButton(QStringLiteral("新增"), QStringLiteral("btn7"), this);
    btn5 = namedButton(QStringLiteral("修改"), QStringLiteral("btn5"), this);
    btn6 = namedButton(QStringLiteral("删除"), QStringLiteral("btn6"), this);
    btn21 = namedButton(QStringLiteral("账户选择"), QStringLiteral("btn21"), this);
    for (QPushButton *b : {btn7, btn5, btn6, btn21}) {
        b->setFixedSize(b == btn21 ? 75 : 59, 23);
        addToolButton(b);
    }
    connect(btn7, &QPushButton::clicked, this, &Tt_yh_detail::btn7Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_yh_detail::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_yh_detail::btn6Click);
    connect(btn21, &QPushButton::clicked, this, &Tt_yh_detail::btn21Click);

    // Mode 1 opens the account's journal behind its right; the picker modes pick.
    if (m_mode == 1)
        setDrillDown(QStringLiteral("收支一览表"), Rights::Wording::A, [this] { openJournal(); });
    else
        connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { btn21Click(); });
    // The filter lets eventFilter see Enter on the grid before the view does.
    cxgrd1->view()->installEventFilter(this);
}

void Tt_yh_detail::FormShow()
{
    // Without the right, the three keeping buttons are hidden. 账户选择 stays visible in every mode,
    // although in mode 1 it picks nothing.
    const bool keeps = CheckRight(QStringLiteral("账户管理"));
    for (QPushButton *b : {btn5, btn6, btn7})
        b->setVisible(keeps);
    btn21->setVisible(true);
    Tt_reportbase::FormShow();
}

void Tt_yh_detail::FirstQuery()
{
    // Any mode outside 1 to 17 opens with an empty list.
    if (m_mode < 1 || m_mode > 17)
        return;
    runQuery(QStringLiteral("select * from t_yh_detail"));
    cxgrd1->view()->setFocus();
}

bool Tt_yh_detail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxgrd1->view() && event->type() == QEvent::KeyPress
        && isEnterKey(static_cast<QKeyEvent *>(event)->key())) {
        // Enter picks in the picker modes and keeps the focus on the grid otherwise.
        if (pickTarget(m_mode, nullptr))
            btn21Click();
        // Enter is consumed in every mode, so the view never acts on it.
        return true;
    }
    return Tt_reportbase::eventFilter(watched, event);
}

void Tt_yh_detail::btn21Click()
{
    Pick::Target target;
    if (!pickTarget(m_mode, &target))
        return;
    Dataset *accounts = dataset();
    // Nothing is delivered from a closed, empty or past-the-end list, and the list then stays
    // open.
    if (!accounts->isActive() || accounts->isEmpty() || accounts->eof())
        return;
    Pick::deliver(target, accounts->asString(QStringLiteral("yhname")));
    close();
}

void Tt_yh_detail::btn7Click()
{
    yhwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_yh_wh"), this);
}

void Tt_yh_detail::btn5Click()
{
    // Editing needs a row, because Tt_yh_wh fills its boxes from the focused row of the shared
    // query.
    if (dataset()->isEmpty())
        return;
    yhwhmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_yh_wh"), this);
}

void Tt_yh_detail::btn6Click()
{
    Dataset *accounts = dataset();
    if (accounts->isEmpty() || accounts->eof())
        return;
    const QString name = accounts->asString(QStringLiteral("yhname"));
    // The cash account is refused before the question is asked.
    if (MoneyAccounts::isCash(name)) {
        Dialogs::showMessage(QStringLiteral("\"现金\"账户不能删除"), this);
        return;
    }
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除账户\"%1\"信息吗?").arg(name), QStringLiteral("小提示")))
        return;
    // The row is deleted from the same query the list shows.
    guarded([&] { accounts->deleteCurrent(); });
}

void Tt_yh_detail::openJournal()
{
    // The journal's caller mode is set right before it opens, the same pattern as yhwhmode above.
    szdetailmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_sz_detail"), this);
}
