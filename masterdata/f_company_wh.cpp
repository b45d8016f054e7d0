/*
 * Edits one trading partner in a dialog whose mode is read from companywhmode at first show: 1
 * adds, 2 changes the partner current in the data module's partner list, 3 adds a copy of it.
 * FormShow loads that partner into the boxes and keeps a snapshot in m_showed. btn1Click builds a
 * PartnerRecord from the boxes, lets Partners check it and then modify it (against the snapshot)
 * or add it, and afterWrite moves the partner list onto the written row. The class comes only from
 * the class form opened by btn8Click, and FormKeyDown steps Enter through fieldOrder.
 */
#include "masterdata/f_company_wh.h"
#include "app/formkit.h"
#include "app/categorytree.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

// Registers a factory that builds this dialog under the given parent.
REGISTER_FORM(Tt_company_wh, [](QWidget *parent) -> QDialog * { return new Tt_company_wh(parent); })

namespace {

// The current partner of the partner list; 0 when the list is empty.
int currentPartnerId()
{
    // Also returns 0 when the data module or its list is missing or no row is current; FormShow
    // then reads partner 0.
    Dataset *list = t_dm ? t_dm->qrycompanyinfo : nullptr;
    if (!list || list->isEmpty() || list->recNo() < 0)
        return 0;
    return int(list->asInteger(QStringLiteral("companyid")));
}

// The choices of the editable province box cbb1; a name typed that is not in the list is saved as
// typed, since boxes() reads currentText.
const char *const Provinces[] = {
    "北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏", "浙江", "安徽",
    "福建", "江西", "山东", "河南", "湖北", "湖南", "广东", "广西", "海南", "重庆", "四川", "贵州",
    "云南", "西藏", "陕西", "甘肃", "青海", "宁夏", "新疆", "香港", "澳门", "台湾",
};

// Each call builds a new label, because one widget can sit in only one grid cell.
QLabel *required()
{
    auto *label = new QLabel(QStringLiteral("必填项"));
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

} // namespace

Tt_company_wh::Tt_company_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_company_wh"));
    resize(520, 400);

