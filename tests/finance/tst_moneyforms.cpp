/*
 * Tests that drive the five money forms the way an operator does and then read the booked rows
 * back from the database. Each test builds a Shop first, which loads the fixture and starts the
 * session. It then creates a Dialogs::Script to record message boxes and a ModalOperator, or the
 * Pickers subclass, to answer the modal pickers by class name. Only after that is the form created
 * by name. Results are checked through rowsText, which renders rows as "|"-joined fields and
 * ";"-joined rows with "null" for NULL, and through the focus and the messages recorded.
 */
#include <QtTest>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include "formdriving.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "finance/f_dwjc.h"
#include "finance/f_dwjr.h"
#include "finance/f_qtsr.h"
#include "finance/f_qtzc.h"
#include "finance/f_sz_detail.h"
#include "finance/f_yh_cq.h"
#include "finance/f_yh_detail.h"
#include "financefixture.h"
#include "hostiletexts.h"
#include "masterdata/f_company_info.h"
#include "masterdata/f_user_info.h"
#include "modaloperator.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "testdatabase.h"

#include <functional>
#include <memory>

// The money forms driven as the operator drives them: from the empty form,
// through the real pickers that Enter opens, to the rows the save books.

namespace {

// Maps the form names used in the data tables to new instances, and the caller owns the result. An
// unknown name stops the whole run through qFatal, so the return after it is never reached.
MoneyForm *createForm(const QString &name)
{
    if (name == "Tt_yh_cq") return new Tt_yh_cq;
    if (name == "Tt_dwjr") return new Tt_dwjr;
    if (name == "Tt_dwjc") return new Tt_dwjc;
    if (name == "Tt_qtsr") return new Tt_qtsr;
    if (name == "Tt_qtzc") return new Tt_qtzc;
    qFatal("no form %s", qPrintable(name));
    return nullptr;
}

// Scans the dataset in order and returns the first row whose field equals the value, or -1 when no
// row matches.
int rowOf(const Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)) == value)
            return r;
    return -1;
}



// Enter in the focused control, as the operator presses it.
void enterFocused(QWidget *form)
{
    // Falls back to the form itself when no child holds the focus, so the key press always has a
    // receiver.
    enter(form->focusWidget() ? form->focusWidget() : form);
}

// The operator in the pickers: 李四 from the employees, 供应商甲 from the
// partners, 工行 as the first account and 现金 as the second; the modes the
// pickers were opened with are recorded.
struct Pickers : ModalOperator
{
    // One entry is appended for each opening of the account picker, in order. The two ints hold
    // the mode of the last opening and stay 0 if that picker never opened: 账户存取 opens no partner
    // picker and expects 0.
    QList<int> accountModes;
    int userMode = 0;
    int partnerMode = 0;

    Pickers()
    {
        // Steps are keyed by dialog class name. Each step first reads the global mode the form set
        // before opening, then moves the picker's dataset to the wanted row and confirms the
        // choice.
        steps["Tt_user_info"] = [this](QDialog *d) {
            userMode = userinfomode;
            auto *picker = static_cast<Tt_user_info *>(d);
            t_dm->qryuserinfo->moveTo(rowOf(t_dm->qryuserinfo, "name", "李四"));
            picker->btn21->click();
        };
        steps["Tt_company_info"] = [this](QDialog *d) {
            partnerMode = companyinfomode;
            auto *picker = static_cast<Tt_company_info *>(d);
            t_dm->qrycompanyinfo->moveTo(rowOf(t_dm->qrycompanyinfo, "companyinfo", "供应商甲"));
            picker->btn21->click();
        };
        steps["Tt_yh_detail"] = [this](QDialog *d) {
            accountModes << yhdetailmode;
            auto *picker = static_cast<Tt_yh_detail *>(d);
            // Mode 16 marks the picker for the second account. In the 账户存取 rows the modes run 14
            // then 16, so the first account gets 工行 and the second gets 现金.
            const bool second = yhdetailmode == 16;
            t_dm->yhdetail->moveTo(rowOf(t_dm->yhdetail, "yhname", second ? "现金" : "工行"));
            // The grid has the focus; Enter picks.
            QTest::keyClick(picker->grid()->view(), Qt::Key_Return);
        };
    }
};

