/*
 * Shows the drawer hand-over figures, lets the operator edit the amounts taken out and put in, and
 * settles through DrawerHandOver::settle. Fifteen boxes, two of them editable, are built from one
 * table and kept in m_boxes by object name, which box() looks up. showFigures fills the boxes, and
 * btn1Click reads them back into a HandOverBoxes. Editing either amount recomputes 钱箱结余 from 钱箱金额
 * and the two amounts, and m_filling holds that back while the code writes to the boxes itself. 结款
 * is enabled only after the opening figures were read.
 */
#include "pos/f_qxjb.h"

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "pos/drawerhandover.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

REGISTER_FORM(Tt_qxjb, [](QWidget *parent) -> QDialog * { return new Tt_qxjb(parent); })

namespace {

const char *const HelpBoxName = "rzgrpbx23";

// objectName, caption, editable.
struct BoxDef
{
    const char *name;
    const char *caption;
    bool editable;
};
// Entries are listed in grid order, three per row: entry i goes to row i/3, with its caption in
// column (i%3)*2 and its box in the next column; for example 本次入款, i = 13, lands in row 4, columns
// 2 and 3.
const BoxDef Boxes[] = {
    {"cxclcdt1", "钱箱金额", false}, {"cxclcdt2", "上次结余", false}, {"cxclcdt3", "现金收益", false},
    {"cxclcdt4", "截止流水", false}, {"cxclcdt5", "银联", false},     {"cxclcdt6", "充值", false},
    {"cxclcdt7", "客单", false},     {"cxclcdt8", "优惠", false},     {"cxclcdt9", "抹零", false},
    {"cxclcdt10", "折扣", false},    {"cxclcdt11", "实收", false},    {"cxclcdt12", "找零", false},
    {"cxclcdt13", "本次出款", true}, {"cxclcdt14", "本次入款", true}, {"cxclcdt15", "钱箱结余", false},
};

} // namespace

