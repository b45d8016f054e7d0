#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "promotions/promotionresult.h"

// Bundling and splitting: the two postings of the promotion window that move
// stock. Both run the posting engine's single steps (documents/postingsteps.h)
// in their own order, inside one transaction each: stock, warehouse stock,
// purchase-sale-stock statistics, cost records, document lines and header,
// the bundle or split record. A failure rolls the whole posting back.
//
// The connection must be the data module's: document numbers and goods keys
// are drawn through it.

// "捆绑审核": the boxes of the bundle page as they stand.
struct BundleRequest
{
    QString name;          // cxtxtdt7 "被捆绑成的商品"
    QString quantityText;  // cxclcdt2 "捆绑数量": bundle goods made (N)
    QString priceText;     // cxclcdt4 "捆绑售价": their selling price (P)
    QString warehouse;     // cbb1 "存放仓库": where they go (W)
    QString handler;       // cxtxtdt4 "经办人"
    QString remark;        // cxtxtdt2 "摘要"
    int operatorId = 0;    // the logged-in userid
    QDateTime at;          // the moment posted; invalid (the page): now
};

struct BundleHooks
{
    // Asked before anything is written when a bundle goods of that name
    // exists: true adds to its stock, false makes a new goods of that name.
    // Unset: a new goods.
    std::function<bool()> addToExisting;
    // The wait text of each component line; an empty text hides it.
    std::function<void(const QString &text)> wait;
};

// "拆分审核": the split page's choice and boxes.
struct SplitRequest
{
    QString bundleGoods;   // lbl14: the chosen bundle record's goods; empty when none is chosen
    QString bundleNumber;  // lbl16: the bundle record's document number
    QString quantityText;  // cxclcdt1 "数量": bundle goods taken apart (Q)
    QString warehouse;     // cbb7 "存放仓库": where the components go (W)
    QString handler;       // cxtxtdt3 "经办人"
    QString remark;        // the bundle page's "摘要" cxtxtdt2, for the document header
    int operatorId = 0;
    QDateTime at;          // the moment posted; invalid (the page): now
};

class BundlePosting
{
public:
    explicit BundlePosting(const QSqlDatabase &db);

    // "加入捆绑单": one component line of the pending list, the goods picked
    // from the stock of a warehouse (goodsKey, store), with its quantity in
    // one bundle goods (empty or "0" is 1). Refused when no goods is picked or
    // it no longer exists.
    PromotionResult addComponent(const QString &goodsKey, const QString &store, const QString &quantityText,
                                 const QString &remark) const;

    // The first goods of that name marked as bundle goods; 0 when there is none.
    int bundleGoodsNamed(const QString &name) const;

    // The bundle approval. Checks first, each refused with its message and
    // the box to focus: the name, N and P above 0, the warehouse, the
    // handler, a pending list with lines, and every component's stock row in
    // its own warehouse. Then, in one transaction: the components leave their
    // warehouses at the warehouse's unit cost F; the bundle goods (new, or the
    // existing one when addToExisting says so) comes into W at C, the sum of
    // RoundTo6(quantity per bundle × F); its "零售价" and "会员价" become P;
    // one "捆绑" document, one bundle record, and the pending list emptied.
    // A failure: "捆绑失败", nothing written.
    PromotionResult approve(const BundleRequest &request, const BundleHooks &hooks = {}) const;

    // The quantity a split of the bundle record proposes: the bundle goods in
    // the record's own warehouse (0 without a row).
    double splittable(int goodsid, int bseqid) const;

    // The split. Checks first: a record is chosen, Q above 0, the warehouse,
    // the handler, the record still there, and Q not above the bundle goods in
    // the record's own warehouse. Then, in one transaction: every component
    // the record's document consumed comes back into W in proportion Q ÷ (the
    // bundle goods the record made), at its unit cost on that document; Q of
    // the bundle goods leaves the record's warehouse at that warehouse's
    // average cost now (bundles made at other costs share it; all its value
    // when it leaves 0 units), the same value in t_store, t_stock and t_jxc;
    // one "拆分" document and one split record. A failure: "拆分失败",
    // nothing written.
    PromotionResult split(const SplitRequest &request) const;

private:
    QSqlDatabase m_db;
};
