/*
 * Checks IniFile and Config against the exact bytes on disk. It covers reads that fall back to
 * defaults without creating the file, sections and keys matched in any letter case, and saves that
 * keep order, comments and foreign lines while ending every line in CRLF and choosing GBK or UTF-8
 * per file. Each test builds its file in a fresh TestProgramFolder, raw or through writeConfig,
 * then drives IniFile and compares the result with raw(). Later tests cover concurrent saves,
 * leftover temporary files, permissions, failing saves and the message shown for a setting that
 * cannot be saved. With --save, main runs saveSettings instead of the tests, so this executable
 * also serves as the second copy.
 */
#include "platform/config.h"
#include "platform/dialogs.h"
#include "common/gbktext.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

class TestIniFile : public QObject
{
    Q_OBJECT
private:
    // Returns the file's bytes as stored, so tests check encoding, byte-order mark and line ends
    // rather than decoded text.
    static QByteArray raw(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Writes a fixture byte for byte without IniFile, so a test can start from any encoding or mix
    // of line ends; Truncate drops whatever a longer earlier file held.
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    // Keeps the low twelve bits of st_mode (permissions plus setuid, setgid and sticky), so
    // file-type bits do not spoil a compare with 0600 or 0644; a path stat cannot reach gives 0.
    static mode_t mode(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
    }
    static QByteArray utf8(const char *text) { return QByteArray(text); }
    // Turns UTF-8 source text into GBK bytes, so GBK fixtures and expected files can be written as
    // plain literals.
    static QByteArray gbk(const char *text) { return Gbk::encode(QString::fromUtf8(text)); }

private slots:
    void missingFileGivesDefaultsAndFirstWriteCreatesIt()
    {
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        QVERIFY(!ini.fileExists());
        QCOMPARE(ini.readString("DATA", "DATAONE", "data.mdb"), QString("data.mdb"));
        QCOMPARE(ini.readBool("PRINTS", "PRINTS"), true);
        QCOMPARE(ini.readInteger("SALE", "PORT", 7), 7);
        // Reads alone must not create the file; only the write below does.
        QVERIFY(!QFile::exists(folder.filePath("config.ini")));

        QVERIFY(ini.writeString("DATA", "DATAONE", "/tmp/店铺.mdb"));
        QVERIFY(ini.fileExists());
        // A new file holding Chinese that GBK can hold is written in GBK, with the section header
        // first and CRLF after each line.
        QCOMPARE(raw(ini.path()), Gbk::encode("[DATA]\r\nDATAONE=/tmp/店铺.mdb\r\n"));
    }

    void gbkTextAndCrLfAreReadAndWritten()
    {
        TestProgramFolder folder;
        folder.writeConfig("[DATAQUIV]\nPOSBIAOTI=好又多超市\nDANWEIMINGCHENG=  东门店  \n");
        IniFile ini(folder.filePath("config.ini"));
        QCOMPARE(ini.readString("DATAQUIV", "POSBIAOTI"), QString("好又多超市"));
        // The spaces around the value in the file are dropped on read.
        QCOMPARE(ini.readString("DATAQUIV", "DANWEIMINGCHENG"), QString("东门店"));
        ini.writeString("DATAQUIV", "POSBIAOTI", "新店名");
        const QByteArray bytes = raw(ini.path());
        QVERIFY(bytes.contains(Gbk::encode("POSBIAOTI=新店名\r\n")));
        // The fixture had LF ends; after the save every break is CRLF and no empty line was added.
        QVERIFY(!bytes.contains("\n\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    }

    void sectionsAndKeysIgnoreLetterCase()
    {
        TestProgramFolder folder;
        folder.writeConfig("[Config]\nDaoChuLuJing=/home/x\n");
        IniFile ini(folder.filePath("config.ini"));
        QCOMPARE(ini.readString("CONFIG", "DAOCHULUJING"), QString("/home/x"));
        // valueExists matches in any letter case too.
        QVERIFY(ini.valueExists("config", "daochulujing"));
        ini.writeString("CONFIG", "DAOCHULUJING", "/srv");
        // The existing spelling stays; no second section or key appears.
        QCOMPARE(raw(ini.path()), QByteArray("[Config]\r\nDaoChuLuJing=/srv\r\n"));
    }

    void orderCommentsAndForeignLinesAreKept()
    {
        TestProgramFolder folder;
        folder.writeConfig("; shop settings\n[B]\nz=1\na=2\nnot a key line\n\n[A]\nk=v\n");
        IniFile ini(folder.filePath("config.ini"));
        ini.writeString("B", "m", "3");
        ini.writeString("A", "k", "w");
        ini.writeString("C", "n", "4");
        // m is added last in [B], after the line without '=' and before the blank line dividing
        // [B] from [A]; the new [C] goes at the end behind a blank line of its own, and the
        // opening comment stays first.
        QCOMPARE(raw(ini.path()),
                 QByteArray("; shop settings\r\n[B]\r\nz=1\r\na=2\r\nnot a key line\r\nm=3\r\n\r\n[A]\r\nk=w\r\n\r\n[C]\r\nn=4\r\n"));
        // readSection gives keys in file order and leaves out the line without '='.
        QCOMPARE(ini.readSection("B"), QStringList({"z", "a", "m"}));
    }

    // A line written by another editor (UTF-8) or holding bytes that are not
    // GBK comes back unchanged when another key is written or deleted.
    void linesThatAreNotGbkSurviveAWrite()
    {
        TestProgramFolder folder;
        const QByteArray utf8Comment = QString("; 说明：门店配置").toUtf8();
        // Written with QFile directly, so these bytes reach IniFile untouched.
        const QByteArray before = utf8Comment + "\r\n[A]\r\nX=\xB0\r\nY=\xE4\xB8\xAD\r\nW=\x81\r\nV=1\r\n";
        QFile f(folder.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        IniFile ini(folder.filePath("config.ini"));
        // As many of its non-ASCII lines are UTF-8 as are not: the file counts as UTF-8.
        QVERIFY(ini.writeString("a", "z", "中文"));
        QCOMPARE(raw(ini.path()), before + utf8("z=中文\r\n"));
        // Deleting V removes only its line; z stays where it was written.
        QVERIFY(ini.deleteKey("A", "V"));
        QCOMPARE(raw(ini.path()), QByteArray(before).replace("V=1\r\n", "") + utf8("z=中文\r\n"));
        // "Z" finds z, and the value decodes as UTF-8, the file's encoding.
        QCOMPARE(ini.readString("A", "Z"), QString("中文"));
    }

    void deleteKeyKeepsTheRest()
    {
        TestProgramFolder folder;
        folder.writeConfig("[S]\nA=1\nb=2\n[T]\nb=3\n");
        IniFile ini(folder.filePath("config.ini"));
        QVERIFY(ini.deleteKey("s", "B"));
        // Deleting a key that is not there still reports success and changes nothing.
        QVERIFY(ini.deleteKey("S", "missing"));
        // Only [S] loses b; the b in [T] is kept, because the key is looked up within its section.
        QCOMPARE(raw(ini.path()), QByteArray("[S]\r\nA=1\r\n[T]\r\nb=3\r\n"));
        QVERIFY(!ini.valueExists("S", "b"));
        QCOMPARE(ini.readString("T", "B"), QString("3"));
    }

    void lineBreaksInAValueCannotAddSettings()
    {
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        QVERIFY(ini.writeString("CHAXUN", "TEXT", "可乐\r\n[DATA]\nDATAONE=/tmp/x.mdb"));
        // Each \r and each \n becomes a space: "\r\n" after 可乐 gives two spaces and the later "\n"
        // one, so the whole text stays on one TEXT= line.
        QCOMPARE(raw(ini.path()), Gbk::encode("[CHAXUN]\r\nTEXT=可乐  [DATA] DATAONE=/tmp/x.mdb\r\n"));
        // Nothing after the breaks became a section or key, so the default still comes back.
        QVERIFY(!ini.sectionExists("DATA"));
        QCOMPARE(ini.readString("DATA", "DATAONE", "data.mdb"), QString("data.mdb"));
    }

    // The value is read as a number: 0 is false and any other number true; an absent key or a
    // value that is not a number gives def.
    void booleans_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "FLAG=1" << false << true;
        QTest::newRow("0") << "FLAG=0" << true << false;
        QTest::newRow("absent, default true") << "OTHER=0" << true << true;
        QTest::newRow("absent, default false") << "OTHER=1" << false << false;
        QTest::newRow("abc gives the default") << "FLAG=abc" << true << true;
        QTest::newRow("abc gives the default (false)") << "FLAG=abc" << false << false;
        QTest::newRow("any other number is true") << "FLAG=2" << false << true;
    }
    void booleans()
    {
        QFETCH(QString, line);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        TestProgramFolder folder;
        folder.writeConfig("[S]\n" + line + "\n");
        IniFile ini(folder.filePath("config.ini"));
        QCOMPARE(ini.readBool("S", "FLAG", def), expected);
    }

    void booleansAreWrittenAsDigits()
    {
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        ini.writeBool("S", "A", true);
        ini.writeBool("S", "B", false);
        // true and false are stored as the digits 1 and 0.
        QCOMPARE(raw(ini.path()), QByteArray("[S]\r\nA=1\r\nB=0\r\n"));
    }

    // config.ini lives in the program folder: MEROVAN_HOME when set, else the
    // executable's folder.
    void configLivesInTheProgramFolder()
    {
        {
            TestProgramFolder folder;
            // While folder exists, ProgramFolder::path() is its folder and Config::path() is
            // config.ini in it.
            QCOMPARE(ProgramFolder::path(), QDir(folder.path()).absolutePath());
            QCOMPARE(Config::path(), QDir(folder.path()).absoluteFilePath("config.ini"));
            QVERIFY(!Config::exists());
            // Config::ini() reads defaults without creating the file; the write that follows
            // creates it.
            QCOMPARE(Config::ini().readString("DATA", "DATAONE", "data.mdb"), QString("data.mdb"));
            QVERIFY(Config::ini().writeString("DATA", "DATAONE", "data.mdb"));
            QVERIFY(Config::exists());
        }
        // The variable is cleared for this one call and put back if it had a value, so later tests
        // see the folder they saw before.
        const QByteArray previous = qgetenv("MEROVAN_HOME");
        qunsetenv("MEROVAN_HOME");
        const QString withoutHome = ProgramFolder::path();
        if (!previous.isEmpty())
            qputenv("MEROVAN_HOME", previous);
        QCOMPARE(withoutHome, QCoreApplication::applicationDirPath());
    }

    // The file keeps the encoding it was read in; GBK gives way to UTF-8 only
    // for a character it cannot hold, never to "?".
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("before");    // empty: no file yet
        QTest::addColumn<QString>("title");        // [DATAQUIV] POSBIAOTI in it
        QTest::addColumn<QString>("value");        // written to [DATA] DATAONE
        QTest::addColumn<QByteArray>("after");
        const QByteArray bom("\xEF\xBB\xBF");
        const QString shop = QStringLiteral("好又多");
        const QString path = QStringLiteral("/home/店铺/数据.mdb");
        const QString outsideGbk = QStringLiteral("/home/𠮷野家/한.mdb");

        // The byte-order mark stays in front and the new value is written as UTF-8.
        QTest::newRow("UTF-8 with a byte-order mark")
            << bom + utf8("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=x\r\n") << shop << path
            << bom + utf8("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n");
        // The file stays UTF-8 without the mark too, and its LF ends become CRLF.
        QTest::newRow("UTF-8 without the mark, LF line ends")
            << utf8("[DATAQUIV]\nPOSBIAOTI=好又多\n[DATA]\nDATAONE=x\n") << shop << path
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n");
        // [DATA] did not exist, so it is appended behind a blank line.
        QTest::newRow("UTF-8 file, character outside GBK")
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n") << shop << outsideGbk
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n\r\n[DATA]\r\nDATAONE=/home/𠮷野家/한.mdb\r\n");
        QTest::newRow("GBK stays GBK")
            << gbk("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=x\r\n") << shop << path
            << gbk("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n");
        // D6 B5 is also valid UTF-8, but reads as no Chinese text.
        QTest::newRow("GBK with a short value that is valid UTF-8")
            << gbk("[DATAQUIV]\r\nPOSBIAOTI=值\r\n[DATA]\r\nDATAONE=x\r\n") << QStringLiteral("值") << path
            << gbk("[DATAQUIV]\r\nPOSBIAOTI=值\r\n[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n");
        QTest::newRow("GBK becomes UTF-8 for a character outside GBK")
            << gbk("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=x\r\n") << shop << outsideGbk
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n[DATA]\r\nDATAONE=/home/𠮷野家/한.mdb\r\n");
        // The whole file switches: the GBK line holding 值 is written again in UTF-8.
        QTest::newRow("GBK with a short value becomes UTF-8 whole")
            << gbk("[DATAQUIV]\r\nPOSBIAOTI=值\r\n[DATA]\r\nDATAONE=x\r\n") << QStringLiteral("值") << outsideGbk
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=值\r\n[DATA]\r\nDATAONE=/home/𠮷野家/한.mdb\r\n");
        QTest::newRow("ASCII stays ASCII")
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=abc\r\n[DATA]\r\nDATAONE=x\r\n") << "abc" << "/srv/data.mdb"
            << utf8("[DATAQUIV]\r\nPOSBIAOTI=abc\r\n[DATA]\r\nDATAONE=/srv/data.mdb\r\n");
        // A file of ASCII only takes Chinese that GBK holds as GBK.
        QTest::newRow("ASCII takes Chinese as GBK")
            << utf8("[DATA]\r\nDATAONE=x\r\n") << QString() << path
            << gbk("[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n");
        // A new file with a character GBK lacks starts as UTF-8, without a byte-order mark.
        QTest::newRow("new file, character outside GBK")
            << QByteArray() << QString() << outsideGbk << utf8("[DATA]\r\nDATAONE=/home/𠮷野家/한.mdb\r\n");
    }
    void encodings()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        // An empty fixture writes no file, so the new-file row starts from nothing.
        if (!before.isEmpty())
            put(ini.path(), before);
        // The first section counts behind a byte-order mark too.
        QCOMPARE(ini.readString("DATAQUIV", "POSBIAOTI"), title);
        QVERIFY(ini.writeString("DATA", "DATAONE", value));
        QCOMPARE(raw(ini.path()), after);
        // Reading back checks that the file decodes in the encoding just chosen, for the new value
        // and the old title alike.
        QCOMPARE(ini.readString("DATA", "DATAONE"), value);
        QCOMPARE(ini.readString("DATAQUIV", "POSBIAOTI"), title);
    }

    // A GBK file that turns into UTF-8 converts its GBK lines; a line some
    // other editor saved in UTF-8 is kept as it is.
    void gbkFileWithAUtf8CommentBecomesUtf8Whole()
    {
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        put(ini.path(), utf8("; 门店配置\r\n") + gbk("[DATAQUIV]\r\nPOSBIAOTI=好又多\r\n"));
        QCOMPARE(ini.readString("DATAQUIV", "POSBIAOTI"), QStringLiteral("好又多"));
        QVERIFY(ini.writeString("DATAQUIV", "DANWEIMINGCHENG", QStringLiteral("𠮷")));
        // The UTF-8 comment is kept as it was and the GBK lines are converted, so the whole file
        // ends up UTF-8.
        QCOMPARE(raw(ini.path()), utf8("; 门店配置\r\n[DATAQUIV]\r\nPOSBIAOTI=好又多\r\nDANWEIMINGCHENG=𠮷\r\n"));
        QCOMPARE(ini.readString("DATAQUIV", "POSBIAOTI"), QStringLiteral("好又多"));
    }

    // A UTF-8 file with one line pasted from a GBK file: every line reads
    // right, and the next save writes the whole file as UTF-8.
    void utf8FileWithAStrayGbkLine()
    {
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        put(ini.path(), utf8("[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n[DATAQUIV]\r\n")
                            + gbk("POSBIAOTI=好又多超市\r\n"));
        QCOMPARE(ini.readString("DATA", "DATAONE"), QStringLiteral("/home/店铺/数据.mdb"));
        QCOMPARE(ini.readString("DATAQUIV", "POSBIAOTI"), QStringLiteral("好又多超市"));
        // Even an ASCII value makes the save write the pasted GBK line again as UTF-8.
        QVERIFY(ini.writeString("CONFIG", "DAOCHULUJING", "/tmp"));
        QCOMPARE(raw(ini.path()), utf8("[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n[DATAQUIV]\r\nPOSBIAOTI=好又多超市\r\n"
                                       "\r\n[CONFIG]\r\nDAOCHULUJING=/tmp\r\n"));
    }

    // Copies of the program saving settings at the same moment: each save
    // reads the file again under the lock, so no copy's setting is lost.
    void copiesSavingAtOnceLoseNothing()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath("config.ini");
        put(path, gbk("[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n"));
        // Copies 0 and 2 both write [EVEN], so two processes add keys to one section at the same
        // time.
        constexpr int Copies = 3, Keys = 150;
        QList<QProcess *> copies;
        for (int c = 0; c < Copies; ++c) {
            auto *p = new QProcess;
            // Each copy is this executable started with --save, so main runs saveSettings instead
            // of the tests.
            p->start(QCoreApplication::applicationFilePath(),
                     {"--save", path, QString("C%1").arg(c), QString::number(Keys)});
            copies << p;
        }
        for (QProcess *p : copies) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            // saveSettings prints one line per failed save, so empty output means every save of
            // that copy succeeded.
            QCOMPARE(p->readAllStandardOutput(), QByteArray());
            delete p;
        }
        IniFile ini(path);
        QCOMPARE(ini.readString("DATA", "DATAONE"), QStringLiteral("/home/店铺/数据.mdb"));
        for (int c = 0; c < Copies; ++c) {
            const QString section = c % 2 ? "ODD" : "EVEN";
            for (int k = 0; k < Keys; ++k)
                QCOMPARE(ini.readString(section, QString("C%1K%2").arg(c).arg(k)), QString("值%1").arg(k));
        }
        // Only config.ini remains: no copy left a lock or temporary file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
    }

