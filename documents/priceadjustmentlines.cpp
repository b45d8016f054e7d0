#include "documents/priceadjustmentlines.h"

#include "common/numbers.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

#include <QtMath>

namespace {

bool zeroOrEmpty(const QString &typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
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
                                            const QString &differenceTyped, const QString &store)
{
    if (goodsIdText.trimmed().isEmpty())
        return refused(QStringLiteral("请重新选择商品信息！"), QStringLiteral("cxtxtdt4"));
    if (zeroOrEmpty(quantityTyped))
        return refused(QStringLiteral("调整数量为0,该商品不需要进行调价操作！"), QStringLiteral("cxclcdt1"));
    if (zeroOrEmpty(differenceTyped))
        return refused(QStringLiteral("差价为0,该商品不需要进行调价操作！"), QStringLiteral("cxclcdt2"));
    const double quantity = quantityTyped.trimmed().toDouble();
    const double difference = differenceTyped.trimmed().toDouble();
    const int n = Sql::exec(m_db,
                            QStringLiteral("insert into t_buy_tj (goodsid, goods, spec, unit, company, color, price, total, "
                                           "amount, store, bz, workstation) select goodsid, goods, spec, unit, company, "
                                           "color, :p, :t, :a, :s, bz, :workstation from t_goods_info where goodsid=:g"),
                            WorkstationLines::params({{QStringLiteral(":g"), goodsIdText.trimmed().toLongLong()},
                                                      {QStringLiteral(":p"), RoundTo6(difference)},
                                                      {QStringLiteral(":t"), RoundTo6(quantity)},
                                                      {QStringLiteral(":a"), RoundTo6(quantity * difference)},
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
    // Amounts carry six decimals at most: shown without trailing zeros, so
    // -12.5 shows 12.5 and 0 shows 0 (and no exponent for tiny sums).
    QString text = QString::number(sum == 0 ? 0.0 : -sum, 'f', 6);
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
    return QString::number(RoundTo2(size - discount.trimmed().toDouble()), 'f', 2);
}
