/*
 * Tests the account list dialog Tt_yh_detail in two roles: as the picker that each document or
 * money form opens, and as the place where accounts are added, edited, deleted and their journal
 * opened. Each test builds a Shop, which is a test database with the finance fixture and a session
 * as 张三 (userid 2). Each test sets the global yhdetailmode before the list is built or opened,
 * because the list reads its mode from there. Modal dialogs opened through the form registry are
 * driven by ModalOperator step lambdas keyed by form name, and Dialogs::Script records every
 * message box so tests can check its text or feed answers.
 */
#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "formdriving.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_bill_zk.h"
#include "documents/f_buy_rk.h"
#include "documents/f_buy_th.h"
#include "documents/f_sale_ck.h"
#include "documents/f_sale_th.h"
#include "finance/f_dwjc.h"
#include "finance/f_dwjr.h"
#include "finance/f_qtsr.h"
#include "finance/f_qtzc.h"
#include "finance/f_sz_detail.h"
#include "finance/f_yh_cq.h"
#include "finance/f_yh_detail.h"
#include "finance/f_yh_wh.h"
#include "financefixture.h"
#include "modaloperator.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "stock/f_yd_ck.h"
#include "stock/f_yd_rk.h"
#include "testdatabase.h"

#include <functional>
#include <memory>

// The account list as picker of every caller and as the place where accounts
// are kept, with its dialog.

namespace {

// Scans the records in order and returns the index of the first whose field equals value by
// QVariant comparison, or -1 if none match; tests pass the result straight to moveTo.
int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)) == value)
            return r;
    return -1;
}


// A caller whose form is not built here, carrying the real form's name.
QDialog *standIn(const QString &name)
{
    // Holds only what the list looks up on its caller by object name: the boxes cxtxtdt3 and
    // cxtxtdt5 and a button btn13 that is connected to nothing. The dialog has no parent, so the
    // caller owns it; its widgets are deleted with it.
    auto *d = new QDialog;
    d->setObjectName(name);
    auto *layout = new QVBoxLayout(d);
    for (const char *box : {"cxtxtdt3", "cxtxtdt5"}) {
        auto *e = new QLineEdit(d);
        e->setObjectName(box);
        layout->addWidget(e);
    }
    auto *open = new QPushButton("...", d);
    open->setObjectName("btn13");
    layout->addWidget(open);
    return d;
}

QDialog *createOpener(const QString &name)
{
    if (name == "Tt_buy_rk") return new Tt_buy_rk;
    if (name == "Tt_buy_th") return new Tt_buy_th;
    if (name == "Tt_sale_ck") return new Tt_sale_ck;
    if (name == "Tt_sale_th") return new Tt_sale_th;
    if (name == "Tt_yd_rk") return new Tt_yd_rk;
    if (name == "Tt_yd_ck") return new Tt_yd_ck;
    if (name == "Tt_bill_zk") return new Tt_bill_zk;
    if (name == "Tt_dwjr") return new Tt_dwjr;
    if (name == "Tt_dwjc") return new Tt_dwjc;
    if (name == "Tt_qtsr") return new Tt_qtsr;
    if (name == "Tt_qtzc") return new Tt_qtzc;
    if (name == "Tt_yh_cq") return new Tt_yh_cq;
    return standIn(name);
}

// tdb is declared first, so the database exists before the constructor body loads the fixture and
// starts the session. The destructor body clears the session before tdb is destroyed.
struct Shop
{
    TestDatabase tdb;
    Shop()
    {
        loadFinanceFixture();
        Session::start(2, "张三", tdb.path(), QString());
    }
    ~Shop() { Session::clear(); }
};

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT
private slots:
    // Drops the modal runner a test's ModalOperator may have left in the registry, so the next
    // test opens dialogs normally.
    void cleanup() { FormRegistry::setModalRunner(nullptr); }
    void pickerOfEveryCaller_data();
    void pickerOfEveryCaller();
    void pickerOnAnEmptyList();
    void maintenanceNeedsTheRight();
    void addAccounts();
    void editAccount_data();
    void editAccount();
    void deleteAccount();
    void journalOfAnAccount();
};

