#include "common/gbktext.h"
#include "platform/receiptport.h"
#include "printerdevices.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cups/cups.h>

class TestReceiptPort : public QObject
{
    Q_OBJECT
private:
    // Truncates, so a reused path holds only these bytes, and returns the path, so one expression
    // both creates a file and names it.
    static QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Turns UTF-8 test text into GBK bytes, the form the spool files and the expected output take.
    static QByteArray gbk(const char *text) { return Gbk::encode(QString::fromUtf8(text)); }
    // A receipt of CR LF lines at least `size` bytes long.
    static QByteArray longReceipt(int size)
    {
        QByteArray out;
        // Each line is the counter padded to six digits plus a fixed tail, so n=1 gives "000001  1
        // 2.50  2.50\r\n", 23 bytes; the loop stops at the first line that reaches size, so the
        // result can overshoot by up to 22 bytes. Every line already ends in CR LF, so a copy
        // should arrive unchanged.
        for (int n = 1; out.size() < size; ++n)
            out += QByteArray::number(n).rightJustified(6, '0') + "  1  2.50  2.50\r\n";
        return out;
    }

    // Stays null when no scheduler could be started; the raw-job tests skip on that.
    LocalCupsServer *m_cups = nullptr;
    // Listens behind the "receipt" queue, while m_otherPrinter listens behind "office"; checking
    // both shows which queue a job reached.
    RawPrinterListener *m_printer = nullptr;
    RawPrinterListener *m_otherPrinter = nullptr;

private slots:
    void initTestCase()
    {
        m_printer = new RawPrinterListener;
        m_otherPrinter = new RawPrinterListener;
        QVERIFY(m_printer->listen(QHostAddress::LocalHost, 0));
        QVERIFY(m_otherPrinter->listen(QHostAddress::LocalHost, 0));
        m_cups = startRawQueue("office", *m_otherPrinter);  // none: the raw job's tests skip
        // The default-queue row later expects a job with no RECEIPTPRINTER setting to reach
        // m_printer, the listener behind this queue.
        if (m_cups)
            QVERIFY2(m_cups->addRawQueue("receipt", m_printer->serverPort(), true), qPrintable(m_cups->error()));
    }

    void cleanupTestCase()
    {
        delete m_cups;  // stops the scheduler
        delete m_printer;
        delete m_otherPrinter;
    }

