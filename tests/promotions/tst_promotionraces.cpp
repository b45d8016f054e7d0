// Promotions and member wallets on one database file shared by several
// program copies. Each copy is this test program started again as a child
// process with a program folder (and so a workstation id) of its own, or two
// copies in one folder (one workstation started twice). The children get
// ready, then all start their operation at once when the test releases them.
#include "database/f_dm.h"
#include "memberfixture.h"
#include "platform/sqlexec.h"
#include "promotionfixture.h"
#include "promotions/bundleposting.h"
#include "promotions/memberwallet.h"
#include "rowstext.h"
#include "testdatabase.h"
#include "workstations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int Rounds = 6;

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The operation a child runs once released; a failure (the file held by
// another copy past the busy time-out) is tried again, as an operator would.
QString operate(const QString &role)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        PromotionResult r;
        if (role == "bundle") {
            r = BundlePosting(Sql::connection()).approve(PromotionFixture::giftBox());
        } else if (role == "add") {
            r = BundlePosting(Sql::connection()).addComponent("12", "仓库Y", "1", QString());
        } else if (role == "convert") {
            r = MemberWallet(Sql::connection(), 2)
                    .run({WalletOperation::Conversion, 1, "80", "8", ""}, QDateTime::currentDateTime());
        }
        if (r.outcome == PromotionResult::Failed)
            continue;
        return r.done() ? QStringLiteral("done %1").arg(r.bseqid) : QStringLiteral("refused ") + r.message;
    }
    return QStringLiteral("failed");
}

int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    t_dm = new Tt_dm;
    QString error;
    if (!t_dm->connectDatabase(args.value(1), &error)) {
        say("err " + error);
        return 1;
    }
    Workstations::awaitRelease();
    say(operate(args.value(0)));
    return 0;
}

QProcess *startChild(const QString &role, const QString &database, const QString &folder)
{
    return Workstations::start({role, database}, folder);
}

// Children started together, each waiting at the barrier until released.
class Barrier
{
public:
    void add(QProcess *p) { m_children.emplace_back(p); }
    bool release()
    {
        QList<QProcess *> children;
        for (auto &p : m_children)
            children << p.get();
        return Workstations::releaseTogether(children, 30000);
    }
    // What each child said after its operation, in the order they were added.
    QStringList outcomes()
    {
        QStringList out;
        for (auto &p : m_children) {
            p->waitForFinished(60000);
            out << Workstations::outputLines(p.get()).join(QLatin1Char('\n'));
        }
        return out;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

double number(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params).toDouble();
}

} // namespace

class TestPromotionRaces : public QObject
{
    Q_OBJECT

private slots:
    // One workstation started twice approves its bundle in both copies at
    // once while a third copy adds a line to the list; another workstation
    // approves its own list meanwhile. The components are consumed once, the
    // line added meanwhile is either posted or still pending, and the other
    // workstation's document holds only its own line.
    void bundleApprovalsAtOnce()
    {
        for (int round = 0; round < Rounds; ++round) {
            TestDatabase tdb;
            QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
            PromotionFixture::load();
            QTemporaryDir shared, other;
            const QString one = Workstations::idIn(shared.path()), two = Workstations::idIn(other.path());
            QVERIFY(!one.isEmpty() && !two.isEmpty() && one != two);
            // 3 of A per bundle on the shared workstation, 2 of B on the other.
            Sql::exec("insert into t_goods_kb (goodsid, goods, total, store, workstation) values "
                      "(11, '商品A', 3, '仓库X', :a), (12, '商品B', 2, '仓库Y', :b)",
                      {{"a", one}, {"b", two}});

            Barrier barrier;
            barrier.add(startChild("bundle", tdb.path(), shared.path()));
            barrier.add(startChild("bundle", tdb.path(), shared.path()));
            barrier.add(startChild("add", tdb.path(), shared.path()));
            barrier.add(startChild("bundle", tdb.path(), other.path()));
            QVERIFY(barrier.release());
            const QStringList said = barrier.outcomes();
            QVERIFY2(said.at(0).startsWith("done") || said.at(1).startsWith("done"), qPrintable(said.join(" / ")));
            QVERIFY2(said.at(2).startsWith("done") && said.at(3).startsWith("done"), qPrintable(said.join(" / ")));

            // A: one line of 30, once.
            QCOMPARE(rowsText("select total from t_bill_detail where ywlx='捆绑' and goodsid=11"), QString("-30"));
            QCOMPARE(number("select total from t_store where store='仓库X' and goodsid=11"), 70.0);
            // B: the other workstation's 20 in a document of its own; the line
            // added meanwhile posted once (10) or still pending, never lost.
            const int otherDocument = said.at(3).section(' ', 1).toInt();
            QCOMPARE(rowsText("select goodsid, total from t_bill_detail where bseqid=:b and total<0", {{"b", otherDocument}}),
                     QString("12|-20"));
            const QString added = rowsText("select total from t_bill_detail where ywlx='捆绑' and goodsid=12 and total=-10");
            const QString pending = rowsText("select goodsid, workstation from t_goods_kb");
            QVERIFY2((added == "-10" && pending.isEmpty()) || (added.isEmpty() && pending == "12|" + one),
                     qPrintable(added + " / " + pending));
            QCOMPARE(number("select total from t_store where store='仓库Y' and goodsid=12"),
                     50.0 - 20 - (added.isEmpty() ? 0 : 10));
            // Every document is whole: its bundle goods line and header.
            QCOMPARE(number("select count(*) from t_bill_header where ywlx='捆绑'"),
                     number("select count(*) from t_goods_kb_detail"));
        }
    }

    // Two conversions of 80 points from a card holding 100, at once on two
    // workstations: one is booked, the other refused; the card keeps 20.
    void twoConversionsOfOneCard()
    {
        for (int round = 0; round < Rounds; ++round) {
            TestDatabase tdb;
            QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
            MemberFixture::load();
            Sql::exec("update t_member set jf=100, dzqb=0 where memberid=1").finish();
            QTemporaryDir first, second;
            Barrier barrier;
            barrier.add(startChild("convert", tdb.path(), first.path()));
            barrier.add(startChild("convert", tdb.path(), second.path()));
            QVERIFY(barrier.release());
            QStringList said = barrier.outcomes();
            said.sort();
            QCOMPARE(said, QStringList({"done 0", "refused 积分不足，该会员现有积分20"}));
            QCOMPARE(rowsText("select jf, dzqb from t_member where memberid=1"), QString("20|8"));
            QCOMPARE(rowsText("select xfjf, xfqb from t_member_gz"), QString("-80|8"));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    if (Workstations::answerIdRequest(argc, argv))
        return 0;
    QCoreApplication app(argc, argv);
    TestPromotionRaces test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_promotionraces.moc"
