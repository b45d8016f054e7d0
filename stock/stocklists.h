#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "app/reportsearch.h"

// The rules of the two stock lists (stock in total, t_stock_detail, and
// stock per warehouse, t_store_detail): their search, the alarms and the
// deletion of stock rows whose quantity is zero. No widgets.
namespace StockLists {

// The items of the search combo "查询方式", in their order.
QStringList searchItems();

// The condition of a search on one of the five goods fields: fuzzy
// SqlLike::contains with SqlLike::pattern(text), exact "=:a". The goods code (item 1)
// compares a whole number: fuzzy without wildcards (an empty text: no
// condition), exact with 0 for an empty text. A code that is not a whole
// number gives runs == false and the message in error.
SearchCondition searchCondition(int item, bool exact, const QString &text);

// "select * from <view>" followed by the condition, when there is one.
QString statement(const QString &view, const SearchCondition &condition);

// Goods at or below their lower limit, and goods above their upper limit;
// skipZeroLimit leaves out goods whose limit is 0.
QString lowerAlarmStatement(bool skipZeroLimit);
QString upperAlarmStatement(bool skipZeroLimit);

// Deleting a stock row whose quantity is zero.
class ZeroStock
{
public:
    explicit ZeroStock(const QSqlDatabase &db);
    // True when the goods still has a row in some warehouse (t_store).
    bool hasWarehouseRows(qint64 goodsId) const;
    // The goods' total row of t_stock, and the goods' row of one warehouse.
    // Only a row whose quantity is still zero goes (the list shown may be
    // older than the table); false when nothing was deleted.
    bool deleteTotal(qint64 goodsId);
    bool deleteWarehouseRow(qint64 goodsId, const QString &store);

private:
    QSqlDatabase m_db;
};

} // namespace StockLists
