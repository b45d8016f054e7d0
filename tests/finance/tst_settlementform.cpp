/*
 * Drives the two settlement forms, Tt_yfjs_detail for payables and Tt_ysjs_detail for receivables,
 * as an operator would, against a database that holds posted documents. Shop loads and posts the
 * fixture and then starts the session. Pickers answers the account and employee pickers.
 * fillThroughPickers walks the empty form's boxes, clickItem selects an open item by its document
 * number, and each test then presses F8 or a button. Results are read back with rowsText and
 * settlementBooks, and any message shown is taken from Dialogs::Script. The Shop, the Script and
 * the Pickers are declared before the form, so they outlive it and are in place when the form
 * first opens a dialog.
 */
#include <QtTest>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "formdriving.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "finance/f_yh_detail.h"
#include "finance/settlementform.h"
#include "hostiletexts.h"
#include "masterdata/f_user_info.h"
#include "modaloperator.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "settlementfixture.h"
#include "testdatabase.h"

#include <memory>

// The settlement forms driven as the operator drives them: from the empty
// form through the account and employee pickers, a click on an open item,
// F8, to the rows the settlement leaves.

namespace {

// Returns the first dataset row whose field equals the value, compared as text, so an int bseqid 5
// matches a stored "5". Returns -1 when no row matches, including on an empty dataset.
int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)).toString() == value.toString())
            return r;
    // Callers treat -1 as absent. clickItem turns it into a failed QVERIFY, and
    // itemSettledAtAnotherWorkstation expects it for an item that has left the list.
    return -1;
}


// The operator in the pickers: 工行 from the accounts, 张三 from the employees.
struct Pickers : ModalOperator
{
    // The caller-mode global as each picker step found it, in the order the pickers opened.
    // fillThroughPickers expects two entries, and settlesTheClickedItem expects {6, 11} for the
    // payable form and {7, 12} for the receivable one.
    QList<int> modes;
    Pickers()
    {
        // Account picker step. It makes 工行 the current row of t_dm->yhdetail and presses Return on
        // the picker's grid. fillThroughPickers then checks that cxtxtdt5 holds 工行.
        steps["Tt_yh_detail"] = [this](QDialog *d) {
            modes << yhdetailmode;
            t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "工行"));
            QTest::keyClick(static_cast<Tt_yh_detail *>(d)->grid()->view(), Qt::Key_Return);
        };
        // Employee picker step. Unlike the account picker, it chooses 张三 by clicking btn21 rather
        // than by a key.
        steps["Tt_user_info"] = [this](QDialog *d) {
            modes << userinfomode;
            t_dm->qryuserinfo->moveTo(rowOf(t_dm->qryuserinfo, "name", "张三"));
            static_cast<Tt_user_info *>(d)->btn21->click();
        };
    }
};

// The shop every settlement test starts from. ok is false when posting the fixture documents
// fails, and each test verifies it before going on. The destructor body clears the session before
// tdb, a member, is destroyed.
struct Shop
{
    TestDatabase tdb;
    bool ok = false;
    Shop()
    {
        // Loading and posting come before Session::start, so the documents are already in the
        // database when the session starts on it.
        loadPostingFixture();
        ok = postFixtureDocuments();
        // The session user is 2. settlesTheClickedItem expects that 2 as both jbrid and userid in
        // the new t_js_detail row.
        Session::start(2, "张三", tdb.path(), QString());
    }
    ~Shop() { Session::clear(); }
};

// The cast is unchecked, so the name must be one of the two settlement form names. The caller owns
// the result and holds it in a unique_ptr.
SettlementForm *createForm(const QString &name)
{
    return static_cast<SettlementForm *>(FormRegistry::create(name, nullptr));
}

