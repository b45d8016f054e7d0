#include "promotions/bundleposting.h"

#include "app/formkit.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "common/pinyin.h"
#include "database/keyalloc.h"
#include "documents/postingsteps.h"
#include "masterdata/pricestrategies.h"
#include "platform/sqlexec.h"
#include "promotions/pendinglist.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVector>

#include <cmath>
#include <stdexcept>

namespace {

const char *BundleKind = "捆绑";
const char *SplitKind = "拆分";
const char *Partner = "临时往来单位";
const char *PartnerClass = "期初新增";

// Places a box may hold; the postings round to six.
const int TypedPlaces = 12;

// A quantity or price box: a plain number above 0 and below the limit
// (NumberLimits), as every amount box is read. An empty box or "0" asks for
// the figure (`missing`); any other text it refuses is said by the box's
// caption and the reason ("捆绑数量必须大于0", "拆分数量必须小于1000000").
QString positiveRefusal(const QString &text, const QString &caption, double limit, const QString &missing,
                        double *value)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty() || typed == QStringLiteral("0"))
        return missing;
    const NumberRule rule{TypedPlaces, limit, NumberRule::Positive};
    const QString refusal = numberRefusal(typed, caption, rule);
    if (refusal.isEmpty())
        *value = TypedNumber::read(typed, rule.decimals, rule.limit).value;
    return refusal;
}

PromotionResult done(int bseqid, int goodsid)
{
    PromotionResult r;
    r.outcome = PromotionResult::Done;
    r.bseqid = bseqid;
    r.goodsid = goodsid;
    return r;
}

// The dates of one posting, taken once: `at`, or now when it is not given.
struct PostingTime
{
    QString fsrq, czrq, tjyf;
    explicit PostingTime(const QDateTime &at)
    {
        const QDateTime now = at.isValid() ? at : QDateTime::currentDateTime();
        fsrq = DateText::stored(now.date());
        czrq = DateText::stored(now);
        tjyf = DateText::month(now.date());
    }
};

QString l(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

BundlePosting::BundlePosting(const QSqlDatabase &db) : m_db(db) {}

PromotionResult BundlePosting::addComponent(const QString &goodsKey, const QString &store,
                                            const QString &quantityText, const QString &remark) const
{
    if (goodsKey.trimmed().isEmpty())
        return PromotionResult::refused(QStringLiteral("请重新选择商品信息！"), QStringLiteral("cxtxtdt1"));
    QString text = quantityText.trimmed();
    if (text.isEmpty() || text == QStringLiteral("0"))
        text = QStringLiteral("1");
    // A component is goods in the bundle: above 0, as the bundle count is
    // ("0.0" or "-0" would make bundles of nothing, -5 would add stock).
    const NumberRule rule{TypedPlaces, NumberLimits::quantity, NumberRule::Positive};
    const QString refusal = numberRefusal(text, QStringLiteral("数量"), rule);
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt3"));
    const double quantity = TypedNumber::read(text, TypedPlaces, NumberLimits::quantity).value;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select goodsid, goods, spec, unit, company, color from t_goods_info "
                                                 "where goodsid=:a"),
                            {{QStringLiteral("a"), goodsKey.trimmed().toInt()}});
    if (!q.next())
        return PromotionResult::refused(QStringLiteral("请检查商品信息后重新录入！"), QStringLiteral("cxtxtdt1"));
    const QVariantMap line{{QStringLiteral("goodsid"), q.value(0)},   {QStringLiteral("goods"), q.value(1)},
                           {QStringLiteral("spec"), q.value(2)},      {QStringLiteral("unit"), q.value(3)},
                           {QStringLiteral("company"), q.value(4)},   {QStringLiteral("color"), q.value(5)},
                           {QStringLiteral("total"), RoundTo6(quantity)}, {QStringLiteral("store"), store.trimmed()},
                           {QStringLiteral("bz"), remark.trimmed()}};
    q.finish();
    PendingList::bundle().append(m_db, line);
    return done(0, line.value(QStringLiteral("goodsid")).toInt());
}

int BundlePosting::bundleGoodsNamed(const QString &name) const
{
    return Sql::scalar(m_db, QStringLiteral("select goodsid from t_goods_info where goods=:a and kb=1 order by rowid limit 1"),
                       {{QStringLiteral("a"), name.trimmed()}})
        .toInt();
}