// The database member is constructed before the body runs, so the fixture loads into it. The
// session then runs as operator 2, 张三, which is the userid the saved rows are checked for.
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

class TestMoneyForms : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so no modal runner set during one test is still installed for
    // the next.
    void cleanup() { FormRegistry::setModalRunner(nullptr); }
    void savesThroughThePickers_data();
    void savesThroughThePickers();
    void captionsFollowTheChoice_data();
    void captionsFollowTheChoice();
    void enterMovesAlongTheForm_data();
    void enterMovesAlongTheForm();
    void pickerBoxesTakeNoTyping();
    void hostileAmountsAreRefused_data();
    void hostileAmountsAreRefused();
    void refusedSaveKeepsTheForm();
    void failedSaveKeepsTheEntries();
    void detailButtonOpensThePartnersJournal();
};

// From the empty form: Enter in each empty picker box opens its picker; the
// operator picks, types the amount and the note and saves. "操作成功" closes
// the form; the rows read back.
void TestMoneyForms::savesThroughThePickers_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("second");        // rb2
    QTest::addColumn<QStringList>("pickers"); // boxes in which Enter opens a picker, in order
    QTest::addColumn<QList<int>>("modes");   // user, partner, account modes
    QTest::addColumn<QString>("settlement"); // jslx, ywlx, companyinfo, amount, jbrid, bz
    QTest::addColumn<QString>("journal");    // szlb, szxm, sr, srzh, zc, zczh
    QTest::addColumn<QString>("accounts");   // yhname, sr, zc, amount

    // Account rows read name|sr|zc|balance. 工行 starts with sr 200, zc 50 and balance 1150: an
    // income of 25.5 makes sr 225.5 and the balance 1175.5, while 现金 keeps its 500.
    QTest::newRow("其它收入单") << "Tt_qtsr" << false << QStringList{"cxtxtdt2", "cxtxtdt1", "cxtxtdt5"}
                           << QList<int>{21, 12, 12} << "收入|其它收入|供应商甲|25.5|3|房租转租"
                           << "收入|其它收入|25.5|工行|null|null" << "现金|null|null|500;工行|225.5|50|1175.5";
    // An expense adds to zc instead: 50 + 25.5 = 75.5, and 1150 − 25.5 = 1124.5.
    QTest::newRow("其它支出单") << "Tt_qtzc" << false << QStringList{"cxtxtdt2", "cxtxtdt1", "cxtxtdt5"}
                           << QList<int>{22, 13, 13} << "支出|其它支出|供应商甲|25.5|3|房租转租"
                           << "支出|其它支出|null|null|25.5|工行" << "现金|null|null|500;工行|200|75.5|1124.5";
    QTest::newRow("对外借入单, 借入") << "Tt_dwjr" << false << QStringList{"cxtxtdt1", "cxtxtdt5", "cxtxtdt2"}
                                << QList<int>{19, 10, 10} << "借入|对外借入|供应商甲|25.5|3|房租转租"
                                << "收入|账户借入|25.5|工行|null|null" << "现金|null|null|500;工行|225.5|50|1175.5";
    QTest::newRow("对外借入单, 还款") << "Tt_dwjr" << true << QStringList{"cxtxtdt1", "cxtxtdt5", "cxtxtdt2"}
                                << QList<int>{19, 10, 10} << "还款|对外借入|供应商甲|25.5|3|房租转租"
                                << "支出|账户还款|null|null|25.5|工行" << "现金|null|null|500;工行|200|75.5|1124.5";
    QTest::newRow("对外借出单, 借出") << "Tt_dwjc" << false << QStringList{"cxtxtdt1", "cxtxtdt5", "cxtxtdt2"}
                                << QList<int>{20, 11, 11} << "借出|对外借出|供应商甲|25.5|3|房租转租"
                                << "支出|账户借出|null|null|25.5|工行" << "现金|null|null|500;工行|200|75.5|1124.5";
    QTest::newRow("对外借出单, 收回") << "Tt_dwjc" << true << QStringList{"cxtxtdt1", "cxtxtdt5", "cxtxtdt2"}
                                << QList<int>{20, 11, 11} << "收回|对外借出|供应商甲|25.5|3|房租转租"
                                << "收入|账户收款|25.5|工行|null|null" << "现金|null|null|500;工行|225.5|50|1175.5";
    // A transfer books two settlement rows and two journal rows, one per side. The modes are user
    // 18, no partner picker (0), then accounts 14 and 16. Cash falls from 500 to 474.5 while 工行
    // gains 25.5.
    QTest::newRow("账户存取, 存入 from cash") << "Tt_yh_cq" << false << QStringList{"cxtxtdt2", "cxtxtdt1"}
                                        << QList<int>{18, 0, 14, 16}
                                        << "存入|银行存取|账户往来|25.5|3|房租转租;取出|银行存取|账户往来|25.5|3|房租转租"
                                        << "收入|账户存入|25.5|工行|null|null;支出|账户取出|null|null|25.5|现金"
                                        << "现金|null|25.5|474.5;工行|225.5|50|1175.5";
    // The reverse direction: the withdrawal leaves 工行 and the deposit raises cash to 525.5.
    QTest::newRow("账户存取, 取出 into cash") << "Tt_yh_cq" << true << QStringList{"cxtxtdt2", "cxtxtdt1"}
                                        << QList<int>{18, 0, 14, 16}
                                        << "取出|银行存取|账户往来|25.5|3|房租转租;存入|银行存取|账户往来|25.5|3|房租转租"
                                        << "支出|账户取出|null|null|25.5|工行;收入|账户存入|25.5|现金|null|null"
                                        << "现金|25.5|null|525.5;工行|200|75.5|1124.5";
}

