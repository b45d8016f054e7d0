#include "common/numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <stdexcept>

namespace {

// Rounds the decimal text of a value half away from zero; exact for every
// double whose shortest decimal form has fewer than ~17 significant digits.
// The digits (the integer part, then `decimals` places, no dot) go to
// `digits`; returns whether the value is negative. Plain characters on the
// stack: postings round every figure of every line.
bool roundedDigits(double value, int decimals, QVarLengthArray<char, 512> &digits)
{
    char buffer[400];  // the fixed form of the largest double has 309 digits
    const char *const end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    const char *p = buffer;
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    const char *const dot = std::find(p, end, '.');
    const char *const fraction = dot == end ? end : dot + 1;
    digits.clear();
    digits.append(p, int(dot - p));
    for (int i = 0; i < decimals; ++i)
        digits.append(fraction + i < end ? fraction[i] : '0');
    if (fraction + decimals < end && fraction[decimals] >= '5') {
        int i = digits.size() - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(0, '1');
    }
    return negative;
}

} // namespace

double RoundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Most figures already have no more places than asked (a quantity, a
    // price, their sums): then their shortest text is no longer than that,
    // nothing is rounded and the value comes back as it is. Below 1e8 a
    // double's spacing is under 1e-7, so a value that a text with at most
    // `decimals` places reads back as has a shortest text with no more
    // places. Postings round every figure of every line; the text is made
    // only for the others.
    static const double scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (decimals >= 0 && decimals <= 6 && std::fabs(value) < 1e8) {
        const double scale = scales[decimals];
        if (std::nearbyint(value * scale) / scale == value)
            return value + 0.0;  // no negative zero
    }
    QVarLengthArray<char, 512> digits;
    const bool negative = roundedDigits(value, decimals, digits);
    QVarLengthArray<char, 512> text;
    if (negative)
        text.append('-');
    text.append(digits.constData(), digits.size() - decimals);
    if (decimals > 0) {
        text.append('.');
        text.append(digits.constData() + digits.size() - decimals, decimals);
    }
    double r = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), r);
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

namespace {

// num / den (den above 0) rounded half away from zero, in exact integer arithmetic.
__int128 quotientRounded(__int128 num, __int128 den)
{
    __int128 q = num / den;
    const __int128 r = num % den;
    if (r != 0 && (r < 0 ? -r : r) * 2 >= den)
        q += (num < 0 ? -1 : 1);
    return q;
}

qint64 divideRounded(__int128 num, __int128 den) { return qint64(quotientRounded(num, den)); }

// A factor as an exact count of millionths.
qint64 millionths(double factor) { return qint64(std::llround(RoundTo6(factor) * 1e6)); }

} // namespace

