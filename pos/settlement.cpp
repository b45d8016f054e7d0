#include "pos/settlement.h"

#include "app/formkit.h"
#include "common/numbers.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString twoDecimals(qint64 cents)
{
    return QString::asprintf("%.2f", Cents::toAmount(cents));
}

QString zeroIfEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

const NumberRule AmountBox = NumberRule::money(NumberRule::AnySign);

} // namespace

Settlement Settlement::opening(const QString &totalText)
{
    Settlement s;
    s.total = totalText;
    s.discount = QStringLiteral("100");
    s.due = totalText;
    s.roundOff = QStringLiteral("0");
    s.storedValue = QStringLiteral("0");
    s.bankCard = QStringLiteral("0");
    s.cash = totalText;
    s.change = QStringLiteral("0");
    return s;
}

std::optional<qint64> Settlement::dueCents(const QString &totalText, double percent)
{
    // The slip total may exceed what a cashier types, never what cents count.
    const TypedNumber t = TypedNumber::read(totalText, 2, Cents::largestAmount);
    if (!t.ok())
        return std::nullopt;
    return Cents::percentOf(Cents::fromAmount(t.value), percent);
}

std::optional<qint64> Settlement::cents(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const TypedNumber n = TypedNumber::read(text, AmountBox.decimals, AmountBox.limit);
    if (!n.ok())
        return std::nullopt;
    return Cents::fromAmount(n.value);
}

std::optional<int> Settlement::percent() const
{
    return TypedDiscount::read(discount);
}

std::optional<qint64> Settlement::changeCents() const
{
    const auto c = cents(cash), b = cents(bankCard), s = cents(storedValue), r = cents(roundOff), d = cents(due);
    if (!c || !b || !s || !r || !d)
        return std::nullopt;
    return *c + *b + *s + *r - *d;
}

void Settlement::discountChanged()
{
    if (discount.trimmed().isEmpty())
        discount = QStringLiteral("100");
    // While a percentage is being typed it may pass 100 (the rule on leaving
    // brings it back); what is no number yet changes nothing.
    const TypedNumber p = TypedNumber::read(discount, 0, 1000);
    const std::optional<qint64> dueNow = p.ok() ? dueCents(total, p.value) : std::nullopt;
    if (!dueNow)
        return;
    due = twoDecimals(*dueNow);
    roundOff = QStringLiteral("0");
    // A card amount the terminal has already charged, and the stored value,
    // stay: what no longer fits under the new amount due shows as change,
    // which the posting refuses (change comes only from cash), so the
    // cashier sees it and puts it right. Dropping it here would also drop it
    // on every keystroke that passes a smaller percentage ("9" of "90").
    settleCash();
}

void Settlement::discountLeft()
{
    if (!percent()) {
        discount = QStringLiteral("100");
        discountChanged();
    }
}

void Settlement::roundOffChanged()
{
    roundOff = zeroIfEmpty(roundOff);
    settleCash();
}

void Settlement::settleCash()
{
    if (!cashTyped) {
        const auto d = cents(due), r = cents(roundOff), b = cents(bankCard), s = cents(storedValue);
        if (d && r && b && s)
            cash = twoDecimals(qMax<qint64>(0, *d - *r - *b - *s));
    }
    recomputeChange();
}

void Settlement::recomputeChange()
{
    const std::optional<qint64> c = changeCents();
    change = c ? twoDecimals(*c) : QString();
}

void Settlement::storedValueChanged()
{
    storedValueLast = true;
    storedValue = zeroIfEmpty(storedValue);
    roundOff = zeroIfEmpty(roundOff);
    settleCash();
}

void Settlement::bankCardChanged()
{
    storedValueLast = false;
    bankCard = zeroIfEmpty(bankCard);
    roundOff = zeroIfEmpty(roundOff);
    settleCash();
}

void Settlement::cashChanged()
{
    cashTyped = true;
    cash = zeroIfEmpty(cash);
    recomputeChange();
}

void Settlement::cashLeft()
{
    cash = zeroIfEmpty(cash);
}

Settlement::Amounts Settlement::amounts() const
{
    Amounts a;
    a.percent = percent().value_or(100);
    const TypedNumber t = TypedNumber::read(total, 2, Cents::largestAmount);
    a.total = t.ok() ? Cents::fromAmount(t.value) : 0;
    a.due = dueCents(total, a.percent).value_or(0);
    a.roundOff = cents(roundOff).value_or(0);
    a.storedValue = cents(storedValue).value_or(0);
    a.bankCard = cents(bankCard).value_or(0);
    a.cash = cents(cash).value_or(0);
    a.change = a.cash + a.bankCard + a.storedValue + a.roundOff - a.due;
    return a;
}

