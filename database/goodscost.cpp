/*
 * Works out a goods' cost in up to three queries, each tried only when the one before gives none:
 * the warehouse rows' summed value over their summed units, then the last purchase price, then the
 * overall price when above 0, else 0.
 */
#include "database/goodscost.h"

#include "common/numbers.h"
#include "platform/sqlexec.h"

namespace GoodsCost {

GoodsHolding read(const QSqlDatabase &db, int goodsid, Rows rows)
{
    GoodsHolding h;
    double value = 0, units = 0;
    {
        // max(total>0) and max(total<0) are 1 when some row has that sign.
        // Rows::HoldingAtTheirSign also leaves out rows whose amount is below 0.
        const QString statement =
            rows == Rows::Holding
                ? QStringLiteral("select sum(case when total>0 then amount end), sum(case when total>0 then total end), "
                                 "max(total>0), max(total<0) from t_store where goodsid=?")
                : QStringLiteral("select sum(case when total>0 and amount>=0 then amount end), "
                                 "sum(case when total>0 and amount>=0 then total end), "
                                 "max(total>0), max(total<0) from t_store where goodsid=?");
        Sql::Rows r(db, statement, {goodsid});
        if (r.next()) {
            value = r.row().isNull(0) ? 0.0 : r.row().real(0);
            units = r.row().isNull(1) ? 0.0 : r.row().real(1);
            // bothSigns holds only when both maxima read 1.
            h.bothSigns = r.row().integer(2) == 1 && r.row().integer(3) == 1;
        }
    }
    // A value that rounds to 0 at six places falls through to the purchase price; value 120 over
    // 10 units passes on to MovingAverageCost.
    if (units > 0 && RoundTo6(value) != 0) {
        h.cost = MovingAverageCost(value, units);
        return h;
    }
    {
        Sql::Rows r(db, QStringLiteral("select zjjj from t_packno where goodsid=?"), {goodsid});
        if (r.next() && !r.row().isNull(0)) {
            h.cost = r.row().real(0);
            return h;
        }
    }
    Sql::Rows r(db, QStringLiteral("select price from t_stock where goodsid=?"), {goodsid});
    if (r.next() && !r.row().isNull(0) && r.row().real(0) > 0)
        h.cost = r.row().real(0);
    return h;
}

} // namespace GoodsCost
