/*
 * Imports goods, members and customers from a spreadsheet in two stages. load reads the named
 * sheet, finds each expected column by its header, and converts every cell by its column's type
 * and number rule. Only then does it insert all rows into that kind's staging table in one
 * transaction. importGoods, importMembers and importCustomers read the staging rows in ID order
 * and create the master records in one transaction each; stagedNumber re-checks staged figures and
 * throws naming the row. toPurchaseReceipt turns staged goods into purchase receipt lines using
 * the goodsid that importGoods wrote back into t_goods_dr, so it must run after importGoods.
 */
#include "masterdata/openingimport.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

#include "common/datetext.h"
#include "common/numbers.h"
#include "common/pinyin.h"
#include "database/keyalloc.h"
#include "database/workstationlines.h"
#include "masterdata/goodsnumbers.h"
#include "masterdata/partners.h"
#include "masterdata/pricestrategies.h"
#include "platform/biff8writer.h"
#include "platform/sqlexec.h"
#include "platform/xlsreader.h"

namespace OpeningImport {

namespace {

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// Texts are stored as '' when empty, never NULL, so that the goods match by
// name, spec, unit and maker finds rows with an empty field too.
QString nonNull(const QString &text)
{
    return text.isNull() ? QString::fromLatin1("") : text;
}

// A number cell as text: whole numbers without a decimal point or exponent,
// so a barcode or account number typed as a number keeps all its digits
// (a double holds every whole number up to 2^53 exactly).
QString numberText(double v)
{
    // A typed barcode keeps its form: 6901234567890 gives "6901234567890" rather than exponent
    // notation. A fraction such as 2.5 takes the 'g' branch with 15 significant digits and gives
    // "2.5".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
        return QString::number(v, 'f', 0);
    return QString::number(v, 'g', 15);
}

// Excel counts days from 1899-12-30 (its serial 1 is 1900-01-01 because of the
// 1900 leap-year slip, which every date after February 1900 carries).
QDateTime fromSerial(double serial)
{
    // The fraction of a day is kept to the millisecond, so serial 45000.5 is 45000 days and 12
    // hours after the epoch day.
    const qint64 ms = qRound64(serial * 86400000.0);
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
}

QDateTime parseDateText(const QString &text)
{
    QString t = text.trimmed();
    // Slashes, dots and the 年/月 markers all become '-', 日 is dropped and an ISO 'T' becomes a
    // space, so each written form reaches the same patterns.
    t.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    t.replace(QStringLiteral("年"), QStringLiteral("-")).replace(QStringLiteral("月"), QStringLiteral("-"));
    t.remove(QStringLiteral("日"));
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // The patterns are tried from most to least complete, and the first valid parse wins.
    // One-digit month, day, hour and minute are accepted. An invalid result makes the caller
    // report 不是日期.
    for (const char *f : {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// This is declared ahead because the column overload below passes text, date and boolean cells on
// to it.
bool convert(const XlsCell &cell, ValueType type, QVariant *value, QString *reason);

// The rule of a number column: the same as the box the column stands for.
NumberRule ruleOf(const QString &field)
{
    // The table is built once. Any field not in it falls back to six decimals, the money bound and
    // either sign.
    static const QHash<QString, NumberRule> rules{
        // goods
        {QStringLiteral("price"), GoodsNumbers::price()},
        {QStringLiteral("lsj"), GoodsNumbers::price()},
        {QStringLiteral("hyj"), GoodsNumbers::price()},
        {QStringLiteral("pfj"), GoodsNumbers::price()},
        {QStringLiteral("total"), GoodsNumbers::openingQuantity()},
        {QStringLiteral("jjtc"), GoodsNumbers::money()},
        {QStringLiteral("kcsx"), GoodsNumbers::limit()},
        {QStringLiteral("kcxx"), GoodsNumbers::limit()},
        // points per unit: a whole number, as the goods editor's box takes it
        {QStringLiteral("dpjf"), GoodsNumbers::points()},
        // members
        // the card editor's bound, so that an imported member saves again
        {QStringLiteral("age"), NumberRule{0, NumberLimits::age, NumberRule::NotNegative}},
        {QStringLiteral("xfcs"), NumberRule{0, NumberLimits::money, NumberRule::NotNegative}},
        {QStringLiteral("czcs"), NumberRule{0, NumberLimits::money, NumberRule::NotNegative}},
        {QStringLiteral("jf"), NumberRule{2, Figures::largestPoints, NumberRule::NotNegative}},
        {QStringLiteral("ydjf"), NumberRule{2, Figures::largestPoints, NumberRule::NotNegative}},
        {QStringLiteral("dzqb"), NumberRule::money()}};
    return rules.value(field, NumberRule{6, NumberLimits::money, NumberRule::AnySign});
}

// A number cell read by its column's rule: an empty cell is 0; a number the
// rule refuses, typed or stored as a number (inf and NaN included), is the
// reason given.
bool readNumberCell(const XlsCell &cell, const QString &header, const NumberRule &rule, double *value,
                    QString *reason, QString *shown)
{
    QString text = cell.text.trimmed();
    // The non-finite and bound checks run on the raw double, so `shown` holds the number as
    // stored. It is then formatted with the shortest round-trip digits (12.5 becomes "12.5"), and
    // the text path applies the same decimal and sign checks as to typed text.
    if (cell.type == XlsCell::Type::Number) {
        if (!std::isfinite(cell.number)) {
            *shown = QString::number(cell.number);
            *reason = QStringLiteral("不是数字");
            return false;
        }
        if (std::fabs(cell.number) >= rule.limit) {
            *shown = QString::number(cell.number, 'g', 15);
            *reason = QStringLiteral("必须小于") + QString::number(rule.limit, 'f', 0);
            return false;
        }
        text = QString::number(cell.number, 'f', QLocale::FloatingPointShortest);
    } else {
        // Thousands separators, as a sheet shows them.
        text.remove(QLatin1Char(','));
    }
    *shown = text;
    *value = 0;
    // An empty cell is accepted as 0, with an empty shown text.
    if (text.isEmpty())
        return true;
    // This first read only separates text that is not a number. Every other refusal takes
    // numberRefusal's wording.
    if (TypedNumber::read(text, rule.decimals, rule.limit).status == TypedNumber::NotANumber) {
        *shown = cell.text.trimmed();
        *reason = QStringLiteral("不是数字");
        return false;
    }
    const QString refusal = numberRefusal(text, header, rule);
    if (!refusal.isEmpty()) {
        *reason = refusal.mid(header.size());
        return false;
    }
    *value = TypedNumber::read(text, rule.decimals, rule.limit).value;
    return true;
}

bool convert(const XlsCell &cell, const Column &column, QVariant *value, QString *reason, QString *shown)
{
    const ValueType type = column.type;
    *shown = cell.text.trimmed();
    // Number and Integer columns use the column's rule. Integer rounds halves away from zero with
    // llround (2.5 gives 3) and stores a qint64.
    if (type == ValueType::Number || type == ValueType::Integer) {
        double v = 0;
        if (!readNumberCell(cell, column.header, ruleOf(column.field), &v, reason, shown))
            return false;
        *value = type == ValueType::Integer ? QVariant(qint64(std::llround(v))) : QVariant(v);
        return true;
    }
    return convert(cell, type, value, reason);
}

bool convert(const XlsCell &cell, ValueType type, QVariant *value, QString *reason)
{
    const QString text = cell.text.trimmed();
    const bool number = cell.type == XlsCell::Type::Number;
    switch (type) {
    case ValueType::Text:
        *value = nonNull(number ? numberText(cell.number) : text);
        return true;
    case ValueType::Number:
    case ValueType::Integer:
        break;  // read by their column's rule (readNumberCell)
    case ValueType::Date: {
        QDateTime d;
        // A number cell is a date serial. An empty text cell stores NULL instead of failing, and
        // other text goes through parseDateText.
        if (number)
            d = fromSerial(cell.number);
        else if (text.isEmpty()) {
            *value = QVariant();
            return true;
        } else
            d = parseDateText(text);
        if (!d.isValid()) {
            *reason = QStringLiteral("不是日期");
            return false;
        }
        *value = DateText::stored(d);
        return true;
    }
    case ValueType::Boolean: {
        // Any nonzero number is true. Text is lowercased before matching, so "YES" and "True"
        // count. An empty cell is in the no list and reads as 0.
        if (number) {
            *value = cell.number != 0 ? 1 : 0;
            return true;
        }
        const QString t = text.toLower();
        static const QStringList yes{QStringLiteral("是"), QStringLiteral("1"), QStringLiteral("true"),
                                     QStringLiteral("y"), QStringLiteral("yes"), QStringLiteral("√")};
        static const QStringList no{QString(), QStringLiteral("否"), QStringLiteral("0"), QStringLiteral("false"),
                                    QStringLiteral("n"), QStringLiteral("no")};
        if (yes.contains(t)) {
            *value = 1;
            return true;
        }
        if (no.contains(t)) {
            *value = 0;
            return true;
        }
        *reason = QStringLiteral("应为“是”或“否”");
        return false;
    }
    }
    // This is reached for Number and Integer, which the column overload handles before calling
    // here. It sets no reason.
    return false;
}

// The rows of a select, read to their end before anything is written
// (no statement stays open across a write).
QVector<QSqlRecord> rowsOf(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {})
{
    QVector<QSqlRecord> rows;
    QSqlQuery q = Sql::exec(db, statement, params);
    while (q.next())
        rows << q.record();
    return rows;
}

QString text(const QSqlRecord &q, const char *field)
{
    // A NULL column reads as '', in line with how load stores texts.
    return nonNull(q.value(QLatin1String(field)).toString());
}

// "商品[可乐]的[积分]超出范围:99999999" (members "会员[张三]的[年龄]..."):
// a staged figure the run refuses, naming the row and the column.
SqlError stagedRefusal(const QSqlRecord &q, Kind kind, const char *header, const QString &value)
{
    // Members are named by the member column. Every other kind is named by the goods column.
    const bool member = kind == Kind::Members;
    return SqlError(QStringLiteral("%1[%2]的[%3]超出范围:%4")
                        .arg(member ? QStringLiteral("会员") : QStringLiteral("商品"),
                             text(q, member ? "member" : "goods"), str(header), value),
                    QString());
}

// A staged number as its box allows it (empty is 0): a row staged by an
// older version may hold what the sheet's reading now refuses. Throws, so
// that the run rolls back and says which goods (or member) and column.
double stagedNumber(const QSqlRecord &q, const char *field, const char *header, Kind kind = Kind::Goods)
{
    const QVariant v = q.value(QLatin1String(field));
    const NumberRule rule = ruleOf(QLatin1String(field));
    bool ok = v.isNull();
    const double d = ok ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) >= rule.limit || (rule.sign == NumberRule::NotNegative && d < 0))
        throw stagedRefusal(q, kind, header, v.toString());
    return d;
}

} // namespace

QString sheetName(Kind kind)
{
    // load reads the sheet by this name and writeTemplate names its sheet the same way, so both
    // stay in step.
    switch (kind) {
    case Kind::Goods: return QStringLiteral("商品导入");
    case Kind::Members: return QStringLiteral("会员导入");
    case Kind::Customers: return QStringLiteral("客户导入");
    }
    return {};
}

QString stagingTable(Kind kind)
{
    // load inserts into these tables, and the import functions read them back in ID order.
    switch (kind) {
    case Kind::Goods: return QStringLiteral("t_goods_dr");
    case Kind::Members: return QStringLiteral("t_member_dr");
    case Kind::Customers: return QStringLiteral("t_company_dr");
    }
    return {};
}

QVector<Column> columns(Kind kind)
{
    using T = ValueType;
    struct Def { const char *header; const char *field; ValueType type; };
    static const Def goods[] = {
        {"分类", "class", T::Text},     {"商品名称", "goods", T::Text}, {"规格", "spec", T::Text},
        {"单位", "unit", T::Text},      {"厂家产地", "company", T::Text}, {"进价", "price", T::Number},
        {"数量", "total", T::Number},   {"零售价", "lsj", T::Number},   {"会员价", "hyj", T::Number},
        {"批发价", "pfj", T::Number},   {"颜色", "color", T::Text},     {"奖金提成", "jjtc", T::Number},
        {"上限", "kcsx", T::Number},    {"下限", "kcxx", T::Number},    {"积分", "dpjf", T::Number},
        {"启用积分", "dpjfqy", T::Boolean}, {"货架编号", "gtbh", T::Text}, {"条码", "tm", T::Text},
        {"自编条码", "zbtm", T::Text},  {"备注", "bz", T::Text}};
    static const Def members[] = {
        {"等级", "hydj", T::Text},      {"卡号", "card", T::Text},      {"会员", "member", T::Text},
        {"性别", "sex", T::Text},       {"年龄", "age", T::Integer},    {"消费次数", "xfcs", T::Integer},
        {"积分", "jf", T::Number},      {"已兑积分", "ydjf", T::Number}, {"电子钱包", "dzqb", T::Number},
        {"充值次数", "czcs", T::Integer}, {"手机", "sj", T::Text},      {"电话", "dh", T::Text},
        {"出生日期", "csrq", T::Date},  {"身份证", "sfz", T::Text},     {"地址", "address", T::Text},
        {"建档日期", "jdrq", T::Date},  {"备注", "bz", T::Text}};
    static const Def customers[] = {
        {"单位名称", "company", T::Text}, {"联系人", "name", T::Text},   {"地址", "address", T::Text},
        {"开户银行", "khh", T::Text},   {"账号", "zh", T::Text},        {"开户名称", "khmc", T::Text},
        {"税号", "sh", T::Text},        {"省份", "sf", T::Text},        {"办公电话", "bgdh", T::Text},
        {"传真电话", "czdh", T::Text},  {"移动电话", "yddh", T::Text},  {"住宅电话", "zzdh", T::Text},
        {"电邮", "email", T::Text},     {"备注", "bz", T::Text}};
    // Each table's order is the template's column order. load finds columns by header, so a user's
    // sheet may order them differently. Each field is both a staging column and a bind name in
    // load's insert.
    QVector<Column> out;
    auto add = [&out](const Def *defs, size_t n) {
        for (size_t i = 0; i < n; ++i)
            out << Column{str(defs[i].header), QLatin1String(defs[i].field), defs[i].type};
    };
    switch (kind) {
    case Kind::Goods: add(goods, std::size(goods)); break;
    case Kind::Members: add(members, std::size(members)); break;
    case Kind::Customers: add(customers, std::size(customers)); break;
    }
    return out;
}

QStringList headers(Kind kind)
{
    QStringList out;
    for (const Column &c : columns(kind))
        out << c.header;
    return out;
}

QString templateName(Kind kind)
{
    // The path is relative ("doc/" plus the sheet name), so where it resolves depends on the
    // caller's working directory.
    return QStringLiteral("doc/") + sheetName(kind) + QStringLiteral(".xls");
}

bool writeTemplate(Kind kind, const QString &path, QString *error)
{
    Biff8Writer book;
    // Only the header row, row 0, is written, in the order of columns().
    book.addSheet(sheetName(kind));
    const QStringList names = headers(kind);
    for (int c = 0; c < names.size(); ++c)
        book.setText(0, c, names.at(c));
    return book.save(path, error);
}

static QString kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Goods: return QStringLiteral("商品");
    case Kind::Members: return QStringLiteral("会员");
    case Kind::Customers: return QStringLiteral("客户");
    }
    return {};
}

