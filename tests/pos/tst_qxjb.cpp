#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/drawerhandover.h"
#include "pos/f_qxjb.h"
#include "counterpostings.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The hand-over window driven by its controls, from opening to the rows it
// leaves.
namespace {

// A sale of 80 handed over a day ago with the drawer left at 200; since
// then counter sales of 300 and 200 (250 tendered) in cash and a cash return
// of 30. The operator is 王五 (userid 6).
void shop()
{
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)");
    Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可乐')");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 60, 6)");
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 10, 60, 6)");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    const QSqlDatabase db = Sql::connection();
    const CounterPostings::Visit at;
    QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 80}}), 1);
    HandOverBoxes earlier = DrawerHandOver::opening(db);
    earlier.out = "0";
    earlier.in = "120";
    earlier.balance = DrawerHandOver::balance(earlier.drawer, earlier.out, earlier.in);
    QCOMPARE(DrawerHandOver::settle(db, earlier, false, 1, QDateTime::currentDateTime().addDays(-1)).outcome,
             HandOverResult::Settled);
    QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 300}}), 2);
    QCOMPARE(CounterPostings::sell(at, {{1, "仓库A", 1, 200}}, 0, 250), 3);
    QCOMPARE(CounterPostings::takeBack(at, {{1, "仓库A", 3, 10}}), 4);
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

QVariant value(const QString &sql)
{
    return Sql::scalar(sql);
}

} // namespace

