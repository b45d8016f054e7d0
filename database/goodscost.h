#pragma once
#include <QSqlDatabase>

// The goods' cost, decided here and nowhere else: what the units the shop
// holds cost. Σ value ÷ Σ units over the goods' warehouse rows that hold
// units (above 0); with no such row, or those rows holding their units at no
// value (units that came back while the goods had no cost), the last purchase
// price (t_packno.zjjj); without one, the goods' overall price when it is
// above 0 (goods that came in only by other stock-in, returns or transfers);
// else 0.
//
// A warehouse row at or below 0 units that was never priced, and a missing
// row, cost at it; a row holding units keeps its own average. Where the
// warehouses hold units of both signs, the goods' overall price (t_stock.price)
// is this cost too, since netting rows below 0 against rows above 0 gives a
// ratio without a bound.
struct GoodsHolding
{
    double cost = 0;         // the goods' cost
    bool bothSigns = false;  // some warehouse row above 0 units and some below 0
};

namespace GoodsCost {

// Which warehouse rows the units' cost is taken over.
enum class Rows {
    Holding,              // every row holding units
    HoldingAtTheirSign,   // only those whose value is not below 0 (an older file's rows to be put right left out)
};

GoodsHolding read(const QSqlDatabase &db, int goodsid, Rows rows = Rows::Holding);

} // namespace GoodsCost
