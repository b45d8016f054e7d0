/*
 * Builds and runs the main window: a menu bar and toolbar from the MainMenu table, a category
 * column, a centre panel with top strip, alarm tabs, report board, alarm switch and help strip,
 * and a report column, all created once in FormCreate and afterwards only shown, hidden or moved.
 * wireButton ties buttons by object name: btn2 and btn79 re-run the log-in, and a button of a menu
 * item runs it through runMenuItem and follows its enabled state. A non-spontaneous show queues
 * FormShow, which reads the ini settings, binds the alarm grids and runs the log-in through
 * loginRunner; relogin hides the window and repeats it. t_main lets the HelpBox functions reach
 * the help boxes.
 */
#include "app/fmain.h"

#include "app/callermodes.h"
#include "database/f_dm.h"
#include "app/f_login.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "common/datetext.h"
#include "app/session.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Version text and number, set in FormCreate.
QString vertext;
QString vernum;
QString layoutfile;
// Set by the constructor and cleared by the destructor only while it still points to that window,
// so a newer window's pointer survives.
Tt_main *t_main = nullptr;

namespace {

// Turns the UTF-8 literals of the tables below into QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const char *const TitleSuffix = "DravikMerovan进销存";
const char *const DefaultTitle = "您的单位名称";

// The centre panel: the top strip at the top, the help strip at the bottom
// with the alarm switch above it, the alarm tabs and the report board filling
// what is left. Dashboard buttons stand at fixed places over it.
class CentrePanel : public QWidget
{
public:
    using QWidget::QWidget;
    QWidget *top = nullptr, *fill1 = nullptr, *fill2 = nullptr, *switchBar = nullptr, *help = nullptr;

    // No QLayout manages these children, so geometry is set by hand. For a 600 px tall panel with
    // the switch shown: help at y 525, switch at y 501, top strip 0–84, and both fill widgets
    // stacked from y 84 with height 417.
    void relayout()
    {
        const int w = width();
        int bottom = height();
        if (help) {
            help->setGeometry(0, bottom - 75, w, 75);
            bottom -= 75;
        }
        // isVisibleTo(this) tests the switch's own flag, so a hidden switch frees its 24 px even
        // before the panel itself is on screen.
        if (switchBar && switchBar->isVisibleTo(this)) {
            switchBar->setGeometry(0, bottom - 24, w, 24);
            bottom -= 24;
        }
        // Without a top strip the fill widgets start at y 0.
        const int topHeight = top ? 84 : 0;
        if (top)
            top->setGeometry(0, 0, w, topHeight);
        for (QWidget *f : {fill1, fill2})
            if (f)
                f->setGeometry(0, topHeight, w, qMax(0, bottom - topHeight));
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }
    // Redoes the geometry whenever Qt posts a layout request to this widget, besides on resize.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            relayout();
        return QWidget::event(e);
    }
};

// One help box: name is the group box's object name that forms pass to HelpBox, caption its title,
// hints its text.
struct HelpBoxText
{
    const char *name;
    const char *caption;
    const char *hints;
};

