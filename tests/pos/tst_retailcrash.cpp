// A retail sale or return killed at any moment leaves a sound database holding
// either the whole document or none of it, and its slip intact when none. The
// test runs its own executable again as the child that posts
// ("--post sale|return <database>"), kills it with SIGKILL at many points of a
// long document, and checks the file after each kill.

#include "database/f_dm.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/slip.h"
#include "killtest.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const int Lines = 200;
// The parent writes the slip, the child posts it: one workstation.
const char *const Counter = "crash-counter";

// The slip table of each kind.
QString slipTable(const QString &kind)
{
    // Any kind other than "sale", including "return", selects the return slip table.
    return kind == QLatin1String("sale") ? QStringLiteral("t_sale") : QStringLiteral("t_sale_ls_th");
}

// Runs in the child process. It takes the parent's workstation id, so the slip rows the parent
// wrote under Counter are its own. It then connects to the work copy, posts with a hook that
// reports each step through KillTest::tell, and prints "done 0" or "done 1". The exit code is 0
// when posted, 1 when refused or failed (with the message on stderr), and 2 when the database
// cannot be opened.
int postAsChild(const QString &kind, const QString &path)
{
    Workstation::setIdForTests(QString::fromLatin1(Counter));
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    int line = 0;
    const auto stepStarted = [&](const QString &step) {
        if (step == QLatin1String("NextPackReturnNo"))
            KillTest::tell(QStringLiteral("line %1").arg(++line));
        else if (!step.startsWith(QLatin1String("Post")) || step == QLatin1String("PostBillHeader")
                 || step == QLatin1String("PostMember"))
            KillTest::tell(step);
    };
    bool posted = false;
    QString message;
    if (kind == QLatin1String("sale")) {
        RetailSaleHooks hooks;
        hooks.stepStarted = stepStarted;
        RetailSaleInput in;
        // The opening payment covers the whole slip: 200 lines of amount 3, so "600.00". 10 of it
        // is put on stored value, which member 8001's seeded dzqb of 100 covers.
        // storedValueChanged is called only after the field is set.
        in.pay = Settlement::opening(QStringLiteral("%1.00").arg(Lines * 3));
        in.pay.storedValue = QStringLiteral("10");
        in.pay.storedValueChanged();
        in.card = QStringLiteral("8001");
        in.operatorId = 1;
        const RetailSaleResult r = RetailSale::post(t_dm->connection(), in, hooks);
        posted = r.posted;
        message = r.message;
    } else {
        RetailReturnHooks hooks;
        hooks.stepStarted = stepStarted;
        RetailReturnInput in;
        in.store = QStringLiteral("仓库A");
        in.card = QStringLiteral("8001");
        in.operatorId = 1;
        const RetailReturnResult r = RetailReturn::post(t_dm->connection(), in, hooks);
        posted = r.posted;
        message = r.message;
    }
    // The outcome line is flushed at once, so it reaches the parent's pipe even if the process is
    // killed just after.
    std::printf("done %d\n", int(posted));
    std::fflush(stdout);
    if (!posted)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return posted ? 0 : 1;
}

// What the posting changes.
const QStringList Books = {
    "select count(*) from t_bill_header",
    "select count(*), sum(total), sum(amount) from t_bill_detail",
    "select count(*), sum(total), sum(amount) from t_sale",
    "select count(*), sum(total), sum(amount) from t_sale_ls_th",
    "select count(*), round(sum(total), 6), round(sum(amount), 6) from t_stock",
    "select count(*), round(sum(total), 6), round(sum(amount), 6) from t_store",
    "select count(*), round(sum(totalls), 6), round(sum(amountls), 6) from t_jxc",
    "select count(*), sum(packthno) from t_packthno",
    "select count(*), sum(pjcb) from t_packno",
    "select xfcs, jf, dzqb from t_member where card='8001'",
    "select count(*), sum(xfqb) from t_member_gz",
    "select count(*) from t_company_info",
};

} // namespace

class TestRetailCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedAtManyPoints_data();
    void killedAtManyPoints();
};

void TestRetailCrash::killedAtManyPoints_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sale") << QStringLiteral("sale");
    QTest::newRow("return") << QStringLiteral("return");
}

// Seeds one database, copies it as the master, and lets KillTest run the child against the work
// path once per mark. The test database is disconnected before the copy, so the copied file holds
// the committed slip.
void TestRetailCrash::killedAtManyPoints()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("master.mdb"));
    const QString work = dir.filePath(QStringLiteral("data.mdb"));
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1");
        Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)");
        Sql::exec("insert into t_goods_info (goodsid, goods, bz, dpjfqy) "
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 150) "
                  "select i, '商品' || i, '', 0 from n").finish();
        // Only even goods get a row at 仓库A, and only multiples of 3 get a central stock row. The
        // document therefore meets goods with both rows (6), with one (2 or 3) and with neither
        // (1).
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) select '仓库A', goodsid, 50, 100, 2 "
                  "from t_goods_info where goodsid % 2 = 0").finish();
        Sql::exec("insert into t_stock (goodsid, total, amount, price) select goodsid, 50, 100, 2 "
                  "from t_goods_info where goodsid % 3 = 0").finish();
        Sql::exec("insert into t_member (memberid, card, member, jf, dzqb, xfcs) values (1, '8001', '张三', 5, 100, 1)");
        Sql::Transaction t;
        for (int i = 0; i < Lines; ++i)
            Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, store, price, total, amount, bz, workstation) "
                                     "values (:g, '商品', '仓库A', 3, 1, 3, '', :w)").arg(slipTable(kind)),
                      {{"g", 1 + i % 150}, {"w", QString::fromLatin1(Counter)}});
        // A sale line carries its list price and line discount too.
        if (kind == QLatin1String("sale"))
            Sql::exec("update t_sale set bqj=3, dpzk=100").finish();
        t.commit();
        t_dm->disconnectDatabase();
        QVERIFY(QFile::copy(tdb.path(), master));
    }

    // The kill points, each a step name the child tells. They are the payment check (sale only),
    // the 1st, 2nd, 10th, 77th, 150th, 199th and 200th line, and then the header, member,
    // scratch-clearing and commit steps.
    QStringList marks;
    // The payment and the stored-value balance are checked inside the transaction.
    if (kind == QLatin1String("sale"))
        marks << "CheckPayment";
    for (int line : {1, 2, 10, 77, 150, 199, 200})
        marks << QStringLiteral("line %1").arg(line);
    marks << "PostBillHeader" << "PostMember" << "ClearScratch" << "Commit";
    KillTest::Run run;
    run.label = kind;
    run.master = master;
    run.work = work;
    run.books = Books;
    run.marks = marks;
    // The child is this same executable, started with "--post <kind> <work path>", which main
    // hands to postAsChild.
    run.start = [&](QProcess &child) {
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--post"), kind, work});
    };
    KillTest::killAtEachPoint(run);
}

int main(int argc, char *argv[])
{
    // Exactly four arguments with "--post" first make this process the posting child; any other
    // command line runs the test.
    if (argc == 4 && qstrcmp(argv[1], "--post") == 0) {
        QCoreApplication app(argc, argv);
        // The database path is read as local 8-bit, the command line's own encoding.
        return postAsChild(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestRetailCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_retailcrash.moc"
