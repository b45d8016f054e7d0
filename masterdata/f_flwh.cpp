/*
 * Runs one form that maintains a category tree and, for callers that name a target, also picks
 * from it; the caller mode flwhmode chooses which. modeInfo turns the mode into the tree's table,
 * captions and pick target, and every handler reads it again instead of keeping a copy. The tree
 * is loaded on first show, and clicking a node fills the name, parent and remark boxes. "新增" and
 * "修改" each take two presses: the first unlocks the boxes and sets the caption to "保存", and the
 * second writes through CategoryTreeEditor. "选择", a double click or a typed key writes the
 * selected name into the caller's control, moves focus there and closes the form.
 */
#include "masterdata/f_flwh.h"
#include "app/formkit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "database/f_dm.h"
#include "app/formregistry.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

namespace {

// Background colour of the read-only boxes. Clearing the style sheet removes it again.
const char *const SkyBlue = "#A6CAF0";

// A character typed in the tree, or Enter, picks; every other key (arrows,
// Home, Tab, Delete, Backspace, F-keys) keeps its usual meaning.
class TreeKeyFilter : public QObject
{
public:
    // The form is the filter's QObject parent, so the filter is destroyed with the form.
    explicit TreeKeyFilter(Tt_flwh *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Returning true consumes the key, so the tree's own keyboard search never runs. The
            // key text is passed on, but tv1KeyPress ignores it and just picks.
            if (isTypedCharacter(key) || isEnterKey(key->key())) {
                m_form->tv1KeyPress(key->text());
                return true;
            }
        }
        // Keys that are not picks, and all other events, get the default handling.
        return QObject::eventFilter(watched, event);
    }

private:
    Tt_flwh *m_form;
};

} // namespace

// Registers a factory under the class name so other forms can open this one through FormRegistry.
REGISTER_FORM(Tt_flwh, [](QWidget *parent) -> QDialog * { return new Tt_flwh(parent); })

