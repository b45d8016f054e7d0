// Two workstations on one goods: the office books a transfer of 2 units from
// 一号仓 (2 @ 10.01) into 二号仓 (3 @ 3.163347) while the counter sells 5 from
// 二号仓. Whichever posts first (or both at once), 二号仓 ends at 0 units
// holding nothing, and the warehouses add up to the goods' row and its
// statistics: the sale first takes 二号仓 below 0 and the transfer fills the
// shortfall at its carrying price; the transfer first is sold out at the
// average it made.
#include "common/numbers.h"
#include "database/f_dm.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "counterpostings.h"
#include "postingfixture.h"
#include "rowstext.h"
#include "testdatabase.h"
#include "workstations.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

PostingHeader header(const QString &warehouse, const QString &in, const QString &partner)
{
    PostingHeader h;
    h.warehouse = warehouse;
    h.inWarehouse = in;
    h.partner = partner;
    h.handler = QStringLiteral("张三");
    h.operatorId = 1;
    return h;
}

// --child DB transfer|sell late|now: the line entered on this workstation,
// then (at go, after a second release when late) posted.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(args.value(0), &error)) {
        std::printf("err %s\n", error.toUtf8().constData());
        return 1;
    }
    const bool transfer = args.value(1) == QLatin1String("transfer");
    const PostingKind *kind = postingKind(QStringLiteral("异动移出"));
    if (transfer)
        addScratchLine(kind->scratch, QStringLiteral("12|一号仓||2"));
    Workstations::awaitRelease();
    if (args.value(2) == QLatin1String("late"))
        Workstations::awaitRelease();
    if (transfer) {
        const PostingResult r = PostDocument(*kind, header(QStringLiteral("一号仓"), QStringLiteral("二号仓"), QString()));
        std::printf("%s %s\n", r.posted() ? "posted" : "refused", qPrintable(r.message + r.error));
        return r.posted() ? 0 : 1;
    }
    CounterPostings::Visit at;
    const int n = CounterPostings::sell(at, {{12, QStringLiteral("二号仓"), 5, 20}});
    std::printf("sold %d\n", n);
    return n > 0 ? 0 : 1;
}

} // namespace

class TestStockRace : public QObject
{
    Q_OBJECT
private slots:
    void transferWhileTheCounterSells_data()
    {
        QTest::addColumn<QString>("first");  // "transfer", "sell" or "" (both at once)
        for (int round = 0; round < 2; ++round) {
            QTest::addRow("sale first, round %d", round) << "sell";
            QTest::addRow("transfer first, round %d", round) << "transfer";
            QTest::addRow("at once, round %d", round) << "";
        }
    }

    void transferWhileTheCounterSells()
    {
        QFETCH(QString, first);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('一号仓', '全部', 0), ('二号仓', '全部', 0)")
            .finish();
        Sql::exec("insert into t_goods_info (goodsid, goods, bz) values (12, '乙', '')").finish();
        const PostingKind *receipt = postingKind(QStringLiteral("购进入库"));
        for (const char *line : {"12|二号仓|3.160041|1", "12|二号仓|3.165|2", "12|一号仓|10.01|2"}) {
            addScratchLine(receipt->scratch, QString::fromUtf8(line));
            QVERIFY(PostDocument(*receipt, header(QStringLiteral("一号仓"), QString(), QStringLiteral("供应商甲"))).posted());
        }
        QCOMPARE(rowsText("select store, total, amount from t_store where goodsid=12 order by store"),
                 QStringLiteral("一号仓|2|20.02;二号仓|3|9.490041"));

        QTemporaryDir transferFolder, sellFolder;
        std::unique_ptr<QProcess> transfer(
            Workstations::start({tdb.path(), "transfer", first == "sell" ? "late" : "now"}, transferFolder.path()));
        std::unique_ptr<QProcess> sell(
            Workstations::start({tdb.path(), "sell", first == "transfer" ? "late" : "now"}, sellFolder.path()));
        QVERIFY(Workstations::releaseTogether({transfer.get(), sell.get()}));
        if (!first.isEmpty()) {
            QProcess *early = first == "transfer" ? transfer.get() : sell.get();
            QProcess *late = first == "transfer" ? sell.get() : transfer.get();
            QVERIFY(early->waitForFinished(120000));
            QVERIFY(Workstations::releaseTogether({late}));
        }
        for (QProcess *child : {transfer.get(), sell.get()}) {
            QVERIFY(child->state() == QProcess::NotRunning || child->waitForFinished(120000));
            QVERIFY2(child->exitCode() == 0, qPrintable(Workstations::outputLines(child).join('\n')));
        }

        QCOMPARE(rowsText("select store, total, amount from t_store where goodsid=12 order by store"),
                 QStringLiteral("一号仓|0|0;二号仓|0|0"));
        QCOMPARE(rowsText("select total, amount from t_stock where goodsid=12"), QStringLiteral("0|0"));
        QCOMPARE(rowsText("select amount from t_jxc where goodsid=12"), QStringLiteral("0"));
        // The sale's cost: what 二号仓 held, and below 0 its carrying price.
        const QString cost = rowsText("select cb from t_bill_detail where goodsid=12 and ywlx='零售出库'");
        if (first == "sell")
            QCOMPARE(cost, QStringLiteral("15.816735"));
        else if (first == "transfer")
            QCOMPARE(cost, QStringLiteral("29.510041"));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    if (Workstations::answerIdRequest(argc, argv))
        return 0;
    QApplication app(argc, argv);
    TestStockRace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stockrace.moc"
