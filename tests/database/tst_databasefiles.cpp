/*
 * Tests for backing up, restoring and compacting the program's SQLite database files (named .mdb),
 * both through the DatabaseFiles functions and through the Tt_bfhf form. Helpers in the anonymous
 * namespace build the fixtures: goodsIn reads the goods on a read-only connection of its own,
 * makeNewerVersion restamps a copy, makeDamaged truncates a copy or overwrites a page of it, and
 * fileHash, modeOf and inodeOf look at files from outside. Each test makes its own TestDatabase,
 * and t_dm's database is the live file that copies are taken from. The form tests answer dialogs
 * through Dialogs::Script and record wait texts through WaitRecorder, then check the messages, the
 * files and whether t_dm is still connected.
 */
#include "database/databasefiles.h"
#include "app/f_bfhf.h"
#include "database/f_dm.h"
#include "database/sqlitefile.h"
#include "app/formregistry.h"
#include "platform/formwait.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"
#include "waitrecorder.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>

#include <sys/stat.h>

using namespace DatabaseFiles;

namespace {

// The goods names in a database file, read on a connection of the test's own.
QStringList goodsIn(const QString &path)
{
    // The QSqlDatabase handle lives only inside the inner block, so it is gone before
    // removeDatabase("peek"), as Qt requires. Errors become a "<...>" entry, so a failed QCOMPARE
    // shows the cause instead of stopping the test.
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        // Read-only, so looking at a copy or at the live file never writes to it.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        db.setDatabaseName(path);
        if (!db.open())
            return {"<cannot open>"};
        try {
            QSqlQuery q = Sql::exec(db, "select goods from t_goods_info order by goodsid");
            while (q.next())
                names << q.value(0).toString();
        } catch (const SqlError &e) {
            names << "<" + e.message() + ">";
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return names;
}

void addGoods(int id, const QString &name)
{
    // This runs on the default connection, so the rows go into the live database.
    Sql::exec("insert into t_goods_info (goodsid, goods) values (:a, :b)", {{"a", id}, {"b", name}});
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty hash, which cannot match a real SHA-256, so the comparison
    // fails.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The .mdb files in a folder whose names end with the suffix.
QStringList backupsIn(const QString &folder, const QString &suffix)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList({"*.mdb"}, QDir::Files))
        if (name.endsWith(suffix + ".mdb"))
            found << name;
    return found;
}

int modeOf(const QString &path)
{
    struct stat st;
    // Keeps only the permission and special bits, such as 0640, or returns -1 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A database of this program stamped by a newer release, or with a stamp
// that is no version at all.
void makeNewerVersion(const QString &path, const QString &stamp = "300")
{
    // QVERIFY in a void helper only returns from the helper; the calling test goes on.
    QVERIFY(copyDatabase(t_dm->databasePath(), path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // "300" is taken as a newer stamp, and "2.7a" as one that is not a version at all.
        Sql::exec(db, "update t_jbsz set BBH=:s", {{"s", stamp}});
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
}

// A copy of the database cut short, as a full disk or a pulled stick leaves
// it, or with a page of goods overwritten.
void makeDamaged(const QString &path, bool cutShort = true)
{
    {
        // The 1000 extra goods spread t_goods_info over several pages. They also stay in the live
        // database.
        Sql::Transaction t;
        for (int i = 100; i < 1100; ++i)
            addGoods(i, QString("商品%1").arg(i));
        t.commit();
    }
    QVERIFY(copyDatabase(t_dm->databasePath(), path));
    QFile f(path);
    if (cutShort) {
        // Halving the size leaves a file that is cut short.
        QVERIFY(f.resize(f.size() / 2));
        return;
    }
    qint64 page = 0, goodsPage = 0;
    {
        // The read-only connection is closed at the end of the block, before the file is written.
        SqliteFile::Connection copy(path, "ro");
        page = Sql::scalar(copy.db(), "pragma page_size").toLongLong();
        goodsPage = Sql::scalar(copy.db(), "select max(pageno) from dbstat where name='t_goods_info'").toLongLong();
    }
    // A page above 1 keeps the file header intact, so the damage lies in the goods data.
    QVERIFY(goodsPage > 1);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Page numbers start at 1, so page n begins at (n − 1) × page size; that whole page is
    // overwritten with AB bytes.
    QVERIFY(f.seek((goodsPage - 1) * page));
    f.write(QByteArray(int(page), '\xab'));
}

quint64 inodeOf(const QString &path)
{
    struct stat st;
    // Returns 0 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Matches a name that starts with a timeStamp value such as "2026-12-12 22-05-00".
const QRegularExpression StampName("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d");

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT

private slots:
    void names()
    {
        QCOMPARE(timeStamp(QDateTime(QDate(2026, 12, 12), QTime(22, 5, 0))), QString("2026-12-12 22-05-00"));
        QCOMPARE(timeStamp(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QString("2026-01-02 03-04-05"));
        QCOMPARE(backupFileName("/b", "2026-12-12 22-05-00"), QString("/b/2026-12-12 22-05-00.mdb"));
        QCOMPARE(backupFileName("/b", "2026-12-12 22-05-00", "恢复前的备份"),
                 QString("/b/2026-12-12 22-05-00恢复前的备份.mdb"));
        QCOMPARE(backupFileName("/b", "2026-12-12 22-05-00", "优化前的备份"),
                 QString("/b/2026-12-12 22-05-00优化前的备份.mdb"));
    }

    void preparingTheFolder()
    {
        TestProgramFolder folder;
        // Empty: the default folder is made and stored.
        const QString def = prepareBackupFolder("  ");
        QCOMPARE(def, defaultBackupFolder());
        QVERIFY(QFileInfo(def).isDir());
        QCOMPARE(Config::ini().readString("CONFIG", "DATABFHF"), def);
        QCOMPARE(configuredBackupFolder(), def);
        // One level is made ...
        const QString one = folder.filePath("b1");
        QCOMPARE(prepareBackupFolder(one), one);
        QVERIFY(QFileInfo(one).isDir());
        // ... but not two.
        QString error;
        // On failure the result is an empty path and the error text is filled.
        QVERIFY(prepareBackupFolder(folder.filePath("b2/b3"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void copyIsConsistentWhileAnotherConnectionWrites()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        addGoods(1, "可乐");
        {
            // The writer keeps its insert uncommitted, so the copy must contain only the committed
            // row, 可乐.
            QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "writer");
            writer.setDatabaseName(tdb.path());
            QVERIFY(writer.open());
            Sql::Transaction t(writer);
            Sql::exec(writer, "insert into t_goods_info (goodsid, goods) values (2, '未提交')");
            // A statement left unfinished on con1 does not stop the copy either.
            QSqlQuery open = Sql::exec("select * from t_jbsz");
            QVERIFY(open.next());

            const QString target = tdb.filePath("copy.mdb");
            QString error;
            QVERIFY2(copyDatabase(tdb.path(), target, &error), qPrintable(error));
            QCOMPARE(goodsIn(target), QStringList{"可乐"});
            QVERIFY(isProgramDatabase(target));
            // A second copy under the same name replaces the first.
            open.finish();
            t.commit();
            QVERIFY2(copyDatabase(tdb.path(), target, &error), qPrintable(error));
            QCOMPARE(goodsIn(target), (QStringList{"可乐", "未提交"}));
            writer.close();
        }
        // removeDatabase runs only after the writer handle has gone out of scope.
        QSqlDatabase::removeDatabase("writer");
        // No temporary file is left beside the copy.
        QCOMPARE(QDir(tdb.folder().path()).entryList({"~CP*"}, QDir::Files), QStringList());
    }

    void copyFailures()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QString error;
        QVERIFY(!copyDatabase(tdb.filePath("missing.mdb"), tdb.filePath("x.mdb"), &error));
        QVERIFY(!copyDatabase(tdb.path(), tdb.filePath("no/such/folder/x.mdb"), &error));
        QVERIFY(!error.isEmpty());
        // Each failure (missing source, missing target folder, empty source) must leave no x.mdb
        // behind.
        QVERIFY(!copyDatabase("", tdb.filePath("x.mdb"), &error));
        QVERIFY(!QFileInfo::exists(tdb.filePath("x.mdb")));
        // Never over the live file, under any of its names.
        addGoods(1, "可乐");
        const QByteArray live = fileHash(tdb.path());
        QVERIFY(!copyDatabase(tdb.path(), tdb.path(), &error));
        // "/./data.mdb" names the live file by another path, so the copy is refused as well. The
        // hash check shows the live file is untouched, and no temporary file with the program's
        // prefix is left.
        QVERIFY(!copyDatabase(tdb.path(), tdb.folder().path() + "/./data.mdb", &error));
        QCOMPARE(fileHash(tdb.path()), live);
        QCOMPARE(QDir(tdb.folder().path()).entryList({"~merovan-*"}, QDir::Files), QStringList());
    }

    void backupsKeepThePermissionsOfTheDatabase_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("group writes") << 0660;
        QTest::newRow("everyone reads") << 0644;
    }
    void backupsKeepThePermissionsOfTheDatabase()
    {
        QFETCH(int, mode);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(::chmod(QFile::encodeName(tdb.path()).constData(), mode) == 0);
        // A new backup, and one over an older file that had other permissions.
        const QString fresh = tdb.filePath("fresh.mdb");
        const QString older = tdb.filePath("older.mdb");
        QFile f(older);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The older file is 0666 first, so keeping its own mode would fail the check against the
        // database's mode.
        QVERIFY(::chmod(QFile::encodeName(older).constData(), 0666) == 0);
        QString error;
        QVERIFY2(copyDatabase(tdb.path(), fresh, &error), qPrintable(error));
        QVERIFY2(copyDatabase(tdb.path(), older, &error), qPrintable(error));
        QCOMPARE(modeOf(fresh), mode);
        QCOMPARE(modeOf(older), mode);
        QVERIFY(isProgramDatabase(older));
    }

    void leftoverTempFilesAreRemoved()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        const QString backups = tdb.filePath("bak");
        QVERIFY(QDir().mkdir(backups));
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1\n").arg(backups));
        // "ours" follow the program's temporary-name pattern: its prefix, eight hex digits and
        // .tmp, optionally with -journal or -wal. "others" differ in prefix, digits or ending, so
        // they must survive.
        const QStringList ours{"~merovan-0000000a.tmp", "~merovan-0000000a.tmp-journal", "~merovan-0000000b.tmp-wal"};
        const QStringList others{"~CP1234.tmp", "~merovan-notes.txt", "other.tmp", "~merovan-0000000c.tmp.mdb"};
        for (const QString &folder : {tdb.folder().path(), backups})
            for (const QString &name : ours + others) {
                QFile f(folder + "/" + name);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("x");
            }
        // An operation in progress holds its temporary file.
        SqliteFile::TempFile running(backups);
        QVERIFY(running.isValid());
        const QString runningName = QFileInfo(running.path()).fileName();

        // The files in "ours" go, while "others" and the running operation's file stay in the
        // folder.
        QCOMPARE(SqliteFile::removeLeftovers(backups), 1);
        QStringList expected = others + QStringList{runningName};
        expected.sort();
        QCOMPARE(QDir(backups).entryList(QDir::Files), expected);

        // At start: the database's folder and the backup folder.
        removeLeftoverTempFiles();
        QCOMPARE(QDir(backups).entryList(QDir::Files), expected);
        QStringList inProgramFolder = others + QStringList{"data.mdb", "config.ini"};
        inProgramFolder.sort();
        // In the program folder, "ours" are gone as well, and only "others", data.mdb and
        // config.ini remain.
        QCOMPARE(QDir(tdb.folder().path()).entryList(QDir::Files), inProgramFolder);

        // Once the operation is over, the next backup into the folder leaves only backups.
        running.~TempFile();
        new (&running) SqliteFile::TempFile(backups);
        QCOMPARE(SqliteFile::removeLeftovers(backups), 0);
    }

    void restoreSources()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        // Each fixture triggers one refusal: a text file, a SQLite file without the program's
        // tables, a newer stamp, a stamp that is not a number, a file cut short, and one with an
        // overwritten page.
        QFile text(tdb.filePath("notes.mdb"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database at all, just some text that is long enough to look like a file");
        text.close();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(tdb.filePath("other.mdb"));
            QVERIFY(other.open());
            Sql::exec(other, "create table t_goods_info (goodsid integer)");
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QVERIFY(copyDatabase(tdb.path(), tdb.filePath("good.mdb")));
        makeNewerVersion(tdb.filePath("newer.mdb"));
        makeNewerVersion(tdb.filePath("nostamp.mdb"), "2.7a");
        makeDamaged(tdb.filePath("damaged.mdb"));
        makeDamaged(tdb.filePath("overwritten.mdb"), false);

        QCOMPARE(checkRestoreSource(tdb.filePath("missing.mdb"), tdb.path()), QString("所选的恢复文件不存在！"));
        QCOMPARE(checkRestoreSource(tdb.path(), tdb.path()), QString("不能用正在使用的数据库文件恢复！"));
        // The same file by another name is still the live one.
        QCOMPARE(checkRestoreSource(tdb.folder().path() + "/./data.mdb", tdb.path()),
                 QString("不能用正在使用的数据库文件恢复！"));
        QCOMPARE(checkRestoreSource(tdb.filePath("notes.mdb"), tdb.path()),
                 QString("所选文件不是本系统的数据库文件，不能用于恢复！"));
        QCOMPARE(checkRestoreSource(tdb.filePath("other.mdb"), tdb.path()),
                 QString("所选文件不是本系统的数据库文件，不能用于恢复！"));
        QCOMPARE(checkRestoreSource(tdb.filePath("newer.mdb"), tdb.path()),
                 QString("所选文件的数据库版本高于本程序，不能用于恢复！"));
        // A stamp that is not a number is no version this program can log in to.
        QCOMPARE(checkRestoreSource(tdb.filePath("nostamp.mdb"), tdb.path()),
                 QString("所选文件的数据库版本无法识别，不能用于恢复！"));
        QCOMPARE(checkRestoreSource(tdb.filePath("damaged.mdb"), tdb.path()), QString("所选文件已损坏，不能用于恢复！"));
        QCOMPARE(checkRestoreSource(tdb.filePath("overwritten.mdb"), tdb.path()), QString("所选文件已损坏，不能用于恢复！"));
        QCOMPARE(checkRestoreSource(tdb.filePath("good.mdb"), tdb.path()), QString());
        QString error;
        QVERIFY(!isProgramDatabase(tdb.filePath("newer.mdb"), &error));
        QVERIFY2(error.contains("数据库版本高于本程序"), qPrintable(error));
        QVERIFY(!isProgramDatabase(tdb.filePath("nostamp.mdb"), &error));
        QVERIFY2(error.contains("数据库版本无法识别（2.7a）"), qPrintable(error));
        QString restoreError;
        // A source with an unreadable stamp is refused before the live connection is touched.
        QVERIFY(!replaceDatabase(*t_dm, tdb.filePath("nostamp.mdb"), &restoreError));
        QVERIFY(t_dm->isConnected());
    }

    void restoreCopiesIntoTheLiveFile()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        addGoods(1, "旧");
        const QString source = tdb.filePath("source.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        Sql::exec("delete from t_goods_info");
        addGoods(3, "现在");
        const QByteArray before = fileHash(tdb.path());

        // A source that vanished or is not ours: nothing changes, the connection stays.
        QString error;
        QVERIFY(!replaceDatabase(*t_dm, tdb.filePath("gone.mdb"), &error));
        QVERIFY(!error.isEmpty());
        // Neither config.ini nor the live file itself is accepted as a source.
        QVERIFY(!replaceDatabase(*t_dm, tdb.filePath("config.ini"), &error));
        QVERIFY(!replaceDatabase(*t_dm, tdb.path(), &error));
        QVERIFY(t_dm->isConnected());
        QCOMPARE(fileHash(tdb.path()), before);

        // Success: the content is the source's, written into the same file
        // (other connections keep their handle on it); con1 stays closed.
        const quint64 inode = inodeOf(tdb.path());
        QVERIFY2(replaceDatabase(*t_dm, source, &error), qPrintable(error));
        QVERIFY(!t_dm->isConnected());
        QCOMPARE(goodsIn(tdb.path()), QStringList{"旧"});
        QCOMPARE(inodeOf(tdb.path()), inode);
        QVERIFY(tdb.reconnect());
        // The restored file must pass SQLite's integrity check after reconnecting.
        QCOMPARE(Sql::scalar("pragma integrity_check").toString(), QString("ok"));
    }

    void compaction()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        const qint64 fresh = QFileInfo(tdb.path()).size();
        {
            Sql::Transaction t;
            // 3000 rows with 200 'z' each add at least 600000 bytes, and deleting all but one row
            // leaves those pages free.
            for (int i = 1; i <= 3000; ++i)
                Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (:a, :b, :c)",
                          {{"a", i}, {"b", QString("商品%1").arg(i)}, {"c", QString(200, 'z')}});
            t.commit();
        }
        Sql::exec("delete from t_goods_info where goodsid>1");
        const qint64 before = QFileInfo(tdb.path()).size();
        // t_dm is disconnected first, so compaction runs with no connection from this test open on
        // the file.
        t_dm->disconnectDatabase();
        QString error;
        QVERIFY2(CompactDataFile(tdb.path(), &error), qPrintable(error));
        // The free pages of the deleted rows are gone.
        const qint64 after = QFileInfo(tdb.path()).size();
        // Growth above 500000 bytes shows the data was written, and staying within 50000 bytes of
        // the fresh size after compaction shows the free pages were dropped.
        QVERIFY2(before > fresh + 500000 && after < fresh + 50000,
                 qPrintable(QString("%1 %2 %3").arg(fresh).arg(before).arg(after)));
        QCOMPARE(goodsIn(tdb.path()), QStringList{"商品1"});
        QVERIFY(!CompactDataFile(tdb.filePath("missing.mdb"), &error));
        QVERIFY(tdb.reconnect());
    }

    // ------------------------------------------------------------ the form

    void formShow()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        // Without config.ini: the file is made with the two keys.
        Tt_bfhf form;
        form.FormShow();
        QVERIFY(Config::exists());
        QCOMPARE(Config::ini().readString("DATA", "DATAONE"), tdb.path());
        QVERIFY(Config::ini().valueExists("CONFIG", "DATABFHF"));
        QCOMPARE(form.cxtxtdt3->text(), tdb.path());
        // The program folder is shown with a trailing slash, and the backup folder field starts
        // empty.
        QCOMPARE(form.cxtxtdt1->text(), tdb.folder().path() + "/");
        QVERIFY(form.cxtxtdt2->text().isEmpty());

        tdb.folder().writeConfig("[CONFIG]\nDATABFHF=/srv/backups\n[DATA]\nDATAONE=/elsewhere/data.mdb\n");
        form.FormShow();
        QCOMPARE(form.cxtxtdt2->text(), QString("/srv/backups"));
        // The operations act on the session's database, whatever DATAONE says now.
        QCOMPARE(form.cxtxtdt3->text(), tdb.path());

        // The folder browser: a choice is stored, cancelling changes nothing.
        Dialogs::Script script;
        // One answer is queued for the first click. The second click finds no answer and acts as a
        // cancel, so the field keeps "chosen".
        script.choosePath(tdb.filePath("chosen"));
        form.rzbtbtn4->click();
        QCOMPARE(script.fileCaptions, QStringList{"The Caption"});
        QCOMPARE(form.cxtxtdt2->text(), tdb.filePath("chosen"));
        QCOMPARE(Config::ini().readString("CONFIG", "DATABFHF"), tdb.filePath("chosen"));
        form.rzbtbtn4->click();
        QCOMPARE(form.cxtxtdt2->text(), tdb.filePath("chosen"));
    }

    void formBackup()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        addGoods(1, "可乐");
        const QString folder = tdb.filePath("bak");
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1\n[DATA]\nDATAONE=/elsewhere/data.mdb\n").arg(folder));
        Tt_bfhf form;
        form.FormShow();

        Dialogs::Script script;
        // Cancelled: the folder is made, nothing is copied.
        form.rzbtbtn1->click();
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QCOMPARE(script.fileFilters, QStringList{"All files (*.mdb)|*.*"});
        // The dialog proposes the time in the backup folder.
        QVERIFY(script.fileFolders[0].startsWith(folder + "/"));
        QVERIFY(StampName.match(QFileInfo(script.fileFolders[0]).fileName()).hasMatch());

        // ".mdb" is always appended, also to a name typed with it.
        script.choosePath(folder + "/mine");
        script.choosePath(folder + "/typed.mdb");
        {
            // The recorder covers only the first click. Its one wait text names a time stamp, not
            // the chosen name "mine".
            WaitRecorder waits;
            form.rzbtbtn1->click();
            QCOMPARE(waits.texts.size(), 1);
            QVERIFY2(QRegularExpression("^正在备份名称：\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d的数据库，请稍候\\.\\.\\. \\.\\.\\.$")
                         .match(waits.texts[0])
                         .hasMatch(),
                     qPrintable(waits.texts[0]));
            QVERIFY(!FrmWait()->isVisible());
        }
        form.rzbtbtn1->click();
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"mine.mdb", "typed.mdb.mdb"}));
        QCOMPARE(goodsIn(folder + "/mine.mdb"), QStringList{"可乐"});
        QCOMPARE(script.texts(), (QStringList{"成功备份数据！", "成功备份数据！"}));
        QCOMPARE(script.lastCaption(), QString("提示！"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Information);

        // A folder that does not exist gives the failure message with the Critical icon, and t_dm
        // stays connected.
        script.choosePath(tdb.filePath("no/such/folder/x"));
        form.rzbtbtn1->click();
        QCOMPARE(script.lastText(), QString("备份数据失败，请重试！!"));
        QCOMPARE(script.lastCaption(), QString("错误！"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Critical);
        QVERIFY(t_dm->isConnected());

        // A name that makes the live database file itself is refused: replacing
        // the open file would send the connection's later writes nowhere.
        const QString live = tdb.path();
        // The name is the live path without ".mdb", so appending the suffix would target the live
        // file; the backup is refused. The later insert still shows up in the live file.
        script.choosePath(live.left(live.size() - 4));
        form.rzbtbtn1->click();
        QCOMPARE(script.lastText(), QString("备份数据失败，请重试！!"));
        addGoods(2, "雪碧");
        QCOMPARE(goodsIn(live), (QStringList{"可乐", "雪碧"}));
    }

    void formRestore()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        addGoods(1, "备份时");
        const QString source = tdb.filePath("source.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        addGoods(2, "之后");
        tdb.folder().writeConfig("[CONFIG]\nDATABFHF=\n");

        QStringList opened;
        // The runner records the class name of each modal dialog instead of running it. It is
        // reset right after the click so that later tests run dialogs normally.
        FormRegistry::setModalRunner([&opened](QDialog *d) { opened << d->metaObject()->className(); });
        Tt_bfhf form;
        form.FormShow();
        Dialogs::Script script;
        script.choosePath(source);
        WaitRecorder waits;
        form.rzbtbtn2->click();
        FormRegistry::setModalRunner(nullptr);
        // The safety copy is made before the restore, and each step shows its own wait text in
        // that order.
        QCOMPARE(waits.texts, (QStringList{"正在处理恢复前的备份数据库，请稍候... ...", "正在恢复数据库，请稍候... ..."}));
        QVERIFY(!FrmWait()->isVisible());

        QCOMPARE(script.fileCaptions, QStringList{"选择恢复文件"});
        QCOMPARE(script.fileFilters, QStringList{"All files (*.mdb)|*.*"});
        QCOMPARE(script.texts(), QStringList{"系统恢复成功，请重新登录系统!"});
        // After a successful restore, Tt_tcxt is opened and t_dm stays disconnected; the live file
        // then holds only the source's row.
        QCOMPARE(opened, QStringList{"Tt_tcxt"});
        QVERIFY(!t_dm->isConnected());
        QCOMPARE(goodsIn(tdb.path()), QStringList{"备份时"});
        // With DATABFHF empty the default folder is made, stored and holds the safety copy.
        const QString def = defaultBackupFolder();
        QCOMPARE(Config::ini().readString("CONFIG", "DATABFHF"), def);
        const QStringList safety = backupsIn(def, "恢复前的备份");
        QCOMPARE(safety.size(), 1);
        QVERIFY(StampName.match(safety[0]).hasMatch());
        // The safety copy holds the database as it was before the restore, with both rows.
        QCOMPARE(goodsIn(def + "/" + safety[0]), (QStringList{"备份时", "之后"}));
        QVERIFY(tdb.reconnect());
    }

    void formRestoreRefusals_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message");
        QTest::newRow("the live file") << "data.mdb" << "不能用正在使用的数据库文件恢复！";
        QTest::newRow("not ours") << "config.ini" << "所选文件不是本系统的数据库文件，不能用于恢复！";
        QTest::newRow("missing") << "missing.mdb" << "所选的恢复文件不存在！";
        QTest::newRow("newer version") << "newer.mdb" << "所选文件的数据库版本高于本程序，不能用于恢复！";
    }
    void formRestoreRefusals()
    {
        QFETCH(QString, choice);
        QFETCH(QString, message);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        // Choices are relative to the program folder, so "data.mdb" is the live file.
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1\n").arg(tdb.filePath("bak")));
        if (choice == "newer.mdb")
            makeNewerVersion(tdb.filePath(choice));
        const QByteArray before = fileHash(tdb.path());
        Tt_bfhf form;
        form.FormShow();
        Dialogs::Script script;
        script.choosePath(tdb.filePath(choice));
        form.rzbtbtn2->click();
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(script.lastCaption(), QString("错误！"));
        QVERIFY(t_dm->isConnected());
        QCOMPARE(fileHash(tdb.path()), before);
        // No refused source leaves a file in bak.
        QCOMPARE(QDir(tdb.filePath("bak")).entryList(QDir::Files), QStringList());
    }

    void formRestoreWithoutSafetyCopy()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        const QString source = tdb.filePath("source.mdb");
        QVERIFY(copyDatabase(tdb.path(), source));
        addGoods(1, "现在");
        // The backup folder cannot exist: its parent is a file.
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1/sub\n").arg(source));
        Tt_bfhf form;
        form.FormShow();
        Dialogs::Script script;
        script.choosePath(source);
        form.rzbtbtn2->click();
        QCOMPARE(script.texts(), QStringList{"恢复失败，请重试!"});
        QVERIFY(t_dm->isConnected());
        QCOMPARE(goodsIn(tdb.path()), QStringList{"现在"});
    }

    void formCompaction()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        addGoods(1, "可乐");
        const QString folder = tdb.filePath("bak");
        QVERIFY(QDir().mkdir(folder));
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1\n").arg(folder));
        Tt_bfhf form;
        form.FormShow();
        Dialogs::Script script;
        WaitRecorder waits;
        form.rzbtbtn3->click();
        QCOMPARE(script.texts(), QStringList{"优化数据库完毕！"});
        // The first wait text is the same as the one for the restore's safety copy.
        QCOMPARE(waits.texts, (QStringList{"正在处理恢复前的备份数据库，请稍候... ...", "正在优化数据库,请稍候..."}));
        QVERIFY(!FrmWait()->isVisible());
        // No override cursor is left in force after the operation.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(script.lastCaption(), QString("成功！"));
        QVERIFY(t_dm->isConnected());
        QVERIFY(form.isEnabled());
        QCOMPARE(Sql::scalar("select goods from t_goods_info").toString(), QString("可乐"));
        const QStringList safety = backupsIn(folder, "优化前的备份");
        QCOMPARE(safety.size(), 1);
        QVERIFY(StampName.match(safety[0]).hasMatch());
        QCOMPARE(goodsIn(folder + "/" + safety[0]), QStringList{"可乐"});
    }

    void formCompactionStopsWithoutSafetyCopy()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        addGoods(1, "可乐");
        // The folder lies under the live file, so no safety copy can be made. Compaction is not
        // run, the hash is unchanged, and the form is enabled again.
        tdb.folder().writeConfig(QString("[CONFIG]\nDATABFHF=%1/sub\n").arg(tdb.path()));
        const QByteArray before = fileHash(tdb.path());
        Tt_bfhf form;
        form.FormShow();
        Dialogs::Script script;
        form.rzbtbtn3->click();
        QCOMPARE(script.texts(), QStringList{"优化数据库失败！"});
        QCOMPARE(script.lastCaption(), QString("错误！"));
        QCOMPARE(script.shown.last().icon, Dialogs::Icon::Critical);
        QCOMPARE(fileHash(tdb.path()), before);
        QVERIFY(t_dm->isConnected());
        QVERIFY(form.isEnabled());
    }

    void registered()
    {
        // Tt_tcxt must be registered too, because a successful restore opens it.
        QVERIFY(FormRegistry::contains("Tt_bfhf"));
        QVERIFY(FormRegistry::contains("Tt_tcxt"));
    }
};

QTEST_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
