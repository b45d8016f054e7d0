/*
 * Keeps the price strategies (t_price_cl) and each goods' prices under them (t_goods_price) on the
 * database handed to the constructor. Price rows carry both the strategy's key (jgclid) and its
 * name (jgcl), and lookups go by name, so renames and deletes touch both. Multi-step writes open a
 * Sql::Transaction and call commit() only once something was written; a refusal or a no-change
 * return leaves before commit(). Goods prices are passed through RoundTo6 before they are stored,
 * and a price under the trade-up strategy is copied into t_goods_info.hgprice.
 */
#include "masterdata/pricestrategies.h"

#include <QSqlQuery>

#include "common/numbers.h"
#include "database/keyalloc.h"
#include "platform/sqlexec.h"

namespace {

// Wraps a name in double quotes for the refusal messages, so 批发价 becomes "批发价".
QString quoted(const QString &name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

} // namespace

// Keeps its own QSqlDatabase handle; every query below runs on m_db.
PriceStrategies::PriceStrategies(const QSqlDatabase &db) : m_db(db) {}

QString PriceStrategies::retail()
{
    return QStringLiteral("零售价");
}

QString PriceStrategies::member()
{
    return QStringLiteral("会员价");
}

QString PriceStrategies::tradeUp()
{
    return QStringLiteral("换购价");
}

// Retail and member are the base strategies, which remove refuses to delete.
bool PriceStrategies::isBaseStrategy(const QString &name)
{
    return name == retail() || name == member();
}

// The fixed names add trade-up to the base ones; rename refuses to change any of the three.
bool PriceStrategies::isFixedName(const QString &name)
{
    return isBaseStrategy(name) || name == tradeUp();
}

// --- reading -------------------------------------------------------------------------

QVector<PriceStrategy> PriceStrategies::all() const
{
    QVector<PriceStrategy> out;
    // No order by: rows come in whatever order the database returns them.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select jgclid, jgcl, bz from t_price_cl"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

std::optional<PriceStrategy> PriceStrategies::byId(int id) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select jgclid, jgcl, bz from t_price_cl where jgclid=:a"),
                            {{QStringLiteral("a"), id}});
    // An unknown key gives nullopt; rename and remove turn that into a "select one" message.
    if (!q.next())
        return std::nullopt;
    return PriceStrategy{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

int PriceStrategies::idOf(const QString &name) const
{
    // Gives 0 when no strategy has the name, because the empty scalar reads as 0. ensure and
    // addGoodsPrice take 0 as "not found", so a strategy must never have key 0.
    return Sql::scalar(m_db, QStringLiteral("select jgclid from t_price_cl where jgcl=:a"),
                       {{QStringLiteral("a"), name}})
        .toInt();
}

bool PriceStrategies::exists(const QString &name) const
{
    // The name is compared as given, untrimmed; add trims before calling.
    return Sql::exec(m_db, QStringLiteral("select jgcl from t_price_cl where jgcl=:a"), {{QStringLiteral("a"), name}}).next();
}

std::optional<double> PriceStrategies::priceOf(int goodsid, const QString &strategy) const
{
    const QVariant price = Sql::scalar(m_db, QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b"),
                                       {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), strategy}});
    // An invalid scalar means no row, which differs from a row whose price is 0; priceOr0 folds
    // both into 0.
    if (!price.isValid())
        return std::nullopt;
    return price.toDouble();  // a NULL price reads as 0
}

double PriceStrategies::priceOr0(int goodsid, const QString &strategy) const
{
    return priceOf(goodsid, strategy).value_or(0.0);
}

// --- strategies ----------------------------------------------------------------------

