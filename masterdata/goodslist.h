#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

#include "app/categorytree.h"
#include "app/reportsearch.h"

// The rules behind the goods list and picker: which goods a caller mode
// lists, the list's own search, the class filter, what a pick writes into the
// caller, and when a goods may be deleted. No widget is touched here; the
// form reads its caller's controls and hands their values in.

// One listing of t_goods_info: the statement and its bound values.
struct GoodsQuery
{
    bool runs = true;        // false: nothing runs (no search field chosen, or a bad key)
    QString error;           // shown to the operator when set
    QString sql;
    QVariantMap params;
    bool boxChanged = false; // the caller's (or the form's) search box must show boxText
    QString boxText;
};

// What a goods picker mode reads from its opener and writes back on a pick.
struct GoodsPickerMode
{
    enum class Price {
        None,
        StrategyOfCombo,  // the opener's cbb2 names the price strategy (sales return)
        StrategyOfText,   // the opener's cxtxtdt3 names it (retail return)
        Retail,           // the strategy "零售价" (special-price page)
        UnitCost,         // by the opener's cost combo cbb2 and warehouse cbb1 (other stock-in)
    };
    enum class Listing {
        ByKind,      // the opener's search kind (0 barcode .. 4 goods key) and text
        Barcode,     // the label form: barcode contains the text
        Combined,    // the bundle page: name, pinyin code, barcode, own code or key
    };

    int mode = 0;
    QString form;            // the opener's class name
    Listing listing = Listing::ByKind;
    QString kindCombo;       // the opener's search-kind combo
    QString textBox;         // the opener's search text
    QString warehouseBox;    // only goods kept in this warehouse (stock overflow)
    bool noBundles = false;  // bundle goods (kb) left out
    bool allWhenKeyEmpty = false;        // kind 4 with an empty text lists every goods
    bool refusePurchaseForbidden = false;
    bool labelQueue = false; // the pick adds a label row and the picker stays open
    bool bundleName = false; // the pick writes the name of the new bundle goods
    QString statusLabel;     // shown with statusPrefix + "[" + key + "]" + name + "..."
    QString statusPrefix;
    QString keyLabel;        // receives the goods key
    Price price = Price::None;
    QString priceBox;        // receives the price
    QString nameBox;         // receives the bundle goods' name (bundle page)
    QString focus;           // gets the focus after the pick
    bool pickOnDoubleClick = true;
};

namespace GoodsList {

// The goods-list mode of the main menu: no caller, no pick.
constexpr int MainMenuMode = 2;

// Picker modes 1, 3, 5, 7, 8, 11 to 14 and 16; false for any other mode.
bool pickerMode(int mode, GoodsPickerMode *info);

// Every goods: every column but the photo (jpg), which the list never shows
// and the editor reads for its one goods.
QString allGoods();

// The listing of a caller's search: kind 0 barcode (exact), 1 pinyin code,
// 2 name (both "contains"), 3 own code (exact), 4 goods key (whole number).
// An empty key is searched as 0 and "0" goes back into the caller's box,
// unless allWhenKeyEmpty. Any other kind runs nothing.
GoodsQuery callerQuery(const GoodsPickerMode &mode, int kind, const QString &text, const QString &warehouse);

// The list's own search box (it ignores the caller's restrictions): the
// five fields of searchFields(), fuzzy or exact; an empty goods key lists
// every goods.
QList<SearchField> searchFields();
GoodsQuery ownSearch(int field, bool exact, const QString &text);

// The goods of a class and everything below it (the clicked tree node).
GoodsQuery classQuery(const SubtreeCondition &condition);

// The shortcut listings of the list's buttons.
QString goodsInStock();    // 库存商品
QString bundleGoods();     // 捆绑商品
QString tradeUpGoods();    // 换购商品

// The stock line under the grid for one goods.
QString stockLine(const QSqlDatabase &db, int goodsid, const QString &goodsName);

// A goods' price under a strategy as the pickers write it: the shortest
// decimal text, "0" when the goods has no price under that strategy.
QString strategyPriceText(const QSqlDatabase &db, int goodsid, const QString &strategy);
// What a customer is charged under the strategy (the return slip's price),
// as the counter's entry row shows it: with its places, up to six and at
// least two (0.335 "0.335", 5 "5.00"), "0" for a missing price row; a
// "会员价" missing or 0 gives the retail price.
QString chargedPriceText(const QSqlDatabase &db, int goodsid, const QString &strategy);
// The unit cost the other stock-in form takes: costKind 0 the warehouse's
// average cost with its places (up to six, as the stock keeps it), 1 the
// latest purchase price, any other "0".
QString unitCostText(const QSqlDatabase &db, int goodsid, int costKind, const QString &warehouse);
// The name of the bundle goods made from a goods: the name itself for a
// bundle goods, else the name followed by "(促)".
QString bundleGoodsName(const QString &name, bool isBundle);

// Why a goods cannot be deleted: stock or warehouse stock not at zero, or
// lines of documents being entered, held slips and lists waiting for
// approval. Empty when it can; its posted history does not keep it.
QString deletionRefusal(const QSqlDatabase &db, int goodsid);
// Deletes the goods record after the same checks, in one transaction; its
// posted document lines keep its texts (name, specification, unit, maker,
// colour, class, pinyin code, barcode, own code), which the line views show
// once the record is gone. False with the reason in refusal when it is kept;
// throws SqlError on failure.
bool deleteGoods(const QSqlDatabase &db, int goodsid, QString *refusal);

} // namespace GoodsList

// The barcode-label queue's append of goods, one label each, in the order
// given (a whole list in one go). The label form provides it and registers it
// here; until then the list's label actions are not offered.
namespace GoodsLabelQueue {
using Adder = std::function<void(const QSqlDatabase &db, const QVector<int> &goodsids)>;
void setAdder(Adder adder);
bool available();
// Throws SqlError when the append fails; false when no adder is registered.
bool add(const QSqlDatabase &db, int goodsid);
bool add(const QSqlDatabase &db, const QVector<int> &goodsids);
} // namespace GoodsLabelQueue