// --- bundle ------------------------------------------------------------------------

namespace {

struct Component
{
    qint64 id = 0;         // the pending line, deleted once posted
    int goodsid = 0;
    QString goods;
    double perBundle = 0;  // t: quantity in one bundle goods
    QString store;
};

// This workstation's pending components, read inside the approval's
// transaction so that what is posted is what is deleted.
QVector<Component> pendingComponents(const QSqlDatabase &db)
{
    QVector<Component> lines;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select p.ID, p.goodsid, p.goods, p.total, p.store from (%1) p order by p.ID")
                                    .arg(PendingList::bundle().listStatement()),
                            PendingList::params());
    while (q.next())
        lines.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), Sql::figure(q.value(3)),
                      q.value(4).toString().trimmed()});
    return lines;
}

QString noStockRow(const Component &c)
{
    return QStringLiteral("商品[%1]在仓库[%2]中没有库存,不能捆绑").arg(c.goods, c.store);
}

PromotionResult emptyBundle()
{
    return PromotionResult::refused(QStringLiteral("捆绑单中没有商品,请先加入参与捆绑的商品"), QStringLiteral("cxtxtdt1"));
}

} // namespace

PromotionResult BundlePosting::approve(const BundleRequest &r, const BundleHooks &hooks) const
{
    PostingSteps steps(m_db);
    const QString name = r.name.trimmed();
    if (name.isEmpty())
        return PromotionResult::refused(QStringLiteral("请选择或输入被捆绑成的商品自编名称"), QStringLiteral("cxtxtdt7"));
    double n = 0, p = 0;
    QString refusal = positiveRefusal(r.quantityText, QStringLiteral("捆绑数量"), NumberLimits::quantity,
                                      QStringLiteral("请输入被捆绑商品的捆绑数量"), &n);
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt2"));
    refusal = positiveRefusal(r.priceText, QStringLiteral("捆绑售价"), NumberLimits::money,
                              QStringLiteral("请输入被捆绑商品的捆绑售价"), &p);
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt4"));
    const QString w = r.warehouse.trimmed();
    if (w.isEmpty() || !steps.warehouseExists(w))
        return PromotionResult::refused(QStringLiteral("请选择有效【存放仓库】"), QStringLiteral("cbb1"));
    const QString handler = r.handler.trimmed();
    const int jbrid = handler.isEmpty() ? -1 : steps.employeeId(handler);
    if (jbrid < 0)
        return PromotionResult::refused(QStringLiteral("请选择有效【经办人】"), QStringLiteral("cxtxtdt4"));
    if (PendingList::bundle().isEmpty(m_db))
        return emptyBundle();

    // Asked before the transaction, so that no write lock waits for the operator.
    int target = bundleGoodsNamed(name);
    if (target && !(hooks.addToExisting && hooks.addToExisting()))
        target = 0;
    const bool accumulate = target != 0;

    const QString remark = r.remark.trimmed();
    const PostingTime when(r.at);
    auto wait = [&hooks](const QString &text) {
        if (hooks.wait)
            hooks.wait(text);
    };
    try {
        Sql::Transaction transaction(m_db);
        // Checks, on what the transaction reads; a refusal here has written nothing.
        const QVector<Component> components = pendingComponents(m_db);
        if (components.isEmpty())
            return emptyBundle();
        QVector<qint64> posted;
        for (const Component &c : components) {
            const StockFigures from = steps.storeRow(c.store, c.goodsid);
            if (!from.exists)
                return PromotionResult::refused(noStockRow(c), QStringLiteral("cxtxtdt1"));
            // The last guard of a pending line, whatever wrote it: a component
            // above 0, and what the N bundles take of it within the bounds.
            if (!(c.perBundle > 0))
                throw std::range_error(Figures::lineRefusal(c.goods).toStdString());
            const double q = n * c.perBundle;
            Figures::requireLine(c.goods, c.perBundle, from.price, c.perBundle * from.price);
            Figures::requireLine(c.goods, q, from.price, q * from.price);
            posted.append(c.id);
        }
        if (accumulate && !Sql::scalar(m_db, QStringLiteral("select 1 from t_goods_info where goodsid=:a and kb=1"),
                                       {{QStringLiteral("a"), target}}).isValid())
            return PromotionResult::refused(QStringLiteral("捆绑商品已不存在,请重新选择被捆绑成的商品"),
                                            QStringLiteral("cxtxtdt7"));

        // Writes.
        const int companyid = steps.ensurePartner(l(Partner), l(PartnerClass), l(Partner));
        if (!accumulate)
            target = NextGoodsId();
        // Drawn once: the transaction holds the write lock, so no other copy
        // of the program can take the number before the header is written.
        const int number = NextBillSeqId();
        const double price6 = RoundTo6(p);

        if (!accumulate)
            steps.insertRow(QStringLiteral("t_goods_info"),
                            {{QStringLiteral("goodsid"), target}, {QStringLiteral("goods"), name},
                             {QStringLiteral("pym"), GetPinyinCode(name)}, {QStringLiteral("bz"), remark},
                             {QStringLiteral("kb"), 1}});
        PriceStrategies prices(m_db);
        prices.setGoodsPrice(target, PriceStrategies::retail(), p);
        prices.setGoodsPrice(target, PriceStrategies::member(), p);

        // cb: what the line moved on the stock's value, beside its own amount.
        auto line = [&](int goodsid, double price, double total, double amount, double stockValue, const QString &store) {
            steps.insertRow(QStringLiteral("t_bill_detail"),
                            {{QStringLiteral("bseqid"), number},      {QStringLiteral("goodsid"), goodsid},
                             {QStringLiteral("ywlx"), l(BundleKind)},  {QStringLiteral("companyid"), companyid},
                             {QStringLiteral("price"), price},         {QStringLiteral("total"), total},
                             {QStringLiteral("amount"), amount},       {QStringLiteral("cb"), RoundTo6(stockValue)},
                             {QStringLiteral("userid"), r.operatorId},
                             {QStringLiteral("jbrid"), jbrid},         {QStringLiteral("store"), store},
                             {QStringLiteral("tjyf"), when.tjyf},      {QStringLiteral("fsrq"), when.fsrq},
                             {QStringLiteral("czrq"), when.czrq},      {QStringLiteral("kb"), 1},
                             {QStringLiteral("bz"), remark}});
        };

        // Components out of their own warehouses at the warehouse's cost.
        double cost = 0;  // C: one bundle goods
        for (const Component &c : components) {
            wait(QStringLiteral("正在处理捆绑商品：") + c.goods + QStringLiteral("，请稍候..."));
            const double q = n * c.perBundle;
            // Read as it stands: an earlier line of the same goods and warehouse moved it.
            const StockPosted moved = steps.moveStock(
                c.store, c.goodsid, StockRequest{-q, 0, {}}, [q](const StockPosted &p) {
                    return QVector<JxcChange>{{"totalkb", q}, {"amountkb", -p.movement.value}};
                });
            const double f = moved.carrying;
            const double out = -moved.movement.value;  // one value for the warehouse, t_stock and t_jxc
            line(c.goodsid, f, RoundTo6(-q), -out, -out, c.store);
            cost += RoundTo6(c.perBundle * f);
            wait(QString());
        }

        // The bundle goods into W at C (a row of W short of them filled at its carrying price).
        const double value = RoundTo6(n * cost);
        const StockPosted made = steps.moveStock(w, target, StockRequest{n, cost, value}, [n, value](const StockPosted &) {
            return QVector<JxcChange>{{"totalkb", n}, {"amountkb", value}};
        });
        const StockMovement &in = made.movement;
        const double costAfter = made.stock.price;
        steps.insertRow(QStringLiteral("t_goods_kb_detail"),
                        {{QStringLiteral("goodsid"), target}, {QStringLiteral("price"), cost},
                         {QStringLiteral("total"), n},        {QStringLiteral("amount"), value},
                         {QStringLiteral("store"), w},        {QStringLiteral("jbrid"), jbrid},
                         {QStringLiteral("czrq"), when.czrq}, {QStringLiteral("bseqid"), number}});
        // The selling price, not the cost, fills the purchase price figures.
        steps.postPackNoPurchase(target, NextPackNo(target), price6, costAfter);
        line(target, cost, RoundTo6(n), value, in.value, w);

        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number},     {QStringLiteral("ywlx"), l(BundleKind)},
                         {QStringLiteral("companyid"), companyid}, {QStringLiteral("amount"), 0.0},
                         {QStringLiteral("yjs"), 0.0},           {QStringLiteral("wjs"), 0.0},
                         {QStringLiteral("yhje"), 0.0},          {QStringLiteral("userid"), r.operatorId},
                         {QStringLiteral("jbrid"), jbrid},       {QStringLiteral("store"), w},
                         {QStringLiteral("fsrq"), when.fsrq},    {QStringLiteral("czrq"), when.czrq},
                         {QStringLiteral("bz"), remark}});
        PendingList::bundle().removePosted(m_db, posted);
        transaction.commit();
        return done(number, target);
    } catch (const std::exception &e) {
        wait(QString());
        return PromotionResult::failed(QStringLiteral("捆绑失败"), e);
    }
}

