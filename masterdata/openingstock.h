#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <exception>

#include <functional>

// Stock that enters without a purchase, typed into the goods editor ("新品或库存
// 新增"): every entry is a line of the day's one opening-stock document
// ("期初入库", partner "期初新增", remark "期初库存"), paid from the cash
// account "现金". Either a new goods is created with its opening stock, or the
// quantity is added to a goods that already exists with the same barcode,
// name, spec, unit and maker. No partner balance, open item or settlement.
//
// The rule takes plain values; the goods editor reads its boxes, asks its
// questions and shows the result's message. The posting of an entry builds on
// the posting steps, so it lives with the posting engine
// (documents/openingstockposting.cpp), which installs it here at start-up.

struct OpeningStockEntry
{
    int goodsid = 0;        // the matched goods (addToGoods); addNewGoods draws a new key
    double price = 0;       // "初始进价"
    double quantity = 0;    // "库存数量"; may be negative
    QString warehouse;      // "存放仓库"
    QString remark;         // "备注": the document line's bz
    QString spec;           // "规格型号": the cash-journal row's bz
    QDate businessDate;     // invalid: today
    QDateTime timestamp;    // invalid: now
    int operatorId = 0;     // the logged-in userid (userid and jbrid of every row)
};

struct OpeningStockResult
{
    enum Outcome { Saved, Refused, Failed };
    Outcome outcome = Failed;
    // Saved "保存成功！"; Refused the reason; Failed "初始化新增失败！" or
    // "修改失败！" and the reason, worded by FailureText.
    QString message;
    QString focus;          // Refused: the objectName to focus
    QString error;          // Failed: the raw error behind the message, for logs and tests
    int goodsid = 0;        // Saved: the goods
    int bseqid = 0;         // Saved: the opening document (0 when no stock moved)
    bool saved() const { return outcome == Saved; }

    // A refusal with its reason and the box to focus; a failure with its
    // operator's message and the raw error behind it.
    static OpeningStockResult refused(const QString &message, const QString &focus);
    static OpeningStockResult failed(const QString &message, const std::exception &e);
};

// One staged row of the spreadsheet import (t_goods_dr), as mode 6 edits it.
struct ImportedGoods
{
    QString goods, goodsClass, spec, unit, company, tm, zbtm, bz, gtbh, color;
    double kcsx = 0, kcxx = 0, jjtc = 0, price = 0, total = 0, lsj = 0, hyj = 0;
    bool dpjfqy = false;
    double dpjf = 0;
};

namespace OpeningStock {

extern const char *const PartnerName;       // "期初新增"
extern const char *const DocumentRemark;    // "期初库存"
extern const char *const SameGoodsMessage;  // matched goods with quantity 0

// The goods with the same barcode, name, spec, unit and maker (texts trimmed);
// 0 when there is none.
int findSameGoods(const QString &tm, const QString &goods, const QString &spec, const QString &unit,
                  const QString &company);

// New goods. In one transaction: a new key, writeGoods(key) (the editor's own
// write of the goods record and its prices), then, when the quantity is not 0,
// the stock, statistics, cost record and the line of the day's document; and
// always the cash account. A quantity without a warehouse is refused before
// anything is written.
OpeningStockResult addNewGoods(const OpeningStockEntry &entry, const std::function<void(int goodsid)> &writeGoods);

// More stock of the goods entry.goodsid (found by findSameGoods; the form has
// asked the operator). A quantity of 0 or no warehouse is refused.
OpeningStockResult addToGoods(const OpeningStockEntry &entry);

// The posting behind addNewGoods and addToGoods. Without one installed both
// fail with "初始化新增失败！".
struct Posting
{
    std::function<OpeningStockResult(const OpeningStockEntry &, const std::function<void(int goodsid)> &)> addNewGoods;
    std::function<OpeningStockResult(const OpeningStockEntry &)> addToGoods;
};
void installPosting(const Posting &posting);

// Mode 6: writes the edited import row (t_goods_dr, by its ID) in one transaction.
OpeningStockResult saveImportRow(int id, const ImportedGoods &row);

} // namespace OpeningStock
