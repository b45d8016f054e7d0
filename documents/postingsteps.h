#pragma once
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/sqlexec.h"

// The single writes of a posting, each callable on its own: the document
// postings (documents/posting.h), the opening stock of the goods editor, the
// point of sale and the bundles build their own order of steps from these.
// Every statement runs through the kept statements of platform/sqlexec with
// its values by position, and throws SqlError; none of them
// begins or ends a transaction, the caller holds one.
//
// What they write is checked as what a posting reads is (Figures in
// common/numbers.h): a running stock quantity or value and every t_jxc
// quantity or amount below Cents::largestAmount, else std::range_error
// "商品【goods】的数量、单价或金额超出范围"; a partner's balance and an
// account's figures are added in whole cents and held below the same bound,
// else "金额超出范围". The posting rolls back and says why.

// The figures of one t_stock or t_store row; exists is false for a row that a
// posting is about to create. Saving a row stores its figures rounded to six
// decimals and leaves them so in the struct.
struct StockFigures
{
    bool exists = false;
    double total = 0;
    double amount = 0;
    double price = 0;
};

// One change of a t_jxc column: the new value is old + delta (an empty column
// counting as 0), rounded to six decimals. A row that the change creates
// starts every column it names from 0.
struct JxcChange
{
    const char *column;
    double delta;
};

// The one valuation step. Every posting that moves stock (the documents, the
// counter, bundles and splits, the opening stock) moves it through one call
// of PostingSteps (moveStock, transferStock, adjustStock): it reads the
// warehouse row and its carrying cost, values the movement by the rule
// below, writes the row, moves the goods' row (t_stock) and the statistics'
// stock (t_jxc.total, t_jxc.amount) by the same quantity and value, and gives
// the caller that value for the line's cost. So the warehouse rows keep
// adding up to t_stock, and no caller values a movement on its own.
//
// The rule, for a row at, below and past 0 units, the row's figures taken
// as they stand:
// - an outflow (a sale, a delivery, a purchase return, 其它出库, a transfer
//   out, a component, a count loss) leaves at the row's carrying cost, and
//   takes all the row holds when it empties it; units sold past 0 are
//   carried at the row's last price;
// - a row below 0 is carried at its price: units × price;
// - an inflow fills a shortfall at that carrying price; only the units
//   above 0 take the inflow's own cost. A row brought to exactly 0 holds
//   nothing. What the filled units cost beyond what they were carried at
//   leaves the stock's value: the line's document keeps its own amount, and
//   the line's cost (t_bill_detail.cb) holds what it moved on the stock. A
//   fill that leaves the row below 0 sets no price;
// - a row's price is the moving average of what it holds; at or below 0 it
//   is the carrying price, kept as the cost of what comes back. A row at or
//   below 0 whose price is not above 0 was never priced: it costs at the
//   goods' cost (database/goodscost.h), as a missing row does;
// - a price adjustment moves the value of the adjusted units the shop still
//   holds (min(adjusted, the goods' units), never below 0): the receipt's
//   warehouse first, as far as it holds units, the rest over the other rows
//   holding units in proportion to them; no row's value goes below 0.
struct StockMovement
{
    double quantity = 0;  // what the row gains, negative out of it
    double value = 0;     // what the row's value moves by; every stock table moves by it
    double own = 0;       // the movement's own value: an inflow's cost as its document has it, an outflow's value
    double unitCost = 0;  // the price it moves at: the carrying cost out, the own unit cost in
    StockFigures after;   // the warehouse row after the movement
};

