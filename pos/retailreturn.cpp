#include "pos/retailreturn.h"

#include "app/formkit.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "database/workstationlines.h"
#include "documents/documentforms.h"
#include "documents/postingsteps.h"
#include "platform/sqlexec.h"
#include "pos/retailposting.h"
#include "pos/salereceipt.h"
#include "pos/shopsettings.h"
#include "pos/slip.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

const QString Kind = QStringLiteral("零售退回");

const QString Table = QStringLiteral("t_sale_ls_th");

QString totalText(double value)
{
    return value == 0 ? QStringLiteral("0") : QString::number(RoundTo2(value), 'f', 2);
}

// A box's text by its rule; false with the refusal naming the box.
bool readBoxText(const QString &text, const QString &caption, const NumberRule &rule, double *value, QString *message)
{
    *message = numberRefusal(text, caption, rule);
    *value = TypedNumber::read(text, rule.decimals, rule.limit).value;
    return message->isEmpty();
}

} // namespace

ReturnSlip::ReturnSlip(const QSqlDatabase &db) : m_db(db) {}

QVector<ReturnLine> ReturnSlip::lines() const
{
    QVector<ReturnLine> out;
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select ID, goodsid, goods, spec, unit, company, color, store, price, total, "
                                           "amount, bz from t_sale_ls_th where %1 order by ID")
                                .arg(WorkstationLines::condition()),
                            WorkstationLines::params());
    while (q.next()) {
        ReturnLine l;
        l.id = q.value(0).toLongLong();
        l.goodsid = q.value(1).toInt();
        l.goods = q.value(2).toString();
        l.spec = q.value(3).toString();
        l.unit = q.value(4).toString();
        l.company = q.value(5).toString();
        l.color = q.value(6).toString();
        l.store = q.value(7).toString();
        // NULL or text is no figure: the posting's range check refuses it.
        l.price = Sql::figure(q.value(8));
        l.total = Sql::figure(q.value(9));
        l.amount = Sql::figure(q.value(10));
        l.bz = q.value(11).toString();
        out << l;
    }
    return out;
}

QString ReturnSlip::amountText() const
{
    return totalText(Sql::scalar(m_db, QStringLiteral("select coalesce(sum(amount),0) from t_sale_ls_th where %1").arg(WorkstationLines::condition()),
                                 WorkstationLines::params())
                         .toDouble());
}

QString ReturnSlip::quantityText() const
{
    return totalText(Sql::scalar(m_db, QStringLiteral("select coalesce(sum(total),0) from t_sale_ls_th where %1").arg(WorkstationLines::condition()),
                                 WorkstationLines::params())
                         .toDouble());
}

bool ReturnSlip::add(int goodsid, const QString &store, const QString &quantityText, const QString &priceText,
                     QString *message)
{
    QString qty, price;
    if (!readEntryRow(goodsid, quantityText, priceText, &qty, &price, message))
        return false;
    // Goods come back in a plain positive quantity at a price in range: a
    // negative line would take stock out through the return screen. The line
    // keeps the price as the box shows it (six places) and its amount is the
    // sale's line rule, quantity × price in whole cents (3 x 10.005 = 30.02,
    // 100 x 0.335 = 33.50): a return of what was sold pays back what was
    // charged.
    double q = 0, p = 0;
    if (!readBoxText(qty, QStringLiteral("数量"), NumberRule::quantity(), &q, message)
        || !readBoxText(price, QStringLiteral("单价"), NumberRule::price(), &p, message))
        return false;
    q = RoundTo6(q);
    p = RoundTo6(p);
    // The goods record is read to its end before the insert asks for the
    // write lock: a read still open on this connection would make SQLite
    // refuse the lock at once ("数据库正忙") instead of waiting for another
    // counter's commit.
    QVariantList goods;
    {
        QSqlQuery g = Sql::exec(m_db, QStringLiteral("select goods, spec, unit, company, color, bz from t_goods_info "
                                                     "where goodsid=:a limit 1"),
                                {{QStringLiteral("a"), goodsid}});
        if (g.next())
            for (int i = 0; i < 6; ++i)
                goods << g.value(i);
        g.finish();
    }
    if (goods.isEmpty()) {
        *message = QStringLiteral("请检查商品信息后重新录入！");
        return false;
    }
    // The refund is paid in cash: a line may pay back no more than a sale takes.
    *message = Figures::refundLineRefusal(goods.at(0).toString(), q, p);
    if (!message->isEmpty())
        return false;
    Sql::exec(m_db,
              QStringLiteral("insert into t_sale_ls_th (goodsid, goods, spec, unit, company, color, store, price, total, "
                             "amount, bz, workstation) values (:g, :goods, :spec, :unit, :company, :color, :store, :p, "
                             ":q, :m, :bz, :workstation)"),
              WorkstationLines::params({{QStringLiteral("g"), goodsid},
                                 {QStringLiteral("goods"), goods.at(0)},
                                 {QStringLiteral("spec"), goods.at(1)},
                                 {QStringLiteral("unit"), goods.at(2)},
                                 {QStringLiteral("company"), goods.at(3)},
                                 {QStringLiteral("color"), goods.at(4)},
                                 {QStringLiteral("store"), store.trimmed()},
                                 {QStringLiteral("p"), p},
                                 {QStringLiteral("q"), q},
                                 {QStringLiteral("m"), LineFigures::amount(q, p)},
                                 {QStringLiteral("bz"), goods.at(5)}}));
    return true;
}

