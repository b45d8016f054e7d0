#include "masterdata/goodslabels.h"

#include <limits>

#include "database/f_dm.h"
#include "masterdata/goodslist.h"
#include "masterdata/pricestrategies.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"

GoodsLabels::GoodsLabels(const QSqlDatabase &db) : m_db(db) {}

namespace {

// One label row from the goods record and its "零售价" and "会员价" prices
// (empty without a price row, 0 for a row without a price).
QString labelInsert()
{
    return QStringLiteral("insert into t_tmdy (xz, goodsid, goods, spec, unit, company, color, bz, tm, zbtm, price, hyprice) "
                          "select 1, goodsid, goods, spec, unit, company, color, bz, tm, zbtm, "
                          "(select coalesce(price, 0) from t_goods_price p where p.goodsid=g.goodsid and p.jgcl=:r limit 1), "
                          "(select coalesce(price, 0) from t_goods_price p where p.goodsid=g.goodsid and p.jgcl=:m limit 1) "
                          "from t_goods_info g where goodsid=:a limit 1");
}

QVariantMap labelParams(qint64 goodsid)
{
    return {{QStringLiteral("a"), goodsid}, {QStringLiteral("r"), PriceStrategies::retail()},
            {QStringLiteral("m"), PriceStrategies::member()}};
}

} // namespace

qint64 GoodsLabels::addGoodsLabel(qint64 goodsid)
{
    QSqlQuery insert = Sql::exec(m_db, labelInsert(), labelParams(goodsid));
    return insert.numRowsAffected() > 0 ? insert.lastInsertId().toLongLong() : 0;
}

int GoodsLabels::addGoodsLabels(const QVector<qint64> &goodsids, const std::function<void(int, int)> &progress)
{
    const int total = goodsids.size();
    int queued = 0;
    Sql::Transaction transaction(m_db);
    Sql::Prepared insert(m_db, labelInsert());
    for (int i = 0; i < total; ++i) {
        if (progress && i % 500 == 0)
            progress(i, total);
        QSqlQuery &q = insert.exec(labelParams(goodsids.at(i)));
        queued += q.numRowsAffected() > 0 ? 1 : 0;
        q.finish();
    }
    transaction.commit();
    if (progress)
        progress(total, total);
    return queued;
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

int AddGoodsLabels(const QVector<qint64> &goodsids)
{
    if (!t_dm)
        return 0;
    struct WaitShown
    {
        ~WaitShown() { ShowWait(QString()); }
    } wait;
    const int queued = GoodsLabels(t_dm->connection()).addGoodsLabels(goodsids, [](int done, int total) {
        ShowWait(QStringLiteral("正在加入条码标签：%1/%2，请稍候...").arg(done).arg(total));
    });
    t_dm->tmdy->open(QStringLiteral("select * from t_tmdy"));
    t_dm->tmdy->last();
    return queued;
}

void RegisterGoodsLabelQueue()
{
    GoodsLabelQueue::setAdder([](const QSqlDatabase &, const QVector<int> &goodsids) {
        if (goodsids.size() == 1) {
            AddGoodsLabel(goodsids.first());
            return;
        }
        QVector<qint64> keys;
        keys.reserve(goodsids.size());
        for (int id : goodsids)
            keys << id;
        AddGoodsLabels(keys);
    });
}

namespace {
// The goods list offers its label items as soon as the program starts.
const bool labelQueueRegistered = (RegisterGoodsLabelQueue(), true);
} // namespace
