#include "stock/f_store_fb.h"
#include "app/formkit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/sqlexec.h"
#include "stock/formlinks.h"
#include "stock/stocklists.h"
#include "stock/storepicker.h"

REGISTER_FORM(Tt_store_fb, [](QWidget *parent) -> QDialog * { return new Tt_store_fb(parent); })

namespace {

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

Tt_store_fb::Tt_store_fb(QWidget *parent)
    : Tt_stocklistbase({t_dm->storedetail, StockLists::warehouseRows(), QStringLiteral("store"),
                        CategoryTable::warehouses(), QStringLiteral("STOREFBCHAXUN"), QStringLiteral("库存分布")},
                       parent)
{
    setObjectName(QStringLiteral("t_store_fb"));
    setWindowTitle(QStringLiteral("库存分布"));
    m_mode = storefbmode;

    auto *outer = new QVBoxLayout(this);
    btn1 = namedButton(QStringLiteral("选择商品"), QStringLiteral("btn1"), this);
    btn4 = namedButton(QStringLiteral("删除"), QStringLiteral("btn4"), this);
    btn4->setToolTip(QStringLiteral("删除0库存"));
    btn7 = namedButton(QStringLiteral("价格信息"), QStringLiteral("btn7"), this);
    outer->addLayout(topRow({btn1, btn4, btn7}, false));

    // Left: the warehouse tree, its panel, and pnl7 with the button that shows it.
    pnl7 = named(new QFrame, QStringLiteral("pnl7"));
    QWidget *leftBox = treeColumn(QStringLiteral("仓库名称"), QStringLiteral("上级仓库"), pnl7);

    makeGrid(QStringLiteral("仓库"), QStringLiteral("store"));
    cxgrd1->addColumn(QStringLiteral("换购金额"), QStringLiteral("hgamount"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("换购价"), QStringLiteral("hgprice"), QStringLiteral("0.00"));
    addQuantityColumns();
    finishGrid();

    auto *centre = new QHBoxLayout;
    centre->addWidget(leftBox);
    centre->addWidget(cxgrd1, 1);
    outer->addLayout(centre, 1);

    outer->addLayout(searchRow());

    makePrintMenu();
    EnableWhileRegistered(btn7, QStringLiteral("Tt_goods_price"));

    connect(btn8, &QPushButton::clicked, this, &Tt_store_fb::btn8Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_store_fb::btn4Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_store_fb::btn7Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_store_fb::btn1Click);
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { btn1Click(); });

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
    // A layout that cannot be written is dropped: the form closes anyway. It
    // is written only when it changed, and not synced: losing it is harmless.
    const QString path = layoutFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    IniFile ini(path);
    ini.setDurable(false);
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

// The rows listed go when the form goes: every opening lists its own, and a
// picker bound to the whole stock of the last opening would start from it.
// (The window system hiding the form, as when minimised, is no close.)
void Tt_store_fb::hideEvent(QHideEvent *event)
{
    Tt_base_1::hideEvent(event);
    if (!event->spontaneous() && m_shown && t_dm)
        DataGrid::releaseRows(t_dm->storedetail, this);
}

Tt_store_fb::~Tt_store_fb()
{
    if (m_shown && t_dm)
        DataGrid::releaseRows(t_dm->storedetail, this);
}

// --- opening ---------------------------------------------------------------------

void Tt_store_fb::reopen()
{
    m_mode = storefbmode;
    resetToNew();
    // The layout as a new form reads it: another picker may have stored one.
    restoreLayout();
    setTradeUpColumnsVisible(m_mode == 11);
    m_layoutStored = false;
    m_shown = false;  // the opening steps run when it is shown
}

void Tt_store_fb::setTradeUpColumnsVisible(bool visible)
{
    cxgrd1->setColumnVisible(QStringLiteral("hgamount"), visible);
    cxgrd1->setColumnVisible(QStringLiteral("hgprice"), visible);
}

void Tt_store_fb::FormShow()
{
    restoreSearchField();
    // Choosing the visible columns from the header is for operators who may
    // edit this form's layout.
    guarded([this] {
        cxgrd1->view()->horizontalHeader()->setContextMenuPolicy(
            CheckRight(QStringLiteral("[库存分布]")) ? Qt::CustomContextMenu : Qt::NoContextMenu);
    });
    reloadTree();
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
        list(listAll() + QStringLiteral(" where goodsid=:a"), {{QStringLiteral("a"), goodsId}});
        cxtxtdt1->setFocus();
        break;
    }
    case 2:
        setTradeUpColumnsVisible(false);
        pnl7->setVisible(true);
        list(listAll());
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
    QWidget *callerForm = Pick::findForm(role.form);  // once: the search runs through every window
    auto caller = [&](const QString &control) { return Pick::controlOf(callerForm, control); };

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
    // The count lists its warehouse's rows; the transfer those of its
    // 调出仓库 once one is chosen (lines then leave from it).
    const QString warehouse = m_mode == 9 || m_mode == 7 ? textOf(caller(QStringLiteral("cxtxtdt1"))).trimmed() : QString();
    const bool byWarehouse = m_mode == 9 || (m_mode == 7 && !warehouse.isEmpty());
    const StorePicker::Statement s = StorePicker::listStatement(
        indexOf(caller(role.searchField)), textOf(caller(role.searchText)), byWarehouse, warehouse);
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
    // A goods code that is not a whole number: the list stays as it was.
    search(false);
}

// --- the current row -------------------------------------------------------------------

void Tt_store_fb::btn4Click()
{
    if (!hasRows())
        return;
    // Removing stock rows is warehouse upkeep, in every role: the picker of a
    // document or of the counter opens without any right.
    bool allowed = false;
    if (!guarded([&] { allowed = MayMaintainTree(CategoryTable::warehouses(), this); }) || !allowed)
        return;
    Dataset *q = t_dm->storedetail;
    if (q->asFloat(QStringLiteral("total")) != 0)
        return;
    const qint64 goodsId = q->asInteger(QStringLiteral("goodsid"));
    const QString store = q->asString(QStringLiteral("store"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除该条库存记录吗？\r\r删除成功后请查询刷新[库存分布]"),
                           QStringLiteral("温馨提示")))
        return;
    // Asked before the write transaction opens. The row is read again inside
    // it and goes only while still at 0 units; a value it still holds (an
    // older file's) comes off the goods' row with it, so that the warehouses
    // keep adding up to the goods' row.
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
    QWidget *callerForm = Pick::findForm(role.form);  // once: the search runs through every window
    auto caller = [&](const QString &control) { return Pick::controlOf(callerForm, control); };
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
    QWidget *callerForm = Pick::findForm(role.form);  // once: the search runs through every window
    auto caller = [&](const QString &control) { return Pick::controlOf(callerForm, control); };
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
        price->setProperty(StorePicker::ProposedRecordProperty, o.special);
    }
    close();
    QWidget *quantity = caller(role.quantity);
    Pick::writeValue(quantity, QStringLiteral("1"));
    selectAll(quantity);
    Pick::focusControl(quantity);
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
