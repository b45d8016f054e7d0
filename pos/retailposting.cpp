/*
 * Shared steps of the counter's retail postings. They read the goods facts of the slip's lines,
 * check each line, stamp the document, resolve the customer, move stock, count points, work out
 * the member's balances and write detail and member log rows. `finish` clears the slip rows inside
 * the transaction and then commits; `devicesAfterCommit` runs only afterwards, so the drawer and
 * printer never hold the database. `Points` keeps totals across its `line` calls, which `order`
 * reads at the end, so each line must go through `line` before `order` is asked. `run` turns a
 * `SqlError` or `std::range_error` thrown by the posting into the caller's message.
 */
#include "pos/retailposting.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/workstationlines.h"
#include "documents/postingsteps.h"
#include "platform/failuretext.h"
#include "pos/cashdrawer.h"
#include "pos/salereceipt.h"
#include "pos/shopsettings.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace RetailPosting {

QHash<int, GoodsFacts> slipGoodsFacts(const QSqlDatabase &db, const QString &slipTable)
{
    QHash<int, GoodsFacts> facts;
    // Table names come from the program's own tables, never from input. The
    // slip's lines lead (CROSS JOIN keeps that order) and each finds its goods
    // by key; "goodsid in (select ...)" would build a temporary table per
    // posting. A goods on several lines comes once per line.
    Sql::Rows r(db,
                QStringLiteral("select g.goodsid, g.goods, g.spjx, g.dpjfqy, g.dpjf, g.jjtc from %1 s "
                               "cross join t_goods_info g on g.goodsid = s.goodsid where s.%2=?")
                    .arg(slipTable, WorkstationLines::column()),
                {WorkstationLines::own()});
    while (r.next()) {
        const Sql::RowView &row = r.row();
        const int goodsid = row.value(0).toInt();
        // The query yields one row per slip line, so the first row for a goodsid fills the record
        // and any later rows for it are skipped.
        if (facts.contains(goodsid))
            continue;
        // operator[] inserts a default record, which is then filled in and marked found.
        GoodsFacts &f = facts[goodsid];
        f.found = true;
        f.goods = row.value(1).toString();
        f.forbidden = row.value(2).toInt() != 0;
        f.earnsPoints = row.value(3).toInt() != 0;
        f.pointsPerUnit = row.value(4).toInt();
        f.commission = row.value(5).toDouble();
    }
    return facts;
}

QString goodsRefusal(const GoodsFacts &goods, int goodsid, const QString &lineGoods, const QString &slipName)
{
    // The record is gone, so the name comes from the slip line instead.
    if (!goods.found)
        return QStringLiteral("商品:") + lineGoods + QStringLiteral("(代号") + QString::number(goodsid)
               + QStringLiteral(")已不存在,请从") + slipName + QStringLiteral("中删除后再结算");
    // Any found record gets the forbidden text, so callers ask for a refusal only when the goods
    // was refused.
    return QStringLiteral("商品:") + goods.goods + QStringLiteral("已禁销");
}

QString lineDisagreement(const QString &goods, double quantity, double price, double amount, Figures::LineAmount made)
{
    // Written as !(q > 0) so that NaN, 0 and -0 are all refused.
    if (!(quantity > 0))
        return QStringLiteral("商品【%1】的数量%2必须大于0").arg(goods, DisplayFormat::number(quantity, QString()));
    // `made` tells amountAgrees how the line's amount was formed.
    if (!Figures::amountAgrees(quantity, price, amount, made))
        return QStringLiteral("商品【%1】的金额%2与数量%3×单价%4不符")
            .arg(goods, DisplayFormat::number(amount, QString()), DisplayFormat::number(quantity, QString()),
                 DisplayFormat::number(price, QString()));
    return QString();
}

Stamps stamps(const QDate &businessDate)
{
    // The time is read once, so czrq and tjyf always describe the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    return {DateText::stored(businessDate.isValid() ? businessDate : now.date()), DateText::stored(now),
            DateText::month(now.date())};
}

Customer customer(PostingSteps &steps, const QString &salesman, const QString &card, const StepTeller &step)
{
    Customer c;
    // The step is reported before ensurePartner, which may create the walk-in partner on first
    // use.
    step("EnsurePartner");
    c.companyid = steps.ensurePartner(QStringLiteral("散客"), QStringLiteral("销售商"), QStringLiteral("散客"));
    if (!salesman.trimmed().isEmpty())
        c.salesmanId = qMax(0, steps.employeeId(salesman.trimmed()));
    if (!card.trimmed().isEmpty()) {
        // Only the first row with this card is used.
        QSqlQuery m = Sql::exec(steps.db(), QStringLiteral("select memberid, jf, dzqb, xfcs from t_member where card=:a limit 1"),
                                {{QStringLiteral("a"), card.trimmed()}});
        // When no member has the card, the customer stays a non-member with zero balances.
        if (m.next()) {
            // As the wallet reads them: empty is 0, text no number (memberAfter refuses it).
            const auto balance = [&m](int column) { return m.isNull(column) ? 0.0 : Sql::figure(m.value(column)); };
            c.member = true;
            c.memberId = m.value(0);
            c.points = balance(1);
            c.wallet = balance(2);
            c.visits = m.value(3).toInt();
        }
    }
    return c;
}

