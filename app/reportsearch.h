#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "app/categorytree.h"

// The search of a report form: one field chosen in the search-field combo,
// fuzzy or exact, over the trimmed text of the search box.
struct SearchField
{
    QString caption;       // the combo item, e.g. "按[条码]"
    QString column;        // e.g. "tm"
    bool numeric = false;  // the numeric key field ("按[代号]": goodsid, companyid)
};

// What an empty numeric key does; each report names its rule.
enum class EmptyKeyRule {
    NoCondition,  // the statement runs without the key condition
    KeyZero,      // the key condition runs with 0 and finds nothing
    ZeroIntoBox,  // "0" is written into the search box and the search runs with 0
    NoConditionFuzzyKeyZeroExact,  // fuzzy: no key condition; exact: key 0
};

struct SearchRequest
{
    int fieldIndex = 0;  // -1: no field chosen
    bool exact = false;  // rb2 "精确查询"; else rb1 "模糊查询"
    QString text;        // the search box as typed
};

struct SearchCondition
{
    bool runs = true;        // false: nothing may run (no field, or a bad key)
    QString error;           // set when a numeric key is not a whole number
    QString sql;             // e.g. "pym like :c escape '\'"; empty: no search condition
    QVariantMap params;      // e.g. {":c": "%abc%"}
    bool boxChanged = false; // the search box must show boxText
    QString boxText;
};

// Fuzzy text: SqlLike::contains(column, ":c") with SqlLike::pattern(text)
// ("%", "_" and "\" taken literally); exact text: "column=:c"
// with the text. An empty text field adds no condition, fuzzy or exact. A numeric key is converted to a whole number and compared by
// "like" (fuzzy) or "=" (exact) without wildcards; an empty key follows rule.
// param is ":c", or ":a" in forms without a date range.
SearchCondition BuildSearchCondition(const QList<SearchField> &fields, const SearchRequest &request,
                                     EmptyKeyRule rule, const QString &param = QStringLiteral(":c"));

// A report statement: "select ... from source", the fixed conditions (date
// range, document kinds) and what follows the conditions (group by ...).
struct ReportStatement
{
    QString select;          // "select * from t_detail"
    QStringList conditions;  // "(fsrq between :a and :b)", "(ywlx='销售出库' or ywlx='销售退回')"
    QString tail;            // " group by ..." or empty
};

// The statement text: the class condition (when any) right after "where",
// then the fixed conditions, then the search condition, joined by "and".
QString ComposeStatement(const ReportStatement &statement, const SubtreeCondition &classCondition,
                         const SearchCondition &search);
