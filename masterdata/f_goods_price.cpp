/*
 * Shows and edits the prices one goods has under the price strategies. The constructor builds the
 * grid over the shared query goodsprice, and the first show runs FormShow. FormShow reads the
 * goods from the opener's query picked by goodspricemode and stores its goodsid as text in the
 * hidden lbl1, which hasGoods and loadPrices read back. It then loads the prices and the t_packno
 * cost figures. Add and modify open Tt_goods_price_wh modally with goodspricewhmode 1 or 2, then
 * reload the list; delete goes through PriceStrategies.
 */
#include "masterdata/f_goods_price.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "masterdata/pricestrategies.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

// Registers the factory under the class name, so the FormRegistry::openModal call in
// OpenGoodsPrices can create the form by that name.
REGISTER_FORM(Tt_goods_price, [](QWidget *parent) -> QDialog * { return new Tt_goods_price(parent); })

namespace {

// The one print template the print menu offers for this list.
const char *const TemplateName = "价格信息表";

// Formats a cost with the same "0.00" pattern as the grid's price column.
QString costText(double value)
{
    return GridFormat::text(value, QStringLiteral("0.00"));
}

} // namespace

// The right is checked before the row count, so an operator without the right is refused even when
// the list is empty. goodspricemode is set before the form opens because FormShow reads it to find
// the goods.
bool OpenGoodsPrices(int mode, bool listHasRows, QWidget *parent)
{
    if (mode != 3 && !Rights::require(QStringLiteral("价格维护"), Rights::Wording::A, parent))
        return false;
    if (!listHasRows)
        return false;
    goodspricemode = mode;
    return FormRegistry::openModal(QStringLiteral("Tt_goods_price"), parent);
}

// Also returns nullptr while the data module does not exist.
Dataset *Tt_goods_price::sourceOf(int mode)
{
    if (!t_dm)
        return nullptr;
    switch (mode) {
    case 1: return t_dm->goodsinfo;
    case 2: return t_dm->stockdetail;
    case 3: return t_dm->storedetail;
    case 4: return t_dm->goodskbdetaildetail;
    default: return nullptr;
    }
}

Tt_goods_price::Tt_goods_price(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_goods_price"));
    setWindowTitle(QStringLiteral("价格维护"));

    lbl1 = named(new QLabel, QStringLiteral("lbl1"));
    lbl1->setVisible(false);
    lbl8 = named(new QLabel, QStringLiteral("lbl8"));
    lbl5 = named(new QLabel, QStringLiteral("lbl5"));
    lbl6 = named(new QLabel, QStringLiteral("lbl6"));
    lbl7 = named(new QLabel, QStringLiteral("lbl7"));

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("价格策略"), QStringLiteral("jgcl"), QString(), 150);
    cxgrd1->addColumn(QStringLiteral("价格"), QStringLiteral("price"), QStringLiteral("0.00"), 100);
    GridColumn note;
    note.caption = QStringLiteral("备注");
    note.field = QStringLiteral("bz");
    note.width = 360;
    note.memo = true;
    cxgrd1->addColumn(note);

    btn5 = namedButton(QStringLiteral("新增"), QStringLiteral("btn5"));
    btn6 = namedButton(QStringLiteral("修改"), QStringLiteral("btn6"));
    btn7 = namedButton(QStringLiteral("删除"), QStringLiteral("btn7"));
    btn8 = namedButton(QStringLiteral("刷新"), QStringLiteral("btn8"));
    btn1 = namedButton(QStringLiteral("导出"), QStringLiteral("btn1"));
    btn2 = namedButton(QStringLiteral("打印"), QStringLiteral("btn2"));
    btn3 = namedButton(QStringLiteral("计算"), QStringLiteral("btn3"));
    btn9 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn9"));
    btn4 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn4"));

    auto *heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("商品信息:")));
    heading->addWidget(lbl8, 1);
    heading->addWidget(lbl1);
    auto *costs = new QHBoxLayout;
    costs->addWidget(new QLabel(QStringLiteral("最近进价:")));
    costs->addWidget(lbl5);
    costs->addSpacing(24);
    costs->addWidget(new QLabel(QStringLiteral("最低进价:")));
    costs->addWidget(lbl6);
    costs->addSpacing(24);
    costs->addWidget(new QLabel(QStringLiteral("平均成本:")));
    costs->addWidget(lbl7);
    costs->addStretch(1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn5, btn6, btn7, btn8, btn1, btn2, btn3, btn9})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btn4);
    auto *main = new QVBoxLayout(this);
    main->addLayout(heading);
    main->addLayout(costs);
    main->addWidget(cxgrd1, 1);
    main->addLayout(buttons);

    // The lambda fetches goodsprice when printing, so printing uses whatever the data module holds
    // at that moment, with columns taken from the grid.
    pm1 = new PrintMenu(QStringList{QString::fromUtf8(TemplateName)}, [] { return t_dm ? t_dm->goodsprice : nullptr; },
                        this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });

    connect(btn5, &QPushButton::clicked, this, &Tt_goods_price::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_goods_price::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_goods_price::btn7Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_goods_price::btn8Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_goods_price::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_goods_price::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_goods_price::btn3Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_goods_price::btn9Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_goods_price::btn4Click);
    // The row index is ignored; modify acts on the dataset's current row.
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int) { btn6Click(); });
}

