/*
 * Implements the picker's rules. role maps each caller mode to the caller's form class and control
 * names. listStatement and tradeUpStatement build the SQL for the rows to show, and pick or
 * cashierPick turn one chosen row into an Outcome of refusal, status text and price text. Prices
 * come from t_goods_price per strategy, t_packno's latest purchase price, t_store's average cost
 * or, for the cashier, PriceCascade, while goods flags in t_goods_info decide refusals. The
 * functions keep no state; each reads the database it is given.
 */
#include "stock/storepicker.h"
#include "common/numbers.h"
#include "platform/sqllike.h"
#include "stock/stocklists.h"

#include "masterdata/pricecascade.h"

#include "platform/sqlexec.h"

namespace StorePicker {

namespace {

// The double quote that wraps the warehouse name in the status texts.
const QChar Q = QLatin1Char('"');

// Arguments follow Role's fields in order after mode; an empty string means the caller has no such
// control.
Role makeRole(int mode, const char *form, const char *field, const char *text, const char *status,
              const char *goods, const char *store, const char *price, const char *quantity, bool one)
{
    Role r;
    r.mode = mode;
    r.form = QLatin1String(form);
    r.searchField = QLatin1String(field);
    r.searchText = QLatin1String(text);
    r.status = QLatin1String(status);
    r.goodsLabel = QLatin1String(goods);
    r.storeLabel = QLatin1String(store);
    r.price = QLatin1String(price);
    r.quantity = QLatin1String(quantity);
    r.quantityOne = one;
    return r;
}

struct GoodsRecord
{
    bool found = false;
    qint64 goodsId = 0;
    QString goods;
    bool saleBarred = false;  // spjx 禁销
    bool disabled = false;    // ty 停用
};

// When no goods row matches, found stays false and every other field keeps its default.
GoodsRecord goodsRecord(const QSqlDatabase &db, qint64 goodsId)
{
    GoodsRecord g;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select goodsid, goods, spjx, ty from t_goods_info where goodsid=:a"),
                            {{"a", goodsId}});
    if (q.next()) {
        g.found = true;
        g.goodsId = q.value(0).toLongLong();
        g.goods = q.value(1).toString();
        g.saleBarred = q.value(2).toInt() != 0;
        g.disabled = q.value(3).toInt() != 0;
    }
    return g;
}

// The price of a goods under a strategy; false without a row.
bool strategyPrice(const QSqlDatabase &db, qint64 goodsId, const QString &strategy, double *price)
{
    // jgcl is compared with the strategy text as given, so callers pass it trimmed.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b"),
                            {{"a", goodsId}, {"b", strategy}});
    if (!q.next())
        return false;
    *price = q.value(0).toDouble();
    return true;
}

bool latestPurchasePrice(const QSqlDatabase &db, qint64 goodsId, double *price)
{
    // Reads zjjj from the goods' t_packno row; false when the goods has no row there.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select zjjj from t_packno where goodsid=:a"), {{"a", goodsId}});
    if (!q.next())
        return false;
    *price = q.value(0).toDouble();
    return true;
}

} // namespace

// "商品:" + goods + "已禁销" for a goods marked not for sale; empty otherwise.
static QString saleBlocked(const QSqlDatabase &db, qint64 goodsId)
{
    // A goods with no record yields no refusal here; only a set spjx flag does.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select goods, spjx from t_goods_info where goodsid=:a"),
                            {{QStringLiteral("a"), goodsId}});
    if (q.next() && q.value(1).toInt() != 0)
        return QStringLiteral("商品:") + q.value(0).toString() + QStringLiteral("已禁销");
    return QString();
}

bool isPickerMode(int mode)
{
    // Mode 4, and anything below 3 or above 11, is not a picker mode.
    return mode == 3 || (mode >= 5 && mode <= 11);
}

bool role(int mode, Role *r)
{
    Role x;
    switch (mode) {
    // Modes 7, 9 and 10 have no price edit, modes 9 and 10 leave the quantity as typed, and mode
    // 11 has no search controls.
    case 3: x = makeRole(3, "TFrmLogin", "cbb1", "cxtxtdt4", "lbl4", "lbl2", "lbl3", "cxclcdt2", "cxclcdt1", true); break;
    case 5: x = makeRole(5, "Tt_sale_ck", "cbb3", "cxtxtdt4", "lbl1", "lbl2", "lbl3", "cxclcdt2", "cxclcdt1", true); break;
    case 6: x = makeRole(6, "Tt_buy_th", "cbb3", "cxtxtdt4", "lbl1", "lbl2", "lbl3", "cxclcdt2", "cxclcdt1", true); break;
    case 7: x = makeRole(7, "Tt_store_yd", "cbb3", "cxtxtdt4", "lbl1", "lbl2", "lbl3", "", "cxclcdt1", true); break;
    case 8: x = makeRole(8, "Tt_yd_ck", "cbb3", "cxtxtdt4", "lbl1", "lbl2", "lbl3", "cxclcdt2", "cxclcdt1", true); break;
    case 9: x = makeRole(9, "Tt_check_ck", "cbb3", "cxtxtdt4", "lbl1", "lbl2", "lbl3", "", "cxclcdt1", false); break;
    case 10: x = makeRole(10, "Tt_cfkb", "cbb3", "cxtxtdt1", "lbl3", "lbl6", "lbl7", "", "cxclcdt3", false); break;
    case 11: x = makeRole(11, "TFrmLogin", "", "", "lbl4", "lbl2", "lbl3", "cxclcdt2", "cxclcdt1", true); break;
    default: return false;
    }
    // A null r only asks whether the mode is known.
    if (r)
        *r = x;
    return true;
}

