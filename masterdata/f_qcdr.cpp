/*
 * Builds the opening-import dialog: one tab per kind (goods, members, customers) holds a step
 * strip, a staging grid and side buttons, and a last tab holds read-only help text. Each Kind maps
 * through the helpers below and through gridOf and pathEditOf to its staging dataset on t_dm, its
 * grid and its path box, so most handlers take a Kind and share one body. The data work is done by
 * OpeningImport. The handlers here ask the user, run that work, report errors through FailureText
 * and call reopen so each grid shows its staging table as stored. FormShow runs once, from the
 * first showEvent, and opens all three lists.
 */
#include "masterdata/f_qcdr.h"
#include "app/formkit.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "platform/gridexport.h"
#include "platform/printtemplates.h"
#include "platform/programfolder.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_qcdr, [](QWidget *parent) -> QDialog * { return new Tt_qcdr(parent); })

using OpeningImport::Kind;

namespace {

// Caption of every yes/no confirmation in this file.
const QString Hint = QStringLiteral("小提示");

// Hides the wait window whatever happens in between.
struct WaitWindow
{
    // The destructor clears the wait text, so an exception leaving the enclosing block still takes
    // the window down. Only loadSheet uses this; the step-4 and step-5 handlers clear it by hand
    // on both their paths.
    explicit WaitWindow(const QString &text) { ShowWait(text); }
    ~WaitWindow() { ShowWait(QString()); }
};

// Progress callback handed to importGoods and toPurchaseReceipt. Each call replaces the wait text
// with the goods name of the row being processed, and the window stays up until the caller clears
// it.
void showRowWait(const QString &goods)
{
    ShowWait(QStringLiteral("正在处理数据:") + goods + QStringLiteral("！请稍候..."));
}

// Gives the column that names a row of each kind. That column gets the wide grid column, carries
// the record-count footer and fills the delete question. A value outside the three cases yields an
// empty string.
QString nameField(Kind kind)
{
    switch (kind) {
    case Kind::Goods: return QStringLiteral("goods");
    case Kind::Members: return QStringLiteral("member");
    case Kind::Customers: return QStringLiteral("company");
    }
    return {};
}

// printTitle and templateFile both derive from the same sheet name, so the print menu's captions
// and the template file it opens stay paired for each kind.
QString printTitle(Kind kind)
{
    return OpeningImport::sheetName(kind) + QStringLiteral("表");  // 商品导入表
}

QString templateFile(Kind kind)
{
    return OpeningImport::sheetName(kind) + QStringLiteral("信息");  // 商品导入信息
}

// The staging datasets live on t_dm and are shared. The grid, reopen, deleteRow and the step-4
// handlers therefore all see the same rows and the same current record.
Dataset *stagingList(Kind kind)
{
    switch (kind) {
    case Kind::Goods: return t_dm->goodsdr;
    case Kind::Members: return t_dm->memberdr;
    case Kind::Customers: return t_dm->companydr;
    }
    return nullptr;
}

// Builds a grid from OpeningImport's column list, so a column added there appears here. Formats
// are tested in order: kcsx and kcxx get two decimals for any kind, then member counts get whole
// numbers, then member jf, ydjf and dzqb get two decimals; only a column matching none of these
// gets the date format when it is a date.
DataGrid *stagingGrid(Kind kind, const QString &name)
{
    auto *grid = named(new DataGrid, name);
    for (const OpeningImport::Column &c : OpeningImport::columns(kind)) {
        GridColumn col;
        col.caption = c.header;
        col.field = c.field;
        if (c.field == QLatin1String("kcsx") || c.field == QLatin1String("kcxx"))
            col.format = QStringLiteral("0.00");
        else if (kind == Kind::Members && (c.field == QLatin1String("xfcs") || c.field == QLatin1String("czcs")))
            col.format = QStringLiteral("0");
        else if (kind == Kind::Members
                 && (c.field == QLatin1String("jf") || c.field == QLatin1String("ydjf") || c.field == QLatin1String("dzqb")))
            col.format = QStringLiteral("0.00");
        else if (c.type == OpeningImport::ValueType::Date)
            col.format = QStringLiteral("yyyy-mm-dd");
        // The check-box and memo settings are made independently of the format chosen above, so a
        // column can have both.
        col.checkBox = c.type == OpeningImport::ValueType::Boolean;
        col.memo = c.field == QLatin1String("bz");
        // Example: on the goods tab the goods column is 140 wide and every other column is 80.
        col.width = c.field == nameField(kind) ? 140 : 80;
        grid->addColumn(col);
    }
    grid->addFooterItem(SummaryKind::Count, nameField(kind), QStringLiteral("记录:0"));
    grid->setFooterVisible(true);
    grid->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    grid->setDataset(stagingList(kind));
    return grid;
}

} // namespace

