/*
 * Catches exceptions that escape event handlers and shows each in an error box, and takes the
 * program folder's lock at startup. notify wraps the base dispatch. showError gets the text from
 * FailureText. claimProgramFolder asks the FolderLock for its state and words one of two refusals.
 */
#include "app/application.h"

#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/folderlock.h"
#include "platform/sqlexec.h"

#include <QDir>

MerovanApplication::MerovanApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool MerovanApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Any exception a handler throws during dispatch unwinds to here instead of leaving the
        // event loop.
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(error);
    } catch (...) {
        // Anything not derived from std::exception carries no text, so the box shows a fixed
        // message instead.
        Dialogs::message(activeWindow(), QStringLiteral("未知错误"), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    }
    // Reached only after a box was shown; the event is reported as not handled.
    return false;
}

void MerovanApplication::showError(const std::exception &error)
{
    // activeWindow may be null when no window of the program has focus; the box then has no
    // parent.
    Dialogs::message(activeWindow(), FailureText::message(QString(), error), Dialogs::applicationTitle(),
                     Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
}

bool MerovanApplication::claimProgramFolder(FolderLock &lock)
{
    const FolderLock::State state = lock.tryLock();
    // Only Locked lets startup go on; every other state shows a box and returns false.
    if (state == FolderLock::State::Locked)
        return true;
    const QString title = Dialogs::applicationTitle();
    const QString folder = QDir::toNativeSeparators(lock.folder());
    QString text;
    if (state == FolderLock::State::HeldByAnother) {
        // A known holder is put in full-width brackets after the title; an empty holder leaves
        // that slot empty.
        const QString who = lock.holder().isEmpty() ? QString() : QStringLiteral("（%1）").arg(lock.holder());
        text = QStringLiteral("程序文件夹 %1 正由另一个运行中的%2使用%3，不能在同一个程序文件夹再启动一次。\n\n"
                              "一个程序文件夹就是一个收银台：它的设置、未结的收银单和打印机都属于它。"
                              "请先关闭另一个程序再启动；若要在这台电脑上再开一个收银台，"
                              "请为它另建一个程序文件夹，用环境变量 MEROVAN_HOME 指定，"
                              "再在登录窗口用“数据库”按钮连接同一个数据库文件。")
                   .arg(folder, title, who);
    } else {
        // Any other state means the lock could not be taken at all, and the lock's error text says
        // why.
        text = QStringLiteral("无法锁定程序文件夹 %1（%2），程序不能启动。\n\n"
                              "请确认这个文件夹存在并且可以写入，"
                              "或用环境变量 MEROVAN_HOME 指定另一个程序文件夹。")
                   .arg(folder, lock.error());
    }
    Dialogs::message(nullptr, text, title, Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
    return false;
}