// A click on the open item of that document, as the operator clicks a cell.
void clickItem(SettlementForm *form, int bseqid)
{
    // The dataset row found by bseqid is mapped to its row in the view, because the two orders can
    // differ. If the item is missing, the QVERIFY fails and returns from this helper only, and the
    // test function carries on.
    Dataset *d = form->grid()->dataset();
    const int row = form->grid()->viewRow(rowOf(d, "bseqid", bseqid));
    QVERIFY(row >= 0);
    QTableView *view = form->grid()->view();
    // The click lands at the centre of column 2 of that row, on the viewport, so the view's own
    // mouse handling runs as it does for an operator.
    const QRect cell = view->visualRect(view->model()->index(row, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// From the empty form: Enter opens the account picker, Enter in the handler
// box the employee picker; both leave the focus one box further.
void fillThroughPickers(SettlementForm *form, Pickers &op)
{
    // Precondition: the form is fresh, with focus still on the account box cxtxtdt5. Enter there
    // opens the account picker that Pickers answers.
    QCOMPARE(focusName(form), QString("cxtxtdt5"));
    QTest::keyClick(form->focusWidget(), Qt::Key_Return);
    QCOMPARE(form->cxtxtdt5->text(), QString("工行"));
    QCOMPARE(focusName(form), QString("cxtxtdt3"));
    QTest::keyClick(form->focusWidget(), Qt::Key_Return);
    QCOMPARE(form->cxtxtdt3->text(), QString("张三"));
    QCOMPARE(focusName(form), QString("cxclcdt3"));
    // Exactly two pickers opened, one for each Enter.
    QCOMPARE(op.modes.size(), 2);
}

// Ordering by bseqid makes "the nth document of this kind" the same on every run. nth defaults to
// the first.
int documentOf(const QString &ywlx, int nth = 0)
{
    return Sql::scalar("select bseqid from t_bill_header where ywlx=:y order by bseqid limit 1 offset :n",
                       {{"y", ywlx}, {"n", nth}})
        .toInt();
}

} // namespace

// Every test builds its own Shop, so no rows carry over from one test to the next.
class TestSettlementForm : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and drops any modal runner it installed.
    void cleanup() { FormRegistry::setModalRunner(nullptr); }
    void settlesTheClickedItem_data();
    void settlesTheClickedItem();
    void refusalsKeepTheForm_data();
    void refusalsKeepTheForm();
    void failureRollsBackAndKeepsTheBoxes();
    void itemSettledAtAnotherWorkstation();
    void emptyUnsettledFigureIsProposedRebuilt_data();
    void emptyUnsettledFigureIsProposedRebuilt();
    void emptyList();
    void pickerBoxesAndTheAmountBox();
    void hostileAmountsBookNothing();
    void buttonsOpenTheirForms();
};

// One row per kind of open item. proposal is what a click on the item puts into the amount box.
// item, bill, money and account are rowsText results for the columns named beside them. In rows 1,
// 3, 4, 5 and 6 the item has an empty item column because its row is removed. The account column
// shows the 工行 balance starting at 1000, as the amounts in each row confirm.
void TestSettlementForm::settlesTheClickedItem_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("ywlx");
    QTest::addColumn<int>("nth");        // which document of the kind
    QTest::addColumn<QString>("typed");  // "" : the proposal is settled
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QString>("item");   // yjs|wjs of the item after; "" : removed
    QTest::addColumn<QString>("bill");   // yjs|wjs of the header
    QTest::addColumn<QString>("money");  // szxm|sr|zc of the journal row
    QTest::addColumn<QString>("account");  // 工行 sr|zc|amount

    // The proposal 2206.01 is settled whole. The 工行 amount becomes 1000 - 2206.01 = -1206.01, so
    // this settlement is allowed to take the account below zero.
    QTest::newRow("receipt, the proposal just below its two-decimal text")
        << "Tt_yfjs_detail" << "购进入库" << 0 << "" << "2206.01" << "" << "8355.15|0" << "支付货款|null|2206.01"
        << "0|2206.01|-1206.01";
    // Typing 60 over the proposal 100 leaves the item with 60|40, and 工行 goes from 1000 to 940.
    QTest::newRow("receipt, partial") << "Tt_yfjs_detail" << "购进入库" << 1 << "60" << "100" << "60|40" << "60|40"
                                      << "支付货款|null|60" << "0|60|940";
    // A purchase return brings money in. Its 200 lands in sr both on the journal row and on the
    // account, which rises to 1200.
    QTest::newRow("purchase return") << "Tt_yfjs_detail" << "购进退货" << 0 << "" << "200" << "" << "-300|0"
                                     << "收退货款|200|null" << "200|0|1200";
    QTest::newRow("other stock-out") << "Tt_yfjs_detail" << "异动出库" << 0 << "" << "8" << "" << "-8|0"
                                     << "异动收入|8|null" << "8|0|1008";
    // The second price adjustment of the fixture. Its 5 is on the journal row as sr, while on the
    // account it shows as zc -5 with the amount at 1005.
    QTest::newRow("price adjustment down, with a discount")
        << "Tt_yfjs_detail" << "购进调价" << 1 << "" << "5" << "" << "-30|0" << "调价收入|5|null" << "0|-5|1005";
    QTest::newRow("delivery") << "Tt_ysjs_detail" << "销售出库" << 0 << "" << "400" << "" << "500|0"
                              << "收销售款|400|null" << "400|0|1400";
    // A partial sales return carries negative figures, -30|-50. Its 30 is paid out as zc, which
    // takes 工行 to 970.
    QTest::newRow("sales return, partial") << "Tt_ysjs_detail" << "销售退回" << 0 << "30" << "80" << "-30|-50"
                                           << "-30|-50" << "退销售款|null|30" << "0|30|970";
}

