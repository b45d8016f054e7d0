#pragma once
#include <QString>

class Dataset;

// The data a printed voucher is fed with: the document's lines as t_detail
// gives them, in the order they were entered, each row also carrying what the
// voucher prints once for the whole document:
//   dwmc     the shop's name (PrintedShopName)
//   djbz     the document's remark (its header's bz; empty for a transfer,
//            whose headers hold the other warehouse there)
//   dcck     a transfer's out warehouse, drck its in warehouse, whichever
//            half of the transfer is printed
//   sptotal  a stocktaking line's counted quantity (book quantity pdqtotal
//            plus the difference total)
namespace Voucher {
void open(Dataset *lines, qint64 bseqid);
}
