/*
 * Builds the sales return form on SaleDocumentForm with a setup of its own, and registers it with
 * the form registry so it can be opened by name.
 */
#include "documents/f_sale_th.h"

#include "app/formregistry.h"

REGISTER_FORM(Tt_sale_th, [](QWidget *parent) -> QDialog * { return new Tt_sale_th(parent); })

namespace {

// The return's setup: its price strategy is stored under key XSTHJIAGECELUE of section SALE, its
// account is captioned 付款账户, and it carries its own mode numbers.
SaleFormSetup returnSetup()
{
    SaleFormSetup s;
    s.strategySection = QStringLiteral("SALE");
    s.strategyKey = QStringLiteral("XSTHJIAGECELUE");
    s.strategyButton = QStringLiteral("btn15");
    s.strategyHint = QStringLiteral("选择操作价格策略");
    s.priceclmode = 5;
    s.approveName = QStringLiteral("btn14");
    s.designName = QStringLiteral("btn12");
    s.accountCaption = QStringLiteral("付款账户");
    s.yhdetailmode = 5;
    s.partnerHint = QStringLiteral("鼠标单击选择退回单位");
    s.warehouseHint = QStringLiteral("查询操作仓库");
    s.accountHint = QStringLiteral("选择操作账户");
    s.noPartnerMessage = QStringLiteral("请选择输入退回单位");
    s.saledetailmode = 6;
    s.ysdetailmode = 5;
    return s;
}

} // namespace

Tt_sale_th::Tt_sale_th(QWidget *parent) : SaleDocumentForm(QStringLiteral("Tt_sale_th"), returnSetup(), parent)
{
    enableOpeners();
}
