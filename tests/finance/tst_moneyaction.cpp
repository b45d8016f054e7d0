/*
 * Tests PostMoneyAction, which turns one money action into settlement rows in t_js_detail, journal
 * rows in t_sz_detail and balance moves in t_yh_detail. Each test opens a fresh TestDatabase and
 * loads the finance fixture. It builds the action with action() or transfer() and passes the
 * checks of one money form, taken from MoneyForms::info. Successful posts are judged by comparing
 * rowsText of fixed queries with expected strings: columns joined by "|", rows by ";", NULL as
 * "null". Refusals and injected failures must leave the database file byte for byte as it was.
 */
#include "database/f_dm.h"
#include "finance/moneyaction.h"
#include "finance/moneyforms.h"
#include "financefixture.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QRegularExpression>
#include <QtTest>

// Registers MoneyActionKind as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(MoneyActionKind)

namespace {

// Column order that the settlement strings in kinds_data follow, e.g.
// "收入|其它收入|null|2|供应商甲|30|30|null|30|0|2|3|…|1|备注" reads jslx, ywlx, bseqid, companyid,
// companyinfo, amount, jsamount, yhje, yjs, wjs, userid, jbrid, fsrq, jsbseqid, bz.
const QString Settlement = QStringLiteral(
    "select jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, yhje, yjs, wjs, userid, jbrid, fsrq, "
    "jsbseqid, bz from t_js_detail order by ID");
// Column order behind the `in` and `out` journal templates; sr/srzh are filled for income and
// zc/zczh for expense, the other pair stays null.
const QString Journal = QStringLiteral(
    "select szlb, szxm, jsbseqid, bseqid, companyid, sr, srzh, zc, zczh, amount, yhje, jsfs, jbrid, userid, fsrq, bz "
    "from t_sz_detail order by ID");
// Per account: opening balance qcje, running sr and zc, and amount. In the expected strings, 工行
// before any posting reads 200|50|1150, so an income of 30 gives 230|50|1180.
const QString Accounts = QStringLiteral("select yhname, qcje, sr, zc, amount from t_yh_detail order by ID");

// An action of 张三 (operator 2) handled by 李四 with partner 供应商甲, dated 2024-03-05.
MoneyAction action(MoneyActionKind kind, const QString &account, const QString &amount)
{
    MoneyAction a;
    a.kind = kind;
    // Padded with spaces; the expected companyinfo "供应商甲" shows the posting trims the name before
    // looking it up (key 2 in the expected rows).
    a.partner = QStringLiteral(" 供应商甲 ");
    // Looked up as the handler; it appears as jbrid 3 in every expected row.
    a.handler = QStringLiteral("李四");
    a.account = account;
    a.amount = amount;
    a.note = QStringLiteral("备注");
    // Fixed business date, so every expected fsrq is this day at 00:00:00.
    a.businessDate = QDate(2024, 3, 5);
    // Written as userid 2 in both the settlement and the journal rows.
    a.operatorId = 2;
    return a;
}

// 账户存取 as its form posts it: the fixed partner and an optional second account.
MoneyAction transfer(MoneyActionKind kind, const QString &first, const QString &second, const QString &amount)
{
    MoneyAction a = action(kind, first, amount);
    // A transfer has no typed partner; accountPartner makes the posting use 账户往来, creating it if
    // absent.
    a.partner.clear();
    a.accountPartner = true;
    // May be empty, in which case only the first account's leg is posted (see "存入 without a second
    // account").
    a.secondAccount = second;
    return a;
}

// Returns the check list for the form's first or second radio choice (rb2 → index 1). An unknown
// form name aborts the whole test run through qFatal, not just the test row.
QList<MoneyActionCheck> checksOf(const QString &form, bool second = false)
{
    const MoneyFormInfo *info = MoneyForms::info(form);
    if (!info)
        qFatal("no money form %s", qPrintable(form));
    return info->checks[second ? 1 : 0];
}

} // namespace

