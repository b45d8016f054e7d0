/*
 * Builds the shared window of the stock documents on top of Tt_base_1. It stacks a title bar, a
 * header panel with two look-ups and a date box, a goods grid beside a button column, a code-entry
 * panel and an exit bar in one vertical layout. The constructor only creates, names and lays out
 * the controls, passing each through named or namedButton with its object name. It connects exit
 * and help; the other buttons, the combo and the empty captions are not given behaviour here.
 */
#include "app/f_base.h"
#include "app/formkit.h"

#include "platform/datagrid.h"
#include "platform/shelllaunch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a named frame. When skyBlue is set, its background is filled with panelColor;
// autoFillBackground is needed, or Qt does not paint the palette's Window colour.
QFrame *panel(const QString &name, QWidget *parent, bool skyBlue)
{
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    if (skyBlue) {
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, Tt_base::panelColor());
        p->setPalette(pal);
    }
    return p;
}

// Sets both WindowText and ButtonText, so one call colours labels and buttons alike.
void setTextColor(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

// The small "..." look-up button placed beside an edit; btn2, btn3 and btn4 are made here.
QToolButton *lookupButton(const QString &name, QWidget *parent)
{
    auto *b = named(new FormToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("执行查询"));
    return b;
}

} // namespace

// A fixed RGB value, static so that derived forms can match the panels.
QColor Tt_base::panelColor()
{
    return QColor(166, 202, 240);
}

