#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/f_mecx.h"
#include "pos/login.h"
#include "pos/slip.h"
#include "formdriving.h"
#include "hostiletexts.h"
#include "modaloperator.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QAction>
#include <QPushButton>
#include <QtTest>

// The spend-threshold dialog driven by its controls, and opened from the
// cashier screen.
namespace {

const QString Refusal = QStringLiteral("您没有[整单打折]权限，请联系系统管理员赋予权限");

// Goods 1 可乐 at 仓库A, retail price 100; cashier 王五 (userid 6) logged in,
// holding 整单打折 when mayDiscount.
void shop(bool mayDiscount)
{
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (1, '零售价')");
    Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, unit) values (1, '可乐', '饮料', '111', '瓶')");
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', 100)");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 200, 20)");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    if (mayDiscount)
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

QString slipLines()
{
    QStringList out;
    for (const SlipLine &l : Slip(Sql::connection()).lines())
        out << QStringLiteral("%1|%2|%3|%4").arg(l.total).arg(l.price).arg(l.amount).arg(l.bz);
    return out.join(';');
}

// The dialog shown and active, as the cashier screen opens it.
struct Dialog
{
    Tt_mecx form;
    QLineEdit *x, *y;
    Dialog()
    {
        form.setStrategy("零售价");
        activateWindow(&form);
        x = form.findChild<QLineEdit *>("cxclcdt1");
        y = form.findChild<QLineEdit *>("cxclcdt6");
    }
    // The operator types over a box's whole text.
    static void fill(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }
    void confirm() { form.findChild<QPushButton *>("btn1")->click(); }
};

} // namespace