void ReturnSlip::deleteLine(qint64 id)
{
    Sql::exec(m_db, QStringLiteral("delete from t_sale_ls_th where ID=:id and %1").arg(WorkstationLines::condition()),
              WorkstationLines::params({{QStringLiteral("id"), id}}));
}

void ReturnSlip::clear()
{
    WorkstationLines::clearOwn(m_db, Table);
}

namespace RetailReturn {

QString refundRefusal(const QVector<ReturnLine> &lines)
{
    qint64 refund = 0;  // in cents, as the posting pays each line
    for (const ReturnLine &l : lines) {
        // An amount that is no number is the posting's range check's to name.
        if (!std::isfinite(l.amount))
            continue;
        const QString refusal = Figures::refundLineRefusal(l.goods, l.amount);
        if (!refusal.isEmpty())
            return refusal;
        refund += Cents::fromAmount(l.amount);
    }
    return Figures::refundRefusal(Cents::toAmount(refund));
}

RetailReturnResult post(const QSqlDatabase &db, const RetailReturnInput &in, const RetailReturnHooks &hooks)
{
    using namespace RetailPosting;
    RetailReturnResult result;
    const StepTeller step(hooks.stepStarted);
    run(QStringLiteral("零售退回失败"), &result.message, [&] {
        PostingSteps steps(db);
        const QString screenStore = in.store.trimmed();
        // The warehouse and the lines are read inside the transaction and
        // exactly those lines are deleted at the end. A goods deleted since
        // its line was added stops the return here: posted without it the
        // refund would pay for goods that never come back into stock.
        Sql::Transaction transaction(db);
        if (screenStore.isEmpty() || !steps.warehouseExists(screenStore)) {
            result.message = QStringLiteral("请选择有效【退回仓库】");
            result.focus = QStringLiteral("cbb2");
            return;
        }
        const QVector<ReturnLine> lines = ReturnSlip(db).lines();
        if (lines.isEmpty())
            return;
        requireLinesInRange(lines);
        requireLinesHoldTogether(lines);
        result.message = refundRefusal(lines);
        if (!result.message.isEmpty()) {
            result.focus = QStringLiteral("cxgrdbtblvwGrid1DBTableView1");
            return;
        }
        QVector<GoodsFacts> facts;
        if (!slipGoods(db, Table, lines, QStringLiteral("退回单"), false, &facts, &result.message)) {
            result.focus = QStringLiteral("cxtxtdt4");
            return;
        }

        const ShopSettings settings = ShopSettings::read(db);
        const QString card = in.card.trimmed();
        const Stamps stamp = stamps(in.businessDate);

        const Customer who = customer(steps, in.salesman, card, step);

        step("NextBillSeqId");
        const int number = NextBillSeqId();
        qint64 total = 0;  // T, in cents
        Points points(settings, -1);
        QVector<qint64> ids;
        QHash<QString, bool> knownStores;  // each line's warehouse, looked up once per name
        for (int i = 0; i < lines.size(); ++i) {
            const ReturnLine &l = lines.at(i);
            const GoodsFacts &f = facts.at(i);
            ids << l.id;
            const double q = l.total;
            // The line's amount in whole cents, as the sale books its line:
            // it agrees with quantity × price (checked above), and one an
            // older version left with more places pays back its cents (the
            // drawer never pays half a cent).
            const qint64 cents = Cents::fromAmount(l.amount);
            const double m = Cents::toAmount(cents);
            auto known = knownStores.constFind(l.store);
            if (known == knownStores.constEnd())
                known = knownStores.insert(l.store, steps.warehouseExists(l.store));
            const QString store = known.value() ? l.store : screenStore;

            step("NextPackReturnNo");
            const int returnNo = steps.nextPackReturnNo(l.goodsid);

            const StockMove moved = moveStock(steps, store, l.goodsid, q, -m, step);
            const double cost = moved.value;

            step("PostBillDetail");
            DetailLine detail;
            detail.points = points.line(f, q, m);
            detail.earnsPoints = f.earnsPoints;
            detail.goodsid = l.goodsid;
            detail.store = store;
            detail.bz = l.bz;
            detail.price = RoundTo6(l.price);
            detail.total = -q;
            detail.amount = -m;
            detail.cost = -cost;
            detail.margin = -RoundTo6(m - cost);
            detail.commission = -RoundTo6(f.commission * q);
            insertDetail(steps, number, Kind, who, in.operatorId, stamp, detail);

            step("PostPackNo");
            steps.postPackNoCost(l.goodsid, returnNo, moved.averageCost);
            step("PostPackThNo");
            steps.postPackThNo(l.goodsid, returnNo, true, moved.averageCost);
            total += cents;
        }
        const double refund = Cents::toAmount(total);
        const QVariant orderPoints = points.order(refund);
        const MemberBalances member = who.member ? memberAfter(who, card, orderPoints) : MemberBalances();

        step("PostBillHeader");
        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number},
                         {QStringLiteral("ywlx"), Kind},
                         {QStringLiteral("companyid"), who.companyid},
                         {QStringLiteral("amount"), -refund},
                         {QStringLiteral("yjs"), -refund},
                         {QStringLiteral("wjs"), 0.0},
                         {QStringLiteral("yhje"), 0.0},
                         {QStringLiteral("card"), card},
                         {QStringLiteral("mlje"), 0.0},
                         {QStringLiteral("xjje"), -refund},
                         {QStringLiteral("ylje"), 0.0},
                         {QStringLiteral("ssje"), -refund},
                         {QStringLiteral("zlje"), 0.0},
                         {QStringLiteral("userid"), in.operatorId},
                         {QStringLiteral("jbrid"), who.salesmanId},
                         {QStringLiteral("store"), QString()},
                         {QStringLiteral("fsrq"), stamp.fsrq},
                         {QStringLiteral("czrq"), stamp.czrq},
                         {QStringLiteral("jfamount"), orderPoints},
                         {QStringLiteral("bz"), QString()},
                         {QStringLiteral("czyname"), receiptName(in.operatorName)},
                         {QStringLiteral("hyname"), receiptName(in.memberName)},
                         {QStringLiteral("hyjf"), who.member ? QVariant(member.points) : QVariant()}});

