/*
 * Shows a frameless exit dialog that offers a database backup before the program quits. Both
 * buttons end in terminate, which sets the flag that lets closeEvent through, tells the event loop
 * to exit with code 0 and accepts the dialog. Until then Esc and every close request are
 * swallowed. Finishing the dialog runs FormClose, which calls SetLocaleFormats.
 */
#include "app/f_tcxt.h"
#include "app/formkit.h"

#include "database/databasefiles.h"
#include "database/f_dm.h"
#include "app/formregistry.h"
#include "platform/formwait.h"
#include "common/sharedroutines.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Registers a factory that builds this dialog under the Tt_tcxt form name.
REGISTER_FORM(Tt_tcxt, [](QWidget *parent) -> QDialog * { return new Tt_tcxt(parent); })

Tt_tcxt::Tt_tcxt(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_tcxt"));
    setWindowTitle(QStringLiteral("退出系统"));
    // Frameless, so there is no title-bar close button; the two buttons are the only way out.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(420, 170);

    auto *outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    auto *pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setStyleSheet(QStringLiteral("#pnl1 { background-color: #a6caf0; }"));
    outerLayout->addWidget(pnl1);

    auto *skyLayout = new QVBoxLayout(pnl1);
    skyLayout->setContentsMargins(8, 8, 8, 8);
    auto *pnl2 = new QFrame(pnl1);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setStyleSheet(QStringLiteral("#pnl2 { background-color: #fffbf0; }"));
    skyLayout->addWidget(pnl2);

    auto *creamLayout = new QVBoxLayout(pnl2);
    auto *lbl1 = new QLabel(QStringLiteral("温馨提示:【Merovan】推荐您在退出系统前进行"), pnl2);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    auto *lbl2 = new QLabel(QStringLiteral("备份，以备意外发生之后，可完全恢复您的数据！"), pnl2);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    creamLayout->addWidget(lbl1);
    creamLayout->addWidget(lbl2);
    creamLayout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    rzbtbtn1 = namedButton(QStringLiteral("备份退出"), QStringLiteral("rzbtbtn1"), pnl2);
    rzbtbtn2 = namedButton(QStringLiteral("直接退出"), QStringLiteral("rzbtbtn2"), pnl2);
    buttons->addWidget(rzbtbtn1);
    buttons->addWidget(rzbtbtn2);
    buttons->addStretch(1);
    creamLayout->addLayout(buttons);

    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_tcxt::rzbtbtn1Click);
    connect(rzbtbtn2, &QPushButton::clicked, this, &Tt_tcxt::rzbtbtn2Click);
    // finished fires on accept, so FormClose runs as terminate completes.
    connect(this, &QDialog::finished, this, &Tt_tcxt::FormClose);
}

void Tt_tcxt::FormKeyDown(int &, Qt::KeyboardModifiers)
{
    // No key preview: Esc does not close this dialog.
}

void Tt_tcxt::keyPressEvent(QKeyEvent *event)
{
    // Esc is accepted and dropped here instead of reaching the base dialog's handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    Tt_base_1::keyPressEvent(event);
}

void Tt_tcxt::closeEvent(QCloseEvent *event)
{
    // Only the two buttons end the dialog (and with it the program).
    if (!m_terminated) {
        // Closing is refused until terminate has set the flag.
        event->ignore();
        return;
    }
    Tt_base_1::closeEvent(event);
}

void Tt_tcxt::FormClose()
{
    SetLocaleFormats();
}

void Tt_tcxt::terminate()
{
    // Set before accept, so a close arriving during the exit is not ignored.
    m_terminated = true;
    // exit only tells the event loop to stop, so accept still runs after it.
    QCoreApplication::exit(0);
    accept();
}

void Tt_tcxt::rzbtbtn2Click()
{
    terminate();
}

void Tt_tcxt::rzbtbtn1Click()
{
    ShowWait(QStringLiteral("正在备份数据库,请稍候..."));
    // With no data module the backup counts as failed; the backup file's path is stored in
    // m_backupFile.
    const bool ok = t_dm && DatabaseFiles::exitBackup(t_dm->databasePath(), &m_backupFile);
    // The wait window is cleared before either outcome.
    ShowWait(QString());
    if (ok) {
        terminate();
        return;
    }
    // On failure the dialog stays open, so the user can retry the backup or quit without one.
    Dialogs::message(this, QStringLiteral("备份数据失败，请重试！!"), QStringLiteral("错误！"),
                     Dialogs::Icon::Critical);
}
