#include "pos/retailreturn.h"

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

namespace {

const QString Kind = QStringLiteral("零售退回");

QString scope()
{
    return Slip::lineScope();
}

QString totalText(double value)
{
    return value == 0 ? QStringLiteral("0") : QString::asprintf("%.2f", value);
}

// A box's text as a number: empty means the default; anything else must be a
// number. False (and *message naming the box) otherwise.
bool numberOf(const QString &text, const QString &caption, double *value, QString *message)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    if (!ok || !std::isfinite(*value)) {
        *message = caption + QStringLiteral("不是有效的数字：") + text;
        return false;
    }
    return true;
}

} // namespace

ReturnSlip::ReturnSlip(const QSqlDatabase &db) : m_db(db) {}

QVector<ReturnLine> ReturnSlip::lines() const
{
    QVector<ReturnLine> out;
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select ID, goodsid, goods, spec, unit, company, color, store, price, total, "
                                           "amount, bz from t_sale_ls_th where %1 order by ID")
                                .arg(scope()),
                            Slip::scopeParams());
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
        l.price = q.value(8).toDouble();
        l.total = q.value(9).toDouble();
        l.amount = q.value(10).toDouble();
        l.bz = q.value(11).toString();
        out << l;
    }
    return out;
}

QString ReturnSlip::amountText() const
{
    return totalText(Sql::scalar(m_db, QStringLiteral("select coalesce(sum(amount),0) from t_sale_ls_th where %1").arg(scope()),
                                 Slip::scopeParams())
                         .toDouble());
}

QString ReturnSlip::quantityText() const
{
    return totalText(Sql::scalar(m_db, QStringLiteral("select coalesce(sum(total),0) from t_sale_ls_th where %1").arg(scope()),
                                 Slip::scopeParams())
                         .toDouble());
}

bool ReturnSlip::add(int goodsid, const QString &store, const QString &quantityText, const QString &priceText,
                     QString *message)
{
    message->clear();
    if (goodsid == 0) {
        *message = QStringLiteral("请重新选择商品信息！");
        return false;
    }
    QString qty = quantityText.trimmed();
    QString price = priceText.trimmed();
    if (price.isEmpty())
        price = QStringLiteral("0");
    if (qty.isEmpty() || qty == QLatin1String("0"))
        qty = QStringLiteral("1");
    double q = 0, p = 0;
    if (!numberOf(qty, QStringLiteral("数量"), &q, message) || !numberOf(price, QStringLiteral("单价"), &p, message))
        return false;
    QSqlQuery g = Sql::exec(m_db, QStringLiteral("select goods, spec, unit, company, color, bz from t_goods_info "
                                                 "where goodsid=:a limit 1"),
                            {{QStringLiteral("a"), goodsid}});
    if (!g.next()) {
        *message = QStringLiteral("请检查商品信息后重新录入！");
        return false;
    }
    Sql::exec(m_db,
              QStringLiteral("insert into t_sale_ls_th (goodsid, goods, spec, unit, company, color, store, price, total, "
                             "amount, bz, workstation) values (:g, :goods, :spec, :unit, :company, :color, :store, :p, "
                             ":q, :m, :bz, :workstation)"),
              Slip::scopeParams({{QStringLiteral("g"), goodsid},
                                 {QStringLiteral("goods"), g.value(0)},
                                 {QStringLiteral("spec"), g.value(1)},
                                 {QStringLiteral("unit"), g.value(2)},
                                 {QStringLiteral("company"), g.value(3)},
                                 {QStringLiteral("color"), g.value(4)},
                                 {QStringLiteral("store"), store.trimmed()},
                                 {QStringLiteral("p"), RoundTo6(p)},
                                 {QStringLiteral("q"), RoundTo6(q)},
                                 {QStringLiteral("m"), RoundTo6(q * p)},
                                 {QStringLiteral("bz"), g.value(5)}}));
    return true;
}

void ReturnSlip::deleteLine(qint64 id)
{
    Sql::exec(m_db, QStringLiteral("delete from t_sale_ls_th where ID=:id and %1").arg(scope()),
              Slip::scopeParams({{QStringLiteral("id"), id}}));
}

void ReturnSlip::clear()
{
    Sql::exec(m_db, QStringLiteral("delete from t_sale_ls_th where %1").arg(scope()), Slip::scopeParams());
}

