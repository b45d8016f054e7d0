#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

#include "platform/printoutcome.h"

class Dataset;

// The one posting procedure of the document forms. A document is entered line
// by line into a scratch table of its kind, each line marked with the
// workstation that entered it (database/workstationlines.h). PostDocument, in
// one BEGIN IMMEDIATE transaction, reads this workstation's lines, checks them
// and the header the form hands over, moves every line into stock,
// statistics, document lines and cost records, writes the header, the
// partner's balance, the open item, the settlement, the cash journal and the
// money account as the kind asks, deletes exactly the lines it posted, and
// commits. A refusal or any failure rolls all of it back. Only then, with no
// transaction open, is the voucher of the posted document printed.
//
// A kind is a row of data (PostingKind); the forms only fill a PostingHeader
// from their boxes and show what the result says. The engine knows no widget.

// A check before the transaction. Each stops the approval with its message and
// the objectName of the control to focus.
enum class CheckKind {
    Warehouse,          // the document warehouse is named and in t_store_info
    InWarehouse,        // the transfer's in-warehouse is named and in t_store_info
    SameWarehouses,     // the transfer's out- and in-warehouse differ
    LineIntoItsOwn,     // no transfer line leaves the warehouse it would go into
    PriceStrategy,      // the stocktaking's or surplus's strategy is one of the two it knows
    Partner,            // the partner is named and in t_company_info
    Handler,            // the handler is named and in t_user_info_detail
    HandlerExists,      // as Handler, with message2 when the name is not found
    Amounts,            // settled and discount not negative, their sum not above the amount sum
    AmountsAbsolute,    // as Amounts, against the size of the amount sum (price adjustment)
    FallbackWarehouse,  // a line that falls back to the document warehouse finds it in t_store_info
    Account,            // a named money account is in t_yh_detail
    GoodsExist,         // every scratch line's goods is in t_goods_info
    PurchaseLineBound,  // price adjustment: the lines picked from one purchase line adjust no more than it holds
};

struct PostingCheck
{
    CheckKind kind;
    QString message;
    QString focus;
    QString message2;  // HandlerExists: the name is not found
};

// The per-line steps.
enum class LineStep {
    NextPackNo,         // the goods' next purchase number, taken before the line's writes
    NextPackReturnNo,   // the goods' next return number
    PostStockMovement,  // the warehouse row, t_stock and t_jxc, by the one valuation step
    PostBillDetail,
    PostPackNo,
    PostPackThNo,
    PostTransfer,       // transfer: out of the out-warehouse row, into the in-warehouse row
    PostBillDetailOut,  // transfer: the line of the outgoing half
    PostBillDetailIn,   // transfer: the line of the incoming half
};

// How quantity and value move t_stock and t_store.
enum class StockSign {
    None,         // orders: no stock
    Plus,         // += line quantity and value
    Minus,        // -= line quantity and value
    ValueOnly,    // price adjustment: amount += value, quantity unchanged
    SetToCount,   // stocktaking: the warehouse row becomes the count; it and t_stock move by count − book and V
    AddSurplus,   // surplus: += surplus quantity and value V
    Transfer,     // − on the out-warehouse row, + on the in-warehouse row; t_store only
};

// The value that moves the stock and statistics amounts: one value per line,
// the same in every stock table (t_store, t_stock, t_jxc.amount, the line's
// cost), given by the valuation step (StockValuation in
// documents/postingsteps.h) from the line's warehouse row. Every outflow
// leaves at the row's carrying cost; the basis says what an inflow brings.
enum class ValueBasis {
    LineAmount,        // in: the line's quantity × price (its own amount stays the document's either way)
    WarehouseCost,     // in: at the warehouse's carrying cost (PostingSteps::carryingCost)
    ReturnCost,        // as WarehouseCost
    StrategyValue,     // found units at the strategy's price; missing units at the carrying cost
    OutPrice,          // transfer: in at what left the out-warehouse
};

// The warehouse a line posts to.
enum class WarehouseRule {
    None,              // orders: store ''
    LineElseDocument,  // the line's store when found in t_store_info, else the document warehouse
    LineUnchecked,     // the line's own store, not looked up (price adjustment)
    Document,          // always the document warehouse (surplus)
    TransferHalves,    // out: line else the out-warehouse; in: the in-warehouse
};

// Which t_packno / t_packthno steps write what.
enum class Batch {
    None,
    Purchase,             // t_packno: packno, zjjj, zdjj, zgjj, pjcb
    CostNewNumbered,      // t_packno: pjcb; a new row takes the line's purchase number
    CostAndReturnNumber,  // t_packno: pjcb (new row packno 0); t_packthno: packthno
    CostAndReturnCost,    // as CostAndReturnNumber, and t_packthno.pjcb
};

// What a line's own figures must hold to before it posts (Figures in
// common/numbers.h), whatever wrote it: no money without goods, no goods
// without money.
enum class LineRule {
    Priced,    // a quantity not 0, and an amount that quantity × price gives (the price adjustment's difference too)
    Quantity,  // a quantity not 0; the posting values it (transfer, surplus), the line's price and amount unused
    Count,     // any quantity, 0 included (a warehouse that holds none); valued by the posting
};

