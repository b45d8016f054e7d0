/*
 * Builds the SQL text and parameters for the split page's two record lists. Each public function
 * passes a fixed select and its conditions to one helper. The helper turns an optional search
 * request into a condition and stops early when that search does not run. Otherwise it composes
 * the statement and copies the search's parameters. The period bounds :a and :b stay unbound for
 * the caller.
 */
#include "promotions/bundlerecords.h"

namespace BundleRecords {

namespace {

const QString BundleSelect = QStringLiteral("select * from t_goods_kb_detail_detail");
// The second condition keeps only rows where both the stock total and the bundle record's total
// are above 0.
const QStringList BundleConditions{QStringLiteral("(czrq between :a and :b)"),
                                   QStringLiteral("\"t_stock.total\">0 and \"t_goods_kb_detail.total\">0")};
const QString SplitSelect = QStringLiteral("select * from t_goods_cf_detail");
const QStringList SplitConditions{QStringLiteral("(czrq between :a and :b)")};

Listing listing(const QString &select, const QStringList &conditions, const SearchRequest *request)
{
    Listing l;
    // A null request gives a default-constructed condition, the form used as the window opens; a
    // request is built with the NoCondition rule for an empty key.
    const SearchCondition search = request ? BuildSearchCondition(searchFields(), *request, EmptyKeyRule::NoCondition)
                                           : SearchCondition();
    l.runs = search.runs;
    l.error = search.error;
    // When the search does not run, sql and params stay empty and only runs and error reach the
    // caller.
    if (!l.runs)
        return l;
    l.sql = ComposeStatement({select, conditions, QString()}, SubtreeCondition(), search);
    l.params = search.params;
    return l;
}

} // namespace

QList<SearchField> searchFields()
{
    return {{QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
            {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
            {QStringLiteral("按[商品名称]"), QStringLiteral("goods")},
            {QStringLiteral("按[条码]"), QStringLiteral("tm")},
            {QStringLiteral("按[自编码]"), QStringLiteral("zbtm")}};
}

Listing bundles(const SearchRequest &search)
{
    return listing(BundleSelect, BundleConditions, &search);
}

Listing bundles()
{
    return listing(BundleSelect, BundleConditions, nullptr);
}

Listing splits(const SearchRequest &search)
{
    return listing(SplitSelect, SplitConditions, &search);
}

Listing splits()
{
    return listing(SplitSelect, SplitConditions, nullptr);
}

} // namespace BundleRecords
