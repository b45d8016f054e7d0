#include "database/f_dm.h"
#include "database/schema.h"
#include "platform/config.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

class TestDm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void refusedFiles_data();
    void refusedFiles();
    void connectsToProgramDatabase();

    void everySharedQueryIsThere();
    void dataSourcesResolve_data();
    void dataSourcesResolve();
    void designStatementsOpenOnANewDatabase();
    void memberImportReplacesTheMisspeltStatement();
    void sharedQueryProtocol();
    void reloadByOneHolderShowsInAnother();

    void defaultDatabaseIsMadeWhenMissing();
    void defaultDatabaseLeftAloneWhenConfiguredElsewhere();
    void defaultDatabaseAfterAnInterruptedFirstStart();
};

void TestDm::initTestCase()
{
    if (!t_dm)
        t_dm = new Tt_dm;
}

void TestDm::refusedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fileRemains");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << false << "数据库文件不存在";
    QTest::newRow("text file") << "text" << true << "不是有效的数据库文件";
    QTest::newRow("database of another program") << "foreign" << true << "不是本系统的数据库文件";
    QTest::newRow("empty file") << "empty" << true << "数据库文件是空的";
    QTest::newRow("folder") << "folder" << true << "是文件夹";
    QTest::newRow("empty path") << "nopath" << false << "未指定数据库文件";
    QTest::newRow("newer version") << "newer" << true << "数据库版本高于本程序";
}

