#include "counterpostings.h"

#include "platform/sqlexec.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/settlement.h"
#include "pos/slip.h"

#include <QtTest>

namespace CounterPostings {

namespace {

QString number(double v)
{
    return QString::number(v, 'g', 15);
}

int refused(const QString &what, const QString &message)
{
    QTest::qFail(qPrintable(what + QStringLiteral(": ") + message), __FILE__, __LINE__);
    return 0;
}

} // namespace

int sell(const Visit &visit, const QVector<Line> &lines, double bankCard, double received)
{
    const QSqlDatabase db = Sql::connection();
    Slip slip(db);
    QString message;
    for (const Line &l : lines)
        if (!slip.addEntry(l.goodsid, l.store, number(l.quantity), number(l.price), &message))
            return refused(QStringLiteral("slip line"), message);

    RetailSaleInput in;
    in.pay = Settlement::opening(slip.totals().amountText());
    if (bankCard != 0) {
        in.pay.bankCard = number(bankCard);
        in.pay.bankCardChanged();
    }
    if (bankCard != 0 || received != 0) {
        const double cashDue = slip.totals().amount - bankCard;
        in.pay.cash = received != 0 ? number(received) : QString::asprintf("%.2f", cashDue);
        in.pay.cashChanged();
    }
    in.card = visit.card;
    in.salesman = visit.salesman;
    in.businessDate = visit.date;
    in.operatorId = visit.cashier;
    const RetailSaleResult r = RetailSale::post(db, in);
    if (!r.posted) {
        slip.clear();
        return refused(QStringLiteral("retail sale"), r.message);
    }
    return r.bseqid;
}

int takeBack(const Visit &visit, const QVector<Line> &lines)
{
    const QSqlDatabase db = Sql::connection();
    ReturnSlip slip(db);
    QString message;
    for (const Line &l : lines)
        if (!slip.add(l.goodsid, l.store, number(l.quantity), number(l.price), &message))
            return refused(QStringLiteral("return slip line"), message);

    RetailReturnInput in;
    in.store = lines.isEmpty() ? QString() : lines.first().store;
    in.card = visit.card;
    in.salesman = visit.salesman;
    in.businessDate = visit.date;
    in.operatorId = visit.cashier;
    const RetailReturnResult r = RetailReturn::post(db, in);
    if (!r.posted) {
        slip.clear();
        return refused(QStringLiteral("retail return"), r.message);
    }
    return r.bseqid;
}

} // namespace CounterPostings
