#pragma once
#include <QString>

class QWidget;

// What the wholesale sales reports share: the two business types they read
// and the opening of the sales detail in a caller mode.
namespace SaleReports {

// "(ywlx='销售出库' or ywlx='销售退回')"
QString kindsCondition();

// Sets saledetailmode and opens the sales detail modally (the drill-down of
// the three summaries; the caller has checked the right).
void openDetail(int mode, QWidget *parent);

} // namespace SaleReports
