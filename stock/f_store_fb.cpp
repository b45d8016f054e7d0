#include "stock/f_store_fb.h"
#include "app/formkit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "masterdata/treepanel.h"
#include "app/categorytree.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/inifile.h"
#include "platform/printmenu.h"
#include "platform/programfolder.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "stock/categorypanel.h"
#include "stock/formlinks.h"
#include "stock/stocklists.h"
#include "stock/storepicker.h"

REGISTER_FORM(Tt_store_fb, [](QWidget *parent) -> QDialog * { return new Tt_store_fb(parent); })

namespace {

const char *const ListAll = "select * from t_store_detail";
const char *const ViewName = "cxgrdbtblvwGrid1DBTableView1";

// Reading the caller's controls, whatever kind the caller made them.
QString textOf(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(control))
        return c->currentText();
    if (auto *l = qobject_cast<QLabel *>(control))
        return l->text();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        return s->text();
    return QString();
}

int indexOf(QWidget *control)
{
    if (auto *c = qobject_cast<QComboBox *>(control))
        return c->currentIndex();
    return -1;
}

bool isChecked(QWidget *control)
{
    auto *b = qobject_cast<QAbstractButton *>(control);
    return b && b->isChecked();
}

// The sale's amount: the fourth footer item (the sum of 金额) of the
// cashier's line grid, 0 when it shows no text.
double saleAmount(QWidget *gridView)
{
    DataGrid *grid = qobject_cast<DataGrid *>(gridView);
    for (QWidget *w = gridView; w && !grid; w = w->parentWidget())
        grid = qobject_cast<DataGrid *>(w);
    if (!grid)
        return 0;
    return grid->footerItemText(3).trimmed().toDouble();
}

void selectAll(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->selectAll();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        s->selectAll();
}

} // namespace

QString Tt_store_fb::layoutFile()
{
    return ProgramFolder::filePath(QStringLiteral("Layout/Tt_store_fbcxgrd1.ini"));
}

QString Tt_store_fb::layoutSection()
{
    return QLatin1String(ViewName);
}

Tt_store_fb::Tt_store_fb(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_store_fb"));
    setWindowTitle(QStringLiteral("库存分布"));
    m_mode = storefbmode;

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cxlbl5 = named(new QLabel(QStringLiteral("库存分布")), QStringLiteral("cxlbl5"));
    cxlbl5->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    top->addWidget(cxlbl5);
    top->addStretch(1);
    btn1 = namedButton(QStringLiteral("选择商品"), QStringLiteral("btn1"), this);
    btn4 = namedButton(QStringLiteral("删除"), QStringLiteral("btn4"), this);
    btn4->setToolTip(QStringLiteral("删除0库存"));
    btn7 = namedButton(QStringLiteral("价格信息"), QStringLiteral("btn7"), this);
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"), this);
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"), this);
    btn12 = namedButton(QStringLiteral("计算"), QStringLiteral("btn12"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    btn9 = namedButton(QStringLiteral("退出"), QStringLiteral("btn9"), this);
    for (QPushButton *b : {btn1, btn4, btn7, btn14, btn13, btn12, btn10, btn9})
        top->addWidget(b);
    outer->addLayout(top);

    // Left: the warehouse tree, its panel, and pnl7 with the button that shows it.
    auto *left = new QVBoxLayout;
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    left->addWidget(tv1, 1);
    const TreePanel treePanel = buildTreePanel(this, QStringLiteral("仓库名称"), QStringLiteral("上级仓库"),
                                               QStringLiteral("btn17"));
    pnl19 = treePanel.panel;
    edt11 = treePanel.name;
    edt17 = treePanel.parent;
    edt18 = treePanel.remark;
    btn17 = treePanel.add;
    btn18 = treePanel.modify;
    btn19 = treePanel.remove;
    left->addWidget(pnl19);
    pnl7 = named(new QFrame, QStringLiteral("pnl7"));
    auto *pnl7Layout = new QHBoxLayout(pnl7);
    pnl7Layout->setContentsMargins(0, 0, 0, 0);
    btn11 = namedButton(QStringLiteral("分类操作"), QStringLiteral("btn11"), this);
    pnl7Layout->addWidget(btn11);
    left->addWidget(pnl7);
    auto *leftBox = new QWidget;
    leftBox->setLayout(left);
    leftBox->setFixedWidth(200);

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->view()->setObjectName(QLatin1String(ViewName));
    cxgrd1->addColumn(QStringLiteral("仓库"), QStringLiteral("store"));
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
    cxgrd1->addColumn(QStringLiteral("换购金额"), QStringLiteral("hgamount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("换购价"), QStringLiteral("hgprice"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("成本"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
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
    cxgrd1->setDataset(t_dm->storedetail);

    auto *centre = new QHBoxLayout;
    centre->addWidget(leftBox);
    centre->addWidget(cxgrd1, 1);
    outer->addLayout(centre, 1);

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
    outer->addLayout(bottom);

    pm1 = new PrintMenu(QList<PrintMenu::Entry>{{QStringLiteral("库存分布"), QStringLiteral("库存分布")}},
                        [] { return t_dm->storedetail; }, this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });

    m_panel = new CategoryPanel(this, {tv1, edt11, edt17, edt18, btn17, btn18, btn19}, CategoryTable::warehouses(),
                                [this] { FormShow(); });
    EnableWhileRegistered(btn7, QStringLiteral("Tt_goods_price"));

    connect(btn8, &QPushButton::clicked, this, &Tt_store_fb::btn8Click);
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_store_fb::cbb2Change);
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    connect(btn11, &QPushButton::clicked, this, &Tt_store_fb::btn11Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_store_fb::btn17Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_store_fb::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_store_fb::btn19Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_store_fb::btn4Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_store_fb::btn7Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_store_fb::btn1Click);
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { btn1Click(); });
    connect(btn14, &QPushButton::clicked, this, &Tt_store_fb::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_store_fb::btn13Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_store_fb::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_store_fb::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_store_fb::btn9Click);

    restoreLayout();
    // Whatever the stored layout says, the trade-up columns belong to the
    // trade-up picker only.
    setTradeUpColumnsVisible(m_mode == 11);
}

// --- layout ---------------------------------------------------------------------

void Tt_store_fb::restoreLayout()
{
    const IniFile ini(layoutFile());
    m_layoutRestored = ini.fileExists() && cxgrd1->restoreLayout(ini, layoutSection());
}

void Tt_store_fb::storeLayout()
{
    if (m_layoutStored)
        return;
    m_layoutStored = true;
    // A layout that cannot be written is dropped: the form closes anyway.
    const QString path = layoutFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QFile::remove(path);
    IniFile ini(path);
    cxgrd1->saveLayout(ini, layoutSection());
}

void Tt_store_fb::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
        if (!m_layoutRestored)
            cxgrd1->view()->resizeColumnsToContents();  // best fit without a stored layout
    }
}

