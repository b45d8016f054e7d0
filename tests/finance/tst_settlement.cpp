/*
 * Tests SettleOpenItem, which settles one receivable or payable open item against a bank account.
 * Each test opens a fresh TestDatabase, loads the posting fixture and posts a document, which
 * opens exactly one item. It then calls SettleOpenItem and compares rows as pipe-joined text,
 * taken from the open-item table, the bill header, the partner, the settlement (t_js_detail), the
 * journal (t_sz_detail) and the account (t_yh_detail). For refusals and failures it compares
 * settlementBooks() before and after, so those outcomes must leave every table as it was. The
 * anonymous helpers build a SettlementInput for that single item and plant totals with a fraction
 * of a cent.
 */
#include "finance/settlement.h"
#include "hostiletexts.h"
#include "plantedfigures.h"
#include "platform/sqlexec.h"
#include "settlementfixture.h"
#include "testdatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Only kinds beginning with 销售 are receivables; every other kind, returns and price adjustments
// included, goes to the payable side. For example, 销售退回 maps to Receivable and 购进退货 maps to
// Payable.
OpenItemSide sideOf(const QString &ywlx)
{
    return ywlx.startsWith(QStringLiteral("销售")) ? OpenItemSide::Receivable : OpenItemSide::Payable;
}

// Documents are posted in whole cents; the file of an older version still
// holds a payable with a fraction of a cent, its header, open item and
// partner as that version left them.
void plantOlderPayable(int bseqid, double total)
{
    const QVariantMap p{{"b", bseqid}, {"t", total}};
    // Must run before the two updates below, because it reads the header's current amount, wjs and
    // yjs. The partner's total moves by the new total minus the old amount, and its unsettled
    // figure is rebuilt as the new total minus the old unsettled and settled figures. That keeps
    // yfyjs + yfwjs = amountyf.
    Sql::exec("update t_company_info set amountyf=amountyf-(select amount from t_bill_header where bseqid=:b)+:t, "
              "yfwjs=yfwjs-(select wjs from t_bill_header where bseqid=:b)+:t-(select yjs from t_bill_header "
              "where bseqid=:b) where companyid=(select companyid from t_bill_header where bseqid=:b)", p).finish();
    // Setting wjs to the total minus yjs keeps yjs + wjs = amount on both the item and the header.
    Sql::exec("update t_yfjs_detail set amount=:t, wjs=:t-yjs where bseqid=:b", p).finish();
    Sql::exec("update t_bill_header set amount=:t, wjs=:t-yjs where bseqid=:b", p).finish();
}

// Takes the highest ID in the side's table. The tests post a single document, so this is the only
// item; settlesEveryKind checks that count is 1 first.
qint64 onlyItemId(OpenItemSide side)
{
    return Sql::scalar(QStringLiteral("select max(ID) from ") + OpenItems::table(side)).toLongLong();
}

// The note carries surrounding spaces, but the bz columns are expected to read 付款 without them, so
// the settlement must trim the note. operatorId 1 shows up as userid 1, the default handler 张三 as
// jbrid 2, and the business date as fsrq at midnight.
SettlementInput input(OpenItemSide side, const QString &amount, const QString &account = QStringLiteral("工行"),
                      const QString &handler = QStringLiteral("张三"))
{
    SettlementInput in;
    in.side = side;
    in.itemId = onlyItemId(side);
    in.account = account;
    in.handler = handler;
    in.amount = amount;
    in.note = QStringLiteral(" 付款 ");
    in.businessDate = QDate(2020, 2, 1);
    in.operatorId = 1;
    return in;
}

} // namespace

// Each private slot is a Qt Test case. For every foo_data slot, QtTest runs foo once per row
// added, and the QFETCH names must match the column names.
class TestSettlement : public QObject
{
    Q_OBJECT
private slots:
    void settlesEveryKind_data();
    void settlesEveryKind();
    void refusesBeforeWriting_data();
    void refusesBeforeWriting();
    void receivableAccountMessage();
    void failureWritesNothing();
    void itemSettledElsewhere();
    void plantedItemFiguresWriteNothing_data();
    void plantedItemFiguresWriteNothing();
    void emptySettledFiguresAreRebuilt_data();
    void emptySettledFiguresAreRebuilt();
    void unknownKindIsIgnored();
    void missingPartnerAndHeaderAreSkipped();
    void postingOpensItemsAndBalancesAgree();
};