int PriceStrategies::ensure(const QString &name)
{
    // Returns the existing key when the name is known; otherwise it takes a new key from
    // NextPriceClassId and inserts the row with an empty note.
    if (const int id = idOf(name))
        return id;
    const int id = NextPriceClassId();
    Sql::exec(m_db, QStringLiteral("insert into t_price_cl (jgclid, jgcl, bz) values (:id, :n, '')"),
              {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
    return id;
}

void PriceStrategies::ensureBaseStrategies()
{
    // Only retail and member are created here; trade-up is not.
    ensure(retail());
    ensure(member());
}

PriceResult PriceStrategies::add(const QString &name, const QString &note)
{
    PriceResult r;
    const QString n = name.trimmed();
    // Checks run in order: empty name, then taken name. "  批发价 " is trimmed to "批发价" before both.
    if (n.isEmpty()) {
        r.message = QStringLiteral("请输入价格策略名称");
        r.focusName = true;
        return r;
    }
    if (exists(n)) {
        r.message = quoted(n) + QStringLiteral("已经存在,请重新输入");
        r.focusName = true;
        return r;
    }
    // A key is taken only after both checks pass, so a refused add uses none.
    r.id = NextPriceClassId();
    Sql::exec(m_db, QStringLiteral("insert into t_price_cl (jgclid, jgcl, bz) values (:id, :n, :bz)"),
              {{QStringLiteral("id"), r.id}, {QStringLiteral("n"), n}, {QStringLiteral("bz"), note.trimmed()}});
    r.written = true;
    return r;
}

PriceResult PriceStrategies::rename(int id, const PriceStrategy &shown, const QString &newName, const QString &note)
{
    PriceResult r;
    const QString n = newName.trimmed();
    if (n.isEmpty()) {
        r.message = QStringLiteral("请输入价格策略名称");
        r.focusName = true;
        return r;
    }
    // The transaction opens before the strategy is re-read, so the row that is checked is the same
    // row that is updated.
    Sql::Transaction transaction(m_db);
    const std::optional<PriceStrategy> current = byId(id);
    // The strategy may have been deleted at another workstation since the list was shown.
    if (!current) {
        r.message = QStringLiteral("请选择要修改的价格策略");
        return r;
    }
    // The program finds these strategies by their names: a new name would
    // cut them off from the counter, the documents and the goods editor.
    if (isFixedName(current->name) && n != current->name) {
        r.message = QStringLiteral("零售价、会员价和换购价是基本的价格策略,不能修改名称");
        r.focusName = true;
        return r;
    }
    // Prices are looked up by name, so two strategies of one name would mix
    // their prices.
    const QVariant other = Sql::scalar(m_db, QStringLiteral("select jgclid from t_price_cl where jgcl=:a and jgclid<>:id"),
                                       {{QStringLiteral("a"), n}, {QStringLiteral("id"), id}});
    if (other.isValid()) {
        r.message = quoted(n) + QStringLiteral("已经存在,请重新输入");
        r.focusName = true;
        return r;
    }
    // Only what the operator changed: a name or note another workstation
    // gave the strategy meanwhile stays.
    r.id = id;
    // Both flags compare against what the editor showed. If the shown name and the box both read
    // "批发价" and only the note differs, only bz is written.
    const bool renamed = n != shown.name.trimmed();
    const bool newNote = note.trimmed() != shown.note.trimmed();
    if (renamed) {
        Sql::exec(m_db, QStringLiteral("update t_price_cl set jgcl=:n where jgclid=:id"),
                  {{QStringLiteral("n"), n}, {QStringLiteral("id"), id}});
        // Price rows store the name too, and strategyPrice finds them by jgcl, so the rows keyed
        // to this strategy take the new name in the same transaction.
        Sql::exec(m_db, QStringLiteral("update t_goods_price set jgcl=:n where jgclid=:id"),
                  {{QStringLiteral("n"), n}, {QStringLiteral("id"), id}});
    }
    if (newNote)
        Sql::exec(m_db, QStringLiteral("update t_price_cl set bz=:bz where jgclid=:id"),
                  {{QStringLiteral("bz"), note.trimmed()}, {QStringLiteral("id"), id}});
    // Nothing differs: returns with written false and no message, without committing.
    if (!renamed && !newNote)
        return r;
    transaction.commit();
    r.written = true;
    return r;
}

QString PriceStrategies::removeRefusal(const QString &name)
{
    // Trade-up passes this check. It may be deleted even though it cannot be renamed.
    if (isBaseStrategy(name.trimmed()))
        return QStringLiteral("零售价和会员价是基本的价格策略,不能删除");
    return QString();
}

PriceResult PriceStrategies::remove(int id)
{
    PriceResult r;
    Sql::Transaction transaction(m_db);
    const std::optional<PriceStrategy> current = byId(id);
    if (!current) {
        r.message = QStringLiteral("请选择要删除的价格策略");
        return r;
    }
    // The refusal is judged on the stored name, not on what the editor showed.
    r.message = removeRefusal(current->name);
    if (!r.message.isEmpty())
        return r;
    // Price rows are matched by key or by name, so rows that setGoodsPrice wrote with a NULL key
    // go as well.
    Sql::exec(m_db, QStringLiteral("delete from t_goods_price where jgclid=:id or jgcl=:n"),
              {{QStringLiteral("id"), id}, {QStringLiteral("n"), current->name}});
    Sql::exec(m_db, QStringLiteral("delete from t_price_cl where jgclid=:id"), {{QStringLiteral("id"), id}});
    transaction.commit();
    r.written = true;
    r.id = id;
    return r;
}

// --- goods prices ----------------------------------------------------------------------

void PriceStrategies::updateTradeUpPrice(int goodsid, const QString &strategy, double price)
{
    // The goods record keeps the trade-up price as well; the two stay equal.
    if (strategy == tradeUp())
        Sql::exec(m_db, QStringLiteral("update t_goods_info set hgprice=:p where goodsid=:a"),
                  {{QStringLiteral("p"), price}, {QStringLiteral("a"), goodsid}});
}

PriceResult PriceStrategies::addGoodsPrice(int goodsid, const QString &strategy, double price, const QString &note)
{
    PriceResult r;
    const QString name = strategy.trimmed();
    // The rounded value is used for both the insert and the hgprice copy, so the two stay equal.
    const double value = RoundTo6(price);
    Sql::Transaction transaction(m_db);
    // A strategy deleted since it was picked takes no prices.
    const int strategyId = idOf(name);
    if (strategyId == 0) {
        r.message = QStringLiteral("价格策略") + quoted(name) + QStringLiteral("不存在,请重新选择");
        return r;
    }
    // A duplicate is any row of this goods under the same key or the same name.
    const QVariant existing = Sql::scalar(
        m_db, QStringLiteral("select ID from t_goods_price where goodsid=:b and (jgclid=:a or jgcl=:n)"),
        {{QStringLiteral("a"), strategyId}, {QStringLiteral("b"), goodsid}, {QStringLiteral("n"), name}});
    if (existing.isValid()) {
        r.message = QStringLiteral("价格策略重复！");
    } else {
        Sql::exec(m_db, QStringLiteral("insert into t_goods_price (goodsid, jgclid, jgcl, price, bz) "
                                       "values (:a, :id, :n, :p, :bz)"),
                  {{QStringLiteral("a"), goodsid},
                   {QStringLiteral("id"), strategyId},
                   {QStringLiteral("n"), name},
                   {QStringLiteral("p"), value},
                   {QStringLiteral("bz"), note.trimmed()}});
        r.message = QStringLiteral("新增成功");
        r.written = true;
    }
    // For trade-up, hgprice takes the price even when the row was a duplicate. Written is then
    // true while the message still reports the duplicate.
    if (name == tradeUp()) {
        updateTradeUpPrice(goodsid, name, value);
        r.written = true;
    }
    transaction.commit();
    return r;
}

// A nullopt price or note leaves that column as it is.
PriceResult PriceStrategies::changeGoodsPrice(qint64 priceRowId, std::optional<double> price,
                                              const std::optional<QString> &note)
{
    PriceResult r;
    Sql::Transaction transaction(m_db);
    QSqlQuery row = Sql::exec(m_db, QStringLiteral("select goodsid, jgcl from t_goods_price where ID=:id"),
                              {{QStringLiteral("id"), priceRowId}});
    // Throws when the row is gone, rather than returning a refusal.
    if (!row.next())
        throw SqlError(QStringLiteral("该价格记录已被删除"), QStringLiteral("t_goods_price"));
    const int goodsid = row.value(0).toInt();
    const QString strategy = row.value(1).toString();
    // Finishing the select frees the query before the updates on the same table.
    row.finish();
    if (price) {
        const double value = RoundTo6(*price);
        Sql::exec(m_db, QStringLiteral("update t_goods_price set price=:p where ID=:id"),
                  {{QStringLiteral("p"), value}, {QStringLiteral("id"), priceRowId}});
        updateTradeUpPrice(goodsid, strategy, value);
    }
    if (note)
        Sql::exec(m_db, QStringLiteral("update t_goods_price set bz=:bz where ID=:id"),
                  {{QStringLiteral("bz"), note->trimmed()}, {QStringLiteral("id"), priceRowId}});
    // Neither value given: nothing is written and the transaction is not committed.
    if (!price && !note)
        return r;
    transaction.commit();
    r.written = true;
    r.message = QStringLiteral("修改成功");
    return r;
}

void PriceStrategies::deleteGoodsPrice(qint64 priceRowId)
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("delete from t_goods_price where ID=:id"),
                            {{QStringLiteral("id"), priceRowId}});
    // Runs without a transaction; no row affected means the row was already deleted, so this
    // throws.
    if (q.numRowsAffected() < 1)
        throw SqlError(QStringLiteral("该价格记录已被删除"), QStringLiteral("t_goods_price"));
}

