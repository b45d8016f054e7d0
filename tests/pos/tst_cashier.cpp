#include "app/pick.h"
#include "app/session.h"
#include "common/datetext.h"
#include "platform/datagrid.h"
#include "database/f_dm.h"
#include "platform/customerdisplay.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "pos/counterdisplay.h"
#include "pos/login.h"
#include "pos/slip.h"
#include "promotions/specialprices.h"
#include "promotions/storediscount.h"
#include "formdriving.h"
#include "hostiletexts.h"
#include "modaloperator.h"
#include "printerdevices.h"
#include "rowstext.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCodec>
#include <QtTest>


// The cashier screen driven by its controls, from an empty slip to the sale
// read back from the tables it writes.
namespace {

void shop()
{
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (1, '零售价'), (2, '会员价')");
    Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, pym, unit, spjx, zp) values "
              "(1, '可乐', '饮料', '111', 'KL', '瓶', 0, 0), (2, '面包', '食品', '222', 'MB', '个', 0, 1), "
              "(3, '香烟', '烟草', '333', 'XY', '包', 1, 0)");
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', 3), (2, '零售价', 5), "
              "(3, '零售价', 20), (1, '会员价', 2.8)");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 20, 2), "
              "('仓库A', 2, 10, 30, 3), ('仓库A', 3, 10, 150, 15)");
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 10, 20, 2), (2, 10, 30, 3), "
              "(3, 10, 150, 15)");
    Sql::exec("insert into t_member_dj (hydj, djzk, zkqy) values ('金卡', 90, 1)");
    Sql::exec("insert into t_member (memberid, card, member, hydj, jf, djzk, dzqb, xfcs) values "
              "(1, '8001', '张三', '金卡', 0, 95, 30, 0), (2, '8002', '张三', '', 7, 100, 0, 0)");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '单价折扣调整')");
    Sql::exec("update t_jbsz set TIAOMAQIANG=1, TAITOUONE='欢迎光临', TAITOUTWO='', BSEQID=1, YEWEIONE='谢谢惠顾', "
              "YEWEITWO='', YEWEITHREE='', YEWEIFOUR='', ZOUZHI='1', ZHERANG=0");
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

template <class W>
W *control(QWidget &form, const char *name)
{
    W *w = form.findChild<W *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

QLineEdit *box(QWidget &form, const char *name)
{
    return control<QLineEdit>(form, name);
}

// Text into a box as the operator types it, then Enter.
void typeAndEnter(QWidget &form, const char *name, const QString &text)
{
    QLineEdit *b = box(form, name);
    b->setFocus();
    b->selectAll();
    typeText(b, text);
    QTest::keyClick(b, Qt::Key_Return);
}

void press(QWidget &form, Qt::Key key)
{
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, key);
}

QString slipLine(int row, const char *columns)
{
    QSqlQuery q = Sql::exec(QStringLiteral("select %1 from t_sale order by ID limit 1 offset %2")
                                .arg(QLatin1String(columns))
                                .arg(row));
    if (!q.next())
        return QString();
    QStringList v;
    for (int i = 0; q.record().count() > i; ++i)
        v << q.value(i).toString();
    return v.join('|');
}

int count(const QString &statement)
{
    return Sql::scalar(statement).toInt();
}

// Goods 4 果汁 (barcode 444, R 6) in stock, with a special price of `price`
// limited to `limit` (0: none) of which `sold` are sold.
void juiceAtASpecial(double price, double limit, double sold = 0)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, pym, unit, spjx, zp) values "
              "(4, '果汁', '饮料', '444', 'GZ', '瓶', 0, 0)");
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (4, '零售价', 6)");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 4, 100, 200, 2)");
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (4, 100, 200, 2)");
    Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, xtotal, qstime, zztime, yx) values "
              "(4, :p, :l, :s, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)",
              {{"p", price}, {"l", limit}, {"s", sold}});
}

// F9 on the current line: the quantity typed over 数量, then 保存.
void f9Quantity(QWidget &screen, ModalOperator &op, const QString &quantity)
{
    op.steps["Tt_xg"] = [quantity](QDialog *d) {
        auto *q = d->findChild<QLineEdit *>("cxclcdt7");
        q->setFocus();
        q->selectAll();
        typeText(q, quantity);
        d->findChild<QPushButton *>("btn1")->click();
    };
    press(screen, Qt::Key_F9);
}

// F8 and 确定 in the settlement; a refused sale leaves the dialog, closed.
void settleSlip(QWidget &screen, ModalOperator &op)
{
    op.steps["Tt_lsjs"] = [](QDialog *d) {
        d->findChild<QPushButton *>("btn1")->click();
        if (d->isVisible())
            d->reject();
    };
    press(screen, Qt::Key_F8);
}

class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override
    {
        calls << QStringLiteral("print %1 %2").arg(name).arg(data->recordCount());
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override
    {
        calls << QStringLiteral("preview %1 %2").arg(name).arg(data->recordCount());
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &) override {}
};

} // namespace

class TestCashier : public QObject
{
    Q_OBJECT

    LocalCupsServer *m_cups = nullptr;
    RawPrinterListener *m_drawer = nullptr;

private slots:
    void initTestCase()
    {
        m_drawer = new RawPrinterListener;
        QVERIFY(m_drawer->listen(QHostAddress::LocalHost, 0));
        m_cups = startRawQueue("drawer", *m_drawer);  // none: the printer route's tests skip
    }

    void cleanupTestCase()
    {
        delete m_cups;
        delete m_drawer;
    }

    void cleanup()
    {
        CounterDisplay::reset();
        FormRegistry::setModalRunner(nullptr);
        Workstation::setIdForTests(QString());
        Session::clear();
    }

