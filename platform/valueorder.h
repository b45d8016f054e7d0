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

// The SQL function that orders rows so: "order by <Function>(x, key, 0)", or
// "... (x, key, 1) desc" for a descending order, where key is the row's
// unique whole-number key: equal values come by rising key either way. It
// gives each row one text that SQLite's sorter compares byte by byte.
// ensure() installs it on the connection once.
extern const char *const Function;  // "valueorder"
void ensure(const QSqlDatabase &db);
// The order-by term for an expression, the key and the direction.
QString orderTerm(const QString &expression, const QString &key, Qt::SortOrder order);

} // namespace ValueOrder