class TestMecx : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Session::clear(); }

    void appliesOrRefuses()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop(true);
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "2", "125"}, &m);

        Dialog d;
        QCOMPARE(d.form.focusWidget(), d.x);
        QCOMPARE(d.x->text(), QString("0"));

        // Both left at 0 become 1, and Y equal to X is refused, the slip untouched.
        QTest::keyClick(d.x, Qt::Key_Return);
        QCOMPARE(d.x->text(), QString("1"));
        QCOMPARE(d.form.focusWidget(), d.y);
        QTest::keyClick(d.y, Qt::Key_Return);
        QCOMPARE(d.y->text(), QString("1"));
        Dialogs::Script script;
        QTest::keyClick(&d.form, Qt::Key_F2);
        QCOMPARE(script.texts(), QStringList{"折让金额必须小于满额金额"});
        QVERIFY(d.form.isVisible());
        QCOMPARE(slip.lines()[0].amount, 250.0);

        d.x->setFocus();
        d.x->selectAll();
        QTest::keyClicks(d.x, "100");
        d.y->setFocus();
        d.y->selectAll();
        QTest::keyClicks(d.y, "10");
        QTest::keyClick(d.y, Qt::Key_Return);
        d.confirm();
        QVERIFY(d.form.applied());
        QVERIFY(!d.form.isVisible());
        QCOMPARE(slip.lines()[0].amount, 230.0);
        QCOMPARE(slip.lines()[0].bz, QString("惠:满100元折10元"));
    }

    // A discount like the others: without 整单打折 the cashier screen opens
    // no dialog (button and pop-up item), and the dialog, however it was
    // opened, takes nothing off. With the right the screen's dialog applies.
    void needsTheRight()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop(false);
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        QString m;
        QVERIFY(Slip(tdb.db()).addEntry({1, "仓库A", "2", "100"}, &m));
        Dialogs::Script script;
        ModalOperator op;
        op.steps["Tt_mecx"] = [](QDialog *dialog) {
            auto *x = dialog->findChild<QLineEdit *>("cxclcdt1");
            auto *y = dialog->findChild<QLineEdit *>("cxclcdt6");
            Dialog::fill(x, "100");
            Dialog::fill(y, "99");
            dialog->findChild<QPushButton *>("btn1")->click();
        };
        {
            TFrmLogin screen;
            activateWindow(&screen);
            screen.findChild<QPushButton *>("rzbtbtn11")->click();
            QCOMPARE(script.texts(), QStringList{Refusal});
            screen.findChild<QAction *>("N4")->trigger();
            QCOMPARE(script.texts(), (QStringList{Refusal, Refusal}));
            QVERIFY(op.opened.isEmpty());
            QCOMPARE(slipLines(), QString("2|100|200|"));
        }
        {
            Dialog d;
            Dialog::fill(d.x, "100");
            Dialog::fill(d.y, "99");
            d.confirm();
            QCOMPARE(script.lastText(), Refusal);
            QVERIFY(d.form.isVisible());
            QVERIFY(!d.form.applied());
            QCOMPARE(slipLines(), QString("2|100|200|"));
        }
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        TFrmLogin screen;
        activateWindow(&screen);
        screen.findChild<QPushButton *>("rzbtbtn11")->click();
        QCOMPARE(op.opened, QStringList{"Tt_mecx"});
        QCOMPARE(slipLines(), QString("2|1|2|惠:满100元折99元"));
    }

    // Both boxes are money boxes read strictly: a hostile text is turned away
    // as it arrives, or refused by 确定 with a message naming the box; the
    // slip is untouched either way.
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QList<QPair<QString, QString>> boxes{{"cxclcdt1", "满额金额"}, {"cxclcdt6", "折让金额"}};
        for (const auto &b : boxes)
            for (const QString &t : hostileNumberTexts() + QStringList{"-1", "100000000", "1.005", ""})
                QTest::addRow("%s %s", qPrintable(b.second), qPrintable(t.left(24))) << b.first << b.second << t;
        QTest::newRow("满额金额 0") << "cxclcdt1" << "满额金额" << "0";
    }
    void hostileTexts()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop(true);
        QString m;
        QVERIFY(Slip(tdb.db()).addEntry({1, "仓库A", "2", "125"}, &m));
        Dialog d;
        Dialog::fill(d.x, "100");
        Dialog::fill(d.y, "10");
        QLineEdit *b = d.form.findChild<QLineEdit *>(box);
        Dialog::fill(b, text);
        Dialogs::Script script;
        d.confirm();
        if (!b->text().isEmpty() || text.isEmpty()) {
            // Taken into the box: refused naming it, the box focused.
            QVERIFY2(!script.texts().isEmpty() && script.lastText().contains(caption),
                     qPrintable(script.texts().join(" / ")));
            QCOMPARE(d.form.focusWidget(), b);
            QVERIFY(d.form.isVisible());
        }
        QVERIFY(!d.form.applied());
        QCOMPARE(slipLines(), QString("2|125|250|"));
    }

    // Full-width digits, as a Chinese input method types them, are digits.
    void fullWidthDigitsAreDigits()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop(true);
        QString m;
        QVERIFY(Slip(tdb.db()).addEntry({1, "仓库A", "2", "125"}, &m));
        Dialog d;
        Dialog::fill(d.x, fullWidthDigits("100"));
        Dialog::fill(d.y, fullWidthDigits("30"));
        QCOMPARE(d.y->text(), QString("30"));
        Dialogs::Script script;
        d.confirm();
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(slipLines(), QString("2|95|190|惠:满100元折30元"));
    }

    // Y must stay below X, and no line's amount or price goes below 0: a
    // line of a quantity not above 0 (as an older file may hold) is left
    // alone.
    void noLineBelowZero_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("lines");
        const QString untouched = "2|100|200|;-2|-125|250|";
        QTest::newRow("X 1, Y 2") << "1" << "2" << "折让金额必须小于满额金额" << untouched;
        QTest::newRow("Y equal to X") << "100" << "100" << "折让金额必须小于满额金额" << untouched;
        QTest::newRow("X 1, Y 0.99") << "1" << "0.99" << "" << "2|1|2|惠:满1元折0.99元;-2|-125|250|";
    }
    void noLineBelowZero()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, said);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop(true);
        QString m;
        Slip slip(tdb.db());
        QVERIFY(slip.addEntry({1, "仓库A", "2", "100"}, &m));
        QVERIFY(slip.addEntry({1, "仓库A", "2", "125"}, &m));
        Sql::exec("update t_sale set total=-2, price=-125 where ID=(select max(ID) from t_sale)");
        Dialog d;
        Dialog::fill(d.x, x);
        Dialog::fill(d.y, y);
        Dialogs::Script script;
        d.confirm();
        QCOMPARE(script.texts(), said.isEmpty() ? QStringList() : QStringList{said});
        QTEST(slipLines(), "lines");
        for (const SlipLine &l : slip.lines())
            QVERIFY(l.amount >= 0);
    }
};

QTEST_MAIN(TestMecx)
#include "tst_mecx.moc"
