/*
 * Drives the stock-out form Tt_yd_ck through a scratch database, as an operator would, and checks
 * the rows it posts. Pickers swaps the registry's modal runner so each dialog the form opens is
 * recorded by class and by the mode value in force, then answers through Pick::deliver; only the
 * goods-from-stock picker is operated for real. Each test starts a TestDatabase, loads the posting
 * fixture and a session, opens the form and checks the resulting tables. Dialogs::Script collects
 * every message shown, so an empty list proves that no check fired.
 */
#include <QtTest>
#include <QTableView>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "../documents/postingfixture.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "stock/f_store_fb.h"
#include "stock/f_yd_ck.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// The header pickers hand back a value as they do; the goods-from-stock
// picker is the real one, on which the operator chooses the row of the
// warehouse named in pickStore.
struct Pickers
{
    // Class names of the dialogs run, in the order the form opened them.
    QStringList opened;
    // The mode global matching each dialog, read at the moment it runs, so a test sees which mode
    // the form set before opening it.
    QList<int> modes;
    QString pickStore = "仓库A";

    // Each branch fills one box of the form. The third name given to Pick::deliver matches the box
    // the tests then expect to hold focus, e.g. cxtxtdt2 after the handler.
    Pickers()
    {
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            if (cls == "Tt_company_info") {
                modes << companyinfomode;
                Pick::deliver({"Tt_yd_ck", "cxtxtdt1", ""}, "供应商甲");
            } else if (cls == "Tt_user_info") {
                modes << userinfomode;
                Pick::deliver({"Tt_yd_ck", "cxtxtdt3", "cxtxtdt2"}, "张三");
            } else if (cls == "Tt_flwh" && flwhmode == 18) {
                modes << flwhmode;
                Pick::deliver({"Tt_yd_ck", "cxtxtdt2", "cxtxtdt4"}, "报损");
            } else if (cls == "Tt_flwh") {
                modes << flwhmode;
                Pick::deliver({"Tt_yd_ck", "cbb1", "cxtxtdt4"}, "仓库B");
            } else if (cls == "Tt_yh_detail") {
                modes << yhdetailmode;
                Pick::deliver({"Tt_yd_ck", "cxtxtdt5", ""}, "工行");
            } else if (cls == "Tt_xg") {
                modes << xgmode;
            } else if (cls == "Tt_store_fb") {
                modes << storefbmode;
                // A failure here aborts the runner, and so the test, when pickStore's row is not
                // in the picker's list.
                if (!pickWarehouseRow(d, pickStore))
                    QFAIL("the warehouse's row is not listed");
            }
        });
    }
    // Putting the runner back keeps a later test from running dialogs through this object once it
    // is gone.
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }
};

// Each test gets its own form, owned by the returned pointer and destroyed when the test returns.
std::unique_ptr<Tt_yd_ck> openForm()
{
    return openActive<Tt_yd_ck>();
}

// Looks goods up by its code, takes the price the picker wrote and types the
// quantity over the picker's "1".
void addLine(Tt_yd_ck *form, Pickers &pickers, const QString &goods, const QString &store, const QString &quantity)
{
    pickers.pickStore = store;
    // Index 4 makes Enter look goods up by exact code, so "1" finds only goods 1.
    form->cbb3->setCurrentIndex(4);  // 按[商品代号]精确查询
    form->cxtxtdt4->setFocus();
    form->cxtxtdt4->selectAll();
    QTest::keyClicks(form->cxtxtdt4, goods);
    enter(form->cxtxtdt4);
    // Focus on the quantity box shows the picker delivered a row, and what is typed next lands in
    // that box.
    QCOMPARE(form->focusWidget(), form->cxclcdt1);
    QTest::keyClicks(form->cxclcdt1, quantity);
    // Adds the line to the scratch table t_yd_ck, pricing it by the strategy chosen in cbb2
    // beforehand.
    form->btn11Click();
}

} // namespace

// Each slot builds its own database, so rows from one test never reach another.
class TestYdCk : public QObject
{
    Q_OBJECT

private slots:
    // Ends the session after every slot, including failed ones, so the next slot starts logged
    // out.
    void cleanup() { Session::clear(); }

