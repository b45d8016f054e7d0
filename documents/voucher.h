#pragma once
#include <QString>

#include "platform/printoutcome.h"

class Dataset;
class QWidget;

// The data a printed voucher is fed with. Every voucher carries the shop's
// name as dwmc (PrintedShopName) on each row.
//
// open: a document's lines as t_detail gives them, in the order they were
// entered, each row also carrying what the voucher prints once for the whole
// document:
//   dwmc     the shop's name
//   djbz     the document's remark (its header's bz; empty for a transfer,
//            whose headers hold the other warehouse there)
//   dcck     a transfer's out warehouse, drck its in warehouse, whichever
//            half of the transfer is printed
//   sptotal  a stocktaking line's counted quantity (book quantity pdqtotal
//            plus the difference total)
//   czy      the name of the operator who posted it (the counter's cashier)
//   cxy      the name of the line's promoter (the counter's salesman)
//
// openSpecialPrices: the special-price records of one approval (its time
// czrq, "yyyy-MM-dd HH:mm:ss") as t_goods_cx_detail_detail gives them, plus
// dwmc: the notice "促销特价单".
namespace Voucher {
void open(Dataset *lines, qint64 bseqid);
void openSpecialPrices(Dataset *records, const QString &czrq);

// Prints a posted document's voucher: the document's lines (open, into the
// shared query t_dm->detail) through prints/<name>.kreport; nothing when the
// document has no lines. Throws SqlError.
PrintOutcome print(QWidget *parent, qint64 bseqid, const QString &name);

// What the operator is told of a posted document's voucher that was cancelled
// or failed (the reason of a failure, when known, after it), with where it is
// printed again; empty when it printed or there was nothing to print.
QString notPrintedMessage(PrintOutcome outcome, const QString &reason = QString());
}
