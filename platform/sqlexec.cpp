#include "platform/sqlexec.h"

#include "common/datetext.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

SqlError::SqlError(const QString &message, const QString &statement, bool busy)
    : std::runtime_error((message + QStringLiteral(" [") + statement + QLatin1Char(']')).toStdString()),
      m_message(message), m_statement(statement), m_busy(busy)
{
}

namespace Sql {

namespace {

// The busy wait of one connection; the handler's context.
struct BusyWait
{
    int limitMs = 0;
    std::function<void(bool)> waiting;
    QElapsedTimer since;
    qint64 lastShown = -1;  // ms into the wait when waiting(true) was last called
};

std::map<QString, std::unique_ptr<BusyWait>> g_busyWaits;  // by connection name
BusyWait *g_waitShown = nullptr;                            // the wait on screen

int busyHandler(void *context, int count)
{
    auto *w = static_cast<BusyWait *>(context);
    if (count == 0) {
        w->since.start();
        w->lastShown = -1;
    }
    const qint64 waited = w->since.elapsed();
    if (waited >= w->limitMs)
        return 0;
    if (waited >= 1000 && w->waiting && (w->lastShown < 0 || waited - w->lastShown >= 500)) {
        w->lastShown = waited;
        g_waitShown = w;
        w->waiting(true);
    }
    sqlite3_sleep(count < 20 ? 5 : 20);
    return 1;
}

// Ends a wait on screen once the statement that waited is through.
struct BusyWaitEnd
{
    ~BusyWaitEnd()
    {
        if (BusyWait *w = g_waitShown) {
            g_waitShown = nullptr;
            w->waiting(false);
        }
    }
};

StatementLog *g_log = nullptr;

// Throw at a statement left open across a write (requireNothingOpen), or
// only write it to standard error.
bool strictFromStart()
{
#ifdef NDEBUG
    return qEnvironmentVariableIntValue("MEROVAN_STRICT_STATEMENTS") != 0;
#else
    return true;
#endif
}
bool g_strictStatements = strictFromStart();

bool writes(const QString &statement)
{
    const QStringRef head = statement.leftRef(16).trimmed();
    for (const char *verb : {"insert", "update", "delete", "replace"})
        if (head.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

void record(const QString &connectionName, const QString &statement, const QVariantMap &params,
            const QVector<QVariant> &values = {})
{
    if (g_log && g_log->connectionName == connectionName)
        g_log->entries.append({statement, params, values});
}

bool isBusy(const QSqlDatabase &db)
{
    sqlite3 *const h = handle(db);
    if (!h)
        return false;
    const int code = sqlite3_errcode(h) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

SqlError failure(const QSqlDatabase &db, const QString &message, const QString &statement)
{
    if (isBusy(db))
        return SqlError(QStringLiteral("数据库正忙，请稍后再试"), statement, true);
    return SqlError(message, statement);
}

} // namespace

void setStrictStatements(bool strict)
{
    g_strictStatements = strict;
}

bool strictStatements()
{
    return g_strictStatements;
}

StatementLog::StatementLog(const QSqlDatabase &db) : connectionName(db.connectionName())
{
    g_log = this;
}

StatementLog::~StatementLog()
{
    if (g_log == this)
        g_log = nullptr;
}

void setBusyWait(const QSqlDatabase &db, int limitMs, std::function<void(bool)> waiting)
{
    sqlite3 *const h = handle(db);
    if (!h)
        return;
    auto w = std::make_unique<BusyWait>();
    w->limitMs = limitMs;
    w->waiting = std::move(waiting);
    sqlite3_busy_handler(h, busyHandler, w.get());
    std::unique_ptr<BusyWait> &slot = g_busyWaits[db.connectionName()];
    if (g_waitShown == slot.get())
        g_waitShown = nullptr;
    slot = std::move(w);
}

const char *const ConnectionName = "con1";

QSqlDatabase connection() { return QSqlDatabase::database(QLatin1String(ConnectionName), false); }

QVariant bindable(const QVariant &value)
{
    switch (value.userType()) {
    // An empty date (an invalid one) is stored as NULL, never as a text.
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(DateText::stored(value.toDateTime())) : QVariant();
    case QMetaType::QDate: return value.toDate().isValid() ? QVariant(DateText::stored(value.toDate())) : QVariant();
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: return value;
    }
}

SqliteValue SqliteValue::of(const QVariant &raw)
{
    const QVariant v = bindable(raw);
    SqliteValue value;
    if (v.isNull())
        return value;
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        value.kind = Integer;
        value.integer = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        value.kind = Real;
        value.real = v.toDouble();
        if (!std::isfinite(value.real))
            throw SqlError(QStringLiteral("数值无效（无穷大或不是数字），不能写入数据库"), QString());
        break;
    case QMetaType::QByteArray:
        value.kind = Blob;
        value.bytes = v.toByteArray();
        break;
    default:
        value.kind = Text;
        value.bytes = v.toString().toUtf8();
    }
    return value;
}

int SqliteValue::bind(sqlite3_stmt *stmt, int index, bool kept) const
{
    const auto lifetime = kept ? SQLITE_STATIC : SQLITE_TRANSIENT;
    switch (kind) {
    case Null: return sqlite3_bind_null(stmt, index);
    case Integer: return sqlite3_bind_int64(stmt, index, integer);
    case Real: return sqlite3_bind_double(stmt, index, real);
    case Text: return sqlite3_bind_text(stmt, index, bytes.constData(), bytes.size(), lifetime);
    case Blob: return sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), lifetime);
    }
    return SQLITE_MISUSE;
}

sqlite3 *handle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid())
        return nullptr;
    // Every statement asks: the handle's type is recognised by its name once
    // (a look-up under the type registry's lock), then by its number.
    static std::atomic<int> sqliteType{QMetaType::UnknownType};
    const int known = sqliteType.load(std::memory_order_relaxed);
    if (known == QMetaType::UnknownType) {
        if (qstrcmp(h.typeName(), "sqlite3*") != 0)
            return nullptr;
        sqliteType.store(h.userType(), std::memory_order_relaxed);
    } else if (h.userType() != known) {
        return nullptr;
    }
    return *static_cast<sqlite3 *const *>(h.constData());
}