        if (who.member) {
            step("PostMember");
            // A return never gives stored value back.
            Sql::exec(db, QStringLiteral("update t_member set xfcs=:c, jf=:j where memberid=:id"),
                      {{QStringLiteral("c"), who.visits + 1},
                       {QStringLiteral("j"), member.points},
                       {QStringLiteral("id"), who.memberId}});
            logMember(steps, who, card, Kind, -refund, orderPoints.toDouble(), in.operatorId, number, QString(), stamp.czrq);
        }

        finish(db, Table, ids, transaction, step);
        result.posted = true;
        result.bseqid = number;
        result.refund = refund;
    });
    if (!result.posted)
        return result;
    TextReceipt::CounterFacts receipt;
    receipt.isReturn = true;
    receipt.bseqid = result.bseqid;
    receipt.memberName = in.memberName;
    receipt.card = in.card;
    receipt.pointsBox = in.pointsBox;
    receipt.operatorName = in.operatorName;
    // Read from config.ini only for a receipt that is printed.
    if (in.printReceipt)
        receipt.shopName = SaleReceipt::configuredShopName();
    const DeviceOutcome devices =
        devicesAfterCommit(db, in.openDrawer, hooks.openDrawer, in.printReceipt ? &receipt : nullptr);
    result.drawerError = devices.drawerError;
    result.receiptError = devices.receiptError;
    return result;
}

} // namespace RetailReturn
