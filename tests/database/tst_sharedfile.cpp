// The database file shared with other copies of the program, and operations
// cut off by a kill. The other copy is this test program started again as a
// child process in one of its child roles (see runChild below).
#include "database/databasefiles.h"
#include "database/f_dm.h"
#include "database/schema.h"
#include "database/sqlitefile.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace DatabaseFiles;

namespace {

// ------------------------------------------------------------ the child roles

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Posts as a second copy of the program would, through the data module's
// connection: one row of t_log per transaction, "ok N" once the commit has
// returned, "err N reason" when it failed. After the stop file appears it
// posts 20 more and ends.
int runWriter(const QString &database, const QString &stopFile)
{
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(database, &error)) {
        say("err 0 " + error.toUtf8());
        return 1;
    }
    int left = -1;
    for (int n = 1; left != 0; ++n) {
        try {
            Sql::Transaction t;
            Sql::exec("insert into t_log (czrq, userid, czzy) values ('2024-01-01 00:00:00', 1, :z)",
                      {{"z", QString("w%1").arg(n)}});
            t.commit();
            say("ok " + QByteArray::number(n));
        } catch (const SqlError &e) {
            say("err " + QByteArray::number(n) + " " + e.message().toUtf8());
        }
        if (left > 0)
            --left;
        else if (left < 0 && QFile::exists(stopFile))
            left = 20;
        QThread::msleep(10);
    }
    return 0;
}

// One operation on the database file, announced with "go" just before it
// starts and "done <microseconds>" after it, so that the parent can kill it
// at a chosen moment.
int runOperation(const QStringList &args)
{
    const QString op = args.value(0);
    QElapsedTimer timer;
    bool ok = false;
    QString error;
    if (op == "create") {
        // MEROVAN_HOME names the program folder.
        say("go");
        timer.start();
        ok = Tt_dm::ensureDefaultDatabase(&error);
    } else if (op == "compact") {
        say("go");
        timer.start();
        ok = CompactDataFile(args.value(1), &error);
    } else if (op == "restore") {
        t_dm = new Tt_dm;
        t_dm->connectDatabase(args.value(1));
        say("go");
        timer.start();
        ok = replaceDatabase(*t_dm, args.value(2), &error);
    } else if (op == "backup") {
        say("go");
        timer.start();
        ok = copyDatabase(args.value(1), args.value(2), &error);
    }
    say((ok ? "done " : "failed ") + QByteArray::number(timer.nsecsElapsed() / 1000) + " " + error.toUtf8());
    return ok ? 0 : 1;
}

int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    if (args.value(0) == "writer")
        return runWriter(args.value(1), args.value(2));
    // Started ahead (a start of this program takes a good part of a second);
    // the operation begins when the parent sends a line.
    say("ready");
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    return runOperation(args);
}

// ------------------------------------------------------------ the parent side

QProcess *startChild(const QStringList &args, const QString &programFolder = QString())
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!programFolder.isEmpty())
        env.insert("MEROVAN_HOME", programFolder);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    return p;
}

