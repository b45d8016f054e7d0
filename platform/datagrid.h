#pragma once
#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QVector>
#include <QWidget>
#include <functional>

#include "platform/dataset.h"
#include "platform/valueorder.h"
class IniFile;
class QPainter;
class QTableView;
class DataGrid;

// What a footer item computes.
enum class SummaryKind { None, Count, Sum, Min, Max, Average };

// One column of a grid: which field it shows and how.
struct GridColumn
{
    QString caption;
    QString field;          // dataset field, compared without regard to case
    // Display format: numbers "0.00", "0.00%" (the value is already a
    // percentage; the sign is appended), "#,##0.00", "0"; dates and times in
    // the "yyyy-mm-dd hh:mm:ss" style. Empty: the value as it is stored.
    QString format;
    int width = 80;
    // 0 means: numbers right, everything else left (vertically centred).
    Qt::Alignment alignment = {};
    bool visible = true;
    bool memo = false;       // long text: wrapped inside the cell, full text as tool tip
    bool checkBox = false;   // yes/no value drawn as a check box
    bool mergeEqual = false; // equal adjacent cells (in view order) drawn as one
    bool readOnly = false;   // never edited in place, also in an editable grid
    QColor background;       // cell colours; invalid: the grid's own
    QColor foreground;
    // Filled in by DataGrid::visibleColumns(): the footer item shown under
    // this column, if any.
    SummaryKind summary = SummaryKind::None;
    QString summaryFormat;
};

// One item of the footer strip (also one group sum of a grouped grid). The item is shown under `column` (a field
// name; empty: bound to no column, not drawn) and computes `kind` over
// `field` (empty: the column's field). Texts: count "记录:0" -> "记录:12",
// sums "0.00" -> "1234.50". With no rows a count shows 0 ("记录:0"); every
// other kind shows an empty text when no shown row has a value in its field.
struct FooterItem
{
    SummaryKind kind = SummaryKind::None;
    QString column;
    QString format;
    QString field;
};

// Formats one value as a grid cell or footer item shows it: literal text
// before the first digit placeholder ("记录:") is kept, "%" is appended
// without scaling, date formats go through DisplayFormat::dateTime.
// A number format may have sections separated by ";": positive;negative or
// positive;negative;zero. A negative value is written through the second
// section without a sign of its own ("数量:0.00;数量:-0.00" gives "数量:-5.00"
// for -5); a value that rounds to zero takes the third section when there is
// one. An empty section falls back to the first (with the usual sign).
namespace GridFormat {
bool isDateFormat(const QString &format);
QString text(const QVariant &value, const QString &format);
}

// A read-only table model over a Dataset: one column per grid column (or per
// dataset field when no columns are set). It resets when the dataset is
// reloaded and updates one row when a row is posted.
//   Qt::DisplayRole  the formatted text (check boxes: empty)
//   Qt::EditRole, RawValueRole  the stored value (NULL stays invalid)
//   Qt::CheckStateRole  for check-box columns
//   Qt::TextAlignmentRole, Qt::ToolTipRole (memo columns)
//   FieldRole / FormatRole  the column's field name and display format
// Header (horizontal): the caption; FieldRole the field name.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { RawValueRole = Qt::UserRole + 1, FieldRole, FormatRole, MemoRole, CheckBoxRole };

    explicit DatasetModel(QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    // An empty list: one column per field of the dataset's result.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const { return m_columns; }
    bool columnsFromDataset() const { return m_ownColumns; }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    int columnOfField(const QString &field) const;   // -1 when absent
    int datasetFieldOf(int column) const;             // dataset field index, -1 when absent

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Without the virtual calls of QAbstractItemModel::hasIndex: a sort of a
    // million rows asks for tens of millions of indexes.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Editing in place (off unless set): every column but read-only, memo and
    // check-box columns takes an edit, which is posted into the dataset's table at once.
    // A failed post is undone and its error shown.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QVariant rawValue(int row, int column) const;

private:
    void onReloaded();
    void onRowChanged(int row);
    void mapFields();

    QPointer<Dataset> m_dataset;
    QList<GridColumn> m_columns;
    QVector<int> m_fieldOfColumn;
    int m_rowCount = 0;         // as last announced to the views
    bool m_ownColumns = false;  // columns taken from the dataset's fields
    bool m_editable = false;
    mutable bool m_failureShown = false;  // a page that could not be read, told once
};

