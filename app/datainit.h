#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The data initialisation operations: each empties a group of tables (or a
// date range of document lines) and writes one row into the operation log
// t_log, all in one transaction. No widgets here; Tt_csh asks, shows the wait
// window and reports.
namespace DataInit {

enum class Operation {
    System,          // the whole business data of the shop
    Goods,
    Partners,
    Users,
    Members,
    PurchaseLines,   // document lines of a date range, by business type
    SaleLines,
    StocktakeLines,
    SurplusLines,
    StockClear,      // t_stock
    StockZeroClear,  // t_stock rows with total 0
    StoreClear,      // t_store
    StoreZeroClear,  // t_store rows with total 0
};

// What the operator is told about an operation.
struct Texts
{
    QString question;  // asked first (caption "小提示", Yes/No)
    QString wait;      // the wait window while it runs
    QString success;
    QString failure;
};
Texts texts(Operation op);

// True for the four operations on a date range of document lines.
bool isDateRange(Operation op);

// A date-time as the program shows it: the short date, followed by the long
// time unless the time is exactly 00:00:00 ("2026-12-12", "2026-12-12 23:59:59").
QString dateTimeText(const QDateTime &moment);

// The log text of an operation ("[商品信息初始化]", "[采购记录初始化],起止:...-终止...").
QString logText(Operation op, const QDateTime &from = QDateTime(), const QDateTime &to = QDateTime());

// Runs the operation's statements and appends its log row (czrq = now in whole
// seconds, userid = operatorId) in one transaction. from/to bound the date
// range operations. Throws SqlError; nothing is changed then.
//
// The user initialisation keeps the built-in administrator (userid 1) and the
// operator running it, and removes the rights and contact rows of the users
// it deletes. The system and partner initialisations give partner key 1 back
// to "临时往来单位" (Schema::reserveTemporaryPartner). The [库存分布]0库存清零
// takes what a row at 0 units still holds off the goods' t_stock and t_jxc
// amounts (ZeroStockRows), so that the warehouse rows still add up to them.
void run(const QSqlDatabase &db, Operation op, int operatorId, const QDateTime &from = QDateTime(),
         const QDateTime &to = QDateTime());

} // namespace DataInit
