#include "platform/shelllaunch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The calculator is the first candidate found on PATH; a PATH of our own
// makes the machine's own programs irrelevant.
class TestShellLaunch : public QObject
{
    Q_OBJECT
    QByteArray savedPath;

    static void makeProgram(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

private slots:
    void init() { savedPath = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", savedPath); }

    void firstCalculatorOnPathIsStarted_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"xcalc"} << "xcalc";
        QTest::newRow("first of the list wins") << QStringList{"xcalc", "kcalc"} << "kcalc";
        QTest::newRow("other programs do not count") << QStringList{"calc.exe", "bc"} << QString();
    }
    void firstCalculatorOnPathIsStarted()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        QTemporaryDir bin;
        for (const QString &name : installed)
            makeProgram(bin.filePath(name));
        qputenv("PATH", bin.path().toLocal8Bit());
        ShellLaunch::Script launches;
        QCOMPARE(ShellLaunch::startCalculator(), !started.isEmpty());
        if (started.isEmpty())
            QVERIFY(launches.programs.isEmpty());
        else
            QCOMPARE(launches.programs, QStringList{bin.filePath(started)});
    }

    void urlsAreRecordedNotOpened()
    {
        ShellLaunch::Script launches;
        launches.succeed = false;
        QVERIFY(!ShellLaunch::openUrl(QUrl("http://127.0.0.1:1/")));
        QCOMPARE(launches.urls, QList<QUrl>{QUrl("http://127.0.0.1:1/")});
    }
};

QTEST_MAIN(TestShellLaunch)
#include "tst_shelllaunch.moc"
