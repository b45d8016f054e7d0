/*
 * Runs the retail sale counter: the build functions lay out the screen, the connect functions wire
 * buttons, menu, Enter chains and colours, and a one-second timer drives the spoken clock and due
 * reminders. A goods line goes from the code box through btn4Click either straight into the slip
 * by m_slip.scan, in scanner barcode mode, or through the stock picker, which fills lbl2, lbl3 and
 * the price box for rzbtbtn7Click to add with m_slip.addEntry. After every change reloadSlip
 * reopens t_dm->sale, keeps the cashier's place and recomputes the totals that openSettlement
 * hands on.
 */
#include "pos/login.h"

#include "stock/storepicker.h"

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "masterdata/pricecascade.h"
#include "masterdata/pricestrategies.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "pos/agenda.h"
#include "pos/cashdrawer.h"
#include "pos/cashiercolours.h"
#include "pos/counterdisplay.h"
#include "pos/counterkit.h"
#include "pos/f_lsjs.h"
#include "pos/f_mecx.h"
#include "pos/shopsettings.h"
#include "pos/spokenclock.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <sqlite3.h>

// Factory for the form registry, so this screen is created by name like the forms it opens.
REGISTER_FORM(TFrmLogin, [](QWidget *parent) -> QDialog * { return new TFrmLogin(parent); })

namespace {

// The line grid's table view; the stock picker's trade-up mode and the line
// editor find the grid by it.
const char *const GridViewName = "cxgrdbtblvwGrid1DBTableView1";

// Footer items, numbered as the line editor and the stock picker read them.
constexpr int QuantitySumItem = 0;
// Index 3 is the fourth addFooterItem in buildSlipGrid, the plain sum of amount; tradeUpOffered
// and the fallback total read it.
constexpr int AmountSumItem = 3;

// Forms of other subsystems the screen opens by name; their buttons are live
// while the form is registered.
struct OpenedForm
{
    const char *button;
    const char *form;
};
// updateFormButtons enables each button only while its form is registered; a name with no button
// on the screen is skipped.
const OpenedForm OpenedForms[] = {
    {"RzBitBtn5", "Tt_rxs_ls_detail"}, {"RzBitBtn4", "Tt_sale_ls_th"}, {"RzBitBtn6", "Tt_store_info"},
    {"rzbtbtn8", "Tt_member_gz"},      {"rzbtbtn9", "Tt_member_xs_detail"}, {"rzbtbtn10", "Tt_member_zp"},
    {"rzbtbtn6", "Tt_jcsz"},           {"rzbtbtn13", "Tt_rc"},              {"RzBitBtn2", "Tt_sale_gdqd"},
    {"rzbtbtn2", "Tt_xg"},
};

QString orZero(const QString &text)
{
    // Blank or all-space text gives "0"; anything else comes back untrimmed, so " 12.50" stays "
    // 12.50".
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

// m_slip is built on the shared connection before any control exists; the timer is made after
// connectControls but started only in showEvent.
TFrmLogin::TFrmLogin(QWidget *parent) : Tt_base_1(parent), m_slip(Sql::connection())
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("POS零售出库单"));
    lookAlikeWhenInactive();
    buildControls();
    connectControls();
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &TFrmLogin::timerTick);

    // Creation: the customer display when the settings row switches it on.
    guarded([&] { CounterDisplay::start(ShopSettings::read(Sql::connection()), this); });
}

TFrmLogin::~TFrmLogin() = default;

// The screen keeps its active colours while another window is in front of
// it. Where the system's inactive colours differ (an inactive selection in
// grey), every control would be painted again twice at every lookup, as the
// stock picker comes in front and goes; the selected slip row and selected
// text keep their active colour behind the picker instead.
void TFrmLogin::lookAlikeWhenInactive()
{
    QPalette alike = palette();
    // Copies the active brush of every colour role into the inactive group, so the two groups end
    // up equal.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        alike.setBrush(QPalette::Inactive, r, alike.brush(QPalette::Active, r));
    }
    setPalette(alike);
}

// The screen top to bottom: title, the member bar and the sale bar beside
// it, the option bar, the entry bar, the slip grid with the button column,
// the status bar. Every control is a child of the screen, created in the
// order of the tab chain.
void TFrmLogin::buildControls()
{
    resize(1000, 700);
    setMinimumSize(900, 600);
    // The build calls run in tab-chain order; buildPopupMenu comes last because the menu is not
    // part of the layout.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);
    root->addWidget(buildTitle());
    auto *bars = new QHBoxLayout;
    bars->addWidget(buildMemberBar(), 1);
    bars->addWidget(buildSaleBar(), 1);
    root->addLayout(bars);
    root->addLayout(buildOptionBar());
    root->addWidget(buildEntryBar());
    auto *middle = new QHBoxLayout;
    middle->addWidget(buildSlipGrid(), 1);
    middle->addWidget(buildButtonColumn());
    root->addLayout(middle, 1);
    root->addWidget(buildStatusBar());
    buildPopupMenu();
}

QLabel *TFrmLogin::caption(const QString &text)
{
    auto *l = new QLabel(text, this);
    // Collected so colouredControls and textColouredControls can recolour every caption when the
    // cashier colours change.
    m_captions << l;
    return l;
}

