#include "app/callermodes.h"
#include "app/session.h"
#include "common/gbktext.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "database/f_dm.h"
#include "documents/f_store_info.h"
#include "documents/textreceipt.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/counterdisplay.h"
#include "pos/drawerhandover.h"
#include "pos/f_lsjs.h"
#include "pos/slip.h"
#include "formdriving.h"
#include "modaloperator.h"
#include "hostiletexts.h"
#include "printerdevices.h"
#include "testdatabase.h"

#include <QFile>
#include <QHash>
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

// The dialog open on a slip of one line of 100.00, as the cashier screen opens it.
void openOnHundred(Tt_lsjs &form, const QString &card = QString())
{
    Slip slip(Sql::connection());
    QString m;
    QVERIFY2(slip.addEntry({1, "仓库A", "1", "100"}, &m), qPrintable(m));
    SaleScreen screen;
    screen.total = slip.totals().amountText();
    screen.card = card;
    screen.memberName = card.isEmpty() ? QString() : QStringLiteral("张三");
    form.setScreen(screen);
    form.show();
}

void settle(Tt_lsjs &form)
{
    form.findChild<QPushButton *>("btn1")->click();
}

// What a sale leaves in the books: the header's money columns, the member's
// stored value and the log's wallet change.
QString books()
{
    QStringList out;
    QSqlQuery h = Sql::exec("select amount, ssje, zlje, xjje, ylje, czje, mlje from t_bill_header order by bseqid");
    while (h.next()) {
        QStringList row;
        for (int i = 0; i < 7; ++i)
            row << QString::number(h.value(i).toDouble());
        out << row.join(' ');
    }
    out << "dzqb " + Sql::scalar("select dzqb from t_member where card='8001'").toString();
    QSqlQuery g = Sql::exec("select amount, xfqb from t_member_gz order by ID");
    while (g.next())
        out << "log " + g.value(0).toString() + " " + g.value(1).toString();
    return out.join(" | ");
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The receipt printer on LPT1, a file of the test's folder, with the
// settings a shop fills in; config.ini names the shop and, given, more ports.
QString receiptPrinter(TestDatabase &tdb, const QString &morePorts = QString())
{
    const QString port = tdb.filePath("lpt1.out");
    QFile device(port);
    device.open(QIODevice::WriteOnly);
    tdb.folder().writeConfig("[DATAQUIV]\nDANWEIMINGCHENG=" + EncodeBase64("好又多超市") + "\n[PORTS]\nLPT1=" + port
                             + "\n" + morePorts);
    Sql::exec("update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='LPT1', USBKOU=0, TAITOUONE='欢迎光临', TAITOUTWO='', "
              "ZHERANG=1, BSEQID=1, YEWEIONE='谢谢惠顾', YEWEITWO='', YEWEITHREE='', YEWEIFOUR='', ZOUZHI='1'");
    return port;
}

// The lines of a receipt from its 合计 line on.
QStringList receiptTotals(const QByteArray &receipt)
{
    const QStringList lines = Gbk::decode(receipt).split("\r\n");
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith("合计:"))
            return lines.mid(i);
    return lines;
}

// The dialog of a sale of the slip's lines, shown and active, as the cashier
// screen opens it with 打印票据 and POS小票 ticked.
void openOnSlip(Tt_lsjs &form, const QString &card, bool printReceipt)
{
    SaleScreen screen;
    screen.total = Slip(Sql::connection()).totals().amountText();
    screen.card = card;
    screen.memberName = card.isEmpty() ? QString() : QStringLiteral("张三");
    screen.printReceipt = printReceipt;
    screen.posSlip = true;
    form.setScreen(screen);
    activateWindow(&form);
}

// The customer display's commands as "lamp amount", in the order sent,
// up to the change (lamp 4).
QStringList sentBeforeChange(const QByteArray &bytes)
{
    QStringList out;
    for (const QByteArray &command : bytes.split('\r')) {
        if (!command.startsWith("\x1bs") || command.mid(3, 3) != "\x1bQA")
            continue;
        if (command.at(2) == '4')
            break;
        out << QString::fromLatin1(command.mid(2, 1)) + ' ' + Gbk::decode(command.mid(6));
    }
    return out;
}

} // namespace

