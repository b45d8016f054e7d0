/*
 * Posts one money action. PostMoneyAction runs the caller's checks in order and refuses on the
 * first one that fails. Otherwise it posts, in one transaction, a settlement row, a journal row
 * and the account movement. For a transfer it also posts the opposite-kind rows on the second
 * account. A table maps each action kind to its settlement kind, business kind, class, item and
 * direction, and oppositeKind pairs the kinds. Exceptions thrown under PostMoneyAction's try
 * become a Failed result.
 */
#include "finance/moneyaction.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "documents/postingsteps.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QDateTime>
#include <cmath>

namespace {

const QList<MoneyActionKindRow> &kindTable()
{
    using K = MoneyActionKind;
    const MoneyDirection in = MoneyDirection::In, out = MoneyDirection::Out;
    // Each kind appears once, and oppositeKind pairs the rows two by two; for example, Deposit 存入
    // In with Withdraw 取出 Out.
    static const QList<MoneyActionKindRow> rows = {
        {K::OtherIncome, "收入", "其它收入", "收入", "其它收入", in},
        {K::OtherExpense, "支出", "其它支出", "支出", "其它支出", out},
        {K::Borrow, "借入", "对外借入", "收入", "账户借入", in},
        {K::Repay, "还款", "对外借入", "支出", "账户还款", out},
        {K::Collect, "收回", "对外借出", "收入", "账户收款", in},
        {K::Lend, "借出", "对外借出", "支出", "账户借出", out},
        {K::Deposit, "存入", "银行存取", "收入", "账户存入", in},
        {K::Withdraw, "取出", "银行存取", "支出", "账户取出", out},
    };
    return rows;
}

MoneyActionResult refused(const MoneyActionCheck &check)
{
    MoneyActionResult r;
    r.outcome = MoneyActionResult::Refused;
    r.message = check.message;
    r.focus = check.focus;
    return r;
}

MoneyActionResult failed(const std::exception &e)
{
    MoneyActionResult r;
    r.outcome = MoneyActionResult::Failed;
    r.message = FailureText::message(QStringLiteral("操作失败"), e);
    // error keeps the raw what() text beside the worded message.
    r.error = QString::fromUtf8(e.what());
    return r;
}

// The first check that the action does not pass; null when it passes all.
const MoneyActionCheck *firstFailing(const MoneyAction &a, const QList<MoneyActionCheck> &checks,
                                     const PostingSteps &steps)
{
    for (const MoneyActionCheck &c : checks) {
        bool passes = true;
        switch (c.check) {
        // Each check trims its text first, so text of only blanks fails Partner and Handler.
        case MoneyCheck::Partner: passes = !a.partner.trimmed().isEmpty(); break;
        case MoneyCheck::Handler: passes = !a.handler.trimmed().isEmpty(); break;
        case MoneyCheck::HandlerFound:
            passes = !a.handler.trimmed().isEmpty() && steps.employeeId(a.handler.trimmed()) >= 0;
            break;
        case MoneyCheck::Account:
            passes = !a.account.trimmed().isEmpty() && steps.accountExists(a.account.trimmed());
            break;
        case MoneyCheck::SecondAccount:
            // An empty second account passes; the action is then not a transfer.
            passes = a.secondAccount.trimmed().isEmpty() || steps.accountExists(a.secondAccount.trimmed());
            break;
        case MoneyCheck::Amount: {
            double x = 0;
            // An amount that reads but equals zero fails, so 0.00 is refused.
            passes = readMoneyAmount(a.amount, &x) && x != 0;
            break;
        }
        }
        if (!passes)
            return &c;
    }
    return nullptr;
}

// Moves the movement's account, which the checks found: one that has gone
// since is a failure, so that no action is booked without its account.
void moveCheckedAccount(MoneyBooking &money, const MoneyMovement &m)
{
    if (!money.moveAccount(m, false))
        throw SqlError(QStringLiteral("账户已不存在"), m.account);
}

void setKind(MoneyMovement &m, MoneyActionKind kind)
{
    const MoneyActionKindRow &row = moneyActionKind(kind);
    m.jslx = row.jslx;
    m.ywlx = row.ywlx;
    m.szlb = row.szlb;
    m.szxm = row.szxm;
    m.direction = row.direction;
}

int post(const MoneyAction &a, PostingSteps &steps)
{
    MoneyBooking money(steps);
    double x = 0;
    // A text that does not read leaves x at 0.
    readMoneyAmount(a.amount, &x);

    MoneyMovement m;
    const QDateTime now = QDateTime::currentDateTime();
    // An invalid business date falls back to today, while the operation time is always now.
    m.fsrq = DateText::stored(a.businessDate.isValid() ? a.businessDate : now.date());
    m.czrq = DateText::stored(now);

    Sql::Transaction transaction(steps.db());
    // The account-partner flag takes precedence over a typed partner.
    if (a.accountPartner) {
        m.companyid = money.ensureAccountPartner();
        m.companyinfo = MoneyBooking::accountPartnerName();
    } else if (!a.partner.trimmed().isEmpty()) {
        m.companyid = steps.partnerId(a.partner.trimmed());
        // When the lookup gives id 0, the partner name is left empty too.
        if (m.companyid != 0)
            m.companyinfo = a.partner.trimmed();
    }
    if (!a.handler.trimmed().isEmpty())
        m.jbrid = qMax(0, steps.employeeId(a.handler.trimmed()));
    m.jsbseqid = NextSettleSeqId();
    setKind(m, a.kind);
    m.amount = x;
    // The whole amount counts as settled at once: amount, jsamount, yjs and money are all x, and
    // wjs is 0.
    m.jsamount = x;
    m.yjs = x;
    m.wjs = 0;
    m.money = x;
    m.account = a.account.trimmed();
    m.userid = a.operatorId;
    m.bz = a.note.trimmed();

    // The order is settlement, then journal, then account. A missing account throws after the rows
    // are written, so the commit below is not reached.
    money.postSettlement(m);
    money.postJournal(m);
    moveCheckedAccount(money, m);

    // A transfer: the same amount the other way through the second account.
    // Its settlement row keeps the action's serial; its journal row takes the
    // next one, which sees the rows just written in this transaction.
    const QString second = a.secondAccount.trimmed();
    if (!second.isEmpty()) {
        // The copy keeps partner, handler, dates, amounts and serial, and only kind and account
        // change. The second account is moved before its rows are written, so a missing second
        // account throws before them.
        MoneyMovement other = m;
        setKind(other, oppositeKind(a.kind));
        other.account = second;
        moveCheckedAccount(money, other);
        money.postSettlement(other);
        other.jsbseqid = NextSettleSeqId();
        money.postJournal(other);
    }
    transaction.commit();
    // The returned serial is the first leg's, not the transfer journal's.
    return m.jsbseqid;
}

} // namespace