namespace {

// --- compiled statements ---------------------------------------------------
//
// Every statement runs through one path: compiled once per connection and
// kept, its parameter names resolved to positions once, then bound by
// position and stepped through the SQLite C API. Qt's SQLite driver compiles
// it (QSQLiteResult::prepare on the statement's own text), because the driver
// finalizes the statements of every result it made when the connection
// closes; sqlite3_close would refuse a connection with statements of ours
// still compiled and leave the file open.

// The driver's protected prepare(), which compiles the text as it is (the
// public QSqlQuery::prepare rewrites named parameters first), and lastError().
struct ResultAccess : QSqlResult
{
    static bool compile(QSqlResult *r, const QString &statement) { return (r->*(&ResultAccess::prepare))(statement); }
    static QSqlError errorOf(const QSqlResult *r) { return (r->*(&ResultAccess::lastError))(); }
};

struct Compiled
{
    std::unique_ptr<QSqlResult> owner;  // the driver's result that compiled it and finalizes it at close
    QString statement;
    QVector<QString> names;       // the parameters by position - 1, without ':' (empty: a nameless one)
    QVector<QString> colonNames;  // the same with ':'
    bool writes = false;
    // A write, or a BEGIN that takes the write lock: nothing of the
    // connection may be open when it runs (requireNothingOpen).
    bool takesWriteLock = false;
    bool warned = false;  // its offence was written to the log once
    bool inUse = false;
    // Stepped onto a row and neither reset nor read to its end; counted in
    // the connection's openOnConnection while so.
    bool open = false;
    std::shared_ptr<int> openOnConnection;
    bool cached = false;
    quint64 lastUse = 0;
    QSqlRecord record;
    bool recordKnown = false;