// The hint lines of each form's help box.
const HelpBoxText helpTexts[] = {
    {"RzGroupBox2", "采购入库", "1、选择供货单位、经办人和存放仓库；2、输入商品编码或条码后回车，录入数量和进价；3、按F8审核入库，F9修改，F10删除，F11作废。"},
    {"RzGroupBox3", "采购退货", "1、选择退回单位和退货仓库；2、输入商品编码后回车，录入退货数量和价格；3、按F8审核退货。"},
    {"RzGroupBox4", "库存盈亏", "1、选择盈亏仓库和经办人；2、输入商品编码后录入实盘数量；3、按F8审核，系统按差额调整库存。"},
    {"RzGroupBox5", "库存报溢", "1、选择报溢仓库和经办人；2、输入商品编码后录入报溢数量；3、按F8审核入库。"},
    {"RzGroupBox6", "销售出库(主要针对批发或调拨客户,零售客户也可以使用,出库票据使用针式打印机)", "1、选择购货单位、经办人和出货仓库；2、选择价格策略，输入商品编码后录入数量；3、按F8审核出库。"},
    {"RzGroupBox7", "销售退回(主要针对批发或调拨客户,零售客户也可以使用)", "1、选择退回单位和退回仓库；2、输入商品编码后录入退回数量；3、按F8审核。"},
    {"RzGroupBox8", "POS销售(主要针对零售客户)", "1、扫描条码或输入编码后回车；2、F8结算，F2挂单，F3取单，F4开钱箱；3、F5查看当日统计，F6退货。"},
    {"RzGroupBox9", "POS零售退回(主要针对零售客户)", "1、选择退回仓库和销售员；2、输入商品编码后录入退回数量和价格；3、按F8审核退回。"},
    {"RzGroupBox10", "商品信息", "1、左侧按类别查看商品；2、新增、修改、删除商品资料；3、双击商品可查看详细信息。"},
    {"RzGroupBox11", "商品信息维护", "1、带*号的项目必须填写；2、拼音码由商品名称自动生成；3、保存后可继续新增。"},
    {"RzGroupBox12", "期初新增", "1、录入商品资料和期初数量、进价；2、选择存放仓库；3、保存后即生成期初入库单。"},
    {"RzGroupBox13", "商品跟踪", "1、选择时间段和商品；2、查看商品的进、销、存变动明细。"},
    {"RzGroupBox15", "会员跟踪", "1、选择时间段和会员卡号；2、查看会员的消费、充值、积分和兑换记录。"},
    {"rzgrpbx1", "移库调拨(针对不同仓库之间商品同价移库)", "1、选择调出仓库和调入仓库；2、输入商品编码后录入调拨数量；3、按F8审核调拨。"},
    {"rzgrpbx2", "其它方式入库(针对捐助,馈赠等非采购方式商品入库)", "1、选择存放仓库和异动原因；2、输入商品编码后录入数量和单价；3、按F8审核入库。"},
    {"rzgrpbx3", "其它方式出库(针对报损、破损、捐助,馈赠等非销售方式商品出库)", "1、选择出库仓库和异动原因；2、输入商品编码后录入数量；3、按F8审核出库。"},
    {"rzgrpbx4", "销售订单", "1、选择订货单位和经办人；2、输入商品编码后录入订货数量和价格；3、保存订单，出库时可导入。"},
    {"rzgrpbx5", "采购订单", "1、选择供货单位和经办人；2、输入商品编码后录入订货数量和价格；3、保存订单，入库时可导入。"},
    {"rzgrpbx6", "库存状况", "1、左侧按类别查看库存；2、可查看库存上限、下限报警商品；3、可导出或打印库存清单。"},
    {"rzgrpbx7", "会员等级", "1、设置会员等级名称和折扣；2、会员按等级享受折扣。"},
    {"rzgrpbx8", "会员赠品(礼品)兑换", "1、输入会员卡号；2、选择赠品后用积分兑换。"},
    {"rzgrpbx9", "价格维护", "1、为商品设置各价格策略下的价格；2、保存后销售时按策略取价。"},
    {"rzgrpbx10", "客户维护", "1、左侧按分类查看客户和供应商；2、新增、修改、删除往来单位资料。"},
    {"rzgrpbx11", "客户维护", "1、带*号的项目必须填写；2、保存后可继续新增。"},
    {"rzgrpbx12", "权限设置", "1、左侧选择用户；2、右侧勾选该用户拥有的权限；3、点击保存后立即生效；4、切换用户前会提示保存修改。"},
    {"rzgrpbx13", "用户维护", "1、左侧按部门查看员工；2、新增、修改、删除员工，设置登录编号和口令。"},
    {"rzgrpbx14", "用户维护", "1、带*号的项目必须填写；2、登录编号用于登录系统。"},
    {"rzgrpbx15", "系统初始", "1、选择需要初始化的数据；2、初始化前请先备份数据库。"},
    {"rzgrpbx16", "单据目录", "1、选择时间段和业务类型查询单据；2、可查看单据明细并重新打印。"},
    {"rzgrpbx17", "供应商采购汇总", "1、选择时间段；2、按供应商汇总采购数量和金额。"},
    {"rzgrpbx18", "采购进货排行汇总", "1、选择时间段；2、按商品汇总采购数量和金额并排行。"},
    {"rzgrpbx19", "经办人采购汇总", "1、选择时间段；2、按经办人汇总采购数量和金额。"},
    {"rzgrpbx20", "POS零售日统计", "1、选择时间段；2、按日汇总零售数量、金额和毛利。"},
    {"rzgrpbx21", "满额促销", "1、设置消费满额的金额和优惠；2、结算时自动按满额优惠。"},
    {"rzgrpbx22", "账户管理", "1、新增、修改资金账户；2、查看各账户的期初金额和余额。"},
    {"rzgrpbx23", "钱箱款出入", "1、录入钱箱的存入或取出金额；2、交班时结算钱箱余额。"},
    {"rzgrpbx24", "采购调价", "1、选择供货单位和经办人；2、输入商品编码后录入调价差价和数量；3、按F8审核调价。"},
};

// Object name and caption of one button.
struct NamedCaption
{
    const char *name;
    const char *caption;
};

// Created hidden over the centre panel; each category click moves some of them to fixed points and
// shows them.
const NamedCaption dashboardButtons[] = {
    {"btn19", "采购入库"}, {"btn21", "采购退货"}, {"btn81", "采购订单"}, {"btn109", "采购调价"},
    {"btn20", "商品库存"}, {"btn39", "POS零售"}, {"btn49", "POS零售退回"}, {"btn18", "销售出库"},
    {"btn23", "销售退回"}, {"btn82", "销售订单"}, {"btn86", "新增入库"}, {"btn83", "移库调拨"},
    {"btn28", "库存报溢"}, {"btn13", "盘点盈亏"}, {"btn84", "其它方式入库"}, {"btn85", "其它方式出库"},
    {"btn78", "修改口令"}, {"btn79", "更换操作员"}, {"btn29", "基础设置"}, {"btn30", "备份恢复"},
    {"btn32", "数据初始化"},
};

// The report column's buttons; btn14, btn22 and btn25 head every category that lists reports.
const NamedCaption reportButtons[] = {
    {"btn14", "单据目录"}, {"btn22", "单据明细"}, {"btn25", "进销存汇总"}, {"btn26", "采购进货排行"},
    {"btn15", "采购进货明细"}, {"btn42", "经办人采购汇总"}, {"btn110", "采购调价汇总"}, {"btn111", "采购调价明细"},
    {"btn45", "商品零售排行"}, {"btn44", "商品零售明细"}, {"btn47", "日零售汇总"}, {"btn40", "促销员零售汇总"},
    {"btn41", "收银员零售汇总"}, {"btn27", "销售出库排行"}, {"btn16", "销售出库明细"}, {"btn46", "日销售出库排行"},
    {"btn43", "经办人销售汇总"}, {"btn37", "库存盘点汇总"}, {"btn17", "库存盘点明细"}, {"btn38", "库存报溢汇总"},
    {"btn36", "库存报溢明细"}, {"btn95", "移库调拨汇总"}, {"btn96", "移库调拨明细"}, {"btn97", "其它方式入库汇总"},
    {"btn98", "其它方式入库明细"}, {"btn99", "其它方式出库汇总"}, {"btn100", "其它方式出库明细"},
};

