#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "app/reportsearch.h"

// Summaries of the document lines read t_bill_detail alone, group by the key
// and join the names after grouping: a goods or person is looked up once per
// row of the result instead of once per line, and the grouping sorts keys,
// not six texts a line.
namespace LineSums {

// (aggregate over t_bill_detail's columns, its alias), e.g. {"sum(total)", "sl"}.
using Sums = QList<QPair<QString, QString>>;

// Per goods: goodsid, goods, spec, unit, company, color (the goods record's
// texts; of a deleted goods, the texts its lines kept) and the sums. The
// conditions name t_bill_detail's columns; `having` (may be empty) filters
// the groups.
ReportStatement perGoods(const Sums &sums, const QStringList &conditions, const QString &having = QString());

// Per person: userid (the row's keyColumn: userid, jbrid or cxyid), name and
// the sums, over the lines or another table of the documents (t_bill_header).
ReportStatement perPerson(const QString &keyColumn, const Sums &sums, const QStringList &conditions,
                          const QString &having = QString(), const QString &table = QStringLiteral("t_bill_detail"));

// "sum(total) as sl,sum(amount) as je"
QString selectList(const Sums &sums);

} // namespace LineSums
