/*
 * Supplies the fixed rules of the document register as plain data and SQL text: the kind boxes and
 * their business types, the kind filter and search statement built from them, the first list each
 * caller mode opens with, and the reprint template of each kind. One caller mode number picks the
 * branch in callerQuery, callerField, firstList, importsOrders, orderKind and orderOpener, and
 * firstList takes its order kind from orderKind, so these mode tables have to agree. OrderImport
 * reads a posted order's lines joined to their goods, checks every figure in memory, then writes
 * them all into the scratch table inside one transaction.
 */
#include "documents/storeinfo.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/workstationlines.h"
#include "documents/documentforms.h"
#include "platform/sqlexec.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QVector>

#include <stdexcept>

namespace StoreInfo {

const QList<KindBox> &kindBoxes()
{
    // Built once on first use and shared by reference. Caption and business type differ only for
    // the two transfer boxes (移库移入 lists 异动移入, 移库移出 lists 异动移出), so callers must filter by ywlx,
    // not caption. The list is not in box-name order: cxchckbx13 comes after cxchckbx15.
    static const QList<KindBox> boxes = {
        {"cxchckbx1", "购进入库", "购进入库"},   {"cxchckbx2", "购进退货", "购进退货"},
        {"cxchckbx3", "期初入库", "期初入库"},   {"cxchckbx8", "零售出库", "零售出库"},
        {"cxchckbx9", "零售退回", "零售退回"},   {"cxchckbx4", "销售出库", "销售出库"},
        {"cxchckbx5", "销售退回", "销售退回"},   {"cxchckbx6", "库存报溢", "库存报溢"},
        {"cxchckbx7", "盘点盈亏", "盘点盈亏"},   {"cxchckbx10", "异动入库", "异动入库"},
        {"cxchckbx11", "异动出库", "异动出库"},  {"cxchckbx12", "移库移入", "异动移入"},
        {"cxchckbx14", "采购订单", "采购订单"},  {"cxchckbx15", "销售订单", "销售订单"},
        {"cxchckbx13", "移库移出", "异动移出"},  {"cxchckbx16", "购进调价", "购进调价"},
        {"cxchckbx17", "捆绑", "捆绑"},          {"cxchckbx18", "拆分", "拆分"},
    };
    return boxes;
}

QString kindFilter(const QStringList &ywlxs)
{
    // The business types are fixed words of this table, never operator text.
    // One "in" list, not a chain of "or": with many types SQLite searches the
    // (ywlx, fsrq) index by type and date range only in this form; a long
    // "or" makes it read every line of each type, whatever its date.
    if (ywlxs.isEmpty())
        return QString();
    QStringList words;
    // Each type is quoted exactly as given, so {"购进入库","拆分"} yields ywlx in ('购进入库','拆分').
    for (const QString &ywlx : ywlxs)
        words << QLatin1Char('\'') + ywlx + QLatin1Char('\'');
    return QStringLiteral("ywlx in (%1)").arg(words.join(QLatin1Char(',')));
}

QList<SearchField> searchFields()
{
    // Each entry is caption, column and a flag; only the 流水号 entry, on the bseqid column, sets the
    // flag true.
    return {{QStringLiteral("按[往来单位]"), QStringLiteral("companyinfo"), false},
            {QStringLiteral("按[流水号]"), QStringLiteral("bseqid"), true},
            {QStringLiteral("按[仓库]"), QStringLiteral("store"), false},
            {QStringLiteral("按[经办人]"), QStringLiteral("name"), false}};
}

ReportStatement searchStatement(const QString &filter)
{
    ReportStatement s;
    s.select = QStringLiteral("select * from t_header");
    // The date condition is always the first one and binds :a and :b.
    s.conditions << QStringLiteral("(fsrq between :a and :b)");
    if (!filter.isEmpty())
        s.conditions << QLatin1Char('(') + filter + QLatin1Char(')');
    return s;
}

QString callerQuery(int mode)
{
    // Mode 10 is the only mode keyed by a date, matching callerField. Modes 1 to 3, 11, 12 and any
    // other number have no caller query.
    switch (mode) {
    case 4:
    case 5:
    case 7: return QStringLiteral("jsdetaildetail");
    case 6: return QStringLiteral("szdetaildetail");
    case 8: return QStringLiteral("yfjsdetail");
    case 9: return QStringLiteral("ysjsdetail");
    case 10: return QStringLiteral("qxjb");
    default: return QString();
    }
}

QString callerField(int mode)
{
    return mode == 10 ? QStringLiteral("fsrq") : QStringLiteral("bseqid");
}

FirstList firstList(int mode, const QVariant &key, const QString &partner)
{
    FirstList f;
    // runs depends on the mode range alone, so modes 1 to 12 open a list even when key or partner
    // is empty; any other mode leaves sql empty.
    f.runs = mode >= 1 && mode <= 12;
    switch (mode) {
    case 1: f.sql = QStringLiteral("select * from t_header where fsrq between :a and :b"); break;
    case 2:
    case 3:
        // Modes 2 and 3 list only the two retail kinds of the date range, written as two
        // equalities rather than through kindFilter.
        f.sql = QStringLiteral("select * from t_header where (fsrq between :a and :b) and "
                               "(ywlx='零售出库' or ywlx='零售退回')");
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        f.sql = QStringLiteral("select * from t_header where bseqid=:a");
        // The key is bound as a 64-bit integer, so a text key "123" matches the numeric bseqid and
        // text that is not a number binds 0. A null key stays null, and "= null" matches no row.
        f.params.insert(QStringLiteral(":a"), key.isNull() ? QVariant() : QVariant(key.toLongLong()));
        break;
    case 10: {
        f.sql = QStringLiteral("select * from t_header where qxfsrq=:a");
        // Dates are compared in their stored text form.
        QVariant day = key;
        // A date or date-time key becomes the stored text. A text key is parsed and restored the
        // same way when it parses; otherwise it is bound unchanged, as is a null key.
        if (key.userType() == QMetaType::QDateTime || key.userType() == QMetaType::QDate)
            day = DateText::stored(key.toDateTime());
        else if (!key.isNull()) {
            const QDateTime parsed = DateText::parse(key.toString());
            if (parsed.isValid())
                day = DateText::stored(parsed);
        }
        f.params.insert(QStringLiteral(":a"), day);
        f.waitText = QStringLiteral("正在打开结算单据目录，请稍候...");
        break;
    }
    case 11:
    case 12:
        f.sql = QStringLiteral("select * from t_header where companyinfo=:a and ywlx=:b");
        // The partner text is bound untrimmed, so it must equal companyinfo exactly. orderKind
        // gives 采购订单 for mode 11 and 销售订单 for mode 12.
        f.params.insert(QStringLiteral(":a"), partner);
        f.params.insert(QStringLiteral(":b"), orderKind(mode));
        break;
    default: break;
    }
    return f;
}

bool importsOrders(int mode)
{
    return mode == 11 || mode == 12;
}

QString orderKind(int mode)
{
    if (mode == 11)
        return QStringLiteral("采购订单");
    if (mode == 12)
        return QStringLiteral("销售订单");
    return QString();
}

QString orderOpener(int mode)
{
    if (mode == 11)
        return QStringLiteral("Tt_buy_rk");
    if (mode == 12)
        return QStringLiteral("Tt_sale_ck");
    return QString();
}

QString reprintTemplate(const QString &ywlx)
{
    // 盘点盈亏 is the only kind whose template name differs (库存盈亏). Kinds absent here, the retail ones
    // among them, get an empty string from value().
    static const QHash<QString, QString> templates = {
        {"期初入库", "期初入库"}, {"异动出库", "异动出库"}, {"异动入库", "异动入库"},
        {"采购订单", "采购订单"}, {"购进调价", "购进调价"}, {"销售订单", "销售订单"},
        {"异动移入", "异动移入"}, {"异动移出", "异动移出"}, {"购进入库", "购进入库"},
        {"购进退货", "购进退货"}, {"销售出库", "销售出库"}, {"销售退回", "销售退回"},
        {"盘点盈亏", "库存盈亏"}, {"库存报溢", "库存报溢"}, {"捆绑", "捆绑"},
        {"拆分", "拆分"},
    };
    return templates.value(ywlx);
}

bool isRetailKind(const QString &ywlx)
{
    return ywlx == QStringLiteral("零售出库") || ywlx == QStringLiteral("零售退回");
}

} // namespace StoreInfo

