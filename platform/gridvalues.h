#pragma once
// Value helpers shared by the grid's models, its footer and its grouping.
// Internal to the grid; other code formats through GridFormat (datagrid.h).
#include "platform/datagrid.h"

#include <QVariant>
#include <QVector>

class Dataset;

namespace GridValues {

bool isNumeric(const QVariant &v);
// Orders NULL first, numbers by value, everything else by its text.
int compareValues(const QVariant &a, const QVariant &b);
// A footer or group sum over some dataset rows: NULL values are skipped; no
// value at all gives an invalid result (a count gives the number of rows).
QVariant summaryOf(SummaryKind kind, const Dataset *ds, int field, const QVector<int> &rows);

} // namespace GridValues
