/*
 * Two dialogs over the shared `t_dm->memberdj` dataset. Tt_member_dj lists the member levels: it
 * manages them in mode 1, and in mode 2 it also picks one, writing its name and discount into
 * Tt_member_wh. Tt_member_dj_wh adds a level (mode 0) or edits the current one (mode 1) through
 * `MemberLevels::save`. After a save or delete, `reloadLevels` reopens the list and moves to the
 * saved row. Both dialogs show the same help box while visible and hide it when they hide.
 */
#include "promotions/f_member_dj.h"

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "promotions/memberforms.h"
#include "promotions/promotionfeedback.h"
#include "promotions/memberrecords.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// One factory for each of the two dialogs in this file.
REGISTER_FORM(Tt_member_dj, [](QWidget *parent) -> QDialog * { return new Tt_member_dj(parent); })
REGISTER_FORM(Tt_member_dj_wh, [](QWidget *parent) -> QDialog * { return new Tt_member_dj_wh(parent); })

namespace {

// Name of the help box each dialog shows in its first `showEvent` and hides in `hideEvent`.
const QString LevelHelpBox = QStringLiteral("rzgrpbx7");

// Reopens the whole level list and scans it row by row, stopping on the row whose ID equals
// `keepId`. If no row matches, for example `keepId` 0 after a delete, the cursor goes to the first
// row; an empty list is left as it is.
void reloadLevels(qint64 keepId)
{
    Dataset *levels = t_dm->memberdj;
    MemberForms::reopen(levels, QStringLiteral("select * from t_member_dj"));
    for (int row = 0; row < levels->recordCount(); ++row) {
        levels->moveTo(row);
        if (levels->asInteger(QStringLiteral("ID")) == keepId)
            return;
    }
    if (!levels->isEmpty())
        levels->first();
}

} // namespace

Tt_member_dj::Tt_member_dj(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_member_dj"));
    setWindowTitle(QStringLiteral("会员等级"));
    // `memberdjmode` is read once here: 1 is manage, as set by Tt_member; 2 is picker.
    m_mode = memberdjmode;

    btn5 = namedButton(QStringLiteral("导出"), QStringLiteral("btn5"));
    btn6 = namedButton(QStringLiteral("打印"), QStringLiteral("btn6"));
    btn7 = namedButton(QStringLiteral("计算"), QStringLiteral("btn7"));
    btn8 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn8"));
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("会员等级"));
    QFont big = title->font();
    big.setPointSize(14);
    big.setBold(true);
    title->setFont(big);
    top->addWidget(title);
    top->addStretch(1);
    for (QPushButton *b : {btn5, btn6, btn7, btn8})
        top->addWidget(b);

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("会员等级"), QStringLiteral("hydj"), QString(), 120);
    cxgrd1->addColumn(QStringLiteral("等级积分"), QStringLiteral("djjf"), QStringLiteral("0.00"), 80);
    cxgrd1->addColumn(QStringLiteral("等级折扣"), QStringLiteral("djzk"), QString(), 70);
    GridColumn on;
    on.caption = QStringLiteral("启用折扣");
    on.field = QStringLiteral("zkqy");
    on.width = 60;
    on.checkBox = true;
    cxgrd1->addColumn(on);
    GridColumn remark;
    remark.caption = QStringLiteral("备注");
    remark.field = QStringLiteral("bz");
    remark.width = 200;
    remark.memo = true;
    cxgrd1->addColumn(remark);
    cxgrd1->setDataset(t_dm->memberdj);
    pm1 = MemberForms::printMenu(this, cxgrd1, QStringLiteral("会员等级"), QStringLiteral("会员等级"));

    btn1 = namedButton(QStringLiteral("新增"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("修改"), QStringLiteral("btn2"));
    btn3 = namedButton(QStringLiteral("删除"), QStringLiteral("btn3"));
    btn4 = namedButton(QStringLiteral("选择会员等级"), QStringLiteral("btn4"));
    btn9 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn9"));
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {btn1, btn2, btn3})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(btn4);
    bottom->addWidget(btn9);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxgrd1, 1);
    layout->addLayout(bottom);

    connect(btn1, &QPushButton::clicked, this, &Tt_member_dj::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_member_dj::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_member_dj::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_member_dj::btn4Click);
    connect(btn5, &QPushButton::clicked, this, [this] { ExportGridDialog(cxgrd1); });
    connect(btn6, &QPushButton::clicked, this, [this] { pm1->popupAtCursor(); });
    connect(btn7, &QPushButton::clicked, this, [this] { ShellLaunch::runCalculator(this); });
    connect(btn8, &QPushButton::clicked, this, [] { ShellLaunch::openHelp(); });
    connect(btn9, &QPushButton::clicked, this, &QDialog::close);
    // A double-click picks the level in mode 2 and opens the edit dialog otherwise.
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] {
        if (m_mode == 2)
            btn4Click();
        else
            btn2Click();
    });
    // Enter in the grid always goes to `btn4Click`, which does nothing outside mode 2, but the key
    // is consumed in every mode.
    cxgrd1->view()->installEventFilter(new KeyPressHandler(cxgrd1->view(), [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        btn4Click();
        return true;
    }));
}

