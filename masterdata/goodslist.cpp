/*
 * Builds the SQL text and bound values behind the goods list and its picker, and checks and
 * carries out goods deletion. pickerMode turns a caller's mode number into a GoodsPickerMode.
 * callerQuery reads that mode to decide how the caller's search kind, text and warehouse narrow
 * the listing, while ownSearch and classQuery serve the list's own search box and class tree.
 * Every listing starts from the column list All, so all of them return the same columns in the
 * same order. deleteGoods runs deletionRefusal inside its transaction and deletes only when the
 * refusal is empty, and GoodsLabelQueue holds one shared adder that a form must register before
 * add does anything.
 */
#include "masterdata/goodslist.h"
#include "platform/sqllike.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"

namespace {

// Every column but the photo: a list of thousands of goods must not read
// every picture into memory.
const QString All = QStringLiteral(
    "select goodsid, goods, pym, tm, zbtm, class, spec, unit, company, color, gtbh, jjtc, kcsx, kcxx, dpjfqy, "
    "dpjf, spjr, spjx, fkc, ckjj, cksj, bz, jpgbs, zp, ty, kb, hg, hgamount, hgprice, hsunit, hstotal, batch, "
    "validdate, productiondate, approval from t_goods_info");

// Fills only the fields every picker mode sets; the rest keep the defaults of GoodsPickerMode, and
// modes 3 and 16 pass an empty kindCombo.
GoodsPickerMode pickerOf(int mode, const char *form, const char *kindCombo, const char *textBox)
{
    GoodsPickerMode m;
    m.mode = mode;
    m.form = QLatin1String(form);
    m.kindCombo = QLatin1String(kindCombo);
    m.textBox = QLatin1String(textBox);
    return m;
}

// Sets the status label, its prefix, the label that receives the key and the control focused after
// a pick; modes 3 and 16 never call it, so their prefix and key label stay empty.
void status(GoodsPickerMode &m, const char *label, const QString &prefix, const char *keyLabel, const char *focus)
{
    m.statusLabel = QLatin1String(label);
    m.statusPrefix = prefix;
    m.keyLabel = QLatin1String(keyLabel);
    m.focus = QLatin1String(focus);
}

QVariant first(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    return Sql::scalar(db, sql, params);
}

} // namespace

