/*
 * Edits one contact row of an employee in a modal form. The mode is copied from the global
 * userfzmode when the form is built, so a caller must set it before opening. The first show fills
 * the boxes from the current row of qryuserinfo (mode 1) or qryuserfz (mode 2), and 保存 hands the
 * boxes to Employees::EmployeeRules. In mode 2 the values first shown are kept in m_showed, passed
 * along with the new values, then replaced by what was saved. After a save qryuserfz is reopened
 * and its cursor moved onto the saved row.
 */
#include "masterdata/f_user_fz.h"
#include "app/formkit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "masterdata/employees.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_user_fz, [](QWidget *parent) -> QDialog * { return new Tt_user_fz(parent); })

Tt_user_fz::Tt_user_fz(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_user_fz"));
    // Copied once here; a later change to userfzmode does not affect an open form.
    m_mode = userfzmode;
    auto box = [](const char *name) { return named(new QLineEdit, QLatin1String(name)); };
    cxtxtdt8 = box("cxtxtdt8");
    // The name comes from the employee or contact row and is never edited here.
    cxtxtdt8->setReadOnly(true);
    cxtxtdt9 = box("cxtxtdt9");
    // Hidden holder of the employee's key, which boxes() reads back into Contact::userid.
    cxtxtdt9->setVisible(false);
    cxtxtdt1 = box("cxtxtdt1");
    cxtxtdt2 = box("cxtxtdt2");
    cxtxtdt6 = box("cxtxtdt6");
    cxtxtdt7 = box("cxtxtdt7");
    cxtxtdt4 = box("cxtxtdt4");
    cxtxtdt5 = box("cxtxtdt5");
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    cbb2->setEditable(true);
    cbb2->addItems(Employees::educationLevels());
    // No level is preselected, so an add does not default to the first item; the box stays
    // editable for levels outside the list.
    cbb2->setCurrentIndex(-1);
    cxtxtdt3 = box("cxtxtdt3");
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("姓名"), cxtxtdt8);
    form->addRow(QStringLiteral("办公电话"), cxtxtdt1);
    form->addRow(QStringLiteral("移动电话"), cxtxtdt2);
    form->addRow(QStringLiteral("传真电话"), cxtxtdt6);
    form->addRow(QStringLiteral("住宅电话"), cxtxtdt7);
    form->addRow(QStringLiteral("电子邮件"), cxtxtdt4);
    form->addRow(QStringLiteral("毕业院校"), cxtxtdt5);
    form->addRow(QStringLiteral("学历"), cbb2);
    form->addRow(QStringLiteral("备注"), cxtxtdt3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(cxtxtdt9);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_user_fz::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_user_fz::btn2Click);
}

void Tt_user_fz::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only, so showing the dialog again keeps what was typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_user_fz::FormShow()
{
    if (m_mode == 1) {
        setWindowTitle(QStringLiteral("新增"));
        Dataset *q = t_dm->qryuserinfo;
        // Filled only when the employee list has a current row; otherwise the key box stays empty
        // and a mode 1 save does nothing.
        if (q->isActive() && !q->isEmpty() && q->recNo() >= 0) {
            cxtxtdt8->setText(q->asString(QStringLiteral("name")));
            cxtxtdt9->setText(QString::number(q->asInteger(QStringLiteral("userid"))));
        }
    } else if (m_mode == 2) {
        setWindowTitle(QStringLiteral("修改"));
        Dataset *fz = t_dm->qryuserfz;
        if (fz->isActive() && !fz->isEmpty() && fz->recNo() >= 0) {
            m_contactId = fz->asInteger(QStringLiteral("ID"));
            cxtxtdt9->setText(QString::number(fz->asInteger(QStringLiteral("userid"))));
            cxtxtdt8->setText(fz->asString(QStringLiteral("name")));
            cxtxtdt1->setText(fz->asString(QStringLiteral("bgdh")));
            cxtxtdt2->setText(fz->asString(QStringLiteral("yddh")));
            cxtxtdt6->setText(fz->asString(QStringLiteral("czdh")));
            cxtxtdt7->setText(fz->asString(QStringLiteral("zzdh")));
            cxtxtdt4->setText(fz->asString(QStringLiteral("email")));
            cxtxtdt5->setText(fz->asString(QStringLiteral("byyx")));
            // setEditText lets a stored level that is not in the list still show.
            cbb2->setEditText(fz->asString(QStringLiteral("xl")));
            cxtxtdt3->setText(fz->asString(QStringLiteral("bz")));
            // Snapshot taken through the same conversions boxes() uses, e.g. a userid of 12 shown
            // as "12" reads back as 12.
            m_showed = boxes();
        }
    }
    cxtxtdt1->setFocus();
}

Employees::Contact Tt_user_fz::boxes() const
{
    Employees::Contact c;
    // An empty or non-numeric key gives 0, which mode 1 takes as no employee.
    c.userid = cxtxtdt9->text().trimmed().toInt();
    c.name = cxtxtdt8->text();
    c.bgdh = cxtxtdt1->text();
    c.yddh = cxtxtdt2->text();
    c.czdh = cxtxtdt6->text();
    c.zzdh = cxtxtdt7->text();
    c.email = cxtxtdt4->text();
    c.byyx = cxtxtdt5->text();
    c.xl = cbb2->currentText();
    c.bz = cxtxtdt3->text();
    return c;
}

void Tt_user_fz::btn1Click()
{
    const Employees::Contact c = boxes();
    try {
        Employees::EmployeeRules rules(t_dm->connection());
        Dataset *fz = t_dm->qryuserfz;
        if (m_mode == 1) {
            // No employee was current when the form opened: nothing is written and no message
            // appears.
            if (c.userid == 0)
                return;
            // Every press writes a new row, so pressing 保存 twice adds two rows.
            const qint64 id = rules.addContact(c);
            // The contacts list then shows every employee's rows, the new one current.
            fz->open(QStringLiteral("select * from t_user_fz"));
            for (fz->first(); !fz->eof(); fz->next())
                if (fz->asInteger(QStringLiteral("ID")) == id)
                    break;
        } else if (m_mode == 2 && m_contactId != 0) {
            // Only the boxes changed here: another workstation's change stays.
            rules.modifyContact(m_contactId, m_showed, c);
            // The next save in this session compares against what was just written, not the first
            // display.
            m_showed = c;
            // Reopens with the statement the query already holds, so the caller's filter, such as
            // one employee's rows, is kept.
            fz->open();
            for (fz->first(); !fz->eof(); fz->next())
                if (fz->asInteger(QStringLiteral("ID")) == m_contactId)
                    break;
        }
    } catch (const SqlError &e) {
        // On failure the form stays open with the boxes as typed.
        Dialogs::message(this, FailureText::message(QStringLiteral("保存失败"), e), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
    }
}

void Tt_user_fz::btn2Click()
{
    close();
}

void Tt_user_fz::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    // Enter acts like Tab between boxes; on either button it is left to the button. Setting key to
    // 0 consumes it.
    if (isEnterKey(key)) {
        QWidget *focus = focusWidget();
        if (focus == btn1 || focus == btn2)
            return;
        focusNextChild();
        key = 0;
    }
}