void TestSettlement::settlesEveryKind_data()
{
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("amount");
    // Empty means the item row is expected to be deleted, so the select returns no text.
    QTest::addColumn<QString>("item");     // yjs|wjs after, empty: removed
    QTest::addColumn<QString>("bill");     // the header's yjs|wjs
    QTest::addColumn<QString>("js");       // jsamount|yjs|wjs|amount of the settlement row
    QTest::addColumn<QString>("sz");       // szlb|szxm|sr|srzh|zc|zczh of the journal row
    QTest::addColumn<QString>("account");  // 工行 sr|zc|amount
    QTest::addColumn<QString>("partner");  // settled|unsettled of the side

    // The line format is kind-specific id|warehouse|price|quantity, and a document's total is
    // price times quantity. The amount here is double arithmetic printed to 15 significant digits,
    // which lands just under 2206.01. The item must still be cleared and removed. The account
    // starts at 1000 in every row, so 1000 - 2206.01 = -1206.01.
    QTest::newRow("receipt: the proposed open amount just below its two-decimal text")
        << "购进入库" << "1|仓库A|8355.15|1" << "wh=仓库A;partner=供应商甲;settled=6149.14"
        << QString::number(8355.15 - 6149.14, 'g', 15) << ""
        << "8355.15|0" << "2206.01|8355.15|0|8355.15" << "支出|支付货款|null|null|2206.01|工行"
        << "0|2206.01|-1206.01" << "8355.15|0";
    // The item is 5 × 20 = 100. Paying 60 leaves 60|40 on the item and the header, and the
    // settlement row holds jsamount 60, yjs 60, wjs 40, amount 100. The account pays out 60,
    // leaving 940.
    QTest::newRow("receipt: partial payment")
        << "购进入库" << "2|仓库A|5|20" << "wh=仓库A;partner=供应商甲" << "60" << "60|40"
        << "60|40" << "60|60|40|100" << "支出|支付货款|null|null|60|工行" << "0|60|940" << "60|40";
    // The discount of 10 is posted as already settled, so paying the remaining 90 brings yjs to
    // the full 100 and removes the item.
    QTest::newRow("receipt: the rest after a discount")
        << "购进入库" << "2|仓库A|5|20" << "wh=仓库A;partner=供应商甲;discount=10" << "90" << ""
        << "100|0" << "90|100|0|100" << "支出|支付货款|null|null|90|工行" << "0|90|910" << "100|0";
    // What the settlement writes of such an item is in whole cents: its
    // rest of 100.004 counts as 100.00, one of 100.005 as 100.01.
    QTest::newRow("receipt of an older version: 0.004 left over settles it off")
        << "购进入库" << "2|仓库A|100.004|1" << "wh=仓库A;partner=供应商甲" << "100" << ""
        << "100|0" << "100|100|0|100" << "支出|支付货款|null|null|100|工行" << "0|100|900"
        << "100|0";
    // Here the settlement row records jsamount 100 while its yjs and amount are 100.01. The
    // settled figure becomes the whole-cent total, not just the amount paid.
    QTest::newRow("receipt of an older version: 100 on 100.005 clears the item, its header and its partner whole")
        << "购进入库" << "2|仓库A|100.005|1" << "wh=仓库A;partner=供应商甲" << "100" << ""
        << "100.01|0" << "100|100.01|0|100.01" << "支出|支付货款|null|null|100|工行" << "0|100|900"
        << "100.01|0";
    QTest::newRow("receipt: 0.01 left over keeps it")
        << "购进入库" << "2|仓库A|100.01|1" << "wh=仓库A;partner=供应商甲" << "100" << "100|0.01"
        << "100|0.01" << "100|100|0.01|100.01" << "支出|支付货款|null|null|100|工行" << "0|100|900"
        << "100|0.01";
    // Return amounts are negative: the item is -300 with -100 settled. Receiving 200 stores
    // jsamount -200, books income 200 in the journal and raises the account to 1200.
    QTest::newRow("purchase return: refund received")
        << "购进退货" << "1|仓库A|100|3" << "wh=仓库A;partner=供应商甲;settled=100" << "200" << ""
        << "-300|0" << "-200|-300|0|-300" << "收入|收退货款|200|工行|null|null" << "200|0|1200" << "-300|0";
    QTest::newRow("other stock-in")
        << "异动入库" << "2||4|5" << "wh=仓库A;partner=供应商甲" << "20" << ""
        << "20|0" << "20|20|0|20" << "支出|异动支付|null|null|20|工行" << "0|20|980" << "20|0";
    // The item is 4 × 2 = 8, stored as -8. Receiving 5 leaves -3 unsettled and adds 5 of income to
    // the account.
    QTest::newRow("other stock-out, partly")
        << "异动出库" << "2|仓库A|4|2" << "wh=仓库A;partner=供应商甲" << "5" << "-5|-3"
        << "-5|-3" << "-5|-5|-3|-8" << "收入|异动收入|5|工行|null|null" << "5|0|1005" << "-5|-3";
    QTest::newRow("price adjustment up")
        << "购进调价" << "1|仓库A|2.5|10" << "partner=供应商甲" << "25" << ""
        << "25|0" << "25|25|0|25" << "支出|调价支出|null|null|25|工行" << "0|25|975" << "25|0";
    // The item is -10 × 3 = -30. The settled 20 plus the discount of 5 gives yjs -25, leaving -5
    // open. Settling 5 lowers the account's expense to -5 instead of raising its income, so the
    // balance becomes 1005.
    QTest::newRow("price adjustment down: income in the journal, the account's expense lowered")
        << "购进调价" << "1|仓库A|-10|3" << "partner=供应商甲;settled=20;discount=5" << "5" << ""
        << "-30|0" << "-5|-30|0|-30" << "收入|调价收入|5|工行|null|null" << "0|-5|1005" << "-30|0";
    QTest::newRow("delivery")
        << "销售出库" << "1|仓库A|50|10" << "wh=仓库A;partner=客户乙;settled=100" << "400" << ""
        << "500|0" << "400|500|0|500" << "收入|收销售款|400|工行|null|null" << "400|0|1400" << "500|0";
    QTest::newRow("sales return")
        << "销售退回" << "1|仓库A|40|2" << "wh=仓库A;partner=客户乙" << "80" << ""
        << "-80|0" << "-80|-80|0|-80" << "支出|退销售款|null|null|80|工行" << "0|80|920" << "-80|0";
}