StockMove moveStock(PostingSteps &steps, const QString &store, int goodsid, double quantity, double money,
                    const StepTeller &step)
{
    // Sold goods leave and returned goods come back at the warehouse's
    // carrying cost; the one value moves the warehouse row, t_stock and the
    // statistics, with the retail columns: the money, and the margin of the
    // money over the cost.
    step("PostStockMovement");
    const StockPosted p = steps.moveStock(
        store, goodsid,
        [quantity](const StockFigures &, double carrying) { return StockRequest{quantity, carrying, {}}; },
        [quantity, money](const StockPosted &posted) {
            // For a sale of 2 at 10 each with a cost of 6 each: quantity is -2, money is 20 and
            // the movement value is -12. That gives totalls +2, amountls 20 and lsml 20 + (-12) =
            // 8. A return gives the same figures with the opposite sign.
            return QVector<JxcChange>{{"totalls", -quantity}, {"amountls", money}, {"lsml", money + posted.movement.value}};
        },
        PostingSteps::JxcMargin{"lsml", "amountls", "lsmll"});
    // Returns the warehouse cost, the goods' average cost after the move and the signed value
    // moved.
    return {p.carrying, p.stock.price, p.movement.value};
}

namespace {

// "本单的积分为X" of a sale, "本单退回的积分为X" of a return.
QString pointsOfThisSlip(int sign, double points)
{
    // fabs keeps the shown figure unsigned; the wording carries the direction.
    return (sign < 0 ? QStringLiteral("本单退回的积分为") : QStringLiteral("本单的积分为"))
           + Figures::pointsText(std::fabs(points));
}

QString pointsBound()
{
    // The message names one less than the bound, the largest count a slip may reach.
    return Figures::pointsText(Figures::largestPoints - 1);
}

} // namespace

Points::Points(const ShopSettings &settings, int sign) : m_settings(settings), m_sign(sign) {}

QVariant Points::line(const GoodsFacts &goods, double quantity, double amount)
{
    // The amount of a goods that earns no points is held back from the whole-slip count in
    // order().
    if (!goods.earnsPoints) {
        m_noPoints += amount;
        return QVariant();
    }
    if (!m_settings.perGoodsPoints)
        return QVariant();
    // Example: multiplier 2, quantity 3 and 5 points per unit give 30, or -30 on a return.
    const double jf =
        m_sign * RoundTo2(double(qint64(m_settings.perGoodsMultiplier)) * quantity * goods.pointsPerUnit);
    if (!Figures::inRange(jf, Figures::largestPoints))
        throw std::range_error(QStringLiteral("商品【%1】%2，超过一单积分上限%3，请减少该商品的数量，分几单结算")
                                   .arg(goods.goods, pointsOfThisSlip(m_sign, jf), pointsBound())
                                   .toStdString());
    // The running sum becomes the document's points when points are counted per goods.
    m_linePoints += jf;
    return jf;
}

QVariant Points::order(double total) const
{
    QVariant points;
    // Example: total 105.50, of which 20 earns no points, at 10 yuan per point gives trunc(8.55) =
    // 8 points; with multiplier 1 a return records -8.
    if (m_settings.wholeSlipPoints && m_settings.yuanPerPoint > 0)
        points = m_sign
                 * RoundTo2(m_settings.wholeSlipMultiplier * std::trunc((total - m_noPoints) / m_settings.yuanPerPoint));
    // Per-goods counting overrides the whole-slip count when both are switched on. With neither
    // on, the result stays null.
    if (m_settings.perGoodsPoints)
        points = m_linePoints;
    if (points.isValid() && !Figures::inRange(points.toDouble(), Figures::largestPoints))
        throw std::range_error(QStringLiteral("%1，超过一单积分上限%2，请把商品分几单结算")
                                   .arg(pointsOfThisSlip(m_sign, points.toDouble()), pointsBound())
                                   .toStdString());
    return points;
}

MemberBalances memberAfter(const Customer &member, const QString &card, const QVariant &points, qint64 paidFromWallet)
{
    // The wallet as read is checked first, so a text value read as no number is refused before any
    // arithmetic.
    Figures::requireStoredValue(member.wallet, card);
    MemberBalances after;
    // A null `points` reads as 0, which leaves the points unchanged.
    after.points = RoundTo6(member.points + points.toDouble());
    Figures::requirePoints(after.points, card);
    // The payment is taken off in cents. Example: a wallet of 12.34 paying 500 cents leaves 7.34.
    after.wallet = Cents::toAmount(Cents::fromAmount(member.wallet) - paidFromWallet);
    Figures::requireStoredValue(after.wallet, card);
    return after;
}