    // Temporary files a save cut off by a crash left are removed at start;
    // other files beside config.ini are not.
    void leftoverTemporaryFilesAreRemoved()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath("config.ini");
        put(path, "[S]\r\nK=1\r\n");
        // A temporary name: a dot, config.ini and a random suffix, holding a save cut short.
        put(folder.filePath(".config.ini.aB3xYz"), "[S]\r\nK=");
        put(folder.filePath(".config.ini.old"), "kept");
        put(folder.filePath("config.ini.bak"), "kept");
        IniFile(path).removeLeftovers();
        // Only the temporary file is gone; .config.ini.old shares its prefix yet stays, and so
        // does config.ini.bak.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{".config.ini.old", "config.ini", "config.ini.bak"}));
        QCOMPARE(raw(path), QByteArray("[S]\r\nK=1\r\n"));
    }

    // config.ini may hold the mail password of the maker's services: a save
    // that leaves one in it makes the file its owner's only.
    void mailPasswordMakesTheFileOwnerOnly_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // key holds section and key joined by '|', split apart in the test function.
        QTest::newRow("password kept, another key saved")
            << QByteArray("[MAKER]\r\nSMTPPASSWORD=secret\r\n") << "CHAXUN|X" << "1" << 0600;
        QTest::newRow("password saved") << QByteArray("[MAKER]\r\nSMTPUSER=a\r\n") << "MAKER|SMTPPASSWORD" << "x" << 0600;
        // An empty password counts as none: the mode stays 0644.
        QTest::newRow("empty password") << QByteArray("[MAKER]\r\nSMTPPASSWORD=\r\n") << "CHAXUN|X" << "1" << 0644;
        QTest::newRow("no password") << QByteArray("[DATA]\r\nDATAONE=x\r\n") << "CHAXUN|X" << "1" << 0644;
    }
    void mailPasswordMakesTheFileOwnerOnly()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, expected);
        TestProgramFolder folder;
        put(Config::path(), before);
        // The file starts at 0644, so only the save can have narrowed it.
        QVERIFY(QFile::setPermissions(Config::path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(Config::ini().writeString(key.section('|', 0, 0), key.section('|', 1), value));
        QCOMPARE(int(mode(Config::path())), expected);
    }

    // A save that cannot be completed (here: the file size limit, as a full
    // disk would) reports failure and leaves the old file and nothing else.
    void failedSaveKeepsTheOldFile()
    {
        TestProgramFolder folder;
        IniFile ini(folder.filePath("config.ini"));
        // Large enough that the lock file of the write fits under the limit.
        const QByteArray before = gbk("[DATA]\r\nDATAONE=/home/店铺/数据.mdb\r\n; ") + QByteArray(300, 'x') + "\r\n";
        put(ini.path(), before);

        struct rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit tiny = saved;
        // The limit equals the old file's length, so a save writing more bytes than that fails
        // while a smaller one fits.
        tiny.rlim_cur = rlim_t(before.size());
        // Ignoring SIGXFSZ makes the oversized write return an error instead of ending the test
        // process.
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool written = ini.writeString("DATAQUIV", "POSBIAOTI", QStringLiteral("好又多超市"));
        const bool deleted = ini.deleteKey("DATA", "DATAONE");  // smaller: fits, so it is done
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!written);
        QVERIFY(deleted);
        // The old file minus the DATAONE line: the failed write added nothing.
        QCOMPARE(raw(ini.path()), "[DATA]\r\n; " + QByteArray(300, 'x') + "\r\n");
        // Neither save left a temporary or lock file beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
    }

    // It may hold the mail password: a new file is for its owner only; an
    // existing one keeps its permissions, and a link stays a link.
    void permissionsOfTheFile()
    {
        TestProgramFolder folder;
        // With umask 022 a plain create gives 0644, so 0600 shows the save sets the mode rather
        // than the mask.
        const mode_t previousMask = ::umask(022);
        IniFile created(folder.filePath("config.ini"));
        QVERIFY(created.writeString("S", "K", "1"));
        QCOMPARE(mode(created.path()), mode_t(0600));

        const QString shared = folder.filePath("shared.ini");
        put(shared, "[S]\r\nK=1\r\n");
        QVERIFY(QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
        QVERIFY(QFile::link(shared, folder.filePath("link.ini")));
        IniFile linked(folder.filePath("link.ini"));
        QVERIFY(linked.writeString("S", "K", "2"));
        ::umask(previousMask);
        // The save wrote the target through the link: link.ini is still a link, and shared.ini
        // holds the new value and keeps 0644.
        QVERIFY(QFileInfo(linked.path()).isSymLink());
        QCOMPARE(raw(shared), QByteArray("[S]\r\nK=2\r\n"));
        QCOMPARE(mode(shared), mode_t(0644));
    }

    void unwritableFileReportsFailure()
    {
        IniFile ini("/nonexistent-folder/config.ini");
        // A folder that does not exist makes writeString return false.
        QVERIFY(!ini.writeString("S", "K", "V"));
    }

    // A setting the operator chose that cannot be saved is said to him;
    // one that is saved says nothing.
    void rememberedSettingThatCannotBeSavedIsShown()
    {
        TestProgramFolder folder;
        // Texts shown while script exists are read back through shown and texts().
        Dialogs::Script script;
        QVERIFY(Config::remember("CHAXUN", "STOCKCHAXUN", "按[名称]"));
        QVERIFY(Config::rememberBool("PRINTS", "BUYRKPRINTS", false));
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(Config::ini().readString("CHAXUN", "STOCKCHAXUN"), QStringLiteral("按[名称]"));

        QVERIFY(QFile::remove(Config::path()));
        // A folder named config.ini makes each save fail.
        QVERIFY(QDir().mkdir(Config::path()));  // a folder where the file should be: every save fails
        QVERIFY(!Config::remember("CHAXUN", "STOCKCHAXUN", "按[代号]"));
        QVERIFY(!Config::rememberBool("PRINTS", "BUYRKPRINTS", true));
        const QString failed = QStringLiteral("设置未能保存到 config.ini，请检查程序文件夹是否可写！");
        // Each failed call shows the message once: two calls, two texts.
        QCOMPARE(script.texts(), (QStringList{failed, failed}));
    }
};

// A second copy of the program saving settings: "--save PATH PREFIX COUNT"
// writes COUNT keys, in [EVEN] or [ODD] by the copy's number, and prints
// the keys whose save failed.
int saveSettings(const QStringList &args)
{
    // Trace: prefix "C1" without its first letter is "1", odd, so [ODD]; keys run C1K0 up to
    // C1K(COUNT-1), with values 值0 and on, as the parent test reads them back.
    const QString prefix = args.value(1);
    const QString section = prefix.mid(1).toInt() % 2 ? "ODD" : "EVEN";
    IniFile ini(args.value(0));
    for (int k = 0; k < args.value(2).toInt(); ++k)
        if (!ini.writeString(section, QString("%1K%2").arg(prefix).arg(k), QString("值%1").arg(k)))
            std::printf("failed %s %d\n", qPrintable(prefix), k);
    // Always 0; a failed save shows only in the printed lines.
    return 0;
}

// A main of its own in place of QTEST_MAIN lets the helper mode run before QTest sees the
// arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--save") == 0)
        return saveSettings(app.arguments().mid(2));
    TestIniFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inifile.moc"
