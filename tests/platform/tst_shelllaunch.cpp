/*
 * Tests the starting of outside programs without any real launch. The calculator is looked for on
 * a PATH that holds only a temporary folder of dummy scripts. Help is read from the test program
 * folder into a window of the program's own, and a URL goes to a ShellLaunch::Script. PATH is
 * saved before each test and restored after it.
 */
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// The calculator is the first candidate found on PATH; a PATH of our own
// makes the machine's own programs irrelevant.
class TestShellLaunch : public QObject
{
    Q_OBJECT
    QByteArray savedPath;

    // Writes a shell script that exits with 0 and makes it executable by its owner, so it counts
    // as a program on PATH.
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
        // With both present kcalc is started, so it comes ahead of xcalc in startCalculator's
        // search whatever the install order.
        QTest::newRow("first of the list wins") << QStringList{"xcalc", "kcalc"} << "kcalc";
        // Only known calculator names count; other executables on PATH, such as calc.exe or bc,
        // start nothing.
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
        // True exactly when a program is expected, and that program's full path is then the one
        // launch recorded.
        QCOMPARE(ShellLaunch::startCalculator(), !started.isEmpty());
        if (started.isEmpty())
            QVERIFY(launches.programs.isEmpty());
        else
            QCOMPARE(launches.programs, QStringList{bin.filePath(started)});
    }

    // The help needs no browser: it opens in a window of our own, once, and
    // a missing help file is said.
    void helpOpensInItsOwnWindow()
    {
        TestProgramFolder folder;
        Dialogs::Script script;
        QVERIFY(!ShellLaunch::openHelp());
        QCOMPARE(script.lastText(), QStringLiteral("找不到帮助文件:") + QDir::toNativeSeparators(folder.filePath("help/index.html")));

        QVERIFY(QDir(folder.path()).mkpath("help"));
        QFile f(folder.filePath("help/index.html"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><head><meta charset=\"utf-8\"></head><body><h1>\xe4\xbd\xbf\xe7\x94\xa8\xe5\xb8\xae\xe5\x8a\xa9</h1>"
                "<p><a href=\"more.html\">more</a></p></body></html>");
        f.close();
        QVERIFY(ShellLaunch::openHelp());
        QVERIFY(ShellLaunch::openHelp());
        QList<QWidget *> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "helpWindow" && w->isVisible())
                windows << w;
        // Two successful calls leave one visible help window, so the second call reuses the first
        // window.
        QCOMPARE(windows.size(), 1);
        auto *text = windows.first()->findChild<QTextBrowser *>("helpText");
        QVERIFY(text);
        QVERIFY(text->toPlainText().contains(QStringLiteral("使用帮助")));
        // The only message shown is the missing-file one; a successful open shows none.
        QCOMPARE(script.shown.size(), 1);
        // Closed so the window does not carry over into later tests.
        windows.first()->close();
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
