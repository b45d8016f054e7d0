/*
 * Checks and appends this workstation's purchase price-adjustment lines, and works out the settled
 * amount text the document shows. add runs a fixed series of checks on the typed goods, quantity
 * and difference. Each failed check returns a ScratchLineResult with a message and the control to
 * focus, and only then is one t_buy_tj row copied from the goods record. The bound per purchase
 * line is checked in two places: add asks adjustedAgainst for the sum of the saved lines, and
 * linesRefusal reads every line once and sums them in memory. Both compare through beyond, so they
 * round alike. The two settledText overloads depend only on their arguments.
 */
#include "documents/priceadjustmentlines.h"

#include "common/numbers.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

#include <QHash>
#include <QVector>
#include <QtMath>

namespace {

// A quantity or difference that changes nothing: empty, or 0 at six places
// however written ("0", "0.0", "-0").
bool zeroOrEmpty(const QString &typed)
{
    // Blank text is caught by the trimmed check before LineFigures::isZero is asked.
    return typed.trimmed().isEmpty() || LineFigures::isZero(typed);
}

// Only the message and the control to focus are set; add sets added only after an insert that
// affected a row.
ScratchLineResult refused(const QString &message, const QString &focus)
{
    ScratchLineResult r;
    r.message = message;
    r.focus = focus;
    return r;
}

// The kinds of the lines the receipt-line picker offers.
const QString PurchaseKinds = QStringLiteral("ywlx in ('购进入库','购进退货')");

QString quantityText(double value)
{
    // Six places, as quantities are kept by RoundTo6.
    return figureText(value, 6, 0);
}

// A line's quantity, with what the other lines of the document adjust
// against the same purchase line, beyond that line's quantity (limit, as
// the line holds it: a return line's is negative; the bound is its size).
bool beyond(double quantity, double others, double limit)
{
    // Equality passes. For example, a return line of -3 whose other lines total 4, against a limit
    // of -7, gives 3+4=7, which is not above 7. With others at 5 the sum is 8 and the line is
    // refused. Rounding the sum keeps float residue from tipping an exact fit over.
    return RoundTo6(qAbs(RoundTo6(quantity)) + others) > qAbs(RoundTo6(limit));
}

QString beyondMessage(const QString &goods, double quantity, double others, double limit)
{
    // The exact compare holds because others is either a RoundTo6 result or the literal 0.
    if (others == 0)
        return QStringLiteral("商品【%1】的调价数量%2超过所选入库单行的数量%3")
            .arg(goods, quantityText(quantity), quantityText(limit));
    // The sum is shown in sizes. Quantity -3 with others 5 shows 3, 5 and the total 8.
    const double size = qAbs(RoundTo6(quantity));
    return QStringLiteral("商品【%1】的调价数量%2加上本单对同一入库单行已调价的%3，合计%4超过所选入库单行的数量%5")
        .arg(goods, quantityText(size), quantityText(others), quantityText(RoundTo6(size + others)),
             quantityText(limit));
}

} // namespace

PriceAdjustmentLines::PriceAdjustmentLines(const QSqlDatabase &db) : m_db(db)
{
}

