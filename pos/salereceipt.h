#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "documents/textreceipt.h"

// The counter's text receipt of a sale or a return just posted, laid out by
// TextReceipt::compose from the document's lines and the screen's texts. A
// return prints one "退款:" line (minus the lines' amounts) instead of the
// sale's three totals, "退回日期:" on the printer route, and its operator and
// number on two lines on the port route.
namespace SaleReceipt {

struct Facts
{
    int bseqid = 0;
    QString total, discount, due, cash, change;  // the settlement dialog's texts
    QString memberName;                           // 会员 box
    QString card;                                 // 卡号 box
    QString operatorName;
    QString shopName;                             // decoded DANWEIMINGCHENG
    bool isReturn = false;
    QString pointsBox;                            // return screen's 积分: the printer route's member line when the card is unknown
    QDateTime printedAt = QDateTime::currentDateTime();
};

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