QStringList goodsLookupCaptions()
{
    return {QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]模糊查询"),
            QStringLiteral("按[商品名称]模糊查询"), QStringLiteral("按[自编码]精确查询"),
            QStringLiteral("按[商品代号]精确查询")};
}

Statement listStatement(int fieldIndex, const QString &textTyped, bool byWarehouse, const QString &warehouse)
{
    Statement s;
    const QString text = textTyped.trimmed();
    QString condition;
    // The lambda writes into condition and s.params: fuzzy fields use SqlLike's contains with a
    // pattern, exact ones a plain equality, both wrapped by throughGoods.
    const auto goodsCondition = [&](const QString &column, bool fuzzy) {
        if (text.isEmpty())
            return;  // an empty box narrows nothing (a NULL code would drop the goods)
        condition = StockLists::throughGoods(fuzzy ? SqlLike::contains(column, QStringLiteral(":a"))
                                                   : column + QStringLiteral("=:a"));
        s.params.insert(QStringLiteral(":a"), fuzzy ? SqlLike::pattern(text) : text);
    };
    switch (GoodsLookup(fieldIndex)) {
    case GoodsLookup::Barcode: goodsCondition(QStringLiteral("tm"), false); break;
    case GoodsLookup::Pinyin: goodsCondition(QStringLiteral("pym"), true); break;
    case GoodsLookup::Name: goodsCondition(QStringLiteral("goods"), true); break;
    case GoodsLookup::OwnCode: goodsCondition(QStringLiteral("zbtm"), false); break;
    // The key is compared as a number on the rows' own goodsid: "12" matches goods 12, while "1a"
    // stops with runs false and an error naming the text.
    case GoodsLookup::GoodsKey:
        if (!text.isEmpty()) {
            bool ok = false;
            const qint64 key = text.toLongLong(&ok);
            if (!ok) {
                s.runs = false;
                s.error = QStringLiteral("\"%1\"不是有效的整数").arg(text);
                return s;
            }
            condition = QStringLiteral("goodsid=:a");
            s.params.insert(QStringLiteral(":a"), key);
        }
        break;
    // Any index outside GoodsLookup, such as -1 from an empty combo, gives runs false with no
    // error text.
    default:
        s.runs = false;  // the caller chose no field: nothing to list
        return s;
    }
    QStringList parts;
    // The warehouse condition binds :c whether or not the text is empty, so mode 9 with an empty
    // box lists every row of that warehouse.
    if (byWarehouse) {
        parts << QStringLiteral("store=:c");
        s.params.insert(QStringLiteral(":c"), warehouse.trimmed());
    }
    if (!condition.isEmpty())
        parts << condition;
    s.sql = StockLists::warehouseRows();
    // With neither a warehouse nor a condition, the whole warehouseRows select runs unfiltered.
    if (!parts.isEmpty())
        s.sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    return s;
}

Statement tradeUpStatement(double saleAmount)
{
    Statement s;
    // Rows whose hgamount reaches the sale's amount are left out; for example, a sale of 100 lists
    // hgamount 99 but not 100.
    s.sql = StockLists::warehouseRows() + QStringLiteral(" where hg=1 and hgamount<:a");
    s.params.insert(QStringLiteral(":a"), saleAmount);
    return s;
}

Outcome cashierPick(const QSqlDatabase &db, qint64 goodsId, const QString &warehouse, const QString &rowGoods,
                    const QString &rowClass, const QString &strategy, const QString &card)
{
    Outcome o;
    // A goods not for sale is refused before any price is looked up.
    o.refusal = saleBlocked(db, goodsId);
    if (!o.refusal.isEmpty())
        return o;
    // The goods code is narrowed to int for PriceCascade.
    const PriceCascade::Result r = PriceCascade::price(db, int(goodsId), rowClass, strategy.trimmed(), card);
    o.accepted = true;
    o.writesPrice = true;
    o.price = r.entryText();
    o.special = r.special;
    o.status = PriceCascade::statusText(r.label, warehouse, rowGoods);
    return o;
}

