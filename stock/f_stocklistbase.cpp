/*
 * Makes the shared pieces of the two stock lists and the behaviour behind them. Each builder
 * creates its widgets, stores them in the public members and connects them, so the form must call
 * a builder before touching its members: makeGrid before addQuantityColumns and finishGrid,
 * searchRow before anything using cbb2 or cxtxtdt1, treeColumn before reloadTree. Listing,
 * searching and tree clicks all reopen the one Kind dataset through list(), using the Kind's
 * select as the base statement. Tree maintenance is handed to a CategoryPanel, which calls the
 * form's FormShow after each change.
 */
#include "stock/f_stocklistbase.h"
#include "app/formkit.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "database/f_dm.h"
#include "masterdata/treepanel.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "stock/categorypanel.h"
#include "stock/stocklists.h"

// Only the Kind is stored; every widget member stays null until the builder that makes it runs.
Tt_stocklistbase::Tt_stocklistbase(const Kind &kind, QWidget *parent) : Tt_base_1(parent), m_kind(kind)
{
}

QHBoxLayout *Tt_stocklistbase::topRow(const QList<QPushButton *> &ownButtons, bool shrinkButtons)
{
    auto *top = new QHBoxLayout;
    // resetToNew writes the same title back into this label.
    cxlbl5 = named(new QLabel(m_kind.title), QStringLiteral("cxlbl5"));
    cxlbl5->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    top->addWidget(cxlbl5);
    top->addStretch(1);
    btn14 = namedButton(QStringLiteral("导出"), QStringLiteral("btn14"), this);
    btn13 = namedButton(QStringLiteral("打印"), QStringLiteral("btn13"), this);
    btn12 = namedButton(QStringLiteral("计算"), QStringLiteral("btn12"), this);
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"), this);
    btn9 = namedButton(QStringLiteral("退出"), QStringLiteral("btn9"), this);
    // A stretch sits between the title and the buttons, so the buttons are pushed to the right end
    // of the row.
    QList<QPushButton *> all = ownButtons;
    all << btn14 << btn13 << btn12 << btn10 << btn9;
    for (QPushButton *b : all)
        top->addWidget(shrinkButtons ? shrinkingToCaption(b) : b);

    connect(btn14, &QPushButton::clicked, this, &Tt_stocklistbase::btn14Click);
    connect(btn13, &QPushButton::clicked, this, &Tt_stocklistbase::btn13Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_stocklistbase::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_stocklistbase::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_stocklistbase::btn9Click);
    return top;
}

QWidget *Tt_stocklistbase::treeColumn(const QString &nameLabel, const QString &parentLabel, QFrame *holder)
{
    auto *left = new QVBoxLayout;
    tv1 = named(new QTreeWidget, QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    left->addWidget(tv1, 1);
    // The panel's widgets are copied into the members the form and CategoryPanel use; its add
    // button is created under the name btn17.
    const TreePanel treePanel = buildTreePanel(this, nameLabel, parentLabel, QStringLiteral("btn17"));
    pnl19 = treePanel.panel;
    edt11 = treePanel.name;
    edt17 = treePanel.parent;
    edt18 = treePanel.remark;
    btn17 = treePanel.add;
    btn18 = treePanel.modify;
    btn19 = treePanel.remove;
    left->addWidget(pnl19);
    // With a holder, btn11 sits in a margin-free layout on that frame and the frame goes into the
    // column; without one, btn11 is added directly.
    if (holder) {
        auto *holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        btn11 = namedButton(QStringLiteral("分类操作"), QStringLiteral("btn11"), this);
        holderLayout->addWidget(btn11);
        left->addWidget(holder);
    } else {
        btn11 = namedButton(QStringLiteral("分类操作"), QStringLiteral("btn11"), this);
        left->addWidget(btn11);
    }
    auto *leftBox = new QWidget;
    leftBox->setLayout(left);
    // The left column keeps a fixed width of 200 whatever the window size.
    leftBox->setFixedWidth(200);

    // The lambda only stores the call, so the pure virtual FormShow is not reached during
    // construction; the panel runs it after a tree change, which reloads the list.
    m_panel = new CategoryPanel(this, {tv1, edt11, edt17, edt18, btn17, btn18, btn19}, m_kind.tree,
                                [this] { FormShow(); });
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    connect(btn11, &QPushButton::clicked, this, &Tt_stocklistbase::btn11Click);
    connect(btn17, &QPushButton::clicked, this, &Tt_stocklistbase::btn17Click);
    connect(btn18, &QPushButton::clicked, this, &Tt_stocklistbase::btn18Click);
    connect(btn19, &QPushButton::clicked, this, &Tt_stocklistbase::btn19Click);
    return leftBox;
}

void Tt_stocklistbase::makeGrid(const QString &firstCaption, const QString &firstField)
{
    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->view()->setObjectName(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    cxgrd1->addColumn(firstCaption, firstField);
    GridColumn code;
    code.caption = QStringLiteral("代号");
    code.field = QStringLiteral("goodsid");
    code.width = 60;
    // Equal neighbouring codes are merged into one cell.
    code.mergeEqual = true;
    cxgrd1->addColumn(code);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"));
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 100);
}

void Tt_stocklistbase::addQuantityColumns()
{
    cxgrd1->addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("成本"), QStringLiteral("price"), QStringLiteral("0.00"));
    cxgrd1->addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
}

