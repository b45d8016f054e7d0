#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

#include "app/reportsearch.h"

// The two lists of the split page: bundle records with stock left
// (t_goods_kb_detail_detail) and split records (t_goods_cf_detail), each over
// a period of czrq (bound as :a and :b by the caller) and searched by one field.
namespace BundleRecords {

// The search-field items, in combo order: "按[拼音码]", "按[代号]",
// "按[商品名称]", "按[条码]", "按[自编码]". An empty code searches nothing.
QList<SearchField> searchFields();

struct Listing
{
    bool runs = true;   // false: no field chosen, or a code that is not a whole number
    QString error;      // shown when set
    QString sql;
    QVariantMap params;
};

// Bundle records of the period whose bundle goods is still in stock; without
// a search the whole period (as the window opens).
Listing bundles(const SearchRequest &search);
Listing bundles();
// Split records of the period.
Listing splits(const SearchRequest &search);
Listing splits();

} // namespace BundleRecords
