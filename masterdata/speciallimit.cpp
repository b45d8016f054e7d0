#include "masterdata/speciallimit.h"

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

bool Record::charges(double linePrice) const
{
    return samePrice(linePrice, price);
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
    return QStringLiteral("(select coalesce(sum(s.total), 0) from t_sale s where s.cxid=x.ID and s.workstation=:workstation "
                          "and abs(s.price-x.price)<%1)")
        .arg(Sixth, 0, 'f', 7);
}

double heldOnSlip(const QSqlDatabase &db, const Record &record, qint64 exceptLine)
{
    // The same lines as the subquery above, for one record read by key.
    return Sql::scalar(db,
                       QStringLiteral("select coalesce(sum(total), 0) from t_sale where cxid=:id and %1 and ID<>:except "
                                      "and abs(price-:price)<%2")
                           .arg(WorkstationLines::condition())
                           .arg(Sixth, 0, 'f', 7),
                       WorkstationLines::params({{QStringLiteral("id"), record.id},
                                                 {QStringLiteral("price"), record.price},
                                                 {QStringLiteral("except"), exceptLine}}))
        .toDouble();
}

QString leftText(double left)
{
    return QStringLiteral("限量特价仅剩") + QString::number(RoundTo6(std::max(0.0, left)), 'g', 15)
           + QStringLiteral("件");
}

QString quantityRefusal(const Record &record, double held, double quantity)
{
    if (!record.limited())
        return QString();
    const double left = record.left(held);
    return RoundTo6(quantity) > left ? leftText(left) : QString();
}

QString lineRefusal(const QSqlDatabase &db, qint64 lineId, double quantity, double price)
{
    const qint64 id = Sql::scalar(db,
                                  QStringLiteral("select cxid from t_sale where ID=:id and %1")
                                      .arg(WorkstationLines::condition()),
                                  WorkstationLines::params({{QStringLiteral("id"), lineId}}))
                          .toLongLong();
    if (id == 0)
        return QString();
    const std::optional<Record> record = read(db, id);
    // A price changed from the special's takes the line out from under it.
    if (!record || !record->charges(RoundTo6(price)))
        return QString();
    return quantityRefusal(*record, heldOnSlip(db, *record, lineId), quantity);
}

} // namespace SpecialLimit
