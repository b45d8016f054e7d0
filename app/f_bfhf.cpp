/*
 * Backs up, restores and compacts the database the session has open, always working on the path
 * the data module reports. FormShow fills the three read-only boxes: the session database, the
 * backup folder read from [CONFIG] DATABFHF, and the program folder. Restore and compaction each
 * take a safety copy into the backup folder first and stop if it cannot be made. Compaction closes
 * and reopens the data module's connection. A successful restore leaves that connection closed and
 * goes straight to Tt_tcxt.
 */
#include "app/f_bfhf.h"
#include "app/formkit.h"

#include "database/databasefiles.h"
#include "database/f_dm.h"
#include "app/formregistry.h"
#include "platform/formwait.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Registers a factory that builds this form under the given parent.
REGISTER_FORM(Tt_bfhf, [](QWidget *parent) -> QDialog * { return new Tt_bfhf(parent); })

const char *const Tt_bfhf::BackupFilter = "All files (*.mdb)|*.*";

namespace {

// Kept as char literals and turned into text with QString::fromUtf8 where they are shown.
const char *const BackupFailed = "备份数据失败，请重试！!";
const char *const RestoreFailed = "恢复失败，请重试!";
const char *const CompactFailed = "优化数据库失败！";

// Gives an empty path when no data module exists. The same value is shown in the database box and
// used as the source of every copy.
QString sessionDatabase()
{
    return t_dm ? t_dm->databasePath() : QString();
}

}

// All three line edits are read-only, so the folder box changes only through FormShow or the
// folder button.
Tt_bfhf::Tt_bfhf(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_bfhf"));
    setWindowTitle(QStringLiteral("备份恢复"));
    resize(520, 330);
    auto *layout = new QVBoxLayout(this);

    // namedButton takes the caption first and the object name second; the lambda swaps them back
    // into that order.
    auto button = [this](const QString &name, const QString &caption) { return namedButton(caption, name, this); };
    auto text = [this](const QString &name) {
        auto *t = new QLineEdit(this);
        t->setObjectName(name);
        t->setReadOnly(true);
        return t;
    };

    auto *dbGroup = new QGroupBox(QStringLiteral("数据库操作"), this);
    auto *dbLayout = new QHBoxLayout(dbGroup);
    rzbtbtn1 = button(QStringLiteral("rzbtbtn1"), QStringLiteral("备份"));
    rzbtbtn2 = button(QStringLiteral("rzbtbtn2"), QStringLiteral("恢复"));
    rzbtbtn3 = button(QStringLiteral("rzbtbtn3"), QStringLiteral("优化"));
    dbLayout->addWidget(rzbtbtn1);
    dbLayout->addWidget(rzbtbtn2);
    dbLayout->addWidget(rzbtbtn3);
    layout->addWidget(dbGroup);

    auto *folderGroup = new QGroupBox(QStringLiteral("备份路径"), this);
    auto *folderLayout = new QHBoxLayout(folderGroup);
    rzbtbtn4 = button(QStringLiteral("rzbtbtn4"), QStringLiteral("备份路径"));
    cxtxtdt2 = text(QStringLiteral("cxtxtdt2"));
    folderLayout->addWidget(rzbtbtn4);
    folderLayout->addWidget(cxtxtdt2, 1);
    layout->addWidget(folderGroup);

    auto *otherGroup = new QGroupBox(QStringLiteral("其它"), this);
    auto *otherLayout = new QGridLayout(otherGroup);
    cxtxtdt3 = text(QStringLiteral("cxtxtdt3"));
    cxtxtdt1 = text(QStringLiteral("cxtxtdt1"));
    otherLayout->addWidget(new QLabel(QStringLiteral("数据库位置"), otherGroup), 0, 0);
    otherLayout->addWidget(cxtxtdt3, 0, 1);
    otherLayout->addWidget(new QLabel(QStringLiteral("程序位置"), otherGroup), 1, 0);
    otherLayout->addWidget(cxtxtdt1, 1, 1);
    layout->addWidget(otherGroup);
    layout->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    rzbtbtn5 = button(QStringLiteral("rzbtbtn5"), QStringLiteral("退出(Esc)"));
    bottom->addWidget(rzbtbtn5);
    layout->addLayout(bottom);

    connect(rzbtbtn1, &QPushButton::clicked, this, &Tt_bfhf::rzbtbtn1Click);
    connect(rzbtbtn2, &QPushButton::clicked, this, &Tt_bfhf::rzbtbtn2Click);
    connect(rzbtbtn3, &QPushButton::clicked, this, &Tt_bfhf::rzbtbtn3Click);
    connect(rzbtbtn4, &QPushButton::clicked, this, &Tt_bfhf::rzbtbtn4Click);
    connect(rzbtbtn5, &QPushButton::clicked, this, &Tt_bfhf::rzbtbtn5Click);
    // setText also emits textChanged, so loading the folder in FormShow writes the same value
    // straight back when a config file exists.
    connect(cxtxtdt2, &QLineEdit::textChanged, this, &Tt_bfhf::cxtxtdt2PropertiesChange);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Only a show started by code refills the boxes.
void Tt_bfhf::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

QString Tt_bfhf::folderBox() const
{
    // Trimmed, so a folder of only spaces counts as empty, which means the default backup folder.
    return cxtxtdt2->text().trimmed();
}

void Tt_bfhf::FormShow()
{
    // The operations act on the database of the session, so that is the one shown.
    cxtxtdt3->setText(sessionDatabase());
    // With no config file the setting is not read. Instead the current folder box and the database
    // path are written as the first values of [CONFIG] DATABFHF and [DATA] DATAONE, and a failed
    // write is reported by Config::saveFailed.
    if (Config::exists()) {
        cxtxtdt2->setText(Config::ini().readString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")));
    } else {
        IniFile ini = Config::ini();
        if (!ini.writeString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), cxtxtdt2->text())
            || !ini.writeString(QStringLiteral("DATA"), QStringLiteral("DATAONE"), cxtxtdt3->text()))
            Config::saveFailed(this);
    }
    // The trailing slash is always added, so the box shows the folder in the form "path/".
    cxtxtdt1->setText(ProgramFolder::path() + QLatin1Char('/'));
}

