#include "stock/f_check_rk.h"

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "platform/datagrid.h"

#include <QLineEdit>

REGISTER_FORM(Tt_check_rk, [](QWidget *parent) -> QDialog * { return new Tt_check_rk(parent); })

namespace {

StockCountForm::Texts texts()
{
    StockCountForm::Texts t;
    t.warehouseHint = QStringLiteral("鼠标单击选择报溢仓库");
    t.quantityLabel = QStringLiteral("溢出数量");
    t.storeColumn = QStringLiteral("报溢仓库");
    t.noWarehouse = QStringLiteral("请选择报溢仓库");
    t.noStrategy = QStringLiteral("请选择一种报溢成本价格策略");
    t.noStrategyEnter = t.noStrategy;
    t.blank = CountLines::Blank::OneAlsoForZero;
    return t;
}

} // namespace

Tt_check_rk::Tt_check_rk(QWidget *parent) : StockCountForm(QStringLiteral("Tt_check_rk"), texts(), parent)
{
    // Footer: the quantity sum, the count, a sum without column.
    cxgrd1->clearFooterItems();
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QString(), QStringLiteral("0.00"), QStringLiteral("amount"));
}

void Tt_check_rk::openGoodsPicker()
{
    // The goods list shows the goods held in the warehouse of cxtxtdt1 and
    // writes the pick into lbl1 and lbl2.
    goodsinfomode = m_info.goodsinfomode;
    FormRegistry::openModal(QStringLiteral("Tt_goods_info"), this);
}

QString Tt_check_rk::lineStore() const
{
    // Shown on the line; the posting always takes the header's warehouse.
    return cxtxtdt1->text().trimmed();
}