// --- split -------------------------------------------------------------------------

namespace {

// The bundle record a split takes apart: K made at Pb into Wb, and S of them
// split already.
struct BundleRecord
{
    bool found = false;
    double made = 0, price = 0, split = 0;
    QString store;
    bool priceEmpty = false;  // the record's cost is empty and its document gives none either
};

BundleRecord bundleRecord(const QSqlDatabase &db, int goodsid, int bundleNumber)
{
    BundleRecord b;
    QSqlQuery rec = Sql::exec(db, QStringLiteral("select total, price, store from t_goods_kb_detail where goodsid=:a "
                                                 "and bseqid=:b order by ID limit 1"),
                              {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), bundleNumber}});
    if (!rec.next())
        return b;
    b.made = Sql::figure(rec.value(0));
    b.price = Sql::figure(rec.value(1));
    b.store = rec.value(2).toString();
    b.found = true;
    const bool noPrice = rec.value(1).isNull();
    rec.finish();
    // The bundle cost left empty by an older file is the price of the bundle
    // goods' own line on the bundle document, which the bundling writes with
    // the same figure; never 0.
    if (noPrice) {
        b.price = Sql::figure(Sql::scalar(db, QStringLiteral("select price from t_bill_detail where bseqid=:b and goodsid=:a "
                                                             "and total>0 order by ID limit 1"),
                                          {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), bundleNumber}}));
        b.priceEmpty = std::isnan(b.price);
    }
    b.split = Sql::scalar(db, QStringLiteral("select coalesce(sum(total), 0) from t_goods_cf where goodsid=:a and kbseqid=:b"),
                          {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), bundleNumber}})
                  .toDouble();
    return b;
}

