/*
 * Tests the member card rules against a test database built fresh in each test: MemberWallet's
 * balance operations and gift redemptions, MemberRecords' saving, deleting, photos, searches and
 * birthday query, and the level and gift catalogues. Each test opens a TestDatabase, loads
 * MemberFixture, runs calls on objects built over tdb.db(), and then reads the tables back with
 * its own SQL. Two helpers turn a card's balance columns and its t_member_gz rows into short text,
 * so each expected outcome in a data table is a single string. Most refusal and failure tests also
 * check that both fixture cards keep their starting figures and that no log row was written.
 */
#include <QtTest>

#include "common/datetext.h"
#include "hostiletexts.h"
#include "memberfixture.h"
#include "plantedfigures.h"
#include "rowstext.h"
#include "platform/sqlexec.h"
#include "promotions/memberrecords.h"
#include "promotions/memberwallet.h"
#include "testdatabase.h"

#include <QBuffer>
#include <QSqlQuery>

using MemberFixture::number;

namespace {

// Fixed operation time passed to every run and redeem call. logOf hides fsrq when it equals this
// value as DateText stores it, so " at ..." only appears when the code stored some other time.
const QDateTime At(QDate(2026, 3, 5), QTime(10, 20, 30));

// One card's balances and its log rows, as text for comparing.
QString cardState(const QString &card)
{
    QSqlQuery q = Sql::exec("select coalesce(jf,0), coalesce(dzqb,0), coalesce(czcs,0), coalesce(ydjf,0) "
                            "from t_member where card=:a",
                            {{"a", card}});
    // A card with no row yields "gone" instead of a balance line.
    if (!q.next())
        return "gone";
    return QStringLiteral("jf=%1 dzqb=%2 czcs=%3 ydjf=%4")
        .arg(q.value(0).toDouble())
        .arg(q.value(1).toDouble())
        .arg(q.value(2).toInt())
        .arg(q.value(3).toDouble());
}

// Joins the card's log rows in ID order with " | ". A row reads: cznr, the xfjf and xfqb figures,
// " to <xcard>" when xcard is set, " x<total> <dhzp>" when total is set, " u<userid>", then the
// time and an amount marker only when they differ from the plain case. Example: a top-up of 50 by
// user 2 at At reads "会员充值 - 50 u2".
QString logOf(const QString &card)
{
    QStringList out;
    QSqlQuery q = Sql::exec("select cznr, xfjf, xfqb, xcard, userid, fsrq, amount, total, dhzp from t_member_gz "
                            "where card=:a order by ID",
                            {{"a", card}});
    while (q.next()) {
        QString row = q.value(0).toString();
        // NULL becomes "-", so a row that leaves a column empty is told apart from one that stores
        // 0.
        for (int i : {1, 2})
            row += QLatin1Char(' ') + (q.value(i).isNull() ? QStringLiteral("-") : QString::number(q.value(i).toDouble()));
        if (!q.value(3).isNull())
            row += " to " + q.value(3).toString();
        if (!q.value(7).isNull())
            row += " x" + QString::number(q.value(7).toDouble()) + ' ' + q.value(8).toString();
        row += " u" + q.value(4).toString();
        // Compared as text against the stored form of At, not as a date.
        if (q.value(5).toString() != DateText::stored(At))
            row += " at " + q.value(5).toString();
        // Only the presence of an amount is recorded, not its value.
        if (!q.value(6).isNull())
            row += " amount";
        out << row;
    }
    return out.join(" | ");
}

} // namespace