// Report board rows: heading, then the lines of bracketed captions.
struct BoardRow
{
    const char *heading;
    QList<QStringList> lines;
};

// Each line is split on '|' into captions that keep their brackets, as buttonNameOfCaption matches
// them against the menu table's button captions.
QList<BoardRow> boardRows()
{
    auto l = [](const char *t) { return u(t).split(QLatin1Char('|')); };
    return {
        {"综合", {l("[进销存汇总]|[单据目录]|[价格查询]"), l("[商品跟踪]|[单据明细]")}},
        {"采购", {l("[采购进货排行]|[采购调价排行]|[供应商采购汇总]"), l("[采购进货明细]|[采购调价明细]|[经办人采购汇总]")}},
        {"零售", {l("[商品零售排行]|[收银日汇总]|[收银员零售汇总]"), l("[商品零售明细]|[收银员收银汇总]|[促销员零售汇总]"),
                  l("[零售日汇总]|[促销(特价)明细]")}},
        {"会员", {l("[会员消费排行]|[会员消费明细]|[会员跟踪]")}},
        {"销售", {l("[销售出库排行]|[客户销售汇总]|[销售出库日汇总]"), l("[销售库存明细]|[经办人销售汇总]")}},
        {"仓储", {l("[库存盘点汇总]|[库存报溢汇总]|[移库调拨汇总]"), l("[库存盘点明细]|[库存报溢明细]|[移库调拨明细]"),
                  l("[其它方式入库汇总]|[其它方式出库汇总]"), l("[其它方式入库明细]|[其它方式出库明细]")}},
        {"财务", {l("[应付汇总]|[应收汇总]|[客户结算汇总]"), l("[应付明细]|[应收明细]|[客户结算明细]"), l("[收支一览]")}},
    };
}

// The button of the menu table that carries this caption.
QString buttonNameOfCaption(const QString &caption)
{
    // The first match in menu table order wins; a caption with no match yields an empty name.
    for (const MainMenu::Item &item : MainMenu::items())
        for (const MainMenu::Button &b : item.buttons)
            if (b.caption == caption)
                return b.objectName;
    return QString();
}

// Example: "单据目录" is four Chinese characters, eight columns, so with width 16 it gets eight
// spaces.
QString padRight(const QString &text, int width)
{
    // Report-panel captions share one width; a Chinese character counts two.
    int columns = 0;
    for (const QChar c : text)
        columns += c.unicode() < 0x80 ? 1 : 2;
    return text + QString(qMax(0, width - columns), QLatin1Char(' '));
}

} // namespace

namespace HelpBox {

// Stretches the box over the whole strip and raises it above the bottom box; an unknown name or a
// missing main window changes nothing.
void show(const QString &boxName)
{
    if (!t_main)
        return;
    if (QGroupBox *box = t_main->helpBox(boxName)) {
        box->setGeometry(0, 0, box->parentWidget()->width(), box->parentWidget()->height());
        box->setVisible(true);
        box->raise();
    }
}

void hide(const QString &boxName)
{
    if (!t_main)
        return;
    if (QGroupBox *box = t_main->helpBox(boxName))
        box->setVisible(false);
}

bool isShown(const QString &boxName)
{
    if (!t_main)
        return false;
    QGroupBox *box = t_main->helpBox(boxName);
    // isVisibleTo(parent) reports the box's own flag, so the answer holds even while the strip
    // itself is hidden.
    return box && box->isVisibleTo(box->parentWidget());
}

} // namespace HelpBox

Tt_main::Tt_main(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("t_main"));
    // Set before FormCreate, as the widgets built there and HelpBox calls reach the window through
    // it.
    t_main = this;
    // FormShow calls the log-in through this pointer and treats a null pointer as an immediate
    // log-in.
    loginRunner = &Tt_main::runLoginDialog;
    FormCreate();
}

Tt_main::~Tt_main()
{
    if (t_main == this)
        t_main = nullptr;
}

void Tt_main::FormCreate()
{
    vertext = QStringLiteral(" Ver 2.7.0");
    vernum = QStringLiteral("270");
    setWindowTitle(u(DefaultTitle) + QLatin1Char('-') + u(TitleSuffix));
    // The size the window returns to when no longer maximised.
    resize(1024, 700);
    setWindowState(Qt::WindowMaximized);

    buildMenu();
    buildToolbar();

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *spl1 = new QSplitter(Qt::Horizontal, central);
    spl1->setObjectName(QStringLiteral("spl1"));
    row->addWidget(spl1);
    setCentralWidget(central);

    buildCategoryPanel();
    buildCentre();
    buildReportPanel();
    spl1->addWidget(m_pnl1);
    // Category column and centre panel share the splitter; the report column sits outside it, at
    // the right of the row.
    spl1->addWidget(m_pnl8);
    row->addWidget(m_pnl2);
    // Extra width goes to the centre panel; the category column keeps its fixed width and neither
    // side can collapse.
    spl1->setStretchFactor(1, 1);
    spl1->setCollapsible(0, false);
    spl1->setCollapsible(1, false);

    buildStatusBar();

    m_tmr2 = new QTimer(this);
    m_tmr2->setObjectName(QStringLiteral("tmr2"));
    m_tmr2->setInterval(1000);
    connect(m_tmr2, &QTimer::timeout, this, &Tt_main::tmr2Timer);
    m_tmr2->start();
    // Called once at once so the clock panel is filled before the first timeout.
    tmr2Timer();

    connect(Session::instance(), &Session::changed, this, &Tt_main::updateSessionPanels);
    // A form registered later can make items live, so the enabled states are worked out again on
    // each registration.
    connect(FormRegistry::instance(), &FormRegistry::registered, this, &Tt_main::updateEnabledItems);
    updateEnabledItems();
    // Starts with no category chosen: only the bottom help box shows and every dashboard and
    // report button is hidden.
    restingLayout();
}