bool Tt_flwh::modeInfo(int mode, Mode *info)
{
    // For out-of-range modes, *info is left untouched and callers return without doing anything.
    if (mode < 1 || mode > 21)
        return false;
    // Warehouses are the default. Only modes 1, 3, 4, 5, 18 and 19 replace the table and wording
    // below.
    Mode m;
    const QString store = QStringLiteral("仓库维护");
    m.table = CategoryTable::warehouses();
    m.caption = store;
    m.nameLabel = QStringLiteral("仓库名称");
    m.parentLabel = QStringLiteral("上级仓库名称");
    m.prefix = QStringLiteral("您操作的仓库是:");
    // An empty focus name means btn5Click moves no focus after the pick.
    auto target = [](const char *form, const char *control, const char *focus = "") {
        return Pick::Target{QLatin1String(form), QLatin1String(control), QLatin1String(focus)};
    };
    switch (mode) {
    case 1:
    case 4:
        m.table = CategoryTable::departments();
        m.caption = QStringLiteral("部门维护");
        m.nameLabel = QStringLiteral("部门名称");
        m.parentLabel = QStringLiteral("上级部门名称");
        m.prefix = QStringLiteral("您操作的部门名称是:");
        // Mode 1 picks into Tt_user_wh's cbb2 and mode 4 into Tt_company_fz's cbb2. Neither moves
        // focus afterwards.
        m.target = mode == 1 ? target("Tt_user_wh", "cbb2") : target("Tt_company_fz", "cbb2");
        break;
    case 3:
    case 5:
        // Modes 3 and 5 differ only in table, prefix and target; they share the caption and
        // labels.
        m.table = mode == 3 ? CategoryTable::partnerClasses() : CategoryTable::goodsClasses();
        m.caption = QStringLiteral("类别维护");
        m.nameLabel = QStringLiteral("类别名称");
        m.parentLabel = QStringLiteral("上级类别名称");
        m.prefix = mode == 3 ? QStringLiteral("您操作的客户分类是:") : QStringLiteral("您操作的商品分类是:");
        m.target = mode == 3 ? target("Tt_company_wh", "cbb2") : target("Tt_goods_wh", "cbb2");
        break;
    case 18:
    case 19:
        m.table = CategoryTable::reasons();
        m.caption = QStringLiteral("异动原因");
        m.nameLabel = QStringLiteral("异动原因");
        m.parentLabel = QStringLiteral("上级异动原因");
        m.prefix = QStringLiteral("您操作的异动原因是:");
        // For both reason modes, the pick goes to cxtxtdt2 and focus then moves to cxtxtdt4 of the
        // stock-out or stock-in form.
        m.target = mode == 18 ? target("Tt_yd_ck", "cxtxtdt2", "cxtxtdt4") : target("Tt_yd_rk", "cxtxtdt2", "cxtxtdt4");
        break;
    // With no target form, btn5Click returns before writing or closing, so mode 2 never picks.
    case 2: break;  // the main menu: maintenance only
    case 6: m.target = target("Tt_buy_rk", "cbb1", "cxtxtdt4"); break;
    case 7: m.target = target("Tt_buy_th", "cbb1", "cxtxtdt4"); break;
    case 8: m.target = target("Tt_goods_wh", "cxtxtdt10", "cxclcdt1"); break;
    case 9: m.target = target("Tt_sale_ck", "cbb1", "cxtxtdt4"); break;
    case 10: m.target = target("Tt_sale_th", "cbb1", "cxclcdt1"); break;
    case 11: m.target = target("Tt_check_ck", "cxtxtdt1", "cxtxtdt3"); break;
    case 12: m.target = target("Tt_check_rk", "cxtxtdt1", "cxtxtdt3"); break;
    case 13: m.target = target("Tt_sale_ls_th", "cbb2", "cxtxtdt4"); break;
    case 14: m.target = target("Tt_yd_rk", "cbb1", "cxtxtdt4"); break;
    case 15: m.target = target("Tt_yd_ck", "cbb1", "cxtxtdt4"); break;
    case 16: m.target = target("Tt_store_yd", "cxtxtdt1", "cxtxtdt2"); break;
    case 17: m.target = target("Tt_store_yd", "cxtxtdt2", "cxtxtdt3"); break;
    case 20: m.target = target("Tt_cfkb", "cbb1", "cxtxtdt4"); break;
    case 21: m.target = target("Tt_cfkb", "cbb7", "cxtxtdt3"); break;
    }
    // info may be null when only the validity of the mode is wanted.
    if (info)
        *info = m;
    return true;
}

Tt_flwh::Tt_flwh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_flwh"));
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    // Typed characters and Enter in the tree are routed to tv1KeyPress; see TreeKeyFilter.
    tv1->installEventFilter(new TreeKeyFilter(this));
    edt11 = named(new QLineEdit, QStringLiteral("edt11"));
    edt17 = named(new QLineEdit, QStringLiteral("edt17"));
    edt18 = named(new QLineEdit, QStringLiteral("edt18"));
    lbl11 = named(new QLabel, QStringLiteral("lbl11"));
    lbl17 = named(new QLabel, QStringLiteral("lbl17"));
    // Stays hidden until the first node click, which fills it with the mode's prefix and the node
    // name.
    lbl1 = keepingItsPlace(named(new QLabel, QStringLiteral("lbl1")));
    lbl1->setVisible(false);
    auto *lblRemark = new QLabel(QStringLiteral("备注"));
    btn1 = namedButton(QStringLiteral("新增"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("修改"), QStringLiteral("btn2"));
    btn3 = namedButton(QStringLiteral("删除"), QStringLiteral("btn3"));
    btn4 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn4"));
    btn5 = namedButton(QStringLiteral("选择"), QStringLiteral("btn5"));
    // With TabFocus, a mouse click on a button does not take the keyboard focus.
    for (QPushButton *b : {btn1, btn2, btn3, btn4, btn5})
        b->setFocusPolicy(Qt::TabFocus);

    auto *left = new QVBoxLayout;
    left->addWidget(lbl1);
    left->addWidget(tv1, 1);
    auto *boxes = new QGridLayout;
    boxes->addWidget(lbl11, 0, 0);
    boxes->addWidget(edt11, 0, 1);
    boxes->addWidget(lbl17, 1, 0);
    boxes->addWidget(edt17, 1, 1);
    boxes->addWidget(lblRemark, 2, 0);
    boxes->addWidget(edt18, 2, 1);
    boxes->setRowStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // 选择 comes before 退出(Esc) in the row, unlike the creation order above.
    for (QPushButton *b : {btn1, btn2, btn3, btn5, btn4})
        buttons->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addLayout(boxes, 1);
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 2);
    main->addLayout(right, 3);

    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this] { tv1DblClick(); });
    connect(btn1, &QPushButton::clicked, this, &Tt_flwh::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_flwh::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_flwh::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_flwh::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_flwh::btn5Click);
    // Boxes start read-only; only the first press of 新增 or 修改 unlocks them.
    setBoxesEditable(false);
}