void Tt_store_fb::closeEvent(QCloseEvent *event)
{
    storeLayout();
    Tt_base_1::closeEvent(event);
}

// --- opening ---------------------------------------------------------------------

void Tt_store_fb::list(const QString &statement, const QVariantMap &params)
{
    guarded([&] { t_dm->storedetail->open(statement, params); });
}

bool Tt_store_fb::hasRows() const
{
    Dataset *q = t_dm->storedetail;
    return q->isActive() && !q->isEmpty() && q->recNo() >= 0;
}

void Tt_store_fb::setTradeUpColumnsVisible(bool visible)
{
    cxgrd1->setColumnVisible(QStringLiteral("hgamount"), visible);
    cxgrd1->setColumnVisible(QStringLiteral("hgprice"), visible);
}

void Tt_store_fb::FormShow()
{
    {
        const QSignalBlocker block(cbb2);
        int item = 0;
        if (Config::exists()) {
            const QString chosen =
                Config::ini().readString(QStringLiteral("CHAXUN"), QStringLiteral("STOREFBCHAXUN"));
            if (!chosen.isEmpty() && cbb2->findText(chosen) >= 0)
                item = cbb2->findText(chosen);
        }
        cbb2->setCurrentIndex(item);
    }
    // Choosing the visible columns from the header is for operators who may
    // edit this form's layout.
    guarded([this] {
        cxgrd1->view()->horizontalHeader()->setContextMenuPolicy(
            CheckRight(QStringLiteral("[库存分布]")) ? Qt::CustomContextMenu : Qt::NoContextMenu);
    });
    guarded([this] {
        LoadCategoryTree(tv1, t_dm->connection(), CategoryTable::warehouses());
        tv1->collapseAll();
    });
    pnl19->setVisible(false);
    m_panel->setEditable(false);
    m_panel->resetButtons();
    openRole();
}

