/*
 * Holds the table of document forms, the checks on typed line figures, and ScratchLines, which
 * adds picked goods to a form's scratch table. The table is built once on first use; info and all
 * return pointers into it that stay valid for the rest of the program. LineFigures checks typed
 * quantity and price text against their limits and the zero rule, and turns them into values and
 * exact cent amounts. ScratchLines::add runs those checks in order and then inserts one row copied
 * from t_goods_info. settledText derives the settled amount from the footer total and the
 * discount.
 */
#include "documents/documentforms.h"

#include "app/formkit.h"

#include "common/numbers.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

#include <stdexcept>

namespace {

// Fills the fields every form has, with "数量" as the default quantity caption; the caller sets the
// rest.
DocumentFormInfo row(const char *form, const char *title, const char *ywlx, const char *approve, const char *add,
                     const char *scratch, const char *dataset, const char *partner, const char *warehouse,
                     const char *printKey, const char *section, int xgmode)
{
    DocumentFormInfo i;
    i.form = QString::fromUtf8(form);
    i.title = QString::fromUtf8(title);
    i.ywlx = QString::fromUtf8(ywlx);
    i.approveCaption = QString::fromUtf8(approve);
    i.addCaption = QString::fromUtf8(add);
    i.scratch = QString::fromUtf8(scratch);
    i.dataset = QString::fromUtf8(dataset);
    i.partnerLabel = QString::fromUtf8(partner);
    i.warehouseLabel = QString::fromUtf8(warehouse);
    i.printKey = QString::fromUtf8(printKey);
    i.section = QString::fromUtf8(section);
    i.xgmode = xgmode;
    i.quantityCaption = QStringLiteral("数量");
    return i;
}

QList<DocumentFormInfo> makeTable()
{
    QList<DocumentFormInfo> t;
    DocumentFormInfo i;

    // Each entry reassigns i from row(...), so no field set for the previous form carries over to
    // the next.
    i = row("Tt_buy_rk", "采购入库单", "购进入库", "审核入库(F8)", "加入入库单", "t_buy_rk", "buyrk", "供货单位", "存放仓库",
            "BUGPRINTS", "BUYRK", 1);
    i.goodsinfomode = 1, i.companyinfomode = 1, i.userinfomode = 1, i.flwhmode = 6;
    i.helpBox = QStringLiteral("RzGroupBox2");
    i.priceCaption = QStringLiteral("进价");
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次入库单据吗？");
    t << i;

    i = row("Tt_buy_th", "采购退货单", "购进退货", "审核出库(F8)", "加入退货单", "t_buy_th", "buyth", "退回单位", "退货仓库",
            "CGTHPRINTS", "BUYTH", 2);
    i.companyinfomode = 3, i.userinfomode = 3, i.flwhmode = 7;
    i.helpBox = QStringLiteral("RzGroupBox3");
    i.priceCaption = QStringLiteral("出库价");
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次退货单据吗？");
    t << i;

    i = row("Tt_sale_ck", "销售出库", "销售出库", "审核出库(F8)", "加入出库单", "t_sale_ck", "saleck", "购货单位", "出货仓库",
            "XSCKPRINTS", "SALECK", 3);
    i.companyinfomode = 4, i.userinfomode = 4, i.flwhmode = 9;
    i.helpBox = QStringLiteral("RzGroupBox6");
    i.priceCaption = QStringLiteral("出库单价");
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次退货单据吗？");
    i.goodsRemark = true;
    t << i;

    i = row("Tt_sale_th", "销售退回单", "销售退回", "审核入库(F8)", "加入退回单", "t_sale_th", "saleth", "退回单位", "退回仓库",
            "XSTHPRINTS", "SALETH", 4);
    i.goodsinfomode = 5, i.companyinfomode = 5, i.userinfomode = 5, i.flwhmode = 10;
    i.helpBox = QStringLiteral("RzGroupBox7");
    i.priceCaption = QStringLiteral("退回单价");
    i.exactModes = true;
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次退货单据吗？");
    i.goodsRemark = true;
    t << i;

    // An empty warehouse label, as on the orders, price adjustment, 盈亏 and 报溢 forms, hides the
    // warehouse combo and leaves no picker.
    i = row("Tt_buy_dd", "采购订单", "采购订单", "订单审核(F8)", "加入入库单", "t_buy_dd", "buydd", "供货单位", "",
            "BUYDDPRINTS", "BUYDD", 10);
    i.goodsinfomode = 12, i.companyinfomode = 7, i.userinfomode = 15;
    i.helpBox = QStringLiteral("rzgrpbx5");
    i.priceCaption = QStringLiteral("订购单价");
    i.quantityCaption = QStringLiteral("订购数量");
    i.voidQuestion = QStringLiteral("确定作废本次采购订单吗？");
    t << i;

    i = row("Tt_sale_dd", "销售订单", "销售订单", "订单审核(F8)", "加入入库单", "t_sale_dd", "saledd", "订货单位", "",
            "SALEDDPRINTS", "SALEDD", 12);
    i.goodsinfomode = 13, i.companyinfomode = 6, i.userinfomode = 14;
    i.helpBox = QStringLiteral("rzgrpbx4");
    i.priceCaption = QStringLiteral("预订单价");
    i.quantityCaption = QStringLiteral("预订数量");
    i.voidQuestion = QStringLiteral("确定作废本次销售订单吗？");
    t << i;

    i = row("Tt_bill_zk", "采购调价", "购进调价", "调价审核(F8)", "加入调价单", "t_buy_tj", "buytj", "供货单位", "",
            "BILLZKPRINTS", "BILLZK", 14);
    i.companyinfomode = 14, i.userinfomode = 23;
    i.helpBox = QStringLiteral("rzgrpbx24");
    i.priceCaption = QStringLiteral("差价");
    i.quantityCaption = QStringLiteral("采购数量");
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次调价单据吗？");
    t << i;

    i = row("Tt_yd_rk", "其它方式入库单", "异动入库", "审核入库(F8)", "加入异动单", "t_yd_rk", "ydrk", "供货单位", "存放仓库",
            "YDRKPRINTS", "YDRK", 11);
    i.goodsinfomode = 11, i.companyinfomode = 8, i.userinfomode = 16, i.flwhmode = 14;
    i.helpBox = QStringLiteral("rzgrpbx2");
    i.priceCaption = QStringLiteral("进价");
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次入库单据吗？");
    t << i;

    i = row("Tt_yd_ck", "其它方式出库单", "异动出库", "异动审核(F8)", "加入异动单", "t_yd_ck", "ydck", "购货单位", "出库仓库",
            "YDCKPRINTS", "YDCK", 13);
    i.companyinfomode = 9, i.userinfomode = 17, i.flwhmode = 15;
    i.helpBox = QStringLiteral("rzgrpbx3");
    i.priceCaption = QStringLiteral("进价");
    i.payment = true;
    i.voidQuestion = QStringLiteral("确定作废本次出库单据吗？");
    t << i;

    // The partner box names the source warehouse and the warehouse box the target one. There is no
    // price caption, so no price, amount or payment appears.
    i = row("Tt_store_yd", "移库调拨单", "异动移出", "移库审核(F8)", "加入移库单", "t_store_yd", "storeyd", "调出仓库", "调入仓库",
            "STOREYDPRINTS", "STOREYD", 9);
    i.userinfomode = 13, i.flwhmode = 16;
    i.helpBox = QStringLiteral("rzgrpbx1");
    i.quantityCaption = QStringLiteral("实盘数量");
    i.exactModes = true;
    i.voidQuestion = QStringLiteral("确定作废本次移库单据吗？");
    t << i;

    i = row("Tt_check_ck", "库存盈亏", "盘点盈亏", "盈亏审核(F8)", "加入盈亏单", "t_check_ck", "checkck", "盈亏仓库", "",
            "CHECKCKPRINTS", "CHECKCK", 6);
    i.userinfomode = 6, i.flwhmode = 11;
    i.helpBox = QStringLiteral("RzGroupBox4");
    i.quantityCaption = QStringLiteral("实盘数量");
    i.exactModes = true;
    i.voidQuestion = QStringLiteral("确定作废本次盈亏单据吗？");
    t << i;

    i = row("Tt_check_rk", "库存报溢", "库存报溢", "报溢审核(F8)", "加入报溢单", "t_check_rk", "checkrk", "报溢仓库", "",
            "CHECKRKPRINTS", "CHECKRK", 5);
    i.goodsinfomode = 7, i.userinfomode = 7, i.flwhmode = 12;
    i.helpBox = QStringLiteral("RzGroupBox5");
    i.quantityCaption = QStringLiteral("报溢数量");
    i.exactModes = true;
    i.voidQuestion = QStringLiteral("确定作废本次报溢单据吗？");
    t << i;

    return t;
}

const QList<DocumentFormInfo> &table()
{
    // A function-local static is built once, on the first call.
    static const QList<DocumentFormInfo> t = makeTable();
    return t;
}

bool isZeroText(const QString &t)
{
    // Only the exact text "0" counts; "0.0" or " 0" does not.
    return t == QLatin1String("0");
}

double number(const QString &text)
{
    // Unreadable text gives 0.
    return text.trimmed().toDouble();
}

// Places read from a typed figure: more than the line keeps, so that a price
// such as 0.3333333 is taken (and kept, and charged, as 0.333333) rather
// than refused.
constexpr int TypedPlaces = 30;

QString figureRefusal(const QString &typed, const QString &caption, double limit, LineFigures::Zero zero)
{
    // A negative figure passes here. Zero is refused only when asked, after rounding: with
    // Zero::Refused, "0.0000001" rounds to 0 and gives "数量不能为0".
    const QString refusal = numberRefusal(typed, caption, {TypedPlaces, limit, NumberRule::AnySign});
    if (!refusal.isEmpty())
        return refusal;
    if (zero == LineFigures::Zero::Refused && LineFigures::isZero(typed))
        return QStringLiteral("%1不能为0").arg(caption);
    return QString();
}

ScratchLineResult refusedAt(const QString &message, const QString &focus)
{
    ScratchLineResult r;
    r.message = message;
    r.focus = focus;
    return r;
}

} // namespace

