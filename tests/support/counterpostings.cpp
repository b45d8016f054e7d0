/*
 * Posts retail sales and returns through the slip, settlement and posting classes, so the history
 * that tests read is built as the counter builds it. Each entry point fills a slip from the lines
 * and takes the shared fields from the visit. A sale then settles the payment field by field, and
 * a return takes the first line's warehouse. A refusal, whether of a line or of the posting,
 * empties the slip, fails the running test and returns 0 in place of a document number.
 */
#include "counterpostings.h"

#include "common/numbers.h"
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
    // Up to 15 significant digits and no trailing zeros, so 2.5 is written as "2.5" and 10 as
    // "10", which is how the slip and settlement take typed text.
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
    // Reports the failure at this file's location; execution continues, and the callers return at
    // once.
    QTest::qFail(qPrintable(what + QStringLiteral(": ") + message), __FILE__, __LINE__);
    // Returns 0 so that callers can return this result as a failed document number.
    return 0;
}

bool addLine(Slip &slip, const Line &l, QString *message)
{
    return slip.addEntry({l.goodsid, l.store, number(l.quantity), number(l.price)}, message);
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
            // Empties the slip so that no half-filled slip is left for the next posting on the
            // connection.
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

int sell(const Visit &visit, const QVector<Line> &lines, const Payment &pay)
{
    const QSqlDatabase db = Sql::connection();
    Slip slip(db);
    if (!filled(slip, lines))
        return 0;

    auto in = atCounter<RetailSaleInput>(visit);
    Settlement &s = in.pay;
    // The settlement opens on the slip's own amount text, as the settlement dialog does when it
    // opens.
    s = Settlement::opening(slip.totals().amountText());
    // Each field that differs from its default is written and then its change handler is called,
    // in the dialog's order, so the derived fields are recalculated before the next field is set.
    if (pay.percent != 100) {
        s.discount = QString::number(pay.percent);
        s.discountChanged();
    }
    if (pay.roundOff != 0) {
        s.roundOff = number(pay.roundOff);
        s.roundOffChanged();
    }
    if (pay.storedValue != 0) {
        s.storedValue = number(pay.storedValue);
        s.storedValueChanged();
    }
    if (pay.bankCard != 0) {
        s.bankCard = number(pay.bankCard);
        s.bankCardChanged();
    }
    // When only a discount or round-off is given, cash keeps the value the settlement worked out.
    if (pay.storedValue != 0 || pay.bankCard != 0 || pay.received != 0) {
        // Cash due in cents is due less round-off, stored value and bank card, with unreadable
        // text as 0; for example 25.00 − 0.50 − 10 − 5 gives 950 cents, written as "9.50".
        const qint64 cashDue = Settlement::cents(s.due).value_or(0) - Settlement::cents(s.roundOff).value_or(0)
                               - Settlement::cents(s.storedValue).value_or(0) - Settlement::cents(s.bankCard).value_or(0);
        s.cash = pay.received != 0 ? number(pay.received) : QString::asprintf("%.2f", Cents::toAmount(cashDue));
        s.cashChanged();
    }
    return posted(slip, RetailSale::post(db, in), QStringLiteral("retail sale"));
}

int sell(const Visit &visit, const QVector<Line> &lines, double bankCard, double received)
{
    Payment pay;
    pay.bankCard = bankCard;
    pay.received = received;
    return sell(visit, lines, pay);
}

int takeBack(const Visit &visit, const QVector<Line> &lines)
{
    const QSqlDatabase db = Sql::connection();
    ReturnSlip slip(db);
    if (!filled(slip, lines))
        return 0;

    auto in = atCounter<RetailReturnInput>(visit);
    // A return with no lines has no warehouse, so the store is left empty.
    in.store = lines.isEmpty() ? QString() : lines.first().store;
    return posted(slip, RetailReturn::post(db, in), QStringLiteral("retail return"));
}

} // namespace CounterPostings
