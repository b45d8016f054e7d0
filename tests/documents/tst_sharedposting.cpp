// Two workstations entering and posting documents in one database file. The
// other workstation is this test program started again as a child process
// with a program folder (and so a workstation id) of its own.
#include "app/session.h"
#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "documents/documentforms.h"
#include "documents/f_buy_rk.h"
#include "documents/posting.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "postingfixture.h"
#include "testdatabase.h"
#include "workstations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int Documents = 60;   // per workstation
constexpr int LinesPerDocument = 8;

// The supplier of each child's receipts, and the price that names a line:
// child × 100000 + document × 100 + line.
QString supplierOf(int child)
{
    return child == 1 ? QStringLiteral("供应商甲") : QStringLiteral("客户乙");
}

double priceOf(int child, int document, int line)
{
    return child * 100000 + document * 100 + line;
}

int goodsOf(int line)
{
    return 1 + line % 3;
}

double quantityOf(int line)
{
    return 1 + line;
}

PostingHeader receiptHeader(const QString &partner)
{
    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.partner = partner;
    h.handler = QStringLiteral("张三");
    h.settled = QStringLiteral("0");
    h.discount = QStringLiteral("0");
    h.operatorId = 1;
    return h;
}

// ------------------------------------------------------------ the child role

// Enters and posts Documents purchase receipts of LinesPerDocument lines as a
// workstation would, and writes "doc BSEQID DOCUMENT" for each posting it was
// told succeeded; a posting that failed (the file busy) is approved again.
int runWorkstation(int child, const QString &database)
{
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(database, &error)) {
        std::printf("err %s\n", error.toUtf8().constData());
        return 1;
    }
    const PostingKind &kind = *postingKind(QStringLiteral("购进入库"));
    ScratchLines scratch(Sql::connection(), QStringLiteral("t_buy_rk"));
    for (int d = 0; d < Documents; ++d) {
        for (int l = 0; l < LinesPerDocument; ++l) {
            // The other workstation may hold the file past the busy time-out
            // while it posts; the operator then adds the line again.
            ScratchLineResult added;
            for (int attempt = 0; attempt < 20 && !added.added; ++attempt) {
                try {
                    added = scratch.add(QString::number(goodsOf(l)), QString::number(quantityOf(l)),
                                        QString::number(priceOf(child, d, l), 'f', 0), QStringLiteral("仓库A"));
                } catch (const SqlError &) {
                    continue;
                }
                if (!added.added) {
                    std::printf("err line %s\n", added.message.toUtf8().constData());
                    return 1;
                }
            }
            if (!added.added) {
                std::printf("err line busy\n");
                return 1;
            }
        }
        PostingResult r;
        for (int attempt = 0; attempt < 20; ++attempt) {
            r = PostDocument(kind, receiptHeader(supplierOf(child)));
            if (r.outcome != PostingResult::Failed)
                break;
        }
        if (!r.posted()) {
            std::printf("err post %d %s %s\n", int(r.outcome), r.message.toUtf8().constData(),
                        r.error.toUtf8().constData());
            return 1;
        }
        std::printf("doc %d %d\n", r.bseqid, d);
        std::fflush(stdout);
    }
    return 0;
}

int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    return runWorkstation(args.value(0).toInt(), args.value(1));
}

QProcess *startWorkstation(int child, const QString &database, const QString &programFolder)
{
    return Workstations::start({QString::number(child), database}, programFolder);
}

QStringList linesOf(int bseqid)
{
    QStringList out;
    QSqlQuery q = Sql::exec("select goodsid, price, total, store from t_bill_detail where bseqid=:b order by ID",
                            {{"b", bseqid}});
    while (q.next())
        out << QString("%1|%2|%3|%4").arg(q.value(0).toInt()).arg(q.value(1).toDouble(), 0, 'f', 0)
                   .arg(q.value(2).toDouble()).arg(q.value(3).toString());
    return out;
}

int count(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params).toInt();
}

} // namespace

