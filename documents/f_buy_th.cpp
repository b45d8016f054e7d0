/*
 * Turns the shared document form into the purchase return. Goods are picked from warehouse stock
 * through Tt_store_fb in mode 6, and the hidden lbl3 keeps the warehouse of the picked stock row.
 * lineStore hands that warehouse on as the line's store. After a line is added, lbl3 is cleared
 * together with lbl2, so the next pick starts without a warehouse. The form also renames the
 * account caption to the receiving side, adds a last-price check box and two registry-gated
 * history openers, and stores the search mode in config.ini whenever it changes.
 */
#include "documents/f_buy_th.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/config.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

REGISTER_FORM(Tt_buy_th, [](QWidget *parent) -> QDialog * { return new Tt_buy_th(parent); })

Tt_buy_th::Tt_buy_th(QWidget *parent) : DocumentForm(QStringLiteral("Tt_buy_th"), parent)
{
    lbl3 = named(new QLabel(pnl6), QStringLiteral("lbl3"));
    lbl3->hide();
    // lbl3 is added hidden at the end of the entry row, beside the pick labels.
    static_cast<QHBoxLayout *>(pnl6->layout())->addWidget(lbl3);

    // Ticked at every opening, never stored.
    cxchckbx2 = named(new QCheckBox(QStringLiteral("默认最后一次进价"), pnl3), QStringLiteral("cxchckbx2"));
    // Nothing here reads or writes this box's state in config.ini, so each new form starts ticked.
    cxchckbx2->setChecked(true);
    if (auto *grid = qobject_cast<QGridLayout *>(pnl3->layout()))
        grid->addWidget(cxchckbx2, 2, 0, 1, 3);

    // The money comes back from the supplier: the account receives it.
    for (QLabel *l : pnl2->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("付款账户"))
            l->setText(QStringLiteral("收款账户"));

    btn14 = namedButton(QStringLiteral("采购明细 "), QStringLiteral("btn14"), pnl5);
    btn15 = namedButton(QStringLiteral(" 应付历史"), QStringLiteral("btn15"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    // The two buttons go directly below btn8, btn14 first.
    int at = column->indexOf(btn8) + 1;
    for (QPushButton *b : {btn14, btn15})
        column->insertWidget(at++, b);
    connect(btn14, &QPushButton::clicked, this, &Tt_buy_th::btn14Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_buy_th::btn15Click);

    // Forms of other parts open when they are installed.
    enableOpeners();
    connect(FormRegistry::instance(), &FormRegistry::registered, this, [this](const QString &) { enableOpeners(); });
}

void Tt_buy_th::enableOpeners()
{
    btn14->setEnabled(FormRegistry::contains(QStringLiteral("Tt_buy_detail")));
    btn15->setEnabled(FormRegistry::contains(QStringLiteral("Tt_yf_detail")));
    if (btn13)
        btn13->setEnabled(FormRegistry::contains(QStringLiteral("Tt_yh_detail")));
}

// This returns an empty text until a stock row is picked, and again after it is cleared.
QString Tt_buy_th::lineStore() const
{
    return lbl3->text().trimmed();
}

void Tt_buy_th::btn4Click()
{
    // Goods come from a warehouse's stock: the picker writes the goods, its
    // warehouse and the price into lbl2, lbl3 and the price edit.
    storefbmode = 6;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_buy_th::btn11Click()
{
    // lbl3 is cleared only when lbl2 comes back empty, so the warehouse goes with the goods label
    // and is never carried into the next line.
    DocumentForm::btn11Click();
    if (lbl2->text().isEmpty())
        lbl3->clear();
}

void Tt_buy_th::btn13Click()
{
    yhdetailmode = 3;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}

void Tt_buy_th::cbb3Change()
{
    // The search text stays: the operator may search it again in the new mode.
    Config::remember(m_info.section, QStringLiteral("CHAXUN"), cbb3->currentText(), this);
    // The mode text is stored under CHAXUN of this form's section, and focus returns to the code
    // box so the operator can type straight away.
    cxtxtdt4->setFocus();
}

// This mirrors the receipt's check, but its message names the returning partner.
bool Tt_buy_th::partnerChosen()
{
    if (!cxtxtdt1->text().trimmed().isEmpty())
        return true;
    Dialogs::showMessage(QStringLiteral("请选择输入退回单位"), this);
    cxtxtdt1->setFocus();
    return false;
}

void Tt_buy_th::btn14Click()
{
    if (!partnerChosen() || !Rights::require(QStringLiteral("采购进货明细"), Rights::Wording::A, this))
        return;
    buydetailmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
}

void Tt_buy_th::btn15Click()
{
    if (!partnerChosen() || !Rights::require(QStringLiteral("应付明细"), Rights::Wording::A, this))
        return;
    yfdetailmode = 5;
    FormRegistry::openModal(QStringLiteral("Tt_yf_detail"), this);
}
