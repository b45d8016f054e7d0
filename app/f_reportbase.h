#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "app/f_base_1.h"
#include "app/rights.h"
#include "app/categorytree.h"
#include "platform/printmenu.h"
#include "app/datepresets.h"
#include "app/reportsearch.h"

class DataGrid;
struct FooterItem;
class Dataset;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The skeleton of the read-only report forms: title, date range with presets,
// an optional one-field search (remembered in config.ini [CHAXUN]), an
// optional class tree that narrows the rows to a class and everything below
// it, the grid over one shared query with footer counts and sums, drill-down
// to a detail report behind a right, export, print and design of the form's
// template, help and calculator.
//
// A report form derives from it and only configures it in its constructor:
// setTitle, setDataset, columns and footer items on grid(), setStatement,
// setSearch, setClassTree, setTemplate, setDrillDown and the optional pieces.
// Forms whose caller mode chooses the first statement override FirstQuery();
// forms whose "查询" is not one statement override btn8Click().
class Tt_reportbase : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_reportbase(QWidget *parent = nullptr);
    ~Tt_reportbase() override;

    // --- configuration ---------------------------------------------------
    void setTitle(const QString &title);            // the title label cxlbl5
    void setDataset(Dataset *dataset);              // the shared query shown in the grid
    DataGrid *grid() const { return cxgrd1; }       // columns and footer items
    void setStatement(const ReportStatement &statement);  // what "查询" runs
    // Rows made from the statement instead of read from it: given the dataset
    // with the statement and its parameters set, fills it (Dataset::load).
    void setRowSource(std::function<void(Dataset *dataset)> source) { m_rowSource = std::move(source); }
    ReportStatement statement() const { return m_statement; }
    // The search panel: fields in combo order, the rule for an empty numeric
    // key, the [CHAXUN] key that remembers the field (empty: not remembered),
    // and the parameter of the search value (":c", or ":a" without a range).
    void setSearch(const QList<SearchField> &fields, EmptyKeyRule rule, const QString &configKey,
                   const QString &param = QStringLiteral(":c"));
    // When the remembered value is empty or config.ini is missing, write the
    // first item's caption back (which creates config.ini).
    void setWriteFirstSearchField(bool on) { m_writeFirstField = on; }
    // The config.ini section of the remembered field (default [CHAXUN]).
    void setSearchSection(const QString &section) { m_searchSection = section; }
    // Without config.ini no field is chosen (and "查询" runs nothing until one is).
    void setNoFieldWithoutConfig(bool on) { m_noFieldWithoutConfig = on; }
    // The class tree at the left; a click on "全部" means no condition.
    void setClassTree(const CategoryTable &table, const QString &column);
    // A tree click treats an empty numeric key by this rule, "全部" included
    // (by default a click on "全部" is "查询" and other nodes use its rule).
    void setTreeEmptyKeyRule(EmptyKeyRule rule);
    // The template: the title in the pop-up captions and the file prints/<name>.kreport.
    // The pop-up's design and print items are named N1 and N3 unless set.
    void setTemplate(const QString &title, const QString &templateName,
                     PrintMenu::Items items = PrintMenu::Items::DesignAndPrint);
    void setPopupItemNames(const QString &design, const QString &print);
    // Without the date panel (a form without a range): the search panel sits
    // under the tool bar.
    void setDatePanel(bool shown);
    // Double-click on the grid: the right's check, then open (which sets the
    // detail's caller mode, creates the detail form, shows it modally and frees it).
    void setDrillDown(const QString &right, Rights::Wording wording, std::function<void()> open);
    // Rows grouped by a field that has no column of its own: groups always
    // expanded, each with a group row "<caption> : <value> (<sums>)" and, with
    // groupFooter, a footer row with the sums under their columns. The sums
    // take formats such as "0.00" or "数量:0.00;数量:-0.00". Exports write the
    // group rows too.
    void setGrouping(const QString &field, const QString &caption, const QList<FooterItem> &groupSums,
                     bool groupFooter = false);
    // A listing of document lines ("select ... from t_detail where ...") is
    // read by its keys while the grid allows it (DataGrid::showsRowsByKeys):
    // "查询" reads the lines' keys and adds up the footer's columns, and the
    // grid reads the rows it shows page by page (LineListing).
    void setRowsByKeys(bool on) { m_rowsByKeys = on; }
    void setWaitText(const QString &text) { m_waitText = text; }      // shown while a statement runs
    void setHelpBox(const QString &boxName) { m_helpBox = boxName; }  // a help box of the main window
    void setFirstRangeDays(int days) { m_firstRangeDays = days; }     // first range: today - days .. today
    void setFocusOnQuery(bool on) { m_focusOnQuery = on; }            // focus "查询" instead of the search box
    void setExitCaption(const QString &caption);                      // "退出" or "退出(Esc)"
    void addToolButton(QPushButton *button);                          // left of "导出"
    void insertPanel(QWidget *panel);                                 // below the search panel, above the grid
    // The start and end pickers take the dates of the open form `opener`'s
    // pickers dtp1 and dtp2 as they stand, at 00:00:00 and 23:59:59; false
    // (pickers unchanged) when that form or its pickers are not open.
    bool copyRangeFrom(const QString &opener);

    // --- handlers ---------------------------------------------------------
    virtual void FormShow();
    virtual void FirstQuery();   // after FormShow's defaults; runs "查询" unless overridden
    virtual void btn8Click();    // "查询"
    void cbb1PropertiesChange(); // the preset combo
    void cbb2Change();           // the search field
    // A key typed in the search box; true when it was consumed or dropped.
    bool cxtxtdt1KeyPress(const QKeyEvent *event);
    void tv1Click();
    void DrillDown();
    void btn13Click();  // "打印": the pop-up pm1
    void N1Click();     // the design item
    void N3Click();     // the print item
    void btn14Click();  // "导出"
    void btn12Click();  // "计算"
    void btn10Click();  // "帮助"
    void btn9Click();   // "退出"

    // --- services for report forms -----------------------------------------
    QDateTime rangeStart() const;
    QDateTime rangeEnd() const;
    // Sets the pickers to whole days: start 00:00:00, end 23:59:59.
    void setRange(const QDate &start, const QDate &end);
    // The search as the controls stand (field, fuzzy or exact, trimmed text).
    SearchCondition currentSearch() const;
    SearchCondition currentSearch(EmptyKeyRule rule) const;
    // Runs a statement on the shared query: :a and :b from the pickers, then
    // the given parameters (which may replace them). Shows the wait text while
    // it runs and the error when it fails (the grid is then empty). False on error.
    bool runQuery(const QString &sql, const QVariantMap &params = {});
    // "查询" with a class condition: the statement, the class condition, the
    // search condition. A search that cannot run shows its error and empties
    // the grid, or runs nothing when no field is chosen.
    bool runSearch(const SubtreeCondition &classCondition = {});
    bool runSearch(const SubtreeCondition &classCondition, EmptyKeyRule rule);
    Dataset *dataset() const { return m_dataset; }
    PrintMenu *printMenu() const { return pm1; }
    // The sum of a field over the rows shown: the sum the query added up
    // when the listing was read by keys, else over every row (a listing read
    // by keys whose sum was not added up reads the rest first, with the wait
    // window). False when those rows could not be read.
    bool sumOfRows(const QString &field, double *sum);

    // Controls by their names.
    QFrame *bvl1 = nullptr;
    QLabel *cxlbl5 = nullptr;
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn12 = nullptr;
    QPushButton *btn10 = nullptr;
    QFrame *pnl3 = nullptr;
    QComboBox *cbb1 = nullptr;
    QDateTimeEdit *dtp1 = nullptr;
    QDateTimeEdit *dtp2 = nullptr;
    QFrame *pnl5 = nullptr;
    QComboBox *cbb2 = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;
    QPushButton *btn8 = nullptr;
    QTreeWidget *tv1 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QFrame *pnl2 = nullptr;
    QPushButton *btn9 = nullptr;
    PrintMenu *pm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restoreSearchField();
    void namePopupItems();

    Dataset *m_dataset = nullptr;
    ReportStatement m_statement;
    std::function<void(Dataset *)> m_rowSource;
    bool m_rowsByKeys = false;
    QList<SearchField> m_fields;
    EmptyKeyRule m_emptyKeyRule = EmptyKeyRule::NoCondition;
    QString m_configKey;
    QString m_searchParam = QStringLiteral(":c");
    bool m_writeFirstField = false;
    QString m_searchSection = QStringLiteral("CHAXUN");
    bool m_noFieldWithoutConfig = false;
    bool m_hasTree = false;
    bool m_hasTreeRule = false;
    EmptyKeyRule m_treeEmptyKeyRule = EmptyKeyRule::NoCondition;
    CategoryTable m_treeTable;
    QString m_treeColumn;
    QString m_templateTitle;
    QString m_templateName;
    QString m_designItemName = QStringLiteral("N1");
    QString m_printItemName = QStringLiteral("N3");
    QString m_drillRight;
    Rights::Wording m_drillWording = Rights::Wording::A;
    std::function<void()> m_drillOpen;
    QString m_waitText;
    QString m_helpBox;
    int m_firstRangeDays = 0;
    bool m_focusOnQuery = false;
    bool m_shown = false;
    QHBoxLayout *m_toolLayout = nullptr;
    QHBoxLayout *m_datePanelLayout = nullptr;
    QHBoxLayout *m_searchPanelLayout = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
};
