/*
 * Drives the purchase-return form through its keys and buttons, and reads the outcome back from
 * the scratch table, the posted tables and the form's boxes. Each test builds its own TestDatabase
 * and calls shop() before any form exists. Dialogs::Script records every message box and gives
 * scripted answers. StockPicker replaces the modal runner so the stock picker opened by a goods
 * search runs without an operator. cleanup() ends the session after each test function.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_buy_th.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "stock/f_store_fb.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// Goods 1 gets barcode 6901 so the barcode search in enterAndApprove finds it. The session runs as
// operator 2 named 张三, the name the tests type as handler.
void shop(const TestDatabase &tdb)
{
    loadPostingFixture();
    Sql::exec("update t_goods_info set tm='6901' where goodsid=1");
    Session::start(2, "张三", tdb.path(), QString());
}

// The goods-from-stock picker is the real one: it lists the stock rows of the
// return's search and picks the row of the wanted warehouse.
struct StockPicker
{
    // The store whose row is picked. When no row matches, the walk ends at eof and nothing is
    // picked.
    QString warehouse;
    // One entry per picker opened, so a test checks both how many pickers opened and the caller
    // mode of each.
    QList<int> modes;

    StockPicker()
    {
        // Every modal goes through this runner, and any dialog other than the stock picker returns
        // at once without being run.
        FormRegistry::setModalRunner([this](QDialog *d) {
            if (QString(d->metaObject()->className()) != "Tt_store_fb")
                return;
            modes << storefbmode;
            auto *picker = static_cast<Tt_store_fb *>(d);
            picker->show();
            // The walk stops on the first matching row, and btn1Click picks the current row of
            // this dataset.
            Dataset *ds = t_dm->storedetail;
            for (ds->first(); !ds->eof(); ds->next())
                if (ds->asString("store") == warehouse)
                    break;
            if (!ds->eof())
                picker->btn1Click();
            // The return form is made active again so the following key clicks and enter() calls
            // reach its widgets, not the hidden picker.
            picker->hide();
            QWidget *form = Pick::findForm("Tt_buy_th");
            QApplication::setActiveWindow(form);
            QTest::qWaitForWindowActive(form);
        });
    }
    // The runner lambda captures this, so it is cleared here; otherwise a later modal would call
    // into a destroyed StockPicker.
    ~StockPicker() { FormRegistry::setModalRunner(nullptr); }
};

// Activated so that QTest key events and focus checks apply to this form.
std::unique_ptr<Tt_buy_th> openForm()
{
    std::unique_ptr<Tt_buy_th> form(new Tt_buy_th);
    activateWindow(form.get());
    return form;
}

} // namespace

class TestBuyTh : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Session::clear(); }

    // From an empty scratch table to a posted return: each line leaves from
    // the warehouse of the stock row it was picked from.
    void enterAndApprove()
    {
        TestDatabase tdb;
        shop(tdb);
        StockPicker picker;
        Dialogs::Script script;
        auto form = openForm();
        // The last-price box starts checked, so the first line comes up at its latest purchase
        // price.
        QVERIFY(form->cxchckbx2->isChecked());
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");

        // 商品丙 from 仓库B at its latest purchase price 7, two of them.
        picker.warehouse = "仓库B";
        // Index 2 searches by goods name, and the single result then opens the stock picker.
        form->cbb3->setCurrentIndex(2);
        form->cxtxtdt4->setText("丙");
        enter(form->cxtxtdt4);
        // Exactly one picker opened, with caller mode 6.
        QCOMPARE(picker.modes, QList<int>({6}));
        QCOMPARE(form->lbl2->text(), QStringLiteral("3"));
        QCOMPARE(form->lbl3->text(), QStringLiteral("仓库B"));
        QCOMPARE(form->cxclcdt2->text(), QStringLiteral("7"));
        QCOMPARE(form->cxclcdt1->text(), QStringLiteral("1"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxclcdt1"));
        // The line below expects total 2, so the typed 2 replaces the preset 1 rather than
        // appending to it.
        QTest::keyClicks(form->cxclcdt1, "2");
        enter(form->cxclcdt1);
        enter(form->cxclcdt2);
        enter(form->btn11);
        // Adding the line clears the warehouse label, ready for the next goods.
        QVERIFY(form->lbl3->text().isEmpty());

        // 商品甲 from 仓库A without the last price: price 0, then typed 4.5.
        form->cxchckbx2->setChecked(false);
        picker.warehouse = "仓库A";
        form->cbb3->setCurrentIndex(0);
        form->cxtxtdt4->setText("6901");
        enter(form->cxtxtdt4);
        // With the checkbox cleared, the price comes up 0 instead of a last price.
        QCOMPARE(form->cxclcdt2->text(), QStringLiteral("0"));
        form->cxclcdt2->setText("4.5");
        form->btn11->click();
        QVERIFY(script.shown.isEmpty());
        // Lines: 2 × 7 = 14 and 1 × 4.5 = 4.5.
        QCOMPARE(rowsText("select goodsid, store, total, price, amount from t_buy_th"),
                 QStringLiteral("3|仓库B|2|7|14;1|仓库A|1|4.5|4.5"));
        // 14 + 4.5 = 18.50, shown as the settled amount.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("18.50"));

        // 10 back into cash, 0.5 discount.
        form->cxclcdt4->setText("0.5");
        // Typing the discount makes the settled amount the rest: 18.50 − 0.5 = 18.00.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("18.00"));
        form->cxclcdt3->setText("10");
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QVERIFY(form->scratch()->isEmpty());
        QCOMPARE(rowsText("select count(*) from t_buy_th"), QStringLiteral("0"));
        // The return books negative figures: yjs −10.5 is the 10 paid plus the 0.5 discount, and
        // wjs −8 is 18.5 − 10.5.
        QCOMPARE(rowsText("select ywlx, amount, yjs, wjs from t_bill_header"), QStringLiteral("购进退货|-18.5|-10.5|-8"));
        QCOMPARE(rowsText("select goodsid, total, amount, store from t_bill_detail order by goodsid"),
                 QStringLiteral("1|-1|-4.5|仓库A;3|-2|-14|仓库B"));
        QCOMPARE(rowsText("select store, goodsid, total, amount from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|9|45;仓库A|3|2|12;仓库B|3|0|0"));  // emptied: all its value went back
        QCOMPARE(rowsText("select sr, amount from t_yh_detail where yhname='现金'"), QStringLiteral("10|10"));
        QCOMPARE(rowsText("select packthno from t_packthno where goodsid=3"), QStringLiteral("1"));
        // The header keeps its values, the discount included.
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
        QCOMPARE(form->cxclcdt4->text(), QStringLiteral("0.5"));
    }

    // Each check shows its message and focuses its control; nothing is written.
    void approvalChecks_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The scratch line is 2 × 5 = 10, so 10.01 exceeds it. With partner and handler also
        // empty, this row shows that the amount check comes before them.
        QTest::newRow("settled above amount, checked first") << "" << "" << "10.01" << "结算金额大于退货金额,请重新收入"
                                                             << "cxclcdt3";
        QTest::newRow("no partner") << "" << "张三" << "" << "请选择有效【退回单位】" << "cxtxtdt1";
        QTest::newRow("unknown partner") << "供应商X" << "张三" << "" << "请选择有效【退回单位】" << "cxtxtdt1";
        QTest::newRow("no handler") << "供应商甲" << "" << "" << "请选择有效【经办人】" << "cxtxtdt3";
    }
    void approvalChecks()
    {
        QFETCH(QString, partner);
        QFETCH(QString, handler);
        QFETCH(QString, settled);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        shop(tdb);
        // A line "goodsid|store|price|quantity" already in the scratch table when the form opens,
        // worth 2 × 5 = 10.
        addScratchLine("t_buy_th", "1|仓库A|5|2");
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt1->setText(partner);
        form->cxtxtdt3->setText(handler);
        form->cxclcdt3->setText(settled);
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        // Each row must end on its own message and focus, with the scratch line kept and no header
        // written.
        QCOMPARE(script.lastText(), message);
        QCOMPARE(focusName(form.get()), focus);
        QCOMPARE(rowsText("select count(*) from t_buy_th"), QStringLiteral("1"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
    }

    // The form's own messages: no goods picked, the partner of the history
    // buttons, and the void question.
    void formMessages()
    {
        TestDatabase tdb;
        shop(tdb);
        addScratchLine("t_buy_th", "1|仓库A|5|2");
        Dialogs::Script script;
        auto form = openForm();
        // Clicked with no goods picked, so the add is refused.
        form->btn11->click();
        QCOMPARE(script.lastText(), QStringLiteral("请重新选择商品信息！"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt4"));
        // Called directly with the partner box empty; both history buttons ask for the partner.
        form->btn14Click();
        QCOMPARE(script.lastText(), QStringLiteral("请选择输入退回单位"));
        QCOMPARE(focusName(form.get()), QStringLiteral("cxtxtdt1"));
        form->btn15Click();
        QCOMPARE(script.lastText(), QStringLiteral("请选择输入退回单位"));
        // Yes answers the void question, which empties the scratch table and resets the settled
        // amount to 0.
        script.answer(Dialogs::Answer::Yes);
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(script.lastText(), QStringLiteral("确定作废本次退货单据吗？"));
        QCOMPARE(rowsText("select count(*) from t_buy_th"), QStringLiteral("0"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));
        // The captions are checked after the void.
        QCOMPARE(form->btn14->text(), QStringLiteral("采购明细 "));
        QCOMPARE(form->btn15->text(), QStringLiteral(" 应付历史"));
        QCOMPARE(form->btn8->text(), QStringLiteral("审核出库(F8)"));
        QCOMPARE(form->btn11->text(), QStringLiteral("加入退货单"));
    }
};

QTEST_MAIN(TestBuyTh)
#include "tst_buy_th.moc"