void insertDetail(PostingSteps &steps, int number, const QString &kind, const Customer &customer, int operatorId,
                  const Stamps &stamps, const DetailLine &line)
{
    // The statement is built once and reused for every later line.
    static const QString statement = PostingSteps::insertStatement(
        QStringLiteral("t_bill_detail"), {"bseqid", "ywlx", "goodsid", "companyid", "price", "total", "amount", "memberid",
                                          "userid", "cxyid", "cb", "ml", "mll", "store", "jjtc", "fsrq", "czrq", "tjyf",
                                          "bz", "jf", "jfbs"});
    // The memberid is NULL for a walk-in customer. The margin rate is derived from the line's
    // margin and amount.
    steps.insertValues(statement, {number, kind, line.goodsid, customer.companyid, line.price, line.total, line.amount,
                                   customer.member ? customer.memberId : QVariant(), operatorId, customer.salesmanId,
                                   line.cost, line.margin, MarginRate(line.margin, line.amount), line.store,
                                   line.commission, stamps.fsrq, stamps.czrq, stamps.tjyf, line.bz, line.points,
                                   line.earnsPoints ? 1 : 0});
}

void logMember(PostingSteps &steps, const Customer &member, const QString &card, const QString &kind, double amount,
               const QVariant &points, int operatorId, int number, const QString &summary, const QString &moment,
               double walletChange)
{
    steps.insertRow(QStringLiteral("t_member_gz"),
                    {{QStringLiteral("memberid"), member.memberId},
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

QString receiptName(const QString &name)
{
    // A null name becomes an empty but non-null string.
    return name.isNull() ? QStringLiteral("") : name;
}

void finish(const QSqlDatabase &db, const QString &slipTable, const QVector<qint64> &slipIds,
            Sql::Transaction &transaction, const StepTeller &step)
{
    step("ClearScratch");
    // The slip rows are removed inside the still-open transaction, so a failed removal rolls back
    // the whole posting.
    WorkstationLines::removeRows(db, slipTable, slipIds);
    step("Commit");
    transaction.commit();
}

DeviceOutcome devicesAfterCommit(const QSqlDatabase &db, bool openDrawer, const std::function<void()> &drawerHook,
                                 const TextReceipt::CounterFacts *receipt)
{
    DeviceOutcome outcome;
    QVector<ReceiptPort::Send> drawer;
    if (openDrawer) {
        // A drawer failure is recorded in the outcome and never undoes the committed posting.
        try {
            if (drawerHook)
                drawerHook();
            else
                drawer = CashDrawer::sends(db);
        } catch (const DrawerError &e) {
            outcome.drawerError = e.message();
        } catch (const std::exception &e) {
            outcome.drawerError = FailureText::message(QStringLiteral("开钱箱失败"), e);
        }
    }
    QVector<ReceiptPort::Send> printing;
    QString receiptStopped;
    // A failed receipt that gives no reason gets the generic text.
    if (receipt && !SaleReceipt::sends(db, *receipt, &printing, &receiptStopped) && receiptStopped.isEmpty())
        receiptStopped = QStringLiteral("打印小票失败");

    // Drawer sends come first in the batch, so the first drawer.size() results belong to the
    // drawer. An empty string means that send succeeded.
    const QStringList failed = ReceiptPort::sendAtOnce(drawer + printing);
    QStringList drawerFailed = failed.mid(0, drawer.size());
    drawerFailed.removeAll(QString());
    if (!drawerFailed.isEmpty())
        outcome.drawerError = CashDrawer::notOpened(drawerFailed);
    QStringList receiptFailed = failed.mid(drawer.size());
    // A reason the receipt stopped before sending is reported together with the port failures.
    if (!receiptStopped.isEmpty())
        receiptFailed << receiptStopped;
    receiptFailed.removeAll(QString());
    if (!receiptFailed.isEmpty())
        outcome.receiptError = SaleReceipt::notPrinted(receiptFailed);
    return outcome;
}

bool run(const QString &failure, QString *message, const std::function<void()> &posting)
{
    // A posting that returns early without throwing still counts as true; the caller judges it by
    // its own result.
    try {
        posting();
        return true;
    } catch (const SqlError &e) {
        *message = FailureText::message(failure, e);
    } catch (const std::range_error &e) {
        // An amount that cannot be counted in cents, or a line out of range, stops the posting.
        *message = FailureText::message(failure, e);
    }
    return false;
}

} // namespace RetailPosting
