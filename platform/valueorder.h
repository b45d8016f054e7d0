#pragma once
#include <QString>
#include <QVariant>

class QSqlDatabase;

// The one order in which a grid sorts the values of a column, in memory and
// in a statement: NULL first, then numbers by value (integers as the
// floating-point number they are read as), then every other value by its
// text, case-folded (Unicode) and compared UTF-16 code unit by code unit.
// Ties keep the order they came in.
namespace ValueOrder {

struct Key
{
    quint8 kind = 0;  // 0 NULL, 1 number, 2 text
    double number = 0;
    QString text;     // case-folded
};

Key keyOf(const QVariant &value);
bool less(const Key &a, const Key &b);

// The SQL function that orders values so ("order by <Function>(x)"): it
// gives NULL for NULL, the value as a floating-point number for a number,
// and for a text (or blob) the case-folded text's UTF-16 code units
// big-endian as a blob, which SQLite compares byte by byte after every
// number. ensure() installs it on the connection once.
extern const char *const Function;  // "valueorder"
void ensure(const QSqlDatabase &db);
// "valueorder(<expression>)" with " desc" for a descending order.
QString orderTerm(const QString &expression, Qt::SortOrder order);

} // namespace ValueOrder
