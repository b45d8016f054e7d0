#include "common/gbktext.h"
#include "common/passwords.h"
#include "common/sharedroutines.h"
#include "platform/config.h"
#include "platform/sqlexec.h"
#include "pos/shopsettings.h"
#include "testdatabase.h"

#include <QFile>
#include <QtTest>

// The settings row and the counter's config.ini keys, without a window.
class TestShopSettings : public QObject
{
    Q_OBJECT

private slots:
    // A new database ships one row with every switch off and the points
    // ratios at 1; an empty table reads as all empty, zero and off.
    void readsTheRowOrNothing()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        ShopSettings s = ShopSettings::read(tdb.db());
        QVERIFY(s.hasRow);
        QVERIFY(!s.drawerOnPrinter && !s.drawerOnPort && !s.displayEnabled && !s.wholeSlipPoints && !s.scannerMode);
        QCOMPARE(s.yuanPerPoint, 1.0);
        QCOMPARE(s.perGoodsMultiplier, 1.0);
        QVERIFY(!s.drawerPasswordSet());

        Sql::exec("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=2.5, GUXIANJIEKOU='COM3', JZBSEQID=17, "
                  "TAITOUONE=null, QIANXIANGYUE=12.75");
        s = ShopSettings::read(tdb.db());
        QVERIFY(s.wholeSlipPoints);
        QCOMPARE(s.yuanPerPoint, 2.5);
        QCOMPARE(s.displayPort, QString("COM3"));
        QCOMPARE(s.lastHandedOver, 17);
        QCOMPARE(s.header1, QString());
        QCOMPARE(s.drawerBalance, 12.75);