namespace StockValuation {
// `units` (above 0) leaving the row at its carrying cost.
StockMovement outflow(const StockFigures &row, double units, double carrying);
// `units` (0 or above) coming into the row at `ownValue` for all of them.
StockMovement inflow(const StockFigures &row, double units, double ownValue, double carrying);
// A signed quantity: out at the carrying cost, or in at `unitCost` each.
StockMovement move(const StockFigures &row, double quantity, double unitCost, double carrying);
// A row's share of a price adjustment: its value moves by `share`, never
// from 0 or above to below 0.
StockMovement adjustment(const StockFigures &row, double share);
// The shares of a price adjustment of `adjustedUnits` (either sign) by
// `amount`, over the goods' warehouse rows: the units still held are
// min(|adjustedUnits|, the rows' net units), and their share of the amount
// goes first to the receipt's own row (`first`, -1 for none) as far as it
// holds units, the rest to the other rows above 0 in proportion to their
// units. One share per row, 0 for a row at or below 0.
QVector<double> adjustmentShares(const QVector<StockFigures> &rows, int first, double adjustedUnits, double amount);
}

// The margin rate a statistics change keeps: rate becomes MarginRate of
// the row's new profit over its new sales (retail: lsml, amountls, lsmll).
struct StatisticsMargin
{
    const char *profit = nullptr;
    const char *sales = nullptr;
    const char *rate = nullptr;
};

// What a movement of one warehouse row asks, decided from the row as it
// stands and its carrying cost.
struct StockRequest
{
    double quantity = 0;  // what the row gains, negative out of it (out at the carrying cost)
    double unitCost = 0;  // in: each unit's own cost
    // in: the inflow's own value for all its units, where it is not
    // quantity × unitCost (a bundle made, a split's components)
    std::optional<double> ownValue;
};

// What one call of the valuation step did.
struct StockPosted
{
    StockFigures before;     // the warehouse row before
    double carrying = 0;     // its carrying cost before
    StockMovement movement;  // the warehouse row's movement; movement.after is the row written
    StockFigures stock;      // the goods' row after
    bool bothSigns = false;  // the goods' warehouse rows hold units of both signs after it
};

// Margin rate in per cent of a profit over a sales amount, decided by exact
// tests: profit / sales × 100 (RoundTo6) when both are not 0; 0 when the profit
// is 0; 100 when the sales amount is 0 and the profit is not.
double MarginRate(double profit, double sales);

class PostingSteps
{
public:
    explicit PostingSteps(const QSqlDatabase &db);
    using JxcMargin = StatisticsMargin;
    QSqlDatabase db() const { return m_db; }

    // Look-ups of the checks and the line loop.
    bool warehouseExists(const QString &store) const;
    // companyid of the first partner of that name; 0 when there is none.
    int partnerId(const QString &name) const;
    // userid of the first employee of that name in t_user_info_detail; -1 when none.
    int employeeId(const QString &name) const;
    bool accountExists(const QString &name) const;
    // zjjj of the goods' cost record; 0 without a row or with an empty zjjj.
    double latestPurchasePrice(int goodsid) const;
    // The carrying cost of a warehouse row: the price outflows leave at and
    // a shortfall is filled at (StockValuation). A row holding units costs
    // at its own average; a row at or below 0 at its price when that is
    // above 0; a row never priced, and a missing row, at the goods' cost
    // (GoodsCost, database/goodscost.h).
    double carryingCost(const StockFigures &row, int goodsid) const;
    // The one valuation step (StockValuation): values what `ask` gives for
    // the warehouse row as it stands, writes the row, moves the goods' row
    // and t_jxc's total and amount by the movement, with the kind's own
    // statistics columns (`statistics`, from what was moved) in the same
    // change. The goods' row keeps the moving average of its value, but
    // where the warehouses hold units of both signs its price is the goods'
    // cost; at 0 units it keeps its last price (a new row takes the
    // movement's unit cost).
    using StockAsk = std::function<StockRequest(const StockFigures &row, double carrying)>;
    using StockStatistics = std::function<QVector<JxcChange>(const StockPosted &posted)>;
    StockPosted moveStock(const QString &store, int goodsid, const StockAsk &ask,
                          const StockStatistics &statistics = {}, const JxcMargin &margin = {});
    StockPosted moveStock(const QString &store, int goodsid, const StockRequest &request,
                          const StockStatistics &statistics = {}, const JxcMargin &margin = {});
    // A transfer of `units` from one warehouse to another: out of `from` at
    // its carrying cost, into `to` at exactly what left (a row of `to` short
    // of the goods filled at its carrying price; the difference leaves the
    // goods' value). A negative quantity moves the units the other way by
    // the same rule. Gives the value that left `from` (negative when the
    // units came back into it) and the value `to` took.
    struct Transferred
    {
        double outValue = 0;   // the value that moved from `from` to `to` (negative when it came back)
        double fromValue = 0;  // what the row of `from` moved on the stock's value
        double toValue = 0;    // what the row of `to` moved on the stock's value
        double unitCost = 0;   // the carrying cost the units left at
        StockFigures stock;    // the goods' row after
    };
    Transferred transferStock(const QString &from, const QString &to, int goodsid, double units);
    // A price adjustment of `adjustedUnits` by `amount` of goods received
    // into `store`, over the goods' warehouse rows (StockValuation::
    // adjustmentShares); `store` keeps a row of the goods. Gives the value
    // the stock moved by; t_jxc's amount moves by it, with the kind's columns.
    StockPosted adjustStock(const QString &store, int goodsid, double adjustedUnits, double amount,
                            const StockStatistics &statistics = {});

