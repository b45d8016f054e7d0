#include "app/session.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/counterdisplay.h"
#include "pos/login.h"
#include "promotions/specialprices.h"
#include "promotions/storediscount.h"
#include "formdriving.h"
#include "modaloperator.h"
#include "operatorrights.h"
#include "rowstext.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// The line editor at the counter (F9 on the cashier screen), driven as the
// cashier drives it: the keys and the mouse on the real screen and editor,
// the line read back from the slip table.
namespace {

const int WithRight = 6;
const int WithoutRight = 7;
const QString DiscountRefusal = QStringLiteral("折扣必须是1到100之间的整数，请重新输入！");

// Goods scanned by their barcode: a special 5.00 on a retail price of 6.00
// (the special beats the store-wide discount); 3.33, 1.05 and 20.00 under a
// store-wide discount of 95 (3.1635, 0.9975 and 19.00 on the slip), the last
// also giftable.
void shop(QSqlDatabase db)
{
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (1, '零售价'), (2, '会员价')");
    Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, unit, spjx, zp) values "
              "(1, '特价品', '食品', '101', '个', 0, 0), (2, '饼干', '食品', '102', '个', 0, 0), "
              "(3, '糖果', '食品', '103', '个', 0, 0), (4, '礼盒', '食品', '104', '个', 0, 1)");
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', 6), (2, '零售价', 3.33), "
              "(3, '零售价', 1.05), (4, '零售价', 20)");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 50, 100, 2), "
              "('仓库A', 2, 50, 100, 2), ('仓库A', 3, 50, 25, 0.5), ('仓库A', 4, 50, 500, 10)");
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 50, 100, 2), (2, 50, 100, 2), "
              "(3, 50, 25, 0.5), (4, 50, 500, 10)");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww'), (7, '赵六', 'zl')");
    grant(WithRight, "单价折扣调整");
    Sql::exec("update t_jbsz set TIAOMAQIANG=1, BSEQID=1, ZHERANG=0");

    const QDateTime now = QDateTime::currentDateTime();
    SpecialPrices special(db);
    SpecialPriceEntry e;
    e.goodsKey = "1";
    e.priceText = "5";
    e.limitText = "0";
    e.timed = false;
    QVERIFY(special.add(e, now).done());
    QVERIFY(special.approve("王五", "特价", now).done());
    StoreDiscountEntry d;
    d.on = true;
    d.type = 1;
    d.storePercentText = "95";
    QVERIFY(StoreDiscount::save(db, d).done());
}

QLineEdit *box(QWidget *form, const char *name)
{
    auto *b = form->findChild<QLineEdit *>(QLatin1String(name));
    if (!b)
        qWarning("no box %s", name);
    return b;
}

void scan(QWidget &screen, const QString &barcode)
{
    QLineEdit *b = box(&screen, "cxtxtdt4");
    b->setFocus();
    b->selectAll();
    typeKeys(b, barcode);
    QTest::keyClick(b, Qt::Key_Return);
}

// The focused control takes keys as the keyboard sends them.
void keys(const QString &text)
{
    typeKeys(QApplication::focusWidget(), text);
}

void tab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

// The mouse on 保存: the button takes the focus from the box the cashier was
// in, then saves.
void clickSave(QDialog *d)
{
    QTest::mouseClick(d->findChild<QPushButton *>("btn1"), Qt::LeftButton);
}

QString slipLine()
{
    return rowsText("select price, total, amount, dpzk from t_sale");
}

} // namespace

class TestCounterLineEditor : public QObject
{
    Q_OBJECT

    // The cashier screen with one scanned line (made a gift line when asked),
    // the operator signed in with or without the right to change prices.
    struct Counter
    {
        TestDatabase tdb;
        Dialogs::Script script;
        ModalOperator op;
        std::unique_ptr<TFrmLogin> screen;
    };

