/*
 * Checks the number rules that the stock and sales forms rely on: rounding half away from zero at
 * two and six places, the moving average cost, integer cents with their refusal of amounts that
 * cannot be counted, the agreement of a line's amount with its quantity × price, reading typed
 * numbers, and the text forms of dates, figures and display formats. The figures are rounded as
 * decimals, not as their binary doubles. Every amount that Figures accepts has to match the cents
 * that lineCents computes. The data rows give the figures, and each slot checks them in turn.
 */
#include "common/datetext.h"
#include "common/numbers.h"

#include <QtTest>
#include <cmath>
#include <stdexcept>

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void roundTo2_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Each halfway row rounds away from zero, negatives included.
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("12.125") << 12.125 << 12.13;
        QTest::newRow("-0.125") << -0.125 << -0.13;
        // The double nearest 1.005 lies just below the half, yet 1.01 is expected, so the rounding
        // has to see the decimal figure and not its binary value.
        QTest::newRow("1.005 (binary below half)") << 1.005 << 1.01;
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("0.124999") << 0.124999 << 0.12;
        // Rounding the last place up carries through every digit to 10.00.
        QTest::newRow("9.995 carries") << 9.995 << 10.0;
        // A negative value that rounds to nothing has to come out as plain 0; the sign bit is
        // checked separately further down.
        QTest::newRow("-0.004 no negative zero") << -0.004 << 0.0;
        QTest::newRow("1e-7") << 1e-7 << 0.0;
        QTest::newRow("big") << 12345678.905 << 12345678.91;
    }
    void roundTo2()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundTo2(value), expected);
    }

    void roundTo6()
    {
        // At six places the half rounds away from zero: 1.0000005 goes up to 1.000001, and its
        // negative goes down to -1.000001.
        QCOMPARE(RoundTo6(1.0000005), 1.000001);
        QCOMPARE(RoundTo6(-1.0000005), -1.000001);
        QCOMPARE(RoundTo6(10.0 / 3.0), 3.333333);
        QCOMPARE(RoundTo6(2.0 / 3.0), 0.666667);
    }

    // A figure that already has its places comes back as it is; one a step
    // beside it (a binary residue) is rounded through its text, also near
    // and beyond 1e8, where the spacing of doubles nears the sixth place.
    void roundingKeepsWhatHasItsPlaces()
    {
        // Each value with six places or fewer, its negative, and its neighbour one double above
        // and one below all have to give back the value itself.
        for (const double v : {12.5, 0.3, 1.000001, 99999999.999999, 123456.78, 1e8, 123456789.123456}) {
            QCOMPARE(RoundTo6(v), v);
            QCOMPARE(RoundTo6(-v), -v);
            QCOMPARE(RoundTo6(std::nextafter(v, 2e9)), v);
            QCOMPARE(RoundTo6(std::nextafter(v, 0.0)), v);
        }
        // 0.1 + 0.2 is a binary residue above 0.3, and their difference from 0.3 is a residue that
        // rounds to 0.
        QCOMPARE(RoundTo6(0.1 + 0.2), 0.3);
        QCOMPARE(RoundTo6(0.1 + 0.2 - 0.3), 0.0);
        QCOMPARE(RoundTo2(12345.675), 12345.68);
        QCOMPARE(RoundTo2(0.35), 0.35);
        // -0.0 compares equal to 0.0, so the sign bit is tested on its own.
        QVERIFY(!std::signbit(RoundTo6(-0.0)));
        QVERIFY(!std::signbit(RoundTo2(-0.0)));
        QVERIFY(!std::signbit(RoundTo6(-1e-9)));
    }

    void movingAverageCost()
    {
        // The cost is the first figure divided by the second: 100 / 8 = 12.5.
        QCOMPARE(MovingAverageCost(100.0, 8.0), 12.5);
        // With a quantity of zero the cost is 0, not a division by zero.
        QCOMPARE(MovingAverageCost(100.0, 0.0), 0.0);
        QCOMPARE(MovingAverageCost(-30.0, -3.0), 10.0);
        // The price is stored rounded to six decimals, half away from zero.
        QCOMPARE(MovingAverageCost(10.0, 3.0), 3.333333);
        QCOMPARE(MovingAverageCost(20.0, 3.0), 6.666667);
        QCOMPARE(MovingAverageCost(-20.0, 3.0), -6.666667);
        // Half a millionth rounds up to one millionth.
        QCOMPARE(MovingAverageCost(0.0000005, 1.0), 0.000001);
    }

    void cents()
    {
        // 1.14 has to give exactly 114 cents, whatever residue its product by 100 carries.
        QCOMPARE(Cents::fromAmount(1.14), qint64(114));
        QCOMPARE(Cents::fromAmount(1.145), qint64(115));
        // Half a cent away from zero: -12.5 cents becomes -13.
        QCOMPARE(Cents::fromAmount(-0.125), qint64(-13));
        // 25 % of 1.14 is 0.285: half a cent rounds up to 0.29.
        QCOMPARE(Cents::percentOf(114, 25), qint64(29));
        // 114 × 24.9 % is 28.386 cents, which rounds to 28.
        QCOMPARE(Cents::percentOf(114, 24.9), qint64(28));
        QCOMPARE(Cents::percentOf(-114, 25), qint64(-29));
        // 999 × 88.5 % is 884.115 cents, which rounds to 884.
        QCOMPARE(Cents::percentOf(999, 88.5), qint64(884));
        QCOMPARE(Cents::percentOfAmount(1.14, 25), qint64(29));
        // The percentage is taken of the amount itself, not of its rounded cents: 0.125 × 50 % is
        // 0.0625, which gives 6 cents. Rounding to 13 cents first would give 7.
        QCOMPARE(Cents::percentOfAmount(0.125, 50), qint64(6));
        QCOMPARE(Cents::percentOfAmount(-0.125, 100), qint64(-13));
        QCOMPARE(Cents::times(333, 3), qint64(999));
        // 115 × 0.5 is 57.5 cents, which rounds away from zero to 58.
        QCOMPARE(Cents::times(115, 0.5), qint64(58));
        QCOMPARE(Cents::toAmount(29), 0.29);
    }

    // An amount that cannot be counted in cents is refused, never taken as 0.
    void centsOfUncountableAmounts()
    {
        // NaN, the infinities, overflowing sizes and largestAmount itself are all refused, so the
        // bound is exclusive. tryFromAmount returns nothing for them and fromAmount throws.
        for (const double v : {qQNaN(), qInf(), -qInf(), 1e308, -1e17, Cents::largestAmount}) {
            QVERIFY2(!Cents::tryFromAmount(v), qPrintable(QString::number(v)));
            QVERIFY_EXCEPTION_THROWN(Cents::fromAmount(v), std::range_error);
        }
        // Just below the bound the amount is still counted, down to its last cent.
        QCOMPARE(*Cents::tryFromAmount(9999999999999.99), qint64(999999999999999));
        // Half a negative cent rounds away from zero to -1.
        QCOMPARE(*Cents::tryFromAmount(-0.005), qint64(-1));
    }

    // A line's amount against its quantity × price as the line keeps them
    // (six places): its cents are the product's, rounded at six places and
    // then to cents, or to cents at once; nothing more.
    void lineAmounts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("agrees");
        // The agreement test compares cents: 7.495 rounds to 7.50, which matches 1 × 7.5, while
        // 7.4949 rounds to 7.49 and does not.
        QTest::newRow("exact") << 2.0 << 5.0 << 10.0 << true;
        QTest::newRow("half a cent up") << 1.0 << 7.5 << 7.495 << true;
        QTest::newRow("past half a cent") << 1.0 << 7.5 << 7.4949 << false;
        QTest::newRow("a cent off") << 2.0 << 5.0 << 10.01 << false;
        QTest::newRow("nothing for goods") << 2.0 << 5.0 << 0.0 << false;
        // A zero quantity agrees with no amount other than 0, and -0.0 counts as zero.
        QTest::newRow("money for nothing") << 0.0 << 5.0 << 7.5 << false;
        QTest::newRow("minus zero, money") << -0.0 << 5.0 << 7.5 << false;
        QTest::newRow("negative") << -3.0 << 0.12 << -0.36 << true;
        QTest::newRow("negative, a cent off") << -3.0 << 0.12 << -0.37 << false;
        // -3 × 0.125 = -0.375, which rounds away from zero to -0.38.
        QTest::newRow("negative, half a cent") << -3.0 << 0.125 << -0.38 << true;
        // The forms charge the figures they keep (six places): 1000 × 0.012345
        // is 12.35, whatever was typed beyond the sixth place.
        QTest::newRow("the kept price") << 1000.0 << 0.012345 << 12.35 << true;
        QTest::newRow("a cent below the kept price") << 1000.0 << 0.012345 << 12.34 << false;
        QTest::newRow("a cent above") << 1000.0 << 0.012345 << 12.36 << false;
        // No slack that grows with the figures.
        QTest::newRow("large price, a cent off") << 1.0 << 11001.0 << 11001.01 << false;
        // Off by 39.00 at a price near 1e8 is refused just as one cent is at a small price: the
        // tolerance does not grow with the size.
        QTest::newRow("large price, 39.00 off") << 1.0 << 99999999.0 << 100000039.0 << false;
        QTest::newRow("large price, 25.00 off") << 1.0 << 50000000.0 << 50000025.0 << false;
        // 999999 × 0.333333 = 333332.666667, which rounds to 333332.67. An amount 50 cents above
        // that is refused.
        QTest::newRow("large quantity, 50 cents off") << 999999.0 << 0.333333 << 333333.17 << false;
        QTest::newRow("large quantity, exact") << 999999.0 << 0.333333 << 333332.67 << true;
        // Six places then cents, or cents at once (a return's price in cents
        // times its quantity): 0.499999 × 0.01 is 0.00499999, 0.005000 at six
        // places.
        QTest::newRow("rounded at six places first") << 0.499999 << 0.01 << 0.01 << true;
        // Both roundings of 0.00499999 are accepted: 0.005000 at six places gives one cent, and
        // rounding to cents directly gives none.
        QTest::newRow("rounded to cents at once") << 0.499999 << 0.01 << 0.0 << true;
        // An infinite amount cannot be counted in cents, so it never agrees.
        QTest::newRow("uncountable amount") << 1.0 << 5.0 << qInf() << false;
    }
    void lineAmounts()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(bool, agrees);
        QCOMPARE(Figures::amountAgrees(quantity, price, amount), agrees);
        // An agreeing line with a quantity must pass requirePricedLine without a range_error.
        if (agrees && quantity != 0)
            Figures::requirePricedLine("可乐", quantity, price, amount);
        // The refusal text is chosen by whether the quantity rounds to zero at six places: the
        // first message is for that case, and the second is for a mismatched amount.
        const QString refusal = RoundTo6(quantity) == 0 ? "商品【可乐】的数量不能为0" : "商品【可乐】的金额与数量×单价不符";
        // A zero quantity must be refused even when its amount would agree, and the exception text
        // must be the one chosen above.
        if (!agrees || quantity == 0) {
            try {
                Figures::requirePricedLine("可乐", quantity, price, amount);
                QFAIL("not refused");
            } catch (const std::range_error &e) {
                QCOMPARE(QString::fromUtf8(e.what()), refusal);
            }
        }
    }

    // Every amount the forms make agrees, at every size the boxes take: the
    // product of the kept figures (lineCents), and a spend-threshold line's
    // amount with its price spread over the quantity at six places (or at two,
    // as an older counter did). A line beside them is refused.
    void formsLinesAgree_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("cents");  // lineCents
        // 0.000001 × 0.000001 is 1e-12, which rounds to 0 cents.
        QTest::newRow("a millionth at a millionth") << 0.000001 << 0.000001 << qint64(0);
        QTest::newRow("half a cent") << 0.5 << 0.01 << qint64(1);
        QTest::newRow("0.5 x 1.01") << 0.5 << 1.01 << qint64(51);
        QTest::newRow("six places each") << 0.333333 << 0.333333 << qint64(11);
        // 999999.999999 × 0.01 = 9999.99999999, which rounds to 10000.00, or 1000000 cents.
        QTest::newRow("largest quantity, a cent") << 999999.999999 << 0.01 << qint64(1000000);
        QTest::newRow("largest price") << 1.0 << 99999999.999999 << qint64(10000000000);
        // (1e5 − 1e-6) × (1e8 − 1e-6) is about 9999999999899.9, which is 999999999989990 cents.
        // This is within the countable range.
        QTest::newRow("largest countable") << 99999.999999 << 99999999.999999 << qint64(999999999989990);
        // -999999 × 0.333333 = -333332.666667, which rounds to -333332.67, or -33333267 cents.
        QTest::newRow("negative") << -999999.0 << 0.333333 << qint64(-33333267);
    }
    void formsLinesAgree()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(qint64, cents);
        // lineCents returns a value that is dereferenced, so a countable product must give one.
        QCOMPARE(*Figures::lineCents(quantity, price), cents);
        const double amount = Cents::toAmount(cents);
        QVERIFY(Figures::amountAgrees(quantity, price, amount));
        // One cent above or below the product's cents must be refused.
        QVERIFY(!Figures::amountAgrees(quantity, price, Cents::toAmount(cents + 1)));
        QVERIFY(!Figures::amountAgrees(quantity, price, Cents::toAmount(cents - 1)));
    }

    void thresholdLinesAgree_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("places");  // of the price spread from the amount
        for (const double q : {1.0, 3.0, 7.0, 33333.0, 77777.0, 999999.0, 999999.999999})
            for (const int places : {6, 2}) {
                // 100 off every 1,000 of q × 9.99 (as the discount leaves it, in cents).
                const double listed = RoundTo2(q * 9.99);
                const double amount = RoundTo2(listed - 100 * std::trunc(listed / 1000));
                QTest::addRow("%g units, price at %d places", q, places) << q << amount << places;
            }
    }
    void thresholdLinesAgree()
    {
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(int, places);
        // The price is the amount spread over the quantity, rounded to 6 places, or to 2 as an
        // older counter did.
        const double price = RoundToDecimals(amount / quantity, places);
        QVERIFY(Figures::amountAgrees(quantity, price, amount, Figures::LineAmount::PriceFromAmount));
        // Beyond what the spread price can make: the product lies within half
        // a millionth a unit of the amount (half a cent with a price of two
        // places), so twice that from the amount is beside it.
        const double perUnit = RoundTo2(price) == price ? 0.01 : 0.000001;
        // Example: q = 999999 at one millionth a unit gives 99.9999 cents, which rounds up to
        // 1.00; adding 0.01 gives 1.01 above the amount.
        const double beyond = std::ceil(quantity * perUnit * 100) / 100 + 0.01;
        QVERIFY(!Figures::amountAgrees(quantity, price, amount + beyond, Figures::LineAmount::PriceFromAmount));
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("value");
        // The statuses are held as int columns and compared as int.
        const int ok = TypedNumber::Ok, nan = TypedNumber::NotANumber, range = TypedNumber::OutOfRange;
        QTest::newRow("plain") << "12.5" << ok << 12.5;
        QTest::newRow("blanks around") << " 30 " << ok << 30.0;
        QTest::newRow("negative") << "-3" << ok << -3.0;
        // "-0" reads as 0 without the minus sign; the sign bit is checked in typedNumbers.
        QTest::newRow("minus zero") << "-0" << ok << 0.0;
        QTest::newRow("leading point") << ".5" << ok << 0.5;
        QTest::newRow("trailing point") << "7." << ok << 7.0;
        // Full-width digits and a full-width point read like their ASCII forms.
        QTest::newRow("full-width digits") << QStringLiteral("３０．５") << ok << 30.5;
        QTest::newRow("empty") << "" << int(TypedNumber::Empty) << 0.0;
        QTest::newRow("blank") << "  " << int(TypedNumber::Empty) << 0.0;
        QTest::newRow("NaN") << "NaN" << nan << 0.0;
        QTest::newRow("inf") << "inf" << nan << 0.0;
        // Scientific notation is no number a box takes; of a size past the
        // limit it is one too large.
        QTest::newRow("small exponent") << "1e3" << nan << 0.0;
        // An exponent that makes the value tiny is still not a number. Only an exponent whose size
        // passes the limit is reported as out of range.
        QTest::newRow("tiny exponent") << "1e-400" << nan << 0.0;
        QTest::newRow("exponent past the limit") << "1e308" << range << 0.0;
        QTest::newRow("negative exponent form") << "-2.5E+20" << range << 0.0;
        QTest::newRow("exponent past a double") << "1e400" << range << 0.0;
        QTest::newRow("exponent without digits") << "e308" << nan << 0.0;
        QTest::newRow("hex") << "0x10" << nan << 0.0;
        QTest::newRow("letters") << "12a" << nan << 0.0;
        QTest::newRow("two points") << "1.2.3" << nan << 0.0;
        QTest::newRow("separator") << "1,000" << nan << 0.0;
        QTest::newRow("sign alone") << "-" << nan << 0.0;
        QTest::newRow("plus sign") << "+5" << nan << 0.0;
        QTest::newRow("blank inside") << "1 0" << nan << 0.0;
        QTest::newRow("emoji") << QStringLiteral("5\U0001F600") << nan << 0.0;
        // With two places allowed, a third decimal is its own status and is not rounded away.
        QTest::newRow("three places") << "1.005" << int(TypedNumber::TooManyDecimals) << 0.0;
        // The money limit is exclusive: 100000000 is out of range, while 99999999.99 is read.
        QTest::newRow("limit itself") << "100000000" << range << 0.0;
        QTest::newRow("below limit") << "99999999.99" << ok << 99999999.99;
        // Long digit strings are reported as out of range, not taken as an overflowed value.
        QTest::newRow("20-digit scan") << "69012345678901234567" << range << 0.0;
        QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << range << 0.0;
        QTest::newRow("negative beyond") << "-100000000" << range << 0.0;
    }
    void typedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(double, value);
        // Every row is read with two places and the money limit.
        const TypedNumber n = TypedNumber::read(text, 2, NumberLimits::money);
        QCOMPARE(int(n.status), status);
        if (n.ok()) {
            QCOMPARE(n.value, value);
            // A value that is read is never -0.0.
            QVERIFY(!std::signbit(n.value) || n.value != 0);
        }
    }

    void storedDates()
    {
        const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5));
        // Stored text is "yyyy-MM-dd HH:mm:ss". A date alone gets midnight, and dayEnd gets
        // 23:59:59.
        QCOMPARE(DateText::stored(t), QString("2024-01-02 03:04:05"));
        QCOMPARE(DateText::stored(QDate(2024, 1, 2)), QString("2024-01-02 00:00:00"));
        QCOMPARE(DateText::dayEnd(QDate(2024, 2, 29)), QString("2024-02-29 23:59:59"));
        QCOMPARE(DateText::month(QDate(2024, 2, 29)), QString("2024-02"));
        QCOMPARE(DateText::parse("2024-01-02 03:04:05"), t);
        QCOMPARE(DateText::parse("2024-01-02"), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        QVERIFY(!DateText::parse("abc").isValid());
        QCOMPARE(DateText::dayStart(QDate(2024, 2, 29)), QString("2024-02-29 00:00:00"));
        // What Qt's driver would have written, and a one-digit hour, still read.
        QCOMPARE(DateText::parse("2024-01-02T03:04:05.000"), t);
        QCOMPARE(DateText::parse("2024-01-02 3:04:05"), t);
        // A day the month does not have gives an invalid result rather than a moved date.
        QVERIFY(!DateText::parse("2024-02-30").isValid());
    }

    void displayFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.00") << 12.345 << "0.00" << "12.35";
        // Display rounding is half away from zero, as in RoundTo2.
        QTest::newRow("0.00 negative") << -0.125 << "0.00" << "-0.13";
        // The "%" is only appended; the value is not multiplied by 100.
        QTest::newRow("percent sign only appended") << 12.345 << "0.00%" << "12.35%";
        QTest::newRow("grouped") << 1234567.5 << "#,##0.00" << "1,234,567.50";
        QTest::newRow("whole") << 2.5 << "0" << "3";
        // An empty format gives the number's shortest text.
        QTest::newRow("none") << 2.5 << "" << "2.5";
    }
    void displayFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(DisplayFormat::number(value, format), expected);
    }

    void dateTimeFormats()
    {
        // "mm" means the month, except after "hh", where it means minutes; "nn" also means
        // minutes. "hh" becomes the 24-hour "HH", as 23 in the next checks shows.
        QCOMPARE(DisplayFormat::qtDateTimeFormat("yyyy-mm-dd hh:mm:ss"), QString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(DisplayFormat::qtDateTimeFormat("yyyy-mm-dd"), QString("yyyy-MM-dd"));
        QCOMPARE(DisplayFormat::qtDateTimeFormat("hh:nn"), QString("HH:mm"));
        QCOMPARE(DisplayFormat::qtDateTimeFormat("yyyy-mm"), QString("yyyy-MM"));
        // Backup file names and the short log times.
        QCOMPARE(DisplayFormat::qtDateTimeFormat("yyyy-mm-dd hh-mm-ss"), QString("yyyy-MM-dd HH-mm-ss"));
        QCOMPARE(DisplayFormat::qtDateTimeFormat("yy-mm-dd hh:mm:ss"), QString("yy-MM-dd HH:mm:ss"));
        QCOMPARE(DisplayFormat::qtDateTimeFormat("hh:mm:ss"), QString("HH:mm:ss"));
        QCOMPARE(DisplayFormat::qtDateTimeFormat("yyyy年mm月dd日"), QString("yyyy年MM月dd日"));
        QCOMPARE(DisplayFormat::dateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9)), "yyyy-mm-dd hh-mm-ss"),
                 QString("2024-12-31 23-05-09"));
        QCOMPARE(DisplayFormat::dateTime(QDateTime(QDate(2024, 3, 9), QTime(8, 7, 6)), "yyyy-mm-dd hh:mm:ss"),
                 QString("2024-03-09 08:07:06"));
    }

    // A box shows a figure with the places it has, and a text that still
    // reads as the figure shown counts as unchanged.
    void figureTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected");
        // A figure shows as many places as it has, up to the limit, and never fewer than two.
        QTest::newRow("four places") << 3.1635 << 6 << "3.1635";
        QTest::newRow("six places") << 0.333333 << 6 << "0.333333";
        QTest::newRow("below a cent") << 0.0049 << 6 << "0.0049";
        QTest::newRow("whole keeps two") << 10000.0 << 6 << "10000.00";
        QTest::newRow("one place keeps two") << 2.5 << 6 << "2.50";
        // Past the sixth place it rounds half up: 0.3333335 gives 0.333334.
        QTest::newRow("seventh place rounds half up") << 0.3333335 << 6 << "0.333334";
        QTest::newRow("below the sixth place") << 0.0000001 << 6 << "0.00";
        QTest::newRow("negative") << -1.255 << 6 << "-1.255";
        // A negative that rounds to nothing shows as "0.00", without a minus sign.
        QTest::newRow("negative below the places") << -0.0000001 << 6 << "0.00";
        QTest::newRow("money with its cents") << 1234.56 << 2 << "1234.56";
        QTest::newRow("money half a cent") << 1.005 << 2 << "1.01";
    }
    void figureTexts()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        QCOMPARE(figureText(value, places), expected);
    }

    void readsAsShownFigures()
    {
        // The texts are compared as figures: blanks, trailing zeros, leading zeros and full-width
        // digits do not matter.
        QVERIFY(readsAsShown("1234.56", "1234.56"));
        QVERIFY(readsAsShown(" 1234.560 ", "1234.56"));
        QVERIFY(readsAsShown("5", "5.00"));
        QVERIFY(readsAsShown("085", "85"));
        QVERIFY(readsAsShown(QStringLiteral("０.００４９"), "0.0049"));
        QVERIFY(!readsAsShown("1235", "1234.56"));
        // "0.00" reads as a different figure from 0.0049; an empty or non-numeric text never
        // counts as unchanged.
        QVERIFY(!readsAsShown("0.00", "0.0049"));
        QVERIFY(!readsAsShown("", "0.00"));
        QVERIFY(!readsAsShown("abc", "0.00"));
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