bool Settlement::check(const QSqlDatabase &db, const QString &card, QString *message, QString *focus,
                       Settlement *reconciled) const
{
    const auto refuse = [&](const QString &text, const char *box) {
        *message = text;
        *focus = QString::fromLatin1(box);
        return false;
    };
    const std::optional<int> p = percent();
    if (!p)
        return refuse(TypedDiscount::refusal(discount, QStringLiteral("整单折扣")), "cxtxtdt1");
    const std::optional<qint64> dueNow = dueCents(total, *p);
    if (!dueNow)
        return refuse(QStringLiteral("合计金额超出范围"), "cxclcdt2");

    const struct {
        const QString &text;
        const char *name;
        const char *box;
    } payments[] = {{roundOff, "手动抹零金额", "cxclcdt4"},
                    {storedValue, "充值卡", "cxclcdt7"},
                    {bankCard, "银联卡", "cxclcdt3"},
                    {cash, "实收", "cxclcdt2"}};
    for (const auto &pay : payments) {
        const QString name = QString::fromUtf8(pay.name);
        const std::optional<qint64> c = cents(pay.text);
        if (!c)
            return refuse(numberRefusal(pay.text, name, AmountBox), pay.box);
        // "手动抹零金额" names its amount already.
        if (*c < 0)
            return refuse(name + (name.endsWith(QStringLiteral("金额")) ? QString() : QStringLiteral("金额"))
                              + QStringLiteral("不能为负数，请重新输入！"),
                          pay.box);
        // More waived than is due leaves a negative amount to pay, which
        // every payment box would then be blamed for.
        if (&pay.text == &roundOff && *c > *dueNow)
            return refuse(QStringLiteral("手动抹零金额不能大于应收金额:") + twoDecimals(*dueNow)
                              + QStringLiteral("，请重新输入！"),
                          pay.box);
    }

    // The change is what the fields make, never what a box last showed: a
    // rule that reset 实收 while a card amount stood would otherwise book
    // the card on top of the whole sale in cash.
    Settlement fields = *this;
    fields.due = twoDecimals(*dueNow);
    const Amounts a = fields.amounts();
    const qint64 toPay = a.due - a.roundOff;
    if (a.change < 0)
        return refuse(QStringLiteral("应收金额:") + twoDecimals(toPay) + QStringLiteral(",实收金额不足，请重新输入！"),
                      "cxclcdt2");
    const std::optional<qint64> shownChange = change.trimmed().isEmpty() ? std::nullopt : cents(change);
    if (cents(due) != dueNow || shownChange != a.change) {
        fields.change = twoDecimals(a.change);
        if (reconciled)
            *reconciled = fields;
        return refuse(QStringLiteral("按实收、银联卡、充值卡和抹零，找零应为") + fields.change
                          + QStringLiteral("，已重新计算，请核对后再结算！"),
                      "cxclcdt2");
    }
    // Change comes only from cash: stored value and bank card together may not exceed what is to pay.
    // The focus goes to the card box that holds an amount, of two to the one typed last.
    if (a.storedValue + a.bankCard > toPay)
        return refuse(QStringLiteral("充值卡与银联卡金额合计超出应收金额:") + twoDecimals(toPay)
                          + QStringLiteral("，找零只能来自现金，请重新输入！"),
                      a.bankCard == 0 || (a.storedValue != 0 && storedValueLast) ? "cxclcdt7" : "cxclcdt3");
    if (a.storedValue > 0) {
        if (card.trimmed().isEmpty())
            return refuse(QStringLiteral("您选择的的是会员充值卡付款,请回到销售窗口选择一个会员"), "cxclcdt7");
        QSqlQuery m = Sql::exec(db, QStringLiteral("select dzqb from t_member where card=:a limit 1"),
                                {{QStringLiteral("a"), card.trimmed()}});
        if (!m.next())
            return refuse(QStringLiteral("您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员"), "cxclcdt7");
        // A balance that cannot be counted covers nothing.
        const std::optional<qint64> balance = Cents::tryFromAmount(m.value(0).toDouble());
        if (!balance || a.storedValue > *balance)
            return refuse(QStringLiteral("您输入的会员充值卡金额超出卡本身余额，请重新输入"), "cxclcdt7");
    }
    return true;
}
