/*
 * Edits one money account in a small dialog. Its mode, read from yhwhmode at construction, is 1 to
 * add an account or 2 to edit the focused row of the shared account query. FormShow runs once, on
 * the first show: in mode 2 it fills the boxes from that row and records the opening amount as
 * shown. btn1Click checks the name and reads the opening amount only when it changed. It then
 * either appends through MoneyAccounts::add and clears the boxes for the next account, or updates
 * by key through MoneyAccounts::modify and rereads the query.
 */
#include "finance/f_yh_wh.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "finance/moneyaccounts.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM(Tt_yh_wh, [](QWidget *parent) -> QDialog * { return new Tt_yh_wh(parent); })

Tt_yh_wh::Tt_yh_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_yh_wh"));
    m_mode = yhwhmode;
    setWindowTitle(m_mode == 2 ? QStringLiteral("修改账户") : QStringLiteral("新增账户"));
    resize(380, 240);

    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    cxclcdt3 = numberEdit(QStringLiteral("cxclcdt3"), nullptr, 2);
    cxclcdt3->setMaximumWidth(QWIDGETSIZE_MAX);
    mmo1 = named(new QPlainTextEdit, QStringLiteral("mmo1"));
    // Tab leaves the memo instead of typing a tab character.
    mmo1->setTabChangesFocus(true);
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"), this);
    btn3 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn3"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("账户名称"), cxtxtdt3);
    form->addRow(QStringLiteral("期初金额"), cxclcdt3);
    form->addRow(QStringLiteral("摘　　要"), mmo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    cxtxtdt3->installEventFilter(this);
    connect(btn1, &QPushButton::clicked, this, &Tt_yh_wh::btn1Click);
    connect(btn3, &QPushButton::clicked, this, &QDialog::close);
}

void Tt_yh_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // Only the first show fills the boxes, so a dialog shown again keeps what was typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_yh_wh::FormShow()
{
    Dataset *accounts = t_dm->yhdetail;
    // In mode 2 with no current row, the boxes stay empty, and saving later does nothing.
    if (m_mode == 2 && accounts->isActive() && !accounts->isEmpty() && !accounts->eof()) {
        cxtxtdt3->setText(accounts->asString(QStringLiteral("yhname")));
        // Shown with the places it has (an older 1234.555 as such), so that
        // any other amount typed, 1234.56 included, is a change; a box left
        // as shown keeps the stored amount.
        cxclcdt3->setText(figureText(accounts->asFloat(QStringLiteral("qcje")), 6));
        m_openingShown = cxclcdt3->text();
        mmo1->setPlainText(accounts->asString(QStringLiteral("bz")));
    } else if (m_mode == 1) {
        // A new account starts at an opening amount of 0.
        cxclcdt3->setText(QStringLiteral("0"));
    }
    cxtxtdt3->setFocus();
}

bool Tt_yh_wh::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name box moves the focus to 保存 instead of saving.
    if (watched == cxtxtdt3 && event->type() == QEvent::KeyPress
        && isEnterKey(static_cast<QKeyEvent *>(event)->key())) {
        btn1->setFocus();
        return true;
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_yh_wh::btn1Click()
{
    // The name is trimmed before the empty check, so a name of only spaces is refused.
    const QString name = cxtxtdt3->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入账户名称"), this);
        cxtxtdt3->setFocus();
        return;
    }
    // An edited account's opening amount is read only when the operator
    // changed it: a box that still reads as the amount shown (typed back
    // as shown included) saves none, and the stored amount stays exact.
    const bool changed = m_mode != 2 || !readsAsShown(cxclcdt3->text(), m_openingShown);
    std::optional<double> opening;
    if (changed) {
        // An emptied box counts as 0 and is shown as 0.
        if (cxclcdt3->text().trimmed().isEmpty())
            cxclcdt3->setText(QStringLiteral("0"));
        opening = readNumberBox(cxclcdt3, QStringLiteral("期初金额"), NumberRule::money(NumberRule::AnySign));
        // When readNumberBox gives no value, the dialog stays as it is and nothing is saved.
        if (!opening)
            return;
    }
    Dataset *accounts = t_dm->yhdetail;
    // Any mode other than 1 or 2 reads the amount and then saves nothing.
    if (m_mode == 1) {
        const bool saved = guarded(QStringLiteral("保存失败"), [&] {
            // The query is reopened before the append, so the list carries the rows as stored now,
            // including the new one.
            accounts->open(QStringLiteral("select * from t_yh_detail"));
            // opening always holds a value here, because changed is true whenever the mode is not
            // 2.
            MoneyAccounts::add(accounts, name, *opening, mmo1->toPlainText());
        });
        if (!saved)
            return;
        // After an add the dialog stays open with an empty name and 0, ready for the next account.
        cxtxtdt3->clear();
        cxclcdt3->setText(QStringLiteral("0"));
        cxtxtdt3->setFocus();
    } else if (m_mode == 2) {
        if (!accounts->isActive() || accounts->isEmpty() || accounts->eof())
            return;
        // The key identifies the account, not its position in the list, and it is also what reread
        // looks for afterwards.
        const qint64 id = accounts->asInteger(QStringLiteral("ID"));
        if (!guarded(QStringLiteral("保存失败"),
                     [&] { MoneyAccounts::modify(Sql::connection(), id, name, opening, mmo1->toPlainText()); }))
            return;
        // The box now shows the amount saved.
        if (changed)
            m_openingShown = cxclcdt3->text();
        // The list shows the account as stored, with what others booked meanwhile.
        guarded([&] { MoneyAccounts::reread(accounts, id); });
    }
}