ScratchLineResult PriceAdjustmentLines::add(const QString &goodsIdText, const QString &quantityTyped,
                                            const QString &differenceTyped, const QString &store,
                                            const QString &receivedText, const QString &receiptLineText)
{
    // The order of the checks decides which refusal the user sees first.
    if (goodsIdText.trimmed().isEmpty())
        return refused(QStringLiteral("请重新选择商品信息！"), QStringLiteral("cxtxtdt4"));
    // The zero test comes before quantityRefusal, so "0" gets its own message.
    if (zeroOrEmpty(quantityTyped))
        return refused(QStringLiteral("调整数量为0,该商品不需要进行调价操作！"), QStringLiteral("cxclcdt1"));
    QString refusal = LineFigures::quantityRefusal(quantityTyped, QStringLiteral("数量"));
    if (!refusal.isEmpty())
        return refused(refusal, QStringLiteral("cxclcdt1"));
    // No more can be revalued than the receipt line brought in, over all the
    // lines of the document picked from it.
    const TypedNumber received = TypedNumber::read(receivedText, 6, NumberLimits::quantity);
    const double adjusted = RoundTo6(LineFigures::value(quantityTyped));
    // toLongLong yields 0 for empty or non-numeric text, which means no purchase line: no other
    // lines are summed and rkid is stored as null.
    const qint64 receiptLine = receiptLineText.trimmed().toLongLong();
    // The new line has no ID yet, so except is 0 and every saved line of this workstation with
    // that purchase line counts, except one with ID 0.
    const double others = receiptLine > 0 ? adjustedAgainst(receiptLine, 0) : 0;
    if (received.ok() && beyond(adjusted, others, received.value)) {
        // The goods name is looked up only for the message. If the record is gone, the goods
        // refusal is given instead.
        const QVariant goods = Sql::scalar(m_db, QStringLiteral("select goods from t_goods_info where goodsid=:g"),
                                           {{QStringLiteral("g"), goodsIdText.trimmed().toLongLong()}});
        if (!goods.isValid())
            return refused(QStringLiteral("请检查商品信息后重新录入！"), QStringLiteral("cxtxtdt4"));
        return refused(beyondMessage(goods.toString(), adjusted, others, received.value), QStringLiteral("cxclcdt1"));
    }
    // The difference is checked after the bound, so an over-bound quantity is reported even when
    // the difference is zero.
    if (zeroOrEmpty(differenceTyped))
        return refused(QStringLiteral("差价为0,该商品不需要进行调价操作！"), QStringLiteral("cxclcdt2"));
    refusal = LineFigures::priceRefusal(differenceTyped, QStringLiteral("差价"));
    if (!refusal.isEmpty())
        return refused(refusal, QStringLiteral("cxclcdt2"));
    const double quantity = LineFigures::value(quantityTyped);
    const double difference = LineFigures::value(differenceTyped);
    // The amount is computed from the typed values, not their rounded forms.
    refusal = LineFigures::amountRefusal(quantity, difference);
    if (!refusal.isEmpty())
        return refused(refusal, QStringLiteral("cxclcdt2"));
    // INSERT … SELECT copies the goods' texts and remark from t_goods_info. A goodsid with no
    // record inserts nothing, so n is 0. The :workstation placeholder is not among the listed
    // bindings and is left to WorkstationLines::params.
    const int n = Sql::exec(m_db,
                            QStringLiteral("insert into t_buy_tj (goodsid, goods, spec, unit, company, color, price, total, "
                                           "amount, store, bz, workstation, rkid) select goodsid, goods, spec, unit, "
                                           "company, color, :p, :t, :a, :s, bz, :workstation, :r from t_goods_info "
                                           "where goodsid=:g"),
                            WorkstationLines::params({{QStringLiteral(":g"), goodsIdText.trimmed().toLongLong()},
                                                      {QStringLiteral(":p"), RoundTo6(difference)},
                                                      {QStringLiteral(":t"), RoundTo6(quantity)},
                                                      {QStringLiteral(":a"), LineFigures::amount(quantity, difference)},
                                                      {QStringLiteral(":s"), store},
                                                      {QStringLiteral(":r"), receiptLine > 0 ? QVariant(receiptLine)
                                                                                             : QVariant()}}))
                      .numRowsAffected();
    if (n <= 0)
        return refused(QStringLiteral("请检查商品信息后重新录入！"), QStringLiteral("cxtxtdt4"));
    ScratchLineResult r;
    r.added = true;
    return r;
}

double PriceAdjustmentLines::adjustedAgainst(qint64 receiptLine, qint64 except) const
{
    // abs(total) lets return lines count by size. coalesce makes the sum 0 when no line matches.
    return RoundTo6(Sql::scalar(m_db,
                                QStringLiteral("select coalesce(sum(abs(total)), 0) from t_buy_tj where rkid=:r "
                                               "and ID<>:except and ")
                                    + WorkstationLines::condition(),
                                WorkstationLines::params({{QStringLiteral(":r"), receiptLine},
                                                          {QStringLiteral(":except"), except}}))
                        .toDouble());
}

