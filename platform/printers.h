#pragma once
#include <QString>
#include <QStringList>

// The printers (CUPS queues) of this machine.
namespace Printers {

// Every queue name, the default queue first; empty when there is none or the
// scheduler does not answer.
QStringList names();

// Where the queue sends its jobs (its device URI), empty when the queue is
// unknown.
QString deviceUri(const QString &name);

} // namespace Printers
