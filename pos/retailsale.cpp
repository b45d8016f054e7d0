#include "pos/retailsale.h"

#include "common/numbers.h"
#include "database/keyalloc.h"
#include "documents/postingsteps.h"
#include "masterdata/speciallimit.h"
#include "platform/sqlexec.h"
#include "pos/retailposting.h"
#include "pos/salereceipt.h"
#include "pos/shopsettings.h"
#include "pos/slip.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <numeric>

namespace RetailSale {

namespace {

const QString Kind = QStringLiteral("零售出库");

// Each line's share of the amount due in whole cents: its amount at the
// whole-slip percentage, rounded down, and the cents that leaves over go
// one each to the lines whose share lost most in the rounding (the earlier
// of equal ones), so the lines add up to the amount due and none is a cent
// or more from its exact share. At 100 % each line keeps its amount.
QVector<qint64> sharesOfDue(const QVector<qint64> &amounts, int percent, qint64 due)
{
    QVector<qint64> shares;
    QVector<qint64> rest;  // hundredths of a cent lost by rounding down
    qint64 sum = 0;
    for (const qint64 a : amounts) {
        const qint64 scaled = a * percent;
        qint64 share = scaled / 100;
        if (scaled % 100 < 0)
            --share;
        shares << share;
        rest << scaled - share * 100;
        sum += share;
    }
    QVector<int> order(shares.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return rest.at(x) > rest.at(y); });
    qint64 left = due - sum;
    for (int k = 0; left != 0 && !order.isEmpty(); ++k) {
        const int i = order.at(left > 0 ? k % order.size() : order.size() - 1 - k % order.size());
        shares[i] += left > 0 ? 1 : -1;
        left += left > 0 ? -1 : 1;
    }
    return shares;
}

// The units of the slip under each special-price record (by its key, read
// once): a line counts under the record SpecialLimit::settledLine gives it
// as it stands (a spend-threshold discount keeps it; an older version's
// line at a special counts under the one in force at its price). Each
// record must still give its price to them now (another counter may have
// sold since the slip was priced, the special may have been cancelled or
// have ended): otherwise false, with the goods, what is wrong and what the
// cashier can do in *message. A line whose special no longer holds is
// refused whenever its units were added: the slip cannot tell which came
// before the end, and none is sold at the special's price after it.
bool specialCounts(const QSqlDatabase &db, const QVector<SlipLine> &lines, QMap<qint64, double> *counts,
                   QString *message)
{
    const QDateTime now = QDateTime::currentDateTime();
    QHash<qint64, std::optional<SpecialLimit::Record>> records;
    QHash<qint64, QString> goods;
    const QString rescan = QStringLiteral("请在零售单中删除该商品后重新扫描，再结算");
    for (const SlipLine &l : lines) {
        const qint64 id = SpecialLimit::settledLine(db, {l.goodsid, l.price, l.bz, l.special}, now).record;
        if (id == 0)
            continue;
        auto r = records.find(id);
        if (r == records.end())
            r = records.insert(id, SpecialLimit::read(db, id, now));
        (*counts)[id] += l.total;
        goods.insert(id, l.goods);
    }
    for (auto c = counts->cbegin(); c != counts->cend(); ++c) {
        const std::optional<SpecialLimit::Record> &r = records.value(c.key());
        const SpecialLimit::Verdict v = SpecialLimit::mayPrice(r, 0, c.value());
        const QString held = QStringLiteral("，零售单中按限量特价计") + QString::number(RoundTo6(c.value()), 'g', 15)
                             + QStringLiteral("件，");
        const QString named = QStringLiteral("商品:") + goods.value(c.key()) + QStringLiteral("的");
        switch (v.kind) {
        case SpecialLimit::Verdict::Gives: continue;
        case SpecialLimit::Verdict::Gone: *message = named + QStringLiteral("特价已不存在，") + rescan; break;
        case SpecialLimit::Verdict::CountUnreadable: *message = v.countRefusal; break;
        case SpecialLimit::Verdict::Lapsed: *message = named + QStringLiteral("特价已取消或已结束，") + rescan; break;
        case SpecialLimit::Verdict::LimitLeaves:
            *message = named + SpecialLimit::leftText(v.left) + held
                       + QStringLiteral("请在零售单中修改数量或删除后重新录入，再结算");
            break;
        case SpecialLimit::Verdict::SoldOut: *message = named + QStringLiteral("限量特价已售完") + held + rescan; break;
        }
        return false;
    }
    return true;
}

} // namespace

