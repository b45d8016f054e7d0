/*
 * Tests the exit dialog Tt_tcxt on a temporary database: its fixed texts, that Esc and close()
 * leave it open, and what its two buttons do. "备份退出" copies the session's database into the
 * DATABFHF folder, or the default folder when that is empty, then ends; a failing copy shows a
 * critical message and keeps the dialog. Dialogs::Script records message boxes and WaitRecorder
 * records wait texts. Both are created before the click they observe.
 */
#include "database/databasefiles.h"
#include "database/f_dm.h"
#include "app/f_tcxt.h"
#include "platform/formwait.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"
#include "waitrecorder.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The exit dialog. Its buttons tell the application to end, which in a test
// without an event loop only marks the dialog as terminated.
class TestExitDialog : public QObject
{
    Q_OBJECT

    static QStringList backups(const QString &folder)
    {
        // Only *.mdb files directly in the folder are listed. Each name must be a timestamp: a
        // four-digit year, then two-digit fields with the time parts joined by hyphens. The first
        // name off that pattern replaces the whole result with one "unexpected name" entry, which
        // then shows up in a failing path comparison.
        QStringList names = QDir(folder).entryList({"*.mdb"}, QDir::Files);
        for (const QString &n : names)
            if (!QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.mdb$").match(n).hasMatch())
                return {"unexpected name " + n};
        return names;
    }

private slots:
    void looks()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        Tt_tcxt dialog;
        QCOMPARE(dialog.windowTitle(), QString("退出系统"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.findChild<QLabel *>("lbl1")->text(), QString("温馨提示:【Merovan】推荐您在退出系统前进行"));
        QCOMPARE(dialog.findChild<QLabel *>("lbl2")->text(), QString("备份，以备意外发生之后，可完全恢复您的数据！"));
        QCOMPARE(dialog.rzbtbtn1->text(), QString("备份退出"));
        QCOMPARE(dialog.rzbtbtn2->text(), QString("直接退出"));
        // Esc does not close it.
        dialog.show();
        // Esc goes both to the focused button and to the dialog itself, so neither route may close
        // it.
        QTest::keyClick(dialog.rzbtbtn1, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.terminated());
        dialog.close();
        QVERIFY(dialog.isVisible());
    }

    void backupIntoConfiguredFolder_data()
    {
        QTest::addColumn<QString>("setting");   // DATABFHF; "*" for a new folder of the test
        QTest::addColumn<bool>("isDefault");
        // The empty row expects defaultBackupFolder(). The "*" row names an "exitbak" folder that
        // does not exist yet, so the backup must create it.
        QTest::newRow("empty: the default folder") << "" << true;
        QTest::newRow("a missing folder is made") << "*" << false;
    }
    void backupIntoConfiguredFolder()
    {
        QFETCH(QString, setting);
        QFETCH(bool, isDefault);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可乐')");
        const QString folder = isDefault ? DatabaseFiles::defaultBackupFolder() : tdb.filePath("exitbak");
        // DATAONE names another file: the session's database is the one backed up.
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1\n[DATA]\nDATAONE=%2\n")
                                     .arg(isDefault ? QString() : folder, tdb.filePath("other.mdb")));
        // Script exists before the click, so any message box would be recorded. An empty list
        // proves the success path raised none.
        Dialogs::Script script;
        Tt_tcxt dialog;
        WaitRecorder waits;
        dialog.rzbtbtn1->click();
        QVERIFY(script.shown.isEmpty());
        QVERIFY(dialog.terminated());
        QCOMPARE(waits.texts, QStringList{"正在备份数据库,请稍候..."});
        QVERIFY(!FrmWait()->isVisible());
        // The folder actually used is written back to DATABFHF, even for the empty setting, where
        // the default path gets stored.
        QCOMPARE(Config::ini().readString("CONFIG", "DATABFHF"), folder);
        const QStringList names = backups(folder);
        QCOMPARE(names.size(), 1);
        QCOMPARE(dialog.backupFile(), folder + "/" + names[0]);
        QVERIFY(DatabaseFiles::isProgramDatabase(dialog.backupFile()));
    }

    void backupFailsAndStays()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        Dialogs::Script script;
        Tt_tcxt dialog;
        // Without config.ini there is no backup folder.
        dialog.rzbtbtn1->click();
        QCOMPARE(script.texts(), QStringList{"备份数据失败，请重试！!"});
        QCOMPARE(script.lastCaption(), QString("错误！"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Critical);
        QVERIFY(!dialog.terminated());
        QVERIFY(!Config::exists());

        // An unreachable folder.
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1/a/b\n").arg(tdb.path()));
        // The DATABFHF just written lies below tdb.path(), the database file itself, so no folder
        // can be made there. The click adds exactly one more message and does not end the dialog.
        dialog.rzbtbtn1->click();
        QCOMPARE(script.shown.size(), 2);
        QVERIFY(!dialog.terminated());

        // "直接退出" writes nothing.
        const QStringList files = QDir(tdb.folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The folder listing and the raw bytes of config.ini are taken before the "直接退出" click and
        // compared byte for byte afterwards.
        QFile ini(Config::path());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray settings = ini.readAll();
        ini.close();
        dialog.rzbtbtn2->click();
        QVERIFY(dialog.terminated());
        QCOMPARE(script.shown.size(), 2);
        QCOMPARE(QDir(tdb.folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), settings);
    }

    void backupAfterRestoreClosedTheConnection()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1\n").arg(tdb.filePath("bak")));
        // The connection is closed before the dialog exists. The backup must still succeed
        // silently and leave exactly one copy.
        t_dm->disconnectDatabase();
        Dialogs::Script script;
        Tt_tcxt dialog;
        dialog.rzbtbtn1->click();
        QVERIFY(script.shown.isEmpty());
        QVERIFY(dialog.terminated());
        QCOMPARE(backups(tdb.filePath("bak")).size(), 1);
    }
};

QTEST_MAIN(TestExitDialog)
#include "tst_exitdialog.moc"
