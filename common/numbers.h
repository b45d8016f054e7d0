#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// Rounding of quantities, prices and money.
//
// RoundTo2 / RoundTo6 round half away from zero at the 2nd / 6th decimal of the
// value as it is written in decimal (the shortest text that reads back as the
// same double), so 0.125 -> 0.13, 1.005 -> 1.01 and -0.125 -> -0.13.
double RoundTo2(double value);
double RoundTo6(double value);
double RoundToDecimals(double value, int decimals);

// The unit cost of a stock row after a change: amount / total of the figures
// as stored (each rounded to six decimals), rounded to six decimals; 0 when
// the total rounds to 0.
double MovingAverageCost(double amount, double total);

// Money that is rounded to whole cents is computed in integer cents, so that a
// product such as 25 % of 1.14 gives 0.29 and not 0.28.
namespace Cents {
// Amounts are counted in cents below 10 trillion: up to 15 significant
// digits, which a double holds exactly in decimal.
constexpr double largestAmount = 1e13;
// 1.145 -> 115 (decimal value, half away from zero); nullopt for an amount
// that is not finite or not below largestAmount in size.
std::optional<qint64> tryFromAmount(double amount);
// tryFromAmount, throwing std::range_error ("金额超出范围") where it gives
// nullopt: an amount that cannot be counted is never taken as 0.
qint64 fromAmount(double amount);
double toAmount(qint64 cents);           // 115 -> 1.15
// The amount as money is written: toAmount(fromAmount(amount)), the double
// nearest to its whole cents (-90.06 + 30.02 is written -60.04, never
// -60.040000000000006). Throws as fromAmount does.
double stored(double amount);
// A running money figure after a change (a balance, an account, a partner's
// total): amount + delta counted in whole cents, as stored. Throws
// std::range_error ("金额超出范围") when either or the sum cannot be counted.
double added(double amount, double delta);
// cents * percent / 100, rounded half away from zero to a whole cent.
qint64 percentOf(qint64 cents, double percent);
// amount * percent / 100 in whole cents, from the amount as stored (six
// decimals) and rounded once: 50 % of 0.125 is 0.0625, so 6 cents, where
// rounding the amount to cents first would give 7.
qint64 percentOfAmount(double amount, double percent);
// cents * quantity, rounded half away from zero to a whole cent.
qint64 times(qint64 cents, double quantity);
}

// What the operator may type into a box: amounts and prices stay below 100
// million, quantities below a million.
namespace NumberLimits {
constexpr double money = 1e8;
constexpr double quantity = 1e6;
// A member's age is a whole number of years below 200: the card editor's box
// and the member import's 年龄 column read by this one bound, so a member the
// import brings in can always be saved again in the editor.
constexpr double age = 200;
}

