#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>

// Statements run with their values by position (Sql::write, Sql::Rows) and
// the one conversion of a value to what SQLite stores.
class TestStatements : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    static QString typeAndValue(const QString &column)
    {
        return Sql::scalar(QString("select typeof(%1) || ':' || quote(%1) from t_row").arg(column)).toString();
    }

private slots:
    void init()
    {
        QVERIFY(openBareConnection(dir.filePath("t.db")));
        Sql::exec("drop table if exists t_row").finish();
        Sql::exec("create table t_row (a, b, c)").finish();
    }
    void cleanup()
    {
        closeBareConnection();
    }

    // What each kind of value becomes in the file, by position as by name.
    void valuesAreStoredAlikeByPositionAndByName_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("int") << QVariant(7) << "integer:7";
        QTest::newRow("large integer") << QVariant(qint64(1) << 40) << "integer:1099511627776";
        QTest::newRow("real") << QVariant(2.5) << "real:2.5";
        QTest::newRow("text") << QVariant(QString("可乐")) << "text:'可乐'";
        QTest::newRow("empty text") << QVariant(QString("")) << "text:''";
        QTest::newRow("null text is NULL") << QVariant(QString()) << "null:NULL";
        QTest::newRow("no value is NULL") << QVariant() << "null:NULL";
        QTest::newRow("blob") << QVariant(QByteArray("\x01\x00\x02", 3)) << "blob:X'010002'";
        QTest::newRow("bool") << QVariant(true) << "integer:1";
        QTest::newRow("date as stored text") << QVariant(QDate(2024, 3, 5)) << "text:'2024-03-05 00:00:00'";
        QTest::newRow("empty date is NULL") << QVariant(QDate()) << "null:NULL";
    }
    void valuesAreStoredAlikeByPositionAndByName()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        Sql::write(Sql::connection(), "insert into t_row (a) values (?)", {value});
        QCOMPARE(typeAndValue("a"), stored);
        Sql::exec("delete from t_row").finish();
        Sql::exec("insert into t_row (a) values (:v)", {{"v", value}}).finish();
        QCOMPARE(typeAndValue("a"), stored);
    }

    // The n-th value binds the n-th parameter, "?" or a name (a repeated
    // name is one parameter); any other count is refused before anything runs.
    void valuesBindInTheOrderOfTheParameters()
    {
        const QSqlDatabase db = Sql::connection();
        QCOMPARE(Sql::write(db, "insert into t_row (a, b, c) values (?, ?, ?)", {1, 2, 3}), 1);
        QCOMPARE(Sql::write(db, "insert into t_row (a, b, c) values (:x, :y, :x)", {4, 5}), 1);
        QCOMPARE(Sql::write(db, "update t_row set c=c+? where a>=?", QVector<QVariant>{10, 1}), 2);
        QCOMPARE(Sql::scalar("select group_concat(a || b || c, ' ') from t_row").toString(), QString("1213 4514"));
        QVERIFY_EXCEPTION_THROWN(Sql::write(db, "insert into t_row (a, b) values (?, ?)", {1}), SqlError);
        QVERIFY_EXCEPTION_THROWN(Sql::write(db, "insert into t_row (a) values (?)", {1, 2}), SqlError);
        QVERIFY_EXCEPTION_THROWN(Sql::Rows(db, "select a from t_row where a=?", {}), SqlError);
        QCOMPARE(Sql::scalar("select count(*) from t_row").toInt(), 2);
        // The statement refused its values and is usable again.
        QCOMPARE(Sql::write(db, "insert into t_row (a, b) values (?, ?)", {6, 7}), 1);
    }

    // Rows reads in place and keeps its statement until it goes: the same
    // text run meanwhile (a nested read, a write) is compiled for that run.
    void rowsReadInPlaceAndHoldTheirStatement()
    {
        const QSqlDatabase db = Sql::connection();
        for (int i = 1; i <= 3; ++i)
            Sql::write(db, "insert into t_row (a, b, c) values (?, ?, ?)", {i, QString("第%1").arg(i), i * 1.5});
        Sql::write(db, "insert into t_row (a, b, c) values (?, ?, ?)", {4, QVariant(), QVariant()});
        const QString select = "select a, b, c from t_row where a>=? order by a";
        QStringList seen;
        {
            Sql::Rows rows(db, select, {2});
            while (rows.next()) {
                const Sql::RowView &r = rows.row();
                Sql::Rows inner(db, select, {r.integer(0)});
                QVERIFY(inner.next());
                QCOMPARE(inner.row().integer(0), r.integer(0));
                seen << QString("%1 %2 %3").arg(r.integer(0)).arg(r.isNull(1) ? "-" : QString::fromUtf8(r.utf8(1))).arg(r.real(2));
            }
            QVERIFY(!rows.next());
        }
        QCOMPARE(seen, (QStringList{"2 第2 3", "3 第3 4.5", "4 - 0"}));
        Sql::Rows none(db, select, {9});
        QVERIFY(!none.next());
        QVERIFY(!none.next());
    }

    // No number that is not finite is ever stored, whatever computed it: the
    // statement throws before it runs, by position, by name or through a
    // Prepared, and the transaction around it leaves nothing. The statement
    // runs again with a finite value.
    void aNumberThatIsNotFiniteIsNeverBound_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity());
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("float inf") << QVariant(std::numeric_limits<float>::infinity());
        QTest::newRow("overflowed product") << QVariant(1e308 * 10);
    }
    void aNumberThatIsNotFiniteIsNeverBound()
    {
        QFETCH(QVariant, value);
        const QSqlDatabase db = Sql::connection();
        const QString insert = "insert into t_row (a, b) values (?, ?)";
        const QString named = "insert into t_row (a, b) values (:a, :b)";
        const std::function<void()> runs[] = {
            [&] { Sql::write(db, insert, {1, value}); },
            [&] { Sql::exec(named, {{"a", 1}, {"b", value}}).finish(); },
            [&] { Sql::Prepared(db, named).exec({{"a", 1}, {"b", value}}); },
            [&] { Sql::scalar(db, "select :a + 1", {{"a", value}}); },
        };
        for (const auto &run : runs) {
            QString message;
            try {
                Sql::Transaction t(db);
                Sql::write(db, insert, {0, "before"});
                run();
                t.commit();
            } catch (const SqlError &e) {
                message = e.message();
            }
            QCOMPARE(message, QString("数值无效（无穷大或不是数字），不能写入数据库"));
            QCOMPARE(Sql::scalar("select count(*) from t_row").toInt(), 0);
        }
        QCOMPARE(Sql::write(db, insert, {1, 2.5}), 1);
        QCOMPARE(typeAndValue("b"), QString("real:2.5"));
    }

    // A figure is read as the number stored; NULL, text or a blob is no
    // figure (NaN), never 0.
    void figuresAreReadStrictly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("figure");  // NaN: no figure
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("integer") << "7" << 7.0;
        QTest::newRow("real") << "2.5" << 2.5;
        QTest::newRow("negative") << "-0.125" << -0.125;
        QTest::newRow("inf as stored") << "9e999" << std::numeric_limits<double>::infinity();
        QTest::newRow("NULL") << "null" << none;
        QTest::newRow("text") << "'abc'" << none;
        QTest::newRow("digits as text") << "'12'" << none;
        QTest::newRow("empty text") << "''" << none;
        QTest::newRow("blob") << "x'3132'" << none;
    }
    void figuresAreReadStrictly()
    {
        QFETCH(QString, stored);
        QFETCH(double, figure);
        Sql::exec("insert into t_row (a) values (" + stored + ")").finish();
        const auto same = [figure](double read) { return std::isnan(figure) ? std::isnan(read) : read == figure; };
        Sql::Rows rows(Sql::connection(), "select a from t_row", {});
        QVERIFY(rows.next());
        QVERIFY2(same(rows.row().figure(0)), qPrintable(QString::number(rows.row().figure(0))));
        QSqlQuery q = Sql::exec("select a from t_row");
        QVERIFY(q.next());
        QVERIFY2(same(Sql::figure(q.value(0))), qPrintable(q.value(0).toString()));
    }

    // A failing write inside a transaction throws and the transaction leaves
    // nothing; the log records positional writes with their values, which a
    // replay binds by position.
    void positionalWritesFailAndAreLoggedLikeTheOthers()
    {
        const QSqlDatabase db = Sql::connection();
        Sql::exec("create unique index ux_row_a on t_row (a)").finish();
        Sql::StatementLog log(db);
        try {
            Sql::Transaction t(db);
            Sql::write(db, "insert into t_row (a, b) values (?, ?)", {1, "x"});
            Sql::exec("insert into t_row (a, b) values (:a, :b)", {{"a", 2}, {"b", "y"}}).finish();
            Sql::write(db, "insert into t_row (a, b) values (?, ?)", {1, "again"});
            t.commit();
            QFAIL("no exception");
        } catch (const SqlError &) {
        }
        QCOMPARE(Sql::scalar("select count(*) from t_row").toInt(), 0);
        QCOMPARE(log.entries.size(), 2);  // the refused write is not recorded
        QCOMPARE(log.entries.at(0).values, (QVector<QVariant>{1, "x"}));
        QVERIFY(log.entries.at(0).params.isEmpty());
        QCOMPARE(log.entries.at(1).params.value("a").toInt(), 2);
        QVERIFY(log.entries.at(1).values.isEmpty());
        {
            Sql::Rows r(db, "select count(*) from t_row", {});
            QVERIFY(r.next());
        }
        QCOMPARE(log.entries.size(), 2);  // reads are not recorded
    }

    // A write while a read of the same connection is still open (stepped
    // onto a row, neither read to its end nor finished) is refused, naming
    // both statements, and writes nothing: the open read holds a read lock,
    // and the write would get "busy" at once whenever another workstation
    // writes. A BEGIN IMMEDIATE counts as a write, and so does a write after
    // a transaction that was begun without the write lock and has read.
    // A read finished or read to its end lets the write run.
    void aWriteWhileAReadOfTheConnectionIsOpenIsRefused()
    {
        const bool wasStrict = Sql::strictStatements();
        Sql::setStrictStatements(true);
        const QSqlDatabase db = Sql::connection();
        for (int i = 1; i <= 3; ++i)
            Sql::write(db, "insert into t_row (a) values (?)", {i});
        const QString read = "select a from t_row order by a";
        const QString write = "insert into t_row (a) values (9)";
        const auto count = [] { return Sql::scalar("select count(*) from t_row").toInt(); };
        const struct
        {
            const char *name;
            const char *open;  // what the refusal names as open
            std::function<void()> run;
        } refused[] = {
            {"query stepped once", "select a from t_row order by a",
             [&] {
                 QSqlQuery q = Sql::exec(read);
                 q.next();
                 Sql::exec(write);
             }},
            {"query stepped twice, a write by position", "select a from t_row order by a",
             [&] {
                 QSqlQuery q = Sql::exec(read);
                 q.next();
                 q.next();
                 Sql::write(db, write, {});
             }},
            {"rows stepped", "select a from t_row order by a",
             [&] {
                 Sql::Rows r(db, read, {});
                 r.next();
                 Sql::write(db, write, {});
             }},
            {"inside forEach", "select a from t_row order by a",
             [&] { Sql::forEach(db, read, {}, [&](const Sql::RowView &) { Sql::exec(write); }); }},
            {"a transaction begun", "select a from t_row order by a",
             [&] {
                 QSqlQuery q = Sql::exec(read);
                 q.next();
                 Sql::Transaction t(db);
             }},
            {"inside a transaction", "select a from t_row order by a",
             [&] {
                 Sql::Transaction t(db);
                 QSqlQuery q = Sql::exec(read);
                 q.next();
                 Sql::exec(write);
                 t.commit();
             }},
            {"a transaction that read without the write lock", "BEGIN IMMEDIATE",
             [&] {
                 Sql::exec("begin").finish();
                 Sql::scalar(read);
                 try {
                     Sql::exec(write);
                 } catch (...) {
                     Sql::exec("rollback").finish();
                     throw;
                 }
             }},
        };
        for (const auto &c : refused) {
            try {
                c.run();
                QFAIL(c.name);
            } catch (const SqlError &e) {
                QVERIFY2(e.message().contains(QString::fromUtf8(c.open)), qPrintable(QString(c.name) + ": " + e.message()));
                QVERIFY2(e.statement() == write || e.statement() == "BEGIN IMMEDIATE", qPrintable(e.statement()));
            }
            QCOMPARE(count(), 3);
        }

        {
            QSqlQuery q = Sql::exec(read);
            q.next();
            q.finish();
            Sql::exec(write);
        }
        {
            QSqlQuery q = Sql::exec(read);
            while (q.next()) {
            }
            Sql::write(db, write, {});
        }
        {
            Sql::Rows r(db, read, {});
            while (r.next()) {
            }
            Sql::Transaction t(db);
            Sql::exec(write);
            t.commit();
        }
        QCOMPARE(count(), 6);

        // Not strict (the shop's program): the offence is written to the log
        // and the write goes on.
        Sql::setStrictStatements(false);
        {
            QSqlQuery q = Sql::exec(read);
            q.next();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("select a from t_row order by a.*insert into t_row"));
            Sql::exec(write);
        }
        QCOMPARE(count(), 7);
        Sql::setStrictStatements(wasStrict);
    }

    // What a replay keeps must stand while the statement runs: a kept value
    // is bound without a copy, a passing one is copied.
    void aKeptValueIsBoundWithoutACopy()
    {
        sqlite3 *h = Sql::handle(Sql::connection());
        QVERIFY(h);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(h, "insert into t_row (a, b) values (?, ?)", -1, &stmt, nullptr), SQLITE_OK);
        const Sql::SqliteValue kept = Sql::SqliteValue::of(QString("留"));
        QCOMPARE(kept.kind, Sql::SqliteValue::Text);
        QCOMPARE(kept.bind(stmt, 1, true), SQLITE_OK);
        QCOMPARE(Sql::SqliteValue::of(QString("抄")).bind(stmt, 2), SQLITE_OK);  // the value is gone before the step
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        QCOMPARE(Sql::scalar("select a || b from t_row").toString(), QString("留抄"));
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
