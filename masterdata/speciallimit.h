#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// What a special price's limit (限量) leaves to sell, and under which record
// a counter line's units count.
//
// A counter line carries the special-price record whose price it was given
// (t_sale.cxid, kept on a held slip): through the scan, the entry row, a
// recalled slip. All its units count under that record until the cashier
// replaces the price (a price or discount typed at the line editor that is
// not the record's own, a gift), which clears the record. A spend-threshold
// discount (满额) lowers the line's price and keeps the record.
//
// A limited record's limit is spent by what it has sold (xtotal) and, at this
// counter, by the units of the open slip under it; no quantity is given its
// price beyond what that leaves, and the sale checks once more, in its own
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
};

// The record by its key; nullopt when there is no such row.
std::optional<Record> read(const QSqlDatabase &db, qint64 id);

// A subquery on the record `x` (t_goods_cx_detail as x): the units of this
// workstation's open slip under it. Binds :workstation.
QString heldOnSlip();

// The units of this workstation's open slip under the record, leaving out
// the line `exceptLine` (0: none).
double heldOnSlip(const QSqlDatabase &db, qint64 record, qint64 exceptLine = 0);

// "限量特价仅剩N件", N as its shortest decimal text.
QString leftText(double left);

// Why a line of `quantity` cannot be given the record's price with `held`
// units already under it; empty when its limit leaves them (or it has none).
// With nothing left: "限量特价已售完" and what the cashier can do, `whatToDo`.
QString quantityRefusal(const Record &record, double held, double quantity, const QString &whatToDo = QString());

// What the line editor does to this workstation's slip line `lineId` saved
// at `quantity`, its price typed or not (`typedPrice`: a price or discount
// the cashier typed; none: the line keeps its own price).
struct LineCheck
{
    // The line stays under its record: it has one and keeps its price, or
    // the price typed is the record's own.
    bool keepsSpecial = false;
    // Why it cannot be saved so; empty when it can.
    QString refusal;
};
LineCheck checkLine(const QSqlDatabase &db, qint64 lineId, double quantity, std::optional<double> typedPrice);
inline QString lineRefusal(const QSqlDatabase &db, qint64 lineId, double quantity, std::optional<double> typedPrice)
{
    return checkLine(db, lineId, quantity, typedPrice).refusal;
}

// The remarks the counter gives a line priced at a special.
bool isSpecialRemark(const QString &remark);

// The record in force for goods `goodsid` at `now` whose price is `price`:
// of several, the one the counter charges first (PriceCascade::inForceRecord),
// used up or not. 0 when there is none.
qint64 recordAtPrice(const QSqlDatabase &db, int goodsid, double price,
                     const QDateTime &now = QDateTime::currentDateTime());

// A line an older version left without its record (on the open slip or a
// held one) whose remark is a special's and whose price is that of a record
// in force: the record (0: none).
qint64 olderLineRecord(const QSqlDatabase &db, int goodsid, double price, const QString &remark,
                       const QDateTime &now = QDateTime::currentDateTime());

// Gives this workstation's open-slip lines of an older version their record
// (olderLineRecord); returns how many.
int adoptOlderLines(const QSqlDatabase &db, const QDateTime &now = QDateTime::currentDateTime());

} // namespace SpecialLimit
