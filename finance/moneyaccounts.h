#pragma once
#include <QString>
#include <QVariant>

class Dataset;

// Keeping the money accounts of t_yh_detail through the shared query that the
// account list shows (so the list shows a change at once). Balances change
// only by increments: an edit of the opening amount moves the balance by the
// difference.
namespace MoneyAccounts {

// "现金", the cash account: it cannot be deleted.
bool isCash(const QString &name);

// The opening-amount box as a number: blank, or text that is no number, is 0.
double openingAmount(const QString &text);

// Appends an account: opening amount and balance both `opening`; sr and zc
// stay empty. Throws SqlError.
void add(Dataset *accounts, const QString &name, double opening, const QString &memo);

// Edits the current account: name and memo, and when `opening` is valid
// (a number) qcje := opening and amount += opening - the previous qcje. An
// invalid `opening` leaves qcje and amount exactly as they are. Throws SqlError.
void modify(Dataset *accounts, const QString &name, const QVariant &opening, const QString &memo);

} // namespace MoneyAccounts