// The full operator path: empty form, pickers, click on the item, optional typed amount, remark
// "pay", F8. It then checks the item, the header, the journal, the settlement row, the account,
// the list and the boxes.
void TestSettlementForm::settlesTheClickedItem()
{
    QFETCH(QString, form);
    QFETCH(QString, ywlx);
    QFETCH(int, nth);
    QFETCH(QString, typed);
    QFETCH(QString, proposal);
    QFETCH(QString, item);
    QFETCH(QString, bill);
    QFETCH(QString, money);
    QFETCH(QString, account);
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    Pickers op;
    std::unique_ptr<SettlementForm> f(createForm(form));
    activateWindow(f.get());
    // The fixture leaves 7 open items on the payable form and 2 on the receivable form.
    const bool payable = form == "Tt_yfjs_detail";
    QCOMPARE(f->grid()->viewRowCount(), payable ? 7 : 2);
    // The settlement date box starts at today's date.
    QCOMPARE(f->cxdtdt1->date(), QDate::currentDate());
    fillThroughPickers(f.get(), op);
    QCOMPARE(op.modes, (QList<int>{payable ? 6 : 7, payable ? 11 : 12}));

    const int bseqid = documentOf(ywlx, nth);
    clickItem(f.get(), bseqid);
    QCOMPARE(f->cxclcdt3->text(), proposal);
    // Focus, select-all and then typing makes the typed amount replace the proposal instead of
    // being added to it.
    if (!typed.isEmpty()) {
        f->cxclcdt3->setFocus();
        f->cxclcdt3->selectAll();
        QTest::keyClicks(f->cxclcdt3, typed);
    }
    // The remark typed here, "pay", is checked further down as the bz of the new t_js_detail row.
    f->cxtxtdt1->setFocus();
    QTest::keyClicks(f->cxtxtdt1, "pay");
    // Taken before F8, so the list can be checked afterwards to have lost exactly the removed
    // item.
    const int countBefore = f->grid()->viewRowCount();
    // F8 from any control of the form.
    QTest::keyClick(f->cxtxtdt1, Qt::Key_F8);
    // No message of any kind may appear. If one does, its text is joined into the failure output.
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join(";")));

    const QString table = payable ? "t_yfjs_detail" : "t_ysjs_detail";
    // An empty expected item goes with the data rows where the item's row is removed by the
    // settlement.
    QCOMPARE(rowsText(QString("select yjs, wjs from %1 where bseqid=%2").arg(table).arg(bseqid)), item);
    QCOMPARE(rowsText(QString("select yjs, wjs from t_bill_header where bseqid=%1").arg(bseqid)), bill);
    // The journal and settlement rows are the newest ones, found by descending ID.
    QCOMPARE(rowsText("select szxm, sr, zc from t_sz_detail order by ID desc limit 1"), money);
    QCOMPARE(rowsText("select bz, jbrid, userid, bseqid from t_js_detail order by ID desc limit 1"),
             QString("pay|2|2|%1").arg(bseqid));
    QCOMPARE(rowsText("select sr, zc, amount from t_yh_detail where yhname='工行'"), account);
    // The list shows the item as it now stands; the boxes keep their values.
    QCOMPARE(f->grid()->viewRowCount(), countBefore - (item.isEmpty() ? 1 : 0));
    // When the item stays open, the list's current row is still that document.
    if (!item.isEmpty())
        QCOMPARE(f->grid()->dataset()->asInteger("bseqid"), qint64(bseqid));
    QCOMPARE(f->cxtxtdt5->text(), QString("工行"));
    QCOMPARE(f->cxtxtdt3->text(), QString("张三"));
    // The amount box keeps what was settled: the typed amount, or else the proposal.
    QCOMPARE(f->cxclcdt3->text(), typed.isEmpty() ? proposal : typed);
    // Balances agree with the items: settled plus unsettled is the total.
    QCOMPARE(rowsText("select count(*) from t_company_info where abs(coalesce(yfyjs,0) + coalesce(yfwjs,0) - "
                      "coalesce(amountyf,0)) > 1e-6 or abs(coalesce(ysyjs,0) + coalesce(yswjs,0) - coalesce(amountys,0)) > 1e-6"),
             QString("0"));
}

