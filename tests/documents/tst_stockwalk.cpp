#include "common/numbers.h"
#include "documents/posting.h"
#include "masterdata/openingstock.h"
#include "platform/sqlexec.h"
#include "promotions/bundleposting.h"
#include "promotions/pendinglist.h"
#include "counterpostings.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QtTest>

#include <cmath>
#include <iterator>
#include <random>

// A long random walk of postings of every kind that moves stock, over five
// goods in three warehouses at different costs, with sales and other
// outflows freely larger than a warehouse holds. After every posting the
// warehouse rows add up to each goods' row (units exactly, value to the
// cent), no warehouse row at 0 units holds a value, and no warehouse row's
// value has the other sign than its units. t_stock adds warehouses at
// different costs, so it may hold value at 0 units; only t_store rows are
// held to the zero and sign rules.
//
// Costs also stay between the prices paid: no warehouse row holding units,
// and no sale, costs a unit less or more than the goods came in at so far
// (CostRanges).
//
// A failure names the seed, the posting and what it was; STOCKWALK_SEED=<n>
// replays the walk of that seed alone.

namespace {

const int Postings = 400;
const int Seeds[] = {7, 2024, 91352};
const char *const Stores[] = {"一号仓", "二号仓", "三号仓"};

struct Goods
{
    int id;
    const char *name;
    double cost;   // around what it is bought at
    int scale;     // a usual quantity of one line
};

const Goods Shop[] = {
    {11, "甲", 10, 6}, {12, "乙", 3.2, 4}, {13, "丙", 0.005, 3000}, {14, "丁", 1.26, 5}, {15, "戊", 25, 3},
};

// Averages of four to six places, different in each warehouse; 二号仓 holds
// no 丙 or 戊 and 三号仓 no 丁 until the walk brings some.
const char *const Receipts[] = {
    "11|一号仓|10.01|5",     "11|一号仓|10.004|5",  "11|二号仓|9.87|3",      "11|二号仓|9.9|4",
    "11|三号仓|10.5|2",      "12|二号仓|3.160041|1", "12|二号仓|3.165|2",    "12|一号仓|3.01|2",
    "12|三号仓|3.31|1",      "12|三号仓|3.3|2",     "13|一号仓|0.0046|5000", "13|一号仓|0.0052|5000",
    "13|三号仓|0.0061|700",  "13|三号仓|0.0047|1100", "14|二号仓|1.25|2",     "14|二号仓|1.261|2",
    "14|一号仓|1.333|3",     "15|三号仓|25.5|1",    "15|三号仓|24.97|2",    "15|一号仓|27.13|3",
};

QString number(double v)
{
    return QString::number(v, 'g', 12);
}


// Posts the line "goodsid|store|price|quantity" as the kind; the refusal or failure, else empty.
QString post(const QString &ywlx, const QString &line, const QString &head)
{
    const PostingKind *kind = postingKind(ywlx);
    addScratchLine(kind->scratch, line);
    const PostingResult r = PostDocument(*kind, stockHeader(head));
    if (r.posted())
        return QString();
    return (r.outcome == PostingResult::Refused ? QStringLiteral("refused: ") : QStringLiteral("failed: ")) + r.message
           + QLatin1Char(' ') + r.error;
}

// The warehouse rows: (store, goodsid) -> units, value.
struct StoreRow
{
    double total = 0;
    double amount = 0;
    double price = 0;
};
using StoreRows = QMap<QPair<QString, int>, StoreRow>;

StoreRows storeRows()
{
    StoreRows rows;
    QSqlQuery q = Sql::exec("select store, goodsid, total, amount, price from t_store");
    while (q.next())
        rows.insert({q.value(0).toString(), q.value(1).toInt()},
                    {q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble()});
    return rows;
}

// Where the stock tables part: each goods whose warehouse rows do not add up
// to its t_stock row (units exactly, value to the cent), each warehouse row
// at 0 units that holds a value, and each whose value has the other sign
// than its units, with the row as it stood before the posting.
QString stockFaults(const StoreRows &before)
{
    QStringList faults;
    const QString sums =
        "select g.goodsid, coalesce(s.total, 0), coalesce(s.amount, 0), "
        "coalesce((select sum(total) from t_store w where w.goodsid=g.goodsid), 0), "
        "coalesce((select sum(amount) from t_store w where w.goodsid=g.goodsid), 0) "
        "from (select goodsid from t_stock union select goodsid from t_store) g left join t_stock s on s.goodsid=g.goodsid";
    QSqlQuery q = Sql::exec(sums);
    while (q.next()) {
        // The sums at the six places the rows hold: a sum of binary doubles
        // may fall a hair off a half cent that the rows' values reach.
        const double total = q.value(1).toDouble(), amount = q.value(2).toDouble();
        const double storeTotal = RoundTo6(q.value(3).toDouble()), storeAmount = RoundTo6(q.value(4).toDouble());
        if (RoundTo6(total - storeTotal) != 0 || Cents::fromAmount(amount) != Cents::fromAmount(storeAmount))
            faults << QStringLiteral("goods %1: t_stock %2 units valued %3, warehouses %4 units valued %5")
                          .arg(q.value(0).toInt())
                          .arg(number(total), number(amount), number(storeTotal), number(storeAmount));
    }
    const StoreRows after = storeRows();
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const double units = RoundTo6(it->total);
        const qint64 cents = Cents::fromAmount(it->amount);
        if ((units == 0 && cents != 0) || (units > 0 && cents < 0) || (units < 0 && cents > 0)) {
            const auto was = before.constFind(it.key());
            faults << QStringLiteral("%1 goods %2: %3 units valued %4 (before: %5)")
                          .arg(it.key().first)
                          .arg(it.key().second)
                          .arg(number(it->total), number(it->amount),
                               was == before.constEnd()
                                   ? QStringLiteral("no row")
                                   : QStringLiteral("%1 units valued %2").arg(number(was->total), number(was->amount)));
        }
    }
    return faults.join(QLatin1String("; "));
}