QLineEdit *TFrmLogin::box(const char *name, bool readOnly)
{
    auto *e = named(new QLineEdit(this), QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QToolButton *TFrmLogin::glyph(const char *name, const QString &hint)
{
    // No focus, so Tab and the Enter chains pass these buttons by; the boxes beside them open the
    // same pickers on Enter.
    auto *b = named(new FormToolButton(this), QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame *TFrmLogin::panel(const char *name)
{
    auto *f = named(new QFrame(this), QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    // Filled background, so the colour applyColours gives the panel is actually painted.
    f->setAutoFillBackground(true);
    return f;
}

QLabel *TFrmLogin::buildTitle()
{
    // Replaced in showStep by the shop name from the counter options when a config exists.
    lbl1 = named(new QLabel(QStringLiteral("POS零售出库单"), this), QStringLiteral("lbl1"));
    QFont big = lbl1->font();
    big.setPointSize(16);
    big.setBold(true);
    lbl1->setFont(big);
    lbl1->setAlignment(Qt::AlignCenter);
    return lbl1;
}

// Member bar: the member, its level, card, points and discount.
QFrame *TFrmLogin::buildMemberBar()
{
    pnl2 = panel("pnl2");
    auto *g2 = new QGridLayout(pnl2);
    g2->setContentsMargins(3, 3, 3, 3);
    cxtxtdt1 = box("cxtxtdt1");
    btn2 = glyph("btn2", QStringLiteral("选择会员"));
    cxtxtdt6 = box("cxtxtdt6", true);
    cxtxtdt7 = box("cxtxtdt7", true);
    cxclcdt3 = box("cxclcdt3", true);
    cxclcdt4 = box("cxclcdt4", true);
    // Points and discount start at "0" before any member is chosen.
    cxclcdt3->setText(QStringLiteral("0"));
    cxclcdt4->setText(QStringLiteral("0"));
    g2->addWidget(caption(QStringLiteral("会员")), 0, 0);
    auto *memberRow = new QHBoxLayout;
    memberRow->addWidget(cxtxtdt1);
    memberRow->addWidget(btn2);
    g2->addLayout(memberRow, 0, 1);
    g2->addWidget(caption(QStringLiteral("等级")), 0, 2);
    g2->addWidget(cxtxtdt6, 0, 3);
    g2->addWidget(caption(QStringLiteral("卡号")), 1, 0);
    g2->addWidget(cxtxtdt7, 1, 1);
    g2->addWidget(caption(QStringLiteral("积分")), 1, 2);
    g2->addWidget(cxclcdt3, 1, 3);
    g2->addWidget(caption(QStringLiteral("折扣")), 1, 4);
    g2->addWidget(cxclcdt4, 1, 5);
    return pnl2;
}

// The member bar's right part: strategy, salesman, remark and date.
QFrame *TFrmLogin::buildSaleBar()
{
    pnl3 = panel("pnl3");
    auto *g3 = new QGridLayout(pnl3);
    g3->setContentsMargins(3, 3, 3, 3);
    cxtxtdt3 = box("cxtxtdt3");
    btn3 = glyph("btn3", QStringLiteral("选择零售策略"));
    cxtxtdt5 = box("cxtxtdt5");
    btn9 = glyph("btn9", QStringLiteral("选择销售员"));
    cxtxtdt2 = box("cxtxtdt2");
    cxdtdt1 = named(new QDateEdit(this), QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdtdt1->setCalendarPopup(true);
    g3->addWidget(caption(QStringLiteral("价格策略")), 0, 0);
    auto *strategyRow = new QHBoxLayout;
    strategyRow->addWidget(cxtxtdt3);
    strategyRow->addWidget(btn3);
    g3->addLayout(strategyRow, 0, 1);
    g3->addWidget(caption(QStringLiteral("销售员")), 0, 2);
    auto *salesmanRow = new QHBoxLayout;
    salesmanRow->addWidget(cxtxtdt5);
    salesmanRow->addWidget(btn9);
    g3->addLayout(salesmanRow, 0, 3);
    g3->addWidget(caption(QStringLiteral("摘要")), 1, 0);
    g3->addWidget(cxtxtdt2, 1, 1);
    g3->addWidget(caption(QStringLiteral("发生日期")), 1, 2);
    g3->addWidget(cxdtdt1, 1, 3);
    return pnl3;
}

// The bar of check boxes and small buttons keeps its design colours.
QLayout *TFrmLogin::buildOptionBar()
{
    auto *checks = new QHBoxLayout;
    cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据"), this), QStringLiteral("cxchckbx1"));
    cxchckbx2 = named(new QCheckBox(QStringLiteral("语音报价"), this), QStringLiteral("cxchckbx2"));
    cxchckbx3 = named(new QCheckBox(QStringLiteral("开钱箱"), this), QStringLiteral("cxchckbx3"));
    rb1 = named(new QRadioButton(QStringLiteral("POS小票"), this), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("针式票据"), this), QStringLiteral("rb2"));
    rb1->setAutoExclusive(false);
    rb2->setAutoExclusive(false);
    btn23 = glyph("btn23", QStringLiteral("报时"));
    // The clock button shows a word instead of the glyph; a click speaks the time through
    // SpokenClock.
    btn23->setText(QStringLiteral("报时"));
    for (QWidget *w : std::initializer_list<QWidget *>{cxchckbx1, cxchckbx2, cxchckbx3, rb1, rb2, btn23})
        checks->addWidget(w);
    checks->addStretch(1);
    return checks;
}

// Entry bar: lookup mode, code, quantity, price and "加入零售单"; lbl2 and
// lbl3 hold the goods and warehouse the stock picker chose.
QFrame *TFrmLogin::buildEntryBar()
{
    pnl6 = panel("pnl6");
    auto *entry = new QHBoxLayout(pnl6);
    entry->setContentsMargins(3, 3, 3, 3);
    cbb1 = named(new QComboBox(this), QStringLiteral("cbb1"));
    cbb1->addItems(StorePicker::goodsLookupCaptions());
    // No mode is selected until showStep restores the remembered one; btn4Click compares the
    // selected text with the barcode caption.
    cbb1->setCurrentIndex(-1);
    cxtxtdt4 = box("cxtxtdt4");
    btn4 = glyph("btn4", QStringLiteral("执行查询"));
    cxclcdt1 = box("cxclcdt1");
    cxclcdt2 = box("cxclcdt2");
    // Both entry numbers get a validator; showStep may also disable the price box for a cashier
    // without the price right.
    for (QLineEdit *e : {cxclcdt1, cxclcdt2})
        e->setValidator(numberValidator(e));
    rzbtbtn7 = named(new FormButton(QStringLiteral("加入零售单"), this), QStringLiteral("rzbtbtn7"));
    // rzbtbtn7Click turns lbl2's text into the goods id and passes lbl3's text as the warehouse.
    lbl2 = named(new QLabel(this), QStringLiteral("lbl2"));
    lbl3 = named(new QLabel(this), QStringLiteral("lbl3"));
    lbl2->hide();
    lbl3->hide();
    entry->addWidget(cbb1);
    entry->addWidget(caption(QStringLiteral("编码")));
    entry->addWidget(cxtxtdt4, 2);
    entry->addWidget(btn4);
    entry->addWidget(caption(QStringLiteral("数量")));
    entry->addWidget(cxclcdt1, 1);
    entry->addWidget(caption(QStringLiteral("单价")));
    entry->addWidget(cxclcdt2, 1);
    entry->addWidget(rzbtbtn7);
    entry->addWidget(lbl2);
    entry->addWidget(lbl3);
    return pnl6;
}

// The slip's lines through the shared query "sale", with the footer the
// line editor and the stock picker's trade-up mode read.
DataGrid *TFrmLogin::buildSlipGrid()
{
    cxgrd1 = named(new DataGrid(this), QStringLiteral("cxgrd1"));
    cxgrd1->view()->setObjectName(QLatin1String(GridViewName));
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 150);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 40);
    cxgrd1->addColumn(QStringLiteral("标签价"), QStringLiteral("bqj"), QStringLiteral("0.00"), 60);
    cxgrd1->addColumn(QStringLiteral("实销价"), QStringLiteral("price"), QStringLiteral("0.00"), 60);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"), 60);
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"), 70);
    cxgrd1->addColumn(QStringLiteral("单品折扣"), QStringLiteral("dpzk"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("仓库"), QStringLiteral("store"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("备注"), QStringLiteral("bz"), QString(), 100);
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QString(), QStringLiteral("0.00"), QStringLiteral("amount"));
    // Items 0 and 3 are the ones QuantitySumItem and AmountSumItem point at; the count item starts
    // as 记录:0.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->setDataset(t_dm->sale);
    // Custom context menus on both the grid and its view, because a right-click lands on the view;
    // both open pm1.
    cxgrd1->setContextMenuPolicy(Qt::CustomContextMenu);
    cxgrd1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    return cxgrd1;
}

// The right column: 共计, 品规, the last sale's figures and the captioned
// buttons, two a row, 退出 at the foot.
QFrame *TFrmLogin::buildButtonColumn()
{
    pnl5 = panel("pnl5");
    auto *right = new QGridLayout(pnl5);
    right->setContentsMargins(3, 3, 3, 3);
    right->setSpacing(2);
    cxtxtdt8 = box("cxtxtdt8", true);
    cxtxtdt9 = box("cxtxtdt9", true);
    QFont total = cxtxtdt8->font();
    total.setPointSize(14);
    total.setBold(true);
    cxtxtdt8->setFont(total);
    int r = 0;
    right->addWidget(caption(QStringLiteral("共计")), r, 0);
    right->addWidget(cxtxtdt8, r++, 1);
    right->addWidget(caption(QStringLiteral("品规")), r, 0);
    right->addWidget(cxtxtdt9, r++, 1);
    lbl5 = named(new QLabel(this), QStringLiteral("lbl5"));
    lbl6 = named(new QLabel(this), QStringLiteral("lbl6"));
    right->addWidget(caption(QStringLiteral("上笔小计:")), r, 0);
    right->addWidget(lbl5, r++, 1);
    right->addWidget(caption(QStringLiteral("上笔找零:")), r, 0);
    right->addWidget(lbl6, r++, 1);
    // Eighteen captioned buttons laid two a row from row r; with r = 4 they fill rows 4 to 12.
    const QPair<const char *, const char *> buttons[] = {
        {"rzbtbtn1", "零售结算(F8)"},        {"RzBitBtn1", "挂单(F2)"},  {"RzBitBtn2", "取单(F3)"},
        {"RzBitBtn3", "开钱箱(F4)"},          {"RzBitBtn5", "日统计(F5)"}, {"RzBitBtn4", "退货(F6)"},
        {"rzbtbtn2", "修改数量、单价/折扣(F9)"}, {"rzbtbtn5", "删除单行(F10)"}, {"rzbtbtn4", "整单作废(F11)"},
        {"RzBitBtn6", "票据查询"},            {"rzbtbtn8", "会员跟踪"},   {"rzbtbtn9", "会员消费"},
        {"rzbtbtn10", "会员赠品"},            {"rzbtbtn11", "满额促销"},  {"rzbtbtn12", "商品换购"},
        {"rzbtbtn6", "收银设置"},             {"rzbtbtn13", "日程提醒"},  {"rzbtbtn3", "帮助"},
    };
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = named(new FormButton(QString::fromUtf8(b.second), this), QString::fromLatin1(b.first));
        button->setAutoFillBackground(true);
        m_bitButtons << button;
        right->addWidget(button, r + i / 2, i % 2);
        ++i;
    }
    btn1 = named(new FormButton(QStringLiteral("退出"), this), QStringLiteral("btn1"));
    m_bitButtons << btn1;
    // After the loop i is 18, so 退出 goes to row r + 9 = 13 across both columns and row 14 takes
    // the stretch.
    right->addWidget(btn1, r + (i + 1) / 2, 0, 1, 2);
    right->setRowStretch(r + (i + 1) / 2 + 1, 1);
    return pnl5;
}

// Bottom status bar: the held-slip notice or the entry row's price source.
QFrame *TFrmLogin::buildStatusBar()
{
    pnl4 = panel("pnl4");
    auto *bottom = new QHBoxLayout(pnl4);
    bottom->setContentsMargins(3, 2, 3, 2);
    lbl4 = named(new QLabel(this), QStringLiteral("lbl4"));
    // Hidden until showHeldNotice finds held lines.
    lbl4->hide();
    bottom->addWidget(lbl4, 1);
    return pnl4;
}

void TFrmLogin::buildPopupMenu()
{
    pm1 = named(new QMenu(this), QStringLiteral("pm1"));
    // The menu items call the same slots as the buttons and F-keys, so each route behaves alike.
    pm1->addAction(QStringLiteral("修改(F9)"), this, &TFrmLogin::editLine)->setObjectName(QStringLiteral("N1"));
    pm1->addAction(QStringLiteral("删除(F10)"), this, &TFrmLogin::deleteLine)->setObjectName(QStringLiteral("N2"));
    pm1->addAction(QStringLiteral("整单作废(F11)"), this, &TFrmLogin::voidSlip)->setObjectName(QStringLiteral("N3"));
    pm1->addAction(QStringLiteral("满额促销"), this, &TFrmLogin::thresholdDiscount)->setObjectName(QStringLiteral("N4"));
    pm1->addAction(QStringLiteral("设为赠品"), this, &TFrmLogin::giftLine)->setObjectName(QStringLiteral("N5"));
}

void TFrmLogin::connectControls()
{
    connectActions();
    connectOpeners();
    connectOptions();
    connectKeys();
    // Buttons for forms registered later are enabled when the registry announces them; the first
    // call covers forms already there.
    connect(FormRegistry::instance(), &FormRegistry::registered, this, &TFrmLogin::updateFormButtons);
    updateFormButtons();

    // Colour choices made while the screen is open are applied at once, without waiting for the
    // next showStep.
    connect(CashierColours::instance(), &CashierColours::backgroundChosen, this,
            [this](const QColor &c) { CashierColours::applyBackground(colouredControls(), c); });
    connect(CashierColours::instance(), &CashierColours::textChosen, this,
            [this](const QColor &c) { CashierColours::applyText(textColouredControls(), c); });
}

QPushButton *TFrmLogin::bitButton(const char *name) const
{
    // Finds any QPushButton child by object name, so the captioned buttons are reached by the
    // names given in buildButtonColumn.
    return findChild<QPushButton *>(QLatin1String(name));
}

// Buttons, menu and grid that act on the slip.
void TFrmLogin::connectActions()
{
    connect(bitButton("rzbtbtn1"), &QPushButton::clicked, this, &TFrmLogin::settle);
    connect(bitButton("RzBitBtn1"), &QPushButton::clicked, this, &TFrmLogin::holdSlip);
    connect(bitButton("RzBitBtn2"), &QPushButton::clicked, this, &TFrmLogin::recallSlips);
    connect(bitButton("RzBitBtn3"), &QPushButton::clicked, this, &TFrmLogin::openDrawer);
    connect(bitButton("RzBitBtn5"), &QPushButton::clicked, this, &TFrmLogin::dayFigures);
    connect(bitButton("RzBitBtn4"), &QPushButton::clicked, this, &TFrmLogin::returnSlip);
    connect(bitButton("rzbtbtn2"), &QPushButton::clicked, this, &TFrmLogin::editLine);
    connect(bitButton("rzbtbtn5"), &QPushButton::clicked, this, &TFrmLogin::deleteLine);
    connect(bitButton("rzbtbtn4"), &QPushButton::clicked, this, &TFrmLogin::voidSlip);
    connect(bitButton("rzbtbtn11"), &QPushButton::clicked, this, &TFrmLogin::thresholdDiscount);
    connect(bitButton("rzbtbtn12"), &QPushButton::clicked, this, &TFrmLogin::tradeUp);
    // 退出 closes the dialog, which runs closeEvent and stops the timer.
    connect(btn1, &QPushButton::clicked, this, &QDialog::close);
    connect(rzbtbtn7, &QPushButton::clicked, this, &TFrmLogin::rzbtbtn7Click);
    connect(btn4, &QToolButton::clicked, this, &TFrmLogin::btn4Click);
    connect(btn23, &QToolButton::clicked, this, [] { SpokenClock::instance()->SayTime(); });

    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int) { editLine(); });
    // The menu opens at the cursor, ignoring the position the signal passes, so grid and view give
    // the same place.
    auto popup = [this](const QPoint &) { pm1->popup(QCursor::pos()); };
    connect(cxgrd1, &QWidget::customContextMenuRequested, this, popup);
    connect(cxgrd1->view(), &QWidget::customContextMenuRequested, this, popup);
}

// Forms opened by right or plainly by name.
void TFrmLogin::connectOpeners()
{
    // Builds a click handler that checks the right on each click, not once, shows the refusal when
    // denied, and sets the mode only when a mode pointer is given.
    auto rightThenOpen = [this](const char *right, const char *refusal, const char *form, int *mode, int value) {
        return [=] {
            bool allowed = false;
            if (!guarded([&] { allowed = CheckRight(QString::fromUtf8(right)); }))
                return;
            if (!allowed) {
                Dialogs::showMessage(QString::fromUtf8(refusal), this);
                return;
            }
            if (mode)
                *mode = value;
            openPicker(QString::fromLatin1(form));
        };
    };
    connect(bitButton("RzBitBtn6"), &QPushButton::clicked, this,
            rightThenOpen("单据目录", "您没有[单据目录]权限，请联系系统管理员赋予权限", "Tt_store_info", &storeinfomode, 2));
    connect(bitButton("rzbtbtn8"), &QPushButton::clicked, this,
            rightThenOpen("会员跟踪", "您没有[会员跟踪]权限，请联系系统管理员赋予权限", "Tt_member_gz", &membergzmode, 2));
    connect(bitButton("rzbtbtn9"), &QPushButton::clicked, this,
            rightThenOpen("会员消费明细", "您没有[会员消费明细]权限，请联系系统管理员赋予权限", "Tt_member_xs_detail",
                          &memberxsdetailmode, 4));
    CounterKit::openOnClick(bitButton("rzbtbtn10"), this, QStringLiteral("Tt_member_zp"), &memberzpmode, 2);
    // The settings guard the drawer password and the points rules: the same
    // guarded opener as the menu item "基础设置".
    connect(bitButton("rzbtbtn6"), &QPushButton::clicked, this, [this] { MainMenu::open(QStringLiteral("N110"), this); });
    CounterKit::openOnClick(bitButton("rzbtbtn13"), this, QStringLiteral("Tt_rc"), &rcmode, 1);
    // The header pickers use modes 2, 3 and 9, the same values the Enter filters in connectKeys
    // use.
    CounterKit::openOnClick(btn2, this, QStringLiteral("Tt_member"), &membermode, 2);
    CounterKit::openOnClick(btn3, this, QStringLiteral("Tt_price_cl"), &priceclmode, 3);
    CounterKit::openOnClick(btn9, this, QStringLiteral("Tt_user_info"), &userinfomode, 9);
}

// The member box, the lookup mode and the remembered check boxes.
void TFrmLogin::connectOptions()
{
    connect(cxtxtdt1, &QLineEdit::textChanged, this, &TFrmLogin::memberTextChanged);
    connect(cbb1, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TFrmLogin::lookupModeChanged);
    // Keys without the TH prefix; the return screen keeps its own under the same SALE section.
    CounterKit::rememberChecked(this, cxchckbx1, QStringLiteral("SALE"), QStringLiteral("PINTS"));
    CounterKit::rememberChecked(this, cxchckbx2, QStringLiteral("SALE"), QStringLiteral("YUNYIN"));
    CounterKit::rememberChecked(this, cxchckbx3, QStringLiteral("SALE"), QStringLiteral("KAIQIANXIANG"));
    CounterKit::connectSlipKinds(this, slipKinds());
}

// Keys of the header boxes and the entry row.
void TFrmLogin::connectKeys()
{
    // Enter in the member box always opens the member picker, filled or not, unlike the strategy
    // and salesman boxes below.
    cxtxtdt1->installEventFilter(pickerOnly(cxtxtdt1, [=](QKeyEvent *e) {
        if (isEnterKey(e->key())) {
            membermode = 2;
            openPicker(QStringLiteral("Tt_member"));
            return true;
        }
        return isRefusedByPickerBox(e);
    }));
    auto pickerBox = [=](QLineEdit *edit, int *mode, int value, const char *form) {
        edit->installEventFilter(pickerOnly(edit, [=](QKeyEvent *e) {
            if (isEnterKey(e->key())) {
                // A filled strategy or salesman box sends Enter on to the code box; only an empty
                // one opens its picker.
                if (!edit->text().trimmed().isEmpty()) {
                    cxtxtdt4->setFocus();
                } else {
                    *mode = value;
                    openPicker(QString::fromLatin1(form));
                }
                return true;
            }
            return isRefusedByPickerBox(e);
        }));
    };
    pickerBox(cxtxtdt3, &priceclmode, 3, "Tt_price_cl");
    pickerBox(cxtxtdt5, &userinfomode, 9, "Tt_user_info");
    // Enter in the remark, the date or the grid returns the cashier to the code box.
    for (QWidget *w : {static_cast<QWidget *>(cxtxtdt2), static_cast<QWidget *>(cxdtdt1), static_cast<QWidget *>(cxgrd1->view())})
        enterMovesTo(w, cxtxtdt4);
    // The has-lines callback is slipHasLines, which reloads before it answers.
    CounterKit::connectCodeBox(
        cxtxtdt4, cbb1, [this] { btn4Click(); }, [this] { return slipHasLines(); },
        bitButton("rzbtbtn1"));
    cxclcdt1->installEventFilter(new KeyPressHandler(cxclcdt1, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        // The price box is disabled for cashiers without the price right (see showStep), so Enter
        // in the quantity skips to the add button.
        if (cxclcdt2->isEnabled())
            cxclcdt2->setFocus();
        else
            rzbtbtn7->setFocus();
        return true;
    }));
    enterMovesTo(cxclcdt2, rzbtbtn7);
}

