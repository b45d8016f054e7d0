#pragma once
// Faults a test provokes in the real database.
#include <QString>

#include "platform/sqlexec.h"

// Makes every write of one kind ("insert", "update", "delete") on a table
// fail, as a full disk or a locked file would.
inline void failOn(const QString &event, const QString &table)
{
    Sql::exec(QStringLiteral("create trigger fail_%1_%2 before %1 on %2 begin select raise(abort, '写入被拒绝'); end")
                  .arg(event, table));
}
