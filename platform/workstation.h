#pragma once
#include <QString>

// The workstation this copy of the program runs on. Several workstations may
// share one database file; lines a workstation is entering carry its id, so
// that each sees, posts and clears only its own.
namespace Workstation {

// A stable id of this installation on this machine: made once and kept in
// config.ini ([WORKSTATION], under the machine's own id, so a program folder
// copied to another machine or shared by several gets an id per machine).
// Without config.ini, or when it cannot be written, an id derived from the
// machine and the program folder stands in, the same at every start.
QString id();

// Tests: another workstation in the same process (a second counter, a second
// program copy); an empty id goes back to this installation's own.
void setIdForTests(const QString &id);

} // namespace Workstation
