#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The drawer hand-over at the end of a shift: the retail sales and returns
// not yet handed over (t_header, qxjb not set) are summed, the operator says
// how much cash leaves and enters the drawer, and one transaction records the
// hand-over row in t_qxjb, marks the counted documents, books the cash taken
// out to the account "现金" when asked, and carries the balance forward in
// t_jbsz. The hand-over row, the marks and the journal row share one time
// stamp, by which the history window finds the booking of a hand-over.

// The window's boxes, as texts.
struct HandOverBoxes
{
    QString drawer;        // 钱箱金额
    QString lastBalance;   // 上次结余
    QString cash;          // 现金收益
    QString lastNumber;    // 截止流水
    QString bankCard, storedValue, tickets, discount, roundOff, markdown, tendered, change;
    // 银联, 充值, 客单, 优惠, 抹零, 折扣, 实收, 找零
    QString out;           // 本次出款
    QString in;            // 本次入款
    QString balance;       // 钱箱结余
    QString note;          // 备注
};

struct HandOverHooks
{
    // Runs after every write, before the commit; throws SqlError to fail.
    std::function<void()> beforeCommit;
};

struct HandOverResult
{
    enum Outcome { Settled, Changed, Refused, Failed };
    Outcome outcome = Failed;
    QString reason;        // Refused, Failed: the operator's message
    HandOverBoxes fresh;   // Changed: the figures as they are now
};

namespace DrawerHandOver {

// The boxes as the window opens: the sums since the last hand-over, the last
// balance, the whole drawer proposed as taken out. A document's cash (xjje)
// left empty is its tendered less its change (ssje − zlje); a figure that
// cannot be counted throws std::range_error naming the document and the
// figure. Throws SqlError.
HandOverBoxes opening(const QSqlDatabase &db);

// 钱箱结余 := 钱箱金额 − 本次出款 + 本次入款, "%.2f".
QString balance(const QString &drawer, const QString &out, const QString &in);

// Settles in one transaction. The documents are summed again inside it, up
// to the number 截止流水 (lastNumber) the window counted, and exactly those are
// marked: a sale posted meanwhile at another counter has a higher number and
// is left for the next hand-over. When the figures no longer match the
// window's (another hand-over settled these documents meanwhile, or the
// window never read them), nothing is written and the result carries the
// fresh figures to show instead. 本次出款 may not exceed 钱箱金额 + 本次入款,
// as the drawer holds it under the same lock: Refused, naming the box,
// with nothing written.
HandOverResult settle(const QSqlDatabase &db, const HandOverBoxes &boxes, bool outToCashAccount, int operatorId,
                      const QDateTime &now = QDateTime::currentDateTime(), const HandOverHooks &hooks = {});

} // namespace DrawerHandOver