QString loadingText(Kind kind)
{
    return QStringLiteral("正在导入") + kindWord(kind) + QStringLiteral("信息，请稍候...");
}

QString loadedText(Kind kind)
{
    return kindWord(kind) + QStringLiteral("批量导入EXCEL成功!");
}

QString loadFailedText(Kind kind)
{
    return kindWord(kind) + QStringLiteral("批量导入EXCEL失败!");
}

LoadResult load(const QSqlDatabase &db, Kind kind, const QString &path)
{
    LoadResult result;
    XlsSheet sheet;
    // A failed read returns with ok false and the reader's error in the result.
    if (!XlsReader::readSheet(path, sheetName(kind), &sheet, &result.error))
        return result;
    if (sheet.rows.isEmpty()) {
        result.error = QStringLiteral("工作表[") + sheetName(kind) + QStringLiteral("]没有标题行");
        return result;
    }

    // Headers by name; the first of two equal headers counts.
    QHash<QString, int> position;
    const QVector<XlsCell> &head = sheet.rows.first();
    // Walking right to left lets an earlier equal header overwrite a later one, so the leftmost
    // wins. A header typed as a number such as 123 is compared through numberText as "123".
    for (int c = head.size() - 1; c >= 0; --c) {
        const XlsCell &cell = head.at(c);
        const QString name = cell.type == XlsCell::Type::Number ? numberText(cell.number) : cell.text.trimmed();
        if (!name.isEmpty())
            position.insert(name, c);
    }
    const QVector<Column> cols = columns(kind);
    QStringList missing;
    // All missing headers are collected first, so one message lists them all, joined with 、.
    for (const Column &c : cols)
        if (!position.contains(c.header))
            missing << c.header;
    if (!missing.isEmpty()) {
        result.error = QStringLiteral("工作表[") + sheetName(kind) + QStringLiteral("]缺少列:") + missing.join(QStringLiteral("、"));
        return result;
    }

    // Convert every row before writing, so a bad cell writes nothing.
    QVector<QVariantMap> rows;
    // Row 0 is the header, so data starts at 1, and r + 1 is the row number the sheet itself
    // shows.
    for (int r = 1; r < sheet.rows.size(); ++r) {
        QVariantMap values;
        for (const Column &c : cols) {
            QVariant v;
            QString reason;
            const XlsCell &cell = sheet.rows.at(r).at(position.value(c.header));
            // A formula or a true/false cell: its value cannot be read, and
            // taking it for empty or 0 would load a wrong figure without a word.
            const QString where = QStringLiteral("工作表[") + sheetName(kind) + QStringLiteral("]")
                + QStringLiteral("第%1行[%2]").arg(r + 1).arg(c.header);
            if (cell.type == XlsCell::Type::Unreadable) {
                result.error = where + QStringLiteral("的值无法读取(公式、逻辑值或错误值),请改为直接输入的数值或文字");
                return result;
            }
            QString shown;
            if (!convert(cell, c, &v, &reason, &shown)) {
                // The message reads as the location, the reason, a colon and the cell as shown.
                result.error = where + reason + QStringLiteral(":") + shown;
                return result;
            }
            values.insert(c.field, v);
        }
        rows << values;
    }

    QStringList fields, marks;
    // Fields and marks are built from the same list, so each column meets its own bind value.
    for (const Column &c : cols) {
        fields << c.field;
        marks << QLatin1Char(':') + c.field;
    }
    const QString insert = QStringLiteral("insert into ") + stagingTable(kind) + QStringLiteral(" (")
        + fields.join(QStringLiteral(", ")) + QStringLiteral(") values (") + marks.join(QStringLiteral(", "))
        + QStringLiteral(")");
    // Nothing is inserted until every cell has converted. A sheet with only a header reports 0
    // rows.
    Sql::Transaction transaction(db);
    for (const QVariantMap &values : rows)
        Sql::exec(db, insert, values);
    transaction.commit();
    result.ok = true;
    result.rows = rows.size();
    return result;
}

