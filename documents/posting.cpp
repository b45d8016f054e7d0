#include "documents/posting.h"

#include "app/formkit.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "database/keyalloc.h"
#include "database/workstationlines.h"
#include "documents/moneybooking.h"
#include "documents/openitems.h"
#include "documents/priceadjustmentlines.h"
#include "documents/postingsteps.h"
#include "documents/voucher.h"
#include "platform/dataset.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QHash>
#include <QtMath>

#include <cmath>
#include <stdexcept>

namespace {

const char *stepName(LineStep step)
{
    switch (step) {
    case LineStep::NextPackNo: return "NextPackNo";
    case LineStep::NextPackReturnNo: return "NextPackReturnNo";
    case LineStep::PostStockMovement: return "PostStockMovement";
    case LineStep::PostBillDetail: return "PostBillDetail";
    case LineStep::PostPackNo: return "PostPackNo";
    case LineStep::PostPackThNo: return "PostPackThNo";
    case LineStep::PostTransfer: return "PostTransfer";
    case LineStep::PostBillDetailOut: return "PostBillDetailOut";
    case LineStep::PostBillDetailIn: return "PostBillDetailIn";
    }
    return "";
}

struct ScratchLine
{
    qint64 id = 0;
    bool goodsFound = false;
    QString goodsRemark;  // t_goods_info.bz
    int goodsid = 0;
    QString goods;
    QString store;
    double price = 0;
    double total = 0;
    double amount = 0;  // the money of the line, in whole cents
    double value = 0;   // quantity × price at six places: what the line moves on the stock's value
};

// What the steps of one line hand on to each other.
struct LineState
{
    ScratchLine line;
    QString bz;               // the goods record's remark
    QString warehouse;        // the line's warehouse (the transfer's out-warehouse)
    int packno = 0;
    int packthno = 0;
    double warehousePrice = 0;  // P: the unit cost the line moves at (the strategy price of the counts)
    double book = 0;            // B: the warehouse quantity before the line
    double quantity = 0;        // what the line adds to the warehouse and t_stock (negative out of them)
    double value = 0;           // the value it adds to each stock table (the transfer: the value it moves out)
    double own = 0;             // the line's own value, as its document and its kind's statistics book it
    double outValue = 0;        // transfer: what the out-warehouse row moved on the stock's value
    double inValue = 0;         // transfer: what the in-warehouse row moved on the stock's value
    StockFigures stockAfter;    // the t_stock row as the line left it
    bool bothSigns = false;     // the goods' warehouses hold units of both signs after the line
    double contribution = 0;    // what the line adds to the document total
};

// A money box of the header (settled, discount): blank is 0; otherwise a
// plain decimal of at most two places below 100 million, not negative
// (full-width digits read as digits). The refusal names the box: a negative
// amount "<caption>输入正数即可", anything else as the number boxes say it
// ("结算金额最多2位小数", "优惠金额必须小于100000000", "...必须是数字").
QString readMoney(const QString &text, const QString &caption, double *value)
{
    *value = 0;
    if (text.trimmed().isEmpty())
        return QString();
    const NumberRule rule = NumberRule::money(NumberRule::AnySign);
    const TypedNumber n = TypedNumber::read(text, rule.decimals, rule.limit);
    if (n.ok() && n.value < 0)
        return caption + QStringLiteral("输入正数即可");
    if (!n.ok())
        return numberRefusal(text, caption, rule);
    *value = n.value;
    return QString();
}

class Posting
{
public:
    Posting(const PostingKind &kind, const PostingHeader &header, const PostingHooks &hooks)
        : k(kind), h(header), hooks(hooks), steps(Sql::connection())
    {
    }

    PostingResult run();

private:
    bool readScratch();
    bool requireFiguresInRange() const;
    bool requireLinesHoldTogether() const;
    bool refuse(const PostingCheck &check, const QString &message = QString());
    bool runChecks();
    bool storeKnown(const QString &store);
    QString lineWarehouse(const ScratchLine &line);
    double strategyPrice(double carrying, int goodsid);
    void post(Sql::Transaction &transaction);
    void printVoucher();
    void postStockMovement(LineState &st);
    double lineCost(const LineState &st) const;
    double purchaseCost(const LineState &st) const;
    void postLine(LineState &st, LineStep step);
    void postBillDetail(LineState &st, int bseqid, const QString &ywlx, const QString &store, double price,
                        double total, double amount, double stockValue);
    QStringList detailColumns() const;
    void postMoney(int bseqid, double total);
    void begin(const char *step)
    {
        if (hooks.stepStarted)
            hooks.stepStarted(QLatin1String(step));
    }
    void wait(const QString &text)
    {
        if (hooks.wait)
            hooks.wait(text);
    }

