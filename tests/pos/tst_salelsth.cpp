#include "app/pick.h"
#include "app/session.h"
#include "database/workstationlines.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/drawerhandover.h"
#include "pos/f_sale_ls_th.h"
#include "pos/slip.h"
#include "counterpostings.h"
#include "hostiletexts.h"
#include "modaloperator.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

// The return slip screen driven by its controls, from an empty screen to the
// posted return read back. The pickers' part is what they write back into the
// screen by objectName (Pick::deliver), as they do when an operator chooses.
namespace {

void shop()
{
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)");
    Sql::exec("insert into t_goods_info (goodsid, goods, unit, dpjfqy, bz) values (1, '可乐', '瓶', 0, ''), "
              "(2, '面包', '个', 0, '')");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 60, 6)");
    Sql::exec("insert into t_member (memberid, card, member, jf, dzqb, xfcs) values (1, '8001', '张三', 10, 30, 2)");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

template <typename W = QLineEdit>
W *child(QWidget &form, const char *name)
{
    return form.findChild<W *>(QLatin1String(name));
}

void deliver(const char *control, const QString &value)
{
    QVERIFY(Pick::deliver({QStringLiteral("Tt_sale_ls_th"), QLatin1String(control), QString()}, value));
}

void typeInto(QWidget &form, const char *name, const QString &text)
{
    QLineEdit *b = child(form, name);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, text);
}

// The goods picker's choice, then the quantity and price typed and "加入退回单".
void addLine(QWidget &form, int goodsid, const QString &quantity, const QString &price)
{
    deliver("lbl3", QString::number(goodsid));
    typeInto(form, "cxclcdt1", quantity);
    typeInto(form, "cxclcdt2", price);
    child<QPushButton>(form, "rzbtbtn7")->click();
}

QVariant value(const QString &sql)
{
    return Sql::scalar(sql);
}

// 按[商品代号] the code typed and Enter: the goods picker opens on the
// goods and the operator chooses it with Enter on its list.
void pickGoods(QWidget &form, ModalOperator &op, int goodsid)
{
    op.steps["Tt_goods_info"] = [](QDialog *d) {
        QTest::keyClick(d->findChild<DataGrid *>("cxgrd1")->view(), Qt::Key_Return);
    };
    child<QComboBox>(form, "cbb1")->setCurrentIndex(4);
    typeInto(form, "cxtxtdt4", QString::number(goodsid));
    QTest::keyClick(child(form, "cxtxtdt4"), Qt::Key_Return);
}

// F8 with neither receipt nor drawer: nothing is said.
void settle(QWidget &form)
{
    child<QCheckBox>(form, "cxchckbx1")->setChecked(false);
    child<QCheckBox>(form, "cxchckbx3")->setChecked(false);
    Dialogs::Script script;
    QTest::keyClick(&form, Qt::Key_F8);
    QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('\n')));
}

} // namespace

