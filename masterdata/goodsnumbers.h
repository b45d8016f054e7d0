#pragma once
// What each number of a goods record may hold, the same in the goods editor
// and in the goods import: prices below 100 million (more places than six
// are taken, and the strategy prices keep six), money with two places, stock limits and the
// split ratio as quantities below a million, points as whole numbers; none of
// them negative but an opening quantity, which may lower the stock.
#include "app/formkit.h"

namespace GoodsNumbers {
inline NumberRule price() { return {12, NumberLimits::money, NumberRule::NotNegative}; }
inline NumberRule money() { return NumberRule::money(); }
inline NumberRule limit() { return NumberRule::quantity(NumberRule::NotNegative); }
inline NumberRule openingQuantity() { return NumberRule::quantity(NumberRule::AnySign); }
inline NumberRule points() { return {0, NumberLimits::money, NumberRule::NotNegative}; }
} // namespace GoodsNumbers
