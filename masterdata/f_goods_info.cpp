/*
 * Shows the goods list, either as the main-menu goods list or as a picker for another form, as
 * chosen by goodsinfomode when the form is first shown. FormShow asks GoodsList::pickerMode
 * whether the mode picks and keeps the answer in m_picker and m_pickerMode. showForm then restores
 * the search field, loads the class tree and lists goods. In picker modes, the list query is built
 * from the opener's controls, and pick() writes key or name, price and a status line back into the
 * opener before closing and returning focus. Maintenance buttons set a mode global and open
 * registered forms modally. The class panel edits the goods class tree with two-press 新增/修改
 * buttons whose caption carries the state.
 */
#include "masterdata/f_goods_info.h"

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
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/fmain.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/rights.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

// Registers a factory under the class name so other forms can open this one through FormRegistry.
REGISTER_FORM(Tt_goods_info, [](QWidget *parent) -> QDialog * { return new Tt_goods_info(parent); })

const char *const Tt_goods_info::SearchFieldKey = "GOODSINFOCHAXUN";

namespace {

const char *const SkyBlue = "#A6CAF0";
// Key of the help box shown by showForm and hidden again when the form hides.
const char *const HelpBoxName = "RzGroupBox10";
// Right that mayMaintain requires when maintenance is reached from a picker.
const char *const MaintenanceRight = "商品信息";

// The text a caller's control holds: a box, a label or a combo's text.
QString textOf(QWidget *control)
{
    // qobject_cast of a null pointer yields null, so a missing control, like an unknown widget
    // kind, gives an empty string.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return QString();
}

// -1 for a missing control or any widget that is not a combo.
int indexOf(QWidget *control)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    return combo ? combo->currentIndex() : -1;
}

} // namespace