// "[A]系统维护" shown as it reads, with Alt+A opening it: the letter in the
// brackets becomes the menu's mnemonic.
static QString withMnemonic(const QString &caption)
{
    // Example: "[A]系统维护" becomes "[&A]系统维护"; size > 3 makes sure text follows the closing bracket.
    if (caption.size() > 3 && caption.at(0) == QLatin1Char('[') && caption.at(2) == QLatin1Char(']'))
        return caption.left(1) + QLatin1Char('&') + caption.mid(1);
    return caption;
}

void Tt_main::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QHash<QString, QMenu *> menus;
    for (const MainMenu::Group &g : MainMenu::groups()) {
        QMenu *menu = bar->addMenu(withMnemonic(g.caption));
        menu->setObjectName(g.objectName);
        menus.insert(g.objectName, menu);
    }
    // Items are added in table order to the menu of their group; separator items add only a
    // separator.
    for (const MainMenu::Item &item : MainMenu::items()) {
        QMenu *menu = menus.value(item.group);
        if (item.action == MainMenu::Action::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.caption);
        action->setObjectName(item.objectName);
        const QString name = item.objectName;
        // The item's name is captured by value and looked up again when the action fires.
        connect(action, &QAction::triggered, this, [this, name] { runMenuItem(name); });
        m_actions.insert(name, action);
    }
}

QAbstractButton *Tt_main::addItemButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    QPushButton *button = namedButton(caption, objectName, parent);
    wireButton(button);
    return button;
}

void Tt_main::wireButton(QAbstractButton *button)
{
    const QString name = button->objectName();
    // Checked in this order; a name neither special nor tied to a menu item leaves the button
    // unconnected and outside the enabled-state updates.
    if (name == QLatin1String("btn2")) {
        connect(button, &QAbstractButton::clicked, this, &Tt_main::btn2Click);
    } else if (name == QLatin1String("btn79")) {
        connect(button, &QAbstractButton::clicked, this, &Tt_main::btn79Click);
    } else if (const MainMenu::Item *item = MainMenu::itemOfButton(name)) {
        const QString itemName = item->objectName;
        connect(button, &QAbstractButton::clicked, this, [this, itemName] { runMenuItem(itemName); });
        // Recorded so that updateEnabledItems can enable or disable every button of that item
        // along with its action.
        m_buttonsOfItem[itemName] << button;
    }
}

