#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// Price strategies (t_price_cl: jgclid, jgcl, bz) and the prices of goods
// under them (t_goods_price: goodsid, jgclid, jgcl, price, bz, one row per
// goods and strategy). Everyone else looks a price up by goods key and
// strategy name, so a price row carries the strategy's name as well as its
// key, and the names stay unique.
//
// Refusals come back as a PriceResult with the operator's message; database
// errors throw SqlError. Methods marked "one transaction" open their own
// (BEGIN IMMEDIATE) and leave nothing written when they throw; the others
// run inside the caller's transaction when there is one.
//
// New strategy keys come from NextPriceClassId, which reads through the data
// module: the connection given is the data module's one in the program.

struct PriceStrategy
{
    int id = 0;
    QString name;
    QString note;
};

struct PriceResult
{
    bool written = false;  // the database changed
    QString message;       // shown to the operator when not empty
    bool focusName = false;  // the refusal concerns the name box
    int id = 0;            // add: the new strategy's key
};

class PriceStrategies
{
public:
    explicit PriceStrategies(const QSqlDatabase &db);

    // The strategies the program itself looks up by name.
    static QString retail();   // "零售价"
    static QString member();   // "会员价"
    static QString tradeUp();  // "换购价"
    // "零售价" and "会员价" cannot be deleted.
    static bool isBaseStrategy(const QString &name);
    // Those two and "换购价" cannot be renamed.
    static bool isFixedName(const QString &name);

    // --- reading ---------------------------------------------------------------
    QVector<PriceStrategy> all() const;             // in stored order
    std::optional<PriceStrategy> byId(int id) const;
    int idOf(const QString &name) const;            // 0 when there is no such strategy
    bool exists(const QString &name) const;         // a row of that name, whatever its key
    // The price of a goods under a strategy (by name); none without a row.
    std::optional<double> priceOf(int goodsid, const QString &strategy) const;
    // The same with 0 for a missing row, as the counter and documents read it.
    double priceOr0(int goodsid, const QString &strategy) const;

    // --- strategies ------------------------------------------------------------
    // The key of the strategy, adding it (no note) when it is missing.
    int ensure(const QString &name);
    // "零售价" and "会员价" are there afterwards.
    void ensureBaseStrategies();
    // A new strategy (name and note trimmed). Refusals: "请输入价格策略名称",
    // the name in double quotes + "已经存在,请重新输入".
    PriceResult add(const QString &name, const QString &note);
    // Gives strategy id the name and note the operator changed from `shown`
    // (the strategy as the editor showed it) and carries a new name into
    // every price row of that key; one transaction. What was not changed is
    // not written, so another workstation's change to it stays; nothing
    // changed: nothing written. Refusals (on the whole of name and note): an
    // empty name, a strategy that is gone, renaming "零售价", "会员价" or
    // "换购价" (their note may change), a name another strategy has.
    PriceResult rename(int id, const PriceStrategy &shown, const QString &newName, const QString &note);
    // Why a strategy may not be deleted; empty when it may.
    static QString removeRefusal(const QString &name);
    // Deletes the strategy and every price under it (by key or by name);
    // one transaction. Refuses the base strategies.
    PriceResult remove(int id);

    // --- goods prices ----------------------------------------------------------
    // A new price (RoundTo6) of a goods under a strategy named by its name
    // (which decides the key); one transaction. A goods that has a price
    // under that strategy already gets "价格策略重复！" and no new row, else
    // "新增成功". With "换购价" the goods' trade-up price hgprice takes the
    // price in both cases. A strategy that does not exist is refused.
    PriceResult addGoodsPrice(int goodsid, const QString &strategy, double price, const QString &note);
    // Changes the price row priceRowId (t_goods_price.ID): the price
    // (RoundTo6) and the note the operator changed, none for a box left as
    // shown, so that what the goods editor or another workstation wrote
    // meanwhile stays; "修改成功". With "换购价" the goods' hgprice follows a
    // new price. Neither given: nothing written, no message. One
    // transaction; a row that is gone throws.
    PriceResult changeGoodsPrice(qint64 priceRowId, std::optional<double> price, const std::optional<QString> &note);
    // Deletes one price row; a row that is gone throws.
    void deleteGoodsPrice(qint64 priceRowId);
    // The goods editor's write: the goods' price under the strategy becomes
    // RoundTo6(price), updating its row or appending one (with the strategy's
    // key when the strategy exists). No transaction of its own.
    void setGoodsPrice(int goodsid, const QString &strategy, double price);
    // The goods' "会员价" as an editor or import gives it: 0 is no member
    // price, so the row is removed (the counter then charges the strategy or
    // retail price) instead of a price of 0.00 being stored.
    void setMemberPrice(int goodsid, double price);

private:
    void updateTradeUpPrice(int goodsid, const QString &strategy, double price);

    QSqlDatabase m_db;
};
