#pragma once
#include <QSqlDatabase>
#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// The one way statements are run: every failure throws SqlError (Qt SQL itself
// never throws), so a failed step inside a transaction rolls all of it back.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, const QString &statement, bool busy = false);
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    // The statement gave up waiting for another connection's lock; the
    // message is then "数据库正忙，请稍后再试".
    bool busy() const { return m_busy; }

private:
    QString m_message;
    QString m_statement;
    bool m_busy = false;
};

namespace Sql {

// The name of the program's one connection.
extern const char *const ConnectionName;  // "con1"
QSqlDatabase connection();

// Makes a value safe to bind: QDate/QDateTime become the stored text form
// (an invalid one NULL), a null QVariant stays NULL.
QVariant bindable(const QVariant &value);

// A value as SQLite takes it, converted once from a QVariant (through
// bindable): an integer, a floating-point number, UTF-8 text, a blob or NULL
// (a null QVariant or a null text). Every statement binds its values through
// it. A floating-point number that is not finite (inf, -inf, NaN) is never
// stored: of() throws SqlError, so the statement fails and its transaction
// rolls back.
struct SqliteValue
{
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;  // the text's UTF-8 or the blob

    static SqliteValue of(const QVariant &value);
    // Binds it to the statement's parameter `index` (from 1); SQLite's result
    // code. A text or blob is copied unless `kept`: then this value must stand
    // until the statement has run.
    int bind(sqlite3_stmt *stmt, int index, bool kept = false) const;
};

// Runs a statement: compiled once per connection and kept (a text compiled
// before runs again without compiling), its named parameters bound by
// position (":a" is given as "a" or ":a"), stepped through the SQLite C API.
// Every parameter the statement names needs a value (NULL is one), else it
// throws; names the statement does not use are ignored.
// The returned query is positioned before its first row and reads forwards
// only; a write is done when it returns. Finish a select's query (or let it
// go) when read: until then its statement is busy, and running the same text
// meanwhile compiles it once more for that run.
QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
QSqlQuery exec(const QString &statement, const QVariantMap &params = {});
// Runs a select (through the same kept statements) and reads every row into
// memory, the statement finished before it returns; NULL is an invalid
// QVariant here.
void select(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
            QStringList *fields, QVector<QVector<QVariant>> *rows);

// One row of a select read by forEach or Rows, valid until the next row:
// values by column number, straight from SQLite without a QVariant per value.
class RowView
{
public:
    explicit RowView(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    // How the value is stored; one look where several tests would each ask.
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind(int column) const;
    // One column's value, found once for the several questions asked of it
    // (each question of the row by column finds the column again): for the
    // loops that read a million rows. Valid until the next row.
    class Cell
    {
    public:
        explicit Cell(sqlite3_value *value) : m_value(value) {}
        Kind kind() const;
        qint64 integer() const;
        double real() const;
        std::string_view utf8View() const;  // the text's bytes, not copied

    private:
        sqlite3_value *m_value;
    };
    Cell cell(int column) const;
    bool isNull(int column) const;
    bool isInteger(int column) const;  // stored as an integer
    bool isReal(int column) const;     // stored as a floating-point number
    qint64 integer(int column) const;
    double real(int column) const;
    // A figure as stored: an integer or a floating-point number; NaN for
    // NULL, text or a blob, so that a range check refuses it rather than
    // taking it as 0 (Figures in common/numbers.h).
    double figure(int column) const;
    // The text's UTF-8 bytes, not copied: they stand until the next row.
    QByteArray utf8(int column) const;
    QVariant value(int column) const;  // NULL: an invalid QVariant

private:
    sqlite3_stmt *m_stmt;
};

// A figure as a query of this layer gives it (QSqlQuery::value of exec,
// RowView::value): an integer or a floating-point number as it is; NaN for
// NULL, text or anything else, as RowView::figure.
double figure(const QVariant &stored);

// A stored figure that a posting books, read strictly: the number, or
// std::range_error "<what>为空" (NULL), "<what>不是数字" (text or anything
// else) or "<what>超出范围" (not finite, or not below `limit` in size).
// `what` names the document and the figure (Figures::ofDocument), so the
// operator learns which row to mend. A column that gives NULL a meaning
// (or whose figure can be rebuilt from the others) is handled before.
double requireFigure(const QVariant &stored, double limit, const QString &what);

// Runs a select (through the same kept statements) and hands each row to
// `row` as it is read, keeping none: for work that adds rows up instead of
// showing them. The column names go to `fields` when given.
void forEach(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
             const std::function<void(const RowView &row)> &row, QStringList *fields = nullptr);

// Runs a write with its values by position: the first binds the
// statement's first parameter ("?" or the first name it uses), and so on,
// exactly one value for each parameter, else it throws. The same kept
// statements as exec, with no QSqlQuery and no map of names: for the
// statements a posting runs for every line. Returns the rows it changed.
int write(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values);
int write(const QSqlDatabase &db, const QString &statement, const QVector<QVariant> &values);

// A select run with its values by position (as write), read row by row in
// place. Its statement is in use until the Rows is gone.
class Rows
{
public:
    Rows(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values);
    Rows(const QSqlDatabase &db, const QString &statement, const QVector<QVariant> &values);
    ~Rows();
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // Steps to the next row; false after the last. Throws SqlError.
    bool next();
    const RowView &row() const { return m_row; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    RowView m_row;
};

// While one lives, the selects of its thread (select, forEach) tell it the
// rows read so far every few thousand rows (a report's wait window shows
// them); when it answers false the select stops with an SqlError.
class RowProgress
{
public:
    explicit RowProgress(std::function<bool(qint64 rows)> onRows);
    ~RowProgress();
    RowProgress(const RowProgress &) = delete;
    RowProgress &operator=(const RowProgress &) = delete;