    // Null once the connection closed (the driver finalized it).
    sqlite3_stmt *stmt() const
    {
        const QVariant h = owner->handle();
        return h.isValid() ? *static_cast<sqlite3_stmt *const *>(h.constData()) : nullptr;
    }
};
using CompiledPtr = std::shared_ptr<Compiled>;

// The compiled statements of one open connection.
struct Cache
{
    QPointer<QSqlDriver> driver;
    sqlite3 *handle = nullptr;
    QHash<QString, CompiledPtr> statements;
    quint64 uses = 0;
    std::shared_ptr<int> open = std::make_shared<int>(0);  // its statements open now
};

// Statements are kept up to this many per connection; beyond it the half
// used longest ago goes. Texts longer than LongestKept (bulk inserts with
// their values written in) are compiled for one run only.
constexpr int MostKept = 400;
constexpr int LongestKept = 4000;

// By driver. The program's connections live on the main thread; each thread
// keeps its own. Never destroyed: at exit the driver finalizes what it made.
Cache &cacheOf(QSqlDriver *driver, sqlite3 *h)
{
    thread_local auto *caches = new std::map<const QSqlDriver *, Cache>;
    Cache &c = (*caches)[driver];
    if (c.driver != driver || c.handle != h) {
        // A connection closed and opened again, or a new driver where a
        // deleted one stood: what was compiled belongs to the old handle.
        c.statements.clear();
        c.open = std::make_shared<int>(0);
        c.driver = driver;
        c.handle = h;
        for (auto it = caches->begin(); it != caches->end();)
            it = it->second.driver.isNull() ? caches->erase(it) : std::next(it);
    }
    return c;
}

void trim(Cache &c)
{
    if (c.statements.size() <= MostKept)
        return;
    QVector<quint64> uses;
    for (const CompiledPtr &p : qAsConst(c.statements))
        uses << p->lastUse;
    std::sort(uses.begin(), uses.end());
    const quint64 oldest = uses.at(uses.size() / 2);
    for (auto it = c.statements.begin(); it != c.statements.end();) {
        if (it.value()->lastUse < oldest && !it.value()->inUse) {
            it.value()->cached = false;
            it = c.statements.erase(it);
        } else {
            ++it;
        }
    }
}

// BEGIN IMMEDIATE or EXCLUSIVE: takes the write lock before anything is read.
bool beginsWriting(const QString &statement)
{
    const QString head = statement.left(24).simplified();
    return head.startsWith(QLatin1String("begin immediate"), Qt::CaseInsensitive)
           || head.startsWith(QLatin1String("begin exclusive"), Qt::CaseInsensitive);
}

CompiledPtr compile(const QSqlDatabase &db, sqlite3 *h, const QString &statement, const Cache &cache)
{
    auto c = std::make_shared<Compiled>();
    c->owner.reset(db.driver()->createResult());
    c->statement = statement;
    c->openOnConnection = cache.open;
    if (!ResultAccess::compile(c->owner.get(), statement)) {
        const QSqlError e = ResultAccess::errorOf(c->owner.get());
        const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        throw SqlError(text.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(h)) : text, statement);
    }
    if (sqlite3_stmt *stmt = c->stmt()) {
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            const char *raw = sqlite3_bind_parameter_name(stmt, i);
            const QString name = raw ? QString::fromUtf8(raw) : QString();
            c->colonNames << name;
            c->names << (name.isEmpty() ? name : name.mid(1));
        }
        c->takesWriteLock = !sqlite3_stmt_readonly(stmt) || beginsWriting(statement);
    }
    c->writes = writes(statement);
    return c;
}

// The compiled statement for one run, marked in use: the kept one, or when
// that is running (a query still being read runs the same text again) one
// compiled for this run alone.
CompiledPtr acquire(const QSqlDatabase &db, const QString &statement)
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库未连接"), statement);
    sqlite3 *const h = handle(db);
    if (!h)
        throw SqlError(QStringLiteral("不是SQLite数据库连接"), statement);
    Cache &cache = cacheOf(db.driver(), h);
    CompiledPtr &kept = cache.statements[statement];
    CompiledPtr c;
    if (kept && !kept->inUse && kept->stmt()) {
        c = kept;
    } else if (kept && kept->inUse) {
        c = compile(db, h, statement, cache);
    } else {
        c = compile(db, h, statement, cache);
        if (statement.size() <= LongestKept) {
            c->cached = true;
            kept = c;
        } else {
            cache.statements.remove(statement);
        }
    }
    c->lastUse = ++cache.uses;
    c->inUse = true;
    trim(cache);
    return c;
}

void opened(Compiled &c)
{
    if (!c.open) {
        c.open = true;
        ++*c.openOnConnection;
    }
}

void closed(Compiled &c)
{
    if (c.open) {
        c.open = false;
        --*c.openOnConnection;
    }
}

// Ends a run: the statement is reset (its locks and bindings let go) and
// may run again.
void release(Compiled &c)
{
    closed(c);
    if (!c.inUse)
        return;
    if (sqlite3_stmt *stmt = c.stmt())
        sqlite3_reset(stmt);
    c.inUse = false;
}

