/*
 * Reads and writes one goods row of t_goods_info together with its prices under the retail, member
 * and trade-up strategies, which strategyPrice reads from t_goods_price_detail. load fills a
 * GoodsRecordData from the row, then the photo, then the three strategy prices, with hgprice taken
 * from the "换购价" price rather than the column. addNew takes a key from NextGoodsId and calls
 * insertNew inside one transaction. insertNew ensures the strategies, then writes the row through
 * insertRecord and the prices through writeBasePrices. modify compares columnsOf for the loaded
 * and edited copies and writes only the columns and prices that differ, in one transaction.
 */
#include "masterdata/goodsrecord.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include "common/numbers.h"
#include "common/pinyin.h"
#include "database/keyalloc.h"
#include "masterdata/goodsphoto.h"
#include "masterdata/pricestrategies.h"
#include "platform/sqlexec.h"

// strategyPrice matches these texts against the jgcl column, so they must be the strategy names as
// stored there.
const char *const GoodsRecord::RetailStrategy = "零售价";
const char *const GoodsRecord::MemberStrategy = "会员价";
const char *const GoodsRecord::TradeUpStrategy = "换购价";

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The columns the editor writes, except the key and the photo.
QVariantMap columnsOf(const GoodsRecordData &d)
{
    // Texts are trimmed, so " x " is stored and compared as "x". The pym code is derived from the
    // trimmed name, so modify sees a pym change exactly when the name changes. Booleans become
    // 0/1, so an unchanged flag compares equal between both maps. hgprice fills the row's column
    // here.
    return {
        {QStringLiteral("tm"), d.tm.trimmed()},
        {QStringLiteral("goods"), d.goods.trimmed()},
        {QStringLiteral("pym"), GetPinyinCode(d.goods.trimmed())},
        {QStringLiteral("spec"), d.spec.trimmed()},
        {QStringLiteral("unit"), d.unit.trimmed()},
        {QStringLiteral("color"), d.color.trimmed()},
        {QStringLiteral("company"), d.company.trimmed()},
        {QStringLiteral("class"), d.cls.trimmed()},
        {QStringLiteral("zbtm"), d.zbtm.trimmed()},
        {QStringLiteral("gtbh"), d.gtbh.trimmed()},
        {QStringLiteral("hsunit"), d.hsunit.trimmed()},
        {QStringLiteral("bz"), d.bz.trimmed()},
        {QStringLiteral("hstotal"), d.hstotal},
        {QStringLiteral("kcsx"), d.kcsx},
        {QStringLiteral("kcxx"), d.kcxx},
        {QStringLiteral("ckjj"), d.ckjj},
        {QStringLiteral("cksj"), d.cksj},
        {QStringLiteral("jjtc"), d.jjtc},
        {QStringLiteral("hgamount"), d.hgamount},
        {QStringLiteral("hgprice"), d.hgprice},
        {QStringLiteral("dpjf"), d.dpjf},
        {QStringLiteral("dpjfqy"), d.dpjfqy ? 1 : 0},
        {QStringLiteral("zp"), d.zp ? 1 : 0},
        {QStringLiteral("spjr"), d.spjr ? 1 : 0},
        {QStringLiteral("spjx"), d.spjx ? 1 : 0},
        {QStringLiteral("fkc"), d.fkc ? 1 : 0},
        {QStringLiteral("hg"), d.hg ? 1 : 0},
    };
}

// "零售价" and "会员价", and "换购价" for a goods that takes part in trade-up.
void ensureStrategies(const QSqlDatabase &db, bool tradeUp)
{
    // The trade-up strategy is ensured only on request, so a goods without trade-up never creates
    // "换购价" through this helper.
    PriceStrategies strategies(db);
    strategies.ensureBaseStrategies();
    if (tradeUp)
        strategies.ensure(PriceStrategies::tradeUp());
}

} // namespace

GoodsRecord::GoodsRecord(const QSqlDatabase &db) : m_db(db)
{
}

bool GoodsRecord::load(int goodsid, GoodsRecordData *d) const
{
    // Columns are read by position, so the select list must keep the order of the text(), number()
    // and flag() calls below. hgprice is not selected because the strategy price fills it
    // afterwards.
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select goodsid, tm, goods, spec, unit, color, company, class, zbtm, gtbh, hsunit, bz, "
                                           "hstotal, kcsx, kcxx, ckjj, cksj, jjtc, hgamount, dpjf, dpjfqy, zp, spjr, spjx, fkc, hg "
                                           "from t_goods_info where goodsid=:a"),
                            {{QStringLiteral("a"), goodsid}});
    if (!q.next())
        return false;
    int i = 0;
    // The lambdas capture i by reference, so each call reads the next column and advances the
    // index.
    auto text = [&] { return q.value(i++).toString(); };
    auto number = [&] { return q.value(i++).toDouble(); };
    auto flag = [&] { return q.value(i++).toInt() != 0; };
    d->goodsid = q.value(i++).toInt();
    d->tm = text();
    d->goods = text();
    d->spec = text();
    d->unit = text();
    d->color = text();
    d->company = text();
    d->cls = text();
    d->zbtm = text();
    d->gtbh = text();
    d->hsunit = text();
    d->bz = text();
    d->hstotal = number();
    d->kcsx = number();
    d->kcxx = number();
    d->ckjj = number();
    d->cksj = number();
    d->jjtc = number();
    d->hgamount = number();
    // dpjf is an integer read between the number and flag groups, which keeps the position count
    // in step.
    d->dpjf = q.value(i++).toInt();
    d->dpjfqy = flag();
    d->zp = flag();
    d->spjr = flag();
    d->spjx = flag();
    d->fkc = flag();
    d->hg = flag();
    // The row query is released before the photo and price queries run on the same connection.
    q.finish();
    d->photo = GoodsPhoto::read(m_db, goodsid);
    d->retailPrice = strategyPrice(goodsid, s(RetailStrategy));
    d->memberPrice = strategyPrice(goodsid, s(MemberStrategy));
    d->hgprice = strategyPrice(goodsid, s(TradeUpStrategy));
    return true;
}

