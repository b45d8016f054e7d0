#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <stdexcept>

struct sqlite3;

// The one way statements are run: every failure throws SqlError (Qt SQL itself
// never throws), so a failed step inside a transaction rolls all of it back.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, const QString &statement);
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

namespace Sql {

// The name of the program's one connection.
extern const char *const ConnectionName;  // "con1"
QSqlDatabase connection();

// Makes a value safe to bind: QDate/QDateTime become the stored text form
// (an invalid one NULL), a null QVariant stays NULL.
QVariant bindable(const QVariant &value);

// Prepares, binds the named parameters (":a" is given as "a" or ":a"), runs.
// Every parameter the statement names needs a value (NULL is one), else it
// throws; names the statement does not use are ignored.
// The returned query is positioned before its first row.
QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
QSqlQuery exec(const QString &statement, const QVariantMap &params = {});
// Runs a select and reads every row into memory, the statement finished
// before it returns. On SQLite it steps the statement through the C API,
// which reads large results several times faster than QSqlQuery.
void select(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
            QStringList *fields, QVector<QVector<QVariant>> *rows);

// The first column of the first row, or an invalid QVariant when there is none.
QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
QVariant scalar(const QString &statement, const QVariantMap &params = {});

// A statement prepared once and run many times with new values, as a
// posting runs the same few statements for every line. Every run must give
// a value to each parameter the statement names, and throws SqlError on any
// failure. The returned query is positioned before its first row; finish()
// it when read, before the statement runs again.
class Prepared
{
public:
    Prepared(const QSqlDatabase &db, const QString &statement);
    QSqlQuery &exec(const QVariantMap &params = {});

private:
    QSqlQuery m_query;
    QString m_statement;
    QStringList m_names;  // ":a", ":b" ...
    bool m_namesKnown = false;
};

// BEGIN IMMEDIATE on construction; rolled back on destruction unless
// committed, so an exception anywhere inside leaves nothing written.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db = connection());
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// The SQLite handle behind a connection (for the online backup API and error
// codes), or null when the connection is not an open SQLite one.
sqlite3 *handle(const QSqlDatabase &db);

// Table and column names present in the database, compared without regard to case.
bool tableExists(const QSqlDatabase &db, const QString &table);
bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column);

} // namespace Sql