void Tt_bfhf::cxtxtdt2PropertiesChange()
{
    // Saves only when a config file already exists. Without one, the edit is kept on screen only.
    if (Config::exists())
        Config::remember(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), cxtxtdt2->text(), this);
}

void Tt_bfhf::rzbtbtn1Click()
{
    // The return value of prepareBackupFolder is not used here. The proposed name is built from
    // the raw box: "<folder>/<stamp>", or only "<stamp>" when the box is empty.
    const QString box = folderBox();
    DatabaseFiles::prepareBackupFolder(box);
    const QString stamp = DatabaseFiles::timeStamp();
    const QString proposed = box.isEmpty() ? stamp : box + QLatin1Char('/') + stamp;
    const QString name = Dialogs::saveFile(this, QString(), proposed, QString::fromLatin1(BackupFilter));
    // Cancelling the dialog, or giving a blank name, ends the backup without a message.
    if (name.trimmed().isEmpty())
        return;

    ShowWait(QStringLiteral("正在备份名称：") + DatabaseFiles::timeStamp() + QStringLiteral("的数据库，请稍候... ..."));
    // ".mdb" is appended to whatever name the dialog returned.
    const QString target = name + QStringLiteral(".mdb");
    // copyDatabase refuses the live file itself as the target.
    const bool ok = DatabaseFiles::copyDatabase(sessionDatabase(), target);
    // Ends the wait display before the result box opens.
    ShowWait(QString());
    if (ok)
        Dialogs::message(this, QStringLiteral("成功备份数据！"), QStringLiteral("提示！"), Dialogs::Icon::Information);
    else
        Dialogs::message(this, QString::fromUtf8(BackupFailed), QStringLiteral("错误！"), Dialogs::Icon::Critical);
}

