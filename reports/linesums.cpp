#include "reports/linesums.h"

namespace LineSums {

namespace {

QString inner(const QString &key, const Sums &sums, const QString &table = QStringLiteral("t_bill_detail"))
{
    return QStringLiteral("(select ") + key + QLatin1Char(',') + selectList(sums) + QStringLiteral(" from ") + table;
}

QString outerSums(const Sums &sums)
{
    QStringList items;
    for (const auto &s : sums)
        items << QStringLiteral("s.") + s.second + QStringLiteral(" as ") + s.second;
    return items.join(QLatin1Char(','));
}

QString havingClause(const QString &having)
{
    return having.isEmpty() ? QString() : QStringLiteral(" having ") + having;
}

} // namespace

QString selectList(const Sums &sums)
{
    QStringList items;
    for (const auto &s : sums)
        items << s.first + QStringLiteral(" as ") + s.second;
    return items.join(QLatin1Char(','));
}

ReportStatement perGoods(const Sums &sums, const QStringList &conditions, const QString &having)
{
    // A deleted goods' texts come from one of its lines, read only for it.
    QStringList names;
    for (const char *field : {"goods", "spec", "unit", "company", "color"}) {
        const QString f = QLatin1String(field);
        names << QStringLiteral("coalesce(g.%1,(select l.%1 from t_bill_detail l where l.goodsid=s.goodsid and "
                                "l.%1 is not null limit 1)) as %1")
                     .arg(f);
    }
    return {QStringLiteral("select s.goodsid as goodsid,") + names.join(QLatin1Char(',')) + QLatin1Char(',') +
                outerSums(sums) + QStringLiteral(" from ") + inner(QStringLiteral("goodsid"), sums),
            conditions,
            QStringLiteral(" group by goodsid") + havingClause(having) +
                QStringLiteral(") s left join t_goods_info g on g.goodsid=s.goodsid")};
}

ReportStatement perPerson(const QString &keyColumn, const Sums &sums, const QStringList &conditions,
                          const QString &having, const QString &table)
{
    return {QStringLiteral("select s.userid as userid,u.name as name,") + outerSums(sums) + QStringLiteral(" from ") +
                inner(keyColumn + QStringLiteral(" as userid"), sums, table),
            conditions,
            QStringLiteral(" group by ") + keyColumn + havingClause(having) +
                QStringLiteral(") s left join t_user_info u on u.userid=s.userid")};
}

} // namespace LineSums
