#include "finance/moneyaccounts.h"

#include "platform/dataset.h"

#include <cmath>

namespace MoneyAccounts {

bool isCash(const QString &name)
{
    return name == QStringLiteral("现金");
}

double openingAmount(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

void add(Dataset *accounts, const QString &name, double opening, const QString &memo)
{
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

void modify(Dataset *accounts, const QString &name, const QVariant &opening, const QString &memo)
{
    const double previous = accounts->asFloat(QStringLiteral("qcje"));
    const double balance = accounts->asFloat(QStringLiteral("amount"));
    accounts->edit();
    accounts->setValue(QStringLiteral("yhname"), name);
    if (opening.isValid()) {
        const double entered = opening.toDouble();
        accounts->setValue(QStringLiteral("qcje"), entered);
        accounts->setValue(QStringLiteral("amount"), balance + (entered - previous));
    }
    accounts->setValue(QStringLiteral("bz"), memo);
    try {
        accounts->post();
    } catch (...) {
        accounts->cancel();
        throw;
    }
}

} // namespace MoneyAccounts