void Tt_main::buildToolbar()
{
    m_tlb1 = addToolBar(QStringLiteral("tlb1"));
    m_tlb1->setObjectName(QStringLiteral("tlb1"));
    m_tlb1->setMovable(false);
    m_tlb1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_tlb1->setStyleSheet(QStringLiteral("QToolBar { background: #87CEEB; }"));
    const struct
    {
        const char *name;
        const char *caption;
        const char *icon;
    } tools[] = {
        {"btn2", "登录", "system-switch-user"}, {"btn1", "口令", "dialog-password"}, {nullptr, nullptr, nullptr},
        {"btn94", "新增入库", "list-add"}, {"btn3", "采购入库", "go-down"}, {"btn48", "POS零售", "wallet-open"},
        {"btn5", "销售出库", "go-up"}, {"btn4", "库存状况", "view-list-details"}, {nullptr, nullptr, nullptr},
        {"btn9", "退出", "application-exit"},
    };
    // Entries with a null name stand for separators.
    for (const auto &t : tools) {
        if (!t.name) {
            m_tlb1->addSeparator();
            continue;
        }
        auto *button = new QToolButton(m_tlb1);
        button->setObjectName(u(t.name));
        button->setText(u(t.caption));
        button->setIcon(QIcon::fromTheme(u(t.icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        m_tlb1->addWidget(button);
        wireButton(button);
    }
}

void Tt_main::buildCategoryPanel()
{
    m_pnl1 = new QWidget;
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    m_pnl1->setMinimumWidth(164);
    // Equal minimum and maximum fix the column at 164 px.
    m_pnl1->setMaximumWidth(164);
    m_pnl1->setAutoFillBackground(true);
    m_pnl1->setStyleSheet(QStringLiteral("#pnl1 { background: #FFFBF0; }"));
    auto *layout = new QVBoxLayout(m_pnl1);
    const struct
    {
        const char *name;
        const char *caption;
        void (Tt_main::*handler)();
    } categories[] = {
        {"btn10", "   采购业务", &Tt_main::btn10Click}, {"btn11", "   销售业务", &Tt_main::btn11Click},
        {"btn12", "   仓储业务", &Tt_main::btn12Click}, {"btn50", "   统计查询", &Tt_main::btn50Click},
        {"btn24", "   系统维护", &Tt_main::btn24Click},
    };
    for (const auto &c : categories) {
        QPushButton *button = namedButton(u(c.caption), u(c.name), m_pnl1);
        button->setMinimumHeight(40);
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        // Each category button calls its own handler, which lays out that category.
        connect(button, &QPushButton::clicked, this, c.handler);
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

void Tt_main::buildCentre()
{
    auto *centre = new CentrePanel;
    m_pnl8 = centre;
    m_pnl8->setObjectName(QStringLiteral("pnl8"));

    m_bvl1 = new QWidget(m_pnl8);
    m_bvl1->setObjectName(QStringLiteral("bvl1"));
    auto *strip = new QHBoxLayout(m_bvl1);
    const NamedCaption topStrip[] = {
        {"btn34", "商品信息"}, {"btn33", "客户管理"}, {"btn7", "仓库维护"}, {"btn31", "用户管理"}, {"btn35", "会员管理"}};
    for (const auto &t : topStrip) {
        QAbstractButton *button = addItemButton(m_bvl1, u(t.name), u(t.caption));
        button->setMinimumSize(73, 57);
        strip->addWidget(button);
    }
    strip->addStretch(1);
    centre->top = m_bvl1;

    buildAlarmTabs();
    buildReportBoard();
    centre->fill1 = m_pnl4;
    centre->fill2 = m_pnl6;

    m_pnl5 = new QWidget(m_pnl8);
    m_pnl5->setObjectName(QStringLiteral("pnl5"));
    auto *switchRow = new QHBoxLayout(m_pnl5);
    switchRow->setContentsMargins(4, 0, 4, 0);
    m_chk1 = new QCheckBox(QStringLiteral("开机报警提醒"), m_pnl5);
    m_chk1->setObjectName(QStringLiteral("chk1"));
    m_chk1->setChecked(false);
    connect(m_chk1, &QCheckBox::clicked, this, &Tt_main::chk1Click);
    switchRow->addWidget(m_chk1);
    switchRow->addStretch(1);
    centre->switchBar = m_pnl5;

    buildHelpStrip();
    centre->help = m_pnl3;

    // These buttons are children of the centre panel itself, so showCategory finds them as direct
    // children and can place them anywhere over it.
    for (const auto &d : dashboardButtons) {
        QAbstractButton *button = addItemButton(m_pnl8, u(d.name), u(d.caption));
        button->setFixedSize(73, 57);
        // The buttons keep their fixed size; a long caption gets a smaller font
        // rather than being cut off.
        QFont f = button->font();
        // Shrinks by half a point until the caption fits in 69 px or 7 pt is reached; a caption
        // too wide at 9 and 8.5 pt but fitting at 8 pt ends at 8 pt.
        while (QFontMetrics(f).horizontalAdvance(button->text()) > 73 - 4 && f.pointSizeF() > 7)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        button->setFont(f);
        button->hide();
        // Only names are kept; later code finds the widgets by name in the centre panel.
        m_dashboardButtons << u(d.name);
    }
}

void Tt_main::buildAlarmTabs()
{
    m_pnl4 = new QWidget(m_pnl8);
    m_pnl4->setObjectName(QStringLiteral("pnl4"));
    auto *layout = new QVBoxLayout(m_pnl4);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(m_pnl4);
    m_pages->setObjectName(QStringLiteral("RzPageControl1"));
    layout->addWidget(m_pages);

    // Writes the new grid through the pointer, so m_gridRc, m_gridStock and m_gridMember are set
    // by the three calls below.
    auto page = [this](const char *name, const char *caption, DataGrid **grid) {
        auto *sheet = new QWidget;
        sheet->setObjectName(u(name));
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        *grid = new DataGrid(sheet);
        (*grid)->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
        l->addWidget(*grid);
        m_pages->addTab(sheet, u(caption));
    };
    page("TabSheet3", "今日日程安排", &m_gridRc);
    page("TabSheet1", "库存下限报警", &m_gridStock);
    page("TabSheet2", "会员生日提醒", &m_gridMember);
    m_gridRc->setObjectName(QStringLiteral("cxgrd1"));
    m_gridStock->setObjectName(QStringLiteral("cxgrd2"));
    m_gridMember->setObjectName(QStringLiteral("cxgrd3"));

    m_gridRc->addColumn(QStringLiteral("提醒时间"), QStringLiteral("txtime"), QString(), 140);
    // One memo column description serves all three grids: re-captioned "备注" at 150 px for the
    // stock grid, then reused unchanged for the member grid.
    GridColumn memo;
    memo.caption = QStringLiteral("日程安排");
    memo.field = QStringLiteral("bz");
    memo.memo = true;
    memo.width = 400;
    m_gridRc->addColumn(memo);

    m_gridStock->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 60);
    m_gridStock->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 150);
    m_gridStock->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    m_gridStock->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    m_gridStock->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
    m_gridStock->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    m_gridStock->addColumn(QStringLiteral("下限"), QStringLiteral("kcxx"));
    m_gridStock->addColumn(QStringLiteral("成本"), QStringLiteral("price"), QStringLiteral("0.00"));
    m_gridStock->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    m_gridStock->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    memo.caption = QStringLiteral("备注");
    memo.width = 150;
    m_gridStock->addColumn(memo);
    // Footer: record count under goods, sums of quantity and amount.
    m_gridStock->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    m_gridStock->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    m_gridStock->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));

    m_gridMember->addColumn(QStringLiteral("等级"), QStringLiteral("hydj"));
    m_gridMember->addColumn(QStringLiteral("卡号"), QStringLiteral("card"), QString(), 100);
    m_gridMember->addColumn(QStringLiteral("会员"), QStringLiteral("member"), QString(), 100);
    m_gridMember->addColumn(QStringLiteral("性别"), QStringLiteral("sex"), QString(), 40);
    m_gridMember->addColumn(QStringLiteral("出生日期"), QStringLiteral("csrq"), QStringLiteral("yyyy-mm-dd"), 90);
    m_gridMember->addColumn(QStringLiteral("建档日期"), QStringLiteral("jdrq"), QString(), 140);
    m_gridMember->addColumn(memo);
    m_gridMember->addFooterItem(SummaryKind::Count, QStringLiteral("member"), QStringLiteral("记录:0"));
    m_pages->setCurrentIndex(0);
}

void Tt_main::bindAlarmGrids()
{
    // Binds once, and only when the data module exists; FormShow calls this on every log-in and
    // later calls return here.
    if (m_gridsBound || !t_dm)
        return;
    m_gridRc->setDataset(t_dm->rc);
    m_gridStock->setDataset(t_dm->stockalarm);
    m_gridMember->setDataset(t_dm->member);
    m_gridsBound = true;
}

void Tt_main::buildReportBoard()
{
    m_pnl6 = new QScrollArea(m_pnl8);
    m_pnl6->setObjectName(QStringLiteral("pnl6"));
    m_pnl6->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    int r = 0;
    // Each line takes one grid row, its captions columns 1 to 3; the heading stands in column 0 on
    // its row's first line, e.g. "综合" in row 0 with its lines in rows 0 and 1, "采购" from row 2.
    for (const BoardRow &row : boardRows()) {
        auto *heading = new QLabel(u(row.heading), content);
        heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
        grid->addWidget(heading, r, 0, Qt::AlignTop);
        for (const QStringList &line : row.lines) {
            for (int c = 0; c < line.size(); ++c) {
                const QString name = buttonNameOfCaption(line.at(c));
                QPushButton *button = namedButton(line.at(c), name, content);
                button->setFlat(true);
                // Link blue, grey while the report's form is not part of the program.
                button->setStyleSheet(QStringLiteral(
                    "QPushButton { text-align: left; color: #0000C0; } QPushButton:disabled { color: #A0A0A0; }"));
                wireButton(button);
                grid->addWidget(button, r, c + 1);
            }
            ++r;
        }
    }
    // r is now one past the last line, so the stretch row pushes all lines to the top.
    grid->setRowStretch(r, 1);
    // No line has more than three captions, so column 4 is the first free one and its stretch
    // keeps the buttons at the left.
    grid->setColumnStretch(4, 1);
    m_pnl6->setWidget(content);
    m_pnl6->hide();
}

void Tt_main::buildReportPanel()
{
    m_pnl2 = new QWidget;
    m_pnl2->setObjectName(QStringLiteral("pnl2"));
    m_pnl2->setFixedWidth(144);
    m_lbl1 = new QLabel(QStringLiteral("\n【查询及报表】"), m_pnl2);
    m_lbl1->setObjectName(QStringLiteral("lbl1"));
    m_lbl1->setAlignment(Qt::AlignCenter);
    m_lbl1->setGeometry(0, 4, 144, 40);
    // Uses padRight's column count, so every report caption is padded to the widest one.
    int widest = 0;
    for (const auto &r : reportButtons) {
        int columns = 0;
        for (const QChar c : u(r.caption))
            columns += c.unicode() < 0x80 ? 1 : 2;
        widest = qMax(widest, columns);
    }
    for (const auto &r : reportButtons) {
        QAbstractButton *button = addItemButton(m_pnl2, u(r.name), padRight(u(r.caption), widest));
        // Only x, width and height matter here; showCategory moves each shown button to its row.
        button->setGeometry(16, 0, 120, 28);
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        button->hide();
        m_reportButtons << u(r.name);
    }
}

void Tt_main::buildHelpStrip()
{
    m_pnl3 = new QWidget(m_pnl8);
    m_pnl3->setObjectName(QStringLiteral("pnl3"));
    for (const HelpBoxText &h : helpTexts) {
        auto *box = new QGroupBox(u(h.caption), m_pnl3);
        box->setObjectName(u(h.name));
        // A form's box covers the bottom box beneath it instead of mixing
        // both texts.
        box->setAutoFillBackground(true);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(6, 2, 6, 2);
        auto *label = new QLabel(u(h.hints), box);
        label->setWordWrap(true);
        l->addWidget(label);
        box->hide();
        // Name-to-box map that helpBox looks up for the HelpBox functions.
        m_helpBoxes.insert(u(h.name), box);
        m_helpBoxOrder << u(h.name);
    }
    // The bottom box, the only one shown at rest.
    auto *bottom = new QGroupBox(m_pnl3);
    bottom->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *l = new QVBoxLayout(bottom);
    l->addWidget(new QLabel(QStringLiteral("简单易用，不懂电脑也可轻松上手"), bottom));
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("更多资讯,请访问官方网站:"), bottom));
    m_lbl38 = new QLabel(MainMenu::homePage(), bottom);
    m_lbl38->setObjectName(QStringLiteral("lbl38"));
    m_lbl38->setCursor(Qt::PointingHandCursor);
    m_lbl38->setAttribute(Qt::WA_Hover);
    // The filter turns this label into a link: hover colours and a click opening the home page.
    m_lbl38->installEventFilter(this);
    line->addWidget(m_lbl38);
    line->addStretch(1);
    l->addLayout(line);
    // Created last, the bottom box would lie on top of the form boxes; lower() puts it beneath
    // them.
    bottom->lower();
    m_helpBoxes.insert(bottom->objectName(), bottom);
    m_helpBoxOrder << bottom->objectName();
    // Every box fills the strip; the bottom box lies beneath the others.
    auto *fill = new QGridLayout(m_pnl3);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(bottom, 0, 0);
    for (const HelpBoxText &h : helpTexts)
        fill->addWidget(m_helpBoxes.value(u(h.name)), 0, 0);
}

