/*
 * Drives the sales delivery form (Tt_sale_ck) and the sales return form (Tt_sale_th) through their
 * own widgets against a fixture database. Each test checks what an action writes to the scratch
 * table, the posted books, config.ini and the messages shown. shop() seeds the database and opens
 * a session, and openForm() builds and activates a form. Pickers installs a modal runner on
 * FormRegistry, so each picker dialog the form opens is answered as an operator would, and it
 * records the dialog's class and caller mode. Dialogs::Script collects the messages shown and can
 * be given the answer to a question. Session and modal runner are reset after every test, but
 * registry entries a test adds must be removed by that test.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "operatorrights.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_sale_ck.h"
#include "documents/f_sale_th.h"
#include "masterdata/f_goods_info.h"
#include "masterdata/f_price_cl.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "stock/f_store_fb.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// The shop of the posting tests with a wholesale strategy 批发价 (besides
// the built-in 零售价, 会员价, 换购价) pricing goods 1 at 8 and goods 3 at 12.
void shop(const TestDatabase &tdb)
{
    // The barcode 6901 on goods 1 lets the tests find it by typing the code. Strategy 4 becomes
    // the fourth entry of the strategy box, which is why strategyRestored expects a count of 4.
    loadPostingFixture();
    Sql::exec("update t_goods_info set tm='6901' where goodsid=1");
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (4, '批发价')");
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (1, 4, '批发价', 8), (3, 4, '批发价', 12)");
    // Operator 2 is the one historyButtons later grants rights to, so the rights checks run
    // against this session.
    Session::start(2, "张三", tdb.path(), QString());
}

// Any class name other than "Tt_sale_ck" builds a return form. Both forms are used through the
// SaleDocumentForm members they share, and a test casts to Tt_sale_ck for the members only the
// delivery has.
std::unique_ptr<SaleDocumentForm> openForm(const QString &cls)
{
    std::unique_ptr<SaleDocumentForm> form;
    if (cls == "Tt_sale_ck")
        form.reset(new Tt_sale_ck);
    else
        form.reset(new Tt_sale_th);
    // The form is activated before it is returned because the tests read the focused control and
    // send key clicks to it.
    activateWindow(form.get());
    return form;
}

// Called after a picker is shown and hidden, so that the focus checks which follow see the form's
// own focus and not the picker's. A form that does not become active only logs a warning, and the
// test's own focus comparison reports the failure.
void backTo(const QString &cls)
{
    QWidget *form = Pick::findForm(cls);
    QApplication::setActiveWindow(form);
    if (!QTest::qWaitForWindowActive(form))
        qWarning("form not active");
}

// Stands in for the operator at the pickers. The goods pickers (the stock
// picker of the delivery, the goods list of the return) and the strategy
// picker are the real ones; partner, employee, warehouse and account pickers
// hand back a value as they do (Pick::deliver).
struct Pickers
{
    // The class of the form under test. It decides where a picked warehouse is delivered and which
    // form backTo reactivates.
    QString form;
    // Class names of the dialogs run, in order, including classes the runner does not otherwise
    // answer.
    QStringList opened;
    // The caller-mode global each picker found when it ran; a later run of the same class
    // overwrites the earlier value.
    QMap<QString, int> modes;
    QString partner = "客户乙", handler = "张三", warehouse = "仓库A", account = "工行";
    // Together with stockGoods this selects the row of t_dm->storedetail to confirm. If no row
    // matches, the stock picker closes without a choice.
    QString stockWarehouse;    // the stock row picked in Tt_store_fb
    int stockGoods = 0;
    // Matched against the jgcl column of t_dm->adopricecl; a name that is not in the list leaves
    // the strategy unchosen.
    QString strategy = "批发价";

    explicit Pickers(const QString &f) : form(f)
    {
        // The lambda captures this, so the Pickers object must outlive every picker the form
        // opens; the destructor removes the runner. Each branch records the caller mode first,
        // because the form sets it before the dialog runs.
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            if (cls == "Tt_company_info") {
                modes[cls] = companyinfomode;
                // Writes the value into the named control of the form as the real picker does; the
                // tests then read it back from cxtxtdt1.
                Pick::deliver({form, "cxtxtdt1", ""}, partner);
            } else if (cls == "Tt_user_info") {
                modes[cls] = userinfomode;
                Pick::deliver({form, "cxtxtdt3", ""}, handler);
            } else if (cls == "Tt_flwh") {
                modes[cls] = flwhmode;
                // The third name differs by form: after btn9 the tests expect focus on cxtxtdt4
                // for the delivery and on cxclcdt1 for the return.
                Pick::deliver({form, "cbb1", form == "Tt_sale_ck" ? "cxtxtdt4" : "cxclcdt1"}, warehouse);
            } else if (cls == "Tt_store_fb") {
                modes[cls] = storefbmode;
                auto *picker = static_cast<Tt_store_fb *>(d);
                // The picker is shown so that its data set is live; the cursor is walked to the
                // wanted row, and btn1Click confirms it only if the loop stopped before eof.
                picker->show();
                Dataset *ds = t_dm->storedetail;
                for (ds->first(); !ds->eof(); ds->next())
                    if (ds->asString("store") == stockWarehouse && ds->asInteger("goodsid") == stockGoods)
                        break;
                // At eof no row matched, so nothing is picked and the form keeps an empty entry
                // row.
                if (!ds->eof())
                    picker->btn1Click();
                picker->hide();
                backTo(form);
            } else if (cls == "Tt_goods_info") {
                modes[cls] = goodsinfomode;
                // The goods list always takes its first record, whatever was typed; an empty list
                // confirms nothing.
                auto *g = static_cast<Tt_goods_info *>(d);
                g->show();
                Dataset *ds = t_dm->goodsinfo;
                if (ds->recordCount() > 0) {
                    ds->moveTo(0);
                    // btn21Click is this picker's confirm action, whereas the stock picker and the
                    // strategy picker confirm with btn1Click.
                    g->btn21Click();
                }
                g->hide();
                backTo(form);
            } else if (cls == "Tt_price_cl") {
                modes[cls] = priceclmode;
                auto *p = static_cast<Tt_price_cl *>(d);
                p->show();
                // The strategy list is searched by name, so the form receives the strategy whose
                // jgcl equals strategy.
                Dataset *ds = t_dm->adopricecl;
                for (ds->first(); !ds->eof(); ds->next())
                    if (ds->asString("jgcl") == strategy)
                        break;
                if (!ds->eof())
                    p->btn1Click();
                p->hide();
                backTo(form);
            }
        });
    }
    // Without this reset the runner would keep a pointer to a destroyed Pickers object once the
    // test returns.
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }
};

// Returns null when no child of that class has that object name, which is why captions wraps the
// lookup in QVERIFY2.
template <class W>
W *child(QWidget *form, const QString &name)
{
    return form->findChild<W *>(name);
}

// Reads back what a form stored in config.ini, so a test can check what was remembered and under
// which section and key.
QString remembered(const QString &section, const QString &key)
{
    return Config::ini().readString(section, key);
}

} // namespace

class TestSaleForms : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function. Tests that set their own modal runner
    // (rememberedChoicesAndLineEditor, historyButtons) rely on this to clear it.
    void cleanup()
    {
        Session::clear();
        FormRegistry::setModalRunner(nullptr);
    }

    // From an empty scratch table to a posted delivery: two lines picked from
    // stock and priced by the strategy, one line of a sales order without a
    // warehouse; each line leaves from its own warehouse at that warehouse's
    // average cost, the order's line from the header's warehouse.
    void deliveryEnterAndApprove()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers("Tt_sale_ck");
        Dialogs::Script script;
        // The register, as the order importer, appends the order's lines and
        // sets the settled amount as the real import does.
        FormRegistry::add("Tt_store_info", [](QWidget *p) -> QDialog * {
            if (storeinfomode == 12) {
                addScratchLine("t_sale_ck", "2||5|1");
                Pick::writeValue(Pick::findControl("Tt_sale_ck", "cxclcdt3"),
                                 rowsText("select printf('%.2f', sum(amount)) from t_sale_ck"));
            }
            return new QDialog(p);
        });
        auto form = openForm("Tt_sale_ck");
        auto *sale = static_cast<Tt_sale_ck *>(form.get());
        // The test starts without config.ini, so no strategy is shown and the settled box reads 0.
        QVERIFY(!Config::exists());
        QCOMPARE(form->cbb2->currentText(), QString());
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));

        // Each of these buttons opens a picker that Pickers answers; the three header boxes
        // checked below show what the pickers delivered.
        form->btn2->click();
        form->btn3->click();
        form->btn9->click();
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        // Opening the account view sets yhdetailmode to 4 for the delivery (5 for the return);
        // Pick::deliver then writes the account as the picker would.
        form->btn13Click();
        QCOMPARE(yhdetailmode, 4);
        Pick::deliver({"Tt_sale_ck", "cxtxtdt5", ""}, "工行");  // as the account picker does
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("客户乙"));
        QCOMPARE(form->cxtxtdt3->text(), QStringLiteral("张三"));
        QCOMPARE(form->cbb1->currentText(), QStringLiteral("仓库A"));

        // No strategy yet: the look-up refuses and points at the strategy.
        form->cxtxtdt4->setText("丙");
        enter(form->cxtxtdt4);
        QCOMPARE(script.lastText(), QStringLiteral("请选择销售出库的价格策略"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cbb2"));
        QVERIFY(!pickers.opened.contains("Tt_store_fb"));
        // Enter on the empty strategy opens the strategy picker.
        enter(form->cbb2->lineEdit());
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("批发价"));
        QCOMPARE(remembered("SALECK", "JIAGECELUE"), QStringLiteral("批发价"));

        // 商品丙 from 仓库B at the strategy's 12, two of them.
        pickers.stockWarehouse = "仓库B";
        pickers.stockGoods = 3;
        // cbb3 chooses how the typed code is looked up. Index 2 is used here with a name fragment,
        // and index 0 below with the barcode 6901.
        form->cbb3->setCurrentIndex(2);
        form->cxtxtdt4->setText("丙");
        enter(form->cxtxtdt4);
        // The picked stock row fills the goods id and warehouse labels, the price comes from 批发价
        // (12) and the quantity starts at 1.
        QCOMPARE(sale->lbl2->text(), QStringLiteral("3"));
        QCOMPARE(sale->lbl3->text(), QStringLiteral("仓库B"));
        QCOMPARE(form->cxclcdt2->text(), QStringLiteral("12"));
        QCOMPARE(form->cxclcdt1->text(), QStringLiteral("1"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt1"));
        // The stored line has total 2, so the typed 2 replaces the shown 1 and is not appended to
        // it.
        QTest::keyClicks(form->cxclcdt1, "2");
        enter(form->cxclcdt1);
        enter(form->cxclcdt2);
        // Pressing Enter through quantity, price and the add button adds the line, and the labels
        // are cleared for the next pick.
        enter(form->btn11);
        QVERIFY(sale->lbl2->text().isEmpty());
        QVERIFY(sale->lbl3->text().isEmpty());

        // 商品甲 from 仓库A, its strategy price 8 overwritten by 7.5, four.
        pickers.stockWarehouse = "仓库A";
        pickers.stockGoods = 1;
        form->cbb3->setCurrentIndex(0);
        form->cxtxtdt4->setText("6901");
        // Clicking btn4 looks up like pressing Enter. The price 8 from the strategy can then be
        // overwritten before the line is added; the stored line also carries the goods' remark
        // 备注甲.
        form->btn4->click();
        QCOMPARE(form->cxclcdt2->text(), QStringLiteral("8"));
        form->cxclcdt2->setText("7.5");
        form->cxclcdt1->setText("4");
        form->btn11->click();

        // A sales order's line, without a warehouse.
        QVERIFY(sale->btn18->isEnabled());
        sale->btn18->click();
        QCOMPARE(storeinfomode, 12);
        // The single message is still the earlier strategy refusal, so the import itself showed
        // none.
        QVERIFY2(script.shown.size() == 1, qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, store, total, price, amount, bz from t_sale_ck order by ID"),
                 QStringLiteral("3|仓库B|2|12|24|;1|仓库A|4|7.5|30|备注甲;2||1|5|5|"));
        // 2 × 12 + 4 × 7.5 + 1 × 5 = 24 + 30 + 5 = 59.00.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("59.00"));

        // 40 received into 工行, 1 discount.
        form->cxclcdt4->setText("1");
        // The discount lowers the settled amount: 59 − 1 = 58.00. The test then overrides it with
        // 40 received.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("58.00"));
        form->cxclcdt3->setText("40");
        // F8 approves. The header has 41 settled (40 received + 1 discount) and 18 open (59 − 41),
        // and the scratch table is emptied.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.size() == 1, qPrintable(script.lastText()));
        QVERIFY(form->scratch()->isEmpty());
        QCOMPARE(rowsText("select count(*) from t_sale_ck"), QStringLiteral("0"));
        QCOMPARE(rowsText("select ywlx, companyid, amount, yjs, wjs, yhje, store from t_bill_header"),
                 QStringLiteral("销售出库|3|59|41|18|1|"));
        // Each line is costed at its own warehouse's average: 4 at 5 = 20, and 2 at 仓库B's 9 = 18.
        // The order line goes out of the header warehouse 仓库A, where it has no cost. The margin
        // rate is margin / amount × 100, e.g. 10 / 30 → 33.333333.
        QCOMPARE(rowsText("select goodsid, store, total, price, amount, cb, ml, mll, bz from t_bill_detail order by goodsid"),
                 QStringLiteral("1|仓库A|4|7.5|30|20|10|33.333333|备注甲;"
                                "2|仓库A|1|5|5|0|5|100|备注乙;"
                                "3|仓库B|2|12|24|18|6|25|"));
        // 仓库A goods 1 drops from 10|50 to 6|30. Goods 2 gets a new row at −1 with no value, and
        // 仓库B goods 3 is emptied but keeps its price 9.
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|6|30|5;仓库A|2|-1|0|0;仓库A|3|2|12|6;仓库B|3|0|0|9"));
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QStringLiteral("1|6|30|5;2|-1|0|0;3|2|12|6"));
        QCOMPARE(rowsText("select goodsid, totalxs, amountxs, total, amount, ml, mll from t_jxc order by goodsid"),
                 QStringLiteral("1|4|30|6|30|10|33.333333;2|1|5|-1|0|5|100;3|2|24|-2|-18|6|25"));
        QCOMPARE(rowsText("select amountys, ysyjs, yswjs from t_company_info where companyinfo='客户乙'"),
                 QStringLiteral("59|41|18"));
        // Only the open 18 becomes a receivable record; the 40 received goes into 工行, whose
        // balance is then 1040.
        QCOMPARE(rowsText("select amount, wjs from t_ysjs_detail"), QStringLiteral("59|18"));
        QCOMPARE(rowsText("select szlb, szxm, sr, srzh from t_sz_detail"), QStringLiteral("收入|收销售款|40|工行"));
        QCOMPARE(rowsText("select sr, amount from t_yh_detail where yhname='工行'"), QStringLiteral("40|1040"));
        QCOMPARE(rowsText("select packthno from t_packthno where goodsid=3"), QStringLiteral("1"));
        // The header keeps its values for the next document.
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("客户乙"));
        QCOMPARE(form->cxclcdt4->text(), QStringLiteral("1"));
        // Caller modes the delivery sets for each picker; the return test expects its own set.
        QCOMPARE(pickers.modes.value("Tt_company_info"), 4);
        QCOMPARE(pickers.modes.value("Tt_user_info"), 4);
        QCOMPARE(pickers.modes.value("Tt_flwh"), 9);
        QCOMPARE(pickers.modes.value("Tt_store_fb"), 5);
        QCOMPARE(pickers.modes.value("Tt_price_cl"), 2);
        // The fake importer is removed so that later tests get the registry's own Tt_store_info,
        // if any.
        FormRegistry::remove("Tt_store_info");
    }

    // From an empty scratch table to a posted return: goods from the goods
    // list, priced 0 without a strategy and by it once chosen; each line
    // enters the warehouse the header named when it was added.
    void returnEnterAndApprove()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers("Tt_sale_th");
        Dialogs::Script script;
        auto form = openForm("Tt_sale_th");
        QCOMPARE(form->cbb2->currentText(), QString());
        form->btn2->click();
        form->btn3->click();
        form->btn9->click();
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt1"));
        // The return opens the account view in mode 5, where the delivery uses 4.
        form->btn13Click();
        QCOMPARE(yhdetailmode, 5);

        // 商品丙 without a strategy: price 0, typed 10; two into 仓库A.
        form->cbb3->setCurrentIndex(2);
        form->cxtxtdt4->setText("商品丙");
        enter(form->cxtxtdt4);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(form->lbl2->text(), QStringLiteral("3"));
        QCOMPARE(form->cxclcdt2->text(), QStringLiteral("0"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt1"));
        form->cxclcdt1->setText("2");
        form->cxclcdt2->setText("10");
        form->btn11->click();

        // 批发价 from the list; 商品甲 at its 8, one into 仓库B.
        form->cbb2->setCurrentIndex(form->cbb2->findText("批发价"));
        QCOMPARE(remembered("SALE", "XSTHJIAGECELUE"), QStringLiteral("批发价"));
        // The header warehouse changes before the second line is added. The line added earlier
        // keeps 仓库A, because each line takes the warehouse the header named when that line was
        // added.
        pickers.warehouse = "仓库B";
        form->btn9->click();
        form->cbb3->setCurrentIndex(0);
        form->cxtxtdt4->setText("6901");
        form->btn4->click();
        QCOMPARE(form->cxclcdt2->text(), QStringLiteral("8"));
        form->btn11->click();
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, store, total, price, amount, bz from t_sale_th order by ID"),
                 QStringLiteral("3|仓库A|2|10|20|;1|仓库B|1|8|8|备注甲"));
        // 2 × 10 + 1 × 8 = 28.00.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("28.00"));

        // Paid back in full in cash.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_sale_th"), QStringLiteral("0"));
        QCOMPARE(rowsText("select ywlx, companyid, amount, yjs, wjs, yhje from t_bill_header"),
                 QStringLiteral("销售退回|3|-28|-28|0|0"));
        // Cost per line: goods 3 enters 仓库A at that warehouse's 6 (2 × 6 = 12). Goods 1 enters
        // 仓库B, which has no row, at the goods' overall 5. The margin rate is margin / amount ×
        // 100, e.g. 3 / −8 → −37.5.
        QCOMPARE(rowsText("select goodsid, store, total, price, amount, cb, ml, mll from t_bill_detail order by goodsid"),
                 QStringLiteral("1|仓库B|-1|8|-8|5|3|-37.5;3|仓库A|-2|10|-20|12|8|-40"));
        // Every table at the warehouse's cost P; a warehouse without a row at
        // the goods' overall average, never at the return's price.
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QStringLiteral("1|11|55|5;3|6|42|7"));
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|10|50|5;仓库A|3|4|24|6;仓库B|1|1|5|5;仓库B|3|2|18|9"));
        QCOMPARE(rowsText("select goodsid, totalxs, amountxs, total, amount, ml, mll from t_jxc order by goodsid"),
                 QStringLiteral("1|-1|-8|11|55|-3|37.5;3|-2|-20|2|12|-8|40"));
        QCOMPARE(rowsText("select amountys, ysyjs, yswjs from t_company_info where companyinfo='客户乙'"),
                 QStringLiteral("-28|-28|0"));
        // With nothing open, no receivable record is made. A settlement of −28 is recorded and 28
        // in cash goes out, leaving the cash balance at −28.
        QCOMPARE(rowsText("select count(*) from t_ysjs_detail"), QStringLiteral("0"));
        QCOMPARE(rowsText("select jslx, amount, jsamount from t_js_detail"), QStringLiteral("应收|-28|-28"));
        QCOMPARE(rowsText("select szlb, szxm, zc, zczh from t_sz_detail"), QStringLiteral("支出|付退回款|28|现金"));
        QCOMPARE(rowsText("select zc, amount from t_yh_detail where yhname='现金'"), QStringLiteral("28|-28"));
        QCOMPARE(pickers.modes.value("Tt_company_info"), 5);
        QCOMPARE(pickers.modes.value("Tt_user_info"), 5);
        QCOMPARE(pickers.modes.value("Tt_flwh"), 10);
        QCOMPARE(pickers.modes.value("Tt_goods_info"), 5);
    }

    // A goods barred from sale cannot be picked from stock: the entry row
    // stays empty and no line can be added.
    void deliveryRefusesSaleBarredGoods()
    {
        TestDatabase tdb;
        shop(tdb);
        // spjx=1 bars goods 1 from sale. The strategy is already stored so the look-up gets as far
        // as the stock picker, and the test checks that this picker is the only dialog opened.
        Sql::exec("update t_goods_info set spjx=1 where goodsid=1");
        Config::ini().writeString("SALECK", "JIAGECELUE", "批发价");
        Pickers pickers("Tt_sale_ck");
        pickers.stockWarehouse = "仓库A";
        pickers.stockGoods = 1;
        Dialogs::Script script;
        auto form = openForm("Tt_sale_ck");
        auto *sale = static_cast<Tt_sale_ck *>(form.get());
        form->cbb3->setCurrentIndex(0);
        form->cxtxtdt4->setText("6901");
        enter(form->cxtxtdt4);
        QCOMPARE(pickers.opened, QStringList({"Tt_store_fb"}));
        QCOMPARE(script.lastText(), QStringLiteral("商品:商品甲已禁销"));
        // The barred pick leaves the labels empty, so the add button then refuses as if nothing
        // had been picked.
        QVERIFY(form->lbl2->text().isEmpty());
        QVERIFY(sale->lbl3->text().isEmpty());
        form->btn11->click();
        QCOMPARE(script.lastText(), QStringLiteral("请重新选择商品信息！"));
        QCOMPARE(rowsText("select count(*) from t_sale_ck"), QStringLiteral("0"));
    }

    // Each check shows its message and focuses its control; nothing is written.
    void approvalChecks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString ck = "Tt_sale_ck", th = "Tt_sale_th";
        // The rows follow the checks in their order: customer, handler, then the warehouse on the
        // return only, the settled amount, and the account. Each row fills in the fields that the
        // checks before it need.
        QTest::newRow("delivery: no customer") << ck << "" << "" << "" << "" << "" << "请选择有效【采购单位】" << "cxtxtdt1";
        QTest::newRow("delivery: unknown customer") << ck << "客户X" << "张三" << "" << "" << "" << "请选择有效【采购单位】"
                                                    << "cxtxtdt1";
        QTest::newRow("delivery: no handler") << ck << "客户乙" << "" << "" << "" << "" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("delivery: unknown handler") << ck << "客户乙" << "李四" << "" << "" << "" << "请选择有效【经办人】"
                                                   << "cxtxtdt3";
        // With the single line of 5 × 2, the total is 10, so 10.01 is above it.
        QTest::newRow("delivery: settled above the total") << ck << "客户乙" << "张三" << "" << "10.01" << ""
                                                           << "结算金额大于出库金额,请重新收入" << "cxclcdt3";
        // The delivery gets as far as the account check with an empty header warehouse, so the
        // delivery does not require one.
        QTest::newRow("delivery: unknown account") << ck << "客户乙" << "张三" << "" << "" << "农行"
                                                   << "请选择有效【收款账户】" << "cxtxtdt5";
        QTest::newRow("return: no customer") << th << "" << "" << "" << "" << "" << "请选择有效【退回单位】" << "cxtxtdt1";
        QTest::newRow("return: no handler") << th << "客户乙" << "" << "仓库A" << "" << "" << "请选择有效【经办人】"
                                            << "cxtxtdt3";
        QTest::newRow("return: no warehouse, though the line has one")
            << th << "客户乙" << "张三" << "" << "" << "" << "请选择有效【存放仓库】" << "cbb1";
        QTest::newRow("return: unknown warehouse") << th << "客户乙" << "张三" << "仓库X" << "" << ""
                                                   << "请选择有效【存放仓库】" << "cbb1";
        QTest::newRow("return: settled above the total") << th << "客户乙" << "张三" << "仓库A" << "10.01" << ""
                                                         << "结算金额大于退回金额,请重新收入" << "cxclcdt3";
        QTest::newRow("return: unknown account") << th << "客户乙" << "张三" << "仓库A" << "" << "农行"
                                                 << "请选择有效【付款账户】" << "cxtxtdt5";
    }
    void approvalChecks()
    {
        QFETCH(QString, form);
        QFETCH(QString, partner);
        QFETCH(QString, handler);
        QFETCH(QString, warehouse);
        QFETCH(QString, settled);
        QFETCH(QString, account);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        const QString scratch = form == "Tt_sale_ck" ? "t_sale_ck" : "t_sale_th";
        // One line is put in the scratch table so that F8 runs the checks; without lines F8 does
        // nothing, as approvalWithoutLines checks.
        addScratchLine(scratch, "1|仓库A|5|2");
        Dialogs::Script script;
        auto f = openForm(form);
        f->cxtxtdt1->setText(partner);
        f->cxtxtdt3->setText(handler);
        // cbb1 takes free text, so a warehouse that is not in the list, such as 仓库X, reaches the
        // check.
        f->cbb1->setEditText(warehouse);
        f->cxclcdt3->setText(settled);
        f->cxtxtdt5->setText(account);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), message);
        QCOMPARE(focusName(f.get()), focus);
        // A refused approval keeps the line, posts no header and leaves goods 1's stock at its
        // fixture value.
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("1"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        QCOMPARE(rowsText("select total, amount from t_stock where goodsid=1"), QStringLiteral("10|50"));
    }

    // F8 without lines does nothing and says nothing.
    void approvalWithoutLines_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("delivery") << "Tt_sale_ck";
        QTest::newRow("return") << "Tt_sale_th";
    }
    void approvalWithoutLines()
    {
        QFETCH(QString, form);
        TestDatabase tdb;
        shop(tdb);
        Dialogs::Script script;
        auto f = openForm(form);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F8);
        // No message is shown either, not only no posting.
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
    }

    // The strategy shown at opening: the remembered one when it still exists,
    // else the first of the list; without config.ini none.
    void strategyRestored_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("withConfig");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Each form has its own config key, and both are exercised with the same five cases.
        for (const QString form : {"Tt_sale_ck", "Tt_sale_th"}) {
            const QByteArray f = form.toLatin1();
            QTest::newRow((f + ": no config.ini").constData()) << form << false << "" << "";
            QTest::newRow((f + ": remembered").constData()) << form << true << "批发价" << "批发价";
            // Blanks around the stored name are trimmed before it is matched. A name not in the
            // list, or nothing stored, falls back to the first entry, 零售价.
            QTest::newRow((f + ": remembered with blanks").constData()) << form << true << " 批发价 " << "批发价";
            QTest::newRow((f + ": no such strategy").constData()) << form << true << "批发" << "零售价";
            QTest::newRow((f + ": nothing remembered").constData()) << form << true << "" << "零售价";
        }
    }
    void strategyRestored()
    {
        QFETCH(QString, form);
        QFETCH(bool, withConfig);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestDatabase tdb;
        shop(tdb);
        const bool delivery = form == "Tt_sale_ck";
        // The config file is created only when withConfig is set, so the first case opens with no
        // config.ini at all.
        if (withConfig)
            QVERIFY(Config::ini().writeString(delivery ? "SALECK" : "SALE", delivery ? "JIAGECELUE" : "XSTHJIAGECELUE",
                                              stored));
        auto f = openForm(form);
        QCOMPARE(f->cbb2->currentText(), shown);
        // Three built-in strategies plus the shop's 批发价.
        QCOMPARE(f->cbb2->count(), 4);
        QCOMPARE(Config::exists(), withConfig);  // opening writes nothing
    }

    // The strategy box takes Backspace and Enter only; a name shortened by
    // Backspace is no strategy, and the delivery refuses to pick with it.
    void strategyTyping()
    {
        TestDatabase tdb;
        shop(tdb);
        Pickers pickers("Tt_sale_ck");
        Dialogs::Script script;
        Config::ini().writeString("SALECK", "JIAGECELUE", "批发价");
        auto form = openForm("Tt_sale_ck");
        QLineEdit *edit = form->cbb2->lineEdit();
        edit->setFocus();
        // The cursor is moved to the end without selecting, so the typed letters would append if
        // they were accepted; the unchanged text shows they are ignored.
        edit->end(false);
        QTest::keyClicks(edit, "xy");
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("批发价"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Backspace still works and the shortened name is remembered at once, even though no
        // strategy has that name.
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("批发"));
        QCOMPARE(remembered("SALECK", "JIAGECELUE"), QStringLiteral("批发"));
        // Enter on a box that is not empty moves on to the code box and does not open the strategy
        // picker.
        enter(edit);  // not empty: on to the code box
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        QVERIFY(!pickers.opened.contains("Tt_price_cl"));
        form->cxtxtdt4->setText("6901");
        enter(form->cxtxtdt4);
        QCOMPARE(script.lastText(), QStringLiteral("请选择销售出库的价格策略"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cbb2"));
        QVERIFY(!pickers.opened.contains("Tt_store_fb"));
    }

    // The drop-down reads the strategies again; choosing one remembers it, and
    // on the delivery moves on to the code box.
    void strategyDropDown_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("delivery") << "Tt_sale_ck" << "SALECK" << "JIAGECELUE" << "cxtxtdt4";
        QTest::newRow("return") << "Tt_sale_th" << "SALE" << "XSTHJIAGECELUE" << "cbb2";
    }
    void strategyDropDown()
    {
        QFETCH(QString, form);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, focusAfter);
        TestDatabase tdb;
        shop(tdb);
        auto f = openForm(form);
        // The new strategy is inserted after the form opened, so the box does not list it until
        // the drop-down reloads.
        Sql::exec("insert into t_price_cl (jgclid, jgcl) values (5, '团购价')");
        QCOMPARE(f->cbb2->findText("团购价"), -1);
        f->cbb2->setFocus();
        f->cbb2->showPopup();
        f->cbb2->hidePopup();
        // Opening the popup reloads the list, to five entries, and clears the current choice.
        QCOMPARE(f->cbb2->count(), 5);
        QCOMPARE(f->cbb2->currentText(), QString());
        f->cbb2->setCurrentIndex(f->cbb2->findText("团购价"));
        QCOMPARE(remembered(section, key), QStringLiteral("团购价"));
        // After a choice the delivery moves on to the code box; the return keeps focus on the
        // strategy box.
        QCOMPARE(focusName(f.get()), focusAfter);
    }

    // The form's own captions, object names and caller modes.
    void captions_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("approve");      // objectName|caption
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("strategyButton");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("hints");    // btn2, btn9, btn13, strategy picker
        QTest::newRow("delivery") << "Tt_sale_ck" << "btn15|审核出库(F8)" << "btn14|报表设计" << "btn12" << "加入出库单"
                                  << "销售出库" << "购货单位" << "收款账户"
                                  << QStringList{"鼠标单击选择购货单位", "选择仓库", "鼠标单击选择操作账户",
                                                 "鼠标单击选择价格策略"};
        QTest::newRow("return") << "Tt_sale_th" << "btn14|审核入库(F8)" << "btn12|报表设计" << "btn15" << "加入退回单"
                                << "销售退回单" << "退回单位" << "付款账户"
                                << QStringList{"鼠标单击选择退回单位", "查询操作仓库", "选择操作账户", "选择操作价格策略"};
    }
    void captions()
    {
        QFETCH(QString, form);
        QFETCH(QString, approve);
        QFETCH(QString, design);
        QFETCH(QString, strategyButton);
        QFETCH(QString, add);
        QFETCH(QString, title);
        QFETCH(QString, partner);
        QFETCH(QString, account);
        QFETCH(QStringList, hints);
        TestDatabase tdb;
        shop(tdb);
        auto f = openForm(form);
        for (const QString &b : {approve, design}) {
            // Each entry is "objectName|caption"; the caption is everything after the first bar.
            auto *button = child<QPushButton>(f.get(), b.section('|', 0, 0));
            QVERIFY2(button, qPrintable(b));
            QCOMPARE(button->text(), b.section('|', 1));
        }
        // The strategy button has a different object name on each form, but both must be the
        // form's strategyPicker.
        QCOMPARE(child<QToolButton>(f.get(), strategyButton), f->strategyPicker);
        QCOMPARE(f->btn11->text(), add);
        QCOMPARE(f->cxlbl5->text(), title);
        QCOMPARE(f->cxlbl1->text(), partner);
        bool accountLabel = false;
        // The account caption is found by its text among all labels of pnl2, whatever the label's
        // name.
        for (QLabel *l : f->pnl2->findChildren<QLabel *>())
            accountLabel = accountLabel || l->text() == account;
        QVERIFY(accountLabel);
        QCOMPARE(QStringList({f->btn2->toolTip(), f->btn9->toolTip(), f->btn13->toolTip(), f->strategyPicker->toolTip()}),
                 hints);
        // The space after one caption and before the other is part of the expected text.
        QCOMPARE(f->btn16->text(), QStringLiteral("销售明细 "));
        QCOMPARE(f->btn17->text(), QStringLiteral(" 应收历史"));
    }

    // The print box and the search mode are remembered under the form's own
    // keys; F9 opens the line editor in the form's mode.
    void rememberedChoicesAndLineEditor_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("printKey");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("xgmodeValue");
        QTest::newRow("delivery") << "Tt_sale_ck" << "XSCKPRINTS" << "SALECK" << 3;
        QTest::newRow("return") << "Tt_sale_th" << "XSTHPRINTS" << "SALETH" << 4;
    }
    void rememberedChoicesAndLineEditor()
    {
        QFETCH(QString, form);
        QFETCH(QString, printKey);
        QFETCH(QString, section);
        QFETCH(int, xgmodeValue);
        TestDatabase tdb;
        shop(tdb);
        const bool installEditor = !FormRegistry::contains("Tt_xg");
        if (installEditor)
            FormRegistry::add("Tt_xg", [](QWidget *p) -> QDialog * { return new QDialog(p); });
        QStringList opened;
        // Records the caller-mode global at the moment the editor runs, which shows the mode F9
        // set for this form.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << QString::number(xgmode); Q_UNUSED(d); });
        addScratchLine(form == "Tt_sale_ck" ? "t_sale_ck" : "t_sale_th", "1|仓库A|5|2");
        {
            auto f = openForm(form);
            // Ticking and unticking makes the print box store "0", not leave its key unwritten.
            f->cxchckbx1->click();  // ticked, then unticked
            f->cxchckbx1->click();
            // Index 3 is checked after reopening both as the box's index and as the text stored
            // under CHAXUN.
            f->cbb3->setCurrentIndex(3);
            QTest::keyClick(f->cxtxtdt4, Qt::Key_F9);
        }
        QCOMPARE(opened, QStringList({QString::number(xgmodeValue)}));
        QCOMPARE(Config::ini().readString("PRINTS", printKey), QStringLiteral("0"));
        auto f = openForm(form);
        QVERIFY(!f->cxchckbx1->isChecked());
        QCOMPARE(f->cbb3->currentIndex(), 3);
        QCOMPARE(Config::ini().readString(section, "CHAXUN"), f->cbb3->currentText());
        if (installEditor)
            FormRegistry::remove("Tt_xg");
    }

    // Adding without a pick, or a goods gone since, adds nothing; voiding asks.
    void lineMessages_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("delivery") << "Tt_sale_ck";
        QTest::newRow("return") << "Tt_sale_th";
    }
    void lineMessages()
    {
        QFETCH(QString, form);
        TestDatabase tdb;
        shop(tdb);
        const QString scratch = form == "Tt_sale_ck" ? "t_sale_ck" : "t_sale_th";
        addScratchLine(scratch, "1|仓库A|5|2");
        Dialogs::Script script;
        auto f = openForm(form);
        // The existing line of 5 × 2 is totalled at opening as 10.00.
        QCOMPARE(f->cxclcdt3->text(), QStringLiteral("10.00"));
        f->btn11->click();
        QCOMPARE(script.lastText(), QStringLiteral("请重新选择商品信息！"));
        QCOMPARE(focusName(f.get()), QStringLiteral("cxtxtdt4"));
        // A goods id that the shop has no goods for stands for a goods picked but gone since;
        // adding it is refused and the line count stays 1.
        f->lbl2->setText("99");
        f->btn11->click();
        QCOMPARE(script.lastText(), QStringLiteral("请检查商品信息后重新录入！"));
        QCOMPARE(focusName(f.get()), QStringLiteral("cxtxtdt4"));
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("1"));
        // Answering No to the void question keeps the line; answering Yes empties the scratch
        // table and resets the settled box to 0. Both forms are expected to ask the same question.
        script.answer(Dialogs::Answer::No);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(script.lastText(), QStringLiteral("确定作废本次退货单据吗？"));
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("1"));
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("0"));
        QCOMPARE(f->cxclcdt3->text(), QStringLiteral("0"));
    }

    // The history buttons: the customer first, then the right, then the form
    // in its caller mode; they are live once their forms are installed.
    void historyButtons_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("noCustomer");
        QTest::addColumn<int>("saleMode");
        QTest::addColumn<int>("ysMode");
        QTest::newRow("delivery") << "Tt_sale_ck" << "请选择输入采购单位" << 5 << 4;
        QTest::newRow("return") << "Tt_sale_th" << "请选择输入退回单位" << 6 << 5;
    }
    void historyButtons()
    {
        QFETCH(QString, form);
        QFETCH(QString, noCustomer);
        QFETCH(int, saleMode);
        QFETCH(int, ysMode);
        TestDatabase tdb;
        shop(tdb);
        Dialogs::Script script;
        QStringList opened;
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->objectName(); });
        const QStringList installed{"Tt_sale_detail", "Tt_ys_detail"};
        // With the history forms unregistered, both buttons start disabled.
        for (const QString &n : installed)
            FormRegistry::remove(n);  // the real ones, when built in
        auto f = openForm(form);
        QVERIFY(!f->btn16->isEnabled());
        QVERIFY(!f->btn17->isEnabled());
        for (const QString &n : installed)
            FormRegistry::add(n, [n](QWidget *p) -> QDialog * {
                auto *d = new QDialog(p);
                d->setObjectName(n);
                return d;
            });
        QVERIFY(f->btn16->isEnabled());
        QVERIFY(f->btn17->isEnabled());

        // Without a customer both buttons refuse and put focus on the customer box.
        for (QPushButton *b : {f->btn16, f->btn17}) {
            b->click();
            QCOMPARE(script.lastText(), noCustomer);
            QCOMPARE(focusName(f.get()), QStringLiteral("cxtxtdt1"));
        }
        f->cxtxtdt1->setText("客户乙");
        f->btn16->click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[销售出库明细]权限，请联系系统管理赋予权限"));
        f->btn17->click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[应收明细]权限，请联系系统管理赋予权限"));
        // Missing rights stop both buttons before any form is run.
        QVERIFY(opened.isEmpty());
        // Rights are granted to operator 2, the operator shop() opened the session for.
        grant(2, "销售出库明细");
        grant(2, "应收明细");
        f->btn16->click();
        QCOMPARE(saledetailmode, saleMode);
        f->btn17->click();
        QCOMPARE(ysdetailmode, ysMode);
        // Each button runs its own form once, in the order clicked.
        QCOMPARE(opened, installed);
        for (const QString &n : installed)
            FormRegistry::remove(n);
    }
};

// QTEST_MAIN is used, not the GUI-less main of the other tests, because these tests create and
// drive widgets.
QTEST_MAIN(TestSaleForms)
#include "tst_sale_forms.moc"