// Sorting (ValueOrder: NULL first, numbers numerically, texts as texts) and
// filtering (a predicate on the dataset row) between the model and the view.
// Rows a listing read by keys already holds in the order asked for
// (Dataset::keysOrderedBy) keep their order without a row being read: the
// model shows them as they come (its own sort column stays -1, so that a
// million rows are not compared only to be found in order) and says the
// sort they are in through shownSortColumn() and shownSortOrder(). When the
// dataset reloads with rows no longer in that order, they are sorted here.
class GridSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using Filter = std::function<bool(int datasetRow)>;
    explicit GridSortFilterModel(QObject *parent = nullptr);
    void setRowFilter(Filter filter);
    bool hasRowFilter() const { return bool(m_filter); }
    void setSourceModel(QAbstractItemModel *model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The sort the rows are shown in (-1: none), whether the dataset's keys
    // or this model put them in it.
    int shownSortColumn() const { return m_keyOrderColumn >= 0 ? m_keyOrderColumn : sortColumn(); }
    Qt::SortOrder shownSortOrder() const { return m_keyOrderColumn >= 0 ? m_keyOrder : sortOrder(); }
    // No filter, and either no sort or the dataset's rows already in its order.
    bool keepsSourceOrder() const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // The sort column's values read once per sort, not once per comparison.
    const ValueOrder::Key &sortKey(int row, int column) const;
    // Whether the dataset's keys were put in the order of the column.
    bool sourceOrderedBy(int column, Qt::SortOrder order) const;

    Filter m_filter;
    // The sort the dataset's keys hold the rows in, shown as they come (-1: none).
    int m_keyOrderColumn = -1;
    Qt::SortOrder m_keyOrder = Qt::AscendingOrder;
    mutable QVector<ValueOrder::Key> m_keys;
    mutable int m_keyColumn = -1;
    // Whether the rows came in the sort's order, judged once per sort.
    mutable int m_inOrderColumn = -1;
    mutable Qt::SortOrder m_inOrderOrder = Qt::AscendingOrder;
    mutable bool m_inOrder = false;
};

// The grouping of a grid's rows by the values of one dataset field. The field
// needs no column of its own (it is not shown as a column). Groups are always
// expanded: each starts with a group row spanning the grid, "<caption> : <value>"
// followed by the group sums in parentheses, e.g. "业务类型 : 销售出库
// (数量:5.00, 金额:100.00)"; with `footer` each ends with a row carrying the
// group sums under their columns. Groups are ordered by their value (NULL
// first, numbers by value, texts in pinyin order); rows keep the grid's sort
// inside their group. A sum item's `column` places it in the group footer, its
// `field` (default: the column) is what it sums.
struct GridGrouping
{
    QString field;
    QString caption;
    QList<FooterItem> sums;
    bool footer = false;
};

// The rows of a grid as the view shows them: the sorted and filtered rows,
// with group rows in between when the grid is grouped (otherwise the rows of
// the sort model one to one). Group rows are disabled: they take no cursor
// and no selection.
//   RowKindRole      DataRow, GroupHeaderRow or GroupFooterRow
//   GroupRole        the group's number (group rows and data rows of a grouped grid)
//   Qt::DisplayRole  data rows as the sort model; a group row's text in every
//                    column; a group footer's sum texts under their columns
class GridGroupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum RowKind { DataRow, GroupHeaderRow, GroupFooterRow };
    enum Role { RowKindRole = Qt::UserRole + 40, GroupRole };

    GridGroupModel(GridSortFilterModel *source, DatasetModel *data, QObject *parent);

    void setGrouping(const GridGrouping &grouping);
    GridGrouping grouping() const { return m_grouping; }
    bool isGrouped() const { return m_active; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // By the sort model; a listing read by keys reads every row first, and
    // when that is stopped or fails the rows stay as they were (sortRefused).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    RowKind rowKind(int row) const;
    // Rows of this model <-> rows of the sort model <-> data positions (the
    // data rows counted from 0 in the order shown, group rows left out).
    int sourceRow(int row) const;         // -1 for a group row
    int rowOfSource(int sourceRow) const; // -1 when absent
    int position(int row) const;          // -1 for a group row
    int rowOfPosition(int position) const;
    int sourceRowOfPosition(int position) const;
    int positionOfSource(int sourceRow) const;

    // Groups in the order shown.
    int groupCount() const { return m_groups.size(); }
    QVariant groupValue(int group) const;
    QString groupText(int group) const;                // the group row's text
    QString groupSumText(int group, int item) const;   // formatted by the item's format
    QVariant groupSumValue(int group, int item) const;
    int groupOfRow(int row) const;                     // -1 when not grouped

signals:
    void sortRefused();

private:
    struct Group
    {
        QVariant value;
        QVector<QVariant> sums;
        QStringList sumTexts;
        QString text;
        int header = -1;  // its group row
    };
    struct Entry
    {
        RowKind kind = DataRow;
        int source = -1;  // sort model row of a data row
        int group = -1;
    };

    void rebuild();
    void beginLayout();
    void endLayout();
    QString footerCellText(int group, int column) const;

    GridSortFilterModel *m_source;
    DatasetModel *m_data;
    GridGrouping m_grouping;
    bool m_active = false;
    QVector<Group> m_groups;
    QVector<Entry> m_entries;
    QVector<int> m_rowOfSource;
    QVector<int> m_positionOfRow;
    QVector<int> m_rowOfPosition;
    QModelIndexList m_layoutFrom;
    QList<QPersistentModelIndex> m_layoutSource;
    bool m_inLayout = false;
};

