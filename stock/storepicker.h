#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The stock-per-warehouse list as the goods-from-stock picker of the forms
// that take goods out of a warehouse. The caller sets storefbmode and opens
// Tt_store_fb; the picker lists the warehouse rows matching the caller's
// search and writes the pick into the caller's controls. This file holds the
// rules (which caller, which statement, which texts and prices), no widgets.
namespace StorePicker {

// Where a mode reads and writes: the caller's class and the objectNames of
// its controls. An empty name: the mode has no such control.
struct Role
{
    int mode = 0;
    QString form;          // the caller's class
    QString searchField;   // combo: the field index
    QString searchText;    // box: the search text
    QString status;        // label made visible with the status text
    QString goodsLabel;    // goods code as decimal text
    QString storeLabel;    // the warehouse
    QString price;         // price edit; empty: the mode writes no price
    QString quantity;      // focused after the pick
    bool quantityOne = false;  // the quantity becomes "1", selected
};

// Modes 3 and 5 to 11; false for the list roles and unknown values.
bool isPickerMode(int mode);
bool role(int mode, Role *role);

// How a goods is looked up at the counter and on the promotion pages, in the
// order of their lookup combo boxes; listStatement takes the same index.
enum class GoodsLookup { Barcode, Pinyin, Name, OwnCode, GoodsKey };
QStringList goodsLookupCaptions();

// The list of a picker mode on opening (modes 3, 5 to 10): by the field index
// of the caller's combo (a GoodsLookup) and its trimmed search text. byWarehouse (mode 9): every
// statement also requires the stocktaking warehouse. A goods code that is not
// a whole number gives runs == false.
struct Statement
{
    bool runs = true;
    QString error;
    QString sql;
    QVariantMap params;
};
Statement listStatement(int fieldIndex, const QString &text, bool byWarehouse = false,
                        const QString &warehouse = QString());
// The trade-up list (mode 11): goods taking part in trade-up whose qualifying
// amount is below the sale's amount.
Statement tradeUpStatement(double saleAmount);

// What the caller's further input says about the price.
struct CallerInput
{
    QString strategy;          // mode 5: the strategy combo's text
    int strategyIndex = -1;    // mode 8: 0 "平均成本价", 1 "最近进价"
    bool lastPurchasePrice = false;  // mode 6: "默认最后一次进价"
};

// A pick of one row in a document caller's mode (5 to 10) or the trade-up
// (11). The current row gives goodsId, warehouse and (mode 11) the goods name.
struct Outcome
{
    bool accepted = false;
    QString refusal;       // shown when not empty; the picker stays open
    QString status;        // the status text
    bool writesPrice = false;
    QString price;         // the price text, when writesPrice
    qint64 special = 0;    // mode 3: the special-price record the price came from, 0: none
};
Outcome pick(const QSqlDatabase &db, int mode, qint64 goodsId, const QString &warehouse, const QString &rowGoods,
             const CallerInput &input);

// The cashier's pick (mode 3): the price by PriceCascade for the row's goods
// and class under the cashier screen's strategy and member card, as the scan
// charges it with its places (PriceCascade::Result::entryText), the record
// of the special it came from, the status text naming the rule. A goods
// marked not for sale is refused.
// The property of the cashier screen's price box in which the cashier's
// pick leaves the special-price record of its proposal (Outcome::special),
// beside the price text it writes there.
constexpr const char *ProposedRecordProperty = "proposedRecord";
Outcome cashierPick(const QSqlDatabase &db, qint64 goodsId, const QString &warehouse, const QString &rowGoods,
                    const QString &rowClass, const QString &strategy, const QString &card);

// Number texts of the price edits: the general decimal text (up to 15
// significant digits, no trailing zeros) and two decimals.
QString generalText(double value);
QString twoDecimals(double value);

} // namespace StorePicker
