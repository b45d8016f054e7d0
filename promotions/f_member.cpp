/*
 * A member-card dialog that lists the rows of the shared `t_dm->member` dataset in a grid and acts
 * on the grid's current row. Searches, deletes and the birthday list all re-run that dataset, so
 * other forms reading it see the same current member. Edit, level, gift, wallet and report actions
 * first set a global mode variable such as `memberwhmode` or `memberczmode` and then open another
 * registered form that reads it. In picker modes 2 and 3, Enter, a typed character or a
 * double-click copies the current row into named boxes of the calling form and closes the dialog.
 * `FormShow` runs once, on the first show, and chooses the initial query from `m_mode`.
 */
#include "promotions/f_member.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "promotions/memberforms.h"
#include "promotions/memberrecords.h"
#include "promotions/memberwallet.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

// The factory given to REGISTER_FORM builds a new Tt_member with the supplied parent.
REGISTER_FORM(Tt_member, [](QWidget *parent) -> QDialog * { return new Tt_member(parent); })

namespace {

// Key under the CHAXUN ini section that holds the caption of the last chosen search field;
// `cbb1Change` writes it and `FormShow` reads it back.
const char *const MemberChaxun = "MEMBERCHAXUN";

} // namespace

Tt_member::Tt_member(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_member"));
    setWindowTitle(QStringLiteral("会员管理"));
    // The caller mode is copied once at construction, so `membermode` must be set before the form
    // is created. 1 is manage; 2 and 3 are picker modes.
    m_mode = membermode;

    auto *top = new QHBoxLayout;
    cxlbl1 = named(new QLabel(QStringLiteral("会员管理")), QStringLiteral("cxlbl1"));
    QFont big = cxlbl1->font();
    big.setPointSize(14);
    big.setBold(true);
    cxlbl1->setFont(big);
    top->addWidget(cxlbl1);
    top->addStretch(1);
    btn21 = namedButton(QStringLiteral("生日提醒"), QStringLiteral("btn21"));
    btn21->setToolTip(QStringLiteral("三天内会员生日提醒"));
    btn17 = namedButton(QStringLiteral("导出"), QStringLiteral("btn17"));
    btn18 = namedButton(QStringLiteral("打印"), QStringLiteral("btn18"));
    btn19 = namedButton(QStringLiteral("计算"), QStringLiteral("btn19"));
    btn20 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn20"));
    for (QPushButton *b : {btn21, btn17, btn18, btn19, btn20})
        top->addWidget(b);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("编码")));
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    search->addWidget(cxtxtdt1, 1);
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    rb1->setChecked(true);
    cbb1 = named(new QComboBox, QStringLiteral("cbb1"));
    // The combo items follow the order of `searchFields()`, so the combo index passed to
    // `MemberRecords::search` in `btn1Click` is a position in that list.
    for (const MemberRecords::SearchField &f : MemberRecords::searchFields())
        cbb1->addItem(f.caption);
    btn1 = namedButton(QStringLiteral("查询"), QStringLiteral("btn1"));
    btn1->setToolTip(QStringLiteral("模糊查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{rb1, rb2, cbb1, btn1})
        search->addWidget(w);

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("等级"), QStringLiteral("hydj"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("卡号"), QStringLiteral("card"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("会员"), QStringLiteral("member"), QString(), 80);
    cxgrd1->addColumn(QStringLiteral("性别"), QStringLiteral("sex"), QString(), 40);
    cxgrd1->addColumn(QStringLiteral("年龄"), QStringLiteral("age"), QString(), 40);
    // The third argument is a display format: "0" for counts, "0.00" for points and money, a date
    // pattern for dates, and empty for plain text.
    cxgrd1->addColumn(QStringLiteral("消费次数"), QStringLiteral("xfcs"), QStringLiteral("0"), 60);
    cxgrd1->addColumn(QStringLiteral("积分"), QStringLiteral("jf"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("已兑积分"), QStringLiteral("ydjf"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("电子钱包"), QStringLiteral("dzqb"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("充值次数"), QStringLiteral("czcs"), QStringLiteral("0"), 60);
    cxgrd1->addColumn(QStringLiteral("手机"), QStringLiteral("sj"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("电话"), QStringLiteral("dh"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("出生日期"), QStringLiteral("csrq"), QStringLiteral("yyyy-mm-dd"), 80);
    cxgrd1->addColumn(QStringLiteral("身份证"), QStringLiteral("sfz"), QString(), 130);
    cxgrd1->addColumn(QStringLiteral("地址"), QStringLiteral("address"), QString(), 120);
    cxgrd1->addColumn(QStringLiteral("建档日期"), QStringLiteral("jdrq"), QStringLiteral("yyyy-mm-dd"), 80);
    // The stop flag and the remark are built as GridColumn values so that `checkBox` and `memo`
    // can be set.
    GridColumn stopped;
    stopped.caption = QStringLiteral("停用");
    stopped.field = QStringLiteral("ty");
    stopped.width = 40;
    stopped.checkBox = true;
    cxgrd1->addColumn(stopped);
    GridColumn remark;
    remark.caption = QStringLiteral("备注");
    remark.field = QStringLiteral("bz");
    remark.width = 120;
    remark.memo = true;
    cxgrd1->addColumn(remark);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("member"), QStringLiteral("记录:0"));
    // Every reopen of `t_dm->member` in this file changes what this grid shows.
    cxgrd1->setDataset(t_dm->member);
    pm1 = MemberForms::printMenu(this, cxgrd1, QStringLiteral("会员信息"), QStringLiteral("会员信息"));

    pnl1 = named(new QFrame, QStringLiteral("pnl1"));
    auto *side = new QVBoxLayout(pnl1);
    side->setContentsMargins(0, 0, 0, 0);
    // Creates a named button, stacks it in the side panel and returns it so the member field can
    // be assigned in one line.
    auto add = [side](const QString &caption, const char *name) {
        QPushButton *b = namedButton(caption, QString::fromLatin1(name));
        side->addWidget(b);
        return b;
    };
    btn2 = add(QStringLiteral("新增"), "btn2");
    btn3 = add(QStringLiteral("修改"), "btn3");
    btn4 = add(QStringLiteral("删除"), "btn4");
    side->addSpacing(8);
    btn5 = add(QStringLiteral("会员等级"), "btn5");
    btn6 = add(QStringLiteral("会员赠品"), "btn6");
    btn7 = add(QStringLiteral("会员充值"), "btn7");
    btn9 = add(QStringLiteral("积分转换"), "btn9");
    btn10 = add(QStringLiteral("积分调整"), "btn10");
    btn11 = add(QStringLiteral("现金奖励"), "btn11");
    btn12 = add(QStringLiteral("会员过户"), "btn12");
    side->addSpacing(8);
    btn13 = add(QStringLiteral("销售汇总"), "btn13");
    btn14 = add(QStringLiteral("销售明细"), "btn14");
    btn15 = add(QStringLiteral("会员跟踪"), "btn15");
    side->addSpacing(8);
    btn16 = add(QStringLiteral("会员选择"), "btn16");
    side->addStretch(1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(cxgrd1, 1);
    middle->addWidget(pnl1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btn22 = namedButton(QStringLiteral("退出"), QStringLiteral("btn22"));
    bottom->addWidget(btn22);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(search);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(btn1, &QPushButton::clicked, this, &Tt_member::btn1Click);
    connect(cbb1, QOverload<int>::of(&QComboBox::activated), this, &Tt_member::cbb1Change);
    connect(btn2, &QPushButton::clicked, this, &Tt_member::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_member::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_member::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_member::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_member::btn6Click);
    // All five wallet buttons open the same dialog and differ only in the WalletOperation, which
    // `walletClick` stores in `memberczmode`.
    connect(btn7, &QPushButton::clicked, this, [this] { walletClick(int(WalletOperation::TopUp)); });
    connect(btn10, &QPushButton::clicked, this, [this] { walletClick(int(WalletOperation::PointsAdjustment)); });
    connect(btn11, &QPushButton::clicked, this, [this] { walletClick(int(WalletOperation::CashReward)); });
    connect(btn9, &QPushButton::clicked, this, [this] { walletClick(int(WalletOperation::Conversion)); });
    connect(btn12, &QPushButton::clicked, this, [this] { walletClick(int(WalletOperation::Transfer)); });
    connect(btn13, &QPushButton::clicked, this, &Tt_member::btn13Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_member::btn14Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_member::btn15Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_member::btn16Click);
    connect(btn21, &QPushButton::clicked, this, &Tt_member::btn21Click);
    connect(btn17, &QPushButton::clicked, this, [this] { ExportGridDialog(cxgrd1); });
    connect(btn18, &QPushButton::clicked, this, [this] { pm1->popupAtCursor(); });
    connect(btn19, &QPushButton::clicked, this, [this] { ShellLaunch::runCalculator(this); });
    connect(btn20, &QPushButton::clicked, this, [] { ShellLaunch::openHelp(); });
    connect(btn22, &QPushButton::clicked, this, &QDialog::close);
    // What a double-click does depends on the mode; see `gridDblClick`.
    connect(cxgrd1, &DataGrid::doubleClicked, this, &Tt_member::gridDblClick);
    // Enter in the search box runs the search, and the key is consumed by returning true.
    cxtxtdt1->installEventFilter(new KeyPressHandler(cxtxtdt1, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        btn1Click();
        return true;
    }));
    // In picker modes any character typed in the grid picks the focused member.
    cxgrd1->view()->installEventFilter(new KeyPressHandler(cxgrd1->view(), [this](QKeyEvent *e) {
        if (m_mode != 2 && m_mode != 3)
            return false;
        if (!isTypedCharacter(e) && !isEnterKey(e->key()))
            return false;
        btn16Click();
        return true;
    }));
}

// Gives the name of the form whose controls are read and written in picker mode: 2 gives
// TFrmLogin, 3 gives Tt_sale_ls_th, and any other value gives an empty string. `btn16Click` never
// reaches the empty case because it returns first outside modes 2 and 3.
QString Tt_member::callerForm(int mode)
{
    if (mode == 2)
        return QStringLiteral("TFrmLogin");
    if (mode == 3)
        return QStringLiteral("Tt_sale_ls_th");
    return QString();
}

void Tt_member::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // `m_shown` limits `FormShow` to the first show, so a later show keeps the current list and
    // search field.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_member::FormShow()
{
    if (Config::exists()) {
        const QString remembered = Config::ini().readString(QStringLiteral("CHAXUN"), QString::fromLatin1(MemberChaxun));
        // A caption that is empty or no longer in the combo (an exact `findText` match fails)
        // leaves the current index unchanged.
        const int index = remembered.isEmpty() ? -1 : cbb1->findText(remembered);
        if (index >= 0)
            cbb1->setCurrentIndex(index);
    }
    cxtxtdt1->setFocus();
    // The picker shows the side panel only when the user holds the 会员管理 right. It lists the
    // members that match the text in the caller's `cxtxtdt1`; if that form or box is not found,
    // `typed` stays empty.
    if (m_mode == 2 || m_mode == 3) {
        pnl1->setVisible(CheckRight(QStringLiteral("会员管理")));
        btn16->setVisible(true);
        QString typed;
        if (auto *box = qobject_cast<QLineEdit *>(Pick::findControl(callerForm(m_mode), QStringLiteral("cxtxtdt1"))))
            typed = box->text();
        guarded([&] {
            MemberForms::reopen(t_dm->member, MemberRecords::pickerStatement(),
                                {{QStringLiteral("a"), MemberRecords::searchValue(typed, false)}});
        });
        // With focus on the grid, Enter or a typed character picks straight away through the
        // grid's key filter.
        cxgrd1->view()->setFocus();
    } else {
        btn16->setVisible(false);
        guarded([] { MemberForms::reopen(t_dm->member, QStringLiteral("select * from t_member")); });
    }
}

bool Tt_member::hasRows() const
{
    Dataset *m = t_dm->member;
    // A current member exists only when the dataset is open, non-empty and not past its end; every
    // action on the current row checks this first.
    return m->isActive() && !m->isEmpty() && !m->eof();
}

bool Tt_member::refuseStopped()
{
    Dataset *m = t_dm->member;
    // An active card returns false. A stopped card shows a message naming its card number, puts
    // focus back on the grid and returns true so the caller aborts.
    if (!m->asBool(QStringLiteral("ty")))
        return false;
    Dialogs::showMessage(QStringLiteral("会员卡") + m->asString(QStringLiteral("card")) + QStringLiteral("已经停用"), this);
    cxgrd1->view()->setFocus();
    return true;
}

void Tt_member::btn1Click()
{
    const MemberRecords::Search search =
        MemberRecords::search(cbb1->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    // An empty statement means there is nothing to run, and the list is left as it is.
    if (search.sql.isEmpty())
        return;
    guarded([&] { MemberForms::reopen(t_dm->member, search.sql, search.params); });
}

void Tt_member::cbb1Change()
{
    // The caption is stored rather than the index, so `FormShow` restores the field by text. The
    // search text is cleared because it belonged to the previous field.
    Config::remember(QStringLiteral("CHAXUN"), QString::fromLatin1(MemberChaxun), cbb1->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

void Tt_member::btn2Click()
{
    // `memberwhmode` tells Tt_member_wh what to do: 1 here and 2 in `btn3Click`, where editing
    // also needs a current row.
    memberwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_member_wh"), this);
}

void Tt_member::btn3Click()
{
    if (!hasRows())
        return;
    memberwhmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_member_wh"), this);
}

void Tt_member::btn4Click()
{
    if (!hasRows())
        return;
    Dataset *m = t_dm->member;
    // Id, name and balances are read before the questions are asked, so the prompts and the delete
    // refer to the same row.
    const qint64 id = m->asInteger(QStringLiteral("memberid"));
    const QString name = m->asString(QStringLiteral("member"));
    const double points = m->asFloat(QStringLiteral("jf")), wallet = m->asFloat(QStringLiteral("dzqb"));
    if (!Dialogs::askYesNo(this, MemberRecords::deleteQuestion(name), QStringLiteral("小提示")))
        return;
    // Points and stored value go with the card: asked a second time, naming them.
    const QString second = MemberRecords::balancesQuestion(name, points, wallet);
    // An empty second question skips the second prompt.
    if (!second.isEmpty() && !Dialogs::askYesNo(this, second, QStringLiteral("小提示")))
        return;
    const int row = m->recNo();
    guarded([&] {
        // The delete is recorded with the current user id and the time.
        MemberRecords(Sql::connection()).remove(id, Session::userId(), QDateTime::currentDateTime());
        // The dataset's own statement and parameters are re-run, so the current filter survives
        // the delete, for example a birthday list. The cursor then returns to the same row index,
        // clamped to the last row: with `row` 5 and 5 rows left, `moveTo` gets 4.
        const QString sql = m->sql();
        const QVariantMap params = m->params();
        MemberForms::reopen(m, sql, params);
        if (!m->isEmpty())
            m->moveTo(qMin(row, m->recordCount() - 1));
    });
}

void Tt_member::btn5Click()
{
    // Mode 1 opens the level list for managing; its select button appears only in mode 2.
    memberdjmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_member_dj"), this);
}

void Tt_member::btn6Click()
{
    memberzpmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_member_zp"), this);
}

void Tt_member::walletClick(int operation)
{
    // Every wallet operation needs a current card that is not stopped. The chosen operation
    // reaches Tt_member_cz through `memberczmode`, which that form reads in its constructor.
    if (!hasRows() || refuseStopped())
        return;
    memberczmode = operation;
    FormRegistry::openModal(QStringLiteral("Tt_member_cz"), this);
}

void Tt_member::btn13Click()
{
    // Each report button checks its right first. The summary does not need a current row; the
    // detail and tracking reports do. The mode values set before `openModal` are read by the
    // opened forms.
    if (!Rights::require(QStringLiteral("会员消费汇总"), Rights::Wording::B, this))
        return;
    memberxshzmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_member_xs_hz"), this);
}

void Tt_member::btn14Click()
{
    if (!Rights::require(QStringLiteral("会员消费明细"), Rights::Wording::B, this))
        return;
    if (!hasRows())
        return;
    memberxsdetailmode = 3;
    FormRegistry::openModal(QStringLiteral("Tt_member_xs_detail"), this);
}

void Tt_member::btn15Click()
{
    if (!Rights::require(QStringLiteral("会员跟踪"), Rights::Wording::B, this))
        return;
    if (!hasRows())
        return;
    membergzmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_member_gz"), this);
}

void Tt_member::btn16Click()
{
    // Only the picker modes deliver anything; in mode 1 this button is hidden.
    if (m_mode != 2 && m_mode != 3)
        return;
    if (!hasRows()) {
        Dialogs::showMessage(QStringLiteral("请单击选择一个会员！"), this);
        return;
    }
    if (refuseStopped())
        return;
    // Every value is read from the chosen row before anything is written: the
    // caller's member box looks members up by name as it changes, which
    // re-points the shared query.
    Dataset *m = t_dm->member;
    const QString name = m->asString(QStringLiteral("member"));
    const QString level = m->asString(QStringLiteral("hydj"));
    const QString card = m->asString(QStringLiteral("card"));
    // Points and discount are formatted by `MemberNumbers::text` before they are written into the
    // caller's number boxes.
    const QString points = MemberNumbers::text(m->asFloat(QStringLiteral("jf")));
    const QString discount = MemberNumbers::text(m->asFloat(QStringLiteral("djzk")));
    const QString form = callerForm(m_mode);
    Pick::deliver({form, QStringLiteral("cxtxtdt1"), QString()}, name);
    Pick::deliver({form, QStringLiteral("cxtxtdt6"), QString()}, level);
    Pick::deliver({form, QStringLiteral("cxtxtdt7"), QString()}, card);
    Pick::deliver({form, QStringLiteral("cxclcdt3"), QString()}, points);
    Pick::deliver({form, QStringLiteral("cxclcdt4"), QString()}, discount);
    // The dialog closes right after delivering, which returns control to the calling form.
    close();
}

void Tt_member::btn21Click()
{
    // The list is built from today's date; the button's tooltip speaks of birthdays within three
    // days.
    guarded([] {
        MemberForms::reopen(t_dm->member, MemberRecords::birthdayStatement(),
                            MemberRecords::birthdayParams(QDate::currentDate()));
    });
}

void Tt_member::gridDblClick()
{
    // A double-click picks the member in picker modes and opens the edit form in mode 1.
    if (m_mode == 2 || m_mode == 3)
        btn16Click();
    else
        btn3Click();
}