// Each row must be refused with exactly one message and focus left on the named box.
void TestSettlementForm::refusalsKeepTheForm_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An empty account box: refresh the form with the pickers, then clear cxtxtdt5.
    QTest::newRow("no account") << "" << "10" << "请选择有效【应付账户】" << "cxtxtdt5";
    // The picked 工行 is deleted from t_yh_detail after it was picked, so the box names an account
    // that no longer exists.
    QTest::newRow("an account that has gone") << "gone" << "10" << "请选择有效【应付账户】" << "cxtxtdt5";
    // Zero is refused with the same message as an amount that is missing.
    QTest::newRow("amount 0") << "工行" << "0" << "请输入有效结算金额,(提示:请输入正数)" << "cxclcdt3";
    // The second 购进入库 item has 100 open, so 100.01 is above it by 0.01.
    QTest::newRow("above the open amount") << "工行" << "100.01" << "结算金额超出票据未结算金额，请重新输入结算金额"
                                          << "cxclcdt3";
}

void TestSettlementForm::refusalsKeepTheForm()
{
    QFETCH(QString, account);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    Pickers op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_yfjs_detail"));
    activateWindow(f.get());
    fillThroughPickers(f.get(), op);
    if (account != "工行") {
        // The picked account is renamed or removed meanwhile.
        Sql::exec(account.isEmpty() ? "update t_yh_detail set yhname='工行' where 0" : "delete from t_yh_detail where yhname='工行'");
        // With the box cleared, no account is named at all.
        if (account.isEmpty())
            f->cxtxtdt5->clear();
    }
    // The second 购进入库 document, whose open amount of 100 is what the "above the open amount" row
    // exceeds.
    clickItem(f.get(), documentOf("购进入库", 1));
    f->cxclcdt3->setFocus();
    f->cxclcdt3->selectAll();
    QTest::keyClicks(f->cxclcdt3, amount);
    // A snapshot of the settlement tables. Comparing it again after the press shows that nothing
    // was written.
    const QString before = settlementBooks();
    // The button press is used here, where the other tests use F8.
    f->btn8->click();
    QCOMPARE(script.texts(), QStringList{message});
    QCOMPARE(focusName(f.get()), focus);
    QCOMPARE(settlementBooks(), before);
    // A refused amount stays in the box as typed, for correcting.
    QCOMPARE(f->cxclcdt3->text(), amount);
}

