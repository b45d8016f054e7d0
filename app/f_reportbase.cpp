/*
 * Builds the common report form: a tool bar, a date panel, an optional search panel, an optional
 * class tree beside the grid, and an exit bar, all stacked in one vertical layout. Derived forms
 * call the setters while they are being constructed. The first showEvent then runs FormShow once,
 * which restores the remembered search field, loads the tree, sets the first date range, empties
 * the shared dataset and calls FirstQuery. Every search path (the query button, Enter in the
 * search box, a tree click) ends in runSearch, which merges the class and search conditions into
 * one statement and passes it to runQuery, which opens the dataset under a stoppable wait window.
 */
#include "app/f_reportbase.h"
#include "app/formkit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "database/f_dm.h"
#include "database/linelisting.h"
#include "app/fmain.h"
#include "app/pick.h"
#include "platform/formwait.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

namespace {

// The background fill that panel() gives the date and search panels.
const char *const SkyBlue = "#A6CAF0";

// Keys of the search box reach it through here, after the form's own key
// preview (Esc) has seen them.
class SearchBoxKeys : public QObject
{
public:
    // Parented to the form, so the filter is deleted along with it.
    explicit SearchBoxKeys(Tt_reportbase *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // True means the form consumed Enter or dropped a non-digit typed into a numeric
            // field; returning true keeps that key from reaching the line edit.
            if (m_form->cxtxtdt1KeyPress(key))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Tt_reportbase *m_form;
};

// With skyBlue set, autoFillBackground is needed for the palette's Window colour to be painted at
// all; without it a child frame stays transparent.
QFrame *panel(const char *name, bool skyBlue)
{
    auto *f = new QFrame;
    f->setObjectName(QLatin1String(name));
    if (skyBlue) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, QColor(QLatin1String(SkyBlue)));
        f->setPalette(p);
    }
    return f;
}

QPushButton *button(const QString &caption, const char *name, int width = 0)
{
    auto *b = namedButton(caption, QLatin1String(name));
    // A width of 0 leaves the button at its natural size; any other width fixes both the width and
    // a height of 23.
    if (width)
        b->setFixedSize(width, 23);
    return b;
}

} // namespace

