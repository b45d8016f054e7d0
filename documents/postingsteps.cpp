/*
 * Posts documents into the stock, statistics, pack-number, partner and account tables through one
 * database connection. StockValuation holds pure moving-average arithmetic for one warehouse row,
 * including stock that has gone below zero. PostingSteps reads rows, refuses figures it cannot
 * count by throwing, and writes everything back rounded to six decimals. moveStock shows the usual
 * order: read the warehouse row and its carrying cost, value the movement, save the warehouse row,
 * re-derive the goods row in t_stock, then add to t_jxc. Two pieces of state are shared between
 * calls: m_stockSeen and m_stockReadable link saveStore to moveGoodsRow, and m_jxc keeps the
 * statistics statements built for the last set of columns.
 */
#include "documents/postingsteps.h"

#include "common/numbers.h"
#include "common/pinyin.h"
#include "database/goodscost.h"
#include "database/keyalloc.h"
#include "platform/sqlexec.h"

#include <QStringList>
#include <QVarLengthArray>

#include <cmath>

#include <limits>
#include <utility>
#include <stdexcept>

namespace {

// The row's value before a movement, as it stands.
double carriedValue(const StockFigures &row)
{
    // A missing row carries no value. That lets the valuation treat a first movement into a
    // warehouse like a movement into an empty row.
    return row.exists ? row.amount : 0;
}

// Works out the row after the movement. Total is what was held plus quantity; the amount is forced
// to 0 whenever the total lands on 0; price is the MovingAverageCost while units remain, else the
// given price. value is the change in amount. For example, total 10 and amount 50 moved by -4 to
// an amount of 30 gives total 6 and value -20.
StockMovement movement(const StockFigures &row, double quantity, double after, double price)
{
    StockMovement m;
    m.quantity = quantity;
    m.after = row;
    m.after.total = RoundTo6((row.exists ? row.total : 0) + quantity);
    m.after.amount = m.after.total == 0 ? 0 : RoundTo6(after);
    m.after.price = m.after.total > 0 ? MovingAverageCost(m.after.amount, m.after.total) : RoundTo6(price);
    m.value = RoundTo6(m.after.amount - (row.exists ? row.amount : 0));
    return m;
}

// A value that moved from `base` keeps base's side of 0: part of what a row
// holds never leaves it owing value, and never makes it hold more.
double sameSide(double base, double value)
{
    // For example, base 50 with value -3 gives 0, and base -20 with value 5 gives 0. A value on
    // base's own side passes unchanged.
    return base >= 0 ? qMax(0.0, value) : qMin(0.0, value);
}

} // namespace

namespace StockValuation {

// Splits on what is left after the units leave. Above 0, the row keeps its value less units times
// carrying. At exactly 0, after stays 0. Below 0, a row that held units carries only the shortfall
// at the carrying price; a row already short simply loses the carried units. For example, held 10,
// value 50, carrying 5: selling 4 leaves 30, while selling 12 leaves -10 with a value of -60.
StockMovement outflow(const StockFigures &row, double units, double carrying)
{
    // inflow sends negative units back here, and this sends them to inflow. Each hand-off flips
    // the sign to positive, so the pair cannot loop.
    if (units < 0)  // units coming back: at the carrying cost
        return inflow(row, -units, RoundTo6(-units * carrying), carrying);
    const double held = row.exists ? row.total : 0;
    const double base = carriedValue(row);
    const double left = RoundTo6(held - units);
    double after = 0;
    if (left > 0) {
        // Part of what the row holds, at its average.
        after = sameSide(base, RoundTo6(base - RoundTo6(units * carrying)));
    } else if (left < 0) {
        // Below 0: what it held goes, and the units sold past 0 are carried
        // at its last price.
        after = held > 0 ? RoundTo6(left * carrying) : RoundTo6(base - RoundTo6(units * carrying));
    }
    StockMovement m = movement(row, -units, after, carrying);
    m.own = m.value;
    m.unitCost = carrying;
    return m;
}

StockMovement inflow(const StockFigures &row, double units, double ownValue, double carrying)
{
    if (units < 0)  // units going out leave at the carrying cost, whatever the line says
        return outflow(row, -units, carrying);
    const double held = row.exists ? row.total : 0;
    const double base = carriedValue(row);
    const double left = RoundTo6(held + units);
    // The inflow's own unit cost. With zero units there is nothing to divide by, so the carrying
    // cost stands in.
    const double own = units != 0 ? RoundTo6(ownValue / units) : carrying;
    double after = 0;
    double price = own;
    if (held >= 0) {
        // For example, held -10 carrying -50: 4 units in leave -6, and after is -50 × -6 / -10 =
        // -30 at the row's old price. 15 units worth 90 leave 5, and after is 90 × 5 / 15 = 30.
        // The price chosen here only counts when the total ends at or below 0, because movement
        // averages otherwise.
        after = RoundTo6(base + ownValue);
    } else if (left < 0) {
        // Only fills the shortfall: what is still short keeps its share of
        // what the row carried, and its price (a row never priced stays so).
        after = RoundTo6(base * left / held);
        price = row.price;
    } else if (left > 0) {
        // The shortfall filled; the units above 0 at the inflow's own cost.
        after = RoundTo6(ownValue * left / units);
    } else {
        // Back at 0: a priced row keeps its price, one never priced takes
        // the cost of what filled it.
        price = row.price > 0 ? row.price : own;
    }
    StockMovement m = movement(row, units, after, price);
    m.own = RoundTo6(ownValue);
    m.unitCost = own;
    return m;
}

// An outgoing quantity ignores unitCost and leaves at the carrying cost. An incoming one is valued
// at quantity times unitCost.
StockMovement move(const StockFigures &row, double quantity, double unitCost, double carrying)
{
    if (quantity < 0)
        return outflow(row, -quantity, carrying);
    return inflow(row, quantity, RoundTo6(quantity * unitCost), carrying);
}

// Changes only the value, never the total. Only a row that exists, holds units and gets a nonzero
// share moves. A row with a value of 0 or more is kept from going below 0; a negative value takes
// the share unclamped. The share is recorded as the movement's own value.
StockMovement adjustment(const StockFigures &row, double share)
{
    const double base = carriedValue(row);
    double after = base;
    if (row.exists && row.total > 0 && share != 0)
        after = base >= 0 ? qMax(0.0, RoundTo6(base + share)) : RoundTo6(base + share);
    StockMovement m = movement(row, 0, after, row.price);
    m.own = share;
    return m;
}

// Spreads an adjustment amount over warehouse rows. The net held, counting negative rows, caps the
// units that take value. For example, 10 adjusted units worth 100 with a net of 6 give a part of
// 60. A receipt warehouse holding 4 takes 40. The remaining 20 goes over rows B holding 3 and C
// holding 1 as 15 and 5, with C as the last taking the remainder.
QVector<double> adjustmentShares(const QVector<StockFigures> &rows, int first, double adjustedUnits, double amount)
{
    QVector<double> shares(rows.size(), 0.0);
    const auto holds = [&rows](int i) { return rows[i].exists && rows[i].total > 0 ? rows[i].total : 0.0; };
    double net = 0, others = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].exists)
            net += rows[i].total;
        if (i != first)
            others += holds(i);
    }
    net = RoundTo6(net);
    others = RoundTo6(others);
    const double size = std::fabs(adjustedUnits);
    // A net of 0 or less, or no adjusted units, leaves every share at 0.
    if (net <= 0 || size == 0)
        return shares;
    // The adjusted units the shop still holds take their share; what was
    // sold changed what was owed, not the value of stock.
    const double held = qMin(size, net);
    const double part = held >= size ? amount : RoundTo6(amount * held / size);
    // The receipt's own warehouse first, as far as it holds them; the rest
    // over the other rows holding units, in proportion, the last taking
    // what is left so that the shares add up to the part.
    const double firstUnits = first >= 0 ? qMin(held, holds(first)) : 0.0;
    if (first >= 0)
        shares[first] = firstUnits >= held ? part : RoundTo6(part * firstUnits / held);
    const double rest = RoundTo6(part - (first >= 0 ? shares[first] : 0.0));
    if (rest == 0 || others <= 0)
        return shares;
    int last = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (i != first && holds(i) > 0)
            last = i;
    double given = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == first || holds(i) <= 0)
            continue;
        shares[i] = i == last ? RoundTo6(rest - given) : RoundTo6(rest * holds(i) / others);
        given = RoundTo6(given + shares[i]);
    }
    return shares;
}

} // namespace StockValuation

