#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// Bringing a database file written by an older release to the current schema.
// Every step only adds what is missing or puts right what an older release
// left wrong, so it can run any number of times.
namespace Upgrade {

// The schema version the program writes into t_jbsz.BBH ("271").
QString version();

// The tables older files lack, in creation order.
QStringList addedTables();

// The columns older files lack, in the order they are checked. jetType is the
// type word of the old format; the column is added with the definition that the
// current schema gives it (so flags get their default 0).
struct AddedColumn
{
    QString table;
    QString column;
    QString jetType;
};
QVector<AddedColumn> addedColumns();

// The column definition ("bqj REAL") for adding column to table: taken from
// the current schema, else mapped from the Jet type word.
QString columnDefinition(const QString &table, const QString &column, const QString &jetType);

// The log-in's first step on a connected file: adds t_jbsz.BBH when missing.
// Throws SqlError.
void ensureStampColumn(const QSqlDatabase &db);

// True when the stamp of the first t_jbsz row is empty (or there is no row) or
// below the current version, or when any table or column of the lists above
// is missing, or a lookup index (Schema::lookupIndexes) is missing, or when partner key 1 can still be given to the partner of the
// documents without one (Schema::temporaryPartnerMissing). Throws SqlError
// when the stamp is not a number.
bool isNeeded(const QSqlDatabase &db);

// Creates the missing tables with their indexes, adds the missing columns
// and lookup indexes,
// re-creates the views, reserves partner key 1 when it is free
// (Schema::reserveTemporaryPartner), puts right the warehouse rows (t_store)
// an older version left with a value on 0 units or a value of the other sign
// than their units, and writes the stamp last, all in one transaction.
// A row at 0 units then holds 0.00; a row of the other sign is carried at its
// price when above 0, else at the goods' cost over its rows that need no
// correction (GoodsCost, Rows::HoldingAtTheirSign), else at 0. The goods'
// t_stock and t_jxc amounts move by the same, and one t_log row per goods
// ("升级更正库存金额：商品【可乐】仓库【一号仓】数量-1 金额37.66→-37.66")
// says what changed. A row put right is found no more, so a second run
// changes nothing.
// When any step fails nothing is kept and the stamp stays old, so the next
// log-in runs the upgrade again. Throws SqlError.
void run(const QSqlDatabase &db);

} // namespace Upgrade

// The log-in's call when the stamp is old: reconnects the data module's
// connection to path (t_dm's current path when empty); returns silently when
// that fails. Runs the upgrade with the wait message shown; a failure shows
// "数据库连接失败" (caption "温馨提示") and the log-in goes on.
// Returns true when the upgrade ran to its end.
bool UpgradeDatabase(const QString &path = QString());