void Tt_store_fb::openRole()
{
    switch (m_mode) {
    case 1:
    case 4: {
        Dataset *source = m_mode == 1 ? t_dm->stockdetail : t_dm->goodsinfo;
        const bool onRow = source->isActive() && !source->isEmpty() && source->recNo() >= 0;
        const qint64 goodsId = onRow ? source->asInteger(QStringLiteral("goodsid")) : 0;
        setTradeUpColumnsVisible(false);
        pnl7->setVisible(true);
        list(QStringLiteral("select * from t_store_detail where goodsid=:a"), {{QStringLiteral("a"), goodsId}});
        cxtxtdt1->setFocus();
        break;
    }
    case 2:
        setTradeUpColumnsVisible(false);
        pnl7->setVisible(true);
        list(QLatin1String(ListAll));
        cxtxtdt1->setFocus();
        break;
    default:
        if (StorePicker::isPickerMode(m_mode))
            openPickerList();
        break;
    }
}

void Tt_store_fb::openPickerList()
{
    StorePicker::Role role;
    StorePicker::role(m_mode, &role);
    auto caller = [&](const QString &control) { return Pick::findControl(role.form, control); };

    if (m_mode == 11) {
        setTradeUpColumnsVisible(true);
        pnl7->setVisible(true);
        cxlbl5->setText(QStringLiteral("商品换购"));
        const StorePicker::Statement s =
            StorePicker::tradeUpStatement(saleAmount(caller(QLatin1String(ViewName))));
        list(s.sql, s.params);
        cxtxtdt1->setFocus();
        return;
    }

    setTradeUpColumnsVisible(false);
    cxlbl5->setText(QStringLiteral("商品信息"));
    pnl7->setVisible(m_mode == 5);
    const QString warehouse = m_mode == 9 ? textOf(caller(QStringLiteral("cxtxtdt1"))).trimmed() : QString();
    const StorePicker::Statement s = StorePicker::listStatement(
        indexOf(caller(role.searchField)), textOf(caller(role.searchText)), m_mode == 9, warehouse);
    if (s.runs) {
        list(s.sql, s.params);
    } else {
        guarded([] { t_dm->storedetail->close(); });
        if (!s.error.isEmpty())
            Dialogs::showMessage(s.error, this);
    }
    cxgrd1->view()->setFocus();
    if (s.runs && t_dm->storedetail->isActive() && t_dm->storedetail->isEmpty())
        Pick::nothingFound(this, caller(role.searchText), Pick::noGoodsFound());
}

// --- search -------------------------------------------------------------------------

