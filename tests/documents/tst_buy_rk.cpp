/*
 * Drives the purchase-receipt form Tt_buy_rk by keys and clicks against a fresh test database,
 * then checks the scratch table t_buy_rk, the posted tables, the config file and the texts of the
 * message boxes. Each test builds its own TestDatabase, fills it with shop(), opens the form with
 * openForm() and sets up the fakes it needs. Pickers takes over the modal runner of FormRegistry,
 * PrintDialog takes over the print presenter, and Dialogs::Script answers and records message
 * boxes. Each fake installs itself in its constructor and removes itself in its destructor, so it
 * must be built before the form acts and live through the test.
 */
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "operatorrights.h"
#include "app/callermodes.h"
#include "database/workstationlines.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_buy_rk.h"
#include "masterdata/f_goods_info.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "otherconnection.h"
#include "postingfixture.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// The shop of the posting tests, with search codes for its goods.
void shop(const TestDatabase &tdb)
{
    loadPostingFixture();
    // Only goods 1 gets a spec and a unit, which is why only its lines in enterAndApprove read
    // 500ml|瓶 while the others read null.
    Sql::exec("update t_goods_info set tm='6901', pym='spj', zbtm='Z1', spec='500ml', unit='瓶' where goodsid=1");
    Sql::exec("update t_goods_info set tm='6902', pym='spy', zbtm='Z2' where goodsid=2");
    Sql::exec("update t_goods_info set tm='6903', pym='spb', zbtm='Z3' where goodsid=3");
    // Operator 2 is the one the tests grant rights to with grant(2, ...), and 张三 is also the
    // handler that Pickers hands back.
    Session::start(2, "张三", tdb.path(), QString());
}

// Stands in for the operator at the pickers: partner, employee and warehouse
// pickers hand back a value as they do (Pick::deliver); the goods picker is
// the real one, picking the goods it lists.
struct Pickers
{
    // Class name of each dialog the runner received, in order of opening.
    QStringList opened;
    // The value of the matching mode global at the moment the picker ran, so it shows which mode
    // the form set before opening the picker; enterAndApprove expects 1, 1 and 6.
    QList<int> modes;
    // Values delivered to the partner, handler and warehouse boxes; a test may change them before
    // it triggers a picker.
    QString partner = "供应商甲", handler = "张三", warehouse = "仓库A";
    // Tests compare this with a single id to prove that each search mode matched exactly one
    // goods.
    QList<int> listed;   // goods ids the goods picker listed

    Pickers()
    {
        // The lambda captures this, so the object must outlive every picker the form opens;
        // dialogs of other classes are only recorded in opened.
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            if (cls == "Tt_company_info") {
                modes << companyinfomode;
                Pick::deliver({"Tt_buy_rk", "cxtxtdt1", ""}, partner);
            } else if (cls == "Tt_user_info") {
                modes << userinfomode;
                Pick::deliver({"Tt_buy_rk", "cxtxtdt3", ""}, handler);
            } else if (cls == "Tt_flwh") {
                modes << flwhmode;
                Pick::deliver({"Tt_buy_rk", "cbb1", "cxtxtdt4"}, warehouse);
            } else if (cls == "Tt_goods_info") {
                modes << goodsinfomode;
                // The real goods picker is shown rather than run modally, so its search result in
                // t_dm->goodsinfo can be read and its pick button pressed from here.
                auto *g = static_cast<Tt_goods_info *>(d);
                g->show();
                listed.clear();
                Dataset *ds = t_dm->goodsinfo;
                for (int row = 0; row < ds->recordCount(); ++row)
                    listed << ds->valueAt(row, ds->fieldIndex("goodsid")).toInt();
                // With at least one match the first row becomes current and btn21Click picks it;
                // with no match nothing is picked and the picker just closes.
                if (!listed.isEmpty()) {
                    ds->moveTo(0);
                    g->btn21Click();
                }
                // Back to the receipt, as when the modal picker closes.
                g->hide();
                // Without reactivating the receipt, the focus moves that addGoods checks after
                // Enter would not reach the form's widgets.
                QWidget *receipt = Pick::findForm("Tt_buy_rk");
                QApplication::setActiveWindow(receipt);
                QTest::qWaitForWindowActive(receipt);
            }
        });
    }
    // Clearing the runner keeps later tests from reaching a Pickers that no longer exists.
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }
};

