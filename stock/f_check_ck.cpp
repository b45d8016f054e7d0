#include "stock/f_check_ck.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"

#include <QHBoxLayout>
#include <QLabel>

REGISTER_FORM(Tt_check_ck, [](QWidget *parent) -> QDialog * { return new Tt_check_ck(parent); })

namespace {

StockCountForm::Texts texts()
{
    StockCountForm::Texts t;
    t.warehouseHint = QStringLiteral("单击选择盈亏仓库");
    t.quantityLabel = QStringLiteral("实盘数量");
    t.storeColumn = QStringLiteral("盘点仓库");
    t.noWarehouse = QStringLiteral("请选择盘点仓库");
    t.noStrategy = QStringLiteral("请选择一种盘点成本价格策略");
    t.noStrategyEnter = QStringLiteral("请选择一种盈亏成本价格策略");
    t.blank = CountLines::Blank::Zero;
    return t;
}

} // namespace

Tt_check_ck::Tt_check_ck(QWidget *parent) : StockCountForm(QStringLiteral("Tt_check_ck"), texts(), parent)
{
    lbl3 = named(new QLabel(pnl6), QStringLiteral("lbl3"));
    lbl3->hide();
    static_cast<QHBoxLayout *>(pnl6->layout())->addWidget(lbl3);
}

void Tt_check_ck::openGoodsPicker()
{
    // The stock picker lists the rows of the warehouse in cxtxtdt1 and writes
    // the pick into lbl1, lbl2 and lbl3.
    storefbmode = 9;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_check_ck::clearPick()
{
    lbl3->clear();
}

QString Tt_check_ck::lineStore() const
{
    // The warehouse of the counted stock row; the posting falls back to the
    // document warehouse when it is empty or no longer exists.
    return lbl3->text().trimmed();
}