namespace Cents {

std::optional<qint64> tryFromAmount(double amount)
{
    if (!Figures::inRange(amount, largestAmount))
        return std::nullopt;
    QVarLengthArray<char, 512> digits;
    const bool negative = roundedDigits(amount, 2, digits);
    qint64 cents = 0;
    std::from_chars(digits.constData(), digits.constData() + digits.size(), cents);
    return negative ? -cents : cents;
}

qint64 fromAmount(double amount)
{
    const std::optional<qint64> cents = tryFromAmount(amount);
    if (!cents)
        throw std::range_error(Figures::amountRefusal().toStdString());
    return *cents;
}

double toAmount(qint64 cents) { return double(cents) / 100.0; }

double stored(double amount) { return toAmount(fromAmount(amount)); }

double added(double amount, double delta)
{
    return stored(toAmount(fromAmount(amount) + fromAmount(delta)));
}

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

namespace Figures {

bool inRange(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) < limit;
}

void require(double value, double limit, const QString &what)
{
    if (!inRange(value, limit))
        throw std::range_error(what.toStdString());
}

void requireAmount(double amount, const QString &what)
{
    require(amount, Cents::largestAmount, what);
}

QString amountRefusal()
{
    return QStringLiteral("金额超出范围");
}

QString lineRefusal(const QString &goods)
{
    return QStringLiteral("商品【%1】的数量、单价或金额超出范围").arg(goods);
}

QString ofDocument(const QString &ywlx, qint64 bseqid, const QString &figure)
{
    return QStringLiteral("%1【%2】的%3").arg(ywlx).arg(bseqid).arg(figure);
}

void requireLine(const QString &goods, double quantity, double price, double amount)
{
    if (!inRange(quantity, NumberLimits::quantity) || !inRange(price, NumberLimits::money)
        || !inRange(amount, Cents::largestAmount))
        throw std::range_error(lineRefusal(goods).toStdString());
}

QString zeroQuantityRefusal(const QString &goods)
{
    return QStringLiteral("商品【%1】的数量不能为0").arg(goods);
}

QString amountRefusal(const QString &goods)
{
    return QStringLiteral("商品【%1】的金额与数量×单价不符").arg(goods);
}

void requireQuantity(const QString &goods, double quantity)
{
    if (RoundTo6(quantity) == 0)
        throw std::range_error(zeroQuantityRefusal(goods).toStdString());
}

namespace {

// Figures a line's product is counted from: finite and below 10^12, so that
// their millionths fit in 64 bits and the product of two in 128.
constexpr double LargestLineFigure = 1e12;

__int128 magnitude(__int128 v) { return v < 0 ? -v : v; }

// The product of a line's six-place figures in millionths of a millionth,
// exact; false for a figure that cannot be counted.
bool exactProduct(double quantity, double price, __int128 *product, __int128 *quantityMillionths)
{
    if (!inRange(quantity, LargestLineFigure) || !inRange(price, LargestLineFigure))
        return false;
    *quantityMillionths = millionths(quantity);
    *product = *quantityMillionths * (__int128)millionths(price);
    return true;
}

// The forms' rounding of a product: to six places, then to cents.
__int128 productCents(__int128 product) { return quotientRounded(quotientRounded(product, 1000000), 10000); }

} // namespace

std::optional<qint64> lineCents(double quantity, double price)
{
    __int128 product = 0, q = 0;
    if (!exactProduct(quantity, price, &product, &q))
        return std::nullopt;
    const __int128 cents = productCents(product);
    if (magnitude(cents) >= (__int128)(Cents::largestAmount * 100))
        return std::nullopt;
    return qint64(cents);
}

bool amountAgrees(double quantity, double price, double amount, LineAmount made)
{
    const std::optional<qint64> cents = Cents::tryFromAmount(amount);
    __int128 product = 0, q = 0;
    if (!cents || !inRange(quantity, NumberLimits::quantity) || !inRange(price, NumberLimits::money)
        || !exactProduct(quantity, price, &product, &q))
        return false;
    // A stored figure is a binary double: its product may lie a few parts in
    // 10^16 from the decimal one, enough to tip a rounding that falls on a half.
    const __int128 noise = (magnitude(product) >> 51) + 1;
    const __int128 low = std::min(productCents(product - noise), quotientRounded(product, 10000000000));
    const __int128 high = std::max(productCents(product + noise), quotientRounded(product, 10000000000));
    if (low <= *cents && *cents <= high)
        return true;
    if (made != LineAmount::PriceFromAmount)
        return false;
    // The price is the amount over the quantity, at six places (half a
    // millionth of the price, times the quantity) or, with a price of two
    // places, at two (half a cent times the quantity).
    const __int128 spread = magnitude(product - (__int128)*cents * 10000000000);
    const __int128 amountNoise = (magnitude((__int128)*cents * 10000000000) >> 51) + 1;
    const bool twoPlaces = millionths(price) % 10000 == 0;
    return spread <= (twoPlaces ? magnitude(q) * 5000 : (magnitude(q) + 1) / 2) + amountNoise;
}

void requirePricedLine(const QString &goods, double quantity, double price, double amount)
{
    requireQuantity(goods, quantity);
    if (!amountAgrees(quantity, price, amount))
        throw std::range_error(amountRefusal(goods).toStdString());
}

QString pointsText(double points)
{
    // Two places at most, without trailing zeros: 9988991011049, 12.5.
    QString text = QString::number(RoundTo2(points), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

namespace {

QString belowRefundBound(const QString &what)
{
    return QStringLiteral("%1必须小于%2").arg(what, QString::number(NumberLimits::money, 'f', 0));
}

} // namespace

QString refundLineRefusal(const QString &goods, double amount)
{
    if (inRange(amount, NumberLimits::money))
        return QString();
    return belowRefundBound(QStringLiteral("商品【%1】的金额").arg(goods));
}

QString refundLineRefusal(const QString &goods, double quantity, double price)
{
    const std::optional<qint64> cents = lineCents(quantity, price);
    return refundLineRefusal(goods, cents ? Cents::toAmount(*cents) : std::numeric_limits<double>::infinity());
}

QString refundRefusal(double refund)
{
    if (inRange(refund, NumberLimits::money))
        return QString();
    return belowRefundBound(QStringLiteral("退款金额"));
}

QString pointsRefusal(const QString &card, double points)
{
    if (std::isnan(points))
        return QStringLiteral("会员【%1】的积分不是数字").arg(card);
    if (!std::isfinite(points))
        return QStringLiteral("会员【%1】的积分超出范围").arg(card);
    const QString bound = pointsText(largestPoints - 1);
    if (points < 0)
        return QStringLiteral("会员【%1】的积分将为%2，低于积分下限-%3，请先调整该会员的积分再办理")
            .arg(card, pointsText(points), bound);
    return QStringLiteral("会员【%1】的积分将为%2，超过积分上限%3，请先兑换或调整该会员的积分再办理")
        .arg(card, pointsText(points), bound);
}

void requirePoints(double points, const QString &card)
{
    if (!inRange(points, largestPoints))
        throw std::range_error(pointsRefusal(card, points).toStdString());
}

QString storedValueRefusal(const QString &card)
{
    return QStringLiteral("会员【%1】的电子钱包超出范围").arg(card);
}

void requireStoredValue(double value, const QString &card)
{
    if (!inRange(value, largestStoredValue))
        throw std::range_error(storedValueRefusal(card).toStdString());
}

} // namespace Figures

QString asciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) // full-width 0-9
            c = QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0E || u == 0x3002) // full-width point, ideographic full stop
            c = QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212) // full-width hyphen-minus, minus sign
            c = QLatin1Char('-');
    }
    return out;
}