class TestSharedPosting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!t_dm)
            t_dm = new Tt_dm;
    }

    // Two workstations post purchase receipts at the same time: every
    // document holds exactly the lines its workstation entered, under its
    // supplier; nothing is posted twice and nothing is lost.
    void twoWorkstationsPostTheSameKindAtOnce()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        const double stockBefore[] = {0, Sql::scalar("select total from t_stock where goodsid=1").toDouble(), 0,
                                      Sql::scalar("select total from t_stock where goodsid=3").toDouble()};
        QTemporaryDir folderOne, folderTwo;
        QScopedPointer<QProcess> one(startWorkstation(1, tdb.path(), folderOne.path()));
        QScopedPointer<QProcess> two(startWorkstation(2, tdb.path(), folderTwo.path()));
        QVERIFY(one->waitForFinished(300000));
        QVERIFY(two->waitForFinished(300000));

        int postedLines = 0;
        double received[4] = {0, 0, 0, 0};
        for (int child : {1, 2}) {
            QProcess *p = child == 1 ? one.data() : two.data();
            const QByteArray out = p->readAllStandardOutput();
            QCOMPARE(p->exitCode(), 0);
            QList<QByteArray> docs;
            for (const QByteArray &line : out.split('\n'))
                if (!line.isEmpty())
                    docs << line;
            QCOMPARE(docs.size(), Documents);
            for (const QByteArray &line : docs) {
                const QList<QByteArray> w = line.split(' ');
                QCOMPARE(w.value(0), QByteArray("doc"));
                const int bseqid = w.value(1).toInt(), d = w.value(2).toInt();
                QStringList expected;
                for (int l = 0; l < LinesPerDocument; ++l) {
                    expected << QString("%1|%2|%3|仓库A").arg(goodsOf(l)).arg(priceOf(child, d, l), 0, 'f', 0)
                                    .arg(quantityOf(l));
                    received[goodsOf(l)] += quantityOf(l);
                }
                QCOMPARE(linesOf(bseqid), expected);
                QCOMPARE(Sql::scalar("select c.companyinfo from t_bill_header h join t_company_info c "
                                     "on c.companyid = h.companyid where h.bseqid=:b",
                                     {{"b", bseqid}})
                             .toString(),
                         supplierOf(child));
                postedLines += LinesPerDocument;
            }
        }
        QCOMPARE(count("select count(*) from t_bill_detail where ywlx='购进入库'"), postedLines);
        QCOMPARE(count("select count(*) from t_bill_header where ywlx='购进入库'"), 2 * Documents);
        QCOMPARE(count("select count(*) from t_buy_rk"), 0);
        for (int g : {1, 2, 3})
            QCOMPARE(Sql::scalar("select total from t_stock where goodsid=:g", {{"g", g}}).toDouble(),
                     stockBefore[g] + received[g]);
    }

    // Lines another workstation is entering stay out of this one's posting
    // and stay in the table for their own workstation.
    void postingTakesOnlyThisWorkstationsLines()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        addScratchLine("t_buy_rk", "1|仓库A|5|2");
        Sql::exec("insert into t_buy_rk (goodsid, goods, store, price, total, amount, bz, workstation) "
                  "values (3, '商品丙', '仓库A', 9, 4, 36, '', 'other')");
        const PostingResult r = PostDocument(*postingKind("购进入库"), receiptHeader("供应商甲"));
        QVERIFY2(r.posted(), qPrintable(r.message + r.error));
        QCOMPARE(linesOf(r.bseqid), QStringList{"1|5|2|仓库A"});
        QCOMPARE(Sql::scalar("select amount from t_bill_header where bseqid=:b", {{"b", r.bseqid}}).toDouble(), 10.0);
        QCOMPARE(count("select count(*) from t_buy_rk where workstation='other' and goodsid=3"), 1);
        QCOMPARE(count("select count(*) from t_buy_rk"), 1);
        QCOMPARE(t_dm->buyrk->recordCount(), 0);

        // With no lines of its own there is nothing to post.
        QCOMPARE(PostDocument(*postingKind("购进入库"), receiptHeader("供应商甲")).outcome,
                 PostingResult::NothingToPost);
        QCOMPARE(count("select count(*) from t_buy_rk"), 1);
    }

    // The form lists, clears (F11) and keeps across a restart only the
    // lines of its own workstation.
    void formShowsAndClearsOnlyItsOwnLines()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        addScratchLine("t_buy_rk", "1|仓库A|5|2");
        addScratchLine("t_buy_rk", "3|仓库A|7|1");
        Sql::exec("insert into t_buy_rk (goodsid, goods, store, price, total, amount, bz, workstation) "
                  "values (2, '商品乙', '仓库A', 9, 4, 36, '', 'other')");
        {
            Tt_buy_rk form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.scratch()->recordCount(), 2);
            QCOMPARE(form.cxclcdt3->text(), QString("17.00"));
        }
        {
            // The lines are still there when the form opens again (a restart
            // reads them from the file the same way).
            Tt_buy_rk form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.scratch()->recordCount(), 2);
            Dialogs::Script script;
            script.answer(Dialogs::Answer::Yes);
            QTest::keyClick(form.cxtxtdt4, Qt::Key_F11);
            QCOMPARE(form.scratch()->recordCount(), 0);
        }
        QCOMPARE(count("select count(*) from t_buy_rk"), 1);
        QCOMPARE(count("select count(*) from t_buy_rk where workstation='other'"), 1);
    }

    // The workstation's id is kept in config.ini: a second start of the
    // program in the same folder has the same id, another folder another.
    // Without config.ini (which the log-in writes) the id stands in without
    // making the file, the same at every start.
    void workstationIdIsKeptInConfig()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        tdb.folder().writeConfig("[DATA]\nDATAONE=" + tdb.path() + "\n");
        const QString id = Workstation::id();
        QVERIFY(!id.isEmpty());
        QCOMPARE(Workstation::id(), id);
        QCOMPARE(Config::ini().readSection("WORKSTATION").size(), 1);

        auto idIn = [](const QString &folder) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("MEROVAN_HOME", folder);
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(), {"--id"});
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(idIn(tdb.folder().path()), id);
        QTemporaryDir other;
        const QString otherId = idIn(other.path());
        QVERIFY(!otherId.isEmpty());
        QVERIFY(otherId != id);
        QCOMPARE(idIn(other.path()), otherId);
        QVERIFY(!QFile::exists(other.filePath("config.ini")));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--id") == 0) {
        QCoreApplication app(argc, argv);
        std::printf("%s\n", Workstation::id().toUtf8().constData());
        return 0;
    }
    QApplication app(argc, argv);
    TestSharedPosting test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedposting.moc"
