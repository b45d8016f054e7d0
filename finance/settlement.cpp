/*
 * Settles part or all of an open payable or receivable item. SettleOpenItem first checks the
 * account, the amount and the handler. Then, inside one transaction, it rereads the item, picks
 * its rule, reduces the item and writes the settlement row, the journal row and the account move
 * through MoneyBooking. The rule table chooses the journal's category, item and direction, and how
 * the account moves, from the side, the business type and the sign. A refusal returns before the
 * commit, and any std::exception becomes a Failed result that has committed nothing.
 */
#include "finance/settlement.h"

#include "app/formkit.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "database/keyalloc.h"
#include "documents/postingsteps.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QDateTime>
#include <cmath>

namespace {

// Each row holds side, ywlx, sign, szlb, szxm, the journal direction, the account direction and
// the multiplier for the account's amount.
const QList<SettlementRule> &rules()
{
    using S = OpenItemSide;
    const MoneyDirection in = MoneyDirection::In, out = MoneyDirection::Out;
    // A negative price adjustment books the refund as income in the journal
    // but lowers the account's expense total instead of raising its income.
    static const QList<SettlementRule> table = {
        {S::Payable, "购进调价", 1, "支出", "调价支出", out, out, 1},
        {S::Payable, "购进调价", -1, "收入", "调价收入", in, out, -1},
        {S::Payable, "购进入库", 1, "支出", "支付货款", out, out, 1},
        {S::Payable, "异动入库", 1, "支出", "异动支付", out, out, 1},
        {S::Payable, "购进退货", -1, "收入", "收退货款", in, in, 1},
        {S::Payable, "异动出库", -1, "收入", "异动收入", in, in, 1},
        {S::Receivable, "销售出库", 1, "收入", "收销售款", in, in, 1},
        {S::Receivable, "销售退回", -1, "支出", "退销售款", out, out, 1},
    };
    return table;
}

SettlementResult refused(const QString &message, const QString &focus)
{
    SettlementResult r;
    r.outcome = SettlementResult::Refused;
    r.message = message;
    r.focus = focus;
    return r;
}

const QString amountBox = QStringLiteral("cxclcdt3");

} // namespace

const SettlementRule *settlementRule(OpenItemSide side, const QString &ywlx, double amount)
{
    // OpenItems::sign supplies the sign. A side, ywlx and sign that match no row give null.
    const int s = OpenItems::sign(side, ywlx, amount);
    for (const SettlementRule &r : rules())
        if (r.side == side && r.ywlx == ywlx && r.sign == s)
            return &r;
    return nullptr;
}

QString settlementAccountMessage(OpenItemSide side)
{
    return side == OpenItemSide::Payable ? QStringLiteral("请选择有效【应付账户】") : QStringLiteral("请选择有效【应收账户】");
}

