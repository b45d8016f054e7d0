#pragma once
// Rights given to an operator in the tests, saved as the rights editor saves
// them; the rights the user already holds stay.
#include <QStringList>

#include "app/rights.h"
#include "platform/sqlexec.h"

inline void grant(int userid, const QStringList &rights)
{
    const QSqlDatabase db = Sql::connection();
    Rights::save(db, userid, Rights::load(db, userid) + rights);
}

inline void grant(int userid, const QString &right)
{
    grant(userid, QStringList{right});
}