Tt_reportbase::Tt_reportbase(QWidget *parent) : Tt_base_1(parent)
{
    // Tool bar: the title at the left, the tool buttons at the right.
    bvl1 = panel("bvl1", false);
    bvl1->setFrameShape(QFrame::Panel);
    bvl1->setFrameShadow(QFrame::Raised);
    bvl1->setFixedHeight(42);
    cxlbl5 = new QLabel;
    cxlbl5->setObjectName(QStringLiteral("cxlbl5"));
    QFont titleFont = formFont();
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    cxlbl5->setFont(titleFont);
    cxlbl5->setStyleSheet(QStringLiteral("color: blue;"));
    btn14 = button(QStringLiteral("导出"), "btn14", 59);
    btn13 = button(QStringLiteral("打印"), "btn13", 59);
    btn12 = button(QStringLiteral("计算"), "btn12", 59);
    btn10 = button(QStringLiteral("帮助"), "btn10", 59);
    m_toolLayout = new QHBoxLayout(bvl1);
    m_toolLayout->setContentsMargins(8, 2, 8, 2);
    m_toolLayout->addWidget(cxlbl5);
    m_toolLayout->addStretch(1);
    // Buttons appear left to right in this order; addToolButton later inserts before btn14, so
    // extra buttons sit left of these.
    for (QPushButton *b : {btn14, btn13, btn12, btn10})
        m_toolLayout->addWidget(b);

    // Date panel.
    pnl3 = panel("pnl3", true);
    pnl3->setFixedHeight(31);
    cbb1 = new QComboBox;
    cbb1->setObjectName(QStringLiteral("cbb1"));
    // The combo index is what cbb1PropertiesChange hands to ApplyDatePreset, so the item order
    // must match the presets.
    cbb1->addItems(DatePresetNames());
    auto picker = [](const char *name) {
        auto *d = new QDateTimeEdit;
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    dtp1 = picker("dtp1");
    dtp2 = picker("dtp2");
    btn8 = button(QStringLiteral("查询"), "btn8");
    m_datePanelLayout = new QHBoxLayout(pnl3);
    m_datePanelLayout->setContentsMargins(8, 2, 8, 2);
    m_datePanelLayout->addWidget(new QLabel(QStringLiteral("起止时间:")));
    m_datePanelLayout->addWidget(cbb1);
    m_datePanelLayout->addWidget(new QLabel(QStringLiteral("起始")));
    m_datePanelLayout->addWidget(dtp1);
    m_datePanelLayout->addWidget(new QLabel(QStringLiteral("终止")));
    m_datePanelLayout->addWidget(dtp2);
    // btn8 starts in the date panel; setSearch moves it to the end of the search panel.
    m_datePanelLayout->addWidget(btn8);
    m_datePanelLayout->addStretch(1);

    // Search panel, hidden until the form configures a search.
    pnl5 = panel("pnl5", true);
    pnl5->setFixedHeight(32);
    cbb2 = new QComboBox;
    cbb2->setObjectName(QStringLiteral("cbb2"));
    rb1 = new QRadioButton(QStringLiteral("模糊查询"));
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("精确查询"));
    rb2->setObjectName(QStringLiteral("rb2"));
    auto *codeLabel = new QLabel(QStringLiteral("编码"));
    QFont codeFont(QStringLiteral("黑体"));
    codeFont.setPixelSize(20);
    codeLabel->setFont(codeFont);
    cxtxtdt1 = new QLineEdit;
    cxtxtdt1->setObjectName(QStringLiteral("cxtxtdt1"));
    QFont boxFont = formFont();
    boxFont.setPixelSize(19);
    cxtxtdt1->setFont(boxFont);
    // Filters the line edit itself, so Enter and dropped characters are handled before the edit
    // sees them.
    cxtxtdt1->installEventFilter(new SearchBoxKeys(this));
    m_searchPanelLayout = new QHBoxLayout(pnl5);
    m_searchPanelLayout->setContentsMargins(8, 2, 8, 2);
    m_searchPanelLayout->addWidget(new QLabel(QStringLiteral("查询方式:")));
    m_searchPanelLayout->addWidget(cbb2);
    m_searchPanelLayout->addWidget(rb1);
    m_searchPanelLayout->addWidget(rb2);
    m_searchPanelLayout->addWidget(codeLabel);
    m_searchPanelLayout->addWidget(cxtxtdt1, 1);
    pnl5->setVisible(false);

    // Class tree and grid.
    tv1 = new QTreeWidget;
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setFixedWidth(160);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stays hidden until setClassTree; the grid then takes the remaining width.
    tv1->setVisible(false);
    cxgrd1 = new DataGrid;
    cxgrd1->setObjectName(QStringLiteral("cxgrd1"));
    cxgrd1->setIndicatorWidth(40);
    cxgrd1->setIndicatorStyle(DataGrid::IndicatorStyle::Raised);
    cxgrd1->setFooterVisible(true);
    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(tv1);
    centre->addWidget(cxgrd1, 1);

    // Bottom panel.
    pnl2 = panel("pnl2", false);
    pnl2->setFixedHeight(41);
    btn9 = button(QStringLiteral("退出"), "btn9");
    auto *bottom = new QHBoxLayout(pnl2);
    bottom->addStretch(1);
    bottom->addWidget(btn9);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addWidget(bvl1);
    m_mainLayout->addWidget(pnl3);
    m_mainLayout->addWidget(pnl5);
    // Only the centre row stretches; every panel has a fixed height, so extra window height goes
    // to the tree and grid.
    m_mainLayout->addLayout(centre, 1);
    m_mainLayout->addWidget(pnl2);

    connect(btn8, &QPushButton::clicked, this, [this] { btn8Click(); });
    connect(cbb1, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { cbb1PropertiesChange(); });
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { cbb2Change(); });
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    // Moves the dataset's current row to the clicked row before DrillDown; a negative row leaves
    // the current row where it was.
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int row) {
        if (m_dataset && row >= 0)
            m_dataset->moveTo(row);
        DrillDown();
    });
    connect(btn13, &QPushButton::clicked, this, &Tt_reportbase::btn13Click);
    connect(btn14, &QPushButton::clicked, this, &Tt_reportbase::btn14Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_reportbase::btn12Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_reportbase::btn10Click);
    connect(btn9, &QPushButton::clicked, this, &Tt_reportbase::btn9Click);
}

Tt_reportbase::~Tt_reportbase()
{
    // A shown report gives its rows back however it ends.
    if (m_shown)
        DataGrid::releaseRows(m_dataset, this);
}

// --- configuration -----------------------------------------------------------

