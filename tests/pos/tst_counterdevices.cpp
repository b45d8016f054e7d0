#include "app/formregistry.h"
#include "app/session.h"
#include "common/passwords.h"
#include "platform/customerdisplay.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/cashdrawer.h"
#include "pos/counterdisplay.h"
#include "pos/f_lsjs.h"
#include "pos/f_qx_mm.h"
#include "pos/f_sale_ls_th.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/shopsettings.h"
#include "pos/slip.h"
#include "printerdevices.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QtTest>

#include <cups/cups.h>

namespace {

const QByteArray Pulse("\x1bp\x00\x3c\xff", 5);

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A plain file standing for a drawer port; the port never creates it.
QString drawerFile(const TestDatabase &tdb)
{
    const QString path = tdb.filePath("drawer.bin");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return path;
}

void setDrawer(bool onPrinter, const QString &printer, bool onPort, const QString &port)
{
    Sql::exec("update t_jbsz set QIANXIANGJIEKOUONE=:a, DAYINJI=:b, QIANXIANGJIEKOUTWO=:c, QIANXIANGJIEKOU=:d",
              {{"a", onPrinter}, {"b", printer}, {"c", onPort}, {"d", port}});
}

// One goods in stock and one line of it on the slip, for a sale of 10.00.
void slipOfOneLine(const QSqlDatabase &db)
{
    if (Sql::scalar("select count(*) from t_goods_info where goodsid=1").toInt() == 0) {
        Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0)");
        Sql::exec("insert into t_goods_info (goodsid, goods, class, tm, pym, unit) "
                  "values (1, '可乐', '饮料', '111', 'KL', '瓶')");
        Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (1, '零售价', 10)");
        Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 1, 10, 60, 6)");
        Sql::exec("insert into t_stock (goodsid, total, amount, price) values (1, 10, 60, 6)");
    }
    QString message;
    if (!Slip(db).addEntry({1, "仓库A", "1", "10"}, &message))
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

// A sale of the slip with 开钱箱 ticked.
RetailSaleResult saleOpeningTheDrawer(const QSqlDatabase &db)
{
    RetailSaleInput in;
    in.pay = Settlement::opening("10.00");
    in.openDrawer = true;
    return RetailSale::post(db, in, RetailSaleHooks());
}

// What the cashier is told of a drawer that did not open, for the reasons given.
QString drawerNotOpened(const QString &reasons)
{
    return "钱箱没有打开：" + reasons + "。\n请检查钱箱的连接线是否插好；不用钱箱时请取消勾选“开钱箱”。";
}

// What the cashier is told of a receipt that did not print.
QString receiptNotPrinted(const QString &reason)
{
    return "单据已保存，但票据打印失败：" + reason + "\n可在【单据目录】中用“票据补打”重新打印。";
}

void setDrawerPassword(const QString &password)
{
    ShopSettings s;
    s.setDrawerPassword(password);
    s.saveColumns(Sql::connection(), ShopSettings::passwordColumns());
}

} // namespace

// The customer display on a pty, the cash drawer on a file, a pty and a CUPS
// queue, and the drawer password prompt.
class TestCounterDevices : public QObject
{
    Q_OBJECT

    LocalCupsServer *m_cups = nullptr;
    RawPrinterListener *m_printer = nullptr;

private slots:
    void initTestCase()
    {
        m_printer = new RawPrinterListener;
        QVERIFY(m_printer->listen(QHostAddress::LocalHost, 0));
        m_cups = startRawQueue("drawer", *m_printer);  // none: the printer route's tests skip
    }

    void cleanupTestCase()
    {
        delete m_cups;
        delete m_printer;
    }