void Tt_flwh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only, so hiding and showing the form again does not reload
    // the tree.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_flwh::FormShow()
{
    Mode mode;
    // An invalid mode leaves the tree empty and the caption unset.
    if (!modeInfo(flwhmode, &mode))
        return;
    guarded([&] { loadTree(mode); });
}

void Tt_flwh::loadTree(const Mode &mode)
{
    // Clearing first keeps a reload from adding the nodes twice. The closing
    // setBoxesEditable(false) is what locks the boxes again after a successful write.
    tv1->clear();
    setWindowTitle(mode.caption);
    lbl11->setText(mode.nameLabel);
    lbl17->setText(mode.parentLabel);
    LoadCategoryTree(tv1, Sql::connection(), mode.table);
    setBoxesEditable(false);
}

void Tt_flwh::treefind(const QString &name, QTreeWidgetItem *node)
{
    Mode mode;
    // Searches the current mode's table for name under node; an invalid mode searches nothing.
    if (modeInfo(flwhmode, &mode))
        guarded([&] { ::treefind(Sql::connection(), mode.table, name, node); });
}

void Tt_flwh::setBoxesEditable(bool editable)
{
    // The empty style used for editable boxes removes the sky-blue background.
    const QString style = editable ? QString() : QStringLiteral("QLineEdit { background-color: %1; }").arg(SkyBlue);
    for (QLineEdit *e : {edt11, edt17, edt18}) {
        e->setReadOnly(!editable);
        e->setStyleSheet(style);
    }
}

// The caption is the only state of the two-press buttons: btn1Click and btn2Click compare it with
// "保存" to decide whether to arm or to save.
void Tt_flwh::setSaving(QPushButton *button, bool saving, const QString &firstCaption)
{
    button->setText(saving ? QStringLiteral("保存") : firstCaption);
    button->setStyleSheet(saving ? QStringLiteral("color: red;") : QString());
}

void Tt_flwh::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
}

void Tt_flwh::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    // Only a current node that is also selected fills the boxes.
    if (!node || !node->isSelected())
        return;
    Mode mode;
    if (!modeInfo(flwhmode, &mode))
        return;
    edt11->setText(node->text(0));
    lbl1->setText(mode.prefix + node->text(0));
    lbl1->setVisible(true);
    guarded([&] {
        // The remark is looked up by the trimmed name just written into edt11.
        edt18->setText(CategoryTreeEditor(Sql::connection(), mode.table).remarkOf(edt11->text().trimmed()));
    });
    // A top-level node has no parent, so the parent box is emptied.
    edt17->setText(node->parent() ? node->parent()->text(0) : QString());
}

