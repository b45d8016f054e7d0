// One running copy per program folder. The other copies are this test
// program started again as a child (claiming the folder the way the program
// does at start and reporting what happened) and, once, the program itself.
#include "app/application.h"
#include "platform/dialogs.h"
#include "platform/folderlock.h"
#include "platform/programfolder.h"
#include "testenv.h"
#include "workstations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The child: claims its program folder as the program's start does. Refused,
// it prints "refused" and the box's text on one line and ends. Holding the
// folder, it may start a long-running program first ("spawn", as the counter
// starts a calculator), prints "held" and keeps the folder until it is killed
// or its input closes.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    Dialogs::Script script;
    FolderLock lock(ProgramFolder::path());
    if (!MerovanApplication::claimProgramFolder(lock)) {
        say(QStringLiteral("refused ") + script.lastText().replace(QLatin1Char('\n'), QLatin1Char('|')));
        return 0;
    }
    if (args.contains(QStringLiteral("spawn"))) {
        qint64 pid = 0;
        if (!QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("120")}, QString(), &pid))
            return 2;
        say(QStringLiteral("spawned %1").arg(pid));
    }
    say(QStringLiteral("held"));
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

// A child copy on a folder; the process is killed when the object goes.
struct Copy
{
    std::unique_ptr<QProcess> process;
    QStringList lines;

    Copy(const QString &folder, const QStringList &arguments = {})
        : process(Workstations::start(arguments, folder))
    {
    }
    ~Copy()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
    // The next line the child prints, empty when it ends or says nothing in time.
    QString nextLine()
    {
        while (!process->canReadLine()) {
            if (process->state() == QProcess::NotRunning && !process->canReadLine())
                return QString();
            if (!process->waitForReadyRead(30000) && !process->canReadLine())
                return QString();
        }
        return QString::fromUtf8(process->readLine()).trimmed();
    }
    qint64 pid() const { return process->processId(); }
    void killHard()
    {
        ::kill(pid_t(process->processId()), SIGKILL);
        process->waitForFinished(10000);
    }
};

bool alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

