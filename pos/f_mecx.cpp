/*
 * Asks for a spend threshold X and a reduction Y and hands both to Slip::applyThreshold for the
 * open slip, using the strategy the caller set with setStrategy. Confirming rechecks the right,
 * reads X and then Y, and applies them. On success it sets applied(), closes, and returns focus to
 * the cashier screen's box. Enter walks from X to Y to the confirm button, and F2 confirms from
 * anywhere in the dialog.
 */
#include "pos/f_mecx.h"

#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/slip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM(Tt_mecx, [](QWidget *parent) -> QDialog * { return new Tt_mecx(parent); })

namespace {

// These captions are passed to readNumberBox together with the box each one labels.
const QString ThresholdCaption = QStringLiteral("满额金额");  // X, "满 … 元"
const QString ReductionCaption = QStringLiteral("折让金额");  // Y, "折 … 元"

} // namespace

QString Tt_mecx::right()
{
    return QStringLiteral("整单打折");
}

QString Tt_mecx::refusal()
{
    return Rights::refusal(right(), Rights::Wording::B);
}

bool Tt_mecx::mayDiscount()
{
    bool allowed = false;
    // If the right check itself fails, this returns false without the refusal message; that
    // message is shown only when the check ran and said no.
    if (!guarded([&] { allowed = CheckRight(right()); }))
        return false;
    if (!allowed)
        Dialogs::showMessage(refusal(), this);
    return allowed;
}

Tt_mecx::Tt_mecx(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_mecx"));
    setWindowTitle(QStringLiteral("满额促销"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    // Both boxes start at "0", so with the focus-out rule below, leaving one untouched turns it
    // into "1".
    cxclcdt1 = named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("cxclcdt1"));
    cxclcdt6 = named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("cxclcdt6"));
    for (QLineEdit *box : {cxclcdt1, cxclcdt6}) {
        box->setValidator(numberValidator(box, 2));
        box->installEventFilter(this);
    }
    row->addWidget(new QLabel(QStringLiteral("满"), this));
    row->addWidget(cxclcdt1);
    row->addWidget(new QLabel(QStringLiteral("元 折"), this));
    row->addWidget(cxclcdt6);
    row->addWidget(new QLabel(QStringLiteral("元"), this));
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("确定(F2)"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("取消(Esc)"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &Tt_mecx::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_mecx::btn2Click);
}

void Tt_mecx::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    HelpBox::show(QStringLiteral("rzgrpbx21"));
    cxclcdt1->setFocus();
}

void Tt_mecx::closeEvent(QCloseEvent *event)
{
    HelpBox::hide(QStringLiteral("rzgrpbx21"));
    Tt_base_1::closeEvent(event);
}

bool Tt_mecx::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a box: empty or "0" becomes "1".
    if (event->type() == QEvent::FocusOut && (watched == cxclcdt1 || watched == cxclcdt6)) {
        auto *box = static_cast<QLineEdit *>(watched);
        const QString t = box->text().trimmed();
        if (t.isEmpty() || t == QLatin1String("0"))
            box->setText(QStringLiteral("1"));
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_mecx::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handler runs first; F2 and Enter are then zeroed once handled, so they go no
    // further.
    Tt_base_1::FormKeyDown(key, shift);
    if (key == Qt::Key_F2) {
        key = 0;
        btn1Click();
        return;
    }
    if (!isEnterKey(key))
        return;
    if (focusWidget() == cxclcdt1) {
        cxclcdt6->setFocus();
        key = 0;
    } else if (focusWidget() == cxclcdt6) {
        btn1->setFocus();
        key = 0;
    }
}

void Tt_mecx::btn1Click()
{
    // Confirming stops at the first step that fails: the right, then X (which must be above 0),
    // then Y; a rejected box leaves the dialog open.
    if (!mayDiscount())
        return;
    const std::optional<double> threshold =
        readNumberBox(cxclcdt1, ThresholdCaption, NumberRule::money(NumberRule::Positive));
    if (!threshold)
        return;
    const std::optional<double> reduction = readNumberBox(cxclcdt6, ReductionCaption, NumberRule::money());
    if (!reduction)
        return;
    QString refusal;
    bool ok = false;
    if (!guarded([&] {
            // applyThreshold gets the parsed amounts and also the box texts with their digits
            // passed through asciiDigits; refusal is filled for display when ok comes back false.
            ok = Slip(Sql::connection())
                     .applyThreshold(*threshold, *reduction, asciiDigits(cxclcdt1->text()),
                                     asciiDigits(cxclcdt6->text()), m_strategy, &refusal);
        }))
        return;
    if (!ok) {
        Dialogs::showMessage(refusal, this);
        // A refused threshold keeps the dialog open, with focus on Y for retyping.
        focusForTyping(cxclcdt6);
        return;
    }
    // This is set before close(), so a caller that checks applied() after the dialog ends sees the
    // success; cancelling leaves it false.
    m_applied = true;
    close();
    Pick::focusControl(Pick::findControl(QStringLiteral("TFrmLogin"), QStringLiteral("cxtxtdt4")));
}

void Tt_mecx::btn2Click()
{
    close();
}
