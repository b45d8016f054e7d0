#include "bench/support/replay.h"

#include "bench/support/benchdata.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A null handle has no error message to read, so it gets a fixed text.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    throw SqlError(QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open"), what);
}

// The statements a posting runs on the program's connection, each counted
// once as SQLite starts it: reads, writes, and the others (transaction
// control, pragmas).
struct StatementCount
{
    int reads = 0;
    int writes = 0;
    int others = 0;
};

// A trace callback for SQLITE_TRACE_STMT that sorts each started statement into others, reads or
// writes. It looks only at the first ten characters, trimmed and lowercased, which is enough for
// the longest keyword, "savepoint"; for example "  COMMIT" becomes "commit" and counts as other.
// Anything else is read or write as sqlite3_stmt_readonly says.
int countStatement(unsigned type, void *context, void *statement, void *)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    auto *count = static_cast<StatementCount *>(context);
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    const QByteArray head = QByteArray(sqlite3_sql(stmt)).trimmed().left(10).toLower();
    for (const char *control : {"begin", "commit", "end", "rollback", "savepoint", "release", "pragma"})
        if (head.startsWith(control)) {
            ++count->others;
            return 0;
        }
    if (sqlite3_stmt_readonly(stmt))
        ++count->reads;
    else
        ++count->writes;
    return 0;
}

} // namespace