    const PostingKind &k;
    const PostingHeader &h;
    const PostingHooks &hooks;
    PostingSteps steps;
    PostingResult result;

    QVector<ScratchLine> lines;
    double amountSum = 0;   // the grid footer's sum of the amount column
    double settled = 0;
    double discount = 0;
    int companyid = 1;      // documents without a partner carry 1
    int jbrid = 0;
    QString fsrq, czrq, tjyf;
    QHash<QString, bool> knownStores;
    int number = 0;         // the document number of the lines
    QString detailInsert;   // the insert of the kind's t_bill_detail rows
    const QByteArray jxcTotal = k.jxcTotal.toLatin1(), jxcAmount = k.jxcAmount.toLatin1();  // the kind's t_jxc pair
};

bool Posting::readScratch()
{
    if (!t_dm || !t_dm->query(k.dataset))
        throw SqlError(QStringLiteral("数据模块未创建"), k.dataset);
    // The lines of this workstation in the grid's order, each with its goods
    // record (one of them, should the key repeat), in one read.
    Sql::Rows r(steps.db(),
                QStringLiteral("select s.ID, s.goodsid, s.goods, s.store, s.price, s.total, s.amount, "
                               "g.goodsid is not null, g.bz from %1 s left join t_goods_info g on g.goodsid = s.goodsid "
                               "where s.%2=? group by s.ID order by s.ID")
                    .arg(k.scratch, WorkstationLines::column()),
                {WorkstationLines::own()});
    const bool countOnly = k.stockSign == StockSign::SetToCount || k.stockSign == StockSign::AddSurplus;
    while (r.next()) {
        const Sql::RowView &row = r.row();
        ScratchLine l;
        l.id = row.integer(0);
        l.goodsid = int(row.integer(1));
        l.goods = QString::fromUtf8(row.utf8(2));
        l.store = QString::fromUtf8(row.utf8(3)).trimmed();
        // NULL or text is no figure: the range check refuses it. A count's
        // line carries its quantity only: no price or amount is 0 there.
        l.price = countOnly && row.isNull(4) ? 0.0 : row.figure(4);
        l.total = row.figure(5);
        // The books take a line's amount in whole cents; a line an older
        // version left with more places is rounded here, not refused, once
        // it agrees with its quantity × price (requireLinesHoldTogether).
        l.amount = RoundTo2(countOnly && row.isNull(6) ? 0.0 : row.figure(6));
        l.value = RoundTo6(l.total * l.price);
        l.goodsFound = row.integer(7) != 0;
        l.goodsRemark = QString::fromUtf8(row.utf8(8));
        amountSum = RoundTo2(amountSum + l.amount);
        lines.append(l);
    }
    return !lines.isEmpty();
}

// Every figure of the lines as read, and their sum, before any check compares
// them or any step books them.
bool Posting::requireFiguresInRange() const
{
    for (const ScratchLine &line : qAsConst(lines)) {
        Figures::requireLine(line.goods, line.total, line.price, line.amount);
        // The stock value moved (quantity × price at six places) is counted too.
        Figures::requireAmount(line.value, Figures::lineRefusal(line.goods));
    }
    Figures::requireAmount(amountSum, QStringLiteral("单据金额超出范围"));
    return true;
}

// Each line as the kind reads it: a quantity where the forms refuse 0, and
// the money of a priced line agreeing with its goods.
bool Posting::requireLinesHoldTogether() const
{
    for (const ScratchLine &line : qAsConst(lines)) {
        switch (k.lineRule) {
        case LineRule::Priced: Figures::requirePricedLine(line.goods, line.total, line.price, line.amount); break;
        case LineRule::Quantity: Figures::requireQuantity(line.goods, line.total); break;
        case LineRule::Count: break;
        }
    }
    return true;
}

bool Posting::refuse(const PostingCheck &check, const QString &message)
{
    result.outcome = PostingResult::Refused;
    result.message = message.isEmpty() ? check.message : message;
    result.focus = check.focus;
    return false;
}

bool Posting::storeKnown(const QString &store)
{
    if (store.isEmpty())
        return false;
    auto it = knownStores.constFind(store);
    if (it == knownStores.constEnd())
        it = knownStores.insert(store, steps.warehouseExists(store));
    return it.value();
}

QString Posting::lineWarehouse(const ScratchLine &line)
{
    switch (k.lineWarehouse) {
    case WarehouseRule::None: return QString();
    case WarehouseRule::LineUnchecked: return line.store;
    case WarehouseRule::Document: return h.warehouse.trimmed();
    case WarehouseRule::LineElseDocument:
    case WarehouseRule::TransferHalves:
        return storeKnown(line.store) ? line.store : h.warehouse.trimmed();
    }
    return QString();
}

bool Posting::runChecks()
{
    for (const PostingCheck &c : k.checks) {
        switch (c.kind) {
        case CheckKind::Warehouse:
            if (!storeKnown(h.warehouse.trimmed()))
                return refuse(c);
            break;
        case CheckKind::InWarehouse:
            if (!storeKnown(h.inWarehouse.trimmed()))
                return refuse(c);
            break;
        case CheckKind::SameWarehouses:
            if (h.warehouse.trimmed() == h.inWarehouse.trimmed())
                return refuse(c);
            break;
        case CheckKind::LineIntoItsOwn:
            for (const ScratchLine &l : qAsConst(lines))
                if (lineWarehouse(l) == h.inWarehouse.trimmed())
                    return refuse(c, c.message.arg(l.goods, h.inWarehouse.trimmed()));
            break;
        case CheckKind::PriceStrategy:
            if (h.priceStrategy.trimmed() != QStringLiteral("平均成本价") && h.priceStrategy.trimmed() != QStringLiteral("最近进价"))
                return refuse(c);
            break;
        case CheckKind::Partner: {
            const QString name = h.partner.trimmed();
            companyid = name.isEmpty() ? 0 : steps.partnerId(name);
            if (companyid == 0)
                return refuse(c);
            break;
        }
        case CheckKind::Handler:
        case CheckKind::HandlerExists: {
            const QString name = h.handler.trimmed();
            if (name.isEmpty())
                return refuse(c);
            jbrid = steps.employeeId(name);
            if (jbrid < 0)
                return refuse(c, c.kind == CheckKind::HandlerExists ? c.message2 : c.message);
            break;
        }
        case CheckKind::Amounts:
        case CheckKind::AmountsAbsolute: {
            // Lines that add up to less than 0 leave nothing this kind can
            // settle: the form proposes their negative sum as the settled
            // amount, yet it is the lines that are wrong, not that box.
            if (c.kind == CheckKind::Amounts && RoundTo2(amountSum) < 0) {
                QString grid = QStringLiteral("cxgrdbtblvwGrid1DBTableView1");
                for (const PostingCheck &other : k.checks)
                    if (other.kind == CheckKind::GoodsExist && !other.focus.isEmpty())
                        grid = other.focus;
                return refuse({c.kind,
                               QStringLiteral("明细金额合计为%1,不能小于0,请检查明细的数量和单价")
                                   .arg(QString::number(RoundTo2(amountSum), 'f', 2)),
                               grid, {}});
            }
            // Money is entered as a positive number; the kind gives it its sign.
            const double limit = c.kind == CheckKind::AmountsAbsolute ? qAbs(RoundTo2(amountSum)) : RoundTo2(amountSum);
            // The form takes the discount off the document for the settled
            // amount, digit by digit as it is typed: a discount that cannot
            // be read, or one above the document, is what is wrong then, not
            // the settled amount it left behind.
            const QString discountRefusal = readMoney(h.discount, QStringLiteral("优惠金额"), &discount);
            if (!discountRefusal.isEmpty())
                return refuse({c.kind, discountRefusal, QStringLiteral("cxclcdt4"), {}});
            if (RoundTo2(discount) > limit)
                return refuse({c.kind,
                               QStringLiteral("优惠金额不能大于单据金额%1").arg(QString::number(limit == 0 ? 0.0 : limit, 'f', 2)),
                               QStringLiteral("cxclcdt4"), {}});
            const QString refusal = readMoney(h.settled, QStringLiteral("结算金额"), &settled);
            if (!refusal.isEmpty())
                return refuse({c.kind, refusal, QStringLiteral("cxclcdt3"), {}});
            if (RoundTo2(settled + discount) > limit)
                return refuse(c);
            break;
        }
        case CheckKind::FallbackWarehouse:
            for (const ScratchLine &l : qAsConst(lines))
                if (!storeKnown(l.store) && !storeKnown(h.warehouse.trimmed()))
                    return refuse(c);
            break;
        case CheckKind::Account:
            if (!h.account.trimmed().isEmpty() && !steps.accountExists(h.account.trimmed()))
                return refuse(c);
            break;
        case CheckKind::GoodsExist:
            for (const ScratchLine &l : qAsConst(lines))
                if (!l.goodsFound)
                    return refuse(c, QStringLiteral("商品【%1】已不存在，请先删除该商品").arg(l.goods));
            break;
        case CheckKind::PurchaseLineBound: {
            // Whatever wrote the lines, the bound the form holds a line to
            // when it is added or changed; read with the lines' own reading.
            const QString refusal = PriceAdjustmentLines(steps.db()).linesRefusal();
            if (!refusal.isEmpty())
                return refuse(c, refusal);
            break;
        }
        }
    }
    return true;
}

// P of the units a count or a surplus finds: the warehouse's carrying cost
// (as every movement at cost takes it) or the latest purchase price. The
// checks refuse any other text before a line posts.
double Posting::strategyPrice(double carrying, int goodsid)
{
    if (h.priceStrategy.trimmed() == QStringLiteral("平均成本价"))
        return carrying;
    return steps.latestPurchasePrice(goodsid);
}

// The line's stock movement, by the one valuation step (PostingSteps::
// moveStock and its kin): the warehouse row, t_stock and the statistics move
// by one quantity and value, so the warehouse rows keep adding up to t_stock.
void Posting::postStockMovement(LineState &st)
{
    const ScratchLine &l = st.line;
    const PostingSteps::JxcMargin margin =
        k.jxcMargin ? PostingSteps::JxcMargin{"ml", "amountxs", "mll"} : PostingSteps::JxcMargin{};
    const char *const pairTotal = jxcTotal.constData(), *const pairAmount = jxcAmount.constData();
    StockPosted posted;
    switch (k.stockSign) {
    case StockSign::Plus:
    case StockSign::Minus: {
        // Bought goods come in at what they cost, returned goods at the
        // warehouse's own cost. Every outflow leaves at the carrying cost; a
        // purchase return or 其它出库 keeps its own amount for the partner
        // and its statistics. (A line of the other sign moves the other way.)
        const double quantity = k.stockSign == StockSign::Plus ? l.total : -l.total;
        posted = steps.moveStock(
            st.warehouse, l.goodsid,
            [&](const StockFigures &, double carrying) {
                st.warehousePrice = quantity > 0 && k.valueBasis == ValueBasis::LineAmount ? l.price : carrying;
                return StockRequest{quantity, st.warehousePrice, {}};
            },
            [&](const StockPosted &p) {
                // Bought goods count at their value; sold goods at the sale's money and their cost.
                QVector<JxcChange> changes{
                    {pairTotal, k.jxcSign * l.total},
                    {pairAmount, k.jxcSign * (k.valueBasis == ValueBasis::LineAmount ? l.value : l.amount)}};
                if (k.valueBasis != ValueBasis::LineAmount) {
                    const double cost = k.stockSign == StockSign::Minus ? -p.movement.value : p.movement.value;
                    changes.append({"ml", k.jxcSign * (l.amount - cost)});
                }
                return changes;
            },
            margin);
        break;
    }
    case StockSign::ValueOnly:
        // The adjusted units still held take their share; what was sold
        // changes what was owed, not the value of stock. The adjustment's
        // own cents go to its columns.
        posted = steps.adjustStock(st.warehouse, l.goodsid, l.total, l.amount, [&](const StockPosted &) {
            return QVector<JxcChange>{{pairTotal, l.total}, {pairAmount, l.amount}};
        });
        st.warehousePrice = l.price;
        break;
    case StockSign::SetToCount:
    case StockSign::AddSurplus:
        // Missing units leave at their carrying cost whatever the strategy;
        // the strategy prices the units found.
        posted = steps.moveStock(
            st.warehouse, l.goodsid,
            [&](const StockFigures &row, double carrying) {
                st.book = row.exists ? row.total : 0;
                const double quantity = k.stockSign == StockSign::SetToCount ? RoundTo6(l.total - st.book) : l.total;
                st.warehousePrice = quantity < 0 ? carrying : strategyPrice(carrying, l.goodsid);
                return StockRequest{quantity, st.warehousePrice, {}};
            },
            [&](const StockPosted &p) {
                return QVector<JxcChange>{{pairTotal, p.movement.quantity}, {pairAmount, p.movement.own}};
            },
            margin);
        break;
    case StockSign::None:
    case StockSign::Transfer:
        return;
    }
    if (k.stockSign == StockSign::Plus || k.stockSign == StockSign::Minus)
        st.book = posted.before.exists ? posted.before.total : 0;
    st.quantity = posted.movement.quantity;
    st.value = posted.movement.value;
    st.own = posted.movement.own;
    st.stockAfter = posted.stock;
    st.bothSigns = posted.bothSigns;
}

// The purchase cost record's average: what t_stock's units cost (nothing at
// 0 units), or the goods' cost while its warehouses hold units of both signs.
double Posting::purchaseCost(const LineState &st) const
{
    return st.bothSigns ? st.stockAfter.price : MovingAverageCost(st.stockAfter.amount, st.stockAfter.total);
}

// The cost of a sold or returned line: the value it moved, as a positive figure.
double Posting::lineCost(const LineState &st) const
{
    return k.stockSign == StockSign::Minus ? -st.value : st.value;
}

void Posting::postBillDetail(LineState &st, int bseqid, const QString &ywlx, const QString &store, double price,
                             double total, double amount, double stockValue)
{
    // One statement for every line of the kind, its columns in detailColumns' order.
    if (detailInsert.isEmpty())
        detailInsert = PostingSteps::insertStatement(QStringLiteral("t_bill_detail"), detailColumns());
    QVector<QVariant> values{bseqid, st.line.goodsid, ywlx, companyid, price, total, amount, h.operatorId,
                             jbrid, store, tjyf, fsrq, czrq, st.bz};
    if (k.detailMargin) {
        const double cost = lineCost(st);
        const double ml = RoundTo6(st.line.amount - cost);
        values << RoundTo6(cost) << ml << MarginRate(ml, amount);
    } else if (k.stockSign != StockSign::None) {
        // What the line moved on the stock's value, beside its own amount.
        values << RoundTo6(stockValue);
    }
    if (!k.detailBookColumn.isEmpty())
        values << st.book;
    steps.insertValues(detailInsert, std::move(values));
}

QStringList Posting::detailColumns() const
{
    QStringList columns{QStringLiteral("bseqid"), QStringLiteral("goodsid"), QStringLiteral("ywlx"),
                        QStringLiteral("companyid"), QStringLiteral("price"), QStringLiteral("total"),
                        QStringLiteral("amount"), QStringLiteral("userid"), QStringLiteral("jbrid"),
                        QStringLiteral("store"), QStringLiteral("tjyf"), QStringLiteral("fsrq"),
                        QStringLiteral("czrq"), QStringLiteral("bz")};
    if (k.detailMargin)
        columns << QStringLiteral("cb") << QStringLiteral("ml") << QStringLiteral("mll");
    else if (k.stockSign != StockSign::None)
        columns << QStringLiteral("cb");
    if (!k.detailBookColumn.isEmpty())
        columns << k.detailBookColumn;
    return columns;
}

void Posting::postLine(LineState &st, LineStep step)
{
    begin(stepName(step));
    const ScratchLine &l = st.line;
    switch (step) {
    case LineStep::NextPackNo: st.packno = steps.nextPackNo(l.goodsid); break;
    case LineStep::NextPackReturnNo: st.packthno = steps.nextPackReturnNo(l.goodsid); break;
    case LineStep::PostStockMovement: postStockMovement(st); break;
    case LineStep::PostBillDetail: {
        double price = l.price, total = l.total, amount = l.amount;
        if (k.stockSign == StockSign::SetToCount || k.stockSign == StockSign::AddSurplus) {
            price = st.warehousePrice;
            total = st.quantity;
            amount = st.own;
        } else if (k.detailNegated) {
            total = -total;
            amount = -amount;
        }
        postBillDetail(st, number, k.ywlx, st.warehouse, price, total, amount, st.value);
        break;
    }
    case LineStep::PostPackNo: {
        if (k.batch == Batch::Purchase)
            steps.postPackNoPurchase(l.goodsid, st.packno, l.price,
                                     purchaseCost(st));
        else
            steps.postPackNoCost(l.goodsid, k.batch == Batch::CostNewNumbered ? st.packno : 0, st.stockAfter.price);
        break;
    }
    case LineStep::PostPackThNo:
        steps.postPackThNo(l.goodsid, st.packthno, k.batch == Batch::CostAndReturnCost, st.stockAfter.price);
        break;
    case LineStep::PostTransfer: {
        // Out of the line's warehouse at its carrying cost, into the
        // in-warehouse at exactly what left.
        const PostingSteps::Transferred t = steps.transferStock(st.warehouse, h.inWarehouse.trimmed(), l.goodsid, l.total);
        st.warehousePrice = t.unitCost;
        st.value = t.outValue;
        st.own = st.value;
        st.outValue = t.fromValue;
        st.inValue = t.toValue;
        st.stockAfter = t.stock;
        break;
    }
    case LineStep::PostBillDetailOut:
        postBillDetail(st, number, k.ywlx, st.warehouse, st.warehousePrice, -l.total, -st.value, st.outValue);
        break;
    case LineStep::PostBillDetailIn:
        postBillDetail(st, number + 1, k.ywlxIn, h.inWarehouse.trimmed(), st.warehousePrice, l.total, st.value,
                       st.inValue);
        break;
    }
}

void Posting::postMoney(int bseqid, double total)
{
    // The signed figures: returns and stock-out store everything negated; a
    // price adjustment below 0 keeps its negative total and negates the money.
    double a = total, m = 1, cashSign = 1;
    if (k.moneySign == MoneySign::Negative) {
        a = -total;
        m = -1;
    } else if (k.moneySign == MoneySign::ByAmountSign && amountSum < 0) {
        m = -1;
        cashSign = -1;
    }
    // Whole cents, as the total and the typed money are.
    const double yjs = m * RoundTo2(settled + discount);
    const double wjs = RoundTo2(a - yjs);
    const double yhje = m * discount;
    const QString remark = h.remark.trimmed();

    begin("PostBillHeader");
    QVariantMap header{{QStringLiteral("bseqid"), bseqid},       {QStringLiteral("ywlx"), k.ywlx},
                       {QStringLiteral("companyid"), companyid}, {QStringLiteral("amount"), a},
                       {QStringLiteral("userid"), h.operatorId}, {QStringLiteral("jbrid"), jbrid},
                       {QStringLiteral("fsrq"), fsrq},           {QStringLiteral("czrq"), czrq},
                       {QStringLiteral("bz"), remark}};
    header.insert(QStringLiteral("store"), k.headerStore == HeaderStore::DocumentWarehouse ? h.warehouse.trimmed() : QString());
    if (k.headerMoney) {
        header.insert(QStringLiteral("yjs"), yjs);
        header.insert(QStringLiteral("wjs"), wjs);
        header.insert(QStringLiteral("yhje"), yhje);
    }
    steps.insertRow(QStringLiteral("t_bill_header"), header);

    if (k.partnerSide != PartnerSide::None) {
        begin("PostCompanyBalance");
        steps.addToPartnerBalance(companyid, k.partnerSide == PartnerSide::Receivable, a, yjs, wjs);
    }
    const QString partnerName = h.partner.trimmed();
    if (!k.openItem.isEmpty()) {
        const double limit = k.conditions == Conditions::AbsoluteTotal ? qAbs(RoundTo2(total)) : RoundTo2(total);
        if (OpenItems::leavesOpen(settled + discount, limit)) {
            begin("PostOpenItem");
            OpenItem item;
            item.ywlx = k.ywlx;
            item.bseqid = bseqid;
            item.companyid = companyid;
            item.companyinfo = partnerName;
            item.amount = a;
            item.yhje = yhje;
            item.yjs = yjs;
            item.wjs = wjs;
            item.fsrq = fsrq;
            item.bz = remark;
            OpenItems(steps).open(k.partnerSide == PartnerSide::Receivable ? OpenItemSide::Receivable
                                                                           : OpenItemSide::Payable,
                                  item);
        }
    }
    // The money of the document, as every booking of money writes it.
    const QString account = h.account.trimmed().isEmpty() ? QStringLiteral("现金") : h.account.trimmed();
    MoneyMovement mv;
    mv.companyid = companyid;
    mv.amount = a;
    mv.bseqid = bseqid;
    mv.yhje = yhje;
    mv.userid = h.operatorId;
    mv.jbrid = jbrid;
    mv.fsrq = fsrq;
    mv.czrq = czrq;
    mv.bz = remark;
    mv.jslx = k.jslx;
    mv.ywlx = k.ywlx;
    mv.companyinfo = partnerName;
    mv.jsamount = m * settled;
    mv.yjs = yjs;
    mv.wjs = wjs;
    mv.szlb = k.szlb;
    mv.szxm = k.szxm;
    mv.direction = k.cashColumns == CashColumns::Expense ? MoneyDirection::Out : MoneyDirection::In;
    mv.money = cashSign * settled;
    mv.account = account;
    mv.jsfs = QString(QLatin1String(""));
    MoneyBooking money(steps);

    if (k.settleSeq == SettleSeq::AfterOpenItem) {
        begin("NextSettleSeqId");
        mv.jsbseqid = NextSettleSeqId();
    }
    if (k.conditions != Conditions::None && settled + discount != 0) {
        if (k.settleSeq == SettleSeq::BeforeSettlement) {
            begin("NextSettleSeqId");
            mv.jsbseqid = NextSettleSeqId();
        }
        begin("PostSettlement");
        money.postSettlement(mv);
    }
    if (k.cashColumns != CashColumns::None && k.conditions != Conditions::None && settled + discount > 0) {
        begin("PostCashJournal");
        money.postJournal(mv);
    }
    if (k.account) {
        begin("PostAccount");
        money.moveAccount(mv, true);
    }
}

void Posting::post(Sql::Transaction &transaction)
{
    const QDateTime now = QDateTime::currentDateTime();
    fsrq = DateText::stored(h.businessDate.isValid() ? h.businessDate : now.date());
    czrq = DateText::stored(now);
    tjyf = DateText::month(now.date());

    if (k.partner == PartnerRule::Fixed) {
        begin("EnsurePartner");
        companyid = steps.ensurePartner(k.fixedPartner, k.fixedPartnerClass, k.fixedPartnerRemark);
    }
    // The number is drawn once: the transaction holds the write lock from its
    // start, so no other copy of the program can draw it meanwhile, and the
    // lines and the header share it (the transfer's incoming half takes the
    // next).
    begin("NextBillSeqId");
    number = NextBillSeqId();

    double total = 0;
    for (const ScratchLine &line : qAsConst(lines)) {
        if (hooks.wait)
            hooks.wait(k.wait + line.goods + QStringLiteral("，请稍候..."));
        LineState st;
        st.line = line;
        if (!line.goodsFound)
            throw SqlError(QStringLiteral("商品不存在"), QString::number(line.goodsid));
        st.bz = line.goodsRemark;
        st.warehouse = lineWarehouse(line);
        for (LineStep step : k.lineSteps)
            postLine(st, step);
        switch (k.documentTotal) {
        case DocumentTotal::PostedAmounts:
        case DocumentTotal::RoundedLineAmounts: total = RoundTo2(total + line.amount); break;
        case DocumentTotal::LineValues:
            total += st.own;
            break;
        }
        wait(QString());
    }
    Figures::requireAmount(total, QStringLiteral("单据金额超出范围"));

    int printed = number;
    if (k.stockSign == StockSign::Transfer) {
        // Two documents: the outgoing half takes the number, the incoming half the next.
        const QString in = h.inWarehouse.trimmed();
        begin("PostBillHeader");
        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), number}, {QStringLiteral("ywlx"), k.ywlx},
                         {QStringLiteral("companyid"), companyid}, {QStringLiteral("amount"), -total},
                         {QStringLiteral("yjs"), -total}, {QStringLiteral("wjs"), 0.0}, {QStringLiteral("yhje"), 0.0},
                         {QStringLiteral("userid"), h.operatorId}, {QStringLiteral("jbrid"), jbrid},
                         {QStringLiteral("store"), QString()}, {QStringLiteral("fsrq"), fsrq},
                         {QStringLiteral("czrq"), czrq}, {QStringLiteral("bz"), in}});
        begin("PostBillHeaderIn");
        printed = number + 1;
        steps.insertRow(QStringLiteral("t_bill_header"),
                        {{QStringLiteral("bseqid"), printed}, {QStringLiteral("ywlx"), k.ywlxIn},
                         {QStringLiteral("companyid"), companyid}, {QStringLiteral("amount"), total},
                         {QStringLiteral("yjs"), total}, {QStringLiteral("wjs"), 0.0}, {QStringLiteral("yhje"), 0.0},
                         {QStringLiteral("userid"), h.operatorId}, {QStringLiteral("jbrid"), jbrid},
                         {QStringLiteral("store"), in}, {QStringLiteral("fsrq"), fsrq},
                         {QStringLiteral("czrq"), czrq}, {QStringLiteral("bz"), h.warehouse.trimmed()}});
    } else {
        postMoney(number, total);
    }

    // Exactly the lines posted: a line another window of this workstation
    // added meanwhile waits for its own approval.
    begin("ClearScratch");
    QVector<qint64> posted;
    posted.reserve(lines.size());
    for (const ScratchLine &line : qAsConst(lines))
        posted << line.id;
    WorkstationLines::removeRows(steps.db(), k.scratch, posted);
    begin("Commit");
    transaction.commit();
    result.outcome = PostingResult::Posted;
    result.bseqid = printed;
}

