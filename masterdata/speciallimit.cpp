#include "masterdata/speciallimit.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/workstationlines.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace SpecialLimit {

namespace {

// Prices and quantities are kept to six places: what lies closer than half
// the sixth place is the same figure.
constexpr double Sixth = 0.0000005;

QString sixthText()
{
    return QString::number(Sixth, 'f', 7);
}

} // namespace

double Record::left(double held) const
{
    if (!limit)
        return 0;
    return std::max(0.0, RoundTo6(*limit - sold - held));
}

bool samePrice(double a, double b)
{
    return std::fabs(a - b) < Sixth;
}

std::optional<Record> read(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select price, total, xtotal from t_goods_cx_detail where ID=:id"),
                            {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    Record r;
    r.id = id;
    r.price = q.value(0).toDouble();
    r.limit = PriceCascade::specialLimit(q.value(1));
    r.sold = q.value(2).toDouble();
    return r;
}

QString heldOnSlip()
{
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
    return QStringLiteral("限量特价仅剩") + QString::number(RoundTo6(std::max(0.0, left)), 'g', 15)
           + QStringLiteral("件");
}

QString quantityRefusal(const Record &record, double held, double quantity, const QString &whatToDo)
{
    if (!record.limited())
        return QString();
    const double left = record.left(held);
    if (RoundTo6(quantity) <= left)
        return QString();
    if (left > 0)
        return leftText(left);
    return QStringLiteral("限量特价已售完") + whatToDo;
}

LineCheck checkLine(const QSqlDatabase &db, qint64 lineId, double quantity, std::optional<double> typedPrice)
{
    LineCheck check;
    const qint64 id = Sql::scalar(db,
                                  QStringLiteral("select cxid from t_sale where ID=:id and %1")
                                      .arg(WorkstationLines::condition()),
                                  WorkstationLines::params({{QStringLiteral("id"), lineId}}))
                          .toLongLong();
    if (id == 0)
        return check;
    const std::optional<Record> record = read(db, id);
    if (typedPrice && (!record || !samePrice(RoundTo6(*typedPrice), record->price)))
        return check;  // the cashier replaced the special's price
    check.keepsSpecial = true;
    if (!record) {
        check.refusal = QStringLiteral("该商品的特价已不存在，请删除该商品后重新扫描");
        return check;
    }
    check.refusal = quantityRefusal(*record, heldOnSlip(db, id, lineId), quantity,
                                    QStringLiteral("，请删除该商品后重新扫描"));
    return check;
}

bool isSpecialRemark(const QString &remark)
{
    return remark == QStringLiteral("限量特价") || remark == QStringLiteral("不限量特价");
}

qint64 recordAtPrice(const QSqlDatabase &db, int goodsid, double price, const QDateTime &now)
{
    QSqlQuery q = Sql::exec(db, PriceCascade::inForceRecord(QStringLiteral("abs(x.price-:p)<") + sixthText()),
                            WorkstationLines::params({{QStringLiteral("a"), DateText::stored(now)},
                                                      {QStringLiteral("b"), goodsid},
                                                      {QStringLiteral("p"), price}}));
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 olderLineRecord(const QSqlDatabase &db, int goodsid, double price, const QString &remark, const QDateTime &now)
{
    if (!isSpecialRemark(remark.trimmed()))
        return 0;
    return recordAtPrice(db, goodsid, price, now);
}

int adoptOlderLines(const QSqlDatabase &db, const QDateTime &now)
{
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select ID, goodsid, price, bz from t_sale where cxid is null and "
                                           "bz in ('限量特价', '不限量特价') and %1 order by ID")
                                .arg(WorkstationLines::condition()),
                            WorkstationLines::params());
    struct Older
    {
        qint64 id;
        int goodsid;
        double price;
        QString remark;
    };
    QVector<Older> older;
    while (q.next())
        older << Older{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toString()};
    q.finish();
    int adopted = 0;
    for (const Older &l : older) {
        // One at a time: a line given its record counts on the slip before
        // the next is matched.
        const qint64 record = olderLineRecord(db, l.goodsid, l.price, l.remark, now);
        if (record == 0)
            continue;
        Sql::exec(db, QStringLiteral("update t_sale set cxid=:x where ID=:id and cxid is null and %1")
                          .arg(WorkstationLines::condition()),
                  WorkstationLines::params({{QStringLiteral("x"), record}, {QStringLiteral("id"), l.id}}));
        ++adopted;
    }
    return adopted;
}

} // namespace SpecialLimit
