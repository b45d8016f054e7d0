#pragma once
// Faults a test provokes in the real database.
#include <QString>

#include "platform/sqlexec.h"

// Makes every write of one kind ("insert", "update", "delete") on a table
// fail, as a full disk or a locked file would. The failure carries `reason`
// as the engine's text: our own Chinese reason by default, or the engine's
// own English wording (a read-only file, a duplicate) where a test shows
// that the operator never reads it.
inline void failOn(const QString &event, const QString &table,
                   const QString &reason = QStringLiteral("写入被拒绝"))
{
    QString quoted = reason;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    Sql::exec(QStringLiteral("create trigger fail_%1_%2 before %1 on %2 begin select raise(abort, '%3'); end")
                  .arg(event, table, quoted));
}
