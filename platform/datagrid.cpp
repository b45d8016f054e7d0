/*
 * Builds a table widget over a Dataset. DatasetModel reads the dataset, GridSortFilterModel sorts
 * and filters it, and GridGroupModel inserts group header and sum rows. A QTableView shows the
 * result with a row-number header, a delegate that draws cells and grid lines, and a footer strip
 * of summaries. Rows are addressed three ways: as dataset rows, as view rows (data rows in proxy
 * order), and as group-model rows; datasetRow, viewRow and the group model's position methods
 * convert between them. m_syncing keeps the grid's current row and the dataset's cursor in step
 * without either change echoing back.
 */
#include "platform/datagrid.h"

#include "platform/dataset.h"
#include "platform/formwait.h"
#include "platform/gridvalues.h"
#include "platform/inifile.h"
#include "platform/sqlexec.h"

#include <QAbstractButton>
#include <QAction>
#include <QCollator>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

using namespace GridValues;

// ---------------------------------------------------------------------------
// Row numbers

QFont IndicatorFont(const QFont &base, bool focused)
{
    // The focused row's number is bold. fitIndicatorWidth and rowNumberFont use this same
    // function, so the measured width matches what is painted.
    QFont f = base;
    f.setBold(focused);
    return f;
}

// Paints the header or a row cell of the number column in button colours and sets done so callers
// skip stock painting. A Footer cell returns with done left false.
void PaintIndicatorCell(QPainter *painter, const IndicatorCell &cell, bool &done)
{
    if (cell.kind == IndicatorCell::Footer)
        return;  // left to the grid
    const QPalette pal = QApplication::palette();
    const QRect r = cell.rect;
    painter->fillRect(r, pal.button());
    painter->setPen(pal.color(QPalette::Mid));
    // Right and bottom borders always; header cells get the left and top too.
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    // Only the header draws a top edge; a row's top is the bottom line of the row above it.
    if (cell.kind == IndicatorCell::Header)
        painter->drawLine(r.topLeft(), r.topRight());
    painter->setPen(pal.color(QPalette::WindowText));
    if (cell.kind == IndicatorCell::Header) {
        painter->drawText(r, Qt::AlignCenter, QStringLiteral("序号"));
    } else {
        painter->setFont(IndicatorFont(painter->font(), cell.focused));
        // position is zero-based, so the first data row shows 1.
        painter->drawText(r, Qt::AlignCenter, QString::number(cell.position + 1));
    }
    done = true;
}

// Draws the flat cell first, then paints a bevel over row cells: light lines top and left, dark
// lines bottom and right, and the number in black. Header cells keep the flat look.
void PaintRaisedIndicatorCell(QPainter *painter, const IndicatorCell &cell, bool &done)
{
    PaintIndicatorCell(painter, cell, done);
    if (cell.kind != IndicatorCell::Row)
        return;
    const QPalette pal = QApplication::palette();
    QRect r = cell.rect;
    painter->fillRect(r, pal.button());
    painter->setPen(pal.color(QPalette::Light));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    // The text box shrinks one pixel on each side to stay inside the bevel lines.
    r.adjust(1, 1, -1, -1);
    painter->setPen(Qt::black);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(cell.position + 1));
    done = true;
}

RowNumberHeader::RowNumberHeader(DataGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    // Fixed, unclickable sections: this header only shows numbers and never resizes or selects
    // rows.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowNumberHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // position() is negative for group header and sum rows. Data rows get their zero-based place
    // among data rows, so numbering runs on across group rows.
    const int position = m_grid->groupModel()->position(logicalIndex);
    if (position < 0) {
        // A group row: an empty cell in the look of the others.
        const QPalette pal = QApplication::palette();
        painter->fillRect(rect, pal.button());
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        return;
    }
    IndicatorCell cell;
    cell.kind = IndicatorCell::Row;
    cell.rect = rect;
    cell.position = position;
    // The bold row is found by position, the same value currentViewRow returns.
    cell.focused = position == m_grid->currentViewRow();
    bool done = false;
    painter->setFont(font());
    if (m_grid->indicatorStyle() == DataGrid::IndicatorStyle::Raised)
        PaintRaisedIndicatorCell(painter, cell, done);
    else
        PaintIndicatorCell(painter, cell, done);
    // Falls back to the stock header painting if the painter left done false.
    if (!done)
        QHeaderView::paintSection(painter, rect, logicalIndex);
}

// ---------------------------------------------------------------------------
// Cells