void Tt_reportbase::setTitle(const QString &title)
{
    cxlbl5->setText(title);
    // The title goes to both the label and the window caption.
    setWindowTitle(title);
}

void Tt_reportbase::setDataset(Dataset *dataset)
{
    m_dataset = dataset;
    // The form and the grid share one dataset; runQuery reopens it, and the grid shows whatever it
    // then holds.
    cxgrd1->setDataset(dataset);
}

void Tt_reportbase::setStatement(const ReportStatement &statement)
{
    m_statement = statement;
}

void Tt_reportbase::setSearch(const QList<SearchField> &fields, EmptyKeyRule rule, const QString &configKey,
                              const QString &param)
{
    m_fields = fields;
    m_emptyKeyRule = rule;
    m_configKey = configKey;
    m_searchParam = param;
    {
        // The blocker keeps the refill from firing cbb2Change, which would write the first caption
        // to config and clear the search box.
        const QSignalBlocker block(cbb2);
        cbb2->clear();
        for (const SearchField &f : fields)
            cbb2->addItem(f.caption);
    }
    // "查询" moves from the date panel to the end of the search panel.
    m_datePanelLayout->removeWidget(btn8);
    m_searchPanelLayout->addWidget(btn8);
    // An empty field list leaves the search panel hidden.
    pnl5->setVisible(!fields.isEmpty());
}

void Tt_reportbase::setClassTree(const CategoryTable &table, const QString &column)
{
    // The flag makes FormShow load the tree on the first show, not here.
    m_hasTree = true;
    m_treeTable = table;
    m_treeColumn = column;
    tv1->setVisible(true);
}

void Tt_reportbase::setTreeEmptyKeyRule(EmptyKeyRule rule)
{
    // From now on tv1Click uses this rule for every node, including the root.
    m_hasTreeRule = true;
    m_treeEmptyKeyRule = rule;
}

void Tt_reportbase::setTemplate(const QString &title, const QString &templateName, PrintMenu::Items items)
{
    m_templateTitle = title;
    m_templateName = templateName;
    // A second call replaces the menu. The dataset and columns are passed as callbacks, so the
    // menu reads them when it is used, not now.
    delete pm1;
    pm1 = new PrintMenu(QList<PrintMenu::Entry>{{title, templateName}}, [this] { return m_dataset; }, this, items);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setColumnsProvider([this] { return templateColumns(cxgrd1); });
    namePopupItems();
}

void Tt_reportbase::setPopupItemNames(const QString &design, const QString &print)
{
    m_designItemName = design;
    m_printItemName = print;
    namePopupItems();
}

void Tt_reportbase::namePopupItems()
{
    // Names set before setTemplate are only stored; setTemplate applies them once the menu exists.
    if (!pm1)
        return;
    // Only entry 0 exists, and either action may be null, so each one is checked.
    if (QAction *design = pm1->designAction(0))
        design->setObjectName(m_designItemName);
    if (QAction *print = pm1->printAction(0))
        print->setObjectName(m_printItemName);
}

void Tt_reportbase::setDatePanel(bool shown)
{
    pnl3->setVisible(shown);
}

void Tt_reportbase::setDrillDown(const QString &right, Rights::Wording wording, std::function<void()> open)
{
    m_drillRight = right;
    m_drillWording = wording;
    m_drillOpen = std::move(open);
}

void Tt_reportbase::setGrouping(const QString &field, const QString &caption, const QList<FooterItem> &groupSums,
                                bool groupFooter)
{
    cxgrd1->setGrouping(field, caption, groupSums, groupFooter);
}

void Tt_reportbase::setExitCaption(const QString &caption)
{
    btn9->setText(caption);
}

void Tt_reportbase::addToolButton(QPushButton *button)
{
    // Example: with [label, stretch, btn14, …] the first extra button goes in at index 2 and the
    // next at 3, so the added buttons keep their call order.
    m_toolLayout->insertWidget(m_toolLayout->indexOf(btn14), button);
}

void Tt_reportbase::insertPanel(QWidget *panel)
{
    // Example: in [bvl1, pnl3, pnl5, centre, pnl2] the panel goes in at index 3, so each later
    // panel lands above the earlier ones.
    m_mainLayout->insertWidget(m_mainLayout->indexOf(pnl5) + 1, panel);
}