// A value to bind to the statement: a refused one fails naming the statement.
SqliteValue valueOf(const Compiled &c, const QVariant &value)
{
    try {
        return SqliteValue::of(value);
    } catch (const SqlError &e) {
        throw SqlError(e.message(), c.statement);
    }
}

// Every parameter the statement names must be given a value: a misspelt or
// forgotten name would otherwise run the statement with NULL there, silently.
void bindValues(const Compiled &c, sqlite3_stmt *stmt, const QVariantMap &params)
{
    for (int i = 0; i < c.names.size(); ++i) {
        if (c.names.at(i).isEmpty())
            continue;  // a nameless "?" has no value by name
        auto it = params.constFind(c.names.at(i));
        if (it == params.constEnd())
            it = params.constFind(c.colonNames.at(i));
        if (it == params.constEnd())
            throw SqlError(QStringLiteral("参数未赋值: %1").arg(c.colonNames.at(i)), c.statement);
        valueOf(c, it.value()).bind(stmt, i + 1);
    }
}

// Values by position, from a braced list or a vector.
struct Values
{
    const QVariant *data;
    int size;
    const QVariant *begin() const { return data; }
    const QVariant *end() const { return data + size; }
};

// The same by position: exactly one value for each parameter.
void bindValues(const Compiled &c, sqlite3_stmt *stmt, Values values)
{
    if (values.size != c.names.size())
        throw SqlError(QStringLiteral("参数个数不符: %1个值, 语句有%2个参数").arg(values.size).arg(c.names.size()),
                       c.statement);
    int index = 0;
    for (const QVariant &v : values)
        valueOf(c, v).bind(stmt, ++index);
}

// A value as Qt's SQLite driver gives it: NULL is a null text.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    case SQLITE_NULL: return QVariant(QVariant::String);
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
}

QVariant::Type declaredType(const char *declared, int stored)
{
    if (!declared) {
        switch (stored) {
        case SQLITE_INTEGER: return QVariant::Int;
        case SQLITE_FLOAT: return QVariant::Double;
        case SQLITE_BLOB: return QVariant::ByteArray;
        case SQLITE_TEXT: return QVariant::String;
        default: return QVariant::Invalid;
        }
    }
    const QString t = QString::fromUtf8(declared).toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QVariant::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real")
        || t.startsWith(QLatin1String("numeric")))
        return QVariant::Double;
    if (t == QLatin1String("blob"))
        return QVariant::ByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QVariant::Bool;
    return QVariant::String;
}

// Runs the bound statement's first step; SQLITE_ROW or SQLITE_DONE, else throws.
int firstStep(const QSqlDatabase &db, Compiled &c, sqlite3_stmt *stmt);

// What Sql::exec hands back inside its QSqlQuery: the rows of a kept
// statement, read forwards. The statement stays in use until its last row is
// read, the query finished or the query gone; a write or an empty result
// gives it back at once.
class StatementResult : public QSqlResult
{
public:
    StatementResult(const QSqlDriver *driver, CompiledPtr c, int firstRc, qint64 changes, qint64 insertId)
        : QSqlResult(driver), m_compiled(std::move(c)), m_stmt(m_compiled->stmt()), m_rowWaiting(firstRc == SQLITE_ROW),
          m_changes(int(changes)), m_insertId(insertId)
    {
        setQuery(m_compiled->statement);
        setForwardOnly(true);
        setSelect(sqlite3_column_count(m_stmt) > 0);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        if (!m_rowWaiting)
            done();
    }
    ~StatementResult() override { done(); }

protected:
    QVariant data(int i) override
    {
        sqlite3_stmt *stmt = current();
        if (!stmt || i < 0 || i >= sqlite3_data_count(stmt))
            return QVariant();
        return columnValue(stmt, i);
    }
    bool isNull(int i) override
    {
        sqlite3_stmt *stmt = current();
        return !stmt || i < 0 || i >= sqlite3_data_count(stmt) || sqlite3_column_type(stmt, i) == SQLITE_NULL;
    }
    bool reset(const QString &) override { return false; }  // a new text goes through Sql::exec
    bool fetch(int i) override { return i == at() + 1 || (at() == QSql::BeforeFirstRow && i == 0) ? fetchNext() : false; }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow ? fetchNext() : false; }
    bool fetchLast() override { return false; }
    bool fetchNext() override
    {
        if (m_rowWaiting) {
            m_rowWaiting = false;
            setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
            return true;
        }
        sqlite3_stmt *stmt = current();
        if (!stmt)
            return false;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
            return true;
        }
        if (rc != SQLITE_DONE)
            setLastError(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))),
                                   QSqlError::StatementError));
        done();
        return false;
    }
    int size() override { return -1; }
    int numRowsAffected() override { return m_changes; }
    QVariant lastInsertId() const override { return m_insertId ? QVariant(m_insertId) : QVariant(); }
    QSqlRecord record() const override
    {
        Compiled &c = *m_compiled;
        sqlite3_stmt *stmt = c.stmt();
        if (!c.recordKnown && stmt) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(QLatin1Char('"'));
                const int stored = m_open ? sqlite3_column_type(stmt, i) : -1;
                QSqlField field(name, declaredType(sqlite3_column_decltype(stmt, i), stored),
                                QString::fromUtf8(sqlite3_column_table_name(stmt, i)));
                c.record.append(field);
            }
            c.recordKnown = true;
        }
        return c.record;
    }
    void detachFromResultSet() override { done(); }

