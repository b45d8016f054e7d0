/*
 * Implements the account keeping. add appends through the shared query and cancels the pending row
 * if posting throws. modify updates the row of one key inside one transaction and changes the
 * balance only by the cent difference of the opening amount. reread reopens the query and finds
 * the key again, falling back to the old position.
 */
#include "finance/moneyaccounts.h"

#include "common/numbers.h"

#include "platform/dataset.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>

namespace MoneyAccounts {

bool isCash(const QString &name)
{
    return name == QStringLiteral("现金");
}

void add(Dataset *accounts, const QString &name, double opening, const QString &memo)
{
    // The balance starts equal to the opening amount.
    accounts->append();
    accounts->setValue(QStringLiteral("yhname"), name);
    accounts->setValue(QStringLiteral("qcje"), opening);
    accounts->setValue(QStringLiteral("amount"), opening);
    accounts->setValue(QStringLiteral("bz"), memo);
    try {
        accounts->post();
    } catch (...) {
        accounts->cancel();
        throw;
    }
}

void modify(const QSqlDatabase &db, qint64 id, const QString &name, std::optional<double> opening,
            const QString &memo)
{
    Sql::Transaction transaction(db);
    QVariantMap params{{QStringLiteral("id"), id}, {QStringLiteral("n"), name}, {QStringLiteral("b"), memo}};
    QString statement = QStringLiteral("update t_yh_detail set yhname=:n, bz=:b");
    if (opening) {
        // The row as it stands inside the write lock: the balance keeps
        // whatever was booked since the form read it, and moves by the
        // difference in whole cents.
        QSqlQuery row = Sql::exec(db, QStringLiteral("select qcje, amount from t_yh_detail where ID=:id"),
                                  {{QStringLiteral("id"), id}});
        if (!row.next())
            throw SqlError(QStringLiteral("该账户已不存在"), QString::number(id));
        // A null stored figure counts as 0.
        const auto stored = [&row](int column) { return row.isNull(column) ? 0.0 : Sql::figure(row.value(column)); };
        const double qcje = stored(0), amount = stored(1);
        row.finish();
        // Both amounts go to whole cents before subtracting. For example, opening 100.00 over a
        // stored 80.50 gives a change of 19.50, which is added to the balance as it stands now.
        const double change = Cents::toAmount(Cents::fromAmount(*opening) - Cents::fromAmount(qcje));
        statement += QStringLiteral(", amount=:a, qcje=:q");
        params.insert(QStringLiteral("a"), Cents::added(amount, change));
        params.insert(QStringLiteral("q"), Cents::stored(*opening));
    }
    statement += QStringLiteral(" where ID=:id");
    Sql::exec(db, statement, params).finish();
    // changes() reports how many rows the update touched. Anything but one means the key is gone,
    // and this throws before the commit.
    if (Sql::scalar(db, QStringLiteral("select changes()")).toInt() != 1)
        throw SqlError(QStringLiteral("该账户已不存在"), QString::number(id));
    transaction.commit();
}

void reread(Dataset *accounts, qint64 id)
{
    // The old position is kept as a fallback for when the key is no longer present.
    const int row = accounts->recNo();
    accounts->open();
    const int idField = accounts->fieldIndex(QStringLiteral("ID"));
    // A query without an ID field skips the search.
    for (int r = 0; idField >= 0 && r < accounts->recordCount(); ++r)
        if (accounts->valueAt(r, idField).toLongLong() == id) {
            accounts->moveTo(r);
            return;
        }
    // The fallback clamps to the list: old row 5 in a list now 3 rows long becomes row 2.
    if (!accounts->isEmpty())
        accounts->moveTo(qBound(0, row, accounts->recordCount() - 1));
}

} // namespace MoneyAccounts
