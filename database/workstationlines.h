#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class Dataset;

// Scratch lines (the lines of a document, slip or list being entered) belong
// to the workstation that entered them: every scratch table has the column
// `workstation` (Workstation::id()), and every statement on its lines names
// it. A form shows, edits, posts and clears only its own workstation's lines;
// they stay in the table across a restart. A posting reads its lines inside
// its own transaction and deletes exactly the rows it posted.
//
// A new scratch table gets the column in database/schema_tables.cpp and in
// Upgrade::addedColumns, and goes through these helpers.
namespace WorkstationLines {

// The column that names the workstation, and its parameter ":workstation".
inline QString column() { return QStringLiteral("workstation"); }

// The tables whose lines belong to a workstation: the scratch tables of the
// document forms, the counter's slip, held slips and return slip, and the
// promotions' pending special prices and bundle components.
QStringList tables();

// "workstation=:workstation": the condition that keeps a statement to this
// workstation's lines; params() binds it.
QString condition();

// This workstation's value of the column, for a statement run with its
// values by position.
QString own();

// {":workstation": this workstation}; with more, those values added.
QVariantMap params(const QVariantMap &more = {});

// "select * from <table> where workstation=:workstation order by ID".
QString selectOwn(const QString &table);

// Opens the dataset on this workstation's lines of the table.
void openOwn(Dataset *dataset, const QString &table);

// Deletes this workstation's lines of the table; returns how many.
int clearOwn(const QSqlDatabase &db, const QString &table);

// Deletes exactly the rows with these IDs, all of this workstation; throws
// SqlError when one of them is no longer there (another program copy took
// it), so the caller's transaction is rolled back.
void removeRows(const QSqlDatabase &db, const QString &table, const QVector<qint64> &ids);

} // namespace WorkstationLines