void PriceStrategies::setGoodsPrice(int goodsid, const QString &strategy, double price)
{
    // An unknown strategy gives a NULL key rather than 0, so no price row points at a non-existent
    // key.
    const int id = idOf(strategy);
    const QVariant key = id ? QVariant(id) : QVariant();
    const double value = RoundTo6(price);
    const QVariant existing =
        Sql::scalar(m_db, QStringLiteral("select ID from t_goods_price where goodsid=:a and jgcl=:n"),
                    {{QStringLiteral("a"), goodsid}, {QStringLiteral("n"), strategy}});
    if (existing.isValid()) {
        // Updates by goods and name. coalesce keeps the stored key when the strategy is unknown.
        // There is no trade-up mirror and no transaction here.
        Sql::exec(m_db, QStringLiteral("update t_goods_price set price=:p, jgclid=coalesce(:id, jgclid) where ID=:row"),
                  {{QStringLiteral("p"), value}, {QStringLiteral("id"), key}, {QStringLiteral("row"), existing}});
        return;
    }
    Sql::exec(m_db, QStringLiteral("insert into t_goods_price (goodsid, jgclid, jgcl, price, bz) "
                                   "values (:a, :id, :n, :p, '')"),
              {{QStringLiteral("a"), goodsid}, {QStringLiteral("id"), key}, {QStringLiteral("n"), strategy},
               {QStringLiteral("p"), value}});
}

void PriceStrategies::setMemberPrice(int goodsid, double price)
{
    // A price that rounds to 0 deletes the member price row instead of storing 0. The cascade then
    // falls through to the chosen strategy or R, just as for a missing row.
    if (RoundTo6(price) != 0) {
        setGoodsPrice(goodsid, member(), price);
        return;
    }
    Sql::exec(m_db, QStringLiteral("delete from t_goods_price where goodsid=:a and jgcl=:n"),
              {{QStringLiteral("a"), goodsid}, {QStringLiteral("n"), member()}})
        .finish();
}
