/*
 * The password-change form and its window-free rule. PasswordChange::change reads the stored
 * password of the given user. It runs its checks in a fixed order and returns the first outcome
 * that fails. Only when every check passes does it write the new hash, inside one transaction with
 * the first-login record. Tt_mm passes its three boxes, Session::userId() and the shared
 * connection to change, then turns each Outcome into a message and a focus move.
 */
#include "app/f_mm.h"
#include "app/formkit.h"

#include "database/f_dm.h"
#include "app/firstlogin.h"
#include "app/formregistry.h"
#include "common/passwords.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lets FormRegistry build this form from its registered name.
REGISTER_FORM(Tt_mm, [](QWidget *parent) -> QDialog * { return new Tt_mm(parent); })

namespace PasswordChange {

Outcome change(const QSqlDatabase &db, int userId, const QString &oldPassword, const QString &newPassword,
               const QString &repeat)
{
    const QVariant stored =
        Sql::scalar(db, QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral("a"), userId}});
    // An invalid scalar can come from either a missing row or a NULL pass. The count separates the
    // two cases: no row gives WrongOld, and a NULL pass goes on as an empty stored value.
    if (!stored.isValid() && !Sql::scalar(db, QStringLiteral("select count(*) from t_user_info where userid=:a"),
                                          {{QStringLiteral("a"), userId}})
                                 .toInt())
        return Outcome::WrongOld;
    if (!Passwords::verify(stored.toString(), oldPassword.trimmed()))
        return Outcome::WrongOld;
    // Checked only when no password is stored yet. An operator who already has a password can
    // still clear it with an empty new one.
    if (Passwords::isUnset(stored.toString()) && newPassword.trimmed().isEmpty())
        return Outcome::EmptyNew;
    // Mismatch is checked after EmptyNew. An unset password with an empty new entry therefore
    // reports EmptyNew, even when the repetition differs.
    if (newPassword.trimmed() != repeat.trimmed())
        return Outcome::Mismatch;
    const bool initial = FirstLogin::passwordChangeRequired(db, userId);
    // An operator who must replace the initial password gets InitialKept for an empty new
    // password. The same happens for a new password that verifies against the stored one.
    if (initial && (newPassword.trimmed().isEmpty() || Passwords::verify(stored.toString(), newPassword.trimmed())))
        return Outcome::InitialKept;
    Sql::Transaction tx(db);
    Sql::exec(db, QStringLiteral("update t_user_info set pass=:p where userid=:a"),
              {{QStringLiteral("p"), Passwords::hash(newPassword.trimmed())}, {QStringLiteral("a"), userId}});
    if (initial)
        FirstLogin::passwordChanged(db, userId);
    // Reached only when the update and the first-login record both succeed.
    tx.commit();
    return Outcome::Changed;
}

} // namespace PasswordChange

Tt_mm::Tt_mm(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_mm"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto *layout = new QVBoxLayout(this);

    auto passwordBox = [this](const QString &name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(name);
        box->setEchoMode(QLineEdit::Password);
        // Each character shows as "*".
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
        return box;
    };
    auto *oldGroup = new QGroupBox(QStringLiteral("原密码"), this);
    auto *oldLayout = new QVBoxLayout(oldGroup);
    cxtxtdt1 = passwordBox(QStringLiteral("cxtxtdt1"));
    oldLayout->addWidget(cxtxtdt1);
    layout->addWidget(oldGroup);

    auto *newGroup = new QGroupBox(QStringLiteral("新密码"), this);
    auto *newLayout = new QVBoxLayout(newGroup);
    cxtxtdt2 = passwordBox(QStringLiteral("cxtxtdt2"));
    cxtxtdt3 = passwordBox(QStringLiteral("cxtxtdt3"));
    newLayout->addWidget(cxtxtdt2);
    newLayout->addWidget(cxtxtdt3);
    layout->addWidget(newGroup);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_mm::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_mm::btn2Click);
    cxtxtdt1->setFocus();

    // Three boxes and two buttons: the form is as large as they need, not the
    // size of the list forms.
    resize(qMax(360, sizeHint().width()), sizeHint().height());
}

void Tt_mm::btn1Click()
{
    // Any SqlError from change propagates from this handler.
    const PasswordChange::Outcome outcome = PasswordChange::change(
        t_dm->connection(), Session::userId(), cxtxtdt1->text(), cxtxtdt2->text(), cxtxtdt3->text());
    switch (outcome) {
    case PasswordChange::Outcome::WrongOld:
        Dialogs::showMessage(QStringLiteral("原密码输入错误，请重新输入！"), this);
        cxtxtdt1->selectAll();
        cxtxtdt1->setFocus();
        break;
    case PasswordChange::Outcome::EmptyNew:
        Dialogs::showMessage(QStringLiteral("新密码不能为空，请输入新密码！"), this);
        cxtxtdt2->selectAll();
        cxtxtdt2->setFocus();
        break;
    case PasswordChange::Outcome::Mismatch:
        Dialogs::showMessage(QStringLiteral("两次密码输入不一致，请重新输入！"), this);
        cxtxtdt2->selectAll();
        cxtxtdt2->setFocus();
        break;
    case PasswordChange::Outcome::InitialKept:
        Dialogs::showMessage(QStringLiteral("请设置一个不同于初始密码的新密码！"), this);
        cxtxtdt2->selectAll();
        cxtxtdt2->setFocus();
        break;
    case PasswordChange::Outcome::Changed:
        // The boxes are left as they are after a change.
        Dialogs::showMessage(QStringLiteral("密码更新成功，下次登录即时生效"), this);
        break;
    }
}

void Tt_mm::btn2Click()
{
    close();
}

void Tt_mm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handler runs first and may already have changed key.
    Tt_base_1::FormKeyDown(key, shift);
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget *focus = focusWidget();
    if (focus == cxtxtdt1)
        cxtxtdt2->setFocus();
    else if (focus == cxtxtdt2)
        cxtxtdt3->setFocus();
    else if (focus == cxtxtdt3)
        btn1->setFocus();
    else
        return;
    // key is zeroed only when Enter moved the focus out of one of the three boxes. Any other key
    // or widget leaves key unchanged for the caller.
    key = 0;
}