// The last guard of the figures a posting books, whatever wrote them (a
// scratch line of an older version, a file edited by hand): each finite and
// below the size its boxes allow (a quantity below NumberLimits::quantity, a
// price below NumberLimits::money), an amount below Cents::largestAmount. A
// figure that fails throws std::range_error with the given reason, so that the
// posting rolls back and its failure message says why. A figure read from the
// database that is not a number (NULL, text) reaches it as NaN and fails too.
//
// What a posting computes and writes is held to the same bounds: a running
// figure (a stock quantity or value, a statistics column, an account or a
// partner's balance) against Cents::largestAmount, never against one line's
// bound, with the message of the figures it comes from.
namespace Figures {
bool inRange(double value, double limit);
void require(double value, double limit, const QString &what);
void requireAmount(double amount, const QString &what);
// "金额超出范围": a money figure that cannot be counted in cents.
QString amountRefusal();
// "商品【goods】的数量、单价或金额超出范围"
QString lineRefusal(const QString &goods);
// A figure of a posted document named for the operator: "零售出库【12】的现金".
QString ofDocument(const QString &ywlx, qint64 bseqid, const QString &figure);
// The quantity, price and amount of a goods line, each in its range.
void requireLine(const QString &goods, double quantity, double price, double amount);

// A goods line holds together: no money moves without goods, no goods
// without money. Its figures are in range (requireLine) before these run.
// "商品【goods】的数量不能为0"
QString zeroQuantityRefusal(const QString &goods);
// "商品【goods】的金额与数量×单价不符"
QString amountRefusal(const QString &goods);
// A quantity that is not 0 at six places (-0 included), as the forms refuse it.
void requireQuantity(const QString &goods, double quantity);
// One rule for a line's amount. The forms keep a line's quantity and price
// at six places and compute its amount from what they keep: quantity ×
// price, exact, rounded half away from zero to six places, then to whole
// cents (0.5 × 1.01 is 0.51; a price typed 0.3333333 is kept and charged as
// 0.333333). nullopt when a figure is not finite or is 10^12 or more in size,
// or the amount is not below Cents::largestAmount.
std::optional<qint64> lineCents(double quantity, double price);
// How a line's amount came about: the product of its figures (every form),
// or the amount itself with the price spread from it (the spend-threshold
// discount: amount / quantity at six places, or at two as an older version
// of the counter wrote it).
enum class LineAmount { Product, PriceFromAmount };
// Whether an amount, in whole cents, is one the forms make for the line: the
// cents of lineCents, or of the same product rounded to cents at once (an
// older version's return line, its price in cents multiplied out); no slack
// beyond the binary noise of a stored figure. A line whose price was spread
// from its amount also agrees when the price is the amount over the quantity
// at six places (or at two): the product then moves by at most half a
// millionth (or half a cent) times the quantity.
bool amountAgrees(double quantity, double price, double amount, LineAmount made = LineAmount::Product);
// requireQuantity, and the amount agreeing with quantity × price.
void requirePricedLine(const QString &goods, double quantity, double price, double amount);

// A retail return pays its refund in cash, and no more than a sale may take
// as 实收 (the 实收 box's bound, NumberLimits::money): each line's amount
// and the refund stay below it. The refusals speak as that box does
// ("实收必须小于100000000"); empty when the amount is below the bound (a
// figure that is no number is not).
// "商品【goods】的金额必须小于100000000"
QString refundLineRefusal(const QString &goods, double amount);
// The same of a line as the forms make it: its amount quantity × price by
// lineCents (one too large to count is refused too).
QString refundLineRefusal(const QString &goods, double quantity, double price);
// "退款金额必须小于100000000"
QString refundRefusal(double refund);

// A member's points (jf, ydjf), the points a document gives and those of
// each of its lines stay below 100 million in size: the member boxes and the
// import take no more, and every write of points (the counter's sale and
// return, the wallet, conversion, redemption and transfer) checks this one
// bound.
constexpr double largestPoints = 1e8;
// Points as the messages write them: at most two places, no trailing zeros.
QString pointsText(double points);
// "会员【card】的积分将为X，超过积分上限99999999，请先兑换或调整该会员的积分再办理"
// (or below -99999999), naming the balance the member would have and what
// to do; "会员【card】的积分不是数字" / "…超出范围" for NaN and inf.
QString pointsRefusal(const QString &card, double points);
// Throws std::range_error(pointsRefusal) when the points are not below the bound.
void requirePoints(double points, const QString &card);
// A member's stored value (dzqb) is money: counted below Cents::largestAmount.
constexpr double largestStoredValue = Cents::largestAmount;
// "会员【card】的电子钱包超出范围"
QString storedValueRefusal(const QString &card);
void requireStoredValue(double value, const QString &card);
}

// Full-width digits, point and minus sign (typed through a Chinese input
// method) replaced by their ASCII forms; every other character kept.
QString asciiDigits(const QString &text);

// A number as an operator typed it into an amount, price or quantity box,
// read strictly: blanks around it, an optional minus sign, digits and at most
// one point with at most `decimals` places after it (full-width forms read as
// ASCII). Nothing else is a number: no exponent, NaN, inf, separators or
// letters. A value whose size is not below `limit` is out of range, as is a
// number in scientific notation of that size ("1e308"): though no number a
// box takes, it is plainly one too large (below the limit, "1e3" is none).
struct TypedNumber {
    enum Status { Ok, Empty, NotANumber, TooManyDecimals, OutOfRange };
    Status status = Empty;
    double value = 0;
    bool ok() const { return status == Ok; }
    static TypedNumber read(const QString &text, int decimals, double limit);
};

// A figure as a box shows it, with the places it has: rounded half away
// from zero at `places` decimals, trailing zeros dropped down to `least`
// places (3.1635 "3.1635", 0.333333 "0.333333", 1.255 "1.255", 5 "5.00",
// 1234.56 at two "1234.56"). A figure with more places than `places` shows
// shortened; a box that still shows it writes back the figure itself
// (readsAsShown).
QString figureText(double value, int places, int least = 2);

// Whether a box's text still reads as the figure the form put there
// (`shown`): the same text, or one that reads as the same number ("5" for
// "5.00", "085" for "85", "1234.560" for "1234.56"). A box that does was not
// changed by the operator: saving it writes back the figure the form took
// it from, not what the box shows.
bool readsAsShown(const QString &text, const QString &shown);

// A discount box's text (a whole-slip or a line discount at the counter, the
// store-wide and class discounts) read as the per cent of the price charged:
// a whole number from 1 to 100 (100: none), full-width digits as digits. 0
// would give the goods away; a line is given away only as a gift line.
namespace TypedDiscount {
// Whether a per cent lies within those bounds (a stored discount outside
// them is none).
bool usable(double percent);
// The per cent typed; nullopt for any other text.
std::optional<int> read(const QString &text);
// What the counter says of a text read refuses:
// "<caption>必须是1到100之间的整数，请重新输入！"; empty when it reads.
QString refusal(const QString &text, const QString &caption);
}