// Qt Test class: each private slot is one test, and a slot ending in _data supplies the rows that
// QFETCH and QTEST read in the slot of the same name.
class TestMemberRules : public QObject
{
    Q_OBJECT

private slots:
    // Each operation, read back from the card row and its log rows.
    void ledger_data()
    {
        // Fixture start is C001 jf=120 dzqb=35.5 czcs=2 ydjf=0 and C002 jf=10 with the rest 0.
        // Every row states both cards after the operation is run for member 1.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("c001");
        QTest::addColumn<QString>("c001log");
        QTest::addColumn<QString>("c002");
        QTest::addColumn<QString>("c002log");

        const QString c002 = "jf=10 dzqb=0 czcs=0 ydjf=0";
        // Top-up of 50: dzqb 35.5 + 50 = 85.5 and czcs goes from 2 to 3, while jf stays 120.
        QTest::newRow("deposit") << 1 << "50" << "" << ""
                                 << "jf=120 dzqb=85.5 czcs=3 ydjf=0" << "会员充值 - 50 u2" << c002 << "";
        // Full-width digits are read as ordinary ones: 35.5 + 50.5 = 86.
        QTest::newRow("deposit typed in full-width digits") << 1 << "５０.５" << "" << ""
                                                            << "jf=120 dzqb=86 czcs=3 ydjf=0" << "会员充值 - 50.5 u2"
                                                            << c002 << "";
        // A negative adjustment may take jf below 0: 120 - 150 = -30, with dzqb and czcs unchanged
        // and -150 in the log's xfjf.
        QTest::newRow("withdraw points below 0") << 2 << "-150" << "" << ""
                                                 << "jf=-30 dzqb=35.5 czcs=2 ydjf=0" << "会员积分调整 -150 - u2" << c002
                                                 << "";
        // Reward adds to dzqb, 35.5 + 4.25 = 39.75, but unlike a top-up leaves czcs at 2.
        QTest::newRow("cash reward") << 3 << "4.25" << "" << ""
                                     << "jf=120 dzqb=39.75 czcs=2 ydjf=0" << "会员现金奖励 - 4.25 u2" << c002 << "";
        // Amount is the jf taken, money is what dzqb gains: jf 120 - 120 = 0 and dzqb 35.5 + 5 =
        // 40.5.
        QTest::newRow("convert every point held") << 4 << "120" << "5" << ""
                                                  << "jf=0 dzqb=40.5 czcs=2 ydjf=0" << "会员积分转换 -120 5 u2"
                                                  << c002 << "";
        // Target " c002 " is trimmed and upper-cased to C002. C002 gets jf 10 + 120 = 130 and dzqb
        // 0 + 35.5 = 35.5, C001 keeps only its czcs of 2, and each card gets its own log row, with
        // "to C002" only on the giving side.
        QTest::newRow("transfer moves the stored balances") << 5 << "" << "" << " c002 "
                                                             << "jf=0 dzqb=0 czcs=2 ydjf=0"
                                                             << "会员过户 -120 -35.5 to C002 u2"
                                                             << "jf=130 dzqb=35.5 czcs=0 ydjf=0" << "会员过户 120 35.5 u2";
    }
    void ledger()
    {
        QFETCH(int, operation);
        QFETCH(QString, amount);
        QFETCH(QString, money);
        QFETCH(QString, target);
        // Database and fixture are set up inside the test, so each data row starts from the same
        // figures.
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        MemberFixture::load();

        WalletRequest r;
        // The int column is cast back to the operation; the data rows use 1 to 5.
        r.operation = WalletOperation(operation);
        r.memberid = 1;
        r.amountText = amount;
        r.moneyText = money;
        r.targetCard = target;
        // Receives the member id the list should show; checked after the comparisons below.
        qint64 shown = 0;
        // Every log row in these tables reads "u2", matching the 2 passed to the wallet here.
        const PromotionResult result = MemberWallet(tdb.db(), 2).run(r, At, &shown);
        // Message and error are joined into the failure text so a refused or failed run shows its
        // cause.
        QVERIFY2(result.done(), qPrintable(result.message + result.error));
        QFETCH(QString, c001);
        QFETCH(QString, c001log);
        QFETCH(QString, c002);
        QFETCH(QString, c002log);
        QCOMPARE(cardState("C001"), c001);
        QCOMPARE(logOf("C001"), c001log);
        QCOMPARE(cardState("C002"), c002);
        QCOMPARE(logOf("C002"), c002log);
        // The list shows the receiving card after a transfer, else the card itself.
        QCOMPARE(shown, operation == 5 ? qint64(2) : qint64(1));
    }