GoodsResult importGoods(const QSqlDatabase &db, bool updatePrices,
                        const std::function<void(const QString &goods)> &progress)
{
    GoodsResult result;
    PriceStrategies strategies(db);
    Sql::Transaction transaction(db);
    // rowsOf reads the whole staging table before the loop starts, so the updates to t_goods_dr
    // below do not disturb the rows being walked.
    for (const QSqlRecord &row : rowsOf(db, QStringLiteral("select * from t_goods_dr order by ID"))) {
        const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
        const QString goods = text(row, "goods");
        if (progress)
            progress(goods);
        ++result.rows;
        // A goods matches only on exact name, spec, unit and maker, all stored as '' when empty.
        // If several match, limit 1 takes one of them.
        const QVector<QSqlRecord> matches =
            rowsOf(db,
                   QStringLiteral("select goodsid, pym, tm, zbtm from t_goods_info where goods=:a and "
                                  "spec=:b and unit=:c and company=:d limit 1"),
                   {{QStringLiteral("a"), goods}, {QStringLiteral("b"), text(row, "spec")},
                    {QStringLiteral("c"), text(row, "unit")}, {QStringLiteral("d"), text(row, "company")}});
        int goodsid = 0;
        if (!matches.isEmpty()) {
            const QSqlRecord &match = matches.first();
            goodsid = match.value(0).toInt();
            // An empty barcode or own code in the staging row takes the matched goods' value. The
            // matched goods itself is not updated; only its staging row gets the goodsid, pym and
            // codes.
            const QString tm = text(row, "tm").isEmpty() ? text(match, "tm") : text(row, "tm");
            const QString zbtm = text(row, "zbtm").isEmpty() ? text(match, "zbtm") : text(row, "zbtm");
            Sql::exec(db, QStringLiteral("update t_goods_dr set goodsid=:g, pym=:p, tm=:tm, zbtm=:zbtm where ID=:id"),
                      {{QStringLiteral("g"), goodsid}, {QStringLiteral("p"), text(match, "pym")},
                       {QStringLiteral("tm"), tm}, {QStringLiteral("zbtm"), zbtm}, {QStringLiteral("id"), id}});
            ++result.matched;
        } else {
            // The new key and pinyin code are written back to the staging row, where
            // toPurchaseReceipt finds the goods by goodsid.
            goodsid = NextGoodsId();
            const QString pym = GetPinyinCode(goods);
            Sql::exec(db, QStringLiteral("update t_goods_dr set goodsid=:g, pym=:p where ID=:id"),
                      {{QStringLiteral("g"), goodsid}, {QStringLiteral("p"), pym}, {QStringLiteral("id"), id}});
            // Points per unit are whole numbers: the sheet's reading refuses
            // others, a row staged by an older version is rounded (halves to
            // the even neighbour) and must stay below the box's bound.
            const double points = stagedNumber(row, "dpjf", "积分");
            const qint64 dpjf = qint64(std::nearbyint(points));
            // The bound is checked after rounding, so a value that rounds up to pointsLimit is
            // refused. Rounding sends halves to even: 2.5 gives 2 and 3.5 gives 4.
            if (dpjf >= GoodsNumbers::pointsLimit)
                throw stagedRefusal(row, Kind::Goods, "积分", QString::number(points, 'g', 15));
            // Only these columns are set, so the other columns of t_goods_info take the table's
            // defaults.
            Sql::exec(db,
                      QStringLiteral("insert into t_goods_info (goodsid, goods, pym, class, spec, unit, company, tm, "
                                     "zbtm, kcsx, kcxx, jjtc, gtbh, color, dpjfqy, dpjf) values (:goodsid, :goods, :pym, "
                                     ":class, :spec, :unit, :company, :tm, :zbtm, :kcsx, :kcxx, :jjtc, :gtbh, :color, "
                                     ":dpjfqy, :dpjf)"),
                      {{QStringLiteral("goodsid"), goodsid}, {QStringLiteral("goods"), goods},
                       {QStringLiteral("pym"), pym}, {QStringLiteral("class"), text(row, "class")},
                       {QStringLiteral("spec"), text(row, "spec")}, {QStringLiteral("unit"), text(row, "unit")},
                       {QStringLiteral("company"), text(row, "company")}, {QStringLiteral("tm"), text(row, "tm")},
                       {QStringLiteral("zbtm"), text(row, "zbtm")},
                       {QStringLiteral("kcsx"), stagedNumber(row, "kcsx", "上限")},
                       {QStringLiteral("kcxx"), stagedNumber(row, "kcxx", "下限")},
                       {QStringLiteral("jjtc"), stagedNumber(row, "jjtc", "奖金提成")},
                       {QStringLiteral("gtbh"), text(row, "gtbh")}, {QStringLiteral("color"), text(row, "color")},
                       {QStringLiteral("dpjfqy"), row.value(QStringLiteral("dpjfqy")).toBool() ? 1 : 0},
                       {QStringLiteral("dpjf"), dpjf}});
            ++result.created;
        }
        // Both prices are checked for matched goods too, so a bad staged price throws and rolls
        // back the whole run.
        const QList<QPair<QString, double>> prices{
            {PriceStrategies::retail(), stagedNumber(row, "lsj", "零售价")},
            {PriceStrategies::member(), stagedNumber(row, "hyj", "会员价")}};
        for (const auto &p : prices) {
            // A goods that already has a price under the strategy keeps it unless updatePrices is
            // set. A missing price is always written.
            if (strategies.priceOf(goodsid, p.first) && !updatePrices)
                continue;
            // The strategy is ensured before its price is set, so the price row refers to an
            // existing strategy.
            strategies.ensure(p.first);
            if (p.first == PriceStrategies::member())
                strategies.setMemberPrice(goodsid, p.second);
            else
                strategies.setGoodsPrice(goodsid, p.first, p.second);
        }
    }
    transaction.commit();
    return result;
}