// One posting of the walk, as its failure names it.
struct Move
{
    QString kind;       // the business type, or 零售, 零售退货, 期初, 捆绑, 拆分
    int goodsid = 0;
    QString store;
    QString inStore;    // the transfer's in-warehouse
    double quantity = 0;
    double price = 0;
    QString strategy;   // the count's and the surplus's
    QString detail;     // the bundle's components, the split's record

    QString text() const
    {
        if (!detail.isEmpty())
            return kind + QLatin1Char(' ') + detail;
        QString t = QStringLiteral("%1 goods %2 %3").arg(kind).arg(goodsid).arg(store);
        if (!inStore.isEmpty())
            return t + QStringLiteral("→%1 %2").arg(inStore, number(quantity));
        if (!strategy.isEmpty())
            return t
                   + QStringLiteral(" %1%2 at %3").arg(kind == "盘点盈亏" ? "counted " : "", number(quantity), strategy);
        return t + QStringLiteral(" %1 @ %2").arg(number(quantity), number(price));
    }
};

// A line the posting wrote (t_bill_detail).
struct PostedLine
{
    QString ywlx;
    int goodsid = 0;
    QString store;
    double price = 0;
    double total = 0;
    double cb = 0;  // what it moved on the stock's value

    // The unit cost it moved at. 销售退回 keeps its quantity negated beside
    // the positive value it brought in; every other kind stores both with
    // one sign.
    double unitCost() const { return ywlx == QStringLiteral("销售退回") ? -cb / total : cb / total; }
};

// The lines written since the line `afterId`, in order.
QVector<PostedLine> linesAfter(qint64 afterId)
{
    QVector<PostedLine> lines;
    QSqlQuery q = Sql::exec(
        QStringLiteral("select ywlx, goodsid, store, price, total, cb from t_bill_detail where ID>%1 order by ID").arg(afterId));
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toDouble(),
                      q.value(4).toDouble(), q.value(5).toDouble()});
    return lines;
}

qint64 lastLineId()
{
    return Sql::scalar("select coalesce(max(ID), 0) from t_bill_detail").toLongLong();
}

