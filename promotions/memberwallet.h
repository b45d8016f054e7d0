#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include "promotions/promotionresult.h"

// The movements of a member's points and stored value (电子钱包): the five
// operations of the wallet dialog and the gift redemption. Each one is a single
// transaction that changes the card rows and appends their rows to the member
// activity log t_member_gz; a failure leaves every card and the log as they
// were. Cards are addressed by memberid; the balances moved are those stored,
// read inside the transaction, not the texts a dialog shows.

enum class WalletOperation {
    TopUp = 1,             // 会员充值: wallet + A, top-ups + 1
    PointsAdjustment = 2,  // 会员积分调整: points + A (either sign)
    CashReward = 3,        // 会员现金奖励: wallet + A
    Conversion = 4,        // 会员积分转换: points - A, wallet + M
    Transfer = 5,          // 会员过户: everything onto another card, this one left at 0
};

struct WalletRequest
{
    WalletOperation operation = WalletOperation::TopUp;
    qint64 memberid = 0;   // the card operated on
    QString amountText;    // A: cxclcdt2
    QString moneyText;     // M: cxclcdt1 (conversion)
    QString targetCard;    // cxtxtdt6 (transfer)
};

struct Redemption
{
    qint64 memberid = 0;   // the member the dialog looked up (0: none)
    QString cardText;      // the card box as it stands
    QString gift;          // cxtxtdt3
    QString pointsText;    // P: cxclcdt3, the points of the whole redemption; empty is 0
    QString quantityText;  // N: cxclcdt4; empty is 1
};

class MemberWallet
{
public:
    MemberWallet(const QSqlDatabase &db, int userId);

    // The log word of an operation ("会员充值" ...).
    static QString operationWord(WalletOperation operation);

    // Runs one operation at `now` (logged to the second). Refused: bad input
    // (focus names the box); Nothing: the card is gone; Failed: the database
    // refused and nothing was written. *shown receives the card to show
    // afterwards (the receiving card of a transfer).
    PromotionResult run(const WalletRequest &request, const QDateTime &now, qint64 *shown = nullptr) const;

    // The gift redemption: points - P, redeemed points + P, one log row, and
    // the first catalogue gift of that name counts N more and their cost. The
    // member must still hold the card the box shows.
    PromotionResult redeem(const Redemption &redemption, const QDateTime &now) const;

private:
    struct Card;
    bool readCard(qint64 memberid, Card *card) const;
    void writeBalances(const Card &card) const;
    void appendLog(const QVariantMap &row) const;

    QSqlDatabase m_db;
    int m_userId = 0;
};