void Tt_member_dj::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    HelpBox::show(LevelHelpBox);
    // The select button is shown only in picker mode, and the level list is reloaded on the first
    // show only.
    btn4->setVisible(m_mode == 2);
    guarded([] { MemberForms::reopen(t_dm->memberdj, QStringLiteral("select * from t_member_dj")); });
    cxgrd1->view()->setFocus();
}

void Tt_member_dj::hideEvent(QHideEvent *event)
{
    HelpBox::hide(LevelHelpBox);
    Tt_base_1::hideEvent(event);
}

bool Tt_member_dj::hasRows() const
{
    Dataset *d = t_dm->memberdj;
    return d->isActive() && !d->isEmpty() && !d->eof();
}

void Tt_member_dj::btn1Click()
{
    // `memberdjwhmode` 0 asks the edit dialog for a new level and 1 for editing the current one,
    // so `btn2Click` needs a current row.
    memberdjwhmode = 0;
    FormRegistry::openModal(QStringLiteral("Tt_member_dj_wh"), this);
}

void Tt_member_dj::btn2Click()
{
    if (!hasRows())
        return;
    memberdjwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_member_dj_wh"), this);
}

void Tt_member_dj::btn3Click()
{
    if (!hasRows())
        return;
    Dataset *d = t_dm->memberdj;
    const QString name = d->asString(QStringLiteral("hydj"));
    // Name and ID are read before the question so that the prompt and the delete refer to the same
    // row.
    const qint64 id = d->asInteger(QStringLiteral("ID"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除会员等级\"%1\"信息吗?").arg(name), QStringLiteral("小提示")))
        return;
    // If the guarded block reports failure, no success message is shown. On success
    // `reloadLevels(0)` leaves the cursor on the first level.
    if (!guarded([&] {
            MemberLevels(Sql::connection()).remove(id);
            reloadLevels(0);
        }))
        return;
    Dialogs::showMessage(QStringLiteral("删除成功！"), this);
}

void Tt_member_dj::btn4Click()
{
    if (m_mode != 2 || !hasRows())
        return;
    Dataset *d = t_dm->memberdj;
    const QString level = d->asString(QStringLiteral("hydj"));
    // The discount is sent as whole-number text. The second target also names `cxtxtdt8` besides
    // `cxclcdt6`.
    const QString discount = QString::number(d->asInteger(QStringLiteral("djzk")));
    Pick::deliver({QStringLiteral("Tt_member_wh"), QStringLiteral("cxtxtdt7"), QString()}, level);
    Pick::deliver({QStringLiteral("Tt_member_wh"), QStringLiteral("cxclcdt6"), QStringLiteral("cxtxtdt8")}, discount);
    close();
}

// --- the level dialog ------------------------------------------------------------------