// The lowest and highest unit cost each goods came in at so far, and the
// check that no warehouse row holding units and no sale costs outside it.
//
// The range is set by the costs the shop gives: a receipt's and a 其它入库's
// price, a 期初 entry's price (of either sign: the entry sets the last
// purchase price, which costs goods no warehouse holds and prices found
// units), units found at 最近进价, and for the bundle goods what each bundle
// was made at. A price adjustment widens it, on the side of its sign, by the
// most it moved a held unit (the value a warehouse row took ÷ the units that
// row holds), never by more than the adjustment's own difference per unit.
//
// Units whose cost the books take from what is held (returns, transfers in,
// units found at 平均成本价, components back from a split) come in at a cost
// already inside the range when the costing is sound: each is checked
// against the range as it stood, and then joins it. Checking first keeps a
// wrong carrying cost from widening the range that should catch it.
//
// Goods not yet come in at any cost are set aside, and so are goods once
// anything came in at a cost of 0 or below. Rounding aside: a cent on the
// whole figure (the row's value, the line's cost) spread over its units,
// never less than a millionth of the range's bound (nor of 1: unit costs are
// kept to six places).
class CostRanges
{
public:
    // After a posting of `move` that wrote `lines` and took the warehouse
    // rows from `before` to `after`: where a cost lies outside its range,
    // else empty.
    QString afterPosting(const Move &move, const QVector<PostedLine> &lines, const StoreRows &before,
                         const StoreRows &after);

private:
    struct Range
    {
        double low = 0;
        double high = 0;
        bool aside = false;
    };
    QHash<int, Range> ranges;  // goods come in at a cost so far

    void cameIn(int goodsid, double unitCost);
    void adjusted(int goodsid, double perUnit, const StoreRows &before, const StoreRows &after);
    // Empty when `unitCost` of `units` lies within the goods' range (or the
    // goods is set aside), else "<what> at <cost> a unit, outside ...".
    QString outside(int goodsid, double unitCost, double units, const QString &what) const;
};

void CostRanges::cameIn(int goodsid, double unitCost)
{
    auto it = ranges.find(goodsid);
    if (it == ranges.end())
        it = ranges.insert(goodsid, {unitCost, unitCost, false});
    if (unitCost <= 0)
        it->aside = true;
    it->low = qMin(it->low, unitCost);
    it->high = qMax(it->high, unitCost);
}

void CostRanges::adjusted(int goodsid, double perUnit, const StoreRows &before, const StoreRows &after)
{
    const auto it = ranges.find(goodsid);
    if (it == ranges.end())
        return;
    double moved = 0;  // the largest move of a held unit, of the adjustment's sign
    for (auto row = after.constBegin(); row != after.constEnd(); ++row) {
        if (row.key().second != goodsid || RoundTo6(row->total) <= 0)
            continue;
        const auto was = before.constFind(row.key());
        const double change = row->amount - (was == before.constEnd() ? 0.0 : was->amount);
        moved = qMax(moved, (perUnit < 0 ? -change : change) / row->total);
    }
    moved = qMin(moved, std::fabs(perUnit));
    if (perUnit < 0)
        it->low -= moved;
    else
        it->high += moved;
}

QString CostRanges::outside(int goodsid, double unitCost, double units, const QString &what) const
{
    const auto it = ranges.constFind(goodsid);
    if (it == ranges.constEnd() || it->aside || units == 0)
        return QString();
    const double slack =
        qMax(0.01 / std::fabs(units), 1e-6 * qMax(1.0, qMax(std::fabs(it->low), std::fabs(it->high))));
    if (unitCost >= it->low - slack && unitCost <= it->high + slack)
        return QString();
    return QStringLiteral("%1 at %2 a unit, outside the %3 to %4 it came in at (±%5 for rounding)")
        .arg(what, number(unitCost), number(it->low), number(it->high), number(slack));
}