CounterKit::SlipKinds TFrmLogin::slipKinds() const
{
    return {rb1, rb2, QStringLiteral("SALE"), QStringLiteral("PINTSDY1"), QStringLiteral("PINTSDY2")};
}

void TFrmLogin::updateFormButtons()
{
    for (const OpenedForm &f : OpenedForms)
        if (auto *b = findChild<QPushButton *>(QLatin1String(f.button)))
            b->setEnabled(FormRegistry::contains(QLatin1String(f.form)));
    // The member picker button follows the same rule, kept apart from the table.
    btn2->setEnabled(FormRegistry::contains(QStringLiteral("Tt_member")));
}

bool TFrmLogin::openPicker(const QString &form)
{
    // recallSlips reloads only when this returns true.
    return FormRegistry::openModal(form, this);
}

QList<QWidget *> TFrmLogin::colouredControls() const
{
    // Background goes to the panels, the status label, every captioned button and every caption;
    // the text colour list leaves the panels out.
    QList<QWidget *> v{pnl2, pnl3, pnl4, pnl5, pnl6, lbl4};
    for (QPushButton *b : m_bitButtons)
        v << b;
    for (QLabel *l : m_captions)
        v << l;
    return v;
}

QList<QWidget *> TFrmLogin::textColouredControls() const
{
    QList<QWidget *> v{lbl4};
    for (QPushButton *b : m_bitButtons)
        v << b;
    for (QLabel *l : m_captions)
        v << l;
    return v;
}

