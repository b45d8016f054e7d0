#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// The price of a goods at the counter, decided by the first rule that applies:
// a special price in force (t_goods_cx_detail: yx set, started and not yet
// ended, with a limit that can be read; of two, the one started last whose
// limit is not used up), else the store-wide or class discount
// of t_jbsz, else the member's level discount or the member price, else the
// price under the chosen strategy. The discounts always apply to the retail
// price R ("零售价", 0 without a row); a missing price row counts as 0. A
// member price ("会员价") that is missing or 0 is no price: the member pays the
// chosen strategy's price, or R when that is 0 too, so a goods never goes out
// at 0 for want of a member price. A store-wide discount of an unknown type is
// no discount; so is a store-wide, class or level discount whose per cent lies
// outside 1..100, what the forms accept (a file from before those were
// bounded, a hand edit): the later rules price the goods as if it were off.
// The scanner path, the stock picker's counter mode, the return slip and every
// other path that prices a goods for the counter use this one rule.
namespace PriceCascade {

enum class Source {
    UnlimitedSpecial,   // "不限量特价"
    LimitedSpecial,     // "限量特价"
    LimitUsedUp,        // R; "零售价" in the status text, no remark on the line
    StoreWide,          // R × ZHEKOU / 100, "全场折扣"
    ClassDiscount,      // R × ZHEKOU / 100, "分类折扣"
    OtherClass,         // R, "零售价"
    MemberLevel,        // R × djzk / 100, "会员" + djzk + "折扣"
    MemberPrice,        // "会员价"
    Strategy,           // the strategy's name
    Retail,             // R where a member price is missing or 0, "零售价"
};

struct Result
{
    double price = 0;     // unrounded
    double retail = 0;    // R
    double percent = 100; // the discount's per cent of R (store-wide, class, level)
    Source source = Source::Strategy;
    QString label;        // the source as the status text names it
    bool rowFound = true; // member price and strategy: the price row exists
    qint64 special = 0;   // the special-price record charged (its ID); 0 when none is
    // The remark the scanner path writes on the line (empty for a used-up limit).
    QString lineRemark() const;
    // The price as the scanner path stores it: six decimals for the
    // store-wide and class discounts, whole cents for the member level
    // discount (90 % of 1.05 is 0.95), unrounded otherwise.
    double scannerPrice() const;
    // The text the entry row's price box receives; two decimals are whole
    // cents rounded half up, a discount's from R and the per cent.
    QString entryText() const;
};

// card: the member card box as typed (trimmed here); an unknown card is no member.
Result price(const QSqlDatabase &db, int goodsid, const QString &goodsClass, const QString &strategy,
             const QString &card, const QDateTime &now = QDateTime::currentDateTime());

// The check of the strategy the counter is to price by (trimmed): empty when
// t_price_cl has it; "请选择准确的销售[价格策略]" when none is chosen;
// "不存在[" + strategy + "],请选择准确的销售[价格策略]" when there is no such
// strategy (any more).
QString strategyRefusal(const QSqlDatabase &db, const QString &strategy);

// A price under a strategy by name; 0 (and found false) without a row.
double strategyPrice(const QSqlDatabase &db, int goodsid, const QString &strategy, bool *found = nullptr);

// The price a customer is charged under a strategy (the last step of the
// cascade, and the return slip's price): the strategy's price, except that a
// "会员价" missing or 0 gives R.
Result strategyCharge(const QSqlDatabase &db, int goodsid, const QString &strategy);

// The condition on t_goods_cx_detail that selects a goods' special prices in
// force at :a (stored time text): active, started and not ended.
QString inForceCondition();
// The record the counter charges for one more unit of goods :b at :a, with
// its price, limit, sold count and the units this workstation's open slip
// holds under it (binds :workstation): of the records in force whose limit
// can be read (specialLimit; one that cannot is no special at all), those
// whose limit still leaves a whole unit beside what is sold and on the slip,
// the one started last, of equal starts the one approved last (a record
// approved to start later overlays the one running, which takes over again
// when the later one ends, is cancelled or has sold its limit). When every
// record in force is used up, the one started last: the goods sells at R
// (Source::LimitUsedUp). `alsoWhere`, when given, narrows the records (on
// t_goods_cx_detail as x).
QString inForceRecord(const QString &alsoWhere = QString());

// The special price the counter charges a goods for one more unit at `now`
// (inForceRecord); nullopt when none is in force.
struct Special
{
    qint64 record = 0;
    double price = 0;
    bool limited = false;
    double left = 0;      // limited: what the limit leaves at this counter
    bool usedUp = false;  // limited and no whole unit left: the goods sells at R
};
std::optional<Special> special(const QSqlDatabase &db, int goodsid, const QDateTime &now = QDateTime::currentDateTime());

// The limit (限量) of a special price as stored, pending (t_goods_cx) or
// approved (t_goods_cx_detail): 0, or empty as an older file leaves it, is no
// limit. nullopt for a value no box could have stored (text, not finite,
// negative, not below NumberLimits::quantity). The approval, the cascade and
// the lists all take it so.
std::optional<double> specialLimit(const QVariant &stored);

// A store-wide, class or level discount (the per cent of R charged) counts
// from 1 to 100, the bounds the discount forms store (TypedDiscount::usable);
// outside them it is none.
bool usableDiscount(double percent);

// "正在按"R"销售仓库[W]的商品：G..." with the label in double quotes.
QString statusText(const QString &label, const QString &warehouse, const QString &goods);

} // namespace PriceCascade