QString CostRanges::afterPosting(const Move &move, const QVector<PostedLine> &lines, const StoreRows &before,
                                 const StoreRows &after)
{
    QStringList faults;
    // The costs the shop gave, its own units on the rows with them.
    if (move.kind == "购进入库" || move.kind == "异动入库" || move.kind == "期初")
        cameIn(move.goodsid, move.price);
    for (const PostedLine &l : lines) {
        if (l.ywlx == "购进调价")
            adjusted(l.goodsid, move.price, before, after);
        else if (l.ywlx == "捆绑" && l.total > 0)
            cameIn(l.goodsid, l.unitCost());
        else if ((l.ywlx == "盘点盈亏" || l.ywlx == "库存报溢") && l.total > 0 && move.strategy == "最近进价")
            cameIn(l.goodsid, l.price);
    }
    // The costs the books took from what is held: inside the range, then part of it.
    for (const PostedLine &l : lines) {
        const bool found = (l.ywlx == "盘点盈亏" || l.ywlx == "库存报溢") && l.total > 0 && move.strategy == "平均成本价";
        if (!found && l.ywlx != "销售退回" && l.ywlx != "零售退回" && l.ywlx != "异动移入"
            && !(l.ywlx == "拆分" && l.total > 0))
            continue;
        const double cost = found ? l.price : l.unitCost();
        const QString fault =
            outside(l.goodsid, cost, l.total,
                    QStringLiteral("%1 goods %2: %3 units came in by %4").arg(l.store).arg(l.goodsid).arg(number(std::fabs(l.total)), l.ywlx));
        if (!fault.isEmpty())
            faults << fault;
        cameIn(l.goodsid, cost);
    }
    for (const PostedLine &l : lines)
        if (l.ywlx == "销售出库" || l.ywlx == "零售出库") {
            const QString fault = outside(
                l.goodsid, l.unitCost(), l.total,
                QStringLiteral("%1 goods %2: %3 units sold by %4").arg(l.store).arg(l.goodsid).arg(number(l.total), l.ywlx));
            if (!fault.isEmpty())
                faults << fault;
        }
    for (auto row = after.constBegin(); row != after.constEnd(); ++row) {
        if (RoundTo6(row->total) <= 0)
            continue;
        const QString fault =
            outside(row.key().second, row->price, row->total,
                    QStringLiteral("%1 goods %2: %3 units held").arg(row.key().first).arg(row.key().second).arg(number(row->total)));
        if (!fault.isEmpty())
            faults << fault;
    }
    return faults.join(QLatin1String("; "));
}

// The walk of one seed over the shop loaded by loadShop().
class Walk
{
public:
    explicit Walk(unsigned seed) : rng(seed) {}

    // The next posting, drawn and posted: empty when it posted or was
    // refused for a reason the test accepts (skipped set), else the fault.
    QString step(Move *move, bool *skipped);

private:
    std::mt19937 rng;
    int bundleGoods = 0;    // the bundle goods, once made
    int latestBundle = 0;   // its latest bundle document

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    double real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }

    const Goods &anyGoods() { return Shop[uniform(0, int(std::size(Shop)) - 1)]; }
    QString anyStore() { return QString::fromUtf8(Stores[uniform(0, 2)]); }

    static double held(const Goods &g, const QString &store)
    {
        return Sql::scalar(QStringLiteral("select coalesce(sum(total), 0) from t_store where goodsid=%1 and store='%2'")
                               .arg(g.id)
                               .arg(store))
            .toDouble();
    }

    // A quantity of a line in: whole units, now and then half of one.
    double quantity(const Goods &g, bool halves = true)
    {
        const double q = uniform(1, 2 * g.scale);
        return halves && chance(15) ? q + 0.5 : q;
    }

    // A quantity out of what the warehouse holds: all of it, more than it
    // holds, or any.
    double outQuantity(const Goods &g, const QString &store, bool halves = true)
    {
        const double h = RoundTo6(held(g, store));
        const int r = uniform(0, 9);
        if (h > 0 && r < 2 && (halves || h == std::floor(h)))
            return h;
        if (h > 0 && r < 5)
            return RoundTo6(std::ceil(h) + uniform(1, g.scale));
        return quantity(g, halves);
    }

    // A price around the goods' cost, of two to four places (four to six
    // for goods of a fraction of a cent), never 0.
    double price(const Goods &g, double low, double high, int places = -1)
    {
        if (places < 0)
            places = g.cost < 0.1 ? uniform(4, 6) : uniform(2, 4);
        const double step = std::pow(10.0, -places);
        return qMax(step, RoundToDecimals(g.cost * real(low, high), places));
    }

    QString document(Move *m);
    QString counter(Move *m);
    QString opening(Move *m, bool *skipped);
    QString bundle(Move *m, bool *skipped);
    QString split(Move *m, bool *skipped);
};

