/*
 * A modal editor for one partner contact, run by the partner list. FormShow reads companyfzmode
 * and fills the boxes from the shared t_dm datasets. boxes gathers them into a PartnerContact, and
 * btn1Click writes that through Partners, then reopens the contacts dataset so the calling list's
 * grid follows the change. In mode 2 the row as first shown is kept in m_showed so that only
 * changed fields are written. m_showed is renewed after each save, so a second save compares
 * against the last one. Enter moves along fieldOrder, and the department box takes its value only
 * from the picker behind btn8.
 */
#include "masterdata/f_company_fz.h"
#include "app/formkit.h"
#include "app/categorytree.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

// Registered under the class name, so that FormRegistry::openModal("Tt_company_fz") in the partner
// list can create it.
REGISTER_FORM(Tt_company_fz, [](QWidget *parent) -> QDialog * { return new Tt_company_fz(parent); })

namespace {

// A dataset has a current row only when it exists, holds rows and is positioned, with recNo not
// negative. A null t_dm dataset gives false.
bool hasCurrentRow(const Dataset *ds)
{
    return ds && !ds->isEmpty() && ds->recNo() >= 0;
}

} // namespace

Tt_company_fz::Tt_company_fz(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_company_fz"));
    resize(480, 360);

    cxtxtdt8 = named(new QLineEdit, QStringLiteral("cxtxtdt8"));
    // Shown and never edited: the partner is fixed by the list that opened the editor.
    cxtxtdt8->setReadOnly(true);
    cxtxtdt9 = named(new QLineEdit, QStringLiteral("cxtxtdt9"));
    // Carries the partner key into boxes(), which parses it with toInt. An empty box gives 0.
    cxtxtdt9->setVisible(false);
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    cxtxtdt6 = named(new QLineEdit, QStringLiteral("cxtxtdt6"));
    cxtxtdt7 = named(new QLineEdit, QStringLiteral("cxtxtdt7"));
    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    cbb2 = CategoryCombo(QStringLiteral("cbb2"), CategoryTable::departments());
    pickerOnly(cbb2);  // departments come from the picker
    cbb3 = named(new QComboBox, QStringLiteral("cbb3"));
    cbb3->setEditable(true);
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"));
    btn8 = namedButton(QStringLiteral("..."), QStringLiteral("btn8"));
    btn8->setFixedWidth(28);
    // Keeps the picker button out of the Tab chain; fieldOrder does not list it either.
    btn8->setFocusPolicy(Qt::NoFocus);

    auto *group = new QGroupBox(QStringLiteral("客户辅助信息"));
    auto *grid = new QGridLayout(group);
    int row = 0;
    // Each call places a caption, the field and an optional extra widget on the next grid row. row
    // is captured by reference and advances on each call.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("联系人"), cxtxtdt8);
    addRow(QStringLiteral("办公电话"), cxtxtdt1);
    addRow(QStringLiteral("移动电话"), cxtxtdt2);
    addRow(QStringLiteral("传真电话"), cxtxtdt6);
    addRow(QStringLiteral("住宅电话"), cxtxtdt7);
    addRow(QStringLiteral("电子邮件"), cxtxtdt4);
    addRow(QStringLiteral("部门"), cbb2, btn8);
    addRow(QStringLiteral("职务"), cbb3);
    addRow(QStringLiteral("备注"), cxtxtdt3);
    // The hidden key box sits on the row after the last caption.
    grid->addWidget(cxtxtdt9, row, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(group, 1);
    main->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_company_fz::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_company_fz::btn2Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_company_fz::btn8Click);
}

QList<QWidget *> Tt_company_fz::fieldOrder() const
{
    return {cxtxtdt8, cxtxtdt1, cxtxtdt2, cxtxtdt6, cxtxtdt7, cxtxtdt4, cbb2, cbb3, cxtxtdt3, btn1};
}

