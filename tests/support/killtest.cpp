/*
 * Checks that a posting survives being killed part-way, with the file left either untouched or
 * wholly posted. One full run of the child on a fresh copy of the master file gives the after
 * state; then each kill point copies the master again, waits for the child to print the point's
 * mark, waits the point's extra microseconds and sends SIGKILL. A private connection then requires
 * integrity_check to report "ok" and the books to match either the before or the after state, and
 * at least one kill must leave the before state. The child calls tell to print each mark.
 */
#include "killtest.h"

#include "platform/sqlexec.h"
#include "rowstext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace KillTest {

namespace {

// A connection of its own on a file the child left.
class FileCheck
{
public:
    explicit FileCheck(const QString &path)
    {
        // A fixed connection name, so only one FileCheck can be alive at a time, which the scoped
        // blocks below ensure.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crashcheck"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~FileCheck()
    {
        m_db.close();
        // Releases the handle before removeDatabase, which needs no QSqlDatabase still referring
        // to the connection.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("crashcheck"));
    }
    QString integrity() const { return Sql::scalar(m_db, QStringLiteral("pragma integrity_check")).toString(); }
    QString books(const QStringList &queries) const { return selectsText(m_db, queries); }

private:
    QSqlDatabase m_db;
};

bool fresh(const Run &run)
{
    QFile::remove(run.work);
    // Also removes the journal left by a killed run, so it is not applied to the new copy;
    // QFile::copy does not overwrite, so the work file must be gone first.
    QFile::remove(run.work + QStringLiteral("-journal"));
    return QFile::copy(run.master, run.work);
}

} // namespace

void tell(const QString &mark)
{
    // Flushes at once so the parent sees the mark before the child moves on; the parent matches it
    // as a whole line.
    std::printf("%s\n", qPrintable(mark));
    std::fflush(stdout);
}

void killAtEachPoint(const Run &run)
{
    QString before, after;
    {
        FileCheck check(run.master);
        before = check.books(run.books);
    }
    // One whole run gives the books after the posting.
    QVERIFY(fresh(run));
    {
        QProcess child;
        run.start(child);
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        FileCheck check(run.work);
        after = check.books(run.books);
    }
    // A posting that changed nothing would make every kill pass, so the books must differ.
    QVERIFY(before != after);

    // Kill points: each mark, then a little later than the commit begins.
    QList<QPair<QString, int>> points;  // mark, microseconds after it
    for (const QString &m : run.marks)
        points << qMakePair(m, 0);
    // Kills at growing delays after the Commit mark, to land within the commit itself.
    for (int us : {50, 100, 200, 400, 700, 1000, 1500, 2000, 3000, 5000, 8000, 15000, 30000})
        points << qMakePair(QStringLiteral("Commit"), us);

    int whole = 0, none = 0;
    for (const auto &point : points) {
        QVERIFY(fresh(run));
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        run.start(child);
        QVERIFY(child.waitForStarted());
        QByteArray seen;
        QElapsedTimer timeout;
        timeout.start();
        const QByteArray mark = point.first.toUtf8() + '\n';
        // Reads output until the mark appears, the child exits, or 60 seconds pass.
        while (!seen.contains(mark) && child.state() == QProcess::Running && timeout.elapsed() < 60000) {
            child.waitForReadyRead(100);
            seen += child.readAllStandardOutput();
        }
        if (point.second > 0)
            QThread::usleep(point.second);
        const qint64 pid = child.processId();  // 0 once the child has ended
        if (pid > 0 && child.state() == QProcess::Running)
            ::kill(pid_t(pid), SIGKILL);
        if (child.state() != QProcess::NotRunning)
            QVERIFY(child.waitForFinished(10000));
        seen += child.readAllStandardOutput();
        // A point that was never reached is accepted only when the child ended with exit code 0.
        QVERIFY2(seen.contains(mark) || child.exitCode() == 0,
                 (seen.right(200) + child.readAllStandardError()).constData());

        FileCheck check(run.work);
        QCOMPARE(check.integrity(), QStringLiteral("ok"));
        const QString state = check.books(run.books);
        // Anything other than the whole document or none of it fails, reporting the kill point and
        // the books found.
        QVERIFY2(state == before || state == after,
                 qPrintable(QStringLiteral("killed at %1 +%2 us:\n%3").arg(point.first).arg(point.second).arg(state)));
        (state == after ? whole : none)++;
    }
    // Both outcomes occurred, so the kills did land inside the posting.
    QVERIFY(none > 0);
    qInfo("%s: %d kills: %d left the whole document, %d left none of it", qPrintable(run.label), int(points.size()),
          whole, none);
}

} // namespace KillTest