    bool open(Counter &c, int userid, const QString &barcode, bool gift = false)
    {
        if (!c.tdb.ok())
            return false;
        shop(c.tdb.db());
        if (QTest::currentTestFailed())
            return false;
        Session::start(userid, userid == WithRight ? QStringLiteral("王五") : QStringLiteral("赵六"), QString(),
                       QString());
        c.tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        c.screen.reset(new TFrmLogin);
        activateWindow(c.screen.get());
        if (barcode.isEmpty())
            return true;
        scan(*c.screen, barcode);
        if (gift)
            for (QAction *a : c.screen->findChild<QMenu *>("pm1")->actions())
                if (a->text() == "设为赠品")
                    a->trigger();
        return Sql::scalar("select count(*) from t_sale").toInt() == 1;
    }

    // F9 on the line; the cashier's walk runs in the editor.
    void f9(Counter &c, std::function<void(QDialog *)> walk)
    {
        c.op.steps["Tt_xg"] = std::move(walk);
        c.screen->findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(0);
        QTest::keyClick(c.screen->focusWidget() ? c.screen->focusWidget() : c.screen.get(), Qt::Key_F9);
    }

private slots:
    void cleanup()
    {
        CounterDisplay::reset();
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    // Only the quantity typed: the line keeps its own price with all its
    // places and its discount, the amount is the quantity times that price in
    // whole cents. With the right the cashier Tabs out of 单价 first; without
    // it the price box is disabled and the quantity box has the focus. A gift
    // line stays a gift line.
    void quantityAloneKeepsTheLinePrice_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("gift");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("line");  // price|total|amount|dpzk
        QTest::addColumn<QString>("shown"); // 单价 while the editor is open
        QTest::addColumn<QString>("percent"); // 折扣: the line's own per cent of the list price

        QTest::newRow("special 5.00 of 6.00") << "101" << false << "2" << "5|2|10|100" << "5.00" << "83";
        QTest::newRow("store-wide 95 % of 3.33") << "102" << false << "7" << "3.1635|7|22.14|100" << "3.1635" << "95";
        QTest::newRow("store-wide 95 % of 1.05") << "103" << false << "7" << "0.9975|7|6.98|100" << "0.9975" << "95";
        QTest::newRow("gift line") << "104" << true << "3" << "0|3|0|0" << "0.00" << "0";
    }
    void quantityAloneKeepsTheLinePrice()
    {
        QFETCH(QString, barcode);
        QFETCH(bool, gift);
        QFETCH(QString, quantity);
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QFETCH(QString, percent);
        for (const int userid : {WithRight, WithoutRight}) {
            Counter c;
            QVERIFY(open(c, userid, barcode, gift));
            const QString dpzk = rowsText("select dpzk from t_sale");
            QStringList walked;
            f9(c, [&](QDialog *d) {
                QLineEdit *price = box(d, "cxclcdt6");
                QCOMPARE(price->isEnabled(), userid == WithRight);
                if (price->isEnabled()) {
                    QCOMPARE(QApplication::focusWidget(), price);
                    tab();
                }
                QCOMPARE(QApplication::focusWidget(), box(d, "cxclcdt7"));
                keys(quantity);
                tab();
                walked << price->text() << box(d, "cxtxtdt3")->text();
                clickSave(d);
                walked << price->text() << box(d, "cxtxtdt3")->text();
            });
            QCOMPARE(c.op.opened, QStringList{"Tt_xg"});
            QCOMPARE(c.script.texts(), QStringList{"修改成功！"});
            QCOMPARE(slipLine(), line);
            // Neither box was rewritten by the walk.
            QCOMPARE(walked, (QStringList{shown, percent, shown, percent}));
            QCOMPARE(rowsText("select dpzk from t_sale"), dpzk);
            // 共计 on the screen is the line's amount.
            const double amount = line.section('|', 2, 2).toDouble();
            QCOMPARE(box(c.screen.get(), "cxtxtdt8")->text(), QString::number(amount, 'f', 2));
        }
    }