void Tt_company_fz::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only, so showing the dialog again keeps what was typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_company_fz::FormShow()
{
    // Read once. A value other than 1 or 2 leaves the boxes empty, and btn1Click then writes
    // nothing.
    m_mode = companyfzmode;
    Dataset *list = t_dm ? t_dm->qrycompanyinfo : nullptr;
    Dataset *contacts = t_dm ? t_dm->companyfz : nullptr;
    if (m_mode == 1) {
        setWindowTitle(QStringLiteral("新增"));
        // Mode 1 prefills only the partner key and name, from the partner list's current row.
        // Without a current row the key box stays empty and boxes() reports companyid 0.
        if (hasCurrentRow(list)) {
            cxtxtdt9->setText(QString::number(list->asInteger(QStringLiteral("companyid"))));
            cxtxtdt8->setText(list->asString(QStringLiteral("companyinfo")));
        }
    } else if (m_mode == 2) {
        setWindowTitle(QStringLiteral("修改"));
        if (hasCurrentRow(contacts)) {
            m_contactId = contacts->asInteger(QStringLiteral("ID"));
            cxtxtdt9->setText(QString::number(contacts->asInteger(QStringLiteral("companyid"))));
            cxtxtdt8->setText(contacts->asString(QStringLiteral("company")));
            cxtxtdt1->setText(contacts->asString(QStringLiteral("bgdh")));
            cxtxtdt2->setText(contacts->asString(QStringLiteral("yddh")));
            cxtxtdt6->setText(contacts->asString(QStringLiteral("czdh")));
            cxtxtdt7->setText(contacts->asString(QStringLiteral("zzdh")));
            cxtxtdt4->setText(contacts->asString(QStringLiteral("email")));
            cbb2->setEditText(contacts->asString(QStringLiteral("bm")));
            cbb3->setEditText(contacts->asString(QStringLiteral("zw")));
            cxtxtdt3->setText(contacts->asString(QStringLiteral("bz")));
            // Captured right after filling, untrimmed, so the baseline is exactly what the
            // operator saw.
            m_showed = boxes();
        }
    }
    cxtxtdt1->setFocus();
}

// Texts are taken as typed, without trimming. id is m_contactId, which stays 0 in mode 1.
PartnerContact Tt_company_fz::boxes() const
{
    PartnerContact c;
    c.id = m_contactId;
    c.companyid = cxtxtdt9->text().trimmed().toInt();
    c.company = cxtxtdt8->text();
    c.bgdh = cxtxtdt1->text();
    c.yddh = cxtxtdt2->text();
    c.czdh = cxtxtdt6->text();
    c.zzdh = cxtxtdt7->text();
    c.email = cxtxtdt4->text();
    c.bm = cbb2->currentText();
    c.zw = cbb3->currentText();
    c.bz = cxtxtdt3->text();
    return c;
}

void Tt_company_fz::btn1Click()
{
    Dataset *contacts = t_dm ? t_dm->companyfz : nullptr;
    try {
        Partners rules(Sql::connection());
        if (m_mode == 1) {
            // The contacts grid now lists every partner's contacts, the new
            // one current, until a partner is clicked again.
            const qint64 id = rules.addContact(boxes());
            if (contacts) {
                // The loop moves through the rows and stops on the new id. If that id is not
                // found, the last row is left current.
                contacts->open(QStringLiteral("select * from t_company_fz"));
                for (int i = 0; i < contacts->recordCount(); ++i) {
                    contacts->moveTo(i);
                    if (contacts->asInteger(QStringLiteral("ID")) == id)
                        break;
                }
            }
        } else if (m_mode == 2 && m_contactId > 0) {
            // Only the boxes changed here: another workstation's change stays.
            rules.modifyContact(m_showed, boxes());
            // The new baseline makes a second 保存 write only what changed since the first.
            m_showed = boxes();
            if (contacts) {
                // The row index is kept, clamped into the reopened rows. With row 7 remembered and
                // 5 rows left, row 4 becomes current.
                const int row = contacts->recNo();
                contacts->open();
                if (!contacts->isEmpty())
                    contacts->moveTo(qBound(0, row, contacts->recordCount() - 1));
            }
        }
    } catch (const SqlError &e) {
        // On failure the dialog stays open with the typed boxes intact.
        Dialogs::message(this, FailureText::message(QStringLiteral("保存失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    }
}

void Tt_company_fz::btn2Click()
{
    close();
}

void Tt_company_fz::btn8Click()
{
    // The caller mode flwhmode is set to 4 before Tt_flwh is opened modally.
    flwhmode = 4;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_company_fz::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // key is passed in and out: a handler sets it to 0 to consume it, so a 0 after the base call
    // means the key was already taken.
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    if (key == 0)
        return;
    QWidget *focus = focusWidget();
    if (isEnterKey(key)) {
        const QList<QWidget *> order = fieldOrder();
        // The loop stops before the last entry, so Enter on btn1 leaves key unchanged. An editable
        // combo's focus sits on its line edit, hence the second test.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget *field = order.at(i);
            auto *combo = qobject_cast<QComboBox *>(field);
            if (focus == field || (combo && focus == combo->lineEdit())) {
                key = 0;
                order.at(i + 1)->setFocus();
                return;
            }
        }
        return;
    }
    // The department comes from the picker: typed characters are dropped.
    const bool inDepartment = focus && (focus == cbb2 || focus == cbb2->lineEdit());
    // In Qt's key codes, Space up to but not including Escape covers the printable keys, and
    // Key_unknown is dropped too. Backspace, Delete and the arrows lie at or above Key_Escape, so
    // they still pass.
    if (inDepartment
        && ((key >= Qt::Key_Space && key < Qt::Key_Escape) || key == Qt::Key_unknown))
        key = 0;
}
