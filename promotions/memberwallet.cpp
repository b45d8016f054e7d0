/*
 * Applies balance operations to one member card and redeems points for gifts. The operations are
 * top-ups, points adjustments, cash rewards, points-to-money conversions and transfers of a whole
 * balance to another card. Each call first reads the typed boxes. Inside one transaction it then
 * reads the card into a Card, changes points (jf), redeemed points (ydjf), stored value (dzqb) or
 * the top-up count (czcs) there, writes the balances back with writeBalances and appends a
 * t_member_gz row with appendLog. Any std::exception raised inside the transaction, including one
 * from the range guards in writeBalances, becomes a failed result. A refusal returns before
 * commit, so nothing written in that call is committed.
 */
#include "promotions/memberwallet.h"

#include "app/formkit.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "platform/sqlexec.h"
#include "promotions/memberrecords.h"

#include <QSqlQuery>

// The balance columns of one t_member row as read for a single operation. The whole set is written
// back, so every field read must be kept.
struct MemberWallet::Card
{
    qint64 memberid = 0;
    QString card;
    double jf = 0;
    double ydjf = 0;
    double dzqb = 0;
    int czcs = 0;
};

MemberWallet::MemberWallet(const QSqlDatabase &db, int userId) : m_db(db), m_userId(userId) {}

// The word is written as cznr in the log row and also forms the failure message "<word>失败！".
QString MemberWallet::operationWord(WalletOperation operation)
{
    switch (operation) {
    case WalletOperation::TopUp:
        return QStringLiteral("会员充值");
    case WalletOperation::PointsAdjustment:
        return QStringLiteral("会员积分调整");
    case WalletOperation::CashReward:
        return QStringLiteral("会员现金奖励");
    case WalletOperation::Conversion:
        return QStringLiteral("会员积分转换");
    case WalletOperation::Transfer:
        return QStringLiteral("会员过户");
    }
    // Reached only for a value outside the enum, which yields an empty word.
    return QString();
}

bool MemberWallet::readCard(qint64 memberid, Card *c) const
{
    // Columns are taken by position below (0 to 5), so this select list and those indices have to
    // change together.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select memberid, card, jf, ydjf, dzqb, czcs from t_member "
                                                 "where memberid=:a"),
                            {{QStringLiteral("a"), memberid}});
    // false means the card is gone; each caller turns that into its own result.
    if (!q.next())
        return false;
    // An empty number reads as 0; text is no number, and the range check
    // before the write refuses it.
    const auto balance = [&q](int column) { return q.isNull(column) ? 0.0 : Sql::figure(q.value(column)); };
    c->memberid = q.value(0).toLongLong();
    c->card = q.value(1).toString();
    c->jf = balance(2);
    c->ydjf = balance(3);
    c->dzqb = balance(4);
    // czcs goes through toInt, so a NULL count reads as 0.
    c->czcs = q.value(5).toInt();
    q.finish();
    return true;
}

void MemberWallet::writeBalances(const Card &c) const
{
    // The last guard of the balances, whatever they were before; the stored
    // value is money, written in whole cents.
    Figures::requirePoints(c.jf, c.card);
    Figures::requirePoints(c.ydjf, c.card);
    Figures::requireStoredValue(c.dzqb, c.card);
    // All four columns are written every time, not only the changed ones. Points are rounded to
    // six places and stored value is written as whole cents through Cents::stored.
    Sql::exec(m_db, QStringLiteral("update t_member set jf=:jf, ydjf=:ydjf, dzqb=:dzqb, czcs=:czcs where memberid=:id"),
              {{QStringLiteral("jf"), RoundTo6(c.jf)},
               {QStringLiteral("ydjf"), RoundTo6(c.ydjf)},
               {QStringLiteral("dzqb"), Cents::stored(c.dzqb)},
               {QStringLiteral("czcs"), c.czcs},
               {QStringLiteral("id"), c.memberid}})
        .finish();
}