    cbb2 = CategoryCombo(QStringLiteral("cbb2"), CategoryTable::partnerClasses());
    pickerOnly(cbb2);  // classes come from the picker
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxtxtdt9 = named(new QLineEdit, QStringLiteral("cxtxtdt9"));
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    cbb1 = named(new QComboBox, QStringLiteral("cbb1"));
    cbb1->setEditable(true);
    for (const char *province : Provinces)
        cbb1->addItem(QString::fromUtf8(province));
    // No province is preselected: index -1 and an empty edit text leave the box blank until the
    // user picks or types one.
    cbb1->setCurrentIndex(-1);
    cbb1->setEditText(QString());
    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    cxtxtdt5 = named(new QLineEdit, QStringLiteral("cxtxtdt5"));
    cxtxtdt6 = named(new QLineEdit, QStringLiteral("cxtxtdt6"));
    cxtxtdt7 = named(new QLineEdit, QStringLiteral("cxtxtdt7"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    // Hidden holder of the companyid that fill writes and boxes reads; in mode 1 it stays empty,
    // so boxes gives 0.
    cxtxtdt8 = named(new QLineEdit, QStringLiteral("cxtxtdt8"));
    cxtxtdt8->setVisible(false);
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"));
    btn8 = namedButton(QStringLiteral("..."), QStringLiteral("btn8"));
    btn8->setFixedWidth(28);
    // Kept out of the focus chain, so the picker is reached by a click or by Enter on an empty
    // class box.
    btn8->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout;
    int row = 0;
    // One grid row: caption in column 0, field in 1, an optional button in 2 and an optional mark
    // in 3, then the shared row counter advances.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr, QWidget *mark = nullptr) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        if (mark)
            grid->addWidget(mark, row, 3);
        ++row;
    };
    addRow(QStringLiteral("类别"), cbb2, btn8, required());
    addRow(QStringLiteral("单位名称"), cxtxtdt1, nullptr, required());
    addRow(QStringLiteral("联系人"), cxtxtdt9);
    addRow(QStringLiteral("地址"), cxtxtdt2);
    addRow(QStringLiteral("省份"), cbb1);
    addRow(QStringLiteral("开户银行"), cxtxtdt4);
    addRow(QStringLiteral("账号"), cxtxtdt5);
    addRow(QStringLiteral("开户名称"), cxtxtdt6);
    addRow(QStringLiteral("税号"), cxtxtdt7);
    addRow(QStringLiteral("备注"), cxtxtdt3);
    // The hidden id box sits below the last row and takes no space.
    grid->addWidget(cxtxtdt8, row, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &Tt_company_wh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_company_wh::btn2Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_company_wh::btn8Click);
}

// The Enter order used by FormKeyDown; btn1 is last, so Enter from the remark box reaches 保存.
QList<QWidget *> Tt_company_wh::fieldOrder() const
{
    return {cbb2, cxtxtdt1, cxtxtdt9, cxtxtdt2, cbb1, cxtxtdt4, cxtxtdt5, cxtxtdt6, cxtxtdt7, cxtxtdt3, btn1};
}

void Tt_company_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // Loads only on the first show, so a dialog that is hidden and shown again keeps its boxes and
    // mode.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_company_wh::hideEvent(QHideEvent *event)
{
    HelpBox::hide(QStringLiteral("rzgrpbx11"));
    Tt_base_1::hideEvent(event);
}

void Tt_company_wh::FormShow()
{
    // Copied once, so later changes to companywhmode do not affect this dialog; other modes get no
    // title and btn1Click ignores them.
    m_mode = companywhmode;
    switch (m_mode) {
    case 1: setWindowTitle(QStringLiteral("新增")); break;
    case 2: setWindowTitle(QStringLiteral("修改")); break;
    case 3: setWindowTitle(QStringLiteral("复制新增")); break;
    default: break;
    }
    HelpBox::show(QStringLiteral("rzgrpbx11"));
    if (m_mode == 2 || m_mode == 3) {
        try {
            // On a read failure the boxes stay empty and m_showed keeps its default.
            fill(Partners(Sql::connection()).read(currentPartnerId()));
            // The snapshot of the partner as loaded, which modify receives in mode 2.
            m_showed = boxes();
        } catch (const SqlError &e) {
            Dialogs::message(this, FailureText::message(QStringLiteral("读取往来单位失败"), e), Dialogs::applicationTitle(),
                             Dialogs::Icon::Critical);
        }
    }
    cxtxtdt1->setFocus();
}

void Tt_company_wh::fill(const PartnerRecord &r)
{
    cxtxtdt1->setText(r.companyinfo);
    cbb2->setEditText(r.khmc);
    cxtxtdt2->setText(r.address);
    cxtxtdt4->setText(r.khh);
    cxtxtdt5->setText(r.zh);
    cxtxtdt6->setText(r.khxm);
    cxtxtdt7->setText(r.sh);
    // Id 0 shows as an empty box, which boxes() reads back as 0.
    cxtxtdt8->setText(r.companyid ? QString::number(r.companyid) : QString());
    cxtxtdt9->setText(r.name);
    cbb1->setEditText(r.sf);
    cxtxtdt3->setText(r.bz);
}

PartnerRecord Tt_company_wh::boxes() const
{
    PartnerRecord r;
    // Empty or non-numeric text gives 0.
    r.companyid = cxtxtdt8->text().trimmed().toInt();
    r.companyinfo = cxtxtdt1->text();
    r.khmc = cbb2->currentText();
    r.name = cxtxtdt9->text();
    r.address = cxtxtdt2->text();
    r.sf = cbb1->currentText();
    r.khh = cxtxtdt4->text();
    r.zh = cxtxtdt5->text();
    r.khxm = cxtxtdt6->text();
    r.sh = cxtxtdt7->text();
    r.bz = cxtxtdt3->text();
    return r;
}

// The partner list shows the partner just written: after an add every
// partner (as the list's query now reads), after a change the list as it was.
void Tt_company_wh::afterWrite(int companyid)
{
    Dataset *list = t_dm ? t_dm->qrycompanyinfo : nullptr;
    if (!list)
        return;
    // Mode 2 reopens the list with its current query; adds reopen it on the whole table, so the
    // new partner is present even if the earlier query left it out.
    if (m_mode == 2)
        list->open();
    else
        list->open(QStringLiteral("select * from t_company_info"));
    // Example: with three rows and the written id in row 2, the loop moves to rows 0, 1, 2 and
    // stops there; if no row matches, the list falls back to its first row.
    for (int i = 0; i < list->recordCount(); ++i) {
        list->moveTo(i);
        if (list->asInteger(QStringLiteral("companyid")) == companyid)
            return;
    }
    if (!list->isEmpty())
        list->first();
}

void Tt_company_wh::btn1Click()
{
    if (m_mode < 1 || m_mode > 3)
        return;
    const PartnerRecord record = boxes();
    // Checked before any database work; the outcome's focus names the box to fix, the class box
    // for class errors and the name box otherwise.
    const PartnerOutcome check = Partners::checkInput(record);
    if (!check.message.isEmpty()) {
        Dialogs::showMessage(check.message, this);
        if (check.focus == PartnerOutcome::Field::Class)
            cbb2->setFocus();
        else
            cxtxtdt1->setFocus();
        return;
    }
    PartnerOutcome outcome;
    try {
        Partners rules(Sql::connection());
        // In mode 3 the copy goes through add like a new partner.
        outcome = m_mode == 2 ? rules.modify(m_showed, record) : rules.add(record);
        if (outcome.written)
            afterWrite(outcome.companyid);
        // An edit saved (or with nothing to save) goes on from the partner as stored now.
        if (m_mode == 2 && (outcome.written || outcome.message.isEmpty())) {
            // Rereads by the id in the boxes so that the snapshot for the next change matches the
            // stored row.
            fill(rules.read(record.companyid));
            m_showed = boxes();
        }
    } catch (const SqlError &e) {
        // Rolled back: nothing of this save is in the database.
        Dialogs::message(this, FailureText::message(QStringLiteral("保存失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    // Shown after the write, whether or not the partner was written.
    if (!outcome.message.isEmpty())
        Dialogs::showMessage(outcome.message, this);
    if (m_mode == 1) {
        // Ready for the next partner: class, contact and remark stay.
        for (QLineEdit *e : {cxtxtdt1, cxtxtdt2, cxtxtdt4, cxtxtdt5, cxtxtdt6, cxtxtdt7})
            e->clear();
        cbb1->setCurrentIndex(-1);
        cbb1->setEditText(QString());
        cxtxtdt1->setFocus();
    } else if (!outcome.written) {
        cxtxtdt1->setFocus();
    } else if (m_mode == 3) {
        // A written copy closes the dialog; a written change stays open on the refilled partner.
        close();
    }
}

void Tt_company_wh::btn2Click()
{
    close();
}

void Tt_company_wh::btn8Click()
{
    // Sets the class form's mode before opening it.
    flwhmode = 3;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_company_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    // The base handler zeroes the key once it has used it, as for Esc.
    if (key == 0)
        return;
    QWidget *focus = focusWidget();
    // The editable class combo hands focus to its inner line edit, so both count as the class box.
    const bool inClass = focus && (focus == cbb2 || focus == cbb2->lineEdit());
    const bool enter = isEnterKey(key);
    // Enter on 保存 or 退出 presses it.
    if (enter && (focus == btn1 || focus == btn2))
        return;
    if (enter) {
        // Enter never reaches the focused box; it only moves the focus.
        key = 0;
        if (inClass) {
            // An empty class box asks for the class; a filled one keeps the focus.
            if (cbb2->currentText().trimmed().isEmpty())
                btn8Click();
            return;
        }
        const QList<QWidget *> order = fieldOrder();
        // Stops one short of the end, since the last entry has no successor. Example: Enter in the
        // province box's line edit matches cbb1 at index 4 and focuses cxtxtdt4.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget *field = order.at(i);
            auto *combo = qobject_cast<QComboBox *>(field);
            if (focus == field || (combo && focus == combo->lineEdit())) {
                order.at(i + 1)->setFocus();
                return;
            }
        }
        // Enter on a widget outside the order is consumed without moving the focus.
        return;
    }
    // The class comes from the picker: typed characters are dropped, keys
    // that edit or move (Backspace, Delete, arrows) still work.
    if (inClass
        && ((key >= Qt::Key_Space && key < Qt::Key_Escape) || key == Qt::Key_unknown))
        key = 0;
}