Tt_goods_info::Tt_goods_info(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_goods_info"));
    setWindowTitle(QStringLiteral("商品信息"));

    // Tool bar: title and buttons.
    auto *title = named(new QLabel(QStringLiteral("商品信息")), QStringLiteral("cxlbl5"));
    QFont titleFont = formFont();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: blue;"));
    btn5 = namedButton(QStringLiteral("新增"), QStringLiteral("btn5"));
    btn6 = namedButton(QStringLiteral("修改"), QStringLiteral("btn6"));
    btn1 = namedButton(QStringLiteral("复制"), QStringLiteral("btn1"));
    btn7 = namedButton(QStringLiteral("删除"), QStringLiteral("btn7"));
    btn2 = namedButton(QStringLiteral("价格维护"), QStringLiteral("btn2"));
    btn21 = namedButton(QStringLiteral("商品选择"), QStringLiteral("btn21"));
    btn3 = namedButton(QStringLiteral("价格一览"), QStringLiteral("btn3"));
    btn4 = namedButton(QStringLiteral("库存分布"), QStringLiteral("btn4"));
    btn20 = namedButton(QStringLiteral("数据导入"), QStringLiteral("btn20"));
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"));
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"));
    btn12 = namedButton(QStringLiteral("计算"), QStringLiteral("btn12"));
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"));
    btn9 = namedButton(QStringLiteral("退出"), QStringLiteral("btn9"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(title);
    tools->addStretch(1);
    // btn9 (退出) is not in the tool bar; it sits at the bottom right beside lbl1.
    for (QPushButton *b : {btn5, btn6, btn1, btn7, btn2, btn21, btn3, btn4, btn20, btn14, btn13, btn12, btn10})
        tools->addWidget(shrinkingToCaption(b));

    // Search panel.
    auto *searchPanel = named(new QFrame, QStringLiteral("pnl5"));
    searchPanel->setAutoFillBackground(true);
    QPalette sky = searchPanel->palette();
    sky.setColor(QPalette::Window, QColor(QLatin1String(SkyBlue)));
    searchPanel->setPalette(sky);
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    // Items are added in searchFields order, so a combo index is also an index into that list; the
    // digit filter and ownSearch both rely on this.
    for (const SearchField &f : GoodsList::searchFields())
        cbb2->addItem(f.caption);
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb1->setChecked(true);
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    // Enter in the search box runs the search; the handler returns false for other keys so they
    // type normally.
    cxtxtdt1->installEventFilter(new KeyPressHandler(this, [this](QKeyEvent *e) { return cxtxtdt1KeyPress(e->key(), e->text()); }));
    // While the goods key is the search field only digits go in.
    acceptDigitsOnly(cxtxtdt1, [this] {
        // Index -1, which showForm leaves when the remembered caption is unknown, counts as not
        // numeric, so any character is accepted.
        const int field = cbb2->currentIndex();
        const QList<SearchField> fields = GoodsList::searchFields();
        return field >= 0 && field < fields.size() && fields.at(field).numeric;
    });
    btn8 = namedButton(QString(), QStringLiteral("btn8"));
    btn8->setText(QStringLiteral("查询"));
    // The tooltip says 模糊查询 whichever radio button is checked.
    btn8->setToolTip(QStringLiteral("模糊查询"));
    btn15 = namedButton(QStringLiteral("库存商品"), QStringLiteral("btn15"));
    btn16 = namedButton(QStringLiteral("捆绑商品"), QStringLiteral("btn16"));
    btn22 = namedButton(QStringLiteral("换购商品"), QStringLiteral("btn22"));
    auto *search = new QHBoxLayout(searchPanel);
    search->setContentsMargins(8, 2, 8, 2);
    search->addWidget(new QLabel(QStringLiteral("查询方式:")));
    search->addWidget(cbb2);
    search->addWidget(rb1);
    search->addWidget(rb2);
    search->addWidget(new QLabel(QStringLiteral("编码")));
    search->addWidget(cxtxtdt1, 1);
    for (QPushButton *b : {btn8, btn15, btn16, btn22})
        search->addWidget(shrinkingToCaption(b));

    // Class tree, class panel and its switch.
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setFixedWidth(170);
    // The tree cannot be edited in place; class names change only through the class panel.
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pnl7 = named(new QFrame, QStringLiteral("pnl7"));
    btn11 = namedButton(QStringLiteral("分类操作"), QStringLiteral("btn11"));
    auto *switchLayout = new QHBoxLayout(pnl7);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addWidget(btn11);
    pnl19 = named(new QFrame, QStringLiteral("pnl19"));
    edt11 = named(new QLineEdit, QStringLiteral("edt11"));
    edt17 = named(new QLineEdit, QStringLiteral("edt17"));
    edt18 = named(new QLineEdit, QStringLiteral("edt18"));
    btn17 = namedButton(QStringLiteral("新增"), QStringLiteral("btn17"));
    btn18 = namedButton(QStringLiteral("修改"), QStringLiteral("btn18"));
    btn19 = namedButton(QStringLiteral("删除"), QStringLiteral("btn19"));
    auto *classGrid = new QGridLayout(pnl19);
    classGrid->setContentsMargins(0, 0, 0, 0);
    classGrid->addWidget(new QLabel(QStringLiteral("分类名称")), 0, 0);
    classGrid->addWidget(edt11, 0, 1);
    classGrid->addWidget(new QLabel(QStringLiteral("上级分类")), 1, 0);
    classGrid->addWidget(edt17, 1, 1);
    classGrid->addWidget(new QLabel(QStringLiteral("备注")), 2, 0);
    classGrid->addWidget(edt18, 2, 1);
    auto *classButtons = new QHBoxLayout;
    classButtons->addWidget(btn17);
    classButtons->addWidget(btn18);
    classButtons->addWidget(btn19);
    classGrid->addLayout(classButtons, 3, 0, 1, 2);
    auto *left = new QVBoxLayout;
    left->addWidget(tv1, 1);
    left->addWidget(pnl19);
    left->addWidget(pnl7);

    // The list.
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->setIndicatorWidth(40);
    cxgrd1->setFooterVisible(true);
    // One entry per grid column: caption, dataset field, display format (empty for none) and
    // width.
    const struct
    {
        const char *caption, *field, *format;
        int width;
    } columns[] = {
        {"条码", "tm", "", 110},        {"代号", "goodsid", "", 50},   {"商品名称", "goods", "", 150},
        {"规格", "spec", "", 70},       {"单位", "unit", "", 40},      {"厂家/产地", "company", "", 90},
        {"颜色", "color", "", 40},      {"奖金提成", "jjtc", "", 60},  {"上限", "kcsx", "0.00", 60},
        {"下限", "kcxx", "0.00", 60},   {"启用积分", "dpjfqy", "", 60}, {"积分", "dpjf", "", 40},
        {"禁入", "spjr", "", 40},       {"禁销", "spjx", "", 40},      {"参考进价", "ckjj", "0.00", 70},
        {"参考售价", "cksj", "0.00", 70}, {"货架编号", "gtbh", "", 70}, {"备注", "bz", "", 120},
    };
    for (const auto &c : columns) {
        GridColumn col;
        col.caption = QString::fromUtf8(c.caption);
        col.field = QLatin1String(c.field);
        col.format = QLatin1String(c.format);
        col.width = c.width;
        // The three yes/no fields display as check boxes, and the remark column as a memo.
        col.checkBox = col.field == QLatin1String("dpjfqy") || col.field == QLatin1String("spjr")
                       || col.field == QLatin1String("spjx");
        col.memo = col.field == QLatin1String("bz");
        cxgrd1->addColumn(col);
    }
    // The footer counts rows on the goods field and starts as "记录:0".
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    // Without t_dm the grid has no dataset; list() then returns null and every handler that needs
    // the list does nothing.
    if (t_dm)
        cxgrd1->setDataset(t_dm->goodsinfo);
    // Enter in the grid is consumed and handled by cxgrd1Enter; other keys pass.
    cxgrd1->view()->installEventFilter(new KeyPressHandler(this, [this](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        cxgrd1Enter();
        return true;
    }));
    pm2 = named(new QMenu(this), QStringLiteral("pm2"));
    N1 = pm2->addAction(QStringLiteral("单条记录加入[条码标签]"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = pm2->addAction(QStringLiteral("全部记录加入[条码标签]"));
    N2->setObjectName(QStringLiteral("N2"));
    cxgrd1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxgrd1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Label availability is checked again each time the menu opens, not once at start.
        N1->setEnabled(GoodsLabelQueue::available());
        N2->setEnabled(GoodsLabelQueue::available());
        pm2->popup(cxgrd1->view()->viewport()->mapToGlobal(pos));
    });

    auto *centre = new QHBoxLayout;
    centre->addLayout(left);
    centre->addWidget(cxgrd1, 1);

    lbl1 = named(new QLabel, QStringLiteral("lbl1"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lbl1, 1);
    bottom->addWidget(btn9);

    auto *main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addWidget(searchPanel);
    main->addLayout(centre, 1);
    main->addLayout(bottom);

    // The print menu gets the dataset through list() when it prints, and its columns from the grid
    // as it is then.
    pm1 = new PrintMenu(QList<PrintMenu::Entry>{{QStringLiteral("商品信息表"), QStringLiteral("商品信息")}},
                        [this] { return list(); }, this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });

    connect(btn8, &QPushButton::clicked, this, &Tt_goods_info::btn8Click);
    // Each index change is remembered in the configuration and clears the search box. showForm
    // blocks this signal while restoring.
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_goods_info::cbb2Change);
    connect(tv1, &QTreeWidget::itemClicked, this, &Tt_goods_info::tv1Click);
    connect(cxgrd1->view(), &QAbstractItemView::clicked, this, &Tt_goods_info::cxgrd1Click);
    connect(cxgrd1, &DataGrid::doubleClicked, this, &Tt_goods_info::cxgrd1DblClick);
    connect(btn21, &QPushButton::clicked, this, &Tt_goods_info::btn21Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_goods_info::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_goods_info::btn6Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_goods_info::btn1Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_goods_info::btn7Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_goods_info::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &Tt_goods_info::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_goods_info::btn4Click);
    connect(btn15, &QPushButton::clicked, this, &Tt_goods_info::btn15Click);
    connect(btn16, &QPushButton::clicked, this, &Tt_goods_info::btn16Click);
    connect(btn22, &QPushButton::clicked, this, &Tt_goods_info::btn22Click);
    connect(btn20, &QPushButton::clicked, this, &Tt_goods_info::btn20Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_goods_info::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_goods_info::btn13Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_goods_info::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_goods_info::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_goods_info::btn9Click);
    connect(btn11, &QPushButton::clicked, this, &Tt_goods_info::btn11Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_goods_info::btn17Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_goods_info::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_goods_info::btn19Click);
    connect(N1, &QAction::triggered, this, &Tt_goods_info::N1Click);
    connect(N2, &QAction::triggered, this, &Tt_goods_info::N2Click);
}

Tt_goods_info::~Tt_goods_info() = default;

Dataset *Tt_goods_info::list() const
{
    // The shared goods dataset of t_dm, or null without it.
    return t_dm ? t_dm->goodsinfo : nullptr;
}

// --- form life -------------------------------------------------------------------

void Tt_goods_info::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // FormShow runs on the first show only, so the mode, picker state and opener controls are all
    // fixed from then on.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_goods_info::hideEvent(QHideEvent *event)
{
    // The help box is hidden before the base class handles the hide.
    HelpBox::hide(QLatin1String(HelpBoxName));
    Tt_base_1::hideEvent(event);
}

void Tt_goods_info::FormShow()
{
    // The mode stays what it was when the form was shown.
    m_mode = goodsinfomode;
    // Fills m_pickerMode and says whether the mode picks. Only a picker shows 商品选择, and only a
    // non-picker shows the class panel switch.
    m_picker = GoodsList::pickerMode(m_mode, &m_pickerMode);
    btn21->setVisible(m_picker);
    pnl7->setVisible(!m_picker);
    enableOpeners();
    showForm();
}

void Tt_goods_info::enableOpeners()
{
    // Forms of other parts of the program open when they are installed.
    btn2->setEnabled(FormRegistry::contains(QStringLiteral("Tt_goods_price")));
    btn3->setEnabled(FormRegistry::contains(QStringLiteral("Tt_goods_price_detail")));
    btn4->setEnabled(FormRegistry::contains(QStringLiteral("Tt_store_fb")));
    btn20->setEnabled(FormRegistry::contains(QStringLiteral("Tt_qcdr")));
    // 新增, 修改 and 复制 all open Tt_goods_wh, so they share one check.
    const bool editor = FormRegistry::contains(QStringLiteral("Tt_goods_wh"));
    btn5->setEnabled(editor);
    btn6->setEnabled(editor);
    btn1->setEnabled(editor);
}

// The showing of the form, run again after every change made with the class panel.
void Tt_goods_info::showForm()
{
    {
        // The blocker's scope ends at the closing brace, so only the restoring of the index is
        // silent and cbb2Change does not run.
        const QSignalBlocker block(cbb2);
        QString remembered;
        // Without a configuration, or with nothing stored, the first search field is chosen.
        if (Config::exists())
            remembered = Config::ini().readString(QStringLiteral("CHAXUN"), QLatin1String(SearchFieldKey));
        // A remembered caption that is no longer an item leaves no field chosen.
        cbb2->setCurrentIndex(remembered.isEmpty() ? 0 : cbb2->findText(remembered));
    }
    HelpBox::show(QLatin1String(HelpBoxName));
    guarded([this] { LoadCategoryTree(tv1, Sql::connection(), CategoryTable::goodsClasses()); });
    // Each run hides the class panel again, so a successful class edit also closes the panel.
    pnl19->setVisible(false);
    setClassBoxesEditable(false);
    listByMode();
}

void Tt_goods_info::listByMode()
{
    // The main-menu list shows all goods without a wait message and puts focus in the search box.
    if (!m_picker) {
        runList(GoodsList::allGoods(), QString());
        cxtxtdt1->setFocus();
        return;
    }
    QWidget *kindCombo = Pick::findControl(m_pickerMode.form, m_pickerMode.kindCombo);
    QWidget *textBox = Pick::findControl(m_pickerMode.form, m_pickerMode.textBox);
    QWidget *warehouse = Pick::findControl(m_pickerMode.form, m_pickerMode.warehouseBox);
    // The opener's combo index chooses the kind only for ByKind listings; every other listing
    // passes 0.
    const int kind = m_pickerMode.listing == GoodsPickerMode::Listing::ByKind ? indexOf(kindCombo) : 0;
    const GoodsQuery q = GoodsList::callerQuery(m_pickerMode, kind, textOf(textBox), textOf(warehouse));
    // The query may rewrite the opener's text box, for example to normalise what was typed there.
    if (q.boxChanged)
        Pick::writeValue(textBox, q.boxText);
    if (!q.runs) {
        // Nothing the opener asked for: the picker offers nothing rather than
        // the rows of an earlier listing.
        if (Dataset *ds = list())
            ds->close();
        if (!q.error.isEmpty())
            Dialogs::message(this, q.error, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }
    runList(q);
    // A label-queue picker keeps the focus where it is and never reports an empty result.
    if (m_pickerMode.labelQueue)
        return;
    cxgrd1->view()->setFocus();
    // An opened but empty result reports that no goods were found, pointing at the opener's text
    // box.
    if (Dataset *ds = list(); ds && ds->isActive() && ds->isEmpty())
        Pick::nothingFound(this, textBox, Pick::noGoodsFound());
}

bool Tt_goods_info::runList(const GoodsQuery &query)
{
    // Returns false without a dataset. Otherwise the dataset is closed, given the SQL and every
    // named parameter, reopened, and guarded's result is returned.
    Dataset *ds = list();
    if (!ds)
        return false;
    return guarded([&] {
        ds->close();
        ds->setSql(query.sql);
        for (auto it = query.params.constBegin(); it != query.params.constEnd(); ++it)
            ds->setParam(it.key(), it.value());
        ds->open();
    });
}

bool Tt_goods_info::runList(const QString &sql, const QString &waitText)
{
    // The wait message is cleared with an empty text after the query, whether or not it succeeded.
    if (!waitText.isEmpty())
        ShowWait(waitText);
    GoodsQuery q;
    q.sql = sql;
    const bool ok = runList(q);
    if (!waitText.isEmpty())
        ShowWait(QString());
    return ok;
}

void Tt_goods_info::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
}

// --- search ------------------------------------------------------------------------

void Tt_goods_info::btn8Click()
{
    // The query is built from the chosen field index, exact matching when rb2 is checked, and the
    // raw box text.
    const GoodsQuery q = GoodsList::ownSearch(cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    if (!q.error.isEmpty()) {
        // The list stays as it was.
        Dialogs::message(this, q.error, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return;
    }
    // A query that does not run and reports no error changes nothing.
    if (q.runs)
        runList(q);
}

void Tt_goods_info::cbb2Change()
{
    // The box is cleared because text typed for one field may not suit the next, for example when
    // the new field accepts digits only.
    Config::remember(QStringLiteral("CHAXUN"), QLatin1String(SearchFieldKey), cbb2->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

bool Tt_goods_info::cxtxtdt1KeyPress(int key, const QString &)
{
    // Enter is consumed after starting the search; other keys go on to the box.
    if (isEnterKey(key)) {
        btn8Click();
        return true;
    }
    return false;
}

void Tt_goods_info::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    if (!node || !node->isSelected())
        return;
    // Lists goods by a condition built from the clicked node on the class field, then shows the
    // node in the class panel's boxes.
    runList(GoodsList::classQuery(SubtreeConditionOf(node, QStringLiteral("class"), false)));
    edt11->setText(node->text(0));
    guarded([&] {
        // Unlike the tree editor form, this looks up the remark by the untrimmed node text.
        edt18->setText(CategoryTreeEditor(Sql::connection(), CategoryTable::goodsClasses()).remarkOf(node->text(0)));
    });
    edt17->setText(node->parent() ? node->parent()->text(0) : QString());
}

void Tt_goods_info::btn15Click()
{
    runList(GoodsList::goodsInStock(), QStringLiteral("正在查询库存中商品信息,请稍候..."));
}

void Tt_goods_info::btn16Click()
{
    runList(GoodsList::bundleGoods(), QStringLiteral("正在查询捆绑商品信息,请稍候..."));
}

void Tt_goods_info::btn22Click()
{
    runList(GoodsList::tradeUpGoods(), QStringLiteral("正在查询换购商品信息,请稍候..."));
}

// --- the grid and the pick ---------------------------------------------------------------

void Tt_goods_info::cxgrd1Click()
{
    Dataset *ds = list();
    // Needs a current row; an empty list or no current record leaves lbl1 as it was.
    if (!ds || ds->isEmpty() || ds->recNo() < 0)
        return;
    guarded([&] {
        lbl1->setText(GoodsList::stockLine(Sql::connection(), int(ds->asInteger(QStringLiteral("goodsid"))),
                                           ds->asString(QStringLiteral("goods"))));
    });
}

void Tt_goods_info::cxgrd1DblClick()
{
    // Mode 3 adds the row to the label queue on double click, whether or not it is a picker mode.
    if (m_mode == 3) {
        addLabel();
        return;
    }
    // Other pickers pick on double click only when the mode allows it; the main-menu list ignores
    // double clicks.
    if (m_picker && m_pickerMode.pickOnDoubleClick)
        pick();
}

void Tt_goods_info::cxgrd1Enter()
{
    // In the main-menu list, Enter in the grid sends focus back to the search box for the next
    // search.
    if (m_picker)
        pick();
    else
        cxtxtdt1->setFocus();
}

void Tt_goods_info::btn21Click()
{
    pick();
}

void Tt_goods_info::addLabel()
{
    Dataset *ds = list();
    if (!ds || ds->isEmpty() || ds->recNo() < 0)
        return;
    // Queues the current row's goods key for a barcode label.
    guarded([&] { GoodsLabelQueue::add(Sql::connection(), int(ds->asInteger(QStringLiteral("goodsid")))); });
}

void Tt_goods_info::pick()
{
    Dataset *ds = list();
    // A pick needs picker mode and a current row; otherwise nothing is written and the form stays
    // open.
    if (!m_picker || !ds || ds->isEmpty() || ds->recNo() < 0)
        return;
    if (m_pickerMode.labelQueue) {
        addLabel();  // the picker stays open for the next goods
        return;
    }
    const QString name = ds->asString(QStringLiteral("goods"));
    const int goodsid = int(ds->asInteger(QStringLiteral("goodsid")));
    // Purchase-forbidden goods are refused only when the mode asks for it; stopped goods (ty) are
    // always refused. Both refusals keep the form open.
    if (m_pickerMode.refusePurchaseForbidden && ds->asBool(QStringLiteral("spjr"))) {
        Dialogs::showMessage(QStringLiteral("商品:") + name + QStringLiteral("已禁入"), this);
        return;
    }
    if (ds->asBool(QStringLiteral("ty"))) {
        Dialogs::showMessage(QStringLiteral("商品:") + name + QStringLiteral("已停用"), this);
        return;
    }
    const GoodsPickerMode &m = m_pickerMode;
    // What the pick writes is read first, so that a failed read writes nothing.
    QString price;
    QString bundleName;
    // Only the price is read here. If the read fails the method returns before anything is
    // written, and the form stays open.
    const bool read = guarded([&] {
        switch (m.price) {
        case GoodsPickerMode::Price::None: break;
        // The opener's cbb2 text names the price strategy to apply.
        case GoodsPickerMode::Price::StrategyOfCombo:
            price = GoodsList::strategyPriceText(Sql::connection(), goodsid,
                                                 textOf(Pick::findControl(m.form, QStringLiteral("cbb2"))).trimmed());
            break;
        // The price comes from chargedPriceText using the trimmed text of the opener's cxtxtdt3.
        case GoodsPickerMode::Price::StrategyOfText:
            price = GoodsList::chargedPriceText(Sql::connection(), goodsid,
                                                textOf(Pick::findControl(m.form, QStringLiteral("cxtxtdt3"))).trimmed());
            break;
        // The strategy is always 零售价, whatever the opener shows.
        case GoodsPickerMode::Price::Retail:
            price = GoodsList::strategyPriceText(Sql::connection(), goodsid, QStringLiteral("零售价"));
            break;
        case GoodsPickerMode::Price::UnitCost:
            // The cost depends on the opener's cbb2 index and its cbb1 text.
            price = GoodsList::unitCostText(Sql::connection(), goodsid, indexOf(Pick::findControl(m.form, QStringLiteral("cbb2"))),
                                            textOf(Pick::findControl(m.form, QStringLiteral("cbb1"))));
            break;
        }
    });
    if (!read)
        return;
    QWidget *status = Pick::findControl(m.form, m.statusLabel);
    // Bundle modes write the bundle name into the opener's name box; the others write the goods
    // key into its key label.
    if (m.bundleName) {
        bundleName = GoodsList::bundleGoodsName(name, ds->asBool(QStringLiteral("kb")));
        Pick::writeValue(status, QStringLiteral("正在处理被捆绑成的新商品:\"") + bundleName + QStringLiteral("\"..."));
        Pick::writeValue(Pick::findControl(m.form, m.nameBox), bundleName);
    } else {
        // With prefix P, goodsid 12 and goods X, the status reads "P[12]X...".
        Pick::writeValue(status, m.statusPrefix + QLatin1Char('[') + QString::number(goodsid) + QLatin1Char(']') + name
                                     + QStringLiteral("..."));
        Pick::writeValue(Pick::findControl(m.form, m.keyLabel), QString::number(goodsid));
    }
    // The status label, if the opener has one, is made visible after being written.
    if (status)
        status->setVisible(true);
    // The price box is written only for modes that read a price.
    if (m.price != GoodsPickerMode::Price::None)
        Pick::writeValue(Pick::findControl(m.form, m.priceBox), price);
    // The form closes before focus is set, so the focus lands on the opener's control.
    close();
    Pick::focus(m.form, m.focus);
}

// --- maintenance -------------------------------------------------------------------

// The maintenance buttons (goods and class panel) reached from a document's
// picker ask for the same right as the goods list of the main menu.
bool Tt_goods_info::mayMaintain()
{
    // The main-menu list asks for no extra right here.
    if (!m_picker)
        return true;
    return Rights::require(QString::fromUtf8(MaintenanceRight), Rights::Wording::A, this);
}

void Tt_goods_info::openEditor(int editorMode)
{
    // goodswhmode must be set before opening, since the editor reads it; 1, 2 and 3 go with 新增, 修改
    // and 复制.
    goodswhmode = editorMode;
    FormRegistry::openModal(QStringLiteral("Tt_goods_wh"), this);
}

void Tt_goods_info::btn5Click()
{
    if (mayMaintain())
        openEditor(1);
}

void Tt_goods_info::btn6Click()
{
    Dataset *ds = list();
    // Modify and copy need a non-empty list; 新增 does not.
    if (ds && !ds->isEmpty() && mayMaintain())
        openEditor(2);
}

void Tt_goods_info::btn1Click()
{
    Dataset *ds = list();
    if (ds && !ds->isEmpty() && mayMaintain())
        openEditor(3);
}

void Tt_goods_info::btn7Click()
{
    Dataset *ds = list();
    // The right is asked for only after a current row is known.
    if (!ds || ds->isEmpty() || ds->recNo() < 0 || !mayMaintain())
        return;
    const int goodsid = int(ds->asInteger(QStringLiteral("goodsid")));
    const QString name = ds->asString(QStringLiteral("goods"));
    QString refusal;
    // A refusal (for example, goods still in use) is shown before the user is asked to confirm; a
    // failed check stops silently.
    if (!guarded([&] { refusal = GoodsList::deletionRefusal(Sql::connection(), goodsid); }))
        return;
    if (!refusal.isEmpty()) {
        Dialogs::message(this, QStringLiteral("不能删除商品\"%1\"：%2。").arg(name, refusal), QStringLiteral("小提示"),
                         Dialogs::Icon::Warning);
        return;
    }
    if (!Dialogs::askYesNo(this,
                           QStringLiteral("确定删除商品\"") + name
                               + QStringLiteral("\"信息吗?如果点击“是”,所有关于该商品的记录及业务历程的窗口也将不再显示本商品信息！"),
                           QStringLiteral("小提示")))
        return;
    bool deleted = false;
    // The delete itself can still refuse and fill refusal, which is then shown with the same
    // wording.
    if (!guarded([&] { deleted = GoodsList::deleteGoods(Sql::connection(), goodsid, &refusal); }))
        return;
    if (!deleted) {
        Dialogs::message(this, QStringLiteral("不能删除商品\"%1\"：%2。").arg(name, refusal), QStringLiteral("小提示"),
                         Dialogs::Icon::Warning);
        return;
    }
    // The row leaves the list too; the rest of the list stays as it is.
    guarded([&] {
        // The remembered row is kept after reopening where possible. When the deleted row was the
        // last one, the cursor moves to the new last row.
        const int row = ds->recNo();
        ds->open();
        if (!ds->isEmpty())
            ds->moveTo(qMin(row, ds->recordCount() - 1));
    });
    // Clears the stock line of the deleted goods.
    lbl1->clear();
}

void Tt_goods_info::btn2Click()
{
    // Here the right is asked for before the list check; btn4Click asks in the other order.
    if (!Rights::require(QStringLiteral("价格维护"), Rights::Wording::A, this))
        return;
    Dataset *ds = list();
    if (!ds || ds->isEmpty())
        return;
    // goodspricemode must be set before the price form opens.
    goodspricemode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_goods_price"), this);
}

void Tt_goods_info::btn3Click()
{
    if (!Rights::require(QStringLiteral("价格查询"), Rights::Wording::A, this))
        return;
    FormRegistry::openModal(QStringLiteral("Tt_goods_price_detail"), this);
}

void Tt_goods_info::btn4Click()
{
    Dataset *ds = list();
    if (!ds || ds->isEmpty())
        return;
    if (!Rights::require(QStringLiteral("库存分布"), Rights::Wording::A, this))
        return;
    // storefbmode 4 is set before Tt_store_fb opens.
    storefbmode = 4;
    FormRegistry::openModal(QStringLiteral("Tt_store_fb"), this);
}

void Tt_goods_info::btn20Click()
{
    if (!Rights::require(QStringLiteral("数据导入"), Rights::Wording::B, this))
        return;
    // This opener uses the B wording of the right check, unlike the others.
    qcdrmode = 1;
    FormRegistry::openModal(QStringLiteral("Tt_qcdr"), this);
}

void Tt_goods_info::btn14Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_goods_info::btn13Click()
{
    // Pops up the print menu built in the constructor at the cursor.
    pm1->popupAtCursor();
}

void Tt_goods_info::btn12Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_goods_info::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_goods_info::btn9Click()
{
    close();
}

void Tt_goods_info::N1Click()
{
    addLabel();
}

void Tt_goods_info::N2Click()
{
    Dataset *ds = list();
    // Does nothing unless there is a list and the label queue is available.
    if (!ds || !GoodsLabelQueue::available())
        return;
    // The list is replaced by all goods before the keys are collected, so every goods is queued
    // whatever search was showing.
    if (!runList(GoodsList::allGoods(), QString()))
        return;
    QVector<int> keys;
    // The column is looked up once, and each row's value is read by index.
    const int column = ds->fieldIndex(QStringLiteral("goodsid"));
    for (int row = 0; row < ds->recordCount(); ++row)
        keys << ds->valueAt(row, column).toInt();
    guarded([&] { GoodsLabelQueue::add(Sql::connection(), keys); });
}

// --- class panel -----------------------------------------------------------------------

void Tt_goods_info::btn11Click()
{
    // The panel's visibility toggles with each press; showForm hides it again.
    pnl19->setVisible(!pnl19->isVisible());
}

void Tt_goods_info::setClassBoxesEditable(bool editable)
{
    const QString style = editable ? QString() : QStringLiteral("QLineEdit { background-color: %1; }").arg(QLatin1String(SkyBlue));
    for (QLineEdit *e : {edt11, edt17, edt18}) {
        e->setReadOnly(!editable);
        e->setStyleSheet(style);
    }
}

void Tt_goods_info::setSaving(QPushButton *button, bool saving, const QString &firstCaption)
{
    button->setText(saving ? QStringLiteral("保存") : firstCaption);
    button->setStyleSheet(saving ? QStringLiteral("color: red;") : QString());
}

// Order: message, parent box, caption, then the full showForm only after a write; showForm reloads
// the tree, locks the boxes, hides the panel and relists.
void Tt_goods_info::showClassEdit(const TreeEditResult &r, QPushButton *button, const QString &firstCaption)
{
    if (!r.message.isEmpty())
        Dialogs::showMessage(r.message, this);
    if (r.clearParent)
        edt17->clear();
    if (r.resetButton)
        setSaving(button, false, firstCaption);
    if (r.written)
        showForm();
}

void Tt_goods_info::btn17Click()
{
    if (!mayMaintain())
        return;
    // Unlike the tree editor form, the boxes are unlocked only on the arming press.
    if (btn17->text() != QStringLiteral("保存")) {
        setClassBoxesEditable(true);
        focusForTyping(edt11);
        setSaving(btn17, true, QStringLiteral("新增"));
        return;
    }
    guarded([&] {
        showClassEdit(CategoryTreeEditor(Sql::connection(), CategoryTable::goodsClasses()).addNode(edt11->text(), edt17->text(), edt18->text()),
                      btn17, QStringLiteral("新增"));
    });
}

void Tt_goods_info::btn18Click()
{
    if (!mayMaintain())
        return;
    if (btn18->text() != QStringLiteral("保存")) {
        setClassBoxesEditable(true);
        focusForTyping(edt11);
        // The name at arming time is kept so modify can find the class after edt11 is retyped.
        m_oldClassName = edt11->text();
        setSaving(btn18, true, QStringLiteral("修改"));
        return;
    }
    guarded([&] {
        showClassEdit(CategoryTreeEditor(Sql::connection(), CategoryTable::goodsClasses())
                          .modify(m_oldClassName, edt11->text(), edt17->text(), edt18->text()),
                      btn18, QStringLiteral("修改"));
    });
}

void Tt_goods_info::btn19Click()
{
    if (!mayMaintain())
        return;
    QTreeWidgetItem *node = tv1->currentItem();
    // Both a non-empty name box and a selected class node are required.
    if (edt11->text().trimmed().isEmpty() || !node || !node->isSelected()) {
        Dialogs::showMessage(QStringLiteral("\n请选择将要删除的分类！"), this);
        return;
    }
    guarded([&] {
        // The class removed is the selected node's name, whatever the name box shows.
        const TreeEditResult r = CategoryTreeEditor(Sql::connection(), CategoryTable::goodsClasses()).remove(node->text(0), true);
        if (!r.message.isEmpty())
            Dialogs::showMessage(r.message, this);
        // After a removal, showForm reloads the tree and the list and hides the panel.
        if (r.written)
            showForm();
    });
}
