#include "stock/f_yd_ck.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

REGISTER_FORM(Tt_yd_ck, [](QWidget *parent) -> QDialog * { return new Tt_yd_ck(parent); })

Tt_yd_ck::Tt_yd_ck(QWidget *parent) : MovementForm(QStringLiteral("Tt_yd_ck"), {9, 18, 7}, parent)
{
    lbl3 = named(new QLabel(pnl6), QStringLiteral("lbl3"));
    lbl3->hide();
    static_cast<QHBoxLayout *>(pnl6->layout())->addWidget(lbl3);

    btn2->setToolTip(QStringLiteral("鼠标单击选择购货单位"));
    btn9->setToolTip(QStringLiteral("选择出库仓库"));
    btn4->setToolTip(QStringLiteral("执行查询"));
}

QString Tt_yd_ck::lineStore() const
{
    return lbl3->text().trimmed();
}

void Tt_yd_ck::btn4Click()
{
    // Goods come out of a warehouse's stock: the picker writes the goods, its
    // warehouse and the price by the strategy into lbl2, lbl3 and the price edit.
    storefbmode = 8;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_yd_ck::btn11Click()
{
    DocumentForm::btn11Click();
    if (lbl2->text().isEmpty())
        lbl3->clear();
}