// Of the `made` bundles a line consumed `whole` of (quantity or value), the
// part that `splitBefore` to `splitAfter` of them give back: the difference of
// the rounded shares, so that all splits of a record together give back
// exactly what it consumed, never more.
double share(double whole, double splitBefore, double splitAfter, double made)
{
    return RoundTo6(RoundTo6(whole * splitAfter / made) - RoundTo6(whole * splitBefore / made));
}

} // namespace

double BundlePosting::splittable(int goodsid, int bseqid) const
{
    const BundleRecord b = bundleRecord(m_db, goodsid, bseqid);
    if (!b.found || !(b.made > 0))
        return 0;
    const double inStore = PostingSteps(m_db).storeRow(b.store, goodsid).total;
    return qMax(0.0, RoundTo6(qMin(inStore, b.made - b.split)));
}

PromotionResult BundlePosting::split(const SplitRequest &r) const
{
    PostingSteps steps(m_db);
    const QString grid = QStringLiteral("cxGrid2");
    if (r.bundleGoods.trimmed().isEmpty())
        return PromotionResult::refused(QStringLiteral("单击选择一个需要拆分的商品"), grid);
    double q = 0;
    const QString refusal = positiveRefusal(r.quantityText, QStringLiteral("拆分数量"), NumberLimits::quantity,
                                            QStringLiteral("请输入拆分商品的拆分数量"), &q);
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt1"));
    q = RoundTo6(q);
    const QString w = r.warehouse.trimmed();
    if (w.isEmpty() || !steps.warehouseExists(w))
        return PromotionResult::refused(QStringLiteral("请选择有效【存放仓库】"), QStringLiteral("cbb7"));
    const QString handler = r.handler.trimmed();
    const int jbrid = handler.isEmpty() ? -1 : steps.employeeId(handler);
    if (jbrid < 0)
        return PromotionResult::refused(QStringLiteral("请选择有效【经办人】"), QStringLiteral("cxtxtdt3"));
    const int goodsid = r.bundleGoods.trimmed().toInt();
    const int bundleNumber = r.bundleNumber.trimmed().toInt();

    const PostingTime when(r.at);
    try {
        Sql::Transaction transaction(m_db);
        // Checks, on what the transaction reads: the record, the bundles of it
        // still in its warehouse and not yet split.
        const BundleRecord b = bundleRecord(m_db, goodsid, bundleNumber);
        if (!b.found)
            return PromotionResult::refused(QStringLiteral("该捆绑记录已不存在,请重新选择需要拆分的商品"), grid);
        // The last guard of the record, whatever wrote it: bundles made
        // above 0 at a cost, each within the bounds.
        const QString bundleName =
            Sql::scalar(m_db, QStringLiteral("select goods from t_goods_info where goodsid=:a"), {{QStringLiteral("a"), goodsid}})
                .toString();
        if (b.priceEmpty)
            throw std::range_error((Figures::ofDocument(l(BundleKind), bundleNumber,
                                                        QStringLiteral("商品【%1】捆绑成本").arg(bundleName))
                                    + QStringLiteral("为空，捆绑单据中也没有可用的成本"))
                                       .toStdString());
        Figures::requireLine(bundleName, b.made, b.price, b.made * b.price);
        if (!(b.made > 0))
            throw std::range_error(Figures::lineRefusal(bundleName).toStdString());
        const StockFigures bundleStore = steps.storeRow(b.store, goodsid);
        if (!bundleStore.exists || RoundTo6(bundleStore.total) <= 0)
            return PromotionResult::refused(QStringLiteral("仓库[%1]中已没有该捆绑商品的库存").arg(b.store), grid);
        if (q > RoundTo6(bundleStore.total))
            return PromotionResult::refused(QStringLiteral("拆分数量不能大于仓库[%1]中该捆绑商品的库存%2")
                                                .arg(b.store, QString::number(RoundTo6(bundleStore.total))),
                                            QStringLiteral("cxclcdt1"));
        const double left = RoundTo6(b.made - b.split);
        if (q > left)
            return PromotionResult::refused(QStringLiteral("拆分数量不能大于该捆绑记录尚未拆分的数量%1")
                                                .arg(QString::number(qMax(0.0, left))),
                                            QStringLiteral("cxclcdt1"));
        // The components the record's document consumed.
        struct Consumed
        {
            int goodsid;
            double price, total;
            QString goods;
        };
        QVector<Consumed> consumed;
        {
            // Every line but the bundle goods' own: each a component it consumed.
            QSqlQuery c = Sql::exec(m_db, QStringLiteral("select d.goodsid, d.price, d.total, (select goods from t_goods_info g "
                                                         "where g.goodsid=d.goodsid limit 1) from t_bill_detail d "
                                                         "where d.bseqid=:a and not (d.goodsid=:g and d.total>0) order by d.ID"),
                                    {{QStringLiteral("a"), bundleNumber}, {QStringLiteral("g"), goodsid}});
            while (c.next())
                consumed.append({c.value(0).toInt(), Sql::figure(c.value(1)), Sql::figure(c.value(2)), c.value(3).toString()});
        }
        // The last guard of what the split gives back, whatever wrote the
        // document: each component taken out (below 0) within the bounds.
        for (const Consumed &c : qAsConst(consumed)) {
            Figures::requireLine(c.goods, c.total, c.price, c.total * c.price);
            if (!(c.total < 0))
                throw std::range_error(Figures::lineRefusal(c.goods).toStdString());
        }

        // Writes.
        const int companyid = steps.ensurePartner(l(Partner), l(PartnerClass), l(Partner));
        // Drawn once: the transaction holds the write lock, so no other copy
        // of the program can take the number before the header is written.
        const int number = NextBillSeqId();
        // cb: what the line moved on the stock's value, beside its own amount.
        auto line = [&](int g, double price, double total, double amount, double stockValue, const QString &store) {
            steps.insertRow(QStringLiteral("t_bill_detail"),
                            {{QStringLiteral("bseqid"), number}, {QStringLiteral("goodsid"), g},
                             {QStringLiteral("ywlx"), l(SplitKind)}, {QStringLiteral("companyid"), companyid},
                             {QStringLiteral("price"), price},   {QStringLiteral("total"), total},
                             {QStringLiteral("amount"), amount}, {QStringLiteral("cb"), RoundTo6(stockValue)},
                             {QStringLiteral("userid"), r.operatorId},
                             {QStringLiteral("jbrid"), jbrid},   {QStringLiteral("store"), store},
                             {QStringLiteral("tjyf"), when.tjyf}, {QStringLiteral("fsrq"), when.fsrq},
                             {QStringLiteral("czrq"), when.czrq}, {QStringLiteral("cf"), 1}});
        };

        // Each component back into W in proportion, at its cost on the bundle document.
        for (const Consumed &c : qAsConst(consumed)) {
            const double back = share(-c.total, b.split, b.split + q, b.made);
            const double value = share(-c.total * c.price, b.split, b.split + q, b.made);
            // Into a row of W short of them: filled at its carrying price.
            const StockPosted returned =
                steps.moveStock(w, c.goodsid, StockRequest{back, c.price, value}, [back, value](const StockPosted &) {
                    return QVector<JxcChange>{{"totalcf", back}, {"amountcf", value}};
                });
            const double previousCost = returned.before.exists ? returned.before.price : 0;
            line(c.goodsid, c.price, back, value, returned.movement.value, w);
            // A component that never had a cost record gets one from its bundle cost.
            if (!Sql::scalar(m_db, QStringLiteral("select 1 from t_packno where goodsid=:a"),
                             {{QStringLiteral("a"), c.goodsid}}).isValid()) {
                const double price6 = RoundTo6(c.price);
                steps.insertRow(QStringLiteral("t_packno"),
                                {{QStringLiteral("goodsid"), c.goodsid}, {QStringLiteral("packno"), NextPackNo(c.goodsid)},
                                 {QStringLiteral("zjjj"), price6},      {QStringLiteral("zgjj"), price6},
                                 {QStringLiteral("zdjj"), price6},      {QStringLiteral("pjcb"), previousCost}});
            }
        }

        // Q of the bundle goods out of the record's warehouse at that
        // warehouse's average now (bundles made at other costs share it).
        const StockPosted taken = steps.moveStock(b.store, goodsid, StockRequest{-q, 0, {}}, [q](const StockPosted &p) {
            return QVector<JxcChange>{{"totalkb", -q}, {"amountkb", p.movement.value}};
        });
        const double pb = taken.carrying;
        const double value = -taken.movement.value;
        line(goodsid, pb, -q, -value, -value, b.store);
        steps.insertRow(QStringLiteral("t_goods_cf"),
                        {{QStringLiteral("goodsid"), goodsid}, {QStringLiteral("price"), pb},
                         {QStringLiteral("total"), q},         {QStringLiteral("amount"), value},
                         {QStringLiteral("store"), b.store},   {QStringLiteral("jbrid"), jbrid},
                         {QStringLiteral("czrq"), when.czrq},  {QStringLiteral("bseqid"), number},
                         {QStringLiteral("kbseqid"), bundleNumber}});

        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number},     {QStringLiteral("ywlx"), l(SplitKind)},
                         {QStringLiteral("companyid"), companyid}, {QStringLiteral("amount"), 0.0},
                         {QStringLiteral("yjs"), 0.0},           {QStringLiteral("wjs"), 0.0},
                         {QStringLiteral("yhje"), 0.0},          {QStringLiteral("userid"), r.operatorId},
                         {QStringLiteral("jbrid"), jbrid},       {QStringLiteral("store"), QString()},
                         {QStringLiteral("fsrq"), when.fsrq},    {QStringLiteral("czrq"), when.czrq},
                         {QStringLiteral("bz"), r.remark.trimmed()}});
        transaction.commit();
        return done(number, goodsid);
    } catch (const std::exception &e) {
        return PromotionResult::failed(QStringLiteral("拆分失败"), e);
    }
}