// A trigger makes the journal insert abort partway through a settlement. The test checks that
// every table is back as before, that one failure message is shown and that the form is unchanged.
void TestSettlementForm::failureRollsBackAndKeepsTheBoxes()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    Pickers op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_ysjs_detail"));
    activateWindow(f.get());
    fillThroughPickers(f.get(), op);
    clickItem(f.get(), documentOf("销售出库"));
    // The trigger is created after the click, so the proposal of 400 is already in the box when F8
    // runs.
    Sql::exec("create trigger no_journal before insert on t_sz_detail begin select raise(abort, 'disk full'); end");
    const QString before = settlementBooks();
    QTest::keyClick(f->cxclcdt3, Qt::Key_F8);
    QCOMPARE(script.shown.size(), 1);
    // Only the start of the message is fixed. The text after it is not compared.
    QVERIFY(script.texts().first().startsWith("结算失败，数据未作任何修改"));
    QCOMPARE(settlementBooks(), before);
    // The boxes and the list keep their state after the failure: 400, 工行 and the 2 receivable
    // items.
    QCOMPARE(f->cxclcdt3->text(), QString("400"));
    QCOMPARE(f->cxtxtdt5->text(), QString("工行"));
    QCOMPARE(f->grid()->viewRowCount(), 2);
}

// The list still shows an item that another workstation has settled off
// meanwhile: F8 books nothing, says so and shows the list as it stands.
void TestSettlementForm::itemSettledAtAnotherWorkstation()
{
    // The item is settled in full through SettleOpenItem directly, with the 100 the list still
    // shows open. F8 must then find the item already settled.
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    Pickers op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_yfjs_detail"));
    activateWindow(f.get());
    fillThroughPickers(f.get(), op);
    const int bseqid = documentOf("购进入库", 1);
    clickItem(f.get(), bseqid);
    SettlementInput elsewhere;
    elsewhere.side = OpenItemSide::Payable;
    // ID is read from the grid's current row, which clickItem has just made this item.
    elsewhere.itemId = f->grid()->dataset()->asInteger("ID");
    elsewhere.account = "工行";
    elsewhere.handler = "张三";
    elsewhere.amount = "100";
    QVERIFY(SettleOpenItem(elsewhere).settled());
    const QString before = settlementBooks();
    QTest::keyClick(f->cxclcdt3, Qt::Key_F8);
    QCOMPARE(script.texts(), QStringList{"该票据已结算完毕，请重新查询"});
    QCOMPARE(settlementBooks(), before);
    // After the refusal the list is queried again: 7 payable items minus the one settled
    // elsewhere.
    QCOMPARE(f->grid()->viewRowCount(), 6);
    QCOMPARE(rowOf(f->grid()->dataset(), "bseqid", bseqid), -1);
}

// The partial receipt (100, nothing paid) whose unsettled figure an older
// file left empty: the click proposes what the settlement rebuilds, not 0,
// and F8 settles it off. Where nothing gives the figure, the click says so,
// naming the document, and proposes nothing.
void TestSettlementForm::emptyUnsettledFigureIsProposedRebuilt_data()
{
    // planted is one or more SQL statements separated by ';', each run with :b bound to the
    // document. proposal is the amount expected in the box after the click.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("proposal");  // empty: nothing to propose, the message is shown
    // Only the item's wjs is emptied. The click must still propose 100, the open amount of this
    // document.
    QTest::newRow("unsettled empty") << "update t_yfjs_detail set wjs = null where bseqid = :b" << "100";
    // The two string literals join into "...:b;update ...:b", which splits into exactly two
    // statements with no empty piece. Both the item and the header lose both figures.
    QTest::newRow("both empty, the header's too")
        << "update t_yfjs_detail set yjs = null, wjs = null where bseqid = :b;"
           "update t_bill_header set yjs = null, wjs = null where bseqid = :b"
        << "";
}

void TestSettlementForm::emptyUnsettledFigureIsProposedRebuilt()
{
    QFETCH(QString, planted);
    QFETCH(QString, proposal);
    Shop shop;
    QVERIFY(shop.ok);
    const int bseqid = documentOf("购进入库", 1);
    // Planted before the form is created, so the form's first query already sees the empty
    // figures.
    for (const QString &statement : planted.split(';'))
        Sql::exec(statement, {{"b", bseqid}});
    Pickers op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_yfjs_detail"));
    activateWindow(f.get());
    fillThroughPickers(f.get(), op);
    Dialogs::Script script;
    clickItem(f.get(), bseqid);
    // The proposal is compared before any F8. The message case ends here, since there is nothing
    // to settle.
    QCOMPARE(f->cxclcdt3->text(), proposal);
    if (proposal.isEmpty()) {
        QCOMPARE(script.texts(),
                 QStringList{QString("购进入库【%1】的已结算金额和未结算金额都为空，单据表头也没有，不能算出").arg(bseqid)});
        return;
    }
    QVERIFY(script.shown.isEmpty());
    QTest::keyClick(f->cxclcdt3, Qt::Key_F8);
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join(";")));
    // Settling the rebuilt 100 removes the item's row and leaves the header at 100|0.
    QCOMPARE(rowsText("select count(*) from t_yfjs_detail where bseqid=:b", {{"b", bseqid}}), QString("0"));
    QCOMPARE(rowsText("select yjs, wjs from t_bill_header where bseqid=:b", {{"b", bseqid}}), QString("100|0"));
}