QString Walk::step(Move *m, bool *skipped)
{
    *m = Move();
    *skipped = false;
    if (chance(3))
        return bundle(m, skipped);
    if (latestBundle != 0 && chance(4))
        return split(m, skipped);
    // Kinds by weight: the common movements more often.
    static const struct {
        const char *kind;
        int weight;
    } kinds[] = {{"购进入库", 10}, {"购进退货", 6}, {"销售出库", 12}, {"销售退回", 5}, {"异动入库", 4},
                 {"异动出库", 5},  {"异动移出", 10}, {"盘点盈亏", 8},  {"库存报溢", 4}, {"购进调价", 6},
                 {"零售", 8},      {"零售退货", 4},  {"期初", 3}};
    int total = 0;
    for (const auto &k : kinds)
        total += k.weight;
    int pick = uniform(1, total);
    for (const auto &k : kinds) {
        pick -= k.weight;
        if (pick <= 0) {
            m->kind = QString::fromUtf8(k.kind);
            break;
        }
    }
    if (m->kind == "零售" || m->kind == "零售退货")
        return counter(m);
    if (m->kind == "期初")
        return opening(m, skipped);
    return document(m);
}

QString Walk::document(Move *m)
{
    const Goods &g = anyGoods();
    m->goodsid = g.id;
    m->store = anyStore();
    const QString &k = m->kind;
    QString head;
    if (k == "购进入库" || k == "异动入库") {
        m->quantity = quantity(g);
        m->price = price(g, 0.88, 1.12);
        head = "partner=供应商甲";
    } else if (k == "购进退货") {
        // At a price about the average, often above it.
        m->quantity = outQuantity(g, m->store);
        m->price = price(g, 0.8, 1.5);
        head = "partner=供应商甲";
    } else if (k == "销售出库" || k == "销售退回") {
        m->quantity = k == "销售出库" ? outQuantity(g, m->store) : quantity(g);
        m->price = price(g, 1.1, 1.6, 2);
        head = "partner=客户乙";
    } else if (k == "异动出库") {
        // At the price typed: nothing, below or above the cost.
        m->quantity = outQuantity(g, m->store);
        m->price = chance(20) ? 0 : price(g, 0.3, 1.5);
        head = "partner=客户乙";
    } else if (k == "异动移出") {
        m->quantity = outQuantity(g, m->store);
        do
            m->inStore = anyStore();
        while (m->inStore == m->store);
        head = "in=" + m->inStore;
    } else if (k == "盘点盈亏") {
        // Above and below the book, and to 0.
        const double h = RoundTo6(held(g, m->store));
        m->quantity = chance(30) ? 0 : qMax(0.0, std::round(h) + uniform(-g.scale, g.scale));
        m->strategy = chance(50) ? "最近进价" : "平均成本价";
        head = "strategy=" + m->strategy;
    } else if (k == "库存报溢") {
        m->quantity = quantity(g);
        m->strategy = chance(50) ? "最近进价" : "平均成本价";
        head = "strategy=" + m->strategy;
    } else if (k == "购进调价") {
        // A difference per unit from -3.00 to +3.00 on 1 to 5 units.
        m->quantity = uniform(1, 5);
        int cents = 0;
        while (cents == 0)
            cents = uniform(-300, 300);
        m->price = cents / 100.0;
        head = "partner=供应商甲";
    }
    const bool counted = k == "盘点盈亏" || k == "库存报溢" || k == "异动移出";
    const QString line = QStringLiteral("%1|%2|%3|%4")
                             .arg(g.id)
                             .arg(m->store, counted ? QString() : number(m->price), number(m->quantity));
    return post(k, line, "wh=" + m->store + ";" + head);
}

