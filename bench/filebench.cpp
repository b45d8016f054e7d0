// The database file operations on a large file: how long a commit takes with
// the sync at every commit, and how long a backup, a restore and a
// compaction take (other copies of the program that post meanwhile wait that
// long, up to their busy time-out of 5 s).
//
//   bench_filebench [size in MB, default 400]
//
// The database is made in a temporary folder and removed afterwards.

#include "database/databasefiles.h"
#include "database/f_dm.h"
#include "database/schema.h"
#include "platform/sqlexec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Document lines of about 520 bytes each with their indexes, written in one transaction.
void fill(qint64 megabytes)
{
    // The line count is the wanted size divided by the estimated row size, using integer division.
    // With the default of 400 MB: 400 × 1048576 / 520 = 806,596 lines.
    const qint64 lines = megabytes * 1048576 / 520;
    Sql::exec(QStringLiteral("pragma synchronous=OFF")).finish();
    Sql::Transaction t;
    // The recursive CTE counts x from 1 up to :count and inserts one row per x. bseqid = x/4 puts
    // about four lines under each bill (x = 4..7 gives 1). goodsid cycles through 10,000 values
    // and companyid through 2,000. bz is 100 random bytes in hex, so 200 characters.
    Sql::exec(QStringLiteral("with recursive n(x) as (select 1 union all select x+1 from n limit :count) "
                             "insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, goodsid, companyid, price, total, "
                             "amount, store, userid, jbrid, bz) "
                             "select x/4, '销售出库', '2024-06-01 10:00:00', '2024-06-01 10:00:00', x%10000, x%2000, "
                             "1.5, 2, 3, '仓库1', 2, 2, hex(randomblob(100)) from n"),
              {{QStringLiteral("count"), lines}})
        .finish();
    // Every generated line is committed at once here.
    t.commit();
    Sql::exec(QStringLiteral("pragma synchronous=EXTRA")).finish();
}

// Runs the work the given number of times, sorts the times and returns the element at index
// size/2. With 50 runs that is index 25, the upper of the two middle times.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        // Nanoseconds divided by 1e6 give milliseconds with their fraction, so commits under one
        // millisecond still differ.
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Each call adds one line in its own transaction, so each call pays exactly one commit under the
// current synchronous setting. Columns not named keep their defaults.
void postOneLine()
{
    Sql::Transaction t;
    Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, total, amount) "
                             "values (0, '零售出库', '2025-01-02 10:00:00', 1, 1, 2.5)"))
        .finish();
    t.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The argument is read as whole megabytes. Text that is not a number reads as 0, and :count 0
    // inserts no lines.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 400;
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("data.mdb"));
    t_dm = new Tt_dm;
    QString error;
    // The connection is tried only after the file was made. error holds the message of whichever
    // step failed.
    if (!Schema::createDatabaseFile(path, &error) || !t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        fill(megabytes);
    } catch (const SqlError &e) {
        std::fprintf(stderr, "fill failed: %s\n", e.what());
        return 1;
    }
    // The file size is read after the fill. The time covers the fill only.
    std::printf("database of %.0f MB filled in %.1f s\n\n", QFileInfo(path).size() / 1048576.0, timer.elapsed() / 1000.0);

    try {
        // The order matters: EXTRA first as the fill left it, then FULL and NORMAL, then back to
        // EXTRA so the file operations below run with it. Each setting adds 50 more lines.
        std::printf("%-50s %9.2f ms\n", "commit of one posting, synchronous=EXTRA", medianMs(50, postOneLine));
        Sql::exec(QStringLiteral("pragma synchronous=FULL")).finish();
        std::printf("%-50s %9.2f ms\n", "the same, synchronous=FULL", medianMs(50, postOneLine));
        Sql::exec(QStringLiteral("pragma synchronous=NORMAL")).finish();
        std::printf("%-50s %9.2f ms\n", "the same, synchronous=NORMAL", medianMs(50, postOneLine));
        Sql::exec(QStringLiteral("pragma synchronous=EXTRA")).finish();
    } catch (const SqlError &e) {
        std::fprintf(stderr, "posting failed: %s\n", e.what());
        return 1;
    }

    const QString backup = tmp.filePath(QStringLiteral("backup.mdb"));
    timer.start();
    // The three file operations share error, so the message printed at the end is whatever they
    // left in it.
    const bool backedUp = DatabaseFiles::copyDatabase(path, backup, &error);
    std::printf("%-50s %9.0f ms%s\n", "backup (VACUUM INTO, fsync, rename)", timer.nsecsElapsed() / 1e6,
                backedUp ? "" : " FAILED");

    timer.start();
    // The restore reads the file the backup just wrote. It runs even when the backup failed.
    const bool restored = DatabaseFiles::replaceDatabase(*t_dm, backup, &error);
    std::printf("%-50s %9.0f ms%s\n", "restore (online backup API into the live file)", timer.nsecsElapsed() / 1e6,
                restored ? "" : " FAILED");

    timer.start();
    const bool compacted = DatabaseFiles::CompactDataFile(path, &error);
    std::printf("%-50s %9.0f ms%s\n", "compaction (VACUUM on the live file)", timer.nsecsElapsed() / 1e6,
                compacted ? "" : " FAILED");
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    t_dm->disconnectDatabase();
    // The exit code is 0 only when backup, restore and compaction all succeeded.
    return backedUp && restored && compacted ? 0 : 1;
}
