#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "app/reportsearch.h"
#include "platform/groupedsums.h"

class Dataset;
class Tt_reportbase;

// Summaries of the document lines (and of the document headers): the rows of
// the table are read once, in index order, and added up per key in a hash
// (GroupedSums), then the names of the keys are joined. SQLite's GROUP BY
// would first sort every line into a temporary B-tree, which is most of the
// time of a year's summary; no view is read, as SQLite keeps every join of a
// view in a sum.
namespace LineSums {

// One column of the result.
struct Column
{
    QString alias;
    enum Kind { Sum, Min, Max, Percent } kind = Sum;
    // Sum/Min/Max: an expression over the table's columns ("total", a netted
    // margin). Percent: the alias of the numerator column.
    QString value;
    QString denominator;  // Percent: the alias of the denominator column
};

Column sum(const QString &alias, const QString &value);
Column least(const QString &alias, const QString &value);
Column greatest(const QString &alias, const QString &value);
// numerator / denominator * 100 of two columns before it; NULL where the
// denominator is 0.
Column percent(const QString &alias, const QString &numerator, const QString &denominator);

// Which names are joined to the key after adding up.
enum class Names {
    None,     // the key alone (a day)
    Goods,    // goods, spec, unit, company, color of the goods record (of a
              // deleted goods, or where the record leaves one empty, the texts
              // its lines kept)
    Person,   // name of t_user_info
    Partner,  // companyinfo of t_company_info (of a deleted partner, the
              // name its open items or settlements kept)
};

struct Summary
{
    QString key;       // an expression over the source, e.g. "goodsid", "d.companyid"
    QString keyAlias;  // the key's column in the result: goodsid, userid, companyid, fsrq
    Names names = Names::None;
    QList<Column> columns;
    QString source = QStringLiteral("t_bill_detail");  // what follows "from"
    // A column whose value rounded to cents must not be 0.00: groups whose
    // sales and returns cancel out leave no row. Empty: every group is a row.
    QString nonZero;
};

// Per goods (key goodsid), per person (key userid, jbrid or cxyid, shown as
// userid, with the name), per partner, per day.
Summary perGoods(const QList<Column> &columns, const QString &nonZero = QString());
Summary perPerson(const QString &keyColumn, const QList<Column> &columns, const QString &nonZero = QString(),
                  const QString &table = QStringLiteral("t_bill_detail"));
Summary perDay(const QList<Column> &columns, const QString &nonZero = QString(),
               const QString &table = QStringLiteral("t_bill_detail"));

// The rows the summary adds up: "select key, values from source" with the
// conditions (the report form adds its class and search conditions).
ReportStatement lines(const Summary &summary, const QStringList &conditions);

// Reads the dataset's statement (as lines() gives it, with conditions and
// parameters set) and loads the summary's rows into it. Throws SqlError.
void load(const Summary &summary, Dataset *dataset);

// The report form's "查询" runs the summary: its statement and row source.
void install(Tt_reportbase *form, const Summary &summary, const QStringList &conditions);

} // namespace LineSums