void TestDm::refusedFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, fileRemains);
    QFETCH(QString, reason);
    TestProgramFolder folder;
    QString path = folder.filePath(QStringLiteral("data.mdb"));
    if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库 not a database at all, just some text\r\n").repeated(50));
    } else if (kind == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("foreign")) {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            Sql::exec(other, QStringLiteral("create table customers (id integer, name text)"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("nopath")) {
        path = QString();
    } else if (kind == QLatin1String("newer")) {
        QVERIFY(Schema::createDatabaseFile(path));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            Sql::exec(other, QStringLiteral("update t_jbsz set BBH='300'"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    }
    const QByteArray before = QFileInfo(path).isFile() ? [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();

    QString error;
    QVERIFY(!t_dm->connectDatabase(path, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(t_dm->lastConnectError(), error);
    QVERIFY(!t_dm->isConnected());
    QCOMPARE(QFileInfo::exists(folder.filePath(QStringLiteral("data.mdb"))), fileRemains);
    if (QFileInfo(path).isFile()) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), before);  // nothing written into a refused file
    }
    // A statement on the closed connection fails instead of reaching some other file.
    QVERIFY_EXCEPTION_THROWN(Sql::scalar(QStringLiteral("select 1")), SqlError);
}

void TestDm::connectsToProgramDatabase()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QVERIFY(t_dm->isConnected());
    QCOMPARE(t_dm->databasePath(), tdb.path());
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);

    // Reconnecting to the same file and to a missing one.
    QVERIFY(t_dm->connectDatabase(tdb.path()));
    QString error;
    QVERIFY(!t_dm->connectDatabase(tdb.filePath(QStringLiteral("other.mdb")), &error));
    QVERIFY(!QFileInfo::exists(tdb.filePath(QStringLiteral("other.mdb"))));
    QCOMPARE(t_dm->databasePath(), tdb.filePath(QStringLiteral("other.mdb")));
    QVERIFY(!t_dm->isConnected());
    QVERIFY(!t_dm->lastConnectError().isEmpty());
    QVERIFY(tdb.reconnect());
    QVERIFY(t_dm->lastConnectError().isEmpty());

    // Rollback journal and a sync at every commit, so that a committed sale
    // survives a power cut.
    QCOMPARE(Sql::scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(Sql::scalar(QStringLiteral("pragma synchronous")).toInt(), 3);  // EXTRA

    t_dm->disconnectDatabase();
    QVERIFY(!t_dm->isConnected());
}

// On a data module of its own: the shared t_dm carries what earlier tests
// opened or changed.
void TestDm::everySharedQueryIsThere()
{
    Tt_dm dm;
    QCOMPARE(dm.queryNames().size(), 91);
    QCOMPARE(dm.dataSourceNames().size(), 91 - 21);
    for (const QString &name : dm.queryNames()) {
        Dataset *ds = dm.query(name);
        QVERIFY2(ds, qPrintable(name));
        QCOMPARE(ds->name(), name);
        QCOMPARE(ds->connectionName(), QStringLiteral("con1"));
        QVERIFY(!ds->isActive());
        QCOMPARE(ds->sql(), dm.designStatement(name));
    }
    // A few design statements whose table is not the name's.
    QCOMPARE(dm.goodsinfo->sql(), QStringLiteral("select * from t_goods_info"));
    QCOMPARE(dm.header->sql(), QStringLiteral("select * from t_bill_header"));
    QCOMPARE(dm.billheader->sql(), QStringLiteral("select * from t_header"));
    QCOMPARE(dm.adouserid->sql(), QStringLiteral("select * from t_user_id"));
    QCOMPARE(dm.log_detail->sql(), QStringLiteral("select * from t_log_detail"));
    QCOMPARE(dm.salegdqd1->sql(), dm.salegdqd2->sql());
    QVERIFY(dm.salegdqd1 != dm.salegdqd2);
    QCOMPARE(dm.goodskbdetaildetail->sql(),
             QStringLiteral("select * from t_goods_kb_detail_detail where kb=true"));
    QCOMPARE(dm.query(QStringLiteral("GoodsInfo")), dm.goodsinfo);
    QVERIFY(!dm.query(QStringLiteral("nosuchquery")));
}

void TestDm::dataSourcesResolve_data()
{
    QTest::addColumn<QString>("dsName");
    QTest::addColumn<QString>("query");
    QTest::newRow("plain") << "dsgoodsinfo" << "goodsinfo";
    QTest::newRow("qry prefix dropped") << "dscompanyinfo" << "qrycompanyinfo";
    QTest::newRow("qryuserinfo") << "dsuserinfo" << "qryuserinfo";
    QTest::newRow("qryuserfz") << "dsuserfz" << "qryuserfz";
    QTest::newRow("ado prefix dropped") << "dsuserid" << "adouserid";
    QTest::newRow("adopricecl") << "dspricecl" << "adopricecl";
    QTest::newRow("log_detail") << "dslogdetail" << "log_detail";
    QTest::newRow("alarm tab member") << "dsmember" << "member";
    QTest::newRow("alarm tab stock") << "dsstockdetail" << "stockdetail";
    QTest::newRow("alarm tab agenda") << "dsrc" << "rc";
    QTest::newRow("held slips 2") << "dssalegdqd2" << "salegdqd2";
    QTest::newRow("case") << "DSGoodsInfo" << "goodsinfo";
    const char *const without[] = {"adobmfl", "storeinfo", "adocompanyid", "adokhclass", "goodsclass", "goodsid",
                                   "priceclid", "bseqid", "packno", "packthno", "pricecldetail", "userinfodetail",
                                   "companyinfodetail", "log", "userqx", "jbsz", "membergz", "memberid",
                                   "jsbseqid", "jsdetail", "rccx"};
    for (const char *q : without) {
        QString ds = QStringLiteral("ds") + QString::fromLatin1(q);
        if (ds.startsWith(QLatin1String("dsado")))
            ds = QStringLiteral("ds") + ds.mid(5);
        QTest::newRow(q) << ds << QString();
    }
}

void TestDm::dataSourcesResolve()
{
    QFETCH(QString, dsName);
    QFETCH(QString, query);
    if (query.isEmpty()) {
        QVERIFY(!t_dm->dataSource(dsName));
        return;
    }
    QVERIFY(t_dm->dataSource(dsName));
    QCOMPARE(t_dm->dataSource(dsName), t_dm->query(query));
    QCOMPARE(t_dm->dataSourceName(query).toLower(), dsName.toLower());
}

void TestDm::designStatementsOpenOnANewDatabase()
{
    // Every table and stored query the shared queries name exists in a new database.
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    for (const QString &name : t_dm->queryNames()) {
        if (name == QLatin1String("memberdr"))
            continue;
        Dataset *ds = t_dm->query(name);
        ds->setSql(t_dm->designStatement(name));
        try {
            ds->open();
        } catch (const SqlError &e) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + e.message()));
        }
        ds->close();
    }
}

