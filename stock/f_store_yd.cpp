/*
 * Builds the stock-transfer document on DocumentForm. The constructor reshapes the header so
 * cxtxtdt1 with btn9 holds the out-warehouse and cxtxtdt2 with btn2 the in-warehouse, hides the
 * price entry and adds a per-line 调出仓库 column to the grid. btn4Click opens Tt_store_fb in caller
 * mode 7. That picker lists only the rows of the warehouse typed in cxtxtdt1 once it is filled in.
 * lineStore then hands lbl3 to the base class as each line's warehouse, and postingHeader adds
 * both header warehouses.
 */
#include "stock/f_store_yd.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "documents/posting.h"
#include "platform/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

REGISTER_FORM(Tt_store_yd, [](QWidget *parent) -> QDialog * { return new Tt_store_yd(parent); })

Tt_store_yd::Tt_store_yd(QWidget *parent) : DocumentForm(QStringLiteral("Tt_store_yd"), parent)
{
    // Header: out-warehouse and in-warehouse boxes, each with its picker; no
    // warehouse list and no remark.
    cxlbl2->setText(QStringLiteral("调入仓库"));
    btn6->setText(QStringLiteral("删除(F10"));
    btn7->setText(QStringLiteral("作废(F11"));
    cbb1->hide();
    // The warehouse label is found by its text, so it is hidden only if its text equals
    // m_info.warehouseLabel exactly.
    for (QLabel *l : pnl3->findChildren<QLabel *>())
        if (l->text() == m_info.warehouseLabel)
            l->hide();
    // The cast assumes pnl2 uses a grid layout. btn9 moves out of pnl3 to row 0, column 2, beside
    // the out-warehouse box, and cxtxtdt2 with btn2 goes to row 1.
    auto *header = static_cast<QGridLayout *>(pnl2->layout());
    header->removeWidget(btn2);
    header->removeWidget(cxtxtdt2);
    pnl3->layout()->removeWidget(btn9);
    btn9->setParent(pnl2);
    header->addWidget(btn9, 0, 2);
    header->addWidget(cxtxtdt2, 1, 1);
    header->addWidget(btn2, 1, 2);
    btn9->show();
    btn9->setToolTip(QStringLiteral("鼠标单击选择调出仓库"));
    btn2->setToolTip(QStringLiteral("鼠标单击选择调入仓库"));
    btn3->setToolTip(QStringLiteral("选择经办人"));
    btn4->setToolTip(QStringLiteral("执行查询"));
    cxtxtdt2->installEventFilter(this);
    cxtxtdt2->setContextMenuPolicy(Qt::NoContextMenu);
    cxtxtdt2->setAcceptDrops(false);
    // btn2 opens the warehouse tree in mode 17 in place of the base handler.
    disconnect(btn2, &QToolButton::clicked, this, &DocumentForm::btn2Click);
    connect(btn2, &QToolButton::clicked, this, &Tt_store_yd::inWarehousePicker);

    // Entry row: the quantity to move; the cost comes from the warehouse.
    cxclcdt2->hide();
    for (QLabel *l : pnl6->findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("单价"))
            l->hide();
        else if (l->text() == QStringLiteral("数量"))
            l->setText(QStringLiteral("移动数量"));
    }
    // Hidden, so it only carries the picked row's warehouse to lineStore.
    lbl3 = named(new QLabel(pnl6), QStringLiteral("lbl3"));
    lbl3->hide();
    static_cast<QHBoxLayout *>(pnl6->layout())->addWidget(lbl3);

    // Grid: no price or amount; the warehouse each line leaves from.
    GridColumn code;
    code.caption = QStringLiteral("代号");
    code.field = QStringLiteral("goodsid");
    code.width = 60;
    code.mergeEqual = true;  // lines of one goods follow each other with one code
    cxgrd1->setColumns({code});
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 110);
    cxgrd1->addColumn(m_info.quantityCaption, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("调出仓库"), QStringLiteral("store"), QString(), 90);
    // The base footer is replaced: one sum over the quantity column and one record count.
    cxgrd1->clearFooterItems();
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
}

QList<QWidget *> Tt_store_yd::pickerBoxes() const
{
    return {cxtxtdt1, cxtxtdt2, cxtxtdt3};
}

void Tt_store_yd::inWarehousePicker()
{
    flwhmode = 17;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}

void Tt_store_yd::btn4Click()
{
    // The picker writes the goods, the warehouse it is kept in and the
    // quantity 1 into lbl2, lbl3 and the quantity edit.
    storefbmode = 7;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_store_yd::btn11Click()
{
    // The hidden price box is emptied first, so no earlier value goes into the new line.
    cxclcdt2->clear();
    DocumentForm::btn11Click();
    // Added (or nothing picked): the next goods; refused: the box it names keeps the focus.
    if (lbl2->text().isEmpty()) {
        lbl3->clear();
        cxtxtdt4->setFocus();
    }
}

// Empty when nothing has been picked since the last added line.
QString Tt_store_yd::lineStore() const
{
    return lbl3->text().trimmed();
}

PostingHeader Tt_store_yd::postingHeader() const
{
    PostingHeader h = DocumentForm::postingHeader();
    // The out-warehouse comes from cxtxtdt1 and the in-warehouse from cxtxtdt2. The remark is
    // cleared because this form shows no remark box.
    h.warehouse = cxtxtdt1->text().trimmed();
    h.inWarehouse = cxtxtdt2->text().trimmed();
    h.remark.clear();
    return h;
}

// On each header box, Enter opens that box's picker when the box is empty, and otherwise moves on:
// out-warehouse, then in-warehouse, then cxtxtdt3, then cxtxtdt4. Handled keys return true; any
// other control falls through to the base.
bool Tt_store_yd::enterPressed(QWidget *c)
{
    auto empty = [](QLineEdit *e) { return e->text().trimmed().isEmpty(); };
    if (c == cxtxtdt1) {
        empty(cxtxtdt1) ? btn9Click() : cxtxtdt2->setFocus();
    } else if (c == cxtxtdt2) {
        empty(cxtxtdt2) ? inWarehousePicker() : cxtxtdt3->setFocus();
    } else if (c == cxtxtdt3) {
        empty(cxtxtdt3) ? btn3Click() : cxtxtdt4->setFocus();
    } else if (c == cxclcdt1) {
        // After the quantity comes the add button.
        btn11->setFocus();
    } else if (c == cxgrd1 || c == cxgrd1->view()) {
        // Enter on the grid edits the current line.
        btn5Click();
    } else {
        return DocumentForm::enterPressed(c);
    }
    return true;
}