const MoneyActionKindRow &moneyActionKind(MoneyActionKind kind)
{
    for (const MoneyActionKindRow &row : kindTable())
        if (row.kind == kind)
            return row;
    // A kind not in the table gets the first row, other income.
    return kindTable().first();
}

MoneyActionKind oppositeKind(MoneyActionKind kind)
{
    switch (kind) {
    case MoneyActionKind::OtherIncome: return MoneyActionKind::OtherExpense;
    case MoneyActionKind::OtherExpense: return MoneyActionKind::OtherIncome;
    case MoneyActionKind::Borrow: return MoneyActionKind::Repay;
    case MoneyActionKind::Repay: return MoneyActionKind::Borrow;
    case MoneyActionKind::Collect: return MoneyActionKind::Lend;
    case MoneyActionKind::Lend: return MoneyActionKind::Collect;
    case MoneyActionKind::Deposit: return MoneyActionKind::Withdraw;
    case MoneyActionKind::Withdraw: return MoneyActionKind::Deposit;
    }
    return kind;
}

bool readMoneyAmount(const QString &text, double *value)
{
    // The text is read with two places within the money limits. If it is refused, *value is left
    // untouched.
    const TypedNumber typed = TypedNumber::read(text, 2, NumberLimits::money);
    if (!typed.ok())
        return false;
    *value = typed.value;
    return true;
}

MoneyActionResult PostMoneyAction(const MoneyAction &action, const QList<MoneyActionCheck> &checks)
{
    try {
        // Built inside the try, so a failure while setting up the steps also becomes a Failed
        // result.
        PostingSteps steps(Sql::connection());
        // The checks run before post opens its transaction.
        if (const MoneyActionCheck *c = firstFailing(action, checks, steps))
            return refused(*c);
        MoneyActionResult r;
        r.jsbseqid = post(action, steps);
        r.outcome = MoneyActionResult::Posted;
        r.message = QStringLiteral("操作成功");
        return r;
    } catch (const std::exception &e) {
        return failed(e);
    }
}