QString PriceAdjustmentLines::linesRefusal(qint64 changedLine, double quantity) const
{
    struct Line
    {
        qint64 id = 0;
        QString goods;
        double total = 0;
        qint64 receiptLine = 0;  // 0: names none
        bool found = false;      // the purchase line it names is there
        double limit = 0;        // that line's quantity
    };
    // The changed line's quantity replaces its stored total before the sums are made, so every
    // check sees the edited value.
    QVector<Line> lines;
    QHash<qint64, double> adjusted;  // in size, per purchase line
    // Each line once, should the goods key repeat in the goods records.
    Sql::Rows r(m_db,
                QStringLiteral("select s.ID, coalesce(g.goods, s.goods), s.total, s.rkid, d.ID is not null, d.total "
                               "from t_buy_tj s left join t_goods_info g on g.goodsid = s.goodsid "
                               "left join t_bill_detail d on d.ID = s.rkid and d.goodsid = s.goodsid and d.")
                    + PurchaseKinds
                    + QStringLiteral(" where s.%1=? group by s.ID order by s.ID").arg(WorkstationLines::column()),
                {WorkstationLines::own()});
    while (r.next()) {
        const Sql::RowView &row = r.row();
        Line l;
        l.id = row.integer(0);
        l.goods = QString::fromUtf8(row.utf8(1));
        l.total = RoundTo6(l.id == changedLine ? quantity : row.real(2));
        l.receiptLine = row.isNull(3) ? 0 : row.integer(3);
        l.found = row.integer(4) != 0;
        l.limit = row.real(5);
        if (l.receiptLine != 0)
            adjusted[l.receiptLine] = RoundTo6(adjusted.value(l.receiptLine) + qAbs(l.total));
        lines.append(l);
    }

    for (const Line &l : qAsConst(lines)) {
        // A line entered before lines kept their purchase line is bound by none.
        if (l.receiptLine == 0 || (changedLine != 0 && l.id != changedLine))
            continue;
        if (!l.found)
            return QStringLiteral("商品【%1】的调价行所选的入库单行已不存在，请删除该行后重新选择").arg(l.goods);
        // For example, lines of 2 and 3 from a purchase line of 4 make adjusted 5. For the line of
        // 2, others is 3, and 2+3=5 is above 4, so it is refused.
        const double others = RoundTo6(adjusted.value(l.receiptLine) - qAbs(l.total));
        if (beyond(l.total, others, l.limit))
            return beyondMessage(l.goods, l.total, others, l.limit);
    }
    return QString();
}

QString PriceAdjustmentLines::settledText(const QString &footerText, const QVariant &amountSum)
{
    // An empty footer means the document has no lines.
    if (footerText.isEmpty())
        return QStringLiteral("0");
    const double sum = amountSum.toDouble();
    if (sum > 0)
        return footerText;
    // In whole cents, as the settled amount is taken, shown without trailing
    // zeros: -12.5 shows 12.5, -12.345 shows 12.35 and 0 shows 0.
    const double size = RoundTo2(-sum);
    // When the sum is 0, -sum is -0.0, which would print as "-0.00". Replacing it with 0.0 avoids
    // this.
    QString text = QString::number(size == 0 ? 0.0 : size, 'f', 2);
    // "12.50" becomes "12.5", and "0.00" becomes "0." and then "0".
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
    // The size is taken whatever the sign, unlike the other overload, which passes a positive sum
    // through unchanged.
    const double size = qAbs(amountSum.toDouble());
    const TypedNumber d = TypedNumber::read(discount, 30, NumberLimits::money);
    // An empty discount subtracts nothing. For example, a sum of -100 with discount 12.5 gives
    // "87.50".
    if (d.status == TypedNumber::Empty)
        return QString::number(RoundTo2(size), 'f', 2);
    // The empty result tells the caller to keep the settled amount it shows.
    if (!d.ok())
        return QString();
    return QString::number(RoundTo2(size - d.value), 'f', 2);
}