void TestMoneyForms::savesThroughThePickers()
{
    QFETCH(QString, form);
    QFETCH(bool, second);
    QFETCH(QStringList, pickers);
    QFETCH(QList<int>, modes);
    QFETCH(QString, settlement);
    QFETCH(QString, journal);
    QFETCH(QString, accounts);
    // Shop must exist before the script, the operator and the form, since the form reads the
    // session and the fixture when it is built.
    Shop shop;
    Dialogs::Script script;
    Pickers op;

    // QPointer is needed because WA_DeleteOnClose deletes the form when it closes. The pointer
    // then becomes null, which QTRY_VERIFY waits for below.
    QPointer<MoneyForm> f = createForm(form);
    f->setAttribute(Qt::WA_DeleteOnClose);
    activateWindow(f);
    QCOMPARE(focusName(f), f->info().firstFocus);
    QCOMPARE(f->cxdtdt1->date(), QDate::currentDate());
    // The switch is set before any picker opens, so the modes recorded for the pickers are those
    // of the chosen direction.
    if (second)
        f->rb2->click();
    // Each box is empty when Enter is pressed, which is what opens its picker. Non-empty text
    // afterwards proves the picker's choice was written back into the box.
    for (const QString &box : pickers) {
        f->control(box)->setFocus();
        enterFocused(f);
        QVERIFY2(!static_cast<QLineEdit *>(f->control(box))->text().isEmpty(), qPrintable(box));
    }
    // 账户存取: the second account has a picker button only.
    if (f->btn14)
        f->btn14->click();
    // Checked only after every picker has run, since the user and partner modes hold the last
    // opening.
    QCOMPARE(op.userMode, modes.at(0));
    QCOMPARE(op.partnerMode, modes.at(1));
    QCOMPARE(op.accountModes, modes.mid(2));
    f->amount->setFocus();
    QTest::keyClicks(f->amount, "25.5");
    f->cxtxtdt3->setFocus();
    // typeText delivers the whole string at once, as an input method would; plain key clicks are
    // used only for ASCII.
    typeText(f->cxtxtdt3, "房租转租");
    f->cxtxtdt4->setFocus();
    QTest::keyClicks(f->cxtxtdt4, "NO.1");
    f->save->click();

    // A single message proves that no refusal came before the success.
    QCOMPARE(script.texts(), QStringList{"操作成功"});
    QTRY_VERIFY(!f);  // closed and gone
    QCOMPARE(rowsText("select jslx, ywlx, companyinfo, amount, jbrid, bz from t_js_detail order by ID"), settlement);
    QCOMPARE(rowsText("select szlb, szxm, sr, srzh, zc, zczh from t_sz_detail order by ID"), journal);
    QCOMPARE(rowsText("select yhname, sr, zc, amount from t_yh_detail order by ID"), accounts);
    // fsrq is stored as today's date at midnight. The distinct select then collapses every booked
    // row into one line.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    QCOMPARE(rowsText("select distinct userid, fsrq from t_js_detail"), "2|" + today);
    QCOMPARE(rowsText("select distinct userid, fsrq from t_sz_detail"), "2|" + today);
}