Tt_base::Tt_base(QWidget *parent) : Tt_base_1(parent)
{
    // Top bar: title and help.
    auto *top = new QWidget(this);
    cxlbl5 = named(new QLabel(QStringLiteral("单"), top), QStringLiteral("cxlbl5"));
    // Starts from the form font, so the title keeps its family and only size and style change.
    QFont titleFont = font();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    cxlbl5->setFont(titleFont);
    setTextColor(cxlbl5, Qt::blue);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), top);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 4, 6, 4);
    topLayout->addWidget(cxlbl5);
    topLayout->addStretch(1);
    topLayout->addWidget(btn10);

    // Header panel: partner or warehouse, handler, summary; date and list at the right.
    pnl2 = panel(QStringLiteral("pnl2"), this, true);
    cxlbl1 = named(new QLabel(pnl2), QStringLiteral("cxlbl1"));
    cxlbl2 = named(new QLabel(pnl2), QStringLiteral("cxlbl2"));
    cxlbl3 = named(new QLabel(pnl2), QStringLiteral("cxlbl3"));
    cxtxtdt1 = named(new QLineEdit(pnl2), QStringLiteral("cxtxtdt1"));
    cxtxtdt2 = named(new QLineEdit(pnl2), QStringLiteral("cxtxtdt2"));
    cxtxtdt3 = named(new QLineEdit(pnl2), QStringLiteral("cxtxtdt3"));
    btn2 = lookupButton(QStringLiteral("btn2"), pnl2);
    btn3 = lookupButton(QStringLiteral("btn3"), pnl2);
    pnl3 = panel(QStringLiteral("pnl3"), pnl2, true);
    // The date box starts at the date on which the form is constructed.
    cxdtdt1 = named(new QDateEdit(QDate::currentDate(), pnl3), QStringLiteral("cxdtdt1"));
    cxdtdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdtdt1->setCalendarPopup(true);
    cbb1 = named(new QComboBox(pnl3), QStringLiteral("cbb1"));
    auto *dateLayout = new QGridLayout(pnl3);
    dateLayout->setContentsMargins(4, 2, 4, 2);
    dateLayout->addWidget(new QLabel(QStringLiteral("发生日期"), pnl3), 0, 0);
    dateLayout->addWidget(cxdtdt1, 0, 1);
    dateLayout->addWidget(cbb1, 1, 0, 1, 2);
    auto *headerLayout = new QGridLayout(pnl2);
    headerLayout->setContentsMargins(6, 4, 6, 4);
    headerLayout->addWidget(cxlbl1, 0, 0);
    headerLayout->addWidget(cxtxtdt1, 0, 1);
    headerLayout->addWidget(btn2, 0, 2);
    headerLayout->addWidget(cxlbl3, 0, 3);
    headerLayout->addWidget(cxtxtdt3, 0, 4);
    headerLayout->addWidget(btn3, 0, 5);
    headerLayout->addWidget(cxlbl2, 1, 0);
    headerLayout->addWidget(cxtxtdt2, 1, 1, 1, 5);
    // pnl3 spans both header rows in the last column; columns 1 and 4 share the spare width, so
    // the two edits grow together.
    headerLayout->addWidget(pnl3, 0, 6, 2, 1);
    headerLayout->setColumnStretch(1, 1);
    headerLayout->setColumnStretch(4, 1);

    // Right panel: change, delete, void; the approve button at the bottom.
    pnl5 = panel(QStringLiteral("pnl5"), this, true);
    btn5 = named(new FormButton(QIcon::fromTheme(QStringLiteral("document-edit")), QStringLiteral("修改"), pnl5),
                 QStringLiteral("btn5"));
    btn6 = named(new FormButton(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("删除"), pnl5),
                 QStringLiteral("btn6"));
    btn7 = named(new FormButton(QIcon::fromTheme(QStringLiteral("edit-clear-all")), QStringLiteral("作废"), pnl5),
                 QStringLiteral("btn7"));
    // btn8 gets no caption here; its bold red text marks it apart from the flat buttons above.
    btn8 = namedButton(QString(), QStringLiteral("btn8"), pnl5);
    for (QPushButton *b : {btn5, btn6, btn7})
        b->setFlat(true);
    QFont approveFont = font();
    approveFont.setBold(true);
    btn8->setFont(approveFont);
    setTextColor(btn8, Qt::red);
    auto *rightLayout = new QVBoxLayout(pnl5);
    rightLayout->setContentsMargins(4, 6, 4, 6);
    rightLayout->addWidget(btn5);
    rightLayout->addWidget(btn6);
    rightLayout->addWidget(btn7);
    rightLayout->addStretch(1);
    rightLayout->addWidget(btn8);

    // Centre: the read-only grid of the document's scratch lines.
    cxgrd1 = named(new DataGrid(this), QStringLiteral("cxgrd1"));
    // The inner view gets its own object name, so it can be found apart from the DataGrid wrapper.
    cxgrd1->view()->setObjectName(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"), QString(), 60);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 110);
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 60);
    // The footer sums total with the format 0.00 and counts the records under the goods column.
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->setIndicatorWidth(30);
    cxgrd1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);

    // Bottom panel: code entry, its look-up, the form's own button, print check box.
    pnl6 = panel(QStringLiteral("pnl6"), this, true);
    auto *codeLabel = new QLabel(QStringLiteral("编码"), pnl6);
    QFont codeFont = font();
    codeFont.setPixelSize(20);
    codeFont.setBold(true);
    codeLabel->setFont(codeFont);
    cxtxtdt4 = named(new QLineEdit(pnl6), QStringLiteral("cxtxtdt4"));
    btn4 = lookupButton(QStringLiteral("btn4"), pnl6);
    // The form's own button has no caption here, only blue text.
    btn11 = namedButton(QString(), QStringLiteral("btn11"), pnl6);
    setTextColor(btn11, Qt::blue);
    cxchckbx1 = named(new QCheckBox(QStringLiteral("打印票据"), pnl6), QStringLiteral("cxchckbx1"));
    auto *entryLayout = new QHBoxLayout(pnl6);
    entryLayout->setContentsMargins(6, 4, 6, 4);
    entryLayout->addWidget(codeLabel);
    entryLayout->addWidget(cxtxtdt4, 1);
    entryLayout->addWidget(btn4);
    entryLayout->addWidget(btn11);
    entryLayout->addWidget(cxchckbx1);

    // Bottom bar: exit.
    pnl4 = panel(QStringLiteral("pnl4"), this, false);
    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"), pnl4);
    auto *exitLayout = new QHBoxLayout(pnl4);
    exitLayout->setContentsMargins(6, 4, 6, 4);
    exitLayout->addStretch(1);
    exitLayout->addWidget(btn1);

    // With auto-default off, focus on these buttons does not make them the dialog's default button
    // for Enter.
    for (QPushButton *b : {btn1, btn5, btn6, btn7, btn8})
        b->setAutoDefault(false);

    // The grid takes all the stretch of the middle row; pnl5 keeps its own width.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(cxgrd1, 1);
    middle->addWidget(pnl5);
    // Zero margins and spacing make the panels meet edge to edge, and only the middle row grows
    // with the window.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(pnl2);
    layout->addLayout(middle, 1);
    layout->addWidget(pnl6);
    layout->addWidget(pnl4);

    // Only exit and help are connected in this constructor.
    connect(btn1, &QPushButton::clicked, this, &Tt_base::btn1Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_base::btn10Click);
}

void Tt_base::btn1Click()
{
    close();
}

void Tt_base::btn10Click()
{
    // Called with no argument, so every document opens the same help.
    ShellLaunch::openHelp();
}
