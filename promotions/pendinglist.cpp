/*
 * Keeps the lines of one scratch table, fixed by the two factories, confined to the current
 * workstation. Listing, reopening, emptiness checks, deletion and clearing all filter by
 * WorkstationLines' workstation condition and its bound params. Appending stamps the workstation
 * column itself, so each line a workstation adds is one it can later see and remove.
 */
#include "promotions/pendinglist.h"

#include "database/workstationlines.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"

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
    return WorkstationLines::selectOwn(m_table);
}

QVariantMap PendingList::params()
{
    return WorkstationLines::params();
}

void PendingList::reopen(Dataset *dataset) const
{
    WorkstationLines::openOwn(dataset, m_table);
}

bool PendingList::isEmpty(const QSqlDatabase &db) const
{
    // The scalar is an invalid variant when no own row exists; "limit 1" stops at the first row
    // found.
    return !Sql::scalar(db, QStringLiteral("select 1 from %1 where %2 limit 1").arg(m_table, WorkstationLines::condition()),
                        params())
                .isValid();
}

void PendingList::append(const QSqlDatabase &db, const QVariantMap &columns) const
{
    QVariantMap values = columns;
    // Inserted after copying, so it overrides any value the caller passed under that key.
    values.insert(WorkstationLines::column(), Workstation::id());
    QStringList names, binds;
    QVariantMap bound;
    int i = 0;
    // Names and placeholders share one index in QVariantMap's key order: {goods, price} plus the
    // workstation column become three columns bound as :v0, :v1, :v2.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
        names << it.key();
        binds << QStringLiteral(":v%1").arg(i);
        bound.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    Sql::exec(db, QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(m_table, names.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
              bound)
        .finish();
}

void PendingList::remove(const QSqlDatabase &db, qint64 id) const
{
    // The workstation condition makes an ID belonging to another workstation's line delete
    // nothing.
    Sql::exec(db, QStringLiteral("delete from %1 where ID=:id and %2").arg(m_table, WorkstationLines::condition()),
              WorkstationLines::params({{QStringLiteral(":id"), id}}))
        .finish();
}

void PendingList::clear(const QSqlDatabase &db) const
{
    WorkstationLines::clearOwn(db, m_table);
}

void PendingList::removePosted(const QSqlDatabase &db, const QVector<qint64> &ids) const
{
    WorkstationLines::removeRows(db, m_table, ids);
}
