#include "pos/drawerhandover.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "documents/moneybooking.h"
#include "documents/postingsteps.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace DrawerHandOver {

namespace {

// The retail documents not yet handed over. A document posted before the
// drawer marks existed has no qxjb at all, and counts as not handed over.
const char *const Waiting = "coalesce(qxjb,0)=0 and (ywlx='零售出库' or ywlx='零售退回')";

QString money(double value)
{
    return QString::asprintf("%.2f", value + 0.0);
}

double number(const QString &text)
{
    return text.trimmed().toDouble();
}

QString zeroWhenEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}


// The figures of the documents waiting, up to document number `upTo`
// (all of them when negative), and of the last hand-over.
HandOverBoxes figures(const QSqlDatabase &db, qint64 upTo)
{
    QString waiting = QString::fromUtf8(Waiting);
    QVariantMap params;
    if (upTo >= 0) {
        waiting += QStringLiteral(" and bseqid<=:upto");
        params.insert(QStringLiteral("upto"), upTo);
    }
    QSqlQuery q = Sql::exec(db, QStringLiteral("select coalesce(sum(yhje),0), coalesce(sum(mlje),0), coalesce(sum(xjje),0), "
                                               "coalesce(sum(ylje),0), coalesce(sum(ssje),0), coalesce(sum(zlje),0), "
                                               "coalesce(sum(zkje),0), coalesce(sum(czje),0), coalesce(sum(kdsl),0), "
                                               "coalesce(max(bseqid),0) from t_header where %1")
                                    .arg(waiting),
                            params);
    q.next();
    const double cash = q.value(2).toDouble();
    const int maxNumber = q.value(9).toInt();
    HandOverBoxes b;
    b.lastNumber = QString::number(maxNumber);
    b.discount = money(q.value(0).toDouble());
    b.roundOff = money(q.value(1).toDouble());
    b.tendered = money(q.value(4).toDouble());
    b.markdown = money(q.value(6).toDouble());
    b.bankCard = money(q.value(3).toDouble());
    b.change = money(q.value(5).toDouble());
    b.storedValue = money(q.value(7).toDouble());
    b.tickets = QString::asprintf("%.0f", q.value(8).toDouble());
    b.cash = money(cash);
    q.finish();
    QSqlQuery s = Sql::exec(db, QStringLiteral("select QIANXIANGYUE, JZBSEQID from t_jbsz limit 1"));
    if (s.next()) {
        const double last = s.value(0).toDouble();
        b.drawer = money(last + cash);
        b.lastBalance = money(last);
        if (maxNumber == 0)
            b.lastNumber = QString::number(s.value(1).toInt());
    } else {
        b.drawer = QString::number(cash);
        b.lastBalance = QStringLiteral("0");
    }
    b.out = b.drawer;
    b.in = QStringLiteral("0");
    b.balance = balance(b.drawer, b.out, b.in);
    return b;
}

// Thrown inside the settling transaction when the documents' figures are no
// longer what the window showed; the transaction is rolled back.
struct FiguresChanged
{
};

// The figures the window showed that the hand-over books, as texts.
QStringList counted(const HandOverBoxes &b)
{
    return {b.drawer,   b.lastBalance, b.cash,     b.lastNumber, b.bankCard, b.storedValue,
            b.tickets,  b.discount,    b.roundOff, b.markdown,   b.tendered, b.change};
}

} // namespace

HandOverBoxes opening(const QSqlDatabase &db)
{
    return figures(db, -1);
}

QString balance(const QString &drawer, const QString &out, const QString &in)
{
    return money(number(drawer) - number(out) + number(in));
}