RetailSaleResult post(const QSqlDatabase &db, const RetailSaleInput &in, const RetailSaleHooks &hooks)
{
    using namespace RetailPosting;
    RetailSaleResult result;
    const StepTeller step(hooks.stepStarted);
    const Settlement &pay = in.pay;
    run(QStringLiteral("零售失败"), &result.message, [&] {
        // The payment is checked inside the transaction: the stored-value
        // balance it reads is the one deducted below, so two counters paying
        // from one card cannot both spend it. The lines are read inside it
        // too, and exactly those are deleted at the end. A line whose goods
        // is gone or may not be sold stops the sale before anything is written.
        Sql::Transaction transaction(db);
        const QVector<SlipLine> lines = Slip(db).lines();
        requireLinesInRange(lines);
        requireLinesHoldTogether(lines, Slip::amountMade);
        step("CheckPayment");
        if (!pay.check(db, in.card, &result.message, &result.focus, &result.reconciled)) {
            result.reshow = !result.reconciled.total.isEmpty();
            return;
        }
        const Settlement::Amounts paid = pay.amounts();
        QVector<GoodsFacts> facts;
        if (!slipGoods(db, QStringLiteral("t_sale"), lines, QStringLiteral("零售单"), true, &facts, &result.message)) {
            result.focus = QStringLiteral("cxclcdt2");
            return;
        }
        if (lines.isEmpty()) {
            result.message = QStringLiteral("零售单中没有商品");
            return;
        }

        // The lines in whole cents as the slip shows them (Slip::totals); the
        // payment was taken on their sum. Each line books its share of the
        // amount due.
        QVector<qint64> listed;
        qint64 listedSum = 0;
        for (const SlipLine &l : lines) {
            listed << Slip::lineCents(l.amount);
            listedSum += listed.last();
        }
        if (listedSum != paid.total) {
            result.message = QStringLiteral("零售单的合计为%1，结算的合计为%2，请关闭结算窗口后重新结算")
                                 .arg(QString::number(Cents::toAmount(listedSum), 'f', 2),
                                      QString::number(Cents::toAmount(paid.total), 'f', 2));
            return;
        }
        const QVector<qint64> booked = sharesOfDue(listed, paid.percent, paid.due);
        QMap<qint64, double> specialUnits;
        if (!specialCounts(db, lines, &specialUnits, &result.message))
            return;

        const ShopSettings settings = ShopSettings::read(db);
        const double d = paid.percent;
        const QString card = in.card.trimmed();
        const Stamps stamp = stamps(in.businessDate);

        PostingSteps steps(db);

        const Customer who = customer(steps, in.salesman, card, step);

        step("NextBillSeqId");
        const int number = NextBillSeqId();
        qint64 total = 0;  // T, in cents
        Points points(settings, 1);
        QVector<qint64> ids;
        for (int i = 0; i < lines.size(); ++i) {
            const SlipLine &l = lines.at(i);
            const GoodsFacts &f = facts.at(i);
            ids << l.id;
            const double q = l.total;
            const double a = Cents::toAmount(booked.at(i));
            step("NextPackReturnNo");
            const int returnNo = steps.nextPackReturnNo(l.goodsid);

            const StockMove moved = moveStock(steps, l.store, l.goodsid, -q, a, step);
            const double cost = -moved.value;

            step("PostBillDetail");
            DetailLine detail;
            detail.points = points.line(f, q, a);
            detail.earnsPoints = f.earnsPoints;
            detail.goodsid = l.goodsid;
            detail.store = l.store;
            detail.bz = l.bz;
            detail.price = d * l.price / 100;
            detail.total = q;
            detail.amount = a;
            detail.cost = cost;
            detail.margin = RoundTo6(a - cost);
            detail.commission = RoundTo6(q * f.commission);
            insertDetail(steps, number, Kind, who, in.operatorId, stamp, detail);

            step("PostPackThNo");
            steps.postPackThNo(l.goodsid, returnNo, true, moved.averageCost);
            total += booked.at(i);
        }
        step("PostSpecialSold");
        for (auto c = specialUnits.cbegin(); c != specialUnits.cend(); ++c)
            Sql::write(db, QStringLiteral("update t_goods_cx_detail set xtotal=coalesce(xtotal,0)+? where ID=?"),
                       {c.value(), c.key()});
        const QVariant orderPoints = points.order(Cents::toAmount(total));
        const MemberBalances member = who.member ? memberAfter(who, card, orderPoints, paid.storedValue) : MemberBalances();
        // The document books what the customer owes in whole cents (the
        // amount due of the settlement), not the lines' sum at six places.
        const double owed = Cents::toAmount(paid.due);

        step("PostBillHeader");
        const auto yuan = [](qint64 cents) { return Cents::toAmount(cents); };
        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number},
                         {QStringLiteral("ywlx"), Kind},
                         {QStringLiteral("companyid"), who.companyid},
                         {QStringLiteral("zdzk"), d},
                         {QStringLiteral("zkje"), yuan(paid.total - paid.due)},
                         {QStringLiteral("card"), card},
                         {QStringLiteral("amount"), owed},
                         {QStringLiteral("yjs"), owed},
                         {QStringLiteral("wjs"), 0.0},
                         {QStringLiteral("yhje"), 0.0},
                         {QStringLiteral("mlje"), yuan(paid.roundOff)},
                         {QStringLiteral("xjje"), yuan(paid.cashKept())},
                         {QStringLiteral("ylje"), yuan(paid.bankCard)},
                         {QStringLiteral("czje"), yuan(paid.storedValue)},
                         {QStringLiteral("ssje"), yuan(paid.cash)},
                         {QStringLiteral("zlje"), yuan(paid.change)},
                         {QStringLiteral("userid"), in.operatorId},
                         {QStringLiteral("jbrid"), who.salesmanId},
                         {QStringLiteral("store"), QString()},
                         {QStringLiteral("fsrq"), stamp.fsrq},
                         {QStringLiteral("czrq"), stamp.czrq},
                         {QStringLiteral("jfamount"), orderPoints},
                         {QStringLiteral("kdsl"), 1},
                         {QStringLiteral("bz"), in.summary.trimmed()},
                         {QStringLiteral("czyname"), receiptName(in.operatorName)},
                         {QStringLiteral("hyname"), receiptName(in.memberName)},
                         {QStringLiteral("hyjf"), who.member ? QVariant(member.points) : QVariant()}});

        if (who.member) {
            step("PostMember");
            Sql::exec(db, QStringLiteral("update t_member set xfcs=:c, jf=:j, dzqb=:w where memberid=:id"),
                      {{QStringLiteral("c"), who.visits + 1},
                       {QStringLiteral("j"), member.points},
                       {QStringLiteral("w"), member.wallet},
                       {QStringLiteral("id"), who.memberId}});
            logMember(steps, who, card, Kind, owed, orderPoints, in.operatorId, number, in.summary.trimmed(), stamp.czrq,
                      yuan(-paid.storedValue));
        }

        finish(db, QStringLiteral("t_sale"), ids, transaction, step);
        result.posted = true;
        result.bseqid = number;
    });
    // Said only after the commit: a display or a message box that waits for
    // the operator never holds the database other counters post to. The
    // customer sees the change before the devices are waited for.
    if (!result.posted)
        return result;
    if (hooks.afterCommit)
        hooks.afterCommit(pay.cash.trimmed(), pay.change.trimmed());
    TextReceipt::CounterFacts receipt;
    receipt.bseqid = result.bseqid;
    receipt.memberName = in.memberName;
    receipt.card = in.card;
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

} // namespace RetailSale
