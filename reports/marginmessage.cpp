/*
 * Builds and shows the margin-rate message from a grid's footer sums. ShowMarginRate finds the Sum
 * footer items of the margin and amount fields and passes them, with the visible row count, to
 * MarginRateMessage. That function formats three lines, or returns empty text, in which case no
 * box is shown.
 */
#include "reports/marginmessage.h"

#include "common/numbers.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"

QString MarginRateMessage(int rows, const QVariant &marginSum, const QVariant &amountSum, const MarginWords &words)
{
    if (rows <= 0)
        return QString();
    if (!marginSum.isValid() || marginSum.isNull() || !amountSum.isValid() || amountSum.isNull())
        return words.rate + QStringLiteral("0.00%");
    // Adding 0.0 turns -0.0 into +0.0, so a margin of -0.001 rounds and prints as 0.00.
    const double margin = RoundTo2(marginSum.toDouble()) + 0.0;  // no "-0.00"
    const double amount = RoundTo2(amountSum.toDouble());
    // An amount that rounds to 0.00 gives no message at all, rather than a division.
    if (amount == 0.0)
        return QString();
    // For example, a margin of 30.00 over an amount of 200.00 gives a rate of 15.00%.
    const double rate = margin / amount * 100;
    return words.margin + QString::number(margin, 'f', 2) + QStringLiteral("\n\n") + words.amount +
           QString::number(amount, 'f', 2) + QStringLiteral("\n\n") + words.rate + QString::number(rate, 'f', 2) +
           QStringLiteral("%");
}

namespace {

QVariant footerSum(const DataGrid *grid, const QString &field)
{
    const QList<FooterItem> items = grid->footerItems();
    for (int i = 0; i < items.size(); ++i) {
        const FooterItem &item = items.at(i);
        // An item without a field is matched by its column. The match ignores case, and the first
        // Sum item that matches is used.
        const QString summed = item.field.isEmpty() ? item.column : item.field;
        if (item.kind == SummaryKind::Sum && summed.compare(field, Qt::CaseInsensitive) == 0)
            return grid->footerItemValue(i);
    }
    return QVariant();
}

} // namespace

void ShowMarginRate(QWidget *parent, const DataGrid *grid, const QString &marginField, const QString &amountField,
                    const MarginWords &words)
{
    const QString text = MarginRateMessage(grid->viewRowCount(), footerSum(grid, marginField),
                                           footerSum(grid, amountField), words);
    if (!text.isEmpty())
        Dialogs::message(parent, text, Dialogs::applicationTitle(), Dialogs::Icon::Information);
}