HandOverResult settle(const QSqlDatabase &db, const HandOverBoxes &given, bool outToCashAccount, int operatorId,
                      const QDateTime &moment, const HandOverHooks &hooks)
{
    HandOverBoxes b = given;
    for (QString *box : {&b.drawer, &b.out, &b.in, &b.lastBalance, &b.cash, &b.tickets, &b.discount, &b.roundOff,
                         &b.tendered, &b.bankCard, &b.change, &b.storedValue})
        *box = zeroWhenEmpty(*box);
    const QDateTime now = moment.addMSecs(-moment.time().msec());
    const QString stamp = DateText::stored(now);
    const qint64 upTo = b.lastNumber.trimmed().toLongLong();
    HandOverResult result;
    result.outcome = HandOverResult::Settled;
    try {
        Sql::Transaction transaction(db);
        // The documents are summed again under the write lock, up to the
        // highest number the window counted: a sale posted since at another
        // counter has a higher number and waits for the next hand-over; a
        // hand-over settled meanwhile elsewhere changes the figures, and this
        // one is refused rather than booking what the window did not show.
        if (counted(figures(db, upTo)) != counted(b))
            throw FiguresChanged();
        // Cash taken out must be in the drawer: what it held plus what was put in.
        const qint64 out = Cents::fromAmount(number(b.out));
        const qint64 held = Cents::fromAmount(number(b.drawer)) + Cents::fromAmount(number(b.in));
        if (out > 0 && out > held) {
            result.outcome = HandOverResult::Refused;
            result.reason = QStringLiteral("本次出款不能超过钱箱金额与本次入款之和%1，请重新输入！")
                                .arg(money(Cents::toAmount(held)));
            return result;
        }
        PostingSteps steps(db);
        // Every figure of the hand-over is money, written in whole cents.
        const auto cents = [](const QString &box) { return Cents::stored(number(box)); };
        steps.insertRow(QStringLiteral("t_qxjb"),
                        {{QStringLiteral("fsrq"), stamp},
                         {QStringLiteral("amountsy"), cents(b.cash)},
                         {QStringLiteral("scjy"), cents(b.lastBalance)},
                         {QStringLiteral("amountck"), Cents::added(number(b.in), -number(b.out))},
                         {QStringLiteral("bcjy"), cents(b.balance)},
                         {QStringLiteral("yhje"), cents(b.discount)},
                         {QStringLiteral("mlje"), cents(b.roundOff)},
                         {QStringLiteral("ylje"), cents(b.bankCard)},
                         {QStringLiteral("ssje"), cents(b.tendered)},
                         {QStringLiteral("zlje"), cents(b.change)},
                         {QStringLiteral("czje"), cents(b.storedValue)},
                         {QStringLiteral("jzbseqid"), upTo},
                         {QStringLiteral("kdl"), b.tickets.trimmed().toLongLong()},
                         {QStringLiteral("userid"), operatorId},
                         {QStringLiteral("bz"), b.note}});
        Sql::exec(db, QStringLiteral("update t_bill_header set qxjb=1, qxfsrq=:a where %1 and bseqid<=:upto")
                          .arg(QString::fromUtf8(Waiting)),
                  {{QStringLiteral("a"), stamp}, {QStringLiteral("upto"), upTo}});

        if (outToCashAccount) {
            const double o = cents(b.out);
            MoneyBooking booking(steps);
            MoneyMovement m;
            m.companyid = booking.ensureAccountPartner();
            m.jsbseqid = NextSettleSeqId();
            m.szlb = QStringLiteral("收入");
            m.szxm = QStringLiteral("POS营业款");
            m.direction = MoneyDirection::In;
            m.money = o;
            m.amount = o;
            m.account = QStringLiteral("现金");
            m.jsfs = QString();
            m.jbrid = operatorId;
            m.userid = operatorId;
            m.fsrq = stamp;
            m.czrq = DateText::stored(now.date());
            booking.moveAccount(m, true);
            booking.postJournal(m);
        }

        if (Sql::scalar(db, QStringLiteral("select count(*) from t_jbsz")).toInt() == 0)
            steps.insertRow(QStringLiteral("t_jbsz"), {{QStringLiteral("QIANXIANGYUE"), cents(b.balance)},
                                                      {QStringLiteral("JZBSEQID"), upTo}});
        else
            Sql::exec(db, QStringLiteral("update t_jbsz set QIANXIANGYUE=:a, JZBSEQID=:b where rowid=(select min(rowid) from t_jbsz)"),
                      {{QStringLiteral("a"), cents(b.balance)}, {QStringLiteral("b"), upTo}});
        if (hooks.beforeCommit)
            hooks.beforeCommit();
        transaction.commit();
    } catch (const FiguresChanged &) {
        result.outcome = HandOverResult::Changed;
    } catch (const SqlError &e) {
        result.outcome = HandOverResult::Failed;
        result.reason = FailureText::message(QStringLiteral("结算失败"), e);
        return result;
    } catch (const std::range_error &e) {
        result.outcome = HandOverResult::Failed;
        result.reason = FailureText::message(QStringLiteral("结算失败"), e);
        return result;
    }
    if (result.outcome == HandOverResult::Changed) {
        try {
            result.fresh = opening(db);
        } catch (const SqlError &e) {
            result.outcome = HandOverResult::Failed;
            result.reason = FailureText::message(QStringLiteral("结算失败"), e);
        }
    }
    return result;
}

} // namespace DrawerHandOver
