// A posting killed at any moment leaves a sound database holding either the
// whole document or none of it. The test runs its own executable again as the
// child that posts ("--post <database>"), kills it with SIGKILL at many points
// of a long purchase receipt, and checks the file after each kill.

#include "database/f_dm.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "postingfixture.h"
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

const int Lines = 400;

PostingHeader receiptHeader()
{
    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.partner = QStringLiteral("供应商甲");
    h.handler = QStringLiteral("张三");
    h.settled = QStringLiteral("100");
    h.discount = QStringLiteral("5");
    h.operatorId = 1;
    return h;
}

// The child: posts the receipt waiting in the database, telling each line and
// step on stdout as it begins.
int postAsChild(const QString &path)
{
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    int line = 0;
    PostingHooks hooks;
    hooks.wait = [&](const QString &text) {
        if (!text.isEmpty())
            KillTest::tell(QStringLiteral("line %1").arg(++line));
    };
    hooks.stepStarted = [](const QString &step) {
        if (!step.startsWith(QLatin1String("Post")) || step.startsWith(QLatin1String("PostBillHeader")) ||
            step == QLatin1String("PostAccount"))
            KillTest::tell(step);
    };
    KillTest::tell(QStringLiteral("begin"));
    const PostingResult r = PostDocument(*postingKind(QStringLiteral("购进入库")), receiptHeader(), hooks);
    std::printf("done %d\n", int(r.outcome));
    std::fflush(stdout);
    return r.posted() ? 0 : 1;
}

// What the posting changes.
const QStringList Books = {
    "select count(*) from t_bill_header",
    "select count(*), sum(total), sum(amount) from t_bill_detail",
    "select count(*) from t_buy_rk",
    "select count(*), round(sum(total), 6), round(sum(amount), 6) from t_stock",
    "select count(*), round(sum(total), 6), round(sum(amount), 6) from t_store",
    "select count(*), round(sum(totalcg), 6), round(sum(amountcg), 6) from t_jxc",
    "select count(*), sum(packno) from t_packno",
    "select amountyf, yfyjs, yfwjs from t_company_info where companyid=2",
    "select count(*) from t_yfjs_detail",
    "select count(*) from t_js_detail",
    "select count(*) from t_sz_detail",
    "select count(*), sum(zc), sum(amount) from t_yh_detail",
};

void startPoster(QProcess &child, const QString &programFolder, const QString &database)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MEROVAN_HOME"), programFolder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--post"), database});
}

} // namespace

class TestPostingCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedAtManyPoints();
};

void TestPostingCrash::killedAtManyPoints()
{
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("master.mdb"));
    const QString work = dir.filePath(QStringLiteral("data.mdb"));
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Sql::exec("insert into t_goods_info (goodsid, goods, bz) "
                  "with recursive n(i) as (select 4 union all select i + 1 from n where i < 150) "
                  "select i, '商品' || i, '' from n").finish();
        Sql::Transaction t;
        for (int i = 0; i < Lines; ++i)
            addScratchLine(QStringLiteral("t_buy_rk"),
                           QStringLiteral("%1|%2|%3|%4").arg(1 + i % 150).arg(i % 3 ? "仓库A" : "仓库B").arg(1 + i % 7).arg(1 + i % 4));
        t.commit();
        // The child posts as the workstation of the folder `dir`, where it runs.
        const QByteArray home = qgetenv("MEROVAN_HOME");
        qputenv("MEROVAN_HOME", QFile::encodeName(dir.path()));
        const QString childWorkstation = Workstation::id();
        qputenv("MEROVAN_HOME", home);
        Sql::exec("update t_buy_rk set workstation=:w", {{"w", childWorkstation}}).finish();
        t_dm->disconnectDatabase();
        QVERIFY(QFile::copy(tdb.path(), master));
    }

    // Kill points: reaching a line, a step after the lines (and, in the
    // harness, a little later than the commit begins).
    QStringList marks;
    for (int line : {1, 2, 10, 57, 123, 200, 287, 350, 399, 400})
        marks << QStringLiteral("line %1").arg(line);
    marks << "PostBillHeader" << "PostAccount" << "ClearScratch" << "PrintVoucher" << "Commit";
    KillTest::Run run;
    run.label = QStringLiteral("receipt");
    run.master = master;
    run.work = work;
    run.books = Books;
    run.marks = marks;
    run.start = [&](QProcess &child) { startPoster(child, dir.path(), work); };
    KillTest::killAtEachPoint(run);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--post") == 0) {
        QCoreApplication app(argc, argv);
        return postAsChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestPostingCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_postingcrash.moc"
