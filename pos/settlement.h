#pragma once
#include <QSqlDatabase>
#include <QString>

// The payment of a slip as the settlement dialog's boxes hold it: every
// amount is the text of its box, read as a number where it is used. The
// recalculation rules run when the named box changes; the values they assign
// do not start the other rules again.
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

    // The fields when the dialog opens on a slip total (its two-decimal text).
    static Settlement opening(const QString &totalText);

    // The amount due after a whole-slip percentage in whole cents, from the
    // total's two-decimal text: 0.70 at 85 % is 0.60, 76.30 at 95 % 72.49.
    static qint64 dueCents(const QString &totalText, double percent);

    void discountChanged();   // 应收 and 实收 from the percentage; 抹零, 银联卡, 找零 to 0
    void discountLeft();      // empty, 0 or above 100 becomes 100
    void roundOffChanged();   // 实收 := 应收 − 抹零; 找零 := 0
    void storedValueChanged();
    void bankCardChanged();
    void cashChanged();
    void cashLeft();          // an empty 实收 becomes 0

    double number(const QString &text) const { return text.trimmed().toDouble(); }
    // 应收 − 手动抹零金额, what the three payments must cover.
    double toPay() const;

    // The checks before the posting. card: the cashier screen's 卡号 box.
    // False with the message and the objectName of the box to focus.
    bool check(const QSqlDatabase &db, const QString &card, QString *message, QString *focus) const;

private:
    void recomputeChange();
};
