#include "documents/f_sale_ck.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "masterdata/pricestrategies.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

REGISTER_FORM(Tt_sale_ck, [](QWidget *parent) -> QDialog * { return new Tt_sale_ck(parent); })

namespace {

SaleFormSetup deliverySetup()
{
    SaleFormSetup s;
    s.strategySection = QStringLiteral("SALECK");
    s.strategyKey = QStringLiteral("JIAGECELUE");
    s.strategyButton = QStringLiteral("btn12");
    s.strategyHint = QStringLiteral("鼠标单击选择价格策略");
    s.priceclmode = 2;
    s.strategyChangeFocusesCode = true;
    s.approveName = QStringLiteral("btn15");
    s.designName = QStringLiteral("btn14");
    s.accountCaption = QStringLiteral("收款账户");
    s.yhdetailmode = 4;
    s.partnerHint = QStringLiteral("鼠标单击选择购货单位");
    s.warehouseHint = QStringLiteral("选择仓库");
    s.accountHint = QStringLiteral("鼠标单击选择操作账户");
    s.noPartnerMessage = QStringLiteral("请选择输入采购单位");
    s.saledetailmode = 5;
    s.ysdetailmode = 4;
    return s;
}

} // namespace

Tt_sale_ck::Tt_sale_ck(QWidget *parent) : SaleDocumentForm(QStringLiteral("Tt_sale_ck"), deliverySetup(), parent)
{
    lbl3 = named(new QLabel(pnl6), QStringLiteral("lbl3"));
    lbl3->hide();
    static_cast<QHBoxLayout *>(pnl6->layout())->addWidget(lbl3);

    btn18 = namedButton(QStringLiteral("订单出库"), QStringLiteral("btn18"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    column->insertWidget(column->indexOf(btn17) + 1, btn18);
    connect(btn18, &QPushButton::clicked, this, &Tt_sale_ck::btn18Click);

    enableOpeners();
}

void Tt_sale_ck::enableOpeners()
{
    SaleDocumentForm::enableOpeners();
    btn18->setEnabled(FormRegistry::contains(QStringLiteral("Tt_store_info")));
}

QString Tt_sale_ck::lineStore() const
{
    return lbl3->text().trimmed();
}

void Tt_sale_ck::btn4Click()
{
    // Every line is priced by the strategy: without one that exists nothing
    // can be picked (a name shortened by Backspace would price every goods 0).
    const QString strategy = cbb2->currentText().trimmed();
    if (strategy.isEmpty() || !PriceStrategies(Sql::connection()).exists(strategy)) {
        Dialogs::showMessage(QStringLiteral("请选择销售出库的价格策略"), this);
        cbb2->setFocus();
        return;
    }
    // The stock picker writes the goods, its warehouse, the strategy price
    // and the quantity 1 into lbl2, lbl3, the price and the quantity.
    storefbmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_sale_ck::btn11Click()
{
    DocumentForm::btn11Click();
    if (lbl2->text().isEmpty())
        lbl3->clear();
}

void Tt_sale_ck::btn18Click()
{
    // The register appends the chosen sales order's lines, without a
    // warehouse, and sets the settled amount; closed without an import it
    // leaves the settled amount as typed.
    storeinfomode = 12;
    FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
    openScratch();
}
