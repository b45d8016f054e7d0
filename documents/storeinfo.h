#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "app/reportsearch.h"

// The rules of the document register (Tt_store_info): which business types
// its kind boxes add to the list, the statement a search runs, the first list
// of each caller mode, the template a posted document is reprinted with, and
// the import of an order's lines into the scratch table of the document being
// entered.
namespace StoreInfo {

// One kind box: its objectName, its caption and the business type it lists.
struct KindBox
{
    QString box;
    QString caption;
    QString ywlx;
};

// The eighteen boxes in the order their conditions join the filter.
const QList<KindBox> &kindBoxes();

// "ywlx in ('a','b')" over the business types, in the order given; empty
// when none is given.
QString kindFilter(const QStringList &ywlxs);

// The search fields of the combo: 按[往来单位], 按[流水号], 按[仓库], 按[经办人].
QList<SearchField> searchFields();

// What "查询" runs: every header of the date range (:a, :b), narrowed by the
// kind filter when there is one (the search condition is added by the form).
ReportStatement searchStatement(const QString &kindFilter);

// The shared query whose current row a caller mode takes its key from:
// "jsdetaildetail" (modes 4, 5, 7), "szdetaildetail" (6), "yfjsdetail" (8),
// "ysjsdetail" (9), "qxjb" (10); empty for the other modes.
QString callerQuery(int mode);
// The field of that row: "fsrq" in mode 10, else "bseqid".
QString callerField(int mode);

// The list a caller mode opens with. key is the value of the caller's row
// (modes 4 to 10) and partner the untrimmed text of the opener's partner box
// (modes 11 and 12). usesRange: :a and :b are the register's dates.
struct FirstList
{
    bool runs = false;  // false outside modes 1 to 12: no list is opened
    QString sql;
    QVariantMap params;
    QString waitText;   // shown while it runs; empty: none
};
FirstList firstList(int mode, const QVariant &key = QVariant(), const QString &partner = QString());

// Modes 11 (purchase receipt) and 12 (sales delivery) import orders.
bool importsOrders(int mode);
// The order kind a mode imports: "采购订单" or "销售订单"; empty otherwise.
QString orderKind(int mode);
// The form that opened the register in that mode: "Tt_buy_rk" or "Tt_sale_ck".
QString orderOpener(int mode);

// The print template of a posted document's reprint (prints/<name>.kreport):
// the voucher its posting prints. Empty for the kinds that have none (the
// retail kinds, which reprint the text receipt, and bundles and splits).
QString reprintTemplate(const QString &ywlx);
bool isRetailKind(const QString &ywlx);

} // namespace StoreInfo

// Copies the lines of a posted order into a document form's scratch table:
// per order line, in the order's line order, one scratch line with the goods'
// current name, size (规格), unit, maker and colour and the order line's
// price, quantity and amount. Lines whose goods has been deleted are skipped.
// An order line's price and quantity are read strictly: one that is empty,
// text or out of range refuses the whole order (std::range_error naming the
// order, the goods and the figure); an empty amount is quantity × price as
// the forms compute it. All rows go in one transaction: a failure throws and
// leaves the scratch table as it was.
class OrderImport
{
public:
    OrderImport(const QSqlDatabase &db, const QString &scratchTable);
    // The number of lines added.
    int run(qint64 orderBseqid);

private:
    QSqlDatabase m_db;
    QString m_table;
};
