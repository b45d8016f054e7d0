/*
 * The partner list. A class tree on the left filters the partner grid, a search row queries it,
 * and the grid below shows the current partner's contacts. All three grids work on the shared t_dm
 * datasets, which the editors Tt_company_wh and Tt_company_fz also read. companyinfomode sets the
 * role: mode 2 is the plain list, and in the picker modes a document's form takes the current
 * partner's name through btn21, Enter or a double click. Maintenance from a picker first asks for
 * the list's right. The class panel edits the tree through CategoryTreeEditor with two-step
 * buttons whose caption turns to 保存. FormShow runs once, on the first show.
 */
#include "masterdata/f_company_info.h"
#include "app/formkit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "app/categorytree.h"
#include "masterdata/partners.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

// Registered so that FormRegistry::openModal("Tt_company_info") can create the form.
REGISTER_FORM(Tt_company_info, [](QWidget *parent) -> QDialog * { return new Tt_company_info(parent); })

namespace {

// The background of the class panel's boxes while they are read-only.
const char *const SkyBlue = "#A6CAF0";
// The base statement of the partner list. showList opens it as it is, and tv1Click appends a where
// clause to it.
const char *const AllPartners = "select * from t_company_info";
// The right of the partner list of the main menu: what the maintenance
// reached from a document's picker asks for.
const char *const MaintenanceRight = "客户管理";

// Null when t_dm is missing. partnersEmpty and contactsEmpty test for that.
Dataset *partners()
{
    return t_dm ? t_dm->qrycompanyinfo : nullptr;
}

Dataset *contacts()
{
    return t_dm ? t_dm->companyfz : nullptr;
}

QPushButton *button(const QString &caption, const char *name)
{
    return namedButton(caption, QLatin1String(name));
}

// Keys of one control reach the form's handler through here, after the form's
// key preview (Esc) has seen them; the handler returns true for a key it took.
class KeyHook : public QObject
{
public:
    // The hook is a child of the control, so it is deleted together with it.
    KeyHook(QWidget *control, std::function<bool(QKeyEvent *)> handler)
        : QObject(control), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses reach the handler. Returning true stops the event before the control
        // sees it.
        if (event->type() == QEvent::KeyPress && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent *)> m_handler;
};

} // namespace

// Maps each picker mode to the document form whose cxtxtdt1 box receives the chosen name. Mode 2
// and any unlisted mode return false. target may be null, which only tests the mode.
bool Tt_company_info::pickTarget(int mode, Pick::Target *target)
{
    const char *form = nullptr;
    switch (mode) {
    case 1: form = "Tt_buy_rk"; break;
    case 3: form = "Tt_buy_th"; break;
    case 4: form = "Tt_sale_ck"; break;
    case 5: form = "Tt_sale_th"; break;
    case 6: form = "Tt_sale_dd"; break;
    case 7: form = "Tt_buy_dd"; break;
    case 8: form = "Tt_yd_rk"; break;
    case 9: form = "Tt_yd_ck"; break;
    case 10: form = "Tt_dwjr"; break;
    case 11: form = "Tt_dwjc"; break;
    case 12: form = "Tt_qtsr"; break;
    case 13: form = "Tt_qtzc"; break;
    case 14: form = "Tt_bill_zk"; break;
    default: return false;
    }
    if (target)
        *target = Pick::Target{QLatin1String(form), QStringLiteral("cxtxtdt1"), QString()};
    return true;
}