namespace {

// A number in scientific notation ("1e308", "-2.5E+20") whose size reaches
// `limit`: no number a box takes, yet plainly one too large, not a slip of
// the fingers. One below the limit ("1e3") stays no number at all.
bool writtenWithExponent(const QString &text, double limit)
{
    static const QRegularExpression shape(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)[eE][-+]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return false;
    bool converted = false;
    const double v = text.toDouble(&converted);
    // An exponent past what a double holds does not convert: a positive one
    // is far too large, a negative one a size too small to count.
    if (!converted)
        return !text.contains(QLatin1String("e-"), Qt::CaseInsensitive);
    return !std::isfinite(v) || std::fabs(v) >= limit;
}

} // namespace

TypedNumber TypedNumber::read(const QString &text, int decimals, double limit)
{
    TypedNumber n;
    const QString s = asciiDigits(text).trimmed();
    if (s.isEmpty())
        return n;
    int i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, places = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            if (point)
                ++places;
        } else {
            n.status = writtenWithExponent(s, limit) ? OutOfRange : NotANumber;
            return n;
        }
    }
    if (digits == 0) {
        n.status = NotANumber;
        return n;
    }
    if (places > decimals) {
        n.status = TooManyDecimals;
        return n;
    }
    bool converted = false;
    const double v = s.toDouble(&converted);
    if (!converted || !std::isfinite(v) || std::fabs(v) >= limit) {
        n.status = OutOfRange;
        return n;
    }
    n.status = Ok;
    n.value = v == 0 ? 0.0 : v; // no negative zero
    return n;
}

QString figureText(double value, int places, int least)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(RoundToDecimals(value, places), 'f', places);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        int keep = text.size();
        while (keep > point + 1 + least && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            --keep;  // no places left: no point either
        text.truncate(keep);
    }
    return text;
}

bool readsAsShown(const QString &text, const QString &shown)
{
    if (text.trimmed() == shown.trimmed())
        return true;
    // Any figure a box shows: up to twelve places, below the largest amount.
    const TypedNumber now = TypedNumber::read(text, 12, Cents::largestAmount);
    const TypedNumber before = TypedNumber::read(shown, 12, Cents::largestAmount);
    return now.ok() && before.ok() && now.value == before.value;
}

namespace TypedDiscount {

bool usable(double percent)
{
    return percent >= 1 && percent <= 100;
}

std::optional<int> read(const QString &text)
{
    const TypedNumber n = TypedNumber::read(text, 0, 1000);
    if (!n.ok() || !usable(n.value))
        return std::nullopt;
    return int(n.value);
}

QString refusal(const QString &text, const QString &caption)
{
    if (read(text))
        return QString();
    return caption + QStringLiteral("必须是1到100之间的整数，请重新输入！");
}

} // namespace TypedDiscount