PostingResult Posting::run()
{
    try {
        // The lines are read, checked, posted and deleted in one transaction,
        // so no other copy of the program can post or change them in between.
        Sql::Transaction transaction(steps.db());
        if (readScratch() && requireFiguresInRange() && requireLinesHoldTogether() && runChecks())
            post(transaction);
    } catch (const std::exception &e) {
        wait(QString());
        result = PostingResult();
        result.outcome = PostingResult::Failed;
        result.message = FailureText::message(k.failure, e);
        result.error = QString::fromUtf8(e.what());
    }
    // The form's grid shows this workstation's lines as they now stand.
    try {
        if (Dataset *ds = t_dm ? t_dm->query(k.dataset) : nullptr)
            WorkstationLines::openOwn(ds, k.scratch);
    } catch (const std::exception &) {
        // The posting's outcome stands; the grid is reloaded the next time the form opens it.
    }
    if (result.posted() && h.print && hooks.printVoucher)
        printVoucher();
    return result;
}

// After the commit: the print dialog or the preview waits for the operator,
// and no other workstation may wait with it. The document stays posted
// whatever becomes of its voucher; a print that fails or is cancelled is said,
// with where the voucher is printed again.
void Posting::printVoucher()
{
    PrintOutcome outcome = PrintOutcome::Nothing;
    QString reason;
    try {
        Dataset *detail = t_dm->detail;
        Voucher::open(detail, result.bseqid);
        if (!detail->isEmpty())
            outcome = hooks.printVoucher(detail, k.voucher);
    } catch (const std::exception &e) {
        outcome = PrintOutcome::Failed;
        reason = FailureText::reason(e);
    }
    const QString notPrinted = Voucher::notPrintedMessage(outcome, reason);
    if (!notPrinted.isEmpty())
        result.message = notPrinted;
}

} // namespace

PostingResult PostDocument(const PostingKind &kind, const PostingHeader &header, const PostingHooks &hooks)
{
    return Posting(kind, header, hooks).run();
}