bool Tt_reportbase::copyRangeFrom(const QString &opener)
{
    // qobject_cast yields null when the named control is missing or is not a date edit, and both
    // cases return false.
    auto *start = qobject_cast<QDateTimeEdit *>(Pick::findControl(opener, QStringLiteral("dtp1")));
    auto *end = qobject_cast<QDateTimeEdit *>(Pick::findControl(opener, QStringLiteral("dtp2")));
    if (!start || !end)
        return false;
    // Only the dates are copied; setRange stretches them to whole days.
    setRange(start->date(), end->date());
    return true;
}

// --- form life -----------------------------------------------------------------

void Tt_reportbase::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // showEvent fires on every show, for example after a restore, but FormShow runs only on the
    // first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_reportbase::hideEvent(QHideEvent *event)
{
    // A help box opened in FormShow is hidden whenever the form hides.
    if (!m_helpBox.isEmpty())
        HelpBox::hide(m_helpBox);
    Tt_base_1::hideEvent(event);
    // A closed report gives its rows back (the window system hiding it, as
    // when the main window is minimised, is no close).
    if (!event->spontaneous() && m_shown)
        DataGrid::releaseRows(m_dataset, this);
}

void Tt_reportbase::FormShow()
{
    if (!m_helpBox.isEmpty())
        HelpBox::show(m_helpBox);
    // Only a form with search fields restores the remembered field.
    if (!m_fields.isEmpty())
        restoreSearchField();
    // The tree uses the connection current at the first show.
    if (m_hasTree)
        guarded([this] { LoadCategoryTree(tv1, Sql::connection(), m_treeTable); });
    {
        // Blocked so that resetting the preset does not run cbb1PropertiesChange; setRange sets
        // the pickers next.
        const QSignalBlocker block(cbb1);
        cbb1->setCurrentIndex(0);
    }
    const QDate today = QDate::currentDate();
    // Example: 0 days gives today 00:00:00 to today 23:59:59; 7 days gives the eight days from a
    // week ago up to today.
    setRange(today.addDays(-m_firstRangeDays), today);
    // The search box gets focus only when there are fields and setFocusOnQuery was not used.
    if (m_focusOnQuery || m_fields.isEmpty())
        btn8->setFocus();
    else
        cxtxtdt1->setFocus();
    // The shared query may still hold another report's rows: this form starts
    // from an empty result, whatever its first query finds or fails to run.
    if (m_dataset)
        m_dataset->close();
    // Runs last, so an override sees the presets, pickers, field and focus already set.
    FirstQuery();
}

void Tt_reportbase::FirstQuery()
{
    btn8Click();
}

void Tt_reportbase::restoreSearchField()
{
    // Blocked for the whole function, so choosing an index neither rewrites config nor clears the
    // search box.
    const QSignalBlocker block(cbb2);
    // Index -1 means no field is chosen; the header notes that a query then runs nothing until one
    // is chosen.
    if (m_noFieldWithoutConfig && !Config::exists()) {
        cbb2->setCurrentIndex(-1);
        return;
    }
    QString value;
    // Without a config file the value stays empty and the first field is used.
    if (Config::exists())
        value = Config::ini().readString(m_searchSection, m_configKey);
    if (value.isEmpty()) {
        // Index 0 when there are items, else -1.
        cbb2->setCurrentIndex(cbb2->count() > 0 ? 0 : -1);
        if (m_writeFirstField && !m_configKey.isEmpty() && cbb2->count() > 0)
            Config::remember(m_searchSection, m_configKey, cbb2->itemText(0), this);
    } else {
        // A caption that no longer exists leaves no field chosen.
        cbb2->setCurrentIndex(cbb2->findText(value));
    }
}

// --- handlers --------------------------------------------------------------------

void Tt_reportbase::btn8Click()
{
    // Virtual. Enter in the search box and a click on the tree root also come here, so an override
    // applies to them as well.
    runSearch();
}

void Tt_reportbase::cbb1PropertiesChange()
{
    // The preset's range is computed from its index, today and the pickers' current dates, and
    // both pickers take the result.
    const DateTimeRange r = ApplyDatePreset(cbb1->currentIndex(), QDate::currentDate(), dtp1->date(), dtp2->date());
    dtp1->setDateTime(r.start);
    dtp2->setDateTime(r.end);
}

void Tt_reportbase::cbb2Change()
{
    // An empty config key means the chosen field is not remembered.
    if (!m_configKey.isEmpty())
        Config::remember(m_searchSection, m_configKey, cbb2->currentText(), this);
    // A key typed for the old field is not kept for the new one.
    cxtxtdt1->clear();
    cxtxtdt1->setFocus();
}

