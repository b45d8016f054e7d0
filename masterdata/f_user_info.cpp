/*
 * Maintains and picks employees: the upper grid shows the shared query qryuserinfo, the lower grid
 * the contact rows in qryuserfz, and the left tree the departments that filter the list. The mode
 * is copied from the global userinfomode at construction: 1 and 3..27 are pickers that write the
 * chosen employee into another open form and close, and 8..27 also hide every maintenance button.
 * Adding or changing an employee or contact opens Tt_user_wh or Tt_user_fz after setting that
 * form's global mode. The department panel's 新增 and 修改 work in two presses: the first unlocks the
 * boxes and relabels the button 保存, the second writes.
 */
#include "masterdata/f_user_info.h"
#include "app/formkit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "app/categorytree.h"
#include "masterdata/employees.h"
#include "masterdata/treepanel.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_user_info, [](QWidget *parent) -> QDialog * { return new Tt_user_info(parent); })

namespace {

// Background of the department boxes while they are read-only.
const char *const SkyBlue = "#A6CAF0";
// Searches append a where clause to this or to listStatement().
const char *const ListAll = "select * from t_user_info";

// Columns the log-in's picker does not show: personal data and pay.
const char *const PersonalColumns[] = {"sex", "age", "sfz", "csrq", "zw", "jbgz", "jt", "sgrq", "bz"};

} // namespace

// For example 2 is not a picker mode, while 8 and 24 are.
bool Tt_user_info::isPickerMode(int mode)
{
    return mode == 1 || (mode >= 3 && mode <= 27);
}

// Maps a picker mode to the target form, the controls to fill with which column of the current
// employee, and the control to focus afterwards. Most modes write only the name. Returns false for
// other modes and leaves target untouched; target may be null just to test.
bool Tt_user_info::pickTarget(int mode, PickTarget *target)
{
    if (!isPickerMode(mode))
        return false;
    const QString name = QStringLiteral("name");
    // An omitted focus is empty, which makes btn21Click focus nothing.
    auto t = [&](const char *form, const char *control, const char *focus = "") {
        return PickTarget{QLatin1String(form), {{QLatin1String(control), name}}, QLatin1String(focus)};
    };
    PickTarget p;
    switch (mode) {
    case 1: p = t("Tt_buy_rk", "cxtxtdt3"); break;
    case 3: p = t("Tt_buy_th", "cxtxtdt3"); break;
    case 4: p = t("Tt_sale_ck", "cxtxtdt3"); break;
    case 5: p = t("Tt_sale_th", "cxtxtdt3"); break;
    case 6: p = t("Tt_check_ck", "cxtxtdt3"); break;
    case 7: p = t("Tt_check_rk", "cxtxtdt3"); break;
    case 8:
        // The log-in form gets the code column userbh as well as the name.
        p = {QStringLiteral("Tt_login"),
             {{QStringLiteral("cxtxtdt1"), QStringLiteral("userbh")}, {QStringLiteral("lbl3"), name}},
             QStringLiteral("cxtxtdt2")};
        break;
    case 9: p = t("TFrmLogin", "cxtxtdt5", "cxtxtdt4"); break;
    case 10: p = t("Tt_sale_ls_th", "cxtxtdt5", "cxtxtdt3"); break;
    case 11: p = t("Tt_yfjs_detail", "cxtxtdt3", "cxclcdt3"); break;
    case 12: p = t("Tt_ysjs_detail", "cxtxtdt3", "cxclcdt3"); break;
    case 13: p = t("Tt_store_yd", "cxtxtdt3", "cxtxtdt4"); break;
    case 14: p = t("Tt_sale_dd", "cxtxtdt3", "cxtxtdt2"); break;
    case 15: p = t("Tt_buy_dd", "cxtxtdt3", "cxtxtdt2"); break;
    case 16: p = t("Tt_yd_rk", "cxtxtdt3", "cxtxtdt2"); break;
    case 17: p = t("Tt_yd_ck", "cxtxtdt3", "cxtxtdt2"); break;
    case 18: p = t("Tt_yh_cq", "cxtxtdt2", "cxtxtdt2"); break;
    case 19: p = t("Tt_dwjr", "cxtxtdt2", "cxtxtdt2"); break;
    case 20: p = t("Tt_dwjc", "cxtxtdt2", "cxtxtdt2"); break;
    case 21: p = t("Tt_qtsr", "cxtxtdt2", "cxtxtdt2"); break;
    case 22: p = t("Tt_qtzc", "cxtxtdt2", "cxtxtdt2"); break;
    case 23: p = t("Tt_bill_zk", "cxtxtdt3", "cxtxtdt3"); break;
    case 24:
        p = {QStringLiteral("Tt_ygkq"),
             {{QStringLiteral("cbb1"), QStringLiteral("userbh")}, {QStringLiteral("lbl18"), name}},
             QString()};
        break;
    case 25: p = t("Tt_cfkb", "cxtxtdt4", "cxtxtdt1"); break;
    case 26: p = t("Tt_cfkb", "cxtxtdt3", "rzbtbtn1"); break;
    case 27: p = t("Tt_cfkb", "cxtxtdt10", "cxtxtdt12"); break;
    }
    if (target)
        *target = p;
    return true;
}