void TFrmLogin::applyColours(const QColor &background, const QColor &text)
{
    // Used by showStep with the saved colours; live changes go through the same two calls in
    // connectControls.
    CashierColours::applyBackground(colouredControls(), background);
    CashierColours::applyText(textColouredControls(), text);
}

// --- showing and closing ------------------------------------------------------------

void TFrmLogin::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // The timer starts only after showStep, so the first tick sees a restored screen; closeEvent
    // stops it first thing.
    showStep();
    tmr1->start();
}

void TFrmLogin::showStep()
{
    m_loading = true;
    // m_loading stays raised until the end of showStep, so restoring cbb1 neither saves the mode
    // nor clears the code box.
    HelpBox::show(QStringLiteral("RzGroupBox8"));

    showHeldNotice();

    if (Config::exists()) {
        const CounterOptions o = CounterOptions::read();
        // An empty shop name gives the default title.
        lbl1->setText(o.shopName.isEmpty() ? QStringLiteral("您的单位名称-POS零售出库单") : o.shopName);
        cxchckbx1->setChecked(o.printReceipt);
        cxchckbx2->setChecked(o.speak);
        cxchckbx3->setChecked(o.openDrawer);
        CounterKit::showSlipKinds(slipKinds(), o.posSlip, o.templateSlip);
        const int mode = cbb1->findText(o.searchMode);
        // A saved mode that is empty or no longer a caption falls back to the first item.
        cbb1->setCurrentIndex(o.searchMode.isEmpty() || mode < 0 ? 0 : mode);
        cxtxtdt3->clear();
        // A remembered strategy is shown only if it still exists; the box was cleared just before,
        // so a deleted one disappears.
        if (!o.priceStrategy.isEmpty())
            guarded([&] {
                if (PriceStrategies(Sql::connection()).exists(o.priceStrategy))
                    cxtxtdt3->setText(o.priceStrategy);
            });
        applyColours(o.background, o.text);
    }

    cxdtdt1->setDate(QDate::currentDate());
    // Orphan lines are claimed before the reload so they appear in the grid and totals at once.
    guarded([&] { m_slip.claimOrphanLines(); });
    reloadSlip();
    // The customer display goes back to idle with 0.00 each time the screen appears.
    CounterDisplay::show(CounterDisplay::Idle, QStringLiteral("0.00"), this);
    bool mayChangePrice = false;
    guarded([&] { mayChangePrice = CheckRight(QStringLiteral("单价折扣调整")); });
    // A failed or denied right check leaves mayChangePrice false, so the price box is disabled.
    cxclcdt2->setEnabled(mayChangePrice);
    m_loading = false;
    cxtxtdt4->setFocus();
}

