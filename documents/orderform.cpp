/*
 * Builds the two order forms on DocumentForm and registers each with the form registry under its
 * class name. Each adds a btn15 history button that opens the partner's detail form under a caller
 * mode. The button is enabled only while the registry holds that form. Enter in a filled handler
 * box skips to the remark box.
 */
#include "documents/orderform.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/dialogs.h"

#include <QLineEdit>
#include <QVBoxLayout>

REGISTER_FORM(Tt_buy_dd, [](QWidget *parent) -> QDialog * { return new Tt_buy_dd(parent); })
REGISTER_FORM(Tt_sale_dd, [](QWidget *parent) -> QDialog * { return new Tt_sale_dd(parent); })

OrderForm::OrderForm(const QString &formName, const History &history, QWidget *parent)
    : DocumentForm(formName, parent), m_history(history)
{
    btn15 = namedButton(history.caption, QStringLiteral("btn15"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    // Placed directly below btn8 in pnl5's column.
    column->insertWidget(column->indexOf(btn8) + 1, btn15);
    connect(btn15, &QPushButton::clicked, this, &OrderForm::btn15Click);

    // The detail form belongs to another part: usable once it is installed.
    auto enable = [this] { btn15->setEnabled(FormRegistry::contains(m_history.form)); };
    enable();
    // Rechecked on every registration, since the detail form may be registered after this form is
    // built.
    connect(FormRegistry::instance(), &FormRegistry::registered, this, [enable](const QString &) { enable(); });
}

bool OrderForm::enterPressed(QWidget *control)
{
    // An order names no warehouse: a filled handler box leads to the remark.
    if (control == cxtxtdt3 && !cxtxtdt3->text().trimmed().isEmpty()) {
        cxtxtdt2->setFocus();
        return true;
    }
    return DocumentForm::enterPressed(control);
}

void OrderForm::btn15Click()
{
    if (cxtxtdt1->text().trimmed().isEmpty()) {
        Dialogs::showMessage(m_history.noPartner, this);
        cxtxtdt1->setFocus();
        return;
    }
    // The partner and the right are both checked before the caller mode is written, so a refusal
    // leaves the mode unchanged.
    if (!Rights::require(m_history.right, Rights::Wording::A, this))
        return;
    *m_history.mode = m_history.modeValue;
    FormRegistry::openModal(m_history.form, this);
}

// Both order kinds write 7 into their own detail mode before opening it.
Tt_buy_dd::Tt_buy_dd(QWidget *parent)
    : OrderForm(QStringLiteral("Tt_buy_dd"),
                {QStringLiteral("采购明细 "), QStringLiteral("请选择输入供货单位"), QStringLiteral("采购进货明细"),
                 QStringLiteral("Tt_buy_detail"), &buydetailmode, 7},
                parent)
{
}

Tt_sale_dd::Tt_sale_dd(QWidget *parent)
    : OrderForm(QStringLiteral("Tt_sale_dd"),
                {QStringLiteral("销售明细 "), QStringLiteral("请选择输入采购单位"), QStringLiteral("销售出库明细"),
                 QStringLiteral("Tt_sale_detail"), &saledetailmode, 7},
                parent)
{
}