GridCellDelegate::GridCellDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Group rows go to paintGroupCell. Data rows get the style's normal item drawing plus the grid
    // lines that the view no longer draws itself.
    const int column = index.column();
    DatasetModel *model = m_grid->sourceModel();
    const GridColumn &c = model->column(column);
    GridSortFilterModel *proxy = m_grid->proxyModel();
    GridGroupModel *rows = m_grid->groupModel();
    const int row = index.row();
    const GridGroupModel::RowKind kind = rows->rowKind(row);
    if (kind != GridGroupModel::DataRow) {
        paintGroupCell(painter, option, index, kind);
        return;
    }

    // Equal neighbours of a merged column read as one cell: the text only in
    // the first row of a run (or the first row in sight), no line inside the
    // run. Group rows end a run.
    bool sameAsAbove = false, sameAsBelow = false;
    if (c.mergeEqual) {
        // raw maps a group-model row through the proxy back to the dataset row and reads the
        // unformatted value, so merging compares values and not display text.
        auto raw = [&](int r) {
            const int s = rows->sourceRow(r);
            return model->rawValue(proxy->mapToSource(proxy->index(s, column)).row(), column);
        };
        const QVariant v = raw(row);
        auto same = [&](int r) {
            // same is false outside the table and on group rows, where sourceRow is negative, so a
            // group row breaks a run.
            return r >= 0 && r < rows->rowCount() && rows->sourceRow(r) >= 0 && compareValues(raw(r), v) == 0;
        };
        // A cell at the viewport's top edge keeps its text even inside a run, so a run scrolled
        // half out of sight still shows its value.
        sameAsAbove = same(row - 1) && option.rect.top() > 0;
        sameAsBelow = same(row + 1);
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Memo columns wrap their text inside the cell, although word wrap is off for the view.
    if (c.memo)
        opt.features |= QStyleOptionViewItem::WrapText;
    if (sameAsAbove) {
        // Clearing both the text and HasDisplay makes the style draw the background and selection
        // without the repeated value.
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
    }
    const QWidget *w = option.widget;
    // Without a widget in the option, the application's style draws the item.
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    // Grid lines: right and bottom edge of every cell.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    // Inside a run the bottom line is left out, so equal neighbours read as one tall cell.
    if (!sameAsBelow)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

void GridCellDelegate::paintGroupCell(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index, int kind) const
{
    // Group rows are disabled items (no cursor), but are drawn in normal colours.
    QPalette pal = option.palette;
    pal.setCurrentColorGroup(QPalette::Active);
    const QRect r = option.rect;
    painter->save();
    // Group headers fill with the button colour and sum rows with alternateBase.
    painter->fillRect(r, kind == GridGroupModel::GroupHeaderRow ? pal.button() : pal.alternateBase());
    painter->setPen(pal.color(QPalette::WindowText));
    if (kind == GridGroupModel::GroupHeaderRow) {
        // One text across the whole row: each cell draws its own slice of it,
        // so partial repaints and horizontal scrolling stay whole.
        QTableView *view = m_grid->view();
        QHeaderView *h = view->horizontalHeader();
        // line spans the header's full length, shifted by the scroll offset, so every cell places
        // the shared text the same way. With offset 50 the text starts at x = -46 (the -50 shift
        // plus the 4 px margin).
        const QRect line(-h->offset(), r.top(), h->length(), r.height());
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        // Each cell clips to its own rect and so paints only its slice of the shared text.
        painter->setClipRect(r);
        painter->drawText(line.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->setClipping(false);
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    } else {
        // A sum wider than its column keeps its digits: the label is cut first.
        const QRect box = r.adjusted(3, 0, -3, 0);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideLeft, box.width()));
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// Footer strip

class FooterStrip : public QWidget
{
public:
    explicit FooterStrip(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    // Draws one bordered cell for each footer item under its column. Cells are placed from the
    // horizontal header, so they follow resizing, moving and scrolling. Items with no column, an
    // unknown field or a hidden column are skipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPalette pal = palette();
        p.fillRect(rect(), pal.button());
        QTableView *view = m_grid->view();
        QHeaderView *h = view->horizontalHeader();
        // left is where the table's columns begin: the view frame plus the row-number header. The
        // corner cell covers that width.
        const int left = view->frameWidth() + view->verticalHeader()->width();
        IndicatorCell corner;
        corner.kind = IndicatorCell::Footer;
        corner.rect = QRect(0, 0, left, height());
        bool done = false;
        PaintIndicatorCell(&p, corner, done);
        // Clipped to the viewport's width, so cells scrolled past the right edge do not spill into
        // the strip's remainder.
        p.setClipRect(QRect(left, 0, view->viewport()->width(), height()));
        const QList<FooterItem> items = m_grid->m_footerItems;
        for (int i = 0; i < items.size(); ++i) {
            const int logical = m_grid->columnIndex(items.at(i).column);
            if (items.at(i).column.isEmpty() || logical < 0 || h->isSectionHidden(logical))
                continue;
            // sectionViewportPosition already accounts for horizontal scrolling. One pixel above
            // and below stays in the button fill.
            QRect cell(left + h->sectionViewportPosition(logical), 1, h->sectionSize(logical), height() - 2);
            p.setPen(pal.color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(pal.color(QPalette::WindowText));
            // Counts align left; all other summaries align right like numbers.
            const Qt::Alignment a = items.at(i).kind == SummaryKind::Count ? Qt::AlignLeft : Qt::AlignRight;
            p.drawText(cell.adjusted(3, 0, -3, 0), a | Qt::AlignVCenter, m_grid->footerItemText(i));
        }
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------
// DataGrid

namespace {
// Lower-cased field names. onModelReset compares them to tell whether a reload kept the same
// columns in the same order.
QStringList fieldsOf(const QList<GridColumn> &columns)
{
    QStringList fields;
    for (const GridColumn &c : columns)
        fields << c.field.toLower();
    return fields;
}
} // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    // The model chain runs DatasetModel, then the sort/filter proxy, then the group model. The
    // view shows the group model, so its indexes pass through both layers to reach dataset rows.
    m_model = new DatasetModel(this);
    m_proxy = new GridSortFilterModel(this);
    m_proxy->setSourceModel(m_model);
    m_group = new GridGroupModel(m_proxy, m_model, this);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setVerticalHeader(new RowNumberHeader(this));
    m_view->setModel(m_group);
    m_view->setItemDelegate(new GridCellDelegate(this));
    // Read-only until setEditable. Single-row selection matches the single current row shared with
    // the dataset.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setShowGrid(false);  // the delegate draws the lines (merged cells leave some out)
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *h = m_view->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionsMovable(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);  // rows in the dataset's order until a click
    h->setSortIndicatorShown(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setSortingEnabled(true);

    // Uniform row heights: the views never measure rows one by one.
    QHeaderView *v = m_view->verticalHeader();
    // Rows are the font height plus 6 px, for example 23 px for a 17 px font. The footer strip is
    // 4 px taller than a row.
    const int rowHeight = m_view->fontMetrics().height() + 6;
    v->setMinimumSectionSize(rowHeight);
    v->setDefaultSectionSize(rowHeight);
    // 30 px is the least width; fitIndicatorWidth widens it when the numbers need more.
    setIndicatorWidth(30);

    // findChild returns the table's corner button. eventFilter takes over its Paint events to draw
    // the header cell of the number column.
    if (auto *corner = m_view->findChild<QAbstractButton *>())
        corner->installEventFilter(this);
    // See eventFilter: the rows and headers on their window's (de)activation.
    for (QAbstractItemView *part : {static_cast<QAbstractItemView *>(m_view), static_cast<QAbstractItemView *>(h),
                                    static_cast<QAbstractItemView *>(v)})
        part->viewport()->installEventFilter(this);

    m_footer = new FooterStrip(this);
    m_footer->setFixedHeight(rowHeight + 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    m_exportModel = new GridExportModel(this);

    connect(m_group, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] {
                // Saved before every reset: the header state together with the field list it
                // belongs to, which onModelReset checks before restoring.
                m_headerState = m_view->horizontalHeader()->saveState();
                m_headerFields = fieldsOf(m_model->columns());
            });
    connect(m_group, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    // Changed values in the proxy change the sums, so each dataChanged recomputes the footer.
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, [this] { recomputeFooter(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onViewCurrentChanged(current); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // index.row() is a group-model row. position() turns it into a view row, negative for
        // group rows, and datasetRow then gives -1.
        const int row = datasetRow(m_group->position(index.row()));
        if (row >= 0)  // not on a group row
            emit doubleClicked(row);
    });
    auto footerRepaint = [this] { m_footer->update(); };
    connect(h, &QHeaderView::sectionResized, this, footerRepaint);
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        m_footer->update();
        // A moved column changes the export's column order and what visibleColumns returns.
        m_exportModel->refresh();
        emit layoutChanged();
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, footerRepaint);
    connect(h, &QWidget::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    // A sort that did not happen takes its arrow back.
    connect(m_group, &GridGroupModel::sortRefused, this, [this] {
        QHeaderView *header = m_view->horizontalHeader();
        // The header's signals are blocked so that putting the arrow back does not request another
        // sort.
        const QSignalBlocker block(header);
        // shownSortColumn and shownSortOrder give the sort that is actually in force, -1 when rows
        // are unsorted.
        header->setSortIndicator(m_proxy->shownSortColumn(), m_proxy->shownSortOrder());
        header->viewport()->update();
    });
}

// The proxy, group model and dataset connections are cut first, so no signal reaches this grid's
// slots while its members are torn down.
DataGrid::~DataGrid()
{
    // The children go in the order they were made, the model first: nothing
    // may call back into this half-destroyed grid meanwhile.
    disconnect(m_proxy, nullptr, this, nullptr);
    disconnect(m_group, nullptr, this, nullptr);
    disconnect(m_group, nullptr, m_exportModel, nullptr);
    if (Dataset *ds = m_model->dataset())
        disconnect(ds, nullptr, this, nullptr);
    // The view is deleted here, ahead of the child models, so that no model it reads from is gone
    // while it still exists.
    delete m_view;
    m_view = nullptr;
}

void DataGrid::setDataset(Dataset *dataset)
{
    // Only the current dataset's currentChanged stays connected to the grid.
    if (Dataset *old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset)
        connect(dataset, &Dataset::currentChanged, this, &DataGrid::onDatasetCurrentChanged);
    // applyColumns lays out the header again for the columns the new dataset brings.
    applyColumns();
}

Dataset *DataGrid::dataset() const
{
    return m_model->dataset();
}

void DataGrid::releaseRows(Dataset *dataset, const QWidget *window)
{
    // Closes the dataset only when no grid outside window still shows it. Any such grid keeps it
    // open. window must not be null.
    if (!dataset || !dataset->isActive())
        return;
    for (QWidget *w : QApplication::allWidgets()) {
        const auto *grid = qobject_cast<const DataGrid *>(w);
        if (grid && grid->dataset() == dataset && !window->isAncestorOf(grid))
            return;
    }
    dataset->close();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumns();
}

void DataGrid::addColumn(const GridColumn &column)
{
    QList<GridColumn> all;
    // When the columns came from the dataset, the first added column replaces them instead of
    // joining them.
    if (!m_model->columnsFromDataset())
        all = m_model->columns();
    all << column;
    setColumns(all);
}

void DataGrid::addColumn(const QString &caption, const QString &field, const QString &format, int width)
{
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.format = format;
    c.width = width;
    addColumn(c);
}

void DataGrid::applyColumns()
{
    QHeaderView *h = m_view->horizontalHeader();
    const QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // Back to definition order, then the column's own width and visibility.
        const int visual = h->visualIndex(i);
        if (visual != i && visual >= 0)
            h->moveSection(visual, i);
        // A column is never narrower than its caption and sort arrow: a defined width of 40
        // against a caption needing 60 px gives 60.
        m_view->setColumnWidth(i, qMax(cols.at(i).width, captionWidth(cols.at(i).caption)));
        m_view->setColumnHidden(i, !cols.at(i).visible);
    }
    m_exportModel->refresh();
    m_footer->update();
    updateGeometry();
    emit layoutChanged();
}

int DataGrid::captionWidth(const QString &caption) const
{
    // The header's margins on both sides and room for the sort arrow.
    const QHeaderView *h = m_view->horizontalHeader();
    // With a 4 px margin and a 16 px arrow, 32 px is added to the caption's text width.
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int arrow = h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h);
    return h->fontMetrics().horizontalAdvance(caption) + 4 * margin + arrow;
}

QSize DataGrid::sizeHint() const
{
    // The width that shows every unhidden column without horizontal scrolling: both frames, the
    // wider of the set and the actual number-column width, the vertical scroll bar and all shown
    // sections. Height is QWidget's default.
    int width = 2 * m_view->frameWidth() + qMax(m_indicatorWidth, m_view->verticalHeader()->sizeHint().width())
                + m_view->verticalScrollBar()->sizeHint().width();
    const QHeaderView *h = m_view->horizontalHeader();
    for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i))
            width += h->sectionSize(i);
    return QSize(width, QWidget::sizeHint().height());
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // A hidden column reads width 0 from the view, so it keeps its defined width here.
        cols[i].width = m_view->columnWidth(i) > 0 ? m_view->columnWidth(i) : cols.at(i).width;
        cols[i].visible = !m_view->isColumnHidden(i);
    }
    return cols;
}

QList<GridColumn> DataGrid::visibleColumns() const
{
    const QList<GridColumn> all = columns();
    QHeaderView *h = m_view->horizontalHeader();
    QList<GridColumn> out;
    // Walks visual positions, so the result follows the on-screen order. Each column carries the
    // summary of the first footer item under it, with fields compared case-insensitively.
    for (int visual = 0; visual < all.size(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || h->isSectionHidden(logical))
            continue;
        GridColumn c = all.at(logical);
        for (const FooterItem &f : m_footerItems)
            if (!f.column.isEmpty() && f.column.compare(c.field, Qt::CaseInsensitive) == 0) {
                c.summary = f.kind;
                c.summaryFormat = f.format;
                break;
            }
        out << c;
    }
    return out;
}

int DataGrid::columnIndex(const QString &field) const
{
    // An empty field matches no column, even one defined with an empty field name.
    return field.isEmpty() ? -1 : m_model->columnOfField(field);
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int i = columnIndex(field);
    if (i < 0)
        return;
    m_view->setColumnHidden(i, !visible);
    // A column shown again with no width of its own gets its defined width back.
    if (visible && m_view->columnWidth(i) <= 0)
        m_view->setColumnWidth(i, m_model->column(i).width);
    m_exportModel->refresh();
    m_footer->update();
    emit layoutChanged();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int i = columnIndex(field);
    return i >= 0 && !m_view->isColumnHidden(i);
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    const int i = columnIndex(field);
    if (i >= 0)
        m_view->setColumnWidth(i, width);
}

int DataGrid::columnWidth(const QString &field) const
{
    const int i = columnIndex(field);
    return i >= 0 ? m_view->columnWidth(i) : 0;
}

// --- footer

int DataGrid::addFooterItem(const FooterItem &item)
{
    // The returned index works with footerItemText and footerItemValue until clearFooterItems
    // empties the list.
    m_footerItems << item;
    recomputeFooter();
    return m_footerItems.size() - 1;
}

int DataGrid::addFooterItem(SummaryKind kind, const QString &column, const QString &format, const QString &field)
{
    FooterItem item;
    item.kind = kind;
    item.column = column;
    item.format = format;
    item.field = field;
    return addFooterItem(item);
}

void DataGrid::clearFooterItems()
{
    m_footerItems.clear();
    recomputeFooter();
}

QString DataGrid::footerItemText(int index) const
{
    // An index out of range gives an empty string, not an error.
    return index >= 0 && index < m_footerTexts.size() ? m_footerTexts.at(index) : QString();
}

QVariant DataGrid::footerItemValue(int index) const
{
    return index >= 0 && index < m_footerValues.size() ? m_footerValues.at(index) : QVariant();
}

QString DataGrid::footerText(const QString &field) const
{
    // The first item under the column wins when several share a field.
    for (int i = 0; i < m_footerItems.size(); ++i)
        if (!m_footerItems.at(i).column.isEmpty()
            && m_footerItems.at(i).column.compare(field, Qt::CaseInsensitive) == 0)
            return footerItemText(i);
    return QString();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    // isHidden rather than isVisible, so the answer holds before the grid itself is shown.
    return !m_footer->isHidden();
}

void DataGrid::recomputeFooter()
{
    fitIndicatorWidth();  // the number of shown rows may have changed
    const int n = m_footerItems.size();
    // Values and texts are rebuilt whole, index for index with m_footerItems.
    m_footerValues = QVector<QVariant>(n);
    m_footerTexts = QStringList();
    Dataset *ds = m_model->dataset();
    const int rows = m_proxy->rowCount();
    // Dataset rows as shown (filtered), made when an item needs them; the
    // order does not matter for sums.
    QVector<int> shown;
    // shownRows is built on the first call only, so footers of counts and keyed sums never walk
    // the rows.
    auto shownRows = [&]() -> const QVector<int> & {
        if (ds && rows > 0 && shown.isEmpty()) {
            shown.reserve(rows);
            // Without a filter the proxy holds every source row, so 0..rows-1 already name the
            // same set; only a filter needs mapping.
            if (m_proxy->hasRowFilter())
                for (int r = 0; r < rows; ++r)
                    shown << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
            else
                for (int r = 0; r < rows; ++r)
                    shown << r;
        }
        return shown;
    };
    for (int i = 0; i < n; ++i) {
        const FooterItem &item = m_footerItems.at(i);
        // An item without its own field sums the column it sits under.
        const QString field = item.field.isEmpty() ? item.column : item.field;
        const int f = ds && !field.isEmpty() ? ds->fieldIndex(field) : -1;
        QVariant value;
        QVariant sum;
        qint64 count = 0;
        // Three paths. Count takes the shown row count. An unfiltered dataset with keyed totals
        // uses them, and Average divides by their count: sum 300 over 4 rows gives 75, and a count
        // of 0 gives the sum itself. Everything else is summed over shownRows.
        if (item.kind == SummaryKind::Count) {
            value = rows;
        } else if (!m_proxy->hasRowFilter() && ds && f >= 0 && ds->keyedSum(field, &sum, &count)
                   && (item.kind == SummaryKind::Sum || item.kind == SummaryKind::Average)) {
            // A listing read by keys added its columns up as the query read them.
            value = item.kind == SummaryKind::Sum || count == 0 ? sum : QVariant(sum.toDouble() / count);
        } else {
            try {
                // On SqlError the value stays an invalid QVariant for that item, and the other
                // items are still computed.
                value = summaryOf(item.kind, ds, f, shownRows());
            } catch (const SqlError &) {
                // Rows that could not be read: the model has told the operator.
            }
        }
        // GridFormat::text turns the value into the shown text using the item's format.
        m_footerValues[i] = value;
        m_footerTexts << GridFormat::text(value, item.format);
    }
    m_footer->update();
    emit footerChanged();
}

// --- row numbers

void DataGrid::setIndicatorWidth(int width)
{
    m_indicatorWidth = width;
    fitIndicatorWidth();
}

// The row-number column keeps its set width and widens when the largest
// number shown (in bold, for the focused row) would not fit.
void DataGrid::fitIndicatorWidth()
{
    const QFont bold = IndicatorFont(m_view->verticalHeader()->font(), true);
    // With 1234 rows, the width of "1234" in bold plus 10 px, at least m_indicatorWidth. An empty
    // grid measures "1".
    const int needed = QFontMetrics(bold).horizontalAdvance(QString::number(qMax(1, m_proxy->rowCount()))) + 10;
    m_view->verticalHeader()->setFixedWidth(qMax(m_indicatorWidth, needed));
}

int DataGrid::indicatorWidth() const
{
    // The header's actual width, which can exceed the width that was set.
    return m_view->verticalHeader()->width();
}

void DataGrid::setIndicatorStyle(IndicatorStyle style)
{
    m_indicatorStyle = style;
    m_view->verticalHeader()->viewport()->update();
}

int DataGrid::rowNumber(int datasetRow) const
{
    // A 1-based number, 0 for a dataset row that is filtered out or does not exist.
    const int r = viewRow(datasetRow);
    return r < 0 ? 0 : r + 1;
}

QFont DataGrid::rowNumberFont(int viewRow) const
{
    return IndicatorFont(m_view->verticalHeader()->font(), viewRow >= 0 && viewRow == currentViewRow());
}

// --- sorting and filtering

void DataGrid::sortByField(const QString &field, Qt::SortOrder order)
{
    const int i = columnIndex(field);
    // An unknown field leaves the sort as it is.
    if (i >= 0)
        m_view->sortByColumn(i, order);
}

void DataGrid::clearSort()
{
    // The arrow is cleared first; proxy sort -1 then returns rows to the dataset's order.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_proxy->sort(-1);
}

void DataGrid::setRowFilter(GridSortFilterModel::Filter filter)
{
    // A filter looks at every row: a listing read by keys reads the rest first.
    if (filter && !FetchAllRows(dataset(), this))
        return;
    // Reached only when the filter is empty or reading every row succeeded; otherwise the old
    // filter stays.
    m_proxy->setRowFilter(std::move(filter));
    recomputeFooter();
    // The current row may have been filtered out, so the cursor is placed again.
    followDatasetCursor();
}

void DataGrid::setGrouping(const GridGrouping &grouping)
{
    m_group->setGrouping(grouping);
}

void DataGrid::setGrouping(const QString &field, const QString &caption, const QList<FooterItem> &sums,
                           bool groupFooter)
{
    GridGrouping g;
    g.field = field;
    g.caption = caption;
    g.sums = sums;
    g.footer = groupFooter;
    setGrouping(g);
}

void DataGrid::clearGrouping()
{
    setGrouping(GridGrouping());
}

GridGrouping DataGrid::grouping() const
{
    return m_group->grouping();
}

bool DataGrid::isGrouped() const
{
    return m_group->isGrouped();
}

bool DataGrid::showsRowsByKeys(QStringList *sumFields, QString *groupField, QString *sortField,
                               Qt::SortOrder *sortOrder) const
{
    // Returns true when every non-count summary of footer and group sums is a Sum or Average of a
    // named field, there is no filter, and any sort is on a named field with sortField given.
    // sumFields collects each field once, case-insensitively. sortOrder must be non-null whenever
    // sortField is.
    sumFields->clear();
    *groupField = m_group->grouping().field;
    if (sortField)
        sortField->clear();
    // A filtered grid reads every row anyway: read whole, at once. So does a
    // sorted one, unless its keys can be put in the sort's order.
    if (m_proxy->hasRowFilter())
        return false;
    // A sort on a column without a field, or with no sortField to report it, means the rows cannot
    // be read by keys.
    if (m_proxy->shownSortColumn() >= 0) {
        const QString field = m_model->column(m_proxy->shownSortColumn()).field;
        if (!sortField || field.isEmpty())
            return false;
        *sortField = field;
        *sortOrder = m_proxy->shownSortOrder();
    }
    QList<FooterItem> items = m_footerItems;
    items += m_group->grouping().sums;
    // Counts need no field and are skipped; any other kind of summary refuses reading by keys.
    for (const FooterItem &item : qAsConst(items)) {
        if (item.kind == SummaryKind::Count)
            continue;
        const QString field = item.field.isEmpty() ? item.column : item.field;
        if ((item.kind != SummaryKind::Sum && item.kind != SummaryKind::Average) || field.isEmpty())
            return false;
        if (!sumFields->contains(field, Qt::CaseInsensitive))
            *sumFields << field;
    }
    return true;
}

int DataGrid::viewRowCount() const
{
    return m_proxy->rowCount();
}

int DataGrid::datasetRow(int viewRow) const
{
    // viewRow is checked against the proxy's rows. sourceRowOfPosition gives the proxy row of that
    // data position, which is then mapped to the dataset.
    if (viewRow < 0 || viewRow >= m_proxy->rowCount())
        return -1;
    const int row = m_group->sourceRowOfPosition(viewRow);
    return row < 0 ? -1 : m_proxy->mapToSource(m_proxy->index(row, 0)).row();
}

int DataGrid::viewRow(int datasetRow) const
{
    // With no columns no index can be made, so no dataset row maps to the view.
    if (datasetRow < 0 || datasetRow >= m_model->rowCount() || m_model->columnCount() == 0)
        return -1;
    return m_group->positionOfSource(m_proxy->mapFromSource(m_model->index(datasetRow, 0)).row());
}

// --- current row

int DataGrid::currentViewRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_group->position(i.row()) : -1;
}