Tt_company_info::Tt_company_info(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_company_info"));
    setWindowTitle(QStringLiteral("客户信息"));

    // Tool bar: title and the form's tools.
    lbl5 = named(new QLabel(QStringLiteral("客户信息")), QStringLiteral("lbl5"));
    QFont titleFont = formFont();
    // The title font is sized in pixels, so it does not scale with the point size of formFont.
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    lbl5->setFont(titleFont);
    lbl5->setStyleSheet(QStringLiteral("color: blue;"));
    btn14 = button(QStringLiteral("导出"), "btn14");
    btn13 = button(QStringLiteral("打印"), "btn13");
    btn12 = button(QStringLiteral("计算"), "btn12");
    btn10 = button(QStringLiteral("帮助"), "btn10");
    auto *tools = new QHBoxLayout;
    tools->addWidget(lbl5);
    tools->addStretch(1);
    for (QPushButton *b : {btn14, btn13, btn12, btn10})
        tools->addWidget(b);

    // Left: the class tree and the class panel.
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    btn11 = button(QStringLiteral("分类操作"), "btn11");
    pnl19 = named(new QFrame, QStringLiteral("pnl19"));
    pnl19->setFrameShape(QFrame::StyledPanel);
    edt11 = named(new QLineEdit, QStringLiteral("edt11"));
    edt17 = named(new QLineEdit, QStringLiteral("edt17"));
    edt18 = named(new QLineEdit, QStringLiteral("edt18"));
    btn20 = button(QStringLiteral("新增"), "btn20");
    btn18 = button(QStringLiteral("修改"), "btn18");
    btn19 = button(QStringLiteral("删除"), "btn19");
    auto *panelLayout = new QGridLayout(pnl19);
    panelLayout->addWidget(new QLabel(QStringLiteral("分类名称")), 0, 0);
    panelLayout->addWidget(edt11, 0, 1);
    panelLayout->addWidget(new QLabel(QStringLiteral("上级分类")), 1, 0);
    panelLayout->addWidget(edt17, 1, 1);
    panelLayout->addWidget(new QLabel(QStringLiteral("备注")), 2, 0);
    panelLayout->addWidget(edt18, 2, 1);
    auto *panelButtons = new QHBoxLayout;
    for (QPushButton *b : {btn20, btn18, btn19})
        panelButtons->addWidget(b);
    panelLayout->addLayout(panelButtons, 3, 0, 1, 2);
    // The class panel starts hidden. btn11 toggles it, and setPanelEditable at the end of the
    // constructor makes its boxes read-only.
    pnl19->setVisible(false);
    auto *left = new QVBoxLayout;
    left->addWidget(tv1, 1);
    left->addWidget(pnl19);
    left->addWidget(btn11);

    // Search.
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    // The search items come from PartnerSearchFields. acceptDigitsOnly below restricts the code
    // box only while item 1 is chosen.
    cbb2->addItems(PartnerSearchFields());
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    rb1->setChecked(true);
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    btn8 = button(QStringLiteral("查询"), "btn8");
    btn8->setToolTip(QStringLiteral("模糊查询"));
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询方式")));
    search->addWidget(cbb2);
    search->addWidget(rb1);
    search->addWidget(rb2);
    search->addWidget(new QLabel(QStringLiteral("编码")));
    search->addWidget(cxtxtdt1, 1);
    search->addWidget(btn8);

    // The partner grid.
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("代号"), QStringLiteral("companyid"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("单位名称"), QStringLiteral("companyinfo"), QString(), 160);
    cxgrd1->addColumn(QStringLiteral("地址"), QStringLiteral("address"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("开户银行"), QStringLiteral("khh"), QString(), 100);
    cxgrd1->addColumn(QStringLiteral("账号"), QStringLiteral("zh"), QString(), 110);
    cxgrd1->addColumn(QStringLiteral("开户名称"), QStringLiteral("khxm"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("税号"), QStringLiteral("sh"), QString(), 100);
    cxgrd1->addColumn(QStringLiteral("省份"), QStringLiteral("sf"), QString(), 60);
    // One column description used in both grids, as a memo column 120 wide.
    GridColumn remark{QStringLiteral("备注"), QStringLiteral("bz")};
    remark.width = 120;
    remark.memo = true;
    cxgrd1->addColumn(remark);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("companyinfo"), QStringLiteral("记录:0"));
    cxgrd1->setFooterVisible(true);
    // The grid shows the shared dataset, so every open, close or move that the editors or this
    // form make on it appears here.
    cxgrd1->setDataset(partners());

    btn5 = button(QStringLiteral("新增"), "btn5");
    btn6 = button(QStringLiteral("修改"), "btn6");
    btn1 = button(QStringLiteral("复制"), "btn1");
    btn7 = button(QStringLiteral("删除"), "btn7");
    btn2 = button(QStringLiteral("采购汇总"), "btn2");
    btn22 = button(QStringLiteral("销售汇总"), "btn22");
    btn21 = button(QStringLiteral("客户选择"), "btn21");
    // Shown only in picker modes, by FormShow.
    btn21->setVisible(false);
    auto *partnerButtons = new QHBoxLayout;
    for (QPushButton *b : {btn5, btn6, btn1, btn7, btn2, btn22})
        partnerButtons->addWidget(b);
    partnerButtons->addStretch(1);
    partnerButtons->addWidget(btn21);

    // Contacts.
    lbl1 = named(new QLabel, QStringLiteral("lbl1"));
    btn3 = button(QStringLiteral("刷新"), "btn3");
    cxgrd2 = named(new DataGrid, QStringLiteral("cxgrd2"));
    // The partner key ties the contact to its partner: it is never typed.
    GridColumn partnerKey{QStringLiteral("代号"), QStringLiteral("companyid")};
    partnerKey.width = 50;
    partnerKey.readOnly = true;
    cxgrd2->addColumn(partnerKey);
    cxgrd2->addColumn(QStringLiteral("联系人"), QStringLiteral("name"), QString(), 80);
    cxgrd2->addColumn(QStringLiteral("办公电话"), QStringLiteral("bgdh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("传真电话"), QStringLiteral("czdh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("移动电话"), QStringLiteral("yddh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("住宅电话"), QStringLiteral("zzdh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("部门"), QStringLiteral("bm"), QString(), 80);
    cxgrd2->addColumn(QStringLiteral("职务"), QStringLiteral("zw"), QString(), 80);
    cxgrd2->addColumn(remark);
    cxgrd2->setDataset(contacts());
    // Contacts are edited in place (except the key and the remark) where
    // the contact buttons may change them: set when the form is shown.
    cxgrd2->setEditable(false);
    btn4 = button(QStringLiteral("新增"), "btn4");
    btn16 = button(QStringLiteral("修改"), "btn16");
    btn17 = button(QStringLiteral("删除"), "btn17");
    btn9 = button(QStringLiteral("退出"), "btn9");
    auto *contactHead = new QHBoxLayout;
    contactHead->addWidget(lbl1, 1);
    contactHead->addWidget(btn3);
    auto *contactButtons = new QHBoxLayout;
    for (QPushButton *b : {btn4, btn16, btn17})
        contactButtons->addWidget(b);
    contactButtons->addStretch(1);
    contactButtons->addWidget(btn9);

    auto *centre = new QVBoxLayout;
    centre->addLayout(search);
    centre->addWidget(cxgrd1, 3);
    centre->addLayout(partnerButtons);
    centre->addLayout(contactHead);
    centre->addWidget(cxgrd2, 2);
    centre->addLayout(contactButtons);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(centre, 4);
    auto *main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addLayout(body, 1);

    // The print pop-up: both designs, a separator, both prints.
    const QList<PrintMenu::Entry> templates{{QStringLiteral("客户信息表"), QStringLiteral("客户信息")},
                                            {QStringLiteral("客户联系表"), QStringLiteral("客户联系信息")}};
    // The entries built from templates are the designs. The actions added after the separator
    // print, each capturing its template's index.
    pm1 = new PrintMenu(templates, [] { return partners(); }, this, PrintMenu::Items::DesignOnly);
    pm1->setObjectName(QStringLiteral("pm1"));
    // The template's columns are taken from cxgrd1's columns.
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });
    pm1->addSeparator();
    for (int i = 0; i < templates.size(); ++i) {
        QAction *print = pm1->addAction(PrintMenu::printCaption(templates.at(i).title));
        connect(print, &QAction::triggered, pm1, [this, i] { pm1->printTemplate(i); });
    }

    connect(btn5, &QPushButton::clicked, this, &Tt_company_info::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_company_info::btn6Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_company_info::btn1Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_company_info::btn7Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_company_info::btn2Click);
    connect(btn22, &QPushButton::clicked, this, &Tt_company_info::btn22Click);
    connect(btn21, &QPushButton::clicked, this, &Tt_company_info::btn21Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_company_info::btn4Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_company_info::btn16Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_company_info::btn17Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_company_info::btn3Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_company_info::btn8Click);
    connect(btn11, &QPushButton::clicked, this, &Tt_company_info::btn11Click);
    connect(btn20, &QPushButton::clicked, this, &Tt_company_info::btn20Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_company_info::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_company_info::btn19Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_company_info::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_company_info::btn13Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_company_info::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_company_info::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_company_info::btn9Click);
    // Changing the search field stores it through cbb2Change and clears the code box.
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { cbb2Change(); });
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    // A single click on the partner grid loads that partner's contacts.
    connect(cxgrd1->view(), &QAbstractItemView::clicked, this, [this] { cxgrd1CellClick(); });
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { cxgrd1DblClick(); });
    // Enter in the code box runs the search through cxtxtdt1KeyPress.
    new KeyHook(cxtxtdt1, [this](QKeyEvent *key) { return cxtxtdt1KeyPress(key->key(), key->text()); });
    // The code takes digits only.
    acceptDigitsOnly(cxtxtdt1, [this] { return cbb2->currentIndex() == 1; });
    // Enter in the partner grid is consumed. In mode 2 it moves to the code box; in picker modes
    // it delivers the current partner.
    new KeyHook(cxgrd1->view(), [this](QKeyEvent *key) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        cxgrd1Enter();
        return true;
    });
    setPanelEditable(false);
}