class TestMoneyAction : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void transfers_data();
    void transfers();
    void accountPartnerMadeOnce();
    void namesNotFound();
    void datesAndSerials();
    void refusals_data();
    void refusals();
    void failures_data();
    void failures();
};

// Every kind writes one settlement row, one journal row and moves its account;
// the amount is posted as typed, a negative one included.
void TestMoneyAction::kinds_data()
{
    QTest::addColumn<MoneyActionKind>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("bank");  // 工行: sr, zc, amount

    // Shared settlement tail: userid 2, jbrid 3, fsrq, jsbseqid 1 (first serial in an empty
    // journal), bz.
    const QString tail = "|2|3|2024-03-05 00:00:00|1|备注";
    // Journal columns after szlb|szxm for an income: serial 1, no bseqid, partner 2, the amount as
    // sr into 工行 and as amount, handler 3, operator 2.
    const QString in = "|1|null|2|%1|工行|null|null|%1|null|null|3|2|2024-03-05 00:00:00|备注";
    const QString out = "|1|null|2|null|null|%1|工行|%1|null|null|3|2|2024-03-05 00:00:00|备注";
    using K = MoneyActionKind;
    QTest::newRow("其它收入") << K::OtherIncome << "30"
                          << "收入|其它收入|null|2|供应商甲|30|30|null|30|0" + tail << "收入|其它收入" + in.arg(30)
                          << "230|50|1180";
    // The padded negative amount is trimmed and posted as-is: 工行 sr 200 − 20 = 180 and amount 1150
    // − 20 = 1130, with no refusal.
    QTest::newRow("其它收入 of -20") << K::OtherIncome << " -20 "
                                 << "收入|其它收入|null|2|供应商甲|-20|-20|null|-20|0" + tail
                                 << "收入|其它收入" + in.arg(-20) << "180|50|1130";
    // An expense raises zc instead: 50 + 30 = 80 and amount 1150 − 30 = 1120.
    QTest::newRow("其它支出") << K::OtherExpense << "30"
                          << "支出|其它支出|null|2|供应商甲|30|30|null|30|0" + tail << "支出|其它支出" + out.arg(30)
                          << "200|80|1120";
    QTest::newRow("借入") << K::Borrow << "1000" << "借入|对外借入|null|2|供应商甲|1000|1000|null|1000|0" + tail
                        << "收入|账户借入" + in.arg(1000) << "1200|50|2150";
    // Decimals survive: zc 50 + 12.34 = 62.34, amount 1150 − 12.34 = 1137.66.
    QTest::newRow("还款") << K::Repay << "12.34" << "还款|对外借入|null|2|供应商甲|12.34|12.34|null|12.34|0" + tail
                        << "支出|账户还款" + out.arg(12.34) << "200|62.34|1137.66";
    QTest::newRow("收回") << K::Collect << "5" << "收回|对外借出|null|2|供应商甲|5|5|null|5|0" + tail
                        << "收入|账户收款" + in.arg(5) << "205|50|1155";
    QTest::newRow("借出") << K::Lend << "5" << "借出|对外借出|null|2|供应商甲|5|5|null|5|0" + tail
                        << "支出|账户借出" + out.arg(5) << "200|55|1145";
}

void TestMoneyAction::kinds()
{
    QFETCH(MoneyActionKind, kind);
    QFETCH(QString, amount);
    QFETCH(QString, settlement);
    QFETCH(QString, journal);
    QFETCH(QString, bank);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();

    // Every kind is posted with the 其它收入单's checks; the account is padded too, and the rows name
    // it trimmed as 工行.
    const MoneyActionResult r = PostMoneyAction(action(kind, " 工行 ", amount), checksOf("Tt_qtsr"));
    QVERIFY2(r.posted(), qPrintable(r.message + r.error));
    QCOMPARE(r.message, QStringLiteral("操作成功"));
    QCOMPARE(rowsText(Settlement), settlement);
    QCOMPARE(rowsText(Journal), journal);
    QCOMPARE(rowsText("select sr, zc, amount from t_yh_detail where yhname='工行'"), bank);
    // The other account must be untouched: 现金 keeps its null movements and 500.
    QCOMPARE(rowsText("select sr, zc, amount from t_yh_detail where yhname='现金'"), QStringLiteral("null|null|500"));
}