double GoodsRecord::strategyPrice(int goodsid, const QString &strategy, bool *found) const
{
    // isValid tells a missing row from a stored price. Without found, a caller cannot tell a
    // stored 0 from a missing price.
    const QVariant v = Sql::scalar(m_db, QStringLiteral("select price from t_goods_price_detail where goodsid=:a and jgcl=:b"),
                                   {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), strategy}});
    if (found)
        *found = v.isValid();
    return v.toDouble();
}

void GoodsRecord::insertRecord(const GoodsRecordData &d)
{
    QVariantMap values = columnsOf(d);
    values.insert(QStringLiteral("goodsid"), d.goodsid);
    // The photo columns are added only when there is a picture, so a null photo leaves them out of
    // the insert.
    if (!d.photo.isNull()) {
        values.insert(QStringLiteral("jpg"), GoodsPhoto::jpgValue(d.photo));
        values.insert(QStringLiteral("jpgbs"), GoodsPhoto::jpgbsValue(d.photo));
    }
    // Names and bind marks come from the same key list, so each column lines up with its mark. For
    // example, keys bz and class give "(bz,class) values (:bz,:class)".
    const QStringList names = values.keys();
    QStringList binds;
    for (const QString &n : names)
        binds << QLatin1Char(':') + n;
    Sql::exec(m_db,
              QStringLiteral("insert into t_goods_info (%1) values (%2)").arg(names.join(QLatin1Char(',')), binds.join(QLatin1Char(','))),
              values);
}

void GoodsRecord::writeBasePrices(const GoodsRecordData &d)
{
    PriceStrategies prices(m_db);
    prices.setGoodsPrice(d.goodsid, s(RetailStrategy), d.retailPrice);
    // The member price goes through setMemberPrice, while retail and trade-up use setGoodsPrice
    // with the strategy name.
    prices.setMemberPrice(d.goodsid, d.memberPrice);
    if (d.hg)
        prices.setGoodsPrice(d.goodsid, s(TradeUpStrategy), d.hgprice);
}

void GoodsRecord::insertNew(const GoodsRecordData &d)
{
    // The strategies are ensured before the prices, so every price row written refers to a
    // strategy that exists.
    ensureStrategies(m_db, d.hg);
    insertRecord(d);
    writeBasePrices(d);
}

int GoodsRecord::addNew(const GoodsRecordData &data)
{
    Sql::Transaction t(m_db);
    // The key goes into a copy, so the caller's data keeps its goodsid. The key is returned only
    // after commit.
    GoodsRecordData d = data;
    d.goodsid = NextGoodsId();
    insertNew(d);
    t.commit();
    return d.goodsid;
}

bool GoodsRecord::modify(const GoodsRecordData &loaded, const GoodsRecordData &d)
{
    const bool retail = d.retailPrice != loaded.retailPrice;
    const bool member = d.memberPrice != loaded.memberPrice;
    // Trade-up is written when it is checked and its price changed or it was just checked. If
    // loaded.hg is false and d.hg is true with the price unchanged at 5, "换购价"=5 is still written.
    // If d.hg is false, it is never written.
    const bool tradeUp = d.hg && (d.hgprice != loaded.hgprice || !loaded.hg);
    QVariantMap was = columnsOf(loaded);
    QVariantMap now = columnsOf(d);
    // Only `now` gets the photo columns, so the loaded copy never holds photo data to compare
    // against.
    if (!d.photo.isNull()) {
        now.insert(QStringLiteral("jpg"), GoodsPhoto::jpgValue(d.photo));
        now.insert(QStringLiteral("jpgbs"), GoodsPhoto::jpgbsValue(d.photo));
    }
    Sql::Transaction t(m_db);
    bool found = false;
    const QStringList written =
        Sql::updateChanged(m_db, QStringLiteral("t_goods_info"), QStringLiteral("goodsid"), d.goodsid, was, now, &found);
    // If found is false, the row for d.goodsid was not there when updateChanged ran.
    if (!found)
        throw SqlError(QStringLiteral("商品[%1]已不存在").arg(d.goodsid), QString());
    // Returning here skips the commit when no column and no price differ.
    if (written.isEmpty() && !retail && !member && !tradeUp)
        return false;
    if (retail || member || tradeUp)
        ensureStrategies(m_db, tradeUp);
    PriceStrategies prices(m_db);
    if (retail)
        prices.setGoodsPrice(d.goodsid, s(RetailStrategy), d.retailPrice);
    if (member)
        prices.setMemberPrice(d.goodsid, d.memberPrice);
    if (tradeUp)
        prices.setGoodsPrice(d.goodsid, s(TradeUpStrategy), d.hgprice);
    t.commit();
    return true;
}