// FormShow runs only on the first show, so hiding and showing the same instance does not reload
// the goods.
void Tt_goods_price::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// True only when lbl1 parses as an integer; it is empty when cleared or when no source row was
// found. A goodsid of 0 still counts as a goods.
bool Tt_goods_price::hasGoods() const
{
    bool ok = false;
    lbl1->text().toInt(&ok);
    return ok;
}

void Tt_goods_price::FormShow()
{
    if (!t_dm)
        return;
    lbl1->clear();
    lbl8->clear();
    // Read-only happens only in mode 3 with goodspricereadonly 1; in every other mode the edit
    // buttons are shown.
    m_readOnly = goodspricemode == 3 && goodspricereadonly == 1;
    for (QPushButton *b : {btn5, btn6, btn7})
        b->setVisible(!m_readOnly);
    Dataset *source = sourceOf(goodspricemode);
    // The source must be open and positioned on a row; otherwise lbl1 stays empty and the form
    // shows no goods.
    if (source && source->isActive() && source->recNo() >= 0) {
        lbl8->setText(source->asString(QStringLiteral("goods")));
        lbl1->setText(QString::number(source->asInteger(QStringLiteral("goodsid"))));
    }
    // Without a goods there is nothing to price.
    btn5->setEnabled(hasGoods());
    cxgrd1->setDataset(t_dm->goodsprice);
    // The three cost labels are set to 无 before the t_packno lookup, so a goods without a t_packno
    // row shows 无 instead of blanks.
    guarded(QStringLiteral("读取价格信息失败！"), [this] {
        loadPrices();
        const QString none = QStringLiteral("无");
        lbl5->setText(none);
        lbl6->setText(none);
        lbl7->setText(none);
        if (!hasGoods())
            return;
        Dataset *packno = t_dm->packno;
        packno->close();
        packno->setSql(QStringLiteral("select * from t_packno where goodsid=:a"));
        packno->setParam(QStringLiteral("a"), lbl1->text().toInt());
        packno->open();
        // Only the first t_packno row of the goods supplies the figures.
        if (!packno->isEmpty()) {
            packno->first();
            lbl5->setText(costText(packno->asFloat(QStringLiteral("zjjj"))));
            lbl6->setText(costText(packno->asFloat(QStringLiteral("zdjj"))));
            lbl7->setText(costText(packno->asFloat(QStringLiteral("pjcb"))));
        }
    });
    // Focus goes to the grid so that Enter reaches the modify branch of FormKeyDown.
    cxgrd1->view()->setFocus();
}