    // Inputs refused before anything is written.
    void refusals_data()
    {
        // Each row gives the refusal message and the focus value the result must carry; the slot
        // then checks that nothing changed.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A single space counts as no amount, not as an invalid number.
        QTest::newRow("empty amount") << 1 << " " << "" << "" << "请输入充值金额" << "cxclcdt2";
        QTest::newRow("top-up of 0") << 1 << "0" << "" << "" << "充值金额必须大于0" << "cxclcdt2";
        QTest::newRow("negative top-up") << 1 << "-50" << "" << "" << "充值金额必须大于0" << "cxclcdt2";
        // 1.005 is positive but has three decimals, so it is refused on precision.
        QTest::newRow("top-up in thousandths") << 1 << "1.005" << "" << "" << "充值金额最多2位小数" << "cxclcdt2";
        QTest::newRow("amount not a number") << 3 << "12a" << "" << "" << "奖励金额必须是数字" << "cxclcdt2";
        QTest::newRow("negative reward") << 3 << "-1" << "" << "" << "奖励金额必须大于0" << "cxclcdt2";
        // -1e308 and -100000000 both get the same range message, so a huge exponent is caught by
        // the same bound as a long integer.
        QTest::newRow("adjustment of -1e308") << 2 << "-1e308" << "" << "" << "调整积分必须小于100000000" << "cxclcdt2";
        QTest::newRow("adjustment past the limit") << 2 << "-100000000" << "" << "" << "调整积分必须小于100000000"
                                                   << "cxclcdt2";
        // Points the box takes, but that take the card past the bound it keeps.
        QTest::newRow("adjustment past the card's bound")
            << 2 << "99999900" << "" << ""
            << "会员【C001】的积分将为100000020，超过积分上限99999999，请先兑换或调整该会员的积分再办理" << "cxclcdt2";
        QTest::newRow("convert 0 points") << 4 << "0" << "5" << "" << "转换积分必须大于0" << "cxclcdt2";
        // Here the money text is at fault, so focus is cxclcdt1 instead of cxclcdt2.
        QTest::newRow("convert into no money") << 4 << "100" << "0" << "" << "转换金额必须大于0" << "cxclcdt1";
        // The points are compared in the transaction that takes them.
        QTest::newRow("convert more points than held") << 4 << "150" << "5" << "" << "积分不足，该会员现有积分120"
                                                       << "cxclcdt2";
        QTest::newRow("transfer to no card") << 5 << "" << "" << "C999" << "过户卡号不存在,请重新输入" << "cxtxtdt6";
        // An empty target gets the same message as an unknown card.
        QTest::newRow("transfer to an empty card") << 5 << "" << "" << "" << "过户卡号不存在,请重新输入" << "cxtxtdt6";
        // "c001" matches the member's own card regardless of case.
        QTest::newRow("transfer to the card itself") << 5 << "" << "" << "c001" << "不能过户到本卡,请重新输入其他卡号"
                                                     << "cxtxtdt6";
        // Card text is bound, never pasted into a statement.
        QTest::newRow("transfer to a quoted card") << 5 << "" << "" << "C001\" or \"1\"=\"1"
                                                   << "过户卡号不存在,请重新输入" << "cxtxtdt6";
    }
    void refusals()
    {
        QFETCH(int, operation);
        QFETCH(QString, amount);
        QFETCH(QString, money);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        MemberFixture::load();
        // Brace order matches the fields set in ledger: operation, memberid, amount text, money
        // text, target card.
        WalletRequest r{WalletOperation(operation), 1, amount, money, target};
        // Called without the shown pointer, so that argument is optional.
        const PromotionResult result = MemberWallet(tdb.db(), 2).run(r, At);
        QCOMPARE(int(result.outcome), int(PromotionResult::Refused));
        QCOMPARE(result.message, message);
        QCOMPARE(result.focus, focus);
        QCOMPARE(cardState("C001"), QString("jf=120 dzqb=35.5 czcs=2 ydjf=0"));
        QCOMPARE(cardState("C002"), QString("jf=10 dzqb=0 czcs=0 ydjf=0"));
        // No log row at all, for any card.
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    // No text that is not a plain number in range reaches a balance, in any
    // operation's boxes.
    void hostileTextsBookNothing()
    {
        // One database is shared by every loop pass, so a single accepted text would show up in
        // the final balance check.
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        MemberFixture::load();
        for (int operation = 1; operation <= 4; ++operation) {
            for (const QString &text : hostileNumberTexts()) {
                for (bool moneyBox : {false, true}) {
                    // Only operation 4 reads the money box; the other operations skip that pass.
                    if (moneyBox && operation != 4)
                        continue;
                    // The box not under test holds a valid value ("10" for amount, "5" for money),
                    // so a refusal can only come from the hostile text.
                    WalletRequest r{WalletOperation(operation), 1, moneyBox ? "10" : text, moneyBox ? text : "5", ""};
                    const PromotionResult result = MemberWallet(tdb.db(), 2).run(r, At);
                    QVERIFY2(result.outcome == PromotionResult::Refused, qPrintable(QString::number(operation) + text));
                    // Focus must point at the box that holds the hostile text.
                    QCOMPARE(result.focus, QString(moneyBox ? "cxclcdt1" : "cxclcdt2"));
                }
            }
        }
        for (const QString &text : hostileNumberTexts()) {
            // Redeem arguments run memberid, card, gift, points, quantity; each hostile text is
            // tried once as points and once as quantity.
            const PromotionResult points = MemberWallet(tdb.db(), 2).redeem({1, "C001", "水杯", text, "1"}, At);
            const PromotionResult pieces = MemberWallet(tdb.db(), 2).redeem({1, "C001", "水杯", "10", text}, At);
            QVERIFY2(points.outcome == PromotionResult::Refused && pieces.outcome == PromotionResult::Refused,
                     qPrintable(text));
        }
        // Checked once after all passes: C001 still has its fixture figures.
        QCOMPARE(cardState("C001"), QString("jf=120 dzqb=35.5 czcs=2 ydjf=0"));
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    // A balance no operation could have left (a file edited by hand, an
    // older version's): the operation fails with its own message before it
    // writes. Text is no balance; an empty one (NULL) is 0, as every reader
    // takes it.
    void plantedBalancesBookNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("failure");
        const struct {
            WalletOperation operation;
            const char *name;
        } operations[] = {{WalletOperation::TopUp, "top-up"},
                          {WalletOperation::PointsAdjustment, "points"},
                          {WalletOperation::CashReward, "reward"}};
        // Rows cover three operations times two columns times each planted figure except the one
        // whose SQL is null, since an empty balance counts as 0 and emptyBalanceIsZero covers it.
        for (const auto &o : operations)
            for (const char *column : {"jf", "dzqb"})
                for (const PlantedFigure &f : plantedFigures())
                    if (f.sql != "null")
                        QTest::addRow("%s %s=%s", o.name, column, f.name)
                            << int(o.operation) << QString::fromLatin1(column) << f.sql
                            << MemberWallet::operationWord(o.operation) + "失败！";
    }
    void plantedBalancesBookNothing()
    {
        QFETCH(int, operation);
        QFETCH(QString, column);
        QFETCH(QString, figure);
        QFETCH(QString, failure);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        MemberFixture::load();
        // The figure's SQL text goes straight into the statement so values no operation would
        // write can be planted.
        Sql::exec("update t_member set " + column + " = " + figure + " where memberid = 1").finish();
        // Whole t_member snapshot taken after planting, compared after the run to prove no column
        // changed.
        const QString before = rowsText("select * from t_member order by memberid");
        // Amount "10" with empty money and target, for whichever of the three operations the row
        // names.
        const PromotionResult r = MemberWallet(tdb.db(), 2).run({WalletOperation(operation), 1, "10", "", ""}, At);
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        // The points named as the points bound says them, the stored value as money.
        QVERIFY2(r.message.startsWith(failure + (column == "jf" ? "\n会员【C001】的积分" : "\n会员【C001】的电子钱包超出范围")),
                 qPrintable(r.message));
        QCOMPARE(rowsText("select * from t_member order by memberid"), before);
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    // An empty balance is 0: a top-up of a card saved without one books.
    void emptyBalanceIsZero()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        MemberFixture::load();
        // Both balances cleared to NULL before the top-up.
        Sql::exec("update t_member set jf = null, dzqb = null where memberid = 1").finish();
        QVERIFY(MemberWallet(tdb.db(), 2).run({WalletOperation::TopUp, 1, "10", "", ""}, At).done());
        // NULL read as 0: dzqb 0 + 10 = 10, czcs 2 to 3, jf reads 0.
        QCOMPARE(cardState("C001"), QString("jf=0 dzqb=10 czcs=3 ydjf=0"));
    }

    // A transfer never leaves the receiving card below 0.
    void transferOfADebtIsRefused()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        // With C001 at jf -30, C002 would end at 10 + (-30) = -20, so the transfer is refused
        // before any write.
        Sql::exec("update t_member set jf=-30 where memberid=1").finish();
        const PromotionResult r = MemberWallet(tdb.db(), 2).run({WalletOperation::Transfer, 1, "", "", "C002"}, At);
        QCOMPARE(int(r.outcome), int(PromotionResult::Refused));
        QCOMPARE(r.message, QString("过户后接收卡的积分或电子钱包将小于0,不能过户"));
        QCOMPARE(cardState("C002"), QString("jf=10 dzqb=0 czcs=0 ydjf=0"));
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    // The activity log follows the member: a deleted card's number given to a
    // new member starts with an empty log, and the old rows stay with the
    // deleted member.
    void logFollowsTheMemberNotTheNumber()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        // This top-up writes one t_member_gz_detail row under memberid 2, checked after the delete
        // below.
        QVERIFY(MemberWallet(tdb.db(), 2).run({WalletOperation::TopUp, 2, "5", "", ""}, At).done());
        MemberRecords(tdb.db()).remove(2, 2, At);
        MemberCard card;
        card.member = "钱七";
        card.card = "C002";
        card.hydj = "银卡";
        qint64 reused = 0;
        // Member id 0 saves a new card; the key it gets is written to reused.
        QVERIFY(MemberRecords(tdb.db()).save(card, 0, At.date(), &reused).done());
        // The freed number C002 does not bring back the deleted member's key.
        QVERIFY(reused != 2);
        QCOMPARE(number("select count(*) from t_member_gz_detail where memberid=:m", {{"m", reused}}), 0.0);
        // The old row is still there under memberid 2 after the delete.
        QCOMPARE(number("select count(*) from t_member_gz_detail where memberid=2"), 1.0);
        QVERIFY(MemberWallet(tdb.db(), 2).run({WalletOperation::TopUp, reused, "7", "", ""}, At).done());
        // The new member's first row carries its own name and the 7 just booked.
        QCOMPARE(rowsText("select member, xfqb from t_member_gz_detail where memberid=:m", {{"m", reused}}),
                 QString("钱七|7"));
    }