// Posts the row's document, plants a fractional total where needed, and settles it. It then checks
// every table the settlement touches, plus the yjs + wjs = amount invariants across all headers
// and partners.
void TestSettlement::settlesEveryKind()
{
    QFETCH(QString, ywlx);
    QFETCH(QString, line);
    QFETCH(QString, header);
    QFETCH(QString, amount);
    QFETCH(QString, item);
    QFETCH(QString, bill);
    QFETCH(QString, js);
    QFETCH(QString, sz);
    QFETCH(QString, account);
    QFETCH(QString, partner);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const int bseqid = postDocument(ywlx, {line}, header);
    QVERIFY(bseqid > 0);
    // postDocument writes whole cents, so a price × quantity such as 100.004 × 1 is planted
    // afterwards: it differs from its two-place rounding of 100.00. A total like 8355.15 matches
    // its rounding and is left alone.
    const double older = RoundTo6(line.section('|', 2, 2).toDouble() * line.section('|', 3, 3).toDouble());
    if (older != RoundTo2(older))
        plantOlderPayable(bseqid, older);
    const OpenItemSide side = sideOf(ywlx);
    const QString table = OpenItems::table(side);
    // The item count must be exactly one for onlyItemId to pick the posted item.
    QCOMPARE(rowsText("select count(*) from " + table), QString("1"));

    const SettlementResult r = SettleOpenItem(input(side, amount));
    QVERIFY2(r.settled(), qPrintable(r.message + r.error));
    // removed must be true exactly when the expected item text is empty, meaning the row was
    // deleted.
    QCOMPARE(r.removed, item.isEmpty());
    QCOMPARE(rowsText("select yjs, wjs from " + table), item);
    QCOMPARE(rowsText(QString("select yjs, wjs from t_bill_header where bseqid=%1").arg(bseqid)), bill);
    const QString cols = side == OpenItemSide::Payable ? "yfyjs, yfwjs, amountyf" : "ysyjs, yswjs, amountys";
    // Ids of the fixture's partners: 2 for the payable side, 3 for the receivable side.
    const QString companyid = side == OpenItemSide::Payable ? "2" : "3";
    // The partner's total is rewritten in whole cents; the header's amount is the document's as posted.
    const double headerAmount = Sql::scalar(QString("select amount from t_bill_header where bseqid=%1").arg(bseqid)).toDouble();
    // Formats the stored cents value through the database, so its text matches how rowsText
    // renders the partner's total.
    const QString amountTotal = rowsText("select :a", {{"a", Cents::stored(headerAmount)}});
    QCOMPARE(rowsText("select " + cols + " from t_company_info where companyid=" + companyid),
             partner + "|" + amountTotal);
    const QString jslx = side == OpenItemSide::Payable ? "应付" : "应收";
    QCOMPARE(rowsText("select jsamount, yjs, wjs, amount from t_js_detail order by ID desc limit 1"), js);
    // yhje is 0 throughout. The settlement's own sequence number comes back in r.jsbseqid and must
    // match the row just written.
    QCOMPARE(rowsText("select jslx, ywlx, bseqid, companyid, yhje, jbrid, userid, fsrq, bz, jsbseqid from t_js_detail "
                      "order by ID desc limit 1"),
             QString("%1|%2|%3|%4|0|2|1|2020-02-01 00:00:00|付款|%5")
                 .arg(jslx, ywlx).arg(bseqid).arg(companyid).arg(r.jsbseqid));
    QCOMPARE(rowsText("select szlb, szxm, sr, srzh, zc, zczh from t_sz_detail order by ID desc limit 1"), sz);
    // The journal row carries the same jsbseqid as the settlement row, which links the two; jsfs
    // is expected to be empty.
    QCOMPARE(rowsText("select jsbseqid, bseqid, companyid, jsfs, yhje, jbrid, fsrq, bz from t_sz_detail "
                      "order by ID desc limit 1"),
             QString("%1|%2|%3||0|2|2020-02-01 00:00:00|付款").arg(r.jsbseqid).arg(bseqid).arg(companyid));
    QCOMPARE(rowsText("select sr, zc, amount from t_yh_detail where yhname='工行'"), account);
    // The item and the header agree, and settled plus unsettled is the total everywhere.
    // In whole cents: an older version's header keeps its amount with a fraction of a cent.
    QSqlQuery headers = Sql::exec("select yjs, wjs, amount from t_bill_header where yjs is not null");
    // Compared in cents, so a header keeping 100.004 still passes with 100.00 + 0.00.
    while (headers.next())
        QCOMPARE(Cents::fromAmount(headers.value(0).toDouble()) + Cents::fromAmount(headers.value(1).toDouble()),
                 Cents::fromAmount(headers.value(2).toDouble()));
    // coalesce treats a side the partner never used as 0. The 1e-9 tolerance absorbs
    // floating-point sums.
    QCOMPARE(rowsText("select count(*) from t_company_info where abs(coalesce(yfyjs,0) + coalesce(yfwjs,0) - "
                      "coalesce(amountyf,0)) > 1e-9 or abs(coalesce(ysyjs,0) + coalesce(yswjs,0) - coalesce(amountys,0)) > 1e-9"),
             QString("0"));
}

