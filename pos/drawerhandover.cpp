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
    return QString::number(RoundTo2(value) + 0.0, 'f', 2);
}

double number(const QString &text)
{
    return text.trimmed().toDouble();
}

QString zeroWhenEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}


// The sums of the documents waiting, in whole cents.
struct Takings
{
    qint64 discount = 0, roundOff = 0, cash = 0, bankCard = 0, tendered = 0, change = 0, markdown = 0,
           storedValue = 0;
    double tickets = 0;
    qint64 maxNumber = 0;
};

// Each waiting document's figures, read as a posting reads them: text, inf or
// a figure beyond the largest amount is refused, naming the document and the
// figure. The cash kept (xjje) is what was tendered less the change (ssje −
// zlje), as the counter writes them; one of the three left empty by an older
// file is rebuilt from the other two, never counted as 0. A payment, discount
// or ticket count a document does not have is empty (a return writes no
// stored value, markdown or ticket count): 0.
Takings takings(const QSqlDatabase &db, const QString &waiting, const QVariantMap &params)
{
    Takings t;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select bseqid, ywlx, yhje, mlje, xjje, ylje, ssje, zlje, zkje, czje, kdsl "
                                               "from t_header where %1 order by bseqid")
                                    .arg(waiting),
                            params);
    while (q.next()) {
        const qint64 number = q.value(0).toLongLong();
        const QString ywlx = q.value(1).toString();
        const auto named = [&](const char *figure) { return Figures::ofDocument(ywlx, number, QString::fromUtf8(figure)); };
        const auto amount = [&](int column, const char *figure) -> qint64 {
            return Cents::fromAmount(Sql::requireFigure(q.value(column), Cents::largestAmount, named(figure)));
        };
        const auto noneWhenEmpty = [&](int column, const char *figure) -> qint64 {
            return q.value(column).isNull() ? 0 : amount(column, figure);
        };
        const int cashColumn = 4, tenderedColumn = 6, changeColumn = 7;
        const bool noCash = q.value(cashColumn).isNull(), noTendered = q.value(tenderedColumn).isNull(),
                   noChange = q.value(changeColumn).isNull();
        if (int(noCash) + int(noTendered) + int(noChange) > 1)
            throw std::range_error((named(noCash ? "现金" : "实收")
                                    + QStringLiteral("为空，现金、实收、找零中有两项为空，不能互相算出"))
                                       .toStdString());
        qint64 cash = noCash ? 0 : amount(cashColumn, "现金");
        qint64 tendered = noTendered ? 0 : amount(tenderedColumn, "实收");
        qint64 change = noChange ? 0 : amount(changeColumn, "找零");
        if (noCash)
            cash = tendered - change;
        else if (noTendered)
            tendered = cash + change;
        else if (noChange)
            change = tendered - cash;
        t.cash += cash;
        t.tendered += tendered;
        t.change += change;
        t.discount += noneWhenEmpty(2, "优惠");
        t.roundOff += noneWhenEmpty(3, "抹零");
        t.bankCard += noneWhenEmpty(5, "银联");
        t.markdown += noneWhenEmpty(8, "折扣");
        t.storedValue += noneWhenEmpty(9, "充值");
        if (!q.value(10).isNull())
            t.tickets += Sql::requireFigure(q.value(10), NumberLimits::quantity, named("客单"));
        t.maxNumber = qMax(t.maxNumber, number);
    }
    return t;
}

// The balance the last hand-over left in the drawer (钱箱余额, QIANXIANGYUE).
// Empty in a settings row no hand-over has written yet (the settings dialog
// appends the row without it): nothing carried, 0, as without a settings
// row. Once hand-overs are recorded, each left its balance beside its row
// (bcjy): an empty or unreadable 钱箱余额 is that of the last one, never 0.
// With none recorded (data initialisation empties them), text or a figure
// beyond the books' bound cannot be told and is refused, naming it.
double lastBalance(const QSqlDatabase &db, const QVariant &stored)
{
    const double value = Sql::figure(stored);
    if (Figures::inRange(value, Cents::largestAmount))
        return value;
    QSqlQuery last = Sql::exec(db, QStringLiteral("select bcjy from t_qxjb order by fsrq desc, ID desc limit 1"));
    if (last.next()) {
        const QVariant carried = last.value(0);
        last.finish();
        return Sql::requireFigure(carried, Cents::largestAmount,
                                  QStringLiteral("钱箱余额无效，上次钱箱款出入记录的钱箱结余"));
    }
    if (stored.isNull())
        return 0;
    return Sql::requireFigure(stored, Cents::largestAmount, QStringLiteral("钱箱余额"));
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
    const Takings t = takings(db, waiting, params);
    const double cash = Cents::toAmount(t.cash);
    const int maxNumber = int(t.maxNumber);
    HandOverBoxes b;
    b.lastNumber = QString::number(maxNumber);
    b.discount = money(Cents::toAmount(t.discount));
    b.roundOff = money(Cents::toAmount(t.roundOff));
    b.tendered = money(Cents::toAmount(t.tendered));
    b.markdown = money(Cents::toAmount(t.markdown));
    b.bankCard = money(Cents::toAmount(t.bankCard));
    b.change = money(Cents::toAmount(t.change));
    b.storedValue = money(Cents::toAmount(t.storedValue));
    b.tickets = QString::asprintf("%.0f", t.tickets);
    b.cash = money(cash);
    QSqlQuery s = Sql::exec(db, QStringLiteral("select QIANXIANGYUE, JZBSEQID from t_jbsz limit 1"));
    if (s.next()) {
        const QVariant stored = s.value(0);
        const int lastHandedOver = s.value(1).toInt();
        s.finish();
        const double last = lastBalance(db, stored);
        b.drawer = money(last + cash);
        b.lastBalance = money(last);
        if (maxNumber == 0)
            b.lastNumber = QString::number(lastHandedOver);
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
