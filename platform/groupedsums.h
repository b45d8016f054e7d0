#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// A select's rows added up per key in one pass while they are read. SQLite's
// GROUP BY first sorts every row into a temporary B-tree (about a second for
// a year's 600,000 retail lines); keys looked up in a hash need no sort, and
// the rows are read from the index in a tenth of that.
namespace GroupedSums {

enum class Fold { Sum, Min, Max };

struct Group
{
    QVariant key;              // NULL: an invalid QVariant
    QVector<QVariant> values;  // one per fold
};

// The statement's first column is the key, each further column is folded by
// the fold at its place. Results as SQL's aggregates give them: NULL values
// are skipped and a column with nothing but NULL gives NULL; a sum of
// integers only stays an integer; min and max compare numbers. Groups come
// in key order as SQLite sorts a key: NULL, then numbers, then texts by
// their bytes. Throws SqlError.
QVector<Group> read(const QSqlDatabase &db, const QString &statement, const QVariantMap &params,
                    const QVector<Fold> &folds);

} // namespace GroupedSums
