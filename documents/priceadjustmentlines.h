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
    // LineFigures takes and whose size is not above the picked receipt
    // line's quantity (receivedText, as the picker wrote it; empty: no
    // receipt line known, no bound), the same for the difference (no
    // bound), their amount fits, the goods record still there. Both may be
    // negative. The line keeps RoundTo6 of the difference and of the
    // quantity, the amount LineFigures::amount of the typed values (whole
    // cents), the goods' texts and remark from its record. The scratch line
    // keeps no receipt quantity, so the bound is checked here only.
    ScratchLineResult add(const QString &goodsIdText, const QString &quantityTyped, const QString &differenceTyped,
                          const QString &store, const QString &receivedText = QString());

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
    QSqlDatabase m_db;
};