// Reads the child's output up to a line that reads `expected`.
bool waitForLine(QProcess *p, const QByteArray &expected)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (p->canReadLine()) {
            if (p->readLine().trimmed() == expected)
                return true;
            continue;
        }
        if (!p->waitForReadyRead(100) && p->state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

// Children for one operation each, started together and waiting for their
// turn; each gets its own program folder when folders are given.
class ChildPool
{
public:
    ChildPool(int count, const QStringList &args, const QStringList &folders = {})
    {
        for (int i = 0; i < count; ++i)
            m_children.append(startChild(args, folders.value(i)));
    }
    ~ChildPool()
    {
        for (QProcess *p : m_children) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }
    bool ready()
    {
        for (QProcess *p : m_children)
            if (!waitForLine(p, "ready"))
                return false;
        return true;
    }
    // Runs child i's operation to its end; the microseconds it took, -1 on failure.
    qint64 run(int i)
    {
        QProcess *p = m_children[i];
        p->write("\n");
        if (!waitForLine(p, "go") || !p->waitForFinished(30000))
            return -1;
        const QList<QByteArray> words = p->readAll().trimmed().split(' ');
        return words.value(0) == "done" ? words.value(1).toLongLong() : -1;
    }
    // Starts child i's operation and kills the child `afterUs` microseconds after it began.
    bool kill(int i, qint64 afterUs)
    {
        QProcess *p = m_children[i];
        p->write("\n");
        if (!waitForLine(p, "go"))
            return false;
        if (afterUs > 0)
            QThread::usleep(static_cast<unsigned long>(afterUs));
        p->kill();
        return p->waitForFinished(10000);
    }

private:
    QList<QProcess *> m_children;
};

QStringList leftoversIn(const QString &folder)
{
    return QDir(folder).entryList({"~merovan-*"}, QDir::Files | QDir::Hidden);
}

// What a database file holds, read on a connection of the test's own:
// "missing", "refused: reason", or the number of goods rows.
QString stateOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        return "missing";
    SqliteFile::Connection con(path, "rw");
    if (!con.isOpen())
        return "refused: " + con.error();
    const Tt_dm::Usability u = Tt_dm::checkUsable(con.db(), path);
    if (!u.usable())
        return "refused: " + u.reason;
    try {
        if (Sql::scalar(con.db(), "pragma integrity_check").toString() != "ok")
            return "damaged";
        for (const QString &table : Schema::tableNames())
            if (!Sql::tableExists(con.db(), table))
                return "incomplete: " + table;
        return QString::number(Sql::scalar(con.db(), "select count(*) from t_goods_info").toInt());
    } catch (const SqlError &e) {
        return "refused: " + e.message();
    }
}

// The numbers of the writer's postings in a database file.
QSet<int> postingsIn(const QString &path)
{
    SqliteFile::Connection con(path, "ro");
    QSet<int> out;
    QSqlQuery q = Sql::exec(con.db(), "select czzy from t_log where czzy like 'w%'");
    while (q.next())
        out.insert(q.value(0).toString().mid(1).toInt());
    return out;
}

// The number of the writer's last posting in the file.
int lastPosting(const QString &path)
{
    SqliteFile::Connection con(path, "ro");
    return Sql::scalar(con.db(), "select max(cast(substr(czzy, 2) as integer)) from t_log where czzy like 'w%'")
        .toInt();
}

void fillGoodsFrom(int first, int last)
{
    Sql::Transaction t;
    for (int i = first; i <= last; ++i)
        Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (:a, :b, :c)",
                  {{"a", i}, {"b", QString("商品%1").arg(i)}, {"c", QString(200, 'z')}});
    t.commit();
}

void fillGoods(int count)
{
    fillGoodsFrom(1, count);
}

} // namespace

class TestSharedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!t_dm)
            t_dm = new Tt_dm;
    }

    // A restore while another copy posts without a pause: the safety copy is
    // taken under the restore's own lock, so every posting the other copy was
    // told had committed is in the safety copy of the restore that followed
    // it or in the file after the last restore; none falls between the copy
    // and the restore.
    void safetyCopyHoldsEveryPostingBeforeTheRestore()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        fillGoods(200);
        const QString source = tdb.filePath("backup.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        const QString stop = tdb.filePath("stop");

        QScopedPointer<QProcess> writer(startChild({"writer", tdb.path(), stop}));
        QVERIFY(writer->waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (writer->peek(1 << 20).count("ok ") < 10 && waited.elapsed() < 10000)
            writer->waitForReadyRead(20);

        QStringList safetyCopies;
        QString error;
        int announced = 0;
        for (int i = 0; i < 6; ++i) {
            const QString copy = tdb.filePath(QString("safety%1.mdb").arg(i));
            QVERIFY2(restoreDatabase(*t_dm, source, copy, [&announced] { ++announced; }, &error), qPrintable(error));
            safetyCopies << copy;
            QThread::msleep(30);
        }
        QCOMPARE(announced, 6);
        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(writer->waitForFinished(30000));

        QList<int> committed;
        for (const QByteArray &line : writer->readAllStandardOutput().split('\n'))
            if (line.startsWith("ok "))
                committed << line.mid(3).toInt();
        QSet<int> kept = postingsIn(tdb.path());
        for (const QString &copy : qAsConst(safetyCopies)) {
            QCOMPARE(stateOf(copy), QString("200"));
            kept += postingsIn(copy);
        }
        QStringList lost;
        for (int n : qAsConst(committed))
            if (!kept.contains(n))
                lost << QString::number(n);
        QVERIFY2(lost.isEmpty(), qPrintable("lost: " + lost.join(' ')));
        QVERIFY(tdb.reconnect());
    }

    // The safety copy goes to a folder that exists, and never over the live
    // file; a refused safety copy restores nothing.
    void restoreWithoutItsSafetyCopyRestoresNothing()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        fillGoods(3);
        const QString source = tdb.filePath("backup.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        fillGoodsFrom(4, 5);
        QString error;
        QVERIFY(!restoreDatabase(*t_dm, source, tdb.filePath("no/such/folder/x.mdb"), {}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!restoreDatabase(*t_dm, source, tdb.path(), {}, &error));
        QVERIFY(t_dm->isConnected());
        QCOMPARE(stateOf(tdb.path()), QString("5"));
    }

    // A second copy of the program posts without a pause while this one
    // restores and then compacts: every posting it was told had committed
    // after the last restore is in the file, and none of its postings fails.
    void otherCopyKeepsPostingThroughRestoreAndCompaction()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        fillGoods(500);
        const QString source = tdb.filePath("backup.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        Sql::exec("delete from t_goods_info where goodsid>100");
        const QString stop = tdb.filePath("stop");

        QScopedPointer<QProcess> writer(startChild({"writer", tdb.path(), stop}));
        QVERIFY(writer->waitForStarted());
        auto posted = [&writer](int atLeast) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000) {
                writer->waitForReadyRead(20);
                const QByteArray seen = writer->peek(1 << 20);
                if (seen.count("ok ") >= atLeast)
                    return true;
            }
            return false;
        };
        QVERIFY(posted(10));

        QString error;
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(replaceDatabase(*t_dm, source, &error), qPrintable(error));
            QThread::msleep(40);
        }
        const int beforeCompaction = lastPosting(tdb.path());
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(CompactDataFile(tdb.path(), &error), qPrintable(error));
            QThread::msleep(40);
        }
        const int afterCompaction = lastPosting(tdb.path());

        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(writer->waitForFinished(30000));
        QCOMPARE(writer->exitCode(), 0);

        QList<int> committed;
        QStringList failures;
        for (const QByteArray &line : writer->readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok "))
                committed << line.mid(3).toInt();
            else if (!line.trimmed().isEmpty())
                failures << QString::fromUtf8(line);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));

        QVERIFY(tdb.reconnect());
        QSet<int> present;
        QSqlQuery q = Sql::exec("select czzy from t_log where czzy like 'w%'");
        while (q.next())
            present.insert(q.value(0).toString().mid(1).toInt());
        q.finish();
        // The restores replaced what came before them; from the last one on,
        // every committed posting is there and nothing else.
        int lastGone = 0;
        for (int n : committed)
            if (!present.contains(n))
                lastGone = n;
        QVERIFY2(lastGone > 0, "no posting came before a restore");
        QSet<int> expected;
        for (int n : committed)
            if (n > lastGone)
                expected.insert(n);
        QCOMPARE(present, expected);
        QVERIFY(lastGone < beforeCompaction);
        // The other copy did post while the compactions ran.
        QVERIFY2(afterCompaction - beforeCompaction >= 2,
                 qPrintable(QString("%1 %2").arg(beforeCompaction).arg(afterCompaction)));
        QCOMPARE(Sql::scalar("select count(*) from t_goods_info").toInt(), 500);
        QCOMPARE(Sql::scalar("pragma integrity_check").toString(), QString("ok"));
    }

    // A first start killed at any moment while it creates the database
    // leaves either no data.mdb or a complete one; the next start then has
    // a usable database and no temporary file of the killed one.
    void killedCreationLeavesNothingUnusable()
    {
        const int kills = 12;
        TestProgramFolder home;  // MEROVAN_HOME is put back when the test ends
        QList<QSharedPointer<QTemporaryDir>> folders;
        QStringList paths;
        for (int i = 0; i <= kills; ++i) {
            folders << QSharedPointer<QTemporaryDir>::create();
            paths << folders.last()->path();
        }
        ChildPool children(kills + 1, {"create"}, paths);
        QVERIFY(children.ready());
        const qint64 full = children.run(kills);
        QVERIFY(full > 0);
        QCOMPARE(stateOf(folders[kills]->filePath("data.mdb")), QString("0"));

        int cutOff = 0;
        for (int i = 0; i < kills; ++i) {
            const QString data = folders[i]->filePath("data.mdb");
            QVERIFY(children.kill(i, full * i / (kills - 1)));
            const QString state = stateOf(data);
            QVERIFY2(state == "missing" || state == "0", qPrintable(QString("kill %1: %2").arg(i).arg(state)));
            if (state == "missing")
                ++cutOff;

            // The next start, in that program folder.
            qputenv("MEROVAN_HOME", QFile::encodeName(paths[i]));
            QString error;
            QVERIFY2(Tt_dm::ensureDefaultDatabase(&error), qPrintable(error));
            QCOMPARE(stateOf(data), QString("0"));
            QVERIFY2(t_dm->connectDatabase(data, &error), qPrintable(error));
            t_dm->disconnectDatabase();
            QCOMPARE(leftoversIn(paths[i]), QStringList());
        }
        QVERIFY2(cutOff > 0, "no kill came before the database was in place");
    }

    // Compaction, restore and backup killed at any moment: the live file is
    // its old or its new self, a backup is complete or absent, and our
    // temporary files go the next time.
    void killedOperations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("compaction") << "compact";
        QTest::newRow("restore") << "restore";
        QTest::newRow("backup") << "backup";
    }
    void killedOperations()
    {
        QFETCH(QString, op);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        fillGoods(8000);
        const QString source = tdb.filePath("source.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        Sql::exec("delete from t_goods_info where goodsid>3000");
        t_dm->disconnectDatabase();
        const QString backups = tdb.filePath("bak");
        QVERIFY(QDir().mkdir(backups));
        const QString target = backups + "/copy.mdb";

        QStringList args{op, tdb.path()};
        if (op == "restore")
            args << source;
        else if (op == "backup")
            args << target;
        const int kills = 8;
        ChildPool children(kills, args);
        // A restore is measured on a copy of the live file.
        const QString spare = tdb.filePath("spare.mdb");
        QVERIFY(copyDatabase(tdb.path(), spare));
        ChildPool measure(1, op == "restore" ? QStringList{op, spare, source} : args);
        QVERIFY(children.ready() && measure.ready());
        const qint64 full = measure.run(0);
        QVERIFY(full > 0);
        if (op == "backup") {
            QCOMPARE(stateOf(target), QString("3000"));
            QFile::remove(target);
        }

        for (int i = 0; i < kills; ++i) {
            QVERIFY(children.kill(i, full * i / (kills - 1)));
            const QString live = stateOf(tdb.path());
            if (op == "restore")
                QVERIFY2(live == "3000" || live == "8000", qPrintable(live));
            else
                QCOMPARE(live, QString("3000"));
            if (op == "backup") {
                const QString copy = stateOf(target);
                QVERIFY2(copy == "missing" || copy == "3000", qPrintable(copy));
            }
            if (op == "restore" && live == "8000") {
                // Back to the smaller content for the next kill.
                QVERIFY(tdb.reconnect());
                Sql::exec("delete from t_goods_info where goodsid>3000");
                t_dm->disconnectDatabase();
            }
        }
        // The next backup into the folder leaves only its own file there.
        QVERIFY(copyDatabase(tdb.path(), backups + "/next.mdb"));
        QCOMPARE(leftoversIn(backups), QStringList());
        removeLeftoverTempFiles();
        QCOMPARE(leftoversIn(tdb.folder().path()), QStringList());
        QVERIFY(tdb.reconnect());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestSharedFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedfile.moc"
