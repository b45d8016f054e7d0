/*
 * Decides whether a special-price record (t_goods_cx_detail) may price counter units, and which
 * record a t_sale line counts under. read loads a row as a Record, with SQL deciding whether it is
 * in force at `now` and readCount checking the sold count; mayPrice judges that Record against
 * units already held and the quantity asked. settledLine, settleOpenSlip, entryRecord and
 * checkLine each read slip lines or records from the database and pass them through read, keeps
 * and mayPrice. Queries on t_sale are restricted to this workstation through WorkstationLines.
 */
#include "masterdata/speciallimit.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/workstationlines.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace SpecialLimit {

namespace {

// Prices and quantities are kept to six places: what lies closer than half
// the sixth place is the same figure.
constexpr double Sixth = 0.0000005;

// Seven decimals so that the bound reaches SQL as 0.0000005 and is not rounded to six places.
QString sixthText()
{
    return QString::number(Sixth, 'f', 7);
}

// The count as stored: NULL is none sold; a number from 0 to below the
// quantity bound; anything else is refused naming the record.
double readCount(const QVariant &stored, const QString &what, QString *refusal)
{
    // On a refusal the value returned is 0 as well, so callers must check the refusal text and not
    // the value.
    if (stored.isNull())
        return 0;
    const double value = Sql::figure(stored);
    if (std::isnan(value)) {
        *refusal = what + QStringLiteral("不是数字");
        return 0;
    }
    // Negative counts are refused even if inRange would allow them, e.g. -1 gives "…超出范围".
    if (!Figures::inRange(value, NumberLimits::quantity) || value < 0) {
        *refusal = what + QStringLiteral("超出范围");
        return 0;
    }
    return value;
}

} // namespace

bool countReadable(const QVariant &stored)
{
    QString refusal;
    // Only whether a refusal was produced matters here, so the label passed is left empty.
    readCount(stored, QString(), &refusal);
    return refusal.isEmpty();
}

double Record::left(double held) const
{
    // A nullopt (unreadable) limit leaves 0, and limited() is true for it, so mayPrice refuses any
    // quantity above 0.
    if (!limit)
        return 0;
    // Example: limit 10, sold 7, held 2 leaves 1; with sold 12 the result is clamped to 0.
    // RoundTo6 removes floating-point residue.
    return std::max(0.0, RoundTo6(*limit - sold - held));
}

QString Record::remark() const
{
    return limited() ? QStringLiteral("限量特价") : QStringLiteral("不限量特价");
}

bool samePrice(double a, double b)
{
    // Example: 9.9 and 9.9000004 are the same price; 9.9 and 9.900001 are not.
    return std::fabs(a - b) < Sixth;
}

std::optional<Record> read(const QSqlDatabase &db, qint64 id, const QDateTime &now)
{
    // Column 1 is the limit (total), column 2 the sold count (xtotal), column 3 the in-force
    // condition evaluated with :a bound to now, and column 5 the goods name, which is null when no
    // goods row matches.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select price, total, xtotal, (%1), goodsid, (select goods from t_goods_info g "
                                           "where g.goodsid=t_goods_cx_detail.goodsid) from t_goods_cx_detail where ID=:id")
                                .arg(PriceCascade::inForceCondition()),
                            {{QStringLiteral("id"), id}, {QStringLiteral("a"), DateText::stored(now)}});
    if (!q.next())
        return std::nullopt;
    Record r;
    r.id = id;
    r.price = q.value(0).toDouble();
    r.limit = PriceCascade::specialLimit(q.value(1));
    r.inForce = q.value(3).toInt() != 0;
    r.goods = q.value(5).toString();
    // Without a goods name, messages name the goods as "代号" followed by its goodsid.
    if (r.goods.isEmpty())
        r.goods = QStringLiteral("代号") + q.value(4).toString();
    // An unreadable count does not make read fail: the record comes back with countRefusal set,
    // and mayPrice turns that into CountUnreadable.
    r.sold = readCount(q.value(2), QStringLiteral("商品【%1】的特价【%2】的已售数量").arg(r.goods).arg(id), &r.countRefusal);
    return r;
}

QString readableCount()
{
    // SQL counterpart of readCount for rows aliased x; typeof rejects text even when it looks
    // numeric.
    return QStringLiteral("(x.xtotal is null or (typeof(x.xtotal) in ('integer', 'real') and x.xtotal>=0 and x.xtotal<%1))")
        .arg(NumberLimits::quantity, 0, 'f', 0);
}

