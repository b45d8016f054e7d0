/*
 * Builds a test database file in a fresh program folder and connects the shared t_dm to it,
 * remembering the outcome in m_ok and any message in m_error. Also opens and closes a bare SQLite
 * "con1" for tests that make their own tables.
 */
#include "testdatabase.h"

#include "database/f_dm.h"
#include "database/schema.h"
#include "platform/sqlexec.h"

TestDatabase::TestDatabase()
{
    m_path = m_folder.filePath(QStringLiteral("data.mdb"));
    if (!Schema::createDatabaseFile(m_path, &m_error)) {
        qWarning("TestDatabase: cannot create %s: %s", qPrintable(m_path), qPrintable(m_error));
        return;
    }
    // t_dm is created once and reused by later TestDatabase objects.
    if (!t_dm)
        t_dm = new Tt_dm;  // lives until the test program ends
    m_ok = reconnect();
}

TestDatabase::~TestDatabase()
{
    // Disconnects only when t_dm still points at this file; if another object reconnected it
    // elsewhere, that connection is left alone.
    if (t_dm && t_dm->databasePath() == m_path)
        t_dm->disconnectDatabase();
}

QSqlDatabase TestDatabase::db() const
{
    // Returns the shared connection whatever file it is on now, not necessarily m_path.
    return Sql::connection();
}

bool TestDatabase::reconnect()
{
    if (!t_dm->connectDatabase(m_path, &m_error)) {
        qWarning("TestDatabase: cannot connect %s: %s", qPrintable(m_path), qPrintable(m_error));
        return false;
    }
    return true;
}

bool openBareConnection(const QString &path)
{
    // Uses the same name "con1" as the program's connection, so closeBareConnection() must run
    // before another is added.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("con1"));
    db.setDatabaseName(path);
    return db.open();
}

void closeBareConnection()
{
    QSqlDatabase::database(QStringLiteral("con1")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("con1"));
}