    void deletedCardDoesNothing()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        // No member 77 exists in the fixture; the outcome is Nothing rather than Refused or
        // Failed, and nothing is logged.
        const PromotionResult r = MemberWallet(tdb.db(), 2).run({WalletOperation::TopUp, 77, "5", "", ""}, At);
        QCOMPARE(int(r.outcome), int(PromotionResult::Nothing));
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    // A failure after the receiving card was credited (the giving card's log
    // row is refused) leaves both cards and the log as they were.
    void transferFailingHalfWay()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        // The trigger aborts only log rows with xcard set, which is the giving card's row ("to
        // C002" in logOf), so the run fails after C002 has been credited.
        Sql::exec("create trigger refuse_giving_row before insert on t_member_gz when new.xcard is not null "
                  "begin select raise(abort, 'disk full'); end")
            .finish();
        const PromotionResult r = MemberWallet(tdb.db(), 2).run({WalletOperation::Transfer, 1, "", "", "C002"}, At);
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        // Fixed message for the user; the database's own text goes into error.
        QCOMPARE(r.message, QString("会员过户失败！\n数据库操作出错"));
        QVERIFY(r.error.contains("disk full"));
        QCOMPARE(cardState("C001"), QString("jf=120 dzqb=35.5 czcs=2 ydjf=0"));
        QCOMPARE(cardState("C002"), QString("jf=10 dzqb=0 czcs=0 ydjf=0"));
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
        // The connection is usable again afterwards.
        QVERIFY(MemberWallet(tdb.db(), 2).run({WalletOperation::TopUp, 2, "1", "", ""}, At).done());
    }

    // Redemptions: points may fall below 0; the gift counts every piece once.
    void redeem_data()
    {
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("gifts");
        // jf 120 - 100 = 20 and ydjf 0 + 100. Two 水杯 rows exist and only the first by ID changes:
        // its NULL counts start at 0, ydsl becomes 3 and cbje 3 × 2.5 = 7.5.
        QTest::newRow("three pieces for 100 points")
            << "水杯" << "100" << "3" << "jf=20 dzqb=35.5 czcs=2 ydjf=100" << "积分兑换礼品 -100 - x3 水杯 u2"
            << "水杯 3 7.5|水杯 0 0|雨伞 1 9";
        // Empty quantity counts as one piece: jf 120 - 150 = -30 is allowed, and 雨伞 goes from ydsl
        // 1 to 2 and cbje 9 to 9 + 9 = 18.
        QTest::newRow("more points than held") << "雨伞" << "150" << "" << "jf=-30 dzqb=35.5 czcs=2 ydjf=150"
                                               << "积分兑换礼品 -150 - x1 雨伞 u2" << "水杯 0 0|水杯 0 0|雨伞 2 18";
        // A gift missing from t_zp_detail is still booked: name trimmed in the log, empty points
        // booked as 0, no gift row touched.
        QTest::newRow("a gift typed by hand") << " 手写礼品 " << "" << "" << "jf=120 dzqb=35.5 czcs=2 ydjf=0"
                                              << "积分兑换礼品 0 - x1 手写礼品 u2" << "水杯 0 0|水杯 0 0|雨伞 1 9";
    }
    void redeem()
    {
        QFETCH(QString, gift);
        QFETCH(QString, points);
        QFETCH(QString, quantity);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        // Three gift rows; the first has NULL ydsl and cbje to test the start from 0.
        Sql::exec("insert into t_zp_detail (zpmc, xfjf, cb, ydsl, cbje) values ('水杯', 100, 2.5, null, null), "
                  "('水杯', 80, 1, 0, 0), ('雨伞', 150, 9, 1, 9)")
            .finish();
        const PromotionResult r = MemberWallet(tdb.db(), 2).redeem({1, "C001", gift, points, quantity}, At);
        QVERIFY2(r.done(), qPrintable(r.message + r.error));
        QTEST(cardState("C001"), "card");
        QTEST(logOf("C001"), "log");
        QStringList gifts;
        // coalesce so the NULL counts of untouched rows print as 0.
        QSqlQuery q = Sql::exec("select zpmc, coalesce(ydsl,0), coalesce(cbje,0) from t_zp_detail order by ID");
        while (q.next())
            gifts << QStringLiteral("%1 %2 %3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
        QTEST(gifts.join('|'), "gifts");
    }

    void redeemRefusals_data()
    {
        QTest::addColumn<qint64>("memberid");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("message");
        QTest::newRow("no gift") << qint64(1) << "C001" << "  " << "请输入兑换的礼品名称";
        // Member id 0 stands for a card that was never looked up.
        QTest::newRow("no member looked up") << qint64(0) << "C001" << "水杯" << "请检查会员卡号输入！";
        // Member 1 owns C001, so card text C002 no longer matches the member found.
        QTest::newRow("card typed over since the look-up") << qint64(1) << "C002" << "水杯" << "卡号已改变，请先查询会员再兑换";
    }
    void redeemRefusals()
    {
        QFETCH(qint64, memberid);
        QFETCH(QString, card);
        QFETCH(QString, gift);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        const PromotionResult r = MemberWallet(tdb.db(), 2).redeem({memberid, card, gift, "10", "1"}, At);
        QCOMPARE(int(r.outcome), int(PromotionResult::Refused));
        QTEST(r.message, "message");
        QCOMPARE(cardState("C001"), QString("jf=120 dzqb=35.5 czcs=2 ydjf=0"));
        QCOMPARE(cardState("C002"), QString("jf=10 dzqb=0 czcs=0 ydjf=0"));
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    void redemptionFailureRollsBack()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        Sql::exec("insert into t_zp_detail (zpmc, xfjf, cb) values ('水杯', 100, 2.5)").finish();
        // Any update of a gift row aborts, so the jf change made in the same redemption must be
        // undone too.
        Sql::exec("create trigger refuse_gift before update on t_zp_detail begin select raise(abort, 'locked'); end")
            .finish();
        const PromotionResult r = MemberWallet(tdb.db(), 2).redeem({1, "C001", "水杯", "100", "1"}, At);
        QCOMPARE(int(r.outcome), int(PromotionResult::Failed));
        QCOMPARE(r.message, QString("兑换失败！\n数据库操作出错"));
        QCOMPARE(cardState("C001"), QString("jf=120 dzqb=35.5 czcs=2 ydjf=0"));
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
    }

    // --- cards -------------------------------------------------------------------------

    void saveCardChecks_data()
    {
        QTest::addColumn<qint64>("memberid");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        QTest::newRow("no card") << qint64(0) << "  " << "金卡" << "" << "请选择输入会员卡号";
        QTest::newRow("no level") << qint64(0) << "C100" << " " << "" << "请选择输入会员等级名称";
        // " c002 " is trimmed and matched against C002 regardless of case.
        QTest::newRow("new card in use") << qint64(0) << " c002 " << "金卡" << "" << "系统中存在相同的卡号，请重新输入新卡号";
        // Member 1 editing its card onto C002, which member 2 owns.
        QTest::newRow("edit onto another member's card") << qint64(1) << "C002" << "金卡" << ""
                                                          << "系统中存在相同的卡号，请重新输入新卡号";
        QTest::newRow("age not whole") << qint64(0) << "C100" << "金卡" << "3.5" << "年龄请输入整数";
        // 3000000000 is whole but beyond the range, so it gets the size message, not the
        // whole-number one.
        QTest::newRow("age too large") << qint64(0) << "C100" << "金卡" << "3000000000" << "年龄必须小于200";
        QTest::newRow("age negative") << qint64(0) << "C100" << "金卡" << "-5" << "年龄不能小于0";
    }
    void saveCardChecks()
    {
        QFETCH(qint64, memberid);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        MemberCard c;
        QFETCH(QString, card);
        QFETCH(QString, level);
        QFETCH(QString, age);
        c.card = card;
        c.hydj = level;
        c.ageText = age;
        c.member = "新会员";
        const PromotionResult r = MemberRecords(tdb.db()).save(c, memberid, QDate(2026, 3, 5));
        QCOMPARE(int(r.outcome), int(PromotionResult::Refused));
        QTEST(r.message, "message");
        // Fixture's three members stay three, and member 1's card is unchanged.
        QCOMPARE(number("select count(*) from t_member"), 3.0);
        QCOMPARE(Sql::scalar("select card from t_member where memberid=1").toString(), QString("C001"));
    }

    void saveCard()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        MemberRecords records(tdb.db());
        MemberCard c;
        // Name and card carry spaces that the save must trim.
        c.member = " 赵六 ";
        c.card = " C100 ";
        c.hydj = "银卡";
        c.djzkText = "100";
        c.sj = "13700000007";
        qint64 key = 0;
        QVERIFY(records.save(c, 0, QDate(2026, 3, 5), &key).done());
        // Next key after the fixture's three members.
        QCOMPARE(key, qint64(4));
        QSqlQuery q = Sql::exec("select member, card, pym, age, csrq, jdrq, jf, dzqb, xfcs, djzk, jpg from t_member "
                                "where memberid=4");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("赵六"));
        QCOMPARE(q.value(1).toString(), QString("C100"));
        // pym expected as "zl" for the trimmed name.
        QCOMPARE(q.value(2).toString(), QString("zl"));
        QCOMPARE(q.value(3).toInt(), 0);
        QVERIFY(q.value(4).isNull());  // no date of birth stays empty
        // jdrq stored as the given date at midnight.
        QCOMPARE(q.value(5).toString(), QString("2026-03-05 00:00:00"));
        // A new card starts with no points, money or purchases: 0, not empty.
        for (int i : {6, 7, 8})
            QVERIFY(!q.value(i).isNull() && q.value(i).toDouble() == 0);
        // djzkText "100" stored as the number 100.
        QCOMPARE(q.value(9).toInt(), 100);
        // No photo given, so jpg stays NULL.
        QVERIFY(q.value(10).isNull());
        q.finish();

        // An edit keeps its own card number, sets the file date to the day of
        // the edit and keeps balances; a photo given is stored as JPEG.
        QImage photo(8, 6, QImage::Format_RGB32);
        photo.fill(Qt::red);
        MemberCard e;
        e.member = "张三";
        e.card = "C001";
        e.hydj = "银卡";
        e.csrq = QDate(1990, 1, 1);
        e.photo = photo;
        QVERIFY(records.save(e, 1, QDate(2026, 4, 1)).done());
        QCOMPARE(Sql::scalar("select jdrq from t_member where memberid=1").toString(), QString("2026-04-01 00:00:00"));
        QCOMPARE(Sql::scalar("select csrq from t_member where memberid=1").toString(), QString("1990-01-01 00:00:00"));
        QCOMPARE(number("select jf from t_member where memberid=1"), 120.0);
        // jpgbs becomes "0" once a photo is stored.
        QCOMPARE(Sql::scalar("select jpgbs from t_member where memberid=1").toString(), QString("0"));
        // The stored photo decodes back at its 8×6 size.
        QCOMPARE(records.photo(1).size(), QSize(8, 6));
        // Saving without a picture keeps the stored one; clearing removes it.
        e.photo = QImage();
        QVERIFY(records.save(e, 1, QDate(2026, 4, 1)).done());
        QVERIFY(!records.photo(1).isNull());
        records.clearPhoto(1);
        QVERIFY(records.photo(1).isNull());
        // Clearing leaves jpgbs as empty text, not NULL.
        QCOMPARE(Sql::scalar("select jpgbs from t_member where memberid=1").toString(), QString(""));
    }

    // A picture is shown only for the kinds "0" and "1".
    void storedPhotoKinds()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        QImage photo(4, 4, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        // Bytes written straight into the row as BMP, bypassing save, so only the stored kind
        // decides whether photo() decodes them.
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "BMP");
        for (const QString &kind : {QString("1"), QString(""), QString("2")}) {
            Sql::exec("update t_member set jpg=:j, jpgbs=:k where memberid=2", {{"j", bmp}, {"k", kind}}).finish();
            // Only kind "1" yields an image here; kind "0" is covered by saveCard.
            QCOMPARE(MemberRecords(tdb.db()).photo(2).isNull(), kind != "1");
        }
    }

    void deleteKeepsKeyAndRecordsBalances()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        MemberRecords records(tdb.db());
        // Member 3 has no balances, so its removal adds no t_log row.
        records.remove(3, 2, At);  // no balances: no log row
        QCOMPARE(number("select count(*) from t_log"), 0.0);
        records.remove(1, 2, At);
        // Of three members, 3 and 1 are gone, leaving member 2.
        QCOMPARE(number("select count(*) from t_member"), 1.0);
        // The summary prints dzqb with two decimals: 35.5 as 35.50.
        QCOMPARE(Sql::scalar("select czzy from t_log").toString(), QString("删除会员:张三(卡号C001),积分120,电子钱包35.50"));
        QCOMPARE(number("select userid from t_log"), 2.0);
        // t_member_sc keeps the deleted member's dzqb.
        QCOMPARE(number("select dzqb from t_member_sc where memberid=1"), 35.5);
        // The highest key was deleted; a new card still takes the next one.
        MemberCard c;
        c.card = "C003";  // the deleted card's number is free again
        c.hydj = "金卡";
        qint64 key = 0;
        QVERIFY(records.save(c, 0, QDate(2026, 3, 5), &key).done());
        // Key 4, not 3: a deleted key is not handed out again.
        QCOMPARE(key, qint64(4));
        // Its log rows stay.
        QCOMPARE(MemberRecords::balancesQuestion("李四", 0, 0), QString());
        QCOMPARE(MemberRecords::balancesQuestion("张三", 120, 35.5),
                 QString("会员张三尚有积分120、电子钱包35.50元，删除后将无法恢复，确定仍要删除吗？"));
    }

    // The member list's search fields, and the counter picker's search.
    void searches_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cards");
        // Field 0 is card; " 00 " is trimmed and fuzzy-matches all three fixture cards.
        QTest::newRow("card fuzzy") << 0 << false << " 00 " << "C001,C002,C003";
        // Exact match ignores case.
        QTest::newRow("card exact") << 0 << true << "c002" << "C002";
        QTest::newRow("name") << 1 << false << "李" << "C002";
        QTest::newRow("pinyin exact") << 2 << true << "ww" << "C003";
        QTest::newRow("mobile searches the mobile column") << 3 << false << "13800" << "C001";
        QTest::newRow("mobile does not match an ID number") << 3 << false << "1101011990" << "";
        QTest::newRow("ID searches the ID column") << 4 << false << "220101" << "C002";
        // Quotes are bound as text: no match and no statement error.
        QTest::newRow("quote in the text") << 1 << false << "'\"" << "";
        // "%" and "_" typed are searched for, not wildcards listing everyone.
        QTest::newRow("percent sign") << 1 << false << "%" << "";
        QTest::newRow("underscore") << 0 << false << "_" << "";
        // An empty box lists every member, also those without a mobile number.
        QTest::newRow("empty box, fuzzy") << 3 << false << "  " << "C001,C002,C003";
        QTest::newRow("empty box, exact") << 3 << true << "" << "C001,C002,C003";
    }
    void searches()
    {
        QFETCH(int, field);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        QStringList cards;
        // Returns SQL text plus its bound params; the test appends " order by card", so the SQL
        // must accept a trailing order clause.
        const MemberRecords::Search search = MemberRecords::search(field, exact, text);
        QSqlQuery q = Sql::exec(search.sql + " order by card", search.params);
        while (q.next())
            cards << q.value("card").toString();
        QTEST(cards.join(','), "cards");
    }

    void birthdays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("cards");
        // Rows cover a look-ahead window that runs past the year's end, the birthday day itself,
        // and a start three days before that falls outside.
        QTest::newRow("30 December reaches into January") << QDate(2026, 12, 30) << "C003,C004";
        QTest::newRow("the day itself") << QDate(2026, 12, 31) << "C003,C004";
        QTest::newRow("three days ahead is too far") << QDate(2026, 12, 28) << "";
    }
    void birthdays()
    {
        QFETCH(QDate, today);
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        // C004 gets a January birth date so the window has to wrap into the next year to reach it.
        Sql::exec("insert into t_member (memberid, card, member, csrq) values (4, 'C004', '新年', '2001-01-01 00:00:00')")
            .finish();
        QStringList cards;
        QSqlQuery q = Sql::exec(MemberRecords::birthdayStatement() + " order by card", MemberRecords::birthdayParams(today));
        while (q.next())
            cards << q.value("card").toString();
        QTEST(cards.join(','), "cards");
    }

    void levelsAndGifts()
    {
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        MemberFixture::load();
        MemberLevels levels(tdb.db());
        // Arguments run id, name, two figure texts, an enable flag and a note; a blank name is
        // refused.
        QCOMPARE(levels.save(0, "  ", "", "", false, "").message, QString("请输入会员等级名称"));
        // An enabled level discount is required; without it an empty one is 0.
        const PromotionResult empty = levels.save(0, " 钻石卡 ", "", "", true, " 备注 ");
        QCOMPARE(empty.message, QString("请输入等级折扣"));
        QCOMPARE(empty.focus, QString("cxtxtdt2"));
        qint64 id = 0;
        QVERIFY(levels.save(0, " 钻石卡 ", "", "", false, " 备注 ", &id).done());
        // Name trimmed but the note keeps its spaces; empty figure texts are stored as 0.0 and 0,
        // the flag as 0.
        QCOMPARE(Sql::scalar("select hydj || '|' || djjf || '|' || djzk || '|' || zkqy || '|' || bz from t_member_dj "
                             "where ID=:i", {{"i", id}}).toString(),
                 QString("钻石卡|0.0|0|0| 备注 "));
        // Renaming or deleting a level leaves its members alone.
        const qint64 gold = Sql::scalar("select ID from t_member_dj where hydj='金卡'").toLongLong();
        QVERIFY(levels.save(gold, "黄金卡", "10", "90", true, "").done());
        levels.remove(gold);
        // Members keep the level text 金卡 after it is renamed and then deleted.
        QCOMPARE(Sql::scalar("select hydj from t_member where memberid=1").toString(), QString("金卡"));

        GiftCatalogue gifts(tdb.db());
        QCOMPARE(gifts.save(0, "", "1", "1").message, QString("请输入赠品名称"));
        QVERIFY(gifts.save(0, "水杯", "100", "2.5", &id).done());
        Sql::exec("update t_zp_detail set ydsl=3, cbje=7.5").finish();
        // Editing the gift keeps ydsl 3 and cbje 7.5 set outside the catalogue.
        QVERIFY(gifts.save(id, "水杯", "100", "2.5").done());
        QCOMPARE(Sql::scalar("select zpmc || '|' || xfjf || '|' || cb || '|' || ydsl || '|' || cbje from t_zp_detail")
                     .toString(),
                 QString("水杯|100.0|2.5|3.0|7.5"));
        gifts.remove(id);
        QCOMPARE(number("select count(*) from t_zp_detail"), 0.0);
    }
};

// QTEST_MAIN supplies main and runs every slot; the moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(TestMemberRules)
#include "tst_memberrules.moc"