void TestMoneyForms::captionsFollowTheChoice_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("click");  // 0 none, 1 rb1, 2 rb2
    QTest::addColumn<QStringList>("captions");  // of cxtxtdt5 (or the first account) and the amount
    QTest::newRow("对外借入单 at start") << "Tt_dwjr" << 0 << QStringList{"收款账户", "借入金额"};
    QTest::newRow("对外借入单, 还款") << "Tt_dwjr" << 2 << QStringList{"还款账户", "还款金额"};
    QTest::newRow("对外借出单 at start") << "Tt_dwjc" << 0 << QStringList{"支出账户", "借出金额"};
    QTest::newRow("对外借出单, 借出") << "Tt_dwjc" << 1 << QStringList{"借出账户", "借出金额"};
    QTest::newRow("对外借出单, 收回") << "Tt_dwjc" << 2 << QStringList{"收回账户", "收回金额"};
    QTest::newRow("其它支出单") << "Tt_qtzc" << 0 << QStringList{"支出账户", "支出金额"};
    QTest::newRow("账户存取 at start") << "Tt_yh_cq" << 0 << QStringList{"存入账户", "存入金额", "转出账户"};
    QTest::newRow("账户存取, 取出") << "Tt_yh_cq" << 2 << QStringList{"取出账户", "取出金额", "转入账户"};
}

void TestMoneyForms::captionsFollowTheChoice()
{
    QFETCH(QString, form);
    QFETCH(int, click);
    QFETCH(QStringList, captions);
    Shop shop;
    // The form is never shown: the captions are read straight after the switch is clicked.
    std::unique_ptr<MoneyForm> f(createForm(form));
    if (click == 1)
        f->rb1->click();
    else if (click == 2)
        f->rb2->click();
    QStringList shown{f->captionOf(f->info().accountBox), f->captionOf(f->info().amountBox)};
    // Only forms with a second account box name one, and in this data that is only 账户存取, whose
    // rows carry three captions.
    if (!f->info().secondAccountBox.isEmpty())
        shown << f->captionOf(f->info().secondAccountBox);
    QCOMPARE(shown, captions);
}

