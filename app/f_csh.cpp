/*
 * Empties groups of business tables after the operator confirms. Thirteen buttons each map to one
 * DataInit::Operation, and all of them go through runOperation. runOperation asks the question
 * from DataInit::texts, turns an optional pair of date pickers into a whole-day range, runs the
 * operation behind the wait window, and reports success or failure. Each show by code also reopens
 * the log query for the second page, resets every date picker to today and shows the help box
 * named by HelpBoxName. A hide by code closes that help box.
 */
#include "app/f_csh.h"
#include "app/formkit.h"

#include "database/f_dm.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "app/session.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Registers a factory that builds this form under the given parent.
REGISTER_FORM(Tt_csh, [](QWidget *parent) -> QDialog * { return new Tt_csh(parent); })

using DataInit::Operation;

namespace {
// The same name is passed to HelpBox::show and HelpBox::hide, so the box opened on show is the one
// closed on hide.
const char *const HelpBoxName = "rzgrpbx15";
}

Tt_csh::Tt_csh(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_csh"));
    setWindowTitle(QStringLiteral("数据初始化"));
    auto *layout = new QVBoxLayout(this);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("rzpgcntrl1"));
    layout->addWidget(pages, 1);

    // Stores each button at rzbtbtn[n], so the array index equals the number in its object name.
    // Slot 0 stays null.
    auto button = [this](int n, const char *caption, QWidget *parent) {
        auto *b = namedButton(QString::fromUtf8(caption), QStringLiteral("rzbtbtn%1").arg(n), parent);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
        rzbtbtn[n] = b;
        return b;
    };

    // Page 1: the operations.
    rztbshtTabSheet1 = new QWidget(pages);
    rztbshtTabSheet1->setObjectName(QStringLiteral("rztbshtTabSheet1"));
    pages->addTab(rztbshtTabSheet1, QStringLiteral("系统初始化"));
    auto *page1 = new QHBoxLayout(rztbshtTabSheet1);

    auto *dataGroup = new QGroupBox(QStringLiteral("数据初始化"), rztbshtTabSheet1);
    auto *dataLayout = new QVBoxLayout(dataGroup);
    dataLayout->addWidget(button(1, "  系统数据初始化", dataGroup));
    dataLayout->addWidget(button(2, "  商品信息初始化", dataGroup));
    dataLayout->addWidget(button(3, "  客户信息初始化", dataGroup));
    dataLayout->addWidget(button(4, "  用户信息初始化", dataGroup));
    dataLayout->addWidget(button(5, "  会员信息初始化", dataGroup));
    dataLayout->addStretch(1);
    page1->addWidget(dataGroup);

    auto *rangeGroup = new QGroupBox(QStringLiteral("批量初始化"), rztbshtTabSheet1);
    auto *rangeLayout = new QGridLayout(rangeGroup);
    const char *const rangeCaptions[] = {"  [采购明]细初始化", "  [销售明细]初始化", "  [盈亏明细]初始化",
                                         "  [报溢明细]初始化"};
    // Row r holds button 6+r across two grid rows, with its start picker dtp[2r+1] and end picker
    // dtp[2r+2]. For example, row 2 places button 8 with dtp5 and dtp6 on grid rows 4 and 5, which
    // are the pickers rzbtbtn8Click passes on.
    for (int row = 0; row < 4; ++row) {
        rangeLayout->addWidget(button(6 + row, rangeCaptions[row], rangeGroup), row * 2, 0, 2, 1);
        for (int k = 0; k < 2; ++k) {
            const int n = row * 2 + 1 + k;
            rangeLayout->addWidget(new QLabel(k == 0 ? QStringLiteral("起止") : QStringLiteral("终止"), rangeGroup),
                                   row * 2 + k, 1);
            // Date pickers: the time of day is the form's (the whole day).
            dtp[n] = new QDateEdit(rangeGroup);
            dtp[n]->setObjectName(QStringLiteral("dtp%1").arg(n));
            dtp[n]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            dtp[n]->setCalendarPopup(true);
            rangeLayout->addWidget(dtp[n], row * 2 + k, 2);
        }
    }
    // Grid rows 0 to 7 hold the pickers; row 8 takes the spare height.
    rangeLayout->setRowStretch(8, 1);
    page1->addWidget(rangeGroup);

    auto *stockGroup = new QGroupBox(QStringLiteral("库存初始化"), rztbshtTabSheet1);
    auto *stockLayout = new QVBoxLayout(stockGroup);
    // Button 11 is placed above button 10. The numbers follow the handlers (10 is 库存状况, 11 is
    // 库存分布), not the on-screen order.
    stockLayout->addWidget(button(11, "  [库存分布]清零", stockGroup));
    stockLayout->addWidget(button(10, "  [库存状况]清零", stockGroup));
    stockLayout->addWidget(button(12, " [库存状况]0库存清零", stockGroup));
    stockLayout->addWidget(button(13, "[库存分布]0库存清零", stockGroup));
    stockLayout->addStretch(1);
    page1->addWidget(stockGroup);

    // Page 2: the operation log.
    rztbshtTabSheet2 = new QWidget(pages);
    rztbshtTabSheet2->setObjectName(QStringLiteral("rztbshtTabSheet2"));
    pages->addTab(rztbshtTabSheet2, QStringLiteral("日志"));
    auto *page2 = new QVBoxLayout(rztbshtTabSheet2);
    cxgrd1 = new DataGrid(rztbshtTabSheet2);
    cxgrd1->setObjectName(QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("时间"), QStringLiteral("czrq"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("操作员"), QStringLiteral("name"), QString(), 100);
    cxgrd1->addColumn(QStringLiteral("操作内容"), QStringLiteral("czzy"), QString(), 400);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("czrq"), QStringLiteral("记录:0"));
    cxgrd1->setIndicatorWidth(30);
    cxgrd1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    // The grid is bound only if a data module exists when the form is built. The query behind it
    // is reopened in FormShow.
    if (t_dm)
        cxgrd1->setDataset(t_dm->dataSource(QStringLiteral("dslogdetail")));
    page2->addWidget(cxgrd1);

    // Bottom panel.
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btn1 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn1"), this);
    bottom->addWidget(btn1);
    layout->addLayout(bottom);

    // Every rzbtbtn[1] to rzbtbtn[13] was filled by the button lambda above, so none of these
    // connects gets a null sender.
    connect(rzbtbtn[1], &QPushButton::clicked, this, &Tt_csh::rzbtbtn1Click);
    connect(rzbtbtn[2], &QPushButton::clicked, this, &Tt_csh::rzbtbtn2Click);
    connect(rzbtbtn[3], &QPushButton::clicked, this, &Tt_csh::rzbtbtn3Click);
    connect(rzbtbtn[4], &QPushButton::clicked, this, &Tt_csh::rzbtbtn4Click);
    connect(rzbtbtn[5], &QPushButton::clicked, this, &Tt_csh::rzbtbtn5Click);
    connect(rzbtbtn[6], &QPushButton::clicked, this, &Tt_csh::rzbtbtn6Click);
    connect(rzbtbtn[7], &QPushButton::clicked, this, &Tt_csh::rzbtbtn7Click);
    connect(rzbtbtn[8], &QPushButton::clicked, this, &Tt_csh::rzbtbtn8Click);
    connect(rzbtbtn[9], &QPushButton::clicked, this, &Tt_csh::rzbtbtn9Click);
    connect(rzbtbtn[10], &QPushButton::clicked, this, &Tt_csh::rzbtbtn10Click);
    connect(rzbtbtn[11], &QPushButton::clicked, this, &Tt_csh::rzbtbtn11Click);
    connect(rzbtbtn[12], &QPushButton::clicked, this, &Tt_csh::rzbtbtn12Click);
    connect(rzbtbtn[13], &QPushButton::clicked, this, &Tt_csh::rzbtbtn13Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_csh::btn1Click);
}

