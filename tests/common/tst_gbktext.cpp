/*
 * Checks the GBK text helpers that receipt printers and customer displays depend on: encoding and
 * decoding, the replacement of characters GBK or the devices cannot take, and cutting and padding
 * by display columns, where a character GBK writes in two bytes takes two columns and a one-byte
 * character takes one. The expected widths in the data rows follow from that count.
 */
#include "common/gbktext.h"

#include <QtTest>

class TestGbkText : public QObject
{
    Q_OBJECT
private slots:
    void encodeDecodeRoundTrip()
    {
        const QString text = "收银员A 合计：12.50元";
        const QByteArray bytes = Gbk::encode(text);
        // Three Chinese characters at two bytes, "A" and a blank at one, two more characters and a
        // full-width colon at two, "12.50" at five, and the last character at two: 6 + 2 + 4 + 2 +
        // 5 + 2 = 21.
        QCOMPARE(bytes.size(), 21);
        QCOMPARE(Gbk::decode(bytes), text);
        QCOMPARE(Gbk::encode("中"), QByteArray("\xD6\xD0"));
        // Outside GBK: a question mark, one column.
        QCOMPARE(Gbk::encode(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("?"));
        // What a printer or display is sent: the euro sign too, which GBK
        // writes as the byte 0x80 that GB18030 devices refuse.
        QCOMPARE(Gbk::encode(QString(QChar(0x20AC))), QByteArray("\x80"));
        // deviceBytes differs from encode only where the device refuses a byte: the euro sign
        // becomes "?" here, while encode above keeps 0x80.
        QCOMPARE(Gbk::deviceBytes(QString(QChar(0x20AC)) + "中" + QString::fromUtf8("\xF0\x9F\x98\x80")),
                 QByteArray("?\xD6\xD0?"));
    }

    void widthCutAndPad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("center");
        QTest::newRow("ascii fits") << "ab" << 4 << "ab" << "ab  " << "  ab" << " ab ";
        QTest::newRow("chinese fits") << "可乐" << 5 << "可乐" << "可乐 " << " 可乐" << "可乐 ";
        // The text is eight columns wide; after the first two characters (four columns), the third
        // would reach six, so the cut stops at four and padding fills the fifth column.
        QTest::newRow("no half character") << "可口可乐" << 5 << "可口" << "可口 " << " 可口" << "可口 ";
        // Exactly three columns, so every variant returns the cut text with no padding.
        QTest::newRow("mixed") << "A可B" << 3 << "A可" << "A可" << "A可" << "A可";
        QTest::newRow("mixed odd cut") << "AB可" << 3 << "AB" << "AB " << " AB" << "AB ";
        QTest::newRow("zero") << "可" << 0 << "" << "" << "" << "";
        // Three columns are left over; centring puts one before the character and two after it.
        QTest::newRow("center odd") << "可" << 5 << "可" << "可   " << "   可" << " 可  ";
    }
    void widthCutAndPad()
    {
        QFETCH(QString, text);
        QFETCH(int, columns);
        QFETCH(QString, cut);
        QCOMPARE(Gbk::cut(text, columns), cut);
        QFETCH(QString, right);
        QFETCH(QString, left);
        QFETCH(QString, center);
        QCOMPARE(Gbk::padRight(text, columns), right);
        QCOMPARE(Gbk::padLeft(text, columns), left);
        QCOMPARE(Gbk::center(text, columns), center);
        // Whatever the text and count, padding to the right yields exactly the columns asked for,
        // zero included.
        QVERIFY(Gbk::width(Gbk::padRight(text, columns)) == columns);
    }
};

QTEST_GUILESS_MAIN(TestGbkText)
#include "tst_gbktext.moc"