    // The goods' next receipt and return numbers, as NextPackNo and
    // NextPackReturnNo (database/keyalloc.h) give them: the counter of
    // t_packno / t_packthno plus one, 1 without a row; read through a
    // statement prepared once for all lines.
    int nextPackNo(int goodsid) const;
    int nextPackReturnNo(int goodsid) const;

    // Stock rows, found by key: t_stock by goods, t_store by warehouse and
    // goods. A figure an older file left empty or as text is never taken as
    // 0. The overall row's quantity or value that is no number (or beyond the
    // books' bound) is rebuilt from the goods' warehouse rows, as they stood
    // before this posting changed any of them; a warehouse row's quantity or
    // value that is none throws std::range_error naming the goods, the
    // warehouse and the figure ("商品【可乐】在仓库【一号仓】的库存数量为空").
    // A unit cost that is none is the row's value over its quantity.
    StockFigures stockRow(int goodsid) const;
    StockFigures storeRow(const QString &store, int goodsid) const;
    // Writes the row: inserted when figures.exists is false, else updated.
    // Afterwards the row exists. Before the first warehouse row of a goods
    // changes, an overall row that needs rebuilding is rebuilt and written.
    void saveStock(int goodsid, StockFigures &figures);
    // stockRow of the goods whose warehouse row saveStore wrote last, with
    // nothing written since: the overall row its check read before that
    // write (a warehouse row's write leaves the overall row as it was), or
    // else read now.
    StockFigures stockRowAfterSaveStore(int goodsid);
    void saveStore(const QString &store, int goodsid, StockFigures &figures);

    // Applies the changes to the goods' t_jxc row (created when missing). With
    // margin set, mll becomes MarginRate of the row's new ml over its new amountxs.
    // A column no posting has written yet is empty and counts as 0; one that
    // is text or beyond the books' bound throws (requireJxcFigure).
    void addToJxc(int goodsid, const QVector<JxcChange> &changes, bool margin = false);
    // The same with the margin rate of other columns: rate becomes MarginRate
    // of the row's new profit over its new sales (retail: lsml, amountls, lsmll).
    void addToJxc(int goodsid, const QVector<JxcChange> &changes, const JxcMargin &margin);
    // A t_jxc figure as stored: empty is 0; text or a figure beyond the
    // books' bound throws std::range_error naming the goods and the column as
    // the 进销存 listing calls it ("商品【可乐】进销存汇总的当前库存不是数字").
    double requireJxcFigure(const QVariant &stored, int goodsid, const char *column) const;

