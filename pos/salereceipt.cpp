/*
 * Links the posting code to TextReceipt's counter receipt. compose lays out the lines for one
 * route, and sends reads the receipt settings, then queues the sends, turning an SQL failure into
 * a "打印小票失败" message. notPrinted and configuredShopName supply the cashier's message and the
 * receipt's shop name.
 */
#include "pos/salereceipt.h"

#include "app/shopname.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "documents/voucher.h"
#include "platform/config.h"
#include "platform/failuretext.h"
#include "platform/receiptport.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

namespace SaleReceipt {

using namespace TextReceipt;

QStringList compose(const QSqlDatabase &db, const Settings &s, Route route, const Facts &f)
{
    return counterReceipt(db, s, route, f);
}

bool sends(const QSqlDatabase &db, const Facts &f, QVector<ReceiptPort::Send> *out, QString *error)
{
    Settings s;
    try {
        // Settings that cannot be read, or neither the port nor the printer route switched on,
        // mean nothing to print, which counts as success.
        if (!readSettings(db, &s) || (!s.portRoute && !s.printerRoute))
            return true;
    } catch (const SqlError &e) {
        *error = FailureText::message(QStringLiteral("打印小票失败"), e);
        return false;
    }
    return counterReceiptSends(db, s, f, QString(), QStringLiteral("打印小票失败"), out, error);
}

QString notPrinted(const QStringList &reasons)
{
    // The reasons go into the failed-print message one per line.
    return Voucher::notPrintedMessage(PrintOutcome::Failed, reasons.join(QLatin1Char('\n')));
}

QString configuredShopName()
{
    if (!Config::exists())
        return QString();
    // A stored name that does not decode gives an empty shop name rather than an exception.
    try {
        return ReadShopName();
    } catch (const Base64Error &) {
        return QString();
    }
}

} // namespace SaleReceipt
