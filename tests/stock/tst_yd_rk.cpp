/*
 * Drives the other stock-in form from an empty scratch table to a posted document, with modal
 * pickers replaced by a scripted runner that records each dialog's class and mode and writes the
 * picked value back into the form. Each test opens a fresh test database with the posting fixture,
 * starts a session, and checks the results by reading the tables. Tests cover the picker modes,
 * the over-settlement refusal, posting into the header, detail, stock and account tables, pricing
 * at average cost, the remembered strategy, and how the real goods picker prices by strategy.
 */
#include <QtTest>
#include <QTableView>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../documents/postingfixture.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "masterdata/f_goods_info.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "stock/f_yd_rk.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <algorithm>
#include <memory>

namespace {

// The header pickers hand back a value as they do; the goods picker writes
// the picked goods' id and the strategy price into the entry row.
struct Pickers
{
    // Class names of every dialog the runner received, in order; the grid test reads the last one
    // to see which editor Enter opened.
    QStringList opened;
    // Mode constant of each recognised picker in the order it ran, so the tests can check both
    // which pickers ran and their sequence.
    QList<int> modes;
    // Goods id and price the goods picker writes next; the entry loop changes them before each
    // line.
    int goodsid = 1;
    QString price = "5.00";

    Pickers()
    {
        // Takes over running every modal dialog; a class not listed here is only recorded and
        // returns with nothing written.
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            if (cls == "Tt_company_info") {
                modes << companyinfomode;
                Pick::deliver({"Tt_yd_rk", "cxtxtdt1", ""}, "供应商甲");
            } else if (cls == "Tt_user_info") {
                modes << userinfomode;
                Pick::deliver({"Tt_yd_rk", "cxtxtdt3", ""}, "张三");
            } else if (cls == "Tt_flwh") {
                modes << flwhmode;
                // Delivers the warehouse to the form's cbb1; the third field names another control
                // of the form.
                Pick::deliver({"Tt_yd_rk", "cbb1", "cxtxtdt4"}, "仓库A");
            } else if (cls == "Tt_yh_detail") {
                modes << yhdetailmode;
                Pick::deliver({"Tt_yd_rk", "cxtxtdt5", ""}, "工行");
            } else if (cls == "Tt_goods_info") {
                modes << goodsinfomode;
                // Writes the id into lbl2 and the price into cxclcdt2 directly, then moves focus
                // to cxclcdt1, where the test types the quantity next.
                auto *form = static_cast<Tt_yd_rk *>(Pick::findForm("Tt_yd_rk"));
                form->lbl2->setText(QString::number(goodsid));
                form->cxclcdt2->setText(price);
                form->cxclcdt1->setFocus();
            }
        });
    }
    // Unhooks the runner, whose lambda captures this, so no later dialog calls into a destroyed
    // object.
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }
};

std::unique_ptr<Tt_yd_rk> openForm()
{
    return openActive<Tt_yd_rk>();
}

} // namespace