void TFrmLogin::showHeldNotice()
{
    // Skipped while lbl2 holds a picked goods, so the notice does not replace the status bar
    // mid-entry.
    if (!lbl2->text().trimmed().isEmpty())
        return;
    guarded([&] {
        const int held = m_slip.heldLineCount();
        lbl4->setVisible(held > 0);
        // With held = 3 the notice shows the count 3 in its text; with none lbl4 is hidden and its
        // text emptied.
        lbl4->setText(held > 0 ? QStringLiteral("您有%1条挂单商品,请即时销单！").arg(held) : QString());
    });
}

void TFrmLogin::closeEvent(QCloseEvent *event)
{
    // The timer stops before anything else, so no reminder can open while the screen closes.
    tmr1->stop();
    HelpBox::hide(QStringLiteral("RzGroupBox8"));
    CounterDisplay::reset();
    Tt_base_1::closeEvent(event);
}

// --- the slip ------------------------------------------------------------------------

void TFrmLogin::reloadSlip()
{
    guarded([&] {
        Dataset *lines = t_dm->sale;
        // The current line is remembered by ID and row before reopening; with no active dataset,
        // no current row or no ID field both fall back to 0.
        const bool onLine = lines->isActive() && lines->recNo() >= 0 && lines->hasField(QStringLiteral("ID"));
        const qint64 current = onLine ? lines->asInteger(QStringLiteral("ID")) : 0;
        const int place = onLine ? lines->recNo() : 0;
        WorkstationLines::openOwn(lines, QStringLiteral("t_sale"));
        lines->setTable(QStringLiteral("t_sale"));
        keepCurrentLine(current, place);
    });
    // Totals are refreshed outside the guard, so they update even when the reopen failed.
    RefreshSlipTotals();
}