namespace LineFigures {

QString quantityRefusal(const QString &typed, const QString &caption, Zero zero)
{
    return figureRefusal(typed, caption, NumberLimits::quantity, zero);
}

QString priceRefusal(const QString &typed, const QString &caption, Zero zero)
{
    return figureRefusal(typed, caption, NumberLimits::money, zero);
}

bool isZero(const QString &typed)
{
    const TypedNumber n = TypedNumber::read(typed, TypedPlaces, NumberLimits::money);
    // An unreadable text is never zero; "0.0000004" rounds to six places as 0 and is.
    return n.ok() && RoundTo6(n.value) == 0;
}

double value(const QString &typed)
{
    // The read status is ignored, so callers check the refusal first, as add does.
    return TypedNumber::read(typed, TypedPlaces, NumberLimits::money).value;
}

QString amountRefusal(double quantity, double price)
{
    // lineCents gives no value for an amount past the bound; the message shows that bound with no
    // decimals.
    if (Figures::lineCents(quantity, price))
        return QString();
    return QStringLiteral("金额必须小于%1").arg(QString::number(Cents::largestAmount, 'f', 0));
}

double amount(double quantity, double price)
{
    const std::optional<qint64> cents = Figures::lineCents(quantity, price);
    // add calls amountRefusal first, so a line that reaches this point has already passed that
    // check.
    if (!cents)
        throw std::range_error(Figures::amountRefusal().toStdString());
    return Cents::toAmount(*cents);
}

} // namespace LineFigures