int importMembers(const QSqlDatabase &db)
{
    Sql::Transaction transaction(db);
    int count = 0;
    for (const QSqlRecord &rows : rowsOf(db, QStringLiteral("select * from t_member_dr order by ID"))) {
        // A whole number of years below the card editor's bound, so the card
        // saves again; a row staged by an older version, which read ages up
        // to 999, is refused (rounded to whole years first).
        const double typedAge = stagedNumber(rows, "age", "年龄", Kind::Members);
        // Unlike goods points, llround rounds halves away from zero, so 29.5 gives 30.
        const qint64 age = std::llround(typedAge);
        if (age >= NumberLimits::age)
            throw stagedRefusal(rows, Kind::Members, "年龄", QString::number(typedAge, 'g', 15));
        // The counters and balances (xfcs, czcs, jf, ydjf, dzqb) are written as 0 whatever the
        // sheet held. Age is the only staged figure used.
        const int memberid = NextMemberId();
        const QString member = text(rows, "member");
        Sql::exec(db,
                  QStringLiteral("insert into t_member (memberid, hydj, card, member, pym, sex, age, csrq, sfz, sj, dh, "
                                 "address, jdrq, bz, xfcs, czcs, jf, ydjf, dzqb) values (:memberid, :hydj, :card, :member, :pym, "
                                 ":sex, :age, :csrq, :sfz, :sj, :dh, :address, :jdrq, :bz, 0, 0, 0, 0, 0)"),
                  {{QStringLiteral("memberid"), memberid}, {QStringLiteral("hydj"), text(rows, "hydj")},
                   {QStringLiteral("card"), text(rows, "card")}, {QStringLiteral("member"), member},
                   {QStringLiteral("pym"), GetPinyinCode(member)}, {QStringLiteral("sex"), text(rows, "sex")},
                   {QStringLiteral("age"), age},
                   {QStringLiteral("csrq"), rows.value(QStringLiteral("csrq"))},
                   {QStringLiteral("sfz"), text(rows, "sfz")}, {QStringLiteral("sj"), text(rows, "sj")},
                   {QStringLiteral("dh"), text(rows, "dh")}, {QStringLiteral("address"), text(rows, "address")},
                   {QStringLiteral("jdrq"), rows.value(QStringLiteral("jdrq"))}, {QStringLiteral("bz"), text(rows, "bz")}});
        ++count;
    }
    transaction.commit();
    return count;
}

