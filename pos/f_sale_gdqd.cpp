/*
 * Lists the counter's held slips in one grid and the lines of the selected slip in another, both
 * from shared datasets in t_dm, and recalls the selected slip into the open slip. readList reopens
 * the slip list and, through showLines, its lines; moving the current row or recalling refreshes
 * them. A recall goes through Slip::recall and hands the result to the cashier screen if it is
 * open. The list is then reread, and the dialog closes once no held slip remains.
 */
#include "pos/f_sale_gdqd.h"

#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"
#include "pos/login.h"
#include "pos/slip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

REGISTER_FORM(Tt_sale_gdqd, [](QWidget *parent) -> QDialog * { return new Tt_sale_gdqd(parent); })

Tt_sale_gdqd::Tt_sale_gdqd(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_sale_gdqd"));
    setWindowTitle(QStringLiteral("零售挂单"));
    auto *layout = new QVBoxLayout(this);
    auto *grids = new QHBoxLayout;
    cxgrd1 = named(new DataGrid(this), QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("业务发生时间"), QStringLiteral("fssj"), QStringLiteral("yyyy-mm-dd hh:nn:ss"), 130);
    cxgrd1->setDataset(t_dm->salegdqd1);
    cxgrd2 = named(new DataGrid(this), QStringLiteral("cxgrd2"));
    cxgrd2->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 40);
    cxgrd2->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 110);
    cxgrd2->addColumn(QStringLiteral("规格"), QStringLiteral("spec"), QString(), 45);
    cxgrd2->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 40);
    cxgrd2->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 60);
    cxgrd2->addColumn(QStringLiteral("销售价"), QStringLiteral("price"), QStringLiteral("0.00"), 50);
    cxgrd2->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"), 50);
    cxgrd2->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"), 55);
    cxgrd2->addColumn(QStringLiteral("单品折扣"), QStringLiteral("dpzk"), QString(), 55);
    // The footer shows the selected slip's total quantity, number of lines and total amount.
    cxgrd2->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd2->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd2->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd2->setDataset(t_dm->salegdqd2);
    cxgrd1->setFixedWidth(190);
    grids->addWidget(cxgrd1);
    grids->addWidget(cxgrd2, 1);
    layout->addLayout(grids, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("或双击[业务发生时间}取单"), this));
    bar->addStretch(1);
    btn1 = namedButton(QStringLiteral("取单"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出"), QStringLiteral("btn2"), this);
    bar->addWidget(btn1);
    bar->addWidget(btn2);
    layout->addLayout(bar);
    connect(btn1, &QPushButton::clicked, this, &Tt_sale_gdqd::btnRecallClick);
    connect(btn2, &QPushButton::clicked, this, &QDialog::close);
    // Each move in the slip list reopens the lines grid, and a double click recalls.
    connect(cxgrd1, &DataGrid::currentRowChanged, this, [this](int) { showLines(); });
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int) { btnRecallClick(); });
}

void Tt_sale_gdqd::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    readList();
    cxgrd1->view()->setFocus();
}

void Tt_sale_gdqd::readList()
{
    guarded([&] {
        // The list is limited by this workstation's parameters and starts on its first row; the
        // lines are then read for that row.
        t_dm->salegdqd1->open(Slip::heldSlipsStatement(), WorkstationLines::params());
        t_dm->salegdqd1->first();
    });
    showLines();
}

HeldSlip Tt_sale_gdqd::selected() const
{
    HeldSlip held;
    // With no current row in the slip list, the default HeldSlip is returned, and showLines
    // queries with its default values.
    if (t_dm->salegdqd1->isEmpty() || t_dm->salegdqd1->recNo() < 0)
        return held;
    held.fssj = t_dm->salegdqd1->asString(QStringLiteral("fssj"));
    // gdid is read as text and converted, so text that is not a number gives 0.
    held.gdid = t_dm->salegdqd1->asString(QStringLiteral("gdid")).toLongLong();
    held.cxyname = t_dm->salegdqd1->asString(QStringLiteral("cxyname"));
    held.jgcl = t_dm->salegdqd1->asString(QStringLiteral("jgcl"));
    held.card = t_dm->salegdqd1->asString(QStringLiteral("card"));
    return held;
}

void Tt_sale_gdqd::showLines()
{
    const HeldSlip held = selected();
    guarded([&] {
        // :a takes the holding moment and :g the held slip id, alongside the workstation
        // parameters.
        t_dm->salegdqd2->open(Slip::heldLinesStatement(),
                              WorkstationLines::params({{QStringLiteral(":a"), held.fssj}, {QStringLiteral(":g"), held.gdid}}));
    });
}

void Tt_sale_gdqd::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);
    // Enter recalls only when the slip list has focus.
    if (isEnterKey(key) && focusWidget() == cxgrd1->view()) {
        key = 0;
        btnRecallClick();
    }
}

void Tt_sale_gdqd::btnRecallClick()
{
    if (t_dm->salegdqd1->isEmpty() || t_dm->salegdqd1->recNo() < 0)
        return;
    const HeldSlip held = selected();
    Slip slip(Sql::connection());
    bool hasLines = false;
    // A failure while checking the open slip stops the recall before anything changes.
    if (!guarded([&] { hasLines = !slip.isEmpty(); }))
        return;
    // The question is asked only when the open slip already has lines; declining leaves both slips
    // as they are.
    if (hasLines && !Dialogs::askYesNo(this, QStringLiteral("[零售出库单]中有未销单商品,是否继续取单"), QString()))
        return;
    MemberBoxes member;
    ShowWait(QStringLiteral("正在处理取单数据！请稍候..."));
    const bool recalled = guarded(QStringLiteral("取单失败！"), [&] { member = slip.recall(held); });
    ShowWait(QString());
    if (!recalled)
        return;
    // Without the cashier screen open the recall still happens, but no member, strategy or
    // salesman is handed over.
    if (auto *screen = qobject_cast<TFrmLogin *>(Pick::findForm(QStringLiteral("TFrmLogin")))) {
        // The strategy and salesman are trimmed before the screen takes them.
        screen->takeRecalled(member, held.jgcl.trimmed(), held.cxyname.trimmed());
        screen->reloadSlip();
        screen->showHeldNotice();
    }
    readList();
    // With the last held slip recalled there is nothing left to choose.
    if (t_dm->salegdqd1->isEmpty())
        close();
}
