#include "documents/priceadjustmentlines.h"

#include "common/numbers.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

#include <QtMath>

namespace {

// A quantity or difference that changes nothing: empty, or 0 at six places
// however written ("0", "0.0", "-0").
bool zeroOrEmpty(const QString &typed)
{
    return typed.trimmed().isEmpty() || LineFigures::isZero(typed);
}

ScratchLineResult refused(const QString &message, const QString &focus)
{
    ScratchLineResult r;
    r.message = message;
    r.focus = focus;
    return r;
}

} // namespace

PriceAdjustmentLines::PriceAdjustmentLines(const QSqlDatabase &db) : m_db(db)
{
}

ScratchLineResult PriceAdjustmentLines::add(const QString &goodsIdText, const QString &quantityTyped,
                                            const QString &differenceTyped, const QString &store,
                                            const QString &receivedText)
{
    if (goodsIdText.trimmed().isEmpty())
        return refused(QStringLiteral("请重新选择商品信息！"), QStringLiteral("cxtxtdt4"));
    if (zeroOrEmpty(quantityTyped))
        return refused(QStringLiteral("调整数量为0,该商品不需要进行调价操作！"), QStringLiteral("cxclcdt1"));
    QString refusal = LineFigures::quantityRefusal(quantityTyped, QStringLiteral("数量"));
    if (!refusal.isEmpty())
        return refused(refusal, QStringLiteral("cxclcdt1"));
    // No more can be revalued than the receipt line brought in.
    const TypedNumber received = TypedNumber::read(receivedText, 6, NumberLimits::quantity);
    const double adjusted = RoundTo6(LineFigures::value(quantityTyped));
    if (received.ok() && qAbs(adjusted) > qAbs(RoundTo6(received.value))) {
        const QVariant goods = Sql::scalar(m_db, QStringLiteral("select goods from t_goods_info where goodsid=:g"),
                                           {{QStringLiteral("g"), goodsIdText.trimmed().toLongLong()}});
        if (!goods.isValid())
            return refused(QStringLiteral("请检查商品信息后重新录入！"), QStringLiteral("cxtxtdt4"));
        return refused(QStringLiteral("商品【%1】的调价数量%2超过所选入库单行的数量%3")
                           .arg(goods.toString(), figureText(adjusted, 6, 0), figureText(received.value, 6, 0)),
                       QStringLiteral("cxclcdt1"));
    }
    if (zeroOrEmpty(differenceTyped))
        return refused(QStringLiteral("差价为0,该商品不需要进行调价操作！"), QStringLiteral("cxclcdt2"));
    refusal = LineFigures::priceRefusal(differenceTyped, QStringLiteral("差价"));
    if (!refusal.isEmpty())
        return refused(refusal, QStringLiteral("cxclcdt2"));
    const double quantity = LineFigures::value(quantityTyped);
    const double difference = LineFigures::value(differenceTyped);
    refusal = LineFigures::amountRefusal(quantity, difference);
    if (!refusal.isEmpty())
        return refused(refusal, QStringLiteral("cxclcdt2"));
    const int n = Sql::exec(m_db,
                            QStringLiteral("insert into t_buy_tj (goodsid, goods, spec, unit, company, color, price, total, "
                                           "amount, store, bz, workstation) select goodsid, goods, spec, unit, company, "
                                           "color, :p, :t, :a, :s, bz, :workstation from t_goods_info where goodsid=:g"),
                            WorkstationLines::params({{QStringLiteral(":g"), goodsIdText.trimmed().toLongLong()},
                                                      {QStringLiteral(":p"), RoundTo6(difference)},
                                                      {QStringLiteral(":t"), RoundTo6(quantity)},
                                                      {QStringLiteral(":a"), LineFigures::amount(quantity, difference)},
                                                      {QStringLiteral(":s"), store}}))
                      .numRowsAffected();
    if (n <= 0)
        return refused(QStringLiteral("请检查商品信息后重新录入！"), QStringLiteral("cxtxtdt4"));
    ScratchLineResult r;
    r.added = true;
    return r;
}

QString PriceAdjustmentLines::settledText(const QString &footerText, const QVariant &amountSum)
{
    if (footerText.isEmpty())
        return QStringLiteral("0");
    const double sum = amountSum.toDouble();
    if (sum > 0)
        return footerText;
    // In whole cents, as the settled amount is taken, shown without trailing
    // zeros: -12.5 shows 12.5, -12.345 shows 12.35 and 0 shows 0.
    const double size = RoundTo2(-sum);
    QString text = QString::number(size == 0 ? 0.0 : size, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString PriceAdjustmentLines::settledText(const QString &footerText, const QVariant &amountSum, const QString &discount)
{
    if (footerText.isEmpty())
        return QStringLiteral("0");
    const double size = qAbs(amountSum.toDouble());
    const TypedNumber d = TypedNumber::read(discount, 30, NumberLimits::money);
    if (d.status == TypedNumber::Empty)
        return QString::number(RoundTo2(size), 'f', 2);
    if (!d.ok())
        return QString();
    return QString::number(RoundTo2(size - d.value), 'f', 2);
}
