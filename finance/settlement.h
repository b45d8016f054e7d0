#pragma once
#include <QDate>
#include <QList>
#include <QString>

#include "documents/moneybooking.h"
#include "documents/openitems.h"

// Settling one open item (documents/openitems.h) with money: a payment to a
// supplier, a refund from it, money received from a customer or paid back to
// it. The rule table gives, per kind of item, what the settlement books; the
// checks run before anything is written, then the open item, the partner's
// balance, the document header, the settlement row, the journal row and the
// account are written in one transaction, committed together or not at all.

struct SettlementRule
{
    OpenItemSide side;
    QString ywlx;
    int sign;                        // the item's sign; a price adjustment has one row per sign
    QString szlb;
    QString szxm;
    MoneyDirection journal;          // In: sr/srzh, Out: zc/zczh of the journal row
    MoneyDirection account;          // how the account moves ...
    double accountMoney;             // ... by this multiple of the amount
};

// The row of an item's kind and sign; null for a kind the side does not settle.
const SettlementRule *settlementRule(OpenItemSide side, const QString &ywlx, double amount);

struct SettlementInput
{
    OpenItemSide side = OpenItemSide::Payable;
    qint64 itemId = 0;      // the open item's key
    QString account;        // the account box as typed
    QString handler;
    QString amount;         // the amount box as typed
    QString note;
    QDate businessDate;     // invalid: today
    int operatorId = 0;
};

struct SettlementResult
{
    enum Outcome { Ignored, Refused, Failed, Settled };
    Outcome outcome = Ignored;
    QString message;        // Refused/Failed: what the operator is told (FailureText)
    QString focus;          // Refused: the objectName of the box to focus
    QString error;          // Failed: the error behind the message, statement included (not for the operator)
    bool removed = false;   // Settled: the item is settled off and gone
    int jsbseqid = 0;       // Settled: the settlement serial
    bool settled() const { return outcome == Settled; }
};

// The account box's message when no account of that name exists.
QString settlementAccountMessage(OpenItemSide side);

// Settles the item. Checks, in this order, each with its message and focus:
// the account is named and exists (cxtxtdt5), the amount is a number above 0
// of at most two places below 100 million (cxclcdt3; a number that is not
// one is named as the number boxes name it), the handler is named and known (cxtxtdt3), the amount fits the
// item at two decimals (cxclcdt3). An item of a kind the side does not settle
// is Ignored without a message; one that another workstation has settled
// meanwhile is Refused.
SettlementResult SettleOpenItem(const SettlementInput &input);
