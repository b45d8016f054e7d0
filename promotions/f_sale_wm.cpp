/*
 * Lists special-price records (t_goods_cx_detail_detail) on the shared query goodscxdetaildetail,
 * using the report base's period, search, grid and print menu. The base's buttons btn8, btn12 and
 * btn9 are reused under the names btn3, btn2 and btn1. Two added buttons list the records in force
 * or lapsed at this moment. A tracking button opens the goods tracking form in mode 7, and the
 * grid's context menu cancels the current record's special price through SpecialPrices.
 */
#include "promotions/f_sale_wm.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/printmenu.h"
#include "platform/sqlexec.h"
#include "promotions/specialprices.h"
#include "stock/formlinks.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QTableView>

Tt_sale_wm::Tt_sale_wm(QWidget *parent) : Tt_reportbase(parent)
{
    setTitle(QStringLiteral("促销明细"));
    setDataset(t_dm->goodscxdetaildetail);
    // The period filters the setting time czrq, bound to :a and :b.
    setStatement({QStringLiteral("select * from t_goods_cx_detail_detail"), {QStringLiteral("(czrq between :a and :b)")},
                  QString()});
    // "按[代号]" is a whole number in both modes; an empty box looks for code 0.
    setSearch({{QStringLiteral("按[拼音码]"), QStringLiteral("pym")},
               {QStringLiteral("按[代号]"), QStringLiteral("goodsid"), true},
               {QStringLiteral("按[商品名称]"), QStringLiteral("goods")},
               {QStringLiteral("按[条码]"), QStringLiteral("tm")},
               {QStringLiteral("按[自编码]"), QStringLiteral("zbtm")}},
              EmptyKeyRule::KeyZero, QStringLiteral("CXCHAXUN"));

    // Only the object names change; the base's buttons and their connections stay as they are, and
    // code that finds controls by name now sees btn3, btn2 and btn1.
    btn3 = btn8;
    btn3->setObjectName(QStringLiteral("btn3"));
    btn2 = btn12;
    btn2->setObjectName(QStringLiteral("btn2"));
    btn1 = btn9;
    btn1->setObjectName(QStringLiteral("btn1"));

    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("特价"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("起始时间"), QStringLiteral("qstime"), QString(), 130);
    cxgrd1->addColumn(QStringLiteral("终止时间"), QStringLiteral("zztime"), QString(), 130);
    cxgrd1->addColumn(QStringLiteral("限量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("经办人"), QStringLiteral("name"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("设置时间"), QStringLiteral("czrq"), QString(), 130);
    cxgrd1->addColumn(QStringLiteral("销售"), QStringLiteral("xtotal"), QStringLiteral("0.00"));
    // The in-force flag yx is shown as a check box instead of as text.
    GridColumn inForce;
    inForce.caption = QStringLiteral("生效");
    inForce.field = QStringLiteral("yx");
    inForce.width = 40;
    inForce.checkBox = true;
    cxgrd1->addColumn(inForce);
    cxgrd1->addColumn(QStringLiteral("备注"), QStringLiteral("bz"), QString(), 120);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));

    setTemplate(QStringLiteral("促销明细"), QStringLiteral("促销记录"));
    mniN3 = pm1->printAction(0);
    mniN3->setObjectName(QStringLiteral("mniN3"));
    mniN1 = pm1->designAction(0);
    mniN1->setObjectName(QStringLiteral("mniN1"));

    // The two filters beside "查询"; the tracking button at the bottom.
    btn4 = namedButton(QStringLiteral("生效特价"), QStringLiteral("btn4"));
    btn5 = namedButton(QStringLiteral("失效特价"), QStringLiteral("btn5"));
    // The static casts do not check their type: pnl5 and pnl2 must already carry QHBoxLayout
    // layouts from the base.
    auto *search = static_cast<QHBoxLayout *>(pnl5->layout());
    search->addWidget(btn4);
    search->addWidget(btn5);
    btn6 = namedButton(QStringLiteral("商品跟踪  "), QStringLiteral("btn6"));
    static_cast<QHBoxLayout *>(pnl2->layout())->insertWidget(0, btn6);
    EnableWhileRegistered(btn6, QStringLiteral("Tt_kcfb"));

    pm2 = named(new QMenu(this), QStringLiteral("pm2"));
    N1 = pm2->addAction(QStringLiteral("取消特价"));
    N1->setObjectName(QStringLiteral("N1"));
    QTableView *view = cxgrd1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a table view the request position is in viewport coordinates, so it is mapped from the
    // viewport to place the menu under the cursor.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &pos) { pm2->popup(view->viewport()->mapToGlobal(pos)); });

    connect(btn4, &QPushButton::clicked, this, &Tt_sale_wm::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_sale_wm::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_sale_wm::btn6Click);
    connect(N1, &QAction::triggered, this, &Tt_sale_wm::N1Click);
}

void Tt_sale_wm::FirstQuery()
{
    // The records approved in the period, whatever the search box holds.
    runQuery(QStringLiteral("select * from t_goods_cx_detail_detail where czrq between :a and :b"));
}

void Tt_sale_wm::btn4Click()
{
    // Both filters ignore the period and the search box. A record with yx true whose end is past,
    // or with yx false whose end is still ahead, shows in neither list.
    runQuery(QStringLiteral("select * from t_goods_cx_detail_detail where yx=true and zztime>:n"),
             {{QStringLiteral("n"), DateText::now()}});
}

void Tt_sale_wm::btn5Click()
{
    runQuery(QStringLiteral("select * from t_goods_cx_detail_detail where yx=false and zztime<:n"),
             {{QStringLiteral("n"), DateText::now()}});
}

void Tt_sale_wm::btn6Click()
{
    if (!Rights::require(QStringLiteral("商品跟踪"), Rights::Wording::A, this))
        return;
    // The mode is set only after the right check passes, and before openModal, since the tracking
    // form reads it when it opens.
    kcfbmode = 7;
    FormRegistry::openModal(QStringLiteral("Tt_kcfb"), this);
}

void Tt_sale_wm::N1Click()
{
    Dataset *records = dataset();
    // With no rows, or past the last row, there is no record to cancel and nothing happens.
    if (records->isEmpty() || records->eof())
        return;
    // The record is chosen by its ID at the grid's current row.
    const qint64 id = records->asInteger(QStringLiteral("ID"));
    // The list keeps its rows until the next query; the record changes at once.
    guarded([&] { SpecialPrices(Sql::connection()).cancel(id, QDateTime::currentDateTime()); });
}

REGISTER_FORM(Tt_sale_wm, [](QWidget *parent) -> QDialog * { return new Tt_sale_wm(parent); })