private:
    // The statement while it stands on a row of this result.
    sqlite3_stmt *current() const { return m_open && m_compiled->stmt() == m_stmt ? m_stmt : nullptr; }
    void done()
    {
        if (!m_open)
            return;
        m_open = false;
        m_rowWaiting = false;
        release(*m_compiled);
    }

    CompiledPtr m_compiled;
    sqlite3_stmt *m_stmt;
    bool m_rowWaiting;
    bool m_open = true;
    int m_changes;
    qint64 m_insertId;
};

} // namespace

namespace {

// A statement of the connection still open (stepped onto a row, neither
// read to its end nor finished) holds a read lock. A write on the same
// connection then asks for the write lock while holding it, and when another
// connection is writing SQLite answers "busy" at once instead of waiting,
// since waiting could deadlock: the scan at one counter fails while the
// other counter posts. So no statement stays open across a write. Checked
// before every write and BEGIN IMMEDIATE: a count of the open statements and
// SQLite's transaction state of the connection, both cheap; only an offence
// lists the open statements.
void requireNothingOpen(Compiled &c, sqlite3_stmt *stmt)
{
    sqlite3 *const h = sqlite3_db_handle(stmt);
    const bool reading = sqlite3_txn_state(h, "main") == SQLITE_TXN_READ;
    if (*c.openOnConnection == 0 && !reading)
        return;
    QStringList open;
    for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (s != stmt && sqlite3_stmt_busy(s))
            open << QString::fromUtf8(sqlite3_sql(s)).simplified();
    if (open.isEmpty() && !reading)
        return;  // counted open, but SQLite ended it (a rollback ends every read)
    const QString what = open.isEmpty() ? QStringLiteral("已读取数据的事务（应以BEGIN IMMEDIATE开始）")
                                        : open.join(QStringLiteral("；"));
    const SqlError e(QStringLiteral("同一连接上的查询尚未读完就写入数据库（其他工作站写入时会报数据库正忙）：") + what,
                     c.statement);
    if (g_strictStatements)
        throw e;
    if (!c.warned) {
        c.warned = true;
        qWarning("%s", e.what());
    }
}

int firstStep(const QSqlDatabase &db, Compiled &c, sqlite3_stmt *stmt)
{
    if (c.takesWriteLock)
        requireNothingOpen(c, stmt);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        opened(c);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    const SqlError e = failure(db, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), c.statement);
    release(c);
    throw e;
}

// A run of one statement: acquired and bound; given back when the run ends
// unless a result took it over.
struct Run
{
    CompiledPtr c;
    sqlite3_stmt *stmt = nullptr;
    bool handedOver = false;
    template <class Given>
    Run(const QSqlDatabase &db, const QString &statement, const Given &values) : c(acquire(db, statement))
    {
        stmt = c->stmt();
        if (!stmt) {
            release(*c);
            throw SqlError(QStringLiteral("空语句"), statement);
        }
        try {
            bindValues(*c, stmt, values);
        } catch (...) {
            release(*c);
            throw;
        }
    }
    ~Run()
    {
        if (!handedOver)
            release(*c);
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;
};

} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    const BusyWaitEnd busyWaitEnd;
    Run run(db, statement, params);
    const int rc = firstStep(db, *run.c, run.stmt);
    const bool changes = !sqlite3_stmt_readonly(run.stmt);
    sqlite3 *const h = sqlite3_db_handle(run.stmt);
    if (g_log && run.c->writes)
        record(db.connectionName(), statement, params);
    // The result owns the run from here on.
    run.handedOver = true;
    return QSqlQuery(new StatementResult(db.driver(), run.c, rc, changes ? sqlite3_changes64(h) : 0,
                                         changes ? sqlite3_last_insert_rowid(h) : 0));
}

