#include "masterdata/pricecascade.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/workstationlines.h"
#include "masterdata/pricestrategies.h"
#include "masterdata/speciallimit.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace PriceCascade {

namespace {

QString shortest(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

QString strategyRefusal(const QSqlDatabase &db, const QString &strategy)
{
    const QString name = strategy.trimmed();
    if (name.isEmpty())
        return QStringLiteral("请选择准确的销售[价格策略]");
    if (!PriceStrategies(db).exists(name))
        return QStringLiteral("不存在[") + name + QStringLiteral("],请选择准确的销售[价格策略]");
    return QString();
}

double strategyPrice(const QSqlDatabase &db, int goodsid, const QString &strategy, bool *found)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select price from t_goods_price where goodsid=:g and jgcl=:s limit 1"),
                            {{QStringLiteral("g"), goodsid}, {QStringLiteral("s"), strategy}});
    const bool has = q.next();
    if (found)
        *found = has;
    return has ? q.value(0).toDouble() : 0.0;
}

QString inForceCondition()
{
    // A record without a start (written before starts were kept) has started.
    return QStringLiteral("yx=1 and (qstime is null or qstime='' or qstime<=:a) and zztime>:a");
}

namespace {

// A limit (total) as specialLimit takes it: NULL is none; a number from 0 to
// below the quantity bound; anything else (text, not finite, negative, too
// large) cannot be read.
QString readableLimit()
{
    return QStringLiteral("(total is null or (typeof(total) in ('integer', 'real') and total>=0 and total<%1))")
        .arg(NumberLimits::quantity, 0, 'f', 0);
}

// What a limited record leaves at this counter holds no whole unit: the
// counter sells by the unit, so a scan never prices one beyond the limit.
constexpr double Unit = 0.9999995;

} // namespace

QString inForceRecord(const QString &alsoWhere)
{
    // Of records in force together, those used up last (a limit of 0 or none
    // is no limit), then the one started last (one without a start counts as
    // the earliest); of equal starts, the one approved last. A used-up record
    // comes first only when every one is used up.
    // A record whose count cannot be read comes before all: the counter
    // refuses the goods, naming it, rather than count from a wrong figure.
    return QStringLiteral("select ID, price, total, xtotal, held from ("
                          "select x.ID, x.price, x.total, x.xtotal, x.qstime, %2 as held, %6 as readable "
                          "from t_goods_cx_detail x where %1 and x.goodsid=:b and %3%5) "
                          "order by readable, coalesce(total, 0)<>0 and coalesce(total, 0)-coalesce(xtotal, 0)-held<%4, "
                          "coalesce(qstime, '') desc, ID desc limit 1")
        .arg(inForceCondition(), SpecialLimit::heldOnSlip(), readableLimit(), QString::number(Unit, 'f', 7),
             alsoWhere.isEmpty() ? QString() : QStringLiteral(" and ") + alsoWhere, SpecialLimit::readableCount());
}

std::optional<Special> special(const QSqlDatabase &db, int goodsid, const QDateTime &now)
{
    QSqlQuery cx = Sql::exec(db, inForceRecord(),
                             WorkstationLines::params({{QStringLiteral("a"), DateText::stored(now)},
                                                       {QStringLiteral("b"), goodsid}}));
    if (!cx.next())
        return std::nullopt;
    Special s;
    s.record = cx.value(0).toLongLong();
    s.price = cx.value(1).toDouble();
    const std::optional<double> limit = specialLimit(cx.value(2));
    const QVariant count = cx.value(3);
    const double held = cx.value(4).toDouble();
    cx.finish();
    if (!SpecialLimit::countReadable(count)) {
        // Named as the record is read.
        const std::optional<SpecialLimit::Record> r = SpecialLimit::read(db, s.record, now);
        throw std::range_error((r ? r->countRefusal : QStringLiteral("特价已售数量不是数字")).toStdString());
    }
    s.limited = !limit || *limit != 0;
    if (s.limited) {
        SpecialLimit::Record r;
        r.limit = limit;
        r.sold = count.toDouble();
        s.left = r.left(held);
        s.usedUp = s.left < Unit;
    }
    return s;
}

std::optional<double> specialLimit(const QVariant &stored)
{
    if (stored.isNull())
        return 0.0;
    const double limit = Sql::figure(stored);
    if (!Figures::inRange(limit, NumberLimits::quantity) || limit < 0)
        return std::nullopt;
    return limit;
}

bool usableDiscount(double percent)
{
    return TypedDiscount::usable(percent);
}

namespace {

bool isMemberPrice(const QString &strategy)
{
    return strategy == QStringLiteral("会员价");
}

void chargeRetail(Result *r)
{
    r->price = r->retail;
    r->source = Source::Retail;
    r->label = QStringLiteral("零售价");
    r->rowFound = true;
}

} // namespace

namespace {

// R and whether its row exists, read once per pricing.
struct Retail
{
    double price = 0;
    bool found = false;
};

Retail retailOf(const QSqlDatabase &db, int goodsid)
{
    Retail r;
    r.price = strategyPrice(db, goodsid, QStringLiteral("零售价"), &r.found);
    return r;
}

// strategyCharge with R already read: the strategy "零售价" is R itself.
Result chargeUnder(const QSqlDatabase &db, int goodsid, const QString &strategy, const Retail &retail)
{
    Result r;
    r.retail = retail.price;
    if (strategy == QStringLiteral("零售价")) {
        r.price = retail.price;
        r.rowFound = retail.found;
    } else {
        r.price = strategyPrice(db, goodsid, strategy, &r.rowFound);
    }
    r.source = isMemberPrice(strategy) ? Source::MemberPrice : Source::Strategy;
    r.label = strategy;
    if (isMemberPrice(strategy) && r.price == 0)
        chargeRetail(&r);
    return r;
}

} // namespace