// With every box filled, Enter moves from each control to the next one of the
// form's chain; the last lands on 保存, where Enter saves.
void TestMoneyForms::enterMovesAlongTheForm_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("moves");  // "from>to"
    // Each entry is "from>to". The form's Enter chain can skip controls, for example from the date
    // edit straight to the note.
    QTest::newRow("对外借入单") << "Tt_dwjr"
                           << QStringList{"cxtxtdt1>cxtxtdt5", "cxtxtdt5>cxclcdt3", "cxclcdt3>cxtxtdt2",
                                          "cxtxtdt2>cxtxtdt3", "cxdtdt1>cxtxtdt3", "cxtxtdt3>rzbtbtnbtn4",
                                          "cxtxtdt4>rzbtbtnbtn4"};
    QTest::newRow("其它收入单") << "Tt_qtsr"
                           << QStringList{"cxdtdt1>cxtxtdt2", "cxtxtdt2>cxtxtdt1", "cxtxtdt1>cxtxtdt3",
                                          "cxtxtdt3>cxtxtdt5", "cxtxtdt5>cxclcdt3", "cxclcdt3>btn4",
                                          "cxtxtdt4>btn4"};
    QTest::newRow("账户存取") << "Tt_yh_cq"
                          << QStringList{"cxtxtdt2>cxclcdt1", "cxclcdt1>cxtxtdt1", "cxtxtdt1>cxtxtdt5",
                                         "cxtxtdt5>cxtxtdt1", "cxdtdt1>cxtxtdt3", "cxtxtdt3>cxtxtdt4",
                                         "cxtxtdt4>btn4"};
}

void TestMoneyForms::enterMovesAlongTheForm()
{
    QFETCH(QString, form);
    QFETCH(QStringList, moves);
    Shop shop;
    Dialogs::Script script;
    ModalOperator op;
    std::unique_ptr<MoneyForm> f(createForm(form));
    activateWindow(f.get());
    // The picker boxes are filled, because Enter in an empty one opens its picker instead of
    // moving on. qobject_cast skips names that are not line edits on this form.
    for (const char *box : {"cxtxtdt1", "cxtxtdt2", "cxtxtdt5"})
        if (auto *e = qobject_cast<QLineEdit *>(f->control(box)))
            e->setText("x");
    for (const QString &move : moves) {
        const QString from = move.section('>', 0, 0), to = move.section('>', 1);
        f->control(from)->setFocus();
        enterFocused(f.get());
        QCOMPARE(focusName(f.get()), to);
    }
    // An empty list proves that no Enter along the chain opened a picker.
    QVERIFY(op.opened.isEmpty());
    // Enter on 保存 saves (refused here: the amount is empty).
    f->save->setFocus();
    enterFocused(f.get());
    // Exactly one message, the refusal for the empty amount, shows that Enter on 保存 ran the save.
    QCOMPARE(script.shown.size(), 1);
}

// Partner, handler and account come from their pickers only.
void TestMoneyForms::pickerBoxesTakeNoTyping()
{
    Shop shop;
    Tt_dwjr f;
    activateWindow(&f);
    // Both key clicks and whole-text input must leave each picker box empty. The note box below
    // shows that typeText itself does deliver text.
    for (QLineEdit *box : {f.cxtxtdt1, f.cxtxtdt2, f.cxtxtdt5}) {
        box->setFocus();
        QTest::keyClicks(box, "abc");
        typeText(box, "张三");
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    }
    typeText(f.cxtxtdt3, "摘要");
    QCOMPARE(f.cxtxtdt3->text(), QStringLiteral("摘要"));
}

// Whatever reaches the amount box that is not a plain amount of at most two
// places below the money limit (typed whole, as a scanner or an input method
// delivers it) is refused by the save with the form's amount message, the
// focus on the box, and nothing is written. Full-width digits are digits.
void TestMoneyForms::hostileAmountsAreRefused_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("message");
    QTest::newRow("账户存取") << "Tt_yh_cq" << "请输入存入金额";
    QTest::newRow("对外借入单") << "Tt_dwjr" << "请输入操作金额";
    QTest::newRow("对外借出单") << "Tt_dwjc" << "请输入操作金额";
    QTest::newRow("其它收入单") << "Tt_qtsr" << "请输入操作金额";
    QTest::newRow("其它支出单") << "Tt_qtzc" << "请输入操作金额";
}

