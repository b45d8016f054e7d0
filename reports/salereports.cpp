#include "reports/salereports.h"

#include "app/callermodes.h"
#include "app/formregistry.h"

namespace SaleReports {

QString kindsCondition()
{
    return QStringLiteral("(ywlx='销售出库' or ywlx='销售退回')");
}

void openDetail(int mode, QWidget *parent)
{
    saledetailmode = mode;
    FormRegistry::openModal(QStringLiteral("Tt_sale_detail"), parent);
}

} // namespace SaleReports
