#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

class Dataset;
class QSqlDatabase;

// Keeping the money accounts of t_yh_detail. Balances change only by
// increments: an edit of the opening amount moves the balance by the
// difference to the opening amount stored at that moment, read and written
// inside the write lock in whole cents, so a movement another workstation
// books meanwhile is never lost.
namespace MoneyAccounts {

// "现金", the cash account: it cannot be deleted.
bool isCash(const QString &name);

// Appends an account through the shared query that the account list shows
// (so the list shows it at once): opening amount and balance both
// `opening`; sr and zc stay empty. Throws SqlError.
void add(Dataset *accounts, const QString &name, double opening, const QString &memo);

// Edits the account of key `id` in one transaction: name and memo, and when
// `opening` is given qcje := opening and amount += opening - qcje, in whole
// cents (std::range_error "金额超出范围" beyond the largest amount). Without `opening`, qcje and amount stay
// exactly as they are. Throws SqlError, also when the account is gone.
void modify(const QSqlDatabase &db, qint64 id, const QString &name, std::optional<double> opening,
            const QString &memo);

// Reads the accounts again (their figures as stored now) and puts the
// cursor back on the account of key `id`. Throws SqlError.
void reread(Dataset *accounts, qint64 id);

} // namespace MoneyAccounts
