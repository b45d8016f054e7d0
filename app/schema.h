#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The whole database schema in one place: every table of every subsystem,
// their indexes, the stored queries as views, and the first rows of a new
// database.
namespace Schema {

// The schema version written to t_jbsz.BBH.
extern const char *const CurrentVersion;  // "270"

// Creates every table, index and view and the first rows, in one transaction.
// Throws SqlError on failure (nothing is left behind).
void create(const QSqlDatabase &db);

// Creates a new database file with the complete schema. Fails (false, error
// text set) when the file exists already or cannot be created.
bool createDatabaseFile(const QString &path, QString *error = nullptr);

// Names of all tables, in creation order.
QStringList tableNames();
// "create table if not exists <table> (...)" for one table (empty when unknown),
// and the statements of its indexes.
QString createTableStatement(const QString &table);
QStringList indexStatements(const QString &table);

// Drops and re-creates every view (views never hold data).
void createViews(const QSqlDatabase &db);
QStringList viewNames();

} // namespace Schema
