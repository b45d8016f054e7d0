#pragma once
#include <QString>

class QWidget;

// What the wholesale sales reports share: the two business types they read
// and the opening of the sales detail in a caller mode.
namespace SaleReports {

// "ywlx in ('销售出库','销售退回')": searched by type and date range
QString kindsCondition();

// A wholesale return's line keeps its cost and margin as the sale's, positive
// (only its quantity and amount are negated; other reports read them so). A
// report that adds lines up nets them: the column negated on return lines.
// netted("ml") is "(case when ywlx='销售退回' then -ml else ml end)".
QString netted(const QString &column);

// Sets saledetailmode and opens the sales detail modally (the drill-down of
// the three summaries; the caller has checked the right).
void openDetail(int mode, QWidget *parent);

} // namespace SaleReports
