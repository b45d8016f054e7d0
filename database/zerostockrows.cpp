/*
 * Deletes warehouse rows (t_store) that hold 0 units and takes the value they still carried off
 * the goods' t_stock and t_jxc figures, so the three keep adding up. deleteWarehouseRows reads the
 * matching rows in rowid order, deletes each by store and goods while it is still at 0 units, and
 * sums the values per goods; takeOff then runs once for each goods whose sum is not 0. Stored
 * figures pass through storedValue, which reads empty as 0 and throws on a figure that is no
 * countable number. A result out of range throws a range_error that names the goods.
 */
#include "database/zerostockrows.h"

#include "common/numbers.h"
#include "platform/sqlexec.h"

#include <QMap>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace ZeroStockRows {

namespace {

QString goodsName(const QSqlDatabase &db, qint64 goodsid)
{
    const QVariant name =
        Sql::scalar(db, QStringLiteral("select goods from t_goods_info where goodsid=:g limit 1"), {{"g", goodsid}});
    // When the query yields no valid value, the goods' number stands in for its name.
    return name.isValid() ? name.toString() : QString::number(goodsid);
}

bool countable(double value)
{
    return Figures::inRange(value, Cents::largestAmount);
}

// A stock value as stored: empty is 0 (nothing held), a number as it is,
// anything else throws naming the figure (`what`).
double storedValue(const QVariant &stored, const std::function<QString()> &what)
{
    if (stored.isNull())
        return 0;
    const double value = Sql::figure(stored);
    if (countable(value))
        return value;
    // Only this path calls what(), so the name lookup runs just when a figure is refused.
    return Sql::requireFigure(stored, Cents::largestAmount, what());
}

// Takes `value` off the goods' t_stock row and its t_jxc row, where they exist.
void takeOff(const QSqlDatabase &db, qint64 goodsid, double value)
{
    QVariant total, amount;
    bool stock = false;
    {
        Sql::Rows r(db, QStringLiteral("select total, amount from t_stock where goodsid=?"), {goodsid});
        if (r.next()) {
            stock = true;
            total = r.row().value(0);
            amount = r.row().value(1);
        }
    }
    // A missing or out-of-range t_stock row is skipped, not refused; only the result of the
    // subtraction is checked.
    const double t = Sql::figure(total), a = Sql::figure(amount);
    if (stock && countable(t) && countable(a)) {
        const double left = RoundTo6(a - value);
        if (!countable(left))
            throw std::range_error(Figures::lineRefusal(goodsName(db, goodsid)).toStdString());
        // At 0 units the price keeps its last value; otherwise it becomes the moving average of
        // the new amount over the units.
        if (RoundTo6(t) != 0)
            Sql::write(db, QStringLiteral("update t_stock set amount=?, price=? where goodsid=?"),
                       {left, MovingAverageCost(left, t), goodsid});
        else
            Sql::write(db, QStringLiteral("update t_stock set amount=? where goodsid=?"), {left, goodsid});
    }

    QVariant running;
    bool jxc = false;
    {
        Sql::Rows r(db, QStringLiteral("select amount from t_jxc where goodsid=?"), {goodsid});
        if (r.next()) {
            jxc = true;
            running = r.row().value(0);
        }
    }
    if (!jxc)
        return;
    // Unlike t_stock, a t_jxc figure that is no number throws here rather than being skipped.
    const double before = storedValue(running, [&] {
        return QStringLiteral("商品【%1】进销存汇总的库存金额").arg(goodsName(db, goodsid));
    });
    const double after = RoundTo6(before - value);
    if (!countable(after))
        throw std::range_error(Figures::lineRefusal(goodsName(db, goodsid)).toStdString());
    Sql::write(db, QStringLiteral("update t_jxc set amount=? where goodsid=?"), {after, goodsid});
}

} // namespace

int deleteWarehouseRows(const QSqlDatabase &db, const QString &condition, const QVariantMap &params)
{
    QString select = QStringLiteral("select store, goodsid, amount from t_store where total=0");
    // The caller's condition is wrapped in parentheses so that an OR in it cannot widen the
    // total=0 filter; its placeholders are bound from params.
    if (!condition.isEmpty())
        select += QStringLiteral(" and (") + condition + QLatin1Char(')');
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    Sql::select(db, select + QStringLiteral(" order by rowid"), params, &fields, &rows);

    int deleted = 0;
    QMap<qint64, double> taken;  // by goods: the value its deleted rows held
    for (const QVector<QVariant> &row : qAsConst(rows)) {
        const QVariant store = row.at(0);
        const qint64 goodsid = row.at(1).toLongLong();
        const double value = RoundTo6(storedValue(row.at(2), [&] {
            return QStringLiteral("商品【%1】在仓库【%2】的库存金额").arg(goodsName(db, goodsid), store.toString());
        }));
        // By its key, still at 0 units: the row just read, nothing else.
        deleted += Sql::write(db, QStringLiteral("delete from t_store where store is ? and goodsid is ? and total=0"),
                              {store, row.at(1)});
        // Values add up per goods: rows of one goods holding 5 and -2 give 3, which takeOff takes
        // off in one step.
        if (value != 0)
            taken[goodsid] = RoundTo6(taken.value(goodsid) + value);
    }
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (it.value() != 0)
            takeOff(db, it.key(), it.value());
    // The count of rows the deletes removed, which can differ from the number of rows read.
    return deleted;
}

} // namespace ZeroStockRows
