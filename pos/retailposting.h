#pragma once
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <stdexcept>

#include "common/numbers.h"
#include "documents/textreceipt.h"
#include "platform/sqlexec.h"

class PostingSteps;
struct ShopSettings;

// The steps the counter's two postings, the retail sale and the retail
// return, share. A return moves the same figures as a sale with the opposite
// sign: the callers pass signed quantities and amounts.
namespace RetailPosting {

// Tells each step as it begins (the kill test watches these); unset: nothing.
class StepTeller
{
public:
    explicit StepTeller(std::function<void(const QString &)> hook) : m_hook(std::move(hook)) {}
    void operator()(const char *name) const
    {
        if (m_hook)
            m_hook(QString::fromLatin1(name));
    }

private:
    std::function<void(const QString &)> m_hook;
};

// What a line needs of its goods record.
struct GoodsFacts
{
    bool found = false;
    QString goods;
    bool forbidden = false;     // spjx
    bool earnsPoints = false;   // dpjfqy
    int pointsPerUnit = 0;      // dpjf
    double commission = 0;      // jjtc
};
// The goods facts of every goods on this workstation's lines of the slip
// table, read in one statement, by goodsid (one record, should the key repeat).
QHash<int, GoodsFacts> slipGoodsFacts(const QSqlDatabase &db, const QString &slipTable);

// Why a slip line cannot be posted: its goods is gone (the slip named, as
// "零售单"), or it may not be sold.
QString goodsRefusal(const GoodsFacts &goods, int goodsid, const QString &lineGoods, const QString &slipName);

// The goods facts of each line of the slip table, in order. A line whose
// goods is gone (or, with refuseForbidden, may not be sold) stops the
// reading: false, with the refusal in *message.
template <class Line>
bool slipGoods(const QSqlDatabase &db, const QString &slipTable, const QVector<Line> &lines, const QString &slipName,
               bool refuseForbidden, QVector<GoodsFacts> *facts, QString *message)
{
    const QHash<int, GoodsFacts> known = slipGoodsFacts(db, slipTable);
    facts->reserve(lines.size());
    for (const Line &l : lines) {
        const GoodsFacts f = known.value(l.goodsid);
        if (!f.found || (refuseForbidden && f.forbidden)) {
            *message = goodsRefusal(f, l.goodsid, l.goods, slipName);
            return false;
        }
        *facts << f;
    }
    return true;
}

// The last guard of the slip's lines as read, before anything is written:
// each line's quantity, price and amount a finite number in range (NULL or
// text read as NaN fails), else std::range_error naming the goods.
template <class Line>
void requireLinesInRange(const QVector<Line> &lines)
{
    for (const Line &l : lines)
        Figures::requireLine(l.goods, l.total, l.price, l.amount);
}

// Why a slip line does not hold together, empty when it does: a quantity
// not above 0 (the counter's boxes take none; -0 neither) sells or takes
// back nothing and may move no money; an amount that is not what the
// quantity and the price make (Figures::amountAgrees, the one rule of the
// documents too) would charge money without goods or give goods away.
QString lineDisagreement(const QString &goods, double quantity, double price, double amount,
                         Figures::LineAmount made = Figures::LineAmount::Product);

// The last guard of the slip's lines as read, after their ranges: each line
// holds together (lineDisagreement, with how `made` says the line's amount
// came about), else std::range_error naming the goods.
template <class Line, class Made>
void requireLinesHoldTogether(const QVector<Line> &lines, Made made)
{
    for (const Line &l : lines) {
        const QString refusal = lineDisagreement(l.goods, l.total, l.price, l.amount, made(l));
        if (!refusal.isEmpty())
            throw std::range_error(refusal.toStdString());
    }
}
template <class Line>
void requireLinesHoldTogether(const QVector<Line> &lines)
{
    requireLinesHoldTogether(lines, [](const Line &) { return Figures::LineAmount::Product; });
}

// The texts a counter document is stamped with: the business date (fsrq,
// today when invalid), the moment of posting (czrq) and its month (tjyf).
struct Stamps
{
    QString fsrq, czrq, tjyf;
};
Stamps stamps(const QDate &businessDate);

// The counter's customer: the walk-in partner "散客" (made on first use), the
// salesman's id (0 without one or when unknown) and the member of the card.
struct Customer
{
    int companyid = 0;
    int salesmanId = 0;
    bool member = false;
    QVariant memberId;
    double points = 0;   // jf
    double wallet = 0;   // dzqb
    int visits = 0;      // xfcs
};
Customer customer(PostingSteps &steps, const QString &salesman, const QString &card, const StepTeller &step);

// Moves `quantity` (negative: out) of the goods at the warehouse, in the
// overall stock and in the statistics, by one value at the warehouse's
// carrying cost (PostingSteps::moveStock: a sale that empties the warehouse
// takes all it held), with the retail columns of `money` (the line's signed
// amount: negative for a return). Gives that cost, the goods' cost after the
// move and the value moved (negative out of stock): the line's cost.
struct StockMove
{
    double warehouseCost = 0;
    double averageCost = 0;
    double value = 0;
};
StockMove moveStock(PostingSteps &steps, const QString &store, int goodsid, double quantity, double money,
                    const StepTeller &step);

// The points of a document: per line when the settings count them per goods
// (the multiplier times the quantity times the goods' points), else whole
// multiples of ZHENGDANJIFEN yuan spent on goods that earn points (none when
// that is not above 0). `sign` is -1 for a return. A line's or the
// document's points that would reach the bound of a member's points
// (Figures::largestPoints) throw std::range_error, naming the goods or the
// document and what the cashier can do: fewer pieces on one slip.
class Points
{
public:
    Points(const ShopSettings &settings, int sign);
    // The line's points (null when it has none); `amount` is the line's
    // amount, unsigned.
    QVariant line(const GoodsFacts &goods, double quantity, double amount);
    // The document's points, given its total amount, unsigned.
    QVariant order(double total) const;

private:
    const ShopSettings &m_settings;
    int m_sign;
    double m_noPoints = 0;
    double m_linePoints = 0;
};

// A member's points and stored value after a counter document: its points
// added, and what it paid from the stored value taken off in whole cents.
// The points within Figures::largestPoints (Figures::pointsRefusal), the
// stored value within the money bound (Figures::storedValueRefusal), else
// std::range_error naming the card, before anything of the member is written.
struct MemberBalances
{
    double points = 0;   // jf
    double wallet = 0;   // dzqb
};
MemberBalances memberAfter(const Customer &member, const QString &card, const QVariant &points,
                           qint64 paidFromWallet = 0);

// A document line in t_bill_detail; the texts and the customer come from the
// document.
struct DetailLine
{
    int goodsid = 0;
    QString store, bz;
    double price = 0, total = 0, amount = 0, cost = 0, margin = 0, commission = 0;
    QVariant points;
    bool earnsPoints = false;
};
void insertDetail(PostingSteps &steps, int number, const QString &kind, const Customer &customer, int operatorId,
                  const Stamps &stamps, const DetailLine &line);

// The member's log row of the document, with the change of the member's
// stored value (xfqb, signed: a sale paid from it records minus that part).
// The row names the member the posting found by the card (customer()), not
// the card number, which a later card may be given again.
void logMember(PostingSteps &steps, const Customer &member, const QString &card, const QString &kind, double amount,
               const QVariant &points, int operatorId, int number, const QString &summary, const QString &moment,
               double walletChange = 0);

// A name as a counter document keeps it for its receipt: never null, so a
// document that kept its receipt's names is told from one posted before.
QString receiptName(const QString &name);

// The end of a posting: exactly the slip lines read at the start removed
// from this workstation's slip table (SqlError when one is gone), and the commit.
void finish(const QSqlDatabase &db, const QString &slipTable, const QVector<qint64> &slipIds,
            Sql::Transaction &transaction, const StepTeller &step);

// What the devices did after a posting: empty when they did it, otherwise
// what the cashier is told.
struct DeviceOutcome
{
    QString drawerError;   // as the drawer button says it
    QString receiptError;  // the document stands, and where the receipt is printed again
};

// After the commit: the drawer pulse (when asked; through the hook when set,
// which runs first) and the text receipt of the posted document (when
// receipt is given), all sent at once, so the cashier waits for the slowest
// of them, about DevicePort::TimeoutMs at most, never for one after the
// other. A port or printer that blocks must not hold the database the other
// counters post to, and the drawer opens only for a posting that stands.
DeviceOutcome devicesAfterCommit(const QSqlDatabase &db, bool openDrawer, const std::function<void()> &drawerHook,
                                 const TextReceipt::CounterFacts *receipt);

// Runs a posting; a database error becomes `failure`, a new line and its
// reason in *message. False on such an error.
bool run(const QString &failure, QString *message, const std::function<void()> &posting);

} // namespace RetailPosting