Replay::Replay(const QSqlDatabase &db, const QString &path, const QString &copyPath)
    : m_path(path), m_copyPath(copyPath)
{
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run would make
    // it fail.
    QFile::remove(copyPath);
    if (!QFile::copy(path, copyPath))
        throw SqlError(QStringLiteral("cannot copy the database"), path);
    // No SQLITE_OPEN_CREATE: the file must exist, and it was just copied.
    if (sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(m_db, copyPath);
    // The program's connection's own settings, so that both sides write and
    // sync alike.
    for (const char *setting : {"journal_mode", "synchronous", "cache_size", "mmap_size"}) {
        const QString value = Sql::scalar(db, QStringLiteral("pragma %1").arg(QLatin1String(setting))).toString();
        exec(QStringLiteral("pragma %1=%2").arg(QLatin1String(setting), value).toUtf8().constData());
    }
    // A first read, so that both files start warm.
    exec("select count(*) from t_bill_detail");
}

Replay::~Replay()
{
    // Every cached statement is finalized before the close, since SQLite will not close a
    // connection that still has prepared statements.
    for (sqlite3_stmt *s : qAsConst(m_statements))
        sqlite3_finalize(s);
    sqlite3_close(m_db);
    QFile::remove(m_copyPath);
}

// Runs one statement to the end and drops its rows; a stepping error shows up in finalize's return
// code.
void Replay::exec(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(m_db, QString::fromUtf8(sql));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    const int rc = sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        fail(m_db, QString::fromUtf8(sql));
}

sqlite3_stmt *Replay::compiled(const QString &statement)
{
    // operator[] adds a null entry the first time it sees a text, and prepare_v3 fills that entry
    // through the reference, so each distinct SQL text is compiled once per Replay.
    sqlite3_stmt *&stmt = m_statements[statement];
    if (!stmt) {
        const QByteArray sql = statement.toUtf8();
        if (sqlite3_prepare_v3(m_db, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(m_db, statement);
    }
    return stmt;
}

void Replay::prepare(const QVector<Sql::StatementLog::Entry> &entries)
{
    // Only the steps are dropped; the compiled statements stay cached for the next prepare().
    m_steps.clear();
    for (const Sql::StatementLog::Entry &e : entries) {
        Step step;
        step.stmt = compiled(e.statement);
        const int count = sqlite3_bind_parameter_count(step.stmt);
        for (int i = 1; i <= count; ++i) {
            // An entry with positional values binds them in order. Otherwise each parameter is
            // looked up by name: SQLite reports ":id", mid(1) gives "id", and params may hold it
            // as "id" or ":id".
            if (!e.values.isEmpty()) {
                step.values.push_back(Sql::SqliteValue::of(e.values.value(i - 1)));
                continue;
            }
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(step.stmt, i)).mid(1);
            step.values.push_back(Sql::SqliteValue::of(e.params.contains(name) ? e.params.value(name)
                                                                               : e.params.value(QLatin1Char(':') + name)));
        }
        m_steps.push_back(std::move(step));
    }
}

// The clock includes BEGIN IMMEDIATE and COMMIT. A read statement is stepped only once, so a
// SELECT stops at its first row. Each statement is reset right after its step, so it is ready for
// the next run.
double Replay::run()
{
    QElapsedTimer timer;
    timer.start();
    exec("BEGIN IMMEDIATE");
    for (const Step &s : m_steps) {
        for (size_t i = 0; i < s.values.size(); ++i)
            s.values[i].bind(s.stmt, int(i) + 1, true);  // the values stand until the next prepare()
        const int rc = sqlite3_step(s.stmt);
        sqlite3_reset(s.stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // Rolls back before throwing, so the copy keeps what it held before the run.
            exec("ROLLBACK");
            fail(m_db, QString::fromUtf8(sqlite3_sql(s.stmt)));
        }
    }
    exec("COMMIT");
    return timer.nsecsElapsed() / 1e6;
}

void Replay::replay(const QVector<Sql::StatementLog::Entry> &entries)
{
    prepare(entries);
    run();
}

bool Replay::identical() const
{
    QFile a(m_path), b(m_copyPath);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    // Two empty files count as the same without mapping them; a map that fails counts as
    // different.
    if (a.size() == 0)
        return true;
    uchar *x = a.map(0, a.size());
    uchar *y = b.map(0, b.size());
    const bool same = x && y && std::memcmp(x, y, size_t(a.size())) == 0;
    if (x)
        a.unmap(x);
    if (y)
        b.unmap(y);
    return same;
}

// Runs warmUp untimed pairs and then rounds(40) timed ones. fill gets a run index that counts from
// 0: with five warm-ups, pair -5 calls fill(0) and pair 0 calls fill(5).
double Replay::pairs(const char *label, int lines,
                     const std::function<QVector<Sql::StatementLog::Entry>(int run)> &fill,
                     const std::function<void()> &post)
{
    const int runs = BenchData::rounds(40);
    const int warmUp = BenchData::shortMode() ? 1 : 5;
    const QString what = QString::fromLatin1(label);
    std::vector<double> posting, bare, ratios;
    int statements = 0;
    StatementCount counted;
    for (int pair = -warmUp; pair < runs; ++pair) {
        // The comparison reads both files whole, which leaves the processor's
        // caches cold; it comes before the input that both sides receive, so
        // that neither timed side runs right after it.
        if (!identical())
            throw SqlError(QStringLiteral("the copy differs from the database before a pair"), what);
        replay(fill(pair + warmUp));
        // The log records the posting's statements while it lives, which is one pair.
        Sql::StatementLog log(Sql::connection());
        // The last warm-up posting, which is not timed, counts its statements.
        sqlite3 *const program = pair == -1 ? Sql::handle(Sql::connection()) : nullptr;
        if (program)
            sqlite3_trace_v2(program, SQLITE_TRACE_STMT, &countStatement, &counted);
        QElapsedTimer timer;
        timer.start();
        post();
        const double p = timer.nsecsElapsed() / 1e6;
        if (program)
            sqlite3_trace_v2(program, 0, nullptr, nullptr);
        statements = log.entries.size();
        prepare(log.entries);
        const double b = run();
        if (pair >= 0) {
            posting.push_back(p);
            bare.push_back(b);
            // Each pair's ratio is kept, and the result is the median of these ratios, not the
            // ratio of the two medians.
            ratios.push_back(p / b);
        }
    }
    // A match after the last pair shows that the bare replays wrote the same bytes as the
    // postings.
    if (!identical())
        throw SqlError(QStringLiteral("the replay did not write what the posting wrote"), what);
    const double ratio = median(ratios);
    std::printf("%-18s %2d lines: posting %7.2f ms, its %3d statements replayed %7.2f ms, "
                "ratio (median of %d pairs) %.2f%s\n",
                label, lines, median(posting), statements, median(bare), runs, ratio,
                BenchData::shortMode() ? "" : BenchData::over(ratio, PostingTarget) ? "   OVER TARGET (1.2)" : "   ok");
    std::printf("%-18s %2d lines: the posting ran %d writes, %d reads and %d other statements (BEGIN, COMMIT)\n",
                label, lines, counted.writes, counted.reads, counted.others);
    return ratio;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The upper middle for an even count: {3,1,4,2} sorts to {1,2,3,4}, and index 4/2 = 2 gives 3.
    return v[v.size() / 2];
}
