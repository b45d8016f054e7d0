// A database file the operator may not write is refused at log-in with a
// Chinese reason, instead of connecting and failing every write later.
//
// The log-in runs in a child process (this test program started again).
// Root may write any file whatever its mode, so when the test runs as root
// the child gives up root for the account "nobody" before it logs in; the
// files are then made readable for everybody.
#include "app/f_login.h"
#include "database/f_dm.h"
#include "database/schema.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <grp.h>
#include <unistd.h>

namespace {

const uid_t Nobody = 65534;

// --child <program folder> <database>: logs in as "admin" and prints the
// outcome and the reason.
int runChild(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) {
            std::puts("cannot leave root");
            return 3;
        }
    }
    qputenv("MEROVAN_HOME", argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    t_dm = new Tt_dm;
    const LoginRules::Result r = LoginRules::attempt(QString::fromLocal8Bit(argv[3]), QStringLiteral("admin"), QString(),
                                                     QDate::currentDate());
    const bool failed = r.outcome == LoginRules::Result::ConnectFailed;
    std::printf("%s\n%s\n", failed ? "refused" : "connected", r.reason.toUtf8().constData());
    return 0;
}

} // namespace

class TestReadOnlyDatabase : public QObject
{
    Q_OBJECT

    // Runs the child on the database; its first line and the reason.
    static QStringList logIn(const QString &home, const QString &database)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--child", home, database});
        if (!child.waitForFinished(30000))
            return {"child did not finish"};
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        return out.split('\n');
    }

    static bool setMode(const QString &path, QFile::Permissions p) { return QFile::setPermissions(path, p); }

private slots:
    void refusedAtLogIn_data()
    {
        QTest::addColumn<bool>("fileReadOnly");
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << true << false << "数据库文件是只读的";
        QTest::newRow("read-only folder") << false << true << "数据库文件所在的文件夹是只读的";
        QTest::newRow("writable") << false << false << QString();
    }
    void refusedAtLogIn()
    {
        QFETCH(bool, fileReadOnly);
        QFETCH(bool, folderReadOnly);
        QFETCH(QString, reason);
        const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

        QTemporaryDir dir;
        QVERIFY(setMode(dir.path(), all | exec));
        const QString home = dir.filePath("home");
        const QString data = dir.filePath("data");
        QVERIFY(QDir().mkdir(home) && QDir().mkdir(data));
        QVERIFY(setMode(home, all | exec | write));
        const QString database = data + "/data.mdb";
        QString error;
        QVERIFY2(Schema::createDatabaseFile(database, &error), qPrintable(error));
        QVERIFY(setMode(database, fileReadOnly ? all : all | write));
        QVERIFY(setMode(data, folderReadOnly ? all | exec : all | exec | write));

        const QStringList out = logIn(home, database);
        QVERIFY(setMode(data, all | exec | QFile::WriteOwner));  // so that the folder can be removed
        if (reason.isEmpty()) {
            QCOMPARE(out.value(0), QStringLiteral("connected"));
            return;
        }
        QCOMPARE(out.value(0), QStringLiteral("refused"));
        QVERIFY2(out.value(1).contains(reason), qPrintable(out.join(" / ")));
        QVERIFY2(out.value(1).contains(fileReadOnly ? database : data), qPrintable(out.value(1)));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestReadOnlyDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readonlydatabase.moc"