// Each caller's account button opens the list in its mode; the pick writes
// the account name into the caller's box and moves the focus where the mode
// says (or leaves it).
void TestAccounts::pickerOfEveryCaller_data()
{
    // One row per caller and mode: the button that opens the list, the mode the list must see, the
    // box that receives 工行, the widget that must hold focus afterwards, and how the pick is made.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("focus");  // "" : unchanged
    QTest::addColumn<QString>("how");    // button, enter or double

    QTest::newRow("purchase receipt") << "Tt_buy_rk" << "btn13" << 2 << "cxtxtdt5" << "" << "button";
    QTest::newRow("purchase return") << "Tt_buy_th" << "btn13" << 3 << "cxtxtdt5" << "" << "enter";
    QTest::newRow("delivery") << "Tt_sale_ck" << "btn13" << 4 << "cxtxtdt5" << "" << "double";
    QTest::newRow("sales return") << "Tt_sale_th" << "btn13" << 5 << "cxtxtdt5" << "" << "button";
    QTest::newRow("payables settlement") << "Tt_yfjs_detail" << "" << 6 << "cxtxtdt5" << "cxtxtdt3" << "button";
    QTest::newRow("receivables settlement") << "Tt_ysjs_detail" << "" << 7 << "cxtxtdt5" << "cxtxtdt3" << "enter";
    QTest::newRow("other stock-in") << "Tt_yd_rk" << "btn13" << 8 << "cxtxtdt5" << "cxtxtdt4" << "double";
    QTest::newRow("other stock-out") << "Tt_yd_ck" << "btn13" << 9 << "cxtxtdt5" << "cxtxtdt4" << "button";
    QTest::newRow("对外借入单") << "Tt_dwjr" << "btn13" << 10 << "cxtxtdt5" << "cxclcdt3" << "enter";
    QTest::newRow("对外借出单") << "Tt_dwjc" << "btn13" << 11 << "cxtxtdt5" << "cxclcdt3" << "double";
    QTest::newRow("其它收入单") << "Tt_qtsr" << "btn13" << 12 << "cxtxtdt5" << "cxclcdt3" << "button";
    QTest::newRow("其它支出单") << "Tt_qtzc" << "btn13" << 13 << "cxtxtdt5" << "cxclcdt3" << "enter";
    QTest::newRow("账户存取, first account") << "Tt_yh_cq" << "btn13" << 14 << "cxtxtdt1" << "cxtxtdt5" << "double";
    QTest::newRow("price adjustment") << "Tt_bill_zk" << "btn13" << 15 << "cxtxtdt5" << "cxtxtdt5" << "button";
    QTest::newRow("账户存取, second account") << "Tt_yh_cq" << "btn14" << 16 << "cxtxtdt5" << "cxtxtdt3" << "enter";
}

void TestAccounts::pickerOfEveryCaller()
{
    QFETCH(QString, opener);
    QFETCH(QString, button);
    QFETCH(int, mode);
    QFETCH(QString, box);
    QFETCH(QString, focus);
    QFETCH(QString, how);
    Shop shop;
    Dialogs::Script script;
    ModalOperator op;
    int opened = 0;
    bool pickShown = false, keepShown = true;
    // Runs while the list is modal. It records the mode and which buttons show, selects 工行, picks
    // it the way the row says, and checks that the pick closed the list.
    op.steps["Tt_yh_detail"] = [&](QDialog *d) {
        auto *list = static_cast<Tt_yh_detail *>(d);
        opened = yhdetailmode;
        pickShown = list->btn21->isVisible();
        keepShown = list->btn7->isVisible() || list->btn5->isVisible() || list->btn6->isVisible();
        QCOMPARE(list->focusWidget(), list->grid()->view());
        // The list shows the shared dataset t_dm->yhdetail, so moving that dataset's cursor is
        // what selects the row the pick takes.
        t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "工行"));
        if (how == "button")
            list->btn21->click();
        else if (how == "enter")
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        else
            doubleClickCurrentRow(list->grid());
        QVERIFY(!list->isVisible());
    };

    std::unique_ptr<QDialog> caller(createOpener(opener));
    activateWindow(caller.get());
    auto *target = caller->findChild<QLineEdit *>(box);
    QVERIFY(target);
    target->clear();
    // The caller's own date box or first box keeps the focus when the mode moves none.
    QWidget *before = caller->focusWidget();
    if (button.isEmpty()) {
        yhdetailmode = mode;
        FormRegistry::openModal("Tt_yh_detail", caller.get());
    } else {
        auto *b = caller->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    }
    // Exactly one modal dialog opened, and it was the list, whichever path opened it.
    QCOMPARE(op.opened, QStringList{"Tt_yh_detail"});
    QCOMPARE(opened, mode);
    QVERIFY(pickShown);
    QVERIFY(!keepShown);  // 张三 has no right "账户管理"
    QCOMPARE(target->text(), QStringLiteral("工行"));
    if (focus.isEmpty())
        QCOMPARE(caller->focusWidget(), before);
    else
        QCOMPARE(focusName(caller.get()), focus);
    // A successful pick shows no message box.
    QVERIFY(script.shown.isEmpty());
}

