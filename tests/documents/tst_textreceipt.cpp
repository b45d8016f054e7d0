/*
 * Tests the text receipt reprint in two layers. Formatting helpers (name field, item columns,
 * centring, feed count, copy port) are checked against data tables. Whole reprints of a posted
 * sale and a return are then compared byte for byte with GBK-encoded golden slips. Each reprint
 * test builds a ReceiptShop, changes settings or rows, calls TextReceipt::reprint and reads back
 * the spool file output.txt, the port files, or the raw listener behind a local print queue.
 * Printer-route tests depend on the scheduler started in initTestCase and skip when it is not up.
 */
#include "common/gbktext.h"
#include "common/sharedroutines.h"
#include "documents/textreceipt.h"
#include "platform/sqlexec.h"
#include "printerdevices.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

using TextReceipt::Item;

// A shop with a receipt printer on LPT1 (a file here), a sale and a return
// posted, the settings row filled as a shop would fill it.
class ReceiptShop
{
public:
    ReceiptShop()
    {
        // Every later step writes into this database, so a failed open stops the fixture here.
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The port files are created empty so a port route has an existing target, and a test can
        // tell "nothing printed" from "no file".
        lpt1 = touch("lpt1.out");
        usb1 = touch("usb1.out");
        // The shop name goes into the config in Base64; a non-Base64 value makes the reprint fail,
        // as badShopNameStopsAfterTheHeaderLinesWhichStillPrint shows.
        config(EncodeBase64(QStringLiteral("好又多超市")));
        // Goods 2 and 4 are 15 and 16 columns wide and goods 3 mixes letters with Chinese, so the
        // slips exercise truncation of the 14-column name field.
        Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可口可乐'), (2, 'ABCDEFGHIJKLMNO'), "
                  "(3, 'A康师傅红烧牛肉面B'), (4, 'ABCDEFGHIJKLMNOP'), (5, '捆绑装')");
        Sql::exec("insert into t_member (memberid, card, member, jf) values (1, '8001', '张三', 120.5)");
        // The cashier who posted both documents.
        Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '收银员甲', 'syj')");
        // Sale 1001: 12.5 at 95 %, 20 tendered; its lines booked at 95 %
        // (2.50, 3.00, 3.00 on the slip), each its share of the amount due.
        header(1001, "零售出库", 12.5, "8001");
        // The booked price is the slip price times 95 %: 2.375 prints as 2.50 and the amount as 2
        // × 2.50 = 5.00.
        line(1001, "零售出库", 1, 2, 2.375, 4.75);
        line(1001, "零售出库", 2, 1, 2.85, 2.85);
        // Booked 4.28 is 1.5 × 2.85 rounded, but the slip shows 1.5 × 3.00 = 4.50, so the printed
        // amount does not come from this column.
        line(1001, "零售出库", 3, 1.5, 2.85, 4.28);
        // Return 1002 of one goods, amounts negative as posted.
        header(1002, "零售退回", -12.5, "");
        // A quantity of -1 gives the "-1 12.50 -12.50" line of returnPrintsTheRefundOnly.
        line(1002, "零售退回", 4, -1, 12.5, -12.5);
        // BSEQID, ZHERANG and ZOUZHI are varied by saleSwitchesChangeTheTail. BINGKOU and USBKOU
        // select the routes; with both 0 nothing is printed.
        settings({{"BINGKOU", 1}, {"BINGKOUJIEKOU", "LPT1"}, {"USBKOU", 0}, {"USBKOUJIEKOU", "USB001"},
                  {"TAITOUONE", "欢迎光临"}, {"TAITOUTWO", "Welcome"}, {"ZHERANG", 1}, {"BSEQID", 1},
                  {"YEWEIONE", "谢谢惠顾"}, {"YEWEITWO", ""}, {"YEWEITHREE", "Tel 12345"}, {"YEWEIFOUR", ""},
                  {"ZOUZHI", ""}});
    }

    // The [PORTS] section maps the port names used in the settings to the fixture's files, and
    // more appends extra entries such as a second port.
    void config(const QString &shopNameBase64, const QString &more = QString()) const
    {
        db.folder().writeConfig("[DATAQUIV]\nDANWEIMINGCHENG=" + shopNameBase64 + "\n[PORTS]\nLPT1=" + lpt1
                                + "\nUSB001=" + usb1 + "\n" + more);
    }
    // Each key is used as a column name, and the update has no where clause, so it sets that
    // column in every row of t_jbsz.
    void settings(const QVariantMap &values) const
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            Sql::exec("update t_jbsz set " + it.key() + " = :v", {{"v", it.value()}});
    }
    // Every document gets the same fixed posting time, discount 95, discount amount 0.6, tendered
    // 20, change 8.1 and cashier 7; only number, kind, amount and card differ.
    static void header(int bseqid, const char *kind, double amount, const char *card)
    {
        Sql::exec("insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, zdzk, zkje, ssje, zlje, card, "
                  "userid) values (:b, :k, '2024-03-05 09:08:07', 1, :a, 95, 0.6, 20, 8.1, :c, 7)",
                  {{"b", bseqid}, {"k", QString::fromUtf8(kind)}, {"a", amount}, {"c", QString::fromUtf8(card)}});
    }
    // Lines carry userid 1 while headers carry 7, so the cashier on the slip must come from the
    // header.
    static void line(int bseqid, const char *kind, int goodsid, double total, double price, double amount)
    {
        Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, total, price, amount, userid) "
                  "values (:b, :k, '2024-03-05 09:08:07', :g, 1, :t, :p, :a, 1)",
                  {{"b", bseqid}, {"k", QString::fromUtf8(kind)}, {"g", goodsid}, {"t", total}, {"p", price},
                   {"a", amount}});
    }
    // Returns the full path, which is what config writes into [PORTS].
    QString touch(const QString &name) const
    {
        QFile f(db.filePath(name));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
    // A missing file reads as an empty array, which lets tests compare an untouched port with
    // QByteArray().
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QByteArray spool() const { return read(db.filePath("output.txt")); }

    TestDatabase db;
    QString lpt1;
    QString usb1;
};