void Tt_stocklistbase::finishGrid()
{
    GridColumn remark;
    remark.caption = QStringLiteral("备注");
    remark.field = QStringLiteral("bz");
    remark.width = 120;
    remark.memo = true;
    cxgrd1->addColumn(remark);
    // Footer: the row count on goods and the sums of total and amount, each shown with its own
    // format.
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("total"), QStringLiteral("0.00"));
    cxgrd1->addFooterItem(SummaryKind::Sum, QStringLiteral("amount"), QStringLiteral("0.00"));
    cxgrd1->setFooterVisible(true);
    cxgrd1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    // The dataset is bound last, after every column the form added.
    cxgrd1->setDataset(m_kind.dataset);
}

QHBoxLayout *Tt_stocklistbase::searchRow()
{
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("查询方式")));
    cbb2 = named(new QComboBox, QStringLiteral("cbb2"));
    cbb2->addItems(StockLists::searchItems());
    bottom->addWidget(cbb2);
    rb1 = named(new QRadioButton(QStringLiteral("模糊查询")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("精确查询")), QStringLiteral("rb2"));
    rb1->setChecked(true);
    bottom->addWidget(rb1);
    bottom->addWidget(rb2);
    bottom->addWidget(new QLabel(QStringLiteral("编码")));
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    // The goods code takes digits only.
    acceptDigitsOnly(cxtxtdt1, [this] { return cbb2 && cbb2->currentIndex() == 1; });
    bottom->addWidget(cxtxtdt1, 1);
    btn8 = namedButton(QStringLiteral("查询"), QStringLiteral("btn8"), this);
    btn8->setToolTip(QStringLiteral("模糊查询"));
    bottom->addWidget(btn8);
    // Connected after addItems, so filling the combo, which moves it to index 0, neither writes
    // the config nor clears the text box.
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Tt_stocklistbase::cbb2Change);
    return bottom;
}

void Tt_stocklistbase::makePrintMenu()
{
    Dataset *rows = m_kind.dataset;
    // One print entry titled as the form; the rows and the columns are both taken at print time
    // from the dataset and the grid.
    pm1 = new PrintMenu(QList<PrintMenu::Entry>{{m_kind.title, m_kind.title}}, [rows] { return rows; }, this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });
}

// --- the list -------------------------------------------------------------------------

void Tt_stocklistbase::list(const QString &statement, const QVariantMap &params)
{
    guarded([&] { m_kind.dataset->open(statement, params); });
}

QString Tt_stocklistbase::listAll() const
{
    return m_kind.select;
}

bool Tt_stocklistbase::hasRows() const
{
    Dataset *q = m_kind.dataset;
    // A row counts only when the query is open, not empty and positioned on a record.
    return q->isActive() && !q->isEmpty() && q->recNo() >= 0;
}

