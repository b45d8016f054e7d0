#include "pos/settlement.h"

#include "common/numbers.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString twoDecimals(double v)
{
    return QString::asprintf("%.2f", v);
}

QString zeroIfEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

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

qint64 Settlement::dueCents(const QString &totalText, double percent)
{
    return Cents::percentOf(Cents::fromAmount(totalText.trimmed().toDouble()), percent);
}

void Settlement::discountChanged()
{
    if (discount.trimmed().isEmpty())
        discount = QStringLiteral("100");
    const qint64 cents = dueCents(total, number(discount));
    due = QString::number(Cents::toAmount(cents), 'g', 15);
    cash = due;
    roundOff = QStringLiteral("0");
    bankCard = QStringLiteral("0");
    change = QStringLiteral("0");
}

void Settlement::discountLeft()
{
    const QString d = discount.trimmed();
    bool ok = false;
    const qint64 p = d.toLongLong(&ok);
    if (d.isEmpty() || (ok && (p == 0 || p > 100)) || !ok) {
        discount = QStringLiteral("100");
        discountChanged();
    }
}

void Settlement::roundOffChanged()
{
    roundOff = zeroIfEmpty(roundOff);
    cash = twoDecimals(number(due) - number(roundOff));
    change = QStringLiteral("0");
}

void Settlement::recomputeChange()
{
    change = twoDecimals(number(cash) + number(bankCard) + number(storedValue) + number(roundOff) - number(due));
}

void Settlement::storedValueChanged()
{
    storedValue = zeroIfEmpty(storedValue);
    roundOff = zeroIfEmpty(roundOff);
    recomputeChange();
}

void Settlement::bankCardChanged()
{
    bankCard = zeroIfEmpty(bankCard);
    roundOff = zeroIfEmpty(roundOff);
    recomputeChange();
}

void Settlement::cashChanged()
{
    cash = zeroIfEmpty(cash);
    recomputeChange();
}

void Settlement::cashLeft()
{
    cash = zeroIfEmpty(cash);
}

double Settlement::toPay() const
{
    return number(due) - number(roundOff);
}

bool Settlement::check(const QSqlDatabase &db, const QString &card, QString *message, QString *focus) const
{
    const struct {
        const QString &text;
        const char *name;
        const char *box;
    } payments[] = {{roundOff, "手动抹零金额", "cxclcdt4"},
                    {storedValue, "充值卡", "cxclcdt7"},
                    {bankCard, "银联卡", "cxclcdt3"},
                    {cash, "实收", "cxclcdt2"}};
    for (const auto &p : payments) {
        if (number(p.text) < 0) {
            *message = QString::fromUtf8(p.name) + QStringLiteral("金额不能为负数，请重新输入！");
            *focus = QString::fromLatin1(p.box);
            return false;
        }
    }
    if (Cents::fromAmount(number(change)) < 0) {
        *message = QStringLiteral("应收金额:") + twoDecimals(toPay()) + QStringLiteral(",实收金额不足，请重新输入！");
        *focus = QStringLiteral("cxclcdt2");
        return false;
    }
    // Change comes only from cash: stored value and bank card together may not exceed what is to pay.
    if (Cents::fromAmount(number(storedValue)) + Cents::fromAmount(number(bankCard)) > Cents::fromAmount(toPay())) {
        *message = QStringLiteral("充值卡与银联卡金额合计超出应收金额:") + twoDecimals(toPay())
                   + QStringLiteral("，找零只能来自现金，请重新输入！");
        *focus = QStringLiteral("cxclcdt3");
        return false;
    }
    const QString sv = storedValue.trimmed();
    if (!sv.isEmpty() && sv != QLatin1String("0")) {
        if (card.trimmed().isEmpty()) {
            *message = QStringLiteral("您选择的的是会员充值卡付款,请回到销售窗口选择一个会员");
            *focus = QStringLiteral("cxclcdt7");
            return false;
        }
        QSqlQuery m = Sql::exec(db, QStringLiteral("select dzqb from t_member where card=:a limit 1"),
                                {{QStringLiteral("a"), card.trimmed()}});
        if (!m.next()) {
            *message = QStringLiteral("您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员");
            *focus = QStringLiteral("cxclcdt7");
            return false;
        }
        if (Cents::fromAmount(number(sv)) > Cents::fromAmount(m.value(0).toDouble())) {
            *message = QStringLiteral("您输入的会员充值卡金额超出卡本身余额，请重新输入");
            *focus = QStringLiteral("cxclcdt7");
            return false;
        }
    }
    return true;
}
