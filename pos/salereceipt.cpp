#include "pos/salereceipt.h"

#include "app/shopname.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "platform/config.h"
#include "platform/receiptport.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

namespace SaleReceipt {

using namespace TextReceipt;

namespace {
void addSaleTotals(const Settings &s, const Facts &f, Content *out);
}

QStringList compose(const QSqlDatabase &db, const Settings &s, Route route, const Facts &f)
{
    Content c;
    c.shopName = f.shopName;
    c.shopWidth = route == Route::Port ? 32 : 30;
    c.dateCaption = route == Route::Port ? QStringLiteral("日期:")
                    : f.isReturn           ? QStringLiteral("退回日期:")
                                           : QStringLiteral("销售日期:");
    c.dateText = f.printedAt.toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    c.columnHeads = QString::fromUtf8(route == Route::Port ? ColumnHeads : PrinterColumnHeads);

    QSqlQuery d = Sql::exec(db, QStringLiteral("select goods, total, price, amount from t_detail where bseqid=:a order by ID"),
                            {{QStringLiteral("a"), f.bseqid}});
    double lineSum = 0;
    while (d.next()) {
        c.items << Item{d.value(0).toString(), d.value(1).toDouble(), d.value(2).toDouble(), d.value(3).toDouble()};
        lineSum = RoundTo6(lineSum + d.value(3).toDouble());
    }

    if (f.isReturn)
        c.totals << QStringLiteral("退款:") + rightAligned(QString::asprintf("%.1f", -lineSum + 0.0), 8);
    else
        addSaleTotals(s, f, &c);

    if (!f.memberName.trimmed().isEmpty()) {
        QSqlQuery m = Sql::exec(db, QStringLiteral("select jf from t_member where card=:a limit 1"),
                                {{QStringLiteral("a"), f.card.trimmed()}});
        if (m.next())
            c.memberLine = QStringLiteral("会员:") + rightAligned(f.memberName, 8) + QStringLiteral(":积分:")
                           + rightAligned(quantityText(m.value(0).toDouble()), 7);
        else if (f.isReturn && route == Route::Printer)
            c.memberLine = QStringLiteral("会员:") + rightAligned(f.memberName, 8) + QStringLiteral(":积分:")
                           + rightAligned(f.pointsBox, 7);
    }
    c.operatorName = f.operatorName;
    c.number = QString::number(f.bseqid);
    c.numberOnItsOwnLine = f.isReturn && route == Route::Port;
    return TextReceipt::compose(s, c);
}

namespace {
void addSaleTotals(const Settings &s, const Facts &f, Content *out)
{
    Content &c = *out;
    c.totals << QStringLiteral("合计:") + rightAligned(f.total.trimmed(), 8);
    QString discount = QStringLiteral("打折:") + rightAligned(f.discount.trimmed(), 8);
    if (s.showDiscountAmount)
        discount += QStringLiteral(":折让:")
                    + rightAligned(QString::asprintf("%.2f", f.total.toDouble() - f.due.toDouble()), 7);
    c.totals << discount;
    c.totals << QStringLiteral("实收:") + rightAligned(f.cash.trimmed(), 8) + QStringLiteral(":找零:")
                    + rightAligned(f.change.trimmed(), 7);
}
} // namespace

bool print(const QSqlDatabase &db, const Facts &f, QString *error)
{
    Settings s;
    try {
        if (!readSettings(db, &s) || (!s.portRoute && !s.printerRoute))
            return true;
        if (s.portRoute) {
            if (!writeSpool(compose(db, s, Route::Port, f), error) || !copyFileToPort(db, spoolPath(), error))
                return false;
        }
        if (s.printerRoute) {
            if (!writeSpool(compose(db, s, Route::Printer, f), error))
                return false;
            if (!ReceiptPort::printFileRaw(spoolPath(), QStringLiteral("output.txt"), error))
                return false;
        }
    } catch (const SqlError &e) {
        *error = QStringLiteral("打印小票失败：%1").arg(e.message());
        return false;
    }
    return true;
}

QString configuredShopName()
{
    if (!Config::exists())
        return QString();
    try {
        return ReadShopName();
    } catch (const Base64Error &) {
        return QString();
    }
}

} // namespace SaleReceipt
