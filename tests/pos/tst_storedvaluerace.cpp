// Two counters on one database file pay from the same member's stored value
// at the same moment. Each counter is this test program started again as a
// child process with a workstation of its own; both are released from one
// barrier, round after round. The books: the card never goes below zero,
// every sale posted is counted once in the headers, the card and its log,
// and the sale that found the balance spent is refused with nothing written.

#include "database/f_dm.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "workstations.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const int Rounds = 6;
const char *const Refusal = "您输入的会员充值卡金额超出卡本身余额，请重新输入";

QString counterName(int counter)
{
    return QStringLiteral("counter-%1").arg(counter);
}

// The child: a counter whose slip of 900.00 waits on its own workstation;
// at the word it settles wholly from the card and says what happened.
int payAsChild(int counter, const QString &path)
{
    Workstation::setIdForTests(counterName(counter));
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(path, &error)) {
        std::printf("error %s\n", qPrintable(error));
        return 2;
    }
    RetailSaleInput in;
    in.pay = Settlement::opening(QStringLiteral("900.00"));
    in.pay.storedValue = QStringLiteral("900");
    in.pay.storedValueChanged();
    in.pay.cash = QStringLiteral("0");
    in.pay.cashChanged();
    in.card = QStringLiteral("8001");
    in.operatorId = counter;
    Workstations::awaitRelease();
    const RetailSaleResult r = RetailSale::post(t_dm->connection(), in);
    if (r.posted)
        std::printf("posted %d\n", r.bseqid);
    else
        std::printf("refused %s\n", r.message.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

double scalar(const char *sql)
{
    return Sql::scalar(QString::fromUtf8(sql)).toDouble();
}

} // namespace

class TestStoredValueRace : public QObject
{
    Q_OBJECT
private slots:
    void twoCountersPayFromOneCard()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '礼品')");
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 1000, 1000, 1)");
        Sql::exec("insert into t_member (memberid, card, member, jf, dzqb, xfcs) values (1, '8001', '张三', 0, 0, 0)");

        for (int round = 1; round <= Rounds; ++round) {
            // A card of 1000 and a slip of 900 at each counter.
            Sql::exec("update t_member set dzqb = 1000 where card = '8001'");
            for (int counter : {1, 2})
                Sql::exec("insert into t_sale (goodsid, goods, store, price, total, amount, bz, workstation) "
                          "values (1, '礼品', '仓库A', 900, 1, 900, '', :w)",
                          {{"w", counterName(counter)}});
            const int headersBefore = int(scalar("select count(*) from t_bill_header"));
            const int logBefore = int(scalar("select count(*) from t_member_gz"));

            QTemporaryDir folderOne, folderTwo;
            QScopedPointer<QProcess> one(Workstations::start({"1", tdb.path()}, folderOne.path()));
            QScopedPointer<QProcess> two(Workstations::start({"2", tdb.path()}, folderTwo.path()));
            QVERIFY(Workstations::releaseTogether({one.data(), two.data()}));
            QVERIFY(one->waitForFinished(60000));
            QVERIFY(two->waitForFinished(60000));

            QStringList said;
            for (QProcess *p : {one.data(), two.data()})
                said << Workstations::outputLines(p).join(' ');
            said.sort();
            QCOMPARE(said.size(), 2);
            QVERIFY2(said.at(0).startsWith("posted "), qPrintable(said.join(" / ")));
            QCOMPARE(said.at(1), QString("refused ") + QString::fromUtf8(Refusal));

            // One sale, counted once everywhere; the card at 100, never below 0.
            QCOMPARE(scalar("select dzqb from t_member where card = '8001'"), 100.0);
            QCOMPARE(int(scalar("select count(*) from t_bill_header")), headersBefore + 1);
            QCOMPARE(int(scalar("select count(*) from t_member_gz")), logBefore + 1);
            QCOMPARE(scalar("select sum(czje) from t_bill_header"), 900.0 * round);
            QCOMPARE(scalar("select sum(xfqb) from t_member_gz"), -900.0 * round);
            // The refused counter keeps its slip for another payment.
            QCOMPARE(int(scalar("select count(*) from t_sale")), 1);
            Sql::exec("delete from t_sale");
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return payAsChild(QString::fromLatin1(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestStoredValueRace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storedvaluerace.moc"