        Sql::exec("delete from t_jbsz");
        s = ShopSettings::read(tdb.db());
        QVERIFY(!s.hasRow);
        QVERIFY(!s.wholeSlipPoints);
        QCOMPARE(s.yuanPerPoint, 0.0);
        QCOMPARE(s.displayPort, QString());
    }

    // Each tab's columns are written and read back; the other columns of the
    // row stay as they were.
    void savesOnlyTheNamedColumns_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("收银设置") << "cashier";
        QTest::newRow("POS小票内容设置") << "receipt";
        QTest::newRow("单位信息") << "company";
    }
    void savesOnlyTheNamedColumns()
    {
        QFETCH(QString, tab);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("update t_jbsz set TAITOUONE='旧抬头', DAYINJI='旧打印机', DANWEIMINGCHEN='旧店', QIANXIANGYUE=99, "
                  "JZBSEQID=5, ZHEKOU=90");

        ShopSettings s;
        s.printerName = "前台小票机";
        s.parallelReceipt = true;
        s.parallelPort = "LPT2";
        s.usbPort = "USB003";
        s.drawerOnPort = true;
        s.drawerPort = "USB001";
        s.displayEnabled = true;
        s.displayPort = "COM2";
        s.displayRate = "9600";
        s.maleVoice = true;
        s.voiceDecimals = "2";
        s.wholeSlipPoints = true;
        s.yuanPerPoint = 10;
        s.wholeSlipMultiplier = 2;
        s.perGoodsMultiplier = 3;
        s.scannerMode = true;
        s.header1 = "欢迎光临";
        s.footer4 = "谢谢惠顾";
        s.feed = "5";
        s.printNumber = true;
        s.showSaving = true;
        s.companyName = "红星超市";
        s.fax = "0571-1234";
        s.accountName = "红星";

        QStringList columns = tab == "cashier" ? ShopSettings::cashierColumns()
                              : tab == "receipt" ? ShopSettings::receiptColumns()
                                                 : ShopSettings::companyColumns();
        s.saveColumns(tdb.db(), columns);
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz").toInt(), 1);
        const ShopSettings back = ShopSettings::read(tdb.db());

        QCOMPARE(back.printerName, QString(tab == "cashier" ? "前台小票机" : "旧打印机"));
        QCOMPARE(back.displayPort, QString(tab == "cashier" ? "COM2" : ""));
        QCOMPARE(back.yuanPerPoint, tab == "cashier" ? 10.0 : 1.0);
        QCOMPARE(back.scannerMode, tab == "cashier");
        QCOMPARE(back.voiceDecimals, QString(tab == "cashier" ? "2" : ""));
        QCOMPARE(back.header1, QString(tab == "receipt" ? "欢迎光临" : "旧抬头"));
        QCOMPARE(back.footer4, QString(tab == "receipt" ? "谢谢惠顾" : ""));
        QCOMPARE(back.showSaving, tab == "receipt");
        QCOMPARE(back.companyName, QString(tab == "company" ? "红星超市" : "旧店"));
        QCOMPARE(back.accountName, QString(tab == "company" ? "红星" : ""));
        // Nobody but the hand-over and the discount settings writes these.
        QCOMPARE(back.drawerBalance, 99.0);
        QCOMPARE(back.lastHandedOver, 5);
        QCOMPARE(back.discountPercent, 90);
    }

    // An empty table gets one row holding only the saved columns; saving no
    // column at all still appends the row, every flag off.
    void appendsToAnEmptyTable()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("delete from t_jbsz");
        ShopSettings s;
        s.header1 = "抬头";
        s.saveColumns(tdb.db(), ShopSettings::receiptColumns());
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz").toInt(), 1);
        QCOMPARE(ShopSettings::read(tdb.db()).header1, QString("抬头"));
        QVERIFY(Sql::scalar("select DAYINJI from t_jbsz").isNull());

        Sql::exec("delete from t_jbsz");
        s.saveColumns(tdb.db(), {});
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz").toInt(), 1);
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz where ZHENGDAN=true or DANPIN=true or TIAOMAQIANG=true or "
                             "QIANXIANGJIEKOUONE=true or QIANXIANGJIEKOUTWO=true or QIYONGGUXIAN=true")
                     .toInt(),
                 0);

        QVERIFY_EXCEPTION_THROWN(s.saveColumns(tdb.db(), {"NOSUCHCOLUMN"}), SqlError);
    }

    // The drawer password is kept as a salted hash; the typed text is trimmed;
    // an empty entry opens only when no password is set.
    void drawerPassword_data()
    {
        QTest::addColumn<QString>("password");  // what the shop set
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("right") << "8866" << "8866" << true;
        QTest::newRow("blanks around") << " 8866 " << "  8866\t" << true;
        QTest::newRow("wrong") << "8866" << "8867" << false;
        QTest::newRow("empty entry, password set") << "8866" << "" << false;
        QTest::newRow("empty entry, none set") << "" << "" << true;
        QTest::newRow("blank entry, none set") << "" << "   " << true;
        QTest::newRow("an entry, none set") << "" << "8866" << false;
        QTest::newRow("case matters") << "Abc" << "abc" << false;
    }
    void drawerPassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        ShopSettings s = ShopSettings::read(tdb.db());
        s.setDrawerPassword(password);
        s.saveColumns(tdb.db(), ShopSettings::passwordColumns());

        const QString stored = Sql::scalar("select QIANXIANGMIMA from t_jbsz").toString();
        if (!password.trimmed().isEmpty()) {
            QVERIFY(!stored.contains(password.trimmed()));
            QVERIFY(stored.startsWith("$argon2"));
        } else {
            QVERIFY(stored.isEmpty());
        }
        QCOMPARE(ShopSettings::read(tdb.db()).passwordMatches(typed), matches);
    }

    // A NULL password (a row appended from another tab) counts as none set;
    // without a row nothing opens.
    void drawerPasswordWithoutValueOrRow()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("update t_jbsz set QIANXIANGMIMA=null");
        QVERIFY(ShopSettings::read(tdb.db()).passwordMatches(""));
        Sql::exec("delete from t_jbsz");
        QVERIFY(!ShopSettings::read(tdb.db()).passwordMatches(""));
    }

    // Without config.ini nothing is read: built-in defaults, no speech, no
    // template slips. A file without the counter's keys gives every check box
    // on, the female voice, one decimal, white background and black text.
    void counterOptionsDefaults()
    {
        TestProgramFolder folder;
        CounterOptions o = CounterOptions::read();
        QVERIFY(!o.fileExists);
        QVERIFY(!o.speechOn());

        folder.writeConfig("[DATA]\nDATAONE=data.mdb\n");
        o = CounterOptions::read();
        QVERIFY(o.fileExists);
        QVERIFY(o.speechOn());
        QVERIFY(o.printReceipt && o.openDrawer && o.posSlip && o.templateSlip && o.tradeUp && o.printTemplates);
        QVERIFY(o.returnPrintReceipt && o.returnSpeak && o.returnOpenDrawer && o.returnPosSlip);
        QVERIFY(o.femaleSpeech());
        QCOMPARE(o.voiceDecimals, QString("1"));
        QCOMPARE(o.background, QColor(255, 255, 255));
        QCOMPARE(o.text, QColor(0, 0, 0));
        QVERIFY(o.startupAlarms);
        QCOMPARE(o.title, QString());
        QCOMPARE(o.searchMode, QString());
    }

    void counterOptionsRead_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("female");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("male only") << "[SALE]\nYUNYINNAN=1\nYUNYINNV=0\n" << false << "1" << QColor(Qt::white)
                                   << QColor(Qt::black);
        QTest::newRow("both off: male") << "[SALE]\nYUNYINNAN=0\nYUNYINNV=0\nYUNYINWEISHU=2\n" << false << "2"
                                        << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("both on: female") << "[SALE]\nYUNYINNAN=1\nYUNYINNV=1\nYUNYINWEISHU=\n" << true << "1"
                                         << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("colours") << "[YANSE]\nHONGSE=0\nLVSE=128\nLANGSE=\n[ZTYANSE]\nHONGSE=255\nLVSE=\nLANGSE=7\n"
                                 << true << "1" << QColor(0, 128, 255) << QColor(255, 0, 7);
    }
    void counterOptionsRead()
    {
        QFETCH(QString, config);
        QFETCH(bool, female);
        QFETCH(QString, decimals);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        TestProgramFolder folder;
        folder.writeConfig(config);
        const CounterOptions o = CounterOptions::read();
        QCOMPARE(o.femaleSpeech(), female);
        QCOMPARE(o.voiceDecimals, decimals);
        QCOMPARE(o.background, background);
        QCOMPARE(o.text, text);
    }

    // The counter's check boxes read back as written; speech off is read.
    void counterOptionsWrittenKeys()
    {
        TestProgramFolder folder;
        QVERIFY(Config::rememberBool("SALE", "YUNYIN", false));
        QVERIFY(Config::rememberBool("SALE", "PINTSDY1", false));
        QVERIFY(Config::remember("SALE", "JIAGECELUE", "会员价"));
        QVERIFY(CounterOptions::rememberBackground(QColor(10, 20, 30)));
        QVERIFY(CounterOptions::rememberText(QColor(200, 100, 0)));
        const CounterOptions o = CounterOptions::read();
        QVERIFY(!o.speechOn());
        QVERIFY(!o.posSlip);
        QCOMPARE(o.priceStrategy, QString("会员价"));
        QCOMPARE(o.background, QColor(10, 20, 30));
        QCOMPARE(o.text, QColor(200, 100, 0));
        QCOMPARE(Config::ini().readString("ZTYANSE", "LVSE"), QString("100"));
    }

    // The shop name goes into both keys: plain for the main window, Base64 of
    // the GBK text for the counter and the receipts.
    void shopName()
    {
        TestProgramFolder folder;
        QVERIFY(SetShopName("街角 便利店"));
        QCOMPARE(Config::ini().readString("DATAQUIV", "POSBIAOTI"), QString("街角 便利店"));
        QCOMPARE(Config::ini().readString("DATAQUIV", "DANWEIMINGCHENG"),
                 QString::fromLatin1(Gbk::encode("街角 便利店").toBase64()));
        const CounterOptions o = CounterOptions::read();
        QCOMPARE(o.title, QString("街角 便利店"));
        QCOMPARE(o.shopName, QString("街角 便利店"));

        // A key that is not Base64 reads as no name rather than failing the counter.
        Config::ini().writeString("DATAQUIV", "DANWEIMINGCHENG", "不是编码");
        QCOMPARE(CounterOptions::read().shopName, QString());
    }
};

QTEST_MAIN(TestShopSettings)
#include "tst_shopsettings.moc"