Tt_member_dj_wh::Tt_member_dj_wh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_member_dj_wh"));
    setWindowTitle(QStringLiteral("会员等级"));
    // `memberdjwhmode` is read once at construction; Tt_member_dj sets it just before opening this
    // dialog.
    m_mode = memberdjwhmode;

    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxclcdt1 = numberEdit(QStringLiteral("cxclcdt1"), nullptr, 2);
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    // The discount box takes digits only, which matches loading it through `asInteger` in
    // `showEvent`.
    acceptDigitsOnly(cxtxtdt2);
    cxchckbx1 = named(new QCheckBox(QStringLiteral("启用等级折扣(启用等级折扣后,会员价格失效，执行以零售价为标准的会员等级折扣)")),
                      QStringLiteral("cxchckbx1"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("会员等级")), 0, 0);
    g->addWidget(cxtxtdt1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("等级积分")), 1, 0);
    g->addWidget(cxclcdt1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("等级折扣")), 2, 0);
    g->addWidget(cxtxtdt2, 2, 1);
    g->addWidget(cxchckbx1, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("备注")), 4, 0);
    g->addWidget(cxtxtdt3, 4, 1);
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &Tt_member_dj_wh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::close);
    resize(520, sizeHint().height());
}

void Tt_member_dj_wh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    HelpBox::show(LevelHelpBox);
    // The boxes are cleared first so that add mode starts blank. Edit mode fills them, and `m_id`,
    // from the current level only when one exists.
    clearInputs();
    Dataset *d = t_dm->memberdj;
    if (m_mode == 1 && d->isActive() && !d->isEmpty() && !d->eof()) {
        m_id = d->asInteger(QStringLiteral("ID"));
        cxtxtdt1->setText(d->asString(QStringLiteral("hydj")));
        cxtxtdt2->setText(QString::number(d->asInteger(QStringLiteral("djzk"))));
        cxtxtdt3->setText(d->asString(QStringLiteral("bz")));
        cxclcdt1->setText(MemberNumbers::text(d->asFloat(QStringLiteral("djjf"))));
        cxchckbx1->setChecked(d->asBool(QStringLiteral("zkqy")));
    }
    cxtxtdt1->setFocus();
}

void Tt_member_dj_wh::hideEvent(QHideEvent *event)
{
    HelpBox::hide(LevelHelpBox);
    Tt_base_1::hideEvent(event);
}

void Tt_member_dj_wh::clearInputs()
{
    for (QLineEdit *e : {cxtxtdt1, cxclcdt1, cxtxtdt2, cxtxtdt3})
        e->clear();
    cxchckbx1->setChecked(false);
}

void Tt_member_dj_wh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    // Enter in a line edit or the check box moves focus to the next control, and `key` is set to 0
    // so the key is not handled again.
    if (isEnterKey(key) && (qobject_cast<QLineEdit *>(focusWidget()) || focusWidget() == cxchckbx1)) {
        key = 0;
        focusNextChild();
    }
}

void Tt_member_dj_wh::btn1Click()
{
    // An empty or blank level name is refused; the refusal names `cxtxtdt1` along with the
    // message.
    if (cxtxtdt1->text().trimmed().isEmpty()) {
        PromotionFeedback::report(this, PromotionResult::refused(QStringLiteral("请输入会员等级名称"), QStringLiteral("cxtxtdt1")));
        return;
    }
    // Empty points are saved as 0.
    if (cxclcdt1->text().trimmed().isEmpty())
        cxclcdt1->setText(QStringLiteral("0"));
    // The discount is required while it is enabled (MemberLevels::save).
    if (cxtxtdt2->text().trimmed().isEmpty() && !cxchckbx1->isChecked())
        cxtxtdt2->setText(QStringLiteral("0"));
    PromotionResult r;
    qint64 saved = 0;
    if (!guarded([&] {
            // Edit mode passes `m_id` and add mode passes 0; `saved` receives the id of the stored
            // level.
            r = MemberLevels(Sql::connection())
                    .save(m_mode == 1 ? m_id : 0, cxtxtdt1->text(), cxclcdt1->text(), cxtxtdt2->text(),
                          cxchckbx1->isChecked(), cxtxtdt3->text(), &saved);
        }))
        return;
    // A refused save stops here, and the dialog keeps the input for correction.
    if (!PromotionFeedback::report(this, r))
        return;
    // The list behind the dialog is reopened on the saved level, so it becomes the current row.
    guarded([&] { reloadLevels(saved); });
    // After an edit the dialog stays open with its values. After an add it clears the boxes for
    // the next level.
    if (m_mode == 1) {
        Dialogs::showMessage(QStringLiteral("会员等级修改成功"), this);
        return;
    }
    Dialogs::showMessage(QStringLiteral("会员等级新增成功"), this);
    clearInputs();
    cxtxtdt1->setFocus();
}