void TestMoneyForms::hostileAmountsAreRefused()
{
    QFETCH(QString, form);
    QFETCH(QString, message);
    Shop shop;
    Dialogs::Script script;
    std::unique_ptr<MoneyForm> f(createForm(form));
    activateWindow(f.get());
    f->cxtxtdt2->setText("李四");
    if (f->info().partnerBox == "cxtxtdt1")
        f->cxtxtdt1->setText("供应商甲");
    static_cast<QLineEdit *>(f->control(f->info().accountBox))->setText("工行");
    const QString before = moneyTables();
    // The added cases cover too many digits, an exponent, three decimal places and an amount at
    // the money limit. Because the message count is checked through indexOf, the list must hold no
    // duplicates.
    const QStringList texts = hostileNumberTexts() + QStringList{"12345678901234567", "1e17", "100.005", "100000000"};
    for (const QString &text : texts) {
        f->amount->setFocus();
        f->amount->clear();
        typeText(f->amount, text);
        // The focus is moved away before saving, so the focus check proves that the refusal moved
        // it back to the amount box.
        f->cxtxtdt3->setFocus();
        f->save->click();
        QCOMPARE(script.shown.size(), texts.indexOf(text) + 1);
        QCOMPARE(script.lastText(), message);
        QCOMPARE(focusName(f.get()), f->amount->objectName());
        QCOMPARE(moneyTables(), before);
    }
    f->amount->clear();
    // The loop left the form filled in, so only the amount changes here. Full-width digits are
    // taken as 12.5.
    typeText(f->amount, fullWidthDigits("12.5"));
    f->save->click();
    QCOMPARE(script.lastText(), QStringLiteral("操作成功"));
    QCOMPARE(rowsText("select jsamount from t_js_detail"), QStringLiteral("12.5"));
}

// A refused save names the box and moves the focus there; the form stays open
// and nothing is written.
void TestMoneyForms::refusedSaveKeepsTheForm()
{
    Shop shop;
    Dialogs::Script script;
    Tt_qtsr f;
    activateWindow(&f);
    // With a partner but no handler, the first refusal names 经办人.
    f.cxtxtdt1->setText("供应商甲");
    f.cxtxtdt3->setFocus();
    f.save->click();
    QCOMPARE(script.texts(), QStringList{"请选择有效【经办人】"});
    QCOMPARE(focusName(&f), QStringLiteral("cxtxtdt2"));

    // An account named but no longer there.
    f.cxtxtdt2->setText("李四");
    // 农行 is not among the fixture's accounts, so the save stops at the account even though every
    // other entry is valid.
    f.cxtxtdt5->setText("农行");
    f.amount->setText("10");
    f.save->click();
    QCOMPARE(script.lastText(), QStringLiteral("请选择有效【账户】"));
    QCOMPARE(focusName(&f), QStringLiteral("cxtxtdt5"));
    QVERIFY(f.isVisible());
    QCOMPARE(rowsText("select (select count(*) from t_js_detail) + (select count(*) from t_sz_detail)"), "0");
}

// "操作失败" after a rollback: the form stays with every entry as typed, and
// saving again after the cause is gone books the action once.
void TestMoneyForms::failedSaveKeepsTheEntries()
{
    Shop shop;
    Dialogs::Script script;
    // The trigger aborts any update of t_yh_detail, so the save fails after it begins writing. The
    // zero row count below shows that the settlement and journal rows were rolled back as well.
    Sql::exec("create trigger injected before update on t_yh_detail begin select raise(abort, 'x'); end").finish();
    Tt_dwjc f;
    activateWindow(&f);
    f.rb2->click();
    f.cxtxtdt1->setText("客户乙");
    f.cxtxtdt2->setText("李四");
    f.cxtxtdt5->setText("现金");
    f.amount->setText("300");
    f.cxtxtdt3->setText("收回借款");
    f.save->click();
    QCOMPARE(script.texts(), QStringList{"操作失败\n数据库操作出错"});
    QVERIFY(f.isVisible());
    QCOMPARE(f.amount->text(), QStringLiteral("300"));
    QVERIFY(f.rb2->isChecked());
    QCOMPARE(rowsText("select (select count(*) from t_js_detail) + (select count(*) from t_sz_detail)"), "0");

    // With the trigger gone, the unchanged entries save once. Cash goes from 500 to 800 through a
    // sr of 300.
    Sql::exec("drop trigger injected").finish();
    f.save->click();
    QCOMPARE(script.lastText(), QStringLiteral("操作成功"));
    QCOMPARE(rowsText("select jslx, companyid, companyinfo, jsamount, bz from t_js_detail"), "收回|3|客户乙|300|收回借款");
    QCOMPARE(rowsText("select szxm, sr, srzh from t_sz_detail"), "账户收款|300|现金");
    QCOMPARE(rowsText("select sr, amount from t_yh_detail where yhname='现金'"), "300|800");
}