void MemberWallet::appendLog(const QVariantMap &row) const
{
    // The operator's userid is added to every row. The column list and the binds come from the
    // same keys, so each column meets its own value.
    QVariantMap v = row;
    v.insert(QStringLiteral("userid"), m_userId);
    QStringList binds;
    for (const QString &column : v.keys())
        binds << QLatin1Char(':') + column;
    Sql::exec(m_db, QStringLiteral("insert into t_member_gz (%1) values (%2)")
                        .arg(v.keys().join(QLatin1Char(',')), binds.join(QLatin1Char(','))),
              v)
        .finish();
}

namespace {

// The boxes of each operation: caption and rule. Top-ups and rewards are
// money above 0; an adjustment moves points either way; a conversion takes
// points above 0 for money above 0.
QString caption(WalletOperation operation)
{
    switch (operation) {
    case WalletOperation::TopUp: return QStringLiteral("充值金额");
    case WalletOperation::PointsAdjustment: return QStringLiteral("调整积分");
    case WalletOperation::CashReward: return QStringLiteral("奖励金额");
    case WalletOperation::Conversion: return QStringLiteral("转换积分");
    case WalletOperation::Transfer: break;
    }
    // A transfer has no amount box, so it has no caption.
    return QString();
}

NumberRule amountRule(WalletOperation operation)
{
    switch (operation) {
    case WalletOperation::PointsAdjustment: return MemberNumbers::points(NumberRule::AnySign);
    case WalletOperation::Conversion: return MemberNumbers::points(NumberRule::Positive);
    // The default covers TopUp and CashReward; run() never reads an amount for Transfer.
    default: return NumberRule::money(NumberRule::Positive);
    }
}

} // namespace