// The fixture is loaded but not posted, so no open items exist. This test starts and clears the
// session itself, without a Shop.
void TestSettlementForm::emptyList()
{
    TestDatabase tdb;
    loadPostingFixture();
    Session::start(2, "张三", tdb.path(), QString());
    Dialogs::Script script;
    // A ModalOperator with no steps. The empty op.opened further down shows that no form was
    // opened.
    ModalOperator op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_yfjs_detail"));
    activateWindow(f.get());
    // The boxes are filled directly, so that F8 has an account, a handler and an amount but no
    // item.
    f->cxtxtdt5->setText("工行");
    f->cxtxtdt3->setText("张三");
    f->cxclcdt3->setText("5");
    const QString before = settlementBooks();
    // F8 with an empty list shows nothing and writes nothing.
    QTest::keyClick(f->cxclcdt3, Qt::Key_F8);
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(settlementBooks(), before);
    f->btn4->click();
    QCOMPARE(script.texts(), QStringList{"请单击选择一张需要查询明细的单据"});
    QVERIFY(op.opened.isEmpty());
    // The list footer counts zero records.
    QCOMPARE(f->grid()->footerText("companyinfo"), QString("记录:0"));
    Session::clear();
}

// The picker boxes cannot be typed into, only shortened, and no picker opens from typing. The
// amount box turns empty into 0, refuses a negative amount and passes Enter on. A keyboard move in
// the list keeps the proposal.
void TestSettlementForm::pickerBoxesAndTheAmountBox()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    ModalOperator op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_yfjs_detail"));
    activateWindow(f.get());
    // Typing does not fill the picker boxes; Backspace shortens them.
    for (QLineEdit *box : {f->cxtxtdt5, f->cxtxtdt3}) {
        box->setFocus();
        // Both ASCII keys and typeText input must leave the box empty.
        QTest::keyClicks(box, "ab");
        typeText(box, "工行");
        QCOMPARE(box->text(), QString());
        // setText bypasses the key handling, so the Backspace check has text to work on: "工行"
        // becomes "工".
        box->setText("工行");
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QString("工"));
    }
    QVERIFY(op.opened.isEmpty());
    // Leaving the amount: empty becomes 0, a negative amount is refused.
    f->cxclcdt3->setFocus();
    f->cxclcdt3->clear();
    // Focus leaves the emptied amount box, and the box now reads "0".
    f->cxtxtdt4->setFocus();
    QCOMPARE(f->cxclcdt3->text(), QString("0"));
    f->cxclcdt3->setFocus();
    f->cxclcdt3->selectAll();
    QTest::keyClicks(f->cxclcdt3, "-3");
    f->cxtxtdt4->setFocus();
    // Lets any queued handling of the focus change run before the message and focus are checked.
    QCoreApplication::processEvents();
    QCOMPARE(script.texts(), QStringList{"结算金额输入正数即可"});
    // The refused negative amount pulls focus back into the amount box.
    QCOMPARE(focusName(f.get()), QString("cxclcdt3"));
    // Enter in the amount moves on to 结算票号.
    QTest::keyClick(f->cxclcdt3, Qt::Key_Return);
    QCOMPARE(focusName(f.get()), QString("cxtxtdt4"));
    // Keyboard moves in the list do not change the proposal.
    clickItem(f.get(), documentOf("购进入库", 1));
    // A click proposes the item's 100. Moving down with the keyboard afterwards leaves 100 in the
    // box.
    QCOMPARE(f->cxclcdt3->text(), QString("100"));
    QTest::keyClick(f->grid()->view(), Qt::Key_Down);
    QCOMPARE(f->cxclcdt3->text(), QString("100"));
}