int importCustomers(const QSqlDatabase &db)
{
    Partners partners(db);
    Sql::Transaction transaction(db);
    int count = 0;
    for (const QSqlRecord &rows : rowsOf(db, QStringLiteral("select * from t_company_dr order by ID"))) {
        // Each staging row gets a new company, with no matching against existing ones.
        const int companyid = NextCompanyId();
        const QString company = text(rows, "company");
        // The sheet's 开户名称 is the account holder; the partner's class stays empty.
        Sql::exec(db,
                  QStringLiteral("insert into t_company_info (companyid, companyinfo, khmc, pym, name, address, sf, khh, "
                                 "zh, khxm, sh, bz) values (:companyid, :companyinfo, '', :pym, :name, :address, :sf, "
                                 ":khh, :zh, :khxm, :sh, :bz)"),
                  {{QStringLiteral("companyid"), companyid}, {QStringLiteral("companyinfo"), company},
                   {QStringLiteral("pym"), GetPinyinCode(company)}, {QStringLiteral("name"), text(rows, "name")},
                   {QStringLiteral("address"), text(rows, "address")}, {QStringLiteral("sf"), text(rows, "sf")},
                   {QStringLiteral("khh"), text(rows, "khh")}, {QStringLiteral("zh"), text(rows, "zh")},
                   {QStringLiteral("khxm"), text(rows, "khmc")}, {QStringLiteral("sh"), text(rows, "sh")},
                   {QStringLiteral("bz"), text(rows, "bz")}});
        PartnerContact contact;
        contact.companyid = companyid;
        contact.company = company;
        contact.bgdh = text(rows, "bgdh");
        contact.yddh = text(rows, "yddh");
        contact.czdh = text(rows, "czdh");
        contact.zzdh = text(rows, "zzdh");
        contact.email = text(rows, "email");
        // The phones and email go in as a contact through Partners, which works on the same
        // connection inside this transaction.
        partners.addContact(contact);
        ++count;
    }
    transaction.commit();
    return count;
}

