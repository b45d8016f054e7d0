#include "platform/dataset.h"
#include "platform/sqlexec.h"

#include <QSqlDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestDataset : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "con1");
        db.setDatabaseName(dir.filePath("t.db"));
        QVERIFY(db.open());
        Sql::exec("drop table if exists t_goods").finish();
        Sql::exec("create table t_goods (goodsid INTEGER, goods TEXT COLLATE NOCASE, price REAL, fsrq TEXT)").finish();
        Sql::exec("insert into t_goods values (1,'可乐',2.5,'2024-01-02 00:00:00'),(2,'雪碧',NULL,NULL)").finish();
    }
    void cleanup()
    {
        QSqlDatabase::database("con1").close();
        QSqlDatabase::removeDatabase("con1");
    }

    void openReadsAllRowsAndNullsReadAsZeroOrEmpty()
    {
        Dataset ds("goodsinfo");
        ds.setSql("select * from t_goods where goodsid>=:a order by goodsid");
        ds.setParam("a", 1);
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.asString("GOODS"), QString("可乐"));
        ds.next();
        QVERIFY(!ds.eof());
        QCOMPARE(ds.asFloat("price"), 0.0);
        QCOMPARE(ds.asString("fsrq"), QString());
        ds.next();
        QVERIFY(ds.eof());
        QVERIFY_EXCEPTION_THROWN(ds.value("nosuchfield"), SqlError);
    }

    void valuesKeepTheirKinds()
    {
        Sql::exec("create table t_pic (id INTEGER, photo BLOB, price REAL, name TEXT)").finish();
        QByteArray jpeg("\xFF\xD8\x00\x01", 4);
        Sql::exec("insert into t_pic values (:a, :b, :c, :d)", {{"a", 7}, {"b", jpeg}, {"c", 2.5}, {"d", QString()}}).finish();
        for (int i = 0; i < 3000; ++i)  // more distinct texts than are shared
            Sql::exec("insert into t_pic values (:a, null, null, :d)", {{"a", i}, {"d", QString("名%1").arg(i % 1500)}}).finish();
        Dataset ds;
        ds.open("select id, photo, price, name, id*1.5 as half from t_pic order by rowid");
        QCOMPARE(ds.value("id").userType(), int(QMetaType::LongLong));
        QCOMPARE(ds.value("photo").toByteArray(), jpeg);
        QCOMPARE(ds.value("price").toDouble(), 2.5);
        QVERIFY(ds.value("name").isNull());
        QCOMPARE(ds.asFloat("half"), 10.5);
        for (int row : {1, 1501, 2000, 3000})
            QCOMPARE(ds.valueAt(row, 3).toString(), QString("名%1").arg((row - 1) % 1500));
    }

    void datesAreBoundAsStoredText()
    {
        Dataset ds;
        ds.open("select * from t_goods where fsrq between :a and :b",
                {{"a", QDate(2024, 1, 2)}, {"b", QDateTime(QDate(2024, 1, 2), QTime(23, 59, 59))}});
        QCOMPARE(ds.recordCount(), 1);
    }

    void appendEditPostAndDelete()
    {
        Dataset ds;
        ds.open("select * from t_goods order by goodsid");
        QSignalSpy reloads(&ds, &Dataset::reloaded);
        ds.append();
        ds.setValue("goodsid", 3);
        ds.setValue("goods", "芬达");
        ds.post();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(reloads.count(), 1);
        ds.moveTo(1);
        ds.edit();
        ds.setValue("price", 3.0);
        ds.post();
        QCOMPARE(Sql::scalar("select price from t_goods where goodsid=2").toDouble(), 3.0);
        QCOMPARE(Sql::scalar("select count(*) from t_goods where price=3").toInt(), 1);
        ds.first();
        ds.deleteCurrent();
        QCOMPARE(Sql::scalar("select count(*) from t_goods").toInt(), 2);
        QCOMPARE(ds.asString("goods"), QString("雪碧"));
    }

    void failedStatementThrows()
    {
        Dataset ds;
        ds.setSql("select * from no_such_table");
        QVERIFY_EXCEPTION_THROWN(ds.open(), SqlError);
        QVERIFY_EXCEPTION_THROWN(Sql::exec("insert into t_goods (nosuch) values (1)"), SqlError);
    }

    void errorOnThirdOfFiveWritesLeavesNone()
    {
        try {
            Sql::Transaction tx;
            for (int i = 0; i < 5; ++i)
                Sql::exec(i == 2 ? "insert into t_goods (nosuch) values (1)" : "insert into t_goods (goodsid) values (:a)",
                          {{"a", 10 + i}}).finish();
            tx.commit();
            QFAIL("no exception");
        } catch (const SqlError &) {
        }
        QCOMPARE(Sql::scalar("select count(*) from t_goods where goodsid>=10").toInt(), 0);
        // The connection is usable again after the rollback.
        Sql::Transaction tx;
        Sql::exec("insert into t_goods (goodsid) values (20)").finish();
        tx.commit();
        QCOMPARE(Sql::scalar("select count(*) from t_goods where goodsid=20").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