// Stands in for the print dialog of the voucher: while it stands, another
// workstation writes; then the operator prints or cancels, or the printer fails.
struct PrintDialog : PrintTemplates::Presenter
{
    // Path of the database the other connection writes to; the test sets it to tdb.path().
    QString database;
    // Outcome that present() returns, letting a test act as an operator who prints, cancels, or
    // meets a failed printer.
    PrintOutcome answer = PrintOutcome::Done;
    // Entries read name:recordCount:output, for example 购进入库:1:1 for a one-line voucher sent to
    // output 1.
    QStringList shown;        // template and number of lines
    QStringList otherWrites;  // what the other workstation's write said
    // Only present() is exercised by the receipt; these overrides do nothing.
    void print(QWidget *, const QDomDocument &, const Dataset *, const QString &) override {}
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &) override {}
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &) override {}
    PrintOutcome present(PrintTemplates::Output output, QWidget *, const QDomDocument &, const Dataset *data,
                         const QString &name) override
    {
        shown << QStringLiteral("%1:%2:%3").arg(name).arg(data->recordCount()).arg(int(output));
        // The write runs while the dialog stands; an empty result, which the test expects, shows
        // the receipt's transaction no longer blocks another workstation.
        otherWrites << otherConnectionWrites(
            database, QStringLiteral("insert into t_yh_detail (yhname, sr, zc, amount) values ('收款机2', 0, 0, 0)"));
        return answer;
    }
    // Registers itself as the presenter, so it has to be built before the form approves and lives
    // until the test ends.
    PrintDialog() { PrintTemplates::setPresenter(this); }
    ~PrintDialog() override { PrintTemplates::setPresenter(nullptr); }
};

// The form lives on the heap under a unique_ptr and is destroyed when that goes out of scope; it
// is activated so that focus and key events reach it.
std::unique_ptr<Tt_buy_rk> openForm()
{
    std::unique_ptr<Tt_buy_rk> form(new Tt_buy_rk);
    activateWindow(form.get());
    return form;
}

// Picks the goods found by code in the mode and adds it as a line.
void addGoods(Tt_buy_rk &form, int mode, const QString &code, const QString &quantity, const QString &price)
{
    // Indices used by the tests: 0 barcode, 1 pinyin code, 2 name, 3 own code, 4 goods key.
    form.cbb3->setCurrentIndex(mode);
    form.cxtxtdt4->setFocus();
    // Typed as one key event carrying the text (QTest types ASCII only).
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, code);
    QApplication::sendEvent(form.cxtxtdt4, &typed);
    // Confirms the code arrived whole, since the code box filters keys in some modes.
    QCOMPARE(form.cxtxtdt4->text(), code);
    // Enter in the code box runs the search and opens the goods picker, which Pickers answers.
    enter(form.cxtxtdt4);
    // An empty quantity or price types nothing, leaving the form's defaults (quantity 1, price 0
    // in enterAndApprove).
    QTest::keyClicks(form.cxclcdt1, quantity);
    enter(form.cxclcdt1);
    QTest::keyClicks(form.cxclcdt2, price);
    enter(form.cxclcdt2);
    // Enter on the price must land on the add button; Enter there adds the line.
    QCOMPARE(focusName(&form), QStringLiteral("btn11"));
    enter(form.btn11);
}

} // namespace