void DataGrid::setCurrentViewRow(int viewRow)
{
    const int row = m_group->rowOfPosition(viewRow);
    if (row < 0 || m_proxy->columnCount() == 0)
        return;
    // Keeps the current column and steps right past hidden columns: current column 0 hidden and
    // column 1 shown gives 1. It stops at the last column.
    int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    while (column < m_proxy->columnCount() - 1 && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex index = m_group->index(row, column);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void DataGrid::onViewCurrentChanged(const QModelIndex &current)
{
    // The header repaints even for moves the grid made itself, so the bold number follows the
    // current row.
    m_view->verticalHeader()->viewport()->update();
    // A move made by onDatasetCurrentChanged or followDatasetCursor stops here, so it does not
    // move the dataset again.
    if (m_syncing)
        return;
    const int row = current.isValid() ? datasetRow(m_group->position(current.row())) : -1;
    Dataset *ds = m_model->dataset();
    // The dataset moves only to a different data row, never onto a group row, where row is -1.
    if (ds && row >= 0 && row != ds->recNo()) {
        m_syncing = true;
        ds->moveTo(row);
        m_syncing = false;
    }
    // currentRowChanged carries -1 for a group row or when there is no current index.
    emit currentRowChanged(row);
}

void DataGrid::onDatasetCurrentChanged(int row)
{
    // A dataset move caused by onViewCurrentChanged is not sent back to the view.
    if (m_syncing)
        return;
    // The dataset moves its cursor before it announces new rows; the reset
    // that follows puts the view in step then.
    if (m_model->rowCount() != (dataset() ? dataset()->recordCount() : 0))
        return;
    const int v = viewRow(row);
    m_syncing = true;
    // A dataset row that is not shown leaves the view with no current index.
    if (v >= 0)
        setCurrentViewRow(v);
    else
        m_view->selectionModel()->clearCurrentIndex();
    m_syncing = false;
    m_view->verticalHeader()->viewport()->update();
}

void DataGrid::followDatasetCursor()
{
    Dataset *ds = m_model->dataset();
    // Nothing to follow without a dataset or with no shown rows.
    if (!ds || m_proxy->rowCount() == 0)
        return;
    const int v = viewRow(ds->recNo());
    // Only following the dataset's own row is guarded. The fallback to view row 0 runs unguarded,
    // so onViewCurrentChanged moves the dataset onto that row.
    if (v >= 0) {
        m_syncing = true;
        setCurrentViewRow(v);
        m_syncing = false;
    } else {
        // The dataset's row is filtered out: the first shown row becomes current.
        setCurrentViewRow(0);
    }
}

void DataGrid::onModelReset()
{
    // A reload keeps the operator's column widths, order and hidden columns.
    QHeaderView *h = m_view->horizontalHeader();
    // The saved state is restored only if the column count and the lower-cased field list are
    // unchanged; otherwise the new columns keep their defaults.
    if (!m_headerState.isEmpty() && h->count() == m_model->columnCount()
        && m_headerFields == fieldsOf(m_model->columns()))
        h->restoreState(m_headerState);
    // Cleared so a later reset that is not announced by modelAboutToBeReset cannot apply a stale
    // state.
    m_headerState.clear();
    m_exportModel->refresh();
    recomputeFooter();
    followDatasetCursor();
}

// --- layouts

void DataGrid::saveLayout(IniFile &ini, const QString &section) const
{
    // One write of every column, and none when nothing changed.
    QHeaderView *h = m_view->horizontalHeader();
    const QList<GridColumn> cols = m_model->columns();
    QVector<QPair<QString, QString>> values;
    for (int i = 0; i < cols.size(); ++i) {
        // Each value reads "position,width,shown": a column at visual 2, 80 px wide and shown
        // gives "2,80,1". A hidden column stores its defined width because the view reports 0 for
        // it.
        const QString value = QStringLiteral("%1,%2,%3")
                                  .arg(h->visualIndex(i))
                                  .arg(m_view->isColumnHidden(i) ? cols.at(i).width : m_view->columnWidth(i))
                                  .arg(m_view->isColumnHidden(i) ? 0 : 1);
        values.append({cols.at(i).field, value});
    }
    ini.writeValues(section, values);
}

bool DataGrid::restoreLayout(const IniFile &ini, const QString &section)
{
    // The section read at once; the first of two equal keys counts.
    const QVector<QPair<QString, QString>> stored = ini.readValues(section);
    // An empty read still counts when the section exists, so an empty section returns true and
    // changes nothing.
    if (stored.isEmpty() && !ini.sectionExists(section))
        return false;
    const auto storedValue = [&](const QString &key) {
        for (const auto &kv : stored)
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
                return kv.second;
        return QString();
    };
    struct Stored { int logical; int position; };
    QList<Stored> order;
    const QList<GridColumn> cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QStringList parts = storedValue(cols.at(i).field).split(QLatin1Char(','));
        // A value without exactly three parts leaves that column as it is.
        if (parts.size() != 3)
            continue;
        bool okPos = false, okWidth = false;
        const int position = parts.at(0).trimmed().toInt(&okPos);
        const int width = parts.at(1).trimmed().toInt(&okWidth);
        // Any third part except "0" shows the column.
        const bool visible = parts.at(2).trimmed() != QLatin1String("0");
        // A width that does not parse or is not positive keeps the column's current width.
        if (okWidth && width > 0)
            m_view->setColumnWidth(i, width);
        m_view->setColumnHidden(i, !visible);
        if (okPos)
            order << Stored{i, position};
    }
    // Columns are placed in ascending stored position, with ties kept in definition order, each
    // move after those stored before it.
    std::stable_sort(order.begin(), order.end(),
                     [](const Stored &a, const Stored &b) { return a.position < b.position; });
    QHeaderView *h = m_view->horizontalHeader();
    for (const Stored &s : order) {
        // Positions out of range are clamped: 9 in a five-column grid becomes 4.
        const int target = qBound(0, s.position, h->count() - 1);
        h->moveSection(h->visualIndex(s.logical), target);
    }
    m_exportModel->refresh();
    m_footer->update();
    emit layoutChanged();
    return true;
}

// --- header menu and corner

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    const QList<GridColumn> cols = m_model->columns();
    // One checkable entry per defined column, toggling setColumnVisible by field. exec blocks
    // until the menu closes, and the menu is then destroyed with the stack.
    for (int i = 0; i < cols.size(); ++i) {
        QAction *a = menu.addAction(cols.at(i).caption);
        a->setCheckable(true);
        a->setChecked(!m_view->isColumnHidden(i));
        const QString field = cols.at(i).field;
        connect(a, &QAction::toggled, this, [this, field](bool on) { setColumnVisible(field, on); });
    }
    menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
}

