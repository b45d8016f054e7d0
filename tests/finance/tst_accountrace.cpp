// An account's opening amount edited at one workstation while another books
// money into the account: the balance moves by increments only, so the
// movement booked meanwhile is kept whichever commits first. The edit reads
// the account list before the race, as the dialog does when it opens.
#include "database/f_dm.h"
#include "finance/moneyaccounts.h"
#include "finance/moneyaction.h"
#include "financefixture.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"
#include "workstations.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <cstdio>

namespace {

constexpr int Rounds = 5;

// --child edit DB OPENING: the list read, then (at go) the opening amount of 工行 set.
// --child deposit DB: (at go) 200 deposited into 工行.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(args.value(1), &error)) {
        std::printf("err %s\n", error.toUtf8().constData());
        return 1;
    }
    try {
        if (args.value(0) == QLatin1String("edit")) {
            Dataset *accounts = t_dm->yhdetail;
            accounts->open(QStringLiteral("select * from t_yh_detail where yhname='工行'"));
            const qint64 id = accounts->asInteger(QStringLiteral("ID"));
            Workstations::awaitRelease();
            MoneyAccounts::modify(Sql::connection(), id, QStringLiteral("工行"), args.value(2).toDouble(),
                                  QStringLiteral("基本户"));
            return 0;
        }
        MoneyAction deposit;
        deposit.kind = MoneyActionKind::Deposit;
        deposit.accountPartner = true;
        deposit.account = QStringLiteral("工行");
        deposit.amount = QStringLiteral("200");
        deposit.operatorId = 2;
        Workstations::awaitRelease();
        const MoneyActionResult r =
            PostMoneyAction(deposit, {{MoneyCheck::Account, QStringLiteral("账户"), QString()},
                                      {MoneyCheck::Amount, QStringLiteral("金额"), QString()}});
        if (!r.posted()) {
            std::printf("err %s %s\n", r.message.toUtf8().constData(), r.error.toUtf8().constData());
            return 1;
        }
    } catch (const SqlError &e) {
        std::printf("err %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

class TestAccountRace : public QObject
{
    Q_OBJECT
private slots:
    void openingEditKeepsAMovementBookedMeanwhile()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadFinanceFixture();  // 工行: opening 1000, balance 1150
        for (int round = 1; round <= Rounds; ++round) {
            QTemporaryDir editFolder, depositFolder;
            std::unique_ptr<QProcess> edit(Workstations::start(
                {"edit", tdb.path(), QString::number(1000 + 50 * round)}, editFolder.path()));
            std::unique_ptr<QProcess> deposit(Workstations::start({"deposit", tdb.path()}, depositFolder.path()));
            QVERIFY(Workstations::releaseTogether({edit.get(), deposit.get()}));
            for (QProcess *child : {edit.get(), deposit.get()}) {
                QVERIFY(child->waitForFinished(120000));
                QVERIFY2(child->exitCode() == 0, qPrintable(Workstations::outputLines(child).join('\n')));
            }
            // Each round: the opening amount up by 50, 200 deposited.
            QCOMPARE(rowsText("select qcje, sr, amount from t_yh_detail where yhname='工行'"),
                     QString("%1|%2|%3").arg(1000 + 50 * round).arg(200 + 200 * round).arg(1150 + 250 * round));
        }
        QCOMPARE(rowsText("select count(*), sum(sr) from t_sz_detail where srzh='工行'"),
                 QString("%1|%2").arg(Rounds).arg(200 * Rounds));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestAccountRace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountrace.moc"
