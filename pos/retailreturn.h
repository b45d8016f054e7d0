#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>

// Goods coming back over the counter. The return slip lives in t_sale_ls_th,
// each workstation seeing only its own lines (WorkstationLines, as the
// sale's slip); the posting turns it into a "零售退回"
// document in one transaction: stock back in at the warehouse's cost,
// retail statistics and margin reduced, the goods' cost and return counters,
// the member's visits and points (never the stored value), the refund in
// cash on the header (left for the next drawer hand-over), and the slip
// emptied. The drawer pulse and the text receipt follow the commit, sent at
// once.

struct ReturnLine
{
    qint64 id = 0;
    int goodsid = 0;
    QString goods, spec, unit, company, color, store;
    double price = 0;
    double total = 0;
    double amount = 0;
    QString bz;
};

class ReturnSlip
{
public:
    explicit ReturnSlip(const QSqlDatabase &db);

    QVector<ReturnLine> lines() const;
    // Sum of the amounts (共计) and of the quantities (品规), two decimals,
    // "0" on an empty slip.
    QString amountText() const;
    QString quantityText() const;

    // "加入退回单": the goods chosen for the entry row and the row's texts.
    // An empty or "0" quantity means 1, an empty price 0; otherwise the
    // quantity is a plain number above 0 and below a million, the price not
    // negative and below 100 million (NumberRule), else refused naming its
    // box. The line keeps the quantity and the price at six places and its
    // amount by the sale's line rule (LineFigures::amount: quantity × price
    // in whole cents, half up); an amount not below the bound of 实收 is
    // refused (Figures::refundLineRefusal).
    // False with *message when nothing was added.
    bool add(int goodsid, const QString &store, const QString &quantityText, const QString &priceText,
             QString *message);
    void deleteLine(qint64 id);
    void clear();

private:
    QSqlDatabase m_db;
};

struct RetailReturnInput
{
    QString store;             // 退回仓库
    QDate businessDate;        // 发生日期; invalid: today
    QString salesman;          // 销售员
    QString card;              // 卡号
    QString memberName;        // 会员, kept with the document for its receipt
    bool openDrawer = false;   // 开钱箱
    bool printReceipt = false; // 打印票据 with POS小票: the text receipt
    QString pointsBox;         // 积分, for the receipt of a card the members do not know
    int operatorId = 0;
    QString operatorName;      // the cashier's name, kept with the document for its receipt
};

struct RetailReturnHooks
{
    // Opens the drawer after the commit; what it throws is said (drawerError).
    // Unset: the pulse by the routes the settings switch on.
    std::function<void()> openDrawer;
    // Each step as it begins (the crash test watches these).
    std::function<void(const QString &step)> stepStarted;
};

struct RetailReturnResult
{
    bool posted = false;
    int bseqid = 0;
    double refund = 0;         // the cash paid back, positive
    QString message;           // why nothing was posted; empty: nothing to say
    QString drawerError;       // posted, but the drawer did not open: what to say
    QString receiptError;      // posted, but the receipt did not print: what to say
    QString focus;             // objectName of the box to focus
};

namespace RetailReturn {

// The refund is paid in cash and is no more than a sale may take: the
// refusal of the first line whose amount, else of the lines' sum in whole
// cents, is not below the bound of 实收 (Figures::refundLineRefusal,
// Figures::refundRefusal); empty when the slip may be paid.
QString refundRefusal(const QVector<ReturnLine> &lines);

// Checks the warehouse and the slip, then posts. An empty slip posts nothing
// and says nothing; a line whose goods no longer exists, or a refund beyond
// what a sale may take (refundRefusal, with the focus on the slip's lines),
// stops the return before anything is written, naming it.
RetailReturnResult post(const QSqlDatabase &db, const RetailReturnInput &input, const RetailReturnHooks &hooks = {});

} // namespace RetailReturn
