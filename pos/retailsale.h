#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "pos/settlement.h"

// The posting of the counter's open slip as a retail sale ("零售出库"): in one
// transaction every line moves stock (t_store, t_stock at the warehouse's
// cost), statistics (t_jxc retail columns and margin), the goods' return
// counter (t_packthno) and the special price's sold count, becomes a document
// line; then the header, the member's visits, points and stored value with
// its log row, and the slip is emptied. The payment is checked in the same
// transaction (the stored-value balance included). The announcement and the
// customer display follow the commit, then the drawer pulse and the text
// receipt, sent at once; so nothing that may wait for the operator or a
// device runs while the database is held. A drawer that does not open or a
// receipt that does not print leaves the sale posted and is said.

struct RetailSaleInput
{
    Settlement pay;            // the settlement dialog's fields
    QString card;              // 卡号
    QString memberName;        // 会员, kept with the document for its receipt
    QString salesman;          // 销售员
    QDate businessDate;        // 发生日期; invalid: today
    QString summary;           // 摘要
    bool openDrawer = false;   // 开钱箱
    bool printReceipt = false; // 打印票据 with POS小票: the text receipt
    int operatorId = 0;
    QString operatorName;      // the cashier's name, kept with the document for its receipt
};

struct RetailSaleHooks
{
    // Once the sale is committed: the cash received and the change (trimmed texts).
    std::function<void(const QString &received, const QString &change)> afterCommit;
    // Opens the drawer after the commit; what it throws is said (drawerError).
    // Unset: the pulse by the routes the settings switch on.
    std::function<void()> openDrawer;
    // Each step as it begins (the crash test watches these).
    std::function<void(const QString &step)> stepStarted;
};

struct RetailSaleResult
{
    bool posted = false;
    int bseqid = 0;
    QString message;  // why nothing was posted
    QString drawerError;  // posted, but the drawer did not open: what to say
    QString receiptError; // posted, but the receipt did not print: what to say
    QString focus;    // objectName of the dialog's box to focus
    // 找零 as shown was not what the fields make: the fields with 找零
    // recomputed, for the dialog to show before the cashier settles again.
    bool reshow = false;
    Settlement reconciled;
};

namespace RetailSale {

// Checks the payment and the slip, then posts. Nothing is written when a
// check fails or the posting fails ("零售失败" and the reason).
RetailSaleResult post(const QSqlDatabase &db, const RetailSaleInput &input, const RetailSaleHooks &hooks = {});

} // namespace RetailSale