// 明细 lists the partner's rows of the form's items: nothing without a
// partner, the refusal without the right.
void TestMoneyForms::detailButtonOpensThePartnersJournal()
{
    Shop shop;
    Dialogs::Script script;
    ModalOperator op;
    QStringList listed;
    int mode = 0;
    // Records the mode the form opened the journal with and lists each szxm|companyinfo row the
    // journal loaded.
    op.steps["Tt_sz_detail"] = [&](QDialog *) {
        mode = szdetailmode;
        Dataset *rows = t_dm->szdetaildetail;
        for (int r = 0; r < rows->recordCount(); ++r)
            listed << rows->valueAt(r, rows->fieldIndex("szxm")).toString() + "|"
                          + rows->valueAt(r, rows->fieldIndex("companyinfo")).toString();
    };
    // Books directly, without a form. An action with no partner is marked as an account transfer.
    auto post = [](MoneyActionKind kind, const QString &partner) {
        MoneyAction a;
        a.kind = kind;
        a.partner = partner;
        a.accountPartner = partner.isEmpty();
        a.account = "现金";
        a.amount = "1";
        QVERIFY(PostMoneyAction(a, {}).posted());
    };
    // Four actions are booked, but the borrowing form lists only 供应商甲's rows of its own kinds.
    // 客户乙's borrowing and the 借出 are left out.
    post(MoneyActionKind::Borrow, "供应商甲");
    post(MoneyActionKind::Repay, "供应商甲");
    post(MoneyActionKind::Borrow, "客户乙");
    post(MoneyActionKind::Lend, "供应商甲");

    Tt_dwjr f;
    activateWindow(&f);
    // With no partner named, 明细 does nothing: no journal opens and no message is shown.
    f.rzbtbtn1->click();
    QVERIFY(op.opened.isEmpty());
    QVERIFY(script.shown.isEmpty());

    f.cxtxtdt1->setText("供应商甲");
    f.rzbtbtn1->click();
    QCOMPARE(script.texts(), QStringList{"您没有[收支一览表]权限，请联系系统管理赋予权限"});
    QVERIFY(op.opened.isEmpty());

    // Grants operator 2 the right that the refusal message named.
    grant(2, "收支一览表");
    f.rzbtbtn1->click();
    QCOMPARE(op.opened, QStringList{"Tt_sz_detail"});
    QCOMPARE(mode, 4);
    QCOMPARE(listed, QStringList({"账户借入|供应商甲", "账户还款|供应商甲"}));

    // 账户存取: its first account must be named; then every transfer row.
    post(MoneyActionKind::Deposit, QString());
    Tt_yh_cq transfers;
    activateWindow(&transfers);
    transfers.rzbtbtn1->click();
    QCOMPARE(op.opened.size(), 1);
    transfers.cxtxtdt1->setText("工行");
    listed.clear();
    transfers.rzbtbtn1->click();
    QCOMPARE(op.opened.size(), 2);
    QCOMPARE(mode, 3);
    QCOMPARE(listed, QStringList{"账户存入|账户往来"});
}

// Generates main(), which creates the application object and runs every private slot of the test
// class.
QTEST_MAIN(TestMoneyForms)
#include "tst_moneyforms.moc"
