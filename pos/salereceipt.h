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

// Writes output.txt and makes the receipt ready to send by every route the
// settings switch on (TextReceipt::counterReceiptSends): the sends are added
// to *sends. True also when there is nothing to print; false with the
// reason when reading or the file stops it (the sends made ready still go).
bool sends(const QSqlDatabase &db, const Facts &facts, QVector<ReceiptPort::Send> *sends, QString *error);

// What the cashier is told when the receipt of a posted sale or return did
// not print: the document stands, why it did not print, and where it is
// printed again.
QString notPrinted(const QStringList &reasons);

} // namespace SaleReceipt