QSqlQuery exec(const QString &statement, const QVariantMap &params)
{
    return exec(connection(), statement, params);
}

namespace {

int writeValues(const QSqlDatabase &db, const QString &statement, Values values)
{
    const BusyWaitEnd busyWaitEnd;
    Run run(db, statement, values);
    firstStep(db, *run.c, run.stmt);
    if (g_log && run.c->writes)
        record(db.connectionName(), statement, {}, QVector<QVariant>(values.begin(), values.end()));
    return sqlite3_stmt_readonly(run.stmt) ? 0 : int(sqlite3_changes64(sqlite3_db_handle(run.stmt)));
}

} // namespace

int write(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values)
{
    return writeValues(db, statement, {values.begin(), int(values.size())});
}

int write(const QSqlDatabase &db, const QString &statement, const QVector<QVariant> &values)
{
    return writeValues(db, statement, {values.constData(), values.size()});
}

struct Rows::State
{
    QSqlDatabase db;
    Run run;
    bool stepped = false;
    bool done = false;
    State(const QSqlDatabase &d, const QString &statement, Values values) : db(d), run(d, statement, values) {}
};

Rows::Rows(const QSqlDatabase &db, const QString &statement, std::initializer_list<QVariant> values)
    : m_state(std::make_unique<State>(db, statement, Values{values.begin(), int(values.size())})),
      m_row(m_state->run.stmt)
{
}

Rows::Rows(const QSqlDatabase &db, const QString &statement, const QVector<QVariant> &values)
    : m_state(std::make_unique<State>(db, statement, Values{values.constData(), values.size()})),
      m_row(m_state->run.stmt)
{
}

Rows::~Rows() = default;

bool Rows::next()
{
    State &s = *m_state;
    if (s.done)
        return false;
    const BusyWaitEnd busyWaitEnd;
    // A failed step ends the rows too.
    s.done = true;
    int rc;
    if (!s.stepped) {
        s.stepped = true;
        rc = firstStep(s.db, *s.run.c, s.run.stmt);
    } else {
        rc = sqlite3_step(s.run.stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw failure(s.db, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s.run.stmt))), s.run.c->statement);
    }
    s.done = rc != SQLITE_ROW;
    if (s.done)
        closed(*s.run.c);
    return !s.done;
}

namespace {

// The texts of one result column, each kept once, so that equal short texts
// share one QString: that saves an allocation per cell and most of the memory
// of a large result. Neighbouring rows often repeat the text before (one
// document's lines, one day), which is tried first; else an open-addressing
// table over one buffer of the texts' bytes finds it. A column with too many
// different texts (remarks, posting times) stops being looked up.
class ColumnTexts
{
public:
    QString text(const char *data, int size)
    {
        if (size > MaxSize || !m_sharing)
            return QString::fromUtf8(data, size);
        if (m_last >= 0 && equals(m_entries[size_t(m_last)], data, size))
            return m_entries[size_t(m_last)].value;
        const uint hash = qHashBits(data, size_t(size));
        if (m_slots.empty())
            m_slots.assign(64, -1);
        size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        for (; m_slots[i] >= 0; i = (i + 1) & mask) {
            const Entry &e = m_entries[size_t(m_slots[i])];
            if (e.hash == hash && equals(e, data, size)) {
                m_last = m_slots[i];
                return e.value;
            }
        }
        if (m_entries.size() >= MaxShared) {
            m_sharing = false;
            m_last = -1;
            std::vector<Entry>().swap(m_entries);
            std::vector<int>().swap(m_slots);
            std::string().swap(m_bytes);
            return QString::fromUtf8(data, size);
        }
        m_last = int(m_entries.size());
        m_entries.push_back(Entry{hash, m_bytes.size(), size, QString::fromUtf8(data, size)});
        m_bytes.append(data, size_t(size));
        m_slots[i] = m_last;
        if (m_entries.size() * 2 > m_slots.size())
            grow();
        return m_entries.back().value;
    }

private:
    static constexpr int MaxSize = 64;
    static constexpr size_t MaxShared = 32768;
    struct Entry
    {
        uint hash;
        size_t offset;
        int size;
        QString value;
    };