namespace GoodsList {

// Returns false and leaves *info untouched for any mode without a case, MainMenuMode 2 included;
// info may be null when the caller only asks whether the mode picks.
bool pickerMode(int mode, GoodsPickerMode *info)
{
    GoodsPickerMode m;
    // Prefix shared by modes 1, 5 and 8.
    const QString receiving = QStringLiteral("正在入库商品：");
    switch (mode) {
    case 1:
        m = pickerOf(1, "Tt_buy_rk", "cbb3", "cxtxtdt4");
        m.noBundles = true;
        m.refusePurchaseForbidden = true;
        status(m, "lbl1", receiving, "lbl2", "cxclcdt1");
        break;
    case 3:
        m = pickerOf(3, "Tt_tmdy", "", "cxtxtdt4");
        m.listing = GoodsPickerMode::Listing::Barcode;
        m.labelQueue = true;
        break;
    case 5:
        m = pickerOf(5, "Tt_sale_th", "cbb3", "cxtxtdt4");
        status(m, "lbl1", receiving, "lbl2", "cxclcdt1");
        m.price = GoodsPickerMode::Price::StrategyOfCombo;
        m.priceBox = QStringLiteral("cxclcdt2");
        break;
    case 7:
        m = pickerOf(7, "Tt_check_rk", "cbb3", "cxtxtdt4");
        m.warehouseBox = QStringLiteral("cxtxtdt1");
        status(m, "lbl1", QStringLiteral("正在报溢商品："), "lbl2", "cxclcdt1");
        break;
    case 8:
        m = pickerOf(8, "Tt_sale_ls_th", "cbb1", "cxtxtdt4");
        status(m, "lbl2", receiving, "lbl3", "cxclcdt1");
        m.price = GoodsPickerMode::Price::StrategyOfText;
        m.priceBox = QStringLiteral("cxclcdt2");
        break;
    case 11:
        m = pickerOf(11, "Tt_yd_rk", "cbb3", "cxtxtdt4");
        m.noBundles = true;
        status(m, "lbl1", QStringLiteral("正在处理入库商品："), "lbl2", "cxclcdt1");
        m.price = GoodsPickerMode::Price::UnitCost;
        m.priceBox = QStringLiteral("cxclcdt2");
        break;
    case 12:
    case 13:
        // Modes 12 and 13 share everything but the form name, and only 12 leaves out bundle goods.
        m = pickerOf(mode, mode == 12 ? "Tt_buy_dd" : "Tt_sale_dd", "cbb3", "cxtxtdt4");
        m.noBundles = mode == 12;
        status(m, "lbl1", QStringLiteral("正在处理订单商品："), "lbl2", "cxclcdt1");
        break;
    case 14:
        m = pickerOf(14, "Tt_cfkb", "cbb4", "cxtxtdt8");
        m.allWhenKeyEmpty = true;
        status(m, "lbl3", QStringLiteral("正在处理促销商品："), "lbl15", "cxclcdt5");
        m.price = GoodsPickerMode::Price::Retail;
        m.priceBox = QStringLiteral("cxclcdt5");
        break;
    case 16:
        m = pickerOf(16, "Tt_cfkb", "", "cxtxtdt1");
        m.listing = GoodsPickerMode::Listing::Combined;
        m.bundleName = true;
        m.statusLabel = QStringLiteral("lbl3");
        m.nameBox = QStringLiteral("cxtxtdt7");
        m.focus = QStringLiteral("cxclcdt2");
        break;
    default:
        return false;
    }
    if (info)
        *info = m;
    return true;
}

QString allGoods()
{
    return All;
}

GoodsQuery callerQuery(const GoodsPickerMode &mode, int kind, const QString &rawText, const QString &warehouse)
{
    GoodsQuery q;
    // Trimmed once, so a box holding only spaces counts as empty in every branch below.
    const QString text = rawText.trimmed();
    // The listing decides first: Barcode and Combined return inside this switch and ignore kind
    // and warehouse, and only ByKind falls through to the kind switch.
    switch (mode.listing) {
    case GoodsPickerMode::Listing::Barcode:
        q.sql = All;
        if (text.isEmpty())
            return q;  // an empty box narrows nothing: goods without a barcode stay listed
        q.sql += QStringLiteral(" where ") + SqlLike::contains(QStringLiteral("tm"), QStringLiteral(":a"));
        q.params.insert(QStringLiteral(":a"), SqlLike::pattern(text));
        return q;
    case GoodsPickerMode::Listing::Combined: {
        if (text.isEmpty()) {
            q.sql = All;
            return q;
        }
        q.sql = All + QStringLiteral(" where (%1) or (%2) or (tm=:c) or (zbtm=:d)")
                          .arg(SqlLike::contains(QStringLiteral("goods"), QStringLiteral(":a")),
                               SqlLike::contains(QStringLiteral("pym"), QStringLiteral(":b")));
        q.params.insert(QStringLiteral(":a"), SqlLike::pattern(text));
        q.params.insert(QStringLiteral(":b"), SqlLike::pattern(text));
        q.params.insert(QStringLiteral(":c"), text);
        q.params.insert(QStringLiteral(":d"), text);
        // Digits also search the goods key, as long as they make one: a
        // barcode of 13 digits is too long for a key and is only a barcode.
        bool ok = false;
        const int key = text.toInt(&ok);
        // IsSignedDigits keeps text such as "12a" out, even though it is not a key, and ok keeps
        // out digit strings too large for int; "42" adds goodsid=42 as a fifth alternative.
        if (IsSignedDigits(text) && ok) {
            q.sql += QStringLiteral(" or (goodsid=:e)");
            q.params.insert(QStringLiteral(":e"), key);
        }
        return q;
    }
    case GoodsPickerMode::Listing::ByKind:
        break;
    }

    QString condition;
    // The text stays the bound value for the exact kinds 0 and 3, the like kinds replace it with a
    // pattern, and kind 4 replaces it with the int key.
    QVariant value = text;
    switch (kind) {
    case 0: condition = QStringLiteral("tm=:a"); break;
    case 1:
        condition = SqlLike::contains(QStringLiteral("pym"), QStringLiteral(":a"));
        value = SqlLike::pattern(text);
        break;
    case 2:
        condition = SqlLike::contains(QStringLiteral("goods"), QStringLiteral(":a"));
        value = SqlLike::pattern(text);
        break;
    case 3: condition = QStringLiteral("zbtm=:a"); break;
    case 4: {
        QString keyText = text;
        if (keyText.isEmpty()) {
            if (mode.allWhenKeyEmpty) {
                q.sql = All;
                return q;
            }
            // With an empty key and no allWhenKeyEmpty, the search runs as goodsid=0, and
            // boxChanged asks the caller to show "0" in its box.
            keyText = QStringLiteral("0");
            q.boxChanged = true;
            q.boxText = keyText;
        }
        bool ok = false;
        const int key = keyText.toInt(&ok);
        // Text that is not a whole number, such as "abc" or "1.5", stops the query with runs false
        // and an error naming the text.
        if (!ok) {
            q.runs = false;
            q.error = QStringLiteral("\"%1\"不是有效的整数").arg(keyText);
            return q;
        }
        condition = QStringLiteral("goodsid=:a");
        value = key;
        break;
    }
    default:
        q.runs = false;  // no search kind chosen
        return q;
    }
    // A text field searched with an empty box narrows nothing: "like '%%'"
    // would drop the goods whose code is NULL.
    if (kind != 4 && text.isEmpty())
        condition.clear();
    else
        q.params.insert(QStringLiteral(":a"), value);
    // This branch returns before the kb filter below, so noBundles has no effect here. The kind
    // condition sits inside the t_store_detail subquery, and an empty condition lists every goods
    // of that warehouse.
    if (!mode.warehouseBox.isEmpty()) {
        q.sql = All + QStringLiteral(" where goodsid in(select goodsid from t_store_detail where store=:c")
                + (condition.isEmpty() ? QString() : QStringLiteral("  and ") + condition) + QLatin1Char(')');
        q.params.insert(QStringLiteral(":c"), warehouse.trimmed());
        return q;
    }
    QStringList conditions;
    if (!condition.isEmpty())
        conditions << condition;
    // kb marks bundle goods; modes 1, 11 and 12 set noBundles.
    if (mode.noBundles)
        conditions << QStringLiteral("kb=false");
    // With no condition and no filter the statement is All itself; for example, kind 1 with an
    // empty box in mode 5 lists every goods.
    q.sql = All + (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")));
    return q;
}

QList<SearchField> searchFields()
{
    return {
        {QStringLiteral("按[拼音码]"), QStringLiteral("pym"), false},
        {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
        {QStringLiteral("按[商品名称]"), QStringLiteral("goods"), false},
        {QStringLiteral("按[条码]"), QStringLiteral("tm"), false},
        {QStringLiteral("按[自编码]"), QStringLiteral("zbtm"), false},
    };
}

// The field is an index into searchFields(), so the order of that list is what callers' field
// numbers mean; an empty c.sql adds no where clause.
GoodsQuery ownSearch(int field, bool exact, const QString &text)
{
    const SearchCondition c =
        BuildSearchCondition(searchFields(), {field, exact, text}, EmptyKeyRule::NoCondition, QStringLiteral(":a"));
    GoodsQuery q;
    q.runs = c.runs;
    q.error = c.error;
    // A refused search keeps sql empty and carries only runs and error back.
    if (!c.runs)
        return q;
    q.sql = All + (c.sql.isEmpty() ? QString() : QStringLiteral(" where ") + c.sql);
    q.params = c.params;
    return q;
}

GoodsQuery classQuery(const SubtreeCondition &condition)
{
    GoodsQuery q;
    // An empty subtree condition lists all goods; otherwise its sql and params are used as they
    // come.
    q.sql = All + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition.sql);
    q.params = condition.params;
    return q;
}

QString goodsInStock()
{
    return All + QStringLiteral(" where goodsid in(select goodsid from t_stock)");
}

QString bundleGoods()
{
    return All + QStringLiteral(" where kb=true");
}

QString tradeUpGoods()
{
    return All + QStringLiteral(" where hg=true");
}

QString stockLine(const QSqlDatabase &db, int goodsid, const QString &goodsName)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select goods, total, unit from t_stock_detail where goodsid=:a"),
                            {{QStringLiteral("a"), goodsid}});
    // Only the first stock row is read. Without one, the caller's goodsName is shown; with one,
    // the name stored in t_stock_detail is shown.
    if (!q.next())
        return QLatin1Char('"') + goodsName + QStringLiteral("\"无库存记录");
    return QLatin1Char('"') + q.value(0).toString() + QStringLiteral("\"库存综合数量:")
           + DisplayFormat::number(q.value(1).toDouble(), QStringLiteral("0.00")) + q.value(2).toString();
}