// Every widget is created and named before it is laid out. The side buttons of each tab are made
// before kindTab is called because kindTab only places them; the signal wiring comes last, once
// all members are set.
Tt_qcdr::Tt_qcdr(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_qcdr"));
    setWindowTitle(QStringLiteral("期初导入"));
    resize(1000, 640);
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    cxlbl5 = named(new QLabel(QStringLiteral("期初导入")), QStringLiteral("cxlbl5"));
    cxlbl5->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    top->addWidget(cxlbl5);
    top->addStretch(1);
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"), this);
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"), this);
    btn2 = namedButton(QStringLiteral("计算"), QStringLiteral("btn2"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    for (QPushButton *b : {btn14, btn13, btn2, btn10})
        top->addWidget(b);
    outer->addLayout(top);

    rzpgcntrl1 = named(new QTabWidget, QStringLiteral("rzpgcntrl1"));
    rzpgcntrl1->setTabPosition(QTabWidget::South);
    outer->addWidget(rzpgcntrl1, 1);

    // One tab per kind: the step strip on top, the grid, the side buttons.
    auto kindTab = [this](const QString &title, const char *tabName, QPushButton **templ, const char *templName,
                          QPushButton **path, const char *pathName, QLineEdit **edit, const char *editName,
                          QPushButton **load, const char *loadName, DataGrid *grid, const QList<QPushButton *> &side) {
        // The out-pointers let kindTab both create the step-strip widgets and store them in the
        // members the handlers use. The grid and the side buttons arrive already made.
        auto *tab = named(new QWidget, QLatin1String(tabName));
        auto *v = new QVBoxLayout(tab);
        auto *strip = new QHBoxLayout;
        *templ = namedButton(QStringLiteral("①Exce模板"), QLatin1String(templName), this);
        *path = namedButton(QStringLiteral("②Excel路径"), QLatin1String(pathName), this);
        *edit = named(new QLineEdit, QLatin1String(editName));
        *load = namedButton(QStringLiteral("③导入草拟数据库"), QLatin1String(loadName), this);
        strip->addWidget(*templ);
        strip->addWidget(*path);
        strip->addWidget(*edit, 1);
        strip->addWidget(*load);
        v->addLayout(strip);
        auto *h = new QHBoxLayout;
        h->addWidget(grid, 1);
        auto *buttons = new QVBoxLayout;
        for (QPushButton *b : side)
            buttons->addWidget(b);
        buttons->addStretch(1);
        h->addLayout(buttons);
        v->addLayout(h, 1);
        rzpgcntrl1->addTab(tab, title);
    };

    cxgrd1 = stagingGrid(Kind::Goods, QStringLiteral("cxgrd1"));
    btn18 = namedButton(QStringLiteral("修改(F9)"), QStringLiteral("btn18"), this);
    btn19 = namedButton(QStringLiteral("删除(F10)"), QStringLiteral("btn19"), this);
    btn20 = namedButton(QStringLiteral("作废(F11)"), QStringLiteral("btn20"), this);
    btn15 = namedButton(QStringLiteral("④导入[商品信息]"), QStringLiteral("btn15"), this);
    btn17 = namedButton(QStringLiteral("⑤导入[采购入库]"), QStringLiteral("btn17"), this);
    kindTab(QStringLiteral("商品导入"), "rztbshtTabSheet1", &btn3, "btn3", &btn4, "btn4", &edt1, "edt1", &btn11, "btn11",
            cxgrd1, {btn18, btn19, btn20, btn15, btn17});

    cxGrid1 = stagingGrid(Kind::Members, QStringLiteral("cxGrid1"));
    btn24 = namedButton(QStringLiteral("修改(F9)"), QStringLiteral("btn24"), this);
    // Only the goods tab offers editing. The members' and customers' edit buttons exist but stay
    // hidden, which matches FormKeyDown, where F9 acts only on goods.
    btn24->setVisible(false);
    btn25 = namedButton(QStringLiteral("删除(F10)"), QStringLiteral("btn25"), this);
    btn26 = namedButton(QStringLiteral("作废(F11)"), QStringLiteral("btn26"), this);
    btn28 = namedButton(QStringLiteral("④导入[会员管理]"), QStringLiteral("btn28"), this);
    kindTab(QStringLiteral("会员导入"), "rztbshtTabSheet2", &btn5, "btn5", &btn7, "btn7", &edt2, "edt2", &btn6, "btn6",
            cxGrid1, {btn24, btn25, btn26, btn28});

    cxgrd2 = stagingGrid(Kind::Customers, QStringLiteral("cxgrd2"));
    btn27 = namedButton(QStringLiteral("修改(F9)"), QStringLiteral("btn27"), this);
    btn27->setVisible(false);
    btn29 = namedButton(QStringLiteral("删除(F10)"), QStringLiteral("btn29"), this);
    btn30 = namedButton(QStringLiteral("作废(F11)"), QStringLiteral("btn30"), this);
    btn31 = namedButton(QStringLiteral("④导入[客户管理]"), QStringLiteral("btn31"), this);
    kindTab(QStringLiteral("客户导入"), "rztbshtTabSheet3", &btn12, "btn12", &btn16, "btn16", &edt3, "edt3", &btn9, "btn9",
            cxgrd2, {btn27, btn29, btn30, btn31});

    // The help tab has no Kind, so currentKind returns false while it is shown. Export, print and
    // the F9 to F11 keys then do nothing.
    auto *help = named(new QWidget, QStringLiteral("rztbshtTabSheet4"));
    auto *hv = new QVBoxLayout(help);
    mmo1 = named(new QPlainTextEdit, QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    const QString indent(8, QLatin1Char(' '));
    mmo1->setPlainText(QStringLiteral("\n一、商品导入\n\n") + indent
                       + QStringLiteral("1、导入商品信息之前,先维护好分类基本信息,否则会影响后期的数据查询功能\n\n") + indent
                       + QStringLiteral("2、模板中的各项内容不要随意修改,把需要导入的内容新增或粘贴到模板中即可\n\n") + indent
                       + QStringLiteral("3、如果模板中有空白的行,也会导入到系统中,请及时删除空白行"));
    hv->addWidget(mmo1);
    rzpgcntrl1->addTab(help, QStringLiteral("导入帮助"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"), this);
    bottom->addWidget(btn1);
    outer->addLayout(bottom);

    // pm1 starts empty; btn13Click refills it on each click for the tab shown at that moment.
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));

    connect(btn3, &QPushButton::clicked, this, &Tt_qcdr::btn3Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_qcdr::btn5Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_qcdr::btn12Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_qcdr::btn4Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_qcdr::btn7Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_qcdr::btn16Click);
    connect(btn11, &QPushButton::clicked, this, &Tt_qcdr::btn11Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_qcdr::btn6Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_qcdr::btn9Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_qcdr::btn15Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_qcdr::btn17Click);
    connect(btn28, &QPushButton::clicked, this, &Tt_qcdr::btn28Click);
    connect(btn31, &QPushButton::clicked, this, &Tt_qcdr::btn31Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_qcdr::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_qcdr::btn19Click);
    connect(btn25, &QPushButton::clicked, this, &Tt_qcdr::btn25Click);
    connect(btn29, &QPushButton::clicked, this, &Tt_qcdr::btn29Click);
    connect(btn20, &QPushButton::clicked, this, &Tt_qcdr::btn20Click);
    connect(btn26, &QPushButton::clicked, this, &Tt_qcdr::btn26Click);
    connect(btn30, &QPushButton::clicked, this, &Tt_qcdr::btn30Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_qcdr::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_qcdr::btn13Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_qcdr::btn2Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_qcdr::btn10Click);
    // Exit closes the form directly, with no confirmation.
    connect(btn1, &QPushButton::clicked, this, &QWidget::close);
    // The signal is connected only after the tabs exist, so the change caused by adding the first
    // tab is not seen here. FormShow therefore sets the first heading itself.
    connect(rzpgcntrl1, &QTabWidget::currentChanged, this, &Tt_qcdr::tabShown);
}

void Tt_qcdr::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // m_shown limits FormShow to the first show, so later shows do not reopen the lists.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_qcdr::FormShow()
{
    // Each reopen catches its own SQL error, so a failing staging table does not stop the other
    // two from loading.
    for (Kind kind : {Kind::Goods, Kind::Customers, Kind::Members})
        reopen(kind);
    tabShown(rzpgcntrl1->currentIndex());
}

void Tt_qcdr::showError(const QString &text)
{
    Dialogs::message(this, text, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
}

// Opens every column of the kind's staging table. An SQL error is shown in a message box instead
// of being thrown, so callers carry on after it.
void Tt_qcdr::reopen(Kind kind)
{
    try {
        stagingList(kind)->open(QStringLiteral("select * from ") + OpeningImport::stagingTable(kind));
    } catch (const SqlError &e) {
        showError(FailureText::message(QStringLiteral("读取导入数据失败"), e));
    }
}

DataGrid *Tt_qcdr::gridOf(Kind kind) const
{
    switch (kind) {
    case Kind::Goods: return cxgrd1;
    case Kind::Members: return cxGrid1;
    case Kind::Customers: return cxgrd2;
    }
    return nullptr;
}

QLineEdit *Tt_qcdr::pathEditOf(Kind kind) const
{
    switch (kind) {
    case Kind::Goods: return edt1;
    case Kind::Members: return edt2;
    case Kind::Customers: return edt3;
    }
    return nullptr;
}

bool Tt_qcdr::currentKind(Kind *kind) const
{
    // The tab indexes follow the order in which the constructor adds the tabs: goods, members,
    // customers, then help. This switch must change if that order does.
    switch (rzpgcntrl1->currentIndex()) {
    case 0: *kind = Kind::Goods; return true;
    case 1: *kind = Kind::Members; return true;
    case 2: *kind = Kind::Customers; return true;
    default: return false;
    }
}

void Tt_qcdr::tabShown(int index)
{
    cxlbl5->setText(rzpgcntrl1->tabText(index));
}

void Tt_qcdr::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    Kind kind;
    if (!currentKind(&kind))
        return;
    // F9 edits only on the goods tab, while F10 and F11 act on the kind of the tab shown. key is
    // set to 0 once a key has been handled here.
    if (key == Qt::Key_F9 && kind == Kind::Goods) {
        key = 0;
        btn18Click();
    } else if (key == Qt::Key_F10) {
        key = 0;
        deleteRow(kind);
    } else if (key == Qt::Key_F11) {
        key = 0;
        voidStaging(kind);
    }
}

// --- steps 1 to 3 ---------------------------------------------------------------------

void Tt_qcdr::openTemplate(Kind kind)
{
    // Opens the kind's blank template from the program folder with the system's handler for that
    // file.
    ShellLaunch::openUrl(QUrl::fromLocalFile(ProgramFolder::filePath(OpeningImport::templateName(kind))));
}

void Tt_qcdr::choosePath(QLineEdit *edit)
{
    // Only .xls files are offered. A cancelled dialog returns an empty path, and the box then
    // keeps its text.
    const QString path = Dialogs::openFile(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                                           QStringLiteral("Excel(*.xls)|*.xls"));
    if (!path.isEmpty())
        edit->setText(QDir::toNativeSeparators(path));
}

void Tt_qcdr::loadSheet(Kind kind)
{
    const QString path = pathEditOf(kind)->text().trimmed();
    // An empty path box makes the load do nothing, without a message.
    if (path.isEmpty())
        return;
    OpeningImport::LoadResult r;
    {
        // The inner block destroys WaitWindow before the result box is shown, so the wait window
        // never covers it. An SQL error does not escape; it becomes r.error.
        WaitWindow wait(OpeningImport::loadingText(kind));
        try {
            r = OpeningImport::load(t_dm->connection(), kind, path);
        } catch (const SqlError &e) {
            r.error = FailureText::message(QString(), e);
        }
    }
    // Success and failure both appear in a warning box, the failure with its error text on a
    // second line. The list is reopened in either case.
    const QString text = r.ok ? OpeningImport::loadedText(kind)
                              : OpeningImport::loadFailedText(kind) + QLatin1Char('\n') + r.error;
    Dialogs::message(this, text, QStringLiteral("警告"), Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
    reopen(kind);
}

// --- step 4 and 5 ------------------------------------------------------------------------

void Tt_qcdr::btn15Click()
{
    // Two questions come first: whether to import at all, then whether template prices should
    // replace the prices already in the system. The second answer is passed to importGoods.
    if (!Dialogs::askYesNo(this, QStringLiteral("确定进行商品信息导入吗？"), Hint))
        return;
    const bool updatePrices = Dialogs::askYesNo(
        this, QStringLiteral("是否用模板里的价格更新系统原有价格？\r\r更新先选择“是”,不更新请选择“否”"), Hint);
    // Reopening before the emptiness check tests the staging table as stored, not what the grid
    // last showed. An empty table ends the import silently.
    reopen(Kind::Goods);
    if (t_dm->goodsdr->isEmpty())
        return;
    OpeningImport::GoodsResult r;
    try {
        r = OpeningImport::importGoods(t_dm->connection(), updatePrices, showRowWait);
        // The wait text is cleared by hand on both paths. The error path also reopens the list
        // before showing that nothing was written.
        ShowWait(QString());
    } catch (const SqlError &e) {
        ShowWait(QString());
        reopen(Kind::Goods);
        showError(FailureText::message(QStringLiteral("商品信息导入失败，没有写入任何数据"), e));
        return;
    }
    reopen(Kind::Goods);
    // The success message appears only when prices were updated; after a "no" the import ends
    // without a message.
    if (updatePrices)
        Dialogs::showMessage(QStringLiteral("导入成功,请打开[商品信息],查看导入基本信息"), this);
}

void Tt_qcdr::btn17Click()
{
    if (!Dialogs::askYesNo(this,
                           QStringLiteral("导入[采购入库]之前,请先执行第四步“导入[商品信息]”\r\r"
                                          "确定把草拟库商品信息导入[采购入库]吗？"),
                           Hint))
        return;
    // Reopening here means the emptiness test and the import both use the current staging rows.
    reopen(Kind::Goods);
    if (!t_dm->goodsdr->isEmpty()) {
        int lines = 0;
        try {
            lines = OpeningImport::toPurchaseReceipt(t_dm->connection(), showRowWait);
            ShowWait(QString());
            // After the lines are written, t_dm->buyrk is reopened from t_buy_rk through
            // WorkstationLines::openOwn, so the dataset holds the new lines.
            WorkstationLines::openOwn(t_dm->buyrk, QStringLiteral("t_buy_rk"));
        } catch (const SqlError &e) {
            ShowWait(QString());
            showError(FailureText::message(QStringLiteral("导入[采购入库]失败，没有写入任何数据"), e));
            return;
        }
        // A count of 0 means no receipt line was written. The message then sends the user back to
        // step four, because only staging goods already imported into goods information become
        // lines.
        if (lines == 0)
            Dialogs::showMessage(QStringLiteral("没有写入任何入库明细:草拟库中的商品还没有导入[商品信息],"
                                                "请先执行第四步“导入[商品信息]”"),
                                 this);
        else
            Dialogs::showMessage(QStringLiteral("已写入%1条入库明细。导入成功,请打开[采购入库],进行\"入库审核\"").arg(lines),
                                 this);
    }
    // When qcdrmode is 2 the receipt total is refreshed, even when the staging list was empty. An
    // SQL failure returns before reaching this point.
    if (qcdrmode == 2)
        refreshReceiptTotal();
}

// The purchase receipt open beneath the import shows the new lines' total
// as its settlement amount.
void Tt_qcdr::refreshReceiptTotal()
{
    // Does nothing when no Tt_buy_rk form is open. The total is the "amount" footer of the grid on
    // that form whose dataset is t_dm->buyrk. If no grid matches, or the footer is empty, "0" is
    // written to its cxclcdt3 control.
    QWidget *receipt = Pick::findForm(QStringLiteral("Tt_buy_rk"));
    if (!receipt)
        return;
    QString total;
    for (DataGrid *grid : receipt->findChildren<DataGrid *>())
        if (grid->dataset() == t_dm->buyrk)
            total = grid->footerText(QStringLiteral("amount"));
    Pick::writeValue(Pick::findControl(QStringLiteral("Tt_buy_rk"), QStringLiteral("cxclcdt3")),
                     total.isEmpty() ? QStringLiteral("0") : total);
}

void Tt_qcdr::btn28Click()
{
    // Members and customers follow the same order: confirm, reopen, stop on an empty list, import,
    // report. Unlike goods they show no wait window and do not reopen after the import.
    if (!Dialogs::askYesNo(this, QStringLiteral("确定把草拟库会员信息导入[会员管理]吗？"), Hint))
        return;
    reopen(Kind::Members);
    if (t_dm->memberdr->isEmpty())
        return;
    try {
        OpeningImport::importMembers(t_dm->connection());
    } catch (const SqlError &e) {
        showError(FailureText::message(QStringLiteral("会员信息导入失败，没有写入任何数据"), e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("导入成功,请打开[会员管理],查看导入信息"), this);
}

void Tt_qcdr::btn31Click()
{
    if (!Dialogs::askYesNo(this, QStringLiteral("确定把草拟库客户信息导入[客户管理]吗？"), Hint))
        return;
    reopen(Kind::Customers);
    if (t_dm->companydr->isEmpty())
        return;
    try {
        OpeningImport::importCustomers(t_dm->connection());
    } catch (const SqlError &e) {
        showError(FailureText::message(QStringLiteral("客户信息导入失败，没有写入任何数据"), e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("导入成功,请打开[客户管理],查看导入信息"), this);
}

// --- staging rows ----------------------------------------------------------------------------

void Tt_qcdr::btn18Click()
{
    Dataset *list = t_dm->goodsdr;
    // Needs a current row in the goods staging list.
    if (list->isEmpty() || list->recNo() < 0)
        return;
    // The row number is saved before the goods form opens, with goodswhmode set to 6 for it. After
    // the modal form closes the list is reopened and the cursor returns to that number only if it
    // still exists. Example: row 5 of 8 comes back to row 5; if only 4 rows remain, the cursor
    // stays where reopen left it.
    const int row = list->recNo();
    goodswhmode = 6;
    FormRegistry::openModal(QStringLiteral("Tt_goods_wh"), this);
    reopen(Kind::Goods);
    if (row < list->recordCount())
        list->moveTo(row);
}

void Tt_qcdr::deleteRow(Kind kind)
{
    // Deletes the current row of any kind after a question that names it. On success there is no
    // reopen because deleteCurrent changes the dataset itself. On failure the list is reopened so
    // the grid matches the table again.
    Dataset *list = stagingList(kind);
    if (list->isEmpty() || list->recNo() < 0)
        return;
    const QString name = list->asString(nameField(kind));
    const QString question = kind == Kind::Goods     ? QStringLiteral("确定删除品种:") + name + QStringLiteral("吗？")
        : kind == Kind::Members                     ? QStringLiteral("确定删除导入会员:") + name + QStringLiteral("吗？")
                                                    : QStringLiteral("确定删除导入客户:") + name + QStringLiteral("吗？");
    if (!Dialogs::askYesNo(this, question, Hint))
        return;
    try {
        list->deleteCurrent();
    } catch (const SqlError &e) {
        showError(FailureText::message(QStringLiteral("删除失败"), e));
        reopen(kind);
    }
}

void Tt_qcdr::voidStaging(Kind kind)
{
    // Removes every row of the kind's staging table with one statement, after a single
    // confirmation. The list is reopened whether the delete succeeded or failed.
    if (!Dialogs::askYesNo(this, QStringLiteral("确定作废本次导入数据吗？"), Hint))
        return;
    try {
        Sql::exec(t_dm->connection(), QStringLiteral("delete from ") + OpeningImport::stagingTable(kind));
    } catch (const SqlError &e) {
        showError(FailureText::message(QStringLiteral("作废失败"), e));
    }
    reopen(kind);
}

// --- export, print, tools --------------------------------------------------------------------

void Tt_qcdr::btn14Click()
{
    // Export and print act on the grid of the tab shown; on the help tab they do nothing.
    Kind kind;
    if (currentKind(&kind))
        ExportGridDialog(gridOf(kind));
}

void Tt_qcdr::btn13Click()
{
    Kind kind;
    if (!currentKind(&kind))
        return;
    DataGrid *grid = gridOf(kind);
    const QString title = printTitle(kind);
    const QString file = templateFile(kind);
    // The menu is cleared and refilled on each click, so its two actions refer to the tab shown
    // now. The lambdas capture the grid and the file name by value.
    pm1->clear();
    QAction *design = pm1->addAction(QLatin1Char('<') + title + QStringLiteral(">设计"));
    design->setObjectName(QStringLiteral("design"));
    connect(design, &QAction::triggered, this,
            [this, grid, file] { DesignTemplate(this, grid->dataset(), file, templateColumns(grid)); });
    pm1->addSeparator();
    QAction *print = pm1->addAction(QLatin1Char('<') + title + QStringLiteral(">打印"));
    print->setObjectName(QStringLiteral("print"));
    connect(print, &QAction::triggered, this,
            [this, grid, file] { PrintTemplate(this, grid->dataset(), file, templateColumns(grid)); });
    pm1->popup(QCursor::pos());
}

void Tt_qcdr::btn2Click()
{
    // startCalculator returns false when no calculator could be started, and the user is then
    // told.
    if (!ShellLaunch::startCalculator())
        Dialogs::showMessage(QStringLiteral("本机没有找到计算器程序"), this);
}

void Tt_qcdr::btn10Click()
{
    ShellLaunch::openHelp();
}