QString generalText(double value)
{
    // 'g' with 15 significant digits: 12.5 gives "12.5" and 3.0 gives "3".
    return QString::number(value, 'g', 15);
}

Outcome pick(const QSqlDatabase &db, int mode, qint64 goodsId, const QString &warehouse, const QString &rowGoods,
             const CallerInput &input)
{
    Outcome o;
    // The trade-up pick only checks the sale bar; its price is the goods' trade-up strategy price
    // with six places, or "0" when there is none.
    if (mode == 11) {
        const QString blocked = saleBlocked(db, goodsId);
        if (!blocked.isEmpty()) {
            o.refusal = blocked;
            return o;
        }
        double price = 0;
        const bool found = strategyPrice(db, goodsId, QStringLiteral("换购价"), &price);
        o.accepted = true;
        o.writesPrice = true;
        o.price = found ? figureText(price, 6) : QStringLiteral("0");
        o.status = QStringLiteral("正在按") + Q + QStringLiteral("换购价") + Q + QStringLiteral("销售仓库[") + warehouse
                   + QStringLiteral("]的商品：") + rowGoods + QStringLiteral("...");
        return o;
    }
    // Modes outside 5 to 10 get the default Outcome: not accepted and no refusal.
    if (mode < 5 || mode > 10)
        return o;

    const GoodsRecord g = goodsRecord(db, goodsId);
    if (!g.found) {
        // A row whose goods record is gone: the purchase return ignores the
        // pick; the others refuse it rather than write goods code 0.
        if (mode != 6)
            o.refusal = QStringLiteral("请选择有效商品！");
        return o;
    }
    // Only mode 5 checks the sale bar, and only modes 7 to 10 refuse a disabled goods.
    if (mode == 5 && g.saleBarred) {
        o.refusal = QStringLiteral("商品:") + g.goods + QStringLiteral("已禁销");
        return o;
    }
    if (mode >= 7 && g.disabled) {
        o.refusal = QStringLiteral("商品:") + g.goods + QStringLiteral("已停用");
        return o;
    }

    // The shared tail names the goods by code and name; for example, goods 12 named X gives
    // "的商品：[12]X...".
    const QString goods = QStringLiteral("的商品：[") + QString::number(g.goodsId) + QLatin1Char(']') + g.goods
                          + QStringLiteral("...");
    switch (mode) {
    case 7: o.status = QStringLiteral("正在移动仓库") + Q + warehouse + Q + goods; break;
    case 9: o.status = QStringLiteral("正在盘点仓库") + Q + warehouse + Q + goods; break;
    case 10:
        o.status = QStringLiteral("正在处理仓库[") + warehouse + QStringLiteral("]中参与绑定的商品：[")
                   + QString::number(g.goodsId) + QLatin1Char(']') + g.goods + QStringLiteral("...");
        break;
    default: o.status = QStringLiteral("正在操作仓库") + Q + warehouse + Q + goods; break;
    }

    double price = 0;
    switch (mode) {
    // Mode 5 prices by the caller's strategy text, falling back to "0" when the goods has no price
    // under it.
    case 5:
        o.writesPrice = true;
        o.price = strategyPrice(db, goodsId, input.strategy.trimmed(), &price) ? generalText(price)
                                                                                : QStringLiteral("0");
        break;
    case 6:
        // Unchecked, the price is reset to "0"; checked, the latest purchase price is written when
        // one exists.
        if (!input.lastPurchasePrice) {
            o.writesPrice = true;
            o.price = QStringLiteral("0");
        } else if (latestPurchasePrice(db, goodsId, &price)) {
            o.writesPrice = true;
            o.price = generalText(price);
        }  // checked without a purchase yet: the price edit keeps its content
        break;
    case 8:
        o.writesPrice = true;
        o.price = QStringLiteral("0");
        // Index 0 takes the source warehouse's t_store price and keeps "0" when the goods has no
        // row there. Index 1 uses the latest purchase price or "0". Any other index keeps "0".
        if (input.strategyIndex == 0) {
            // The average cost of the warehouse the goods leave from, as the
            // stock keeps it (six places): the line moves the stock's own value.
            QSqlQuery q = Sql::exec(db, QStringLiteral("select price from t_store where goodsid=:b and store=:c"),
                                    {{"b", goodsId}, {"c", warehouse}});
            if (q.next())
                o.price = figureText(q.value(0).toDouble(), 6);  // the cost with its places
        } else if (input.strategyIndex == 1 && latestPurchasePrice(db, goodsId, &price)) {
            o.price = generalText(price);
        }
        break;
    default: break;
    }
    // Every mode that reaches here is accepted, including 7, 9 and 10, which write no price.
    o.accepted = true;
    return o;
}

} // namespace StorePicker