void TestDm::memberImportReplacesTheMisspeltStatement()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Dataset *ds = t_dm->memberdr;
    QCOMPARE(ds->sql(), QStringLiteral("select * from t_memeber_dr"));
    QVERIFY(!Sql::tableExists(tdb.db(), QStringLiteral("t_memeber_dr")));
    QVERIFY_EXCEPTION_THROWN(ds->open(), SqlError);

    // The import replaces the statement before its first use.
    ds->close();
    ds->setSql(QStringLiteral("select * from t_member_dr"));
    ds->open();
    QVERIFY(ds->isEmpty());
    ds->append();
    ds->setValue(QStringLiteral("card"), QStringLiteral("8001"));
    ds->setValue(QStringLiteral("member"), QStringLiteral("张三"));
    ds->setValue(QStringLiteral("memeberid"), 7);
    ds->post();
    QCOMPARE(Sql::scalar(QStringLiteral("select member from t_member_dr where card='8001'")).toString(),
             QStringLiteral("张三"));
}

void TestDm::sharedQueryProtocol()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("insert into t_company_info (companyid, companyinfo) values (5, 'ABC商行'), (6, '东方')"));

    // A form closes the query, replaces the statement, binds by name, opens.
    Dataset *q = t_dm->qrycompanyinfo;
    q->close();
    q->setSql(QStringLiteral("select * from t_company_info where companyinfo=:a"));
    q->setParam(QStringLiteral("a"), QStringLiteral("abc商行"));  // text compares without regard to case
    q->open();
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->asInteger(QStringLiteral("companyid")), 5);

    // The next user replaces it again and executes a write through the same object.
    q->close();
    q->setSql(QStringLiteral("update t_company_info set bz=:a where companyid=:b"));
    q->setParam(QStringLiteral("a"), QStringLiteral("备注"));
    q->setParam(QStringLiteral("b"), 6);
    QCOMPARE(q->execSql(), 1);
    QVERIFY(q->params().contains(QStringLiteral("a")) || q->params().contains(QStringLiteral(":a")));

    // Setting a statement drops the parameters of the previous user.
    q->setSql(QStringLiteral("select * from t_company_info where bz=:a"));
    QVERIFY(q->params().isEmpty());
    q->setParam(QStringLiteral("a"), QStringLiteral("备注"));
    q->open();
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->asString(QStringLiteral("companyinfo")), QStringLiteral("东方"));

    // A write spanning tables runs in a transaction on con1 and rolls back on failure.
    try {
        Sql::Transaction t(t_dm->connection());
        Sql::exec(QStringLiteral("update t_company_info set bz='x'"));
        Sql::exec(QStringLiteral("insert into t_no_such_table values (1)"));
        t.commit();
        QFAIL("the statement should have failed");
    } catch (const SqlError &) {
    }
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_company_info where bz='x'")).toInt(), 0);
}

