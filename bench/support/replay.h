#pragma once
#include "platform/sqlexec.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// The bare side of a posting benchmark: the statements a posting wrote
// (recorded by Sql::StatementLog with their values), replayed on a copy of
// the database between BEGIN IMMEDIATE and COMMIT, each statement text
// prepared once for the whole benchmark. The ratio of the two is what the
// posting engine adds: its reads, checks and bookkeeping.
class Replay
{
public:
    explicit Replay(const QSqlDatabase &db) : m_db(db) {}
    void run(const QVector<Sql::StatementLog::Entry> &entries);

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<Sql::Prepared>> m_prepared;
};

// Copies the database file to copyPath and opens the copy as the program
// opens its own connection (connection name "replay").
QSqlDatabase openReplayCopy(const QString &path, const QString &copyPath);

// The middle of the runs' times (the upper middle for an even count).
double median(std::vector<double> v);