void Tt_main::buildStatusBar()
{
    m_stat1 = statusBar();
    m_stat1->setObjectName(QStringLiteral("stat1"));
    m_stat1->setSizeGripEnabled(false);
    // Minimum widths of six panels: user id, user name, clock, database path, support note, and a
    // last one that takes the rest of the bar.
    const int widths[] = {10, 60, 120, 200, 150, 50};
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(m_stat1);
        panel->setObjectName(QStringLiteral("stat1_%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i == 0)
            panel->setAlignment(Qt::AlignCenter);
        m_stat1->addPermanentWidget(panel, i == 5 ? 1 : 0);
        m_panels << panel;
    }
}

QString Tt_main::statusText(int panel) const
{
    // An index outside the panels yields an empty string.
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel)->text() : QString();
}

void Tt_main::updateSessionPanels()
{
    m_panels[0]->setText(QString::number(Session::userId()));
    m_panels[1]->setText(Session::userName());
    m_panels[3]->setText(Session::databasePath());
    m_panels[4]->setText(Session::supportNote());
}

void Tt_main::updateEnabledItems()
{
    for (const MainMenu::Item &item : MainMenu::items()) {
        if (item.action == MainMenu::Action::Separator)
            continue;
        // One answer per item sets its menu action and every button recorded for it.
        const bool live = MainMenu::isLive(item);
        if (QAction *action = m_actions.value(item.objectName))
            action->setEnabled(live);
        for (QAbstractButton *button : m_buttonsOfItem.value(item.objectName))
            button->setEnabled(live);
    }
}

