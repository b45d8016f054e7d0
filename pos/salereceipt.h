#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "documents/textreceipt.h"

// The counter's text receipt of a sale just posted, laid out by
// TextReceipt::compose from the document's lines and the settlement's texts.
namespace SaleReceipt {

struct Facts
{
    int bseqid = 0;
    QString total, discount, due, cash, change;  // the settlement dialog's texts
    QString memberName;                           // 会员 box
    QString card;                                 // 卡号 box
    QString operatorName;
    QString shopName;                             // decoded DANWEIMINGCHENG
    QDateTime printedAt = QDateTime::currentDateTime();
};

// The receipt's lines for one route. Throws SqlError.
QStringList compose(const QSqlDatabase &db, const TextReceipt::Settings &settings, TextReceipt::Route route,
                    const Facts &facts);

// Writes output.txt and sends it by every route the settings switch on: the
// port first, then the receipt printer queue. True when there was nothing to
// print; false with the operator's message when the file, port or job failed.
bool print(const QSqlDatabase &db, const Facts &facts, QString *error);

} // namespace SaleReceipt