namespace RetailReturn {

namespace {

struct GoodsFacts
{
    QString goods;
    bool earnsPoints = false;   // dpjfqy
    int pointsPerUnit = 0;      // dpjf
    double commission = 0;      // jjtc
};

} // namespace

RetailReturnResult post(const QSqlDatabase &db, const RetailReturnInput &in, const RetailReturnHooks &hooks)
{
    RetailReturnResult result;
    auto step = [&](const char *name) {
        if (hooks.stepStarted)
            hooks.stepStarted(QString::fromLatin1(name));
    };
    try {
        PostingSteps steps(db);
        const QString screenStore = in.store.trimmed();
        if (screenStore.isEmpty() || !steps.warehouseExists(screenStore)) {
            result.message = QStringLiteral("请选择有效【退回仓库】");
            result.focus = QStringLiteral("cbb2");
            return result;
        }

        // The lines are read inside the transaction and exactly those are
        // deleted at the end. A goods deleted since its line was added stops
        // the return here: posted without it the refund would pay for goods
        // that never come back into stock.
        Sql::Transaction transaction(db);
        const QVector<ReturnLine> lines = ReturnSlip(db).lines();
        if (lines.isEmpty())
            return result;
        QVector<GoodsFacts> facts;
        for (const ReturnLine &l : lines) {
            QSqlQuery g = Sql::exec(db, QStringLiteral("select goods, dpjfqy, dpjf, jjtc from t_goods_info where goodsid=:a limit 1"),
                                    {{QStringLiteral("a"), l.goodsid}});
            if (!g.next()) {
                result.message = QStringLiteral("商品:") + l.goods + QStringLiteral("(代号") + QString::number(l.goodsid)
                                 + QStringLiteral(")已不存在,请从退回单中删除后再结算");
                result.focus = QStringLiteral("cxtxtdt4");
                return result;
            }
            GoodsFacts f;
            f.goods = g.value(0).toString();
            f.earnsPoints = g.value(1).toInt() != 0;
            f.pointsPerUnit = g.value(2).toInt();
            f.commission = g.value(3).toDouble();
            facts << f;
        }

        const ShopSettings settings = ShopSettings::read(db);
        const QString card = in.card.trimmed();
        const QDateTime now = QDateTime::currentDateTime();
        const QString fsrq = DateText::stored(in.businessDate.isValid() ? in.businessDate : now.date());
        const QString czrq = DateText::stored(now);
        const QString tjyf = DateText::month(now.date());

        step("EnsurePartner");
        const int companyid = steps.ensurePartner(QStringLiteral("散客"), QStringLiteral("销售商"), QStringLiteral("散客"));
        int salesmanId = 0;
        if (!in.salesman.trimmed().isEmpty())
            salesmanId = qMax(0, steps.employeeId(in.salesman.trimmed()));
        QVariant memberId;
        bool member = false;
        double memberPoints = 0;
        int memberVisits = 0;
        if (!card.isEmpty()) {
            QSqlQuery m = Sql::exec(db, QStringLiteral("select memberid, jf, xfcs from t_member where card=:a limit 1"),
                                    {{QStringLiteral("a"), card}});
            if (m.next()) {
                member = true;
                memberId = m.value(0);
                memberPoints = m.value(1).toDouble();
                memberVisits = m.value(2).toInt();
            }
        }

        step("NextBillSeqId");
        const int number = NextBillSeqId();
        double total = 0;        // T
        double noPoints = 0;     // N
        double linePoints = 0;   // P
        for (int i = 0; i < lines.size(); ++i) {
            const ReturnLine &l = lines.at(i);
            const GoodsFacts &f = facts.at(i);
            const double q = l.total;
            const double m = l.amount;
            const QString store = steps.warehouseExists(l.store) ? l.store : screenStore;

            step("NextPackReturnNo");
            const int returnNo = NextPackReturnNo(l.goodsid);

            step("PostStore");
            StockFigures storeRow = steps.storeRow(store, l.goodsid);
            const double v = storeRow.exists ? storeRow.price : 0.0;
            if (storeRow.exists) {
                storeRow.total += q;
                storeRow.amount = RoundTo6(storeRow.amount + q * v);
                storeRow.price = MovingAverageCost(storeRow.amount, storeRow.total);
            } else {
                storeRow.price = 0;
                storeRow.total = q;
                storeRow.amount = 0;
            }
            steps.saveStore(store, l.goodsid, storeRow);

            step("PostStock");
            StockFigures stock = steps.stockRow(l.goodsid);
            if (stock.exists) {
                stock.total += q;
                stock.amount = RoundTo6(stock.amount + q * v);
                stock.price = MovingAverageCost(stock.amount, stock.total);
            } else {
                stock.price = v;
                stock.total = q;
                stock.amount = 0;
            }
            steps.saveStock(l.goodsid, stock);
            const double averageCost = stock.price;

            step("PostJxc");
            steps.addToJxc(l.goodsid,
                           {{"totalls", -q}, {"amountls", -m}, {"total", q}, {"amount", q * v},
                            {"lsml", -(m - q * v)}},
                           PostingSteps::JxcMargin{"lsml", "amountls", "lsmll"});

            step("PostBillDetail");
            QVariant points;
            if (f.earnsPoints) {
                if (settings.perGoodsPoints) {
                    const double jf = -RoundTo2(double(qint64(settings.perGoodsMultiplier)) * q * f.pointsPerUnit);
                    points = jf;
                    linePoints += jf;
                }
            } else {
                noPoints += m;
            }
            const double amount = -m;
            const double ml = -RoundTo6(m - q * v);
            if (NextBillSeqId() != number)
                throw SqlError(QStringLiteral("单据编号已变化"), QString::number(newbseqid));
            steps.insertRow(QStringLiteral("t_bill_detail"),
                            {{QStringLiteral("bseqid"), number},
                             {QStringLiteral("ywlx"), Kind},
                             {QStringLiteral("goodsid"), l.goodsid},
                             {QStringLiteral("companyid"), companyid},
                             {QStringLiteral("price"), l.price},
                             {QStringLiteral("total"), -q},
                             {QStringLiteral("amount"), amount},
                             {QStringLiteral("memberid"), member ? memberId : QVariant()},
                             {QStringLiteral("userid"), in.operatorId},
                             {QStringLiteral("cxyid"), salesmanId},
                             {QStringLiteral("cb"), -RoundTo6(q * v)},
                             {QStringLiteral("ml"), ml},
                             {QStringLiteral("mll"), MarginRate(ml, amount)},
                             {QStringLiteral("store"), store},
                             {QStringLiteral("fsrq"), fsrq},
                             {QStringLiteral("czrq"), czrq},
                             {QStringLiteral("tjyf"), tjyf},
                             {QStringLiteral("jjtc"), -RoundTo6(f.commission * q)},
                             {QStringLiteral("bz"), l.bz},
                             {QStringLiteral("jf"), points},
                             {QStringLiteral("jfbs"), f.earnsPoints ? 1 : 0}});

            step("PostPackNo");
            steps.postPackNoCost(l.goodsid, returnNo, averageCost);
            step("PostPackThNo");
            steps.postPackThNo(l.goodsid, returnNo, true, averageCost);
            total += RoundTo6(m);
        }

        // Whole-order points count whole multiples of ZHENGDANJIFEN yuan of
        // point-earning goods returned; with ZHENGDANJIFEN not above 0 there
        // are none (rather than failing on the division).
        QVariant orderPoints;
        if (settings.wholeSlipPoints && settings.yuanPerPoint > 0)
            orderPoints = -RoundTo2(settings.wholeSlipMultiplier * std::trunc((total - noPoints) / settings.yuanPerPoint));
        if (settings.perGoodsPoints)
            orderPoints = linePoints;
        const double points = orderPoints.toDouble();

        step("PostBillHeader");
        if (NextBillSeqId() != number)
            throw SqlError(QStringLiteral("单据编号已变化"), QString::number(newbseqid));
        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number},
                         {QStringLiteral("ywlx"), Kind},
                         {QStringLiteral("companyid"), companyid},
                         {QStringLiteral("amount"), -total},
                         {QStringLiteral("yjs"), -total},
                         {QStringLiteral("wjs"), 0.0},
                         {QStringLiteral("yhje"), 0.0},
                         {QStringLiteral("card"), card},
                         {QStringLiteral("mlje"), 0.0},
                         {QStringLiteral("xjje"), -total},
                         {QStringLiteral("ylje"), 0.0},
                         {QStringLiteral("ssje"), -total},
                         {QStringLiteral("zlje"), 0.0},
                         {QStringLiteral("userid"), in.operatorId},
                         {QStringLiteral("jbrid"), salesmanId},
                         {QStringLiteral("store"), QString()},
                         {QStringLiteral("fsrq"), fsrq},
                         {QStringLiteral("czrq"), czrq},
                         {QStringLiteral("jfamount"), orderPoints},
                         {QStringLiteral("bz"), QString()}});

        if (member) {
            step("PostMember");
            Sql::exec(db, QStringLiteral("update t_member set xfcs=:c, jf=:j where memberid=:id"),
                      {{QStringLiteral("c"), memberVisits + 1},
                       {QStringLiteral("j"), memberPoints + points},
                       {QStringLiteral("id"), memberId}});
            steps.insertRow(QStringLiteral("t_member_gz"),
                            {{QStringLiteral("card"), card},
                             {QStringLiteral("cznr"), Kind},
                             {QStringLiteral("amount"), -total},
                             {QStringLiteral("xfjf"), points},
                             {QStringLiteral("fsrq"), czrq},
                             {QStringLiteral("userid"), in.operatorId},
                             {QStringLiteral("bseqid"), number},
                             {QStringLiteral("bz"), QString()}});
        }

        if (in.openDrawer) {
            step("OpenMoneyBox");
            if (hooks.openDrawer)
                hooks.openDrawer();
            else
                CashDrawer::OpenMoneyBox(db);
        }

        step("ClearScratch");
        Sql::Prepared clear(db, QStringLiteral("delete from t_sale_ls_th where ID=:id"));
        for (const ReturnLine &l : lines)
            clear.exec({{QStringLiteral("id"), l.id}});
        step("Commit");
        transaction.commit();
        result.posted = true;
        result.bseqid = number;
        result.refund = total;
    } catch (const SqlError &e) {
        result.message = QStringLiteral("零售退回失败\n") + e.message();
    } catch (const DrawerError &e) {
        result.message = QStringLiteral("零售退回失败\n") + e.message();
    }
    return result;
}

} // namespace RetailReturn