enum class HeaderStore { Empty, DocumentWarehouse, InWarehouse };
enum class DocumentTotal { PostedAmounts, RoundedLineAmounts, LineValues };
enum class PartnerRule { None, ByName, Fixed };
enum class PartnerSide { None, Payable, Receivable };
// The sign of the money figures: the document's own, negated (returns and
// stock-out), or negated when the amount sum is below 0 (price adjustment).
enum class MoneySign { Positive, Negative, ByAmountSign };
enum class Conditions { None, Standard, AbsoluteTotal };
enum class SettleSeq { None, AfterOpenItem, BeforeSettlement };
enum class CashColumns { None, Expense, Income };  // zc/zczh or sr/srzh

struct PostingKind
{
    QString ywlx;
    QString ywlxIn;            // transfer: the incoming half
    QString scratch;           // table
    QString dataset;           // the data module's query of the scratch table
    QString grid;              // objectName of the line grid
    QList<PostingCheck> checks;
    PartnerRule partner = PartnerRule::ByName;
    QString fixedPartner;      // PartnerRule::Fixed: name, class node and remark
    QString fixedPartnerClass;
    QString fixedPartnerRemark;
    QString wait;              // wait text before the goods name
    QVector<LineStep> lineSteps;
    LineRule lineRule = LineRule::Priced;
    StockSign stockSign = StockSign::None;
    ValueBasis valueBasis = ValueBasis::LineAmount;
    WarehouseRule lineWarehouse = WarehouseRule::None;
    // t_jxc pair moved besides total/amount, its sign, and whether the running
    // margin ml/mll is kept.
    QString jxcTotal;
    QString jxcAmount;
    int jxcSign = 0;
    bool jxcMargin = false;
    // t_bill_detail: quantity and amount negated; cost and margin cb/ml/mll;
    // the book quantity before the line in pdqtotal or byqtotal.
    bool detailNegated = false;
    bool detailMargin = false;
    QString detailBookColumn;
    Batch batch = Batch::None;
    HeaderStore headerStore = HeaderStore::Empty;
    bool headerMoney = true;   // yjs, wjs, yhje written on the header
    DocumentTotal documentTotal = DocumentTotal::PostedAmounts;
    PartnerSide partnerSide = PartnerSide::None;
    MoneySign moneySign = MoneySign::Positive;
    QString openItem;          // t_yfjs_detail or t_ysjs_detail; empty: none
    Conditions conditions = Conditions::None;
    SettleSeq settleSeq = SettleSeq::None;
    QString jslx;
    QString szlb;
    QString szxm;
    CashColumns cashColumns = CashColumns::None;
    bool account = false;      // PostAccount runs
    QString failure;
    QString voucher;           // template name in prints/
    QString printCheck;        // [PRINTS] key of the print check box
    QString section;           // config.ini section of the form
};

// Every kind, by business type: "购进入库", "购进退货", "销售出库", "销售退回",
// "采购订单", "销售订单", "购进调价", "异动入库", "异动出库", "异动移出" (the
// transfer), "盘点盈亏", "库存报溢". Null for an unknown name.
const PostingKind *postingKind(const QString &ywlx);
QList<const PostingKind *> postingKinds();

// What the form hands over: the trimmed texts of its header boxes.
struct PostingHeader
{
    QString warehouse;      // document warehouse (cbb1; stocktaking and surplus cxtxtdt1; transfer out cxtxtdt1)
    QString inWarehouse;    // transfer: cxtxtdt2
    QString partner;        // cxtxtdt1
    QString handler;        // cxtxtdt3
    QDate businessDate;     // cxdtdt1; invalid: today
    QString remark;         // cxtxtdt2 (the movement reason of the other stock-in and -out)
    QString settled;        // cxclcdt3 as typed; blank counts as 0
    QString discount;       // cxclcdt4 as typed; blank counts as 0
    QString account;        // cxtxtdt5; empty: "现金"
    QString priceStrategy;  // cbb2 of the stocktaking and the surplus
    bool print = false;     // cxchckbx1 "打印票据"
    int operatorId = 0;     // the logged-in userid
};

// What the form does with it: nothing, show message and focus the control, or
// (after a rollback) show message. After Posted it shows message when there is
// one: the document is posted but its voucher did not print.
struct PostingResult
{
    enum Outcome { NothingToPost, Refused, Failed, Posted };
    Outcome outcome = NothingToPost;
    QString message;  // Posted: empty unless the voucher failed or was cancelled
    QString focus;    // Refused: the objectName to focus
    QString error;    // Failed: the error behind the message, statement included (not for the operator)
    int bseqid = 0;   // Posted: the document number (the transfer: its incoming half)
    bool posted() const { return outcome == Posted; }
};

// The form's hooks. wait shows the wait text of a line (ShowWait; an empty
// text hides it). printVoucher prints or previews the voucher over the
// document's lines (t_dm->detail, opened on t_detail for the number) with the
// kind's template, after the commit, and says what became of it; a print that
// fails (an exception included) or is cancelled leaves the document posted.
struct PostingHooks
{
    std::function<void(const QString &text)> wait;
    std::function<PrintOutcome(Dataset *lines, const QString &templateName)> printVoucher;
    // Tests: called with the name of each step as it begins ("PostStockMovement",
    // "PostBillHeader", ...); an exception thrown here fails the posting.
    std::function<void(const QString &step)> stepStarted;
};

// Posts this workstation's scratch lines of the kind. Reads them through the
// data module's query and reopens it afterwards, so the form's grid shows the
// lines as they then stand (none after a posting, unchanged after a failure).
PostingResult PostDocument(const PostingKind &kind, const PostingHeader &header, const PostingHooks &hooks = {});