// Every line, the last included, ends in CR LF after GBK encoding, matching what reached the spool
// and the ports.
static QByteArray receiptBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += Gbk::encode(line) + "\r\n";
    return out;
}

// The sale 1001 down to its total, as the counter printed it: the port
// route, or the printer route with its own shop width, date caption and heads.
static QStringList saleHead(bool printerRoute = false)
{
    // Eleven spaces centre the ten-column name on 32 columns and ten on 30, as centringAndFeed
    // checks for centred().
    return {"            欢迎光临",
            "            Welcome",
            " ",
            QString(printerRoute ? 10 : 11, ' ') + "好又多超市",
            " ",
            printerRoute ? "销售日期:24-03-05 09:08:07" : "日期:24-03-05 09:08:07",
            "-----------------------------",
            printerRoute ? "商品名称      数量 单价 金额" : "商品名称       数量 单价 金额",
            "-----------------------------",
            "可口可乐       2  2.50  5.00",
            "ABCDEFGHIJKLM  1  3.00  3.00",
            "A康师傅红烧牛 1.5  3.00  4.50",
            "-----------------------------",
            "合计:   12.50"};
}

// Runs the pure formatting checks first, then the reprint cases; the scheduler and listener are
// shared by all of them.
class TestTextReceipt : public QObject
{
    Q_OBJECT
private:
    // Owned here and deleted in cleanupTestCase.
    LocalCupsServer *m_cups = nullptr;
    RawPrinterListener *m_printer = nullptr;
    // False when the scheduler could not start; printer-route tests then skip.
    bool m_cupsUp = false;

private slots:
    void initTestCase()
    {
        // Port 0 lets the system choose a free port, which is then handed to the raw queue.
        m_printer = new RawPrinterListener;
        QVERIFY(m_printer->listen(QHostAddress::LocalHost, 0));
        m_cups = new LocalCupsServer;
        m_cupsUp = m_cups->start();
        // Outside root a failed start only disables the printer-route tests; as root it is a real
        // failure.
        if (!m_cupsUp && ::geteuid() == 0)
            QFAIL(qPrintable(m_cups->error()));
        if (m_cupsUp)
            QVERIFY2(m_cups->addRawQueue("receipt", m_printer->serverPort(), true), qPrintable(m_cups->error()));
    }
    void cleanupTestCase()
    {
        delete m_cups;
        delete m_printer;
    }

