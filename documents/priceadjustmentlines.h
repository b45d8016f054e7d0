#pragma once
#include "documents/documentforms.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The lines of a purchase price adjustment (t_buy_tj): each revalues a goods
// received earlier in one warehouse by a quantity times a unit price
// difference, which may be negative (a price cut). The money figures of the
// form are entered as positive numbers; a document whose amounts add up to
// less than zero is a credit from the supplier, and its settled amount shows
// the size of that credit.
class PriceAdjustmentLines
{
public:
    explicit PriceAdjustmentLines(const QSqlDatabase &db);

    // Appends the line for the picked goods (its id as text, empty: nothing
    // picked) in the picked warehouse, after the checks in this order: a goods
    // picked, a quantity other than empty or 0 (however written) that
    // LineFigures takes and that, in size and together with this
    // workstation's lines already picked from the same purchase line
    // (receiptLineText, its t_bill_detail key as the picker wrote it), is
    // not above that line's quantity (receivedText, as the picker wrote it;
    // empty: no purchase line known, no bound), the same for the difference
    // (no bound), their amount fits, the goods record still there. Both may
    // be negative. The line keeps RoundTo6 of the difference and of the
    // quantity, the amount LineFigures::amount of the typed values (whole
    // cents), the purchase line it was picked from (rkid), the goods' texts
    // and remark from its record.
    ScratchLineResult add(const QString &goodsIdText, const QString &quantityTyped, const QString &differenceTyped,
                          const QString &store, const QString &receivedText = QString(),
                          const QString &receiptLineText = QString());

    // The refusal of this workstation's lines against the purchase lines they
    // were picked from, or empty: the quantities of the lines picked from one
    // purchase line add up, in size, to no more than that line's quantity in
    // size; a line naming a purchase line that is gone (or is not a purchase
    // line of its goods) is refused. A line that names none (entered by an
    // older version) is not bounded: goods and warehouse do not tell which
    // of their purchase lines it was picked from. Without a changed line (the
    // posting) every line is checked, in their order; with one (the line
    // editor), only that line, at `quantity`, the others as they stand. One
    // read of the lines.
    QString linesRefusal(qint64 changedLine = 0, double quantity = 0) const;

    // The settled amount shown after the lines change: "0" without lines (the
    // footer shows nothing), the footer's own text when the amount sum is
    // above 0, else the size of the sum in whole cents as a plain number
    // (-12.5 shows 12.5, -12.345 shows 12.35).
    static QString settledText(const QString &footerText, const QVariant &amountSum);
    // After a change of the discount: the size of the amount sum minus the
    // discount, "%.2f"; "0" without lines; an empty text when the discount is
    // no number the reader takes (the settled amount then stays as it is).
    static QString settledText(const QString &footerText, const QVariant &amountSum, const QString &discount);

private:
    // The quantities, in size, of this workstation's lines picked from the
    // purchase line, all but the line `except`.
    double adjustedAgainst(qint64 receiptLine, qint64 except) const;

    QSqlDatabase m_db;
};