void Tt_store_fb::btn8Click()
{
    const SearchCondition c = StockLists::searchCondition(cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    if (!c.runs) {
        // A goods code that is not a whole number: the list stays as it was.
        if (!c.error.isEmpty())
            Dialogs::showMessage(c.error, this);
        return;
    }
    list(StockLists::statement(QStringLiteral("t_store_detail"), c), c.params);
}

void Tt_store_fb::cbb2Change()
{
    Config::remember(QStringLiteral("CHAXUN"), QStringLiteral("STOREFBCHAXUN"), cbb2->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

// --- warehouses -------------------------------------------------------------------------

void Tt_store_fb::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    if (!node || !node->isSelected())
        return;
    const SubtreeCondition c = SubtreeConditionOf(node, QStringLiteral("store"), true);
    const QString sql = c.isEmpty() ? QString::fromLatin1(ListAll) : QString::fromLatin1(ListAll) + " where " + c.sql;
    list(sql, c.params);
    guarded([&] { m_panel->showNode(node); });
}

void Tt_store_fb::btn11Click()
{
    pnl19->setVisible(!pnl19->isVisible());
}

void Tt_store_fb::btn17Click()
{
    guarded([this] { m_panel->addClick(); });
}

void Tt_store_fb::btn18Click()
{
    guarded([this] { m_panel->modifyClick(); });
}

void Tt_store_fb::btn19Click()
{
    guarded([this] { m_panel->removeClick(); });
}

// --- the current row -------------------------------------------------------------------

void Tt_store_fb::btn4Click()
{
    if (!hasRows())
        return;
    Dataset *q = t_dm->storedetail;
    if (q->asFloat(QStringLiteral("total")) != 0)
        return;
    const qint64 goodsId = q->asInteger(QStringLiteral("goodsid"));
    const QString store = q->asString(QStringLiteral("store"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存分布]"),
                           QStringLiteral("温馨提示")))
        return;
    guarded([&] { StockLists::ZeroStock(t_dm->connection()).deleteWarehouseRow(goodsId, store); });
}

void Tt_store_fb::btn7Click()
{
    if (!hasRows())
        return;
    goodspricemode = 3;
    // Without the right to keep prices the list opens for reading only.
    goodspricereadonly = CheckRight(QStringLiteral("价格维护")) ? 0 : 1;
    FormRegistry::openModal(QStringLiteral("Tt_goods_price"), this);
}

void Tt_store_fb::btn1Click()
{
    if (StorePicker::isPickerMode(m_mode))
        pick();
}

void Tt_store_fb::pick()
{
    StorePicker::Role role;
    StorePicker::role(m_mode, &role);
    if (!hasRows()) {
        Dialogs::showMessage(QStringLiteral("请选择有效商品！"), this);
        cxtxtdt1->setFocus();
        return;
    }
    if (m_mode == 3) {
        pickForCashier();
        return;
    }
    // Everything is read from the row and the caller before anything is written.
    Dataset *q = t_dm->storedetail;
    const qint64 goodsId = q->asInteger(QStringLiteral("goodsid"));
    const QString warehouse = q->asString(QStringLiteral("store"));
    const QString rowGoods = q->asString(QStringLiteral("goods"));
    auto caller = [&](const QString &control) { return Pick::findControl(role.form, control); };
    StorePicker::CallerInput input;
    if (m_mode == 5 || m_mode == 8) {
        input.strategy = textOf(caller(QStringLiteral("cbb2")));
        input.strategyIndex = indexOf(caller(QStringLiteral("cbb2")));
    }
    if (m_mode == 6)
        input.lastPurchasePrice = isChecked(caller(QStringLiteral("cxchckbx2")));

    StorePicker::Outcome o;
    if (!guarded([&] { o = StorePicker::pick(t_dm->connection(), m_mode, goodsId, warehouse, rowGoods, input); }))
        return;
    if (!o.accepted) {
        if (!o.refusal.isEmpty())
            Dialogs::showMessage(o.refusal, this);
        return;
    }
    if (QWidget *status = caller(role.status)) {
        status->setVisible(true);
        Pick::writeValue(status, o.status);
    }
    Pick::writeValue(caller(role.goodsLabel), QString::number(goodsId));
    Pick::writeValue(caller(role.storeLabel), warehouse);
    if (o.writesPrice && !role.price.isEmpty())
        Pick::writeValue(caller(role.price), o.price);
    close();
    QWidget *quantity = caller(role.quantity);
    if (role.quantityOne) {
        Pick::writeValue(quantity, QStringLiteral("1"));
        selectAll(quantity);
    }
    Pick::focusControl(quantity);
}

void Tt_store_fb::pickForCashier()
{
    StorePicker::Role role;
    StorePicker::role(3, &role);
    auto caller = [&](const QString &control) { return Pick::findControl(role.form, control); };
    Dataset *q = t_dm->storedetail;
    const qint64 goodsId = q->asInteger(QStringLiteral("goodsid"));
    const QString warehouse = q->asString(QStringLiteral("store"));
    StorePicker::Outcome o;
    if (!guarded([&] {
            o = StorePicker::cashierPick(t_dm->connection(), goodsId, warehouse, q->asString(QStringLiteral("goods")),
                                         q->asString(QStringLiteral("class")),
                                         textOf(caller(QStringLiteral("cxtxtdt3"))),
                                         textOf(caller(QStringLiteral("cxtxtdt7"))));
        }))
        return;
    if (!o.accepted) {
        Dialogs::showMessage(o.refusal, this);
        return;
    }
    if (QWidget *status = caller(role.status)) {
        status->setVisible(true);
        Pick::writeValue(status, o.status);
    }
    Pick::writeValue(caller(role.goodsLabel), QString::number(goodsId));
    Pick::writeValue(caller(role.storeLabel), warehouse);
    bool mayChangePrice = false;
    guarded([&] { mayChangePrice = CheckRight(QStringLiteral("单价折扣调整")); });
    if (QWidget *price = caller(role.price)) {
        price->setEnabled(mayChangePrice);
        Pick::writeValue(price, o.price);
    }
    close();
    QWidget *quantity = caller(role.quantity);
    Pick::writeValue(quantity, QStringLiteral("1"));
    selectAll(quantity);
    Pick::focusControl(quantity);
}

// --- tools --------------------------------------------------------------------------

void Tt_store_fb::btn14Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_store_fb::btn13Click()
{
    pm1->popupAtCursor();
}

void Tt_store_fb::btn12Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_store_fb::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_store_fb::btn9Click()
{
    close();
}

void Tt_store_fb::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    const bool enter = isEnterKey(key);
    QWidget *focus = focusWidget();
    if (focus == cxgrd1->view()) {
        // Any typed key in the grid picks (the arrows only move).
        if (StorePicker::isPickerMode(m_mode) && (enter || (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde))) {
            key = 0;
            pick();
        }
    } else if (focus == cxtxtdt1 && enter) {
        btn8Click();
        key = 0;
    }
}
