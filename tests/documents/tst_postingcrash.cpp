// A posting killed at any moment leaves a sound database holding either the
// whole document or none of it. The test runs its own executable again as the
// child that posts ("--post <database>"), kills it with SIGKILL at many points
// of a long purchase receipt, and checks the file after each kill.

#include "database/f_dm.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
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
        if (!text.isEmpty()) {
            std::printf("line %d\n", ++line);
            std::fflush(stdout);
        }
    };
    hooks.stepStarted = [](const QString &step) {
        if (!step.startsWith(QLatin1String("Post")) || step.startsWith(QLatin1String("PostBillHeader")) ||
            step == QLatin1String("PostAccount")) {
            std::printf("%s\n", qPrintable(step));
            std::fflush(stdout);
        }
    };
    std::printf("begin\n");
    std::fflush(stdout);
    const PostingResult r = PostDocument(*postingKind(QStringLiteral("购进入库")), receiptHeader(), hooks);
    std::printf("done %d\n", int(r.outcome));
    std::fflush(stdout);
    return r.posted() ? 0 : 1;
}

// What the posting changes, in one text: equal texts mean equal books.
QString books(const QSqlDatabase &db)
{
    const QStringList queries = {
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
    QStringList out;
    for (const QString &q : queries) {
        QStringList fields;
        QVector<QVector<QVariant>> rows;
        Sql::select(db, q, {}, &fields, &rows);
        QStringList cells;
        for (const QVariant &v : rows.value(0))
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

class FileCheck
{
public:
    explicit FileCheck(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crashcheck"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~FileCheck()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("crashcheck"));
    }
    QString integrity() const { return Sql::scalar(m_db, QStringLiteral("pragma integrity_check")).toString(); }
    QString books() const { return ::books(m_db); }

private:
    QSqlDatabase m_db;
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

    auto fresh = [&]() {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        return QFile::copy(master, work);
    };
    QString before, after;
    {
        FileCheck check(master);
        before = check.books();
    }
    // One whole run gives the books after the posting.
    QVERIFY(fresh());
    {
        QProcess child;
        startPoster(child, dir.path(), work);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        FileCheck check(work);
        after = check.books();
    }
    QVERIFY(before != after);

    // Kill points: reaching a line, a step after the lines, then a little
    // later than the commit begins.
    QStringList marks;
    for (int line : {1, 2, 10, 57, 123, 200, 287, 350, 399, 400})
        marks << QStringLiteral("line %1").arg(line);
    marks << "PostBillHeader" << "PostAccount" << "ClearScratch" << "PrintVoucher" << "Commit";
    QList<QPair<QString, int>> points;  // mark, microseconds after it
    for (const QString &m : marks)
        points << qMakePair(m, 0);
    for (int us : {50, 100, 200, 400, 700, 1000, 1500, 2000, 3000, 5000, 8000, 15000, 30000})
        points << qMakePair(QStringLiteral("Commit"), us);

    int whole = 0, none = 0;
    for (const auto &point : points) {
        QVERIFY(fresh());
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        startPoster(child, dir.path(), work);
        QVERIFY(child.waitForStarted());
        QByteArray seen;
        QElapsedTimer timeout;
        timeout.start();
        const QByteArray mark = point.first.toUtf8() + '\n';
        while (!seen.contains(mark) && child.state() == QProcess::Running && timeout.elapsed() < 60000) {
            child.waitForReadyRead(100);
            seen += child.readAllStandardOutput();
        }
        if (point.second > 0)
            QThread::usleep(point.second);
        const qint64 pid = child.processId();  // 0 once the child has ended
        if (pid > 0 && child.state() == QProcess::Running)
            ::kill(pid_t(pid), SIGKILL);
        if (child.state() != QProcess::NotRunning)
            QVERIFY(child.waitForFinished(10000));
        seen += child.readAllStandardOutput();
        QVERIFY2(seen.contains(mark) || child.exitCode() == 0,
                 (seen.right(200) + child.readAllStandardError()).constData());

        FileCheck check(work);
        QCOMPARE(check.integrity(), QStringLiteral("ok"));
        const QString state = check.books();
        QVERIFY2(state == before || state == after,
                 qPrintable(QStringLiteral("killed at %1 +%2 us:\n%3").arg(point.first).arg(point.second).arg(state)));
        (state == after ? whole : none)++;
    }
    // Both outcomes occurred, so the kills did land inside the posting.
    QVERIFY(none > 0);
    qInfo("%d kills: %d left the whole document, %d left none of it", int(points.size()), whole, none);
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