// The visible columns of a grid in their shown order over all rows as shown
// (sorted and filtered, group rows included): what the exporter writes. Same
// roles as DatasetModel; a group row's text is in the first column.
class GridExportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridExportModel(DataGrid *grid);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void refresh();   // after a change of the grid's columns, order or visibility
    // The grid's logical column of each exported column.
    QVector<int> gridColumns() const { return m_columns; }

private:
    DataGrid *m_grid;
    QVector<int> m_columns;  // logical column per shown column
};

// One cell of a grid's row-number column.
struct IndicatorCell
{
    enum Kind { Header, Row, Footer };
    Kind kind = Row;
    QRect rect;
    int position = 0;      // the row's position in the view, counted from 0
    bool focused = false;  // the focused row
};

// The one painter of row numbers for every grid. Header cell: "序号" in the
// look of a column header; row cell: the view position + 1, bold for the
// focused row (the painter's font is left bold or not bold); other cells are
// left alone. `done` is set for the cells it draws.
void PaintIndicatorCell(QPainter *painter, const IndicatorCell &cell, bool &done);
// The variant of the document and report grids: after PaintIndicatorCell, row
// cells are filled again, framed raised and numbered in black (bold stays).
void PaintRaisedIndicatorCell(QPainter *painter, const IndicatorCell &cell, bool &done);
// The font PaintIndicatorCell gives a row cell.
QFont IndicatorFont(const QFont &base, bool focused);

// The vertical header of a DataGrid: draws each section with the grid's
// indicator painter.
class RowNumberHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit RowNumberHeader(DataGrid *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    DataGrid *m_grid;
};

// Cell drawing: formats via the model, wraps memo text, draws check boxes and
// merges equal adjacent cells of columns that ask for it.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridCellDelegate(DataGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintGroupCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                        int kind) const;
    DataGrid *m_grid;
};

