/*
 * One process-wide Session, built on first use and kept for the program's life; start overwrites
 * all four fields and then emits changed, and clear reuses start.
 */
#include "app/session.h"

Session *Session::instance()
{
    static Session *session = new Session;
    return session;
}

void Session::start(int userId, const QString &userName, const QString &databasePath,
                    const QString &supportNote)
{
    Session *s = instance();
    s->m_userId = userId;
    s->m_userName = userName;
    s->m_path = databasePath;
    s->m_note = supportNote;
    emit s->changed();
}

void Session::clear()
{
    start(0, QString(), QString(), QString());
}