void TFrmLogin::keepCurrentLine(qint64 current, int place)
{
    // The lines come in the order they were added (by ID).
    Dataset *lines = t_dm->sale;
    const int id = lines->fieldIndex(QStringLiteral("ID"));
    QSet<qint64> shown;
    int added = -1, kept = -1;
    // added ends as the last row whose ID was not in the previous set. Example: previously {5, 7},
    // now 5, 7, 9 gives added = 2; with an empty previous set every row counts as new, so the last
    // row is chosen.
    for (int row = 0; row < lines->recordCount(); ++row) {
        const qint64 line = lines->valueAt(row, id).toLongLong();
        shown.insert(line);
        if (!m_shownLines.contains(line))
            added = row;
        if (line == current)
            kept = row;
    }
    m_shownLines = shown;
    if (lines->isEmpty())
        return;
    // A line added since the last reading (a scan, the entry row, a recalled
    // slip), else the line the cashier was on, else the one in its place.
    lines->moveTo(added >= 0 ? added : kept >= 0 ? kept : qMin(place, lines->recordCount() - 1));
}

void TFrmLogin::RefreshSlipTotals()
{
    // The footer is recomputed first because the fallback total and the 品规 figure are read from
    // it.
    cxgrd1->recomputeFooter();
    // 共计 adds the lines up as the sale books them, each in whole cents: a
    // line an older version left at six places counts as the slip charges it.
    QString total = orZero(cxgrd1->footerItemText(AmountSumItem));
    // The slip's own total replaces the footer sum whenever its query succeeds.
    guarded([&] { total = m_slip.totals().amountText(); });
    cxtxtdt8->setText(total);
    cxtxtdt9->setText(orZero(cxgrd1->footerItemText(QuantitySumItem)));
}

bool TFrmLogin::slipHasLines()
{
    // Re-reads the table before answering, so every action that asks this also refreshes the grid
    // and totals.
    reloadSlip();
    return !t_dm->sale->isEmpty();
}

// --- member ----------------------------------------------------------------------------

void TFrmLogin::memberTextChanged()
{
    // The member is the one of the card on the screen: the name box only
    // confirms it. A changed name (Backspace) no longer names that member, so
    // the member is dropped; two members of one name are never mixed up.
    const QString name = cxtxtdt1->text().trimmed();
    MemberBoxes m;
    // The card is looked up only when both name and card are filled.
    if (!name.isEmpty() && !cxtxtdt7->text().trimmed().isEmpty())
        guarded([&] { m = m_slip.memberByCard(cxtxtdt7->text()); });
    // Example: removing one letter from a member's name no longer matches m.member, so level,
    // card, points and discount are all cleared.
    if (m.found && m.member == name)
        showMember(m);
    else
        showMember(MemberBoxes());
}

void TFrmLogin::showMember(const MemberBoxes &m)
{
    cxtxtdt6->setText(m.hydj);
    cxtxtdt7->setText(m.card);
    cxclcdt3->setText(m.jf);
    cxclcdt4->setText(m.djzk);
}

void TFrmLogin::clearCustomer()
{
    // Signals are blocked so clearing the name does not run memberTextChanged's lookup; the member
    // boxes are cleared directly below, while strategy and date stay for the next customer.
    cxtxtdt1->blockSignals(true);
    cxtxtdt1->clear();
    cxtxtdt1->blockSignals(false);
    cxtxtdt2->clear();
    cxtxtdt5->clear();
    showMember(MemberBoxes());
}

void TFrmLogin::takeRecalled(const MemberBoxes &member, const QString &strategy, const QString &salesman)
{
    // The card first: the name box's change then confirms the member by it.
    cxtxtdt7->setText(member.card);
    cxtxtdt1->blockSignals(true);
    cxtxtdt1->setText(member.member);
    cxtxtdt1->blockSignals(false);
    showMember(member);
    // The held slip's strategy and salesman come back with the member.
    cxtxtdt3->setText(strategy);
    cxtxtdt5->setText(salesman);
}

// --- the entry row -----------------------------------------------------------------------

void TFrmLogin::lookupModeChanged()
{
    if (m_loading)
        return;
    // Saved by caption text, which showStep finds again with findText.
    Config::remember(QStringLiteral("SALE"), QStringLiteral("CHAXUN"), cbb1->currentText(), this);
    cxtxtdt4->clear();
}

void TFrmLogin::btn4Click()
{
    const QString strategy = cxtxtdt3->text().trimmed();
    QString refusal;
    bool scanner = false;
    // The strategy is checked before anything else; the scanner setting is read only when it
    // passes, and a failed query ends the click.
    if (!guarded([&] {
            refusal = PriceCascade::strategyRefusal(Sql::connection(), strategy);
            if (refusal.isEmpty())
                scanner = ShopSettings::read(Sql::connection()).scannerMode;
        }))
        return;
    if (!refusal.isEmpty()) {
        Dialogs::showMessage(refusal, this);
        // Only a non-empty strategy is cleared; either way focus goes to the strategy box.
        if (!strategy.isEmpty())
            cxtxtdt3->clear();  // a strategy that is gone
        cxtxtdt3->setFocus();
        return;
    }
    // Scanner mode with the barcode caption selected adds straight to the slip without the stock
    // picker; any other mode opens the picker with mode 3.
    if (scanner && cbb1->currentText().trimmed() == StorePicker::goodsLookupCaptions().at(int(StorePicker::GoodsLookup::Barcode))) {
        QString message, price;
        bool added = false;
        if (!guarded([&] { added = m_slip.scan(cxtxtdt4->text(), strategy, cxtxtdt7->text(), &message, &price); }))
            return;
        if (added) {
            CounterDisplay::show(CounterDisplay::Price, price, this);
        } else if (!message.isEmpty()) {
            Dialogs::showMessage(message, this);
        }
        reloadSlip();
        // The code stays selected so the next scan replaces it.
        cxtxtdt4->selectAll();
        cxtxtdt4->setFocus();
        return;
    }
    pickStock(3);
}