void Tt_company_info::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_company_info::hideEvent(QHideEvent *event)
{
    // The help box shown by FormShow is hidden on every hide, before the base class handles the
    // event.
    HelpBox::hide(QStringLiteral("rzgrpbx10"));
    Tt_base_1::hideEvent(event);
}

bool Tt_company_info::partnersEmpty() const
{
    // Same test as for contacts: a null, empty or unpositioned dataset counts as no current
    // partner.
    return !partners() || partners()->isEmpty() || partners()->recNo() < 0;
}

bool Tt_company_info::contactsEmpty() const
{
    return !contacts() || contacts()->isEmpty() || contacts()->recNo() < 0;
}

void Tt_company_info::FormShow()
{
    m_mode = companyinfomode;
    {
        // The remembered search field; none when config.ini names an item
        // that no longer exists (the search then does nothing).
        const QSignalBlocker block(cbb2);
        const QString remembered = Config::exists()
            ? Config::ini().readString(QStringLiteral("CHAXUN"), QStringLiteral("COMPANYINFOCHAXUN"))
            : QString();
        // findText gives -1 for a name that is no longer an item, which leaves no item chosen.
        cbb2->setCurrentIndex(remembered.isEmpty() ? 0 : cbb2->findText(remembered));
    }
    HelpBox::show(QStringLiteral("rzgrpbx10"));
    // Editing a contact in the grid asks for the same right as its 修改 button.
    bool mayEdit = !isPickerMode(m_mode);
    if (!mayEdit)
        guarded([&] { mayEdit = CheckRight(QString::fromUtf8(MaintenanceRight)); });
    cxgrd2->setEditable(mayEdit);
    if (isPickerMode(m_mode)) {
        setWindowTitle(QStringLiteral("客户选择"));
        btn21->setVisible(true);
    }
    showList();
}