PromotionResult MemberWallet::run(const WalletRequest &r, const QDateTime &now, qint64 *shown) const
{
    // Amount refusals and the points-range refusal both point at this box.
    const QString amountBox = QStringLiteral("cxclcdt2");
    double a = 0, m = 0;
    // A transfer reads no amount, so a and m stay 0 for it.
    if (r.operation != WalletOperation::Transfer) {
        const QString refusal = MemberNumbers::read(r.amountText, caption(r.operation), amountRule(r.operation), &a);
        if (!refusal.isEmpty())
            return PromotionResult::refused(refusal, amountBox);
    }
    if (r.operation == WalletOperation::Conversion) {
        const QString refusal = MemberNumbers::read(r.moneyText, QStringLiteral("转换金额"),
                                                    NumberRule::money(NumberRule::Positive), &m);
        if (!refusal.isEmpty())
            return PromotionResult::refused(refusal, QStringLiteral("cxclcdt1"));
    }
    const QString at = DateText::stored(now);
    const QString word = operationWord(r.operation);
    // The transaction lives inside the try. A throw from a read, a write or a range guard leaves
    // it uncommitted and is reported as "<word>失败！".
    try {
        Sql::Transaction transaction(m_db);
        Card card;
        if (!readCard(r.memberid, &card))
            return PromotionResult();
        // *shown is first the card operated on; a successful transfer moves it to the receiving
        // card.
        if (shown)
            *shown = card.memberid;
        // Kept for the range check after the switch, which only refuses a card whose points were
        // within the bound before.
        const double pointsBefore = card.jf;
        QVariantMap row{{QStringLiteral("memberid"), card.memberid}, {QStringLiteral("card"), card.card},
                        {QStringLiteral("cznr"), word},
                        {QStringLiteral("fsrq"), at}};
        switch (r.operation) {
        case WalletOperation::TopUp:
            card.dzqb += a;
            // Only a top-up raises the top-up count; a cash reward adds money without counting it.
            card.czcs += 1;
            row.insert(QStringLiteral("xfqb"), a);
            break;
        case WalletOperation::PointsAdjustment:
            card.jf += a;
            row.insert(QStringLiteral("xfjf"), a);
            break;
        case WalletOperation::CashReward:
            card.dzqb += a;
            row.insert(QStringLiteral("xfqb"), a);
            break;
        case WalletOperation::Conversion:
            // The points held now, read in this transaction: two conversions
            // at once cannot both spend the same points.
            if (RoundTo6(card.jf - a) < 0)
                return PromotionResult::refused(QStringLiteral("积分不足，该会员现有积分%1").arg(MemberNumbers::text(card.jf)),
                                                amountBox);
            card.jf -= a;
            card.dzqb += m;
            row.insert(QStringLiteral("xfjf"), -a);
            row.insert(QStringLiteral("xfqb"), m);
            break;
        case WalletOperation::Transfer: {
            const QString targetBox = QStringLiteral("cxtxtdt6");
            // When several rows hold the card text, the lowest memberid is the receiver. A blank
            // text is looked up too, but it is refused just below.
            const QVariant target = Sql::scalar(m_db, QStringLiteral("select memberid from t_member where card=:a "
                                                                     "order by memberid limit 1"),
                                                {{QStringLiteral("a"), r.targetCard.trimmed()}});
            Card to;
            // Refused when the text is blank, when no member holds it, or when the holder's row
            // cannot be read.
            if (r.targetCard.trimmed().isEmpty() || target.isNull() || !readCard(target.toLongLong(), &to))
                return PromotionResult::refused(QStringLiteral("过户卡号不存在,请重新输入"), targetBox);
            if (to.memberid == card.memberid)
                return PromotionResult::refused(QStringLiteral("不能过户到本卡,请重新输入其他卡号"), targetBox);
            // The whole balance moves, rounded to six places, debts included. A giver with jf -5
            // and a receiver with jf 3 would leave -2, which is refused.
            const double points = RoundTo6(card.jf), wallet = RoundTo6(card.dzqb);
            // A card short of points or stored value passes its debt on: refused
            // when it would leave the receiving card below 0.
            if (RoundTo6(to.jf + points) < 0 || RoundTo6(to.dzqb + wallet) < 0)
                return PromotionResult::refused(QStringLiteral("过户后接收卡的积分或电子钱包将小于0,不能过户"),
                                                targetBox);
            const double receivedBefore = to.jf;
            to.jf += points;
            to.dzqb += wallet;
            // Refused only when both the receiver's points before and the moved points were within
            // the bound. A balance already past the bound is left to writeBalances' guard.
            if (Figures::inRange(receivedBefore, Figures::largestPoints) && Figures::inRange(points, Figures::largestPoints)
                && !Figures::inRange(to.jf, Figures::largestPoints))
                return PromotionResult::refused(Figures::pointsRefusal(to.card, to.jf), targetBox);
            // The receiving card is written and logged first, with positive amounts. The giver's
            // row then carries the same amounts negated, plus the receiver's card as xcard.
            writeBalances(to);
            appendLog({{QStringLiteral("memberid"), to.memberid}, {QStringLiteral("card"), to.card},
                       {QStringLiteral("cznr"), word},
                       {QStringLiteral("xfjf"), points}, {QStringLiteral("xfqb"), wallet},
                       {QStringLiteral("fsrq"), at}});
            row.insert(QStringLiteral("xcard"), to.card);
            row.insert(QStringLiteral("xfjf"), -points);
            row.insert(QStringLiteral("xfqb"), -wallet);
            // The giving card ends with no points and no stored value; its top-up count and
            // redeemed points stay.
            card.jf = 0;
            card.dzqb = 0;
            if (shown)
                *shown = to.memberid;
            break;
        }
        }
        // The operation's own points that would take the card past the bound
        // are refused at their box; a balance already past it fails below.
        if (Figures::inRange(pointsBefore, Figures::largestPoints) && !Figures::inRange(card.jf, Figures::largestPoints))
            return PromotionResult::refused(Figures::pointsRefusal(card.card, card.jf), amountBox);
        // A transfer logs the giver before writing its balances; the other operations write first,
        // then log. Both steps sit in the same transaction and commit together.
        if (r.operation == WalletOperation::Transfer) {
            appendLog(row);
            writeBalances(card);
        } else {
            writeBalances(card);
            appendLog(row);
        }
        transaction.commit();
    } catch (const std::exception &e) {
        return PromotionResult::failed(word + QStringLiteral("失败！"), e);
    }
    PromotionResult done;
    done.outcome = PromotionResult::Done;
    return done;
}