    void portNamesMapToDevices_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        // These rows show that LPTn maps to /dev/lp(n-1) and USB00n to /dev/usb/lp(n-1), with any
        // letter case, for n from 1 to 6 only; other names give an empty path.
        QTest::newRow("LPT1") << "" << "LPT1" << "/dev/lp0";
        QTest::newRow("LPT6") << "" << "LPT6" << "/dev/lp5";
        QTest::newRow("lower case") << "" << "lpt3" << "/dev/lp2";
        QTest::newRow("USB001") << "" << "USB001" << "/dev/usb/lp0";
        QTest::newRow("USB006") << "" << "USB006" << "/dev/usb/lp5";
        QTest::newRow("LPT7 is no port") << "" << "LPT7" << "";
        QTest::newRow("USB007 is no port") << "" << "USB007" << "";
        QTest::newRow("COM1 is no port") << "" << "COM1" << "";
        QTest::newRow("empty") << "" << "" << "";
        // A PORTS entry replaces the built-in path only for its own name, and it can also add a
        // name outside the built-in set.
        QTest::newRow("overridden") << "[PORTS]\nLPT1=/dev/usb/lp3\n" << "LPT1" << "/dev/usb/lp3";
        QTest::newRow("override of another port") << "[PORTS]\nLPT2=/tmp/x\n" << "LPT1" << "/dev/lp0";
        QTest::newRow("override of a name of the shop's own") << "[PORTS]\nKITCHEN=/dev/ttyUSB0\n" << "KITCHEN"
                                                            << "/dev/ttyUSB0";
    }
    void portNamesMapToDevices()
    {
        QFETCH(QString, config);
        QFETCH(QString, port);
        QFETCH(QString, device);
        // Each row gets a new folder; with no config, no file is written and the built-in mapping
        // applies.
        TestProgramFolder folder;
        if (!config.isEmpty())
            folder.writeConfig(config);
        QCOMPARE(ReceiptPort::devicePath(port), device);
    }

    void fileIsCopiedLineByLineWithCrLfToAPty_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray chinese = gbk("  好又多超市\r\n日期:24-03-05 09:08:07\r\n");
        QTest::newRow("CR LF lines") << chinese << chinese;
        // Bare LF becomes CR LF, a missing final line end is added, existing CR LF is not doubled
        // and blank lines stay.
        QTest::newRow("LF lines become CR LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("last line without a line end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("blank lines are kept") << QByteArray(" \r\n\r\n \r\n") << QByteArray(" \r\n\r\n \r\n");
    }
    void fileIsCopiedLineByLineWithCrLfToAPty()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, sent);
        TestProgramFolder folder;
        PtyPair pty;
        QVERIFY(pty.start());
        // Config makes the pty stand in for LPT2, so copyFileToPort writes to it as it would to a
        // printer device.
        folder.writeConfig("[PORTS]\nLPT2=" + pty.portPath() + "\n");
        const QString spool = writeFile(folder.filePath("output.txt"), file);
        QString error;
        QVERIFY2(ReceiptPort::copyFileToPort(spool, "LPT2", &error), qPrintable(error));
        QCOMPARE(pty.read(sent.size()), sent);
    }

    void aFileStandInReceivesEveryCopy()
    {
        TestProgramFolder folder;
        const QString standIn = writeFile(folder.filePath("printer.out"), QByteArray());
        folder.writeConfig("[PORTS]\nUSB003=" + standIn + "\n");
        const QString spool = writeFile(folder.filePath("output.txt"), gbk("合计:  12.5\r\n"));
        QString error;
        QVERIFY2(ReceiptPort::copyFileToPort(spool, "USB003", &error), qPrintable(error));
        QVERIFY2(ReceiptPort::copyFileToPort(spool, "usb003", &error), qPrintable(error));
        QCOMPARE(readFile(standIn), gbk("合计:  12.5\r\n合计:  12.5\r\n"));
    }

    void portThatCannotBeUsedIsRefusedInChinese_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing device") << "[PORTS]\nLPT1=%1/nothing-here\n" << "LPT1" << "设备不存在";
        QTest::newRow("a folder") << "[PORTS]\nLPT1=%1\n" << "LPT1" << "无法打开小票打印机端口 LPT1";
        QTest::newRow("no port chosen") << "" << "" << "没有设置小票打印机端口";
        QTest::newRow("unknown port") << "" << "COM1" << "不认识的小票打印机端口：COM1";
    }
    void portThatCannotBeUsedIsRefusedInChinese()
    {
        QFETCH(QString, config);
        QFETCH(QString, port);
        QFETCH(QString, message);
        TestProgramFolder folder;
        if (!config.isEmpty())
            folder.writeConfig(config.arg(folder.path()));
        const QString spool = writeFile(folder.filePath("output.txt"), "x\r\n");
        QString error;
        QVERIFY(!ReceiptPort::copyFileToPort(spool, port, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        // A failed open of the missing device must not create it.
        QVERIFY(!QFileInfo::exists(folder.filePath("nothing-here")));
    }

    // A port that does not take the bytes, for the receipt and for the
    // drawer: a FIFO nobody reads, a FIFO whose reader has stopped reading
    // (before any byte, or after part of a long receipt), a serial line held
    // by flow control. The call comes back within the time-out naming the
    // device and its port; the next call tries the port afresh and, the
    // device taking bytes again, gets them all there.
    void portThatTakesNoBytesFailsInTime_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<QString>("reason");
        // The receipt copy and the drawer write each get the three blocking cases; only the
        // receipt gets "part", because it needs a receipt longer than the pipe holds.
        for (const char *device : {"小票打印机", "钱箱"}) {
            QTest::addRow("%s, FIFO nobody reads", device) << device << "no reader" << "设备未连接";
            QTest::addRow("%s, FIFO full", device) << device << "full" << "无响应：3 秒内没有收下数据";
            QTest::addRow("%s, flow control held", device) << device << "held" << "无响应：3 秒内没有收下数据";
        }
        // The expected text ends in a space because the counts follow it; those counts are checked
        // after the reader drains the pipe.
        QTest::addRow("小票打印机, part taken") << "小票打印机" << "part" << "无响应：3 秒内只收下 ";
        // A reader that goes away while the write waits: said, and the
        // program goes on (no broken-pipe signal ends it).
        QTest::addRow("钱箱, reader gone") << "钱箱" << "gone" << "设备已断开";
    }
    void portThatTakesNoBytesFailsInTime()
    {
        QFETCH(QString, device);
        QFETCH(QString, standIn);
        QFETCH(QString, reason);
        TestProgramFolder folder;
        FifoPort fifo;
        HeldPty pty;
        std::function<void(const std::atomic<bool> &)> release;
        QString path;
        if (standIn == "held") {
            QVERIFY(pty.start());
            path = pty.portPath();
            release = [&](const std::atomic<bool> &ending) { pty.release(ending); };
        } else {
            QVERIFY(fifo.create());
            path = fifo.path();
            if (standIn != "no reader")
                QVERIFY(fifo.openReader());
            // Filling the pipe makes the next write block; for "gone" the reader is then closed
            // after a delay, while the write waits.
            if (standIn == "full" || standIn == "gone")
                QVERIFY(fifo.fill());
            if (standIn == "gone")
                fifo.closeReaderAfter(300);
            release = [&](const std::atomic<bool> &ending) { fifo.release(ending); };
        }
        folder.writeConfig("[PORTS]\nLPT1=" + path + "\n");
        const bool receipt = device == "小票打印机";
        // The drawer payload holds a zero byte, so its length of 5 is given; built from the char
        // pointer alone it would stop at the zero.
        const QByteArray bytes = standIn == "part" ? longReceipt(100000) : receipt ? gbk("合计:  12.5\r\n")
                                                                                    : QByteArray("\x1bp\x00\x3c\xff", 5);
        const QString spool = writeFile(folder.filePath("output.txt"), bytes);
        // The receipt goes from the spool file through copyFileToPort, and the drawer goes through
        // writeToPort with the device name that the error must quote.
        const auto send = [&](QString *error) {
            return receipt ? ReceiptPort::copyFileToPort(spool, "LPT1", error)
                           : ReceiptPort::writeToPort(device, "LPT1", bytes, error);
        };

        QString error;
        bool sent = false;
        {
            // The guard is scoped to the call; fired() tells whether the call outlasted
            // Watchdog::BlockedMs and needed release.
            Watchdog guard(Watchdog::BlockedMs, release);
            sent = send(&error);
            QVERIFY2(!guard.fired(), "the call waited on the port");
        }
        QVERIFY(!sent);
        // The error must read as the device, "端口 LPT1", then the path in full-width brackets.
        QVERIFY2(error.contains(device + "端口 LPT1（" + path + "）"), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));

        // The device takes bytes again.
        if (standIn == "held") {
            pty.resume(0);
        } else if (standIn == "no reader" || standIn == "gone") {
            QVERIFY(fifo.openReader());
        } else {
            const QByteArray taken = fifo.readNow();
            if (standIn == "part") {
                // What was drained must be a true prefix of the receipt, and its size must appear
                // as "taken/total 字节"; longReceipt(100000) is 4348 lines, 100004 bytes, so a drain
                // of N bytes needs "N/100004 字节".
                QVERIFY(taken.size() > 0 && taken.size() < bytes.size());
                QCOMPARE(taken, bytes.left(taken.size()));
                QVERIFY2(error.contains(QString("%1/%2 字节").arg(taken.size()).arg(bytes.size())), qPrintable(error));
            }
        }
        // A background reader takes the FIFO's bytes gradually; the second send must succeed and
        // deliver every byte, which shows that the retry opens the port afresh.
        if (standIn != "held")
            fifo.readSlowly(bytes.size());
        QVERIFY2(send(&error), qPrintable(error));
        QCOMPARE(standIn == "held" ? pty.resume(bytes.size()) : fifo.slowlyRead(), bytes);
    }

    // A printer that takes a long receipt in small pieces as it prints gets
    // all of it.
    void slowPortGetsEveryByte()
    {
        TestProgramFolder folder;
        FifoPort fifo;
        QVERIFY(fifo.create());
        QVERIFY(fifo.openReader());
        folder.writeConfig("[PORTS]\nUSB001=" + fifo.path() + "\n");
        // The 6522 lines come to 150006 bytes, which the slow reader must get whole even though
        // the writes have to wait for room.
        const QByteArray bytes = longReceipt(150000);  // more than the pipe holds
        const QString spool = writeFile(folder.filePath("output.txt"), bytes);
        fifo.readSlowly(bytes.size());
        QString error;
        QVERIFY2(ReceiptPort::copyFileToPort(spool, "USB001", &error), qPrintable(error));
        QCOMPARE(fifo.slowlyRead(), bytes);
    }

    // The drawer pulse and the receipt sent at once to one device (both set
    // to the same port) arrive one after the other, never mixed, and both
    // arrive whole.
    void writesToOneDeviceAtOnceDoNotMix()
    {
        TestProgramFolder folder;
        FifoPort fifo;
        QVERIFY(fifo.create());
        QVERIFY(fifo.openReader());
        folder.writeConfig("[PORTS]\nLPT1=" + fifo.path() + "\n");
        const QByteArray first(100000, 'a');  // each more than the pipe holds
        const QByteArray second(100000, 'b');
        const QString spool = writeFile(folder.filePath("output.txt"), second);
        fifo.readSlowly(first.size() + second.size());
        // sendAtOnce gives one string per send, in the order given, and each must be empty on
        // success.
        const QStringList failed = ReceiptPort::sendAtOnce(
            {ReceiptPort::toPortSend("钱箱", "LPT1", first), ReceiptPort::fileToPortSend(spool, "LPT1")});
        QCOMPARE(failed, (QStringList{QString(), QString()}));
        const QByteArray got = fifo.slowlyRead();
        // The spool file gets CR LF added because it lacks a line end, while the drawer bytes pass
        // unchanged; the two accepted orders show that the jobs ran one after the other and never
        // interleaved.
        QVERIFY2(got == first + second + "\r\n" || got == second + "\r\n" + first,
                 qPrintable(QString("%1 bytes, the first 'b' at %2").arg(got.size()).arg(got.indexOf('b'))));
    }

    void missingSpoolFileIsReported()
    {
        TestProgramFolder folder;
        const QString standIn = writeFile(folder.filePath("printer.out"), QByteArray());
        folder.writeConfig("[PORTS]\nLPT1=" + standIn + "\n");
        QString error;
        // output.txt is never written, so the port works but the spool file cannot be read.
        QVERIFY(!ReceiptPort::copyFileToPort(folder.filePath("output.txt"), "LPT1", &error));
        QVERIFY2(error.contains("无法读取小票文件"), qPrintable(error));
    }

    void rawJobReachesTheDefaultOrTheConfiguredQueue_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("toOffice");
        QTest::newRow("default queue") << "" << false;
        QTest::newRow("queue from config.ini") << "[PORTS]\nRECEIPTPRINTER=office\n" << true;
    }
    void rawJobReachesTheDefaultOrTheConfiguredQueue()
    {
        if (!m_cups)
            QSKIP("the scheduler needs root");
        QFETCH(QString, config);
        QFETCH(bool, toOffice);
        TestProgramFolder folder;
        if (!config.isEmpty())
            folder.writeConfig(config);
        // The listeners live across rows, so they are cleared before each job.
        m_printer->clear();
        m_otherPrinter->clear();
        // The spool mixes LF, CR LF and no final line end; the expected bytes show that
        // printFileRaw fixes line ends as the port copy does.
        const QString spool = writeFile(folder.filePath("output.txt"), gbk("  好又多超市\n \r\n实收:    20.0"));
        const QByteArray expected = gbk("  好又多超市\r\n \r\n实收:    20.0\r\n");
        QString error;
        QVERIFY2(ReceiptPort::printFileRaw(spool, "output.txt", &error), qPrintable(error));
        RawPrinterListener *target = toOffice ? m_otherPrinter : m_printer;
        RawPrinterListener *other = toOffice ? m_printer : m_otherPrinter;
        // The scheduler delivers asynchronously, so the check polls for up to 15000 ms; a single
        // connection means the job was sent once.
        QTRY_COMPARE_WITH_TIMEOUT(target->received(), expected, 15000);
        QCOMPARE(target->connections(), 1);
        QCOMPARE(other->received(), QByteArray());
    }

    void unknownQueueIsReported()
    {
        if (!m_cups)
            QSKIP("the scheduler needs root");
        TestProgramFolder folder;
        folder.writeConfig("[PORTS]\nRECEIPTPRINTER=nosuchqueue\n");
        QString error;
        QVERIFY(!ReceiptPort::printRaw("x\r\n", "output.txt", &error));
        // The queue named in config must open the error text.
        QVERIFY2(error.startsWith("打印机 nosuchqueue 无法建立打印任务"), qPrintable(error));
    }

    // A scheduler that takes the connection and never answers: the raw job
    // to a named or to the default queue comes back within the time-out,
    // naming the printer and the scheduler.
    void silentSchedulerFailsInTime_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("printer");
        QTest::newRow("named queue") << "receipt" << "打印机 receipt";
        QTest::newRow("default queue") << "" << "默认打印机";
    }
    void silentSchedulerFailsInTime()
    {
        QFETCH(QString, queue);
        QFETCH(QString, printer);
        TestProgramFolder folder;
        SilentScheduler scheduler;
        QVERIFY(scheduler.start());
        // Points the CUPS library at the silent scheduler for this process; it is set back
        // afterwards to the local scheduler, or with null to the library default when none runs.
        cupsSetServer(scheduler.server().toUtf8().constData());
        QString error;
        bool printed = false;
        {
            // Releasing the scheduler lets a call that is stuck on it return, so the test can
            // report it.
            Watchdog guard(Watchdog::BlockedMs, [&](const std::atomic<bool> &) { scheduler.release(); });
            printed = queue.isEmpty() ? ReceiptPort::printRaw("x\r\n", "output.txt", &error)
                                      : ReceiptPort::printRawTo(queue, "x\r\n", "output.txt", &error);
            QVERIFY2(!guard.fired(), "the call waited on the scheduler");
        }
        cupsSetServer(m_cups ? m_cups->server().toUtf8().constData() : nullptr);
        QVERIFY(!printed);
        // The error begins with the printer label, "默认打印机" when no queue is named, then the
        // scheduler address and the time-out reason.
        QVERIFY2(error.startsWith(printer + "（打印服务 " + scheduler.server() + "）无响应：3 秒内没有应答"),
                 qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestReceiptPort)
#include "tst_receiptport.moc"