// 账户存取 against 账户往来: the first account's leg with serial N; a second
// account moves the same amount the other way, its settlement row with N and
// its journal row with the next serial.
void TestMoneyAction::transfers_data()
{
    QTest::addColumn<MoneyActionKind>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("settlement");  // jslx, ywlx, companyinfo, amount, jsbseqid
    QTest::addColumn<QString>("journal");     // szlb, szxm, jsbseqid, sr, srzh, zc, zczh
    QTest::addColumn<QString>("accounts");

    using K = MoneyActionKind;
    // Both settlement rows carry serial 1; the journal gives the second leg serial 2. 工行 sr 200 +
    // 100 = 300 (amount 1250), 现金 zc 100 (amount 400).
    QTest::newRow("存入 into the bank from cash")
        << K::Deposit << "工行" << "现金" << "存入|银行存取|账户往来|100|1;取出|银行存取|账户往来|100|1"
        << "收入|账户存入|1|100|工行|null|null;支出|账户取出|2|null|null|100|现金"
        << "现金|500|null|100|400;工行|1000|300|50|1250";
    QTest::newRow("取出 from the bank into cash")
        << K::Withdraw << "工行" << "现金" << "取出|银行存取|账户往来|100|1;存入|银行存取|账户往来|100|1"
        << "支出|账户取出|1|null|null|100|工行;收入|账户存入|2|100|现金|null|null"
        << "现金|500|100|null|600;工行|1000|200|150|1050";
    QTest::newRow("存入 without a second account")
        << K::Deposit << "工行" << "" << "存入|银行存取|账户往来|100|1" << "收入|账户存入|1|100|工行|null|null"
        << "现金|500|null|null|500;工行|1000|300|50|1250";
    // Naming one account on both sides posts both legs against it: sr 300 and zc 150 cancel,
    // leaving 1150.
    QTest::newRow("the same account twice")
        << K::Deposit << "工行" << "工行" << "存入|银行存取|账户往来|100|1;取出|银行存取|账户往来|100|1"
        << "收入|账户存入|1|100|工行|null|null;支出|账户取出|2|null|null|100|工行"
        << "现金|500|null|null|500;工行|1000|300|150|1150";
}

void TestMoneyAction::transfers()
{
    QFETCH(MoneyActionKind, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, settlement);
    QFETCH(QString, journal);
    QFETCH(QString, accounts);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();

    // Withdraw uses the form's second check list, the one for its rb2 choice.
    const MoneyActionResult r =
        PostMoneyAction(transfer(kind, first, second, "100"), checksOf("Tt_yh_cq", kind == MoneyActionKind::Withdraw));
    QVERIFY2(r.posted(), qPrintable(r.message + r.error));
    QCOMPARE(rowsText("select jslx, ywlx, companyinfo, amount, jsbseqid from t_js_detail order by ID"), settlement);
    QCOMPARE(rowsText("select szlb, szxm, jsbseqid, sr, srzh, zc, zczh from t_sz_detail order by ID"), journal);
    QCOMPARE(rowsText(Accounts), accounts);
    // Every row names the fixed partner by its key.
    const QString partner = rowsText("select companyid from t_company_info where companyinfo='账户往来'");
    // union removes duplicates, so exactly one key across both tables means each row names 账户往来.
    QCOMPARE(rowsText("select distinct companyid from t_js_detail union select distinct companyid from t_sz_detail"),
             partner);
}