namespace DocumentForms {

const DocumentFormInfo *info(const QString &form)
{
    // A linear search; an unknown name gives nullptr.
    for (const DocumentFormInfo &i : table())
        if (i.form == form)
            return &i;
    return nullptr;
}

QList<const DocumentFormInfo *> all()
{
    QList<const DocumentFormInfo *> out;
    for (const DocumentFormInfo &i : table())
        out << &i;
    return out;
}

QStringList searchModes(bool exactModes)
{
    if (exactModes)
        return {QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]精确查询"),
                QStringLiteral("按[商品名称]精确查询"), QStringLiteral("按[自编码]精确查询"),
                QStringLiteral("按[商品代号]精确查询")};
    return {QStringLiteral("按[条码]精确查询"), QStringLiteral("按[拼音码]模糊查询"), QStringLiteral("按[商品名称]模糊查询"),
            QStringLiteral("按[自编码]精确查询"), QStringLiteral("按[商品代号]精确查询")};
}

bool codeTextAccepted(int mode, const QString &typed)
{
    // Only the goods-key mode limits the text, to digits.
    return mode != GoodsKeyMode || !holdsNonDigit(typed);
}

} // namespace DocumentForms

ScratchLines::ScratchLines(const QSqlDatabase &db, const QString &table) : m_db(db), m_table(table)
{
}