Tt_qxjb::Tt_qxjb(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_qxjb"));
    setWindowTitle(QStringLiteral("钱箱款出入"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("钱箱款出入"), this);
    title->setAlignment(Qt::AlignCenter);
    // The title keeps its own height: the boxes start right below it.
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    int i = 0;
    for (const BoxDef &d : Boxes) {
        // Only the two editable boxes get a numberEdit; the rest are plain line edits made
        // read-only.
        QLineEdit *e = d.editable ? numberEdit(QLatin1String(d.name), this) : named(new QLineEdit(this), QLatin1String(d.name));
        e->setReadOnly(!d.editable);
        m_boxes.insert(QLatin1String(d.name), e);
        grid->addWidget(new QLabel(QString::fromUtf8(d.caption), this), i / 3, (i % 3) * 2);
        grid->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    layout->addLayout(grid);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(new QLabel(QStringLiteral("备注"), this));
    cxmm1 = named(new QLineEdit(this), QStringLiteral("cxmm1"));
    noteRow->addWidget(cxmm1, 1);
    layout->addLayout(noteRow);
    cxchckbx1 = named(new QCheckBox(QStringLiteral("出款进入现金账户"), this), QStringLiteral("cxchckbx1"));
    layout->addWidget(cxchckbx1);
    layout->addStretch(1);  // height to spare goes above the buttons
    auto *buttons = new QHBoxLayout;
    btn3 = namedButton(QStringLiteral("钱箱款出入历史"), QStringLiteral("btn3"), this);
    buttons->addWidget(btn3);
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("结款(F2)"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);
    // As large as its boxes need, not the base form's size.
    resize(sizeHint());

    connect(btn1, &QPushButton::clicked, this, &Tt_qxjb::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::close);
    connect(btn3, &QPushButton::clicked, this, &Tt_qxjb::btn3Click);
    // Both editable boxes share amountChanged, which is told which box changed.
    for (const char *name : {"cxclcdt13", "cxclcdt14"}) {
        QLineEdit *e = box(name);
        connect(e, &QLineEdit::textChanged, this, [this, e] { amountChanged(e); });
    }
}

void Tt_qxjb::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    HelpBox::show(QLatin1String(HelpBoxName));
    HandOverBoxes b;
    // Without the figures there is nothing to settle: 结款 stays off, and
    // the operator is told why.
    btn1->setEnabled(false);
    // Returning on a read failure leaves 结款 disabled and the boxes empty.
    if (!guarded(QStringLiteral("读取待结款单据失败，不能结款"), [&] { b = DrawerHandOver::opening(Sql::connection()); }))
        return;
    showFigures(b);
    btn1->setEnabled(true);
    box("cxclcdt13")->setFocus();
    box("cxclcdt13")->selectAll();
}

void Tt_qxjb::showFigures(const HandOverBoxes &b)
{
    // cxclcdt14 is written with m_filling set, so its change does not compute a balance early.
    // cxclcdt13 is written last, after 钱箱金额 and 本次入款 are in place, so its change computes 钱箱结余
    // from the new figures.
    m_filling = true;
    box("cxclcdt14")->setText(b.in);
    m_filling = false;
    box("cxclcdt1")->setText(b.drawer);
    box("cxclcdt2")->setText(b.lastBalance);
    box("cxclcdt3")->setText(b.cash);
    box("cxclcdt4")->setText(b.lastNumber);
    box("cxclcdt5")->setText(b.bankCard);
    box("cxclcdt6")->setText(b.storedValue);
    box("cxclcdt7")->setText(b.tickets);
    box("cxclcdt8")->setText(b.discount);
    box("cxclcdt9")->setText(b.roundOff);
    box("cxclcdt10")->setText(b.markdown);
    box("cxclcdt11")->setText(b.tendered);
    box("cxclcdt12")->setText(b.change);
    box("cxclcdt13")->setText(b.out);
}

void Tt_qxjb::closeEvent(QCloseEvent *event)
{
    HelpBox::hide(QLatin1String(HelpBoxName));
    Tt_base_1::closeEvent(event);
}

void Tt_qxjb::amountChanged(QLineEdit *changed)
{
    // This is skipped while the code fills boxes itself, including the "0" written below, so that
    // write does not re-enter.
    if (m_filling)
        return;
    // A cleared amount becomes a selected "0", so typing replaces it and the balance never reads
    // an empty box.
    if (changed->text().isEmpty()) {
        m_filling = true;
        changed->setText(QStringLiteral("0"));
        changed->selectAll();
        m_filling = false;
    }
    box("cxclcdt15")->setText(
        DrawerHandOver::balance(box("cxclcdt1")->text(), box("cxclcdt13")->text(), box("cxclcdt14")->text()));
}

void Tt_qxjb::btn1Click()
{
    // Enter on 结款 calls this method directly rather than through the button, so the enabled state
    // is checked here too.
    if (!btn1->isEnabled())
        return;
    // Both amounts must pass as money before anything is gathered, and the first failure stops the
    // settle.
    if (!readNumberBox(box("cxclcdt13"), QStringLiteral("本次出款"), NumberRule::money())
        || !readNumberBox(box("cxclcdt14"), QStringLiteral("本次入款"), NumberRule::money()))
        return;
    // The figures go to settle as the boxes show them, together with the note, whether 出款进入现金账户 is
    // ticked, and the current user.
    HandOverBoxes b;
    b.drawer = box("cxclcdt1")->text();
    b.lastBalance = box("cxclcdt2")->text();
    b.cash = box("cxclcdt3")->text();
    b.lastNumber = box("cxclcdt4")->text();
    b.bankCard = box("cxclcdt5")->text();
    b.storedValue = box("cxclcdt6")->text();
    b.tickets = box("cxclcdt7")->text();
    b.discount = box("cxclcdt8")->text();
    b.roundOff = box("cxclcdt9")->text();
    b.markdown = box("cxclcdt10")->text();
    b.tendered = box("cxclcdt11")->text();
    b.change = box("cxclcdt12")->text();
    b.out = box("cxclcdt13")->text();
    b.in = box("cxclcdt14")->text();
    b.balance = box("cxclcdt15")->text();
    b.note = cxmm1->text();
    // The wait notice is raised before settle and cleared with an empty text right after it.
    ShowWait(QStringLiteral("正在处理钱箱金额，请稍候..."));
    const HandOverResult r = DrawerHandOver::settle(Sql::connection(), b, cxchckbx1->isChecked(), Session::userId());
    ShowWait(QString());
    switch (r.outcome) {
    case HandOverResult::Settled:
        Dialogs::showMessage(QStringLiteral("结算成功"), this);
        close();
        return;
    case HandOverResult::Changed:
        // What the window showed is no longer what waits: book nothing,
        // show the figures as they are now for the operator to count again.
        showFigures(r.fresh);
        Dialogs::showMessage(QStringLiteral("待结款单据已有变动（其他收款机已结款），未结款。\n已显示最新金额，请核对后重新结款。"),
                             this);
        box("cxclcdt13")->setFocus();
        box("cxclcdt13")->selectAll();
        return;
    // A refusal keeps the window and its figures, with focus back on 本次出款.
    case HandOverResult::Refused:
        Dialogs::showMessage(r.reason, this);
        box("cxclcdt13")->setFocus();
        box("cxclcdt13")->selectAll();
        return;
    // A failure shows a critical box under the application title and leaves the window as it was.
    case HandOverResult::Failed:
        Dialogs::message(this, r.reason, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }
}

void Tt_qxjb::btn3Click()
{
    bool allowed = false;
    if (!guarded([&] { allowed = CheckRight(QStringLiteral("钱箱出入款历史")); }))
        return;
    // History needs its own right, which is checked each time the button is pressed.
    if (!allowed) {
        Dialogs::showMessage(QStringLiteral("您没有[钱箱出入款历史]权限，请联系系统管理员赋予权限"), this);
        return;
    }
    // The mode is set before the detail form is opened.
    qxjbdetailmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_qxjb_detail"), this);
}

void Tt_qxjb::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    if (!isEnterKey(key))
        return;
    // Enter walks from 本次出款 to 本次入款 to 备注 to 结款, and on 结款 it settles; on any other widget the key
    // is left for others.
    QWidget *f = focusWidget();
    if (f == box("cxclcdt13"))
        box("cxclcdt14")->setFocus();
    else if (f == box("cxclcdt14"))
        cxmm1->setFocus();
    else if (f == cxmm1)
        btn1->setFocus();
    else if (f == btn1)
        btn1Click();
    else
        return;
    key = 0;
}
