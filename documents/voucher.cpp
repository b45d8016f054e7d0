#include "documents/voucher.h"

#include "app/shopname.h"
#include "platform/dataset.h"

namespace Voucher {

void open(Dataset *lines, qint64 bseqid)
{
    lines->open(QStringLiteral(
                    "select d.*, "
                    "case when d.ywlx in ('异动移出', '异动移入') then '' else coalesce(h.bz, '') end as djbz, "
                    "case d.ywlx when '异动移出' then d.store when '异动移入' then h.bz end as dcck, "
                    "case d.ywlx when '异动移出' then h.bz when '异动移入' then d.store end as drck, "
                    "case when d.ywlx = '盘点盈亏' then coalesce(d.pdqtotal, 0) + d.total end as sptotal, "
                    ":dwmc as dwmc "
                    "from t_detail d left join t_bill_header h on h.bseqid = d.bseqid "
                    "where d.bseqid = :a order by d.ID"),
                {{QStringLiteral(":a"), bseqid}, {QStringLiteral(":dwmc"), PrintedShopName()}});
}

} // namespace Voucher