void DataGrid::paintCorner(QPainter *painter, const QRect &rect) const
{
    IndicatorCell cell;
    cell.kind = IndicatorCell::Header;
    // Shrunk one pixel so the right and bottom lines fall inside the corner button.
    cell.rect = rect.adjusted(0, 0, -1, -1);
    bool done = false;
    PaintIndicatorCell(painter, cell, done);
}

void DataGrid::setEditable(bool editable)
{
    m_model->setEditable(editable);
    // Editing starts on a double click, the edit key or any typed key. Read-only grids ignore all
    // three.
    m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::isEditable() const
{
    return m_model->isEditable();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // An item view repaints all its rows (and a header all its sections)
    // whenever its window is activated or deactivated, for the selection's
    // inactive colours. Where the palette has none of its own (its active and
    // inactive colours alike) that repaint draws the same picture again: a
    // cashier's slip twice for every goods looked up through the picker.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->palette().isEqual(QPalette::Active, QPalette::Inactive)
        && !watched->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))  // an open editor hears it
        return true;
    if (event->type() == QEvent::Paint) {
        // The corner button's own painting is replaced entirely; returning true keeps it from
        // painting over the cell.
        if (auto *corner = qobject_cast<QAbstractButton *>(watched)) {
            QPainter p(corner);
            paintCorner(&p, corner->rect());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
