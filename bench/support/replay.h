#pragma once
#include "platform/sqlexec.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The goal: a posting takes at most this many times its writes replayed bare.
const double PostingTarget = 1.2;

// The bare side of a posting benchmark: the statements a posting wrote
// (recorded by Sql::StatementLog with their values), replayed through the
// SQLite C API on a copy of the database between BEGIN IMMEDIATE and COMMIT.
// Every statement is compiled and every value converted before the clock;
// the timed run only binds, steps and commits. The ratio of the posting to
// this is what the posting engine adds: its reads, checks and bookkeeping,
// and the program's statement layer.
class Replay
{
public:
    // Copies the database file of `db` (the program's connection, nothing
    // pending) to copyPath and opens the copy with the connection's own
    // settings (journal mode, synchronous, page cache, memory map).
    Replay(const QSqlDatabase &db, const QString &path, const QString &copyPath);
    ~Replay();
    Replay(const Replay &) = delete;
    Replay &operator=(const Replay &) = delete;

    // Compiles and converts what run() will replay (outside the clock).
    void prepare(const QVector<Sql::StatementLog::Entry> &entries);
    // Replays the prepared statements in one transaction; milliseconds.
    double run();
    // prepare() and run() at once, for the untimed scratch lines.
    void replay(const QVector<Sql::StatementLog::Entry> &entries);

    // True when the two files hold the same bytes; a benchmark checks it
    // before each pair, so both sides start from the same database.
    bool identical() const;

    // The pairs of one posting kind, interleaved: the copy is compared byte
    // for byte with the database; `fill` writes the posting's input (scratch
    // or slip lines) through the program's connection, outside the clock, and
    // returns its statements, which the copy receives too; `post` (which
    // throws SqlError when it does not post) is timed while its writes are
    // recorded; then those writes are replayed bare. The comparison comes
    // before the input, not right before the posting: reading both files
    // whole leaves the processor's caches cold, and the side timed right
    // after it would pay for that alone. The first warm-up pairs are not
    // counted. Prints one line of medians under `label`, and one with the
    // statements the last warm-up posting ran on the program's connection
    // (writes, reads, BEGIN and COMMIT, as SQLite started them), and returns
    // the median of the per-pair ratios. Throws SqlError when the copy differs
    // before a pair or after the last one.
    double pairs(const char *label, int lines, const std::function<QVector<Sql::StatementLog::Entry>(int run)> &fill,
                 const std::function<void()> &post);

private:
    struct Step
    {
        sqlite3_stmt *stmt = nullptr;
        std::vector<Sql::SqliteValue> values;  // by parameter index - 1
    };
    sqlite3_stmt *compiled(const QString &statement);
    void exec(const char *sql);

    QString m_path;
    QString m_copyPath;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    std::vector<Step> m_steps;
};

// The middle of the runs' times (the upper middle for an even count).
double median(std::vector<double> v);
