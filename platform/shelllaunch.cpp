#include "platform/shelllaunch.h"

#include "platform/dialogs.h"
#include "platform/programfolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
    if (g_script == this)
        g_script = nullptr;
}

QStringList calculatorCandidates()
{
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
    if (!QFileInfo::exists(path)) {
        Dialogs::showMessage(QStringLiteral("找不到帮助文件:") + QDir::toNativeSeparators(path));
        return false;
    }
    return openUrl(QUrl::fromLocalFile(path));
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
