/*
 * The employee editor, in the mode that userwhmode held when it was built. Mode 1 adds: the save
 * checks the initial password and its repeat, writes a new row, then clears the person's boxes for
 * the next employee. Mode 2 changes: on first show it loads the employee at the cursor of the
 * shared employee list t_dm->qryuserinfo and keeps that record and the pay texts as shown, so a
 * save passes only the edits to Employees::EmployeeRules::modify. After a write, the employee list
 * is reopened and its cursor is moved to the written row.
 */
#include "masterdata/f_user_wh.h"
#include "app/categorytree.h"
#include "app/formkit.h"
#include "common/numbers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "database/f_dm.h"
#include "masterdata/employees.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

// Registers a factory for this editor with FormRegistry, the same way btn8Click opens the
// department editor by name through openModal.
REGISTER_FORM(Tt_user_wh, [](QWidget *parent) -> QDialog * { return new Tt_user_wh(parent); })

namespace {

// The date a box holds when it is empty: shown blank.
const QDate EmptyDate(1900, 1, 1);

// The minimum date is EmptyDate and the special text is a space, so the box shows blank exactly
// when it holds EmptyDate; it starts there.
QDateEdit *dateBox(const QString &name)
{
    auto *box = named(new QDateEdit, name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setMinimumDate(EmptyDate);
    box->setSpecialValueText(QStringLiteral(" "));
    box->setCalendarPopup(true);
    box->setDate(EmptyDate);
    return box;
}

QDoubleSpinBox *moneyBox(const QString &name)
{
    auto *box = named(new QDoubleSpinBox, name);
    // Pay is never negative and stays below 100 million, as every amount.
    box->setRange(0, 99999999.99);
    box->setDecimals(2);
    return box;
}

} // namespace

// A blank box reads as an invalid QDate, so boxes() stores no date; a real 1900-01-01 also reads
// as no date.
QDate Tt_user_wh::dateOf(const QDateEdit *box)
{
    return box->date() == EmptyDate ? QDate() : box->date();
}

// The inverse of dateOf: an invalid day puts the box back to EmptyDate, which shows blank.
void Tt_user_wh::setDate(QDateEdit *box, const QDate &day)
{
    box->setDate(day.isValid() ? day : EmptyDate);
}

Tt_user_wh::Tt_user_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_user_wh"));
    // The mode is read once, here; the caller must set userwhmode before creating the form,
    // because the password rows below are shown or hidden from it.
    m_mode = userwhmode;

    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    // The departments, read again each time the list drops down; picked from
    // the list or the department picker, never typed.
    cbb2 = CategoryCombo(QStringLiteral("cbb2"), CategoryTable::departments());
    pickerOnly(cbb2);
    cbb2->setMinimumWidth(140);
    btn8 = namedButton(QStringLiteral("..."), QStringLiteral("btn8"), this);
    btn8->setToolTip(QStringLiteral("选择部门"));
    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    // The employee code takes at most 20 characters.
    cxtxtdt4->setMaxLength(20);
    cbb3 = named(new QComboBox, QStringLiteral("cbb3"));
    cbb3->setEditable(true);
    cbb1 = named(new QComboBox, QStringLiteral("cbb1"));
    cbb1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // No sex is chosen at first, so currentText() is empty until the user picks one.
    cbb1->setCurrentIndex(-1);
    cxclcdt1 = named(new QSpinBox, QStringLiteral("cxclcdt1"));
    cxclcdt1->setRange(0, 200);
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    cxdtdt1 = dateBox(QStringLiteral("cxdtdt1"));
    cxclcdt2 = moneyBox(QStringLiteral("cxclcdt2"));
    cxclcdt3 = moneyBox(QStringLiteral("cxclcdt3"));
    cxdtdt2 = dateBox(QStringLiteral("cxdtdt2"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    cxtxtdt5 = named(new QLineEdit, QStringLiteral("cxtxtdt5"));
    cxtxtdt6 = named(new QLineEdit, QStringLiteral("cxtxtdt6"));
    // Both password boxes hide what is typed; the stylesheet sets the masking character.
    for (QLineEdit *e : {cxtxtdt5, cxtxtdt6}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    lbl1 = named(new QLabel, QStringLiteral("lbl1"));
    lbl1->setStyleSheet(QStringLiteral("color: red;"));
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"), this);

    // Makes a new red label on each call, because one widget can sit in only one grid cell.
    auto required = [] {
        auto *l = new QLabel(QStringLiteral("必填项"));
        l->setStyleSheet(QStringLiteral("color: red;"));
        return l;
    };
    auto *basic = new QGroupBox(QStringLiteral("基础信息"));
    auto *g = new QGridLayout(basic);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("联系人")), r, 0);
    g->addWidget(cxtxtdt1, r, 1);
    // The row counter moves on only with the last widget of a row, so label, box and marker share
    // one row.
    g->addWidget(required(), r++, 2);
    g->addWidget(new QLabel(QStringLiteral("部门")), r, 0);
    auto *department = new QHBoxLayout;
    department->addWidget(cbb2, 1);
    department->addWidget(btn8);
    g->addLayout(department, r, 1);
    g->addWidget(required(), r++, 2);
    g->addWidget(new QLabel(QStringLiteral("编号")), r, 0);
    g->addWidget(cxtxtdt4, r, 1);
    g->addWidget(required(), r++, 2);
    g->addWidget(new QLabel(QStringLiteral("职务")), r, 0);
    g->addWidget(cbb3, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("性别")), r, 0);
    g->addWidget(cbb1, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("年龄")), r, 0);
    g->addWidget(cxclcdt1, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("身份证号")), r, 0);
    g->addWidget(cxtxtdt2, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("出生日期")), r, 0);
    g->addWidget(cxdtdt1, r++, 1);
    auto *passwordLabel = new QLabel(QStringLiteral("初始密码"));
    auto *repeatLabel = new QLabel(QStringLiteral("确认密码"));
    g->addWidget(passwordLabel, r, 0);
    g->addWidget(cxtxtdt5, r, 1);
    // Kept in a variable so it can be hidden together with the password rows.
    auto *passwordRequired = required();
    g->addWidget(passwordRequired, r++, 2);
    g->addWidget(repeatLabel, r, 0);
    g->addWidget(cxtxtdt6, r++, 1);

    auto *other = new QGroupBox(QStringLiteral("其他情况"));
    auto *o = new QGridLayout(other);
    o->addWidget(new QLabel(QStringLiteral("基本工资")), 0, 0);
    o->addWidget(cxclcdt2, 0, 1);
    o->addWidget(new QLabel(QStringLiteral("津贴")), 1, 0);
    o->addWidget(cxclcdt3, 1, 1);
    o->addWidget(new QLabel(QStringLiteral("上岗日期")), 2, 0);
    o->addWidget(cxdtdt2, 2, 1);
    o->addWidget(new QLabel(QStringLiteral("备注")), 3, 0);
    o->addWidget(cxtxtdt3, 3, 1);
    // An empty stretching row keeps the four rows of this group at the top.
    o->setRowStretch(4, 1);

    auto *groups = new QHBoxLayout;
    groups->addWidget(basic, 1);
    groups->addWidget(other, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lbl1, 1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    // The initial password belongs to a new employee only.
    const bool adding = m_mode == 1;
    // In mode 2 the password labels, both boxes and their required marker are all hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{passwordLabel, repeatLabel, cxtxtdt5, cxtxtdt6,
                                                      passwordRequired})
        w->setVisible(adding);
    // Tab goes from the name straight to the department picker button.
    setTabOrder(cxtxtdt1, btn8);

    connect(btn1, &QPushButton::clicked, this, &Tt_user_wh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_user_wh::btn2Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_user_wh::btn8Click);
}

