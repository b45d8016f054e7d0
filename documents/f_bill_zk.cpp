#include "documents/f_bill_zk.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "documents/priceadjustmentlines.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

REGISTER_FORM(Tt_bill_zk, [](QWidget *parent) -> QDialog * { return new Tt_bill_zk(parent); })

Tt_bill_zk::Tt_bill_zk(QWidget *parent) : DocumentForm(QStringLiteral("Tt_bill_zk"), parent)
{
    // The picked receipt line: goods in lbl2, warehouse in lbl3, its quantity
    // in lbl5 (the most the lines picked from it may adjust together), its
    // key in lbl6, and the note lbl4 while it waits to be added.
    lbl3 = named(new QLabel(this), QStringLiteral("lbl3"));
    lbl3->hide();
    lbl4 = keepingItsPlace(named(new QLabel(this), QStringLiteral("lbl4")));
    lbl4->hide();
    lbl5 = named(new QLabel(this), QStringLiteral("lbl5"));
    lbl5->hide();
    lbl6 = named(new QLabel(this), QStringLiteral("lbl6"));
    lbl6->hide();
    if (auto *status = qobject_cast<QHBoxLayout *>(lbl1->parentWidget()->layout())) {
        status->insertWidget(0, lbl4, 1);
        status->addWidget(lbl3);
        status->addWidget(lbl5);
        status->addWidget(lbl6);
    }

    // The entry row takes a difference, not a price.
    for (QLabel *l : pnl6->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("单价"))
            l->setText(QStringLiteral("差价"));
    btn4->setToolTip(QStringLiteral("执行查询"));

    // Each line keeps the warehouse of its receipt line; there is no colour.
    QList<GridColumn> columns;
    for (const GridColumn &c : cxgrd1->columns())
        if (c.field != QStringLiteral("color"))
            columns << c;
    cxgrd1->setColumns(columns);
    cxgrd1->addColumn(QStringLiteral("仓库"), QStringLiteral("store"), QString(), 90);

    enableOpeners();
    connect(FormRegistry::instance(), &FormRegistry::registered, this, [this](const QString &) { enableOpeners(); });
}

void Tt_bill_zk::enableOpeners()
{
    btn4->setEnabled(FormRegistry::contains(QStringLiteral("Tt_buy_detail")));
    btn13->setEnabled(FormRegistry::contains(QStringLiteral("Tt_yh_detail")));
}

QVariant Tt_bill_zk::amountSum() const
{
    const QList<FooterItem> items = cxgrd1->footerItems();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).column == QStringLiteral("amount"))
            return cxgrd1->footerItemValue(i);
    return QVariant();
}

void Tt_bill_zk::btn4Click()
{
    // The purchase detail lists the receipt lines found by the search mode and
    // text of this form and writes the pick into lbl2 to lbl6 and the
    // quantity; no right is asked for.
    buydetailmode = 8;
    FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
}

void Tt_bill_zk::btn13Click()
{
    yhdetailmode = 15;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}

void Tt_bill_zk::btn11Click()
{
    PriceAdjustmentLines lines(Sql::connection());
    const ScratchLineResult r =
        lines.add(lbl2->text(), cxclcdt1->text(), cxclcdt2->text(), lbl3->text(), lbl5->text(), lbl6->text());
    if (!r.added) {
        // Nothing was added: the settled amount stays as the operator typed it.
        Dialogs::showMessage(r.message, this);
        focusControl(r.focus);
        return;
    }
    openScratch();
    scratch()->last();
    cxclcdt1->clear();
    cxclcdt2->clear();
    for (QLabel *l : {lbl2, lbl3, lbl4, lbl5, lbl6}) {
        l->clear();
        l->hide();
    }
    cxtxtdt4->clear();
    cxtxtdt4->setFocus();
    refreshSettled();
}

void Tt_bill_zk::refreshSettled()
{
    cxclcdt3->setText(PriceAdjustmentLines::settledText(cxgrd1->footerText(QStringLiteral("amount")), amountSum()));
}

void Tt_bill_zk::cxclcdt4PropertiesChange()
{
    if (cxclcdt4->text().isEmpty()) {
        cxclcdt4->setText(QStringLiteral("0"));  // comes back here once
        return;
    }
    const QString settled = PriceAdjustmentLines::settledText(cxgrd1->footerText(QStringLiteral("amount")), amountSum(),
                                                              cxclcdt4->text());
    if (!settled.isEmpty())
        cxclcdt3->setText(settled);
}

bool Tt_bill_zk::eventFilter(QObject *watched, QEvent *event)
{
    const bool consumed = DocumentForm::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && (watched == cxclcdt3 || watched == cxclcdt4)) {
        // Only when the operator moves to another control of this form, not
        // when a message box or another window takes the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            moneyBoxExit(static_cast<QLineEdit *>(watched));
    }
    return consumed;
}

void Tt_bill_zk::moneyBoxExit(QLineEdit *box)
{
    if (box->text().trimmed().isEmpty())
        box->setText(QStringLiteral("0"));
    if (m_checkingExit || !(box->text().trimmed().toDouble() < 0))
        return;
    // Refused once the focus has settled on the next control, so that the
    // message box does not open in the middle of the focus change.
    m_checkingExit = true;
    QPointer<QLineEdit> guarded(box);
    QMetaObject::invokeMethod(
        this,
        [this, guarded] {
            m_checkingExit = false;
            if (!guarded || !(guarded->text().trimmed().toDouble() < 0))
                return;
            Dialogs::showMessage(guarded == cxclcdt3 ? QStringLiteral("结算金额输入正数即可")
                                                     : QStringLiteral("优惠金额输入正数即可"),
                                 this);
            guarded->selectAll();
            guarded->setFocus();
        },
        Qt::QueuedConnection);
}