    // The field is always 14 GBK columns, a Chinese character counting two. Whole characters are
    // kept and the rest is padded with spaces. A 15-column name keeps only 13 columns plus a
    // blank, while a 16-column one keeps 14.
    void nameFieldKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("field");
        QTest::newRow("15 columns: 13 and a space") << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLM ";
        QTest::newRow("16 columns: the first 14") << "ABCDEFGHIJKLMNOP" << "ABCDEFGHIJKLMN";
        QTest::newRow("4 Chinese: 6 spaces") << "可口可乐" << "可口可乐      ";
        QTest::newRow("9 Chinese: the first 7") << "一二三四五六七八九" << "一二三四五六七";
        QTest::newRow("a letter and 8 Chinese") << "A一二三四五六七八" << "A一二三四五六 ";
        // A=1 and six characters = 13 columns; the next character would cover columns 14 and 15,
        // so it is dropped and one space pads to 14.
        QTest::newRow("even length, 14th column inside a character") << "A康师傅红烧牛肉面B" << "A康师傅红烧牛 ";
        // Two letters and six characters make 14 columns, yet the expected field keeps only five
        // characters and two spaces, following the row's odd-length rule.
        QTest::newRow("odd length, 13th column inside a character") << "AB中文字符串测C" << "AB中文字符串  ";
        QTest::newRow("short odd name") << "abc" << "abc           ";
        QTest::newRow("empty") << "" << "              ";
    }
    void nameFieldKeepsWholeCharacters()
    {
        QFETCH(QString, goods);
        QFETCH(QString, field);
        QCOMPARE(TextReceipt::nameField(goods), field);
        // The width check holds for every row, empty names included.
        QCOMPARE(Gbk::width(TextReceipt::nameField(goods)), 14);
    }

    // Each line is the 14-column name field followed by quantity, price and amount. The price
    // keeps its own decimal places, at least two. The amount always has two places.
    void itemColumns_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("whole quantity") << 2.0 << 5.0 << 10.0 << " 2  5.00 10.00";
        QTest::newRow("quantity 1.5 takes three columns") << 1.5 << 2.0 << 3.0 << "1.5  2.00  3.00";
        QTest::newRow("amount 12.36 keeps its cents") << 1.0 << 12.36 << 12.36 << " 1 12.36 12.36";
        // 0.125 keeps three places as a price, while the amount rounds half up to 0.13.
        QTest::newRow("a price keeps its places, the amount rounds half up") << 1.0 << 0.125 << 0.125
                                                                           << " 1 0.125  0.13";
        QTest::newRow("a discount price of six places") << 3.0 << 0.333333 << 1.0 << " 3 0.333333  1.00";
        // When a number outgrows its column, a single blank still separates it from the one
        // before.
        QTest::newRow("wide numbers keep a blank before them") << 100.0 << 1234.5 << 123450.0
                                                               << "100 1234.50 123450.00";
        QTest::newRow("an amount of four digits") << 100.0 << 59.9 << 5990.0 << "100 59.90 5990.00";
        QTest::newRow("returned line") << -1.0 << 12.5 << -12.5 << "-1 12.50 -12.50";
    }
    void itemColumns()
    {
        QFETCH(double, total);
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(QString, numbers);
        // "abcd" fills four columns, so ten spaces pad the name field to 14 before the figures.
        QCOMPARE(TextReceipt::itemLine(Item{"abcd", total, price, amount}), "abcd          " + numbers);
    }

    // A full name field is followed by a blank before its quantity; a line
    // wider than the paper puts its figures on the next line, ending where
    // the amounts of the other lines end.
    void itemLinesFitThePaper_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("lines");
        // The name fills all 14 columns, and the two-digit quantity still follows a blank.
        QTest::newRow("full name, two-digit quantity") << "ABCDEFGHIJKLMNOP" << 10.0 << 2.0 << 20.0
                                                       << QStringList{"ABCDEFGHIJKLMN 10  2.00 20.00"};
        // 4 + 10 + "-1.5" + "  3.40" + " -5.10" = 30 columns, inside the 32-column limit.
        QTest::newRow("30 columns stay on one line") << "可乐" << -1.5 << 3.4 << -5.1
                                                     << QStringList{"可乐          -1.5  3.40 -5.10"};
        // The one-line form would be 39 columns. The figures move to a second line whose 7 spaces
        // make it 28 wide, the same column where the sale's amounts end.
        QTest::newRow("wider than the paper") << "可乐" << 100.0 << 1234.5 << 123450.0
                                              << QStringList{"可乐", "       100 1234.50 123450.00"};
    }
    void itemLinesFitThePaper()
    {
        QFETCH(QString, goods);
        QFETCH(double, total);
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(QStringList, lines);
        const QStringList got = TextReceipt::itemLines(Item{goods, total, price, amount});
        QCOMPARE(got, lines);
        // No line may exceed 32 columns, wrapped figure lines included.
        for (const QString &line : got)
            QVERIFY(Gbk::width(line) <= 32);
    }

    void centringAndFeed()
    {
        // (32 - 10) / 2 = 11 leading spaces; no trailing padding is added.
        QCOMPARE(TextReceipt::centred("1234567890", 32), QString(11, ' ') + "1234567890");
        QCOMPARE(TextReceipt::centred("好又多超市", 30), QString(10, ' ') + "好又多超市");
        // Text wider than the paper comes back unchanged, with no truncation.
        QCOMPARE(TextReceipt::centred(QString(40, 'x'), 32), QString(40, 'x'));
        // Empty text on 32 columns yields half the width in spaces.
        QCOMPARE(TextReceipt::centred("", 32), QString(16, ' '));
        TextReceipt::Settings s;
        // Blank or unreadable feed values give the default 2 lines, negatives give 0, and
        // surrounding spaces are ignored.
        const QList<QPair<QString, int>> feeds{{"", 2}, {"5", 5}, {"0", 0}, {"-1", 0}, {" 3 ", 3}, {"x", 2}};
        for (const auto &f : feeds) {
            s.feed = f.first;
            QCOMPARE(s.feedLines(), f.second);
        }
    }

    // With the port route on its port name is used, but once the USB switch is on the USB port
    // name wins; with neither on the port is empty.
    void copyPortFollowsTheSwitches_data()
    {
        QTest::addColumn<bool>("port");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("copyPort");
        QTest::newRow("parallel") << true << false << "LPT2";
        QTest::newRow("both: the USB port") << true << true << "USB003";
        QTest::newRow("USB only") << false << true << "USB003";
        QTest::newRow("neither") << false << false << "";
    }
    void copyPortFollowsTheSwitches()
    {
        QFETCH(bool, port);
        QFETCH(bool, usb);
        QFETCH(QString, copyPort);
        TextReceipt::Settings s;
        s.portRoute = port;
        s.portName = "LPT2";
        s.printerRoute = usb;
        s.usbPortName = "USB003";
        QCOMPARE(s.copyPort(), copyPort);
    }

    void saleReprintsAsPosted()
    {
        ReceiptShop shop;
        QString error;
        // reprint takes the number as text and reports failure through the return value and the
        // error string.
        QVERIFY2(TextReceipt::reprint("1001", &error), qPrintable(error));
        const QByteArray golden = receiptBytes(saleHead() + QStringList{
                                                   "打折:      95:折让:   0.60",
                                                   "实收:   20.00:找零:   8.10",
                                                   "会员:    张三:积分:  120.5",
                                                   "收银员甲   单号:1001",
                                                   "        谢谢惠顾",
                                                   "       Tel 12345",
                                                   " ",
                                                   " "});
        // The spool file and the port get identical bytes, and the unused USB port file stays
        // empty.
        QCOMPARE(shop.spool(), golden);
        QCOMPARE(ShopRead(shop.lpt1), golden);
        QCOMPARE(ShopRead(shop.usb1), QByteArray());
    }

    void saleSwitchesChangeTheTail_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QStringList>("tail");
        // BSEQID 0 leaves the number after "单号:" blank, and ZHERANG 0 drops the ":折让:" half of the
        // discount line.
        QTest::newRow("number and discount amount off")
            << QVariantMap{{"BSEQID", 0}, {"ZHERANG", 0}} << "8001" << "收银员甲"
            << QStringList{"打折:      95", "实收:   20.00:找零:   8.10", "会员:    张三:积分:  120.5",
                           "收银员甲   单号:   ", "        谢谢惠顾", "       Tel 12345", " ", " "};
        // A card with no member row drops the member line instead of printing empty fields.
        QTest::newRow("unknown card: no member line")
            << QVariantMap{} << "9999" << "收银员甲"
            << QStringList{"打折:      95:折让:   0.60", "实收:   20.00:找零:   8.10", "收银员甲   单号:1001",
                           "        谢谢惠顾", "       Tel 12345", " ", " "};
        // ZOUZHI "0" leaves no blank feed lines, and a long cashier name is followed by one blank
        // rather than padding.
        QTest::newRow("no card, ZOUZHI 0, long operator name")
            << QVariantMap{{"ZOUZHI", "0"}} << "" << "Administrator"
            << QStringList{"打折:      95:折让:   0.60", "实收:   20.00:找零:   8.10", "Administrator 单号:1001",
                           "        谢谢惠顾", "       Tel 12345"};
        // ZOUZHI "3" gives three " " lines, and empty footers leave no lines at all.
        QTest::newRow("ZOUZHI 3, no footers")
            << QVariantMap{{"ZOUZHI", "3"}, {"YEWEIONE", ""}, {"YEWEITHREE", ""}} << "" << "li"
            << QStringList{"打折:      95:折让:   0.60", "实收:   20.00:找零:   8.10", "li         单号:1001", " ", " ",
                           " "};
    }
    void saleSwitchesChangeTheTail()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, card);
        QFETCH(QString, operatorName);
        QFETCH(QStringList, tail);
        ReceiptShop shop;
        shop.settings(settings);
        // The card is changed on the header after the fixture posted it, so the member lookup goes
        // by the header's card.
        Sql::exec("update t_bill_header set card = :c where bseqid = 1001", {{"c", card}});
        Sql::exec("update t_user_info set name = :n where userid = 7", {{"n", operatorName}});
        QString error;
        QVERIFY2(TextReceipt::reprint("1001", &error), qPrintable(error));
        QCOMPARE(shop.spool(), receiptBytes(saleHead() + tail));
    }

    // A document that kept what its receipt printed is reprinted with it:
    // the cashier who sold, not the one who reprints or today's name of that
    // employee, and the member's points after the sale, not today's.
    void keptCashierMemberAndPointsArePrinted()
    {
        ReceiptShop shop;
        // The kept names and points on the header take precedence over t_user_info and the
        // member's current points.
        Sql::exec("update t_bill_header set czyname='李收银', hyname='张三', hyjf=58 where bseqid=1001");
        Sql::exec("update t_user_info set name='李四' where userid=7");
        QString error;
        QVERIFY2(TextReceipt::reprint("1001", &error), qPrintable(error));
        // Only the two lines that matter are checked, so the rest of the slip may differ.
        const QStringList lines = Gbk::decode(shop.spool()).split("\r\n");
        QVERIFY2(lines.contains("会员:    张三:积分:     58"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("李收银     单号:1001"), qPrintable(lines.join('\n')));
    }

    // The euro sign goes to the printer as "?", like every character outside
    // GBK: GBK's byte 0x80 for it is refused by GB18030 printers.
    void euroSignIsPrintedAsAQuestionMark()
    {
        ReceiptShop shop;
        // Both the euro sign and the four-byte character after "送" lie outside GBK.
        shop.settings({{"TAITOUONE", "€5 优惠"}, {"YEWEIONE", "满€100送\xF0\x9F\x98\x80"}});
        QString error;
        QVERIFY2(TextReceipt::reprint("1001", &error), qPrintable(error));
        const QByteArray printed = ShopRead(shop.lpt1);
        // No 0x80 byte may reach the port anywhere in the slip.
        QVERIFY(!printed.contains('\x80'));
        QVERIFY(printed.startsWith(Gbk::encode("            ?5 优惠\r\n")));
        QVERIFY(printed.contains(Gbk::encode("       满?100送?\r\n")));
    }

    void returnPrintsTheRefundOnly()
    {
        ReceiptShop shop;
        // With both header lines empty, the slip starts at the shop name.
        shop.settings({{"TAITOUONE", ""}, {"TAITOUTWO", ""}, {"BSEQID", 0}});
        QString error;
        QVERIFY2(TextReceipt::reprint("1002", &error), qPrintable(error));
        // The refund prints as a positive 12.50 under "退款", while the line keeps its negative
        // quantity and amount. The cashier and the blank number are split over two lines here.
        QCOMPARE(shop.spool(), receiptBytes({"           好又多超市",
                                             " ",
                                             "日期:24-03-05 09:08:07",
                                             "-----------------------------",
                                             "商品名称       数量 单价 金额",
                                             "-----------------------------",
                                             "ABCDEFGHIJKLMN -1 12.50 -12.50",
                                             "-----------------------------",
                                             "退款:   12.50",
                                             "收银员甲  ",
                                             " 单号:   ",
                                             "        谢谢惠顾",
                                             "       Tel 12345",
                                             " ",
                                             " "}));
    }

    void printerRouteSendsOneRawJob()
    {
        if (!m_cupsUp)
            QSKIP("the scheduler needs root");
        ReceiptShop shop;
        // Port route off and USB switch on sends the slip to the print queue only.
        shop.settings({{"BINGKOU", 0}, {"USBKOU", 1}});
        // Clears anything an earlier test left in the listener so only this job is compared.
        m_printer->clear();
        QString error;
        QVERIFY2(TextReceipt::reprint("1001", &error), qPrintable(error));
        const QByteArray golden = receiptBytes(saleHead(true) + QStringList{
                                                   "打折:      95:折让:   0.60",
                                                   "实收:   20.00:找零:   8.10",
                                                   "会员:    张三:积分:  120.5",
                                                   "收银员甲   单号:1001",
                                                   "        谢谢惠顾",
                                                   "       Tel 12345",
                                                   " ",
                                                   " "});
        // Delivery through the scheduler is asynchronous, so the bytes are awaited for up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->received(), golden, 15000);
        // The whole slip arrives as a single job over one connection.
        QCOMPARE(m_printer->connections(), 1);
        QCOMPARE(shop.spool(), golden);
        QCOMPARE(ShopRead(shop.lpt1), QByteArray());
        QCOMPARE(ShopRead(shop.usb1), QByteArray());
    }

    void bothRoutesPrintTwiceThePortOneThroughTheUsbPort()
    {
        if (!m_cupsUp)
            QSKIP("the scheduler needs root");
        ReceiptShop shop;
        // Both switches stay on, so the port copy goes to USB001 (usb1) per copyPort and the
        // printer route prints as well.
        shop.settings({{"USBKOU", 1}, {"TAITOUONE", ""}, {"TAITOUTWO", ""}});
        m_printer->clear();
        QString error;
        QVERIFY2(TextReceipt::reprint("1002", &error), qPrintable(error));
        const QByteArray viaPort = ShopRead(shop.usb1);
        QVERIFY(viaPort.startsWith(Gbk::encode("           好又多超市\r\n")));
        // The two copies differ: 11 spaces before the shop name on the port copy and 10 on the
        // printer copy.
        QTRY_VERIFY_WITH_TIMEOUT(m_printer->received().startsWith(Gbk::encode("          好又多超市\r\n")), 15000);
        // Each route carries the counter's own receipt of that route.
        TextReceipt::Settings s;
        // The expected slips are rebuilt from the stored settings with the same facts the reprint
        // saw for document 1002.
        QVERIFY(TextReceipt::readSettings(Sql::connection(), &s));
        TextReceipt::CounterFacts f;
        f.bseqid = 1002;
        f.isReturn = true;
        f.operatorName = "收银员甲";
        f.shopName = "好又多超市";
        QCOMPARE(viaPort, receiptBytes(TextReceipt::counterReceipt(Sql::connection(), s, TextReceipt::Route::Port, f)));
        QCOMPARE(m_printer->received(),
                 receiptBytes(TextReceipt::counterReceipt(Sql::connection(), s, TextReceipt::Route::Printer, f)));
        // LPT1 gets nothing even though its switch is on, because the copy port is the USB port.
        QCOMPARE(ShopRead(shop.lpt1), QByteArray());
        // output.txt holds the printer route's copy, written last.
        QCOMPARE(shop.spool(), m_printer->received());
    }

    void nothingToPrintIsNoError_data()
    {
        QTest::addColumn<QString>("bseqid");
        QTest::addColumn<QString>("setup");
        // The bundle document also gets a line below, so it is skipped for its kind, not for
        // lacking lines.
        QTest::newRow("bundle document") << "1003" << "insert into t_bill_header (bseqid, ywlx, fsrq, amount) "
                                                      "values (1003, '捆绑', '2024-03-05 09:08:07', 1)";
        QTest::newRow("no lines") << "1004" << "insert into t_bill_header (bseqid, ywlx, fsrq, amount) "
                                               "values (1004, '零售出库', '2024-03-05 09:08:07', 1)";
        QTest::newRow("no settings row") << "1001" << "delete from t_jbsz";
        QTest::newRow("no route on") << "1001" << "update t_jbsz set BINGKOU = 0, USBKOU = 0";
        QTest::newRow("no such document") << "4711" << "";
        // A number that does not parse is treated like a missing document, not as an error.
        QTest::newRow("not a number") << "abc" << "";
    }
    void nothingToPrintIsNoError()
    {
        QFETCH(QString, bseqid);
        QFETCH(QString, setup);
        ReceiptShop shop;
        if (!setup.isEmpty())
            Sql::exec(setup);
        // Added in every row; it only matters to the bundle document 1003.
        ReceiptShop::line(1003, "捆绑", 5, 1, 1, 1);
        QString error;
        // Each case returns success with an empty error and writes neither the spool nor the port.
        QVERIFY(TextReceipt::reprint(bseqid, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFileInfo::exists(shop.db.filePath("output.txt")));
        QCOMPARE(ShopRead(shop.lpt1), QByteArray());
    }

    void withoutConfigTheShopNameIsBlank()
    {
        if (!m_cupsUp)
            QSKIP("the scheduler needs root");
        ReceiptShop shop;
        // Without the config file the reprint still succeeds, and the name line is centred empty
        // text.
        QFile::remove(shop.db.filePath("config.ini"));
        shop.settings({{"BINGKOU", 0}, {"USBKOU", 1}});
        m_printer->clear();
        QString error;
        QVERIFY2(TextReceipt::reprint("1001", &error), qPrintable(error));
        // The job is complete once the two feed lines have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(m_printer->received().endsWith(" \r\n \r\n"), 15000);
        const QList<QByteArray> lines = m_printer->received().split('\n');
        // Splitting on '\n' leaves each CR; index 3 is the shop name line, 15 spaces, half of the
        // 30-column printer width.
        QCOMPARE(lines.at(3), QByteArray(15, ' ') + "\r");
        QCOMPARE(lines.at(4), QByteArray(" \r"));
    }

    void failuresReachTheOperator_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("spoolIsAFolder");
        QTest::addColumn<QString>("message");
        // LPT2 maps to a path that does not exist; the test also checks the reprint does not
        // create it.
        QTest::newRow("port device missing") << "LPT2" << false << "设备不存在";
        QTest::newRow("no port chosen") << "" << false << "没有设置小票打印机端口";
        // A folder named output.txt makes the spool file impossible to write.
        QTest::newRow("spool cannot be written") << "LPT1" << true << "无法写入小票文件";
    }
    void failuresReachTheOperator()
    {
        QFETCH(QString, port);
        QFETCH(bool, spoolIsAFolder);
        QFETCH(QString, message);
        ReceiptShop shop;
        shop.config(EncodeBase64("好又多超市"), "LPT2=" + shop.db.filePath("no-such-device") + "\n");
        shop.settings({{"BINGKOUJIEKOU", port}});
        if (spoolIsAFolder)
            QDir(shop.db.folder().path()).mkdir("output.txt");
        QString error;
        QVERIFY(!TextReceipt::reprint("1001", &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!QFileInfo::exists(shop.db.filePath("no-such-device")));
        // In every failure case nothing reaches the LPT1 file.
        QCOMPARE(ShopRead(shop.lpt1), QByteArray());
    }

    void badShopNameStopsAfterTheHeaderLinesWhichStillPrint()
    {
        ReceiptShop shop;
        // Raw text in place of Base64 makes name decoding fail with the decoder's message.
        shop.config("好又多");
        QString error;
        QVERIFY(!TextReceipt::reprint("1001", &error));
        QVERIFY2(error.contains("Invalid Base64 Character"), qPrintable(error));
        // The two header lines and the blank after them were already written to the port before
        // the failure.
        QCOMPARE(ShopRead(shop.lpt1), receiptBytes({"            欢迎光临", "            Welcome", " "}));
    }

private:
    // Delegates to ReceiptShop::read so tests can read port files by path.
    static QByteArray ShopRead(const QString &path) { return ReceiptShop::read(path); }
};

// No GUI is needed; the listener and the scheduler run over local sockets with a core event loop.
QTEST_GUILESS_MAIN(TestTextReceipt)
#include "tst_textreceipt.moc"
