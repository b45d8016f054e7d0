/*
 * Implements the t_tmdy label queue over one database connection. Goods labels are copied from
 * t_goods_info with two strategy prices looked up per goods, using one insert statement shared by
 * the single and bulk paths. Batch labels get barcode-only rows built from prefix, running number
 * and suffix once checkBatch has accepted both typed numbers. The free functions apply this to
 * t_dm's connection and then reopen its tmdy query at the last row. A static initializer registers
 * them with GoodsLabelQueue at start-up.
 */
#include "masterdata/goodslabels.h"

#include "app/formkit.h"
#include "database/f_dm.h"
#include "masterdata/goodslist.h"
#include "masterdata/pricestrategies.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"

GoodsLabels::GoodsLabels(const QSqlDatabase &db) : m_db(db) {}

NumberRule GoodsLabels::startRule()
{
    return {0, LargestNumber, NumberRule::NotNegative};
}

NumberRule GoodsLabels::countRule()
{
    // The bound is exclusive, as for the start box, so MaxBatch + 1 lets 9999 itself through.
    return {0, MaxBatch + 1, NumberRule::NotNegative};
}

namespace {

// One label row from the goods record and its "零售价" and "会员价" prices
// (empty without a price row, 0 for a row without a price).
QString labelInsert()
{
    // Each price subquery gives NULL when the goods has no price row for that strategy, and 0 when
    // the row's price is NULL. The outer limit 1 keeps one label per call, and xz = 1 marks the
    // new row selected.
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
    // A missing goods inserts nothing, so 0 rows are affected and 0 is returned without asking for
    // an insert ID.
    return insert.numRowsAffected() > 0 ? insert.lastInsertId().toLongLong() : 0;
}

int GoodsLabels::addGoodsLabels(const QVector<qint64> &goodsids, const std::function<void(int, int)> &progress)
{
    const int total = goodsids.size();
    int queued = 0;
    // An SqlError thrown inside the loop skips commit, so the whole list is left unqueued.
    Sql::Transaction transaction(m_db);
    Sql::Prepared insert(m_db, labelInsert());
    for (int i = 0; i < total; ++i) {
        // With 1200 goods, progress gets (0,1200), (500,1200) and (1000,1200), then (1200,1200)
        // after commit. An empty list gets only (0,0).
        if (progress && i % 500 == 0)
            progress(i, total);
        QSqlQuery &q = insert.exec(labelParams(goodsids.at(i)));
        // A goods that no longer exists inserts no row and is not counted.
        queued += q.numRowsAffected() > 0 ? 1 : 0;
        // Releases the result so the same prepared statement can run again for the next goods.
        q.finish();
    }
    transaction.commit();
    if (progress)
        progress(total, total);
    return queued;
}

QString GoodsLabels::batchBarcode(const QString &prefix, qint64 number, const QString &suffix)
{
    // The number is not padded: " AB " with 7 and " X" gives "AB7X".
    return prefix.trimmed() + QString::number(number) + suffix.trimmed();
}

LabelBatchResult GoodsLabels::checkBatch(const QString &startText, const QString &countText, qint64 *start,
                                         qint64 *count)
{
    LabelBatchResult result;
    *start = *count = 0;
    // Whitespace-only text counts as empty here.
    if (startText.trimmed().isEmpty() || countText.trimmed().isEmpty()) {
        result.message = QStringLiteral("起始数和生成数量必须输入！");
        result.focusStart = true;
        return result;
    }
    const NumberRule startBox = startRule(), countBox = countRule();
    result.message = numberRefusal(startText, QStringLiteral("起始数"), startBox);
    if (!result.message.isEmpty()) {
        result.focusStart = true;
        return result;
    }
    // A count refusal leaves focusStart false, so the caller focuses the count box.
    result.message = numberRefusal(countText, QStringLiteral("生成数量"), countBox);
    if (!result.message.isEmpty())
        return result;
    *start = qint64(TypedNumber::read(startText, startBox.decimals, startBox.limit).value);
    *count = qint64(TypedNumber::read(countText, countBox.decimals, countBox.limit).value);
    // The last number keeps to the digits of the start box.
    if (*count > 0 && *start + (*count - 1) >= LargestNumber) {
        // With start 9999999999990, a count of 11 reaches 10000000000000 and is refused here,
        // while a count of 10 ends at 9999999999999 and passes.
        result.message = QStringLiteral("起始数加生成数量超出了范围！");
        result.focusStart = true;
    }
    return result;
}

LabelBatchResult GoodsLabels::generateBatch(const QString &prefix, const QString &startText,
                                            const QString &countText, const QString &suffix)
{
    qint64 start = 0, count = 0;
    LabelBatchResult result = checkBatch(startText, countText, &start, &count);
    // A count of 0 returns an empty message with written false, so nothing is shown and nothing is
    // inserted.
    if (!result.message.isEmpty() || count == 0)
        return result;
    Sql::Transaction transaction(m_db);
    for (qint64 i = 0; i < count; ++i)
        Sql::exec(m_db, QStringLiteral("insert into t_tmdy (tm) values (:tm)"),
                  {{QStringLiteral("tm"), batchBarcode(prefix, start + i, suffix)}});
    transaction.commit();
    result.written = true;
    // The count is at most MaxBatch here, so it fits in an int.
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
    // Without the data module the call touches no database and reports nothing queued.
    if (!t_dm)
        return false;
    if (GoodsLabels(t_dm->connection()).addGoodsLabel(goodsid) == 0)
        return false;
    // Reopening and moving to the last row lets an open label form show and select the new row.
    t_dm->tmdy->open(QStringLiteral("select * from t_tmdy"));
    t_dm->tmdy->last();
    return true;
}

int AddGoodsLabels(const QVector<qint64> &goodsids)
{
    if (!t_dm)
        return 0;
    // The destructor clears the wait window even when addGoodsLabels throws.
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
    // The database argument is ignored in favour of t_dm's connection. A single id takes the
    // one-row path, and any other size, empty included, takes the transactional one.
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