Result strategyCharge(const QSqlDatabase &db, int goodsid, const QString &strategy)
{
    return chargeUnder(db, goodsid, strategy, retailOf(db, goodsid));
}

QString Result::lineRemark() const
{
    return source == Source::LimitUsedUp ? QString() : label;
}

namespace {

// A discount of R in whole cents: the decimal product rounded half up once.
double discountCents(const Result &r)
{
    return Cents::toAmount(Cents::percentOfAmount(r.retail, r.percent));
}

} // namespace

double Result::scannerPrice() const
{
    switch (source) {
    case Source::StoreWide:
    case Source::ClassDiscount: return RoundTo6(price);
    case Source::MemberLevel: return discountCents(*this);
    default: return price;
    }
}

QString Result::entryText() const
{
    // A missing price row is "0"; every other price as the scan charges it,
    // with the places it has.
    const bool rowPrice = source == Source::MemberPrice || source == Source::Strategy || source == Source::Retail;
    if (rowPrice && !rowFound)
        return QStringLiteral("0");
    return figureText(scannerPrice(), 6, 2);
}

Result price(const QSqlDatabase &db, int goodsid, const QString &goodsClass, const QString &strategy,
             const QString &card, const QDateTime &now)
{
    Result r;
    const Retail retail = retailOf(db, goodsid);
    r.retail = retail.price;

    // 1. The special price in force.
    if (const std::optional<Special> cx = special(db, goodsid, now)) {
        if (cx->usedUp) {
            r.price = r.retail;
            r.source = Source::LimitUsedUp;
            r.label = QStringLiteral("零售价");
        } else {
            r.price = cx->price;
            r.special = cx->record;
            r.source = cx->limited ? Source::LimitedSpecial : Source::UnlimitedSpecial;
            r.label = cx->limited ? QStringLiteral("限量特价") : QStringLiteral("不限量特价");
        }
        return r;
    }

    // 2. The store-wide or class discount.
    QSqlQuery js = Sql::exec(db, QStringLiteral("select ZHEKOULEIXING, ZHEKOU, ZHEKOULEIBIE from t_jbsz "
                                                "where QUANCHANGZHEKOU=1 limit 1"));
    if (js.next() && usableDiscount(js.value(1).toDouble())) {
        const QString kind = js.value(0).toString().trimmed();
        const double percent = js.value(1).toDouble();
        if (kind == QStringLiteral("2")) {
            if (goodsClass == js.value(2).toString()) {
                r.price = r.retail * percent / 100;
                r.percent = percent;
                r.source = Source::ClassDiscount;
                r.label = QStringLiteral("分类折扣");
            } else {
                r.price = r.retail;
                r.source = Source::OtherClass;
                r.label = QStringLiteral("零售价");
            }
            return r;
        }
        if (kind == QStringLiteral("1")) {
            r.price = r.retail * percent / 100;
            r.percent = percent;
            r.source = Source::StoreWide;
            r.label = QStringLiteral("全场折扣");
            return r;
        }
        // An empty or unknown type (a discount switched on that never had
        // one) discounts nothing: the later rules price the goods, as they
        // do for a per cent out of bounds.
    }
    js.finish();

    // 3. The member, found by card.
    const QString c = card.trimmed();
    if (!c.isEmpty()) {
        QSqlQuery m = Sql::exec(db, QStringLiteral("select hydj from t_member where card=:a limit 1"),
                                {{QStringLiteral("a"), c}});
        if (m.next()) {
            QSqlQuery dj = Sql::exec(db, QStringLiteral("select zkqy, djzk from t_member_dj where hydj=:a limit 1"),
                                     {{QStringLiteral("a"), m.value(0).toString()}});
            // A level discount out of bounds is no discount: the member price.
            if (dj.next() && dj.value(0).toInt() != 0 && usableDiscount(dj.value(1).toDouble())) {
                const double percent = dj.value(1).toDouble();
                r.price = r.retail * percent / 100;
                r.percent = percent;
                r.source = Source::MemberLevel;
                r.label = QStringLiteral("会员") + shortest(percent) + QStringLiteral("折扣");
                return r;
            }
            r.price = strategyPrice(db, goodsid, QStringLiteral("会员价"), &r.rowFound);
            r.source = Source::MemberPrice;
            r.label = QStringLiteral("会员价");
            if (r.price != 0)
                return r;
            // No member price: what the chosen strategy charges, else R.
            r = chargeUnder(db, goodsid, strategy, retail);
            if (r.price == 0)
                chargeRetail(&r);
            return r;
        }
    }

    // 4. The chosen strategy.
    return chargeUnder(db, goodsid, strategy, retail);
}

QString statusText(const QString &label, const QString &warehouse, const QString &goods)
{
    const QChar q(QLatin1Char('"'));
    return QStringLiteral("正在按") + q + label + q + QStringLiteral("销售仓库[") + warehouse
           + QStringLiteral("]的商品：") + goods + QStringLiteral("...");
}

} // namespace PriceCascade