void Tt_csh::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Only a hide started by code closes the help box; minimising the window leaves it open.
void Tt_csh::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        HelpBox::hide(QString::fromLatin1(HelpBoxName));
    Tt_base_1::hideEvent(event);
}

void Tt_csh::FormShow()
{
    HelpBox::show(QString::fromLatin1(HelpBoxName));
    if (t_dm) {
        // A failing query is reported and the form stays usable. The date pickers are still reset
        // below.
        try {
            t_dm->log_detail->close();
            t_dm->log_detail->setSql(QStringLiteral("select * from t_log_detail"));
            t_dm->log_detail->open();
        } catch (const SqlError &e) {
            Dialogs::message(this, FailureText::message(QStringLiteral("读取日志失败"), e), QStringLiteral("错误！"),
                             Dialogs::Icon::Critical);
        }
    }
    // With both ends set to today, the default range of every batch operation is today only.
    for (int n = 1; n <= 8; ++n)
        dtp[n]->setDate(QDate::currentDate());
}

// from and to are null for operations without a range; a null QDateTime is then passed for each
// end.
void Tt_csh::runOperation(Operation op, QDateEdit *from, QDateEdit *to)
{
    const DataInit::Texts t = DataInit::texts(op);
    if (Dialogs::message(this, t.question, QStringLiteral("小提示"), Dialogs::Icon::None, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;
    // From the first second of the start day to the last of the end day.
    const QDateTime a = from ? QDateTime(from->date(), QTime(0, 0, 0)) : QDateTime();
    const QDateTime b = to ? QDateTime(to->date(), QTime(23, 59, 59)) : QDateTime();
    bool ok = false;
    ShowWait(t.wait);
    try {
        // Runs as the logged-in user on the shared connection.
        DataInit::run(Sql::connection(), op, Session::userId(), a, b);
        ok = true;
    } catch (const std::exception &) {
        ok = false;  // rolled back: nothing changed
    }
    ShowWait(QString());
    // The success or failure text comes from the same DataInit::texts entry as the question.
    Dialogs::showMessage(ok ? t.success : t.failure, this);
}

// Handlers 6 to 9 pass their own pair of date pickers; all the others run without a range.
void Tt_csh::rzbtbtn1Click() { runOperation(Operation::System); }
void Tt_csh::rzbtbtn2Click() { runOperation(Operation::Goods); }
void Tt_csh::rzbtbtn3Click() { runOperation(Operation::Partners); }
void Tt_csh::rzbtbtn4Click() { runOperation(Operation::Users); }
void Tt_csh::rzbtbtn5Click() { runOperation(Operation::Members); }
void Tt_csh::rzbtbtn6Click() { runOperation(Operation::PurchaseLines, dtp[1], dtp[2]); }
void Tt_csh::rzbtbtn7Click() { runOperation(Operation::SaleLines, dtp[3], dtp[4]); }
void Tt_csh::rzbtbtn8Click() { runOperation(Operation::StocktakeLines, dtp[5], dtp[6]); }
void Tt_csh::rzbtbtn9Click() { runOperation(Operation::SurplusLines, dtp[7], dtp[8]); }
void Tt_csh::rzbtbtn10Click() { runOperation(Operation::StockClear); }
void Tt_csh::rzbtbtn11Click() { runOperation(Operation::StoreClear); }
void Tt_csh::rzbtbtn12Click() { runOperation(Operation::StockZeroClear); }
void Tt_csh::rzbtbtn13Click() { runOperation(Operation::StoreZeroClear); }

void Tt_csh::btn1Click()
{
    close();
}
