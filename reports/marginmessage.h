#pragma once
#include <QString>
#include <QVariant>

class DataGrid;
class QWidget;

// The words of a margin-rate button: the three lines of its message.
struct MarginWords
{
    QString margin;  // e.g. "当前零售总毛利统计："
    QString amount;  // e.g. "当前零售总金额统计："
    QString rate;    // e.g. "当前零售总毛利率统计："
};

// What a margin-rate button shows for the footer sums of the rows shown.
// Nothing (empty text) without rows or when the amount sum is zero to the
// cent; the rate word with 0.00% when a sum has no value; otherwise the
// margin sum, the amount sum and margin / amount x 100, as the footer writes
// the sums ("0.00"). The sums are compared as the footer shows them, rounded
// to cents, so a sale and its return never give a huge rate.
QString MarginRateMessage(int rows, const QVariant &marginSum, const QVariant &amountSum,
                          const MarginWords &words);

// The button: the message over the grid's footer sums of the two fields,
// shown in an information box when there is one.
void ShowMarginRate(QWidget *parent, const DataGrid *grid, const QString &marginField,
                    const QString &amountField, const MarginWords &words);
