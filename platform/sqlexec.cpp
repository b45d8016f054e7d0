#include "platform/sqlexec.h"

#include "app/datetext.h"

#include <QSqlError>
#include <QSqlRecord>

SqlError::SqlError(const QString &message, const QString &statement)
    : std::runtime_error((message + QStringLiteral(" [") + statement + QLatin1Char(']')).toStdString()),
      m_message(message), m_statement(statement)
{
}

namespace Sql {

const char *const ConnectionName = "con1";

QSqlDatabase connection() { return QSqlDatabase::database(QLatin1String(ConnectionName), false); }

QVariant bindable(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDateTime: return DateText::stored(value.toDateTime());
    case QMetaType::QDate: return DateText::stored(value.toDate());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: return value;
    }
}

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库未连接"), statement);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw SqlError(q.lastError().text(), statement);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(name, bindable(it.value()));
    }
    if (!q.exec())
        throw SqlError(q.lastError().text(), statement);
    return q;
}

QSqlQuery exec(const QString &statement, const QVariantMap &params)
{
    return exec(connection(), statement, params);
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantMap &params)
{
    QSqlQuery q = exec(db, statement, params);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

QVariant scalar(const QString &statement, const QVariantMap &params)
{
    return scalar(connection(), statement, params);
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    exec(m_db, QStringLiteral("BEGIN IMMEDIATE")).finish();
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    exec(m_db, QStringLiteral("COMMIT")).finish();
    m_open = false;
}

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    return scalar(db,
                  QStringLiteral("select count(*) from sqlite_master where type in ('table','view') and lower(name)=lower(:n)"),
                  {{QStringLiteral("n"), table}})
               .toInt() > 0;
}

bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace Sql