// The grid widget of every list, document and report form: a read-only table
// view bound to a Dataset, the row-number column "序号", a footer strip of
// counts and sums, header-click sorting, an optional row filter, the current
// row kept in step with the dataset's cursor, and column layouts kept in an
// INI file. Footer values are computed once per reload (or row post, or filter
// change), never while painting.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    enum class IndicatorStyle { Flat, Raised };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Binding. The columns may be set before or after the dataset.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const;
    // A closing window gives back the rows of the shared query its grid
    // showed: the query is closed unless a grid outside `window` shows it too
    // (the main window's tabs), so that the next window bound to it does not
    // start from the last list's rows.
    static void releaseRows(Dataset *dataset, const QWidget *window);
    void setColumns(const QList<GridColumn> &columns);
    void addColumn(const GridColumn &column);
    // Shorthand: caption, field, format, width.
    void addColumn(const QString &caption, const QString &field, const QString &format = QString(),
                   int width = 80);
    QList<GridColumn> columns() const;          // all, in definition order
    QList<GridColumn> visibleColumns() const;   // shown ones in shown order, widths as shown, summary filled
    int columnIndex(const QString &field) const;  // logical index, -1 when absent
    void setColumnVisible(const QString &field, bool visible);
    bool isColumnVisible(const QString &field) const;
    void setColumnWidth(const QString &field, int width);
    int columnWidth(const QString &field) const;

    // Footer. Returns the item's index (items are numbered in the order added).
    int addFooterItem(const FooterItem &item);
    int addFooterItem(SummaryKind kind, const QString &column, const QString &format,
                      const QString &field = QString());
    void clearFooterItems();
    QList<FooterItem> footerItems() const { return m_footerItems; }
    QString footerItemText(int index) const;     // empty for an unknown index
    QVariant footerItemValue(int index) const;   // invalid with no rows (count: 0)
    // The text of the first footer item shown under the column of this field.
    QString footerText(const QString &field) const;
    void setFooterVisible(bool visible);

    // Editing in place (see DatasetModel::setEditable): a double click, F2 or
    // typing on a cell opens its editor. Off by default: grids are read-only.
    void setEditable(bool editable);
    bool isEditable() const;
    bool isFooterVisible() const;

    // Row numbers.
    void setIndicatorWidth(int width);
    int indicatorWidth() const;  // at least the set width, wider when the row numbers need it
    void setIndicatorStyle(IndicatorStyle style);
    IndicatorStyle indicatorStyle() const { return m_indicatorStyle; }
    // The number shown for a dataset row (its view position + 1); 0 when the
    // row is filtered out or does not exist.
    int rowNumber(int datasetRow) const;
    // The font the row-number painter uses for a view row.
    QFont rowNumberFont(int viewRow) const;

    // Sorting and filtering (the sort is not stored).
    void sortByField(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();
    void setRowFilter(GridSortFilterModel::Filter filter);  // null: every row

    // Grouping (see GridGrouping); an empty field ends it. Row numbers, the
    // current row and the view rows below count data rows only: group rows
    // have no number.
    void setGrouping(const GridGrouping &grouping);
    void setGrouping(const QString &field, const QString &caption, const QList<FooterItem> &sums = {},
                     bool groupFooter = false);
    void clearGrouping();
    GridGrouping grouping() const;
    bool isGrouped() const;
    GridGroupModel *groupModel() const { return m_group; }

    // True when the grid can show a listing read page by page by its keys
    // (Dataset::openKeyed): no row filter, and footer items and group sums
    // that are counts, sums or averages, whose fields go to `sumFields` (the
    // key statement adds them up); `groupField` is the grouping's field
    // (empty: not grouped), whose value the key statement reads for every
    // row. A sorted grid needs its keys in the sort's order: its field and
    // direction go to `sortField` and `sortOrder` (empty: not sorted); without
    // them a sorted grid gives false. A header click on such a listing puts
    // its keys in the new order (Dataset::orderKeys), else reads every row.
    bool showsRowsByKeys(QStringList *sumFields, QString *groupField, QString *sortField = nullptr,
                         Qt::SortOrder *sortOrder = nullptr) const;

    // Rows in view order (data rows only) -> dataset rows and back.
    int viewRowCount() const;
    int datasetRow(int viewRow) const;   // -1 when out of range
    int viewRow(int datasetRow) const;   // -1 when filtered out

    // Current row: kept in step with the dataset's cursor both ways.
    int currentViewRow() const;
    void setCurrentViewRow(int viewRow);

    // Column layout (widths, order, visibility) in an INI section; keys are
    // the fields: "<field>=<position>,<width>,<visible 1/0>". A save is one
    // write of the file, made only when a column changed.
    void saveLayout(IniFile &ini, const QString &section) const;
    bool restoreLayout(const IniFile &ini, const QString &section);  // false when nothing stored

    // Access for forms, the exporter and print templates. The view's model is
    // groupModel(); without grouping its rows are those of proxyModel().
    QTableView *view() const { return m_view; }
    DatasetModel *sourceModel() const { return m_model; }
    GridSortFilterModel *proxyModel() const { return m_proxy; }
    // Visible columns in shown order over all rows as shown.
    GridExportModel *exportModel() const { return m_exportModel; }

    // Wide enough for the row numbers and every visible column, so that a
    // form sized to its content shows all of them.
    QSize sizeHint() const override;
    // The least width that shows a column's caption whole.
    int captionWidth(const QString &caption) const;

    // Recomputes the footer now (done automatically on reload, post and filter).
    void recomputeFooter();
    void fitIndicatorWidth();

signals:
    void doubleClicked(int datasetRow);
    void currentRowChanged(int datasetRow);
    void layoutChanged();   // columns, order or visibility changed
    void footerChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class RowNumberHeader;
    friend class FooterStrip;
    void applyColumns();
    void onModelReset();
    void onViewCurrentChanged(const QModelIndex &current);
    void onDatasetCurrentChanged(int row);
    void followDatasetCursor();
    void showHeaderMenu(const QPoint &pos);
    void paintCorner(QPainter *painter, const QRect &rect) const;

    QTableView *m_view = nullptr;
    DatasetModel *m_model = nullptr;
    GridSortFilterModel *m_proxy = nullptr;
    GridGroupModel *m_group = nullptr;
    GridExportModel *m_exportModel = nullptr;
    class FooterStrip *m_footer = nullptr;
    QList<FooterItem> m_footerItems;
    QVector<QVariant> m_footerValues;
    QStringList m_footerTexts;
    IndicatorStyle m_indicatorStyle = IndicatorStyle::Flat;
    int m_indicatorWidth = 30;
    QByteArray m_headerState;   // column layout kept across a reload
    QStringList m_headerFields; // ... of these columns
    bool m_syncing = false;
};
