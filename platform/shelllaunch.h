#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// Launches: the help file of the program folder (in a window of our own),
// the calculator and URLs through the desktop. Tests install a
// ShellLaunch::Script to see what would have been opened without opening
// anything.
namespace ShellLaunch {

// Candidates looked for on PATH, first found wins.
QStringList calculatorCandidates();
// The full path of the first calculator found on PATH; empty when none.
QString findCalculator();
// Starts the first calculator found, without waiting. Does nothing and
// returns false when the machine has none.
bool startCalculator();
// The "计算" buttons: starts the calculator, or tells the operator that the
// machine has none ("本机没有找到计算器程序"). False when none was started.
bool runCalculator(QWidget *parent);

// help/index.html of the program folder.
QString helpFilePath();
// Shows the help file in the program's own help window (a browser may be
// missing, and a desktop launcher without one fails unseen); a missing file
// is reported to the operator and gives false.
bool openHelp();
// The help window ("helpWindow", its text "helpText") on an HTML file, over
// the window the operator works in. It does not block: the operator may go
// on working while it is open; a second call brings the open one forward.
QWidget *showHelpWindow(const QString &htmlFile);

// Opens a URL (web page, local file) with the desktop's handler.
bool openUrl(const QUrl &url);

// While a Script lives, nothing is launched: opened URLs and started programs
// are recorded, and each launch reports `succeed`.
class Script
{
public:
    Script();
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    QList<QUrl> urls;
    QStringList programs;
    bool succeed = true;
};

} // namespace ShellLaunch
