/*
 * Adds to the shared document form the purchase receipt's extra openers (payable history, purchase
 * detail, order import, barcode labels, spreadsheet import) and a grid context menu that queues
 * barcode labels for the scratch lines' goods. The constructor creates the buttons, places them in
 * the panels' layouts and wires each to its slot. enableOpeners enables a button only while its
 * target form is registered, and it runs again whenever any form registers. Each opener sets its
 * caller mode variable before opening its form modally, and the two history openers first require
 * a partner and a right.
 */
#include "documents/f_buy_rk.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "masterdata/goodslabels.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

REGISTER_FORM(Tt_buy_rk, [](QWidget *parent) -> QDialog * { return new Tt_buy_rk(parent); })

Tt_buy_rk::Tt_buy_rk(QWidget *parent) : DocumentForm(QStringLiteral("Tt_buy_rk"), parent)
{
    btn14 = namedButton(QStringLiteral("应付历史"), QStringLiteral("btn14"), pnl5);
    btn15 = namedButton(QStringLiteral("采购明细"), QStringLiteral("btn15"), pnl5);
    btn17 = namedButton(QStringLiteral("条码标签"), QStringLiteral("btn17"), pnl5);
    btn18 = namedButton(QStringLiteral("数据导入"), QStringLiteral("btn18"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    // The four buttons go directly below btn7, in the order listed; at++ keeps each one below the
    // one before it.
    int at = column->indexOf(btn7) + 1;
    for (QPushButton *b : {btn14, btn15, btn17, btn18})
        column->insertWidget(at++, b);
    btn16 = namedButton(QStringLiteral("订单入库"), QStringLiteral("btn16"), pnl3);
    // btn16 spans row 2 across three columns only when pnl3 is laid out by a grid.
    if (auto *grid = qobject_cast<QGridLayout *>(pnl3->layout()))
        grid->addWidget(btn16, 2, 0, 1, 3);

    pm1 = named(new QMenu(this), QStringLiteral("pm1"));
    mniN1 = pm1->addAction(QStringLiteral("单条记录加入[条码标签]"));
    mniN1->setObjectName(QStringLiteral("mniN1"));
    mniN2 = pm1->addAction(QStringLiteral("全部记录加入[条码标签]"));
    mniN2->setObjectName(QStringLiteral("mniN2"));
    // The menu is offered for the whole grid view, whichever line is current.
    cxgrd1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxgrd1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm1->popup(cxgrd1->view()->viewport()->mapToGlobal(p)); });

    connect(btn14, &QPushButton::clicked, this, &Tt_buy_rk::btn14Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_buy_rk::btn15Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_buy_rk::btn16Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_buy_rk::btn17Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_buy_rk::btn18Click);
    connect(mniN1, &QAction::triggered, this, &Tt_buy_rk::mniN1Click);
    connect(mniN2, &QAction::triggered, this, &Tt_buy_rk::mniN2Click);

    // Forms of other parts open when they are installed.
    enableOpeners();
    // The registered name is ignored: every opener is checked again, so a form installed while
    // this one is open enables its button at once.
    connect(FormRegistry::instance(), &FormRegistry::registered, this, [this](const QString &) { enableOpeners(); });
}

void Tt_buy_rk::enableOpeners()
{
    btn14->setEnabled(FormRegistry::contains(QStringLiteral("Tt_yf_detail")));
    btn15->setEnabled(FormRegistry::contains(QStringLiteral("Tt_buy_detail")));
    btn16->setEnabled(FormRegistry::contains(QStringLiteral("Tt_store_info")));
    btn17->setEnabled(FormRegistry::contains(QStringLiteral("Tt_tmdy")));
    btn18->setEnabled(FormRegistry::contains(QStringLiteral("Tt_qcdr")));
    // btn13 comes from the base form and is checked for null before it is used.
    if (btn13)
        btn13->setEnabled(FormRegistry::contains(QStringLiteral("Tt_yh_detail")));
}

// This check is shared by btn14 and btn15. Because || short-circuits, the right is asked for only
// once a partner is filled in.
bool Tt_buy_rk::partnerChosen()
{
    if (!cxtxtdt1->text().trimmed().isEmpty())
        return true;
    Dialogs::showMessage(QStringLiteral("请选择输入供货单位"), this);
    cxtxtdt1->setFocus();
    return false;
}

void Tt_buy_rk::btn14Click()
{
    if (!partnerChosen() || !Rights::require(QStringLiteral("应付明细"), Rights::Wording::A, this))
        return;
    yfdetailmode = 4;
    FormRegistry::openModal(QStringLiteral("Tt_yf_detail"), this);
}

void Tt_buy_rk::btn15Click()
{
    if (!partnerChosen() || !Rights::require(QStringLiteral("采购进货明细"), Rights::Wording::A, this))
        return;
    buydetailmode = 6;
    FormRegistry::openModal(QStringLiteral("Tt_buy_detail"), this);
}

void Tt_buy_rk::btn16Click()
{
    storeinfomode = 11;
    FormRegistry::openModal(QStringLiteral("Tt_store_info"), this);
}

void Tt_buy_rk::btn17Click()
{
    if (!Rights::require(QStringLiteral("条码标签打印"), Rights::Wording::B, this))
        return;
    FormRegistry::openModal(QStringLiteral("Tt_tmdy"), this);
}

void Tt_buy_rk::btn18Click()
{
    if (!Rights::require(QStringLiteral("数据导入"), Rights::Wording::B, this))
        return;
    qcdrmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_qcdr"), this);
}

void Tt_buy_rk::mniN1Click()
{
    Dataset *ds = scratch();
    // An empty scratch or one with no current record queues nothing.
    if (ds->isEmpty() || ds->recNo() < 0)
        return;
    AddGoodsLabel(ds->asInteger(QStringLiteral("goodsid")));  // a goods gone since queues nothing
}

void Tt_buy_rk::mniN2Click()
{
    // The scratch is opened before the walk, so the walk covers the lines as they now stand. Every
    // line's goodsid is collected, repeated goods included.
    openScratch();
    Dataset *ds = scratch();
    QVector<qint64> goods;
    for (ds->first(); !ds->eof(); ds->next())
        goods << ds->asInteger(QStringLiteral("goodsid"));
    AddGoodsLabels(goods);  // one transaction; goods gone since queue nothing
}
