#pragma once
#include <QSqlDatabase>
#include <QString>

#include <optional>

// What a special price's limit (限量) leaves to sell, and under which record
// a counter line's units count.
//
// A counter line carries the special-price record it was priced by
// (t_sale.cxid, kept on a held slip): a unit counts under that record while
// its line is charged the record's price (to the sixth place). A line whose
// price was changed from it (a price typed over it, a gift, a spend-threshold
// discount) counts under no special, and so does every line priced otherwise
// (retail, member, a discount, a price typed at the entry row).
//
// A limited record's limit is spent by what it has sold (xtotal) and, at this
// counter, by the units of the open slip under it; no quantity is priced at
// it beyond what that leaves, and the sale checks once more, in its own
// transaction, against what other counters have sold meanwhile.
namespace SpecialLimit {

// Whether two prices are the same at the six places a price is kept.
bool samePrice(double a, double b);

struct Record
{
    qint64 id = 0;
    double price = 0;
    // 0 is no limit; nullopt a limit that cannot be read (text, not finite,
    // negative, too large: PriceCascade::specialLimit), which leaves nothing.
    std::optional<double> limit;
    double sold = 0;  // xtotal, NULL as 0

    bool limited() const { return !limit || *limit != 0; }
    // What the limit leaves once `held` more units are taken off what it has
    // sold; never below 0. Meaningless without a limit.
    double left(double held = 0) const;
    // Whether a line at this price is charged the record's price.
    bool charges(double linePrice) const;
};

// The record by its key; nullopt when there is no such row.
std::optional<Record> read(const QSqlDatabase &db, qint64 id);

// A subquery on the record `x` (t_goods_cx_detail as x): the units of this
// workstation's open slip under it. Binds :workstation.
QString heldOnSlip();

// The units of this workstation's open slip under the record, leaving out
// the line `exceptLine` (0: none).
double heldOnSlip(const QSqlDatabase &db, const Record &record, qint64 exceptLine = 0);

// "限量特价仅剩N件", N as its shortest decimal text.
QString leftText(double left);

// Why a line of `quantity` cannot be priced at the record with `held` units
// already under it; empty when its limit leaves them (or it has none).
QString quantityRefusal(const Record &record, double held, double quantity);

// The line editor's check before it saves this workstation's slip line
// `lineId` at `quantity` × `price`: a line priced at a limited special that
// keeps its price may hold no more than the limit leaves beside the slip's
// other lines under it. Empty when it may be saved.
QString lineRefusal(const QSqlDatabase &db, qint64 lineId, double quantity, double price);

} // namespace SpecialLimit
