#include "pos/retailsale.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "documents/postingsteps.h"
#include "platform/sqlexec.h"
#include "pos/cashdrawer.h"
#include "pos/shopsettings.h"
#include "pos/slip.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace RetailSale {

namespace {

const QString Kind = QStringLiteral("零售出库");

struct GoodsFacts
{
    bool found = false;
    QString goods;
    bool forbidden = false;
    bool earnsPoints = false;   // dpjfqy
    int pointsPerUnit = 0;      // dpjf
    double commission = 0;      // jjtc
};

GoodsFacts goodsFacts(const QSqlDatabase &db, int goodsid)
{
    GoodsFacts f;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select goods, spjx, dpjfqy, dpjf, jjtc from t_goods_info where goodsid=:a"),
                            {{QStringLiteral("a"), goodsid}});
    if (q.next()) {
        f.found = true;
        f.goods = q.value(0).toString();
        f.forbidden = q.value(1).toInt() != 0;
        f.earnsPoints = q.value(2).toInt() != 0;
        f.pointsPerUnit = q.value(3).toInt();
        f.commission = q.value(4).toDouble();
    }
    return f;
}

} // namespace

RetailSaleResult post(const QSqlDatabase &db, const RetailSaleInput &in, const RetailSaleHooks &hooks)
{
    RetailSaleResult result;
    auto step = [&](const char *name) {
        if (hooks.stepStarted)
            hooks.stepStarted(QString::fromLatin1(name));
    };
    const Settlement &pay = in.pay;
    try {
        if (!pay.check(db, in.card, &result.message, &result.focus))
            return result;

        // The lines are read inside the transaction, and exactly those are
        // deleted at the end. A line whose goods is gone or may not be sold
        // stops the sale before anything is written.
        Sql::Transaction transaction(db);
        const QVector<SlipLine> lines = Slip(db).lines();
        QVector<GoodsFacts> facts;
        for (const SlipLine &l : lines) {
            const GoodsFacts f = goodsFacts(db, l.goodsid);
            if (!f.found) {
                result.message = QStringLiteral("商品:") + l.goods + QStringLiteral("(代号") + QString::number(l.goodsid)
                                 + QStringLiteral(")已不存在,请从零售单中删除后再结算");
                result.focus = QStringLiteral("cxclcdt2");
                return result;
            }
            if (f.forbidden) {
                result.message = QStringLiteral("商品:") + f.goods + QStringLiteral("已禁销");
                result.focus = QStringLiteral("cxclcdt2");
                return result;
            }
            facts << f;
        }
        if (lines.isEmpty()) {
            result.message = QStringLiteral("零售单中没有商品");
            return result;
        }

        const ShopSettings settings = ShopSettings::read(db);
        const double d = pay.number(pay.discount);
        const QString card = in.card.trimmed();
        const QDateTime now = QDateTime::currentDateTime();
        const QString fsrq = DateText::stored(in.businessDate.isValid() ? in.businessDate : now.date());
        const QString czrq = DateText::stored(now);
        const QString tjyf = DateText::month(now.date());

        PostingSteps steps(db);

        step("FirstLine");
        if (hooks.firstLine)
            hooks.firstLine(pay.cash.trimmed(), pay.change.trimmed());

        step("EnsurePartner");
        const int companyid = steps.ensurePartner(QStringLiteral("散客"), QStringLiteral("销售商"), QStringLiteral("散客"));
        int salesmanId = 0;
        if (!in.salesman.trimmed().isEmpty())
            salesmanId = qMax(0, steps.employeeId(in.salesman.trimmed()));
        QVariant memberId;
        double memberPoints = 0, memberWallet = 0;
        int memberVisits = 0;
        bool member = false;
        if (!card.isEmpty()) {
            QSqlQuery m = Sql::exec(db, QStringLiteral("select memberid, jf, dzqb, xfcs from t_member where card=:a limit 1"),
                                    {{QStringLiteral("a"), card}});
            if (m.next()) {
                member = true;
                memberId = m.value(0);
                memberPoints = m.value(1).toDouble();
                memberWallet = m.value(2).toDouble();
                memberVisits = m.value(3).toInt();
            }
        }

        step("NextBillSeqId");
        const int number = NextBillSeqId();
        double total = 0;        // T
        double noPoints = 0;     // N
        double linePoints = 0;   // P
        for (int i = 0; i < lines.size(); ++i) {
            const SlipLine &l = lines.at(i);
            const GoodsFacts &f = facts.at(i);
            const double q = l.total;
            const double a = d * l.amount / 100;
            step("NextPackReturnNo");
            const int returnNo = NextPackReturnNo(l.goodsid);

            step("PostStore");
            StockFigures store = steps.storeRow(l.store, l.goodsid);
            const double v = store.exists ? store.price : 0.0;
            if (store.exists) {
                store.total -= q;
                store.amount = RoundTo6(store.amount - q * v);
                store.price = MovingAverageCost(store.amount, store.total);
            } else {
                store.price = 0;
                store.total = -q;
                store.amount = 0;
            }
            steps.saveStore(l.store, l.goodsid, store);

            step("PostStock");
            StockFigures stock = steps.stockRow(l.goodsid);
            if (stock.exists) {
                stock.total -= q;
                stock.amount = RoundTo6(stock.amount - q * v);
                stock.price = MovingAverageCost(stock.amount, stock.total);
            } else {
                stock.price = v;
                stock.total = -q;
                stock.amount = 0;
            }
            steps.saveStock(l.goodsid, stock);
            const double averageCost = stock.price;

            step("PostJxc");
            steps.addToJxc(l.goodsid,
                           {{"totalls", q}, {"amountls", a}, {"total", -q}, {"amount", -LineCost(q, v)},
                            {"lsml", a - LineCost(q, v)}},
                           PostingSteps::JxcMargin{"lsml", "amountls", "lsmll"});

            step("PostBillDetail");
            QVariant points;
            if (f.earnsPoints) {
                if (settings.perGoodsPoints) {
                    const double jf = RoundTo2(double(qint64(settings.perGoodsMultiplier)) * q * f.pointsPerUnit);
                    points = jf;
                    linePoints += jf;
                }
            } else {
                noPoints += a;
            }
            const double cb = RoundTo6(LineCost(q, v));
            const double ml = RoundTo6(a - LineCost(q, v));
            if (NextBillSeqId() != number)
                throw SqlError(QStringLiteral("单据编号已变化"), QString::number(newbseqid));
            steps.insertRow(QStringLiteral("t_bill_detail"),
                            {{QStringLiteral("bseqid"), number},
                             {QStringLiteral("ywlx"), Kind},
                             {QStringLiteral("goodsid"), l.goodsid},
                             {QStringLiteral("companyid"), companyid},
                             {QStringLiteral("price"), d * l.price / 100},
                             {QStringLiteral("total"), q},
                             {QStringLiteral("amount"), a},
                             {QStringLiteral("memberid"), member ? memberId : QVariant()},
                             {QStringLiteral("userid"), in.operatorId},
                             {QStringLiteral("cxyid"), salesmanId},
                             {QStringLiteral("cb"), cb},
                             {QStringLiteral("ml"), ml},
                             {QStringLiteral("mll"), MarginRate(ml, a)},
                             {QStringLiteral("store"), l.store},
                             {QStringLiteral("jjtc"), RoundTo6(q * f.commission)},
                             {QStringLiteral("fsrq"), fsrq},
                             {QStringLiteral("czrq"), czrq},
                             {QStringLiteral("tjyf"), tjyf},
                             {QStringLiteral("bz"), l.bz},
                             {QStringLiteral("jf"), points},
                             {QStringLiteral("jfbs"), f.earnsPoints ? 1 : 0}});

            step("PostPackThNo");
            steps.postPackThNo(l.goodsid, returnNo, true, averageCost);

            step("PostSpecialSold");
            Sql::exec(db,
                      QStringLiteral("update t_goods_cx_detail set xtotal=coalesce(xtotal,0)+:q where ID=("
                                     "select ID from t_goods_cx_detail where yx=1 and zztime>:a and goodsid=:b "
                                     "order by ID limit 1)"),
                      {{QStringLiteral("q"), q}, {QStringLiteral("a"), czrq}, {QStringLiteral("b"), l.goodsid}});
            total += RoundTo6(a);
        }

        // Points of the whole order: whole multiples of ZHENGDANJIFEN yuan spent on
        // goods that earn points; none when that amount is not above 0.
        QVariant orderPoints;
        if (settings.wholeSlipPoints && settings.yuanPerPoint > 0)
            orderPoints = RoundTo2(settings.wholeSlipMultiplier * std::trunc((total - noPoints) / settings.yuanPerPoint));
        if (settings.perGoodsPoints)
            orderPoints = linePoints;
        const double points = orderPoints.toDouble();

        step("PostBillHeader");
        if (NextBillSeqId() != number)
            throw SqlError(QStringLiteral("单据编号已变化"), QString::number(newbseqid));
        const double cash = pay.number(pay.cash), change = pay.number(pay.change);
        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number},
                         {QStringLiteral("ywlx"), Kind},
                         {QStringLiteral("companyid"), companyid},
                         {QStringLiteral("zdzk"), d},
                         {QStringLiteral("zkje"), RoundTo6(pay.number(pay.total) - pay.number(pay.due))},
                         {QStringLiteral("card"), card},
                         {QStringLiteral("amount"), total},
                         {QStringLiteral("yjs"), total},
                         {QStringLiteral("wjs"), 0.0},
                         {QStringLiteral("yhje"), 0.0},
                         {QStringLiteral("mlje"), pay.number(pay.roundOff)},
                         {QStringLiteral("xjje"), cash - change},
                         {QStringLiteral("ylje"), pay.number(pay.bankCard)},
                         {QStringLiteral("czje"), pay.number(pay.storedValue)},
                         {QStringLiteral("ssje"), cash},
                         {QStringLiteral("zlje"), change},
                         {QStringLiteral("userid"), in.operatorId},
                         {QStringLiteral("jbrid"), salesmanId},
                         {QStringLiteral("store"), QString()},
                         {QStringLiteral("fsrq"), fsrq},
                         {QStringLiteral("czrq"), czrq},
                         {QStringLiteral("jfamount"), orderPoints},
                         {QStringLiteral("kdsl"), 1},
                         {QStringLiteral("bz"), in.summary.trimmed()}});

        if (member) {
            step("PostMember");
            Sql::exec(db, QStringLiteral("update t_member set xfcs=:c, jf=:j, dzqb=:w where memberid=:id"),
                      {{QStringLiteral("c"), memberVisits + 1},
                       {QStringLiteral("j"), memberPoints + points},
                       {QStringLiteral("w"), memberWallet - pay.number(pay.storedValue)},
                       {QStringLiteral("id"), memberId}});
            steps.insertRow(QStringLiteral("t_member_gz"),
                            {{QStringLiteral("card"), card},
                             {QStringLiteral("cznr"), Kind},
                             {QStringLiteral("amount"), total},
                             {QStringLiteral("xfjf"), orderPoints},
                             {QStringLiteral("fsrq"), czrq},
                             {QStringLiteral("userid"), in.operatorId},
                             {QStringLiteral("bseqid"), number},
                             {QStringLiteral("bz"), in.summary.trimmed()}});
        }

        if (in.openDrawer) {
            step("OpenMoneyBox");
            if (hooks.openDrawer)
                hooks.openDrawer();
            else
                CashDrawer::OpenMoneyBox(db);
        }

        step("ClearScratch");
        Sql::Prepared clear(db, QStringLiteral("delete from t_sale where ID=:id"));
        for (const SlipLine &l : lines)
            clear.exec({{QStringLiteral("id"), l.id}});
        step("Commit");
        transaction.commit();
        result.posted = true;
        result.bseqid = number;
    } catch (const SqlError &e) {
        result.message = QStringLiteral("零售失败\n") + e.message();
    } catch (const DrawerError &e) {
        result.message = QStringLiteral("零售失败\n") + e.message();
    }
    return result;
}

} // namespace RetailSale