class TestSaleLsTh : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Session::clear(); }

    void enterAndPost()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        // The receipt goes to a port that does not exist: the return stands.
        Sql::exec("update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='COM9', USBKOU=0, ZHENGDAN=0, DANPIN=0");
        Tt_sale_ls_th form;
        form.show();
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("0"));
        QCOMPARE(child(form, "cxtxtdt9")->text(), QString("0"));

        // The lookup asks for the warehouse first, then the strategy.
        {
            Dialogs::Script script;
            child<QAbstractButton>(form, "btn4")->click();
            QCOMPARE(script.texts(), QStringList{"请选择退货存放仓库"});
        }
        // Opening the warehouse list fills it from the warehouses, not the
        // root "全部", which holds no stock.
        child<QComboBox>(form, "cbb2")->showPopup();
        const int index = child<QComboBox>(form, "cbb2")->findText("仓库A");
        QVERIFY(index >= 0);
        QCOMPARE(child<QComboBox>(form, "cbb2")->findText("全部"), -1);
        QCOMPARE(child<QComboBox>(form, "cbb2")->count(), value("select count(*) from t_store_info").toInt() - 1);
        child<QComboBox>(form, "cbb2")->hidePopup();
        child<QComboBox>(form, "cbb2")->setCurrentIndex(index);
        QCOMPARE(child<QComboBox>(form, "cbb2")->currentText(), QString("仓库A"));
        {
            Dialogs::Script script;
            form.findChild<QAbstractButton *>("btn4")->click();
            QCOMPARE(script.texts(), QStringList{"请选择一种退货价格策略"});
        }
        // Without a goods chosen nothing is added.
        {
            Dialogs::Script script;
            child<QPushButton>(form, "rzbtbtn7")->click();
            QCOMPARE(script.texts(), QStringList{"请重新选择商品信息！"});
        }
        addLine(form, 1, "2", "10");
        addLine(form, 1, "0", "10");
        QCOMPARE(child<QLabel>(form, "lbl3")->text(), QString());
        QCOMPARE(child(form, "cxclcdt1")->text(), QString());
        QCOMPARE(child(form, "cxtxtdt9")->text(), QString("3.00"));
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("30.00"));
        addLine(form, 2, "1", "");
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 3);
        QCOMPARE(value("select amount from t_sale_ls_th where goodsid=2").toDouble(), 0.0);

        // The member picker and the salesman picker write their boxes.
        deliver("cxtxtdt1", "张三");
        deliver("cxtxtdt7", "8001");
        deliver("cxclcdt3", "10");
        deliver("cxtxtdt5", "王五");
        child<QCheckBox>(form, "cxchckbx1")->setChecked(true);
        child<QCheckBox>(form, "cxchckbx3")->setChecked(false);
        child<QRadioButton>(form, "rb1")->setChecked(true);
        child<QRadioButton>(form, "rb2")->setChecked(false);

        Dialogs::Script script;
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(script.texts(), QStringList{"单据已保存，但票据打印失败：不认识的小票打印机端口：COM9\n"
                                             "可在【单据目录】中用“票据补打”重新打印。"});
        QCOMPARE(value("select amount || '/' || xjje || '/' || card || '/' || jbrid || '/' || userid from t_bill_header "
                       "where ywlx='零售退回'")
                     .toString(),
                 QString("-30.0/-30.0/8001/6/6"));
        QCOMPARE(value("select count(*) from t_bill_detail where ywlx='零售退回' and memberid=1").toInt(), 3);
        QCOMPARE(value("select total from t_store where store='仓库A' and goodsid=1").toDouble(), 13.0);
        QCOMPARE(value("select xfcs from t_member").toInt(), 3);
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 0);
        // The boxes are ready for the next return even though the slip did not print.
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("0"));
        QCOMPARE(child(form, "cxtxtdt9")->text(), QString("0"));
        QCOMPARE(child(form, "cxtxtdt7")->text(), QString());
        QCOMPARE(child(form, "cxtxtdt5")->text(), QString());
        QCOMPARE(child(form, "cxtxtdt1")->text(), QString("张三"));
        QCOMPARE(child<QComboBox>(form, "cbb2")->currentText(), QString("仓库A"));

        // F8 on the empty slip says nothing and posts nothing.
        Dialogs::Script quiet;
        QTest::keyClick(&form, Qt::Key_F8);
        QVERIFY(quiet.texts().isEmpty());
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 1);
    }

    // The refund is cash in whole cents: a line keeps its price with its
    // places and its amount is quantity × price rounded half up to the cent,
    // as the sale charges it (3 x 10.005 = 30.02), and the line, the
    // document, the drawer's takings and the statistics carry whole cents,
    // also for lines an older version left with more places (its amount's
    // cents: 3 x 2.505 = 7.515 pays back 7.52).
    void refundIsInWholeCents()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0");
        Tt_sale_ls_th form;
        form.show();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        addLine(form, 1, "3", "10.005");
        addLine(form, 2, "1", "0.125");
        QCOMPARE(value("select group_concat(price || '/' || amount, ' ') from t_sale_ls_th").toString(),
                 QString("10.005/30.02 0.125/0.13"));
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("30.15"));
        Sql::exec("insert into t_sale_ls_th (goodsid, goods, store, price, total, amount, workstation) "
                  "values (2, '面包', '仓库A', 2.505, 1, 2.505, :w), (2, '面包', '仓库A', 2.505, 3, 7.515, :w)",
                  {{"w", WorkstationLines::own()}});

        settle(form);
        QCOMPARE(value("select amount || '/' || yjs || '/' || xjje || '/' || ssje from t_bill_header").toString(),
                 QString("-40.18/-40.18/-40.18/-40.18"));
        QCOMPARE(value("select group_concat(price || '/' || amount, ' ') from (select price, amount from t_bill_detail "
                       "order by ID)")
                     .toString(),
                 QString("10.005/-30.02 0.125/-0.13 2.505/-2.51 2.505/-7.52"));
        QCOMPARE(value("select sum(amountls) from t_jxc").toDouble(), -40.18);
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, QString("-40.18"));
    }

    // A return line keeps the price its 单价 box shows, as the goods picker
    // fills it from the strategy (with its places) or as typed, and its
    // amount is the line rule of the counter's sale: what was sold comes
    // back for what the sale charged, on the screen, the slip line, the
    // document, the statistics and in the drawer.
    void refundIsWhatTheSaleCharged_data()
    {
        QTest::addColumn<double>("strategyPrice");  // 零售价, from which the picker fills 单价
        QTest::addColumn<QString>("shown");         // 单价 as the picker fills it
        QTest::addColumn<QString>("typed");         // typed over 单价; empty: as picked
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("price");          // the line's and the document's
        QTest::addColumn<QString>("refund");        // 共计 and the cash paid back
        QTest::newRow("picked 0.335 x 100") << 0.335 << "0.335" << "" << "100" << 0.335 << "33.50";
        QTest::newRow("picked 0.335 x 999,999") << 0.335 << "0.335" << "" << "999999" << 0.335 << "334999.67";
        QTest::newRow("picked 0.333333 x 100") << 0.333333 << "0.333333" << "" << "100" << 0.333333 << "33.33";
        QTest::newRow("picked 6 x 3") << 6.0 << "6.00" << "" << "3" << 6.0 << "18.00";
        QTest::newRow("typed 3.1635 x 7") << 6.0 << "6.00" << "3.1635" << "7" << 3.1635 << "22.14";
        QTest::newRow("typed 0.125 x 1") << 6.0 << "6.00" << "0.125" << "1" << 0.125 << "0.13";
    }
    void refundIsWhatTheSaleCharged()
    {
        QFETCH(double, strategyPrice);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, quantity);
        QFETCH(double, price);
        QFETCH(QString, refund);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0");
        Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', :p)", {{"p", strategyPrice}});
        ModalOperator op;
        Tt_sale_ls_th form;
        activateWindow(&form);
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        deliver("cxtxtdt3", "零售价");
        pickGoods(form, op, 1);
        QCOMPARE(op.opened, QStringList{"Tt_goods_info"});
        QCOMPARE(child<QLabel>(form, "lbl3")->text(), QString("1"));
        QCOMPARE(child(form, "cxclcdt2")->text(), shown);
        if (!typed.isEmpty())
            typeInto(form, "cxclcdt2", typed);
        typeInto(form, "cxclcdt1", quantity);
        child<QPushButton>(form, "rzbtbtn7")->click();
        QCOMPARE(child(form, "cxtxtdt8")->text(), refund);
        QCOMPARE(value("select price from t_sale_ls_th").toDouble(), price);
        QCOMPARE(value("select amount from t_sale_ls_th").toDouble(), refund.toDouble());

        // The counter's entry row charges the same line the same.
        QString message;
        QVERIFY2(Slip(tdb.db()).addEntry({1, "仓库A", quantity, typed.isEmpty() ? shown : typed}, &message),
                 qPrintable(message));
        QCOMPARE(value("select amount from t_sale").toDouble(), refund.toDouble());
        Slip(tdb.db()).clear();

        settle(form);
        for (const char *column : {"amount", "yjs", "xjje", "ssje"})
            QCOMPARE(value(QString("select %1 from t_bill_header").arg(column)).toDouble(), -refund.toDouble());
        QCOMPARE(value("select price from t_bill_detail").toDouble(), price);
        QCOMPARE(value("select total from t_bill_detail").toDouble(), -quantity.toDouble());
        QCOMPARE(value("select amount from t_bill_detail").toDouble(), -refund.toDouble());
        QCOMPARE(value("select amountls from t_jxc where goodsid=1").toDouble(), -refund.toDouble());
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, "-" + refund);
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 0);
    }

    // F9 on a return line shows its price with its places and saves it so:
    // untouched it keeps 3.1635 (7 pay back 22.14, as sold), typed over the
    // line takes the typed price and quantity by the same rule.
    void lineEditorKeepsThePrice()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0");
        ModalOperator op;
        Tt_sale_ls_th form;
        activateWindow(&form);
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        addLine(form, 1, "7", "3.1635");
        QString shownPrice;
        op.steps["Tt_xg"] = [&](QDialog *d) {
            shownPrice = d->findChild<QLineEdit *>("cxclcdt6")->text();
            d->findChild<QPushButton *>("btn1")->click();
        };
        {
            Dialogs::Script script;
            QTest::keyClick(&form, Qt::Key_F9);
            QCOMPARE(script.texts(), QStringList{"修改成功！"});
        }
        QCOMPARE(op.opened, QStringList{"Tt_xg"});
        QCOMPARE(shownPrice, QString("3.1635"));
        QCOMPARE(value("select price || '/' || total || '/' || amount from t_sale_ls_th").toString(),
                 QString("3.1635/7.0/22.14"));
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("22.14"));

        op.steps["Tt_xg"] = [](QDialog *d) {
            d->findChild<QLineEdit *>("cxclcdt6")->setText("0.335");
            d->findChild<QLineEdit *>("cxclcdt7")->setText("100");
            d->findChild<QPushButton *>("btn1")->click();
        };
        {
            Dialogs::Script script;
            QTest::keyClick(&form, Qt::Key_F9);
            QCOMPARE(script.texts(), QStringList{"修改成功！"});
        }
        QCOMPARE(value("select price || '/' || total || '/' || amount from t_sale_ls_th").toString(),
                 QString("0.335/100.0/33.5"));
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("33.50"));
        settle(form);
        QCOMPARE(value("select amount from t_bill_header").toDouble(), -33.5);
    }

    // A line of six-place price an older version left on the return slip,
    // as the counter sold it (100 at 0.333333 charged 33.33), pays back what
    // the sale charged, and the drawer is where it was before the sale. The
    // posting checks every line, whatever wrote it: one whose amount is not
    // its quantity × price (that price cut to cents) is refused, naming it,
    // and nothing is written.
    void olderSlipLineRefundsWhatItCharged()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0");
        const int sale = CounterPostings::sell({}, {{1, "仓库A", 100, 0.333333}});
        QVERIFY(sale > 0);
        QCOMPARE(value("select amount from t_bill_header").toDouble(), 33.33);
        const auto plant = [](double amount) {
            Sql::exec("insert into t_sale_ls_th (goodsid, goods, store, price, total, amount, workstation) "
                      "values (1, '可乐', '仓库A', 0.333333, 100, :a, :w)",
                      {{"a", amount}, {"w", WorkstationLines::own()}});
        };
        plant(33.33);
        Tt_sale_ls_th form;
        form.show();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("33.33"));
        settle(form);
        QCOMPARE(value("select amount || '/' || xjje from t_bill_header where ywlx='零售退回'").toString(),
                 QString("-33.33/-33.33"));
        QCOMPARE(value("select price || '/' || amount from t_bill_detail where ywlx='零售退回'").toString(),
                 QString("0.333333/-33.33"));
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, QString("0.00"));

        plant(33.0);
        Dialogs::Script script;
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(script.texts(), QStringList{"零售退回失败\n商品【可乐】的金额33与数量100×单价0.333333不符"});
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 2);
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 1);
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, QString("0.00"));
    }

    // A line pays back no more than a sale may take as 实收: its amount at
    // or above 100,000,000 (in cents: 3 × 33,333,333.333333 is
    // 100,000,000.00) is refused when it is added and when F9 changes a line
    // to it, and the slip keeps what it held; a cent below is added and posts.
    void lineRefundsNoMoreThanASaleTakes_data()
    {
        QTest::addColumn<bool>("throughLineEditor");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("refused");
        const struct {
            const char *name, *quantity, *price;
            bool refused;
        } lines[] = {{"9999.999999 x 999,999", "999999", "9999.999999", true},
                     {"99,999,999.99 x 7", "7", "99999999.99", true},
                     {"2 x 50,000,000", "2", "50000000", true},
                     {"3 x 33,333,333.333333", "3", "33333333.333333", true},
                     {"99,999,999.99", "1", "99999999.99", false}};
        for (const auto &l : lines) {
            QTest::addRow("加入退回单 %s", l.name) << false << l.quantity << l.price << l.refused;
            QTest::addRow("修改(F9) %s", l.name) << true << l.quantity << l.price << l.refused;
        }
    }
    void lineRefundsNoMoreThanASaleTakes()
    {
        QFETCH(bool, throughLineEditor);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(bool, refused);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0");
        ModalOperator op;
        Tt_sale_ls_th form;
        activateWindow(&form);
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        QString held;  // the slip before the line
        QStringList said;
        if (throughLineEditor) {
            addLine(form, 1, "1", "1");
            held = "1.0/1.0/1.0";
            op.steps["Tt_xg"] = [&](QDialog *d) {
                d->findChild<QLineEdit *>("cxclcdt6")->setText(price);
                d->findChild<QLineEdit *>("cxclcdt7")->setText(quantity);
                d->findChild<QPushButton *>("btn1")->click();
            };
            Dialogs::Script script;
            QTest::keyClick(&form, Qt::Key_F9);
            said = script.texts();
        } else {
            Dialogs::Script script;
            addLine(form, 1, quantity, price);
            said = script.texts();
        }
        const QString slip = "select group_concat(price || '/' || total || '/' || amount) from t_sale_ls_th";
        if (refused) {
            QCOMPARE(said, QStringList{"商品【可乐】的金额必须小于100000000"});
            QCOMPARE(value(slip).toString(), held);
            QCOMPARE(child(form, "cxtxtdt8")->text(), throughLineEditor ? QString("1.00") : QString("0"));
            return;
        }
        QCOMPARE(said, throughLineEditor ? QStringList{"修改成功！"} : QStringList());
        QCOMPARE(value(slip).toString(), QString("99999999.99/1.0/99999999.99"));
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("99999999.99"));
        settle(form);
        QCOMPARE(value("select amount || '/' || xjje from t_bill_header").toString(),
                 QString("-99999999.99/-99999999.99"));
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, QString("-99999999.99"));
    }

    // Lines each below the bound, one typed and one picked, whose sum reaches
    // 100,000,000: F8 refuses the refund, writes nothing and leaves the lines
    // to be put right; changed to a cent below, they post.
    void slipRefundsNoMoreThanASaleTakes()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set ZHENGDAN=0, DANPIN=0");
        Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (2, '零售价', 40000000)");
        ModalOperator op;
        Tt_sale_ls_th form;
        activateWindow(&form);
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        deliver("cxtxtdt3", "零售价");
        addLine(form, 1, "1", "60000000");
        pickGoods(form, op, 2);
        typeInto(form, "cxclcdt1", "1");
        child<QPushButton>(form, "rzbtbtn7")->click();
        QCOMPARE(value("select group_concat(amount) from t_sale_ls_th").toString(), QString("60000000.0,40000000.0"));
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("100000000.00"));

        child<QCheckBox>(form, "cxchckbx1")->setChecked(false);
        child<QCheckBox>(form, "cxchckbx3")->setChecked(false);
        auto *lines = child<QTableView>(form, "cxgrdbtblvwGrid1DBTableView1");
        child(form, "cxtxtdt4")->setFocus();
        {
            Dialogs::Script script;
            QTest::keyClick(&form, Qt::Key_F8);
            QCOMPARE(script.texts(), QStringList{"退款金额必须小于100000000"});
        }
        QCOMPARE(form.focusWidget(), lines);
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 0);
        QCOMPARE(value("select count(*) from t_bill_detail").toInt(), 0);
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 2);
        QCOMPARE(value("select group_concat(total) from t_store").toString(), QString("10.0"));
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, QString("0.00"));

        // 可乐's line at a cent less.
        lines->setCurrentIndex(lines->model()->index(0, 0));
        op.steps["Tt_xg"] = [](QDialog *d) {
            d->findChild<QLineEdit *>("cxclcdt6")->setText("59999999.99");
            d->findChild<QPushButton *>("btn1")->click();
        };
        {
            Dialogs::Script script;
            QTest::keyClick(&form, Qt::Key_F9);
            QCOMPARE(script.texts(), QStringList{"修改成功！"});
        }
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("99999999.99"));
        settle(form);
        QCOMPARE(value("select amount || '/' || xjje from t_bill_header").toString(),
                 QString("-99999999.99/-99999999.99"));
        QCOMPARE(DrawerHandOver::opening(tdb.db()).cash, QString("-99999999.99"));
    }

    void refusalsDeleteAndVoid()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_sale_ls_th form;
        form.show();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        addLine(form, 1, "1", "10");
        addLine(form, 2, "2", "5");

        // A warehouse that is not one is refused before anything is written.
        child<QComboBox>(form, "cbb2")->setEditText("仓库C");
        {
            Dialogs::Script script;
            child<QPushButton>(form, "rzbtbtn1")->click();
            QCOMPARE(script.texts(), QStringList{"请选择有效【退回仓库】"});
            QVERIFY(form.focusWidget() == child<QComboBox>(form, "cbb2") || form.focusWidget() == child<QComboBox>(form, "cbb2")->lineEdit());
        }
        QCOMPARE(value("select count(*) from t_bill_header").toInt(), 0);

        // Erasing the member name forgets the member.
        deliver("cxtxtdt1", "张三");
        deliver("cxtxtdt7", "8001");
        child(form, "cxtxtdt1")->setFocus();
        child(form, "cxtxtdt1")->selectAll();
        QTest::keyClick(child(form, "cxtxtdt1"), Qt::Key_Backspace);
        QCOMPARE(child(form, "cxtxtdt7")->text(), QString());
        QCOMPARE(child(form, "cxclcdt3")->text(), QString("0"));
        // Typed letters do not reach a picker box.
        QTest::keyClicks(child(form, "cxtxtdt1"), "abc");
        QCOMPARE(child(form, "cxtxtdt1")->text(), QString());

        {
            Dialogs::Script script;
            script.answer(Dialogs::Answer::Yes);
            QTest::keyClick(&form, Qt::Key_F10);
            QCOMPARE(script.lastText(), QString("确定删除品种:可乐吗？"));
        }
        QCOMPARE(value("select group_concat(goodsid) from t_sale_ls_th").toString(), QString("2"));
        QCOMPARE(child(form, "cxtxtdt9")->text(), QString("2.00"));
        {
            Dialogs::Script script;
            script.answer(Dialogs::Answer::No);
            QTest::keyClick(&form, Qt::Key_F11);
            QCOMPARE(script.lastText(), QString("确定作废本次零售单据吗？"));
        }
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 1);
        {
            Dialogs::Script script;
            script.answer(Dialogs::Answer::Yes);
            QTest::keyClick(&form, Qt::Key_F11);
        }
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 0);
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("0"));
        QCOMPARE(child(form, "cxtxtdt9")->text(), QString("0"));
    }

    // What reaches a line box of the slip (typed, scanned, pasted or written
    // by the goods picker) is taken only as a plain number in range: anything
    // else is refused naming the box, the box keeps the focus, nothing is
    // written.
    void lineBoxesTakeOnlyPlainNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        const QString quantity = "cxclcdt1", price = "cxclcdt2";
        for (const QString &text : hostileNumberTexts()) {
            QTest::addRow("数量 %s", qPrintable(text.left(20))) << quantity << text << "数量";
            QTest::addRow("单价 %s", qPrintable(text.left(20))) << price << text << "单价";
        }
        QTest::newRow("negative quantity") << quantity << "-5" << "数量必须大于0";
        QTest::newRow("a million") << quantity << "1000000" << "数量必须小于1000000";
        QTest::newRow("minus zero") << quantity << "-0" << "数量必须大于0";
        QTest::newRow("negative price") << price << "-1" << "单价不能小于0";
        QTest::newRow("price of 100 million") << price << "100000000" << "单价必须小于100000000";
    }
    void lineBoxesTakeOnlyPlainNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_sale_ls_th form;
        form.show();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        deliver("lbl3", "1");
        typeInto(form, "cxclcdt1", "2");
        typeInto(form, "cxclcdt2", "10");
        // Written into the box whole, as the goods picker writes the price.
        QLineEdit *target = form.findChild<QLineEdit *>(box);
        target->setText(text);
        Dialogs::Script script;
        child<QPushButton>(form, "rzbtbtn7")->click();
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith(refusal), qPrintable(script.lastText()));
        QCOMPARE(form.focusWidget(), target);
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 0);
        QCOMPARE(child(form, "cxtxtdt8")->text(), QString("0"));
    }

    // Full-width digits from a Chinese input method are digits.
    void fullWidthDigitsAreDigits()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_sale_ls_th form;
        form.show();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        deliver("lbl3", "1");
        child(form, "cxclcdt1")->setFocus();
        typeText(child(form, "cxclcdt1"), fullWidthDigits("3"));
        child(form, "cxclcdt2")->setFocus();
        typeText(child(form, "cxclcdt2"), fullWidthDigits("2.5"));
        child<QPushButton>(form, "rzbtbtn7")->click();
        QCOMPARE(value("select total || '/' || price || '/' || amount from t_sale_ls_th").toString(), QString("3.0/2.5/7.5"));
    }

    // The goods being entered ("正在入库商品：…") shows in room kept for it
    // from the start: the grid below does not move when a goods is chosen,
    // nor when the line is added and the label hides again.
    void chosenGoodsLabelKeepsItsPlace()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_sale_ls_th form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget *grid = form.findChild<QWidget *>("cxgrd1");
        QLabel *status = child<QLabel>(form, "lbl2");
        QVERIFY(!status->isVisible());
        const QRect before = grid->geometry();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        deliver("lbl2", "正在入库商品：[1]可乐...");
        status->show();  // as the goods picker shows it
        deliver("lbl3", "1");
        QCoreApplication::processEvents();
        QVERIFY(status->isVisible());
        QVERIFY(status->height() >= status->sizeHint().height());
        QCOMPARE(grid->geometry(), before);
        typeInto(form, "cxclcdt1", "1");
        typeInto(form, "cxclcdt2", "6");
        child<QPushButton>(form, "rzbtbtn7")->click();
        QCoreApplication::processEvents();
        QVERIFY(!status->isVisible());
        QCOMPARE(grid->geometry(), before);
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 1);
    }

    // 开钱箱 ticked and the drawer's port gone: the return is posted, the
    // drawer opens after the commit and its failure is said.
    void drawerThatFailsLeavesTheReturnPosted()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set QIANXIANGJIEKOUONE=0, QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='LPT6'");
        tdb.folder().writeConfig("[PORTS]\nLPT6=" + tdb.filePath("no/such/port") + "\n");
        Tt_sale_ls_th form;
        form.show();
        child<QComboBox>(form, "cbb2")->setEditText("仓库A");
        addLine(form, 1, "1", "8");
        child<QCheckBox>(form, "cxchckbx1")->setChecked(false);
        child<QCheckBox>(form, "cxchckbx3")->setChecked(true);
        Dialogs::Script script;
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.lastText(), "钱箱没有打开：无法打开钱箱端口 LPT6（" + tdb.filePath("no/such/port")
                                        + "）：设备不存在。\n请检查钱箱的连接线是否插好；不用钱箱时请取消勾选“开钱箱”。");
        QCOMPARE(value("select ywlx || '/' || cast(amount as integer) from t_bill_header").toString(), QString("零售退回/-8"));
        QCOMPARE(value("select count(*) from t_sale_ls_th").toInt(), 0);
    }
};

QTEST_MAIN(TestSaleLsTh)
#include "tst_salelsth.moc"
