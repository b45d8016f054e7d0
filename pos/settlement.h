#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <optional>

// The payment of a slip as the settlement dialog's boxes hold it: every
// amount is the text of its box, read strictly (a plain decimal of at most
// two places below 100 million, full-width digits read as digits) and
// counted in whole cents. The recalculation rules run when the named box
// changes; the values they assign do not start the other rules again. A box
// whose text cannot be read leaves the figures that depend on it unchanged
// and 找零 empty: nothing unreadable is ever counted as 0.
//
// Until the cashier types into 实收, the rules keep it at what is left to pay
// in cash, 应收 − 抹零 − 银联卡 − 充值卡 (never below 0), so a sale paid by
// card or stored value shows no change; from then on 实收 is the cashier's.
// 找零 is always 实收 + 银联卡 + 充值卡 + 抹零 − 应收. Every amount the rules
// fill in (应收, 实收, 找零) has two decimals, as the other figures do.
struct Settlement
{
    QString total;        // 合计 cxclcdt6
    QString discount;     // 整单折扣 cxtxtdt1, per cent
    QString due;          // 应收 cxclcdt5
    QString roundOff;     // 手动抹零金额 cxclcdt4
    QString storedValue;  // 充值卡 cxclcdt7
    QString bankCard;     // 银联卡 cxclcdt3
    QString cash;         // 实收 cxclcdt2
    QString change;       // 找零 cxclcdt1
    bool cashTyped = false;  // the cashier has typed into 实收
    bool storedValueLast = false;  // of 充值卡 and 银联卡, 充值卡 was typed last

    // The fields when the dialog opens on a slip total (its two-decimal text).
    static Settlement opening(const QString &totalText);

    // The amount due after a whole-slip percentage in whole cents, from the
    // total's two-decimal text: 0.70 at 85 % is 0.60, 76.30 at 95 % 72.49.
    // nullopt when the total cannot be counted.
    static std::optional<qint64> dueCents(const QString &totalText, double percent);

    // 应收 from the percentage, 抹零 to 0; 银联卡 and 充值卡 stay.
    void discountChanged();
    void discountLeft();      // empty, 0, above 100 or not a whole number becomes 100
    void roundOffChanged();   // 银联卡 and 充值卡 stay
    void storedValueChanged();
    void bankCardChanged();
    void cashChanged();       // from now on 实收 is the cashier's
    void cashLeft();          // an empty 实收 becomes 0

    // The cents of an amount box's text (an empty box is 0); nullopt for a
    // text that is not a plain decimal of at most two places below 100
    // million. The sign is kept.
    static std::optional<qint64> cents(const QString &text);
    // The percentage of 整单折扣: a whole number from 1 to 100, else nullopt.
    std::optional<int> percent() const;
    // 找零 as the fields make it: 实收 + 银联卡 + 充值卡 + 抹零 − 应收 in whole
    // cents; nullopt when one of them cannot be read.
    std::optional<qint64> changeCents() const;

    // The amounts of a payment that passed check(), in cents.
    struct Amounts
    {
        int percent = 100;
        qint64 total = 0, due = 0, roundOff = 0, storedValue = 0, bankCard = 0, cash = 0, change = 0;
        qint64 cashKept() const { return cash - change; }  // the cash that stays in the drawer
    };
    // The amounts of the fields; only meaningful after check() passed.
    Amounts amounts() const;

    // The checks before the posting. card: the cashier screen's 卡号 box.
    // False with the message and the objectName of the box to focus. The
    // posting runs them inside its transaction, so the stored-value balance
    // it reads is the one it deducts from. When 找零 as shown is not what the
    // fields make, *reconciled (when given) holds the fields with 找零
    // recomputed, to be shown again before the cashier settles.
    bool check(const QSqlDatabase &db, const QString &card, QString *message, QString *focus,
               Settlement *reconciled = nullptr) const;

private:
    void recomputeChange();
    // 实收 := what is left to pay in cash (unless the cashier typed it),
    // with two decimals; then 找零.
    void settleCash();
};
