#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <optional>

#include "common/numbers.h"

// The open slip of the counter: its lines in t_sale, which survive a restart.
// Every statement on t_sale keeps to this workstation's lines
// (WorkstationLines::condition()).
//
// Lines are never merged: each addition appends a line.

struct SlipLine
{
    qint64 id = 0;  // the table's row key
    int goodsid = 0;
    QString goods, spec, unit, company, color, store;
    double price = 0;
    double total = 0;
    double amount = 0;
    double bqj = 0;
    int dpzk = 100;
    QString bz;
    // The special-price record whose price the line was given (t_sale.cxid),
    // 0 for none: its units count under it until the cashier replaces the
    // price (SpecialLimit).
    qint64 special = 0;
};

// The two figures the cashier screen shows: 共计 (amount) and 品规 (the
// quantity sum, not a count of lines), each with two decimals, "0" on an
// empty slip.
struct SlipTotals
{
    int lines = 0;
    double amount = 0;
    double quantity = 0;
    // The lines' amounts in whole cents (Slip::lineCents); unset when one of
    // them cannot be counted (the posting then names it).
    std::optional<qint64> cents;
    QString amountText() const;
    QString quantityText() const;
};

// One held slip in the recall list.
struct HeldSlip
{
    QString fssj;   // its fsrq, the moment of holding
    QString cxyname, jgcl, card;
    qint64 gdid = 0;  // its number: two holds in one second are two slips
};

// The member of a card, as the screen's boxes show it; all empty and "0"
// when no member has the card.
struct MemberBoxes
{
    bool found = false;
    QString member, hydj, card;
    QString jf = QStringLiteral("0");
    QString djzk = QStringLiteral("0");
};

// What the stock picker proposed into the entry row's 单价: the text it
// showed and the special-price record the price came from (0: none).
struct EntryProposal
{
    QString shown;
    qint64 record = 0;
};

// The entry row's "加入零售单" as the slip takes it: the goods and warehouse
// the stock picker chose, the row's quantity and price texts, the strategy
// and card the goods is priced under now (for a refusal that proposes the
// price again), and the picker's proposal when it made one.
struct EntryRequest
{
    int goodsid = 0;
    QString store;
    QString quantityText, priceText;
    QString strategy, card;
    std::optional<EntryProposal> proposal;
};

// Why an entry was refused, beside the message: the box to mend
// (objectName, "cxclcdt1" 数量, "cxclcdt2" 单价; empty: none) and, where
// the price the row showed no longer holds, the price proposed instead for
// the row to show.
struct EntryRefusal
{
    QString box;
    std::optional<EntryProposal> next;
};

// The entry row's goods and texts as a new line (of the slip or the return
// slip) takes them: without a goods chosen, false with "请重新选择商品信息！"
// in *message; an empty price is "0", an empty or "0" quantity "1" (texts
// trimmed).
bool readEntryRow(int goodsid, const QString &quantityText, const QString &priceText, QString *quantity,
                  QString *price, QString *message);

class Slip
{
public:
    explicit Slip(const QSqlDatabase &db);

    // Two counters may share one database: every line of t_sale carries the
    // workstation that entered it (Workstation::id(), the id the document
    // forms' scratch lines carry too), and each counter sees, settles, holds
    // and clears only its own, through WorkstationLines.
    // Lines from before workstations were told apart (no workstation) become
    // this one's, so a slip left by an older version stays in sight; and
    // each line's record is settled (SpecialLimit::settleOpenSlip): an older
    // version's line at a special gets the record in force at its price, a
    // line it made a gift of or priced otherwise loses the one it carries.
    // Returns the lines claimed.
    int claimOrphanLines();

    QVector<SlipLine> lines() const;
    // The screen's 共计 and the settlement's 合计 add the lines up as the
    // sale books them: each line's amount in whole cents (lineCents).
    SlipTotals totals() const;
    // A line's amount in whole cents, half up: what the slip shows, the
    // settlement charges and the sale books for it. A line an older version
    // left at six places (0.945, two scans of 1.05 at 90 %) is the cents of
    // its quantity × price (0.95). Throws std::range_error for an amount that
    // cannot be counted.
    static qint64 lineCents(double amount);
    // How a line's amount came about: a spend-threshold line (its remark
    // begins "惠:满") keeps the amount the discount left and has its price
    // spread from it; every other line is quantity × price.
    static Figures::LineAmount amountMade(const SlipLine &line);
    bool isEmpty() const { return totals().lines == 0; }