    bool equals(const Entry &e, const char *data, int size) const
    {
        return e.size == size && std::memcmp(m_bytes.data() + e.offset, data, size_t(size)) == 0;
    }

    void grow()
    {
        m_slots.assign(m_slots.size() * 2, -1);
        const size_t mask = m_slots.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            size_t i = m_entries[e].hash & mask;
            while (m_slots[i] >= 0)
                i = (i + 1) & mask;
            m_slots[i] = int(e);
        }
    }

    std::vector<Entry> m_entries;
    std::vector<int> m_slots;  // entry numbers, -1 free; a power of two, at most half full
    std::string m_bytes;       // the entries' UTF-8 bytes one after the other
    int m_last = -1;
    bool m_sharing = true;
};

} // namespace

namespace {

thread_local RowProgress *t_rowProgress = nullptr;

// Every RowStep rows, the thread's RowProgress hears the count; a false
// answer stops the select.
constexpr qint64 RowStep = 4096;

void rowRead(qint64 rows, const QString &statement)
{
    if (t_rowProgress && rows % RowStep == 0 && !t_rowProgress->report(rows))
        throw SqlError(QStringLiteral("查询已停止"), statement);
}

} // namespace

RowProgress::RowProgress(std::function<bool(qint64)> onRows) : m_onRows(std::move(onRows)), m_outer(t_rowProgress)
{
    t_rowProgress = this;
}

RowProgress::~RowProgress()
{
    t_rowProgress = m_outer;
}

RowProgress *RowProgress::current()
{
    return t_rowProgress;
}

void select(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
            QStringList *fields, QVector<QVector<QVariant>> *rows)
{
    const BusyWaitEnd busyWaitEnd;
    fields->clear();
    rows->clear();
    if (statement.trimmed().isEmpty())
        return;
    Run run(db, statement, params);
    sqlite3_stmt *const stmt = run.stmt;
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i)
        *fields << QString::fromUtf8(sqlite3_column_name(stmt, i));
    // Units, partners, goods, dates and names repeat down a column: equal
    // short texts share one QString (ColumnTexts).
    std::vector<ColumnTexts> texts(static_cast<size_t>(columns));
    for (int rc = firstStep(db, *run.c, stmt); rc != SQLITE_DONE; rc = sqlite3_step(stmt)) {
        if (rc != SQLITE_ROW)
            throw failure(db, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), statement);
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: row[i] = qlonglong(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: row[i] = sqlite3_column_double(stmt, i); break;
            case SQLITE_TEXT:
                row[i] = texts[size_t(i)].text(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                               sqlite3_column_bytes(stmt, i));
                break;
            case SQLITE_BLOB:
                row[i] = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
                break;
            default: break;  // NULL stays an invalid QVariant
            }
        }
        rows->append(std::move(row));
        rowRead(rows->size(), statement);
    }
    if (g_log && run.c->writes)
        record(db.connectionName(), statement, params);
}

namespace {

RowView::Kind kindOf(int type)
{
    switch (type) {
    case SQLITE_NULL: return RowView::Kind::Null;
    case SQLITE_INTEGER: return RowView::Kind::Integer;
    case SQLITE_FLOAT: return RowView::Kind::Real;
    case SQLITE_TEXT: return RowView::Kind::Text;
    default: return RowView::Kind::Blob;
    }
}

} // namespace

RowView::Kind RowView::kind(int column) const { return kindOf(sqlite3_column_type(m_stmt, column)); }

// The column's value as SQLite holds it for the row. SQLite calls it
// unprotected: asked about only from the connection's own thread, as every
// statement here is (the connection has no mutex of its own either).
RowView::Cell RowView::cell(int column) const { return Cell(sqlite3_column_value(m_stmt, column)); }

RowView::Kind RowView::Cell::kind() const { return kindOf(sqlite3_value_type(m_value)); }

qint64 RowView::Cell::integer() const { return sqlite3_value_int64(m_value); }

double RowView::Cell::real() const { return sqlite3_value_double(m_value); }

std::string_view RowView::Cell::utf8View() const
{
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(m_value));
    return text ? std::string_view(text, size_t(sqlite3_value_bytes(m_value))) : std::string_view();
}

bool RowView::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

bool RowView::isInteger(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER; }

bool RowView::isReal(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_FLOAT; }

qint64 RowView::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

