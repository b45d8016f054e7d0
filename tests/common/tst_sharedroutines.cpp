/*
 * Tests for shared helpers: half-up rounding, discounted amounts in cents, the signed-digit check,
 * Base64 of text and of streams, the shop name kept in config.ini, and the program's date and time
 * formats. Text is turned into GBK bytes before Base64, so the expected encodings of Chinese text
 * are encodings of GBK bytes. The shop-name tests each open a fresh TestProgramFolder before they
 * write or read config.ini. The locale test saves the process locale and the environment first and
 * compares them afterwards.
 */
#include "common/datetext.h"
#include "common/sharedroutines.h"
#include "app/shopname.h"
#include "platform/config.h"
#include "testenv.h"

#include <QBuffer>
#include <QLocale>
#include <QtTest>

class TestSharedRoutines : public QObject
{
    Q_OBJECT
private slots:
    // Positive halves go up, and negatives are truncated toward zero, so -2.5 and -2.7 both give
    // -2.
    void roundHalfUp_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("28.5") << 28.5 << qint64(29);
        QTest::newRow("28.49") << 28.49 << qint64(28);
        QTest::newRow("0") << 0.0 << qint64(0);
        QTest::newRow("0.5") << 0.5 << qint64(1);
        QTest::newRow("-2.5 truncates toward zero") << -2.5 << qint64(-2);
        QTest::newRow("-2.7 truncates toward zero") << -2.7 << qint64(-2);
        // 25 * 1.14 is 28.499999999999996 in binary: the reason amounts due
        // are computed in cents instead.
        QTest::newRow("product of doubles below the half") << 25 * 1.14 << qint64(28);
        // The value is far beyond the 32-bit range, so the rounding needs qint64.
        QTest::newRow("large") << 123456789.5 << qint64(123456790);
    }
    void roundHalfUp()
    {
        QFETCH(double, x);
        QFETCH(qint64, expected);
        QCOMPARE(RoundHalfUp(x), expected);
    }

    // Each row rounds total × percent / 100 to cents once, half up. Trace: 1.14 at 25 % is 28.5
    // cents, which gives 29.
    void amountDue_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("25 % of 1.14 is 0.29") << 1.14 << 25.0 << qint64(29);
        QTest::newRow("no discount") << 12.34 << 100.0 << qint64(1234);
        // 9.99 × 88.5 % is 8.84115, or 884.115 cents, which rounds down to 884.
        QTest::newRow("88.5 % of 9.99") << 9.99 << 88.5 << qint64(884); // 8.84115
        QTest::newRow("95 % of 9.99") << 9.99 << 95.0 << qint64(949);   // 9.4905
        QTest::newRow("half a cent up") << 0.01 << 50.0 << qint64(1);
        QTest::newRow("zero") << 0.0 << 80.0 << qint64(0);
        // A total with parts of a cent (weighed goods) is rounded only once.
        QTest::newRow("50 % of 0.125 is 0.0625") << 0.125 << 50.0 << qint64(6);
        QTest::newRow("100 % of 1.145 is half a cent up") << 1.145 << 100.0 << qint64(115);
        // 0.3195 is 31.95 cents, which gives 32, and 1055.5555468 is 105555.55468 cents, which
        // gives 105556.
        QTest::newRow("90 % of 0.355 is 0.3195") << 0.355 << 90.0 << qint64(32);
        QTest::newRow("85.5 % of 1234.567891") << 1234.567891 << 85.5 << qint64(105556); // 1055.5555468

    }
    void amountDue()
    {
        QFETCH(double, total);
        QFETCH(double, percent);
        QFETCH(qint64, cents);
        QCOMPARE(AmountDueCents(total, percent), cents);
        // AmountDue must equal the cent result divided by 100, compared as a double.
        QCOMPARE(AmountDue(total, percent), cents / 100.0);
    }

    void amountDueBeatsRoundingTheProduct()
    {
        // The old way, RoundHalfUp(percent * total) / 100, loses the half cent.
        QCOMPARE(RoundHalfUp(25 * 1.14) / 100.0, 0.28);
        QCOMPARE(AmountDue(1.14, 25), 0.29);
    }

    // Only one optional leading sign followed by ASCII digits passes. Length and range are not
    // checked, so the empty string, a lone sign and 20 digits all pass, and callers must still
    // parse the number.
    void isSignedDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("456") << "456" << true;
        QTest::newRow("105") << "105" << true;
        QTest::newRow("-12") << "-12" << true;
        QTest::newRow("+7") << "+7" << true;
        QTest::newRow("12a") << "12a" << false;
        QTest::newRow("1+2") << "1+2" << false;
        QTest::newRow("1.5") << "1.5" << false;
        QTest::newRow("--1") << "--1" << false;
        QTest::newRow(" 12 (caller trims)") << " 12" << false;
        QTest::newRow("full-width digits") << QString("１２") << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("lone +") << "+" << true;
        QTest::newRow("lone -") << "-" << true;
        QTest::newRow("too long for 32 bits") << "99999999999999999999" << true;
    }
    void isSignedDigits()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsSignedDigits(text), expected);
    }

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("abc") << "abc" << "YWJj";
        QTest::newRow("ab") << "ab" << "YWI=";
        QTest::newRow("a") << "a" << "YQ==";
        QTest::newRow("empty") << "" << "";
        // 中 is encoded through its GBK bytes, not UTF-8.
        QTest::newRow("GBK bytes of 中") << QString("中") << "1tA="; // D6 D0
        // The expected text is built from GBK bytes; the space stays the single byte 20.
        QTest::newRow("shop name") << QString("好又多 超市") << QString::fromLatin1(QByteArray("\xBA\xC3\xD3\xD6\xB6\xE0 \xB3\xAC\xCA\xD0").toBase64());
    }
    void base64()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeBase64(text), encoded);
        QCOMPARE(DecodeBase64(encoded), text);
    }

    // Long texts cross the encoder's 45-byte and the decoder's 88-character
    // chunks and still make one line.
    void base64LongTexts_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("characters");
        QTest::newRow("45") << 45 << 60;
        QTest::newRow("46") << 46 << 64;
        QTest::newRow("67") << 67 << 92;
        QTest::newRow("200") << 200 << 268;
    }
    void base64LongTexts()
    {
        QFETCH(int, bytes);
        QFETCH(int, characters);
        QString text;
        // The text is only A–Z, so its Latin-1 bytes equal its GBK bytes, which lets the test
        // compare against Qt's own toBase64.
        for (int i = 0; i < bytes; ++i)
            text += QChar('A' + i % 26);
        const QString encoded = EncodeBase64(text);
        QCOMPARE(encoded.size(), characters);
        QVERIFY(!encoded.contains('\n') && !encoded.contains('\r'));
        QCOMPARE(encoded, QString::fromLatin1(text.toLatin1().toBase64()));
        QCOMPARE(DecodeBase64(encoded), text);
    }

    void base64GroupsAfterPadding()
    {
        // Each group is decoded on its own, padding or not.
        QCOMPARE(DecodeBase64("YQ==YWJj"), QString("aabc"));
    }

    // Spaces, line breaks, characters outside the Base64 set, '=' before the end of a group and a
    // group shorter than four characters must all throw.
    void base64Invalid_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::newRow("space") << "YW Jj";
        QTest::newRow("line break") << "YWJj\r\nYWJj";
        QTest::newRow("trailing line break") << "YWJj\n";
        QTest::newRow("below +") << "YW!j";
        QTest::newRow("above z") << "YW~j";
        QTest::newRow("- between + and z") << "YW-j";
        QTest::newRow("_ between + and z") << "YW_j";
        QTest::newRow(". between + and z") << "YW.j";
        QTest::newRow("padding first") << "=WJj";
        QTest::newRow("padding third only") << "YW=j";
        QTest::newRow("incomplete group") << "YWJjYW";
        QTest::newRow("not Latin-1") << QString("YW中j");
    }
    void base64Invalid()
    {
        QFETCH(QString, encoded);
        // Reaching QFAIL means no exception was thrown. The catch also checks that message() and
        // what() carry the same text.
        try {
            DecodeBase64(encoded);
            QFAIL("no error");
        } catch (const Base64Error &e) {
            QCOMPARE(e.message(), QString("Invalid Base64 Character"));
            QCOMPARE(QString(e.what()), QString("Invalid Base64 Character"));
        }
    }

    void streamsReadFromTheCurrentPosition()
    {
        QByteArray source("xxabc");
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        // The encoder must start at the current position, so "xx" is skipped and only "abc" is
        // encoded.
        in.seek(2);
        QByteArray encoded;
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        EncodeBase64Stream(in, out);
        QCOMPARE(encoded, QByteArray("YWJj"));

        // A new buffer over the encoded bytes starts reading at position 0.
        QBuffer back(&encoded);
        back.open(QIODevice::ReadOnly);
        QByteArray decoded;
        QBuffer sink(&decoded);
        sink.open(QIODevice::WriteOnly);
        DecodeBase64Stream(back, sink);
        QCOMPARE(decoded, QByteArray("abc"));
    }

    void shopNameFromConfig()
    {
        TestProgramFolder folder;
        // A missing file and a missing key both give an empty name, not an error.
        QCOMPARE(ReadShopName(), QString()); // no config.ini
        folder.writeConfig("[DATA]\nDATAONE=data.mdb\n");
        QCOMPARE(ReadShopName(), QString()); // no key
        folder.writeConfig("[DATAQUIV]\nDANWEIMINGCHENG=" + EncodeBase64("好又多超市") + "\n");
        QCOMPARE(ReadShopName(), QString("好又多超市"));
    }

    void shopNameWrittenAsBase64()
    {
        TestProgramFolder folder;
        QVERIFY(WriteShopName("街角 便利店"));
        QCOMPARE(Config::ini().readString("DATAQUIV", "DANWEIMINGCHENG"), EncodeBase64("街角 便利店"));
        QCOMPARE(ReadShopName(), QString("街角 便利店"));
    }

    void shopNameNotBase64Throws()
    {
        TestProgramFolder folder;
        folder.writeConfig("[DATAQUIV]\nDANWEIMINGCHENG=好又多\n");
        // A stored value that is not Base64 is not returned as raw text; ReadShopName throws
        // Base64Error instead.
        QVERIFY_EXCEPTION_THROWN(ReadShopName(), Base64Error);
    }

    // The formats hold whatever locale the machine or the program's default
    // has, and putting them in force changes neither.
    void localeFormatsAreTheProgramsOwn()
    {
        const QString systemLocale = QLocale::system().name();
        const QLocale previousDefault;
        // The environment and the default locale are saved before anything changes, so they can be
        // compared afterwards.
        const QByteArray lcAll = qgetenv("LC_ALL");
        const QByteArray lang = qgetenv("LANG");
        // en_US as the default makes any change to it by SetLocaleFormats visible in defaultAfter.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

        const LocaleFormats set = SetLocaleFormats();
        const LocaleFormats current = CurrentLocaleFormats();
        const QString defaultAfter = QLocale().name();
        // The default is restored before the checks, so a failing QCOMPARE does not leave en_US in
        // force.
        QLocale::setDefault(previousDefault);

        const QDateTime t(QDate(2024, 3, 9), QTime(8, 7, 6));
        for (const LocaleFormats &f : {set, current}) {
            QCOMPARE(f.shortDate, QString("yyyy-MM-dd"));
            QCOMPARE(f.longTime, QString("H:mm:ss"));
            // H has no padding while MM and dd do, so 8:07 stays "8" in the hour but March 9
            // becomes "03-09".
            QCOMPARE(t.toString(f.shortDate + " " + f.longTime), QString("2024-03-09 8:07:06"));
        }
        // Nothing outside the program changed.
        QCOMPARE(defaultAfter, QString("en_US"));
        QCOMPARE(QLocale::system().name(), systemLocale);
        QCOMPARE(qgetenv("LC_ALL"), lcAll);
        QCOMPARE(qgetenv("LANG"), lang);
    }
};

QTEST_GUILESS_MAIN(TestSharedRoutines)
#include "tst_sharedroutines.moc"
