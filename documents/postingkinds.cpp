/*
 * Builds, once, a fixed table of PostingKind rows, one per business type and keyed by ywlx. Each
 * row holds the checks run before posting, with their messages and focus names, the per-line
 * steps, the stock, value and statistics rules, the money-side settings, and the texts used on
 * failure, for the voucher and for printing. Small builders fill the parts that repeat: check,
 * handler, goodsExist, account, amounts and trade. The list lives in a function-local static built
 * on first use. postingKind and postingKinds hand out pointers into that list, and it is never
 * changed after it is built.
 */
#include "documents/posting.h"

// The rows of PostingKind, one per business type. The checks run in the order
// listed; every kind ends its checks with the ones that keep a posting from
// writing into nothing: a line whose goods is gone, a fallback warehouse that
// does not exist, an account that is not there.

namespace {

// The grid and focus name used by every kind except the warehouse transfer, which names cxgrd1 for
// its grid and its goods check.
const QString Grid = QStringLiteral("cxgrdbtblvwGrid1DBTableView1");

// Packs the fields in PostingCheck's order. message2 stays empty except where a caller passes it;
// in the table below only the HandlerExists check does.
PostingCheck check(CheckKind kind, const QString &message, const QString &focus, const QString &message2 = {})
{
    return {kind, message, focus, message2};
}

// The handler check shared by every kind that calls it, with the same message and focus each time.
PostingCheck handler() { return check(CheckKind::Handler, QStringLiteral("请选择有效【经办人】"), QStringLiteral("cxtxtdt3")); }
// Carries no message of its own, only the grid to focus. It is the last check of every kind except
// the price adjustment, which has one more check after it.
PostingCheck goodsExist(const QString &grid = Grid) { return check(CheckKind::GoodsExist, QString(), grid); }
// The caption fills the %1 of the message, so a purchase asks for a payment account and a return
// for a receiving account, with the same check kind and focus.
PostingCheck account(const QString &caption)
{
    return check(CheckKind::Account, QStringLiteral("请选择有效【%1】").arg(caption), QStringLiteral("cxtxtdt5"));
}
// The text fills %1, so each kind names its own amount in the same message pattern.
PostingCheck amounts(const QString &what)
{
    return check(CheckKind::Amounts, QStringLiteral("结算金额大于%1金额,请重新收入").arg(what), QStringLiteral("cxclcdt3"));
}

// The money side of the trade kinds.
void trade(PostingKind &k, PartnerSide side, MoneySign sign, const QString &openItem, const QString &jslx,
           const QString &szlb, const QString &szxm, CashColumns cash)
{
    // Fills the money side shared by the trade kinds: partner looked up by name, standard
    // conditions, settlement after the open item, the jslx, szlb and szxm texts, the cash columns,
    // and account set to true. Callers that need something else assign it after calling trade; the
    // sale kind does this with settleSeq and the price adjustment with conditions. Assigning first
    // would be overwritten.
    k.partner = PartnerRule::ByName;
    k.partnerSide = side;
    k.moneySign = sign;
    k.openItem = openItem;
    k.conditions = Conditions::Standard;
    k.settleSeq = SettleSeq::AfterOpenItem;
    k.jslx = jslx;
    k.szlb = szlb;
    k.szxm = szxm;
    k.cashColumns = cash;
    k.account = true;
}

// Appends the kinds in a fixed order, which postingKinds hands on unchanged: purchase in, purchase
// return, sale out, sale return, the two orders, purchase price adjustment, 异动 in, 异动 out,
// transfer, stock count and surplus. That makes twelve in all.
QList<PostingKind> makeKinds()
{
    QList<PostingKind> kinds;
    // purchaseSteps takes a new pack number before the movement and detail are posted, and then
    // writes it. returnSteps takes the return number instead and also writes the return row. Each
    // kind gets its own copy of the step vector.
    const QVector<LineStep> purchaseSteps{LineStep::NextPackNo, LineStep::PostStockMovement, LineStep::PostBillDetail, LineStep::PostPackNo};
    const QVector<LineStep> returnSteps{LineStep::NextPackReturnNo, LineStep::PostStockMovement, LineStep::PostBillDetail, LineStep::PostPackNo,
                                        LineStep::PostPackThNo};

    {
        PostingKind k;
        k.ywlx = QStringLiteral("购进入库");
        k.scratch = QStringLiteral("t_buy_rk");
        k.dataset = QStringLiteral("buyrk");
        k.grid = Grid;
        // A purchase checks its storage warehouse first with CheckKind::Warehouse. The kinds that
        // send goods out use FallbackWarehouse for the document warehouse instead.
        k.checks = {check(CheckKind::Warehouse, QStringLiteral("请选择有效【存放仓库】"), QStringLiteral("cbb1")),
                    check(CheckKind::Partner, QStringLiteral("请选择有效【供货单位】"), QStringLiteral("cxtxtdt1")),
                    handler(), amounts(QStringLiteral("入库")), account(QStringLiteral("付款账户")), goodsExist()};
        k.wait = QStringLiteral("正在处理入库商品：");
        k.lineSteps = purchaseSteps;
        k.stockSign = StockSign::Plus;
        k.valueBasis = ValueBasis::LineAmount;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalcg");
        k.jxcAmount = QStringLiteral("amountcg");
        k.jxcSign = 1;
        k.batch = Batch::Purchase;
        trade(k, PartnerSide::Payable, MoneySign::Positive, QStringLiteral("t_yfjs_detail"), QStringLiteral("应付"),
              QStringLiteral("支出"), QStringLiteral("支付货款"), CashColumns::Expense);
        k.failure = QStringLiteral("入库失败");
        k.voucher = QStringLiteral("购进入库");
        k.printCheck = QStringLiteral("BUGPRINTS");
        k.section = QStringLiteral("BUYRK");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("购进退货");
        k.scratch = QStringLiteral("t_buy_th");
        k.dataset = QStringLiteral("buyth");
        k.grid = Grid;
        // The return kind runs the amount check before any other check.
        k.checks = {amounts(QStringLiteral("退货")),
                    check(CheckKind::Partner, QStringLiteral("请选择有效【退回单位】"), QStringLiteral("cxtxtdt1")),
                    handler(),
                    check(CheckKind::FallbackWarehouse, QStringLiteral("请选择有效【退货仓库】"), QStringLiteral("cbb1")),
                    account(QStringLiteral("收款账户")), goodsExist()};
        k.wait = QStringLiteral("正在处理退货商品：");
        k.lineSteps = returnSteps;
        k.stockSign = StockSign::Minus;
        k.valueBasis = ValueBasis::LineAmount;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalcg");
        k.jxcAmount = QStringLiteral("amountcg");
        k.jxcSign = -1;
        // Set on the return kinds, whose jxcSign is -1.
        k.detailNegated = true;
        k.batch = Batch::CostAndReturnNumber;
        trade(k, PartnerSide::Payable, MoneySign::Negative, QStringLiteral("t_yfjs_detail"), QStringLiteral("应付"),
              QStringLiteral("收入"), QStringLiteral("收退货款"), CashColumns::Income);
        k.failure = QStringLiteral("退货失败");
        k.voucher = QStringLiteral("购进退货");
        k.printCheck = QStringLiteral("CGTHPRINTS");
        k.section = QStringLiteral("BUYTH");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("销售出库");
        k.scratch = QStringLiteral("t_sale_ck");
        k.dataset = QStringLiteral("saleck");
        k.grid = Grid;
        k.checks = {check(CheckKind::Partner, QStringLiteral("请选择有效【采购单位】"), QStringLiteral("cxtxtdt1")),
                    handler(), amounts(QStringLiteral("出库")),
                    check(CheckKind::FallbackWarehouse, QStringLiteral("请选择有效【出货仓库】"), QStringLiteral("cbb1")),
                    account(QStringLiteral("收款账户")), goodsExist()};
        k.wait = QStringLiteral("正在处理销售商品：");
        // The same steps as returnSteps, written out: a sale takes a return number rather than a
        // pack number.
        k.lineSteps = {LineStep::NextPackReturnNo, LineStep::PostStockMovement,
                       LineStep::PostBillDetail, LineStep::PostPackNo, LineStep::PostPackThNo};
        k.stockSign = StockSign::Minus;
        // A sale values the goods leaving at the warehouse's cost, not at the line amount. It sets
        // both jxcMargin and detailMargin, so its statistics go through the margin form of
        // addToJxc.
        k.valueBasis = ValueBasis::WarehouseCost;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalxs");
        k.jxcAmount = QStringLiteral("amountxs");
        k.jxcSign = 1;
        k.jxcMargin = true;
        k.detailMargin = true;
        k.batch = Batch::CostAndReturnCost;
        k.documentTotal = DocumentTotal::RoundedLineAmounts;
        trade(k, PartnerSide::Receivable, MoneySign::Positive, QStringLiteral("t_ysjs_detail"), QStringLiteral("应收"),
              QStringLiteral("收入"), QStringLiteral("收销售款"), CashColumns::Income);
        // This must follow the trade call, which sets AfterOpenItem.
        k.settleSeq = SettleSeq::BeforeSettlement;
        k.failure = QStringLiteral("出货失败");
        k.voucher = QStringLiteral("销售出库");
        k.printCheck = QStringLiteral("XSCKPRINTS");
        k.section = QStringLiteral("SALECK");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("销售退回");
        k.scratch = QStringLiteral("t_sale_th");
        k.dataset = QStringLiteral("saleth");
        k.grid = Grid;
        k.checks = {check(CheckKind::Partner, QStringLiteral("请选择有效【退回单位】"), QStringLiteral("cxtxtdt1")),
                    handler(),
                    check(CheckKind::Warehouse, QStringLiteral("请选择有效【存放仓库】"), QStringLiteral("cbb1")),
                    amounts(QStringLiteral("退回")), account(QStringLiteral("付款账户")), goodsExist()};
        k.wait = QStringLiteral("正在处理退回商品：");
        k.lineSteps = returnSteps;
        k.stockSign = StockSign::Plus;
        // A sale return values the goods coming back by ReturnCost, while a purchase return uses
        // the line amount.
        k.valueBasis = ValueBasis::ReturnCost;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalxs");
        k.jxcAmount = QStringLiteral("amountxs");
        k.jxcSign = -1;
        k.jxcMargin = true;
        k.detailNegated = true;
        k.detailMargin = true;
        k.batch = Batch::CostAndReturnCost;
        k.documentTotal = DocumentTotal::RoundedLineAmounts;
        trade(k, PartnerSide::Receivable, MoneySign::Negative, QStringLiteral("t_ysjs_detail"), QStringLiteral("应收"),
              QStringLiteral("支出"), QStringLiteral("付退回款"), CashColumns::Expense);
        k.failure = QStringLiteral("退回失败");
        k.voucher = QStringLiteral("销售退回");
        k.printCheck = QStringLiteral("XSTHPRINTS");
        k.section = QStringLiteral("SALETH");
        kinds << k;
    }
    // sales = 0 builds the purchase order and sales = 1 the sales order. Both get the same three
    // checks, including the 供货单位 partner caption, and a single PostBillDetail step. headerMoney is
    // off and trade is never called, so no account check runs, and the partner rule is set
    // directly.
    for (int sales = 0; sales < 2; ++sales) {
        PostingKind k;
        k.ywlx = sales ? QStringLiteral("销售订单") : QStringLiteral("采购订单");
        k.scratch = sales ? QStringLiteral("t_sale_dd") : QStringLiteral("t_buy_dd");
        k.dataset = sales ? QStringLiteral("saledd") : QStringLiteral("buydd");
        k.grid = Grid;
        k.checks = {check(CheckKind::Partner, QStringLiteral("请选择有效【供货单位】"), QStringLiteral("cxtxtdt1")), handler(),
                    goodsExist()};
        k.partner = PartnerRule::ByName;
        k.wait = QStringLiteral("正在处理订单商品：");
        k.lineSteps = {LineStep::PostBillDetail};
        k.headerMoney = false;
        k.failure = QStringLiteral("订单生成失败");
        // The voucher text is the ywlx chosen in the line above.
        k.voucher = k.ywlx;
        k.printCheck = sales ? QStringLiteral("SALEDDPRINTS") : QStringLiteral("BUYDDPRINTS");
        k.section = sales ? QStringLiteral("SALEDD") : QStringLiteral("BUYDD");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("购进调价");
        k.scratch = QStringLiteral("t_buy_tj");
        k.dataset = QStringLiteral("buytj");
        k.grid = Grid;
        // The amount check compares absolute values here. After the goods check comes
        // PurchaseLineBound, which carries no message and focuses the grid.
        k.checks = {check(CheckKind::Partner, QStringLiteral("请选择有效【供货单位】"), QStringLiteral("cxtxtdt1")),
                    handler(),
                    check(CheckKind::AmountsAbsolute, QStringLiteral("结算金额大于入库金额,请重新收入"), QStringLiteral("cxclcdt3")),
                    account(QStringLiteral("付款账户")), goodsExist(),
                    check(CheckKind::PurchaseLineBound, QString(), Grid)};
        k.wait = QStringLiteral("正在处理调价商品：");
        k.lineSteps = purchaseSteps;
        // A price adjustment moves value only. Its warehouse rule is LineUnchecked rather than
        // LineElseDocument, and the money sign follows the amount's sign.
        k.stockSign = StockSign::ValueOnly;
        k.valueBasis = ValueBasis::LineAmount;
        k.lineWarehouse = WarehouseRule::LineUnchecked;
        k.jxcTotal = QStringLiteral("totaltj");
        k.jxcAmount = QStringLiteral("amounttj");
        k.jxcSign = 1;
        k.batch = Batch::CostNewNumbered;
        trade(k, PartnerSide::Payable, MoneySign::ByAmountSign, QStringLiteral("t_yfjs_detail"), QStringLiteral("应付"),
              QStringLiteral("支出"), QStringLiteral("支付货款"), CashColumns::Expense);
        // This overrides the Standard conditions that trade just set, so it has to come after that
        // call.
        k.conditions = Conditions::AbsoluteTotal;
        k.failure = QStringLiteral("调价失败");
        k.voucher = QStringLiteral("购进调价");
        k.printCheck = QStringLiteral("BILLZKPRINTS");
        k.section = QStringLiteral("BILLZK");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("异动入库");
        k.scratch = QStringLiteral("t_yd_rk");
        k.dataset = QStringLiteral("ydrk");
        k.grid = Grid;
        k.checks = {check(CheckKind::Partner, QStringLiteral("请选择有效【供货单位】"), QStringLiteral("cxtxtdt1")),
                    handler(),
                    check(CheckKind::Warehouse, QStringLiteral("请选择有效【存放仓库】"), QStringLiteral("cbb1")),
                    amounts(QStringLiteral("入库")), account(QStringLiteral("付款账户")), goodsExist()};
        k.wait = QStringLiteral("正在处理入库商品：");
        k.lineSteps = purchaseSteps;
        k.stockSign = StockSign::Plus;
        k.valueBasis = ValueBasis::LineAmount;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalyd");
        k.jxcAmount = QStringLiteral("amountyd");
        k.jxcSign = 1;
        k.batch = Batch::Purchase;
        trade(k, PartnerSide::Payable, MoneySign::Positive, QStringLiteral("t_yfjs_detail"), QStringLiteral("应付"),
              QStringLiteral("支出"), QStringLiteral("异动支付"), CashColumns::Expense);
        k.failure = QStringLiteral("异动入库失败");
        k.voucher = QStringLiteral("异动入库");
        k.printCheck = QStringLiteral("YDRKPRINTS");
        k.section = QStringLiteral("YDRK");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("异动出库");
        k.scratch = QStringLiteral("t_yd_ck");
        k.dataset = QStringLiteral("ydck");
        k.grid = Grid;
        k.checks = {check(CheckKind::Partner, QStringLiteral("请选择有效【购货单位】"), QStringLiteral("cxtxtdt1")),
                    handler(), amounts(QStringLiteral("退货")),
                    check(CheckKind::FallbackWarehouse, QStringLiteral("请选择有效【出库仓库】"), QStringLiteral("cbb1")),
                    account(QStringLiteral("付款账户")), goodsExist()};
        k.wait = QStringLiteral("正在处理退货商品：");
        k.lineSteps = returnSteps;
        k.stockSign = StockSign::Minus;
        k.valueBasis = ValueBasis::LineAmount;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalyd");
        k.jxcAmount = QStringLiteral("amountyd");
        k.jxcSign = -1;
        k.detailNegated = true;
        k.batch = Batch::CostAndReturnNumber;
        trade(k, PartnerSide::Payable, MoneySign::Negative, QStringLiteral("t_yfjs_detail"), QStringLiteral("应付"),
              QStringLiteral("收入"), QStringLiteral("异动收入"), CashColumns::Income);
        k.failure = QStringLiteral("异动出库失败");
        k.voucher = QStringLiteral("异动出库");
        k.printCheck = QStringLiteral("YDCKPRINTS");
        k.section = QStringLiteral("YDCK");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("异动移出");
        // The transfer posts two ywlx texts: ywlx for the outgoing half and ywlxIn for the
        // incoming half.
        k.ywlxIn = QStringLiteral("异动移入");
        k.scratch = QStringLiteral("t_store_yd");
        k.dataset = QStringLiteral("storeyd");
        k.grid = QStringLiteral("cxgrd1");
        // Checks the incoming warehouse first, then that the two warehouses differ. LineIntoItsOwn
        // formats the goods into %1 and the incoming warehouse into %2 for a line whose outgoing
        // warehouse is the incoming one.
        k.checks = {check(CheckKind::InWarehouse, QStringLiteral("请选择有效【调入仓库】"), QStringLiteral("cxtxtdt2")),
                    check(CheckKind::SameWarehouses, QStringLiteral("【调出仓库】与【调入仓库】相同仓库,无需做移库调拨"),
                          QStringLiteral("cxtxtdt2")),
                    handler(),
                    check(CheckKind::FallbackWarehouse, QStringLiteral("请选择有效【调出仓库】"), QStringLiteral("cxtxtdt1")),
                    check(CheckKind::LineIntoItsOwn,
                          QStringLiteral("商品【%1】的调出仓库就是调入仓库【%2】,无需做移库调拨"), QStringLiteral("cxgrd1")),
                    goodsExist(QStringLiteral("cxgrd1"))};
        // The transfer has no partner field. It posts against a fixed partner, described by the
        // name, class and remark that follow.
        k.partner = PartnerRule::Fixed;
        k.fixedPartner = QStringLiteral("临时往来单位");
        k.fixedPartnerClass = QStringLiteral("期初新增");
        k.fixedPartnerRemark = QStringLiteral("临时往来单位");
        k.wait = QStringLiteral("正在处理订单商品：");
        // Each line posts the transfer and then two detail rows, first the outgoing one and then
        // the incoming one.
        k.lineSteps = {LineStep::PostTransfer, LineStep::PostBillDetailOut, LineStep::PostBillDetailIn};
        k.lineRule = LineRule::Quantity;
        k.stockSign = StockSign::Transfer;
        k.valueBasis = ValueBasis::OutPrice;
        k.lineWarehouse = WarehouseRule::TransferHalves;
        k.documentTotal = DocumentTotal::LineValues;
        k.headerStore = HeaderStore::InWarehouse;
        k.failure = QStringLiteral("移库失败");
        k.voucher = QStringLiteral("异动移出");
        k.printCheck = QStringLiteral("STOREYDPRINTS");
        k.section = QStringLiteral("STOREYD");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("盘点盈亏");
        k.scratch = QStringLiteral("t_check_ck");
        k.dataset = QStringLiteral("checkck");
        k.grid = Grid;
        // The only check here that passes message2, a second text for a handler that is named but
        // not found.
        k.checks = {check(CheckKind::HandlerExists, QStringLiteral("请选择有效【经办人】"), QStringLiteral("cxtxtdt3"),
                          QStringLiteral("不存在该经办人，请重新选择有效【经办人】")),
                    check(CheckKind::FallbackWarehouse, QStringLiteral("请选择有效【盈亏仓库】"), QStringLiteral("cxtxtdt1")),
                    check(CheckKind::PriceStrategy, QStringLiteral("请选择一种盘点成本价格策略"), QStringLiteral("cbb2")),
                    goodsExist()};
        k.partner = PartnerRule::None;
        k.wait = QStringLiteral("正在处理报溢商品：");
        k.lineSteps = {LineStep::NextPackReturnNo, LineStep::PostStockMovement,
                       LineStep::PostBillDetail, LineStep::PostPackNo, LineStep::PostPackThNo};
        // The stock count sets stock to the counted figure, with LineRule::Count. The surplus kind
        // adds a quantity, with LineRule::Quantity. Both take their value from the chosen price
        // strategy, checked through cbb2.
        k.stockSign = StockSign::SetToCount;
        k.lineRule = LineRule::Count;
        k.valueBasis = ValueBasis::StrategyValue;
        k.lineWarehouse = WarehouseRule::LineElseDocument;
        k.jxcTotal = QStringLiteral("totalyk");
        k.jxcAmount = QStringLiteral("amountyk");
        k.jxcSign = 1;
        // The detail column that the stock count books into. The surplus kind books into byqtotal
        // instead.
        k.detailBookColumn = QStringLiteral("pdqtotal");
        k.batch = Batch::CostAndReturnCost;
        k.headerMoney = false;
        k.documentTotal = DocumentTotal::LineValues;
        k.failure = QStringLiteral("库存盘点失败");
        k.voucher = QStringLiteral("库存盈亏");
        k.printCheck = QStringLiteral("CHECKCKPRINTS");
        k.section = QStringLiteral("CHECKCK");
        kinds << k;
    }
    {
        PostingKind k;
        k.ywlx = QStringLiteral("库存报溢");
        k.scratch = QStringLiteral("t_check_rk");
        k.dataset = QStringLiteral("checkrk");
        k.grid = Grid;
        k.checks = {check(CheckKind::Warehouse, QStringLiteral("请选择有效【报溢仓库】"), QStringLiteral("cxtxtdt1")),
                    handler(),
                    check(CheckKind::PriceStrategy, QStringLiteral("请选择一种报溢成本价格策略"), QStringLiteral("cbb2")),
                    goodsExist()};
        k.partner = PartnerRule::None;
        k.wait = QStringLiteral("正在处理报溢商品：");
        k.lineSteps = {LineStep::NextPackReturnNo, LineStep::PostStockMovement,
                       LineStep::PostBillDetail, LineStep::PostPackNo, LineStep::PostPackThNo};
        k.stockSign = StockSign::AddSurplus;
        k.lineRule = LineRule::Quantity;
        k.valueBasis = ValueBasis::StrategyValue;
        // A surplus always posts into the document's warehouse and also stores that warehouse in
        // the header. The stock count uses a line's own warehouse and falls back to the
        // document's.
        k.lineWarehouse = WarehouseRule::Document;
        k.jxcTotal = QStringLiteral("totalby");
        k.jxcAmount = QStringLiteral("amountby");
        k.jxcSign = 1;
        k.detailBookColumn = QStringLiteral("byqtotal");
        k.batch = Batch::CostAndReturnCost;
        k.headerStore = HeaderStore::DocumentWarehouse;
        k.headerMoney = false;
        k.documentTotal = DocumentTotal::LineValues;
        k.failure = QStringLiteral("报溢失败");
        k.voucher = QStringLiteral("库存报溢");
        k.printCheck = QStringLiteral("CHECKRKPRINTS");
        k.section = QStringLiteral("CHECKRK");
        kinds << k;
    }
    return kinds;
}

// Built on the first call. The C++ rules for function-local statics make that first build happen
// once even when threads call at the same time. After that, the same list and the same element
// addresses are returned.
const QList<PostingKind> &allKinds()
{
    static const QList<PostingKind> kinds = makeKinds();
    return kinds;
}

} // namespace

// Scans the list in order and returns the first row whose ywlx matches, or nullptr for an unknown
// type. Every ywlx in the table is distinct, so at most one row can match.
const PostingKind *postingKind(const QString &ywlx)
{
    for (const PostingKind &k : allKinds())
        if (k.ywlx == ywlx)
            return &k;
    return nullptr;
}

// Pointers into the static list, in table order. They stay valid for the program's life because
// the list is never changed after it is built.
QList<const PostingKind *> postingKinds()
{
    QList<const PostingKind *> list;
    for (const PostingKind &k : allKinds())
        list << &k;
    return list;
}