QString Walk::counter(Move *m)
{
    const Goods &g = anyGoods();
    m->goodsid = g.id;
    m->store = anyStore();
    m->price = price(g, 1.1, 1.6, 2);
    CounterPostings::Visit at;
    if (m->kind == "零售") {
        m->quantity = outQuantity(g, m->store);
        if (CounterPostings::sell(at, {{g.id, m->store, m->quantity, m->price}}) == 0)
            return QStringLiteral("the counter refused the sale");
    } else {
        m->quantity = quantity(g, false);
        if (CounterPostings::takeBack(at, {{g.id, m->store, m->quantity, m->price}}) == 0)
            return QStringLiteral("the counter refused the return");
    }
    return QString();
}

QString Walk::opening(Move *m, bool *skipped)
{
    const Goods &g = anyGoods();
    m->goodsid = g.id;
    m->store = anyStore();
    // Now and then an entry that takes stock away.
    m->quantity = chance(15) ? -quantity(g) : quantity(g);
    m->price = price(g, 0.88, 1.12);
    OpeningStockEntry e;
    e.goodsid = g.id;
    e.price = m->price;
    e.quantity = m->quantity;
    e.warehouse = m->store;
    e.operatorId = 1;
    const OpeningStockResult r = OpeningStock::addToGoods(e);
    if (r.outcome == OpeningStockResult::Refused)
        *skipped = true;
    return r.outcome == OpeningStockResult::Failed ? QStringLiteral("failed: %1 %2").arg(r.message, r.error) : QString();
}

// One or two components out of warehouse rows that exist, into the bundle
// goods 礼盒 (added to it once it exists) in any warehouse.
QString Walk::bundle(Move *m, bool *skipped)
{
    m->kind = QStringLiteral("捆绑");
    QVector<QPair<int, QString>> rows;
    {
        QSqlQuery q =
            Sql::exec("select goodsid, store from t_store where goodsid between 11 and 15 order by store, goodsid");
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toString()});
    }
    BundlePosting bundles(Sql::connection());
    BundleRequest request;
    request.name = QStringLiteral("礼盒");
    request.quantityText = QString::number(uniform(1, 4));
    request.priceText = QStringLiteral("19.9");
    request.warehouse = anyStore();
    request.handler = QStringLiteral("张三");
    request.operatorId = 1;
    QStringList parts;
    const int count = uniform(1, 2);
    for (int i = 0; i < count && !rows.isEmpty(); ++i) {
        const auto row = rows.takeAt(uniform(0, rows.size() - 1));
        // 丙 goes by the thousand.
        const int perBundle = row.first == 13 ? uniform(100, 500) : uniform(1, 3);
        const PromotionResult added =
            bundles.addComponent(QString::number(row.first), row.second, QString::number(perBundle), QString());
        if (!added.done())
            return QStringLiteral("component %1 %2 refused: %3").arg(row.first).arg(row.second, added.message);
        parts << QStringLiteral("goods %1 %2 ×%3").arg(row.first).arg(row.second).arg(perBundle);
    }
    m->detail = QStringLiteral("%1 礼盒 into %2 of %3").arg(request.quantityText, request.warehouse, parts.join(", "));
    BundleHooks hooks;
    hooks.addToExisting = [] { return true; };
    const PromotionResult r = bundles.approve(request, hooks);
    if (r.outcome == PromotionResult::Refused) {
        PendingList::bundle().clear(Sql::connection());
        *skipped = true;
        return QString();
    }
    if (!r.done())
        return QStringLiteral("failed: %1 %2").arg(r.message, r.error);
    bundleGoods = r.goodsid;
    latestBundle = r.bseqid;
    return QString();
}