// The rows fix the check order, account first, then amount, then handler, and name the field that
// receives focus. Every row settles the same 100 payable.
void TestSettlement::refusesBeforeWriting_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString account = "请选择有效【应付账户】", amount = "请输入有效结算金额,(提示:请输入正数)",
                  handler = "请选择有效【经办人】", over = "结算金额超出票据未结算金额，请重新输入结算金额";
    QTest::newRow("no account") << " " << "张三" << "10" << account << "cxtxtdt5";
    QTest::newRow("an account nobody has") << "工" << "张三" << "10" << account << "cxtxtdt5";
    // All three fields are empty, yet the account message wins, which proves the account is
    // checked first.
    QTest::newRow("account checked before the amount") << "" << "" << "" << account << "cxtxtdt5";
    QTest::newRow("empty amount") << "工行" << "张三" << " " << amount << "cxclcdt3";
    QTest::newRow("zero") << "工行" << "张三" << "0" << amount << "cxclcdt3";
    QTest::newRow("negative") << "工行" << "张三" << "-5" << amount << "cxclcdt3";
    QTest::newRow("not a number") << "工行" << "张三" << "1a" << "结算金额必须是数字" << "cxclcdt3";
    // The amount is refused before the empty handler is reported.
    QTest::newRow("amount checked before the handler") << "工行" << "" << "0" << amount << "cxclcdt3";
    QTest::newRow("no handler") << "工行" << "" << "10" << handler << "cxtxtdt3";
    QTest::newRow("unknown handler") << "工行" << "王五" << "10" << handler << "cxtxtdt3";
    // The open amount is 100, so 100.01 exceeds it by one cent.
    QTest::newRow("a cent above the open amount") << "工行" << "张三" << "100.01" << over << "cxclcdt3";
    // A positive number that is not one the box takes says what is wrong with it.
    QTest::newRow("three places") << "工行" << "张三" << "100.005" << "结算金额最多2位小数" << "cxclcdt3";
    QTest::newRow("three places of a cent") << "工行" << "张三" << "0.001" << "结算金额最多2位小数" << "cxclcdt3";
    QTest::newRow("17 digits") << "工行" << "张三" << "12345678901234567" << "结算金额必须小于100000000" << "cxclcdt3";
    QTest::newRow("1e17") << "工行" << "张三" << "1e17" << "结算金额必须小于100000000" << "cxclcdt3";
    // Exponent form is not accepted as a number, while 1e17 in the row above is reported as too
    // large.
    QTest::newRow("1e3") << "工行" << "张三" << "1e3" << "结算金额必须是数字" << "cxclcdt3";
    // Full-width digits are read as a number, so this row reaches the over-amount check.
    QTest::newRow("full-width digits above the open amount") << "工行" << "张三" << "１００.０１" << over << "cxclcdt3";
    const QStringList hostile = hostileNumberTexts();
    for (int i = 0; i < hostile.size(); ++i) {
        // tooLargeNumberText decides, per hostile text, whether the expected message is the size
        // limit or not-a-number.
        QTest::addRow("hostile text %d", i) << "工行" << "张三" << hostile.at(i)
                                            << (tooLargeNumberText(hostile.at(i)) ? "结算金额必须小于100000000"
                                                                                  : "结算金额必须是数字")
                                            << "cxclcdt3";
    }
}