    // The goods' purchase cost record t_packno. Purchases (full): packno :=
    // number, zjjj := price, zdjj lowered and zgjj raised to the price (an
    // empty one counts as unset and takes the price), pjcb := cost. Otherwise
    // only pjcb := cost; a row created then gets packno := newRowNumber.
    void postPackNoPurchase(int goodsid, int number, double price, double cost);
    void postPackNoCost(int goodsid, int newRowNumber, double cost);
    // The goods' return counter t_packthno: packthno := number, and pjcb :=
    // cost when withCost is set.
    void postPackThNo(int goodsid, int number, bool withCost, double cost);

    // Appends one row; the column names come from the program, the values are bound.
    void insertRow(const QString &table, const QVariantMap &columns);
    // The same for a row written many times: the insert of these columns,
    // built once by the caller, and the row's values in the columns' order,
    // stored as insertRow stores them.
    static QString insertStatement(const QString &table, const QStringList &columns);
    void insertValues(const QString &statement, QVector<QVariant> values);

    // Adds to a partner's running balance: total, settled plus discount, and
    // the rest, on the payable (amountyf, yfyjs, yfwjs) or receivable
    // (amountys, ysyjs, yswjs) columns, in whole cents. Empty columns count
    // as 0; a missing partner changes nothing.
    void addToPartnerBalance(int companyid, bool receivable, double total, double settled, double unsettled);

    // Moves a money account: column (zc, sr or qcje) += columnDelta and the
    // balance amount += amountDelta, in whole cents. The account "现金" is created when missing
    // (unless createCash is false); another missing account changes nothing.
    // Returns false when nothing changed. Money movements go through
    // MoneyBooking (documents/moneybooking.h).
    bool moveAccount(const QString &account, const QString &column, double columnDelta, double amountDelta,
                     bool createCash = true);

    // A fixed partner ("散客", "临时往来单位", "期初新增", "账户往来") by name,
    // created with its class node (and the root "全部" of t_kh_class) when
    // missing. Returns its companyid.
    int ensurePartner(const QString &name, const QString &partnerClass, const QString &remark);

private:
    // Whether the select with one value finds a row.
    bool anyRow(const QString &statement, const QVariant &value) const;
    // The goods' row moved by what its warehouse rows moved, written.
    StockFigures moveGoodsRow(int goodsid, double quantity, double value, double unitCost, bool *bothSigns = nullptr);
    // t_jxc's amount (and total, where units move) by the movement, with the kind's columns.
    void moveStatistics(int goodsid, const StockPosted &posted, const StockStatistics &statistics, const JxcMargin &margin,
                        bool unitsMove);
    // The goods' name (its key when gone).
    QString goodsName(int goodsid) const;
    // The refusal of a goods' figures, naming the goods (its key when gone).
    QString goodsRefusal(int goodsid) const;
    // A warehouse row's quantity or value as stored, else the refusal naming it.
    double warehouseFigure(const QVariant &stored, int goodsid, const QString &store, const char *figure) const;
    // The overall row as the goods' warehouse rows add up.
    StockFigures stockFromWarehouses(int goodsid) const;
    // Writes the rebuilt overall row when its figures are none; once per goods.
    void rebuildStockBeforeItsWarehouses(int goodsid);
    // Each running figure of the goods in range, else range_error(goodsRefusal).
    void requireRunning(int goodsid, std::initializer_list<double> figures) const;

    QSqlDatabase m_db;
    QSet<int> m_stockReadable;  // goods whose overall row was found readable or rebuilt
    // The overall row the last saveStore's check found readable, until the
    // next save or stockRowAfterSaveStore.
    struct SeenStock
    {
        int goodsid;
        StockFigures figures;
    };
    std::optional<SeenStock> m_stockSeen;
    // addToJxc's statements for the columns it last named (names from the program).
    struct JxcStatements
    {
        QVarLengthArray<QByteArray, 12> columns;  // in select order, the margin rate last
        QVarLengthArray<bool, 12> written;
        QString select;
        QString update;
    } m_jxc;
};
