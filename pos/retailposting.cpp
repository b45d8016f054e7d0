#include "pos/retailposting.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "database/workstationlines.h"
#include "documents/postingsteps.h"
#include "platform/failuretext.h"
#include "pos/cashdrawer.h"
#include "pos/shopsettings.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace RetailPosting {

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

QString goodsRefusal(const GoodsFacts &goods, int goodsid, const QString &lineGoods, const QString &slipName)
{
    if (!goods.found)
        return QStringLiteral("商品:") + lineGoods + QStringLiteral("(代号") + QString::number(goodsid)
               + QStringLiteral(")已不存在,请从") + slipName + QStringLiteral("中删除后再结算");
    return QStringLiteral("商品:") + goods.goods + QStringLiteral("已禁销");
}

Stamps stamps(const QDate &businessDate)
{
    const QDateTime now = QDateTime::currentDateTime();
    return {DateText::stored(businessDate.isValid() ? businessDate : now.date()), DateText::stored(now),
            DateText::month(now.date())};
}

Customer customer(PostingSteps &steps, const QString &salesman, const QString &card, const StepTeller &step)
{
    Customer c;
    step("EnsurePartner");
    c.companyid = steps.ensurePartner(QStringLiteral("散客"), QStringLiteral("销售商"), QStringLiteral("散客"));
    if (!salesman.trimmed().isEmpty())
        c.salesmanId = qMax(0, steps.employeeId(salesman.trimmed()));
    if (!card.trimmed().isEmpty()) {
        QSqlQuery m = Sql::exec(steps.db(), QStringLiteral("select memberid, jf, dzqb, xfcs from t_member where card=:a limit 1"),
                                {{QStringLiteral("a"), card.trimmed()}});
        if (m.next()) {
            c.member = true;
            c.memberId = m.value(0);
            c.points = m.value(1).toDouble();
            c.wallet = m.value(2).toDouble();
            c.visits = m.value(3).toInt();
        }
    }
    return c;
}

StockMove moveStock(PostingSteps &steps, const QString &store, int goodsid, double quantity, const StepTeller &step)
{
    step("PostStore");
    StockFigures storeRow = steps.storeRow(store, goodsid);
    const double v = storeRow.exists ? storeRow.price : 0.0;
    if (storeRow.exists) {
        storeRow.total += quantity;
        storeRow.amount = RoundTo6(storeRow.amount + quantity * v);
        storeRow.price = MovingAverageCost(storeRow.amount, storeRow.total);
    } else {
        storeRow.price = 0;
        storeRow.total = quantity;
        storeRow.amount = 0;
    }
    steps.saveStore(store, goodsid, storeRow);

    step("PostStock");
    StockFigures stock = steps.stockRow(goodsid);
    if (stock.exists) {
        stock.total += quantity;
        stock.amount = RoundTo6(stock.amount + quantity * v);
        stock.price = MovingAverageCost(stock.amount, stock.total);
    } else {
        stock.price = v;
        stock.total = quantity;
        stock.amount = 0;
    }
    steps.saveStock(goodsid, stock);
    return {v, stock.price};
}

Points::Points(const ShopSettings &settings, int sign) : m_settings(settings), m_sign(sign) {}

QVariant Points::line(const GoodsFacts &goods, double quantity, double amount)
{
    if (!goods.earnsPoints) {
        m_noPoints += amount;
        return QVariant();
    }
    if (!m_settings.perGoodsPoints)
        return QVariant();
    const double jf =
        m_sign * RoundTo2(double(qint64(m_settings.perGoodsMultiplier)) * quantity * goods.pointsPerUnit);
    m_linePoints += jf;
    return jf;
}

QVariant Points::order(double total) const
{
    QVariant points;
    if (m_settings.wholeSlipPoints && m_settings.yuanPerPoint > 0)
        points = m_sign
                 * RoundTo2(m_settings.wholeSlipMultiplier * std::trunc((total - m_noPoints) / m_settings.yuanPerPoint));
    if (m_settings.perGoodsPoints)
        points = m_linePoints;
    return points;
}

void insertDetail(PostingSteps &steps, int number, const QString &kind, const Customer &customer, int operatorId,
                  const Stamps &stamps, const DetailLine &line)
{
    steps.insertRow(QStringLiteral("t_bill_detail"),
                    {{QStringLiteral("bseqid"), number},
                     {QStringLiteral("ywlx"), kind},
                     {QStringLiteral("goodsid"), line.goodsid},
                     {QStringLiteral("companyid"), customer.companyid},
                     {QStringLiteral("price"), line.price},
                     {QStringLiteral("total"), line.total},
                     {QStringLiteral("amount"), line.amount},
                     {QStringLiteral("memberid"), customer.member ? customer.memberId : QVariant()},
                     {QStringLiteral("userid"), operatorId},
                     {QStringLiteral("cxyid"), customer.salesmanId},
                     {QStringLiteral("cb"), line.cost},
                     {QStringLiteral("ml"), line.margin},
                     {QStringLiteral("mll"), MarginRate(line.margin, line.amount)},
                     {QStringLiteral("store"), line.store},
                     {QStringLiteral("jjtc"), line.commission},
                     {QStringLiteral("fsrq"), stamps.fsrq},
                     {QStringLiteral("czrq"), stamps.czrq},
                     {QStringLiteral("tjyf"), stamps.tjyf},
                     {QStringLiteral("bz"), line.bz},
                     {QStringLiteral("jf"), line.points},
                     {QStringLiteral("jfbs"), line.earnsPoints ? 1 : 0}});
}

void logMember(PostingSteps &steps, const QString &card, const QString &kind, double amount, const QVariant &points,
               int operatorId, int number, const QString &summary, const QString &moment, double walletChange)
{
    // The row follows the member the posting found by this card, not the
    // card number, which a later card may be given again.
    const QVariant memberid = Sql::scalar(steps.db(), QStringLiteral("select memberid from t_member where card=:a limit 1"),
                                          {{QStringLiteral("a"), card.trimmed()}});
    steps.insertRow(QStringLiteral("t_member_gz"),
                    {{QStringLiteral("memberid"), memberid},
                     {QStringLiteral("card"), card},
                     {QStringLiteral("cznr"), kind},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("xfjf"), points},
                     {QStringLiteral("xfqb"), walletChange + 0.0},
                     {QStringLiteral("fsrq"), moment},
                     {QStringLiteral("userid"), operatorId},
                     {QStringLiteral("bseqid"), number},
                     {QStringLiteral("bz"), summary}});
}

void finish(const QSqlDatabase &db, bool openDrawer, const std::function<void()> &drawerHook, const QString &slipTable,
            const QVector<qint64> &slipIds, Sql::Transaction &transaction, const StepTeller &step)
{
    if (openDrawer) {
        step("OpenMoneyBox");
        if (drawerHook)
            drawerHook();
        else
            CashDrawer::OpenMoneyBox(db);
    }
    step("ClearScratch");
    WorkstationLines::removeRows(db, slipTable, slipIds);
    step("Commit");
    transaction.commit();
}

bool run(const QString &failure, QString *message, const std::function<void()> &posting)
{
    try {
        posting();
        return true;
    } catch (const SqlError &e) {
        *message = FailureText::message(failure, e);
    } catch (const DrawerError &e) {
        *message = FailureText::message(failure, e);
    } catch (const std::range_error &e) {
        // An amount that cannot be counted in cents stops the posting.
        *message = FailureText::message(failure, e);
    }
    return false;
}

} // namespace RetailPosting