// A refusal must leave settlementBooks() unchanged and report Refused with the given message and
// focus.
void TestSettlement::refusesBeforeWriting()
{
    QFETCH(QString, account);
    QFETCH(QString, handler);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    QVERIFY(postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲") > 0);
    const QString before = settlementBooks();
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Payable, amount, account, handler));
    QCOMPARE(int(r.outcome), int(SettlementResult::Refused));
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    QCOMPARE(settlementBooks(), before);
}

// On the receivable side, an unknown account yields the receivable wording, and no 应收 settlement
// row is written.
void TestSettlement::receivableAccountMessage()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    QVERIFY(postDocument("销售出库", {"1|仓库A|50|10"}, "wh=仓库A;partner=客户乙") > 0);
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Receivable, "10", "无此账户"));
    QCOMPARE(r.message, QString("请选择有效【应收账户】"));
    QCOMPARE(rowsText("select count(*) from t_js_detail where jslx='应收'"), QString("0"));
}

// The trigger aborts any update of t_yh_detail. Because the books match afterwards, the earlier
// writes must run in one transaction that is rolled back. r.error carries the database's text,
// while the message stays the fixed one.
void TestSettlement::failureWritesNothing()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    QVERIFY(postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲") > 0);
    // The last write of a settlement fails: everything before it goes back.
    Sql::exec("create trigger no_money before update on t_yh_detail begin select raise(abort, 'locked'); end");
    const QString before = settlementBooks();
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Payable, "100"));
    QCOMPARE(int(r.outcome), int(SettlementResult::Failed));
    QCOMPARE(r.message, QString("结算失败，数据未作任何修改\n数据库操作出错"));
    QVERIFY(r.error.contains("locked"));
    QCOMPARE(settlementBooks(), before);
}

// Paying 100 clears and removes the 100 item. The identical input then points at a missing row and
// must be refused without writing.
void TestSettlement::itemSettledElsewhere()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    QVERIFY(postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲") > 0);
    SettlementInput in = input(OpenItemSide::Payable, "100");
    QVERIFY(SettleOpenItem(in).settled());
    const QString before = settlementBooks();
    // The same item again, as a second workstation that still lists it would.
    const SettlementResult r = SettleOpenItem(in);
    QCOMPARE(int(r.outcome), int(SettlementResult::Refused));
    QCOMPARE(r.message, QString("该票据已结算完毕，请重新查询"));
    QCOMPARE(settlementBooks(), before);
}

