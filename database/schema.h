#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

// The whole database schema in one place: every table of every subsystem,
// their indexes, the stored queries as views, and the first rows of a new
// database.
namespace Schema {

// The schema version written to t_jbsz.BBH.
extern const char *const CurrentVersion;  // "271"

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
// One index: its name ("ix_<table>_<col1>_<col2>", "ux_..." for a leading "!")
// and "create [unique] index if not exists ...".
QString indexName(const QString &table, QString columns);
QString indexStatement(const QString &table, QString columns);
// The indexes (table, columns) that hold the goods, partner and handler names
// the document-line views join by key: with them each join is one index
// search. Files made before them get them at the upgrade.
QList<QPair<QString, QString>> lookupIndexes();
// Indexes of older files that a lookup index stands in for; the upgrade drops them.
QStringList supersededIndexes();
// Column names of one table in creation order, and one column's definition
// ("kb INTEGER NOT NULL DEFAULT 0") for "alter table <table> add <definition>".
QStringList columnNames(const QString &table);
QString columnDefinition(const QString &table, const QString &column);

// Drops and re-creates every view (views never hold data). Opens no
// transaction of its own: callers that want all-or-nothing wrap it in one.
void createViews(const QSqlDatabase &db);
QStringList viewNames();
// "create view <name> as ..." for one view (empty when unknown).
QString createViewStatement(const QString &view);
// The "table.column" sources whose largest value a key view lists
// (t_goods_id, t_company_id, ...); empty for a data view.
QStringList keyViewSources(const QString &view);

// The rights vocabulary, in the order of the rights tree: the root, its
// groups and the rights of each group. Checks ask only for right names; a
// full save of the tree also stores the root and the group names.
struct RightGroup
{
    QString name;
    QStringList rights;
};
QString rightsRootName();              // "全部权限"
QList<RightGroup> rightGroups();       // the eight groups
QStringList rightNames();              // every right (leaf), in tree order
// Root, each group followed by its rights: the rows a save of a fully
// checked tree writes; the built-in administrator holds them all.
QStringList allRightRows();

// The fixed partner of the documents that name none (stocktaking and
// surplus write partner key 1), also used by transfers: "临时往来单位" of the
// class "期初新增", which stands under the root "全部" of the partner classes.
constexpr int TemporaryPartnerId = 1;
extern const char *const TemporaryPartnerName;  // "临时往来单位"
extern const char *const TemporaryPartnerClass; // "期初新增"

// True when key 1 can be given to "临时往来单位" without changing what any
// recorded business means: no partner holds key 1 or that name, and partner
// 1 appears on no document but stocktaking, surplus and transfers, and on no
// open item, settlement or journal row.
bool temporaryPartnerMissing(const QSqlDatabase &db);
// Adds "临时往来单位" with key 1 (and its class, and the root, when missing)
// when temporaryPartnerMissing; true when it did. Opens no transaction.
bool reserveTemporaryPartner(const QSqlDatabase &db);

// The built-in administrator of a new database.
constexpr int AdministratorUserId = 1;
extern const char *const AdministratorName; // "系统管理员"
extern const char *const AdministratorCode; // "admin"

} // namespace Schema