    void cleanup()
    {
        CounterDisplay::reset();
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    // ---- customer display ----

    void displayCommandBytes_data()
    {
        QTest::addColumn<int>("lamp");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("screen shown") << int(CounterDisplay::Idle) << "0.00" << QByteArray("\x1bs0\x1bQA0.00\r");
        QTest::newRow("line added") << int(CounterDisplay::Price) << "12.5" << QByteArray("\x1bs1\x1bQA12.5\r");
        QTest::newRow("settlement opened") << int(CounterDisplay::Total) << "168.30"
                                           << QByteArray("\x1bs2\x1bQA168.30\r");
        QTest::newRow("cash received") << int(CounterDisplay::Received) << "200" << QByteArray("\x1bs3\x1bQA200\r");
        QTest::newRow("change") << int(CounterDisplay::Change) << "31.70" << QByteArray("\x1bs4\x1bQA31.70\r");
    }
    // Each moment's lamp and amount arrive at the device in that order.
    void displayCommandBytes()
    {
        QFETCH(int, lamp);
        QFETCH(QString, amount);
        QFETCH(QByteArray, bytes);
        TestProgramFolder folder;
        PtyPair pty;
        QVERIFY(pty.start());
        folder.writeConfig("[PORTS]\nCOM3=" + pty.portPath() + "\n");
        Dialogs::Script script;
        QVERIFY(CounterDisplay::open("COM3", lamp % 2 ? "2400" : "9600"));
        CounterDisplay::show(CounterDisplay::Lamp(lamp), amount);
        QCOMPARE(pty.readLike(bytes), bytes);
        QVERIFY(script.shown.isEmpty());
    }

    // The settings row opens the display when it is in use; other port or
    // speed texts open nothing and say nothing; sends without a port do nothing.
    void displayOpensFromTheSettings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("opened");
        QTest::newRow("in use") << true << "COM2" << "9600" << true;
        QTest::newRow("not in use") << false << "COM2" << "9600" << false;
        QTest::newRow("COM7") << true << "COM7" << "9600" << false;
        QTest::newRow("lower case") << true << "com2" << "9600" << false;
        QTest::newRow("4800 baud") << true << "COM2" << "4800" << false;
        QTest::newRow("empty") << true << "" << "" << false;
    }
    void displayOpensFromTheSettings()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, port);
        QFETCH(QString, rate);
        QFETCH(bool, opened);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        PtyPair pty;
        QVERIFY(pty.start());
        tdb.folder().writeConfig("[PORTS]\nCOM2=" + pty.portPath() + "\n");
        Sql::exec("update t_jbsz set QIYONGGUXIAN=:a, GUXIANJIEKOU=:b, BOTELV=:c",
                  {{"a", enabled}, {"b", port}, {"c", rate}});
        Dialogs::Script script;
        CounterDisplay::start(ShopSettings::read(tdb.db()));
        QCOMPARE(CustomerDisplay::isOpen(), opened);
        CounterDisplay::show(CounterDisplay::Idle, "0.00");
        const QByteArray idle = opened ? QByteArray("\x1bs0\x1bQA0.00\r") : QByteArray();
        // Not opened: nothing comes within 300 ms.
        QCOMPARE(opened ? pty.readLike(idle) : pty.read(1, 300), idle);
        QVERIFY(script.shown.isEmpty());
    }

    // A missing or busy port, or a display that goes away, is said once; the
    // sends after it do nothing and say nothing.
    void displayFailuresAreSaidOnce()
    {
        TestProgramFolder folder;
        PtyPair busy;
        QVERIFY(busy.start());
        folder.writeConfig("[PORTS]\nCOM1=" + folder.filePath("no-such-device") + "\nCOM4=" + busy.portPath() + "\n");
        Dialogs::Script script;

        QVERIFY(!CounterDisplay::open("COM1", "9600"));
        QCOMPARE(script.shown.size(), 1);
        QVERIFY(script.lastText().contains("COM1"));
        QVERIFY(script.lastText().contains("设备不存在"));
        QCOMPARE(script.lastCaption(), QString("顾客显示屏"));
        CounterDisplay::show(CounterDisplay::Idle, "0.00");
        CounterDisplay::show(CounterDisplay::Price, "1.00");
        QCOMPARE(script.shown.size(), 1);

        QSerialPort other(busy.portPath());
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(!CounterDisplay::open("COM4", "2400"));
        QCOMPARE(script.shown.size(), 2);
        QVERIFY(script.lastText().contains("COM4"));
        QVERIFY(script.lastText().contains("占用"));
        other.close();

        // Opened, then the device goes away.
        {
            PtyPair pty;
            QVERIFY(pty.start());
            folder.writeConfig("[PORTS]\nCOM5=" + pty.portPath() + "\n");
            QVERIFY(CounterDisplay::open("COM5", "9600"));
        }
        CounterDisplay::show(CounterDisplay::Total, "10.00");
        CounterDisplay::show(CounterDisplay::Received, "20.00");
        CounterDisplay::show(CounterDisplay::Change, "10.00");
        QCOMPARE(script.shown.size(), 3);
        QVERIFY(script.lastText().contains("断开"));
        QVERIFY(!CustomerDisplay::isOpen());
        CounterDisplay::reset();
    }

    // A display that has stopped taking bytes (its line held) is said once,
    // naming its port; the sends after it do nothing, and opening the port
    // again, the display taking bytes, shows again.
    void displayThatTakesNothingIsSaidOnce()
    {
        TestProgramFolder folder;
        HeldPty pty;
        QVERIFY(pty.start());
        folder.writeConfig("[PORTS]\nCOM5=" + pty.portPath() + "\n");
        Dialogs::Script script;
        QVERIFY(CounterDisplay::open("COM5", "9600"));
        for (int i = 0; i < 50; ++i)
            CounterDisplay::show(CounterDisplay::Price, "12.50");
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith("顾客显示屏端口 COM5（" + pty.portPath() + "）无法显示：设备无响应"),
                 qPrintable(script.lastText()));
        QVERIFY(!CustomerDisplay::isOpen());

        pty.resume(0);
        QVERIFY(CounterDisplay::open("COM5", "9600"));
        CounterDisplay::show(CounterDisplay::Total, "10.00");
        const QByteArray total("\x1bs2\x1bQA10.00\r");
        QCOMPARE(pty.resume(total.size()), total);
        QCOMPARE(script.shown.size(), 1);
    }

    // A display that stopped taking bytes is said once; each later show
    // tries it again without a word, and once it takes bytes again the next
    // show reaches it, without the port being opened again by anyone.
    void displayTriesAgainOnTheNextShow()
    {
        TestProgramFolder folder;
        HeldPty pty;
        QVERIFY(pty.start());
        folder.writeConfig("[PORTS]\nCOM5=" + pty.portPath() + "\n");
        Dialogs::Script script;
        QVERIFY(CounterDisplay::open("COM5", "9600"));
        for (int i = 0; i < 50; ++i)
            CounterDisplay::show(CounterDisplay::Price, "12.50");
        QCOMPARE(script.shown.size(), 1);
        CounterDisplay::show(CounterDisplay::Total, "10.00");
        QCOMPARE(script.shown.size(), 1);

        pty.resume(0);
        CounterDisplay::show(CounterDisplay::Received, "20.00");
        const QByteArray received("\x1bs3\x1bQA20.00\r");
        const QByteArray came = pty.resume(received.size());
        QVERIFY2(came.endsWith(received), came.toHex(' ').constData());
        QVERIFY(CustomerDisplay::isOpen());
        QCOMPARE(script.shown.size(), 1);
    }

    // ---- cash drawer ----

    void drawerPortRoute_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("LPT1") << "LPT1";
        QTest::newRow("USB003") << "USB003";
    }
    // The pulse written to a file standing for the port, and to a pty; the
    // file holds just the last pulse.
    void drawerPortRoute()
    {
        QFETCH(QString, port);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        const QString file = drawerFile(tdb);
        tdb.folder().writeConfig("[PORTS]\n" + port + "=" + file + "\n");
        setDrawer(false, "", true, port);
        CashDrawer::OpenMoneyBox(tdb.db());
        CashDrawer::OpenMoneyBox(tdb.db());
        QCOMPARE(readFile(file), Pulse);

        PtyPair pty;
        QVERIFY(pty.start());
        tdb.folder().writeConfig("[PORTS]\n" + port + "=" + pty.portPath() + "\n");
        CashDrawer::OpenMoneyBox(tdb.db());
        QCOMPARE(pty.readLike(Pulse), Pulse);
    }

    // A port that cannot be opened, or none, raises the drawer's error with
    // the system's reason; neither route on sends nothing.
    void drawerPortFailures_data()
    {
        QTest::addColumn<bool>("onPort");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("raises");
        QTest::newRow("missing device") << true << "LPT2" << true;
        QTest::newRow("no port chosen") << true << "" << true;
        QTest::newRow("not a port") << true << "COM1" << true;
        QTest::newRow("route off") << false << "LPT2" << false;
    }
    void drawerPortFailures()
    {
        QFETCH(bool, onPort);
        QFETCH(QString, port);
        QFETCH(bool, raises);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        tdb.folder().writeConfig("[PORTS]\nLPT2=" + tdb.filePath("not-there") + "\n");
        setDrawer(false, "", onPort, port);
        QString message;
        try {
            CashDrawer::OpenMoneyBox(tdb.db());
        } catch (const DrawerError &e) {
            message = e.message();
        }
        QCOMPARE(!message.isEmpty(), raises);
        if (port == "LPT2" && raises)
            QCOMPARE(message, drawerNotOpened("无法打开钱箱端口 LPT2（" + tdb.filePath("not-there") + "）：设备不存在"));
        else if (raises)
            QCOMPARE(message, drawerNotOpened(port.isEmpty() ? "没有设置钱箱端口" : "不认识的钱箱端口：" + port));
        QVERIFY(!QFile::exists(tdb.filePath("not-there")));
    }

    // A sale with 开钱箱 whose drawer port takes no bytes (a FIFO nobody
    // reads, or whose reader has stopped) is posted at once and says why the
    // drawer stayed shut, naming the port; the next sale tries the port again
    // and the pulse arrives.
    void saleWithADrawerThatTakesNothing_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("nobody reads") << false;
        QTest::newRow("reader stopped") << true;
    }
    void saleWithADrawerThatTakesNothing()
    {
        QFETCH(bool, reader);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        FifoPort fifo;
        QVERIFY(fifo.create());
        if (reader) {
            QVERIFY(fifo.openReader());
            QVERIFY(fifo.fill());
        }
        tdb.folder().writeConfig("[PORTS]\nLPT1=" + fifo.path() + "\n");
        setDrawer(false, "", true, "LPT1");
        slipOfOneLine(tdb.db());

        RetailSaleResult first;
        {
            Watchdog guard(Watchdog::BlockedMs, [&](const std::atomic<bool> &ending) { fifo.release(ending); });
            first = saleOpeningTheDrawer(tdb.db());
            QVERIFY2(!guard.fired(), "the sale waited on the drawer port");
        }
        QVERIFY2(first.posted, qPrintable(first.message));
        QCOMPARE(Sql::scalar("select count(*) from t_bill_header where ywlx='零售出库'").toInt(), 1);
        QCOMPARE(first.drawerError,
                 drawerNotOpened(reader ? "钱箱端口 LPT1（" + fifo.path() + "）无响应：3 秒内没有收下数据"
                                        : "无法打开钱箱端口 LPT1（" + fifo.path() + "）：设备未连接"));

        if (reader)
            fifo.readNow();
        else
            QVERIFY(fifo.openReader());
        slipOfOneLine(tdb.db());
        const RetailSaleResult second = saleOpeningTheDrawer(tdb.db());
        QVERIFY2(second.posted, qPrintable(second.message));
        QCOMPARE(second.drawerError, QString());
        QCOMPARE(fifo.readNow(), Pulse);
        QCOMPARE(Sql::scalar("select count(*) from t_bill_header where ywlx='零售出库'").toInt(), 2);
    }

    // A sale with 开钱箱 whose drawer hangs on a printer whose print service
    // takes the connection and never answers: the sale is posted, the
    // cashier is told, naming the printer and the service, and the port
    // route, on as well, still gets its pulse; both within one time-out.
    void drawerOnASilentPrintServiceIsSaid()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        SilentScheduler scheduler;
        QVERIFY(scheduler.start());
        const QString file = drawerFile(tdb);
        tdb.folder().writeConfig("[PORTS]\nUSB001=" + file + "\n");
        setDrawer(true, "drawer", true, "USB001");
        slipOfOneLine(tdb.db());
        cupsSetServer(scheduler.server().toUtf8().constData());
        RetailSaleResult sale;
        QElapsedTimer waited;
        {
            Watchdog guard(Watchdog::BlockedMs, [&](const std::atomic<bool> &) { scheduler.release(); });
            waited.start();
            sale = saleOpeningTheDrawer(tdb.db());
            QVERIFY2(!guard.fired(), "the sale waited on the print service");
        }
        const qint64 ms = waited.elapsed();
        cupsSetServer(m_cups ? m_cups->server().toUtf8().constData() : nullptr);
        QVERIFY2(sale.posted, qPrintable(sale.message));
        QCOMPARE(sale.drawerError, drawerNotOpened("打印机 drawer（打印服务 " + scheduler.server()
                                                   + "）无响应：3 秒内没有应答，请检查打印服务是否在运行"));
        QCOMPARE(readFile(file), Pulse);
        QVERIFY2(ms < 4500, qPrintable(QString("the cashier waited %1 ms").arg(ms)));
    }

    // The drawer on one port and the receipt printer on another, neither
    // taking a byte (FIFOs whose readers have stopped), after a sale from
    // the settlement dialog and after a return from the return screen: the
    // document is posted, the cashier waits one device time-out, not one per
    // device, and is told of each, naming its port; the receipt's message
    // says where it is printed again.
    void deadDrawerAndReceiptPortsWaitOnce_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::newRow("sale") << true;
        QTest::newRow("return") << false;
    }
    void deadDrawerAndReceiptPortsWaitOnce()
    {
        QFETCH(bool, sale);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        FifoPort printer, drawer;
        for (FifoPort *port : {&printer, &drawer})
            QVERIFY(port->create() && port->openReader() && port->fill());
        tdb.folder().writeConfig("[PORTS]\nLPT1=" + printer.path() + "\nLPT2=" + drawer.path() + "\n");
        Sql::exec("update t_jbsz set BINGKOU=1, BINGKOUJIEKOU='LPT1', USBKOU=0");
        setDrawer(false, "", true, "LPT2");
        Session::start(1, "系统管理员", tdb.path(), QString());
        slipOfOneLine(tdb.db());
        QString m;
        if (!sale) {
            Sql::exec("delete from t_sale");
            QVERIFY2(ReturnSlip(tdb.db()).add(1, "仓库A", "1", "10", &m), qPrintable(m));
        }

        Dialogs::Script script;
        QElapsedTimer waited;
        {
            Watchdog guard(Watchdog::BlockedMs, [&](const std::atomic<bool> &ending) {
                std::thread other([&] { drawer.release(ending); });
                printer.release(ending);
                other.join();
            });
            if (sale) {
                Tt_lsjs form;
                SaleScreen screen;
                screen.total = "10.00";
                screen.openDrawer = true;
                screen.printReceipt = true;
                screen.posSlip = true;
                form.setScreen(screen);
                form.show();
                waited.start();
                form.findChild<QPushButton *>("btn1")->click();
                QVERIFY(form.posted());
            } else {
                Tt_sale_ls_th form;
                form.show();
                form.findChild<QComboBox *>("cbb2")->setEditText("仓库A");
                form.findChild<QCheckBox *>("cxchckbx1")->setChecked(true);
                form.findChild<QRadioButton *>("rb1")->setChecked(true);
                form.findChild<QCheckBox *>("cxchckbx3")->setChecked(true);
                waited.start();
                QTest::keyClick(&form, Qt::Key_F8);
            }
            QVERIFY2(!guard.fired(), "the counter waited on the ports");
        }
        const qint64 ms = waited.elapsed();
        QCOMPARE(Sql::scalar("select ywlx from t_bill_header").toString(), QString(sale ? "零售出库" : "零售退回"));
        QVERIFY2(ms < 4500, qPrintable(QString("the cashier waited %1 ms").arg(ms)));
        QCOMPARE(script.texts(),
                 (QStringList{drawerNotOpened("钱箱端口 LPT2（" + drawer.path() + "）无响应：3 秒内没有收下数据"),
                              receiptNotPrinted("小票打印机端口 LPT1（" + printer.path()
                                                + "）无响应：3 秒内没有收下数据，请检查小票打印机是否连接、开机、有纸")}));
    }

    // The printer route: one raw job of the five bytes to the queue; an
    // unknown queue is said, naming it. Both routes: the job and the port.
    void drawerPrinterRoute()
    {
        if (!m_cups)
            QSKIP("the scheduler needs root");
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        m_printer->clear();
        setDrawer(true, "drawer", false, "");
        CashDrawer::OpenMoneyBox(tdb.db());
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received(), Pulse, 10000);

        m_printer->clear();
        setDrawer(true, "no-such-queue", false, "");
        QString message;
        try {
            CashDrawer::OpenMoneyBox(tdb.db());
        } catch (const DrawerError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("钱箱没有打开：打印机 no-such-queue 无法建立打印任务："), qPrintable(message));
        QTest::qWait(300);
        QCOMPARE(m_printer->received(), QByteArray());

        m_printer->clear();
        const QString file = drawerFile(tdb);
        tdb.folder().writeConfig("[PORTS]\nUSB001=" + file + "\n");
        setDrawer(true, "drawer", true, "USB001");
        CashDrawer::OpenMoneyBox(tdb.db());
        QCOMPARE(readFile(file), Pulse);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received(), Pulse, 10000);
        QCOMPARE(m_printer->connections(), 1);
    }

    // The drawer button: without the right "开钱箱需密码" the drawer opens at
    // once; with it the prompt opens and the button sends nothing itself. A
    // port failure is shown to the operator.
    void drawerButton()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        const QString file = drawerFile(tdb);
        tdb.folder().writeConfig("[PORTS]\nLPT1=" + file + "\n");
        setDrawer(false, "", true, "LPT1");
        Session::start(1, "系统管理员", tdb.path(), QString());
        QStringList opened;
        FormRegistry::setModalRunner([&](QDialog *form) { opened << form->metaObject()->className(); });

        Sql::exec("delete from t_user_qx where userid=1 and qxmc='开钱箱需密码'");
        CashDrawer::OpenOnDemand(nullptr);
        QCOMPARE(readFile(file), Pulse);
        QVERIFY(opened.isEmpty());

        drawerFile(tdb);
        Sql::exec("insert into t_user_qx (userid, qxmc) values (1, '开钱箱需密码')");
        CashDrawer::OpenOnDemand(nullptr);
        QCOMPARE(opened, QStringList{"Tt_qx_mm"});
        QCOMPARE(readFile(file), QByteArray());

        Sql::exec("delete from t_user_qx where userid=1 and qxmc='开钱箱需密码'");
        tdb.folder().writeConfig("[PORTS]\nLPT1=" + tdb.filePath("unplugged") + "\n");
        Dialogs::Script script;
        CashDrawer::OpenOnDemand(nullptr);
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.lastText(),
                 drawerNotOpened("无法打开钱箱端口 LPT1（" + tdb.filePath("unplugged") + "）：设备不存在"));
    }

    // The prompt as the operator uses it: wrong password said and selected,
    // the prompt open; blanks around the right one ignored, the prompt closed
    // and the drawer opened; Esc and 退出 send nothing; an empty entry opens
    // only when no password is set.
    void passwordPrompt_data()
    {
        QTest::addColumn<QString>("password");  // set in the settings
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");       // "ok", "esc", "exit"
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "6688" << "6688" << "ok" << true;
        QTest::newRow("blanks around") << "6688" << "  6688 " << "ok" << true;
        QTest::newRow("wrong") << "6688" << "6689" << "ok" << false;
        QTest::newRow("empty, password set") << "6688" << "" << "ok" << false;
        QTest::newRow("empty, none set") << "" << "" << "ok" << true;
        QTest::newRow("typed, none set") << "" << "1" << "ok" << false;
        QTest::newRow("Esc") << "6688" << "6688" << "esc" << false;
        QTest::newRow("退出") << "6688" << "6688" << "exit" << false;
    }
    void passwordPrompt()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(bool, opens);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        const QString file = drawerFile(tdb);
        tdb.folder().writeConfig("[PORTS]\nLPT1=" + file + "\n");
        setDrawer(false, "", true, "LPT1");
        setDrawerPassword(password);
        QVERIFY(!Sql::scalar("select QIANXIANGMIMA from t_jbsz").toString().contains(password.isEmpty() ? "x" : password));

        Dialogs::Script script;
        Tt_qx_mm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QString("请输入钱箱密码"));
        auto *box = form.findChild<QLineEdit *>("cxtxtdt1");
        QVERIFY(box);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);  // Enter moves on to "确定"
        auto *ok = form.findChild<QPushButton *>("btn1");
        QCOMPARE(QApplication::focusWidget(), ok);

        if (how == "ok")
            QTest::keyClick(ok, Qt::Key_Return);
        else if (how == "esc")
            QTest::keyClick(ok, Qt::Key_Escape);
        else
            form.findChild<QPushButton *>("btn2")->click();

        QCOMPARE(readFile(file), opens ? Pulse : QByteArray());
        QCOMPARE(form.isVisible(), how == "ok" && !opens);
        if (how == "ok" && !opens) {
            QCOMPARE(script.lastText(), QString("密码错误，请重新输入"));
            QCOMPARE(box->hasSelectedText(), !typed.isEmpty());
            QCOMPARE(QApplication::focusWidget(), box);
        } else {
            QVERIFY(script.shown.isEmpty());
        }
    }
};

QTEST_MAIN(TestCounterDevices)
#include "tst_counterdevices.moc"