// An open item holding a figure no posting could have written (a file edited
// by hand, an older version's): the settlement fails before it writes, naming
// the document and the figure; text is no amount, not 0, nor is an empty
// amount. (An empty settled or unsettled figure is rebuilt:
// emptySettledFiguresAreRebuilt.)
void TestSettlement::plantedItemFiguresWriteNothing_data()
{
    // Builds one row per column and planted figure. The null figure is kept only for amount, since
    // an empty yjs or wjs is rebuilt. The reason is the column's label plus a suffix: 为空 for null,
    // 不是数字 for 'abc', 超出范围 for any other figure.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("reason");
    const QList<QPair<const char *, const char *>> columns = {
        {"amount", "票据金额"}, {"yjs", "已结算金额"}, {"wjs", "未结算金额"}};
    for (const auto &c : columns)
        for (const PlantedFigure &f : plantedFigures()) {
            const bool empty = f.sql == "null", text = f.sql == "'abc'";
            if (empty && QLatin1String(c.first) != QLatin1String("amount"))
                continue;
            QTest::addRow("%s=%s", c.first, f.name)
                << QString::fromLatin1(c.first) << f.sql
                << QString::fromUtf8(c.second) + (empty ? "为空" : text ? "不是数字" : "超出范围");
        }
}

// The update has no where clause, which is enough because the table holds only the one posted
// item. The failure message names the document's kind and bseqid.
void TestSettlement::plantedItemFiguresWriteNothing()
{
    QFETCH(QString, column);
    QFETCH(QString, figure);
    QFETCH(QString, reason);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const int bseqid = postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲");
    QVERIFY(bseqid > 0);
    Sql::exec(QStringLiteral("update %1 set %2 = %3").arg(OpenItems::table(OpenItemSide::Payable), column, figure));
    const QString before = settlementBooks();
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Payable, "50"));
    QCOMPARE(int(r.outcome), int(SettlementResult::Failed));
    QCOMPARE(r.message, QString("结算失败，数据未作任何修改\n购进入库【%1】的%2").arg(bseqid).arg(reason));
    QCOMPARE(settlementBooks(), before);
}

// An item of 100 with 30 paid whose settled or unsettled figure an older
// file left empty: yjs + wjs = amount gives the one from the other; both
// empty, the document's header gives them (the posting writes both alike).
// Settling 50 then books as for the item intact, header included. Where
// nothing gives them, the settlement is refused naming the document.
void TestSettlement::emptySettledFiguresAreRebuilt_data()
{
    // Holds statements separated by semicolons; the test splits them and binds :b only where it
    // appears.
    QTest::addColumn<QString>("planted");  // statements; :b is the document
    QTest::addColumn<QString>("refusal");  // empty: settled
    const QString item = "update t_yfjs_detail set ";
    const QString header = "update t_bill_header set ";
    QTest::newRow("settled empty") << item + "yjs = null" << "";
    QTest::newRow("unsettled empty") << item + "wjs = null" << "";
    QTest::newRow("both empty: the header's") << item + "yjs = null, wjs = null" << "";
    // The header's settled 30 and amount 100 still give the figures.
    QTest::newRow("both empty, the header's unsettled too")
        << item + "yjs = null, wjs = null;" + header + "wjs = null where bseqid = :b" << "";
    QTest::newRow("the header's unsettled empty") << header + "wjs = null where bseqid = :b" << "";
    QTest::newRow("both empty, the header's too")
        << item + "yjs = null, wjs = null;" + header + "yjs = null, wjs = null where bseqid = :b"
        << "购进入库【%1】的已结算金额和未结算金额都为空，单据表头也没有，不能算出";
    // The header's amount of 90 disagrees with the item's 100, so it cannot supply the figures and
    // the settlement is refused.
    QTest::newRow("both empty, the header of another amount")
        << item + "yjs = null, wjs = null;" + header + "amount = 90 where bseqid = :b"
        << "购进入库【%1】的已结算金额和未结算金额都为空，单据表头也没有，不能算出";
}