OrderImport::OrderImport(const QSqlDatabase &db, const QString &scratchTable) : m_db(db), m_table(scratchTable)
{
}

int OrderImport::run(qint64 orderBseqid)
{
    // The transaction is opened before the read so the read and every insert share it. If any step
    // throws, commit is never reached.
    Sql::Transaction transaction(m_db);
    // The goods' texts as they are now; a line whose goods is gone finds no
    // goods row and is left out.
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select d.goodsid, g.goods, g.spec, g.unit, g.company, g.color, d.price, "
                                           "d.total, d.amount, d.ywlx from t_bill_detail d "
                                           "join t_goods_info g on g.goodsid = d.goodsid "
                                           "where d.bseqid = :a order by d.ID"),
                            {{QStringLiteral("a"), orderBseqid}});
    // Every line is read and checked into memory before the first insert, so a bad figure on the
    // last line refuses the order with nothing written.
    QVector<QVariantMap> lines;
    while (q.next()) {
        const QString goods = q.value(1).toString();
        // Builds the error label from the line's own ywlx, the order number and the goods name
        // with the figure's caption, e.g. 商品【X】单价.
        const auto named = [&](const QString &figure) {
            return Figures::ofDocument(q.value(9).toString(), orderBseqid,
                                       QStringLiteral("商品【%1】%2").arg(goods, figure));
        };
        // The price and quantity are what was agreed with the partner: an
        // empty one cannot be told from the others (the amount is rounded to
        // cents), so the order is refused rather than a guess imported. The
        // amount follows from them as the forms compute it.
        const double price = Sql::requireFigure(q.value(6), NumberLimits::money, named(QStringLiteral("单价")));
        const double quantity = Sql::requireFigure(q.value(7), NumberLimits::quantity, named(QStringLiteral("数量")));
        double amount = 0;
        // An empty amount is derived from quantity and price, and a refusal from amountRefusal
        // throws before computing it. A stored amount is only range-checked against
        // Cents::largestAmount, not recomputed.
        if (q.value(8).isNull()) {
            if (!LineFigures::amountRefusal(quantity, price).isEmpty())
                throw std::range_error((named(QStringLiteral("金额")) + QStringLiteral("超出范围")).toStdString());
            amount = LineFigures::amount(quantity, price);
        } else {
            amount = Sql::requireFigure(q.value(8), Cents::largestAmount, named(QStringLiteral("金额")));
        }
        // The goods texts are copied as read; price, quantity and amount are the checked doubles,
        // not the raw column values.
        lines.append(WorkstationLines::params({{QStringLiteral(":goodsid"), q.value(0)},
                                               {QStringLiteral(":goods"), q.value(1)},
                                               {QStringLiteral(":spec"), q.value(2)},
                                               {QStringLiteral(":unit"), q.value(3)},
                                               {QStringLiteral(":company"), q.value(4)},
                                               {QStringLiteral(":color"), q.value(5)},
                                               {QStringLiteral(":price"), price},
                                               {QStringLiteral(":total"), quantity},
                                               {QStringLiteral(":amount"), amount}}));
    }
    // Releases the read before the inserts run on the same connection.
    q.finish();
    // The table name goes into the statement text because a table cannot be a bound parameter. The
    // statement is built once and reused for every line.
    const QString insert = QStringLiteral("insert into %1 (goodsid, goods, spec, unit, company, color, price, total, "
                                          "amount, workstation) values (:goodsid, :goods, :spec, :unit, :company, "
                                          ":color, :price, :total, :amount, :workstation)")
                               .arg(m_table);
    for (const QVariantMap &line : qAsConst(lines))
        Sql::exec(m_db, insert, line).finish();
    transaction.commit();
    // Counts inserted lines, which excludes order lines that the join dropped for want of a goods
    // row.
    return lines.size();
}
