#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// Other workstations on the test's database file: the running test
// executable started again as a child, with a program folder (and so a
// workstation id) of its own. Its main() hands "--child ..." to the child's
// own code.
//
// Children that race each other start at one barrier, not after sleeps:
//   child:   Workstations::awaitRelease();      // says "ready", waits
//   parent:  QVERIFY(Workstations::releaseTogether({one, two}));
// releaseTogether waits until every child is waiting, then lets them all go
// at once; a child may wait at the barrier again, round after round.
namespace Workstations {

// Starts this executable with "--child" and the arguments, MEROVAN_HOME set
// to the program folder. The caller owns (and deletes) the process.
QProcess *start(const QStringList &arguments, const QString &programFolder);

// The child side of the barrier.
void awaitRelease();

// The parent side: false when a child did not reach the barrier in time
// (it ended or hung).
bool releaseTogether(const QList<QProcess *> &children, int timeoutMs = 60000);

// The lines a finished child wrote on stdout, empty lines left out.
QStringList outputLines(QProcess *child);

// The workstation id a copy in that program folder has (the test program
// run there with "--id").
QString idIn(const QString &programFolder);

// For main(): a run with "--id" prints this copy's workstation id; true when
// it was one (main then returns 0).
bool answerIdRequest(int argc, char **argv);

} // namespace Workstations