// With no account to list, neither 账户选择 nor Enter picks: the list stays open.
void TestAccounts::pickerOnAnEmptyList()
{
    Shop shop;
    // Deleting every account before the list is built makes its dataset open empty.
    Sql::exec("delete from t_yh_detail").finish();
    std::unique_ptr<QDialog> caller(standIn("Tt_yfjs_detail"));
    activateWindow(caller.get());
    yhdetailmode = 6;
    // Built directly and non-modally, parented to the caller, so both pick attempts can run and
    // the test can check afterwards that the list is still shown.
    Tt_yh_detail list(caller.get());
    activateWindow(&list);
    list.btn21->click();
    QTest::keyClick(list.grid()->view(), Qt::Key_Return);
    QVERIFY(list.isVisible());
    QVERIFY(caller->findChild<QLineEdit *>("cxtxtdt5")->text().isEmpty());
}

// 新增, 修改 and 删除 show only for the right "账户管理"; 账户选择 always.
void TestAccounts::maintenanceNeedsTheRight()
{
    Shop shop;
    // A new list is built on each pass, so the second pass sees the right granted in between. The
    // footers hold the sum of balances, 500 + 1150 = 1650.00, and the account count, 2.
    for (bool granted : {false, true}) {
        if (granted)
            grant(2, "账户管理");
        yhdetailmode = 1;
        Tt_yh_detail list;
        activateWindow(&list);
        QCOMPARE(list.btn7->isVisible(), granted);
        QCOMPARE(list.btn5->isVisible(), granted);
        QCOMPARE(list.btn6->isVisible(), granted);
        QVERIFY(list.btn21->isVisible());
        QCOMPARE(list.dataset()->recordCount(), 2);
        QCOMPARE(list.grid()->footerText("amount"), QStringLiteral("1650.00"));
        QCOMPARE(list.grid()->footerText("yhname"), QStringLiteral("2"));
    }
}

