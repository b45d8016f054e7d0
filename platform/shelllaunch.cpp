/*
 * Launches the calculator, the help window and URLs for the program. While a Script object exists,
 * launching the calculator, opening the help file and opening a URL are instead recorded in its
 * programs or urls, and the call returns its succeed. The latest Script constructed takes over,
 * and destroying it clears the hook only if it is still the current one.
 */
#include "platform/shelllaunch.h"

#include "platform/dialogs.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ShellLaunch {

namespace {
Script *g_script = nullptr;
}

Script::Script()
{
    g_script = this;
}

Script::~Script()
{
    // An older Script destroyed after a newer one leaves the newer one in place.
    if (g_script == this)
        g_script = nullptr;
}

QStringList calculatorCandidates()
{
    // Tried in this order; the first found on the executable search path is used.
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"), QStringLiteral("qalculate-qt"), QStringLiteral("mate-calc"),
            QStringLiteral("speedcrunch"), QStringLiteral("xcalc")};
}

QString findCalculator()
{
    for (const QString &name : calculatorCandidates()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool startCalculator()
{
    const QString program = findCalculator();
    if (program.isEmpty())
        return false;
    if (g_script) {
        g_script->programs << program;
        return g_script->succeed;
    }
    // Started detached so that it runs independently of this program, with the calculator's own
    // folder as its working folder.
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

bool runCalculator(QWidget *parent)
{
    if (startCalculator())
        return true;
    Dialogs::showMessage(QStringLiteral("本机没有找到计算器程序"), parent);
    return false;
}

QString helpFilePath()
{
    return QDir(ProgramFolder::path()).filePath(QStringLiteral("help/index.html"));
}

bool openHelp()
{
    const QString path = helpFilePath();
    // The file check comes before the Script check, so a missing file shows its message even under
    // a Script.
    if (!QFileInfo::exists(path)) {
        Dialogs::showMessage(QStringLiteral("找不到帮助文件:") + QDir::toNativeSeparators(path));
        return false;
    }
    if (g_script) {
        g_script->urls << QUrl::fromLocalFile(path);
        return g_script->succeed;
    }
    return showHelpWindow(path) != nullptr;
}

QWidget *showHelpWindow(const QString &htmlFile)
{
    // A child of the modal form the operator works in, so that the form's
    // modality does not block it.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    const QString name = QStringLiteral("helpWindow");
    // A visible help window with the same owner is raised and reused instead of opening a second
    // one.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->parentWidget() == owner && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return w;
        }
    }
    auto *window = new QDialog(owner);
    window->setObjectName(name);
    // Deleted on close, so a later call builds a fresh window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("帮助"));
    auto *text = new QTextBrowser(window);
    text->setObjectName(QStringLiteral("helpText"));
    text->setOpenExternalLinks(true);
    // The file's folder is the search path, so relative images and links in the help pages
    // resolve.
    text->setSearchPaths({QFileInfo(htmlFile).absolutePath()});
    text->setSource(QUrl::fromLocalFile(QFileInfo(htmlFile).absoluteFilePath()));
    auto *buttons = new QDialogButtonBox(window);
    QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    window->resize(720, 560);  // within a 1024 x 768 screen
    window->setModal(false);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool openUrl(const QUrl &url)
{
    if (g_script) {
        g_script->urls << url;
        return g_script->succeed;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ShellLaunch