PromotionResult MemberWallet::redeem(const Redemption &r, const QDateTime &now) const
{
    // The trimmed name goes into the log row and is also used for the catalogue lookup.
    const QString gift = r.gift.trimmed();
    if (gift.isEmpty())
        return PromotionResult::refused(QStringLiteral("请输入兑换的礼品名称"), QStringLiteral("cxtxtdt3"));
    // A blank quantity reads as "1", and blank points as "0".
    double points = 0, quantity = 1;
    QString refusal = MemberNumbers::read(r.pointsText, QStringLiteral("兑换积分"),
                                          MemberNumbers::points(NumberRule::NotNegative), &points, QStringLiteral("0"));
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt3"));
    refusal = MemberNumbers::read(r.quantityText, QStringLiteral("兑换数量"), NumberRule::quantity(), &quantity,
                                  QStringLiteral("1"));
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt4"));
    const QString cardBox = QStringLiteral("cxtxtdt2");
    try {
        Sql::Transaction transaction(m_db);
        Card card;
        // memberid 0 and a card that has vanished are both refused at the card box.
        if (r.memberid == 0 || !readCard(r.memberid, &card))
            return PromotionResult::refused(QStringLiteral("请检查会员卡号输入！"), cardBox);
        // The points come off the member the dialog shows: a card typed over
        // since the look-up must be looked up first.
        if (card.card.compare(r.cardText.trimmed(), Qt::CaseInsensitive) != 0)
            return PromotionResult::refused(QStringLiteral("卡号已改变，请先查询会员再兑换"), cardBox);
        const double redeemedBefore = card.ydjf;
        // jf drops and ydjf rises by the same points: jf 100, ydjf 20 and points 30 give jf 70 and
        // ydjf 50.
        card.jf -= points;
        card.ydjf += points;
        // Only the redeemed total is range-checked here. The message names the largest allowed
        // value, one below Figures::largestPoints.
        if (Figures::inRange(redeemedBefore, Figures::largestPoints) && !Figures::inRange(card.ydjf, Figures::largestPoints))
            return PromotionResult::refused(QStringLiteral("会员【%1】的已兑积分将为%2，超过积分上限%3")
                                                .arg(card.card, Figures::pointsText(card.ydjf),
                                                     Figures::pointsText(Figures::largestPoints - 1)),
                                            QStringLiteral("cxclcdt3"));
        writeBalances(card);
        appendLog({{QStringLiteral("memberid"), card.memberid},
                   {QStringLiteral("card"), card.card},
                   {QStringLiteral("cznr"), QStringLiteral("积分兑换礼品")},
                   {QStringLiteral("xfjf"), -points},
                   {QStringLiteral("fsrq"), DateText::stored(now)},
                   {QStringLiteral("total"), quantity},
                   {QStringLiteral("dhzp"), gift}});
        // The exact name's lowest-ID row is updated. With no such row the redemption still
        // commits, and the catalogue is left unchanged.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral("select ID, ydsl, cbje, cb from t_zp_detail where zpmc=:a "
                                                     "order by ID limit 1"),
                                {{QStringLiteral("a"), gift}});
        if (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const double ydsl = q.value(1).toDouble(), cbje = q.value(2).toDouble(), cb = q.value(3).toDouble();
            q.finish();
            // ydsl grows by the quantity and cbje by quantity × unit cost: ydsl 4, cbje 40, cb 10
            // and quantity 2 give 6 and 60.
            Sql::exec(m_db, QStringLiteral("update t_zp_detail set ydsl=:s, cbje=:c where ID=:id"),
                      {{QStringLiteral("s"), RoundTo6(ydsl + quantity)},
                       {QStringLiteral("c"), RoundTo6(cbje + quantity * cb)},
                       {QStringLiteral("id"), id}})
                .finish();
        } else {
            q.finish();
        }
        transaction.commit();
    } catch (const std::exception &e) {
        return PromotionResult::failed(QStringLiteral("兑换失败！"), e);
    }
    PromotionResult done;
    done.outcome = PromotionResult::Done;
    return done;
}