void Tt_company_info::showList()
{
    // Runs at the first show and after each written class change: it rebuilds the tree and resets
    // the panel.
    guarded([this] { LoadCategoryTree(tv1, Sql::connection(), CategoryTable::partnerClasses()); });
    pnl19->setVisible(false);
    setPanelEditable(false);
    if (m_mode != 2 && !isPickerMode(m_mode))
        return;  // a mode that does not occur: no list
    // Opens every partner, which drops any search or class filter in force.
    guarded([] { partners()->open(QString::fromLatin1(AllPartners)); });
    if (m_mode == 2)
        cxtxtdt1->setFocus();
    else
        cxgrd1->view()->setFocus();
}

void Tt_company_info::setPanelEditable(bool editable)
{
    // Read-only boxes get the sky-blue background. Editable boxes get an empty style sheet, which
    // restores the default look.
    const QString style = editable ? QString() : QStringLiteral("QLineEdit { background-color: %1; }").arg(SkyBlue);
    for (QLineEdit *e : {edt11, edt17, edt18}) {
        e->setReadOnly(!editable);
        e->setStyleSheet(style);
    }
}

void Tt_company_info::setPanelSaving(QPushButton *button, bool saving, const QString &firstCaption)
{
    // While a typed value waits to be saved, the button reads 保存 in red. btn20Click and btn18Click
    // test this caption to choose their step.
    button->setText(saving ? QStringLiteral("保存") : firstCaption);
    button->setStyleSheet(saving ? QStringLiteral("color: red;") : QString());
}