    bool report(qint64 rows) const { return m_onRows(rows); }
    // The thread's innermost one, or null.
    static RowProgress *current();

private:
    std::function<bool(qint64)> m_onRows;
    RowProgress *m_outer;
};

// The first column of the first row (NULL a null text, as a query gives it),
// or an invalid QVariant when there is none.
QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {});
QVariant scalar(const QString &statement, const QVariantMap &params = {});

// An editor's save of one row (keyColumn = key): sets only the columns whose
// value in `edited` differs from `loaded`, the row as the editor read it, so
// that what another workstation or a posting wrote meanwhile into the other
// columns stays. Both maps are made by the same function from the editor's
// record. Names come from the program, values are bound. Returns the names
// of the columns written; none changed: nothing is written. *found says
// whether the row is there. Run it inside the caller's transaction.
QStringList updateChanged(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                          const QVariant &key, const QVariantMap &loaded, const QVariantMap &edited,
                          bool *found = nullptr);

// One statement run many times with new values, as a posting runs the same
// few statements for every line: compiled on construction (a statement
// SQLite refuses throws here), then run through exec above, which keeps it.
// Every run must give a value to each parameter the statement names, and
// throws SqlError on any failure. The returned query is positioned before its
// first row; running again finishes the run before.
class Prepared
{
public:
    Prepared(const QSqlDatabase &db, const QString &statement);
    QSqlQuery &exec(const QVariantMap &params = {});

private:
    QSqlDatabase m_db;
    QString m_statement;
    QSqlQuery m_query;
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

// No statement stays open across a write on its connection: a select's
// query is read to its end or finished (a Rows gone, a forEach returned)
// before an insert, update, delete or Transaction runs on the same
// connection, and a unit of work that reads and then writes begins with a
// Transaction. An open read holds a read lock, and a write that asks for the
// write lock while holding one gets "busy" at once whenever another
// workstation writes, without the busy wait. Every write is checked: strict,
// it throws SqlError naming the open statements; otherwise the offence is
// written to the program's standard error (qWarning; the program keeps no
// log file) once per statement and the write goes on, as a sale refused
// outright is worse than the busy wait it risks. Strict in a
// build without NDEBUG and where the environment has
// MEROVAN_STRICT_STATEMENTS=1 (every test run sets it).
void setStrictStatements(bool strict);
bool strictStatements();

// How long a statement on the connection waits for the lock of another
// connection (another workstation's posting, a compaction or a restore by
// another copy of the program) before it fails with a busy SqlError. From
// the first second of waiting on, waiting(true) is called every half second
// (the program shows its wait window there); waiting(false) once the
// statement that waited has returned or failed.
void setBusyWait(const QSqlDatabase &db, int limitMs, std::function<void(bool waiting)> waiting);

// While one lives, every statement that changes the database (insert,
// update, delete) run on the connection through exec, scalar, select,
// Prepared or write is recorded with its values: the posting benchmark
// replays exactly what a posting writes.
class StatementLog
{
public:
    struct Entry
    {
        QString statement;
        QVariantMap params;
        QVector<QVariant> values;  // by position, when run through write
    };
    explicit StatementLog(const QSqlDatabase &db);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    QString connectionName;
    QVector<Entry> entries;
};

// The SQLite handle behind a connection (for the online backup API and error
// codes), or null when the connection is not an open SQLite one.
sqlite3 *handle(const QSqlDatabase &db);

// Table and column names present in the database, compared without regard to case.
bool tableExists(const QSqlDatabase &db, const QString &table);
bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column);

} // namespace Sql
