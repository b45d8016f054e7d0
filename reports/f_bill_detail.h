#pragma once
#include <QList>
#include <QStringList>

#include "app/f_reportbase.h"

class QCheckBox;

// The lines of posted documents of every business type over a date range,
// narrowed by the ticked business types and one search key. billdetailmode
// chooses the first list:
//   1 the main menu: today's lines;
//   2 the document register (Tt_store_info): the whole document of the
//     register's current row (query billheader), with the register's range;
//   3, 4 a bundle record (query goodskbdetaildetail): the lines of that
//     bundling document with a negative quantity;
//   5 a split record (query goodscfdetail): the lines of that splitting
//     document with a positive quantity.
class Tt_bill_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_bill_detail(QWidget *parent = nullptr);

    // The business-type panel has the document register's boxes
    // (StoreInfo::kindBoxes). "(ywlx in ('a','b' ...))" over the given
    // types in their order; empty
    // for none (no condition on the business type).
    static QString typeCondition(const QStringList &types);

    // The nine search fields, "按[拼音码]" to "按[自编码]".
    static QList<SearchField> searchFields();

    void FirstQuery() override;
    void btn8Click() override;
    QStringList tickedTypes() const;

    QList<QCheckBox *> typeChecks;  // in the order of StoreInfo::kindBoxes()
};