Tt_user_info::Tt_user_info(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_user_info"));
    setWindowTitle(QStringLiteral("员工维护"));
    // Read once; everything the mode hides is decided at the end of this constructor.
    m_mode = userinfomode;

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cxlbl5 = named(new QLabel(QStringLiteral("员工维护")), QStringLiteral("cxlbl5"));
    cxlbl5->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    top->addWidget(cxlbl5);
    top->addStretch(1);
    btn5 = namedButton(QStringLiteral("新增"), QStringLiteral("btn5"), this);
    btn6 = namedButton(QStringLiteral("修改"), QStringLiteral("btn6"), this);
    btn7 = namedButton(QStringLiteral("删除"), QStringLiteral("btn7"), this);
    btn2 = namedButton(QStringLiteral("权限"), QStringLiteral("btn2"), this);
    btn21 = namedButton(QStringLiteral("员工选择"), QStringLiteral("btn21"), this);
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"), this);
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"), this);
    btn12 = namedButton(QStringLiteral("计算"), QStringLiteral("btn12"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    btn9 = namedButton(QStringLiteral("退出"), QStringLiteral("btn9"), this);
    for (QPushButton *b : {btn5, btn6, btn7, btn2, btn21, btn14, btn13, btn12, btn10, btn9})
        top->addWidget(b);
    outer->addLayout(top);

    // Search strip.
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询方式")));
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    cbb2->addItems(Employees::searchItems());
    search->addWidget(cbb2);
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    rb1->setChecked(true);
    search->addWidget(rb1);
    search->addWidget(rb2);
    search->addWidget(new QLabel(QStringLiteral("编码")));
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    // The key search takes digits only.
    acceptDigitsOnly(cxtxtdt1, [this] { return cbb2 && cbb2->currentIndex() == 1; });
    search->addWidget(cxtxtdt1, 1);
    btn8 = namedButton(QStringLiteral("查询"), QStringLiteral("btn8"), this);
    btn8->setToolTip(QStringLiteral("模糊查询"));
    search->addWidget(btn8);
    outer->addLayout(search);

    // Left: the department tree and its panel.
    pnl4 = named(new QFrame, QStringLiteral("pnl4"));
    auto *left = new QVBoxLayout(pnl4);
    left->setContentsMargins(0, 0, 0, 0);
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    left->addWidget(tv1, 1);
    const TreePanel treePanel = buildTreePanel(this, QStringLiteral("分类名称"), QStringLiteral("上级分类"),
                                               QStringLiteral("btn1"));
    pnl19 = treePanel.panel;
    edt11 = treePanel.name;
    edt17 = treePanel.parent;
    edt18 = treePanel.remark;
    btn1 = treePanel.add;
    btn18 = treePanel.modify;
    btn19 = treePanel.remove;
    left->addWidget(pnl19);
    btn11 = namedButton(QStringLiteral("分类操作"), QStringLiteral("btn11"), this);
    left->addWidget(btn11);
    pnl4->setFixedWidth(200);

    // Right: the employees above their contact rows.
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("部门"), QStringLiteral("bm"));
    cxgrd1->addColumn(QStringLiteral("用户编号"), QStringLiteral("userbh"));
    cxgrd1->addColumn(QStringLiteral("姓名"), QStringLiteral("name"));
    cxgrd1->addColumn(QStringLiteral("性别"), QStringLiteral("sex"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("年龄"), QStringLiteral("age"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("身份证"), QStringLiteral("sfz"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("出生日期"), QStringLiteral("csrq"), QStringLiteral("yyyy-mm-dd"));
    cxgrd1->addColumn(QStringLiteral("职务"), QStringLiteral("zw"));
    cxgrd1->addColumn(QStringLiteral("工资"), QStringLiteral("jbgz"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("津贴"), QStringLiteral("jt"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("上岗日期"), QStringLiteral("sgrq"), QStringLiteral("yyyy-mm-dd"));
    cxgrd1->addColumn(QStringLiteral("备注"), QStringLiteral("bz"), QString(), 120);
    // The footer counts rows by the name column.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("name"), QStringLiteral("记录:0"));
    cxgrd1->setFooterVisible(true);
    // Bound to the shared query, so every open() on qryuserinfo below changes what this grid
    // shows.
    cxgrd1->setDataset(t_dm->qryuserinfo);

    auto *contactBar = new QHBoxLayout;
    lbl1 = named(new QLabel, QStringLiteral("lbl1"));
    contactBar->addWidget(lbl1, 1);
    btn3 = namedButton(QStringLiteral("刷新"), QStringLiteral("btn3"), this);
    btn4 = namedButton(QStringLiteral("新增"), QStringLiteral("btn4"), this);
    btn16 = namedButton(QStringLiteral("修改"), QStringLiteral("btn16"), this);
    btn17 = namedButton(QStringLiteral("删除"), QStringLiteral("btn17"), this);
    for (QPushButton *b : {btn3, btn4, btn16, btn17})
        contactBar->addWidget(b);
    cxgrd2 = named(new DataGrid, QStringLiteral("cxgrd2"));
    cxgrd2->addColumn(QStringLiteral("代号"), QStringLiteral("userid"), QString(), 50);
    cxgrd2->addColumn(QStringLiteral("办公电话"), QStringLiteral("bgdh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("传真电话"), QStringLiteral("czdh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("移动电话"), QStringLiteral("yddh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("住宅电话"), QStringLiteral("zzdh"), QString(), 100);
    cxgrd2->addColumn(QStringLiteral("E_mail"), QStringLiteral("email"), QString(), 120);
    cxgrd2->addColumn(QStringLiteral("学历"), QStringLiteral("xl"), QString(), 60);
    cxgrd2->addColumn(QStringLiteral("毕业院校"), QStringLiteral("byyx"), QString(), 120);
    GridColumn remark;
    remark.caption = QStringLiteral("备注");
    remark.field = QStringLiteral("bz");
    remark.width = 160;
    // The remark column is marked memo, unlike the other contact columns.
    remark.memo = true;
    cxgrd2->addColumn(remark);
    cxgrd2->setDataset(t_dm->qryuserfz);

    auto *contacts = new QWidget;
    auto *contactsLayout = new QVBoxLayout(contacts);
    contactsLayout->setContentsMargins(0, 0, 0, 0);
    contactsLayout->addLayout(contactBar);
    contactsLayout->addWidget(cxgrd2, 1);
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(cxgrd1);
    split->addWidget(contacts);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *centre = new QHBoxLayout;
    centre->addWidget(pnl4);
    centre->addWidget(split, 1);
    outer->addLayout(centre, 1);

    // The print pop-up: both designs, then both prints.
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    // Each action works on its grid's own dataset and column list: contacts selects the lower grid
    // and the template 用户联络信息, otherwise the upper grid and 用户信息.
    auto templateAction = [this](const QString &caption, const char *objectName, bool design, bool contacts) {
        QAction *a = pm1->addAction(caption);
        a->setObjectName(QLatin1String(objectName));
        connect(a, &QAction::triggered, this, [this, design, contacts] {
            DataGrid *grid = contacts ? cxgrd2 : cxgrd1;
            const QString name = contacts ? QStringLiteral("用户联络信息") : QStringLiteral("用户信息");
            if (design)
                DesignTemplate(this, grid->dataset(), name, templateColumns(grid));
            else
                PrintTemplate(this, grid->dataset(), name, templateColumns(grid));
        });
    };
    templateAction(QStringLiteral("<员工信息表>设计"), "N1", true, false);
    templateAction(QStringLiteral("<员工联系表>设计"), "N2", true, true);
    pm1->addSeparator();
    templateAction(QStringLiteral("<员工信息表>打印"), "N3", false, false);
    templateAction(QStringLiteral("<员工联系表>打印"), "N4", false, true);

    connect(btn5, &QPushButton::clicked, this, &Tt_user_info::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_user_info::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_user_info::btn7Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_user_info::btn2Click);
    connect(btn21, &QPushButton::clicked, this, &Tt_user_info::btn21Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_user_info::btn4Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_user_info::btn16Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_user_info::btn17Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_user_info::btn3Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_user_info::btn8Click);
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_user_info::cbb2Change);
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    connect(btn11, &QPushButton::clicked, this, &Tt_user_info::btn11Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_user_info::btn1Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_user_info::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_user_info::btn19Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_user_info::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_user_info::btn13Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_user_info::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_user_info::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_user_info::btn9Click);
    connect(cxgrd1->view(), &QTableView::clicked, this, [this] { cxgrd1Click(); });
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this] { cxgrd1DblClick(); });

    // What a mode shows is fixed for the form's life.
    const bool picker = isPickerMode(m_mode);
    // Only pickers show 员工选择, and pickers hide the pay columns.
    btn21->setVisible(picker);
    cxgrd1->setColumnVisible(QStringLiteral("jbgz"), !picker);
    cxgrd1->setColumnVisible(QStringLiteral("jt"), !picker);
    if (picker) {
        setWindowTitle(QStringLiteral("员工选择"));
        cxlbl5->setText(QStringLiteral("员工选择"));
    }
    // Modes 8..27 hide all editing buttons, print, export, calculator and the department panel,
    // leaving search, select, refresh, help and exit. Pickers 1 and 3..7 keep them, guarded by
    // mayMaintain.
    if (m_mode >= 8 && m_mode <= 27) {
        for (QWidget *w : std::initializer_list<QWidget *>{btn2, btn5, btn6, btn7, btn4, btn16, btn17, btn12, btn13,
                                                          btn14, pnl4})
            w->setVisible(false);
    }
    if (m_mode == 8) {
        // Nobody has logged in yet: code, name and department only.
        for (const char *field : PersonalColumns)
            cxgrd1->setColumnVisible(QLatin1String(field), false);
        // The log-in picker also hides the whole contacts area.
        contacts->setVisible(false);
    }
}

void Tt_user_info::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_user_info::closeEvent(QCloseEvent *event)
{
    // Hides the help box that FormShow shows.
    HelpBox::hide(QStringLiteral("rzgrpbx13"));
    Tt_base_1::closeEvent(event);
}

QString Tt_user_info::listStatement() const
{
    // The log-in picker selects only the columns Employees::loginPickerColumns gives.
    if (m_mode == 8)
        return QStringLiteral("select %1 from t_user_info").arg(Employees::loginPickerColumns());
    return QLatin1String(ListAll);
}

void Tt_user_info::FormShow()
{
    {
        // Blocking signals keeps cbb2Change from storing this default in the config and clearing
        // the search box.
        const QSignalBlocker block(cbb2);
        cbb2->setCurrentIndex(0);
    }
    HelpBox::show(QStringLiteral("rzgrpbx13"));
    guarded([this] {
        // The log-in picker never loads the department tree.
        if (m_mode != 8)
            loadTree();
        // Returns the department panel to idle: hidden, read-only, buttons back to 新增 and 修改.
        // Because department writes call FormShow, this also ends an edit after saving.
        pnl19->setVisible(false);
        setPanelEditable(false);
        setSaving(btn1, false, QStringLiteral("新增"));
        setSaving(btn18, false, QStringLiteral("修改"));
        // Mode 2 and pickers list at once; other modes close the query and only set its statement,
        // so the grid stays empty until a search, a tree click or reloadList opens it.
        if (m_mode == 2 || isPickerMode(m_mode)) {
            t_dm->qryuserinfo->open(listStatement());
        } else {
            t_dm->qryuserinfo->close();
            t_dm->qryuserinfo->setSql(QLatin1String(ListAll));
        }
    });
    if (isPickerMode(m_mode))
        cxgrd1->view()->setFocus();
    else if (m_mode == 2)
        cxtxtdt1->setFocus();
}

void Tt_user_info::loadTree()
{
    LoadCategoryTree(tv1, Sql::connection(), CategoryTable::departments());
}

// Reopens qryuserinfo, giving it listStatement() if it has no statement yet, then makes userId
// current. 0 skips the search; an id not in the result ends on the first row instead of past the
// end.
void Tt_user_info::reloadList(int userId)
{
    guarded([&] {
        Dataset *q = t_dm->qryuserinfo;
        if (q->sql().isEmpty())
            q->setSql(listStatement());
        q->open();
        if (userId == 0)
            return;
        for (q->first(); !q->eof(); q->next())
            if (q->asInteger(QStringLiteral("userid")) == userId)
                return;
        q->first();
    });
}

// 0 stands for no current employee (query closed, empty or off any row); every caller treats 0 as
// nothing to act on.
int Tt_user_info::currentUserId() const
{
    Dataset *q = t_dm->qryuserinfo;
    if (!q->isActive() || q->isEmpty() || q->recNo() < 0)
        return 0;
    return static_cast<int>(q->asInteger(QStringLiteral("userid")));
}

void Tt_user_info::setPanelEditable(bool editable)
{
    // Read-only boxes get the sky-blue background; editable ones go back to the default style.
    const QString style = editable ? QString() : QStringLiteral("QLineEdit { background-color: %1; }").arg(SkyBlue);
    for (QLineEdit *e : {edt11, edt17, edt18}) {
        e->setReadOnly(!editable);
        e->setStyleSheet(style);
    }
}

void Tt_user_info::setSaving(QPushButton *button, bool saving, const QString &firstCaption)
{
    // The click handlers tell the first press from the second by this 保存 caption, shown in red
    // while saving.
    button->setText(saving ? QStringLiteral("保存") : firstCaption);
    button->setStyleSheet(saving ? QStringLiteral("color: red;") : QString());
}

// --- employees ----------------------------------------------------------------

// The maintenance buttons reached from a picker (employees, contacts,
// departments) ask for the right of the employee list of the main menu.
bool Tt_user_info::mayMaintain()
{
    // The maintenance form itself needs no right check here.
    if (!isPickerMode(m_mode))
        return true;
    return Rights::require(QStringLiteral("用户维护"), Rights::Wording::A, this);
}

void Tt_user_info::btn5Click()
{
    if (!mayMaintain())
        return;
    // The global mode is set before the form is opened.
    userwhmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_user_wh"), this);
}

void Tt_user_info::btn6Click()
{
    const int id = currentUserId();
    if (id == 0 || !mayMaintain())
        return;
    // The rules may refuse with a message, which is shown as is; then no form opens.
    const QString refusal = Employees::EmployeeRules(Sql::connection()).modifyRefusal(id);
    if (!refusal.isEmpty()) {
        Dialogs::showMessage(refusal, this);
        return;
    }
    userwhmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_user_wh"), this);
}

void Tt_user_info::btn7Click()
{
    const int id = currentUserId();
    if (id == 0 || !mayMaintain())
        return;
    // The name is read before any write, for the confirmation text.
    const QString name = t_dm->qryuserinfo->asString(QStringLiteral("name"));
    guarded([&] {
        Employees::EmployeeRules rules(Sql::connection());
        // The refusal is checked before asking, so a delete the rules would refuse is never
        // confirmed first. The logged-in user's id is passed to both calls.
        const QString refusal = rules.removeRefusal(id, Session::userId());
        if (!refusal.isEmpty()) {
            Dialogs::showMessage(refusal, this);
            return;
        }
        if (!Dialogs::askYesNo(this, QStringLiteral("确定删除员工\"") + name + QStringLiteral("\"信息吗?"),
                               QStringLiteral("小提示")))
            return;
        // A message may come back whether or not anything was written; only a written delete
        // reopens the employees, and the contacts only when already open.
        const Employees::Outcome o = rules.remove(id, Session::userId());
        if (!o.message.isEmpty())
            Dialogs::showMessage(o.message, this);
        if (o.written) {
            t_dm->qryuserinfo->open();
            if (t_dm->qryuserfz->isActive())
                t_dm->qryuserfz->open();
        }
    });
}

void Tt_user_info::btn2Click()
{
    // The rights editor opens only with a current employee.
    if (currentUserId() == 0)
        return;
    Rights::openRightsEditor(this);
}

void Tt_user_info::btn21Click()
{
    PickTarget target;
    // Non-picker modes and an empty selection do nothing.
    if (!pickTarget(m_mode, &target) || currentUserId() == 0)
        return;
    Dataset *q = t_dm->qryuserinfo;
    // Read every value before writing: writing may make the opener reload the query.
    QList<QPair<QWidget *, QString>> values;
    for (const auto &w : qAsConst(target.writes))
        values << qMakePair(Pick::findControl(target.form, w.first), q->asString(w.second));
    const QString name = q->asString(QStringLiteral("name"));
    for (const auto &v : qAsConst(values))
        Pick::writeValue(v.first, v.second);
    // Mode 24 also shows a status line naming the employee on the target form.
    if (m_mode == 24) {
        if (QWidget *status = Pick::findControl(target.form, QStringLiteral("lbl11"))) {
            Pick::writeValue(status, QStringLiteral("员工:") + name + QStringLiteral("正在进行考勤操作..."));
            status->setVisible(true);
        }
    }
    if (!target.focus.isEmpty())
        Pick::focus(target.form, target.focus);
    // The picker closes after writing, focusing the target first when a focus control is given.
    close();
}

void Tt_user_info::cxgrd1Click()
{
    // The log-in picker has no contact grid to fill.
    if (m_mode == 8 || currentUserId() == 0)
        return;
    loadContacts();
}

void Tt_user_info::loadContacts()
{
    const int id = currentUserId();
    const QString name = t_dm->qryuserinfo->asString(QStringLiteral("name"));
    guarded([&] {
        // Shows only this employee's contacts and names the employee in the caption above them.
        t_dm->qryuserfz->open(QStringLiteral("select * from t_user_fz where userid=:a"), {{QStringLiteral("a"), id}});
        lbl1->setText(QLatin1Char('"') + name + QStringLiteral("\"联系信息:"));
    });
}

void Tt_user_info::cxgrd1DblClick()
{
    // Double-click selects like 员工选择; outside picker modes pickTarget fails and nothing happens.
    btn21Click();
}

// --- contacts -----------------------------------------------------------------

void Tt_user_info::btn4Click()
{
    // A new contact needs a current employee, since Tt_user_fz mode 1 takes the name and key from
    // qryuserinfo.
    if (currentUserId() == 0 || !mayMaintain())
        return;
    // Tt_user_fz copies userfzmode in its constructor, so it is set before the form is opened.
    userfzmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_user_fz"), this);
}

void Tt_user_info::btn16Click()
{
    Dataset *fz = t_dm->qryuserfz;
    // Edit and delete act on the current row of qryuserfz, which must be open and non-empty.
    if (!fz->isActive() || fz->isEmpty() || !mayMaintain())
        return;
    userfzmode = 2;
    FormRegistry::openModal(QStringLiteral("Tt_user_fz"), this);
}

void Tt_user_info::btn17Click()
{
    Dataset *fz = t_dm->qryuserfz;
    if (!fz->isActive() || fz->isEmpty() || !mayMaintain())
        return;
    if (!Dialogs::askYesNo(this,
                           QStringLiteral("确定删除员工\"") + fz->asString(QStringLiteral("name"))
                               + QStringLiteral("\"通讯信息吗?"),
                           QStringLiteral("小提示")))
        return;
    guarded([&] {
        Employees::EmployeeRules(Sql::connection()).removeContact(fz->asInteger(QStringLiteral("ID")));
        // Reopening with the same statement keeps whatever filter the contacts were listed with.
        fz->open();
    });
}

void Tt_user_info::btn3Click()
{
    // Lists every employee's contacts, dropping the one-employee filter; lbl1 is not updated.
    guarded([] { t_dm->qryuserfz->open(QStringLiteral("select * from t_user_fz")); });
}

// --- search -------------------------------------------------------------------

void Tt_user_info::btn8Click()
{
    // The condition comes from the chosen search item, the exact-match choice and the typed text.
    const SearchCondition c = Employees::searchCondition(cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    Dataset *q = t_dm->qryuserinfo;
    if (!c.runs) {
        // A key that is not a whole number finds no one.
        guarded([&] { q->open(listStatement() + QStringLiteral(" where 1=0")); });
        // The empty list is shown before any error text.
        if (!c.error.isEmpty())
            Dialogs::showMessage(c.error, this);
        return;
    }
    // A condition with no SQL lists every row of listStatement().
    const QString sql = c.sql.isEmpty() ? listStatement() : listStatement() + QStringLiteral(" where ") + c.sql;
    guarded([&] { q->open(sql, c.params); });
}

void Tt_user_info::cbb2Change()
{
    // Remembers the chosen search item under CHAXUN/USERINFOCHAXUN, then clears the box for the
    // new kind of search.
    Config::remember(QStringLiteral("CHAXUN"), QStringLiteral("USERINFOCHAXUN"), cbb2->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

// --- departments --------------------------------------------------------------

void Tt_user_info::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    // A click that leaves no selected item does nothing.
    if (!node || !node->isSelected())
        return;
    // Filters the list on the bm column for the clicked node, then fills the panel with its name,
    // stored remark and parent; a top-level node gets an empty parent.
    const SubtreeCondition c = SubtreeConditionOf(node, QStringLiteral("bm"), false);
    guarded([&] {
        t_dm->qryuserinfo->open(QStringLiteral("select * from t_user_info where ") + c.sql, c.params);
        edt11->setText(node->text(0));
        edt18->setText(CategoryTreeEditor(Sql::connection(), CategoryTable::departments()).remarkOf(node->text(0).trimmed()));
        edt17->setText(node->parent() ? node->parent()->text(0) : QString());
    });
}

void Tt_user_info::btn11Click()
{
    // Only toggles the panel; it does not unlock the boxes.
    pnl19->setVisible(!pnl19->isVisible());
}

void Tt_user_info::btn1Click()
{
    if (!mayMaintain())
        return;
    setPanelEditable(true);
    // First press: clears name and remark but keeps the parent box, so the new department goes
    // under the parent shown there.
    if (btn1->text() != QStringLiteral("保存")) {
        edt11->clear();
        edt18->clear();
        focusForTyping(edt11);
        setSaving(btn1, true, QStringLiteral("新增"));
        return;
    }
    // The result says what to reset; a written add calls FormShow, which reloads the tree, hides
    // the panel and reopens the list.
    guarded([&] {
        const TreeEditResult r = CategoryTreeEditor(Sql::connection(), CategoryTable::departments())
                                     .add(edt11->text(), edt17->text(), edt18->text());
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        if (r.clearParent)
            edt17->clear();
        if (r.resetButton)
            setSaving(btn1, false, QStringLiteral("新增"));
        if (r.written)
            FormShow();
    });
}

void Tt_user_info::btn18Click()
{
    if (!mayMaintain())
        return;
    setPanelEditable(true);
    if (btn18->text() != QStringLiteral("保存")) {
        // The old name is kept from the first press; the second press passes it as the department
        // to rename.
        m_oldDepartment = edt11->text();
        focusForTyping(edt11);
        setSaving(btn18, true, QStringLiteral("修改"));
        return;
    }
    guarded([&] {
        const TreeEditResult r = CategoryTreeEditor(Sql::connection(), CategoryTable::departments())
                                     .modify(m_oldDepartment, edt11->text(), edt17->text(), edt18->text());
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        if (r.clearParent)
            edt17->clear();
        if (r.resetButton)
            setSaving(btn18, false, QStringLiteral("修改"));
        if (r.written)
            FormShow();
    });
}

void Tt_user_info::btn19Click()
{
    if (!mayMaintain())
        return;
    QTreeWidgetItem *node = tv1->currentItem();
    // Delete needs a selected node; the message says so and nothing is written.
    if (!node || !node->isSelected()) {
        Dialogs::showMessage(QStringLiteral("\r请选择将要删除的分类！"), this);
        return;
    }
    guarded([&] {
        const TreeEditResult r =
            CategoryTreeEditor(Sql::connection(), CategoryTable::departments()).remove(node->text(0), true);
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        if (r.written)
            FormShow();
    });
}

// --- tools --------------------------------------------------------------------

void Tt_user_info::btn14Click()
{
    // Only the upper employee grid is exported.
    ExportGridDialog(cxgrd1);
}

void Tt_user_info::btn13Click()
{
    // The print menu opens at the mouse position.
    pm1->popup(QCursor::pos());
}

void Tt_user_info::btn12Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_user_info::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_user_info::btn9Click()
{
    close();
}

void Tt_user_info::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    const bool enter = isEnterKey(key);
    QWidget *focus = focusWidget();
    // Enter in the employee grid selects in picker modes and moves to the search box in mode 2;
    // the key is consumed in every mode.
    if (enter && focus == cxgrd1->view()) {
        if (isPickerMode(m_mode))
            btn21Click();
        else if (m_mode == 2)
            cxtxtdt1->setFocus();
        key = 0;
    } else if (focus == cxtxtdt1 && enter) {
        btn8Click();
        key = 0;
    }
}
