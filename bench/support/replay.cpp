#include "bench/support/replay.h"

#include "database/sqlitefile.h"

#include <QFile>

#include <algorithm>

void Replay::run(const QVector<Sql::StatementLog::Entry> &entries)
{
    Sql::Transaction t(m_db);
    for (const Sql::StatementLog::Entry &e : entries) {
        auto it = m_prepared.find(e.statement);
        if (it == m_prepared.end())
            it = m_prepared.insert(e.statement, std::make_shared<Sql::Prepared>(m_db, e.statement));
        it.value()->exec(e.params).finish();
    }
    t.commit();
}

QSqlDatabase openReplayCopy(const QString &path, const QString &copyPath)
{
    QFile::remove(copyPath);
    if (!QFile::copy(path, copyPath))
        throw SqlError(QStringLiteral("cannot copy the database"), path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("replay"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    db.setDatabaseName(SqliteFile::uri(copyPath, QStringLiteral("rw")));
    if (!db.open())
        throw SqlError(QStringLiteral("cannot open the copy"), copyPath);
    SqliteFile::makeDurable(db);
    Sql::exec(db, QStringLiteral("pragma cache_size=-65536")).finish();
    Sql::exec(db, QStringLiteral("pragma mmap_size=268435456")).finish();
    // First read of the copy, so that both files start warm.
    Sql::scalar(db, QStringLiteral("select count(*) from t_bill_detail"));
    return db;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