Verdict mayPrice(const std::optional<Record> &record, double held, double quantity)
{
    Verdict v;
    // The order of checks decides the verdict when several apply: gone, then unreadable count,
    // then lapsed, then the limit. An unlimited record that is in force gives its price regardless
    // of quantity.
    if (!record) {
        v.kind = Verdict::Gone;
        return v;
    }
    if (!record->countRefusal.isEmpty()) {
        v.kind = Verdict::CountUnreadable;
        v.countRefusal = record->countRefusal;
        return v;
    }
    if (!record->inForce) {
        v.kind = Verdict::Lapsed;
        return v;
    }
    if (!record->limited())
        return v;
    v.left = record->left(held);
    // Example: with 3 left, a quantity of 3 gives; 5 yields LimitLeaves with left 3; with 0 left
    // it yields SoldOut.
    if (RoundTo6(quantity) <= v.left)
        return v;
    v.kind = v.left > 0 ? Verdict::LimitLeaves : Verdict::SoldOut;
    return v;
}

QString heldOnSlip()
{
    // Counts every line of the slip under the record; the overload below can leave one line out.
    return QStringLiteral("(select coalesce(sum(s.total), 0) from t_sale s where s.cxid=x.ID and s.workstation=:workstation)");
}

double heldOnSlip(const QSqlDatabase &db, qint64 record, qint64 exceptLine)
{
    // The same lines as the subquery above, for one record read by key.
    return Sql::scalar(db,
                       QStringLiteral("select coalesce(sum(total), 0) from t_sale where cxid=:id and %1 and ID<>:except")
                           .arg(WorkstationLines::condition()),
                       WorkstationLines::params({{QStringLiteral("id"), record}, {QStringLiteral("except"), exceptLine}}))
        .toDouble();
}

QString leftText(double left)
{
    // A negative left is shown as 0; 'g' with 15 digits drops trailing zeros, so 2.5 shows as
    // "限量特价仅剩2.5件".
    return QStringLiteral("限量特价仅剩") + QString::number(RoundTo6(std::max(0.0, left)), 'g', 15)
           + QStringLiteral("件");
}

bool isSpecialRemark(const QString &remark)
{
    return remark == QStringLiteral("限量特价") || remark == QStringLiteral("不限量特价");
}

QString thresholdRemark()
{
    return QStringLiteral("惠:满");
}

bool isThresholdRemark(const QString &remark)
{
    return remark.startsWith(thresholdRemark());
}

bool keeps(const Record &r, double price, bool spread)
{
    // A spread line keeps its record whatever its price, because the threshold discount lowered
    // that price.
    return spread || samePrice(price, r.price);
}

qint64 recordAtPrice(const QSqlDatabase &db, int goodsid, double price, const QDateTime &now)
{
    // Matches any in-force record within Sixth of the price and takes the first row returned; 0
    // when there is none.
    QSqlQuery q = Sql::exec(db, PriceCascade::inForceRecord(QStringLiteral("abs(x.price-:p)<") + sixthText()),
                            WorkstationLines::params({{QStringLiteral("a"), DateText::stored(now)},
                                                      {QStringLiteral("b"), goodsid},
                                                      {QStringLiteral("p"), price}}));
    return q.next() ? q.value(0).toLongLong() : 0;
}

LineFacts settledLine(const QSqlDatabase &db, const LineFacts &line, const QDateTime &now)
{
    LineFacts settled = line;
    if (line.record != 0) {
        const std::optional<Record> r = read(db, line.record, now);
        // A record that is gone stays on the line, so the sale can name it in its refusal.
        if (!r || keeps(*r, line.price, isThresholdRemark(line.remark.trimmed())))
            return settled;
        // Only a special's remark is cleared with the record; other remarks stay.
        settled.record = 0;
        if (isSpecialRemark(line.remark.trimmed()))
            settled.remark.clear();
        return settled;
    }
    // A line without a record but with a special's remark gets the record in force at its price,
    // or stays at 0.
    if (isSpecialRemark(line.remark.trimmed()))
        settled.record = recordAtPrice(db, line.goodsid, line.price, now);
    return settled;
}