// FormShow runs on the first show only, so showing the editor again does not reload the boxes or
// reset the remembered values.
void Tt_user_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_user_wh::closeEvent(QCloseEvent *event)
{
    // Hides the help box that FormShow showed.
    HelpBox::hide(QStringLiteral("rzgrpbx14"));
    Tt_base_1::closeEvent(event);
}

void Tt_user_wh::FormShow()
{
    HelpBox::show(QStringLiteral("rzgrpbx14"));
    if (m_mode == 1) {
        setWindowTitle(QStringLiteral("新增"));
        lbl1->setText(QStringLiteral("注意:新员工首次登录时必须修改初始密码"));
    } else if (m_mode == 2) {
        setWindowTitle(QStringLiteral("修改"));
        Dataset *q = t_dm->qryuserinfo;
        // With no open list, an empty list or no current row, the boxes stay empty and m_userId
        // stays 0.
        if (!q->isActive() || q->isEmpty() || q->recNo() < 0)
            return;
        // Only the key comes from the list row; the fields are read again from the table through
        // load().
        m_userId = static_cast<int>(q->asInteger(QStringLiteral("userid")));
        Employees::Employee e;
        try {
            if (!Employees::EmployeeRules(t_dm->connection()).load(m_userId, &e))
                return;
        } catch (const SqlError &error) {
            Dialogs::message(this, error.message(), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
            return;
        }
        cxtxtdt1->setText(e.name);
        cxtxtdt4->setText(e.userbh);
        // findText returns -1 for a stored sex that is not in the list, which leaves no sex
        // chosen.
        cbb1->setCurrentIndex(cbb1->findText(e.sex));
        cxtxtdt2->setText(e.sfz);
        cxclcdt1->setValue(e.age);
        setDate(cxdtdt1, e.csrq);
        setDate(cxdtdt2, e.sgrq);
        Pick::writeValue(cbb2, e.bm);
        cbb3->setEditText(e.zw);
        cxclcdt2->setValue(e.jbgz);
        cxclcdt3->setValue(e.jt);
        cxtxtdt3->setText(e.bz);
        // A save writes only what differs from this.
        m_showed = boxes(e.jbgz, e.jt);
        // The texts as cleanText gives them, for example "1500.00"; btn1Click compares them to
        // decide whether a pay box was edited.
        m_payShown[0] = cxclcdt2->cleanText();
        m_payShown[1] = cxclcdt3->cleanText();
    }
    cxtxtdt1->setFocus();
}

void Tt_user_wh::btn8Click()
{
    // Sets the caller mode before the department editor is created, as btn3Click in the attendance
    // form does with userinfomode for the employee picker.
    flwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

// Pay is passed in because btn1Click reads it from the box text, not from value(); blank date
// boxes become invalid dates.
Employees::Employee Tt_user_wh::boxes(double basePay, double allowance) const
{
    Employees::Employee e;
    e.name = cxtxtdt1->text();
    e.bm = cbb2->currentText();
    e.userbh = cxtxtdt4->text();
    e.zw = cbb3->currentText();
    e.sex = cbb1->currentText();
    e.age = cxclcdt1->value();
    e.sfz = cxtxtdt2->text();
    e.csrq = dateOf(cxdtdt1);
    e.sgrq = dateOf(cxdtdt2);
    e.jbgz = basePay;
    e.jt = allowance;
    e.bz = cxtxtdt3->text();
    return e;
}

void Tt_user_wh::btn1Click()
{
    // Any other mode saves nothing.
    if (m_mode != 1 && m_mode != 2)
        return;
    // The pay boxes are read from their text: an emptied or half-typed box is
    // refused by its name, not taken as the value it showed before.
    double pay[2] = {0, 0};
    const struct
    {
        QDoubleSpinBox *box;
        const char *caption;
    } payBoxes[] = {{cxclcdt2, "基本工资"}, {cxclcdt3, "津贴"}};
    const double showedPay[2] = {m_showed.jbgz, m_showed.jt};
    for (int i = 0; i < 2; ++i) {
        const NumberRule rule = NumberRule::money();
        const QString text = payBoxes[i].box->cleanText();
        // A pay box that still reads as shown keeps the stored figure.
        if (m_mode == 2 && readsAsShown(text, m_payShown[i])) {
            pay[i] = showedPay[i];
            continue;
        }
        // An empty refusal means the text is a valid amount under the money rule; otherwise the
        // message names the box by its caption.
        const QString refusal = numberRefusal(text, QString::fromUtf8(payBoxes[i].caption), rule);
        if (!refusal.isEmpty()) {
            Dialogs::message(this, refusal, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
            payBoxes[i].box->setFocus();
            payBoxes[i].box->selectAll();
            return;
        }
        pay[i] = TypedNumber::read(text, rule.decimals, rule.limit).value;
    }
    const Employees::Employee e = boxes(pay[0], pay[1]);

    Employees::Outcome o;
    try {
        Employees::EmployeeRules rules(t_dm->connection());
        // add() gets the password and its repeat; modify() gets the record as shown, so it can
        // compare it with the boxes.
        o = m_mode == 1 ? rules.add(e, cxtxtdt5->text(), cxtxtdt6->text()) : rules.modify(m_userId, m_showed, e);
        if (o.written) {
            // The employee list shows the row written.
            Dataset *q = t_dm->qryuserinfo;
            // In mode 2, a statement the list already has is kept; a new employee or a list never
            // opened gets the full table.
            if (m_mode == 1 || q->sql().isEmpty())
                q->setSql(QStringLiteral("select * from t_user_info"));
            q->open();
            // Leaves the cursor on the written row; if that row is not found, the cursor ends past
            // the last row.
            for (q->first(); !q->eof(); q->next())
                if (q->asInteger(QStringLiteral("userid")) == o.userId)
                    break;
        }
    } catch (const std::exception &error) {
        // An SqlError gives its own message; any other exception shows its what() text, decoded as
        // local 8-bit.
        const auto *sql = dynamic_cast<const SqlError *>(&error);
        Dialogs::message(this, sql ? sql->message() : QString::fromLocal8Bit(error.what()),
                         Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }
    // The next save of the edit starts from what this one saved.
    if (m_mode == 2 && (o.written || o.message.isEmpty())) {
        m_showed = e;
        m_payShown[0] = cxclcdt2->cleanText();
        m_payShown[1] = cxclcdt3->cleanText();
    }
    if (!o.message.isEmpty())
        Dialogs::showMessage(o.message, this);
    using Field = Employees::Outcome::Field;
    // An add refused on the name while a name was typed is treated like a completed add: the
    // message is shown, then the boxes are cleared.
    const bool duplicateName = m_mode == 1 && !o.written && o.focus == Field::Name && !e.name.trimmed().isEmpty();
    if (m_mode == 1 && (o.written || duplicateName)) {
        resetForNext();
        return;
    }
    // The focus goes to the box the outcome names. A refused password empties both password boxes
    // before the first one gets the focus.
    switch (o.focus) {
    case Field::Name: cxtxtdt1->setFocus(); break;
    case Field::Department: cbb2->setFocus(); break;
    case Field::Code: cxtxtdt4->setFocus(); break;
    case Field::Password:
        cxtxtdt5->clear();
        cxtxtdt6->clear();
        cxtxtdt5->setFocus();
        break;
    case Field::None: break;
    }
}

// After an add: the boxes of the person are emptied for the next employee;
// department, code and remark keep their text.
void Tt_user_wh::resetForNext()
{
    cxtxtdt1->clear();
    cbb1->setCurrentIndex(-1);
    cxtxtdt2->clear();
    cxclcdt1->setValue(0);
    setDate(cxdtdt1, QDate());
    setDate(cxdtdt2, QDate());
    cbb3->setEditText(QString());
    cxclcdt2->setValue(0);
    cxclcdt3->setValue(0);
    cxtxtdt5->clear();
    cxtxtdt6->clear();
    cxtxtdt1->setFocus();
}

void Tt_user_wh::btn2Click()
{
    close();
}

void Tt_user_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class handles the key first.
    Tt_base_1::FormKeyDown(key, shift);
    if (isEnterKey(key)) {
        QWidget *focus = focusWidget();
        // On the three buttons, Enter is left alone so it presses them.
        if (focus == btn1 || focus == btn2 || focus == btn8)
            return;
        // On any other control, Enter moves to the next control and the key is consumed.
        focusNextChild();
        key = 0;
    }
}