QString ScratchLines::quantityText(const QString &typed)
{
    // "" and "0" become "1"; "5" stays "5".
    return typed.isEmpty() || isZeroText(typed) ? QStringLiteral("1") : typed;
}

QString ScratchLines::priceText(const QString &typed)
{
    return typed.isEmpty() ? QStringLiteral("0") : typed;
}

ScratchLineResult ScratchLines::add(const QString &goodsIdText, const QString &quantityTyped,
                                    const QString &priceTyped, const QString &store, bool goodsRemark)
{
    ScratchLineResult r;
    // Without a picked goods id, the line is refused and focus goes to the code box.
    if (goodsIdText.trimmed().isEmpty()) {
        r.message = QStringLiteral("请重新选择商品信息！");
        r.focus = QStringLiteral("cxtxtdt4");
        return r;
    }
    // The checks run quantity, then price, then amount, and the first refusal is returned with the
    // box to focus.
    const QString quantityTaken = quantityText(quantityTyped), priceTaken = priceText(priceTyped);
    QString refusal = LineFigures::quantityRefusal(quantityTaken, QStringLiteral("数量"));
    if (!refusal.isEmpty())
        return refusedAt(refusal, QStringLiteral("cxclcdt1"));
    refusal = LineFigures::priceRefusal(priceTaken, QStringLiteral("单价"));
    if (!refusal.isEmpty())
        return refusedAt(refusal, QStringLiteral("cxclcdt2"));
    // Text that is not a whole number gives 0.
    const qint64 goodsid = goodsIdText.trimmed().toLongLong();
    const double quantity = LineFigures::value(quantityTaken);
    const double price = LineFigures::value(priceTaken);
    refusal = LineFigures::amountRefusal(quantity, price);
    if (!refusal.isEmpty())
        return refusedAt(refusal, QStringLiteral("cxclcdt2"));
    // The table name comes from the form table above, never from input.
    const int n = Sql::exec(m_db,
                            QStringLiteral("insert into %1 (goodsid, goods, spec, unit, company, color, store, price, "
                                           "total, amount, bz, workstation) select goodsid, goods, spec, unit, company, "
                                           "color, :s, :p, :t, :a, %2, :workstation from t_goods_info where goodsid=:g")
                                .arg(m_table, goodsRemark ? QStringLiteral("coalesce(bz, '')") : QStringLiteral("''")),
                            WorkstationLines::params({{QStringLiteral(":g"), goodsid},
                                                      {QStringLiteral(":s"), store},
                                                      {QStringLiteral(":p"), RoundTo6(price)},
                                                      {QStringLiteral(":t"), RoundTo6(quantity)},
                                                      {QStringLiteral(":a"), LineFigures::amount(quantity, price)}}))
                      .numRowsAffected();
    // No row is inserted when the goods id matches no t_goods_info row.
    if (n <= 0) {
        r.message = QStringLiteral("请检查商品信息后重新录入！");
        r.focus = QStringLiteral("cxtxtdt4");
        return r;
    }
    r.added = true;
    return r;
}

QString ScratchLines::settledText(const QString &footerTotal)
{
    // Empty footer text, which means no lines, gives "0".
    return footerTotal.isEmpty() ? QStringLiteral("0") : footerTotal;
}

QString ScratchLines::settledText(const QString &footerTotal, const QString &discount)
{
    // Footer "100.00" with discount "12.5" gives "87.50", and with an empty discount "100.00". A
    // discount larger than the total gives a negative figure; an unreadable one gives "".
    if (footerTotal.isEmpty())
        return QStringLiteral("0");
    const TypedNumber d = TypedNumber::read(discount, TypedPlaces, NumberLimits::money);
    if (d.status == TypedNumber::Empty)
        return QString::number(RoundTo2(number(footerTotal)), 'f', 2);
    if (!d.ok())
        return QString();
    return QString::number(RoundTo2(number(footerTotal) - d.value), 'f', 2);
}
