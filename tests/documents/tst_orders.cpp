/*
 * Drives the purchase-order and sales-order forms through their widgets against a fresh test
 * database. The first test types a partner, a handler, a remark and two goods lines with Enter and
 * clicks, approves with F8, and checks the scratch table, bill header and bill detail. It also
 * checks that no stock, ledger or account table changed. A second data-driven test fires each
 * refusal or confirmation path and compares the last scripted dialog text and the focused control.
 * GoodsPicker replaces the modal runner for its lifetime so goods are picked without a user, and
 * cleanup() ends the session after every row.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/orderform.h"
#include "masterdata/f_goods_info.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// Loads the posting fixture, gives goods 1 and 3 the barcodes the entry test types, and starts a
// session as user 2 on the test database's file; only the path is handed on, so the TestDatabase
// must stay alive for the whole test.
void shop(const TestDatabase &tdb)
{
    loadPostingFixture();
    Sql::exec("update t_goods_info set tm='6901' where goodsid=1");
    Sql::exec("update t_goods_info set tm='6903' where goodsid=3");
    Session::start(2, "张三", tdb.path(), QString());
}

// Any name other than the purchase form's opens the sales form; the form is activated before it is
// returned so focus checks and key clicks reach it.
std::unique_ptr<OrderForm> openForm(const QString &name)
{
    std::unique_ptr<OrderForm> form;
    if (name == "Tt_buy_dd")
        form.reset(new Tt_buy_dd);
    else
        form.reset(new Tt_sale_dd);
    activateWindow(form.get());
    return form;
}

// The goods picker is the real one, picking the first goods it lists.
struct GoodsPicker
{
    QList<int> modes;
    explicit GoodsPicker(const QString &formName)
    {
        // While the picker lives, every modal dialog goes through this runner; dialogs of any
        // class but the goods list return untouched.
        FormRegistry::setModalRunner([this, formName](QDialog *d) {
            if (QString(d->metaObject()->className()) != "Tt_goods_info")
                return;
            // Records the mode the goods list was opened in, so the test can check which form
            // opened it and how often.
            modes << goodsinfomode;
            auto *g = static_cast<Tt_goods_info *>(d);
            g->show();
            Dataset *ds = t_dm->goodsinfo;
            // An empty goods list picks nothing; btn21Click is pressed only with row 0 current.
            if (ds->recordCount() > 0) {
                ds->moveTo(0);
                g->btn21Click();
            }
            g->hide();
            // Focus goes back to the order form found by name, so the Enter chain and the focus
            // checks after a pick run against it.
            QWidget *form = Pick::findForm(formName);
            QApplication::setActiveWindow(form);
            QTest::qWaitForWindowActive(form);
        });
    }
    // Clears the runner so it cannot outlive the picker and call back into a destroyed object.
    ~GoodsPicker() { FormRegistry::setModalRunner(nullptr); }
};

// Gives an empty name when nothing in the form has focus.
QString focusedControl(QWidget *form)
{
    QWidget *f = form->focusWidget();
    return f ? f->objectName() : QString();
}

} // namespace

class TestOrders : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Session::clear(); }

    void enterAndApprove_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("scratch");
        QTest::addColumn<QString>("ywlx");
        QTest::addColumn<int>("goodsMode");
        // goodsMode is the value GoodsPicker must record when the code box opens the goods list
        // from this form.
        QTest::newRow("purchase order") << "Tt_buy_dd" << "t_buy_dd" << "采购订单" << 12;
        QTest::newRow("sales order") << "Tt_sale_dd" << "t_sale_dd" << "销售订单" << 13;
    }
    // From an empty scratch table to a posted order that leaves stock and
    // balances as they were.
    void enterAndApprove()
    {
        QFETCH(QString, form);
        QFETCH(QString, scratch);
        QFETCH(QString, ywlx);
        QFETCH(int, goodsMode);
        TestDatabase tdb;
        shop(tdb);
        GoodsPicker picker(form);
        Dialogs::Script script;
        auto f = openForm(form);
        // A fresh form starts in the code box, with the warehouse combo hidden.
        QCOMPARE(focusedControl(f.get()), QStringLiteral("cxtxtdt4"));
        QVERIFY(!f->cbb1->isVisible());
        // Enter goes partner → handler → remark → code box.
        f->cxtxtdt1->setText("供应商甲");
        f->cxtxtdt1->setFocus();
        enter(f->cxtxtdt1);
        QCOMPARE(focusedControl(f.get()), QStringLiteral("cxtxtdt3"));
        f->cxtxtdt3->setText("张三");
        enter(f->cxtxtdt3);
        QCOMPARE(focusedControl(f.get()), QStringLiteral("cxtxtdt2"));
        // The remark arrives as a key press that carries text, not through setText, so it passes
        // through the box's own key handling.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("下周到货"));
        QApplication::sendEvent(f->cxtxtdt2, &typed);
        enter(f->cxtxtdt2);
        QCOMPARE(focusedControl(f.get()), QStringLiteral("cxtxtdt4"));

        // Barcode 6901 with quantity 3 at 2.5; barcode 6903 with empty boxes.
        f->cxtxtdt4->setText("6901");
        enter(f->cxtxtdt4);
        // One Enter on the barcode opens the goods list exactly once, in this form's mode; lbl2
        // then shows goods 1 and focus moves to the quantity box.
        QCOMPARE(picker.modes, QList<int>({goodsMode}));
        QCOMPARE(f->lbl2->text(), QStringLiteral("1"));
        QCOMPARE(focusedControl(f.get()), QStringLiteral("cxclcdt1"));
        QTest::keyClicks(f->cxclcdt1, "3");
        enter(f->cxclcdt1);
        QTest::keyClicks(f->cxclcdt2, "2.5");
        enter(f->cxclcdt2);
        // Enter on the add button stores the first line; the second line is added by click with
        // both boxes empty and is stored as quantity 1 at price 0.
        enter(f->btn11);
        f->cxtxtdt4->setText("6903");
        enter(f->cxtxtdt4);
        f->btn11->click();
        // No dialog may appear; if one did, its text is printed with the failure.
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, total, price, amount from " + scratch),
                 QStringLiteral("1|3|2.5|7.5;3|1|0|0"));
        QVERIFY(f->lbl2->text().isEmpty());

        // Snapshot of the stock, warehouse, ledger, pack, partner and account tables, so approval
        // can be shown to change none of them.
        const QString before = rowsText("select * from t_stock") + rowsText("select * from t_store")
                               + rowsText("select * from t_jxc") + rowsText("select * from t_packno")
                               + rowsText("select * from t_company_info") + rowsText("select * from t_yh_detail");
        // F8 approves; the header must hold partner 2, handler 2, the remark and null settled,
        // unsettled and discount columns, and the details an empty store.
        QTest::keyClick(f->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QVERIFY(f->scratch()->isEmpty());
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("0"));
        QCOMPARE(rowsText("select ywlx, companyid, amount, jbrid, store, bz, yjs, wjs, yhje from t_bill_header"),
                 ywlx + "|2|7.5|2||下周到货|null|null|null");
        QCOMPARE(rowsText("select goodsid, ywlx, total, price, amount, store from t_bill_detail order by goodsid"),
                 "1|" + ywlx + "|3|2.5|7.5|;3|" + ywlx + "|1|0|0|");
        const QString after = rowsText("select * from t_stock") + rowsText("select * from t_store")
                              + rowsText("select * from t_jxc") + rowsText("select * from t_packno")
                              + rowsText("select * from t_company_info") + rowsText("select * from t_yh_detail");
        QCOMPARE(after, before);
        // Orders create no payable, settlement, income or expense rows.
        QCOMPARE(rowsText("select (select count(*) from t_yfjs_detail) + (select count(*) from t_js_detail) + "
                          "(select count(*) from t_sz_detail)"),
                 QStringLiteral("0"));
    }

    // The checks and messages of each order form with the focused control.
    void messages_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        for (const QString form : {"Tt_buy_dd", "Tt_sale_dd"}) {
            const QByteArray p = form.toLatin1() + ": ";
            // Each row gives the action, the message the last dialog must show and the control
            // that must then hold focus; an empty focus skips that check.
            QTest::newRow(p + "no partner") << form << "" << "张三" << "F8" << "请选择有效【供货单位】" << "cxtxtdt1";
            QTest::newRow(p + "unknown partner")
                << form << "某公司" << "张三" << "F8" << "请选择有效【供货单位】" << "cxtxtdt1";
            QTest::newRow(p + "unknown handler")
                << form << "客户乙" << "李四" << "F8" << "请选择有效【经办人】" << "cxtxtdt3";
            // With no code entered, add has no picked goods to add.
            QTest::newRow(p + "no goods picked") << form << "" << "" << "add" << "请重新选择商品信息！" << "cxtxtdt4";
        }
        QTest::newRow("purchase history without partner")
            << "Tt_buy_dd" << "" << "" << "history" << "请选择输入供货单位" << "cxtxtdt1";
        QTest::newRow("sales history without partner")
            << "Tt_sale_dd" << "" << "" << "history" << "请选择输入采购单位" << "cxtxtdt1";
        // The void confirmation is answered No, so nothing is voided and focus is not checked.
        QTest::newRow("purchase void") << "Tt_buy_dd" << "" << "" << "F11" << "确定作废本次采购订单吗？" << "";
        QTest::newRow("sales void") << "Tt_sale_dd" << "" << "" << "F11" << "确定作废本次销售订单吗？" << "";
    }
    void messages()
    {
        QFETCH(QString, form);
        QFETCH(QString, partner);
        QFETCH(QString, handler);
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        const QString scratch = form == "Tt_buy_dd" ? "t_buy_dd" : "t_sale_dd";
        // One scratch line is seeded so F8 and F11 have something to act on; it must still be
        // there afterwards, proving each case stopped before writing.
        addScratchLine(scratch, "1||5|2");
        Dialogs::Script script;
        auto f = openForm(form);
        f->cxtxtdt1->setText(partner);
        f->cxtxtdt3->setText(handler);
        if (action == "F8") {
            QTest::keyClick(f->cxtxtdt2, Qt::Key_F8);
        } else if (action == "F11") {
            script.answer(Dialogs::Answer::No);
            QTest::keyClick(f->cxtxtdt2, Qt::Key_F11);
        } else if (action == "add") {
            f->btn11->click();
        } else {
            // Any other action is the history button, which asks for a partner first.
            f->btn15Click();
        }
        QCOMPARE(script.lastText(), message);
        if (!focus.isEmpty())
            QCOMPARE(focusedControl(f.get()), focus);
        QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("1"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestOrders)
#include "tst_orders.moc"