// A percentage rounded to six decimals; profit 25 on sales 200 gives 12.5. With no sales, any
// profit counts as 100 and no profit as 0.
double MarginRate(double profit, double sales)
{
    if (sales != 0 && profit != 0)
        return RoundTo6(profit / sales * 100);
    if (sales != 0)
        return 0;
    return profit != 0 ? 100 : 0;
}

PostingSteps::PostingSteps(const QSqlDatabase &db) : m_db(db) {}

// True when the statement returns at least one row, with value bound as its single parameter.
bool PostingSteps::anyRow(const QString &statement, const QVariant &value) const
{
    Sql::Rows r(m_db, statement, {value});
    return r.next();
}

namespace {

// A value as the books keep it: an empty text is '' (a null QString would be
// bound as NULL), and no negative zero (-0 + 0 is 0).
QVariant storable(const QVariant &value)
{
    // Adding 0.0 turns -0.0 into +0.0. A null QString becomes an empty literal so that it binds as
    // text.
    if (value.userType() == QMetaType::Double)
        return value.toDouble() + 0.0;
    if (value.userType() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

// True only for the two values that storable would change, so insertValues leaves every other
// value as it is.
bool needsStorable(const QVariant &value)
{
    if (value.userType() == QMetaType::Double)
        return value.toDouble() == 0 && std::signbit(value.toDouble());
    return value.userType() == QMetaType::QString && value.toString().isNull();
}

} // namespace

bool PostingSteps::warehouseExists(const QString &store) const
{
    return anyRow(QStringLiteral("select 1 from t_store_info where store=?"), store);
}

// The first partner by rowid when several share the name. 0 means none, and ensurePartner relies
// on that.
int PostingSteps::partnerId(const QString &name) const
{
    Sql::Rows r(m_db, QStringLiteral("select companyid from t_company_info where companyinfo=? order by rowid limit 1"), {name});
    return r.next() ? int(r.row().integer(0)) : 0;
}

// No employee gives -1 here, unlike partnerId's 0.
int PostingSteps::employeeId(const QString &name) const
{
    Sql::Rows r(m_db, QStringLiteral("select userid from t_user_info_detail where name=? limit 1"), {name});
    return r.next() ? int(r.row().integer(0)) : -1;
}

bool PostingSteps::accountExists(const QString &name) const
{
    return anyRow(QStringLiteral("select 1 from t_yh_detail where yhname=?"), name);
}

// zjjj of the goods' pack row, or 0 when the goods has none.
double PostingSteps::latestPurchasePrice(int goodsid) const
{
    Sql::Rows r(m_db, QStringLiteral("select zjjj from t_packno where goodsid=?"), {goodsid});
    return r.next() ? r.row().real(0) : 0;
}

// Uses the warehouse row's own price while it holds units or has a positive price. Otherwise falls
// back to the goods-wide cost from GoodsCost::read.
double PostingSteps::carryingCost(const StockFigures &row, int goodsid) const
{
    if (row.exists && (row.total > 0 || row.price > 0))
        return row.price;
    return GoodsCost::read(m_db, goodsid).cost;
}

namespace {

// Refuses before adding when the value is already at int's maximum, so value + 1 cannot overflow.
// A stored 0, or the 0 callers pass when there is no row, gives 1.
int plusOne(qint64 value, const QString &statement)  // no row or NULL: 0
{
    if (value >= std::numeric_limits<int>::max())
        throw SqlError(QStringLiteral("编号已达上限，无法再分配"), statement);
    return value < 0 ? 1 : int(value + 1);
}

} // namespace

// Only reads. The new number reaches t_packno later through postPackNoPurchase or postPackNoCost.
int PostingSteps::nextPackNo(int goodsid) const
{
    const QString statement = QStringLiteral("select packno from t_packno where goodsid=?");
    Sql::Rows r(m_db, statement, {goodsid});
    return plusOne(r.next() ? r.row().integer(0) : 0, statement);
}

int PostingSteps::nextPackReturnNo(int goodsid) const
{
    const QString statement = QStringLiteral("select packthno from t_packthno where goodsid=?");
    Sql::Rows r(m_db, statement, {goodsid});
    return plusOne(r.next() ? r.row().integer(0) : 0, statement);
}

namespace {

// A stock or statistics figure as the books count it: a finite number below
// the books' bound. NULL, text (Sql::figure gives NaN) and inf are none.
bool countable(double value)
{
    // Figures::inRange with Cents::largestAmount as the bound. Reading a stored value through
    // Sql::figure first turns text into NaN, which fails here.
    return Figures::inRange(value, Cents::largestAmount);
}

} // namespace

QString PostingSteps::goodsName(int goodsid) const
{
    Sql::Rows r(m_db, QStringLiteral("select goods from t_goods_info where goodsid=? limit 1"), {goodsid});
    // Falls back to the goodsid as text so that a refusal message still names the goods.
    return r.next() ? QString::fromUtf8(r.row().utf8(0)) : QString::number(goodsid);
}

// Used for t_store figures, where an uncountable figure stops the posting. An uncountable t_stock
// figure is instead rebuilt from the warehouse rows.
double PostingSteps::warehouseFigure(const QVariant &stored, int goodsid, const QString &store, const char *figure) const
{
    const double value = Sql::figure(stored);
    if (countable(value))
        return value;
    // Throws, naming the goods, the warehouse and the figure.
    return Sql::requireFigure(stored, Cents::largestAmount,
                              QStringLiteral("商品【%1】在仓库【%2】的%3")
                                  .arg(goodsName(goodsid), store, QString::fromUtf8(figure)));
}

StockFigures PostingSteps::stockRow(int goodsid) const
{
    // The values are copied out inside an inner block so the query is closed before the next step
    // reads the warehouse rows.
    QVariant total, amount, price;
    {
        Sql::Rows r(m_db, QStringLiteral("select total, amount, price from t_stock where goodsid=?"), {goodsid});
        if (!r.next())
            return StockFigures();
        total = r.row().value(0);
        amount = r.row().value(1);
        price = r.row().value(2);
    }
    const double t = Sql::figure(total), a = Sql::figure(amount);
    if (!countable(t) || !countable(a))
        return stockFromWarehouses(goodsid);
    const double p = Sql::figure(price);
    // A stored price that cannot be counted gives way to the MovingAverageCost of amount and
    // total.
    return {true, t, a, countable(p) ? p : MovingAverageCost(a, t)};
}

StockFigures PostingSteps::stockFromWarehouses(int goodsid) const
{
    // All rows are copied out and the query closed before warehouseFigure can run its own
    // goodsName query. The first unreadable warehouse figure throws.
    QVector<QVector<QVariant>> rows;
    {
        Sql::Rows r(m_db, QStringLiteral("select store, total, amount from t_store where goodsid=? order by rowid"),
                    {goodsid});
        while (r.next())
            rows.append({r.row().value(0), r.row().value(1), r.row().value(2)});
    }
    double total = 0, amount = 0;
    for (const QVector<QVariant> &row : qAsConst(rows)) {
        const QString store = row.at(0).toString();
        total += warehouseFigure(row.at(1), goodsid, store, "库存数量");
        amount += warehouseFigure(row.at(2), goodsid, store, "库存金额");
    }
    StockFigures f{true, RoundTo6(total), RoundTo6(amount), 0};
    f.price = MovingAverageCost(f.amount, f.total);
    return f;
}

StockFigures PostingSteps::storeRow(const QString &store, int goodsid) const
{
    QVariant total, amount, price;
    {
        // A missing row returns StockFigures() before any figure is checked.
        Sql::Rows r(m_db, QStringLiteral("select total, amount, price from t_store where store=? and goodsid=?"),
                    {store, goodsid});
        if (!r.next())
            return StockFigures();
        total = r.row().value(0);
        amount = r.row().value(1);
        price = r.row().value(2);
    }
    StockFigures f;
    f.exists = true;
    f.total = warehouseFigure(total, goodsid, store, "库存数量");
    f.amount = warehouseFigure(amount, goodsid, store, "库存金额");
    // The unit cost is the value over the quantity, as every posting leaves it.
    const double p = Sql::figure(price);
    f.price = countable(p) ? p : MovingAverageCost(f.amount, f.total);
    return f;
}

// Runs at most once per goods for this PostingSteps, before that goods' first warehouse write. If
// the t_stock figures cannot be counted, they are overwritten with sums of the warehouse rows as
// they stand before the posting. A readable row is kept in m_stockSeen, as stockRow would read it.
// A goods with no t_stock row gets neither a rebuild nor a remembered row.
void PostingSteps::rebuildStockBeforeItsWarehouses(int goodsid)
{
    if (m_stockReadable.contains(goodsid))
        return;
    bool rebuild = false;
    {
        Sql::Rows r(m_db, QStringLiteral("select total, amount, price from t_stock where goodsid=?"), {goodsid});
        if (r.next()) {
            const double t = r.row().figure(0), a = r.row().figure(1);
            rebuild = !(countable(t) && countable(a));
            if (!rebuild) {
                // As stockRow reads it, for stockRowAfterSaveStore.
                const double p = r.row().figure(2);
                m_stockSeen = {goodsid, {true, t, a, countable(p) ? p : MovingAverageCost(a, t)}};
            }
        }
    }
    if (rebuild) {
        const StockFigures f = stockFromWarehouses(goodsid);
        Sql::write(m_db, QStringLiteral("update t_stock set total=?, amount=?, price=? where goodsid=?"),
                   {f.total, f.amount, f.price, goodsid});
    }
    m_stockReadable.insert(goodsid);
}

namespace {

// Quantities and values reach the stock tables rounded to six decimals, so
// that quantities which cancel in decimal (0.1 + 0.2 - 0.3) cancel in the
// books too instead of leaving a binary residue.
void roundForStorage(StockFigures &f)
{
    f.total = RoundTo6(f.total);
    f.amount = RoundTo6(f.amount);
    f.price = RoundTo6(f.price);
}

// A stored money figure read for a running total: an empty one is 0; text
// is no figure, and the range check refuses it.
double storedMoney(const Sql::RowView &row, int column)
{
    // NULL counts as 0. Text still goes through figure and then fails the range check later.
    return row.isNull(column) ? 0.0 : row.figure(column);
}

} // namespace

QString PostingSteps::goodsRefusal(int goodsid) const
{
    return Figures::lineRefusal(goodsName(goodsid));
}

// Throws std::range_error with the goods' refusal text at the first figure out of range; the
// figures after it are not looked at.
void PostingSteps::requireRunning(int goodsid, std::initializer_list<double> figures) const
{
    for (double v : figures)
        if (!Figures::inRange(v, Cents::largestAmount))
            throw std::range_error(goodsRefusal(goodsid).toStdString());
}

// Takes m_stockSeen and clears it in the same step, so a remembered row is used at most once. It
// is used only for the same goodsid; otherwise t_stock is read again.
StockFigures PostingSteps::stockRowAfterSaveStore(int goodsid)
{
    const std::optional<SeenStock> seen = std::exchange(m_stockSeen, std::nullopt);
    return seen && seen->goodsid == goodsid ? seen->figures : stockRow(goodsid);
}

void PostingSteps::saveStock(int goodsid, StockFigures &f)
{
    // Clearing first means no later call can reuse a row remembered from before this write.
    m_stockSeen.reset();
    roundForStorage(f);
    // Only the running total and amount are range-checked; the price is not.
    requireRunning(goodsid, {f.total, f.amount});
    if (f.exists)
        Sql::write(m_db, QStringLiteral("update t_stock set total=?, amount=?, price=? where goodsid=?"),
                   {f.total, f.amount, f.price, goodsid});
    else
        Sql::write(m_db, QStringLiteral("insert into t_stock (goodsid, total, amount, price) values (?, ?, ?, ?)"),
                   {goodsid, f.total, f.amount, f.price});
    // Marks the row as stored, so the next save through the same figures updates the row instead
    // of inserting a second one.
    f.exists = true;
}

void PostingSteps::saveStore(const QString &store, int goodsid, StockFigures &f)
{
    // The reset comes before the rebuild. That way, after the first save of a goods, m_stockSeen
    // holds its pre-posting t_stock row for moveGoodsRow. On later saves the rebuild returns early
    // and leaves it empty, so the row is read from the table.
    m_stockSeen.reset();
    rebuildStockBeforeItsWarehouses(goodsid);
    roundForStorage(f);
    requireRunning(goodsid, {f.total, f.amount});
    if (f.exists)
        Sql::write(m_db, QStringLiteral("update t_store set total=?, amount=?, price=? where store=? and goodsid=?"),
                   {f.total, f.amount, f.price, store, goodsid});
    else
        Sql::write(m_db, QStringLiteral("insert into t_store (store, goodsid, total, amount, price) values (?, ?, ?, ?, ?)"),
                   {store, goodsid, f.total, f.amount, f.price});
    f.exists = true;
}

namespace {

// The statistics' columns as the 进销存 listing names them.
QString jxcCaption(const char *column)
{
    // Captions for refusal messages. A column not in the table is shown under its own name.
    static const struct {
        const char *column, *caption;
    } captions[] = {
        {"total", "当前库存"},    {"amount", "库存金额"},   {"totalqc", "期初库存"},  {"totalcg", "采购数量"},
        {"totaltj", "调价数量"},  {"totalls", "零售数量"},  {"totalxs", "销售数量"},  {"totalby", "报溢数量"},
        {"totalyd", "异动数量"},  {"totalyk", "盈亏数量"},  {"totalkb", "捆绑数量"},  {"totalcf", "拆分数量"},
        {"amountqc", "期初金额"}, {"amountcg", "采购金额"}, {"amounttj", "调价金额"}, {"amountls", "零售金额"},
        {"lsml", "零售毛利"},     {"lsmll", "零售毛利率"},  {"amountxs", "销售金额"}, {"ml", "销售毛利"},
        {"mll", "销售毛利率"},    {"amountby", "报溢金额"}, {"amountyk", "盈亏金额"}, {"amountyd", "异动金额"},
        {"amountkb", "捆绑金额"}, {"amountcf", "拆分金额"}};
    for (const auto &c : captions)
        if (qstrcmp(c.column, column) == 0)
            return QString::fromUtf8(c.caption);
    return QString::fromLatin1(column);
}

} // namespace

double PostingSteps::requireJxcFigure(const QVariant &stored, int goodsid, const char *column) const
{
    // An empty statistics column counts as 0. A stored value that cannot be counted makes
    // requireFigure throw, naming the goods and the caption.
    if (stored.isNull())
        return 0;
    const double value = Sql::figure(stored);
    if (countable(value))
        return value;
    return Sql::requireFigure(stored, Cents::largestAmount,
                              QStringLiteral("商品【%1】进销存汇总的%2").arg(goodsName(goodsid), jxcCaption(column)));
}

void PostingSteps::addToJxc(int goodsid, const QVector<JxcChange> &changes, bool margin)
{
    // The margin form keeps ml as profit over amountxs as sales, in the rate column mll.
    if (margin)
        addToJxc(goodsid, changes, JxcMargin{"ml", "amountxs", "mll"});
    else
        addToJxc(goodsid, changes, JxcMargin{});
}

// Gathers the distinct columns, reads them, adds the deltas, checks the running figures and writes
// the row. For example, an existing amountxs 900 and ml 270, changed by +100 and +30, become 1000
// and 300, and mll becomes 30. The sales column is read but written only if a change names it.
// Duplicate names in changes add up in one column.
void PostingSteps::addToJxc(int goodsid, const QVector<JxcChange> &changes, const JxcMargin &m)
{
    // Every line of a posting comes here: the columns are a few names from
    // the program, kept in a small array instead of lists and maps of texts.
    struct Column
    {
        const char *name;
        double value;
        bool written;
    };
    QVarLengthArray<Column, 12> columns;
    // Returns the index for a name, adding it on first sight. A column once marked written stays
    // written.
    const auto column = [&columns](const char *name, bool written) {
        for (int i = 0; i < columns.size(); ++i)
            if (qstrcmp(columns[i].name, name) == 0) {
                columns[i].written = columns[i].written || written;
                return i;
            }
        columns.append({name, 0.0, written});
        return int(columns.size()) - 1;
    };
    for (const JxcChange &c : changes)
        column(c.column, true);
    const bool margin = m.profit != nullptr;
    // The profit column joins as written and the sales column as read only; either may already be
    // among the changes.
    const int profit = margin ? column(m.profit, true) : -1;
    const int sales = margin ? column(m.sales, false) : -1;

    // Every line of a kind names the same columns: the texts are built for
    // the first line and kept while the columns stay the same.
    bool same = m_jxc.columns.size() == columns.size() + (margin ? 1 : 0);
    for (int i = 0; same && i < columns.size(); ++i)
        same = m_jxc.columns[i] == columns[i].name && m_jxc.written[i] == columns[i].written;
    if (same && margin)
        same = m_jxc.columns.last() == m.rate;  // names compared as texts
    if (!same) {
        m_jxc = {};
        QString select = QStringLiteral("select ");
        QString update = QStringLiteral("update t_jxc set ");
        bool first = true;
        for (int i = 0; i < columns.size(); ++i) {
            m_jxc.columns << QByteArray(columns[i].name);
            m_jxc.written << columns[i].written;
            if (i > 0)
                select += QLatin1String(", ");
            select += QLatin1String(columns[i].name);
        }
        if (margin) {
            m_jxc.columns << QByteArray(m.rate);
            m_jxc.written << true;
        }
        // The rate column is the last entry and is always written, so it lands last in the update
        // after the other written columns.
        for (int i = 0; i < m_jxc.columns.size(); ++i) {
            if (!m_jxc.written[i])
                continue;
            if (!first)
                update += QLatin1String(", ");
            first = false;
            update += QLatin1String(m_jxc.columns[i]) + QLatin1String("=?");
        }
        // The select lists every column in columns' order, so row index i matches columns[i]. The
        // rate is not read.
        m_jxc.select = select + QLatin1String(" from t_jxc where goodsid=?");
        m_jxc.update = update + QLatin1String(" where goodsid=?");
    }
    bool exists = false;
    int unreadable = -1;
    QVariant unreadableValue;
    {
        Sql::Rows r(m_db, m_jxc.select, {goodsid});
        exists = r.next();
        // A column no posting of its kind has written yet is empty, and
        // counts as 0; text or inf is no figure.
        for (int i = 0; exists && i < columns.size(); ++i) {
            columns[i].value = r.row().isNull(i) ? 0.0 : r.row().figure(i);
            if (unreadable < 0 && !countable(columns[i].value)) {
                unreadable = i;
                unreadableValue = r.row().value(i);
            }
        }
    }
    // Only the first unreadable column is reported, after the query has closed.
    if (unreadable >= 0)
        requireJxcFigure(unreadableValue, goodsid, columns[unreadable].name);

    // Deltas are applied in the order given, each rounded to six decimals.
    for (const JxcChange &c : changes) {
        Column &col = columns[column(c.column, true)];
        col.value = RoundTo6(col.value + c.delta);
    }
    // Every running quantity and amount written; the margin rate is a ratio.
    for (const Column &c : qAsConst(columns))
        if (c.written)
            requireRunning(goodsid, {c.value});
    // The rate uses the profit and sales values after this posting's deltas.
    if (margin)
        columns.append({m.rate, MarginRate(columns[profit].value, columns[sales].value), true});

    // Only the columns that changed are written.
    if (!exists) {
        QVariantMap row{{QStringLiteral("goodsid"), goodsid}};
        for (const Column &c : qAsConst(columns))
            if (c.written)
                row.insert(QLatin1String(c.name), c.value);
        insertRow(QStringLiteral("t_jxc"), row);
        return;
    }
    QVector<QVariant> values;
    values.reserve(columns.size() + 1);
    for (const Column &c : qAsConst(columns))
        if (c.written)
            values << c.value;
    values << goodsid;
    Sql::write(m_db, m_jxc.update, values);
}

// zjjj takes the latest price, zdjj and zgjj keep the lowest and highest, and pjcb the cost. For
// example, lowest 4, highest 6 and price 7 store 4 and 7. A new row starts with all three prices
// equal to the price.
void PostingSteps::postPackNoPurchase(int goodsid, int number, double price, double cost)
{
    bool exists = false, lowestSet = false, highestSet = false;
    double lowest = 0, highest = 0;
    {
        Sql::Rows r(m_db, QStringLiteral("select zdjj, zgjj from t_packno where goodsid=?"), {goodsid});
        exists = r.next();
        if (exists) {
            lowestSet = !r.row().isNull(0);
            highestSet = !r.row().isNull(1);
            lowest = r.row().real(0);
            highest = r.row().real(1);
        }
    }
    if (!exists) {
        insertRow(QStringLiteral("t_packno"), {{QStringLiteral("goodsid"), goodsid}, {QStringLiteral("packno"), number},
                                               {QStringLiteral("zjjj"), price}, {QStringLiteral("zdjj"), price},
                                               {QStringLiteral("zgjj"), price}, {QStringLiteral("pjcb"), cost}});
        return;
    }
    // An empty lowest or highest price is unset, not 0: the price takes its place.
    const double zdjj = !lowestSet || lowest > price ? price : lowest;
    const double zgjj = !highestSet || highest < price ? price : highest;
    Sql::write(m_db, QStringLiteral("update t_packno set packno=?, zjjj=?, zdjj=?, zgjj=?, pjcb=? where goodsid=?"),
               {number, price, zdjj, zgjj, cost, goodsid});
}

// Only the cost changes on an existing row. newRowNumber is used only when no row was updated and
// a new one is inserted.
void PostingSteps::postPackNoCost(int goodsid, int newRowNumber, double cost)
{
    if (Sql::write(m_db, QStringLiteral("update t_packno set pjcb=? where goodsid=?"), {cost, goodsid}) == 0)
        insertRow(QStringLiteral("t_packno"), {{QStringLiteral("goodsid"), goodsid}, {QStringLiteral("packno"), newRowNumber},
                                               {QStringLiteral("pjcb"), cost}});
}

void PostingSteps::postPackThNo(int goodsid, int number, bool withCost, double cost)
{
    // Without withCost an existing pjcb stays as it is, and an inserted row gets no pjcb column.
    const int changed =
        withCost ? Sql::write(m_db, QStringLiteral("update t_packthno set packthno=?, pjcb=? where goodsid=?"),
                              {number, cost, goodsid})
                 : Sql::write(m_db, QStringLiteral("update t_packthno set packthno=? where goodsid=?"), {number, goodsid});
    if (changed == 0) {
        QVariantMap row{{QStringLiteral("goodsid"), goodsid}, {QStringLiteral("packthno"), number}};
        if (withCost)
            row.insert(QStringLiteral("pjcb"), cost);
        insertRow(QStringLiteral("t_packthno"), row);
    }
}

// QVariantMap keeps its keys sorted, and keys() and values() come out in the same order, so each
// value lands on its own column.
void PostingSteps::insertRow(const QString &table, const QVariantMap &columns)
{
    // The columns are names from the program, never from input; the values
    // bind by position, in the map's order.
    insertValues(insertStatement(table, columns.keys()), columns.values().toVector());
}

// For example, table t with columns a and b gives insert into t (a, b) values (?, ?).
QString PostingSteps::insertStatement(const QString &table, const QStringList &columns)
{
    QString marks;
    for (int i = 0; i < columns.size(); ++i)
        marks += i == 0 ? QLatin1String("?") : QLatin1String(", ?");
    return QStringLiteral("insert into ") + table + QLatin1String(" (") + columns.join(QLatin1String(", "))
           + QLatin1String(") values (") + marks + QLatin1Char(')');
}

void PostingSteps::insertValues(const QString &statement, QVector<QVariant> values)
{
    for (QVariant &v : values)
        if (needsStorable(v))
            v = storable(v);
    Sql::write(m_db, statement, values);
}

// Adds to every t_company_info row with this companyid through Cents::added. The receivable flag
// chooses between the ys and yf column triple.
void PostingSteps::addToPartnerBalance(int companyid, bool receivable, double total, double settled, double unsettled)
{
    const QString columns = receivable ? QStringLiteral("amountys, ysyjs, yswjs") : QStringLiteral("amountyf, yfyjs, yfwjs");
    struct Balance
    {
        qint64 rowid;
        double total, settled, unsettled;
    };
    QVarLengthArray<Balance, 2> rows;
    {
        Sql::Rows r(m_db, QStringLiteral("select rowid, %1 from t_company_info where companyid=?").arg(columns), {companyid});
        while (r.next()) {
            const Sql::RowView &row = r.row();
            rows.append({row.integer(0), storedMoney(row, 1), storedMoney(row, 2), storedMoney(row, 3)});
        }
    }
    const QString statement = receivable
                                  ? QStringLiteral("update t_company_info set amountys=?, ysyjs=?, yswjs=? where rowid=?")
                                  : QStringLiteral("update t_company_info set amountyf=?, yfyjs=?, yfwjs=? where rowid=?");
    for (const Balance &b : qAsConst(rows))
        Sql::write(m_db, statement,
                   {Cents::added(b.total, total), Cents::added(b.settled, settled), Cents::added(b.unsettled, unsettled), b.rowid});
}

// Takes the lowest ID of the named account and adds both deltas through Cents::added. A missing
// account gives false, unless createCash is set and the name is 现金, in which case the row is
// inserted starting from 0. The column name is formatted into the statement.
bool PostingSteps::moveAccount(const QString &account, const QString &column, double columnDelta, double amountDelta,
                               bool createCash)
{
    qint64 id = 0;
    bool found = false;
    double columnValue = 0, amount = 0;
    {
        Sql::Rows r(m_db, QStringLiteral("select ID, %1, amount from t_yh_detail where yhname=? order by ID limit 1").arg(column),
                    {account});
        found = r.next();
        if (found) {
            id = r.row().integer(0);
            columnValue = storedMoney(r.row(), 1);
            amount = storedMoney(r.row(), 2);
        }
    }
    if (!found) {
        if (!createCash || account != QStringLiteral("现金"))
            return false;
        insertRow(QStringLiteral("t_yh_detail"), {{QStringLiteral("yhname"), account},
                                                  {column, Cents::added(0, columnDelta)},
                                                  {QStringLiteral("amount"), Cents::added(0, amountDelta)}});
        return true;
    }
    Sql::write(m_db, QStringLiteral("update t_yh_detail set %1=?, amount=? where ID=?").arg(column),
               {Cents::added(columnValue, columnDelta), Cents::added(amount, amountDelta), id});
    return true;
}

// An existing name returns its id unchanged. Otherwise a new id is taken, the partner class is
// created under the root 全部 if absent (and the root itself if absent), and the partner is inserted
// with its pinyin code.
int PostingSteps::ensurePartner(const QString &name, const QString &partnerClass, const QString &remark)
{
    if (const int id = partnerId(name))
        return id;
    const int companyid = NextCompanyId();
    if (!anyRow(QStringLiteral("select 1 from t_kh_class where khmc=?"), partnerClass)) {
        const QString root = QStringLiteral("全部");
        if (!anyRow(QStringLiteral("select 1 from t_kh_class where khmc=? and IsBase=1"), root))
            insertRow(QStringLiteral("t_kh_class"), {{QStringLiteral("khmc"), root}, {QStringLiteral("parentname"), QString()},
                                                     {QStringLiteral("IsBase"), 1}});
        insertRow(QStringLiteral("t_kh_class"), {{QStringLiteral("khmc"), partnerClass}, {QStringLiteral("parentname"), root},
                                                 {QStringLiteral("IsBase"), 0}});
    }
    insertRow(QStringLiteral("t_company_info"),
              {{QStringLiteral("companyid"), companyid}, {QStringLiteral("companyinfo"), name},
               {QStringLiteral("khmc"), partnerClass}, {QStringLiteral("pym"), GetPinyinCode(name)},
               {QStringLiteral("bz"), remark}});
    return companyid;
}

// Adds quantity and value to the goods row read after the warehouse writes. The price then comes
// from one of three places: the goods cost when rows of both signs are held, the MovingAverageCost
// while units remain, or the previous price (else unitCost) at a total of 0.
StockFigures PostingSteps::moveGoodsRow(int goodsid, double quantity, double value, double unitCost, bool *bothSigns)
{
    StockFigures stock = stockRowAfterSaveStore(goodsid);
    const double before = stock.exists ? stock.price : 0;
    stock.total = RoundTo6((stock.exists ? stock.total : 0) + quantity);
    stock.amount = RoundTo6((stock.exists ? stock.amount : 0) + value);
    // Read after the warehouse rows were written: rows of both signs net
    // into a ratio without a bound, so the goods' price is then its cost.
    const GoodsHolding holding = GoodsCost::read(m_db, goodsid);
    if (bothSigns)
        *bothSigns = holding.bothSigns;
    if (holding.bothSigns)
        stock.price = RoundTo6(holding.cost);
    else if (stock.total != 0)
        stock.price = MovingAverageCost(stock.amount, stock.total);
    else
        stock.price = before != 0 ? before : RoundTo6(unitCost);
    saveStock(goodsid, stock);
    return stock;
}

// The statistics callback's changes come first. Then total is added, only when units move, and
// amount is added for every call.
void PostingSteps::moveStatistics(int goodsid, const StockPosted &posted, const StockStatistics &statistics,
                                  const JxcMargin &margin, bool unitsMove)
{
    QVector<JxcChange> changes;
    if (statistics)
        changes = statistics(posted);
    if (unitsMove)
        changes.append({"total", posted.movement.quantity});
    changes.append({"amount", posted.movement.value});
    addToJxc(goodsid, changes, margin);
}

// The request is asked for only once the warehouse row and its carrying cost are known. An own
// value posts an inflow; otherwise the quantity is moved at unitCost. The warehouse row is saved
// before the goods row, and moveGoodsRow depends on that order.
StockPosted PostingSteps::moveStock(const QString &store, int goodsid, const StockAsk &ask,
                                    const StockStatistics &statistics, const JxcMargin &margin)
{
    StockPosted p;
    p.before = storeRow(store, goodsid);
    p.carrying = carryingCost(p.before, goodsid);
    const StockRequest r = ask(p.before, p.carrying);
    p.movement = r.ownValue ? StockValuation::inflow(p.before, r.quantity, *r.ownValue, p.carrying)
                            : StockValuation::move(p.before, r.quantity, r.unitCost, p.carrying);
    saveStore(store, goodsid, p.movement.after);
    p.stock = moveGoodsRow(goodsid, p.movement.quantity, p.movement.value, p.movement.unitCost, &p.bothSigns);
    moveStatistics(goodsid, p, statistics, margin, true);
    return p;
}

StockPosted PostingSteps::moveStock(const QString &store, int goodsid, const StockRequest &request,
                                    const StockStatistics &statistics, const JxcMargin &margin)
{
    // Wraps a fixed request in a callback that ignores the row and the cost.
    return moveStock(
        store, goodsid, [&request](const StockFigures &, double) { return request; }, statistics, margin);
}

PostingSteps::Transferred PostingSteps::transferStock(const QString &from, const QString &to, int goodsid, double units)
{
    // Units of a negative line go the other way, by the same rule.
    const bool back = units < 0;
    const QString &giver = back ? to : from;
    const QString &taker = back ? from : to;
    const double q = std::fabs(units);

    const StockFigures outRow = storeRow(giver, goodsid);
    const StockMovement out = StockValuation::outflow(outRow, q, carryingCost(outRow, goodsid));
    StockFigures outAfter = out.after;
    saveStore(giver, goodsid, outAfter);

    // What left comes in, exactly: the transfer makes no value of its own.
    const double moved = -out.value;
    const StockFigures inRow = storeRow(taker, goodsid);
    const StockMovement in = StockValuation::inflow(inRow, q, moved, carryingCost(inRow, goodsid));
    StockFigures inAfter = in.after;
    saveStore(taker, goodsid, inAfter);

    // Into a row short of the goods the filled units take its carrying
    // price: that difference leaves the goods' value.
    const double change = RoundTo6(in.value + out.value);
    Transferred t;
    t.unitCost = out.unitCost;
    // outValue, fromValue and toValue are given from the line's own from and to side, whichever
    // way the units actually went.
    t.outValue = back ? -moved : moved;
    t.fromValue = back ? in.value : out.value;
    t.toValue = back ? out.value : in.value;
    // Units only change warehouses, so the goods row moves by value alone.
    t.stock = moveGoodsRow(goodsid, 0, change, out.unitCost);
    if (change != 0)
        addToJxc(goodsid, {{"amount", change}});
    return t;
}

// Reads every warehouse row of the goods, adds the receipt warehouse if it has no row, and splits
// amount over the rows with adjustmentShares. Each row with a nonzero share is adjusted and saved.
// The receipt row is always saved, even with a share of 0, which gives it a row when it had none.
// The goods row and statistics then move by the summed value, without any units.
StockPosted PostingSteps::adjustStock(const QString &store, int goodsid, double adjustedUnits, double amount,
                                      const StockStatistics &statistics)
{
    struct Row
    {
        QString store;
        StockFigures figures;
    };
    QVector<Row> rows;
    {
        QVector<QVector<QVariant>> stored;
        {
            Sql::Rows r(m_db, QStringLiteral("select store, total, amount, price from t_store where goodsid=? order by rowid"),
                        {goodsid});
            while (r.next())
                stored.append({r.row().value(0), r.row().value(1), r.row().value(2), r.row().value(3)});
        }
        // An unreadable warehouse figure throws here, before any row is written.
        for (const QVector<QVariant> &v : qAsConst(stored)) {
            Row row;
            row.store = v.at(0).toString();
            row.figures.exists = true;
            row.figures.total = warehouseFigure(v.at(1), goodsid, row.store, "库存数量");
            row.figures.amount = warehouseFigure(v.at(2), goodsid, row.store, "库存金额");
            const double p = Sql::figure(v.at(3));
            row.figures.price = countable(p) ? p : MovingAverageCost(row.figures.amount, row.figures.total);
            rows.append(row);
        }
    }
    int first = -1;
    for (int i = 0; i < rows.size() && first < 0; ++i)
        if (rows[i].store == store)
            first = i;
    if (first < 0) {
        // The receipt's warehouse keeps a row of the goods, as every line's warehouse does.
        rows.append({store, StockFigures()});
        first = rows.size() - 1;
    }
    QVector<StockFigures> figures;
    for (const Row &r : qAsConst(rows))
        figures.append(r.figures);
    const QVector<double> shares = StockValuation::adjustmentShares(figures, first, adjustedUnits, amount);

    StockPosted p;
    double value = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (shares[i] == 0 && i != first)
            continue;
        StockMovement mv = StockValuation::adjustment(rows[i].figures, shares[i]);
        saveStore(rows[i].store, goodsid, mv.after);
        value = RoundTo6(value + mv.value);
        // The returned before and after figures are the receipt warehouse's. The value is the sum
        // over every row saved.
        if (i == first) {
            p.before = rows[i].figures;
            p.movement.after = mv.after;
        }
    }
    p.movement.value = value;
    p.movement.own = amount;
    p.stock = moveGoodsRow(goodsid, 0, value, 0);
    // unitsMove is false, so the total statistics column is left alone and only amount and the
    // callback's changes are added.
    moveStatistics(goodsid, p, statistics, JxcMargin{}, false);
    return p;
}
