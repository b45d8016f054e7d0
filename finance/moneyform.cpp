/*
 * Builds one money form from its MoneyFormInfo row and runs it. The constructor lays out the boxes
 * in the row's order and registers each box and button in m_controls under its objectName, then
 * wires the pickers and buttons. The checks and the Enter moves name controls only by objectName,
 * so focusControl, FormKeyDown and saveClick all look them up in m_controls. setCaptions changes
 * the captions when a radio button is clicked. 保存 gathers the boxes into a MoneyAction and runs
 * PostMoneyAction with the checks of the chosen radio button; it shows the message, then focuses a
 * box, stays open or closes according to the outcome.
 */
#include "finance/moneyform.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

MoneyForm::MoneyForm(const QString &formName, QWidget *parent) : Tt_base_1(parent)
{
    // formName must be one of MoneyForms::names(). The row is copied into m_info, so the form
    // keeps its own configuration.
    const MoneyFormInfo *i = MoneyForms::info(formName);
    Q_ASSERT(i);
    m_info = *i;
    setObjectName(formName.mid(1).toLower());  // "t_dwjr"

    setWindowTitle(m_info.title);
    cxlbl5 = named(new QLabel(m_info.title), QStringLiteral("cxlbl5"));
    QFont titleFont = formFont();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    cxlbl5->setFont(titleFont);
    cxlbl5->setStyleSheet(QStringLiteral("color: blue;"));
    cxlbl5->setAlignment(Qt::AlignCenter);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(cxlbl5);
    // Only forms of two kinds get radio buttons. Elsewhere rb1 and rb2 stay null, which is why
    // chosenKind and saveClick test rb2 before reading it.
    if (m_info.choosesKind) {
        rb1 = named(new QRadioButton(m_info.radioCaptions[0]), QStringLiteral("rb1"));
        rb2 = named(new QRadioButton(m_info.radioCaptions[1]), QStringLiteral("rb2"));
        rb1->setChecked(true);
        auto *kinds = new QHBoxLayout;
        kinds->addStretch(1);
        kinds->addWidget(rb1);
        kinds->addWidget(rb2);
        kinds->addStretch(1);
        outer->addLayout(kinds);
        connect(rb1, &QRadioButton::clicked, this, &MoneyForm::rbClick);
        connect(rb2, &QRadioButton::clicked, this, &MoneyForm::rbClick);
    }

    auto pickerButton = [this](const char *name) {
        auto *b = named(new FormToolButton(this), QLatin1String(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    auto *grid = new QGridLayout;
    int cell = 0;
    // Each entry of m_info.order takes one cell of a grid that is two cells wide, and each cell
    // has three columns: caption, box and picker. Cell 3 lands at row 1, columns 3 to 5. A box
    // with no picker spans both of its last two columns.
    for (const QString &name : qAsConst(m_info.order)) {
        QWidget *box = nullptr;
        QToolButton *picker = nullptr;
        if (name == QLatin1String("cxdtdt1")) {
            cxdtdt1 = named(new QDateEdit(QDate::currentDate()), name);
            cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            cxdtdt1->setCalendarPopup(true);
            box = cxdtdt1;
        } else {
            auto *edit = named(new QLineEdit, name);
            box = edit;
            // The amount box is whichever name the row gives (cxclcdt1 or cxclcdt3). Its validator
            // allows two decimals, but PostMoneyAction still receives the typed text.
            if (name == m_info.amountBox) {
                amount = edit;
                amount->setValidator(numberValidator(amount, 2));
            } else if (name == QLatin1String("cxtxtdt1")) {
                cxtxtdt1 = edit;
            } else if (name == QLatin1String("cxtxtdt2")) {
                cxtxtdt2 = edit;
            } else if (name == QLatin1String("cxtxtdt3")) {
                cxtxtdt3 = edit;
            } else if (name == QLatin1String("cxtxtdt4")) {
                cxtxtdt4 = edit;
            } else if (name == QLatin1String("cxtxtdt5")) {
                cxtxtdt5 = edit;
            }
            // A box gets its picker by role: btn2 for the partner, btn3 for the handler, btn13 for
            // the account and btn14 for the second account. A form whose row lacks a role leaves
            // that button null, for example btn2 on 账户存取.
            if (name == m_info.partnerBox)
                picker = btn2 = pickerButton("btn2");
            else if (name == QLatin1String("cxtxtdt2"))
                picker = btn3 = pickerButton("btn3");
            else if (name == m_info.accountBox)
                picker = btn13 = pickerButton("btn13");
            else if (name == m_info.secondAccountBox)
                picker = btn14 = pickerButton("btn14");
            if (picker)
                pickerOnly(edit);
        }
        // m_controls holds every box by objectName, and later the four buttons too. m_labels holds
        // each box's caption label, which setCaptions fills.
        m_controls.insert(name, box);
        auto *label = new QLabel;
        m_labels.insert(name, label);
        const int row = cell / 2, column = (cell % 2) * 3;
        grid->addWidget(label, row, column);
        if (picker) {
            grid->addWidget(box, row, column + 1);
            grid->addWidget(picker, row, column + 2);
        } else {
            grid->addWidget(box, row, column + 1, 1, 2);
        }
        ++cell;
    }
    // Columns 1 and 4 are the box columns of the two cells, so they take the spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    rzbtbtn1 = namedButton(QStringLiteral("明细"), QStringLiteral("rzbtbtn1"), this);
    save = namedButton(QStringLiteral("保存"), m_info.saveButton, this);
    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(rzbtbtn1);
    buttons->addStretch(1);
    for (QPushButton *b : {save, btn1, btn10})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    // Registering the buttons lets an Enter move end on 保存 by its objectName, btn4 or rzbtbtnbtn4.
    for (QPushButton *b : {rzbtbtn1, save, btn1, btn10})
        m_controls.insert(b->objectName(), b);
    resize(620, 300);

    // State 0 shows the start captions, before any radio button is clicked.
    setCaptions(0);
    connect(save, &QPushButton::clicked, this, &MoneyForm::saveClick);
    connect(rzbtbtn1, &QPushButton::clicked, this, &MoneyForm::rzbtbtn1Click);
    connect(btn1, &QPushButton::clicked, this, &QDialog::close);
    connect(btn10, &QPushButton::clicked, this, [] { ShellLaunch::openHelp(); });
    // Null pickers are skipped. The lambda dispatches on the captured button pointer.
    for (QToolButton *b : {btn2, btn3, btn13, btn14})
        if (b)
            connect(b, &QToolButton::clicked, this, [this, b] {
                if (b == btn2) btn2Click();
                else if (b == btn3) btn3Click();
                else if (b == btn13) btn13Click();
                else btn14Click();
            });
}

QWidget *MoneyForm::control(const QString &objectName) const
{
    return m_controls.value(objectName);
}

QString MoneyForm::captionOf(const QString &objectName) const
{
    const QLabel *label = m_labels.value(objectName);
    return label ? label->text() : QString();
}

MoneyActionKind MoneyForm::chosenKind() const
{
    // On a form of one kind rb2 is null, so index 0 is used; such a row holds the same kind in
    // both slots.
    return m_info.kinds[rb2 && rb2->isChecked() ? 1 : 0];
}

// state is 0 at start, 1 after rb1 and 2 after rb2; a list with one caption serves every state. On
// 账户存取, cxclcdt1 {存入金额, 存入金额, 取出金额} shows 取出金额 at state 2, while 经办人 falls back to index 0.
void MoneyForm::setCaptions(int state)
{
    for (auto it = m_info.captions.constBegin(); it != m_info.captions.constEnd(); ++it)
        if (QLabel *label = m_labels.value(it.key()))
            label->setText(it.value().value(it.value().size() > state ? state : 0));
}

void MoneyForm::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // Only the first show resets the date and sets the first focus, so a later show keeps what was
    // typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void MoneyForm::FormShow()
{
    cxdtdt1->setDate(QDate::currentDate());
    focusControl(m_info.firstFocus);
}

void MoneyForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    if (!isEnterKey(key))
        return;
    // The control of the focus (the date box's inner editor counts as the box).
    QWidget *c = focusWidget();
    // Walks up from the focused widget to the nearest ancestor that m_controls holds under its own
    // name. The inner editor of the QDateEdit has no entry, so its parent cxdtdt1 is found. If
    // nothing is found, the key is left as it is.
    while (c && m_controls.value(c->objectName()) != c)
        c = c->parentWidget();
    if (!c || c == this)
        return;
    const QString name = c->objectName();
    auto *edit = qobject_cast<QLineEdit *>(c);
    // An empty picker box opens its picker before any Enter move is tried; once the box has text,
    // Enter follows enterMoves. On 对外借入单, Enter in an empty cxtxtdt1 opens the partner picker, and
    // otherwise moves the focus to cxtxtdt5. key becomes 0 once Enter has been acted on.
    if (edit && m_info.pickOnEmpty.contains(name) && edit->text().trimmed().isEmpty()) {
        key = 0;
        openPicker(c);
    } else if (m_info.enterMoves.contains(name)) {
        key = 0;
        focusControl(m_info.enterMoves.value(name));
    }
}

void MoneyForm::rbClick()
{
    // Only the captions change here; saveClick reads the kind again through chosenKind.
    setCaptions(rb2->isChecked() ? 2 : 1);
}

void MoneyForm::focusControl(const QString &objectName)
{
    if (QWidget *w = m_controls.value(objectName))
        w->setFocus();
}

void MoneyForm::openPicker(QWidget *box)
{
    const QString name = box->objectName();
    if (name == m_info.partnerBox)
        btn2Click();
    else if (name == QLatin1String("cxtxtdt2"))
        btn3Click();
    else if (name == m_info.accountBox)
        btn13Click();
    else if (name == m_info.secondAccountBox)
        btn14Click();
}

void MoneyForm::saveClick()
{
    MoneyAction action;
    action.kind = chosenKind();
    // The partner is read from cxtxtdt1 only on forms that have a partner box. On 账户存取, cxtxtdt1
    // is the account, so the partner stays empty and accountPartner stands in for it.
    action.partner = cxtxtdt1 && !m_info.partnerBox.isEmpty() ? cxtxtdt1->text() : QString();
    action.accountPartner = m_info.accountPartner;
    action.handler = cxtxtdt2->text();
    // control() returns null when the row names no such box, so qobject_cast yields null and the
    // field stays empty.
    if (auto *box = qobject_cast<QLineEdit *>(control(m_info.accountBox)))
        action.account = box->text();
    if (auto *box = qobject_cast<QLineEdit *>(control(m_info.secondAccountBox)))
        action.secondAccount = box->text();
    action.amount = amount->text();
    action.note = cxtxtdt3->text();
    action.businessDate = cxdtdt1->date();
    action.operatorId = Session::userId();

    // The checks are picked by the same radio-button index as chosenKind, so the kind and its
    // checks always match.
    const MoneyActionResult r = PostMoneyAction(action, m_info.checks[rb2 && rb2->isChecked() ? 1 : 0]);
    Dialogs::showMessage(r.message, this);
    switch (r.outcome) {
    // r.focus is the objectName that the refusing check named.
    case MoneyActionResult::Refused: focusControl(r.focus); break;
    case MoneyActionResult::Failed: break;  // every entry stays for another try
    case MoneyActionResult::Posted: close(); break;
    }
}

void MoneyForm::rzbtbtn1Click()
{
    // 明细 does nothing while cxtxtdt1 is empty or the user lacks the 收支一览表 right.
    if (!cxtxtdt1 || cxtxtdt1->text().trimmed().isEmpty())
        return;
    if (!Rights::require(QStringLiteral("收支一览表"), Rights::Wording::A, this))
        return;
    szdetailmode = m_info.szdetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_sz_detail"), this);
}

void MoneyForm::btn2Click()
{
    // Each picker sets its shared mode from the row, then opens modally. btn13 and btn14 open the
    // same account picker with different modes.
    companyinfomode = m_info.companyinfomode;
    FormRegistry::openModal(QStringLiteral("Tt_company_info"), this);
}

void MoneyForm::btn3Click()
{
    userinfomode = m_info.userinfomode;
    FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
}

void MoneyForm::btn13Click()
{
    yhdetailmode = m_info.yhdetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}

void MoneyForm::btn14Click()
{
    yhdetailmode = m_info.secondYhdetailmode;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}
