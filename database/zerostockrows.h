#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Deleting warehouse stock rows (t_store) at 0 units, for the zero-stock
// delete of 库存分布 and the data initialisation's [库存分布]0库存清零.
// The warehouse rows add up to the goods' row (t_stock) in units and value,
// so a row at 0 units that still holds a value (an older file's) cannot just
// go: its value goes with it.
namespace ZeroStockRows {

// Deletes the rows with total=0 that `condition` also selects (empty: every
// one), exactly the rows it reads, each by its key. The value a row held (at
// six places) is taken off the goods' t_stock amount and off its t_jxc amount
// (the running stock value), where those rows exist, so that the warehouse
// rows still add up to the goods' row; t_stock's price becomes the moving
// average when its quantity is not 0 and stays as it was otherwise. A t_stock
// row whose quantity or value is no number stays as it is: the next posting
// rebuilds it from the warehouse rows left. Runs inside the caller's write
// transaction (Sql::Transaction), so that no posting of another workstation
// comes between the rows read and the rows deleted. Throws SqlError, or
// std::range_error for a row's value that is no number ("商品【可乐】在仓库
// 【一号仓】的库存金额不是数字") or a stock value beyond the books' bound;
// the caller rolls back then. Returns the rows deleted.
int deleteWarehouseRows(const QSqlDatabase &db, const QString &condition = QString(),
                        const QVariantMap &params = QVariantMap());

} // namespace ZeroStockRows