class TestYdRk : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, so the next test starts with no session left over.
    void cleanup() { Session::clear(); }

    // From an empty scratch table to the posted other stock-in, paid in part.
    void enterAndApprove()
    {
        TestDatabase tdb;
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        // A fresh form opens with 0 in cxclcdt3 and the 平均成本价 strategy selected.
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("0"));
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("平均成本价"));

        form->btn2Click();
        form->btn3Click();
        form->btn9Click();
        Pick::deliver({"Tt_yd_rk", "cxtxtdt5", ""}, "工行");  // as the account picker does
        // The three header pickers ran in this order; the account is delivered directly above
        // rather than through the runner.
        QCOMPARE(pickers.modes, QList<int>({8, 16, 14}));
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("供应商甲"));
        QCOMPARE(form->cbb1->currentText(), QStringLiteral("仓库A"));
        form->cxtxtdt2->setText("捐赠");

        // Goods 1 at the picked price, goods 2 with a typed price.
        for (auto line : {std::make_tuple(1, QString("5.00"), QString("4")), std::make_tuple(2, QString("2.5"), QString("2"))}) {
            pickers.goodsid = std::get<0>(line);
            pickers.price = std::get<1>(line);
            form->cxtxtdt4->setFocus();
            // Typing into the goods box and pressing Enter is what opens the goods picker; the
            // next check confirms it was the last picker run.
            QTest::keyClicks(form->cxtxtdt4, "x");
            enter(form->cxtxtdt4);
            QCOMPARE(pickers.modes.last(), 11);
            QTest::keyClicks(form->cxclcdt1, std::get<2>(line));
            form->btn11Click();
        }
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // Amounts are quantity times price: 4×5=20 and 2×2.5=5, for 25 in all, which cxclcdt3 then
        // shows as 25.00.
        QCOMPARE(rowsText("select goodsid, store, total, price, amount from t_yd_rk"),
                 QStringLiteral("1|仓库A|4|5|20;2|仓库A|2|2.5|5"));
        QCOMPARE(form->cxclcdt3->text(), QStringLiteral("25.00"));

        // Enter on the line grid opens the line editor on the line.
        form->cxgrd1->view()->setFocus();
        enter(form->cxgrd1->view());
        QCOMPARE(pickers.opened.last(), QStringLiteral("Tt_xg"));
        // The form sets xgmode before it opens the line editor, so its value is checked here.
        QCOMPARE(xgmode, 11);

        // Settled plus discount above the total is refused.
        form->cxclcdt4->setText("1");
        form->cxclcdt3->setText("24.01");
        // The 24.01 in cxclcdt3 plus the 1 in cxclcdt4 is 25.01, above the 25.00 total, so
        // approval is refused and no header is written.
        form->btn8Click();
        QCOMPARE(script.lastText(), QStringLiteral("结算金额大于入库金额,请重新收入"));
        QCOMPARE(rowsText("select count(*) from t_header"), QStringLiteral("0"));

        form->cxclcdt3->setText("10");
        // Clears the messages of the refusal so the check after F8 sees only what the posting
        // showed.
        script.shown.clear();
        // F8 on the goods box approves; afterwards the scratch table is empty and the document
        // sits in t_header and t_bill_detail.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_yd_rk"), QStringLiteral("0"));
        // The header keeps the total of 25, and the 1 entered in cxclcdt4 is stored as yhje.
        QCOMPARE(rowsText("select ywlx, companyinfo, amount, yhje from t_header"),
                 QStringLiteral("异动入库|供应商甲|25|1"));
        QCOMPARE(rowsText("select goodsid, total, price, amount, store from t_bill_detail order by goodsid"),
                 QStringLiteral("1|4|5|20|仓库A;2|2|2.5|5|仓库A"));
        // Stock rises in the warehouse: 10 + 4 of goods 1, a new row of goods 2.
        QCOMPARE(rowsText("select goodsid, total, amount from t_store where store='仓库A' and goodsid in (1,2) order by goodsid"),
                 QStringLiteral("1|14|70;2|2|5"));
        // After 10 is settled from 工行, that account's amount reads 990.
        QCOMPARE(rowsText("select amount from t_yh_detail where yhname='工行'"), QStringLiteral("990"));
    }

    // At 平均成本价 the real goods picker writes the warehouse's average cost
    // with its places: as many units again brought in at it double the value
    // and leave the average as it was.
    void doubledAtAverageCost_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stock");  // total, amount, price after
        // Each row doubles the planted stock at its own average: for instance, 2 units valued
        // 10.33 give a cost of 5.165, and 2 more at 5.165 make 4 units worth 20.66, the average
        // unchanged.
        QTest::newRow("10,000 valued 49.00") << "10000" << 49.0 << 0.0049 << "0.0049" << "20000|98|0.0049";
        QTest::newRow("8 valued 1.00") << "8" << 1.0 << 0.125 << "0.125" << "16|2|0.125";
        QTest::newRow("2 valued 10.33") << "2" << 10.33 << 5.165 << "5.165" << "4|20.66|5.165";
    }
    void doubledAtAverageCost()
    {
        QFETCH(QString, units);
        QFETCH(double, value);
        QFETCH(double, cost);
        QFETCH(QString, shown);
        QFETCH(QString, stock);
        TestDatabase tdb;
        loadPostingFixture();
        // Plants the same units, value and cost in t_stock and in 仓库A's t_store row for goods 2.
        const QVariantMap planted{{"t", units.toDouble()}, {"a", value}, {"p", cost}};
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (2, :t, :a, :p)", planted);
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 2, :t, :a, :p)", planted);
        Session::start(2, "张三", tdb.path(), QString());
        // Shows the real goods picker and picks only when its search listed exactly one goods
        // record; otherwise the dialog returns with nothing picked.
        FormRegistry::setModalRunner([](QDialog *d) {
            auto *picker = static_cast<Tt_goods_info *>(d);
            picker->show();
            if (t_dm->goodsinfo->recordCount() == 1)
                picker->btn21Click();
        });
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt1->setText("供应商甲");
        form->cxtxtdt3->setText("张三");
        form->cbb1->setEditText("仓库A");
        form->cbb2->setCurrentIndex(0);  // 平均成本价
        // An exact search on the code "2" lists goods 2 alone, so the runner above picks it.
        form->cbb3->setCurrentIndex(4);  // 按[商品代号]精确查询
        form->cxtxtdt4->setFocus();
        QTest::keyClicks(form->cxtxtdt4, "2");
        enter(form->cxtxtdt4);
        // Unhooks the runner before the form can open any other dialog.
        FormRegistry::setModalRunner(nullptr);
        QCOMPARE(form->cxclcdt2->text(), shown);
        QCOMPARE(form->focusWidget(), form->cxclcdt1);
        QTest::keyClicks(form->cxclcdt1, units);
        form->btn11Click();
        // Settling 0 means no account is charged, so only the goods and stock tables change.
        form->cxclcdt3->setText("0");
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // QString::number prints the cost as written in the data row, e.g. 0.0049, so the detail
        // keeps the full-precision average, not a two-place price.
        QCOMPARE(rowsText("select price, total from t_bill_detail where goodsid=2"),
                 QString::number(cost) + '|' + units);
        QCOMPARE(rowsText("select total, amount, price from t_store where goodsid=2"), stock);
        QCOMPARE(rowsText("select total, amount, price from t_stock where goodsid=2"), stock);
    }

    // The strategy is remembered in config.ini and chosen again at the next opening.
    void strategyRemembered()
    {
        TestDatabase tdb;
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        {
            auto form = openForm();
            form->cbb2->setCurrentIndex(1);
        }
        auto form = openForm();
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("最近进价"));
    }

    // The real goods picker lists the goods found by the form's search, bundle
    // goods left out, and prices the pick by the strategy: the average cost
    // in the document's warehouse or the latest purchase price.
    void pickerPricesByStrategy_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<int>("goodsid");
        QTest::addColumn<QString>("price");
        // The expected price is 9.00 when 仓库B holds goods 3 at average cost; 0 when the goods has
        // no row there or no warehouse is given; and 7 for the latest purchase price, which is 0
        // for goods never bought.
        QTest::newRow("average cost in the warehouse") << "仓库B" << 0 << 3 << "9.00";
        QTest::newRow("average cost, no row in the warehouse") << "仓库B" << 0 << 1 << "0";
        QTest::newRow("average cost, no warehouse") << "" << 0 << 3 << "0";
        QTest::newRow("latest purchase price") << "仓库B" << 1 << 3 << "7";
        QTest::newRow("latest purchase price, never bought") << "仓库A" << 1 << 2 << "0";
    }
    void pickerPricesByStrategy()
    {
        QFETCH(QString, warehouse);
        QFETCH(int, strategy);
        QFETCH(int, goodsid);
        QFETCH(QString, price);
        TestDatabase tdb;
        loadPostingFixture();
        // Goods 4 is a bundle (kb 1) whose name also matches 商品, so the listing must still leave
        // it out.
        Sql::exec("insert into t_goods_info (goodsid, goods, kb) values (4, '商品礼盒', 1)");
        Session::start(2, "张三", tdb.path(), QString());
        QList<int> listed;
        // Captures by reference to fill listed; a failed QCOMPARE inside leaves only the lambda,
        // and the checks after it then fail.
        FormRegistry::setModalRunner([&](QDialog *d) {
            QCOMPARE(QString(d->metaObject()->className()), QStringLiteral("Tt_goods_info"));
            auto *picker = static_cast<Tt_goods_info *>(d);
            picker->show();
            Dataset *goods = t_dm->goodsinfo;
            for (int row = 0; row < goods->recordCount(); ++row) {
                goods->moveTo(row);
                listed << int(goods->asInteger("goodsid"));
            }
            for (int row = 0; row < goods->recordCount(); ++row) {
                goods->moveTo(row);
                if (goods->asInteger("goodsid") == goodsid) {
                    // Selects the grid's view row for the matching dataset row before picking,
                    // since the picker picks the current row.
                    picker->cxgrd1->setCurrentViewRow(picker->cxgrd1->viewRow(row));
                    picker->btn21Click();
                    return;
                }
            }
        });
        Dialogs::Script script;
        auto form = openForm();
        form->cbb1->setEditText(warehouse);
        form->cbb2->setCurrentIndex(strategy);
        form->cbb3->setCurrentIndex(2);  // 按[商品名称]模糊查询
        form->cxtxtdt4->setText("商品");
        enter(form->cxtxtdt4);
        FormRegistry::setModalRunner(nullptr);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // Sorts the ids so the check does not depend on the order the picker's grid lists them.
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, QList<int>({1, 2, 3}));
        QCOMPARE(form->lbl2->text(), QString::number(goodsid));
        QCOMPARE(form->cxclcdt2->text(), price);
        QCOMPARE(form->focusWidget(), form->cxclcdt1);
    }
};

QTEST_MAIN(TestYdRk)
#include "tst_yd_rk.moc"
