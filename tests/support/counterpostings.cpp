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

// The fields a sale and a return share, from the visit.
template <class Input>
Input atCounter(const Visit &visit)
{
    Input in;
    in.card = visit.card;
    in.salesman = visit.salesman;
    in.businessDate = visit.date;
    in.operatorId = visit.cashier;
    return in;
}

int refused(const QString &what, const QString &message)
{
    QTest::qFail(qPrintable(what + QStringLiteral(": ") + message), __FILE__, __LINE__);
    return 0;
}

bool addLine(Slip &slip, const Line &l, QString *message)
{
    return slip.addEntry(l.goodsid, l.store, number(l.quantity), number(l.price), message);
}

bool addLine(ReturnSlip &slip, const Line &l, QString *message)
{
    return slip.add(l.goodsid, l.store, number(l.quantity), number(l.price), message);
}

// Puts the lines on the slip; a refused line empties it and fails the test.
template <class SlipKind>
bool filled(SlipKind &slip, const QVector<Line> &lines)
{
    QString message;
    for (const Line &l : lines) {
        if (!addLine(slip, l, &message)) {
            slip.clear();
            refused(QStringLiteral("slip line"), message);
            return false;
        }
    }
    return true;
}

// The document number, or 0 and a failed test with the slip left empty.
template <class SlipKind, class Result>
int posted(SlipKind &slip, const Result &r, const QString &what)
{
    if (r.posted)
        return r.bseqid;
    slip.clear();
    return refused(what, r.message);
}

} // namespace

int sell(const Visit &visit, const QVector<Line> &lines, double bankCard, double received)
{
    const QSqlDatabase db = Sql::connection();
    Slip slip(db);
    if (!filled(slip, lines))
        return 0;

    auto in = atCounter<RetailSaleInput>(visit);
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
    return posted(slip, RetailSale::post(db, in), QStringLiteral("retail sale"));
}

int takeBack(const Visit &visit, const QVector<Line> &lines)
{
    const QSqlDatabase db = Sql::connection();
    ReturnSlip slip(db);
    if (!filled(slip, lines))
        return 0;

    auto in = atCounter<RetailReturnInput>(visit);
    in.store = lines.isEmpty() ? QString() : lines.first().store;
    return posted(slip, RetailReturn::post(db, in), QStringLiteral("retail return"));
}

} // namespace CounterPostings