    // From an empty scratch table to the posted stock-out, partly paid:
    // goods 1 out of 仓库A at its average cost, goods 3 out of 仓库B at its
    // latest purchase price.
    void enterAndApprove()
    {
        // Stock before posting follows from the results: 仓库A held 10 of goods 1 worth 50, since
        // 8|40 remains after 2 worth 10 leave.
        TestDatabase tdb;
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        QCOMPARE(form->cxlbl5->text(), QStringLiteral("其它方式出库单"));
        QCOMPARE(form->cxlbl1->text(), QStringLiteral("购货单位"));
        QCOMPARE(form->btn8->text(), QStringLiteral("异动审核(F8)"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));

        // Header by Enter: partner, handler, then the reason picked from its tree.
        form->cxtxtdt1->setFocus();
        // The first Enter has the partner picker fill the box; the second moves on to the handler.
        enter(form->cxtxtdt1);
        enter(form->cxtxtdt1);
        QCOMPARE(form->focusWidget(), form->cxtxtdt3);
        enter(form->cxtxtdt3);
        QCOMPARE(form->focusWidget(), form->cxtxtdt2);
        enter(form->cxtxtdt2);
        QCOMPARE(form->focusWidget(), form->cxtxtdt4);
        // Opens the category tree in a mode other than 18, whose answer sets the document
        // warehouse cbb1 to 仓库B.
        form->btn9Click();
        // The account picker is not run here; its answer is delivered directly, and Enter then
        // goes on to the reason box.
        Pick::deliver({"Tt_yd_ck", "cxtxtdt5", "cxtxtdt5"}, "工行");  // as the account picker does
        enter(form->cxtxtdt5);
        QCOMPARE(form->focusWidget(), form->cxtxtdt2);
        form->cxdtdt1->setFocus();
        enter(form->cxdtdt1);
        QCOMPARE(form->focusWidget(), form->cxclcdt4);
        // In order: partner, handler, reason tree and warehouse tree, as the form set their modes.
        QCOMPARE(pickers.modes, QList<int>({9, 17, 18, 15}));
        QCOMPARE(form->cxtxtdt2->text(), QStringLiteral("报损"));
        QCOMPARE(form->cbb1->currentText(), QStringLiteral("仓库B"));
        QCOMPARE(form->cxtxtdt5->text(), QStringLiteral("工行"));

        form->cbb2->setCurrentIndex(0);  // 平均成本价
        // Goods 1 at 仓库A's average cost of 5: 2 × 5 = 10.
        addLine(form.get(), pickers, "1", "仓库A", "2");
        // The goods-from-stock picker ran in mode 8.
        QCOMPARE(pickers.modes.last(), 8);
        form->cbb2->setCurrentIndex(1);  // 最近进价
        // Goods 3 at its latest purchase price of 7: 1 × 7 = 7, so the document totals 17.
        addLine(form.get(), pickers, "3", "仓库B", "1");
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QVERIFY(form->lbl3->text().isEmpty());
        QCOMPARE(rowsText("select goodsid, store, total, price, amount from t_yd_ck order by ID"),
                 QStringLiteral("1|仓库A|2|5|10;3|仓库B|1|7|7"));
        // The settled box starts at the whole total, 10 + 7 = 17.00.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("17.00"));

        form->cxclcdt4->setText("2");
        // A discount of 2 brings the settled amount down to 17 − 2 = 15.00.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("15.00"));
        form->cxclcdt3->setText("10");
        // F8 approves. Posting empties the scratch table, whichever box holds focus.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_yd_ck"), QStringLiteral("0"));

        // Stock falls in the warehouses the lines were picked from.
        QCOMPARE(rowsText("select store, goodsid, total, amount from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|8|40;仓库A|3|2|12;仓库B|3|1|9"));
        // Whole-stock price stays 5 and 7: goods leave at the same rate their value falls.
        QCOMPARE(rowsText("select goodsid, total, amount, price from t_stock order by goodsid"),
                 QStringLiteral("1|8|40|5;3|3|21|7"));
        QCOMPARE(rowsText("select goodsid, totalyd, amountyd from t_jxc order by goodsid"),
                 QStringLiteral("1|-2|-10;3|-1|-7"));
        QCOMPARE(rowsText("select goodsid, packthno from t_packthno order by goodsid"), QStringLiteral("1|2;3|1"));
        QCOMPARE(rowsText("select ywlx, goodsid, price, total, amount, store from t_bill_detail order by goodsid"),
                 QStringLiteral("异动出库|1|5|-2|-10|仓库A;异动出库|3|7|-1|-7|仓库B"));
        // amount −17; yjs −12 is settled 10 plus discount 2; wjs −5 is 17 − 12; yhje −2 is the
        // discount. The reason lands in bz and the header store stays empty.
        QCOMPARE(rowsText("select ywlx, companyid, amount, yjs, wjs, yhje, store, bz from t_bill_header"),
                 QStringLiteral("异动出库|2|-17|-12|-5|-2||报损"));
        // The payable falls; the money received enters the account.
        QCOMPARE(rowsText("select amount, yjs, wjs, yhje from t_yfjs_detail"), QStringLiteral("-17|-12|-5|-2"));
        // Only the 10 actually settled is income, and it goes into the account in cxtxtdt5.
        QCOMPARE(rowsText("select szlb, szxm, sr, srzh from t_sz_detail"), QStringLiteral("收入|异动收入|10|工行"));
        // The account's balance moves from 1000 to 1010.
        QCOMPARE(rowsText("select sr, amount from t_yh_detail where yhname='工行'"), QStringLiteral("10|1010"));
        // The partner's payable totals carry the same −17, −12 and −5 as the header.
        QCOMPARE(rowsText("select amountyf, yfyjs, yfwjs from t_company_info where companyid=2"),
                 QStringLiteral("-17|-12|-5"));
    }