void Tt_flwh::btn1Click()
{
    Mode mode;
    // If the right check refuses, the boxes and caption stay as they were.
    if (!modeInfo(flwhmode, &mode) || !MayMaintainTree(mode.table, this))
        return;
    setBoxesEditable(true);
    // The boxes are unlocked on both presses. The first press only arms the button; the second one
    // saves.
    if (btn1->text() != QStringLiteral("保存")) {
        focusForTyping(edt11);
        setSaving(btn1, true, QStringLiteral("新增"));
        return;
    }
    guarded([&] {
        // Name, parent and remark are passed untrimmed; showEditResult decides the reload, message
        // and button state.
        showEditResult(CategoryTreeEditor(Sql::connection(), mode.table).addNode(edt11->text(), edt17->text(), edt18->text()),
                       mode, btn1, QStringLiteral("新增"));
    });
}

void Tt_flwh::btn2Click()
{
    Mode mode;
    if (!modeInfo(flwhmode, &mode) || !MayMaintainTree(mode.table, this))
        return;
    setBoxesEditable(true);
    if (btn2->text() != QStringLiteral("保存")) {
        focusForTyping(edt11);
        // The name at arming time is kept so modify can find the node even after edt11 has been
        // retyped.
        m_oldName = edt11->text();
        setSaving(btn2, true, QStringLiteral("修改"));
        return;
    }
    guarded([&] {
        showEditResult(CategoryTreeEditor(Sql::connection(), mode.table)
                           .modify(m_oldName, edt11->text(), edt17->text(), edt18->text()),
                       mode, btn2, QStringLiteral("修改"));
    });
}

// The outcome of a second press of "新增" or "修改": reload, message, boxes and caption.
void Tt_flwh::showEditResult(const TreeEditResult &r, const Mode &mode, QPushButton *button, const QString &firstCaption)
{
    // Without a write there is no reload, so the boxes stay editable and the caption stays "保存"
    // unless resetButton asks otherwise.
    if (r.written)
        loadTree(mode);
    if (!r.message.isEmpty())
        Dialogs::showMessage(r.message, this);
    if (r.clearParent)
        edt17->clear();
    if (r.resetButton)
        setSaving(button, false, firstCaption);
}

void Tt_flwh::btn3Click()
{
    Mode mode;
    if (!modeInfo(flwhmode, &mode) || !MayMaintainTree(mode.table, this))
        return;
    QTreeWidgetItem *node = tv1->currentItem();
    // Both a non-empty name box and a selected current node are required.
    if (edt11->text().trimmed().isEmpty() || !node || !node->isSelected()) {
        Dialogs::showMessage(QStringLiteral("\n请选择将要删除的分类！"), this);
        return;
    }
    // The node the checks run on is the node that is deleted, whatever the
    // name box has been edited to since.
    guarded([&] {
        const TreeEditResult r = CategoryTreeEditor(Sql::connection(), mode.table).remove(node->text(0), true);
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        // Only a confirmed write removes the item and reloads the tree.
        if (r.written) {
            delete node;
            loadTree(mode);
        }
    });
}

void Tt_flwh::btn4Click()
{
    close();
}

void Tt_flwh::btn5Click()
{
    Mode mode;
    // A mode without a target form leaves the button inert and the form open.
    if (!modeInfo(flwhmode, &mode) || mode.target.form.isEmpty())
        return;
    QTreeWidgetItem *node = tv1->currentItem();
    // Without a selected node nothing is written, but focus still moves and the form still closes.
    if (node && node->isSelected()) {
        edt11->setText(node->text(0));
        // The trimmed node name is what the caller's control receives.
        Pick::writeValue(Pick::findControl(mode.target.form, mode.target.control), edt11->text().trimmed());
    }
    if (!mode.target.focus.isEmpty())
        Pick::focus(mode.target.form, mode.target.focus);
    close();
}

void Tt_flwh::tv1DblClick()
{
    // A double click behaves exactly like 选择.
    btn5Click();
}

void Tt_flwh::tv1KeyPress(const QString &)
{
    // Every typed character or Enter picks, whatever the key text.
    btn5Click();
}