void Tt_stocklistbase::restoreSearchField()
{
    // Signals are blocked so restoring does not run cbb2Change. Index 0 is used when there is no
    // config, no remembered text, or text that is no longer an item.
    const QSignalBlocker block(cbb2);
    int item = 0;
    if (Config::exists()) {
        const QString chosen = Config::ini().readString(QStringLiteral("CHAXUN"), m_kind.searchKey);
        if (!chosen.isEmpty() && cbb2->findText(chosen) >= 0)
            item = cbb2->findText(chosen);
    }
    cbb2->setCurrentIndex(item);
}

void Tt_stocklistbase::resetToNew()
{
    // Neither the list contents nor the search field are touched here.
    cxlbl5->setText(m_kind.title);
    rb1->setChecked(true);
    cxtxtdt1->clear();
    cxgrd1->clearSort();
    cxgrd1->view()->verticalScrollBar()->setValue(0);
    cxgrd1->view()->horizontalScrollBar()->setValue(0);
}

void Tt_stocklistbase::reloadTree()
{
    guarded([this] {
        LoadCategoryTree(tv1, t_dm->connection(), m_kind.tree);
        tv1->collapseAll();
    });
    // The panel is hidden, made read only and its buttons reset even when loading the tree fails
    // inside guarded.
    pnl19->setVisible(false);
    m_panel->setEditable(false);
    m_panel->resetButtons();
}

// --- search ---------------------------------------------------------------------------

void Tt_stocklistbase::search(bool emptyOnRefusal)
{
    // Example: with the goods code field chosen and text that is not a whole number, the search
    // does not run and c.error says why.
    const SearchCondition c = StockLists::searchCondition(cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text());
    if (!c.runs) {
        // Closing the query empties the grid; a refusal without error text stays silent.
        if (emptyOnRefusal)
            guarded([this] { m_kind.dataset->close(); });
        if (!c.error.isEmpty())
            Dialogs::showMessage(c.error, this);
        return;
    }
    // The statement is built on the Kind's select, so searches stay on the same table as the full
    // list.
    list(StockLists::statement(m_kind.select, c), c.params);
}

void Tt_stocklistbase::cbb2Change()
{
    // The text, not the index, is remembered, which is what restoreSearchField matches on.
    Config::remember(QStringLiteral("CHAXUN"), m_kind.searchKey, cbb2->currentText(), this);
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

// --- the tree -------------------------------------------------------------------------

void Tt_stocklistbase::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    // Only a selected current item narrows the list.
    if (!node || !node->isSelected())
        return;
    const SubtreeCondition c = SubtreeConditionOf(node, m_kind.treeColumn, true);
    // With no condition the whole table is listed; otherwise the clause is appended, e.g. "select
    // * from t_stock_detail where " plus c.sql, so the Kind's select must carry no where of its
    // own.
    const QString sql = c.isEmpty() ? listAll() : listAll() + " where " + c.sql;
    list(sql, c.params);
    // The panel then shows the clicked node, in a guarded block of its own.
    guarded([&] { m_panel->showNode(node); });
}

void Tt_stocklistbase::btn11Click()
{
    // Only toggles the panel; whether it can be edited is left to CategoryPanel.
    pnl19->setVisible(!pnl19->isVisible());
}

void Tt_stocklistbase::btn17Click()
{
    // After a change here the panel calls FormShow, which reloads the tree and the list.
    guarded([this] { m_panel->addClick(); });
}

void Tt_stocklistbase::btn18Click()
{
    guarded([this] { m_panel->modifyClick(); });
}

void Tt_stocklistbase::btn19Click()
{
    guarded([this] { m_panel->removeClick(); });
}

// --- tools ----------------------------------------------------------------------------

void Tt_stocklistbase::btn14Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_stocklistbase::btn13Click()
{
    // The menu opens at the mouse position.
    pm1->popupAtCursor();
}

void Tt_stocklistbase::btn12Click()
{
    ShellLaunch::runCalculator(this);
}

void Tt_stocklistbase::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_stocklistbase::btn9Click()
{
    // close() runs the form's closeEvent, where Tt_stock hides its help box.
    close();
}
