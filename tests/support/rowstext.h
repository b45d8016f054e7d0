#pragma once
// The rows of a select as text: values joined by "|", rows by ";", numbers in
// their shortest form (12 significant digits), NULL as "null". Tests compare
// what a posting or form left in the database with one string.

#include "platform/sqlexec.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

inline QString rowsText(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    Sql::select(db, sql, params, &fields, &rows);
    QStringList out;
    for (const auto &row : rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (!v.isValid() || v.isNull())
                cells << QStringLiteral("null");
            else if (v.userType() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 12);
            else
                cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}

inline QString rowsText(const QString &sql, const QVariantMap &params = {})
{
    return rowsText(Sql::connection(), sql, params);
}

// The rows of several selects, a line each: equal texts mean equal books.
inline QString selectsText(const QSqlDatabase &db, const QStringList &selects)
{
    QStringList out;
    for (const QString &sql : selects)
        out << rowsText(db, sql);
    return out.join(QLatin1Char('\n'));
}