// Each slot builds its own TestDatabase and form, so no test relies on data left behind by
// another.
class TestBuyRk : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function and data row; it undoes the Session::start made
    // by shop().
    void cleanup() { Session::clear(); }

    // The note of the picked goods appears in room kept for it: the approve
    // button and the grid stay where the mouse expects them.
    void pickingGoodsMovesNothing()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        // Rectangle of a widget in form coordinates, so moves anywhere in the layout show up.
        auto place = [&form](QWidget *w) { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); };
        const QRect approve = place(form->btn8), grid = place(form->cxgrd1);
        QVERIFY(!form->lbl1->isVisible());
        // Mode 4 searches by goods key, and "1" finds 商品甲.
        form->cbb3->setCurrentIndex(4);
        form->cxtxtdt4->setFocus();
        QTest::keyClicks(form->cxtxtdt4, "1");
        enter(form->cxtxtdt4);
        QVERIFY(form->lbl1->isVisible());
        QVERIFY2(form->lbl1->text().contains(QStringLiteral("商品甲")), qPrintable(form->lbl1->text()));
        // Lets the pending layout run before the positions are compared again.
        QApplication::processEvents();
        QCOMPARE(place(form->btn8), approve);
        QCOMPARE(place(form->cxgrd1), grid);
    }

    // The warehouse list offers the warehouses, not the root "全部" that
    // stands for all of them and holds no stock; Esc closes only the list.
    void warehouseListLeavesOutTheRoot()
    {
        TestDatabase tdb;
        shop(tdb);
        // The root row exists, so leaving it out of the list is a real check.
        QCOMPARE(Sql::scalar("select count(*) from t_store_info where store='全部'").toInt(), 1);
        auto form = openForm();
        form->cxtxtdt1->setText("供应商甲");
        // escapeFromOpenList returns the items the list offered and then presses Esc; the partner
        // text must survive that Esc.
        QCOMPARE(escapeFromOpenList(form.get(), form->cbb1), (QStringList{"仓库A", "仓库B"}));
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
    }

    // From an empty scratch table to a posted document, as the operator works.
    void enterAndApprove()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        // The form opens with focus in the code box and a settled total of 0.
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));

        // Header by the Enter chain: empty boxes open their pickers.
        form->cxtxtdt1->setFocus();
        // The first Enter on the empty box opens the partner picker; the second, now that it holds
        // a value, moves on.
        enter(form->cxtxtdt1);
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
        enter(form->cxtxtdt1);
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt3"));
        enter(form->cxtxtdt3);
        QCOMPARE(form->cxtxtdt3->text(), QStringLiteral("张三"));
        enter(form->cxtxtdt3);
        QCOMPARE(focusName(form.get()), QStringLiteral("cbb1"));
        enter(form->cbb1);
        QCOMPARE(form->cbb1->currentText(), QStringLiteral("仓库A"));
        QCOMPARE(pickers.opened, QStringList({"Tt_company_info", "Tt_user_info", "Tt_flwh"}));
        QCOMPARE(pickers.modes, QList<int>({1, 1, 6}));

        // One goods per search mode.
        addGoods(*form, 0, "6901", "2", "5");      // barcode
        QCOMPARE(pickers.listed, QList<int>({1}));
        // "py" is contained in 'spy' only; 'spj' and 'spb' lack it.
        addGoods(*form, 1, "py", "3", "1.5");      // pinyin code, contains
        QCOMPARE(pickers.listed, QList<int>({2}));
        addGoods(*form, 2, "丙", "", "");           // name, contains; quantity 1, price 0
        QCOMPARE(pickers.listed, QList<int>({3}));
        addGoods(*form, 3, "Z1", "0", "4");        // own code; quantity "0" counts as 1
        QCOMPARE(pickers.listed, QList<int>({1}));
        addGoods(*form, 4, "2", "1", "2.25");      // goods key
        QCOMPARE(pickers.listed, QList<int>({2}));
        QVERIFY(script.shown.isEmpty());
        // Each amount is total times price: 2×5=10, 3×1.5=4.5, 1×0=0, 1×4=4, 1×2.25=2.25.
        QCOMPARE(rowsText("select goodsid, goods, spec, unit, store, total, price, amount from t_buy_rk"),
                 QStringLiteral("1|商品甲|500ml|瓶|仓库A|2|5|10;2|商品乙|null|null|仓库A|3|1.5|4.5;3|商品丙|null|null|仓库A|1|0|0;"
                                "1|商品甲|500ml|瓶|仓库A|1|4|4;2|商品乙|null|null|仓库A|1|2.25|2.25"));
        // The sum of those five amounts: 10+4.5+0+4+2.25 = 20.75.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("20.75"));
        QVERIFY(form->lbl2->text().isEmpty());
        QVERIFY(!form->lbl1->isVisible());

        // Delete the line of 商品丙 (F10, Yes).
        form->scratch()->moveTo(2);
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F10);
        QCOMPARE(script.lastText(), QStringLiteral("确定删除商品丙吗？"));
        QCOMPARE(script.lastCaption(), QStringLiteral("小提示"));
        QCOMPARE(rowsText("select count(*) from t_buy_rk where goodsid=3"), QStringLiteral("0"));
        // Still 20.75, because the deleted line's amount was 0.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("20.75"));

        // Pay 15 with a discount of 0.75 and approve with F8.
        form->cxclcdt4->setText("0.75");
        // Settled is amount minus discount: 20.75 − 0.75 = 20.00, shown with two decimals.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("20.00"));
        // The settled amount is then typed by hand, below the 20.00 the form computed.
        form->cxclcdt3->setText("15");
        script.shown.clear();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("0"));
        QVERIFY(form->scratch()->isEmpty());
        // The header keeps the gross amount 20.75 and the discount 0.75 separately; its store is
        // empty while each detail line carries the warehouse.
        QCOMPARE(rowsText("select ywlx, companyinfo, store, amount, yhje from t_header"),
                 QStringLiteral("购进入库|供应商甲||20.75|0.75"));
        // Sorted by goods and total, because goods 1 and 2 each have two lines.
        QCOMPARE(rowsText("select goodsid, total, price, amount, store from t_bill_detail order by goodsid, total"),
                 QStringLiteral("1|1|4|4|仓库A;1|2|5|10|仓库A;2|1|2.25|2.25|仓库A;2|3|1.5|4.5|仓库A"));
        // The header keeps its values for the next document.
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
        QCOMPARE(form->cbb1->currentText(), QStringLiteral("仓库A"));
    }

    // The boxes filled by pickers take Enter, Backspace and Delete; no typing,
    // no paste, nothing composed through an input method.
    void pickerBoxesRefuseTyping_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("partner") << "cxtxtdt1";
        QTest::newRow("handler") << "cxtxtdt3";
        QTest::newRow("warehouse") << "cbb1";
        QTest::newRow("account") << "cxtxtdt5";
    }
    void pickerBoxesRefuseTyping()
    {
        QFETCH(QString, box);
        TestDatabase tdb;
        shop(tdb);
        auto form = openForm();
        // Finds the box by its object name from the data row.
        QWidget *w = form->findChild<QWidget *>(box);
        QVERIFY(w);
        auto text = [&] {
            if (auto *c = qobject_cast<QComboBox *>(w))
                return c->currentText();
            return static_cast<QLineEdit *>(w)->text();
        };
        // Keys for an editable combo box go to its line edit, so events are sent there.
        QWidget *target = qobject_cast<QComboBox *>(w) ? static_cast<QComboBox *>(w)->lineEdit() : w;
        // Seeds the box as a picker would, so there is text to protect and to delete.
        Pick::writeValue(w, "现金");
        w->setFocus();
        QTest::keyClicks(target, "abc");
        QCOMPARE(text(), QStringLiteral("现金"));
        QApplication::clipboard()->setText("粘贴");
        // Both Ctrl+V and Shift+Insert paste in a line edit; each has to be refused.
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(text(), QStringLiteral("现金"));
        QCOMPARE(target->contextMenuPolicy(), Qt::NoContextMenu);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("输入"));
        QApplication::sendEvent(target, &composed);
        QCOMPARE(text(), QStringLiteral("现金"));
        // End then Backspace removes 金, leaving 现; Home then Delete removes 现, leaving nothing.
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClick(target, Qt::Key_Backspace);
        QCOMPARE(text(), QStringLiteral("现"));
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClick(target, Qt::Key_Delete);
        QCOMPARE(text(), QString());
    }

    // F8 to F11 reach the form before the focused control; in the goods-key
    // mode the code box takes digits only.
    void formKeysAndCodeBox()
    {
        TestDatabase tdb;
        shop(tdb);
        // Gives the form one line of 商品甲, so F10 and F11 have something to act on.
        addScratchLine("t_buy_rk", "1||5|2");
        Dialogs::Script script;
        auto form = openForm();
        form->cxclcdt1->setFocus();
        // Answering No to the void question has to keep the line, and the F11 press must not type
        // into the focused quantity box.
        script.answer(Dialogs::Answer::No);
        QTest::keyClick(form->cxclcdt1, Qt::Key_F11);
        QCOMPARE(script.lastText(), QStringLiteral("确定作废本次入库单据吗？"));
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("1"));
        QVERIFY(form->cxclcdt1->text().isEmpty());
        script.answer(Dialogs::Answer::No);
        QTest::keyClick(form->cxclcdt1, Qt::Key_F10);
        QCOMPARE(script.lastText(), QStringLiteral("确定删除商品甲吗？"));
        // With no warehouse, approval stops at the first check and focuses cbb1.
        QTest::keyClick(form->cxclcdt1, Qt::Key_F8);
        QCOMPARE(script.lastText(), QStringLiteral("请选择有效【存放仓库】"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cbb1"));
        // Yes voids the document: the scratch table empties and the total returns to 0.
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(form->cxtxtdt2, Qt::Key_F11);
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("0"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));
        // F10 on an empty table asks nothing.
        const int shown = script.shown.size();
        QTest::keyClick(form->cxtxtdt2, Qt::Key_F10);
        QCOMPARE(script.shown.size(), shown);

        form->cbb3->setCurrentIndex(4);
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        // In goods-key mode only digits get through: "1a2b" becomes "12".
        QTest::keyClicks(form->cxtxtdt4, "1a2b");
        QCOMPARE(form->cxtxtdt4->text(), QStringLiteral("12"));
        // Enter in the date, the remark and the grid goes to the code box;
        // quantity to price.
        for (QWidget *w : QList<QWidget *>{static_cast<QWidget *>(form->cxdtdt1), form->cxtxtdt2, form->cxgrd1->view()}) {
            w->setFocus();
            enter(w);
            QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        }
        // Adding without a picked goods.
        form->btn11->click();
        QCOMPARE(script.lastText(), QStringLiteral("请重新选择商品信息！"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
    }

    // Each check of the approval shows its message and focuses its control.
    void approvalChecks_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no warehouse") << "" << "供应商甲" << "张三" << "" << "" << "请选择有效【存放仓库】" << "cbb1";
        // A name not in the warehouse list fails the same way as an empty one.
        QTest::newRow("unknown warehouse") << "仓库X" << "供应商甲" << "张三" << "" << "" << "请选择有效【存放仓库】"
                                           << "cbb1";
        QTest::newRow("no partner") << "仓库A" << "" << "张三" << "" << "" << "请选择有效【供货单位】" << "cxtxtdt1";
        QTest::newRow("no handler") << "仓库A" << "供应商甲" << "" << "" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        // 10.01 is one cent above the 10 of the single scratch line, which the print test posts as
        // amount 10.
        QTest::newRow("settled above amount") << "仓库A" << "供应商甲" << "张三" << "10.01" << ""
                                              << "结算金额大于入库金额,请重新收入" << "cxclcdt3";
        QTest::newRow("unknown account") << "仓库A" << "供应商甲" << "张三" << "" << "农行"
                                         << "请选择有效【付款账户】" << "cxtxtdt5";
    }
    void approvalChecks()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, partner);
        QFETCH(QString, handler);
        QFETCH(QString, settled);
        QFETCH(QString, account);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        addScratchLine("t_buy_rk", "1||5|2");
        Dialogs::Script script;
        auto form = openForm();
        // writeValue and setEditText both run so that the combo box holds the row's text as if a
        // picker had filled it.
        Pick::writeValue(form->cbb1, warehouse);
        form->cbb1->setEditText(warehouse);
        form->cxtxtdt1->setText(partner);
        form->cxtxtdt3->setText(handler);
        // Empty leaves the settled total the form computed.
        if (!settled.isEmpty())
            form->cxclcdt3->setText(settled);
        form->cxtxtdt5->setText(account);
        form->cxtxtdt4->setFocus();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), message);
        QCOMPARE(focusName(form.get()), focus);
        // A failed check posts nothing and keeps the scratch line.
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("1"));
    }

    // Approving with 打印票据 ticked: the print dialog comes after the commit,
    // so another workstation writes while it stands. The document is posted
    // whatever the operator does there; a cancelled or failed print is said.
    void approvalPrintsAfterTheCommit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("said");
        // Appended to both failure messages; a print that went through shows nothing.
        const QString again = QStringLiteral("\n可在【单据目录】中用“票据补打”重新打印。");
        QTest::newRow("printed") << int(PrintOutcome::Done) << QStringList{};
        QTest::newRow("cancelled") << int(PrintOutcome::Cancelled)
                                   << QStringList{QStringLiteral("单据已保存，票据打印已取消。") + again};
        QTest::newRow("printer failed") << int(PrintOutcome::Failed)
                                        << QStringList{QStringLiteral("单据已保存，但票据打印失败。") + again};
    }
    void approvalPrintsAfterTheCommit()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, said);
        TestDatabase tdb;
        shop(tdb);
        // With PRINTS on, the print box opens ticked, as checked below.
        QVERIFY(Config::ini().writeBool("PRINTS", "PRINTS", true));
        addScratchLine("t_buy_rk", "1|仓库A|5|2");
        PrintDialog dialog;
        dialog.database = tdb.path();
        dialog.answer = PrintOutcome(answer);
        Dialogs::Script script;
        auto form = openForm();
        QVERIFY(form->cxchckbx1->isChecked());
        Pick::writeValue(form->cbb1, "仓库A");
        form->cbb1->setEditText("仓库A");
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");
        form->cxtxtdt4->setFocus();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        // One voucher named 购进入库, one data row, sent to output 1.
        QCOMPARE(dialog.shown, QStringList{"购进入库:1:1"});
        QCOMPARE(dialog.otherWrites, QStringList{QString()});
        QCOMPARE(script.texts(), said);
        // Posted with sequence 1 and amount 10 whatever the print outcome.
        QCOMPARE(rowsText("select bseqid, ywlx, amount from t_bill_header"), QStringLiteral("1|购进入库|10"));
        QCOMPARE(rowsText("select count(*) from t_buy_rk"), QStringLiteral("0"));
        // The other workstation's row landed while the dialog stood.
        QCOMPARE(rowsText("select count(*) from t_yh_detail where yhname='收款机2'"), QStringLiteral("1"));
        QVERIFY(form->scratch()->isEmpty());
    }

    // Closing keeps the unfinished lines; the form shows them again.
    void scratchSurvivesClosing()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers;
        {
            auto form = openForm();
            // A line of 2 × 0.002 = 0.004.
            addGoods(*form, 4, "3", "2", "0.002");
            // Esc closes the form but leaves the scratch line in the table.
            QTest::keyClick(form->cxtxtdt4, Qt::Key_Escape);
            QVERIFY(!form->isVisible());
        }
        // A line for this workstation written straight into the table; the reopened form has to
        // read it too.
        Sql::exec("insert into t_buy_rk (goodsid, goods, price, total, amount, store, workstation) "
                  "values (1, '商品甲', 1, 100, 100, '', :workstation)",
                  WorkstationLines::params());
        auto form = openForm();
        QCOMPARE(form->scratch()->recordCount(), 2);
        // 100 + 0.004 = 100.004, shown with two decimals as 100.00.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("100.00"));
        // A discount of 10 on 100.004 settles 90.00.
        form->cxclcdt4->setText("10");
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("90.00"));
        // Clearing the discount shows 0 and brings the total back.
        form->cxclcdt4->clear();
        QCOMPARE(form->cxclcdt4->text(), QStringLiteral("0"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("100.00"));
    }

    // The search mode and the print box are remembered in config.ini.
    void rememberedChoices()
    {
        TestDatabase tdb;
        shop(tdb);
        // With no config file the form starts in mode 0 with the print box unticked.
        QFile::remove(Config::path());
        {
            auto form = openForm();
            QCOMPARE(form->cbb3->currentIndex(), 0);
            QVERIFY(!form->cxchckbx1->isChecked());
            // Opening the form writes nothing to the config file; the first change creates it.
            QVERIFY(!QFile::exists(Config::path()));
            form->cbb3->setCurrentIndex(2);
            QVERIFY(QFile::exists(Config::path()));
            // The mode is stored as the combo box's text, not its index.
            QCOMPARE(Config::ini().readString("BUYRK", "CHAXUN"), QStringLiteral("按[商品名称]模糊查询"));
            form->cxchckbx1->click();
            QCOMPARE(Config::ini().readString("PRINTS", "BUGPRINTS"), QStringLiteral("1"));
        }
        {
            auto form = openForm();
            QCOMPARE(form->cbb3->currentIndex(), 2);
            QVERIFY(form->cxchckbx1->isChecked());
            form->cxchckbx1->click();
            QCOMPARE(Config::ini().readString("PRINTS", "BUGPRINTS"), QStringLiteral("0"));
        }
        // A file without the keys: the first mode, the box ticked.
        QFile::remove(Config::path());
        // A file that exists but lacks the keys ticks the print box, unlike the missing file
        // above.
        Config::ini().writeString("DATA", "DATAONE", tdb.path());
        auto form = openForm();
        QCOMPARE(form->cbb3->currentIndex(), 0);
        QVERIFY(form->cxchckbx1->isChecked());
    }

    // The history buttons: partner first, then the right, then the form.
    void historyAndImportButtons()
    {
        TestDatabase tdb;
        shop(tdb);
        Dialogs::Script script;
        QStringList opened;
        // Records each dialog's object name and runs none, so no form really opens.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->objectName(); });
        // Start as if none of the forms were installed.
        for (const char *name : {"Tt_yf_detail", "Tt_buy_detail", "Tt_store_info", "Tt_qcdr"})
            FormRegistry::remove(QString::fromLatin1(name));
        auto form = openForm();
        QVERIFY(!form->btn14->isEnabled());
        QVERIFY(!form->btn16->isEnabled());
        for (const char *name : {"Tt_yf_detail", "Tt_buy_detail", "Tt_store_info", "Tt_qcdr"}) {
            const QString n = QString::fromLatin1(name);
            // Each factory builds a plain dialog named after its form, so opened shows which one a
            // button asked for.
            FormRegistry::add(n, [n](QWidget *p) -> QDialog * {
                auto *d = new QDialog(p);
                d->setObjectName(n);
                return d;
            });
        }
        // The buttons follow the registry while the form stays open.
        QVERIFY(form->btn14->isEnabled());
        QVERIFY(form->btn15->isEnabled());
        QVERIFY(form->btn16->isEnabled());
        QVERIFY(form->btn18->isEnabled());

        // The partner check comes before the rights check.
        form->btn14->click();
        QCOMPARE(script.lastText(), QStringLiteral("请选择输入供货单位"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt1"));
        form->cxtxtdt1->setText("供应商甲");
        form->btn14->click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[应付明细]权限，请联系系统管理赋予权限"));
        form->btn15->click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[采购进货明细]权限，请联系系统管理赋予权限"));
        form->btn17->click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[条码标签打印]权限，请联系系统管理员赋予权限"));
        form->btn18->click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[数据导入]权限，请联系系统管理员赋予权限"));
        // No form opens while the right is missing.
        QVERIFY(opened.isEmpty());
        grant(2, "应付明细");
        grant(2, "采购进货明细");
        grant(2, "数据导入");
        form->btn14->click();
        // Each button sets its target form's mode global before opening it.
        QCOMPARE(yfdetailmode, 4);
        form->btn15->click();
        QCOMPARE(buydetailmode, 6);
        form->btn18->click();
        QCOMPARE(qcdrmode, 2);
        form->cxtxtdt1->clear();
        // btn16 opens Tt_store_info even with the partner box empty.
        form->btn16->click();   // no partner needed
        QCOMPARE(storeinfomode, 11);
        QCOMPARE(opened, QStringList({"Tt_yf_detail", "Tt_buy_detail", "Tt_qcdr", "Tt_store_info"}));
        // Removed again so that later tests start without these fake forms.
        for (const char *name : {"Tt_yf_detail", "Tt_buy_detail", "Tt_store_info", "Tt_qcdr"})
            FormRegistry::remove(QString::fromLatin1(name));
        FormRegistry::setModalRunner(nullptr);
    }

    // Labels: one per line, whatever its quantity; a goods gone queues none.
    void labelQueue()
    {
        TestDatabase tdb;
        shop(tdb);
        // Only goods 1 gets a retail price, so only its label rows carry 8.
        Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (1, 1, '零售价', 8)");
        addScratchLine("t_buy_rk", "1||5|2");
        addScratchLine("t_buy_rk", "3||5|7");
        addScratchLine("t_buy_rk", "1||4|1");
        // Goods 99 is not in the shop, so no label is queued for it.
        addScratchLine("t_buy_rk", "99||4|1");
        auto form = openForm();
        // Row index 1 is the line of 商品丙.
        form->scratch()->moveTo(1);
        // Queues the current line alone, marked with xz 1.
        form->mniN1->trigger();
        QCOMPARE(rowsText("select goodsid, xz from t_tmdy"), QStringLiteral("3|1"));
        // Queues every line that still has goods, after the earlier row: 1, 3 and 1, not 99, and
        // one row per line even for a quantity of 7.
        form->mniN2->trigger();
        QCOMPARE(rowsText("select goodsid, goods, price, hyprice from t_tmdy order by ID"),
                 QStringLiteral("3|商品丙|null|null;1|商品甲|8|null;3|商品丙|null|null;1|商品甲|8|null"));
    }
};

// Builds the application and runs each private slot; the moc include is needed because Q_OBJECT
// sits in this .cpp file.
QTEST_MAIN(TestBuyRk)
#include "tst_buy_rk.moc"