void Tt_company_info::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
}

// --- partners -------------------------------------------------------------------

void Tt_company_info::openPartnerEditor(int mode)
{
    // The editor's caller mode: 1 from 新增, 2 from 修改, 3 from 复制.
    companywhmode = mode;
    FormRegistry::openModal(QStringLiteral("Tt_company_wh"), this);
}

// The maintenance buttons reached from a document's picker (partners,
// contacts, classes) ask for the right of the partner list of the main menu.
bool Tt_company_info::mayMaintain()
{
    if (!isPickerMode(m_mode))
        return true;
    return Rights::require(QString::fromUtf8(MaintenanceRight), Rights::Wording::A, this);
}

void Tt_company_info::btn5Click()
{
    if (mayMaintain())
        openPartnerEditor(1);
}

void Tt_company_info::btn6Click()
{
    // 修改 and 复制 need a current partner; 新增 does not.
    if (!partnersEmpty() && mayMaintain())
        openPartnerEditor(2);
}

void Tt_company_info::btn1Click()
{
    if (!partnersEmpty() && mayMaintain())
        openPartnerEditor(3);
}

void Tt_company_info::btn7Click()
{
    if (partnersEmpty() || !mayMaintain())
        return;
    Dataset *list = partners();
    // Key and name are read before the question, while the current row is still the one the
    // operator chose.
    const int companyid = int(list->asInteger(QStringLiteral("companyid")));
    const QString name = list->asString(QStringLiteral("companyinfo"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除\"") + name + QStringLiteral("\"信息吗?"),
                           QStringLiteral("小提示")))
        return;
    PartnerOutcome outcome;
    try {
        outcome = Partners(Sql::connection()).remove(companyid);
    } catch (const SqlError &e) {
        // The transaction was rolled back: the partner and its contacts stay.
        Dialogs::message(this, FailureText::message(QStringLiteral("删除失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    // A refusal from Partners::remove is shown as a warning, and the list is left as it was.
    if (!outcome.written) {
        Dialogs::message(this, outcome.message, QStringLiteral("小提示"), Dialogs::Icon::Warning);
        return;
    }
    // The list keeps its statement and shows what is left.
    guarded([list] {
        // The row index is kept, or moved to the last row when the deleted partner was last.
        // Deleting row 9 of 10 leaves 9 rows, and row 8 becomes current.
        const int row = list->recNo();
        list->open();
        if (!list->isEmpty())
            list->moveTo(qMin(row, list->recordCount() - 1));
    });
}

void Tt_company_info::btn2Click()
{
    MainMenu::open(QStringLiteral("N509"), this);
}

void Tt_company_info::btn22Click()
{
    MainMenu::open(QStringLiteral("N510"), this);
}

void Tt_company_info::btn21Click()
{
    Pick::Target target;
    // Nothing is delivered and the form stays open when the mode has no target, as in mode 2, or
    // no partner is current. Otherwise the name, not the key, goes to the target box.
    if (!pickTarget(m_mode, &target) || partnersEmpty())
        return;
    Pick::deliver(target, partners()->asString(QStringLiteral("companyinfo")));
    close();
}

void Tt_company_info::cxgrd1Enter()
{
    if (m_mode == 2)
        cxtxtdt1->setFocus();
    else
        btn21Click();
}

void Tt_company_info::cxgrd1DblClick()
{
    // In mode 2, btn21Click finds no target, so a double click does nothing.
    btn21Click();
}

void Tt_company_info::cxgrd1CellClick()
{
    if (partnersEmpty())
        return;
    const int companyid = int(partners()->asInteger(QStringLiteral("companyid")));
    const QString name = partners()->asString(QStringLiteral("companyinfo"));
    // The caption over the contacts grid changes only when guarded reports that the query ran.
    if (guarded([companyid] {
            contacts()->open(QStringLiteral("select * from t_company_fz where companyid=:a"), {{"a", companyid}});
        }))
        lbl1->setText(QLatin1Char('"') + name + QStringLiteral("\"联系信息:"));
}

// --- contacts ---------------------------------------------------------------------

void Tt_company_info::btn4Click()
{
    if (partnersEmpty() || !mayMaintain())
        return;
    // In mode 1 the contact editor takes the partner from this list's current row.
    companyfzmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_company_fz"), this);
}

void Tt_company_info::btn16Click()
{
    if (contactsEmpty() || !mayMaintain())
        return;
    // In mode 2 the contact editor loads the contacts grid's current row.
    companyfzmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_company_fz"), this);
}

void Tt_company_info::btn17Click()
{
    if (contactsEmpty() || !mayMaintain())
        return;
    Dataset *list = contacts();
    const QString company = list->asString(QStringLiteral("company"));
    if (!Dialogs::askYesNo(this, QStringLiteral("确定删除员工\"") + company + QStringLiteral("\"通讯信息吗?"),
                           QStringLiteral("小提示")))
        return;
    // Delete and reopen share one guarded call, so a failed delete skips the refresh. The row
    // index is kept the same way as in btn7Click.
    guarded([list] {
        const qint64 id = list->asInteger(QStringLiteral("ID"));
        Partners(Sql::connection()).removeContact(id);
        const int row = list->recNo();
        list->open();
        if (!list->isEmpty())
            list->moveTo(qMin(row, list->recordCount() - 1));
    });
}

void Tt_company_info::btn3Click()
{
    // Lists every partner's contacts, not only the current partner's, and leaves the lbl1 caption
    // as it was.
    guarded([] { contacts()->open(QStringLiteral("select  * from t_company_fz")); });
}

// --- search -----------------------------------------------------------------------

void Tt_company_info::btn8Click()
{
    // Built from the chosen field, exact when rb2 is checked, and the code box text as typed.
    const PartnerSearch search = BuildPartnerSearch(cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    if (!search.error.isEmpty()) {
        // The list stays empty until the next search that runs.
        partners()->close();
        Dialogs::message(this, search.error, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
        return;
    }
    // No error but runs false: nothing is queried, and the list keeps its rows.
    if (!search.runs)
        return;
    guarded([&search] { partners()->open(search.sql, search.params); });
}

void Tt_company_info::cbb2Change()
{
    // Stored on every change under CHAXUN/COMPANYINFOCHAXUN, the key FormShow reads at the next
    // opening.
    Config::remember(QStringLiteral("CHAXUN"), QStringLiteral("COMPANYINFOCHAXUN"), cbb2->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

bool Tt_company_info::cxtxtdt1KeyPress(int key, const QString &)
{
    // Enter runs the search and is consumed. Every other key goes on to the box.
    if (isEnterKey(key)) {
        btn8Click();
        return true;
    }
    return false;
}

// --- class tree and class panel -------------------------------------------------------

void Tt_company_info::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    // A click that leaves no selected item is ignored.
    if (!node || !node->isSelected())
        return;
    // "全部" lists every partner, also those whose class is not in the tree
    // (renamed, deleted, or a top-level class beside "全部").
    const SubtreeCondition condition = SubtreeConditionOf(node, QStringLiteral("khmc"), true);
    // An empty condition opens the whole list. Otherwise the condition's SQL and parameters are
    // appended to AllPartners.
    guarded([&condition] {
        const QString all = QString::fromLatin1(AllPartners);
        partners()->open(condition.isEmpty() ? all : all + QStringLiteral(" where ") + condition.sql, condition.params);
    });
    // The panel is filled from the clicked node. The remark is looked up by the trimmed name, and
    // a top-level node gets an empty parent box.
    edt11->setText(node->text(0));
    guarded([this] {
        edt18->setText(CategoryTreeEditor(Sql::connection(), CategoryTable::partnerClasses()).remarkOf(edt11->text().trimmed()));
    });
    edt17->setText(node->parent() ? node->parent()->text(0) : QString());
}

void Tt_company_info::btn11Click()
{
    pnl19->setVisible(!pnl19->isVisible());
}

void Tt_company_info::btn20Click()
{
    if (!mayMaintain())
        return;
    setPanelEditable(true);
    // The first click makes the boxes editable and turns the caption to 保存. The second click adds
    // the class.
    if (btn20->text() != QStringLiteral("保存")) {
        focusForTyping(edt11);
        setPanelSaving(btn20, true, QStringLiteral("新增"));
        return;
    }
    guarded([this] {
        const TreeEditResult r = CategoryTreeEditor(Sql::connection(), CategoryTable::partnerClasses())
                                     .addNode(edt11->text(), edt17->text(), edt18->text());
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        if (r.clearParent)
            edt17->clear();
        // The caption returns to 新增 only when the result asks for it. A refused add keeps the
        // typed values for another try.
        if (r.resetButton)
            setPanelSaving(btn20, false, QStringLiteral("新增"));
        if (r.written)
            showList();
    });
}

void Tt_company_info::btn18Click()
{
    if (!mayMaintain())
        return;
    setPanelEditable(true);
    if (btn18->text() != QStringLiteral("保存")) {
        focusForTyping(edt11);
        // Taken on the first click. modify looks the class up by this name, so renaming in the box
        // between the clicks renames that class.
        m_oldClassName = edt11->text();
        setPanelSaving(btn18, true, QStringLiteral("修改"));
        return;
    }
    guarded([this] {
        const TreeEditResult r = CategoryTreeEditor(Sql::connection(), CategoryTable::partnerClasses())
                                     .modify(m_oldClassName, edt11->text(), edt17->text(), edt18->text());
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        if (r.clearParent)
            edt17->clear();
        if (r.resetButton)
            setPanelSaving(btn18, false, QStringLiteral("修改"));
        if (r.written)
            showList();
    });
}

void Tt_company_info::btn19Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    if (!node || !node->isSelected() || !mayMaintain())
        return;
    // An empty name box stops the delete, even though the node, not the box, decides what is
    // removed.
    if (edt11->text().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("\n请选择将要删除的分类！"), this);
        return;
    }
    // The selected node is checked and deleted, whatever the name box has
    // been edited to since it was clicked.
    guarded([this, node] {
        const TreeEditResult r =
            CategoryTreeEditor(Sql::connection(), CategoryTable::partnerClasses()).remove(node->text(0), true);
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        if (r.written) {
            // The node is deleted only after the removal was written. showList then rebuilds the
            // whole tree.
            delete node;
            showList();
        }
    });
}

// --- tools ---------------------------------------------------------------------------

void Tt_company_info::btn14Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_company_info::btn13Click()
{
    // The print menu opens at the mouse pointer.
    pm1->popupAtCursor();
}

void Tt_company_info::btn12Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_company_info::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_company_info::btn9Click()
{
    close();
}