int settleOpenSlip(const QSqlDatabase &db, const QDateTime &now)
{
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select ID, goodsid, price, bz, cxid from t_sale where (cxid is not null or "
                                           "bz in ('限量特价', '不限量特价')) and %1 order by ID")
                                .arg(WorkstationLines::condition()),
                            WorkstationLines::params());
    QVector<QPair<qint64, LineFacts>> lines;
    while (q.next())
        lines.append({q.value(0).toLongLong(),
                      LineFacts{q.value(1).toInt(), Sql::figure(q.value(2)), q.value(3).toString(),
                                q.value(4).toLongLong()}});
    // All rows are collected and the query finished before any update runs on the same connection.
    q.finish();
    int changed = 0;
    for (const auto &l : qAsConst(lines)) {
        // One at a time: a line given its record counts on the slip before
        // the next is settled.
        const LineFacts s = settledLine(db, l.second, now);
        if (s.record == l.second.record && s.remark == l.second.remark)
            continue;
        // A record of 0 is stored as NULL; the workstation condition keeps the update to this
        // workstation's line.
        Sql::exec(db, QStringLiteral("update t_sale set cxid=:x, bz=:bz where ID=:id and %1").arg(WorkstationLines::condition()),
                  WorkstationLines::params({{QStringLiteral("x"), s.record ? QVariant(s.record) : QVariant()},
                                            {QStringLiteral("bz"), s.remark},
                                            {QStringLiteral("id"), l.first}}));
        ++changed;
    }
    return changed;
}

EntryDecision entryRecord(const QSqlDatabase &db, int goodsid, double price, double quantity, qint64 proposed,
                          const QDateTime &now)
{
    EntryDecision d;
    qint64 id = 0;
    if (proposed != 0) {
        const std::optional<Record> r = read(db, proposed, now);
        // A proposal is kept only while its record exists and is in force; its limit is judged
        // below by mayPrice.
        if (r && r->inForce)
            id = proposed;
    }
    // A price typed, proposed otherwise, or whose proposal no longer holds:
    // a special's in force at that price is that special's.
    if (id == 0)
        id = recordAtPrice(db, goodsid, price, now);
    if (id == 0) {
        // Lapsed only when there was a proposal; a typed price with no special left gives record
        // 0, with the verdict left at Gives.
        if (proposed != 0)
            d.verdict.kind = Verdict::Lapsed;
        return d;
    }
    const std::optional<Record> r = read(db, id, now);
    // No line is excluded, so every slip line already under the record counts as held.
    d.verdict = mayPrice(r, heldOnSlip(db, id), quantity);
    d.record = id;
    if (r)
        d.remark = r->remark();
    return d;
}

LineCheck checkLine(const QSqlDatabase &db, qint64 lineId, double quantity, std::optional<double> typedPrice,
                    const QDateTime &now)
{
    LineCheck check;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select cxid, price, bz, goods from t_sale where ID=:id and %1")
                                .arg(WorkstationLines::condition()),
                            WorkstationLines::params({{QStringLiteral("id"), lineId}}));
    // A line not on this workstation's slip, or one with no record, gives keepsSpecial false with
    // no refusal.
    if (!q.next())
        return check;
    const qint64 id = q.value(0).toLongLong();
    const double price = Sql::figure(q.value(1));
    const QString remark = q.value(2).toString().trimmed(), goods = q.value(3).toString();
    q.finish();
    if (id == 0)
        return check;
    const std::optional<Record> record = read(db, id, now);
    // A price typed is judged by its figure alone (over a record that is
    // gone it replaces it); an untouched line as it stands.
    if (typedPrice ? !record || !keeps(*record, RoundTo6(*typedPrice), false)
                   : record && !keeps(*record, price, isThresholdRemark(remark)))
        return check;  // the cashier replaced the special's price
    check.keepsSpecial = true;
    // The line itself is left out of held, because `quantity` is its new total.
    const Verdict v = mayPrice(record, heldOnSlip(db, id, lineId), quantity);
    const QString rescan = QStringLiteral("，请删除该商品后重新扫描");
    switch (v.kind) {
    case Verdict::Gives: break;
    case Verdict::Gone: check.refusal = QStringLiteral("该商品的特价已不存在") + rescan; break;
    case Verdict::CountUnreadable: check.refusal = v.countRefusal; break;
    case Verdict::Lapsed:
        check.refusal = QStringLiteral("商品:") + goods + QStringLiteral("的特价已取消或已结束") + rescan;
        break;
    case Verdict::LimitLeaves: check.refusal = leftText(v.left); break;
    case Verdict::SoldOut: check.refusal = QStringLiteral("限量特价已售完") + rescan; break;
    }
    return check;
}

} // namespace SpecialLimit
