#include "common/numbers.h"

#include <QLocale>
#include <QString>
#include <cmath>

namespace {

// Rounds the decimal text of a value half away from zero; exact for every
// double whose shortest decimal form has fewer than ~17 significant digits.
QString roundedDecimalText(double value, int decimals)
{
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    int dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        s += QLatin1Char('.');
        dot = s.size() - 1;
    }
    while (s.size() - dot - 1 <= decimals)
        s += QLatin1Char('0');
    const bool up = s.at(dot + 1 + decimals) >= QLatin1Char('5');
    QString digits = s.left(dot) + s.mid(dot + 1, decimals); // no dot
    if (up) {
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    QString out = digits.left(digits.size() - decimals);
    if (decimals > 0)
        out += QLatin1Char('.') + digits.right(decimals);
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

double RoundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double r = roundedDecimalText(value, decimals).toDouble();
    return r == 0 ? 0.0 : r; // no negative zero
}

double RoundTo2(double value) { return RoundToDecimals(value, 2); }

double RoundTo6(double value) { return RoundToDecimals(value, 6); }

double MovingAverageCost(double amount, double total)
{
    // The figures as they are stored: a total that rounds to nothing is
    // nothing, so a residue such as 0.1 + 0.2 - 0.3 never divides the value
    // into an absurd price.
    const double storedTotal = RoundTo6(total);
    return storedTotal == 0 ? 0.0 : RoundTo6(RoundTo6(amount) / storedTotal);
}

namespace Cents {

qint64 fromAmount(double amount)
{
    return roundedDecimalText(amount, 2).remove(QLatin1Char('.')).toLongLong();
}

double toAmount(qint64 cents) { return double(cents) / 100.0; }

// num / den rounded half away from zero, in exact integer arithmetic.
static qint64 divideRounded(__int128 num, __int128 den)
{
    __int128 q = num / den;
    const __int128 r = num % den;
    if (r != 0 && (r < 0 ? -r : r) * 2 >= den)
        q += (num < 0 ? -1 : 1);
    return qint64(q);
}

// A factor as an exact count of millionths.
static qint64 millionths(double factor) { return qint64(std::llround(RoundTo6(factor) * 1e6)); }

qint64 percentOf(qint64 cents, double percent)
{
    return divideRounded((__int128)cents * millionths(percent), 100000000);
}

qint64 percentOfAmount(double amount, double percent)
{
    // millionths * millionths is 1e12 per yuan-percent; a cent is one
    // hundredth of a yuan and percent is over 100, so they cancel.
    return divideRounded((__int128)millionths(amount) * millionths(percent), (__int128)1000000000000);
}

qint64 times(qint64 cents, double quantity)
{
    return divideRounded((__int128)cents * millionths(quantity), 1000000);
}

} // namespace Cents
