/*
 * Loads the rows a voucher template prints, and turns a print outcome into a message for the
 * operator. open fills a caller's dataset with a document's lines joined to its header, and
 * openSpecialPrices does the same for one approval's special prices. print runs open into the
 * shared detail query and hands that query to the template; notPrintedMessage words what print
 * returned.
 */
#include "documents/voucher.h"

#include "app/shopname.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/printtemplates.h"

namespace Voucher {

void open(Dataset *lines, qint64 bseqid)
{
    // The left join keeps lines whose header row is missing, with their header fields null, so
    // djbz falls back to empty. On an 异动移出 line the line's store is the out side and the header's
    // bz the in side; 异动移入 swaps them. sptotal is null for every other type.
    lines->open(QStringLiteral(
                    "select d.*, "
                    "case when d.ywlx in ('异动移出', '异动移入') then '' else coalesce(h.bz, '') end as djbz, "
                    "case d.ywlx when '异动移出' then d.store when '异动移入' then h.bz end as dcck, "
                    "case d.ywlx when '异动移出' then h.bz when '异动移入' then d.store end as drck, "
                    "case when d.ywlx = '盘点盈亏' then coalesce(d.pdqtotal, 0) + d.total end as sptotal, "
                    "coalesce((select u.name from t_user_info u where u.userid = d.userid), '') as czy, "
                    "coalesce((select u.name from t_user_info u where u.userid = d.cxyid), '') as cxy, "
                    ":dwmc as dwmc "
                    "from t_detail d left join t_bill_header h on h.bseqid = d.bseqid "
                    "where d.bseqid = :a order by d.ID"),
                {{QStringLiteral(":a"), bseqid}, {QStringLiteral(":dwmc"), PrintedShopName()}});
}

void openSpecialPrices(Dataset *records, const QString &czrq)
{
    records->open(QStringLiteral("select x.*, :dwmc as dwmc from t_goods_cx_detail_detail x where x.czrq=:a "
                                 "order by x.ID"),
                  {{QStringLiteral(":a"), czrq}, {QStringLiteral(":dwmc"), PrintedShopName()}});
}

PrintOutcome print(QWidget *parent, qint64 bseqid, const QString &name)
{
    // open replaces whatever the shared t_dm->detail held before this call.
    Dataset *lines = t_dm->detail;
    open(lines, bseqid);
    if (lines->isEmpty())
        return PrintOutcome::Nothing;
    return PrintTemplate(parent, lines, name);
}

QString notPrintedMessage(PrintOutcome outcome, const QString &reason)
{
    // Both non-empty messages end with this hint. A failure with an empty reason closes its
    // sentence with 。; otherwise a colon and the reason follow.
    const QString again = QStringLiteral("\n可在【单据目录】中用“票据补打”重新打印。");
    if (outcome == PrintOutcome::Cancelled)
        return QStringLiteral("单据已保存，票据打印已取消。") + again;
    if (outcome == PrintOutcome::Failed)
        return QStringLiteral("单据已保存，但票据打印失败")
               + (reason.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + reason) + again;
    return QString();
}

} // namespace Voucher
