#pragma once
#include <QDate>
#include <QList>
#include <QString>

#include "documents/moneybooking.h"

// The money actions of the finance forms: other income and expense, money
// borrowed and repaid, lent and collected, and deposits and withdrawals
// (with an optional second account, which makes a transfer). Each save is
// one PostMoneyAction: the form's checks before anything is written, then
// in one transaction the settlement row, the journal row and the account
// (MoneyBooking), committed together or not at all.

enum class MoneyActionKind {
    OtherIncome,   // 其它收入单
    OtherExpense,  // 其它支出单
    Borrow,        // 对外借入单, 借入
    Repay,         // 对外借入单, 还款
    Collect,       // 对外借出单, 收回
    Lend,          // 对外借出单, 借出
    Deposit,       // 账户存取, 存入
    Withdraw,      // 账户存取, 取出
};

struct MoneyActionKindRow
{
    MoneyActionKind kind;
    QString jslx;
    QString ywlx;
    QString szlb;
    QString szxm;
    MoneyDirection direction;
};

// The row of a kind in the table of money-action kinds.
const MoneyActionKindRow &moneyActionKind(MoneyActionKind kind);
// The other leg of a transfer: a deposit's second account pays out, a
// withdrawal's second account takes in.
MoneyActionKind oppositeKind(MoneyActionKind kind);

// The checks a form runs before the transaction, in the form's order. Each
// stops the save with its message and the objectName of the box to focus.
enum class MoneyCheck {
    Partner,        // the partner box is not empty
    Handler,        // the handler box is not empty
    HandlerFound,   // the handler is named and in t_user_info_detail
    Account,        // the account is named and in t_yh_detail
    SecondAccount,  // a named second account is in t_yh_detail
    Amount,         // the amount converts and is not 0
};

struct MoneyActionCheck
{
    MoneyCheck check;
    QString message;
    QString focus;
};

struct MoneyAction
{
    MoneyActionKind kind = MoneyActionKind::OtherIncome;
    QString partner;        // the partner box as typed
    bool accountPartner = false;  // transfers: always the fixed partner "账户往来"
    QString handler;
    QString account;
    QString secondAccount;  // transfers: the other account; empty: none
    QString amount;         // the amount box as typed
    QString note;
    QDate businessDate;     // invalid: today
    int operatorId = 0;
};

struct MoneyActionResult
{
    enum Outcome { Refused, Failed, Posted };
    Outcome outcome = Refused;
    QString message;  // the check's message, "操作成功", or "操作失败" with its reason (FailureText)
    QString focus;    // Refused: the objectName to focus
    QString error;    // Failed: the error behind the message
    int jsbseqid = 0; // Posted: the serial of the first settlement row
    bool posted() const { return outcome == Posted; }
};

// The amount box as a number: a plain decimal of at most two places below
// NumberLimits::money (full-width digits read as digits); false for anything
// else (an empty box, NaN, inf, 1e308, a scanned barcode, letters).
bool readMoneyAmount(const QString &text, double *value);

MoneyActionResult PostMoneyAction(const MoneyAction &action, const QList<MoneyActionCheck> &checks);