int toPurchaseReceipt(const QSqlDatabase &db, const std::function<void(const QString &goods)> &progress)
{
    Sql::Transaction transaction(db);
    int count = 0;
    // goodsid, which importGoods filled, is read by position 0. A row whose goodsid matches no
    // goods is skipped and not counted.
    for (const QSqlRecord &rows : rowsOf(db, QStringLiteral("select goodsid, goods, price, total from t_goods_dr order by ID"))) {
        if (progress)
            progress(text(rows, "goods"));
        const QVector<QSqlRecord> found = rowsOf(db,
                                                 QStringLiteral("select goodsid, goods, spec, unit, company, color "
                                                                "from t_goods_info where goodsid=:a"),
                                                 {{QStringLiteral("a"), rows.value(0).toInt()}});
        if (found.isEmpty())
            continue;
        const QSqlRecord &goods = found.first();
        const double typedPrice = stagedNumber(rows, "price", "进价");
        const double typedTotal = stagedNumber(rows, "total", "数量");
        // Price and quantity are rounded to six places before the amount, so the amount agrees
        // with the figures stored on the line.
        const double price = RoundTo6(typedPrice);
        const double total = RoundTo6(typedTotal);
        const std::optional<qint64> cents = Figures::lineCents(total, price);
        // The amount is taken in whole cents when lineCents can count it. Otherwise it falls back
        // to price times total rounded to 6 and then 2 places; for example, 1.25 times 3 gives
        // 3.75.
        const double amount = cents ? Cents::toAmount(*cents) : RoundTo2(RoundTo6(price * total));
        Sql::exec(db,
                  QStringLiteral("insert into t_buy_rk (goodsid, goods, spec, unit, company, color, price, total, amount, "
                                 "workstation) values (:goodsid, :goods, :spec, :unit, :company, :color, :price, "
                                 ":total, :amount, :workstation)"),
                  WorkstationLines::params(
                      {{QStringLiteral("goodsid"), goods.value(0)}, {QStringLiteral("goods"), text(goods, "goods")},
                       {QStringLiteral("spec"), text(goods, "spec")}, {QStringLiteral("unit"), text(goods, "unit")},
                       {QStringLiteral("company"), text(goods, "company")}, {QStringLiteral("color"), text(goods, "color")},
                       {QStringLiteral("price"), price}, {QStringLiteral("total"), total},
                       // In whole cents, as the receipt form adds a line; one too
                       // large to count is kept for the posting to refuse.
                       {QStringLiteral("amount"), amount}}));
        ++count;
    }
    transaction.commit();
    return count;
}

} // namespace OpeningImport
