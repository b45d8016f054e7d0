#pragma once
#include <QString>
#include <QtGlobal>

class PostingSteps;

// Open items: the unsettled rest of a posted document that a partner owes
// (receivables, t_ysjs_detail) or is owed (payables, t_yfjs_detail). The
// document postings open them, the settlements reduce them; both go through
// this class, so the sign rule, the two-decimal comparisons and the removal
// are decided in one place.
//
// Their figures are written in whole cents (Cents in common/numbers.h).
//
// Sign rule: documents that raise what is owed ("购进入库", "异动入库",
// "销售出库", "购进调价" with a total of 0 or more) store amount, yhje, yjs
// and wjs positive; those that lower it ("购进退货", "异动出库", "销售退回",
// "购进调价" below 0) store all four negative. yjs + wjs = amount throughout.
//
// None of the writes begins or ends a transaction; the caller holds one.

enum class OpenItemSide { Payable, Receivable };

struct OpenItem
{
    qint64 id = 0;        // the row's hidden key
    QString ywlx;
    int bseqid = 0;
    int companyid = 0;
    QString companyinfo;
    double amount = 0;
    double yhje = 0;
    double yjs = 0;
    double wjs = 0;
    QString fsrq;         // stored date text
    QString bz;
};

class OpenItems
{
public:
    explicit OpenItems(PostingSteps &steps) : m_steps(steps) {}

    static QString table(OpenItemSide side);
    // Whether the kind belongs to the side's table.
    static bool isKind(OpenItemSide side, const QString &ywlx);
    // +1 for an item that raises what is owed, -1 for one that lowers it,
    // 0 for a kind the side does not settle.
    static int sign(OpenItemSide side, const QString &ywlx, double amount);

    // Whether a document posted with paid plus discount against its total
    // (the size of the total for a price adjustment) leaves something open:
    // the two differ at two decimals.
    static bool leavesOpen(double paidPlusDiscount, double limit);
    // Appends the item of a posted document.
    void open(OpenItemSide side, const OpenItem &item);

    // What a settlement may take from the item, as a positive figure.
    static double openAmount(const OpenItem &item, int sign);
    // Whether an amount x fits the item: above 0 and not above what is open,
    // compared in whole cents, so the open amount as the settlement form
    // proposes it always fits. An amount that cannot be counted (not finite,
    // beyond Cents::largestAmount) never fits.
    static bool fits(const OpenItem &item, int sign, double x);
    // Whether a stored unsettled figure counts as settled off: "%.2f" of it
    // reads back as 0 (also "-0.00").
    static bool settledOff(double wjs);

    // The item by its key, read afresh; false when it is gone. yjs + wjs =
    // amount: one of the two left empty (an older file) is the amount less
    // the other; both empty, they are the document header's when the header
    // has this amount. A figure that is text or out of range, an empty
    // amount, or two empty figures the header cannot give throw
    // std::range_error naming the document and the figure.
    bool read(OpenItemSide side, qint64 id, OpenItem *item) const;

    // Settles x (> 0, fitting) of the item: the item's yjs += s·x and
    // wjs -= s·x, the partner's settled and unsettled columns of the side and
    // the document header's yjs and wjs likewise (a missing partner or header
    // is skipped). When the item is settled off at two decimals (100 on an
    // item of 100.005), every figure moves by the item's exact unsettled
    // value, so nothing is left over anywhere, and the item is removed. Returns the item as it now stands
    // (its figures after the settlement); *removed tells whether it went.
    OpenItem settle(OpenItemSide side, const OpenItem &item, int sign, double x, bool *removed);

private:
    PostingSteps &m_steps;
};
