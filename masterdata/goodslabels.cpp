#include "masterdata/goodslabels.h"

#include <limits>

#include "database/f_dm.h"
#include "masterdata/goodslist.h"
#include "masterdata/pricestrategies.h"
#include "platform/sqlexec.h"

GoodsLabels::GoodsLabels(const QSqlDatabase &db) : m_db(db) {}

qint64 GoodsLabels::addGoodsLabel(qint64 goodsid)
{
    QSqlQuery goods = Sql::exec(m_db,
                                QStringLiteral("select goods, spec, unit, company, color, bz, tm, zbtm "
                                               "from t_goods_info where goodsid=:a"),
                                {{QStringLiteral("a"), goodsid}});
    if (!goods.next())
        return 0;
    const PriceStrategies prices(m_db);
    auto priceOrNull = [&](const QString &strategy) {
        const std::optional<double> p = prices.priceOf(int(goodsid), strategy);
        return p ? QVariant(*p) : QVariant(QVariant::Double);
    };
    const QVariant retail = priceOrNull(PriceStrategies::retail());
    const QVariant member = priceOrNull(PriceStrategies::member());
    QSqlQuery insert = Sql::exec(
        m_db,
        QStringLiteral("insert into t_tmdy (xz, goodsid, goods, spec, unit, company, color, bz, tm, zbtm, price, "
                       "hyprice) values (1, :goodsid, :goods, :spec, :unit, :company, :color, :bz, :tm, :zbtm, "
                       ":price, :hyprice)"),
        {{QStringLiteral("goodsid"), goodsid},
         {QStringLiteral("goods"), goods.value(0)},
         {QStringLiteral("spec"), goods.value(1)},
         {QStringLiteral("unit"), goods.value(2)},
         {QStringLiteral("company"), goods.value(3)},
         {QStringLiteral("color"), goods.value(4)},
         {QStringLiteral("bz"), goods.value(5)},
         {QStringLiteral("tm"), goods.value(6)},
         {QStringLiteral("zbtm"), goods.value(7)},
         {QStringLiteral("price"), retail},
         {QStringLiteral("hyprice"), member}});
    return insert.lastInsertId().toLongLong();
}

QString GoodsLabels::batchBarcode(const QString &prefix, qint64 number, const QString &suffix)
{
    return prefix.trimmed() + QString::number(number) + suffix.trimmed();
}

LabelBatchResult GoodsLabels::generateBatch(const QString &prefix, const QString &startText,
                                            const QString &countText, const QString &suffix)
{
    LabelBatchResult result;
    const QString startDigits = startText.trimmed();
    const QString countDigits = countText.trimmed();
    if (startDigits.isEmpty() || countDigits.isEmpty()) {
        result.message = QStringLiteral("起始数和生成数量必须输入！");
        result.focusStart = true;
        return result;
    }
    auto allDigits = [](const QString &text) {
        for (const QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    bool startOk = false;
    bool countOk = false;
    const qint64 start = allDigits(startDigits) ? startDigits.toLongLong(&startOk) : 0;
    const qint64 count = allDigits(countDigits) ? countDigits.toLongLong(&countOk) : 0;
    if (!startOk || !countOk) {
        result.message = QStringLiteral("起始数和生成数量必须是不超过19位的整数！");
        result.focusStart = !startOk;
        return result;
    }
    if (count > MaxBatch) {
        result.message = QStringLiteral("一次最多生成%1个条码！").arg(MaxBatch);
        return result;
    }
    if (count == 0)
        return result;
    // The last number must still be a 64-bit number.
    if (start > std::numeric_limits<qint64>::max() - (count - 1)) {
        result.message = QStringLiteral("起始数加生成数量超出了范围！");
        result.focusStart = true;
        return result;
    }

    Sql::Transaction transaction(m_db);
    for (qint64 i = 0; i < count; ++i)
        Sql::exec(m_db, QStringLiteral("insert into t_tmdy (tm) values (:tm)"),
                  {{QStringLiteral("tm"), batchBarcode(prefix, start + i, suffix)}});
    transaction.commit();
    result.written = true;
    result.count = int(count);
    return result;
}

void GoodsLabels::remove(qint64 id)
{
    Sql::exec(m_db, QStringLiteral("delete from t_tmdy where ID=:id"), {{QStringLiteral("id"), id}});
}

void GoodsLabels::clear()
{
    Sql::exec(m_db, QStringLiteral("delete from t_tmdy"));
}

int GoodsLabels::count() const
{
    return Sql::scalar(m_db, QStringLiteral("select count(*) from t_tmdy")).toInt();
}

bool AddGoodsLabel(qint64 goodsid)
{
    if (!t_dm)
        return false;
    if (GoodsLabels(t_dm->connection()).addGoodsLabel(goodsid) == 0)
        return false;
    t_dm->tmdy->open(QStringLiteral("select * from t_tmdy"));
    t_dm->tmdy->last();
    return true;
}

void RegisterGoodsLabelQueue()
{
    GoodsLabelQueue::setAdder([](const QSqlDatabase &, int goodsid) { AddGoodsLabel(goodsid); });
}

namespace {
// The goods list offers its label items as soon as the program starts.
const bool labelQueueRegistered = (RegisterGoodsLabelQueue(), true);
} // namespace
