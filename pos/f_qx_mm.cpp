/*
 * Asks for the cash drawer password and checks it against the shop settings, which are read fresh
 * on each confirm. On a match the prompt closes and the drawer opens over the screen that opened
 * it. Enter in the password box only moves focus to 确定. A wrong password keeps the prompt open
 * with its text selected.
 */
#include "pos/f_qx_mm.h"

#include "app/formkit.h"
#include "app/formregistry.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/cashdrawer.h"
#include "pos/shopsettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM(Tt_qx_mm, [](QWidget *parent) -> QDialog * { return new Tt_qx_mm(parent); })

Tt_qx_mm::Tt_qx_mm(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_qx_mm"));
    setWindowTitle(QStringLiteral("请输入钱箱密码"));
    // A dialog frame without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("钱箱密码"), this));
    cxtxtdt1 = named(new QLineEdit(this), QStringLiteral("cxtxtdt1"));
    cxtxtdt1->setEchoMode(QLineEdit::Password);
    cxtxtdt1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    row->addWidget(cxtxtdt1, 1);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("确定"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_qx_mm::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_qx_mm::btn2Click);
    // The dialog is at least 300 pixels wide, or wider if the layout asks for more; its height
    // comes from the layout.
    resize(qMax(300, sizeHint().width()), sizeHint().height());
}

void Tt_qx_mm::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    cxtxtdt1->setFocus();
}

void Tt_qx_mm::btn1Click()
{
    bool matches = false;
    if (!guarded([&] { matches = ShopSettings::read(Sql::connection()).passwordMatches(cxtxtdt1->text()); }))
        return;
    if (!matches) {
        Dialogs::showMessage(QStringLiteral("密码错误，请重新输入"), this);
        // Selecting the wrong text lets the next typing replace it.
        cxtxtdt1->selectAll();
        cxtxtdt1->setFocus();
        return;
    }
    // The prompt closes before the drawer opens, so a port error is shown
    // over the screen that asked.
    QWidget *opener = parentWidget();
    close();
    CashDrawer::OpenShowingErrors(opener);
}

void Tt_qx_mm::btn2Click()
{
    close();
}

void Tt_qx_mm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    // Enter in the box does not confirm by itself; focus moves to 确定 and the key is zeroed.
    if (isEnterKey(key) && focusWidget() == cxtxtdt1) {
        btn1->setFocus();
        key = 0;
    }
}