QString lockFileText(const QString &folder)
{
    QFile f(QDir(folder).filePath(FolderLock::fileName()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

class TestSingleCopy : public QObject
{
    Q_OBJECT

private slots:
    // A copy holds the folder: a second one, in another process or in this
    // one, is refused with a box that names the folder, the copy holding it
    // and what to do, and writes nothing into the folder.
    void secondCopyOnTheFolderIsRefused()
    {
        TestProgramFolder folder;
        Copy holder(folder.path());
        QCOMPARE(holder.nextLine(), QStringLiteral("held"));

        Dialogs::Script script;
        FolderLock lock(folder.path());
        QVERIFY(!MerovanApplication::claimProgramFolder(lock));
        QCOMPARE(lock.state(), FolderLock::State::HeldByAnother);
        QCOMPARE(script.shown.size(), 1);
        const QString text = script.lastText();
        QVERIFY2(text.contains(QDir::toNativeSeparators(QDir(folder.path()).absolutePath())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("进程 %1").arg(holder.pid())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("请先关闭另一个程序")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("MEROVAN_HOME")), qPrintable(text));
        QCOMPARE(script.lastCaption(), Dialogs::applicationTitle());
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Warning);

        Copy second(folder.path());
        const QString refused = second.nextLine();
        QVERIFY2(refused.startsWith(QStringLiteral("refused ")), qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("进程 %1").arg(holder.pid())), qPrintable(refused));
        QVERIFY(second.process->waitForFinished(30000));

        // Nothing but the lock itself: no config.ini, no database.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{FolderLock::fileName()});
    }

    // A copy killed with SIGKILL leaves its lock file but no lock, even when
    // a program it started runs on; the next copy starts. While that copy
    // holds the folder the next is refused; once it lets go, one starts again.
    void killedCopyLeavesNoLock()
    {
        TestProgramFolder folder;
        Copy first(folder.path(), {QStringLiteral("spawn")});
        const QString spawned = first.nextLine();
        QVERIFY2(spawned.startsWith(QStringLiteral("spawned ")), qPrintable(spawned));
        const qint64 sleeper = spawned.mid(8).toLongLong();
        QCOMPARE(first.nextLine(), QStringLiteral("held"));
        first.killHard();
        QVERIFY(alive(sleeper));
        QVERIFY(QFile::exists(folder.filePath(FolderLock::fileName())));

        Dialogs::Script script;
        {
            FolderLock lock(folder.path());
            const bool claimed = MerovanApplication::claimProgramFolder(lock);
            ::kill(pid_t(sleeper), SIGKILL);
            QVERIFY2(claimed, qPrintable(script.lastText()));
            QVERIFY(script.shown.isEmpty());
            QCOMPARE(lockFileText(folder.path()).section(QLatin1Char(' '), 0, 0), QString::number(::getpid()));

            Copy refused(folder.path());
            const QString line = refused.nextLine();
            QVERIFY2(line.startsWith(QStringLiteral("refused ")), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("进程 %1").arg(::getpid())), qPrintable(line));
        }
        Copy next(folder.path());
        QCOMPARE(next.nextLine(), QStringLiteral("held"));
    }

    // Copies on folders of their own start side by side.
    void copiesOnOtherFoldersStart()
    {
        QTemporaryDir one, two, three;
        Copy first(one.path());
        QCOMPARE(first.nextLine(), QStringLiteral("held"));
        Copy second(two.path());
        QCOMPARE(second.nextLine(), QStringLiteral("held"));
        FolderLock lock(three.path());
        Dialogs::Script script;
        QVERIFY(MerovanApplication::claimProgramFolder(lock));
        QVERIFY(script.shown.isEmpty());
    }

    // A folder the lock cannot be made in: the program does not start, and
    // the box says which folder and why.
    void folderWithoutLockIsRefused()
    {
        QTemporaryDir parent;
        const QString missing = QDir(parent.path()).filePath(QStringLiteral("没有的文件夹"));
        FolderLock lock(missing);
        Dialogs::Script script;
        QVERIFY(!MerovanApplication::claimProgramFolder(lock));
        QCOMPARE(lock.state(), FolderLock::State::Failed);
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().contains(QDir::toNativeSeparators(missing)), qPrintable(script.lastText()));
        QVERIFY2(script.lastText().contains(QStringLiteral("文件夹不存在")), qPrintable(script.lastText()));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // The program itself: it holds its folder while it runs (the lock file
    // names it, and a copy here is refused), and after SIGKILL the folder
    // is free.
    void programHoldsItsFolderUntilKilled()
    {
        const QString program = QStringLiteral(PROGRAM_BUILD_DIR "/merovan");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the program is not built");
        QTemporaryDir folder;
        QProcess running;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MEROVAN_HOME"), folder.path());
        running.setProcessEnvironment(env);
        running.setProcessChannelMode(QProcess::ForwardedChannels);
        running.start(program, QStringList());
        QVERIFY(running.waitForStarted(30000));
        // The new database is made once the folder is the program's.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("data.mdb"))), 60000);
        QCOMPARE(lockFileText(folder.path()).section(QLatin1Char(' '), 0, 0), QString::number(running.processId()));

        Dialogs::Script script;
        {
            FolderLock lock(folder.path());
            QVERIFY(!MerovanApplication::claimProgramFolder(lock));
            QVERIFY2(script.lastText().contains(QStringLiteral("进程 %1").arg(running.processId())),
                     qPrintable(script.lastText()));
        }
        ::kill(pid_t(running.processId()), SIGKILL);
        QVERIFY(running.waitForFinished(10000));
        FolderLock lock(folder.path());
        QVERIFY(MerovanApplication::claimProgramFolder(lock));
        QCOMPARE(script.shown.size(), 1);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestSingleCopy test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singlecopy.moc"