double RowView::real(int column) const { return sqlite3_column_double(m_stmt, column); }

double RowView::figure(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return double(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(m_stmt, column);
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

double figure(const QVariant &stored)
{
    switch (stored.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return stored.toDouble();
    case QMetaType::Double:
    case QMetaType::Float:
        return stored.isNull() ? std::numeric_limits<double>::quiet_NaN() : stored.toDouble();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double requireFigure(const QVariant &stored, double limit, const QString &what)
{
    const double value = figure(stored);
    if (std::isnan(value))
        throw std::range_error((what + (stored.isNull() ? QStringLiteral("为空") : QStringLiteral("不是数字"))).toStdString());
    if (!(std::isfinite(value) && std::fabs(value) < limit))
        throw std::range_error((what + QStringLiteral("超出范围")).toStdString());
    return value;
}

QByteArray RowView::utf8(int column) const
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? QByteArray::fromRawData(text, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

QVariant RowView::value(int column) const
{
    return isNull(column) ? QVariant() : columnValue(m_stmt, column);
}

void forEach(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
             const std::function<void(const RowView &)> &row, QStringList *fields)
{
    const BusyWaitEnd busyWaitEnd;
    Run run(db, statement, params);
    sqlite3_stmt *const stmt = run.stmt;
    if (fields) {
        fields->clear();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            *fields << QString::fromUtf8(sqlite3_column_name(stmt, i));
    }
    const RowView view(stmt);
    qint64 read = 0;
    for (int rc = firstStep(db, *run.c, stmt); rc != SQLITE_DONE; rc = sqlite3_step(stmt)) {
        if (rc != SQLITE_ROW)
            throw failure(db, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), statement);
        row(view);
        rowRead(++read, statement);
    }
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    const BusyWaitEnd busyWaitEnd;
    Run run(db, statement, params);
    const int rc = firstStep(db, *run.c, run.stmt);
    if (g_log && run.c->writes)
        record(db.connectionName(), statement, params);
    if (rc != SQLITE_ROW || sqlite3_column_count(run.stmt) == 0)
        return QVariant();
    return columnValue(run.stmt, 0);
}

QVariant scalar(const QString &statement, const QVariantMap &params)
{
    return scalar(connection(), statement, params);
}

Prepared::Prepared(const QSqlDatabase &db, const QString &statement) : m_db(db), m_statement(statement)
{
    // Compiled now, so that a statement SQLite refuses fails here.
    release(*acquire(db, statement));
}

QSqlQuery &Prepared::exec(const QVariantMap &params)
{
    // The run before is over: its statement runs again.
    m_query.finish();
    m_query = Sql::exec(m_db, m_statement, params);
    return m_query;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    exec(m_db, QStringLiteral("BEGIN IMMEDIATE")).finish();
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        exec(m_db, QStringLiteral("ROLLBACK")).finish();
    } catch (const SqlError &) {
        // Nothing to roll back (SQLite ended the transaction itself after an
        // error), or the connection is gone.
    }
}

void Transaction::commit()
{
    exec(m_db, QStringLiteral("COMMIT")).finish();
    m_open = false;
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    return scalar(db,
                  QStringLiteral("select count(*) from sqlite_master where type in ('table','view') and lower(name)=lower(:n)"),
                  {{QStringLiteral("n"), table}})
               .toInt() > 0;
}

bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList updateChanged(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                          const QVariant &key, const QVariantMap &loaded, const QVariantMap &edited, bool *found)
{
    QStringList columns;
    QStringList sets;
    QVariantMap values;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
        const auto was = loaded.constFind(it.key());
        if (was != loaded.constEnd() && was.value() == it.value())
            continue;
        columns << it.key();
        sets << it.key() + QStringLiteral("=:v") + QString::number(values.size());
        values.insert(QStringLiteral("v") + QString::number(values.size()), it.value());
    }
    values.insert(QStringLiteral("key"), key);
    bool there = false;
    if (columns.isEmpty()) {
        there = scalar(db, QStringLiteral("select 1 from %1 where %2=:key").arg(table, keyColumn), values).isValid();
    } else {
        there = exec(db, QStringLiteral("update %1 set %2 where %3=:key").arg(table, sets.join(QLatin1Char(',')), keyColumn),
                     values)
                    .numRowsAffected()
            > 0;
    }
    if (found)
        *found = there;
    return there ? columns : QStringList();
}

} // namespace Sql
