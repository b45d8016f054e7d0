#include "stock/f_stock.h"
#include "app/formkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "masterdata/treepanel.h"
#include "app/categorytree.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "stock/categorypanel.h"
#include "stock/formlinks.h"
#include "stock/stocklists.h"

REGISTER_FORM(Tt_stock, [](QWidget *parent) -> QDialog * { return new Tt_stock(parent); })

namespace {
const char *const ListAll = "select * from t_stock_detail";
const char *const HelpBoxName = "rzgrpbx6";
const char *const WaitText = "正在查询数据！请稍候...";
}

Tt_stock::Tt_stock(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_stock"));
    setWindowTitle(QStringLiteral("库存状况"));

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cxlbl5 = named(new QLabel(QStringLiteral("库存状况")), QStringLiteral("cxlbl5"));
    cxlbl5->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    top->addWidget(cxlbl5);
    top->addStretch(1);
    btn5 = namedButton(QStringLiteral("库存新增"), QStringLiteral("btn5"), this);
    btn3 = namedButton(QStringLiteral("删除"), QStringLiteral("btn3"), this);
    btn3->setToolTip(QStringLiteral("删除0库存,请先删除[库存分布]中同一商品0库存"));
    btn6 = namedButton(QStringLiteral("库存分布"), QStringLiteral("btn6"), this);
    btn7 = namedButton(QStringLiteral("价格维护"), QStringLiteral("btn7"), this);
    btn1 = namedButton(QStringLiteral("商品跟踪"), QStringLiteral("btn1"), this);
    btn15 = namedButton(QStringLiteral("拆分捆绑"), QStringLiteral("btn15"), this);
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"), this);
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"), this);
    btn12 = namedButton(QStringLiteral("计算"), QStringLiteral("btn12"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    btn9 = namedButton(QStringLiteral("退出"), QStringLiteral("btn9"), this);
    for (QPushButton *b : {btn5, btn3, btn6, btn7, btn1, btn15, btn14, btn13, btn12, btn10, btn9})
        top->addWidget(shrinkingToCaption(b));
    outer->addLayout(top);

    // Left: the goods-class tree, its panel and the button that shows it.
    auto *left = new QVBoxLayout;
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    left->addWidget(tv1, 1);
    const TreePanel treePanel = buildTreePanel(this, QStringLiteral("分类名称"), QStringLiteral("上级分类"),
                                               QStringLiteral("btn17"));
    pnl19 = treePanel.panel;
    edt11 = treePanel.name;
    edt17 = treePanel.parent;
    edt18 = treePanel.remark;
    btn17 = treePanel.add;
    btn18 = treePanel.modify;
    btn19 = treePanel.remove;
    left->addWidget(pnl19);
    btn11 = namedButton(QStringLiteral("分类操作"), QStringLiteral("btn11"), this);
    left->addWidget(btn11);
    auto *leftBox = new QWidget;
    leftBox->setLayout(left);
    leftBox->setFixedWidth(200);

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->view()->setObjectName(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    cxgrd1->addColumn(QStringLiteral("分类"), QStringLiteral("class"));
    GridColumn code;
    code.caption = QStringLiteral("代号");
    code.field = QStringLiteral("goodsid");
    code.width = 60;
    code.mergeEqual = true;
    cxgrd1->addColumn(code);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("成本"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("上限"), QStringLiteral("kcsx"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("下限"), QStringLiteral("kcxx"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    GridColumn remark;
    remark.caption = QStringLiteral("备注");
    remark.field = QStringLiteral("bz");
    remark.width = 120;
    remark.memo = true;
    cxgrd1->addColumn(remark);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->setFooterVisible(true);
    cxgrd1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    cxgrd1->setDataset(t_dm->stockdetail);

    auto *centre = new QHBoxLayout;
    centre->addWidget(leftBox);
    centre->addWidget(cxgrd1, 1);
    outer->addLayout(centre, 1);

    // Bottom: search and alarms.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("查询方式")));
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    cbb2->addItems(StockLists::searchItems());
    bottom->addWidget(cbb2);
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    rb1->setChecked(true);
    bottom->addWidget(rb1);
    bottom->addWidget(rb2);
    bottom->addWidget(new QLabel(QStringLiteral("编码")));
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    // The goods code takes digits only.
    acceptDigitsOnly(cxtxtdt1, [this] { return cbb2 && cbb2->currentIndex() == 1; });
    bottom->addWidget(cxtxtdt1, 1);
    btn8 = namedButton(QStringLiteral("查询"), QStringLiteral("btn8"), this);
    btn8->setToolTip(QStringLiteral("模糊查询"));
    bottom->addWidget(btn8);
    btn2 = namedButton(QStringLiteral("下限报警"), QStringLiteral("btn2"), this);
    btn4 = namedButton(QStringLiteral("上限报警"), QStringLiteral("btn4"), this);
    cxchckbx1 = named(new QCheckBox(QStringLiteral("0下限不报警")), QStringLiteral("cxchckbx1"));
    cxchckbx2 = named(new QCheckBox(QStringLiteral("0上限不报警")), QStringLiteral("cxchckbx2"));
    bottom->addWidget(shrinkingToCaption(btn2));
    bottom->addWidget(cxchckbx1);
    bottom->addWidget(shrinkingToCaption(btn4));
    bottom->addWidget(cxchckbx2);
    outer->addLayout(bottom);

    pm1 = new PrintMenu(QList<PrintMenu::Entry>{{QStringLiteral("库存状况"), QStringLiteral("库存状况")}},
                        [] { return t_dm->stockdetail; }, this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });

    m_panel = new CategoryPanel(this, {tv1, edt11, edt17, edt18, btn17, btn18, btn19},
                                CategoryTable::goodsClasses(), [this] { FormShow(); });

    EnableWhileRegistered(btn5, QStringLiteral("Tt_goods_wh"));
    EnableWhileRegistered(btn6, QStringLiteral("Tt_store_fb"));
    EnableWhileRegistered(btn7, QStringLiteral("Tt_goods_price"));
    EnableWhileRegistered(btn1, QStringLiteral("Tt_kcfb"));
    EnableWhileRegistered(btn15, QStringLiteral("Tt_cfkb"));

    connect(btn8, &QPushButton::clicked, this, &Tt_stock::btn8Click);
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_stock::cbb2Change);
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    connect(btn2, &QPushButton::clicked, this, &Tt_stock::btn2Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_stock::btn4Click);
    connect(cxchckbx1, &QCheckBox::clicked, this, &Tt_stock::cxchckbx1Click);
    connect(cxchckbx2, &QCheckBox::clicked, this, &Tt_stock::cxchckbx2Click);
    connect(btn11, &QPushButton::clicked, this, &Tt_stock::btn11Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_stock::btn17Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_stock::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_stock::btn19Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_stock::btn3Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_stock::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_stock::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_stock::btn7Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_stock::btn1Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_stock::btn15Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_stock::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_stock::btn13Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_stock::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_stock::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_stock::btn9Click);
}

void Tt_stock::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_stock::closeEvent(QCloseEvent *event)
{
    HelpBox::hide(QLatin1String(HelpBoxName));
    Tt_base_1::closeEvent(event);
}

void Tt_stock::list(const QString &statement, const QVariantMap &params)
{
    guarded([&] { t_dm->stockdetail->open(statement, params); });
}

bool Tt_stock::hasRows() const
{
    Dataset *q = t_dm->stockdetail;
    return q->isActive() && !q->isEmpty() && q->recNo() >= 0;
}

void Tt_stock::FormShow()
{
    {
        const QSignalBlocker block(cbb2);
        int item = 0;
        if (Config::exists()) {
            IniFile ini = Config::ini();
            const QString chosen = ini.readString(QStringLiteral("CHAXUN"), QStringLiteral("STOCKCHAXUN"));
            if (!chosen.isEmpty() && cbb2->findText(chosen) >= 0)
                item = cbb2->findText(chosen);
            cxchckbx1->setChecked(ini.readBool(QStringLiteral("BAOJING"), QStringLiteral("XIAXIAN"), true));
            cxchckbx2->setChecked(ini.readBool(QStringLiteral("BAOJING"), QStringLiteral("SHANGXIAN"), true));
        }
        cbb2->setCurrentIndex(item);
    }
    HelpBox::show(QLatin1String(HelpBoxName));
    guarded([this] {
        LoadCategoryTree(tv1, t_dm->connection(), CategoryTable::goodsClasses());
        tv1->collapseAll();
    });
    pnl19->setVisible(false);
    m_panel->setEditable(false);
    m_panel->resetButtons();
    cxtxtdt1->setFocus();
    list(QLatin1String(ListAll));
}

// --- search and alarms ----------------------------------------------------------

void Tt_stock::btn8Click()
{
    const SearchCondition c = StockLists::searchCondition(cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    if (!c.runs) {
        // A goods code that is not a whole number finds nothing.
        guarded([] { t_dm->stockdetail->close(); });
        if (!c.error.isEmpty())
            Dialogs::showMessage(c.error, this);
        return;
    }
    list(StockLists::statement(QStringLiteral("t_stock_detail"), c), c.params);
}

void Tt_stock::cbb2Change()
{
    Config::remember(QStringLiteral("CHAXUN"), QStringLiteral("STOCKCHAXUN"), cbb2->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

void Tt_stock::alarm(const QString &statement)
{
    ShowWait(QString::fromUtf8(WaitText));
    try {
        t_dm->stockdetail->open(statement);
    } catch (const SqlError &e) {
        ShowWait(QString());
        Dialogs::message(this, e.message(), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }
    ShowWait(QString());
}

void Tt_stock::btn2Click()
{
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

// --- goods classes ----------------------------------------------------------------

void Tt_stock::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    if (!node || !node->isSelected())
        return;
    const SubtreeCondition c = SubtreeConditionOf(node, QStringLiteral("class"), true);
    const QString sql = c.isEmpty() ? QString::fromLatin1(ListAll) : QString::fromLatin1(ListAll) + " where " + c.sql;
    list(sql, c.params);
    guarded([&] { m_panel->showNode(node); });
}

void Tt_stock::btn11Click()
{
    pnl19->setVisible(!pnl19->isVisible());
}

void Tt_stock::btn17Click()
{
    guarded([this] { m_panel->addClick(); });
}

void Tt_stock::btn18Click()
{
    guarded([this] { m_panel->modifyClick(); });
}

void Tt_stock::btn19Click()
{
    guarded([this] { m_panel->removeClick(); });
}

// --- the current goods ----------------------------------------------------------------

void Tt_stock::btn3Click()
{
    if (!hasRows())
        return;
    Dataset *q = t_dm->stockdetail;
    if (q->asFloat(QStringLiteral("total")) != 0)
        return;
    const qint64 goodsId = q->asInteger(QStringLiteral("goodsid"));
    guarded([&] {
        StockLists::ZeroStock rules(t_dm->connection());
        if (rules.hasWarehouseRows(goodsId)) {
            Dialogs::showMessage(QStringLiteral("请首先删除[库存分布]中同一商品记录"), this);
            return;
        }
        if (!Dialogs::askYesNo(this, QStringLiteral("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存查询]"),
                               QStringLiteral("温馨提示")))
            return;
        rules.deleteTotal(goodsId);
    });
}

void Tt_stock::btn5Click()
{
    goodswhmode = 4;
    FormRegistry::openModal(QStringLiteral("Tt_goods_wh"), this);
}

void Tt_stock::btn6Click()
{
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

// --- tools ----------------------------------------------------------------

void Tt_stock::btn14Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_stock::btn13Click()
{
    pm1->popupAtCursor();
}

void Tt_stock::btn12Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_stock::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_stock::btn9Click()
{
    close();
}

void Tt_stock::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    if (focusWidget() != cxtxtdt1)
        return;
    if (isEnterKey(key)) {
        btn8Click();
        key = 0;
    }
}
