/*
 * Implements the StockLists rules as SQL text builders plus the ZeroStock deleter. searchCondition
 * maps a combo item to a goods field and hands the text to BuildSearchCondition, then rewrites the
 * result to run through t_goods_info, except for the numeric goods code. statement appends any
 * such condition to a list's select. ZeroStock runs its checks and deletes on the database it was
 * constructed with.
 */
#include "stock/stocklists.h"

#include "database/zerostockrows.h"
#include "platform/sqlexec.h"

namespace StockLists {

QStringList searchItems()
{
    // An item's index here is also its index into fields in searchCondition, so the two lists must
    // keep the same order.
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[商品名称]"),
            QStringLiteral("按[条码]"), QStringLiteral("按[自编码]")};
}

SearchCondition searchCondition(int item, bool exact, const QString &text)
{
    const QStringList items = searchItems();
    const QList<SearchField> fields{{items.at(0), QStringLiteral("pym"), false},
                                    {items.at(1), QStringLiteral("goodsid"), true},
                                    {items.at(2), QStringLiteral("goods"), false},
                                    {items.at(3), QStringLiteral("tm"), false},
                                    {items.at(4), QStringLiteral("zbtm"), false}};
    SearchRequest request;
    request.fieldIndex = item;
    request.exact = exact;
    request.text = text;
    SearchCondition c = BuildSearchCondition(
        fields, request, exact ? EmptyKeyRule::KeyZero : EmptyKeyRule::NoCondition, QStringLiteral(":a"));
    // A refused condition keeps its error, and an empty one adds no where clause in statement, so
    // both are returned unchanged.
    if (!c.runs || c.sql.isEmpty())
        return c;
    // The numeric code becomes a plain equality on the rows' own goodsid; for example, item 1 with
    // text "12" gives "goodsid=:a" whatever BuildSearchCondition produced.
    c.sql = fields.at(item).numeric ? QStringLiteral("goodsid=:a") : throughGoods(c.sql);
    return c;
}

QString throughGoods(const QString &goodsCondition)
{
    return QStringLiteral("goodsid in (select goodsid from t_goods_info where ") + goodsCondition
           + QLatin1Char(')');
}

QString warehouseRows()
{
    return QStringLiteral("select store, goodsid, goods, spec, unit, company, class, hgamount, hgprice, total, "
                          "price, amount, bz from t_store_detail");
}

QString statement(const QString &select, const SearchCondition &condition)
{
    QString sql = select;
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    return sql;
}

QString lowerAlarmStatement(bool skipZeroLimit)
{
    // kcxx>=total alarms at the limit itself: a limit of 10 with 10 units is listed; skipZeroLimit
    // drops goods whose limit is 0.
    return skipZeroLimit ? QStringLiteral("select * from t_stock_detail where kcxx>=total and kcxx<>0")
                         : QStringLiteral("select * from t_stock_detail where kcxx>=total");
}

QString upperAlarmStatement(bool skipZeroLimit)
{
    return skipZeroLimit ? QStringLiteral("select * from t_stock_detail where kcsx<total and kcsx<>0")
                         : QStringLiteral("select * from t_stock_detail where kcsx<total");
}

ZeroStock::ZeroStock(const QSqlDatabase &db) : m_db(db) {}

bool ZeroStock::hasWarehouseRows(qint64 goodsId) const
{
    // Any t_store row counts, whatever its quantity.
    return Sql::scalar(m_db, QStringLiteral("select count(*) from t_store where goodsid=:a"), {{"a", goodsId}})
               .toInt() > 0;
}

bool ZeroStock::deleteTotal(qint64 goodsId)
{
    // Only while the goods has no warehouse row, checked by the delete itself.
    return Sql::exec(m_db, QStringLiteral("delete from t_stock where goodsid=:a and total=0 "
                                          "and not exists (select 1 from t_store where goodsid=:a)"),
                     {{"a", goodsId}})
               .numRowsAffected() > 0;
}

bool ZeroStock::deleteWarehouseRow(qint64 goodsId, const QString &store)
{
    // The row is read and deleted in one write transaction: a posting of
    // another workstation lands before it or after it, never between.
    Sql::Transaction transaction(m_db);
    const int deleted = ZeroStockRows::deleteWarehouseRows(m_db, QStringLiteral("goodsid=:a and store=:b"),
                                                           {{"a", goodsId}, {"b", store}});
    transaction.commit();
    return deleted > 0;
}

} // namespace StockLists