    // A weighed quantity, shown with its places, stays as it is when the
    // cashier types only a new price.
    void typedPriceKeepsAWeighedQuantity()
    {
        Counter c;
        QVERIFY(open(c, WithRight, QString()));
        TFrmLogin &screen = *c.screen;
        screen.findChild<QComboBox *>("cbb1")->setCurrentIndex(2);  // by name, through the stock picker
        c.op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        scan(screen, "糖果");
        QLineEdit *quantity = box(&screen, "cxclcdt1");
        QCOMPARE(screen.focusWidget(), quantity);
        keys("1.255");
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClick(box(&screen, "cxclcdt2"), Qt::Key_Return);
        QTest::keyClick(screen.findChild<QPushButton *>("rzbtbtn7"), Qt::Key_Return);
        // The picker's proposal as the scan charges it: 95 % of 1.05.
        QCOMPARE(slipLine(), QString("0.9975|1.255|1.25|100"));

        QString shown;
        f9(c, [&](QDialog *d) {
            shown = box(d, "cxclcdt7")->text();
            keys("2");
            tab();
            clickSave(d);
        });
        QCOMPARE(shown, QString("1.255"));
        QCOMPARE(c.script.texts(), QStringList{"修改成功！"});
        QCOMPARE(slipLine(), QString("2|1.255|2.51|100"));
    }

    // What the cashier types into 单价 or 折扣 and how the focus leaves it
    // (Tab, or the mouse straight onto 保存). A discount sets the price from
    // the list price of the screen's strategy (20.00, where the line is
    // 19.00 under the store-wide discount), a price the per cent it gives. A
    // discount that is no whole per cent from 1 to 100 and a price of 0 are
    // refused: no price follows from them and the line stays as it was.
    void typedPriceOrDiscount_data()
    {
        QTest::addColumn<QString>("into");     // the box typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("viaTab");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("boxes");    // 单价|折扣 when 保存 was clicked
        QTest::addColumn<QString>("line");     // price|total|amount|dpzk

        const QString unchanged = "19|1|19|100";
        for (const bool viaTab : {true, false}) {
            const char *how = viaTab ? "Tab" : "click";
            for (const char *discount : {"0", "101", "955"})
                QTest::addRow("discount %s, %s", discount, how)
                    << "cxtxtdt3" << discount << viaTab << DiscountRefusal << QString("19.00|%1").arg(discount) << unchanged;
            QTest::addRow("price 0, %s", how) << "cxclcdt6" << "0" << viaTab << "单价必须大于0" << "0|0" << unchanged;
            QTest::addRow("discount 85, %s", how)
                << "cxtxtdt3" << "85" << viaTab << "修改成功！" << "17.00|85" << "17|1|17|85";
            QTest::addRow("price 15, %s", how) << "cxclcdt6" << "15" << viaTab << "修改成功！" << "15|75" << "15|1|15|75";
        }
        QTest::newRow("price 3.1635") << "cxclcdt6" << "3.1635" << true << "修改成功！" << "3.1635|16" << "3.1635|1|3.16|16";
    }
    void typedPriceOrDiscount()
    {
        QFETCH(QString, into);
        QFETCH(QString, typed);
        QFETCH(bool, viaTab);
        QFETCH(QString, said);
        QFETCH(QString, boxes);
        QFETCH(QString, line);
        Counter c;
        QVERIFY(open(c, WithRight, "104"));
        QCOMPARE(slipLine(), QString("19|1|19|100"));
        QString shown;
        f9(c, [&](QDialog *d) {
            QLineEdit *b = box(d, into.toLatin1().constData());
            b->setFocus(Qt::TabFocusReason);
            b->selectAll();
            keys(typed);
            if (viaTab)
                tab();
            clickSave(d);
            shown = box(d, "cxclcdt6")->text() + "|" + box(d, "cxtxtdt3")->text();
        });
        QCOMPARE(c.script.texts(), QStringList{said});
        QCOMPARE(shown, boxes);
        QCOMPARE(slipLine(), line);
    }
};

QTEST_MAIN(TestCounterLineEditor)
#include "tst_counterlineeditor.moc"
