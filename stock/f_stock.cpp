/*
 * Builds the 库存状况 list over the shared query t_dm->stockdetail, using the pieces Tt_stocklistbase
 * makes, and adds the alarm and per-goods buttons. The constructor hands the base a Kind (query,
 * select on t_stock_detail, class column, goods-class tree, search key STOCKCHAXUN, title), then
 * lays out the top row, tree column, grid, search row with alarms and print menu, in that order.
 * The first show runs FormShow, which restores the remembered search field and alarm boxes,
 * reloads the tree and lists every row; the tree panel also calls FormShow after each change. The
 * alarm buttons reopen the same query with StockLists statements, and the row buttons check a
 * right before opening another form modally.
 */
#include "stock/f_stock.h"
#include "app/formkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "stock/formlinks.h"
#include "stock/stocklists.h"

REGISTER_FORM(Tt_stock, [](QWidget *parent) -> QDialog * { return new Tt_stock(parent); })

namespace {
// Object name of the help box that FormShow shows and closeEvent hides.
const char *const HelpBoxName = "rzgrpbx6";
const char *const WaitText = "正在查询数据！请稍候...";
}

Tt_stock::Tt_stock(QWidget *parent)
    : Tt_stocklistbase({t_dm->stockdetail, QStringLiteral("select * from t_stock_detail"), QStringLiteral("class"),
                        CategoryTable::goodsClasses(), QStringLiteral("STOCKCHAXUN"), QStringLiteral("库存状况")},
                       parent)
{
    setObjectName(QStringLiteral("t_stock"));
    setWindowTitle(QStringLiteral("库存状况"));

    auto *outer = new QVBoxLayout(this);
    btn5 = namedButton(QStringLiteral("库存新增"), QStringLiteral("btn5"), this);
    btn3 = namedButton(QStringLiteral("删除"), QStringLiteral("btn3"), this);
    btn3->setToolTip(QStringLiteral("删除0库存,请先删除[库存分布]中同一商品0库存"));
    btn6 = namedButton(QStringLiteral("库存分布"), QStringLiteral("btn6"), this);
    btn7 = namedButton(QStringLiteral("价格维护"), QStringLiteral("btn7"), this);
    btn1 = namedButton(QStringLiteral("商品跟踪"), QStringLiteral("btn1"), this);
    btn15 = namedButton(QStringLiteral("拆分捆绑"), QStringLiteral("btn15"), this);
    // The form's own buttons come first, then the shared tools 导出 to 退出, all shrunk to their
    // captions.
    outer->addLayout(topRow({btn5, btn3, btn6, btn7, btn1, btn15}, true));

    // Left: the goods-class tree, its panel and the button that shows it.
    QWidget *leftBox = treeColumn(QStringLiteral("分类名称"), QStringLiteral("上级分类"));

    // Resulting column order: 分类, 代号 to 厂家/产地, 数量/成本/金额, then the limits and colour, then 备注 from
    // finishGrid, which also binds the query to the grid.
    makeGrid(QStringLiteral("分类"), QStringLiteral("class"));
    addQuantityColumns();
    cxgrd1->addColumn(QStringLiteral("上限"), QStringLiteral("kcsx"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("下限"), QStringLiteral("kcxx"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    finishGrid();

    auto *centre = new QHBoxLayout;
    centre->addWidget(leftBox);
    centre->addWidget(cxgrd1, 1);
    outer->addLayout(centre, 1);

    // Bottom: search and alarms.
    QHBoxLayout *bottom = searchRow();
    btn2 = namedButton(QStringLiteral("下限报警"), QStringLiteral("btn2"), this);
    btn4 = namedButton(QStringLiteral("上限报警"), QStringLiteral("btn4"), this);
    // The checked states are passed to the alarm statements at click time and stored under
    // [BAOJING] on every click.
    cxchckbx1 = named(new QCheckBox(QStringLiteral("0下限不报警")), QStringLiteral("cxchckbx1"));
    cxchckbx2 = named(new QCheckBox(QStringLiteral("0上限不报警")), QStringLiteral("cxchckbx2"));
    bottom->addWidget(shrinkingToCaption(btn2));
    bottom->addWidget(cxchckbx1);
    bottom->addWidget(shrinkingToCaption(btn4));
    bottom->addWidget(cxchckbx2);
    outer->addLayout(bottom);

    makePrintMenu();

    EnableWhileRegistered(btn5, QStringLiteral("Tt_goods_wh"));
    EnableWhileRegistered(btn6, QStringLiteral("Tt_store_fb"));
    EnableWhileRegistered(btn7, QStringLiteral("Tt_goods_price"));
    EnableWhileRegistered(btn1, QStringLiteral("Tt_kcfb"));
    EnableWhileRegistered(btn15, QStringLiteral("Tt_cfkb"));

    // btn8 is only created by searchRow, so this connect must stay after that call.
    connect(btn8, &QPushButton::clicked, this, &Tt_stock::btn8Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_stock::btn2Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_stock::btn4Click);
    connect(cxchckbx1, &QCheckBox::clicked, this, &Tt_stock::cxchckbx1Click);
    connect(cxchckbx2, &QCheckBox::clicked, this, &Tt_stock::cxchckbx2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_stock::btn3Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_stock::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_stock::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_stock::btn7Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_stock::btn1Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_stock::btn15Click);
}

void Tt_stock::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // m_shown makes FormShow run on the first show only; later shows keep the list and tree as
    // they were.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_stock::closeEvent(QCloseEvent *event)
{
    // The help box is hidden before the base class handles the close.
    HelpBox::hide(QLatin1String(HelpBoxName));
    Tt_base_1::closeEvent(event);
}

void Tt_stock::FormShow()
{
    restoreSearchField();
    // Without a config file both boxes keep their construction state; with one, a missing key
    // reads as checked.
    if (Config::exists()) {
        IniFile ini = Config::ini();
        cxchckbx1->setChecked(ini.readBool(QStringLiteral("BAOJING"), QStringLiteral("XIAXIAN"), true));
        cxchckbx2->setChecked(ini.readBool(QStringLiteral("BAOJING"), QStringLiteral("SHANGXIAN"), true));
    }
    HelpBox::show(QLatin1String(HelpBoxName));
    // The tree is reloaded here because FormShow also runs after every tree change.
    reloadTree();
    cxtxtdt1->setFocus();
    // The list always starts unnarrowed: the plain select of t_stock_detail.
    list(listAll());
}

// --- search and alarms ----------------------------------------------------------

void Tt_stock::btn8Click()
{
    // A goods code that is not a whole number finds nothing.
    search(true);
}

void Tt_stock::alarm(const QString &statement)
{
    // The wait text is cleared on both paths; on failure it is cleared before the message box
    // opens, so the two never show together.
    ShowWait(QString::fromUtf8(WaitText));
    try {
        t_dm->stockdetail->open(statement);
    } catch (const SqlError &e) {
        ShowWait(QString());
        Dialogs::message(this, FailureText::message(QStringLiteral("查询失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    ShowWait(QString());
}

void Tt_stock::btn2Click()
{
    // Only the query changes; the search box and tree selection are left as they are.
    alarm(StockLists::lowerAlarmStatement(cxchckbx1->isChecked()));
}

void Tt_stock::btn4Click()
{
    alarm(StockLists::upperAlarmStatement(cxchckbx2->isChecked()));
}

void Tt_stock::cxchckbx1Click()
{
    Config::rememberBool(QStringLiteral("BAOJING"), QStringLiteral("XIAXIAN"), cxchckbx1->isChecked(), this);
}

void Tt_stock::cxchckbx2Click()
{
    Config::rememberBool(QStringLiteral("BAOJING"), QStringLiteral("SHANGXIAN"), cxchckbx2->isChecked(), this);
}

// --- the current goods ----------------------------------------------------------------

void Tt_stock::btn3Click()
{
    // Deletion is silent unless there is a current row whose quantity is exactly 0; a total of
    // 0.5, for example, returns without any message.
    if (!hasRows())
        return;
    Dataset *q = t_dm->stockdetail;
    if (q->asFloat(QStringLiteral("total")) != 0)
        return;
    const qint64 goodsId = q->asInteger(QStringLiteral("goodsid"));
    guarded([&] {
        StockLists::ZeroStock rules(t_dm->connection());
        // Per-warehouse rows of the same goods block the delete, matching the button's tooltip.
        if (rules.hasWarehouseRows(goodsId)) {
            Dialogs::showMessage(QStringLiteral("请首先删除[库存分布]中同一商品记录"), this);
            return;
        }
        if (!Dialogs::askYesNo(this, QStringLiteral("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存查询]"),
                               QStringLiteral("温馨提示")))
            return;
        // The list is not reopened here, so the deleted row stays in the grid until the operator
        // queries again, as the confirmation text asks.
        rules.deleteTotal(goodsId);
    });
}

// The goods editor creates goods and posts opening stock: the right of the
// main menu's 新增入库.
void Tt_stock::btn5Click()
{
    // Needs no current row: the right alone decides.
    if (!Rights::require(QStringLiteral("直接入库"), Rights::Wording::A, this))
        return;
    goodswhmode = 4;
    FormRegistry::openModal(QStringLiteral("Tt_goods_wh"), this);
}

void Tt_stock::btn6Click()
{
    // An empty list returns before the right is checked, so nothing is said; btn7 checks the right
    // first and only then the rows.
    if (!hasRows())
        return;
    if (!Rights::require(QStringLiteral("库存分布"), Rights::Wording::A, this))
        return;
    storefbmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_stock::btn7Click()
{
    if (!Rights::require(QStringLiteral("价格维护"), Rights::Wording::A, this))
        return;
    if (!hasRows())
        return;
    goodspricemode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_goods_price"), this);
}

void Tt_stock::btn1Click()
{
    // Neither this nor btn15 needs a current row.
    if (!Rights::require(QStringLiteral("商品跟踪"), Rights::Wording::A, this))
        return;
    kcfbmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
}

void Tt_stock::btn15Click()
{
    if (!Rights::require(QStringLiteral("促销维护"), Rights::Wording::A, this))
        return;
    cfkbmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_cfkb"), this);
}

void Tt_stock::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handles Esc first; Enter only searches while the search box has focus, and setting
    // key to 0 tells the caller the key was used.
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    if (focusWidget() != cxtxtdt1)
        return;
    if (isEnterKey(key)) {
        btn8Click();
        key = 0;
    }
}