// When refusal is set, the settlement must fail with that text and write nothing. Otherwise,
// settling 50 on 30 paid of 100 gives 80|20 on the item, the header and the settlement row.
void TestSettlement::emptySettledFiguresAreRebuilt()
{
    QFETCH(QString, planted);
    QFETCH(QString, refusal);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const int bseqid = postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲;settled=30");
    QVERIFY(bseqid > 0);
    // settled=30 in the header string posts the item as 30 paid of 100.
    QCOMPARE(rowsText("select amount, yjs, wjs from t_yfjs_detail"), QString("100|30|70"));
    // A statement without :b runs with an empty map.
    for (const QString &statement : planted.split(';'))
        Sql::exec(statement, statement.contains(":b") ? QVariantMap{{"b", bseqid}} : QVariantMap());
    const QString before = settlementBooks();
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Payable, "50"));
    if (!refusal.isEmpty()) {
        QCOMPARE(int(r.outcome), int(SettlementResult::Failed));
        QCOMPARE(r.message, "结算失败，数据未作任何修改\n" + refusal.arg(bseqid));
        QCOMPARE(settlementBooks(), before);
        return;
    }
    QVERIFY2(r.settled(), qPrintable(r.message));
    QCOMPARE(rowsText("select yjs, wjs from t_yfjs_detail"), QString("80|20"));
    QCOMPARE(rowsText("select yjs, wjs from t_bill_header where bseqid=:b", {{"b", bseqid}}), QString("80|20"));
    QCOMPARE(rowsText("select jsamount, yjs, wjs from t_js_detail order by ID desc limit 1"), QString("50|80|20"));
}

// A row on the receivable table with a purchase kind is not settled: the outcome is Ignored with
// an empty message and nothing written.
void TestSettlement::unknownKindIsIgnored()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    Sql::exec("insert into t_ysjs_detail (ywlx, bseqid, companyid, amount, yjs, wjs) values ('购进入库', 9, 3, 10, 0, 10)");
    const QString before = settlementBooks();
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Receivable, "5"));
    QCOMPARE(int(r.outcome), int(SettlementResult::Ignored));
    QVERIFY(r.message.isEmpty());
    QCOMPARE(settlementBooks(), before);
}

// The partner row and every header are deleted. The settlement still books the item, the
// settlement row and the account, and still records the partner's name in companyinfo.
void TestSettlement::missingPartnerAndHeaderAreSkipped()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    const int bseqid = postDocument("购进入库", {"2|仓库A|5|20"}, "wh=仓库A;partner=供应商甲");
    QVERIFY(bseqid > 0);
    Sql::exec("delete from t_company_info where companyid=2");
    Sql::exec("delete from t_bill_header");
    const SettlementResult r = SettleOpenItem(input(OpenItemSide::Payable, "30"));
    QVERIFY(r.settled());
    QCOMPARE(rowsText("select yjs, wjs from t_yfjs_detail"), QString("30|70"));
    QCOMPARE(rowsText("select jsamount, companyinfo from t_js_detail order by ID desc limit 1"), QString("30|供应商甲"));
    QCOMPARE(rowsText("select sr, zc, amount from t_yh_detail where yhname='工行'"), QString("0|30|970"));
}

// postFixtureDocuments posts the fixture's whole set of documents. Each expected item reads
// kind|amount|yjs|wjs, rows are separated by semicolons, and partner 2's unsettled payable must
// equal the sum of the item wjs.
void TestSettlement::postingOpensItemsAndBalancesAgree()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    loadPostingFixture();
    QVERIFY(postFixtureDocuments());
    QCOMPARE(rowsText("select ywlx, amount, yjs, wjs from t_yfjs_detail order by ID"),
             QString("购进入库|8355.15|6149.14|2206.01;购进入库|100|0|100;购进退货|-300|-100|-200;异动入库|20|0|20;"
                     "异动出库|-8|0|-8;购进调价|25|0|25;购进调价|-30|-25|-5"));
    QCOMPARE(rowsText("select ywlx, amount, yjs, wjs from t_ysjs_detail order by ID"),
             QString("销售出库|500|100|400;销售退回|-80|0|-80"));
    // The partners' unsettled columns are the sums of their open items.
    QCOMPARE(rowsText("select round(yfwjs, 6), round(yswjs, 6) from t_company_info where companyid=2"),
             rowsText("select round(sum(wjs), 6), null from t_yfjs_detail"));
    QCOMPARE(rowsText("select round(yswjs, 6) from t_company_info where companyid=3"),
             rowsText("select round(sum(wjs), 6) from t_ysjs_detail"));
}

// Builds a main without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