void Tt_main::tmr2Timer()
{
    m_panels[2]->setText(DisplayFormat::dateTime(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd hh:nn:ss")));
}

void Tt_main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Skips shows from the window system, the show during FormShow, any show after the program
    // ended and relogin's own show, so a program show queues FormShow at most once.
    if (event->spontaneous() || m_inFormShow || m_ended || m_returning)
        return;
    // After the window is on screen, so that the log-in dialog opens over it.
    QTimer::singleShot(0, this, [this] {
        // Checked again when the queued call runs, as the state may have changed meanwhile.
        if (isVisible() && !m_inFormShow && !m_ended)
            FormShow();
    });
}

void Tt_main::showShopTitle()
{
    QString title;
    const IniFile ini = Config::ini();
    if (ini.fileExists())
        title = ini.readString(QStringLiteral("DATAQUIV"), QStringLiteral("POSBIAOTI")).trimmed();
    // A missing ini file or a blank POSBIAOTI entry gives the default title.
    if (title.isEmpty())
        title = u(DefaultTitle);
    setWindowTitle(title + QLatin1Char('-') + u(TitleSuffix));
}

void Tt_main::FormShow()
{
    m_inFormShow = true;
    try {
        const IniFile ini = Config::ini();
        if (ini.fileExists()) {
            // KAIJITIXING defaults to true; without an ini file the panels and switch keep the
            // state they were built with.
            const bool alarms = ini.readBool(QStringLiteral("DATAQUIV"), QStringLiteral("KAIJITIXING"), true);
            m_pnl4->setVisible(alarms);
            m_pnl5->setVisible(alarms);
            m_chk1->setChecked(alarms);
            // Relaid at once so the fill widgets take or give up the alarm panels' space.
            static_cast<CentrePanel *>(m_pnl8)->relayout();
        }
        showShopTitle();

        bindAlarmGrids();
        const LoginOutcome outcome = loginRunner ? loginRunner(this) : LoginOutcome::LoggedIn;
        // Exit always ends the program; a closed dialog ends it only when nobody has logged in
        // during this run, otherwise the previous session's database is put back and the window
        // stays.
        if (outcome == LoginOutcome::Exit || (outcome == LoginOutcome::Closed && !Tt_login::everLoggedIn())) {
            // Reset before ending, since this path leaves before the reset at the end.
            m_inFormShow = false;
            endProgram();
            return;
        }
        if (outcome == LoginOutcome::Closed)
            Tt_login::restoreSessionDatabase();
        restingLayout();
    } catch (const std::exception &) {
        Dialogs::message(this, QStringLiteral("软件启动错误,请重新打开试试,或联系开发商!"), QStringLiteral("提示"),
                         Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    }
    m_inFormShow = false;
}

Tt_main::LoginOutcome Tt_main::runLoginDialog(Tt_main *main)
{
    Tt_login dialog(main);
    dialog.exec();
    const LoginOutcome outcome = dialog.outcome();
    // A successful log-in with no password set opens the password form at once.
    if (outcome == LoginOutcome::LoggedIn && dialog.passwordUnset())
        FormRegistry::openModal(QStringLiteral("Tt_mm"), main);
    return outcome;
}

void Tt_main::restingLayout()
{
    m_lbl1->hide();
    for (const QString &name : m_dashboardButtons)
        if (QWidget *w = m_pnl8->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            w->hide();
    for (const QString &name : m_reportButtons)
        if (QWidget *w = m_pnl2->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            w->hide();
    for (auto it = m_helpBoxes.constBegin(); it != m_helpBoxes.constEnd(); ++it)
        it.value()->setVisible(it.key() == QLatin1String("RzGroupBox1"));
    m_pnl6->hide();
}

// Hides the alarm panels and every dashboard and report button, then shows the listed ones at
// their points; report names follow the three fixed entries at y 48, 80 and 112, and categories
// place theirs from 144 in steps of 32 px.
void Tt_main::showCategory(const QList<QPair<QString, QPoint>> &dashboard, const QList<QPair<QString, int>> &reports,
                           bool board)
{
    m_pnl4->hide();
    m_pnl5->hide();
    static_cast<CentrePanel *>(m_pnl8)->relayout();
    for (const QString &name : m_dashboardButtons)
        m_pnl8->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly)->hide();
    for (const QString &name : m_reportButtons)
        m_pnl2->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly)->hide();
    for (const auto &d : dashboard) {
        QWidget *w = m_pnl8->findChild<QWidget *>(d.first, Qt::FindDirectChildrenOnly);
        w->move(d.second);
        w->show();
        w->raise();
    }
    // The column heading shows only when a category lists reports.
    m_lbl1->setVisible(!reports.isEmpty());
    if (!reports.isEmpty()) {
        QList<QPair<QString, int>> all = {{QStringLiteral("btn14"), 48}, {QStringLiteral("btn22"), 80},
                                          {QStringLiteral("btn25"), 112}};
        all += reports;
        for (const auto &r : all) {
            QWidget *w = m_pnl2->findChild<QWidget *>(r.first, Qt::FindDirectChildrenOnly);
            w->move(16, r.second);
            w->show();
        }
    }
    m_pnl6->setVisible(board);
    // Raised above its siblings in the centre panel, the alarm tabs and dashboard buttons
    // included.
    if (board)
        m_pnl6->raise();
}

void Tt_main::btn10Click()
{
    showCategory({{"btn19", {34, 122}}, {"btn21", {311, 122}}, {"btn20", {172, 182}}, {"btn81", {34, 222}},
                  {"btn109", {311, 222}}},
                 {{"btn26", 144}, {"btn15", 176}, {"btn42", 208}, {"btn110", 240}, {"btn111", 272}}, false);
}

void Tt_main::btn11Click()
{
    showCategory({{"btn39", {34, 122}}, {"btn49", {311, 122}}, {"btn20", {172, 182}}, {"btn18", {34, 222}},
                  {"btn23", {311, 222}}, {"btn82", {172, 262}}},
                 {{"btn45", 144}, {"btn44", 176}, {"btn47", 208}, {"btn40", 240}, {"btn41", 272}, {"btn27", 304},
                  {"btn16", 336}, {"btn46", 368}, {"btn43", 400}},
                 false);
}

void Tt_main::btn12Click()
{
    showCategory({{"btn86", {74, 92}}, {"btn83", {271, 92}}, {"btn28", {34, 182}}, {"btn20", {172, 182}},
                  {"btn13", {311, 182}}, {"btn84", {74, 262}}, {"btn85", {271, 262}}},
                 {{"btn37", 144}, {"btn17", 176}, {"btn38", 208}, {"btn36", 240}, {"btn95", 272}, {"btn96", 304},
                  {"btn97", 336}, {"btn98", 368}, {"btn99", 400}, {"btn100", 432}},
                 false);
}

void Tt_main::btn50Click()
{
    // Statistics shows only the report board, with no dashboard buttons and an empty report
    // column.
    showCategory({}, {}, true);
}

void Tt_main::btn24Click()
{
    showCategory({{"btn78", {34, 122}}, {"btn79", {311, 122}}, {"btn29", {172, 162}}, {"btn30", {34, 222}},
                  {"btn32", {311, 222}}},
                 {}, false);
}

bool Tt_main::runMenuItem(const QString &objectName)
{
    const MainMenu::Item *item = MainMenu::find(objectName);
    if (!item)
        return false;
    // Re-login and exit are handled here and report false; every other item opens through
    // MainMenu::open, whose result is returned.
    switch (item->action) {
    case MainMenu::Action::Relogin:
        N100Click();
        return false;
    case MainMenu::Action::Exit:
        close();
        return false;
    default:
        break;
    }
    try {
        // An unknown name has already returned false above.
        return MainMenu::open(*item, this);
    } catch (const std::exception &e) {
        // The main window stays usable after a form failed to open.
        Dialogs::message(this, FailureText::message(QString(), e), Dialogs::applicationTitle(), Dialogs::Icon::Critical,
                         Dialogs::Buttons::Ok);
        return false;
    }
}

void Tt_main::relogin()
{
    // The start sequence runs while the window is hidden, and the window comes
    // back in the state it had: a window manager forgets the maximised state
    // of a window that is hidden, and has done so by the time the operator has
    // logged in.
    const Qt::WindowStates state = windowState() & ~Qt::WindowMinimized;
    hide();
    FormShow();
    // When the log-in ended the program the window stays hidden.
    if (m_ended)
        return;
    // Stops showEvent from queuing a second FormShow for this show.
    m_returning = true;
    setWindowState(state);
    show();
    m_returning = false;
}

void Tt_main::N100Click()
{
    relogin();
}

void Tt_main::btn2Click()
{
    // The log-in runs again only after the operator confirms.
    if (Dialogs::askYesNo(this, QStringLiteral("确定注销码？"), QStringLiteral("提示")))
        relogin();
}

void Tt_main::btn79Click()
{
    if (Dialogs::askYesNo(this, QStringLiteral("确定更换操作员码？"), QStringLiteral("提示")))
        relogin();
}

void Tt_main::chk1Click()
{
    // Stored for the next FormShow, which reads KAIJITIXING to show or hide the alarm panels.
    Config::rememberBool(QStringLiteral("DATAQUIV"), QStringLiteral("KAIJITIXING"), m_chk1->isChecked(), this);
}

void Tt_main::endProgram()
{
    // Set first, so the closing that follows accepts without asking and later shows are ignored.
    m_ended = true;
    hide();
    quitEventLoop();
}

void Tt_main::quitEventLoop()
{
    // Only a running program has a loop to leave; telling the application to
    // exit without one would end every later modal loop at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void Tt_main::closeEvent(QCloseEvent *event)
{
    // After endProgram the close is accepted without a question.
    if (m_ended) {
        event->accept();
        return;
    }
    if (!Dialogs::askOkCancel(this, QStringLiteral("您确认退出本软件吗?"), QStringLiteral("退出软件"))) {
        event->ignore();
        return;
    }
    // The dialog's outcome is not read here; the program ends after it closes, whichever of its
    // buttons was used.
    FormRegistry::openModal(QStringLiteral("Tt_tcxt"), this);
    m_ended = true;
    event->accept();
    quitEventLoop();
}

bool Tt_main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lbl38) {
        switch (event->type()) {
        case QEvent::Enter:
            m_lbl38->setStyleSheet(QStringLiteral("color: blue;"));
            break;
        case QEvent::Leave:
            m_lbl38->setStyleSheet(QStringLiteral("color: black;"));
            break;
        // The click opens the home page and the event is consumed; hover events fall through to
        // the base class.
        case QEvent::MouseButtonRelease:
            ShellLaunch::openUrl(QUrl(MainMenu::homePage()));
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
