#pragma once
// What each number of a goods record may hold, the same in the goods editor
// and in the goods import: prices below 100 million (more places than six
// are taken, and the strategy prices keep six), money with two places, stock limits and the
// split ratio as quantities below a million, points as whole numbers below
// 10000 a piece (a line of a million pieces at the counter's largest
// multiplier stays within a member's points); none of them negative but an
// opening quantity, which may lower the stock.
#include "app/formkit.h"

namespace GoodsNumbers {
inline NumberRule price() { return {12, NumberLimits::money, NumberRule::NotNegative}; }
inline NumberRule money() { return NumberRule::money(); }
inline NumberRule limit() { return NumberRule::quantity(NumberRule::NotNegative); }
inline NumberRule openingQuantity() { return NumberRule::quantity(NumberRule::AnySign); }
constexpr double pointsLimit = 10000;
inline NumberRule points() { return {0, pointsLimit, NumberRule::NotNegative}; }
} // namespace GoodsNumbers