bool Tt_reportbase::cxtxtdt1KeyPress(const QKeyEvent *event)
{
    // Enter runs the query, and returning true stops the line edit from handling it.
    if (isEnterKey(event->key())) {
        btn8Click();
        return true;
    }
    const int field = cbb2->currentIndex();
    // The bounds check covers index -1 (no field) and a combo index with no matching field; either
    // one counts as non-numeric.
    const bool numeric = field >= 0 && field < m_fields.size() && m_fields.at(field).numeric;
    // Only typed characters are filtered; Backspace, Delete, Tab and the
    // arrows keep working in the numeric field.
    if (!numeric || !isTypedCharacter(event))
        return false;
    const QString text = event->text();
    const QChar ch = text.at(0);
    // Example: in a numeric field "5" returns false and is typed, while "a" or "-" returns true
    // and is dropped.
    return !(text.size() == 1 && ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
}

void Tt_reportbase::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    // A click that leaves the item unselected does nothing.
    if (!node || !node->isSelected())
        return;
    // With a tree rule, every node, the root included, searches its subtree under that rule.
    if (m_hasTreeRule) {
        runSearch(SubtreeConditionOf(node, m_treeColumn, true), m_treeEmptyKeyRule);
        return;
    }
    // Without a tree rule the root is recognised by its text and runs the plain query through
    // btn8Click, with no class condition.
    if (node->text(0) == QString::fromUtf8(CategoryRootName)) {
        btn8Click();
        return;
    }
    // Any other node narrows to its subtree under the search's own empty-key rule.
    runSearch(SubtreeConditionOf(node, m_treeColumn, true));
}

void Tt_reportbase::DrillDown()
{
    // With no drill-down configured, a double-click does nothing.
    if (!m_drillOpen)
        return;
    // open runs only when Rights::require returns true.
    if (!Rights::require(m_drillRight, m_drillWording, this))
        return;
    m_drillOpen();
}

void Tt_reportbase::btn13Click()
{
    // Without setTemplate there is no menu and the print button does nothing.
    if (pm1)
        pm1->popupAtCursor();
}

// Entry 0 is the only entry setTemplate creates.
void Tt_reportbase::N1Click()
{
    if (pm1)
        pm1->designTemplate(0);
}

void Tt_reportbase::N3Click()
{
    if (pm1)
        pm1->printTemplate(0);
}

void Tt_reportbase::btn14Click()
{
    ExportGridDialog(cxgrd1);
}

void Tt_reportbase::btn12Click()
{
    // A machine without a calculator is told so, as the main menu's item does.
    ShellLaunch::runCalculator(this);
}

void Tt_reportbase::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_reportbase::btn9Click()
{
    // close hides the form without a spontaneous event, so hideEvent releases the grid's rows.
    close();
}

// --- services ----------------------------------------------------------------------

QDateTime Tt_reportbase::rangeStart() const
{
    return dtp1->dateTime();
}

QDateTime Tt_reportbase::rangeEnd() const
{
    return dtp2->dateTime();
}

void Tt_reportbase::setRange(const QDate &start, const QDate &end)
{
    // Example: 2024-03-01 to 2024-03-05 becomes 03-01 00:00:00 to 03-05 23:59:59, so the whole end
    // day is included.
    dtp1->setDateTime(QDateTime(start, QTime(0, 0, 0)));
    dtp2->setDateTime(QDateTime(end, QTime(23, 59, 59)));
}

SearchCondition Tt_reportbase::currentSearch() const
{
    return currentSearch(m_emptyKeyRule);
}

SearchCondition Tt_reportbase::currentSearch(EmptyKeyRule rule) const
{
    // rb2 checked means an exact match, rb1 a fuzzy one; the box text is passed as typed.
    return BuildSearchCondition(m_fields, {cbb2->currentIndex(), rb2->isChecked(), cxtxtdt1->text()}, rule,
                                m_searchParam);
}

