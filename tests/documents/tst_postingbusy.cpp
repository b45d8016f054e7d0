// A posting while another copy of the program holds the database (a long
// compaction or restore takes the whole file): it waits, with the wait
// window, and posts once the file is free; when the wait runs out it says
// that the database is busy and writes nothing. The other copy is this test
// program started again as a child that locks the file for a while.
#include "database/f_dm.h"
#include "documents/posting.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"
#include "waitrecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <cstdio>

namespace {

// --child <database> <ms>: takes the whole file, says "locked", keeps it for
// ms milliseconds, lets it go and says "released".
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
    db.setDatabaseName(args.value(2));
    if (!db.open())
        return 1;
    try {
        Sql::exec(db, "begin exclusive").finish();
        std::puts("locked");
        std::fflush(stdout);
        QThread::msleep(args.value(3).toULong());
        Sql::exec(db, "commit").finish();
    } catch (const SqlError &e) {
        std::printf("failed %s\n", e.what());
        return 1;
    }
    std::puts("released");
    std::fflush(stdout);
    return 0;
}

QProcess *lockFor(const QString &database, int ms)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {"--child", database, QString::number(ms)});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (p->canReadLine() && p->readLine().trimmed() == "locked")
            return p;
        p->waitForReadyRead(100);
    }
    return p;
}

PostingHeader receiptHeader()
{
    PostingHeader h;
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    h.warehouse = QStringLiteral("仓库A");
    h.partner = QStringLiteral("供应商甲");
    return h;
}

// The wait window runs the event loop, which may already have seen the
// other copy end; waitForFinished says false for a process already ended.
bool ended(QProcess *p)
{
    return p->state() == QProcess::NotRunning || p->waitForFinished(10000);
}

const QString BusyText = QStringLiteral("数据库正忙，正在等待其他程序完成操作，请稍候...");

} // namespace

class TestPostingBusy : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Tt_dm::setBusyWaitLimitMs(60000); }

    // Held for 6 s, longer than SQLite's usual 5 s time-out.
    void waitsForTheOtherCopy()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const PostingKind &receipt = *postingKind("购进入库");
        addScratchLine(receipt.scratch, "1|仓库A|5|2");

        std::unique_ptr<QProcess> other(lockFor(tdb.path(), 6000));
        WaitRecorder waits;
        QElapsedTimer t;
        t.start();
        PostingHooks hooks;
        hooks.wait = ShowWait;
        const PostingResult r = PostDocument(receipt, receiptHeader(), hooks);
        const qint64 waited = t.elapsed();
        QVERIFY2(r.posted(), qPrintable(r.message + " " + r.error));
        QVERIFY2(waited >= 4000, qPrintable(QString::number(waited)));
        QVERIFY(waits.texts.contains(BusyText));
        QVERIFY(!FrmWait()->isVisible());
        QCOMPARE(rowsText("select total from t_stock where goodsid=1"), QStringLiteral("12"));
        QVERIFY(ended(other.get()));
        QCOMPARE(other->exitCode(), 0);
    }

    void saysBusyWhenTheWaitRunsOut()
    {
        Tt_dm::setBusyWaitLimitMs(1500);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const PostingKind &receipt = *postingKind("购进入库");
        addScratchLine(receipt.scratch, "1|仓库A|5|2");

        std::unique_ptr<QProcess> other(lockFor(tdb.path(), 4000));
        const PostingResult r = PostDocument(receipt, receiptHeader());
        QCOMPARE(r.outcome, PostingResult::Failed);
        QCOMPARE(r.message, QStringLiteral("数据库正忙，入库失败，请稍后再试"));
        QVERIFY(!FrmWait() || !FrmWait()->isVisible());
        QVERIFY(ended(other.get()));
        QCOMPARE(other->exitCode(), 0);
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("1"));
        QCOMPARE(rowsText("select total from t_stock where goodsid=1"), QStringLiteral("10"));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestPostingBusy test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_postingbusy.moc"
