#pragma once
#include <QString>
#include <QStringList>

class QProcess;

// Other copies of the program in a test: the test program started again with
// a program folder of its own (MEROVAN_HOME), so with the workstation id kept
// in that folder. Two copies started in one folder are one workstation
// started twice.
namespace WorkstationCopies {

// Starts the test program with these arguments in the folder; the caller
// owns the process. Its stderr goes to the test's.
QProcess *start(const QString &folder, const QStringList &arguments);

// The workstation id a copy in that folder has (the program run with "--id").
QString idIn(const QString &folder);

// For main(): a run with "--id" prints this copy's workstation id; true when
// it was one (main then returns 0).
bool answerIdRequest(int argc, char **argv);

} // namespace WorkstationCopies