QString strategyPriceText(const QSqlDatabase &db, int goodsid, const QString &strategy)
{
    const QVariant price = first(db, QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b"),
                                 {{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), strategy}});
    return DisplayFormat::number(price.toDouble(), QString());
}

QString chargedPriceText(const QSqlDatabase &db, int goodsid, const QString &strategy)
{
    return PriceCascade::strategyCharge(db, goodsid, strategy).entryText();
}

QString unitCostText(const QSqlDatabase &db, int goodsid, int costKind, const QString &warehouse)
{
    // costKind 0 reads the warehouse's price at up to six places through figureText, and 1 reads
    // zjjj from t_packno; a missing row or any other kind gives "0".
    if (costKind == 0) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("select price from t_store where store=:a and goodsid=:b"),
                                {{QStringLiteral("a"), warehouse.trimmed()}, {QStringLiteral("b"), goodsid}});
        return q.next() ? figureText(q.value(0).toDouble(), 6) : QStringLiteral("0");
    }
    if (costKind == 1) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("select zjjj from t_packno where goodsid=:a"),
                                {{QStringLiteral("a"), goodsid}});
        return q.next() ? DisplayFormat::number(q.value(0).toDouble(), QString()) : QStringLiteral("0");
    }
    return QStringLiteral("0");
}

