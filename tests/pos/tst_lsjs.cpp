#include "app/session.h"
#include "common/gbktext.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "documents/textreceipt.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/f_lsjs.h"
#include "pos/slip.h"
#include "formdriving.h"
#include "modaloperator.h"
#include "hostiletexts.h"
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

// The dialog open on a slip of one line of 100.00, as the cashier screen opens it.
void openOnHundred(Tt_lsjs &form, const QString &card = QString())
{
    Slip slip(Sql::connection());
    QString m;
    QVERIFY2(slip.addEntry(1, "仓库A", "1", "100", &m), qPrintable(m));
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

    // A rounding-off typed after a card amount: 实收 turns back to the whole
    // amount due while 银联卡 still holds 50. The posting counts the change
    // from the fields, shows it and waits for the cashier; settled then, cash
    // and card and rounding-off make exactly the sale.
    void roundOffAfterCardBooksTheSaleOnce()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Tt_lsjs form;
        openOnHundred(form);
        retype(form, "cxclcdt2", "50");
        retype(form, "cxclcdt3", "50");
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0.00"));
        retype(form, "cxclcdt4", "0.5");
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("99.50"));
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0"));

        Dialogs::Script script;
        settle(form);
        QVERIFY(!form.posted());
        QCOMPARE(script.texts(), QStringList{"按实收、银联卡、充值卡和抹零，找零应为50.00，已重新计算，请核对后再结算！"});
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("50.00"));
        QCOMPARE(books(), QString("dzqb 30"));

        settle(form);
        QVERIFY(form.posted());
        QCOMPARE(books(), QString("100 99.5 50 49.5 50 0 0.5 | dzqb 30"));
    }

    // A whole-slip discount typed after a stored-value amount: the member's
    // 30 stays in 充值卡 while 实收 becomes the whole new amount due. Settled
    // after the recount, the cash is 60 and the card pays 30 of the 90.
    void discountAfterStoredValueKeepsTheMembersMoney()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        Tt_lsjs form;
        openOnHundred(form, "8001");
        retype(form, "cxclcdt7", "30");
        retype(form, "cxclcdt2", "70");
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("0.00"));
        retype(form, "cxtxtdt1", "90");
        QCOMPARE(lineBox(form, "cxclcdt2")->text(), QString("90"));
        QCOMPARE(lineBox(form, "cxclcdt7")->text(), QString("30"));

        Dialogs::Script script;
        settle(form);
        QVERIFY(!form.posted());
        QCOMPARE(lineBox(form, "cxclcdt1")->text(), QString("30.00"));
        QCOMPARE(books(), QString("dzqb 30"));

        settle(form);
        QVERIFY(form.posted());
        QCOMPARE(books(), QString("90 90 30 60 0 30 0 | dzqb 0 | log 90 -30"));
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
        QVERIFY(slip.addEntry(1, "仓库A", "2", "10.25", &m));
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
                                                   "银联卡:  5.00", "实收:      10:找零:   4.50"}));

        QVERIFY(QFile(port).resize(0));
        QString error;
        QVERIFY2(TextReceipt::reprint(QString::number(form.bseqid()), Session::userName(), &error), qPrintable(error));
        QCOMPARE(readPort(), original);
    }
};

QTEST_MAIN(TestLsjs)
#include "tst_lsjs.moc"