// Part of the latest bundle taken apart into any warehouse.
QString Walk::split(Move *m, bool *skipped)
{
    m->kind = QStringLiteral("拆分");
    BundlePosting bundles(Sql::connection());
    const double splittable = bundles.splittable(bundleGoods, latestBundle);
    SplitRequest request;
    request.bundleGoods = QString::number(bundleGoods);
    request.bundleNumber = QString::number(latestBundle);
    request.quantityText = QString::number(splittable >= 1 ? uniform(1, int(splittable)) : 1);
    request.warehouse = anyStore();
    request.handler = QStringLiteral("张三");
    request.operatorId = 1;
    m->detail = QStringLiteral("%1 of bundle %2 (goods %3) into %4")
                    .arg(request.quantityText, request.bundleNumber, request.bundleGoods, request.warehouse);
    if (splittable < 1) {
        *skipped = true;
        return QString();
    }
    const PromotionResult r = bundles.split(request);
    if (r.outcome == PromotionResult::Refused)
        *skipped = true;
    else if (!r.done())
        return QStringLiteral("failed: %1 %2").arg(r.message, r.error);
    return QString();
}

void loadShop()
{
    loadPostingFixture();
    for (const char *sql :
         {"insert into t_store_info (store, parentname, IsBase) values ('一号仓', '全部', 0), ('二号仓', '全部', 0), "
          "('三号仓', '全部', 0)",
          "insert into t_goods_info (goodsid, goods, bz) values (11, '甲', ''), (12, '乙', ''), (13, '丙', ''), "
          "(14, '丁', ''), (15, '戊', '')"})
        Sql::exec(QString::fromUtf8(sql)).finish();
}

} // namespace

class TestStockWalk : public QObject
{
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
};

void TestStockWalk::walk_data()
{
    QTest::addColumn<unsigned>("seed");
    bool replay = false;
    const unsigned one = qEnvironmentVariable("STOCKWALK_SEED").toUInt(&replay);
    if (replay) {
        QTest::addRow("seed %u", one) << one;
        return;
    }
    for (int seed : Seeds)
        QTest::addRow("seed %d", seed) << unsigned(seed);
}

void TestStockWalk::walk()
{
    QFETCH(unsigned, seed);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // The walk checks values, not durability: a commit does not wait for the
    // disk, so that hundreds of postings take seconds.
    Sql::exec("pragma synchronous=OFF").finish();
    loadShop();
    CostRanges costs;
    for (const char *receipt : Receipts) {
        const QString line = QString::fromUtf8(receipt);
        const StoreRows before = storeRows();
        const qint64 lastLine = lastLineId();
        const QString refusal = post("购进入库", line, "wh=一号仓;partner=供应商甲");
        QVERIFY2(refusal.isEmpty(), qPrintable(QStringLiteral("the shop's receipt %1: %2").arg(line, refusal)));
        const QString faults = stockFaults(before);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("the shop's receipt %1: %2").arg(line, faults)));
        Move bought;
        bought.kind = QStringLiteral("购进入库");
        bought.goodsid = line.section(QLatin1Char('|'), 0, 0).toInt();
        bought.price = line.section(QLatin1Char('|'), 2, 2).toDouble();
        const QString outside = costs.afterPosting(bought, linesAfter(lastLine), before, storeRows());
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("the shop's receipt %1: %2").arg(line, outside)));
    }

    Walk walk(seed);
    int skipped = 0;
    for (int i = 1; i <= Postings; ++i) {
        const StoreRows before = storeRows();
        const qint64 lastLine = lastLineId();
        Move move;
        bool skip = false;
        const QString fault = walk.step(&move, &skip);
        const QString where = QStringLiteral("seed %1, posting %2 (%3)").arg(seed).arg(i).arg(move.text());
        QVERIFY2(fault.isEmpty(), qPrintable(where + QStringLiteral(": ") + fault));
        if (skip) {
            ++skipped;
            continue;
        }
        const QString faults = stockFaults(before);
        QVERIFY2(faults.isEmpty(), qPrintable(where + QStringLiteral(": ") + faults));
        const QString outside = costs.afterPosting(move, linesAfter(lastLine), before, storeRows());
        QVERIFY2(outside.isEmpty(), qPrintable(where + QStringLiteral(": ") + outside));
    }
    // Most of the walk posts: a walk of refusals would prove nothing.
    QVERIFY2(skipped < Postings / 10, qPrintable(QStringLiteral("seed %1: %2 postings skipped").arg(seed).arg(skipped)));
}

QTEST_MAIN(TestStockWalk)
#include "tst_stockwalk.moc"