void Tt_bfhf::rzbtbtn2Click()
{
    const QString box = folderBox();
    // The folder is made ready here, but the open dialog starts in the box's own text, which may
    // be empty.
    const QString folder = DatabaseFiles::prepareBackupFolder(box);
    const QString source = Dialogs::openFile(this, QStringLiteral("选择恢复文件"), box,
                                             QString::fromLatin1(BackupFilter));
    if (source.trimmed().isEmpty())
        return;
    const QString database = sessionDatabase();
    // The check reads every page of the chosen file.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A non-empty result is the reason for refusing the file, and it is shown to the operator as
    // it stands.
    const QString refused = DatabaseFiles::checkRestoreSource(source, database);
    QApplication::restoreOverrideCursor();
    if (!refused.isEmpty()) {
        Dialogs::message(this, refused, QStringLiteral("错误！"), Dialogs::Icon::Critical);
        return;
    }

    // The safety copy first: without it the database is not touched. It is
    // taken under the restore's own lock, so a posting of another workstation
    // lands either in the safety copy or after the restore, never between.
    ShowWait(QStringLiteral("正在处理恢复前的备份数据库，请稍候... ..."));
    const QString safety =
        DatabaseFiles::backupFileName(folder, DatabaseFiles::timeStamp(), QStringLiteral("恢复前的备份"));
    // The && chain runs the restore only with a usable backup folder and a data module; otherwise
    // ok stays false and the database is untouched. The callback swaps the safety-copy wait text
    // for the restore wait text.
    const bool ok = !folder.isEmpty() && t_dm && DatabaseFiles::restoreDatabase(*t_dm, source, safety, [] {
        ShowWait(QString());
        ShowWait(QStringLiteral("正在恢复数据库，请稍候... ..."));
    });
    ShowWait(QString());
    if (!ok) {
        Dialogs::showMessage(QString::fromUtf8(RestoreFailed), this);
        return;
    }
    Dialogs::showMessage(QStringLiteral("系统恢复成功，请重新登录系统!"), this);
    // The connection stays closed: the program can only be left now.
    FormRegistry::openModal(QStringLiteral("Tt_tcxt"), this);
}

void Tt_bfhf::rzbtbtn3Click()
{
    // Without a data module the button does nothing and shows no message.
    if (!t_dm)
        return;
    const QString database = sessionDatabase();
    // The form is disabled for the whole operation so no other button can start while the
    // connection is down.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Without its safety copy the compaction does not start. An empty folder
    // box means the default backup folder, as for backup and restore.
    ShowWait(QStringLiteral("正在处理恢复前的备份数据库，请稍候... ..."));
    const QString folder = DatabaseFiles::prepareBackupFolder(folderBox());
    // If the folder cannot be prepared, or the copy fails, ok is false and the connection is never
    // closed.
    bool ok = !folder.isEmpty()
              && DatabaseFiles::copyDatabase(database, DatabaseFiles::backupFileName(folder, DatabaseFiles::timeStamp(),
                                                                                     QStringLiteral("优化前的备份")));
    ShowWait(QString());

    QString reconnectError;
    if (ok) {
        // The session connection is closed so the data module does not hold the file during
        // compaction.
        t_dm->disconnectDatabase();
        ShowWait(QStringLiteral("正在优化数据库,请稍候..."));
        ok = DatabaseFiles::CompactDataFile(database);
        ShowWait(QString());
        // Reconnection is tried whether compaction succeeded or not. A failure text is kept so it
        // can be shown after the compaction result.
        if (!t_dm->connectDatabase(database, &reconnectError))
            reconnectError = QStringLiteral("连接失败：") + reconnectError;
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);

    if (ok)
        Dialogs::message(this, QStringLiteral("优化数据库完毕！"), QStringLiteral("成功！"), Dialogs::Icon::Information);
    else
        Dialogs::message(this, QString::fromUtf8(CompactFailed), QStringLiteral("错误！"), Dialogs::Icon::Critical);
    // This box can follow the result box, so the operator may see two messages.
    if (!reconnectError.isEmpty())
        Dialogs::message(this, reconnectError, QStringLiteral("错误！"), Dialogs::Icon::Critical);
}

void Tt_bfhf::rzbtbtn4Click()
{
    // An empty result, meaning the dialog was cancelled, leaves the box and the setting unchanged.
    const QString folder = Dialogs::folder(this, QStringLiteral("The Caption"), QString());
    if (folder.isEmpty())
        return;
    cxtxtdt2->setText(folder);
    // Saved directly, because the textChanged handler saves only when a config file exists. When
    // one does exist, the value is written twice.
    Config::remember(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), cxtxtdt2->text(), this);
}

void Tt_bfhf::rzbtbtn5Click()
{
    close();
}