// 新增: a name is required; each saved account is listed at once and the
// dialog stays open, cleared, for the next one.
void TestAccounts::addAccounts()
{
    Shop shop;
    grant(2, "账户管理");
    Dialogs::Script script;
    ModalOperator op;
    op.steps["Tt_yh_wh"] = [&](QDialog *d) {
        auto *w = static_cast<Tt_yh_wh *>(d);
        QCOMPARE(yhwhmode, 1);
        QCOMPARE(focusName(w), QStringLiteral("cxtxtdt3"));
        // A new account's opening amount starts as 0.
        QCOMPARE(w->cxclcdt3->text(), QStringLiteral("0"));
        w->btn1->click();
        // Saving with an empty name shows one message and saves nothing.
        QCOMPARE(script.texts(), QStringList{"请输入账户名称"});

        // The name is typed with spaces on both sides; the row checked below holds 农行, so the name
        // is trimmed before saving.
        typeText(w->cxtxtdt3, " 农行 ");
        w->cxclcdt3->clear();
        QTest::keyClicks(w->cxclcdt3, "250.75");
        w->mmo1->setPlainText("一般户");
        // Enter in the name box moves focus on to the save button, and Enter there saves.
        QTest::keyClick(w->cxtxtdt3, Qt::Key_Return);
        QCOMPARE(focusName(w), QStringLiteral("btn1"));
        QTest::keyClick(w->btn1, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(w->cxtxtdt3->text().isEmpty());
        QCOMPARE(w->cxclcdt3->text(), QStringLiteral("0"));
        QCOMPARE(focusName(w), QStringLiteral("cxtxtdt3"));
        // Index 2 is the third record, after the fixture's 现金 and 工行, so the list was refreshed
        // while the dialog was still open.
        QCOMPARE(rowOf(t_dm->yhdetail, "yhname", "农行"), 2);  // the list shows it already

        // An empty amount counts as 0.
        typeText(w->cxtxtdt3, "支付宝");
        w->cxclcdt3->clear();
        w->btn1->click();
    };
    yhdetailmode = 1;
    Tt_yh_detail list;
    activateWindow(&list);
    list.btn7->click();
    QCOMPARE(op.opened, QStringList{"Tt_yh_wh"});
    // ID>2 selects only the added rows. Income and expense stay null, and each balance equals its
    // opening amount.
    QCOMPARE(rowsText("select yhname, qcje, sr, zc, amount, bz from t_yh_detail where ID>2 order by ID"),
             QStringLiteral("农行|250.75|null|null|250.75|一般户;支付宝|0|null|null|0|一般户"));
    QCOMPARE(list.dataset()->recordCount(), 4);
}

// 修改 of the focused account: an opening amount left as it is stays exact,
// however the box shows it; a new one moves the balance by the difference.
void TestAccounts::editAccount_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("shown");    // the opening amount as the box shows it
    QTest::addColumn<QString>("retyped");  // "" : untouched
    QTest::addColumn<QString>("expect");   // yhname, qcje, sr, zc, amount, bz

    QTest::newRow("renamed, amount untouched") << "" << "1000.00" << "" << "建行|1000|200|50|1150|新摘要";
    QTest::newRow("a fractional opening amount untouched")
        << "update t_yh_detail set qcje=99.6, amount=249.6 where yhname='工行'" << "99.60" << ""
        << "建行|99.6|200|50|249.6|新摘要";
    // The amount is shown with its cents: typed back as shown, or without
    // its trailing zero, it moves nothing.
    const QString cents = "update t_yh_detail set qcje=1234.56, amount=1384.56 where yhname='工行'";
    QTest::newRow("opening with cents untouched") << cents << "1234.56" << "" << "建行|1234.56|200|50|1384.56|新摘要";
    QTest::newRow("opening with cents typed back") << cents << "1234.56" << "1234.56"
                                                  << "建行|1234.56|200|50|1384.56|新摘要";
    QTest::newRow("99.60 typed back as 99.6")
        << "update t_yh_detail set qcje=99.6, amount=249.6 where yhname='工行'" << "99.60" << "99.6"
        << "建行|99.6|200|50|249.6|新摘要";
    // An older amount with more places than cents is shown with them: left
    // as shown it stays, and the cents it shows can be typed as a change.
    const QString older = "update t_yh_detail set qcje=1234.555, amount=1384.555 where yhname='工行'";
    QTest::newRow("older opening untouched") << older << "1234.555" << "" << "建行|1234.555|200|50|1384.555|新摘要";
    // Worked example: 1234.56 − 1234.555 = 0.005, so the balance goes from 1384.555 to 1384.56.
    QTest::newRow("older opening set to the cents shown before")
        << older << "1234.555" << "1234.56" << "建行|1234.56|200|50|1384.56|新摘要";
    // The balance moves by the difference, not to the new opening: 1150 + (1050 − 1000) = 1200.
    QTest::newRow("opening 1000 raised to 1050") << "" << "1000.00" << "1050" << "建行|1050|200|50|1200|新摘要";
    // The space is trimmed away by the test, so the box is left empty: opening 0, balance 1150 −
    // 1000 = 150.
    QTest::newRow("opening lowered to 0 by an empty box") << "" << "1000.00" << " " << "建行|0|200|50|150|新摘要";
}

void TestAccounts::editAccount()
{
    QFETCH(QString, setup);
    QFETCH(QString, shown);
    QFETCH(QString, retyped);
    QFETCH(QString, expect);
    Shop shop;
    grant(2, "账户管理");
    // Applied after the fixture and before the list opens, so the dialog shows the changed opening
    // amount.
    if (!setup.isEmpty())
        Sql::exec(setup).finish();
    Dialogs::Script script;
    ModalOperator op;
    op.steps["Tt_yh_wh"] = [&](QDialog *d) {
        auto *w = static_cast<Tt_yh_wh *>(d);
        QCOMPARE(yhwhmode, 2);
        QCOMPARE(w->cxtxtdt3->text(), QStringLiteral("工行"));
        QCOMPARE(w->cxclcdt3->text(), shown);
        QCOMPARE(w->mmo1->toPlainText(), QStringLiteral("基本户"));
        w->cxtxtdt3->selectAll();
        typeText(w->cxtxtdt3, "建行");
        w->mmo1->setPlainText("新摘要");
        if (!retyped.isEmpty()) {
            // Select all and Delete empty the box before the trimmed value is typed; a blank value
            // leaves it empty.
            w->cxclcdt3->selectAll();
            QTest::keyClick(w->cxclcdt3, Qt::Key_Delete);
            QTest::keyClicks(w->cxclcdt3, retyped.trimmed());
        }
        w->btn1->click();
        // Saving an edit leaves the dialog open, which is why the second click can save it again.
        QVERIFY(w->isVisible());
        // Saved again untouched: nothing moves further.
        w->btn1->click();
    };
    yhdetailmode = 1;
    Tt_yh_detail list;
    activateWindow(&list);
    // ID 2 is 工行 in the fixture, the row checked in the table below.
    t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "工行"));
    list.btn5->click();
    QCOMPARE(op.opened, QStringList{"Tt_yh_wh"});
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
    QCOMPARE(rowsText("select yhname, qcje, sr, zc, amount, bz from t_yh_detail where ID=2"), expect);
    // The list's own record also shows the new name, not just the table.
    QCOMPARE(t_dm->yhdetail->asString("yhname"), QStringLiteral("建行"));
}