// The first transfer makes 账户往来 in the class 期初新增 under 全部; later
// ones reuse it.
void TestMoneyAction::accountPartnerMadeOnce()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();
    // Empties the partner classes so the first transfer must also create 全部 and 期初新增.
    Sql::exec("delete from t_kh_class").finish();

    const auto checks = checksOf("Tt_yh_cq");
    QVERIFY(PostMoneyAction(transfer(MoneyActionKind::Deposit, "工行", "", "10"), checks).posted());
    QVERIFY(PostMoneyAction(transfer(MoneyActionKind::Deposit, "工行", "现金", "10"), checks).posted());
    // A single row here shows the second transfer found 账户往来 rather than adding another.
    QCOMPARE(rowsText("select companyid, khmc, pym, bz from t_company_info where companyinfo='账户往来'"),
             QStringLiteral("4|期初新增|zhwl|财务临时账号,勿删"));
    QCOMPARE(rowsText("select khmc, parentname, IsBase from t_kh_class order by rowid"),
             QStringLiteral("全部||1;期初新增|全部|0"));
    // One journal row for the transfer without a second account, then two for the one with it:
    // serials 1, 2, 3.
    QCOMPARE(rowsText("select jsbseqid from t_sz_detail order by ID"), QStringLiteral("1;2;3"));
}

// A partner or handler that is not found is written as key 0 (and an empty
// partner name), not refused.
void TestMoneyAction::namesNotFound()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();
    MoneyAction a = action(MoneyActionKind::OtherExpense, "现金", "30");
    a.partner = QStringLiteral("无此单位");
    a.handler = QStringLiteral("王五");
    // Unknown names give key 0 and an empty companyinfo in both tables instead of a refusal, since
    // these checks pass them.
    QVERIFY(PostMoneyAction(a, checksOf("Tt_qtzc")).posted());
    QCOMPARE(rowsText("select companyid, companyinfo, jbrid from t_js_detail"), QStringLiteral("0||0"));
    QCOMPARE(rowsText("select companyid, jbrid from t_sz_detail"), QStringLiteral("0|0"));
}

// An empty date is today at 00:00:00; the posting time has whole seconds; the
// serial follows every serial already posted, and two saves take N and N + 1.
void TestMoneyAction::datesAndSerials()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();
    // A prior journal row with serial 7, from another kind of posting, makes the next serial 8,
    // then 9 on the second save.
    Sql::exec("insert into t_sz_detail (jsbseqid, szlb, szxm) values (7, '收入', 'POS营业款')").finish();

    MoneyAction a = action(MoneyActionKind::OtherIncome, "现金", "1");
    // An invalid QDate stands for "no date"; fsrq becomes today at midnight.
    a.businessDate = QDate();
    const auto checks = checksOf("Tt_qtsr");
    QVERIFY(PostMoneyAction(a, checks).posted());
    QVERIFY(PostMoneyAction(a, checks).posted());
    const QString today = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    QCOMPARE(rowsText("select jsbseqid, fsrq from t_js_detail order by ID"),
             QString("8|%1;9|%1").arg(today));
    QCOMPARE(rowsText("select jsbseqid, fsrq from t_sz_detail where szxm='其它收入' order by ID"),
             QString("8|%1;9|%1").arg(today));
    // Rejects fractional seconds or any other format in czrq and kprq.
    const QRegularExpression wholeSeconds("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
    for (const QString &t : rowsText("select czrq from t_js_detail union all select kprq from t_sz_detail "
                                     "where kprq is not null").split(';'))
        QVERIFY2(wholeSeconds.match(t).hasMatch(), qPrintable(t));
}