    // Scans, the stock picker, the member, hold and recall, the threshold,
    // the settlement, and the sale in the tables; the receipt on its port,
    // the display on a pty, the drawer pulse through the test's cupsd.
    void fromEmptySlipToPostedSale()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        PtyPair display;
        QVERIFY(display.start());
        // The receipt port: a file standing for the device, there before the sale.
        const QString receiptFile = tdb.filePath("lpt1.out");
        {
            QFile device(receiptFile);
            QVERIFY(device.open(QIODevice::WriteOnly));
        }
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\nPINTS=1\nKAIQIANXIANG=1\n"
                                 "[PORTS]\nCOM2=" + display.portPath() + "\nLPT1=" + receiptFile + "\n");
        Sql::exec("update t_jbsz set QIYONGGUXIAN=1, GUXIANJIEKOU='COM2', BOTELV='9600', BINGKOU=1, "
                  "BINGKOUJIEKOU='LPT1', QIANXIANGJIEKOUONE=:a, DAYINJI='drawer'",
                  {{"a", m_cups != nullptr}});

        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);

        // The show step.
        QCOMPARE(box(screen, "cxtxtdt3")->text(), QString("零售价"));
        QCOMPARE(control<QComboBox>(screen, "cbb1")->currentText(), QString("按[条码]精确查询"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("0"));
        QCOMPARE(box(screen, "cxtxtdt9")->text(), QString("0"));
        QVERIFY(!control<QLabel>(screen, "lbl4")->isVisible());
        QVERIFY(control<QCheckBox>(screen, "cxchckbx1")->isChecked());
        QCOMPARE(control<QLabel>(screen, "lbl1")->text(), QString("您的单位名称-POS零售出库单"));
        QCOMPARE(screen.focusWidget(), box(screen, "cxtxtdt4"));
        const QByteArray idle("\x1bs0\x1bQA0.00\r");
        QCOMPARE(display.readLike(idle), idle);

        // Two scans of one barcode: two lines of quantity 1.
        typeAndEnter(screen, "cxtxtdt4", "111");
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(count("select count(*) from t_sale"), 2);
        QCOMPARE(slipLine(1, "goodsid, total, price, amount, bqj, dpzk, bz, store"), QString("1|1|3|3|3|100|零售价|仓库A"));
        const QByteArray twoPrices("\x1bs1\x1bQA3\r\x1bs1\x1bQA3\r");
        QCOMPARE(display.readLike(twoPrices), twoPrices);
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("6.00"));
        QCOMPARE(box(screen, "cxtxtdt9")->text(), QString("2.00"));
        // A goods not for sale is refused; an unknown barcode too.
        typeAndEnter(screen, "cxtxtdt4", "333");
        QCOMPARE(script.lastText(), QString("商品:香烟已禁销"));
        typeAndEnter(screen, "cxtxtdt4", "999");
        QVERIFY(script.lastText().startsWith("该条码商品库存不存在"));
        QCOMPARE(count("select count(*) from t_sale"), 2);

        // By name through the stock picker, then the entry row.
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        QCOMPARE(box(screen, "cxtxtdt4")->text(), QString());
        op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        typeAndEnter(screen, "cxtxtdt4", "面包");
        QCOMPARE(op.opened.last(), QString("Tt_store_fb"));
        QCOMPARE(control<QLabel>(screen, "lbl2")->text(), QString("2"));
        QCOMPARE(box(screen, "cxclcdt2")->text(), QString("5.00"));
        QVERIFY(control<QLabel>(screen, "lbl4")->text().contains("零售价"));
        QCOMPARE(screen.focusWidget(), box(screen, "cxclcdt1"));
        typeAndEnter(screen, "cxclcdt1", "2");
        QCOMPARE(screen.focusWidget(), box(screen, "cxclcdt2"));
        QTest::keyClick(box(screen, "cxclcdt2"), Qt::Key_Return);
        QTest::keyClick(control<QPushButton>(screen, "rzbtbtn7"), Qt::Key_Return);
        QCOMPARE(slipLine(2, "goodsid, total, price, amount, bqj, dpzk"), QString("2|2|5|10|5|100"));
        const QByteArray entered("\x1bs1\x1bQA5.00\r");
        QCOMPARE(display.readLike(entered), entered);
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("16.00"));
        QVERIFY(control<QLabel>(screen, "lbl2")->text().isEmpty());

        // The member as the member picker writes it: found by the card, so the
        // second member of the same name is never taken.
        Pick::writeValue(box(screen, "cxtxtdt7"), "8001");
        Pick::writeValue(box(screen, "cxtxtdt1"), "张三");
        QCOMPARE(box(screen, "cxtxtdt6")->text(), QString("金卡"));
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString("8001"));
        QCOMPARE(box(screen, "cxclcdt4")->text(), QString("95"));
        // The member box takes no typed character; Backspace drops the member.
        QTest::keyClick(box(screen, "cxtxtdt1"), Qt::Key_A);
        QCOMPARE(box(screen, "cxtxtdt1")->text(), QString("张三"));
        box(screen, "cxtxtdt1")->setFocus();
        box(screen, "cxtxtdt1")->end(false);
        QTest::keyClick(box(screen, "cxtxtdt1"), Qt::Key_Backspace);
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString());
        QCOMPARE(box(screen, "cxtxtdt6")->text(), QString());
        QCOMPARE(box(screen, "cxclcdt3")->text(), QString("0"));
        QCOMPARE(box(screen, "cxclcdt4")->text(), QString("0"));
        Pick::writeValue(box(screen, "cxtxtdt7"), "8001");
        Pick::writeValue(box(screen, "cxtxtdt1"), "张三");
        // A scan for the member: the level's 90 %, not the member's own 95.
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(0);
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(slipLine(3, "price, bz"), QString("2.7|会员90折扣"));
        const QByteArray memberPrice("\x1bs1\x1bQA2.7\r");
        QCOMPARE(display.readLike(memberPrice), memberPrice);
        Pick::writeValue(box(screen, "cxtxtdt5"), "王五");

        // Hold: the slip and the customer go, the strategy stays.
        press(screen, Qt::Key_F2);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        QCOMPARE(count("select count(*) from t_sale_gdqd where card='8001' and jgcl='零售价' and cxyname='王五'"), 4);
        QCOMPARE(box(screen, "cxtxtdt1")->text(), QString());
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString());
        QCOMPARE(box(screen, "cxtxtdt5")->text(), QString());
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("0"));
        QCOMPARE(box(screen, "cxtxtdt3")->text(), QString("零售价"));

        // Recall: the lines and the held member come back.
        op.steps["Tt_sale_gdqd"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        press(screen, Qt::Key_F3);
        QCOMPARE(op.opened.last(), QString("Tt_sale_gdqd"));
        QCOMPARE(count("select count(*) from t_sale"), 4);
        QCOMPARE(count("select count(*) from t_sale_gdqd"), 0);
        QCOMPARE(box(screen, "cxtxtdt1")->text(), QString("张三"));
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString("8001"));
        QCOMPARE(box(screen, "cxtxtdt6")->text(), QString("金卡"));
        QCOMPARE(box(screen, "cxtxtdt5")->text(), QString("王五"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("18.70"));

        // Spend 5 take off 1 (a discount: the right 整单打折): the bread line of 10 loses 2.
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        op.steps["Tt_mecx"] = [](QDialog *d) {
            auto *x = d->findChild<QLineEdit *>("cxclcdt1");
            auto *y = d->findChild<QLineEdit *>("cxclcdt6");
            x->setText("5");
            y->setText("1");
            d->findChild<QPushButton *>("btn1")->click();
        };
        control<QPushButton>(screen, "rzbtbtn11")->click();
        QCOMPARE(slipLine(2, "amount, price, bz"), QString("8|4|惠:满5元折1元"));
        QCOMPARE(slipLine(0, "amount"), QString("3"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("16.70"));
        Sql::exec("delete from t_user_qx where qxmc='整单打折'");

        // Settle with 20 in cash.
        op.steps["Tt_lsjs"] = [](QDialog *d) {
            QCOMPARE(d->findChild<QLineEdit *>("cxclcdt6")->text(), QString("16.70"));
            auto *cash = d->findChild<QLineEdit *>("cxclcdt2");
            cash->setFocus();
            cash->selectAll();
            QTest::keyClicks(cash, "20");
            QCOMPARE(d->findChild<QLineEdit *>("cxclcdt1")->text(), QString("3.30"));
            d->findChild<QPushButton *>("btn1")->click();
        };
        press(screen, Qt::Key_F8);
        QCOMPARE(op.opened.last(), QString("Tt_lsjs"));
        QVERIFY2(script.shown.isEmpty() || !script.lastText().contains("零售失败"), qPrintable(script.lastText()));

        // The screen after the sale.
        QCOMPARE(control<QLabel>(screen, "lbl5")->text(), QString("16.70"));
        QCOMPARE(control<QLabel>(screen, "lbl6")->text(), QString("3.30"));
        QCOMPARE(box(screen, "cxtxtdt1")->text(), QString());
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString());
        QCOMPARE(box(screen, "cxtxtdt5")->text(), QString());
        QCOMPARE(box(screen, "cxclcdt3")->text(), QString("0"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("0"));
        QCOMPARE(box(screen, "cxtxtdt3")->text(), QString("零售价"));

        // The sale in the tables.
        QCOMPARE(count("select count(*) from t_sale"), 0);
        const int bseqid = Sql::scalar("select bseqid from t_bill_header where ywlx='零售出库'").toInt();
        QVERIFY(bseqid > 0);
        QCOMPARE(count("select count(*) from t_bill_header"), 1);
        QSqlQuery h = Sql::exec("select card, amount, ssje, zlje, userid from t_bill_header");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QString("8001"));
        QCOMPARE(h.value(1).toDouble(), 16.7);
        QCOMPARE(h.value(2).toDouble(), 20.0);
        QCOMPARE(h.value(3).toDouble(), 3.3);
        QCOMPARE(h.value(4).toInt(), 6);
        QCOMPARE(count("select count(*) from t_bill_detail where bseqid=" + QString::number(bseqid)), 4);
        QCOMPARE(Sql::scalar("select sum(total) from t_bill_detail where goodsid=1").toDouble(), 3.0);
        QCOMPARE(Sql::scalar("select total from t_store where goodsid=1").toDouble(), 7.0);
        QCOMPARE(Sql::scalar("select total from t_store where goodsid=2").toDouble(), 8.0);
        QCOMPARE(Sql::scalar("select total from t_stock where goodsid=2").toDouble(), 8.0);
        QCOMPARE(Sql::scalar("select totalls from t_jxc where goodsid=2").toDouble(), 2.0);
        QCOMPARE(Sql::scalar("select xfcs from t_member where card='8001'").toInt(), 1);
        QCOMPARE(Sql::scalar("select xfcs from t_member where card='8002'").toInt(), 0);
        QCOMPARE(count("select count(*) from t_member_gz where card='8001' and bseqid=" + QString::number(bseqid)), 1);

        // The customer display: the total on opening, the cash on leaving its
        // box, the change, and idle again.
        const QByteArray shown = display.readThrough(idle);
        QVERIFY2(shown.contains("\x1bs2\x1bQA16.70\r"), shown.toHex().constData());
        QVERIFY2(shown.contains("\x1bs4\x1bQA3.30\r"), shown.toHex().constData());
        QVERIFY2(shown.endsWith("\x1bs0\x1bQA0.00\r"), shown.toHex().constData());

        // The receipt on the port, against the golden file (the time masked).
        QFile port(receiptFile);
        QVERIFY(port.open(QIODevice::ReadOnly));
        QByteArray printed = port.readAll();
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        QString text = gbk->toUnicode(printed);
        text.replace(QRegularExpression("日期:\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"), "日期:YY-MM-DD hh:mm:ss");
        text.replace(QRegularExpression("单号:\\d+"), "单号:N");
        QFile golden(QStringLiteral(TESTS_SOURCE_DIR) + "/pos/data/cashier_receipt.gbk");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QByteArray expected = golden.readAll();
        if (gbk->fromUnicode(text) != expected) {
            QFile out(tdb.filePath("receipt.actual"));
            out.open(QIODevice::WriteOnly);
            out.write(gbk->fromUnicode(text));
            qWarning("receipt:\n%s", qPrintable(text));
        }
        QCOMPARE(gbk->fromUnicode(text), expected);

        // The drawer's pulse reached the printer queue.
        if (m_cups) {
            QTRY_VERIFY_WITH_TIMEOUT(m_drawer->received().contains(QByteArray("\x1bp\x00\x3c\xff", 5)), 10000);
        }
    }

    // Two counters on one database: each sees, holds and settles only its own lines.
    void countersDoNotShareASlip()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\nPINTS=0\nKAIQIANXIANG=0\n");
        Workstation::setIdForTests("counter-2");
        QString m;
        Slip(tdb.db()).addEntry({2, "仓库A", "1", "5"}, &m);
        Workstation::setIdForTests("counter-1");

        Dialogs::Script script;
        ModalOperator op;
        {
            TFrmLogin screen;
            activateWindow(&screen);
            QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("0"));
            typeAndEnter(screen, "cxtxtdt4", "111");
            QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("3.00"));
            op.steps["Tt_lsjs"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
            press(screen, Qt::Key_F8);
        }
        QCOMPARE(count("select count(*) from t_bill_detail"), 1);
        QCOMPARE(count("select goodsid from t_bill_detail"), 1);
        // The other counter's line is still there, and still its own.
        QCOMPARE(count("select count(*) from t_sale where workstation='counter-2' and goodsid=2"), 1);
        Workstation::setIdForTests("counter-2");
        QCOMPARE(Slip(tdb.db()).lines().size(), 1);
    }

    // Lines left from an earlier opening (or before a restart) are shown with
    // their totals; the held-line notice counts lines, not slips.
    void reopeningShowsTheSlipAndTheHeldNotice()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "1", "3"}, &m);
        QVERIFY(slip.hold("", "零售价", "", QDateTime(QDate(2024, 1, 1), QTime(8, 0))));
        slip.addEntry({1, "仓库A", "1", "3"}, &m);
        slip.addEntry({2, "仓库A", "1", "5"}, &m);
        QVERIFY(slip.hold("", "零售价", "", QDateTime(QDate(2024, 1, 1), QTime(9, 0))));
        slip.addEntry({1, "仓库A", "1", "3"}, &m);
        slip.addEntry({2, "仓库A", "2.5", "5"}, &m);
        // A line of an older version, before workstations were told apart.
        Sql::exec("insert into t_sale (goodsid, goods, price, total, amount, dpzk) values (1, '可乐', 3, 1, 3, 100)");

        // Colours of the settings; an operator without the price right.
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n[YANSE]\nHONGSE=200\nLVSE=220\nLANGSE=\n"
                                 "[ZTYANSE]\nHONGSE=10\n");
        Sql::exec("delete from t_user_qx");

        Dialogs::Script script;
        TFrmLogin screen;
        activateWindow(&screen);
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("18.50"));
        QCOMPARE(box(screen, "cxtxtdt9")->text(), QString("4.50"));
        QVERIFY(control<QLabel>(screen, "lbl4")->isVisible());
        QCOMPARE(control<QLabel>(screen, "lbl4")->text(), QString("您有3条挂单商品,请即时销单！"));
        QVERIFY(!box(screen, "cxclcdt2")->isEnabled());
        QCOMPARE(control<QWidget>(screen, "pnl2")->palette().color(QPalette::Window), QColor(200, 220, 255));
        QCOMPARE(control<QWidget>(screen, "rzbtbtn1")->palette().color(QPalette::ButtonText), QColor(10, 0, 0));

        // F10 asks and deletes the current line.
        screen.findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(1);
        script.answer(Dialogs::Answer::Yes);
        press(screen, Qt::Key_F10);
        QCOMPARE(script.lastText(), QString("确定删除品种:面包吗？"));
        QCOMPARE(count("select count(*) from t_sale where goodsid=2"), 0);
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("6.00"));
    }

    // A slip an older version of the counter left open or held, its line
    // amounts at six places (two scans of 1.05 at a store-wide 90 %; 0.5 at
    // 1.01 twice) or a spend-threshold line with its price at two places: the
    // screen's 共计, the settlement's 合计 and the sale add it up alike, each
    // line at the cents the slip charges for it, and F8 settles it.
    void olderSlipsSettle_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("older");   // the line as the older version left it
        QTest::addColumn<QString>("total");   // 共计 and the sale's amount
        const struct {
            const char *name, *quantity, *price, *older, *total;
        } lines[] = {{"two of 0.945", "1", "0.945", "amount = 0.945", "1.90"},
                     {"two of 0.5 at 1.01", "0.5", "1.01", "amount = 0.505", "1.02"},
                     {"threshold lines of 7 at 14.86", "7", "15", "price = 14.86, amount = 104, bz = '惠:满100元折1元'",
                      "208.00"}};
        for (const bool held : {true, false})
            for (const auto &l : lines)
                QTest::addRow("%s %s", held ? "held" : "left open", l.name)
                    << held << QString::fromLatin1(l.quantity) << QString::fromLatin1(l.price)
                    << QString::fromUtf8(l.older) << QString::fromLatin1(l.total);
    }
    void olderSlipsSettle()
    {
        QFETCH(bool, held);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, older);
        QFETCH(QString, total);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\nPINTS=0\nKAIQIANXIANG=0\n");
        Slip slip(tdb.db());
        QString m;
        QVERIFY2(slip.addEntry({1, "仓库A", quantity, price}, &m), qPrintable(m));
        QVERIFY2(slip.addEntry({1, "仓库A", quantity, price}, &m), qPrintable(m));
        Sql::exec("update t_sale set " + older);
        if (held)
            QVERIFY(slip.hold("", "零售价", ""));

        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        if (held) {
            op.steps["Tt_sale_gdqd"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
            press(screen, Qt::Key_F3);
            QCOMPARE(count("select count(*) from t_sale"), 2);
        }
        QCOMPARE(box(screen, "cxtxtdt8")->text(), total);
        QString shownTotal;
        op.steps["Tt_lsjs"] = [&](QDialog *d) {
            shownTotal = d->findChild<QLineEdit *>("cxclcdt6")->text();
            d->findChild<QPushButton *>("btn1")->click();
        };
        press(screen, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join(";")));
        QCOMPARE(shownTotal, total);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        QCOMPARE(Sql::scalar("select printf('%.2f', amount) from t_bill_header").toString(), total);
        QCOMPARE(Sql::scalar("select printf('%.2f', sum(amount)) from t_bill_detail").toString(), total);
    }

    // The recall window and the held-line notice follow the held slips:
    // after a recall the notice counts what is still held and the window
    // stays for the next slip; after the last one the window closes and the
    // notice goes. Holding again shows the notice at once.
    void recallFollowsTheHeldSlips()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Slip slip(tdb.db());
        QString m;
        slip.addEntry({1, "仓库A", "1", "3"}, &m);
        QVERIFY(slip.hold("", "零售价", "", QDateTime(QDate(2024, 1, 1), QTime(8, 0))));
        slip.addEntry({1, "仓库A", "1", "3"}, &m);
        slip.addEntry({2, "仓库A", "1", "5"}, &m);
        QVERIFY(slip.hold("", "零售价", "", QDateTime(QDate(2024, 1, 1), QTime(9, 0))));

        Dialogs::Script script;
        script.answer(Dialogs::Answer::Yes);  // recalling into a slip that has lines
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        QLabel *notice = control<QLabel>(screen, "lbl4");
        QCOMPARE(notice->text(), QString("您有3条挂单商品,请即时销单！"));

        QStringList seen;  // after each recall: window open?, notice shown
        op.steps["Tt_sale_gdqd"] = [&](QDialog *d) {
            for (int i = 0; i < 2; ++i) {
                d->findChild<QPushButton *>("btn1")->click();
                seen << QString("%1 %2").arg(d->isVisible() ? "open" : "closed",
                                             notice->isVisible() ? notice->text() : "-");
            }
        };
        press(screen, Qt::Key_F3);
        QCOMPARE(count("select count(*) from t_sale_gdqd"), 0);
        QCOMPARE(count("select count(*) from t_sale"), 3);
        // The earlier slip (one line) comes first; two lines are still held.
        QCOMPARE(seen, (QStringList{"open 您有2条挂单商品,请即时销单！", "closed -"}));
        QVERIFY(!notice->isVisible());

        // One line goes, the other two are held: the notice counts them.
        screen.findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(0);
        press(screen, Qt::Key_F10);
        press(screen, Qt::Key_F2);
        QCOMPARE(count("select count(*) from t_sale_gdqd"), 2);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("您有2条挂单商品,请即时销单！"));
    }

    // F8 with a slip that reaches a trade-up amount asks first: Yes opens
    // the trade-up picker and does not settle, No settles.
    void tradeUpIsOfferedOnSettle_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("opened");
        QTest::newRow("yes") << true << "Tt_store_fb";
        QTest::newRow("no") << false << "Tt_lsjs";
    }
    void tradeUpIsOfferedOnSettle()
    {
        QFETCH(bool, accept);
        QFETCH(QString, opened);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_goods_info set hg=1, hgamount=2, hgprice=1 where goodsid=2");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        typeAndEnter(screen, "cxtxtdt4", "111");
        script.answer(accept ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        press(screen, Qt::Key_F8);
        QCOMPARE(script.lastText(), QString("本次销售单据达到换购标准，是否换购？"));
        QCOMPARE(op.opened, QStringList{opened});
        QCOMPARE(count("select count(*) from t_bill_header"), 0);
    }

    // F8 does nothing on an empty slip or without config.ini; F11 voids
    // the slip and keeps the member; a gift line needs a giftable goods.
    void settleVoidAndGiftRules()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Dialogs::Script script;
        ModalOperator op;
        {
            // Without config.ini: no strategy, so a lookup is refused, and F8 does nothing.
            TFrmLogin screen;
            activateWindow(&screen);
            QCOMPARE(box(screen, "cxtxtdt3")->text(), QString());
            typeAndEnter(screen, "cxtxtdt4", "111");
            QCOMPARE(script.lastText(), QString("请选择准确的销售[价格策略]"));
            QString m;
            Slip(tdb.db()).addEntry({1, "仓库A", "1", "3"}, &m);
            press(screen, Qt::Key_F8);
            QVERIFY(op.opened.isEmpty());
        }
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        TFrmLogin screen;
        activateWindow(&screen);
        Pick::writeValue(box(screen, "cxtxtdt7"), "8001");
        Pick::writeValue(box(screen, "cxtxtdt1"), "张三");
        typeAndEnter(screen, "cxtxtdt4", "222");
        // The cola line (first) is not giftable; the bread line is.
        auto gift = [&](int row) {
            control<QWidget>(screen, "cxgrdbtblvwGrid1DBTableView1")->setFocus();
            screen.findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(row);
            for (QAction *a : control<QMenu>(screen, "pm1")->actions())
                if (a->text() == "设为赠品")
                    a->trigger();
        };
        gift(0);
        QCOMPARE(script.lastText(), QString("可乐不能设置为赠品"));
        QCOMPARE(slipLine(0, "price, bz"), QString("3|"));
        gift(1);
        QCOMPARE(slipLine(1, "price, amount, dpzk, bz"), QString("0|0|0|赠品"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("3.00"));

        script.answer(Dialogs::Answer::Yes);
        press(screen, Qt::Key_F11);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        QCOMPARE(box(screen, "cxtxtdt1")->text(), QString("张三"));
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString("8001"));
        op.opened.clear();
        press(screen, Qt::Key_F8);
        QVERIFY(op.opened.isEmpty());
    }

    // What the promotions approve reaches the next scan: a special price, and
    // a store-wide discount, which the special price still beats.
    void scansSeeApprovedPromotions()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Dialogs::Script script;
        TFrmLogin screen;
        activateWindow(&screen);
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(slipLine(0, "price, bz"), QString("3|零售价"));

        const QDateTime now = QDateTime::currentDateTime();
        SpecialPrices special(tdb.db());
        SpecialPriceEntry e;
        e.goodsKey = "1";
        e.priceText = "2.5";
        e.limitText = "0";
        e.timed = false;
        QVERIFY(special.add(e, now).done());
        const PromotionResult approved = special.approve("王五", "周末特价", now);
        QVERIFY2(approved.done(), qPrintable(approved.message + approved.error));
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(slipLine(1, "price, bz"), QString("2.5|不限量特价"));

        StoreDiscountEntry d;
        d.on = true;
        d.type = 1;
        d.storePercentText = "80";
        QVERIFY(StoreDiscount::save(tdb.db(), d).done());
        typeAndEnter(screen, "cxtxtdt4", "222");
        QCOMPARE(slipLine(2, "price, bz"), QString("4|全场折扣"));
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(slipLine(3, "price, bz"), QString("2.5|不限量特价"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("12.00"));
    }

    // "针式票据" prints the sale's lines through the template, by the print
    // dialog or the preview as [PRINTS] says; the text receipt is not written.
    void templateSlipAfterTheSale_data()
    {
        QTest::addColumn<QString>("prints");
        QTest::addColumn<QString>("call");
        QTest::newRow("print dialog") << "1" << "print 零售出库 2";
        QTest::newRow("preview") << "0" << "preview 零售出库 2";
    }
    void templateSlipAfterTheSale()
    {
        QFETCH(QString, prints);
        QFETCH(QString, call);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='LPT1'");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\nPINTS=1\nKAIQIANXIANG=0\n"
                                 "PINTSDY1=0\nPINTSDY2=1\n[PRINTS]\nPRINTS=" + prints + "\n");
        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        QVERIFY(control<QRadioButton>(screen, "rb2")->isChecked());
        QVERIFY(!control<QRadioButton>(screen, "rb1")->isChecked());
        typeAndEnter(screen, "cxtxtdt4", "111");
        typeAndEnter(screen, "cxtxtdt4", "222");
        op.steps["Tt_lsjs"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        press(screen, Qt::Key_F8);
        PrintTemplates::setPresenter(nullptr);
        QCOMPARE(count("select count(*) from t_bill_header"), 1);
        QCOMPARE(presenter.calls, QStringList{call});
        QVERIFY(!QFile::exists(tdb.filePath("output.txt")));
    }

    // The member picker writes the screen's boxes; of two members with one
    // name the one picked (by its card) is the one priced.
    void memberPickerChoosesTheCardPriced()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        op.steps["Tt_member"] = [](QDialog *d) {
            Dataset *members = t_dm->member;
            for (int row = 0; row < members->recordCount(); ++row) {
                members->moveTo(row);
                if (members->asString("card") == "8002")
                    break;
            }
            QCOMPARE(members->asString("card"), QString("8002"));
            d->findChild<QPushButton *>("btn16")->click();
        };
        QTest::keyClick(box(screen, "cxtxtdt1"), Qt::Key_Return);
        QCOMPARE(op.opened, QStringList{"Tt_member"});
        QCOMPARE(box(screen, "cxtxtdt1")->text(), QString("张三"));
        QCOMPARE(box(screen, "cxtxtdt7")->text(), QString("8002"));
        QCOMPARE(box(screen, "cxclcdt3")->text(), QString("7"));
        QCOMPARE(box(screen, "cxtxtdt6")->text(), QString());
        // Card 8002 has no level with a discount: the member price.
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(slipLine(0, "price, bz"), QString("2.8|会员价"));
    }

    // F9 edits the current line in the line editor; the totals follow.
    void editTheCurrentLine()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        typeAndEnter(screen, "cxtxtdt4", "111");
        typeAndEnter(screen, "cxtxtdt4", "222");
        screen.findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(1);
        op.steps["Tt_xg"] = [](QDialog *d) {
            auto *quantity = d->findChild<QLineEdit *>("cxclcdt7");
            quantity->setText("3");
            d->findChild<QPushButton *>("btn1")->click();
        };
        press(screen, Qt::Key_F9);
        QCOMPARE(op.opened, QStringList{"Tt_xg"});
        QCOMPARE(script.lastText(), QString("修改成功！"));
        QCOMPARE(slipLine(1, "goodsid, total, amount"), QString("2|3|15"));
        QCOMPARE(slipLine(0, "goodsid, total, amount"), QString("1|1|3"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("18.00"));
        QCOMPARE(box(screen, "cxtxtdt9")->text(), QString("4.00"));
    }

    // 果汁 (R 6.00) at a special of 3.50 limited to 3: F9 cannot raise the
    // scanned line to 10 (the box keeps the focus), 3 it can; the next scan
    // is at R. The sale counts 3 under the special; a later sale at R leaves
    // the count alone.
    void limitedSpecialAtTheCashier()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, pym, unit, spjx, zp) values "
                  "(4, '果汁', '饮料', '444', 'GZ', '瓶', 0, 0)");
        Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (4, '零售价', 6)");
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 4, 100, 200, 2)");
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (4, 100, 200, 2)");
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx) values "
                  "(4, 3.5, 3, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        auto f9 = [&](const QString &quantity) {
            op.steps["Tt_xg"] = [&](QDialog *d) {
                auto *q = d->findChild<QLineEdit *>("cxclcdt7");
                q->setFocus();
                q->selectAll();
                typeText(q, quantity);
                d->findChild<QPushButton *>("btn1")->click();
                if (script.lastText() != "修改成功！")
                    QCOMPARE(d->focusWidget(), static_cast<QWidget *>(q));
            };
            press(screen, Qt::Key_F9);
        };
        auto settle = [&] {
            op.steps["Tt_lsjs"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
            press(screen, Qt::Key_F8);
            QCOMPARE(count("select count(*) from t_sale"), 0);
        };
        const QString sold = "select xtotal from t_goods_cx_detail";

        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "total, price, bz"), QString("1|3.5|限量特价"));
        f9("10");
        QCOMPARE(script.lastText(), QString("限量特价仅剩3件"));
        QCOMPARE(slipLine(0, "total, amount"), QString("1|3.5"));
        f9("3");
        QCOMPARE(script.lastText(), QString("修改成功！"));
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(1, "total, price, bz"), QString("1|6|"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("16.50"));
        settle();
        QCOMPARE(rowsText("select total, price, amount from t_bill_detail order by ID"), QString("3|3.5|10.5;1|6|6"));
        QCOMPARE(rowsText(sold), QString("3"));

        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "price"), QString("6"));
        settle();
        QCOMPARE(count("select count(*) from t_bill_header"), 2);
        QCOMPARE(rowsText(sold), QString("3"));
    }

    // A spend-threshold discount lowers the special's lines and keeps them
    // under it: 果汁 (R 6) at 3.50 limited to 3, three scans, 满3 折0.01:
    // the fourth scan is at R and the sale counts 3. 果酱 (R 30) at 20.00
    // limited to 3, 满15 折1 on one scan: F9 cannot raise the 19.00 line
    // beyond the limit; 3 it can, and 3 are counted.
    void thresholdKeepsTheSpecialsCount()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(3.5, 3);
        Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, pym, unit, spjx, zp) values "
                  "(5, '果酱', '食品', '555', 'GJ', '瓶', 0, 0)");
        Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (5, '零售价', 30)");
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 5, 100, 200, 2)");
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (5, 100, 200, 2)");
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx) values "
                  "(5, 20, 3, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)");
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '整单打折')");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        auto threshold = [&](const QString &x, const QString &y) {
            op.steps["Tt_mecx"] = [=](QDialog *d) {
                d->findChild<QLineEdit *>("cxclcdt1")->setText(x);
                d->findChild<QLineEdit *>("cxclcdt6")->setText(y);
                d->findChild<QPushButton *>("btn1")->click();
            };
            control<QPushButton>(screen, "rzbtbtn11")->click();
        };
        const QString lines = "select total, price, amount from t_bill_detail order by ID";
        const QString sold = "select goodsid, xtotal from t_goods_cx_detail order by ID";

        for (int i = 0; i < 3; ++i)
            typeAndEnter(screen, "cxtxtdt4", "444");
        threshold("3", "0.01");
        QCOMPARE(slipLine(2, "price, bz"), QString("3.49|惠:满3元折0.01元"));
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(3, "price, bz"), QString("6|"));
        settleSlip(screen, op);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        QCOMPARE(rowsText(lines), QString("1|3.49|3.49;1|3.49|3.49;1|3.49|3.49;1|6|6"));
        QCOMPARE(rowsText(sold), QString("4|3;5|null"));

        typeAndEnter(screen, "cxtxtdt4", "555");
        threshold("15", "1");
        QCOMPARE(slipLine(0, "price, amount"), QString("19|19"));
        f9Quantity(screen, op, "10");
        QCOMPARE(script.lastText(), QString("限量特价仅剩3件"));
        QCOMPARE(slipLine(0, "total, amount"), QString("1|19"));
        f9Quantity(screen, op, "3");
        QCOMPARE(script.lastText(), QString("修改成功！"));
        settleSlip(screen, op);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        QCOMPARE(rowsText(lines + " limit -1 offset 4"), QString("3|19|57"));
        QCOMPARE(rowsText(sold), QString("4|3;5|3"));
    }

    // The entry row keeps the special the stock picker proposed (3.00 of R
    // 6, limited to 2) while two scans spend the limit, for a cashier who
    // may not change prices: 加入零售单 is refused and the row shows R; the
    // next 加入 adds the goods at R. Only two units are counted.
    void staleEntryRowTakesTheNextPrice()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(3, 2);
        Sql::exec("delete from t_user_qx where qxmc='单价折扣调整'");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        QVERIFY(!box(screen, "cxclcdt2")->isEnabled());
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        typeAndEnter(screen, "cxtxtdt4", "果汁");
        QCOMPARE(box(screen, "cxclcdt2")->text(), QString("3.00"));
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(0);
        typeAndEnter(screen, "cxtxtdt4", "444");
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(control<QLabel>(screen, "lbl2")->text(), QString("4"));

        control<QPushButton>(screen, "rzbtbtn7")->click();
        QCOMPARE(script.lastText(), QString("限量特价已售完，单价已改为6.00，请确认后重新加入零售单"));
        QCOMPARE(box(screen, "cxclcdt2")->text(), QString("6.00"));
        QCOMPARE(count("select count(*) from t_sale"), 2);
        control<QPushButton>(screen, "rzbtbtn7")->click();
        QCOMPARE(rowsText("select price, coalesce(cxid, 0)>0 from t_sale order by ID"), QString("3|1;3|1;6|0"));

        // F9 on a scanned line: the other scan holds the limit's second unit.
        screen.findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(0);
        f9Quantity(screen, op, "10");
        QCOMPARE(script.lastText(), QString("限量特价仅剩1件"));
        settleSlip(screen, op);
        QCOMPARE(rowsText("select total, price from t_bill_detail order by ID"), QString("1|3;1|3;1|6"));
        QCOMPARE(rowsText("select xtotal from t_goods_cx_detail"), QString("2"));
    }

    // A slip an older version held at 3.50 "限量特价" without its record,
    // recalled after the limit of 3 is sold: F9 and the settlement say what
    // the cashier can do (delete and scan again); done so, the goods sells
    // at R and the count stays at its limit.
    void olderHeldSlipAfterTheLimitIsSold()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(3.5, 3, 3);
        Sql::exec("insert into t_sale_gdqd (fsrq, gdid, ywlx, goodsid, goods, unit, store, price, total, amount, bqj, "
                  "dpzk, bz, jgcl, workstation) values ('2024-01-01 08:00:00', 1, '零售出库', 4, '果汁', '瓶', '仓库A', "
                  "3.5, 1, 3.5, 6, 100, '限量特价', '零售价', :w)",
                  {{"w", Workstation::id()}});
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        op.steps["Tt_sale_gdqd"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        press(screen, Qt::Key_F3);
        QCOMPARE(slipLine(0, "price, coalesce(cxid, 0)>0"), QString("3.5|1"));

        f9Quantity(screen, op, "5");
        QCOMPARE(script.lastText(), QString("限量特价已售完，请删除该商品后重新扫描"));
        QCOMPARE(slipLine(0, "total"), QString("1"));
        settleSlip(screen, op);
        QCOMPARE(script.lastText(),
                 QString("商品:果汁的限量特价已售完，零售单中按限量特价计1件，请在零售单中删除该商品后重新扫描，再结算"));
        QCOMPARE(count("select count(*) from t_bill_header"), 0);

        press(screen, Qt::Key_F10);
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "price"), QString("6"));
        settleSlip(screen, op);
        QCOMPARE(rowsText("select total, price from t_bill_detail"), QString("1|6"));
        QCOMPARE(rowsText("select xtotal from t_goods_cx_detail"), QString("3"));
    }

    // The entry row proposed 4.00 (果汁 R 6.00 at 4.00 limited to 3) to a
    // cashier who may not change prices; the special is cancelled, or ends,
    // before 加入零售单 of 5: refused with the price in force now proposed,
    // nothing added; the next 加入 adds the 5 at 6.00, no record, and the
    // sale counts nothing under the special.
    void entryRowOfASpecialThatNoLongerHolds_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled") << true;
        QTest::newRow("ended") << false;
    }
    void entryRowOfASpecialThatNoLongerHolds()
    {
        QFETCH(bool, cancelled);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(4, 3);
        Sql::exec("delete from t_user_qx where qxmc='单价折扣调整'");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        typeAndEnter(screen, "cxtxtdt4", "果汁");
        QCOMPARE(box(screen, "cxclcdt2")->text(), QString("4.00"));
        QVERIFY(!box(screen, "cxclcdt2")->isEnabled());
        if (cancelled)
            SpecialPrices(Sql::connection()).cancel(Sql::scalar("select ID from t_goods_cx_detail").toLongLong(),
                                                    QDateTime::currentDateTime());
        else
            Sql::exec("update t_goods_cx_detail set zztime=:e",
                      {{"e", DateText::stored(QDateTime::currentDateTime().addSecs(-1))}});
        box(screen, "cxclcdt1")->selectAll();
        typeText(box(screen, "cxclcdt1"), "5");
        control<QPushButton>(screen, "rzbtbtn7")->click();
        QCOMPARE(script.lastText(), QString("特价已取消或已结束，单价已改为6.00，请确认后重新加入零售单"));
        QCOMPARE(box(screen, "cxclcdt2")->text(), QString("6.00"));
        QCOMPARE(count("select count(*) from t_sale"), 0);

        control<QPushButton>(screen, "rzbtbtn7")->click();
        QCOMPARE(rowsText("select total, price, amount, coalesce(cxid, 0) from t_sale"), QString("5|6|30|0"));
        settleSlip(screen, op);
        QCOMPARE(rowsText("select total, price, amount from t_bill_detail"), QString("5|6|30"));
        QCOMPARE(rowsText("select xtotal from t_goods_cx_detail"), QString("0"));
    }

    // A line scanned at a special (果汁 R 6.00 at 0.50 without a limit, or
    // 4.00 limited to 3) whose special no longer holds: cancelled while the
    // line is on the slip, or ended while the slip was held and recalled
    // after. F9 cannot raise the line (naming the goods), the sale refuses
    // it, nothing is sold at the special's price; deleted and scanned
    // again, the goods sells at 6.00.
    void lineWhoseSpecialNoLongerHolds_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("held");
        QTest::newRow("cancelled on the slip") << 0.5 << 0.0 << false;
        QTest::newRow("ended while held") << 4.0 << 3.0 << true;
    }
    void lineWhoseSpecialNoLongerHolds()
    {
        QFETCH(double, price);
        QFETCH(double, limit);
        QFETCH(bool, held);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(price, limit);
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "price, coalesce(cxid, 0)>0"), QString::number(price) + "|1");
        if (held) {
            press(screen, Qt::Key_F2);
            Sql::exec("update t_goods_cx_detail set zztime=:e",
                      {{"e", DateText::stored(QDateTime::currentDateTime().addSecs(-1))}});
            op.steps["Tt_sale_gdqd"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
            press(screen, Qt::Key_F3);
            QCOMPARE(count("select count(*) from t_sale"), 1);
        } else {
            SpecialPrices(Sql::connection()).cancel(Sql::scalar("select ID from t_goods_cx_detail").toLongLong(),
                                                    QDateTime::currentDateTime());
        }

        f9Quantity(screen, op, held ? "4" : "100");
        QCOMPARE(script.lastText(), QString("商品:果汁的特价已取消或已结束，请删除该商品后重新扫描"));
        QCOMPARE(slipLine(0, "total"), QString("1"));
        settleSlip(screen, op);
        QCOMPARE(script.lastText(), QString("商品:果汁的特价已取消或已结束，请在零售单中删除该商品后重新扫描，再结算"));
        QCOMPARE(count("select count(*) from t_bill_header"), 0);

        press(screen, Qt::Key_F10);
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "price, coalesce(cxid, 0)"), QString("6|0"));
        settleSlip(screen, op);
        QCOMPARE(rowsText("select total, price from t_bill_detail"), QString("1|6"));
        QCOMPARE(rowsText("select coalesce(xtotal, 0) from t_goods_cx_detail"), QString("0"));
    }

    // A special's count that no form could have stored (果汁 at 4.00
    // limited to 3, one unit on the slip): the scan, the stock picker, F9
    // and the sale each refuse naming the record; nothing is added, sold or
    // counted, and the count stays as it was.
    void specialCountThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("fault");
        QTest::newRow("text") << "'abc'" << "不是数字";
        QTest::newRow("a number and text") << "'2abc'" << "不是数字";
        QTest::newRow("negative") << "-1" << "超出范围";
    }
    void specialCountThatCannotBeRead()
    {
        QFETCH(QString, planted);
        QFETCH(QString, fault);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(4, 3);
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "price"), QString("4"));
        Sql::exec("update t_goods_cx_detail set xtotal=" + planted);
        const QString stored = Sql::scalar("select quote(xtotal) from t_goods_cx_detail").toString();
        const QString refusal = "商品【果汁】的特价【" + Sql::scalar("select ID from t_goods_cx_detail").toString()
                                + "】的已售数量" + fault;

        typeAndEnter(screen, "cxtxtdt4", "444");
        QVERIFY2(script.lastText().contains(refusal), qPrintable(script.lastText()));
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        op.steps["Tt_store_fb"] = [](QDialog *d) {
            d->findChild<QPushButton *>("btn1")->click();
            d->reject();
        };
        typeAndEnter(screen, "cxtxtdt4", "果汁");
        QVERIFY2(script.lastText().contains(refusal), qPrintable(script.lastText()));
        QVERIFY(box(screen, "cxclcdt2")->text().isEmpty());
        f9Quantity(screen, op, "2");
        QVERIFY2(script.lastText().contains(refusal), qPrintable(script.lastText()));
        settleSlip(screen, op);
        QVERIFY2(script.lastText().contains(refusal), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select total from t_sale"), QString("1"));
        QCOMPARE(count("select count(*) from t_bill_header"), 0);
        QCOMPARE(Sql::scalar("select quote(xtotal) from t_goods_cx_detail").toString(), stored);
    }

    // Lines an older version left carrying a record (果汁 at 4.00 limited
    // to 3, sold out) whose price is not the record's: one it made a gift
    // of on the open slip, one it re-priced at 5.00 on a held slip. The
    // screen opening and the recall take the record away (and the special's
    // remark with it), so the sale goes through and counts nothing.
    void olderLinesPricedOtherwiseLoseTheirRecord()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(4, 3, 3);
        const QVariantMap own{{"w", Workstation::id()},
                              {"x", Sql::scalar("select ID from t_goods_cx_detail")}};
        Sql::exec("insert into t_sale (goodsid, goods, unit, store, price, total, amount, bqj, dpzk, bz, cxid, "
                  "workstation) values (4, '果汁', '瓶', '仓库A', 0, 1, 0, 6, 0, '赠品', :x, :w)",
                  own);
        Sql::exec("insert into t_sale_gdqd (fsrq, gdid, ywlx, goodsid, goods, unit, store, price, total, amount, bqj, "
                  "dpzk, bz, cxid, jgcl, workstation) values ('2024-01-01 08:00:00', 1, '零售出库', 4, '果汁', '瓶', "
                  "'仓库A', 5, 2, 10, 6, 83, '限量特价', :x, '零售价', :w)",
                  own);
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        QCOMPARE(slipLine(0, "price, bz, coalesce(cxid, 0)"), QString("0|赠品|0"));
        op.steps["Tt_sale_gdqd"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        press(screen, Qt::Key_F3);
        QCOMPARE(slipLine(1, "price, bz, coalesce(cxid, 0)"), QString("5||0"));
        settleSlip(screen, op);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        QCOMPARE(rowsText("select total, price, amount from t_bill_detail order by ID"), QString("1|0|0;2|5|10"));
        QCOMPARE(rowsText("select xtotal from t_goods_cx_detail"), QString("3"));
    }

    // The entry row proposes what the scan charges, with its places, and a
    // line of 100 added there costs 100 times the scanned unit: 零售价
    // 0.333333 (33.33, not 33.00), a member's level discount in cents, a
    // store-wide 95 % of 3.33 (3.1635), a special at 0.1234.
    void entryRowChargesWhatTheScanCharges_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("amounts");
        const QString retail = "update t_goods_price set price=%1 where goodsid=1 and jgcl='零售价'";
        QTest::newRow("retail price") << retail.arg("0.333333") << "" << "0.333333" << "33.33|0.33";
        QTest::newRow("member level 90 % of 1.05") << retail.arg("1.05") << "8001" << "0.95" << "95|0.95";
        QTest::newRow("store-wide 95 % of 3.33")
            << retail.arg("3.33") + ";update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='1', ZHEKOU=95" << ""
            << "3.1635" << "316.35|3.16";
        QTest::newRow("special")
            << "insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, yx) values "
               "(1, 0.1234, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1)"
            << "" << "0.1234" << "12.34|0.12";
    }
    void entryRowChargesWhatTheScanCharges()
    {
        QFETCH(QString, setup);
        QFETCH(QString, card);
        QFETCH(QString, shown);
        QFETCH(QString, amounts);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        for (const QString &s : setup.split(';'))
            Sql::exec(s);
        Sql::exec("delete from t_user_qx where qxmc='单价折扣调整'");
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        if (!card.isEmpty()) {
            Pick::writeValue(box(screen, "cxtxtdt7"), card);
            Pick::writeValue(box(screen, "cxtxtdt1"), "张三");
        }
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        typeAndEnter(screen, "cxtxtdt4", "可乐");
        QCOMPARE(box(screen, "cxclcdt2")->text(), shown);
        box(screen, "cxclcdt1")->selectAll();
        typeText(box(screen, "cxclcdt1"), "100");
        control<QPushButton>(screen, "rzbtbtn7")->click();
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(0);
        typeAndEnter(screen, "cxtxtdt4", "111");
        QCOMPARE(rowsText("select amount from t_sale order by ID"), amounts.replace('|', ';'));
        const QVector<SlipLine> lines = Slip(tdb.db()).lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).price, lines.at(1).price);
        QCOMPARE(lines.at(0).special, lines.at(1).special);
    }

    // F9 on a special line (5.00 of R 6.00) shows the line's own per cent,
    // 83; an emptied 折扣 is refused and changes no price; 90 typed gives
    // 5.40 of the list price, and the line leaves the special.
    void discountBoxOnASpecialLine()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        juiceAtASpecial(5, 0);
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        typeAndEnter(screen, "cxtxtdt4", "444");
        QCOMPARE(slipLine(0, "price, bz, coalesce(cxid, 0)>0"), QString("5|不限量特价|1"));
        QString shown;
        auto f9 = [&](const QString &discount) {
            op.steps["Tt_xg"] = [&](QDialog *d) {
                auto *z = d->findChild<QLineEdit *>("cxtxtdt3");
                shown = z->text();
                z->setFocus();
                z->selectAll();
                QTest::keyClick(z, Qt::Key_Backspace);
                typeText(z, discount);
                QTest::keyClick(z, Qt::Key_Tab);
                d->findChild<QPushButton *>("btn1")->click();
                d->reject();
            };
            press(screen, Qt::Key_F9);
        };
        f9("");
        QCOMPARE(shown, QString("83"));
        QCOMPARE(script.lastText(), QString("折扣必须是1到100之间的整数，请重新输入！"));
        QCOMPARE(slipLine(0, "price, amount, bz, coalesce(cxid, 0)>0"), QString("5|5|不限量特价|1"));
        f9("90");
        QCOMPARE(shown, QString("83"));
        QCOMPARE(script.lastText(), QString("修改成功！"));
        QCOMPARE(slipLine(0, "price, amount, dpzk, bz, coalesce(cxid, 0)"), QString("5.4|5.4|90||0"));
    }

    // F9 edits the line the cashier is on: the line a scan, the entry row or
    // a recalled slip added last, until a click chooses another; a reload of
    // the slip (the line editor's, a hold's) keeps it.
    void f9EditsTheLineJustAdded()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        auto *grid = screen.findChild<DataGrid *>("cxgrd1");
        auto f9 = [&](const QString &quantity) {
            op.steps["Tt_xg"] = [&](QDialog *d) {
                auto *q = d->findChild<QLineEdit *>("cxclcdt7");
                q->setFocus();
                q->selectAll();
                typeText(q, quantity);
                d->findChild<QPushButton *>("btn1")->click();
            };
            press(screen, Qt::Key_F9);
        };
        const QString lines = "select goodsid, total from t_sale order by ID";

        typeAndEnter(screen, "cxtxtdt4", "111");
        typeAndEnter(screen, "cxtxtdt4", "222");
        f9("3");
        QCOMPARE(rowsText(lines), QString("1|1;2|3"));
        QCOMPARE(box(screen, "cxtxtdt8")->text(), QString("18.00"));
        // A repeated scan of the first goods adds a line: F9 edits that one,
        // twice (the line editor's reload keeps it).
        typeAndEnter(screen, "cxtxtdt4", "111");
        f9("2");
        f9("4");
        QCOMPARE(rowsText(lines), QString("1|1;2|3;1|4"));

        // A click on the first line chooses it.
        QTableView *view = grid->view();
        const QModelIndex first = view->model()->index(grid->groupModel()->rowOfPosition(0), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        f9("5");
        QCOMPARE(rowsText(lines), QString("1|5;2|3;1|4"));

        // The entry row: the picker's goods added by 加入零售单.
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        typeAndEnter(screen, "cxtxtdt4", "面包");
        control<QPushButton>(screen, "rzbtbtn7")->click();
        f9("6");
        QCOMPARE(rowsText(lines), QString("1|5;2|3;1|4;2|6"));

        // Held, one scan, then recalled into it: the recalled slip's last line.
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(0);
        press(screen, Qt::Key_F2);
        QCOMPARE(count("select count(*) from t_sale"), 0);
        typeAndEnter(screen, "cxtxtdt4", "111");
        script.answer(Dialogs::Answer::Yes);  // recalling into a slip that has lines
        op.steps["Tt_sale_gdqd"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        press(screen, Qt::Key_F3);
        f9("7");
        QCOMPARE(rowsText(lines), QString("1|1;1|5;2|3;1|4;2|7"));
        QCOMPARE(op.opened.count("Tt_xg"), 6);
    }

    // The entry row takes a quantity above 0 and below a million and a price
    // from 0 to below 100 million, full-width digits as digits. A hostile
    // text is turned away by the box as it arrives, or refused by 加入零售单
    // with a message naming the box and the focus on it; nothing reaches the
    // slip either way. The line editor holds a counter line to the same rule.
    void entryRowAndLineEditorTakeQuantitiesOnly()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        control<QComboBox>(screen, "cbb1")->setCurrentIndex(2);
        op.steps["Tt_store_fb"] = [](QDialog *d) { d->findChild<QPushButton *>("btn1")->click(); };
        typeAndEnter(screen, "cxtxtdt4", "面包");
        QCOMPARE(control<QLabel>(screen, "lbl2")->text(), QString("2"));

        const struct {
            const char *name;
            QString caption;
            QString tooLarge;
        } boxes[] = {{"cxclcdt1", "数量", "1000000"}, {"cxclcdt2", "单价", "100000000"}};
        for (const auto &b : boxes) {
            for (const QString &text : hostileNumberTexts() + QStringList{"-3", "-0.5", b.tooLarge}) {
                QLineEdit *e = box(screen, b.name);
                e->setFocus();
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                typeText(e, text);
                if (e->text().isEmpty())
                    continue;  // turned away as it arrived
                const int shown = script.shown.size();
                control<QPushButton>(screen, "rzbtbtn7")->click();
                QCOMPARE(script.shown.size(), shown + 1);
                QVERIFY2(script.lastText().startsWith(b.caption), qPrintable(text + ": " + script.lastText()));
                QCOMPARE(focusName(&screen), QString(b.name));
                QCOMPARE(count("select count(*) from t_sale"), 0);
            }
            box(screen, b.name)->clear();
        }
        // Full-width digits are digits: 2 × 5.
        typeText(box(screen, "cxclcdt1"), fullWidthDigits("2"));
        typeText(box(screen, "cxclcdt2"), fullWidthDigits("5.00"));
        control<QPushButton>(screen, "rzbtbtn7")->click();
        QCOMPARE(slipLine(0, "goodsid, total, amount"), QString("2|2|10"));

        // The line editor on that line: -3 and 20 digits refused, 3 taken.
        QStringList said;
        for (const QString &quantity : {QString("-3"), QString("69012345678901234567"), QString("3")}) {
            op.steps["Tt_xg"] = [&](QDialog *d) {
                auto *q = d->findChild<QLineEdit *>("cxclcdt7");
                q->setFocus();
                q->selectAll();
                typeText(q, quantity);
                d->findChild<QPushButton *>("btn1")->click();
                said << script.lastText();
            };
            screen.findChild<DataGrid *>("cxgrd1")->setCurrentViewRow(0);
            press(screen, Qt::Key_F9);
        }
        QCOMPARE(said, (QStringList{"数量必须大于0", "数量必须小于1000000", "修改成功！"}));
        QCOMPARE(slipLine(0, "goodsid, total, amount"), QString("2|3|15"));
    }

    // A reminder due while its dialog is still open does not open another.
    void timerDoesNotStackReminders()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Dialogs::Script script;
        int opened = 0;
        int nested = 0;
        FormRegistry::add("Tt_rc", [](QWidget *parent) -> QDialog * { return new QDialog(parent); });
        TFrmLogin screen;
        FormRegistry::setModalRunner([&](QDialog *) {
            ++opened;
            // While this one is open the timer fires again, the reminder still due.
            screen.timerTick();
            ++nested;
        });
        // Due in this second and the next few, so the tick cannot miss it.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 3; ++s)
            Sql::exec("insert into t_rc (txtime, bz, mr) values (:a, '进货', 0)",
                      {{"a", DateText::stored(now.addSecs(s))}});
        screen.timerTick();
        FormRegistry::remove("Tt_rc");
        QCOMPARE(opened, 1);
        QCOMPARE(nested, 1);
    }

    // While the counter's connection is inside a posting no reminder opens:
    // its dialog would hold the database for every other counter.
    void noReminderInsideAPosting()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        shop();
        Dialogs::Script script;
        int opened = 0;
        FormRegistry::add("Tt_rc", [](QWidget *parent) -> QDialog * { return new QDialog(parent); });
        TFrmLogin screen;
        FormRegistry::setModalRunner([&](QDialog *) { ++opened; });
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 3; ++s)
            Sql::exec("insert into t_rc (txtime, bz, mr) values (:a, '进货', 0)",
                      {{"a", DateText::stored(now.addSecs(s))}});
        {
            Sql::Transaction posting;
            screen.timerTick();
        }
        QCOMPARE(opened, 0);
        screen.timerTick();
        FormRegistry::remove("Tt_rc");
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestCashier)
#include "tst_cashier.moc"