QString bundleGoodsName(const QString &name, bool isBundle)
{
    return isBundle ? name : name + QStringLiteral("(促)");
}

QString deletionRefusal(const QSqlDatabase &db, int goodsid)
{
    const QVariantMap key{{QStringLiteral("g"), goodsid}};
    // A probe counts as a hit when Sql::scalar returns a valid value; each probe selects at most
    // one row.
    auto any = [&](const QString &sql) { return Sql::scalar(db, sql, key).isValid(); };

    // A quantity or a value left in stock would vanish from the books. Stock
    // rows at zero (a quantity under half a millionth, a value under half a
    // cent) hold nothing.
    const QString notZero = QStringLiteral("(abs(coalesce(total,0)) >= 0.0000005 or abs(coalesce(amount,0)) >= 0.005)");
    // The checks run in a fixed order and the first hit is returned: t_stock, then t_store (whose
    // refusal names the warehouse), then the open tables. A total of 0.0000004 or an amount of
    // 0.004 counts as zero, while an amount of 0.01 refuses.
    if (any(QStringLiteral("select 1 from t_stock where goodsid=:g and %1 limit 1").arg(notZero)))
        return QStringLiteral("该商品还有库存");
    const QVariant store =
        Sql::scalar(db, QStringLiteral("select store from t_store where goodsid=:g and %1 limit 1").arg(notZero), key);
    if (store.isValid())
        return QStringLiteral("该商品在仓库[%1]还有库存").arg(store.toString());
    // Lines of documents still being entered, held slips and lists waiting
    // for approval would lose their goods.
    const struct
    {
        const char *table;
        const char *document;
    } open[] = {
        {"t_buy_dd", "采购订单"},    {"t_buy_rk", "采购入库"},   {"t_buy_th", "采购退货"},
        {"t_buy_tj", "采购调价"},    {"t_sale_dd", "销售订单"},  {"t_sale_ck", "销售出库"},
        {"t_sale_th", "销售退回"},   {"t_sale", "零售出库"},     {"t_sale_ls_th", "零售退回"},
        {"t_sale_gdqd", "挂单"},     {"t_yd_rk", "其它方式入库"}, {"t_yd_ck", "其它方式出库"},
        {"t_store_yd", "移库调拨"},  {"t_check_ck", "盘点盈亏"}, {"t_check_rk", "库存报溢"},
        {"t_goods_kb", "捆绑"},      {"t_goods_cx", "特价促销"},
    };
    // Each table is probed for any row of the goods, in array order; the first table holding one
    // gives the refusal naming its document.
    for (const auto &s : open) {
        if (any(QStringLiteral("select 1 from %1 where goodsid=:g limit 1").arg(QLatin1String(s.table))))
            return QStringLiteral("该商品在未完成的[%1]单据中").arg(QString::fromUtf8(s.document));
    }
    return QString();
}

bool deleteGoods(const QSqlDatabase &db, int goodsid, QString *refusal)
{
    // The check and both statements share one transaction, so the refusal is judged on the data
    // that is then changed; a refusal returns before commit.
    Sql::Transaction t(db);
    const QString reason = deletionRefusal(db, goodsid);
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return false;
    }
    // The posted lines keep the goods' texts, so that the history still
    // names and codes what was traded after the record is gone.
    Sql::exec(db,
              QStringLiteral("update t_bill_detail set (goods, spec, unit, company, color, class, pym, tm, zbtm) = "
                             "(select goods, spec, unit, company, color, class, pym, tm, zbtm from t_goods_info "
                             "where goodsid=:g) where goodsid=:g"),
              {{QStringLiteral("g"), goodsid}});
    // The delete must follow the update, because the update's subquery reads the texts from the
    // t_goods_info row that the delete removes.
    Sql::exec(db, QStringLiteral("delete from t_goods_info where goodsid=:g"), {{QStringLiteral("g"), goodsid}});
    t.commit();
    return true;
}

} // namespace GoodsList

namespace GoodsLabelQueue {

namespace {
// One function-local adder shared by every caller; it stays empty, and available() false, until
// setAdder is called.
Adder &adderRef()
{
    static Adder adder;
    return adder;
}
} // namespace

void setAdder(Adder adder)
{
    adderRef() = std::move(adder);
}

bool available()
{
    return bool(adderRef());
}

bool add(const QSqlDatabase &db, int goodsid)
{
    // A single goods goes through the list overload as a one-element list.
    return add(db, QVector<int>{goodsid});
}

bool add(const QSqlDatabase &db, const QVector<int> &goodsids)
{
    // Without a registered adder nothing is queued and false tells the caller; an exception thrown
    // by the adder passes through to the caller.
    if (!adderRef())
        return false;
    adderRef()(db, goodsids);
    return true;
}

} // namespace GoodsLabelQueue