// Each form's checks in its order, with its message and focus; a refused
// action writes nothing (the fixed partner of 账户存取 included).
void TestMoneyAction::refusals_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("second");  // rb2 chosen
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("secondAccount");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // A blank handler is refused first for 其它收入单, with focus on the handler box cxtxtdt2.
    QTest::newRow("其它收入: handler before partner") << "Tt_qtsr" << false << "" << " " << "" << "" << ""
                                                 << "请选择有效【经办人】" << "cxtxtdt2";
    QTest::newRow("其它收入: partner") << "Tt_qtsr" << false << "" << "李四" << "" << "" << "" << "请选择有效【对方单位】"
                                   << "cxtxtdt1";
    QTest::newRow("其它支出: an account that does not exist") << "Tt_qtzc" << false << "供应商甲" << "李四" << "农行" << ""
                                                      << "30" << "请选择有效【账户】" << "cxtxtdt5";
    QTest::newRow("其它支出: no account") << "Tt_qtzc" << false << "供应商甲" << "李四" << "" << "" << "30"
                                     << "请选择有效【账户】" << "cxtxtdt5";
    QTest::newRow("其它收入: amount 0") << "Tt_qtsr" << false << "供应商甲" << "李四" << "现金" << "" << "0.00"
                                    << "请输入操作金额" << "cxclcdt3";
    QTest::newRow("其它收入: no amount") << "Tt_qtsr" << false << "供应商甲" << "李四" << "现金" << "" << ""
                                     << "请输入操作金额" << "cxclcdt3";
    // For 对外借入单 the partner is checked before the handler, the reverse of 其它收入.
    QTest::newRow("借入: partner before handler") << "Tt_dwjr" << false << "" << "" << "" << "" << ""
                                             << "请选择有效【对方单位】" << "cxtxtdt1";
    QTest::newRow("还款: handler") << "Tt_dwjr" << true << "供应商甲" << "" << "现金" << "" << "1"
                                 << "请选择有效【经办人】" << "cxtxtdt2";
    QTest::newRow("借出: an account that does not exist") << "Tt_dwjc" << false << "供应商甲" << "李四" << "农行" << ""
                                                     << "5" << "请选择有效【账户】" << "cxtxtdt5";
    QTest::newRow("收回: amount 0") << "Tt_dwjc" << true << "供应商甲" << "李四" << "现金" << "" << "0"
                                 << "请输入操作金额" << "cxclcdt3";
    // 账户存取 has its own wording and looks the handler up, so an unknown name is refused here
    // although a plain posting would write key 0.
    QTest::newRow("存入: a handler that is not found") << "Tt_yh_cq" << false << "" << "王五" << "工行" << "" << "1"
                                                   << "请选择输入有效[经办人]" << "cxtxtdt2";
    QTest::newRow("存入: no first account") << "Tt_yh_cq" << false << "" << "李四" << "" << "" << "1"
                                        << "请选择有效【存入账户】" << "cxtxtdt1";
    QTest::newRow("取出: a first account that does not exist") << "Tt_yh_cq" << true << "" << "李四" << "农行" << ""
                                                          << "1" << "请选择有效【取出账户】" << "cxtxtdt1";
    QTest::newRow("存入: a second account that does not exist") << "Tt_yh_cq" << false << "" << "李四" << "工行"
                                                           << "农行" << "1" << "请选择有效【转出账户】" << "cxtxtdt5";
    QTest::newRow("取出: a second account that does not exist") << "Tt_yh_cq" << true << "" << "李四" << "工行"
                                                           << "农行" << "1" << "请选择有效【转入账户】" << "cxtxtdt5";
    QTest::newRow("存入: amount 0") << "Tt_yh_cq" << false << "" << "李四" << "工行" << "现金" << "0"
                                  << "请输入存入金额" << "cxclcdt1";
    // "-" does not parse as a number and is refused like an empty amount.
    QTest::newRow("取出: amount that is no number") << "Tt_yh_cq" << true << "" << "李四" << "工行" << "" << "-"
                                           << "请输入取出金额" << "cxclcdt1";
}