// Whatever reaches the amount box that is not a plain amount of at most two
// places below the money limit (typed whole, as a scanner or an input method
// delivers it) is refused at F8 and books nothing.
void TestSettlementForm::hostileAmountsBookNothing()
{
    // Each text must add exactly one message and write nothing. A final full-width "60" is then
    // settled.
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    Pickers op;
    std::unique_ptr<SettlementForm> f(createForm("Tt_yfjs_detail"));
    activateWindow(f.get());
    fillThroughPickers(f.get(), op);
    clickItem(f.get(), documentOf("购进入库", 1));
    const QString before = settlementBooks();
    // The three extra texts are 17 digits, an exponent form and a third decimal place.
    const QStringList texts = hostileNumberTexts() + QStringList{"12345678901234567", "1e17", "100.005"};
    for (const QString &text : texts) {
        f->cxclcdt3->setFocus();
        f->cxclcdt3->clear();
        typeText(f->cxclcdt3, text);
        QTest::keyClick(f->cxclcdt3, Qt::Key_F8);
        // The message count must equal 1 + the text's position, for example 3 after the third
        // text. indexOf finds the first equal text, so the list must hold no duplicates.
        QVERIFY2(script.shown.size() == 1 + texts.indexOf(text), qPrintable(text));
        // Turned away by the box, the amount is missing; taken into it, what
        // is wrong with the number is said.
        const QString said = script.texts().last();
        // An empty box means the box itself turned the text away, so the message is the one for a
        // missing amount.
        if (f->cxclcdt3->text().isEmpty())
            QCOMPARE(said, QString("请输入有效结算金额,(提示:请输入正数)"));
        else if (text == "100.005")
            QCOMPARE(said, QString("结算金额最多2位小数"));
        else
            QVERIFY2(said == "结算金额必须小于100000000" || said == "结算金额必须是数字", qPrintable(text + ": " + said));
        QCOMPARE(settlementBooks(), before);
    }
    // Full-width digits are digits.
    f->cxclcdt3->clear();
    typeText(f->cxclcdt3, fullWidthDigits("60"));
    QTest::keyClick(f->cxclcdt3, Qt::Key_F8);
    // The full-width digits add no message, so the count stays at texts.size(), and the journal
    // row records 60.
    QCOMPARE(script.shown.size(), texts.size());
    QCOMPARE(rowsText("select zc from t_sz_detail order by ID desc limit 1"), QString("60"));
}

// As user 2 without the rights, both buttons are refused, each naming its right, and nothing
// opens. After the two t_user_qx rows are added, each button opens its form.
void TestSettlementForm::buttonsOpenTheirForms()
{
    Shop shop;
    QVERIFY(shop.ok);
    Dialogs::Script script;
    ModalOperator op;
    // Both values stay 0 until the matching step runs, so the 9 and the 3 checked at the end show
    // that each form opened with that mode.
    int storeMode = 0, historyMode = 0;
    op.steps["Tt_store_info"] = [&](QDialog *) { storeMode = storeinfomode; };
    op.steps["Tt_ys_detail"] = [&](QDialog *) { historyMode = ysdetailmode; };
    std::unique_ptr<SettlementForm> f(createForm("Tt_ysjs_detail"));
    activateWindow(f.get());
    // Without the rights nothing opens.
    f->btn4->click();
    f->btn5->click();
    QCOMPARE(script.texts(), (QStringList{"您没有[单据目录]权限，请联系系统管理赋予权限",
                                        "您没有[应收明细]权限，请联系系统管理赋予权限"}));
    QVERIFY(op.opened.isEmpty());
    // The rights are inserted while the form is open, and the next presses see them.
    for (const char *right : {"单据目录", "应收明细"})
        Sql::exec("insert into t_user_qx (userid, qxmc) values (2, :q)", {{"q", QString(right)}});
    f->btn4->click();
    f->btn5->click();
    QCOMPARE(storeMode, 9);
    QCOMPARE(op.opened.size(), 2);
    QCOMPARE(historyMode, 3);
}

QTEST_MAIN(TestSettlementForm)
#include "tst_settlementform.moc"