    // At 平均成本价 the picker writes the warehouse's average cost with its
    // places, and the whole stock taken out at it leaves the warehouse and
    // the goods with no units and no value.
    void emptiedAtAverageCost_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("line");  // price, quantity, amount posted
        // 49 / 10000 = 0.0049; 10000 × 0.0049 = 49 again, so nothing is left over.
        QTest::newRow("10,000 valued 49.00") << "10000" << 49.0 << 0.0049 << "0.0049" << "0.0049|-10000|-49";
        // 1 / 8 = 0.125, shown with three places rather than rounded to two.
        QTest::newRow("8 valued 1.00") << "8" << 1.0 << 0.125 << "0.125" << "0.125|-8|-1";
        // 10.33 / 2 = 5.165; 2 × 5.165 = 10.33 exactly.
        QTest::newRow("2 valued 10.33") << "2" << 10.33 << 5.165 << "5.165" << "5.165|-2|-10.33";
    }
    void emptiedAtAverageCost()
    {
        QFETCH(QString, units);
        QFETCH(double, value);
        QFETCH(double, cost);
        QFETCH(QString, shown);
        QFETCH(QString, line);
        TestDatabase tdb;
        loadPostingFixture();
        // The same total, value and cost go into the whole stock and into 仓库A, so both must come
        // to 0|0.
        const QVariantMap stock{{"t", units.toDouble()}, {"a", value}, {"p", cost}};
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (2, :t, :a, :p)", stock);
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 2, :t, :a, :p)", stock);
        Session::start(2, "张三", tdb.path(), QString());
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");
        form->cbb2->setCurrentIndex(0);  // 平均成本价
        pickers.pickStore = "仓库A";
        form->cbb3->setCurrentIndex(4);  // 按[商品代号]精确查询
        form->cxtxtdt4->setFocus();
        QTest::keyClicks(form->cxtxtdt4, "2");
        enter(form->cxtxtdt4);
        // The price box must show the cost with all its places; rounding would leave value behind
        // in both tables.
        QCOMPARE(form->cxclcdt2->text(), shown);
        QTest::keyClicks(form->cxclcdt1, units);
        form->btn11Click();
        // Nothing settled, so approval only moves stock.
        form->cxclcdt3->setText("0");
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select price, total, amount from t_bill_detail where goodsid=2"), line);
        QCOMPARE(rowsText("select total, amount from t_store where goodsid=2"), QStringLiteral("0|0"));
        QCOMPARE(rowsText("select total, amount from t_stock where goodsid=2"), QStringLiteral("0|0"));
    }

    // The stock-out's own checks: each names its box and writes nothing.
    void checks_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("lineStore");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each failing row expects its message, focus on the named box, no header written and the
        // scratch line kept.
        QTest::newRow("no partner") << "" << "张三" << "仓库A" << "" << "0" << "0" << "请选择有效【购货单位】" << "cxtxtdt1";
        QTest::newRow("unknown partner")
            << "供应商乙" << "张三" << "仓库A" << "" << "0" << "0" << "请选择有效【购货单位】" << "cxtxtdt1";
        QTest::newRow("unknown handler")
            << "供应商甲" << "李四" << "仓库A" << "" << "0" << "0" << "请选择有效【经办人】" << "cxtxtdt3";
        // 9 settled + 1.01 discount = 10.01, one cent over the line's 5 × 2 = 10.
        QTest::newRow("settled and discount one cent above")
            << "供应商甲" << "张三" << "仓库A" << "" << "9" << "1.01" << "结算金额大于退货金额,请重新收入" << "cxclcdt3";
        // 仓库Z is not a warehouse and cbb1 is empty, so the line has nowhere to leave from.
        QTest::newRow("line's warehouse gone, no document warehouse")
            << "供应商甲" << "张三" << "仓库Z" << "" << "0" << "0" << "请选择有效【出库仓库】" << "cbb1";
        // 9 + 1 = 10 exactly, which passes and leaves no open item.
        QTest::newRow("paid in full") << "供应商甲" << "张三" << "仓库A" << "" << "9" << "1" << "" << "";
        // With cbb1 set to 仓库B, the line posts from there instead of the unknown 仓库Z.
        QTest::newRow("line's warehouse gone, falls back") << "供应商甲" << "张三" << "仓库Z" << "仓库B" << "10" << "" << "" << "";
    }
    void checks()
    {
        QFETCH(QString, partner);
        QFETCH(QString, handler);
        QFETCH(QString, lineStore);
        QFETCH(QString, warehouse);
        QFETCH(QString, settled);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        // One line of goods 1 in the given warehouse, priced and counted to 10 in all.
        addScratchLine("t_yd_ck", "1|" + lineStore + "|5|2");
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt1->setText(partner);
        form->cxtxtdt3->setText(handler);
        // An empty string leaves the document warehouse blank.
        form->cbb1->setEditText(warehouse);
        form->cxclcdt4->setText(discount);
        form->cxclcdt3->setText(settled);
        form->btn8Click();
        if (!message.isEmpty()) {
            QCOMPARE(script.lastText(), message);
            QCOMPARE(form->focusWidget()->objectName(), focus);
            QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
            QCOMPARE(rowsText("select count(*) from t_yd_ck"), QStringLiteral("1"));
            return;
        }
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // Paid in full: no open item, the settlement and the journal.
        QCOMPARE(rowsText("select count(*) from t_yfjs_detail"), QStringLiteral("0"));
        // Only the settled part is recorded: −9 when 1 was discount, −10 with no discount.
        QCOMPARE(rowsText("select jsamount from t_js_detail"), QString(discount.isEmpty() ? "-10" : "-9"));
        // Without a document warehouse 仓库A falls from 10 to 8; otherwise 仓库A keeps its 10 and 仓库B
        // gets a row of −2.
        QCOMPARE(rowsText("select store, total from t_store where goodsid=1 order by store"),
                 QString(warehouse.isEmpty() ? "仓库A|8" : "仓库A|10;仓库B|-2"));
    }

    // Looking goods up needs a price strategy; the lines' keys open the
    // line editor in the form's mode and ask before deleting or voiding.
    void searchAndLineKeys()
    {
        TestDatabase tdb;
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        addScratchLine("t_yd_ck", "1|仓库A|5|2");
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        // The settled box picks up the scratch line's total when the form opens.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("10.00"));
        // Index −1 clears the price strategy, which the lookup requires.
        form->cbb2->setCurrentIndex(-1);
        enter(form->cxtxtdt4);
        QCOMPARE(script.lastText(), QStringLiteral("请选择一个价格策略"));
        QCOMPARE(form->focusWidget(), form->cbb2);
        // No picker opened, so the check runs before any dialog.
        QVERIFY(pickers.opened.isEmpty());

        // The queued No declines the void, so the line must survive.
        script.answers << Dialogs::Answer::No;
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(script.lastText(), QStringLiteral("确定作废本次出库单据吗？"));
        QCOMPARE(rowsText("select count(*) from t_yd_ck"), QStringLiteral("1"));
        // F9 opens the line editor in mode 13.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F9);
        QCOMPARE(pickers.opened, QStringList({"Tt_xg"}));
        QCOMPARE(pickers.modes, QList<int>({13}));
        // Enter on the line grid opens the line editor too.
        form->cxgrd1->view()->setFocus();
        QTest::keyClick(form->cxgrd1->view(), Qt::Key_Return);
        QCOMPARE(pickers.opened, QStringList({"Tt_xg", "Tt_xg"}));
        // Yes confirms the delete that F10 asks about, naming the goods of the current line.
        script.answers << Dialogs::Answer::Yes;
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F10);
        QCOMPARE(script.lastText(), QStringLiteral("确定删除商品甲吗？"));
        QCOMPARE(rowsText("select count(*) from t_yd_ck"), QStringLiteral("0"));
        // With no lines left, the settled amount shows a plain "0" rather than "0.00".
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));
    }

    // The account picker and the payables history open in the form's own
    // modes; the history needs the right 应付明细, not a partner, and finds
    // the partner in this form's partner box.
    void accountAndPayables()
    {
        TestDatabase tdb;
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        // The finance forms as they register: stand-ins under their names.
        for (const char *name : {"Tt_yh_detail", "Tt_yf_detail"})
            FormRegistry::add(name, [name](QWidget *parent) -> QDialog * {
                auto *d = new QDialog(parent);
                d->setObjectName(name);
                return d;
            });
        QList<QPair<QString, int>> opened;
        QStringList partnerSeen;
        FormRegistry::setModalRunner([&](QDialog *d) {
            // Records the mode global that matches the dialog's name, as the form left it.
            opened << qMakePair(d->objectName(), d->objectName() == "Tt_yh_detail" ? yhdetailmode : yfdetailmode);
            if (d->objectName() == "Tt_yf_detail")
                if (auto *box = qobject_cast<QLineEdit *>(Pick::findControl("Tt_yd_ck", "cxtxtdt1")))
                    partnerSeen << box->text();
        });
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt5->setFocus();
        // Enter in the account box opens the account form in mode 9.
        enter(form->cxtxtdt5);
        // Without the 应付明细 right, only a message shows and no dialog opens.
        form->btn14Click();
        QCOMPARE(script.lastText(), QStringLiteral("您没有[应付明细]权限，请联系系统管理赋予权限"));
        Sql::exec("insert into t_user_qx (userid, qxmc) values (2, '应付明细')");
        // With the right in place the history opens even with the partner box empty.
        form->btn14Click();
        form->cxtxtdt1->setText("供应商甲");
        form->btn14Click();
        // Resetting the runner and the registry before comparing keeps a failing comparison from
        // leaving these registered for later slots.
        FormRegistry::setModalRunner(nullptr);
        FormRegistry::remove("Tt_yh_detail");
        FormRegistry::remove("Tt_yf_detail");
        // Only the missing-right message was shown.
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(opened, (QList<QPair<QString, int>>{{"Tt_yh_detail", 9}, {"Tt_yf_detail", 7}, {"Tt_yf_detail", 7}}));
        // The history saw an empty partner box first, then the partner typed in.
        QCOMPARE(partnerSeen, (QStringList{"", "供应商甲"}));
    }
};

// Runs the slots in declaration order, calling cleanup after each.
QTEST_MAIN(TestYdCk)
#include "tst_yd_ck.moc"