class TestQxjb : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Session::clear(); }

    void settleFromTheBoxes()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_qxjb form;
        // Active, as on the till: the focus checks below ask the application
        // where the keys go, which only an active window has.
        activateWindow(&form);
        QCOMPARE(lineBox(form, "cxclcdt3")->text(), QString("470.00"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("670.00"));
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("200.00"));
        QCOMPARE(lineBox(form, "cxclcdt13")->text(), QString("670.00"));
        QCOMPARE(lineBox(form, "cxclcdt14")->text(), QString("0"));
        QCOMPARE(lineBox(form, "cxclcdt15")->text(), QString("0.00"));
        QCOMPARE(lineBox(form, "cxclcdt4")->text(), QString("4"));
        QCOMPARE(lineBox(form, "cxclcdt7")->text(), QString("2"));
        QCOMPARE(QApplication::focusWidget(), lineBox(form, "cxclcdt13"));

        // 入款 first, then 出款: the same balance as the other order.
        retype(form, "cxclcdt14", "50");
        QCOMPARE(lineBox(form, "cxclcdt15")->text(), QString("50.00"));
        retype(form, "cxclcdt13", "600");
        QCOMPARE(lineBox(form, "cxclcdt15")->text(), QString("120.00"));
        // Erasing a box puts 0 back.
        lineBox(form, "cxclcdt14")->setFocus();
        lineBox(form, "cxclcdt14")->selectAll();
        QTest::keyClick(lineBox(form, "cxclcdt14"), Qt::Key_Backspace);
        QCOMPARE(lineBox(form, "cxclcdt14")->text(), QString("0"));
        QCOMPARE(lineBox(form, "cxclcdt15")->text(), QString("70.00"));
        retype(form, "cxclcdt14", "50");
        // Enter walks 出款 → 入款 → 备注 → 结款; the keys go wherever the focus is.
        QCOMPARE(QApplication::focusWidget(), lineBox(form, "cxclcdt14"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), lineBox(form, "cxmm1"));
        QTest::keyClicks(QApplication::focusWidget(), "shift1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.findChild<QPushButton *>("btn1"));
        form.findChild<QCheckBox *>("cxchckbx1")->setChecked(true);

        // The message comes after the commit: another connection sees the
        // hand-over when it shows.
        int rowsWhenShown = -1;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(tdb.path());
            QVERIFY(other.open());
            Dialogs::Script script;
            script.onMessage = [&](const Dialogs::Shown &, Dialogs::Answer *) {
                rowsWhenShown = Sql::scalar(other, "select count(*) from t_qxjb where userid=6").toInt();
                return false;
            };
            form.findChild<QPushButton *>("btn1")->click();
            QCOMPARE(script.texts(), QStringList{"结算成功"});
            QCOMPARE(script.lastCaption(), QString("钱箱款出入"));  // the window's title, not the program's
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QVERIFY(!form.isVisible());
        QCOMPARE(rowsWhenShown, 1);
        QCOMPARE(value("select amountck || '/' || bcjy || '/' || amountsy || '/' || scjy || '/' || userid || '/' || bz "
                       "from t_qxjb where userid=6")
                     .toString(),
                 QString("-550.0/120.0/470.0/200.0/6/shift1"));
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1 and qxfsrq=(select fsrq from t_qxjb where userid=6)")
                     .toInt(),
                 3);
        QCOMPARE(value("select count(*) from t_sz_detail where fsrq=(select fsrq from t_qxjb where userid=6) and sr=600")
                     .toInt(),
                 1);
        QCOMPARE(value("select amount from t_yh_detail where yhname='现金'").toDouble(), 600.0);
        QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), 120.0);
    }

    // 本次出款 is at most what the drawer holds plus what is put in: more is
    // refused naming the box, with nothing written and the window open for
    // the operator to correct it.
    void takingOutMoreThanTheDrawerHolds_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("balance");   // empty: refused
        QTest::newRow("one cent more than the drawer") << "670.01" << "0" << "";
        QTest::newRow("700 with 20 put in") << "700" << "20" << "";
        QTest::newRow("700 with 30 put in") << "700" << "30" << "0.00";
        QTest::newRow("the whole drawer") << "670" << "0" << "0.00";
        QTest::newRow("nothing out") << "0" << "0" << "670.00";
    }
    void takingOutMoreThanTheDrawerHolds()
    {
        QFETCH(QString, out);
        QFETCH(QString, in);
        QFETCH(QString, balance);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_qxjb form;
        activateWindow(&form);
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("670.00"));
        retype(form, "cxclcdt14", in);
        retype(form, "cxclcdt13", out);
        Dialogs::Script script;
        form.findChild<QPushButton *>("btn1")->click();
        if (balance.isEmpty()) {
            QCOMPARE(script.texts(),
                     QStringList{"本次出款不能超过钱箱金额与本次入款之和" + QString::asprintf("%.2f", 670 + in.toDouble())
                                 + "，请重新输入！"});
            QVERIFY(form.isVisible());
            QCOMPARE(form.focusWidget(), lineBox(form, "cxclcdt13"));
            QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);  // the earlier one
            QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 1);
            QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), 200.0);
        } else {
            QCOMPARE(script.texts(), QStringList{"结算成功"});
            QCOMPARE(value("select bcjy from t_qxjb where userid=6").toDouble(), balance.toDouble());
            QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), balance.toDouble());
        }
    }

    // The boxes start right under the title and the buttons right under
    // the boxes: no band of empty space in the window.
    void boxesFollowTheTitle()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_qxjb form;
        activateWindow(&form);
        const int firstRow = lineBox(form, "cxclcdt1")->mapTo(&form, QPoint(0, 0)).y();
        QVERIFY2(firstRow < 60, qPrintable(QString::number(firstRow)));
        auto *settle = form.findChild<QPushButton *>("btn1");
        const int lastRow = lineBox(form, "cxclcdt13")->mapTo(&form, QPoint(0, 0)).y();
        const int buttons = settle->mapTo(&form, QPoint(0, 0)).y();
        QVERIFY2(buttons - lastRow < 150, qPrintable(QString("%1 %2").arg(lastRow).arg(buttons)));
        QVERIFY(form.height() - (buttons + settle->height()) < 40);
    }

    // A failure says "结算失败" and why, writes nothing and keeps the window open.
    void failureLeavesNothing()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("create trigger boom before update on t_jbsz begin select raise(abort, '写入失败'); end");
        Tt_qxjb form;
        form.show();
        form.findChild<QCheckBox *>("cxchckbx1")->setChecked(true);
        Dialogs::Script script;
        form.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith("结算失败\n写入失败"), qPrintable(script.lastText()));
        QVERIFY(form.isVisible());
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);  // the earlier one
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 1);
        QCOMPARE(value("select count(*) from t_sz_detail").toInt(), 0);
        QCOMPARE(value("select count(*) from t_yh_detail").toInt(), 0);
    }

    // Another counter settles the same documents while this window is open:
    // 结款 books nothing and shows the figures as they are now; settled
    // then, the window hands over what is left (nothing but the balance).
    void figuresChangedMeanwhile()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_qxjb form;
        form.show();
        QCOMPARE(lineBox(form, "cxclcdt3")->text(), QString("470.00"));
        QCOMPARE(DrawerHandOver::settle(tdb.db(), DrawerHandOver::opening(tdb.db()), false, 6).outcome,
                 HandOverResult::Settled);
        retype(form, "cxclcdt13", "600");
        {
            Dialogs::Script script;
            form.findChild<QPushButton *>("btn1")->click();
            QCOMPARE(script.shown.size(), 1);
            QVERIFY2(script.lastText().startsWith("待结款单据已有变动"), qPrintable(script.lastText()));
        }
        QVERIFY(form.isVisible());
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 2);
        QCOMPARE(lineBox(form, "cxclcdt3")->text(), QString("0.00"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0.00"));
        QCOMPARE(lineBox(form, "cxclcdt13")->text(), QString("0.00"));
        QCOMPARE(lineBox(form, "cxclcdt7")->text(), QString("0"));
        {
            Dialogs::Script script;
            form.findChild<QPushButton *>("btn1")->click();
            QCOMPARE(script.texts(), QStringList{"结算成功"});
        }
        QCOMPARE(value("select sum(amountsy) || '/' || count(*) from t_qxjb").toString(), QString("550.0/3"));
    }

    // A document an older file left without its cash (xjje), tendered or
    // change: the one is rebuilt from the other two (cash = tendered −
    // change), never counted as 0, and the hand-over books the cash of every
    // document it marks.
    void emptyCashIsRebuilt_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("sale's cash") << "xjje = null where bseqid = 3";
        QTest::newRow("sale's tendered") << "ssje = null where bseqid = 3";
        QTest::newRow("sale's change") << "zlje = null where bseqid = 3";
        QTest::newRow("return's cash") << "xjje = null where bseqid = 4";
    }
    void emptyCashIsRebuilt()
    {
        QFETCH(QString, planted);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_bill_header set " + planted);
        Tt_qxjb form;
        Dialogs::Script script;
        form.show();
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join(";")));
        QCOMPARE(lineBox(form, "cxclcdt3")->text(), QString("470.00"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("670.00"));
        QCOMPARE(lineBox(form, "cxclcdt11")->text(), QString("520.00"));
        QCOMPARE(lineBox(form, "cxclcdt12")->text(), QString("50.00"));
        form.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.texts(), QStringList{"结算成功"});
        QCOMPARE(value("select amountsy || '/' || ssje || '/' || zlje from t_qxjb where userid=6").toString(),
                 QString("470.0/520.0/50.0"));
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 4);
    }

    // A figure the hand-over cannot count (two of cash, tendered and change
    // empty, inf, text): 结款 after it was planted and the window opened on it
    // each say which document and which figure, and nothing is written.
    void unreadableFigureIsNamed_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cash and tendered empty") << "xjje = null, ssje = null where bseqid = 3"
                                                 << "零售出库【3】的现金为空，现金、实收、找零中有两项为空，不能互相算出";
        QTest::newRow("cash inf") << "xjje = 9e999 where bseqid = 3" << "零售出库【3】的现金超出范围";
        QTest::newRow("cash 1e13") << "xjje = 1e13 where bseqid = 3" << "零售出库【3】的现金超出范围";
        QTest::newRow("cash text") << "xjje = 'abc' where bseqid = 3" << "零售出库【3】的现金不是数字";
        QTest::newRow("return's bank card text") << "ylje = 'abc' where bseqid = 4" << "零售退回【4】的银联不是数字";
    }
    void unreadableFigureIsNamed()
    {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        {
            Tt_qxjb form;
            form.show();
            QCOMPARE(lineBox(form, "cxclcdt3")->text(), QString("470.00"));
            Sql::exec("update t_bill_header set " + planted);
            Dialogs::Script script;
            form.findChild<QPushButton *>("btn1")->click();
            QCOMPARE(script.texts(), QStringList{"结算失败\n" + reason});
            QVERIFY(form.isVisible());
        }
        {
            Tt_qxjb form;
            Dialogs::Script script;
            form.show();
            QCOMPARE(script.texts(), QStringList{"读取待结款单据失败，不能结款\n" + reason});
            QVERIFY(!form.findChild<QPushButton *>("btn1")->isEnabled());
        }
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);  // the earlier one
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 1);
        QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), 200.0);
    }

    // 钱箱余额 (the balance the last hand-over left) as an older file may hold
    // it. Empty in a settings row no hand-over wrote: nothing carried, 0.
    // Once hand-overs are recorded, an empty or unreadable one is the balance
    // the last of them left (200.00), never 0; with none recorded, text or
    // inf cannot be told and is refused naming 钱箱余额, nothing written.
    void plantedDrawerBalance_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("handedOver");  // the earlier hand-over's row kept
        QTest::addColumn<QString>("last");     // 上次结余; empty: refused
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty, after a hand-over") << "null" << true << "200.00" << "";
        QTest::newRow("text, after a hand-over") << "'abc'" << true << "200.00" << "";
        QTest::newRow("inf, after a hand-over") << "9e999" << true << "200.00" << "";
        QTest::newRow("empty, none recorded") << "null" << false << "0.00" << "";
        QTest::newRow("text, none recorded") << "'abc'" << false << "" << "钱箱余额不是数字";
        QTest::newRow("inf, none recorded") << "9e999" << false << "" << "钱箱余额超出范围";
    }
    void plantedDrawerBalance()
    {
        QFETCH(QString, planted);
        QFETCH(bool, handedOver);
        QFETCH(QString, last);
        QFETCH(QString, reason);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set QIANXIANGYUE = " + planted);
        if (!handedOver)
            Sql::exec("delete from t_qxjb");
        const QString before = value("select count(*) || '/' || coalesce(sum(qxjb), 0) from t_bill_header").toString();
        Tt_qxjb form;
        Dialogs::Script script;
        form.show();
        if (last.isEmpty()) {
            QCOMPARE(script.texts(), QStringList{"读取待结款单据失败，不能结款\n" + reason});
            QVERIFY(!form.findChild<QPushButton *>("btn1")->isEnabled());
            QCOMPARE(value("select count(*) || '/' || coalesce(sum(qxjb), 0) from t_bill_header").toString(), before);
            QCOMPARE(value("select count(*) from t_qxjb").toInt(), 0);
            return;
        }
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join(";")));
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), last);
        const double lastBalance = last.toDouble();
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString::number(lastBalance + 470, 'f', 2));
        // 30 stays in the drawer and is carried to the next hand-over.
        retype(form, "cxclcdt13", QString::number(lastBalance + 440, 'f', 2));
        form.findChild<QPushButton *>("btn1")->click();
        QCOMPARE(script.texts(), QStringList{"结算成功"});
        QCOMPARE(value("select scjy || '/' || bcjy from t_qxjb where userid=6").toString(),
                 QString::number(lastBalance, 'f', 1) + "/30.0");
        QCOMPARE(value("select QIANXIANGYUE from t_jbsz").toDouble(), 30.0);
    }

    // When the waiting documents cannot be read, the window says why and
    // offers nothing to settle: 结款 books nothing.
    void failedReadLeavesNothingToSettle()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("drop view t_header");
        Sql::exec("create table t_header (bseqid integer)");
        Tt_qxjb form;
        Dialogs::Script script;
        form.show();
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith("读取待结款单据失败，不能结款\n"), qPrintable(script.lastText()));
        QVERIFY(script.lastText().size() > QString("读取待结款单据失败，不能结款\n").size());
        QVERIFY(!form.findChild<QPushButton *>("btn1")->isEnabled());
        form.btn1Click();
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(value("select count(*) from t_qxjb").toInt(), 1);  // the earlier one
        QCOMPARE(value("select count(*) from t_bill_header where qxjb=1").toInt(), 1);
    }
};

QTEST_MAIN(TestQxjb)
#include "tst_qxjb.moc"
