#include "promotions/pendinglist.h"

#include "platform/dataset.h"
#include "platform/sqlexec.h"

#include <QStringList>

PendingList PendingList::specialPrices()
{
    return PendingList(QStringLiteral("t_goods_cx"));
}

PendingList PendingList::bundle()
{
    return PendingList(QStringLiteral("t_goods_kb"));
}

QString PendingList::listStatement() const
{
    return QStringLiteral("select * from %1 order by ID").arg(m_table);
}

void PendingList::reopen(Dataset *dataset) const
{
    dataset->open(listStatement());
}

bool PendingList::isEmpty(const QSqlDatabase &db) const
{
    return !Sql::scalar(db, QStringLiteral("select 1 from %1 limit 1").arg(m_table)).isValid();
}

void PendingList::append(const QSqlDatabase &db, const QVariantMap &columns) const
{
    QStringList names, binds;
    QVariantMap params;
    int i = 0;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it, ++i) {
        names << it.key();
        binds << QStringLiteral(":v%1").arg(i);
        params.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    Sql::exec(db, QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(m_table, names.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
              params)
        .finish();
}

void PendingList::remove(const QSqlDatabase &db, qint64 id) const
{
    Sql::exec(db, QStringLiteral("delete from %1 where ID=:id").arg(m_table), {{QStringLiteral("id"), id}}).finish();
}

void PendingList::clear(const QSqlDatabase &db) const
{
    Sql::exec(db, QStringLiteral("delete from %1").arg(m_table)).finish();
}
