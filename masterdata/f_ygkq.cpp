/*
 * The attendance form, with three tabs. On the daily tab an employee code and password clock one
 * of six shift points; the shift times come from the workstation's configuration file and are
 * written back there when changed. The overtime and leave tabs record approvals for the code in
 * the staff strip. Each tab has a grid over a shared t_dm dataset, filtered by a date-time range,
 * a range preset and an optional code. ListControls ties each list to its grid and filter boxes,
 * so openList, applyPreset and the delete, print and export actions work on whichever tab is
 * current. A one-second timer keeps a clock label up to date.
 */
#include "masterdata/f_ygkq.h"
#include "app/formkit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/gridexport.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"
#include "app/datepresets.h"

// Lets FormRegistry create this form by its class name.
REGISTER_FORM(Tt_ygkq, [](QWidget *parent) -> QDialog * { return new Tt_ygkq(parent); })

using Attendance::Clock;
using Attendance::List;

namespace {

// The title used for every notice and clock confirmation on this form.
const QString Notice = QStringLiteral("温馨提示");

// Shows seconds because the default range ends at 23:59:59.
QDateTimeEdit *rangeBox(const QString &name)
{
    auto *box = named(new QDateTimeEdit, name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    box->setCalendarPopup(true);
    return box;
}

// Editable, so an employee code can be typed as well as picked.
QComboBox *codeBox(const QString &name)
{
    auto *box = named(new QComboBox, name);
    box->setEditable(true);
    box->setMinimumWidth(100);
    return box;
}

// An information box with only an OK button.
void notice(QWidget *parent, const QString &text)
{
    Dialogs::message(parent, text, Notice, Dialogs::Icon::Information, Dialogs::Buttons::Ok);
}

} // namespace

Tt_ygkq::Tt_ygkq(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_ygkq"));
    setWindowTitle(QStringLiteral("员工考勤"));
    auto *outer = new QVBoxLayout(this);

    // Title and tools.
    auto *top = new QHBoxLayout;
    auto *title = named(new QLabel(QStringLiteral("员工考勤")), QStringLiteral("cxlbl5"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    top->addWidget(title);
    top->addStretch(1);
    // The delete button is hidden by FormShow and shown again only by F7.
    btn4 = namedButton(QStringLiteral("删除"), QStringLiteral("btn4"), this);
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"), this);
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"), this);
    btn2 = namedButton(QStringLiteral("计算"), QStringLiteral("btn2"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    for (QPushButton *b : {btn4, btn14, btn13, btn2, btn10})
        top->addWidget(b);
    outer->addLayout(top);

    // The staff strip above the tabs.
    auto *strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("编号")));
    cbb1 = codeBox(QStringLiteral("cbb1"));
    strip->addWidget(cbb1);
    btn3 = namedButton(QStringLiteral("..."), QStringLiteral("btn3"), this);
    btn3->setToolTip(QStringLiteral("选择考勤员工"));
    strip->addWidget(btn3);
    // The password label and box are visible only on the daily tab; see tabShown.
    lblPassword = named(new QLabel(QStringLiteral("密码")), QStringLiteral("lblPassword"));
    strip->addWidget(lblPassword);
    edt1 = named(new QLineEdit, QStringLiteral("edt1"));
    edt1->setEchoMode(QLineEdit::Password);
    edt1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    strip->addWidget(edt1);
    // Shows the name of the typed code; filled by cbb1Change.
    lbl18 = named(new QLabel, QStringLiteral("lbl18"));
    strip->addWidget(lbl18, 1);
    outer->addLayout(strip);

    rzpgcntrl1 = named(new QTabWidget, QStringLiteral("rzpgcntrl1"));
    outer->addWidget(rzpgcntrl1, 1);

    // Builds one filter row: preset, start, end, code and query button. Each widget is written
    // through the pointer it was given, so the form's member fields are set. The row is returned
    // so the caller can add more widgets to it.
    auto queryStrip = [this](QComboBox **preset, const char *presetName, QDateTimeEdit **start, const char *startName,
                             QDateTimeEdit **end, const char *endName, QComboBox **code, const char *codeName,
                             QPushButton **query, const char *queryName) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("时间段")));
        *preset = named(new QComboBox, QLatin1String(presetName));
        (*preset)->addItems(DatePresetNames());
        row->addWidget(*preset);
        row->addWidget(new QLabel(QStringLiteral("起始")));
        *start = rangeBox(QLatin1String(startName));
        row->addWidget(*start);
        row->addWidget(new QLabel(QStringLiteral("终止")));
        *end = rangeBox(QLatin1String(endName));
        row->addWidget(*end);
        row->addWidget(new QLabel(QStringLiteral("编号")));
        *code = codeBox(QLatin1String(codeName));
        (*code)->setToolTip(QStringLiteral("请输入员工编号"));
        row->addWidget(*code);
        *query = namedButton(QStringLiteral("查询"), QLatin1String(queryName), this);
        row->addWidget(*query);
        return row;
    };

