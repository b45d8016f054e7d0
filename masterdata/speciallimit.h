#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// What a special price's limit (限量) leaves to sell, and under which record
// a counter line's units count: the one home of the decision, asked by
// every path that gives a line its price, changes it or brings it back (the
// scan through the price cascade, the entry row, the line editor, a gift,
// 满额, a recalled slip, the screen opening, the sale).
//
// A counter line carries the special-price record whose price it was given
// (t_sale.cxid, kept on a held slip), with the special's remark. All its
// units count under that record until the cashier replaces the price (a
// price or discount typed at the line editor that is not the record's own,
// a gift), which clears the record. A spend-threshold discount (满额)
// lowers the line's price and keeps the record.
//
// A record prices a unit only while it is in force (active, started, not
// ended: a cancelled or ended special gives no more units), with a count
// (xtotal) that can be read, and within its limit: what it has sold and, at
// this counter, the units of the open slip under it. The sale checks once
// more, in its own transaction, against what other counters have sold
// meanwhile and whether the record is still in force; a line whose record
// no longer holds is refused there, whenever its units were added.
namespace SpecialLimit {

// Whether two prices are the same at the six places a price is kept.
bool samePrice(double a, double b);

struct Record
{
    qint64 id = 0;
    QString goods;  // the goods' name, for the messages
    double price = 0;
    // 0 is no limit; nullopt a limit that cannot be read (text, not finite,
    // negative, too large: PriceCascade::specialLimit), which leaves nothing.
    std::optional<double> limit;
    double sold = 0;  // xtotal, NULL as 0
    // Why the count (xtotal) cannot be read, naming the record (text, not
    // finite, negative, too large); empty when it can.
    QString countRefusal;
    // Active, started and not yet ended when it was read.
    bool inForce = false;

    bool limited() const { return !limit || *limit != 0; }
    // What the limit leaves once `held` more units are taken off what it has
    // sold; never below 0. Meaningless without a limit.
    double left(double held = 0) const;
    // The remark of a line given its price: "限量特价" or "不限量特价".
    QString remark() const;
};

// The record by its key, in force or not at `now`; nullopt when there is no
// such row.
std::optional<Record> read(const QSqlDatabase &db, qint64 id, const QDateTime &now = QDateTime::currentDateTime());

// Whether a count (xtotal) as stored can be read: NULL (none sold), or a
// number from 0 to below the quantity bound; and the same as a condition on
// t_goods_cx_detail as x.
bool countReadable(const QVariant &stored);
QString readableCount();

// Whether a record may give its price to `quantity` more units beside the
// `held` already under it; each path words the answer for its operator.
struct Verdict
{
    enum Kind {
        Gives,
        Gone,             // no such record
        CountUnreadable,  // countRefusal says which
        Lapsed,           // cancelled or ended
        LimitLeaves,      // the limit leaves `left`, fewer than asked
        SoldOut,          // the limit leaves nothing
    };
    Kind kind = Gives;
    double left = 0;
    QString countRefusal;
    bool gives() const { return kind == Gives; }
};
Verdict mayPrice(const std::optional<Record> &record, double held, double quantity);

// A subquery on the record `x` (t_goods_cx_detail as x): the units of this
// workstation's open slip under it. Binds :workstation.
QString heldOnSlip();

// The units of this workstation's open slip under the record, leaving out
// the line `exceptLine` (0: none).
double heldOnSlip(const QSqlDatabase &db, qint64 record, qint64 exceptLine = 0);

// "限量特价仅剩N件", N as its shortest decimal text.
QString leftText(double left);

// The remarks the counter gives a line priced at a special.
bool isSpecialRemark(const QString &remark);
// The remark a spend-threshold discount gives its lines begins "惠:满".
QString thresholdRemark();
bool isThresholdRemark(const QString &remark);

// Whether a line priced `price` still carries record `r`: its price is the
// record's own, or a spend-threshold discount spread it (`spread`).
bool keeps(const Record &r, double price, bool spread);

// A slip line as the record decision sees it.
struct LineFacts
{
    int goodsid = 0;
    double price = 0;
    QString remark;
    qint64 record = 0;  // the record it carries, 0: none
};

// The record a line counts under as it stands, and its remark: the record
// it carries while it keeps it (keeps; a record that is gone stays, for the
// sale to name); none for a line whose price is no longer the record's (a
// gift, a price typed over it), which loses a special's remark with it. A
// line an older version left without its record whose remark is a
// special's and whose price is that of a record in force at `now` gets
// that record.
LineFacts settledLine(const QSqlDatabase &db, const LineFacts &line,
                      const QDateTime &now = QDateTime::currentDateTime());

// The record in force for goods `goodsid` at `now` whose price is `price`:
// of several, the one the counter charges first (PriceCascade::inForceRecord),
// used up or not. 0 when there is none.
qint64 recordAtPrice(const QSqlDatabase &db, int goodsid, double price,
                     const QDateTime &now = QDateTime::currentDateTime());

// Settles the record of every line of this workstation's open slip that
// carries one or may be an older version's (settledLine); returns how many
// lines changed.
int settleOpenSlip(const QSqlDatabase &db, const QDateTime &now = QDateTime::currentDateTime());

// What 加入零售单 does with a line of `quantity` at `price`: the record the
// stock picker's proposal came from when the row still shows the proposal
// (`proposed`, 0: none or typed over), else the record in force at the
// price. A proposal whose record no longer holds gives Lapsed, unless a
// record in force has the same price.
struct EntryDecision
{
    qint64 record = 0;  // 0: a plain price
    QString remark;     // the record's remark
    Verdict verdict;
};
EntryDecision entryRecord(const QSqlDatabase &db, int goodsid, double price, double quantity, qint64 proposed,
                          const QDateTime &now = QDateTime::currentDateTime());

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
LineCheck checkLine(const QSqlDatabase &db, qint64 lineId, double quantity, std::optional<double> typedPrice,
                    const QDateTime &now = QDateTime::currentDateTime());
inline QString lineRefusal(const QSqlDatabase &db, qint64 lineId, double quantity, std::optional<double> typedPrice)
{
    return checkLine(db, lineId, quantity, typedPrice).refusal;
}

} // namespace SpecialLimit