// "现金" is never deleted; another account after a Yes only.
void TestAccounts::deleteAccount()
{
    Shop shop;
    grant(2, "账户管理");
    Dialogs::Script script;
    yhdetailmode = 1;
    Tt_yh_detail list;
    activateWindow(&list);

    t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "现金"));
    list.btn6->click();
    // 现金 is refused with a message and no confirmation question.
    QCOMPARE(script.texts(), QStringList{"\"现金\"账户不能删除"});

    t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "工行"));
    // The queued No makes the next confirmation fail, so the table must keep both accounts.
    script.answer(Dialogs::Answer::No);
    list.btn6->click();
    QCOMPARE(script.lastText(), QStringLiteral("确定删除账户\"工行\"信息吗?"));
    QCOMPARE(script.lastCaption(), QStringLiteral("小提示"));
    QCOMPARE(rowsText("select yhname from t_yh_detail order by ID"), QStringLiteral("现金;工行"));

    list.btn6->click();  // Yes
    QCOMPARE(rowsText("select yhname from t_yh_detail order by ID"), QStringLiteral("现金"));
    // The list is reloaded after the delete, leaving one record.
    QCOMPARE(list.dataset()->recordCount(), 1);
}

// In mode 1 a double click opens the journal of the focused account, behind
// the right "收支一览表"; Enter does nothing but keep the focus.
void TestAccounts::journalOfAnAccount()
{
    Shop shop;
    Dialogs::Script script;
    // Posts two movements that both touch 现金: a deposit with 工行 as account and 现金 as second
    // account, then an other expense from 现金. The journal of 现金 must list exactly these two.
    MoneyAction a;
    a.kind = MoneyActionKind::Deposit;
    a.accountPartner = true;
    a.account = "工行";
    a.secondAccount = "现金";
    a.amount = "100";
    QVERIFY(PostMoneyAction(a, {}).posted());
    a.kind = MoneyActionKind::OtherExpense;
    a.accountPartner = false;
    a.account = "现金";
    a.secondAccount.clear();
    QVERIFY(PostMoneyAction(a, {}).posted());

    ModalOperator op;
    QStringList listed;
    int mode = 0;
    // Runs while the journal is open. It records the mode and looks up each listed row's szxm by
    // ID, so the check does not depend on the journal dataset's own columns.
    op.steps["Tt_sz_detail"] = [&](QDialog *) {
        mode = szdetailmode;
        Dataset *rows = t_dm->szdetaildetail;
        for (int r = 0; r < rows->recordCount(); ++r)
            listed << rowsText(QString("select szxm from t_sz_detail where ID=%1")
                                   .arg(rows->valueAt(r, rows->fieldIndex("ID")).toInt()));
    };
    yhdetailmode = 1;
    Tt_yh_detail list;
    activateWindow(&list);
    t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "现金"));
    // In mode 1, Enter opens nothing and leaves focus on the grid.
    QTest::keyClick(list.grid()->view(), Qt::Key_Return);
    QVERIFY(op.opened.isEmpty());
    QCOMPARE(list.focusWidget(), list.grid()->view());

    doubleClickCurrentRow(list.grid());
    // Without the right, the double click shows the refusal message and opens no dialog.
    QCOMPARE(script.texts(), QStringList{"您没有[收支一览表]权限，请联系系统管理赋予权限"});
    QVERIFY(op.opened.isEmpty());

    grant(2, "收支一览表");
    // Reselects 现金 before the second double click, so the journal opens for that account.
    t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", "现金"));
    doubleClickCurrentRow(list.grid());
    QCOMPARE(op.opened, QStringList{"Tt_sz_detail"});
    QCOMPARE(mode, 2);
    // Sorted, so the check does not depend on the journal's row order.
    listed.sort();
    QCOMPARE(listed, QStringList({"其它支出", "账户取出"}));
}

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
