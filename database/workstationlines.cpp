/*
 * Keeps each workstation's scratch lines apart by pairing one condition on the workstation column
 * with a parameter map that binds this workstation's id. selectOwn, openOwn and clearOwn build
 * named-parameter statements from condition() and params(), while removeRows binds own() by
 * position instead. All of them format the table name straight into the statement text. tables()
 * also feeds the upgrade, which adds the column to each listed table.
 */
#include "database/workstationlines.h"

#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"

namespace WorkstationLines {

// The upgrade adds the column as varchar(40) to each table here and sets the lines already in it
// to the upgrading workstation.
QStringList tables()
{
    return {QStringLiteral("t_buy_rk"),  QStringLiteral("t_buy_th"),   QStringLiteral("t_buy_dd"),
            QStringLiteral("t_sale_dd"), QStringLiteral("t_sale_ck"),  QStringLiteral("t_sale_th"),
            QStringLiteral("t_yd_rk"),   QStringLiteral("t_yd_ck"),    QStringLiteral("t_store_yd"),
            QStringLiteral("t_check_ck"), QStringLiteral("t_check_rk"), QStringLiteral("t_buy_tj"),
            QStringLiteral("t_sale"),    QStringLiteral("t_sale_gdqd"), QStringLiteral("t_sale_ls_th"),
            QStringLiteral("t_goods_cx"), QStringLiteral("t_goods_kb")};
}

QString condition()
{
    return QStringLiteral("workstation=:workstation");
}

QString own()
{
    return Workstation::id();
}

QVariantMap params(const QVariantMap &more)
{
    QVariantMap p = more;
    // The key carries the leading colon to match the placeholder in condition(); a key of the same
    // name in more is replaced by this workstation.
    p.insert(QStringLiteral(":workstation"), own());
    return p;
}

QString selectOwn(const QString &table)
{
    // Table names come from the program's own tables, never from input.
    return QStringLiteral("select * from %1 where %2 order by ID").arg(table, condition());
}

void openOwn(Dataset *dataset, const QString &table)
{
    dataset->open(selectOwn(table), params());
}

int clearOwn(const QSqlDatabase &db, const QString &table)
{
    return Sql::exec(db, QStringLiteral("delete from %1 where %2").arg(table, condition()), params())
        .numRowsAffected();
}

void removeRows(const QSqlDatabase &db, const QString &table, const QVector<qint64> &ids)
{
    const QString remove = QStringLiteral("delete from %1 where ID=? and %2=?").arg(table, column());
    const QString workstation = own();
    // Each ID is deleted on its own; any count other than 1 means the row is gone or is another
    // workstation's, and the throw leaves the rows already deleted to the caller's rollback.
    for (const qint64 id : ids)
        if (Sql::write(db, remove, {id, workstation}) != 1)
            throw SqlError(QStringLiteral("单据明细已被改动，请重新打开单据"), QString::number(id));
}

} // namespace WorkstationLines