class TestLsjs : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        CounterDisplay::reset();
        Session::clear();
    }

    void discountRoundOffCardAndPost()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "2", "20"}, &m);
        slip.addEntry({2, "仓库A", "1", "36.30"}, &m);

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
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("60.00"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0.00"));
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
        // The document books the amount due as the dialog showed it, in cents.
        QCOMPARE(h.value(0).toDouble(), 72.49);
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
        slip.addEntry({1, "仓库A", "1", "20"}, &m);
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
        QCOMPARE(lineBox(form, "cxclcdt5")->text(), QString("20.00"));
    }

    // Until the cashier types into 实收 it is what is left to pay in cash,
    // 应收 − 抹零 − 银联卡 − 充值卡; 找零 always follows the payments; a
    // rounding-off or a whole-slip discount keeps the card and stored-value
    // amounts and a cash amount the cashier typed. Settled, the books carry
    // exactly that (amount ssje zlje xjje ylje czje mlje, the member's
    // stored value and its log).
    void cashFollowsWhatIsLeftToPay_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("steps");     // box=text, typed in this order
        QTest::addColumn<QString>("fields");        // 实收 找零 银联卡 充值卡 as shown
        QTest::addColumn<QString>("message");       // the posting's refusal; empty: posted
        QTest::addColumn<QString>("books");
        QTest::newRow("stored value pays part, cash the rest")
            << "8001" << QStringList{"cxclcdt7=30"} << "70.00 0.00 0 30" << ""
            << "100 70 0 70 0 30 0 | dzqb 0 | log 100 -30";
        QTest::newRow("bank card pays all") << "" << QStringList{"cxclcdt3=100"} << "0.00 0.00 100 0" << ""
                                            << "100 0 0 0 100 0 0 | dzqb 30";
        QTest::newRow("rounding-off after a card") << "" << QStringList{"cxclcdt3=20", "cxclcdt4=0.5"}
                                                   << "79.50 0.00 20 0" << ""
                                                   << "100 79.5 0 79.5 20 0 0.5 | dzqb 30";
        QTest::newRow("rounding-off keeps the typed cash")
            << "" << QStringList{"cxclcdt3=20", "cxclcdt2=90", "cxclcdt4=0.1"} << "90 10.10 20 0" << ""
            << "100 90 10.1 79.9 20 0 0.1 | dzqb 30";
        QTest::newRow("discount keeps the card") << "" << QStringList{"cxclcdt3=20", "cxtxtdt1=90"}
                                                 << "70.00 0.00 20 0" << "" << "90 70 0 70 20 0 0 | dzqb 30";
        QTest::newRow("discount keeps the typed cash and the stored value")
            << "8001" << QStringList{"cxclcdt7=30", "cxclcdt2=70", "cxtxtdt1=90"} << "70 10.00 0 30" << ""
            << "90 70 10 60 0 30 0 | dzqb 0 | log 90 -30";
        QTest::newRow("a card above the discounted amount is not taken")
            << "" << QStringList{"cxclcdt3=95", "cxtxtdt1=90"} << "0.00 5.00 95 0"
            << "充值卡与银联卡金额合计超出应收金额:90.00，找零只能来自现金，请重新输入！" << "dzqb 30";
        QTest::newRow("rounding-off above the amount due")
            << "" << QStringList{"cxclcdt4=1308"} << "0.00 1208.00 0 0"
            << "手动抹零金额不能大于应收金额:100.00，请重新输入！" << "dzqb 30";
    }
    void cashFollowsWhatIsLeftToPay()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, steps);
        QFETCH(QString, fields);
        QFETCH(QString, message);
        QFETCH(QString, books);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        Tt_lsjs form;
        openOnHundred(form, card);
        for (const QString &step : steps)
            retype(form, qPrintable(step.section('=', 0, 0)), step.section('=', 1));
        QStringList shown;
        for (const char *box : {"cxclcdt2", "cxclcdt1", "cxclcdt3", "cxclcdt7"})
            shown << lineBox(form, box)->text();
        QCOMPARE(shown.join(' '), fields);

        Dialogs::Script script;
        settle(form);
        QCOMPARE(script.texts().join(" / "), message);
        QCOMPARE(form.posted(), message.isEmpty());
        QCOMPARE(::books(), books);
    }

    // Cards above what is to pay: the focus goes to the card box typed (of
    // two, the one typed last), never to one that holds 0.
    void cardsAboveWhatIsDueFocusTheBoxTyped_data()
    {
        QTest::addColumn<QStringList>("steps");  // box=text, typed in this order
        QTest::addColumn<QString>("focus");
        QTest::newRow("stored value alone") << QStringList{"cxclcdt7=130"} << "cxclcdt7";
        QTest::newRow("bank card alone") << QStringList{"cxclcdt3=130"} << "cxclcdt3";
        QTest::newRow("stored value after the card") << QStringList{"cxclcdt3=60", "cxclcdt7=50"} << "cxclcdt7";
        QTest::newRow("card after the stored value") << QStringList{"cxclcdt7=50", "cxclcdt3=60"} << "cxclcdt3";
        QTest::newRow("card emptied after the stored value")
            << QStringList{"cxclcdt7=130", "cxclcdt3=5", "cxclcdt3=0"} << "cxclcdt7";
    }
    void cardsAboveWhatIsDueFocusTheBoxTyped()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, focus);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_member set dzqb=500 where card='8001'");
        Tt_lsjs form;
        openOnHundred(form, "8001");
        activateWindow(&form);
        for (const QString &step : steps)
            retype(form, qPrintable(step.section('=', 0, 0)), step.section('=', 1));
        Dialogs::Script script;
        settle(form);
        QCOMPARE(script.texts(),
                 QStringList{"充值卡与银联卡金额合计超出应收金额:100.00，找零只能来自现金，请重新输入！"});
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(!form.posted());
        QCOMPARE(::books(), QString("dzqb 500"));
    }

    // A sale paid wholly by stored value or by bank card gives no change: the
    // dialog shows 找零 0.00, the customer display shows it, the receipt
    // prints it, and the books and the hand-over's figures carry no cash.
    void paidWhollyByCardGivesNoChange_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("cardLine");
        QTest::addColumn<QString>("books");
        QTest::newRow("stored value") << "cxclcdt7" << "充值卡: 58.00" << "58 0 0 0 0 58 0 | dzqb 42 | log 58 -58";
        QTest::newRow("bank card") << "cxclcdt3" << "银联卡: 58.00" << "58 0 0 0 58 0 0 | dzqb 100 | log 58 0";
    }
    void paidWhollyByCardGivesNoChange()
    {
        QFETCH(QString, box);
        QFETCH(QString, cardLine);
        QFETCH(QString, books);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_member set dzqb=100 where card='8001'");
        PtyPair display;
        QVERIFY(display.start());
        const QString port = receiptPrinter(tdb, "COM3=" + display.portPath() + "\n");
        QVERIFY(CounterDisplay::open("COM3", "9600"));
        QString m;
        QVERIFY(Slip(tdb.db()).addEntry({1, "仓库A", "2", "29"}, &m));

        Tt_lsjs form;
        openOnSlip(form, "8001", true);
        retype(form, qPrintable(box), "58");
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("0.00"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0.00"));
        settle(form);
        QVERIFY(form.posted());
        QVERIFY2(form.receiptError().isEmpty(), qPrintable(form.receiptError()));

        const QByteArray sent = display.readThrough("\x1bs0\x1bQA0.00\r");
        QVERIFY2(sent.endsWith("\x1bs4\x1bQA0.00\r\x1bs0\x1bQA0.00\r"), sent.toHex(' ').constData());
        QCOMPARE(receiptTotals(readFile(port)).mid(0, 4),
                 (QStringList{"合计:   58.00", "打折:     100:折让:   0.00", cardLine, "实收:    0.00:找零:   0.00"}));
        QCOMPARE(::books(), books);
        const HandOverBoxes handOver = DrawerHandOver::opening(tdb.db());
        QCOMPARE(QStringList({handOver.cash, handOver.tendered, handOver.change}),
                 (QStringList{"0.00", "0.00", "0.00"}));
    }

    // Full-width digits from a Chinese input method are digits: the card
    // pays its part and the cash the rest.
    void fullWidthCardAmountIsPaidByCard()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_lsjs form;
        openOnHundred(form);
        retype(form, "cxclcdt2", "70");
        QLineEdit *card = lineBox(form, "cxclcdt3");
        card->setFocus();
        card->selectAll();
        typeText(card, fullWidthDigits("30"));
        QCOMPARE(card->text(), QString("30"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0.00"));
        settle(form);
        QVERIFY(form.posted());
        QCOMPARE(books(), QString("100 70 0 70 30 0 0 | dzqb 30"));
    }

    // Every hostile text in every amount box: the box turns it away, or the
    // posting refuses it naming the box; either way nothing is written and
    // the slip stays. 实收 is 0 for the case the box turned the text away.
    void hostileTextsInEveryAmountBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QList<QPair<QString, QString>> boxes{{"cxclcdt4", "手动抹零金额"}, {"cxclcdt7", "充值卡"},
                                                   {"cxclcdt3", "银联卡"},     {"cxclcdt2", "实收"},
                                                   {"cxtxtdt1", "整单折扣"}};
        QStringList texts = hostileNumberTexts();
        texts << "-0" << "1.005" << "-5";
        for (const auto &b : boxes)
            for (const QString &t : texts)
                QTest::addRow("%s %s", qPrintable(b.second), qPrintable(t.left(24))) << b.first << b.second << t;
    }
    void hostileTextsInEveryAmountBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        Tt_lsjs form;
        openOnHundred(form, "8001");
        Dialogs::Script script;
        QLineEdit *b = lineBox(form, qPrintable(box));
        b->setFocus();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        typeText(b, text);
        // A text the box took that is still an amount ("-0") is refused for
        // the payment it makes, not for itself.
        const TypedNumber asAmount = TypedNumber::read(text, 2, NumberLimits::money);
        const bool taken = b->text() == asciiDigits(text) && !(asAmount.ok() && asAmount.value >= 0);
        if (box != "cxclcdt2")
            retype(form, "cxclcdt2", "0");
        settle(form);
        QVERIFY(!form.posted());
        QVERIFY(form.isVisible());
        QVERIFY(!script.texts().isEmpty());
        if (taken && box != "cxtxtdt1")
            QVERIFY2(script.texts().last().startsWith(caption), qPrintable(script.texts().join(" / ")));
        QCOMPARE(Sql::scalar("select count(*) from t_bill_header").toInt(), 0);
        QCOMPARE(Sql::scalar("select count(*) from t_member_gz").toInt(), 0);
        QCOMPARE(Sql::scalar("select dzqb from t_member where card='8001'").toDouble(), 30.0);
        QCOMPARE(Slip(tdb.db()).lines().size(), 1);
    }

    // What the dialog fills in itself has two decimals, on the screen and on
    // the receipt; the customer display follows every change of what is to
    // pay (应收 less 抹零, lamp 2) and of 实收 (lamp 3), each figure sent
    // once, so the last two before the change are the ones paid.
    void customerSeesWhatIsPaid_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("steps");    // box=text, typed in this order
        QTest::addColumn<QString>("due");          // 应收 as shown
        QTest::addColumn<QString>("cash");         // 实收 as shown
        QTest::addColumn<QString>("lastShown");    // the display's last total and cash before the change
        QTest::addColumn<QString>("received");     // the receipt's 实收 line
        QTest::newRow("card, then a whole-slip discount")
            << "9" << QStringList{"cxclcdt3=5", "cxtxtdt1=90"} << "8.10" << "3.10" << "8.10 3.10"
            << "实收:    3.10:找零:   0.00";
        QTest::newRow("rounding-off, then a card")
            << "36.5" << QStringList{"cxclcdt4=0.5", "cxclcdt3=5"} << "36.50" << "31.00" << "36.00 31.00"
            << "实收:   31.00:找零:   0.00";
        QTest::newRow("stored value, then a rounding-off")
            << "20" << QStringList{"cxclcdt7=8", "cxclcdt4=0.3"} << "20.00" << "11.70" << "19.70 11.70"
            << "实收:   11.70:找零:   0.00";
        QTest::newRow("the cashier types the cash") << "9" << QStringList{"cxclcdt2=20"} << "9.00" << "20"
                                                    << "9.00 20" << "实收:   20.00:找零:  11.00";
    }
    void customerSeesWhatIsPaid()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, steps);
        QFETCH(QString, due);
        QFETCH(QString, cash);
        QFETCH(QString, lastShown);
        QFETCH(QString, received);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        PtyPair display;
        QVERIFY(display.start());
        const QString port = receiptPrinter(tdb, "COM3=" + display.portPath() + "\n");
        QVERIFY(CounterDisplay::open("COM3", "9600"));
        QString m;
        QVERIFY2(Slip(tdb.db()).addEntry({1, "仓库A", "1", price}, &m), qPrintable(m));

        Tt_lsjs form;
        openOnSlip(form, "8001", true);
        for (const QString &step : steps)
            retype(form, qPrintable(step.section('=', 0, 0)), step.section('=', 1));
        QCOMPARE(lineBox(form, "cxclcdt5")->text(), due);
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), cash);
        settle(form);
        QVERIFY(form.posted());
        QVERIFY2(form.receiptError().isEmpty(), qPrintable(form.receiptError()));

        const QStringList sent = sentBeforeChange(display.readThrough("\x1bs0\x1bQA0.00\r"));
        QString lastTotal, lastCash;
        QHash<QChar, QString> previous;
        for (const QString &command : sent) {
            const QChar lamp = command.at(0);
            QVERIFY2(previous.value(lamp) != command, qPrintable("sent twice: " + sent.join(" / ")));
            previous.insert(lamp, command);
            if (lamp == '2')
                lastTotal = command.mid(2);
            else if (lamp == '3')
                lastCash = command.mid(2);
        }
        QCOMPARE(lastTotal + ' ' + lastCash, lastShown);
        QVERIFY2(receiptTotals(readFile(port)).contains(received), qPrintable(receiptTotals(readFile(port)).join('\n')));
    }

    // A member's sale of lines with cents prints each line's amount to the
    // cent, so the lines add up to the total under them.
    void receiptLinesAddUpToTheTotal()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const QString port = receiptPrinter(tdb);
        Slip slip(tdb.db());
        QString m;
        QVERIFY(slip.addEntry({1, "仓库A", "1", "3.15"}, &m));
        QVERIFY(slip.addEntry({2, "仓库A", "1", "4.95"}, &m));
        QVERIFY(slip.addEntry({2, "仓库A", "1", "4.95"}, &m));
        Tt_lsjs form;
        openOnSlip(form, "8001", true);
        settle(form);
        QVERIFY(form.posted());
        QVERIFY2(form.receiptError().isEmpty(), qPrintable(form.receiptError()));
        const QStringList lines = Gbk::decode(readFile(port)).split("\r\n");
        const int first = lines.indexOf("商品名称       数量 单价 金额") + 2;
        QVERIFY(first > 1);
        QCOMPARE(lines.mid(first, 6), (QStringList{"可乐           1  3.15  3.15", "面包           1  4.95  4.95",
                                                   "面包           1  4.95  4.95", "-----------------------------",
                                                   "合计:   13.05", "打折:     100:折让:   0.00"}));
        QCOMPARE(lines.at(first + 6), QString("实收:   13.05:找零:   0.00"));
    }

    // 票据补打 from the register prints the very bytes the counter printed
    // for a member's sale paid by stored value, bank card and cash: the time
    // and the amounts as posted, the card and stored-value parts on lines
    // of their own.
    void reprintIsTheReceiptPrinted()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        const QString port = tdb.filePath("lpt1.out");
        const auto readPort = [&] {
            QFile f(port);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        {
            QFile device(port);
            QVERIFY(device.open(QIODevice::WriteOnly));
        }
        tdb.folder().writeConfig("[DATAQUIV]\nDANWEIMINGCHENG=" + EncodeBase64("好又多超市") + "\n[PORTS]\nLPT1="
                                 + port + "\n");
        Sql::exec("update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='LPT1', USBKOU=0, TAITOUONE='欢迎光临', TAITOUTWO='', "
                  "ZHERANG=1, BSEQID=1, YEWEIONE='谢谢惠顾', YEWEITWO='', YEWEITHREE='', YEWEIFOUR='', ZOUZHI='1'");
        Slip slip(tdb.db());
        QString m;
        QVERIFY(slip.addEntry({1, "仓库A", "2", "10.25"}, &m));
        Tt_lsjs form;
        SaleScreen screen;
        screen.total = slip.totals().amountText();
        screen.card = "8001";
        screen.memberName = "张三";
        screen.printReceipt = true;
        screen.posSlip = true;
        form.setScreen(screen);
        form.show();
        retype(form, "cxclcdt7", "10");
        retype(form, "cxclcdt3", "5");
        retype(form, "cxclcdt2", "10");
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("4.50"));
        settle(form);
        QVERIFY(form.posted());
        QVERIFY2(form.receiptError().isEmpty(), qPrintable(form.receiptError()));
        const QByteArray original = readPort();
        const QStringList lines = Gbk::decode(original).split("\r\n");
        const int total = lines.indexOf("合计:   20.50");
        QVERIFY2(total > 0, qPrintable(lines.join('\n')));
        QCOMPARE(lines.mid(total, 5), (QStringList{"合计:   20.50", "打折:     100:折让:   0.00", "充值卡: 10.00",
                                                   "银联卡:  5.00", "实收:   10.00:找零:   4.50"}));

        QVERIFY(QFile(port).resize(0));
        QString error;
        QVERIFY2(TextReceipt::reprint(QString::number(form.bseqid()), &error), qPrintable(error));
        QCOMPARE(readPort(), original);
    }

    // 票据补打 from the register, by another operator after the member's next
    // sale, prints the very bytes the counter printed: the sale's cashier and
    // the member's points after the sale. The rounding-off given has a line
    // of its own, so the receipt adds up.
    void reprintNamesTheSaleCashierAndItsPoints()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '李收银', 'lsy')");
        Session::start(7, QStringLiteral("李收银"), QString(), QString());
        Sql::exec("update t_goods_info set dpjfqy=1 where goodsid=1");
        Sql::exec("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=1, ZHENGDANBEISHU=1, DANPIN=0");
        const QString port = receiptPrinter(tdb);
        QString m;
        QVERIFY(Slip(tdb.db()).addEntry({1, "仓库A", "2", "29.05"}, &m));
        Tt_lsjs form;
        openOnSlip(form, "8001", true);
        retype(form, "cxclcdt4", "0.1");
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("58.00"));
        retype(form, "cxclcdt2", "60");
        settle(form);
        QVERIFY(form.posted());
        QVERIFY2(form.receiptError().isEmpty(), qPrintable(form.receiptError()));
        const QByteArray original = readFile(port);
        const QString number = QString::number(form.bseqid());
        QCOMPARE(receiptTotals(original).mid(0, 6),
                 (QStringList{"合计:   58.10", "打折:     100:折让:   0.00", "抹零:    0.10",
                              "实收:   60.00:找零:   2.00", "会员:    张三:积分:     58", "李收银     单号:" + number}));

        // The member buys again: 116 points now.
        QVERIFY(Slip(tdb.db()).addEntry({1, "仓库A", "2", "29.05"}, &m));
        Tt_lsjs next;
        openOnSlip(next, "8001", false);
        settle(next);
        QVERIFY(next.posted());
        QCOMPARE(Sql::scalar("select jf from t_member where card='8001'").toDouble(), 116.0);

        Session::start(1, QStringLiteral("系统管理员"), QString(), QString());
        QVERIFY(QFile(port).resize(0));
        storeinfomode = 1;
        Tt_store_info reg;
        activateWindow(&reg);
        Dataset *headers = t_dm->billheader;
        const int column = headers->fieldIndex("bseqid");
        int row = 0;
        while (row < headers->recordCount() && headers->valueAt(row, column).toInt() != form.bseqid())
            ++row;
        QVERIFY(row < headers->recordCount());
        headers->moveTo(row);
        Dialogs::Script script;
        reg.btn2->click();
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join('\n')));
        QCOMPARE(readFile(port), original);
    }
};

QTEST_MAIN(TestLsjs)
#include "tst_lsjs.moc"