// Re-reads the goods' own prices, keeping the row of that ID current when given.
void Tt_goods_price::loadPrices(qint64 keepRowId)
{
    Dataset *prices = t_dm->goodsprice;
    prices->close();
    // In the order the prices were entered.
    prices->setSql(QStringLiteral("select * from t_goods_price where goodsid=:a order by ID"));
    // With no goods the parameter is null, and goodsid=null matches no row in SQL, so the grid is
    // opened but empty.
    prices->setParam(QStringLiteral("a"), hasGoods() ? QVariant(lbl1->text().toInt()) : QVariant());
    prices->open();
    // A keepRowId of 0 means no repositioning. Otherwise the rows are scanned for that ID. For
    // example, if 57 was deleted in the dialog, no row matches and the first row becomes current.
    if (keepRowId == 0)
        return;
    for (int row = 0; row < prices->recordCount(); ++row) {
        prices->moveTo(row);
        if (prices->asInteger(QStringLiteral("ID")) == keepRowId)
            return;
    }
    prices->first();
}

void Tt_goods_price::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class handles Esc first. Enter is taken only while focus is in the grid or inside
    // it, and setting key to 0 consumes it so it goes no further.
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    if (isEnterKey(key) && focusWidget()
        && (focusWidget() == cxgrd1->view() || cxgrd1->view()->isAncestorOf(focusWidget()))) {
        key = 0;
        btn6Click();
    }
}

void Tt_goods_price::openPriceDialog(int mode)
{
    Dataset *prices = t_dm->goodsprice;
    // The current ID is taken before the dialog writes to the tables. After editing row 57,
    // reloading makes row 57 current again; after adding, the row that was current before stays
    // current.
    const qint64 current = prices->isActive() && prices->recNo() >= 0 ? prices->asInteger(QStringLiteral("ID")) : 0;
    goodspricewhmode = mode;
    FormRegistry::openModal(QStringLiteral("Tt_goods_price_wh"), this);
    // The dialog wrote to the tables: show this goods' prices as they are now.
    guarded(QStringLiteral("读取价格信息失败！"), [&] { loadPrices(current); });
}

void Tt_goods_price::btn5Click()
{
    if (!t_dm || m_readOnly || !hasGoods())
        return;
    openPriceDialog(1);
}

void Tt_goods_price::btn6Click()
{
    // Modify needs a current price row; an empty list or unpositioned dataset does nothing.
    if (!t_dm || m_readOnly || t_dm->goodsprice->isEmpty() || t_dm->goodsprice->recNo() < 0)
        return;
    openPriceDialog(2);
}

void Tt_goods_price::btn7Click()
{
    Dataset *prices = t_dm ? t_dm->goodsprice : nullptr;
    if (!prices || m_readOnly || prices->isEmpty() || prices->recNo() < 0)
        return;
    // Name and ID are read before the confirmation, while the row is still current. The list is
    // reloaded whether or not the delete succeeded, and the success message appears only when it
    // did.
    const QString name = prices->asString(QStringLiteral("jgcl"));
    const qint64 id = prices->asInteger(QStringLiteral("ID"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除价格策略\"") + name + QStringLiteral("\"信息吗?"),
                           QStringLiteral("小提示")))
        return;
    const bool deleted = guarded(QStringLiteral("删除失败！"), [&] {
        PriceStrategies(t_dm->connection()).deleteGoodsPrice(id);
    });
    guarded(QStringLiteral("读取价格信息失败！"), [this] { loadPrices(); });
    if (deleted)
        Dialogs::showMessage(QStringLiteral("删除成功！"), this);
}

void Tt_goods_price::btn8Click()
{
    if (t_dm)
        guarded(QStringLiteral("读取价格信息失败！"), [this] { loadPrices(); });
}

void Tt_goods_price::btn1Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_goods_price::btn2Click()
{
    pm1->popupAtCursor();
}

void Tt_goods_price::btn3Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_goods_price::btn9Click()
{
    ShellLaunch::openHelp();
}

void Tt_goods_price::btn4Click()
{
    close();
}