bool Tt_reportbase::runQuery(const QString &sql, const QVariantMap &params)
{
    // With no dataset nothing runs and nothing is shown.
    if (!m_dataset)
        return false;
    if (!m_waitText.isEmpty())
        ShowWait(m_waitText);
    bool stopped = false;
    // Exceptions rethrown by the catch below reach guarded, whose result becomes ok.
    const bool ok = guarded([&] {
        // A statement that runs long gets the wait window with "停止"; a
        // stopped one leaves the grid empty, with no message.
        StoppableWait wait(m_waitText.isEmpty() ? QStringLiteral("正在查询,请稍候...") : m_waitText);
        const WaitProgress progress(&wait);
        try {
            // Closed first, so a failed or stopped open leaves the grid empty, not showing the
            // previous rows.
            m_dataset->close();
            // A sorted grid has the keys read in its order.
            QStringList sums;
            QString group, sortField, keys, rows, lookup, own;
            Qt::SortOrder order = Qt::AscendingOrder;
            // Reading by keys needs no row source, the option turned on, a grid that allows it,
            // and a statement LineListing can split. If any of these fails, the statement opens
            // plainly.
            const bool byKeys = !m_rowSource && m_rowsByKeys
                                && cxgrd1->showsRowsByKeys(&sums, &group, &sortField, &order)
                                && LineListing::keyed(sql, sums, group, &keys, &rows, sortField, &lookup, &own);
            // How a header click reads the same listing's keys with a field's values.
            const Dataset::KeyOrdering ordering = [sql, sums, group](const QString &field) {
                QString orderedKeys, orderedRows, orderLookup, orderOwn;
                if (!LineListing::keyed(sql, sums, group, &orderedKeys, &orderedRows, field, &orderLookup, &orderOwn))
                    return Dataset::OrderStatements();
                return Dataset::OrderStatements(orderedKeys, orderLookup, orderOwn);
            };
            m_dataset->setSql(byKeys ? keys : sql);
            m_dataset->setParam(QStringLiteral("a"), rangeStart());
            m_dataset->setParam(QStringLiteral("b"), rangeEnd());
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                m_dataset->setParam(it.key(), it.value());
            // A row source takes precedence over both kinds of open and receives the dataset with
            // the statement and parameters already set.
            if (m_rowSource)
                m_rowSource(m_dataset);
            else if (byKeys)
                m_dataset->openKeyed(rows, group, ordering, sortField, order, lookup, own);
            else
                m_dataset->open();
        } catch (...) {
            // A stop is read before closing. A stopped run swallows its exception, so no error is
            // shown, while any other failure is rethrown to guarded.
            stopped = wait.stopped();
            m_dataset->close();
            // The wait text is cleared here as well, because the clearing after guarded is skipped
            // on failure or stop.
            if (!m_waitText.isEmpty())
                ShowWait(QString());
            if (!stopped)
                throw;
        }
    });
    if (ok && !stopped && !m_waitText.isEmpty())
        ShowWait(QString());
    // Both a failure and a stop return false.
    return ok && !stopped;
}

bool Tt_reportbase::sumOfRows(const QString &field, double *sum)
{
    *sum = 0;
    // No dataset, or a closed one, gives a sum of 0 and true.
    if (!m_dataset || !m_dataset->isActive())
        return true;
    QVariant total;
    // A sum added up by the keyed query is used without reading any rows.
    if (m_dataset->keyedSum(field, &total)) {
        *sum = total.toDouble();
        return true;
    }
    const int f = m_dataset->fieldIndex(field);
    // An unknown field returns true with 0 (f < 0 is true); a failed fetch of the remaining rows
    // returns false.
    if (f < 0 || !FetchAllRows(m_dataset, this))
        return f < 0;
    for (const DatasetRow &row : m_dataset->rows())
        *sum += row.value(f).toDouble();
    return true;
}

bool Tt_reportbase::runSearch(const SubtreeCondition &classCondition)
{
    return runSearch(classCondition, m_emptyKeyRule);
}

bool Tt_reportbase::runSearch(const SubtreeCondition &classCondition, EmptyKeyRule rule)
{
    const SearchCondition search = currentSearch(rule);
    // BuildSearchCondition can rewrite the key, and the rewritten text is shown in the box.
    if (search.boxChanged)
        cxtxtdt1->setText(search.boxText);
    // A search error empties the grid and reports the error before anything runs.
    if (!search.error.isEmpty()) {
        if (m_dataset)
            m_dataset->close();
        Dialogs::message(this, search.error, Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return false;
    }
    // A search that does not run, such as one with no field chosen, leaves the dataset as it was.
    if (!search.runs)
        return false;
    // Search parameters are inserted after the class ones, so a search parameter replaces a class
    // parameter of the same name.
    QVariantMap params = classCondition.params;
    for (auto it = search.params.constBegin(); it != search.params.constEnd(); ++it)
        params.insert(it.key(), it.value());
    return runQuery(ComposeStatement(m_statement, classCondition, search), params);
}