void TFrmLogin::pickStock(int mode)
{
    // The picker leaves the record of a cashier's proposal on the price box;
    // a row it did not write (the picker left, or a trade-up) brings none.
    const auto row = [this] { return QStringList{lbl2->text(), lbl3->text(), cxclcdt2->text()}; };
    // Snapshot of goods, warehouse and price before the picker; an unchanged row with no record
    // left keeps the previous proposal.
    const QStringList before = row();
    cxclcdt2->setProperty(StorePicker::ProposedRecordProperty, QVariant());
    storefbmode = mode;
    m_stockPicker.openModal(this);
    const QVariant record = cxclcdt2->property(StorePicker::ProposedRecordProperty);
    if (row() == before && !record.isValid())
        return;
    // A changed row drops the old proposal; a new one is kept only when goods were chosen, tied to
    // that goods id.
    m_proposal.reset();
    if (!lbl2->text().trimmed().isEmpty())
        m_proposal = Proposal{lbl2->text().trimmed(), EntryProposal{cxclcdt2->text(), record.toLongLong()}};
}

void TFrmLogin::rzbtbtn7Click()
{
    QString message;
    EntryRefusal refusal;
    bool added = false;
    EntryRequest entry;
    // An empty lbl2 gives goods id 0; if the add is refused, that case sends focus to the code
    // box.
    entry.goodsid = lbl2->text().trimmed().toInt();
    entry.store = lbl3->text();
    entry.quantityText = cxclcdt1->text();
    entry.priceText = cxclcdt2->text();
    entry.strategy = cxtxtdt3->text().trimmed();
    entry.card = cxtxtdt7->text();
    // The proposal is used only for the goods it was made for; a different goods in lbl2 adds
    // without it.
    if (m_proposal && m_proposal->goods == lbl2->text().trimmed())
        entry.proposal = m_proposal->price;
    // A refusal arrives as added false with message and refusal filled; a thrown error ends the
    // click inside guarded.
    if (!guarded([&] { added = m_slip.addEntry(entry, &message, &refusal); }))
        return;
    if (!added) {
        // A special sold out, cancelled or ended meanwhile: the row shows
        // the price the goods sells at now, for the cashier to add again.
        if (refusal.next) {
            cxclcdt2->setText(refusal.next->shown);
            m_proposal = Proposal{lbl2->text().trimmed(), *refusal.next};
        }
        Dialogs::showMessage(message, this);
        // No goods picked (id 0) sends the cashier back to the code box; otherwise the box named
        // by the refusal gets focus.
        if (entry.goodsid == 0)
            cxtxtdt4->setFocus();
        else if (!refusal.box.isEmpty())
            focusForTyping(findChild<QLineEdit *>(refusal.box));
        reloadSlip();
        return;
    }
    // The customer display shows the entered price, "0" when the box was blank.
    CounterDisplay::show(CounterDisplay::Price, orZero(cxclcdt2->text().trimmed()), this);
    clearEntryRow();
    reloadSlip();
}

void TFrmLogin::clearEntryRow()
{
    // The proposal is dropped with the row, and lbl4 is hidden too, clearing the status bar.
    m_proposal.reset();
    cxclcdt1->clear();
    cxclcdt2->clear();
    for (QLabel *l : {lbl2, lbl3, lbl4}) {
        l->clear();
        l->hide();
    }
    cxtxtdt4->clear();
    cxtxtdt4->setFocus();
}

// --- keys --------------------------------------------------------------------------------

void TFrmLogin::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    const int k = key;
    switch (k) {
    case Qt::Key_F2: holdSlip(); break;
    case Qt::Key_F3: recallSlips(); break;
    case Qt::Key_F4: openDrawer(); break;
    case Qt::Key_F5: dayFigures(); break;
    case Qt::Key_F6: returnSlip(); break;
    // F7 is swallowed without an action.
    case Qt::Key_F7: break;
    case Qt::Key_F8: settle(); break;
    case Qt::Key_F9: editLine(); break;
    case Qt::Key_F10: deleteLine(); break;
    case Qt::Key_F11: voidSlip(); break;
    default: return;
    }
    // key is set to 0 for every handled key so the event counts as taken; other keys return
    // unchanged.
    key = 0;
}

// --- actions -----------------------------------------------------------------------------

void TFrmLogin::holdSlip()
{
    bool held = false;
    if (!slipHasLines())
        return;
    // The wait window is closed again whatever the hold did; a failed hold reloads so the grid
    // shows what is left.
    ShowWait(QStringLiteral("正在挂单数据！请稍候..."));
    const bool ok = guarded(QStringLiteral("挂单失败！"), [&] {
        held = m_slip.hold(cxtxtdt7->text(), cxtxtdt3->text(), cxtxtdt5->text());
    });
    ShowWait(QString());
    if (!ok) {
        reloadSlip();
        return;
    }
    // A hold that reports false changes nothing on screen.
    if (!held)
        return;
    // After a hold the customer boxes are emptied and the held notice counted again.
    clearCustomer();
    reloadSlip();
    showHeldNotice();
}

void TFrmLogin::recallSlips()
{
    // Reloads only when the recall form reports success; the held notice is recounted either way.
    if (openPicker(QStringLiteral("Tt_sale_gdqd")))
        reloadSlip();
    showHeldNotice();
}

void TFrmLogin::openDrawer()
{
    CashDrawer::OpenOnDemand(this);
}

void TFrmLogin::dayFigures()
{
    bool allowed = false;
    if (!guarded([&] { allowed = CheckRight(QStringLiteral("零售日统计")); }))
        return;
    if (!allowed) {
        Dialogs::showMessage(QStringLiteral("您没有[零售日统计]权限，请联系系统管理赋予权限"), this);
        return;
    }
    openPicker(QStringLiteral("Tt_rxs_ls_detail"));
}

void TFrmLogin::returnSlip()
{
    bool allowed = false;
    // A failed right check returns without the refusal message.
    if (!guarded([&] { allowed = CheckRight(QStringLiteral("零售退回")); }))
        return;
    if (!allowed) {
        Dialogs::showMessage(QStringLiteral("您没有[零售退回]权限，请联系系统管理员赋予权限"), this);
        return;
    }
    salelsthmode = 2;
    openPicker(QStringLiteral("Tt_sale_ls_th"));
}

bool TFrmLogin::tradeUpOffered()
{
    bool found = false;
    // Reads the footer amount sum as a number; a failed query counts as not reached.
    guarded([&] { found = m_slip.reachesTradeUp(cxgrd1->footerItemText(AmountSumItem).trimmed().toDouble()); });
    return found;
}

