#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/f_lsjs.h"
#include "pos/slip.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The settlement dialog driven by its controls, from opening on a slip to the
// sale read back.
namespace {

void shop()
{
    Sql::exec("insert into t_goods_info (goodsid, goods, class, tm) values (1, '可乐', '饮料', '111'), "
              "(2, '面包', '食品', '222')");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 20, 2), "
              "('仓库A', 2, 10, 30, 3)");
    Sql::exec("insert into t_member (memberid, card, member, jf, dzqb, xfcs) values (1, '8001', '张三', 0, 30, 0)");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

} // namespace

class TestLsjs : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Session::clear(); }

    void discountRoundOffCardAndPost()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        Slip slip(tdb.db());
        QString m;
        slip.addEntry(1, "仓库A", "2", "20", &m);
        slip.addEntry(2, "仓库A", "1", "36.30", &m);

        Tt_lsjs form;
        SaleScreen screen;
        screen.total = slip.totals().amountText();
        screen.card = "8001";
        screen.memberName = "张三";
        screen.summary = "备注";
        form.setScreen(screen);
        form.show();
        QCOMPARE(lineBox(form, "cxclcdt6")->text(), QString("76.30"));
        QCOMPARE(lineBox(form, "cxtxtdt1")->text(), QString("100"));
        QCOMPARE(form.focusWidget(), lineBox(form, "cxclcdt2"));
        QVERIFY(!lineBox(form, "cxtxtdt1")->isReadOnly());

        retype(form, "cxtxtdt1", "95");
        QCOMPARE(lineBox(form, "cxclcdt5")->text(), QString("72.49"));
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("72.49"));
        retype(form, "cxclcdt4", "0.49");
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("72.00"));
        retype(form, "cxclcdt7", "12");
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("12.00"));
        retype(form, "cxclcdt2", "100");
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("40.00"));
        QTest::keyClick(lineBox(form, "cxclcdt2"), Qt::Key_Return);
        QCOMPARE(form.focusWidget(), form.findChild<QPushButton *>("btn1"));
        form.findChild<QPushButton *>("btn1")->click();
        QVERIFY(form.posted());
        QVERIFY(!form.isVisible());
        QVERIFY(slip.isEmpty());
        QSqlQuery h = Sql::exec("select amount, zdzk, mlje, czje, ssje, zlje, xjje, card, bz, userid from t_bill_header");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toDouble(), 72.485);
        QCOMPARE(h.value(1).toDouble(), 95.0);
        QCOMPARE(h.value(2).toDouble(), 0.49);
        QCOMPARE(h.value(3).toDouble(), 12.0);
        QCOMPARE(h.value(4).toDouble(), 100.0);
        QCOMPARE(h.value(5).toDouble(), 40.0);
        QCOMPARE(h.value(6).toDouble(), 60.0);
        QCOMPARE(h.value(7).toString(), QString("8001"));
        QCOMPARE(h.value(8).toString(), QString("备注"));
        QCOMPARE(h.value(9).toInt(), 6);
        QCOMPARE(Sql::scalar("select dzqb from t_member where card='8001'").toDouble(), 18.0);
    }

    // Without the right the discount stays 100; a short payment is refused
    // and the dialog stays open with nothing written.
    void withoutRightAndShort()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Slip slip(tdb.db());
        QString m;
        slip.addEntry(1, "仓库A", "1", "20", &m);
        Tt_lsjs form;
        SaleScreen screen;
        screen.total = "20.00";
        form.setScreen(screen);
        form.show();
        QVERIFY(lineBox(form, "cxtxtdt1")->isReadOnly());
        QCOMPARE(lineBox(form, "cxtxtdt1")->toolTip(), QString("您没有[整单打折]权限,请联系系统管理员赋予权限"));
        retype(form, "cxclcdt2", "19.99");
        Dialogs::Script script;
        form.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.texts(), QStringList{"应收金额:20.00,实收金额不足，请重新输入！"});
        QVERIFY(form.isVisible());
        QCOMPARE(form.focusWidget(), lineBox(form, "cxclcdt2"));
        QCOMPARE(Sql::scalar("select count(*) from t_bill_header").toInt(), 0);
        QCOMPARE(slip.lines().size(), 1);

        // A discount left at 0 or above 100 turns back to 100.
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        form.hide();
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        retype(form, "cxtxtdt1", "150");
        lineBox(form, "cxclcdt4")->setFocus();
        QCOMPARE(lineBox(form, "cxtxtdt1")->text(), QString("100"));
        QCOMPARE(lineBox(form, "cxclcdt5")->text(), QString("20"));
    }
};

QTEST_MAIN(TestLsjs)
#include "tst_lsjs.moc"
