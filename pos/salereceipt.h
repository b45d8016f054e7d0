#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "documents/textreceipt.h"

// The counter's text receipt of a sale or a return just posted, laid out by
// TextReceipt::counterReceipt from the posted document (its time, totals and
// lines) and the screen's member boxes: the register's reprint gives the same
// bytes.
namespace SaleReceipt {

using Facts = TextReceipt::CounterFacts;

// The receipt's lines for one route. Throws SqlError.
QStringList compose(const QSqlDatabase &db, const TextReceipt::Settings &settings, TextReceipt::Route route,
                    const Facts &facts);

// The shop name a counter receipt carries: config.ini's, decoded; empty
// without config.ini or when the stored name is not Base64.
QString configuredShopName();

// Writes output.txt and sends it by every route the settings switch on: the
// port first, then the receipt printer queue. True when there was nothing to
// print; false with the operator's message when the file, port or job failed.
bool print(const QSqlDatabase &db, const Facts &facts, QString *error);

} // namespace SaleReceipt
