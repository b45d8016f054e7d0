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
// SqlLike::contains with SqlLike::pattern(text), exact "=:a", each through
// the goods (throughGoods). The goods code (item 1) compares a whole number
// by "=": fuzzy (a "like" without wildcards is the same equality, which no
// index serves) with no condition for an empty text, exact with 0 for an
// empty text. A code that is not a whole number gives runs == false and the
// message in error.
SearchCondition searchCondition(int item, bool exact, const QString &text);

// A condition on the goods record's own fields (pym, goods, tm, zbtm) as the
// stock views run it: "goodsid in (select goodsid from t_goods_info where
// <condition>)". The goods are found first, by their indexes (an equality or
// a prefix is one index search, a "contains" reads the goods' lookup index
// once per goods), and the stock rows follow by goods code; the same
// condition on the view itself would join every stock row to its goods
// before testing it.
QString throughGoods(const QString &goodsCondition);

// The rows of stock per warehouse as its list and the goods-from-stock picker
// show and read them: the grid's columns and the goods' class (the cashier's
// price), "select store, goodsid, ... from t_store_detail". Not the whole
// view: each further column is one more value per row to read into memory,
// and the codes (pym, tm, zbtm) differ on every goods.
QString warehouseRows();

// The list's select ("select ... from <view>") followed by the condition,
// when there is one.
QString statement(const QString &select, const SearchCondition &condition);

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
    // older than the table), and only while the goods has no warehouse row;
    // false when nothing was deleted.
    bool deleteTotal(qint64 goodsId);
    // In its own write transaction (ZeroStockRows::deleteWarehouseRows): a
    // warehouse row at 0 units that still holds a value (an older file's)
    // goes, and its value comes off the goods' t_stock and t_jxc amounts, so
    // that the warehouse rows still add up to the goods' row. Throws SqlError
    // or std::range_error; nothing is deleted then.
    bool deleteWarehouseRow(qint64 goodsId, const QString &store);

private:
    QSqlDatabase m_db;
};

} // namespace StockLists
