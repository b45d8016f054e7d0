/*
 * The payment dialog for the open slip. setScreen copies the cashier screen's boxes and opens a
 * Settlement from the slip total. showFields writes the Settlement's strings into the eight boxes.
 * Each keystroke in an editable box goes through readFields, the Settlement rule for that box, and
 * showFields again, while leaving the discount or 实收 box runs its leave rule from the event
 * filter. btn1Click posts through RetailSale and either reshows the reconciled figures or closes.
 * m_showing keeps the dialog's own writes from being taken as edits.
 */
#include "pos/f_lsjs.h"

#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "common/numbers.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/announcer.h"
#include "pos/counterdisplay.h"
#include "pos/counterkit.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Registers a factory that builds this dialog on the given parent under the name Tt_lsjs.
REGISTER_FORM(Tt_lsjs, [](QWidget *parent) -> QDialog * { return new Tt_lsjs(parent); })

Tt_lsjs::Tt_lsjs(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_lsjs"));
    setWindowTitle(QStringLiteral("零售结算"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Every amount box takes a plain decimal of at most two places (the
    // percentage a whole number); full-width digits arrive as digits.
    auto field = [&](const char *caption, const char *name, int points, bool readOnly, int decimals = 2) {
        auto *box = numberEdit(QString::fromLatin1(name), this, decimals);
        box->setMaximumWidth(QWIDGETSIZE_MAX);
        QFont f = box->font();
        f.setPointSize(points);
        box->setFont(f);
        box->setReadOnly(readOnly);
        if (readOnly)
            box->setStyleSheet(QStringLiteral("background-color: #fff8dc;"));
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        form->addRow(label, box);
        // Every box sends its events through eventFilter, but only the discount and 实收 boxes act
        // on losing focus.
        box->installEventFilter(this);
        return box;
    };
    cxclcdt6 = field("合计", "cxclcdt6", 14, true);
    cxtxtdt1 = field("整单折扣", "cxtxtdt1", 20, false, 0);
    cxclcdt5 = field("应收", "cxclcdt5", 14, true);
    cxclcdt4 = field("手动抹零金额", "cxclcdt4", 10, false);
    cxclcdt7 = field("充值卡", "cxclcdt7", 14, false);
    cxclcdt3 = field("银联卡", "cxclcdt3", 14, false);
    cxclcdt2 = field("实收", "cxclcdt2", 20, false);
    cxclcdt1 = field("找零", "cxclcdt1", 17, true);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("结算(F2)"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("取消(Esc)"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &Tt_lsjs::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_lsjs::btn2Click);

    // Only the five typeable boxes are wired. 合计, 应收 and 找零 are read-only and change only through
    // showFields.
    for (QLineEdit *box : {cxtxtdt1, cxclcdt4, cxclcdt7, cxclcdt3, cxclcdt2})
        connect(box, &QLineEdit::textEdited, this, [this, box] { edited(box); });
    resize(420, sizeHint().height());
}

void Tt_lsjs::setScreen(const SaleScreen &screen)
{
    m_screen = screen;
    // The Settlement starts from the screen's total alone, and every later figure is derived from
    // it by Settlement's rules.
    m_pay = Settlement::opening(screen.total);
    showFields();
}

void Tt_lsjs::showFields()
{
    m_showing = true;
    const QPair<QLineEdit *, const QString *> pairs[] = {
        {cxclcdt6, &m_pay.total},     {cxtxtdt1, &m_pay.discount}, {cxclcdt5, &m_pay.due},
        {cxclcdt4, &m_pay.roundOff},  {cxclcdt7, &m_pay.storedValue}, {cxclcdt3, &m_pay.bankCard},
        {cxclcdt2, &m_pay.cash},      {cxclcdt1, &m_pay.change}};
    // A box is written only when its text differs, so unchanged boxes keep their cursor and
    // selection.
    for (const auto &p : pairs)
        if (p.first->text() != *p.second)
            p.first->setText(*p.second);
    m_showing = false;
}

void Tt_lsjs::readFields()
{
    m_pay.discount = cxtxtdt1->text();
    m_pay.roundOff = cxclcdt4->text();
    m_pay.storedValue = cxclcdt7->text();
    m_pay.bankCard = cxclcdt3->text();
    m_pay.cash = cxclcdt2->text();
}

void Tt_lsjs::edited(QLineEdit *box)
{
    if (m_showing)
        return;
    // All five boxes are read before the change rule runs, so the rule sees every current amount
    // and not just the edited one.
    readFields();
    if (box == cxtxtdt1)
        m_pay.discountChanged();
    else if (box == cxclcdt4)
        m_pay.roundOffChanged();
    else if (box == cxclcdt7)
        m_pay.storedValueChanged();
    else if (box == cxclcdt3)
        m_pay.bankCardChanged();
    else if (box == cxclcdt2)
        m_pay.cashChanged();
    // The box being typed in keeps its text (an empty box is read as 0).
    const int cursor = box->cursorPosition();
    const QString typed = box->text();
    showFields();
    // showFields may have put the Settlement's figure into an emptied box; the emptied box is set
    // back to empty so the cashier can keep typing. The discount box is left with whatever
    // showFields wrote.
    if (typed.isEmpty() && box != cxtxtdt1) {
        m_showing = true;
        box->setText(typed);
        m_showing = false;
    }
    // Clamped because the shown text may now be shorter than where the cursor stood.
    box->setCursorPosition(qMin(cursor, box->text().size()));
    showCustomer();
}

// The customer sees each new figure as the dialog makes it: what is to pay
// (应收 less the rounding-off) under the total lamp, 实收 under the received
// lamp, so the last two before the change are the ones paid. A figure that
// did not change is not sent again.
void Tt_lsjs::showCustomer()
{
    const std::optional<qint64> due = Settlement::cents(m_pay.due), roundOff = Settlement::cents(m_pay.roundOff);
    // With 应收 100.00 and 抹零 0.50, 9950 cents is sent as "99.50" unless 9950 was the last total
    // sent. If either string does not parse, nothing is sent.
    if (due && roundOff && *due - *roundOff != m_shownTotal) {
        m_shownTotal = *due - *roundOff;
        CounterDisplay::show(CounterDisplay::Total, QString::asprintf("%.2f", Cents::toAmount(*m_shownTotal)), this);
    }
    const std::optional<qint64> cash = Settlement::cents(m_pay.cash);
    // Unparseable cash sends nothing; the trimmed text is sent as typed, not reformatted.
    if (cash && cash != m_shownCash) {
        m_shownCash = cash;
        CounterDisplay::show(CounterDisplay::Received, m_pay.cash.trimmed(), this);
    }
}

void Tt_lsjs::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // Cleared on each show, since the same dialog may be shown again after a close.
    m_closing = false;
    bool mayDiscount = false;
    // mayDiscount starts false, so the discount box becomes writable only when CheckRight returns
    // true inside guarded.
    guarded([&] { mayDiscount = CheckRight(QStringLiteral("整单打折")); });
    cxtxtdt1->setReadOnly(!mayDiscount);
    cxtxtdt1->setStyleSheet(mayDiscount ? QString() : QStringLiteral("background-color: #fff8dc;"));
    cxtxtdt1->setToolTip(mayDiscount ? QString() : QStringLiteral("您没有[整单打折]权限,请联系系统管理员赋予权限"));
    showFields();
    cxclcdt2->selectAll();
    cxclcdt2->setFocus();
    CounterDisplay::show(CounterDisplay::Total, m_pay.total.trimmed(), this);
    // Records the total just sent, so showCustomer does not resend it; cash is cleared so the
    // first parseable 实收 goes out.
    m_shownTotal = Settlement::cents(m_pay.total);
    m_shownCash.reset();
}

void Tt_lsjs::closeEvent(QCloseEvent *event)
{
    // The cash box loses the focus as the dialog goes; that is no new
    // amount for the display, which stays idle.
    m_closing = true;
    // Set before the base close runs, so the focus-out that closing causes is ignored by
    // eventFilter.
    CounterDisplay::show(CounterDisplay::Idle, QStringLiteral("0.00"), this);
    Tt_base_1::closeEvent(event);
}

bool Tt_lsjs::eventFilter(QObject *watched, QEvent *event)
{
    // Focus changes while showFields is writing are not taken as the cashier leaving a box.
    if (event->type() == QEvent::FocusOut && !m_showing && !m_closing) {
        readFields();
        if (watched == cxtxtdt1) {
            m_pay.discountLeft();
            showFields();
            showCustomer();
        } else if (watched == cxclcdt2) {
            // Leaving 实收 shows it, unless the customer sees it already.
            m_pay.cashLeft();
            showFields();
            showCustomer();
        }
    }
    // Always handed on, so the box still gets its own focus handling.
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_lsjs::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    if (!isEnterKey(key))
        return;
    QWidget *f = focusWidget();
    QWidget *next = nullptr;
    // Enter moves 合计, 应收 and 实收 to 结算; discount, 抹零 and 银联卡 to 实收; 充值卡 to 银联卡. key is zeroed only
    // when focus moved.
    if (f == cxclcdt6 || f == cxclcdt5 || f == cxclcdt2)
        next = btn1;
    else if (f == cxtxtdt1 || f == cxclcdt4 || f == cxclcdt3)
        next = cxclcdt2;
    else if (f == cxclcdt7)
        next = cxclcdt3;
    if (next) {
        next->setFocus();
        key = 0;
    }
}

void Tt_lsjs::btn1Click()
{
    // Takes the boxes' current text so the posting uses exactly what is shown.
    readFields();
    RetailSaleInput in;
    in.pay = m_pay;
    in.card = m_screen.card;
    in.memberName = m_screen.memberName;
    in.salesman = m_screen.salesman;
    in.businessDate = m_screen.businessDate;
    in.summary = m_screen.summary;
    in.openDrawer = m_screen.openDrawer;
    // The posting prints the text receipt only for "POS小票"; the template slip is printed
    // separately below.
    in.printReceipt = m_screen.printReceipt && m_screen.posSlip;
    in.operatorId = Session::userId();
    in.operatorName = Session::userName();
    RetailSaleHooks hooks;
    // Runs only after the sale is committed: the amounts are spoken and the change goes to the
    // customer display.
    hooks.afterCommit = [this](const QString &received, const QString &change) {
        Announcer::announce(received, change);
        CounterDisplay::show(CounterDisplay::Change, change, this);
    };
    m_result = RetailSale::post(Sql::connection(), in, hooks);
    // On a refusal the dialog stays open, shows the message, and puts focus on the box named by
    // the result.
    if (!m_result.posted) {
        // The fields as the posting counted them, before the cashier looks again.
        if (m_result.reshow) {
            m_pay = m_result.reconciled;
            showFields();
            showCustomer();
        }
        Dialogs::showMessage(m_result.message, this);
        focusForTyping(findChild<QLineEdit *>(m_result.focus));
        return;
    }
    m_receiptError = m_result.receiptError;
    if (m_screen.printReceipt && !m_screen.posSlip && m_screen.templateSlip) {
        guarded([&] { CounterKit::printThroughTemplate(this, m_result.bseqid, QStringLiteral("零售出库")); });
    }
    // The opener is taken before close so the later messages have a parent once the dialog is
    // gone.
    QWidget *opener = parentWidget();
    close();
    // The sale stands; a drawer that did not open and a receipt that did not
    // print are said after the dialog has gone.
    if (!m_result.drawerError.isEmpty())
        Dialogs::showMessage(m_result.drawerError, opener);
    if (!m_receiptError.isEmpty())
        Dialogs::showMessage(m_receiptError, opener);
}

void Tt_lsjs::btn2Click()
{
    // Nothing is posted; closeEvent returns the customer display to idle.
    close();
}