    // 日常考勤
    auto *tab1 = named(new QWidget, QStringLiteral("rztbshtTabSheet1"));
    auto *t1 = new QVBoxLayout(tab1);
    auto *shifts = new QGridLayout;
    auto timeBox = [](const char *name) {
        auto *box = named(new QTimeEdit, QLatin1String(name));
        box->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return box;
    };
    dtp1 = timeBox("dtp1");
    dtp2 = timeBox("dtp2");
    dtp13 = timeBox("dtp13");
    dtp14 = timeBox("dtp14");
    dtp3 = timeBox("dtp3");
    dtp4 = timeBox("dtp4");
    // Three shifts, four grid columns each: label, start, "至", end. For example, the middle shift
    // (i = 1) takes columns 4 to 7.
    const QList<std::tuple<QString, QTimeEdit *, QTimeEdit *>> shiftRows{
        {QStringLiteral("早班从"), dtp1, dtp2}, {QStringLiteral("中班从"), dtp13, dtp14}, {QStringLiteral("晚班从"), dtp3, dtp4}};
    for (int i = 0; i < shiftRows.size(); ++i) {
        shifts->addWidget(new QLabel(std::get<0>(shiftRows.at(i))), 0, i * 4);
        shifts->addWidget(std::get<1>(shiftRows.at(i)), 0, i * 4 + 1);
        shifts->addWidget(new QLabel(QStringLiteral("至")), 0, i * 4 + 2);
        shifts->addWidget(std::get<2>(shiftRows.at(i)), 0, i * 4 + 3);
    }
    btn25 = namedButton(QStringLiteral("早班上班"), QStringLiteral("btn25"), this);
    btn26 = namedButton(QStringLiteral("早班下班"), QStringLiteral("btn26"), this);
    btn24 = namedButton(QStringLiteral("中班上班"), QStringLiteral("btn24"), this);
    btn29 = namedButton(QStringLiteral("中班下班"), QStringLiteral("btn29"), this);
    btn27 = namedButton(QStringLiteral("晚班上班"), QStringLiteral("btn27"), this);
    btn28 = namedButton(QStringLiteral("晚班下班"), QStringLiteral("btn28"), this);
    const QList<QPushButton *> clocks{btn25, btn26, btn24, btn29, btn27, btn28};
    // Row 1 puts the clock buttons under their shifts: i / 2 picks the shift and i % 2 picks in or
    // out, each spanning two columns. For example, btn29 (i = 3) starts at column 4 + 2 = 6, under
    // "至" and the end time.
    for (int i = 0; i < clocks.size(); ++i)
        shifts->addWidget(clocks.at(i), 1, (i / 2) * 4 + (i % 2) * 2, 1, 2);
    t1->addLayout(shifts);
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("工作日期"), QStringLiteral("gzrq"), QStringLiteral("yyyy-mm-dd"), 90);
    cxgrd1->addColumn(QStringLiteral("编号"), QStringLiteral("userbh"));
    cxgrd1->addColumn(QStringLiteral("员工"), QStringLiteral("name"));
    cxgrd1->addColumn(QStringLiteral("早班上班"), QStringLiteral("swsb"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("早班下班"), QStringLiteral("swxb"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("中午上班"), QStringLiteral("zwsb"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("中午下班"), QStringLiteral("zwxb"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("下午上班"), QStringLiteral("xwsb"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("下午下班"), QStringLiteral("xwxb"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("迟到"), QStringLiteral("cd"), QStringLiteral("0"), 50);
    cxgrd1->addColumn(QStringLiteral("早退"), QStringLiteral("zt"), QStringLiteral("0"), 50);
    // The footer shows the number of rows and the sums of the late and early-leave counts.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("gzrq"), QStringLiteral("0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("cd"), QStringLiteral("0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("zt"), QStringLiteral("0"));
    cxgrd1->setFooterVisible(true);
    cxgrd1->setDataset(t_dm->ygkq);
    t1->addWidget(cxgrd1, 1);
    // The daily filter row also carries lbl8, which tmr1Timer fills with the current time.
    auto *q1 = queryStrip(&cbb9, "cbb9", &dtp5, "dtp5", &dtp6, "dtp6", &cbb2, "cbb2", &btn19, "btn19");
    lbl8 = named(new QLabel, QStringLiteral("lbl8"));
    lbl8->setStyleSheet(QStringLiteral("color: red;"));
    q1->addWidget(lbl8, 1);
    t1->addLayout(q1);
    rzpgcntrl1->addTab(tab1, QStringLiteral("日常考勤"));

    // 加班管理 and 请假管理 differ only in their names.
    auto approvalTab = [&](const char *tabName, const QString &caption, QDateEdit **day, const char *dayName,
                           QLineEdit **hours, const char *hoursName, QLineEdit **reason, const char *reasonName,
                           QComboBox **approver, const char *approverName, QPushButton **approve,
                           const char *approveName, const QString &approveCaption, DataGrid **grid,
                           const char *gridName, const QString &word, Dataset *data) {
        // Builds the overtime or leave tab from its names: a day, hours, reason, approver and
        // approve button, then a grid over the given dataset. The tab's layout is returned so the
        // filter row goes below the grid.
        auto *tab = named(new QWidget, QLatin1String(tabName));
        auto *layout = new QVBoxLayout(tab);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(word + QStringLiteral("时间")));
        *day = named(new QDateEdit, QLatin1String(dayName));
        (*day)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*day)->setCalendarPopup(true);
        row->addWidget(*day);
        row->addWidget(new QLabel(QStringLiteral("共")));
        *hours = named(new QLineEdit, QLatin1String(hoursName));
        (*hours)->setMaximumWidth(70);
        row->addWidget(*hours);
        row->addWidget(new QLabel(QStringLiteral("小时")));
        row->addWidget(new QLabel(word + QStringLiteral("原因")));
        *reason = named(new QLineEdit, QLatin1String(reasonName));
        (*reason)->setMaxLength(20);
        row->addWidget(*reason, 1);
        row->addWidget(new QLabel(QStringLiteral("批准人")));
        // A box the caller already made is kept; this is how the overtime tab's drop-down combo
        // ends up in the layout. Otherwise a plain combo is created.
        if (!*approver)
            *approver = new QComboBox;
        (*approver)->setObjectName(QLatin1String(approverName));
        (*approver)->setEditable(true);
        (*approver)->lineEdit()->setMaxLength(20);
        row->addWidget(*approver);
        *approve = namedButton(approveCaption, QLatin1String(approveName), this);
        row->addWidget(*approve);
        layout->addLayout(row);
        *grid = named(new DataGrid, QLatin1String(gridName));
        // The dataset decides the field names: t_dm->jbkq gets the overtime fields, any other
        // dataset the leave fields.
        const QString hoursField = data == t_dm->jbkq ? QStringLiteral("jbsj") : QStringLiteral("qjsj");
        const QString reasonField = data == t_dm->jbkq ? QStringLiteral("jbyy") : QStringLiteral("qjyy");
        (*grid)->addColumn(word + QStringLiteral("日期"), QStringLiteral("gzrq"), QStringLiteral("yyyy-mm-dd"), 90);
        (*grid)->addColumn(QStringLiteral("编号"), QStringLiteral("userbh"));
        (*grid)->addColumn(QStringLiteral("员工"), QStringLiteral("name"));
        (*grid)->addColumn(word + QStringLiteral("时间(H)"), hoursField);
        (*grid)->addColumn(word + QStringLiteral("原因"), reasonField, QString(), 160);
        (*grid)->addColumn(QStringLiteral("批准人"), QStringLiteral("pzr"));
        (*grid)->addFooterItem(SummaryKind::Count, QStringLiteral("gzrq"), QStringLiteral("0"));
        (*grid)->setFooterVisible(true);
        (*grid)->setDataset(data);
        layout->addWidget(*grid, 1);
        rzpgcntrl1->addTab(tab, caption);
        return layout;
    };
    // The approver list of the overtime tab is filled each time it drops down.
    auto *approverList = new DropDownComboBox;
    // Called just before the list drops down, so the approver codes are read fresh each time.
    approverList->aboutToDropDown = [this] { cbb4DropDown(); };
    cbb4 = approverList;
    auto *t2 = approvalTab("rztbshtTabSheet2", QStringLiteral("加班管理"), &dtp9, "dtp9", &cxclcdt1, "cxclcdt1", &edt5,
                           "edt5", &cbb4, "cbb4", &btn20, "btn20", QStringLiteral("批准加班"), &cxGrid1, "cxGrid1",
                           QStringLiteral("加班"), t_dm->jbkq);
    t2->addLayout(queryStrip(&cbb10, "cbb10", &dtp7, "dtp7", &dtp8, "dtp8", &cbb3, "cbb3", &btn8, "btn8"));
    auto *t3 = approvalTab("rztbshtTabSheet3", QStringLiteral("请假管理"), &dtp10, "dtp10", &cxclcdt2, "cxclcdt2", &edt2,
                           "edt2", &cbb6, "cbb6", &btn5, "btn5", QStringLiteral("批准请假"), &cxGrid2, "cxGrid2",
                           QStringLiteral("请假"), t_dm->qjkq);
    t3->addLayout(queryStrip(&cbb8, "cbb8", &dtp11, "dtp11", &dtp12, "dtp12", &cbb7, "cbb7", &btn6, "btn6"));

    auto *bottom = new QHBoxLayout;
    lbl11 = named(new QLabel, QStringLiteral("lbl11"));
    lbl11->setStyleSheet(QStringLiteral("color: blue;"));
    bottom->addWidget(lbl11, 1);
    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"), this);
    bottom->addWidget(btn1);
    outer->addLayout(bottom);

    // The print pop-up: design and print of each of the three templates.
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    // Adds a design item and a print item for one template. The grid is captured, so each click
    // uses that grid's dataset and columns as they are at the time of the click.
    auto templateItems = [this](const QString &title, const char *designName, const char *printName, DataGrid *grid) {
        QAction *design = pm1->addAction(QLatin1Char('<') + title + QStringLiteral(">设计"));
        design->setObjectName(QLatin1String(designName));
        connect(design, &QAction::triggered, this,
                [this, title, grid] { DesignTemplate(this, grid->dataset(), title, templateColumns(grid)); });
        QAction *print = pm1->addAction(QLatin1Char('<') + title + QStringLiteral(">打印"));
        print->setObjectName(QLatin1String(printName));
        connect(print, &QAction::triggered, this,
                [this, title, grid] { PrintTemplate(this, grid->dataset(), title, templateColumns(grid)); });
    };
    templateItems(QStringLiteral("员工考勤"), "N1", "N3", cxgrd1);
    pm1->addSeparator();
    templateItems(QStringLiteral("加班报表"), "N4", "N6", cxGrid1);
    pm1->addSeparator();
    templateItems(QStringLiteral("请假报表"), "N5", "N7", cxGrid2);

    // Fires every second to refresh the clock label lbl8.
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &Tt_ygkq::tmr1Timer);
    tmr1->start();

    connect(btn25, &QPushButton::clicked, this, &Tt_ygkq::btn25Click);
    connect(btn26, &QPushButton::clicked, this, &Tt_ygkq::btn26Click);
    connect(btn24, &QPushButton::clicked, this, &Tt_ygkq::btn24Click);
    connect(btn29, &QPushButton::clicked, this, &Tt_ygkq::btn29Click);
    connect(btn27, &QPushButton::clicked, this, &Tt_ygkq::btn27Click);
    connect(btn28, &QPushButton::clicked, this, &Tt_ygkq::btn28Click);
    // Each shift box writes only its own time to the configuration file when changed; FormShow
    // blocks these signals while it loads the times.
    for (Clock c : {Clock::MorningIn, Clock::MorningOut, Clock::MiddleIn, Clock::MiddleOut, Clock::EveningIn,
                    Clock::EveningOut})
        connect(shiftPicker(c), &QTimeEdit::timeChanged, this, [this, c] { shiftChange(c); });
    connect(cbb1, &QComboBox::editTextChanged, this, &Tt_ygkq::cbb1Change);
    connect(btn3, &QPushButton::clicked, this, &Tt_ygkq::btn3Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_ygkq::btn19Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_ygkq::btn8Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_ygkq::btn6Click);
    // activated fires only on a choice made by the user, so FormShow's setCurrentIndex(0) does not
    // move the ranges.
    connect(cbb9, QOverload<int>::of(&QComboBox::activated), this, &Tt_ygkq::cbb9Change);
    connect(cbb10, QOverload<int>::of(&QComboBox::activated), this, &Tt_ygkq::cbb10Change);
    connect(cbb8, QOverload<int>::of(&QComboBox::activated), this, &Tt_ygkq::cbb8Change);
    connect(btn20, &QPushButton::clicked, this, &Tt_ygkq::btn20Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_ygkq::btn5Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_ygkq::btn4Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_ygkq::btn13Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_ygkq::btn14Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_ygkq::btn2Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_ygkq::btn10Click);
    connect(btn1, &QPushButton::clicked, this, &QWidget::close);
    // Shows the password box only while the daily tab is current.
    connect(rzpgcntrl1, &QTabWidget::currentChanged, this, &Tt_ygkq::tabShown);
}

void Tt_ygkq::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

QTimeEdit *Tt_ygkq::shiftPicker(Clock clock) const
{
    switch (clock) {
    case Clock::MorningIn: return dtp1;
    case Clock::MorningOut: return dtp2;
    case Clock::MiddleIn: return dtp13;
    case Clock::MiddleOut: return dtp14;
    case Clock::EveningIn: return dtp3;
    // EveningOut, and any value not listed, falls through to dtp4.
    case Clock::EveningOut: break;
    }
    return dtp4;
}

Tt_ygkq::ListControls Tt_ygkq::listControls(List list) const
{
    // Each list comes with its grid, preset box, start, end and code box, in that order. Leave and
    // any other value get the leave tab's controls.
    switch (list) {
    case List::Attendance: return {list, cxgrd1, cbb9, dtp5, dtp6, cbb2};
    case List::Overtime: return {list, cxGrid1, cbb10, dtp7, dtp8, cbb3};
    case List::Leave: break;
    }
    return {List::Leave, cxGrid2, cbb8, dtp11, dtp12, cbb7};
}

Tt_ygkq::ListControls Tt_ygkq::currentList() const
{
    const int tab = rzpgcntrl1->currentIndex();
    // Tab 0 is the daily list, tab 1 overtime, any other tab leave.
    return listControls(tab == 0 ? List::Attendance : tab == 1 ? List::Overtime : List::Leave);
}

void Tt_ygkq::FormShow()
{
    lbl11->setVisible(false);
    // Delete stays hidden until F7 is pressed.
    btn4->setVisible(false);
    const QDateTime moment = now();
    for (List list : {List::Attendance, List::Overtime, List::Leave}) {
        const ListControls c = listControls(list);
        c.preset->setCurrentIndex(0);
        // Every list starts from 7 days before today at 00:00:00 through today at 23:59:59, which
        // covers 8 calendar days.
        c.start->setDateTime(QDateTime(moment.date().addDays(-7), QTime(0, 0, 0)));
        c.end->setDateTime(QDateTime(moment.date(), QTime(23, 59, 59)));
    }
    dtp9->setDate(moment.date());
    dtp10->setDate(moment.date());
    guarded([this] {
        // The first load ignores the code boxes.
        for (List list : {List::Attendance, List::Overtime, List::Leave})
            openList(list, false);
    });
    // The shift times of this workstation; set without writing them back.
    const IniFile ini = Config::ini();
    for (Clock c : {Clock::MorningIn, Clock::MorningOut, Clock::MiddleIn, Clock::MiddleOut, Clock::EveningIn,
                    Clock::EveningOut}) {
        QTimeEdit *picker = shiftPicker(c);
        const QSignalBlocker block(picker);
        picker->setTime(Attendance::shiftTime(ini, c));
    }
    // Fills the clock label at once instead of a second later.
    tmr1Timer();
    tabShown(rzpgcntrl1->currentIndex());
}

void Tt_ygkq::openList(List list, bool withCode)
{
    const ListControls c = listControls(list);
    // The range bounds go in as text in the stored date format, as parameters a and b.
    QVariantMap params{{QStringLiteral("a"), DateText::stored(c.start->dateTime())},
                       {QStringLiteral("b"), DateText::stored(c.end->dateTime())}};
    const QString code = c.code->currentText().trimmed();
    // An empty code drops the filter, so pressing a query button with no code lists every row in
    // the range.
    withCode = withCode && !code.isEmpty();
    if (withCode)
        params.insert(QStringLiteral("c"), code);
    c.grid->dataset()->open(Attendance::listStatement(list, withCode), params);
}

void Tt_ygkq::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    // F7 reveals the hidden delete button and consumes the key.
    if (key == Qt::Key_F7) {
        btn4->setVisible(true);
        key = 0;
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget *focus = focusWidget();
    // Focus inside a combo may sit on its line edit, so descendants of the box count as well.
    auto inside = [focus](QComboBox *box) { return focus && (focus == box || box->isAncestorOf(focus)); };
    if (inside(cbb1)) {
        // With an empty code, Enter is not consumed.
        if (!cbb1->currentText().isEmpty()) {
            edt1->setFocus();
            key = 0;
        }
    } else if (inside(cbb2)) {
        btn19->setFocus();
        key = 0;
    } else if (inside(cbb3)) {
        btn8->setFocus();
        key = 0;
    } else if (inside(cbb7)) {
        btn6->setFocus();
        key = 0;
    }
}

// --- clocks -------------------------------------------------------------------

void Tt_ygkq::clockClick(Clock clock)
{
    // The clock's confirmation question and its "already recorded" message.
    const Attendance::ClockInfo info = Attendance::clockInfo(clock);
    const QSqlDatabase db = t_dm->connection();
    const QString code = cbb1->currentText().trimmed();
    QString name;
    bool known = false;
    // Nothing is recorded if the password check fails inside guarded or the code and password
    // don't match.
    if (!guarded([&] { known = Attendance::checkPassword(db, code, edt1->text(), &name); }))
        return;
    if (!known) {
        notice(this, QStringLiteral("密码错误,请重新输入"));
        edt1->clear();
        edt1->setFocus();
        return;
    }
    if (!Dialogs::askYesNo(this, info.question, Notice))
        return;
    Attendance::ClockResult result;
    try {
        // The time is now; the shift time passed is the one set for this clock.
        result = Attendance::record(db, code, name, clock, now(), shiftPicker(clock)->time());
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("考勤登记失败"), e), Notice,
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        lbl11->setVisible(false);
        return;
    }
    // The password is cleared after every attempt that reaches the database, so the next employee
    // types their own.
    edt1->clear();
    edt1->setFocus();
    if (!result.recorded) {
        notice(this, info.already);
    } else {
        guarded([this] { openList(List::Attendance, false); });
        // Only the morning clock-in shows a success message; the other clocks just refresh the
        // list.
        if (clock == Clock::MorningIn)
            Dialogs::showMessage(QStringLiteral("登记成功！"), this);
    }
    lbl11->setVisible(false);
}

void Tt_ygkq::shiftChange(Clock clock)
{
    IniFile ini = Config::ini();
    // If writing fails, a message is shown and the box keeps the new time for this session.
    if (!Attendance::storeShiftTime(ini, clock, shiftPicker(clock)->time()))
        Dialogs::showMessage(QStringLiteral("班次时间未能保存到配置文件"), this);
}

void Tt_ygkq::cbb1Change()
{
    QString name;
    bool known = false;
    // Runs on every edit of the code, looking up the name each time.
    guarded([&] { known = Attendance::staffName(t_dm->connection(), cbb1->currentText(), &name); });
    if (!known) {
        lbl18->clear();
        lbl11->setVisible(false);
        return;
    }
    lbl18->setText(name);
    // The status line names the employee who is clocking; a clock action or an approval hides it
    // again.
    lbl11->setText(QStringLiteral("员工:") + name + QStringLiteral("正在进行考勤操作..."));
    lbl11->setVisible(true);
}

void Tt_ygkq::btn3Click()
{
    // Caller mode 24 is set before the employee picker is created; it makes the picker write its
    // pick back into this form.
    userinfomode = 24;
    FormRegistry::openModal(QStringLiteral("Tt_user_info"), this);
}

// --- lists --------------------------------------------------------------------

void Tt_ygkq::btn19Click()
{
    // The query buttons apply the code filter as well; see openList.
    guarded([this] { openList(List::Attendance, true); });
}

void Tt_ygkq::btn8Click()
{
    guarded([this] { openList(List::Overtime, true); });
}

void Tt_ygkq::btn6Click()
{
    guarded([this] { openList(List::Leave, true); });
}

void Tt_ygkq::applyPreset(List list)
{
    const ListControls c = listControls(list);
    // The preset index, today and the current start and end dates go in; the range that comes back
    // replaces both boxes.
    const DateTimeRange r =
        ApplyDatePreset(c.preset->currentIndex(), now().date(), c.start->date(), c.end->date());
    c.start->setDateTime(r.start);
    c.end->setDateTime(r.end);
}

void Tt_ygkq::cbb9Change()
{
    applyPreset(List::Attendance);
}

void Tt_ygkq::cbb10Change()
{
    applyPreset(List::Overtime);
}

void Tt_ygkq::cbb8Change()
{
    applyPreset(List::Leave);
}

// --- overtime and leave ---------------------------------------------------------

void Tt_ygkq::approve(Attendance::Approval kind)
{
    // Picks the overtime tab's controls or the leave tab's.
    const bool overtime = kind == Attendance::Approval::Overtime;
    QComboBox *approver = overtime ? cbb4 : cbb6;
    QLineEdit *hours = overtime ? cxclcdt1 : cxclcdt2;
    QLineEdit *reason = overtime ? edt5 : edt2;
    const QDate day = overtime ? dtp9->date() : dtp10->date();
    Attendance::ApprovalResult r;
    if (!guarded([&] {
            // The employee is the code in the staff strip; no password goes with an approval.
            r = Attendance::approve(t_dm->connection(), kind, cbb1->currentText(), day, hours->text(),
                                    reason->text(), approver->currentText());
        }))
        return;
    using Field = Attendance::ApprovalResult::Field;
    // On refusal, the message is shown and the focus goes to the field the result names.
    if (!r.written) {
        notice(this, r.message);
        switch (r.focus) {
        case Field::Approver: approver->setFocus(); break;
        case Field::Hours: hours->setFocus(); break;
        case Field::Code: cbb1->setFocus(); break;
        case Field::None: break;
        }
        return;
    }
    // The list shows every row of its table after an approval.
    Dataset *data = overtime ? t_dm->jbkq : t_dm->qjkq;
    guarded([&] {
        // After an approval the whole table is listed, regardless of the range and code filters.
        data->open(overtime ? QStringLiteral("select * from t_jbkq") : QStringLiteral("select * from t_qjkq"));
    });
    reason->setFocus();
    lbl11->setVisible(false);
}

void Tt_ygkq::btn20Click()
{
    approve(Attendance::Approval::Overtime);
}

void Tt_ygkq::btn5Click()
{
    approve(Attendance::Approval::Leave);
}

void Tt_ygkq::cbb4DropDown()
{
    // clear() also empties the edit text, so the typed text is saved first and put back
    // afterwards.
    const QString typed = cbb4->currentText();
    cbb4->clear();
    guarded([this] {
        // Every employee code is offered as an approver.
        QSqlQuery q = Sql::exec(t_dm->connection(), QStringLiteral("select userbh from t_user_info"));
        while (q.next())
            cbb4->addItem(q.value(0).toString());
    });
    cbb4->setEditText(typed);
}

// --- delete, print, export ------------------------------------------------------

void Tt_ygkq::btn4Click()
{
    const ListControls c = currentList();
    Dataset *data = c.grid->dataset();
    // Needs an open list with a current row.
    if (!data->isActive() || data->isEmpty() || data->recNo() < 0)
        return;
    const QString question = c.list == List::Attendance ? QStringLiteral("确定删除本条考勤记录吗？")
        : c.list == List::Overtime                      ? QStringLiteral("确定删除本条加班记录吗？")
                                                        : QStringLiteral("确定删除本条请假记录吗？");
    if (!Dialogs::askYesNo(this, question, QStringLiteral("小提示")))
        return;
    try {
        // Deletes by the row's ID, passing the logged-in user and the current time; the dataset is
        // then reopened with the statement it had.
        Attendance::deleteRecord(t_dm->connection(), c.list, data->asInteger(QStringLiteral("ID")), Session::userId(),
                                 now());
        data->open();
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("删除失败"), e), QStringLiteral("小提示"),
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
    }
}

void Tt_ygkq::btn13Click()
{
    // The print menu opens at the mouse position.
    pm1->popup(QCursor::pos());
}

void Tt_ygkq::btn14Click()
{
    // Exports the grid of the current tab.
    ExportGridDialog(currentList().grid);
}

void Tt_ygkq::btn2Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_ygkq::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_ygkq::tmr1Timer()
{
    // The pattern is in DisplayFormat's own notation, which is not Qt's.
    lbl8->setText(QStringLiteral("当前时间是：")
                  + DisplayFormat::dateTime(now(), QStringLiteral("yyyy-mm-dd h:nn:ss")));
}

void Tt_ygkq::tabShown(int index)
{
    const bool daily = index == 0;
    lblPassword->setVisible(daily);
    edt1->setVisible(daily);
    // The password box gets the focus whenever the daily tab is shown.
    if (daily)
        edt1->setFocus();
}