SettlementResult SettleOpenItem(const SettlementInput &in)
{
    try {
        PostingSteps steps(Sql::connection());
        OpenItems items(steps);
        const QString account = in.account.trimmed();
        // The account is checked first, with focus on cxtxtdt5; the amount and the handler come
        // after it.
        if (account.isEmpty() || !steps.accountExists(account))
            return refused(settlementAccountMessage(in.side), QStringLiteral("cxtxtdt5"));
        // A plain decimal of at most two places below the money limit: NaN,
        // inf, 1e308 or a scanned barcode is refused, never booked. An empty
        // box or an amount not above 0 asks for a positive number; any other
        // refusal says what is wrong with the number ("结算金额最多2位小数").
        const NumberRule amountRule = NumberRule::money(NumberRule::AnySign);
        const TypedNumber typed = TypedNumber::read(in.amount, amountRule.decimals, amountRule.limit);
        const double x = typed.value;
        if (!typed.ok() && typed.status != TypedNumber::Empty)
            return refused(numberRefusal(in.amount, QStringLiteral("结算金额"), amountRule), amountBox);
        if (!typed.ok() || x <= 0)
            return refused(QStringLiteral("请输入有效结算金额,(提示:请输入正数)"), amountBox);
        const QString handler = in.handler.trimmed();
        // An empty handler is refused without a lookup, as is any id below 0.
        const int jbrid = handler.isEmpty() ? -1 : steps.employeeId(handler);
        if (jbrid < 0)
            return refused(QStringLiteral("请选择有效【经办人】"), QStringLiteral("cxtxtdt3"));

        const QDateTime now = QDateTime::currentDateTime();
        // The item is read only after the transaction opens, so the fit check and the writes work
        // on the same reading. Every return from here on skips the commit.
        Sql::Transaction transaction(steps.db());
        // The item as it stands now: another workstation may have settled it.
        OpenItem item;
        if (!items.read(in.side, in.itemId, &item))
            return refused(QStringLiteral("该票据已结算完毕，请重新查询"), QString());
        // The last guard of the item as read (an empty figure rebuilt), before
        // anything is written.
        for (double v : {item.amount, item.yjs, item.wjs, x})
            Figures::requireAmount(v, Figures::ofDocument(item.ywlx, item.bseqid, QStringLiteral("票据金额超出范围")));
        const SettlementRule *rule = settlementRule(in.side, item.ywlx, item.amount);
        // An item whose type and sign match no rule returns a default result and writes nothing.
        if (!rule)
            return SettlementResult{};
        if (!OpenItems::fits(item, rule->sign, x))
            return refused(QStringLiteral("结算金额超出票据未结算金额，请重新输入结算金额"), amountBox);

        bool removed = false;
        // settle returns the item's figures after this settlement and reports through removed
        // whether the item is gone.
        const OpenItem after = items.settle(in.side, item, rule->sign, x, &removed);

        MoneyMovement m;
        m.jsbseqid = NextSettleSeqId();
        m.companyid = item.companyid;
        m.amount = item.amount;
        m.bseqid = item.bseqid;
        m.yhje = 0.0;
        m.userid = in.operatorId;
        m.jbrid = jbrid;
        m.fsrq = DateText::stored(in.businessDate.isValid() ? in.businessDate : now.date());
        m.czrq = DateText::stored(now);
        m.bz = in.note.trimmed();
        m.jslx = in.side == OpenItemSide::Payable ? QStringLiteral("应付") : QStringLiteral("应收");
        m.ywlx = item.ywlx;
        m.companyinfo = item.companyinfo;
        // jsamount carries the rule's sign while money stays the positive x. Settling 30 against a
        // 销售退回 stores jsamount -30 and journals 30 out.
        m.jsamount = rule->sign * x;
        m.yjs = after.yjs;
        m.wjs = after.wjs;
        m.szlb = rule->szlb;
        m.szxm = rule->szxm;
        m.direction = rule->journal;
        m.money = x;
        m.account = account;
        m.jsfs = QString(QLatin1String(""));

        MoneyBooking money(steps);
        money.postSettlement(m);
        money.postJournal(m);
        MoneyMovement accountMove = m;
        accountMove.direction = rule->account;
        // For 购进调价 with sign -1 and x = 50, the journal books 50 in while the account moves out by
        // -50.
        accountMove.money = rule->accountMoney * x;
        // A missing account throws, so the catch reports the failure and the commit is never
        // reached.
        if (!money.moveAccount(accountMove, false))
            throw SqlError(QStringLiteral("账户已不存在"), account);
        transaction.commit();

        SettlementResult r;
        r.outcome = SettlementResult::Settled;
        r.removed = removed;
        r.jsbseqid = m.jsbseqid;
        return r;
    } catch (const std::exception &e) {
        SettlementResult r;
        r.outcome = SettlementResult::Failed;
        // message joins the fixed failure text with FailureText's reason; error keeps the
        // exception's raw text.
        r.message = FailureText::message(QStringLiteral("结算失败，数据未作任何修改"), e);
        r.error = QString::fromUtf8(e.what());
        return r;
    }
}