    // The scanner path: the stock row of the barcode with at least 1 on hand
    // (the first when several warehouses stock it), priced by PriceCascade,
    // quantity 1; a line priced at a special carries its record, and a
    // limited special whose limit the slip's own lines have used up leaves
    // the unit to the price the cascade gives without it. On success *displayPrice is the price for the customer
    // display; on a refusal *message says why (empty: nothing added, nothing
    // to say).
    bool scan(const QString &barcode, const QString &strategy, const QString &card, QString *message,
              QString *displayPrice = nullptr);
    // The entry row's "加入零售单". A quantity is a plain decimal above 0
    // and below a million, a price one from 0 to below 100 million (full-width
    // digits read as digits): anything else is refused with a message naming
    // the box. *message on a refusal, and *refusal says more when given.
    // A row that still shows the picker's proposal (readsAsShown) is added
    // at the proposed figure; the line's record is the one the special-price
    // rule gives it (SpecialLimit::entryRecord), with the special's remark: a
    // quantity beyond what a limited one leaves is refused, "限量特价仅剩N件"
    // on 数量; with nothing left, or a proposed special cancelled or ended
    // since, the refusal proposes the price the goods sells at now under the
    // request's strategy and card, for the row to show and the next 加入 to
    // add ("限量特价已售完…" / "特价已取消或已结束…").
    bool addEntry(const EntryRequest &entry, QString *message, EntryRefusal *refusal = nullptr);
    // Refusal of a goods marked not for sale, "商品:" + goods + "已禁销";
    // empty when it may be sold (or does not exist).
    QString saleBlocked(int goodsid) const;

    void deleteLine(qint64 id);
    void clear();

    // 设为赠品: line `id` (of this workstation) gets price, amount and
    // discount 0, the remark "赠品" and the record SpecialLimit::settledLine
    // leaves it (none: a gift gives its units back to the limit) when its
    // goods is marked giftable
    // (t_goods_info.zp); otherwise false with the line's goods name +
    // "不能设置为赠品" in *message and the line as it was. A line that is gone
    // gives false and no message.
    bool makeGift(qint64 id, QString *message);

    // Whether a slip of `amount` (its 金额 sum as the screen shows it) may
    // trade up: some goods in stock is marked for trade-up (hg) with a
    // threshold (hgamount) below the amount.
    bool reachesTradeUp(double amount) const;

    // Held slips. hold() moves every line into t_sale_gdqd under one moment
    // (whole seconds) and a number of its own (gdid, the highest held + 1,
    // taken inside the transaction), with the card, strategy and salesman,
    // in one transaction; false when the slip is empty. Throws SqlError
    // (nothing changed). Lines held before slips were numbered have no
    // number and are one slip per moment, as they were.
    bool hold(const QString &card, const QString &strategy, const QString &salesman,
              const QDateTime &moment = QDateTime::currentDateTime());
    // A held slip belongs to the workstation that held it, as the open slip
    // does: another counter on the same database neither lists nor recalls it.
    QVector<HeldSlip> heldSlips() const;
    // Lines of a held slip, by its moment and number.
    QVector<SlipLine> heldLines(const HeldSlip &slip) const;
    // The statements behind heldSlips() and heldLines() (":a" the slip's
    // fssj, ":g" its gdid); each binds WorkstationLines::params().
    static QString heldSlipsStatement();
    static QString heldLinesStatement();
    // The held lines (not slips) of this workstation.
    int heldLineCount() const;
    // Appends the held lines after the current ones (each line's record
    // settled as claimOrphanLines settles it), deletes them from
    // t_sale_gdqd and gives the member of the held card; one transaction.
    // Throws SqlError (nothing changed).
    MemberBoxes recall(const HeldSlip &slip);

    // The member of a card (exact card, trimmed).
    MemberBoxes memberByCard(const QString &card) const;

    // Spend X take off Y on every line whose amount reaches X: Y for each
    // whole X of the line's amount. Refuses X not above 0 or not below 100
    // million, Y < 0 and Y >= X before touching a line (message in
    // *message); lines of a quantity not above 0 are left alone. No line's
    // amount or price goes below 0: such a result refuses the whole discount.
    // A line keeps the special's record it carries: its units still count
    // under the limit. All lines change in one transaction.
    bool applyThreshold(double threshold, double reduction, const QString &thresholdText,
                        const QString &reductionText, const QString &strategy, QString *message);

private:
    void append(const SlipLine &line);

    QSqlDatabase m_db;
};
