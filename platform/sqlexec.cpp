#include "platform/sqlexec.h"

#include "common/datetext.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <memory>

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

bool writes(const QString &statement)
{
    const QStringRef head = statement.leftRef(16).trimmed();
    for (const char *verb : {"insert", "update", "delete", "replace"})
        if (head.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

void record(const QString &connectionName, const QString &statement, const QVariantMap &params)
{
    if (g_log && g_log->connectionName == connectionName)
        g_log->entries.append({statement, params});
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

static void checkParams(sqlite3_stmt *stmt, const QVariantMap &params, const QString &statement);

// The parameter check for a statement that Qt runs: SQLite names the
// statement's parameters. A statement SQLite refuses is left to Qt's own error.
static void checkParams(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    sqlite3 *const handle = Sql::handle(db);
    if (!handle)
        return;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &stmt, nullptr) != SQLITE_OK || !stmt)
        return;
    struct Finalizer
    {
        sqlite3_stmt *s;
        ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};
    checkParams(stmt, params, statement);
}

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    const BusyWaitEnd busyWaitEnd;
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库未连接"), statement);
    if (statement.contains(QLatin1Char(':')))
        checkParams(db, statement, params);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw SqlError(q.lastError().text(), statement);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(name, bindable(it.value()));
    }
    if (!q.exec())
        throw failure(db, q.lastError().text(), statement);
    if (g_log && writes(statement))
        record(db.connectionName(), statement, params);
    return q;
}

QSqlQuery exec(const QString &statement, const QVariantMap &params)
{
    return exec(connection(), statement, params);
}

sqlite3 *handle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

// Every parameter the statement names must be given a value: a misspelt or
// forgotten name would otherwise run the statement with NULL there, silently.
static void checkParams(sqlite3_stmt *stmt, const QVariantMap &params, const QString &statement)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(stmt, i);
        if (!raw)
            continue;  // a nameless "?" is bound by position elsewhere
        const QString name = QString::fromUtf8(raw);
        if (!params.contains(name.mid(1)) && !params.contains(name))
            throw SqlError(QStringLiteral("参数未赋值: %1").arg(name), statement);
    }
}

static void bindSqlite(sqlite3_stmt *stmt, const QString &name, const QVariant &raw)
{
    const int index = sqlite3_bind_parameter_index(stmt, (QLatin1Char(':') + name).toUtf8().constData());
    if (index == 0)
        return;
    const QVariant v = bindable(raw);
    if (v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
    }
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

void select(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
            QStringList *fields, QVector<QVector<QVariant>> *rows)
{
    const BusyWaitEnd busyWaitEnd;
    fields->clear();
    rows->clear();
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库未连接"), statement);
    sqlite3 *const handle = Sql::handle(db);
    if (!handle) {
        QSqlQuery q = exec(db, statement, params);
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            *fields << rec.fieldName(i);
        while (q.next()) {
            QVector<QVariant> row(fields->size());
            for (int i = 0; i < fields->size(); ++i)
                row[i] = q.value(i);
            rows->append(std::move(row));
        }
        q.finish();
        return;
    }

    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &stmt, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), statement);
    struct Finalizer
    {
        sqlite3_stmt *s;
        ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};
    if (!stmt)  // an empty statement
        return;
    checkParams(stmt, params, statement);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        bindSqlite(stmt, it.key().startsWith(QLatin1Char(':')) ? it.key().mid(1) : it.key(), it.value());

    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i)
        *fields << QString::fromUtf8(sqlite3_column_name(stmt, i));
    // Units, partners, goods, dates and names repeat down a column: equal
    // short texts share one QString (ColumnTexts).
    std::vector<ColumnTexts> texts(static_cast<size_t>(columns));
    const auto text = [&](int column, const char *data, int size) -> QString {
        return texts[size_t(column)].text(data, size);
    };
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw failure(db, QString::fromUtf8(sqlite3_errmsg(handle)), statement);
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: row[i] = qlonglong(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: row[i] = sqlite3_column_double(stmt, i); break;
            case SQLITE_TEXT:
                row[i] = text(i, reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
                break;
            case SQLITE_BLOB:
                row[i] = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
                break;
            default: break;  // NULL stays an invalid QVariant
            }
        }
        rows->append(std::move(row));
    }
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    QSqlQuery q = exec(db, statement, params);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

QVariant scalar(const QString &statement, const QVariantMap &params)
{
    return scalar(connection(), statement, params);
}

Prepared::Prepared(const QSqlDatabase &db, const QString &statement)
    : m_query(db), m_connection(db.connectionName()), m_statement(statement), m_writes(writes(statement))
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库未连接"), statement);
    if (sqlite3 *handle = Sql::handle(db)) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = statement.toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &stmt, nullptr) == SQLITE_OK && stmt) {
            for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
                if (const char *name = sqlite3_bind_parameter_name(stmt, i))
                    m_names << QString::fromUtf8(name);
            m_namesKnown = true;
        }
        sqlite3_finalize(stmt);
    }
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement))
        throw SqlError(m_query.lastError().text(), statement);
}

QSqlQuery &Prepared::exec(const QVariantMap &params)
{
    const BusyWaitEnd busyWaitEnd;
    for (const QString &name : qAsConst(m_names))
        if (!params.contains(name.mid(1)) && !params.contains(name))
            throw SqlError(QStringLiteral("参数未赋值: %1").arg(name), m_statement);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        if (m_names.contains(name) || !m_namesKnown)
            m_query.bindValue(name, bindable(it.value()));
    }
    if (!m_query.exec())
        throw failure(QSqlDatabase::database(m_connection, false), m_query.lastError().text(), m_statement);
    if (g_log && m_writes)
        record(m_connection, m_statement, params);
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
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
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

} // namespace Sql