void TestMoneyAction::refusals()
{
    QFETCH(QString, form);
    QFETCH(bool, second);
    QFETCH(QString, partner);
    QFETCH(QString, handler);
    QFETCH(QString, account);
    QFETCH(QString, secondAccount);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();
    const MoneyFormInfo *info = MoneyForms::info(form);
    QVERIFY(info);

    // The form's kind for the chosen radio button; accountPartner also comes from the form, so
    // 账户存取 rows post against the fixed partner.
    MoneyAction a = action(info->kinds[second ? 1 : 0], account, amount);
    a.partner = partner;
    a.accountPartner = info->accountPartner;
    a.handler = handler;
    a.secondAccount = secondAccount;
    // Comparing whole file bytes proves the refusal wrote nothing at all, not even 账户往来 or its
    // class.
    const QByteArray before = fileBytes(tdb.path());
    const MoneyActionResult r = PostMoneyAction(a, info->checks[second ? 1 : 0]);
    // Cast to int so a mismatch prints as a number.
    QCOMPARE(int(r.outcome), int(MoneyActionResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    QVERIFY(fileBytes(tdb.path()) == before);
}

// A failure anywhere inside the transaction (a trigger that raises on one of
// its writes) rolls back everything: "操作失败" and the file as it was, the
// fixed partner and its class included.
void TestMoneyAction::failures_data()
{
    QTest::addColumn<QString>("trigger");  // "" : none
    QTest::addColumn<bool>("isTransfer");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("checked");     // the form's checks run first

    const QString raise = " begin select raise(abort, '注入的故障'); end";
    QTest::newRow("settlement row") << "before insert on t_js_detail" + raise << false << "工行" << true;
    QTest::newRow("journal row") << "before insert on t_sz_detail" + raise << false << "工行" << true;
    QTest::newRow("account") << "before update on t_yh_detail" + raise << false << "工行" << true;
    // 农行 does not exist and no checks run, so the failure arises inside the transaction instead of
    // as a refusal.
    QTest::newRow("an account gone after the checks") << QString() << false << "农行" << false;
    QTest::newRow("transfer: the fixed partner") << "before insert on t_company_info" + raise << true << "工行" << true;
    QTest::newRow("transfer: its class") << "before insert on t_kh_class" + raise << true << "工行" << true;
    QTest::newRow("transfer: the second account")
        << "before update on t_yh_detail when new.yhname='现金'" + raise << true << "工行" << true;
    QTest::newRow("transfer: the second settlement row")
        << "before insert on t_js_detail when new.jslx='取出'" + raise << true << "工行" << true;
    QTest::newRow("transfer: the second journal row")
        << "before insert on t_sz_detail when new.szxm='账户取出'" + raise << true << "工行" << true;
}

void TestMoneyAction::failures()
{
    QFETCH(QString, trigger);
    QFETCH(bool, isTransfer);
    QFETCH(QString, account);
    QFETCH(bool, checked);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadFinanceFixture();
    // Without classes the transfer must insert its class and partner, so the triggers on
    // t_kh_class and t_company_info get a write to abort.
    Sql::exec("delete from t_kh_class").finish();
    if (!trigger.isEmpty())
        Sql::exec("create trigger injected " + trigger).finish();

    // The transfer moves 100 from 现金 into the given account, which exercises every write the
    // triggers in failures_data target.
    const MoneyAction a = isTransfer ? transfer(MoneyActionKind::Deposit, account, "现金", "100")
                                     : action(MoneyActionKind::OtherIncome, account, "100");
    // Both the table contents and the raw file are captured, so a rollback that left any trace
    // fails either check.
    const QString before = moneyTables();
    const QByteArray bytes = fileBytes(tdb.path());
    const MoneyActionResult r =
        PostMoneyAction(a, checked ? checksOf(isTransfer ? "Tt_yh_cq" : "Tt_qtsr") : QList<MoneyActionCheck>{});
    QCOMPARE(int(r.outcome), int(MoneyActionResult::Failed));
    // The failure and its reason in words, never the statement.
    QVERIFY2(r.message.startsWith(QStringLiteral("操作失败\n")), qPrintable(r.message));
    // No table name may reach the operator: the message gives the failure and its reason, never
    // the SQL.
    QVERIFY2(!r.message.contains("t_"), qPrintable(r.message));
    QCOMPARE(moneyTables(), before);
    QVERIFY(fileBytes(tdb.path()) == bytes);
}

QTEST_MAIN(TestMoneyAction)
#include "tst_moneyaction.moc"
