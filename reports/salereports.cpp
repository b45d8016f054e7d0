#include "reports/salereports.h"

#include "app/callermodes.h"
#include "app/formregistry.h"

namespace SaleReports {

QString kindsCondition()
{
    return QStringLiteral("ywlx in ('销售出库','销售退回')");
}

QString netted(const QString &column)
{
    // The business type of the same table as the column ("d.ml": d.ywlx).
    const int dot = column.lastIndexOf(QLatin1Char('.'));
    const QString ywlx = dot < 0 ? QStringLiteral("ywlx") : column.left(dot + 1) + QStringLiteral("ywlx");
    return QStringLiteral("(case when %2='销售退回' then -%1 else %1 end)").arg(column, ywlx);
}

void openDetail(int mode, QWidget *parent)
{
    saledetailmode = mode;
    FormRegistry::openModal(QStringLiteral("Tt_sale_detail"), parent);
}

} // namespace SaleReports