void TFrmLogin::settle()
{
    // Nothing happens without lines or a config; the reload in slipHasLines also refreshes the
    // total handed to settlement.
    if (!slipHasLines() || !Config::exists())
        return;
    // Trade-up is offered only when the options enable it and the slip reaches a trade-up;
    // otherwise settlement opens directly.
    if (!CounterOptions::read().tradeUp || !tradeUpOffered()) {
        openSettlement();
        return;
    }
    // Accepting opens the stock picker in trade-up mode 11 and returns; settlement is not opened
    // on this press.
    if (Dialogs::askYesNo(this, QStringLiteral("本次销售单据达到换购标准，是否换购？"), QStringLiteral("提示"))) {
        pickStock(11);
        return;
    }
    openSettlement();
}

void TFrmLogin::tradeUp()
{
    if (!slipHasLines() || !Config::exists())
        return;
    if (!CounterOptions::read().tradeUp) {
        // Unlike settle, which goes quietly to settlement, this button explains why no trade-up is
        // offered.
        Dialogs::message(this, QStringLiteral("请在[销售业务]-[促销维护]-[商品换购]中“启用商品换购”服务！"),
                         QStringLiteral("提示"));
        return;
    }
    if (!tradeUpOffered()) {
        Dialogs::message(this, QStringLiteral("本次销售单据未达到换购标准，不能得到换购服务！"), QStringLiteral("提示"));
        return;
    }
    pickStock(11);
}

void TFrmLogin::openSettlement()
{
    SaleScreen screen;
    screen.total = orZero(cxtxtdt8->text());  // as RefreshSlipTotals added the lines up
    screen.card = cxtxtdt7->text().trimmed();
    screen.memberName = cxtxtdt1->text().trimmed();
    screen.salesman = cxtxtdt5->text().trimmed();
    screen.businessDate = cxdtdt1->date();
    screen.summary = cxtxtdt2->text();
    screen.openDrawer = cxchckbx3->isChecked();
    screen.printReceipt = cxchckbx1->isChecked();
    // The print choices are handed over as they stand; both radios may be on at once since they
    // are not auto-exclusive.
    screen.posSlip = rb1->isChecked();
    screen.templateSlip = rb2->isChecked();

    // QPointer turns null if the dialog is destroyed during runModal; the posted test then skips,
    // and deleting a null pointer does nothing.
    QPointer<Tt_lsjs> dialog = new Tt_lsjs(this);
    dialog->setScreen(screen);
    FormRegistry::runModal(dialog);
    // Only a posted sale fills the last-sale figures and clears the customer; a cancelled one
    // keeps them.
    if (dialog && dialog->posted()) {
        // The sale stands whatever the receipt did: the next customer starts clean.
        lbl5->setText(dialog->settlement().due.trimmed());
        lbl6->setText(dialog->settlement().change.trimmed());
        clearCustomer();
    }
    // Deleted explicitly so the dialog does not live on as a child of the screen.
    delete dialog.data();
    reloadSlip();
    cxtxtdt4->setFocus();
}

void TFrmLogin::editLine()
{
    if (!slipHasLines() || !FormRegistry::contains(QStringLiteral("Tt_xg")))
        return;
    // Mode 7 here; the return screen opens the same editor with 8.
    xgmode = 7;
    openPicker(QStringLiteral("Tt_xg"));
    reloadSlip();
}

void TFrmLogin::deleteLine()
{
    // Reloads first so the current row, its goods name and ID are read from the table as it now
    // is.
    reloadSlip();
    if (t_dm->sale->isEmpty())
        return;
    const QString goods = t_dm->sale->asString(QStringLiteral("goods"));
    const qint64 id = t_dm->sale->asInteger(QStringLiteral("ID"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除品种:") + goods + QStringLiteral("吗？"), QStringLiteral("小提示")))
        return;
    guarded([&] { m_slip.deleteLine(id); });
    reloadSlip();
}

void TFrmLogin::voidSlip()
{
    if (!Dialogs::askYesNo(this, QStringLiteral("确定作废本次零售单据吗？"), QStringLiteral("小提示")))
        return;
    guarded([&] { m_slip.clear(); });
    reloadSlip();
}

void TFrmLogin::giftLine()
{
    // Same reload first; the gift applies to whatever line is current after it.
    reloadSlip();
    if (t_dm->sale->isEmpty())
        return;
    const qint64 id = t_dm->sale->asInteger(QStringLiteral("ID"));
    QString message;
    if (!guarded([&] { m_slip.makeGift(id, &message); }))
        return;
    // Any message from makeGift is shown, whether or not the line became a gift.
    if (!message.isEmpty())
        Dialogs::showMessage(message, this);
    reloadSlip();
}

void TFrmLogin::thresholdDiscount()
{
    bool allowed = false;
    if (!guarded([&] { allowed = CheckRight(Tt_mecx::right()); }))
        return;
    if (!allowed) {
        Dialogs::showMessage(Tt_mecx::refusal(), this);
        return;
    }
    QPointer<Tt_mecx> dialog = new Tt_mecx(this);
    // The promotion dialog gets the current strategy; the slip is reloaded after it closes.
    dialog->setStrategy(cxtxtdt3->text().trimmed());
    FormRegistry::runModal(dialog);
    delete dialog.data();
    reloadSlip();
    cxtxtdt4->setFocus();
}

// --- timer ---------------------------------------------------------------------------------

void TFrmLogin::timerTick()
{
    // A reminder's dialog runs its own event loop, in which this timer goes
    // on firing: the guard keeps a second dialog from opening on the first.
    if (m_inTimer)
        return;
    // Nor inside a posting: the wait window of a statement that waits for
    // the database lets this timer fire while the posting holds its write
    // transaction, and a reminder's dialog would keep every other counter
    // waiting until it is closed.
    if (sqlite3 *handle = Sql::handle(Sql::connection()); handle && !sqlite3_get_autocommit(handle))
        return;
    // Raised before anything that may run a nested event loop and lowered at the end.
    m_inTimer = true;
    SpokenClock *clock = SpokenClock::instance();
    // A clip is started only when none is playing, so queued clips play one after another.
    if (!clock->isPlaying())
        clock->PlayNextClip();
    bool due = false;
    try {
        // Any reminder due at this moment opens the reminder form.
        due = !Agenda::dueAt(Sql::connection(), QDateTime::currentDateTime()).isEmpty();
    } catch (const SqlError &) {
        due = false;  // a busy database costs one second's check, never a message a second
    }
    if (due) {
        clock->PlayMessageSound();
        // Mode 2 for a reminder opened by the timer; the button opens the same form with 1.
        rcmode = 2;
        openPicker(QStringLiteral("Tt_rc"));
    }
    m_inTimer = false;
}