void TestDm::reloadByOneHolderShowsInAnother()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));

    // The main window's birthday tab holds the data source; the member list holds the query.
    Dataset *mainWindowTab = t_dm->dataSource(QStringLiteral("dsmember"));
    Dataset *memberList = t_dm->query(QStringLiteral("member"));
    QCOMPARE(mainWindowTab, memberList);

    memberList->close();
    memberList->setSql(QStringLiteral("select * from t_member where card=:a"));
    memberList->setParam(QStringLiteral("a"), QStringLiteral("none"));
    memberList->open();
    QCOMPARE(mainWindowTab->recordCount(), 0);

    Sql::exec(QStringLiteral("insert into t_member (memberid, card, member) values (1, 'A1', '李四'), (2, 'A2', '王五')"));
    QSignalSpy spy(mainWindowTab, &Dataset::reloaded);
    memberList->close();
    memberList->setSql(QStringLiteral("select * from t_member"));
    memberList->open();
    QVERIFY(spy.count() >= 1);
    QCOMPARE(mainWindowTab->recordCount(), 2);
    mainWindowTab->first();
    QCOMPARE(mainWindowTab->asString(QStringLiteral("member")), QStringLiteral("李四"));
}

void TestDm::defaultDatabaseIsMadeWhenMissing()
{
    TestProgramFolder folder;
    const QString file = folder.filePath(QStringLiteral("data.mdb"));
    QCOMPARE(Tt_dm::defaultDatabaseFile(), file);
    QCOMPARE(Tt_dm::defaultDatabasePath(), file);  // no config.ini
    QVERIFY(!QFileInfo::exists(file));

    QString error;
    QVERIFY2(Tt_dm::ensureDefaultDatabase(&error), qPrintable(error));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(t_dm->connectDatabase(file, &error));
    Sql::exec(QStringLiteral("insert into t_rc (txtime, bz) values ('2024-01-01 08:00:00', '开会')"));
    t_dm->disconnectDatabase();

    // A second start keeps the file as it is.
    QVERIFY(Tt_dm::ensureDefaultDatabase(&error));
    QVERIFY(t_dm->connectDatabase(file, &error));
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_rc")).toInt(), 1);
    t_dm->disconnectDatabase();

    // DATAONE naming the default file counts as the default.
    QFile::remove(file);
    folder.writeConfig(QStringLiteral("[DATA]\nDATAONE=%1\n").arg(file));
    QVERIFY(Tt_dm::ensureDefaultDatabase(&error));
    QVERIFY(QFileInfo::exists(file));
}

void TestDm::defaultDatabaseLeftAloneWhenConfiguredElsewhere()
{
    TestProgramFolder folder;
    const QString elsewhere = folder.filePath(QStringLiteral("shop/2024.mdb"));
    folder.writeConfig(QStringLiteral("[DATA]\nDATAONE= %1 \n").arg(elsewhere));
    QCOMPARE(Tt_dm::defaultDatabasePath(), elsewhere);
    QString error;
    QVERIFY(Tt_dm::ensureDefaultDatabase(&error));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("data.mdb"))));
    QVERIFY(!QFileInfo::exists(elsewhere));
}

void TestDm::defaultDatabaseAfterAnInterruptedFirstStart()
{
    TestProgramFolder folder;
    const QString file = folder.filePath(QStringLiteral("data.mdb"));
    // What a cut-off creation leaves: our temporary file with its journal
    // (older releases left an empty data.mdb instead).
    for (const QString &name : {QStringLiteral("~merovan-0123abcd.tmp"), QStringLiteral("~merovan-0123abcd.tmp-journal"),
                                QStringLiteral("data.mdb")}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString error;
    QVERIFY2(Tt_dm::ensureDefaultDatabase(&error), qPrintable(error));
    QVERIFY2(t_dm->connectDatabase(file, &error), qPrintable(error));
    t_dm->disconnectDatabase();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.mdb")});

    // A data.mdb with content is never replaced, whatever it holds.
    QFile::remove(file);
    QFile text(file);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("营业数据");
    text.close();
    QVERIFY(Tt_dm::ensureDefaultDatabase(&error));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(text.readAll()), QStringLiteral("营业数据"));
}

QTEST_MAIN(TestDm)
#include "tst_dm.moc"
