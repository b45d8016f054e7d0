#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

struct NumberRule;

// The barcode-label queue t_tmdy: one row per label waiting to be printed.
// Rows come from goods records (one per goods added, the same goods as often
// as it is added) and from numbered batches that carry only the barcode.
// Printing does not remove rows; the operator deletes them or voids the queue.
//
// Database errors throw SqlError.
struct LabelBatchResult
{
    bool written = false;   // rows were queued
    int count = 0;          // how many
    QString message;        // refusal shown to the operator; empty on success
    bool focusStart = false;  // the refusal concerns the start box
};

class GoodsLabels
{
public:
    explicit GoodsLabels(const QSqlDatabase &db);

    // The most labels one batch makes: a few sheets of labels, so that a
    // mistyped count does not fill the queue with labels nobody prints.
    static constexpr qint64 MaxBatch = 9999;
    // The numbers of a batch stay below 10^13: thirteen digits, the length
    // of an EAN-13 barcode, which a label's barcode reader takes.
    static constexpr double LargestNumber = 1e13;
    // The start box: a whole number from 0, below LargestNumber; the count
    // box: a whole number from 0 to MaxBatch.
    static NumberRule startRule();
    static NumberRule countRule();

    // One label for the goods (t_goods_info.goodsid): its name, specification,
    // unit, maker, colour, note, barcode and own code, its "零售价" and
    // "会员价" strategy prices (left empty when it has none), selected. The
    // new row's ID; 0 when there is no such goods (nothing queued).
    qint64 addGoodsLabel(qint64 goodsid);
    // One label per goods of the list, in its order (a goods that is gone is
    // left out), in one transaction; progress(done, total) is called now and
    // then while it runs. How many labels were queued.
    int addGoodsLabels(const QVector<qint64> &goodsids, const std::function<void(int done, int total)> &progress = {});

    // The barcode of the n-th label of a batch: trimmed prefix, the number in
    // plain decimal, trimmed suffix.
    static QString batchBarcode(const QString &prefix, qint64 number, const QString &suffix);

    // Queues count labels numbered start, start + 1, ... from the texts of the
    // batch boxes, in one transaction. Either empty gives "起始数和生成数量必须
    // 输入！"; otherwise each is read by its rule and a text the rule refuses
    // is said naming its box ("生成数量必须是整数", "起始数必须小于
    // 10000000000000"), as is a last number past LargestNumber; nothing is
    // queued then. A count of 0 queues nothing.
    // The checks of generateBatch alone, before anything is shown or
    // written: the refusal, or an empty message with the numbers read.
    static LabelBatchResult checkBatch(const QString &startText, const QString &countText, qint64 *start,
                                       qint64 *count);
    LabelBatchResult generateBatch(const QString &prefix, const QString &startText, const QString &countText,
                                   const QString &suffix);

    // Deletes one queued label by its ID; nothing when it is gone.
    void remove(qint64 id);
    // Empties the queue (作废).
    void clear();
    int count() const;

private:
    QSqlDatabase m_db;
};

// The label queue's way in for the goods list and the purchase receipt: one
// label for the goods through the program's connection, then the shared
// query tmdy is reopened so that an open label form shows the new row.
// False when there is no such goods. Throws SqlError.
bool AddGoodsLabel(qint64 goodsid);
// The same for a whole list in one transaction, the wait window showing how
// far it got. How many labels were queued. Throws SqlError (nothing queued).
int AddGoodsLabels(const QVector<qint64> &goodsids);

// Hands AddGoodsLabel to the goods list (GoodsLabelQueue), so that its label
// items go live. Done once at start-up; tests that put an adder of their own
// call it again to put the real one back.
void RegisterGoodsLabelQueue();
