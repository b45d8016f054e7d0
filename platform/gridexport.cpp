#include "platform/gridexport.h"

#include "platform/biff8writer.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/excelformat.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace GridExport {

namespace {

struct Cell
{
    QString text;
    bool isNumber = false;
    double number = 0;
};

bool isNumberType(const QVariant &v)
{
    switch (int(v.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// What a writer writes: captions, number formats and the rows, each row's
// cells handed over as they are read.
class Source
{
public:
    virtual ~Source() = default;
    virtual int columnCount() const = 0;
    virtual QString caption(int i) const = 0;
    // The Excel number format that shows the column's numbers as the grid
    // does; empty for General (a model that is no grid's has none).
    virtual QString numberFormat(int i) const = 0;
    // Every row, depth first: a row, then its children.
    virtual void forEachRow(const std::function<void(const QVector<Cell> &)> &fn) const = 0;
    // Whether the writer shows the text of a number cell (.txt and .html do);
    // the others write the number alone.
    bool numberTexts = true;
};

// The rows and columns to write, read from the model as they are needed.
class ModelSource : public Source
{
public:
    ModelSource(QAbstractItemModel *model, const QList<int> &columns) : m_model(model), m_columns(columns)
    {
        if (m_columns.isEmpty())
            for (int c = 0; c < model->columnCount(); ++c)
                m_columns << c;
    }

    int columnCount() const override { return m_columns.size(); }

    QString caption(int i) const override
    {
        return m_model->headerData(m_columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
    }

    QString numberFormat(int i) const override
    {
        const QString grid =
            m_model->headerData(m_columns.at(i), Qt::Horizontal, DatasetModel::FormatRole).toString();
        return GridFormat::excelNumberFormat(grid);
    }

    void forEachRow(const std::function<void(const QVector<Cell> &)> &fn) const override { visit(QModelIndex(), fn); }

    // One cell as the model shows it.
    static void read(QAbstractItemModel *model, const QModelIndex &index, Cell *cell)
    {
        cell->isNumber = false;
        // A check box shows no text; its yes or no goes out as a word in
        // every format.
        const QVariant check = model->data(index, Qt::CheckStateRole);
        if (check.isValid()) {
            cell->text = check.toInt() == Qt::Unchecked ? QStringLiteral("否") : QStringLiteral("是");
            return;
        }
        cell->text = model->data(index, Qt::DisplayRole).toString();
        const QVariant edit = model->data(index, Qt::EditRole);
        if (isNumberType(edit)) {
            cell->number = edit.toDouble();
            cell->isNumber = std::isfinite(cell->number);
        }
    }

private:
    void visit(const QModelIndex &parent, const std::function<void(const QVector<Cell> &)> &fn) const
    {
        while (m_model->canFetchMore(parent))
            m_model->fetchMore(parent);
        QVector<Cell> cells(m_columns.size());
        const int rows = m_model->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < m_columns.size(); ++i)
                read(m_model, m_model->index(r, m_columns.at(i), parent), &cells[i]);
            fn(cells);
            const QModelIndex first = m_model->index(r, 0, parent);
            if (m_model->hasChildren(first))
                visit(first, fn);
        }
    }

    QAbstractItemModel *m_model;
    QList<int> m_columns;
};

// Work the operator stopped.
struct Stopped
{
};

// A grid's rows as its export model shows them (the shown columns in their
// order, the rows as sorted and grouped), read straight from the dataset:
// a data row's cell is its value, shown by the column's format; the rows of
// a listing read by keys that it does not hold are read by key a batch at a
// time as the writing reaches them, and not kept (Dataset::rowsAt). Group
// rows are few and come from the export model itself.
class GridSource : public Source
{
public:
    GridSource(DataGrid *grid, const std::function<bool(qint64)> &goOn)
        : m_grid(grid), m_model(grid->exportModel()), m_columns(grid->exportModel()->gridColumns()), m_goOn(goOn)
    {
        for (int logical : qAsConst(m_columns)) {
            m_fields << grid->sourceModel()->datasetFieldOf(logical);
            m_formats << grid->sourceModel()->column(logical).format;
            m_checkBoxes << grid->sourceModel()->column(logical).checkBox;
        }
    }

    int columnCount() const override { return m_columns.size(); }
    QString caption(int i) const override { return m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(); }
    QString numberFormat(int i) const override { return GridFormat::excelNumberFormat(m_formats.at(i)); }

    void forEachRow(const std::function<void(const QVector<Cell> &)> &fn) const override
    {
        GridGroupModel *rows = m_grid->groupModel();
        GridSortFilterModel *sorted = m_grid->proxyModel();
        const Dataset *ds = m_grid->dataset();
        const bool inOrder = sorted->keepsSourceOrder();
        QVector<Cell> cells(m_columns.size());
        const int count = rows->rowCount();
        // The rows in batches: each batch's dataset rows read at once and let
        // go after it, so that a listing read by keys keeps only the pages it
        // held before.
        constexpr int Batch = 4096;
        QVector<int> places;
        QVector<DatasetRow> read;
        for (int start = 0; start < count; start += Batch) {
            const int end = qMin(count, start + Batch);
            places.clear();
            for (int r = start; r < end && ds; ++r) {
                const int s = rows->sourceRow(r);
                if (s >= 0)
                    places << (inOrder ? s : sorted->mapToSource(sorted->index(s, 0)).row());
            }
            {
                // The wait window goes on counting the rows written, not
                // those the batch's statement reads.
                Sql::RowProgress *outer = Sql::RowProgress::current();
                const Sql::RowProgress reading([outer, start](qint64) { return !outer || outer->report(start); });
                read = ds ? ds->rowsAt(places) : QVector<DatasetRow>();
            }
            int next = 0;
            for (int r = start; r < end; ++r) {
                if (!ds || rows->sourceRow(r) < 0) {
                    for (int i = 0; i < m_columns.size(); ++i)
                        ModelSource::read(m_model, m_model->index(r, i), &cells[i]);
                } else {
                    const DatasetRow &row = read.at(next++);
                    for (int i = 0; i < m_columns.size(); ++i) {
                        Cell &cell = cells[i];
                        const QVariant value = m_fields.at(i) >= 0 ? row.value(m_fields.at(i)) : QVariant();
                        cell.isNumber = false;
                        if (m_checkBoxes.at(i)) {
                            cell.text = value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
                            continue;
                        }
                        if (isNumberType(value)) {
                            cell.number = value.toDouble();
                            cell.isNumber = std::isfinite(cell.number);
                        }
                        if (!cell.isNumber || numberTexts)
                            cell.text = GridFormat::text(value, m_formats.at(i));
                    }
                }
                fn(cells);
                if (m_goOn && (r + 1) % 256 == 0 && !m_goOn(r + 1))
                    throw Stopped();
            }
        }
    }

private:
    DataGrid *m_grid;
    GridExportModel *m_model;
    QVector<int> m_columns;
    QVector<int> m_fields;
    QStringList m_formats;
    QVector<bool> m_checkBoxes;
    std::function<bool(qint64)> m_goOn;
};

// XML 1.0 allows no control characters other than tab and line ends.
QString xmlText(const QString &s, bool attribute = false)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\t':
        case '\n':
        case '\r':
            if (attribute)
                out += QStringLiteral("&#%1;").arg(int(c.unicode()));
            else
                out += c;
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out;
}

QString numberText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool commit(QSaveFile &file, QString *error)
{
    if (file.error() == QFileDevice::NoError && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool open(QSaveFile &file, QString *error)
{
    if (file.open(QIODevice::WriteOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool writeXls(const QString &fileName, const Source &src, QString *error)
{
    if (src.columnCount() > Biff8Writer::MaxColumns) {
        if (error)
            *error = QStringLiteral("Excel文件最多%1列").arg(Biff8Writer::MaxColumns);
        return false;
    }
    // The cells go to a temporary file beside the target as they are made.
    Biff8Writer book;
    if (!book.spoolIn(QFileInfo(fileName).absolutePath(), error))
        return false;
    const QString title = titleFor(fileName);
    QStringList formats;
    for (int i = 0; i < src.columnCount(); ++i)
        formats << src.numberFormat(i);
    int row = 0;
    auto startSheet = [&]() {
        book.addSheet(title);
        for (int i = 0; i < src.columnCount(); ++i)
            book.setText(0, i, src.caption(i));
        row = 1;
    };
    startSheet();
    src.forEachRow([&](const QVector<Cell> &cells) {
        if (row >= Biff8Writer::MaxRows)
            startSheet();
        for (int i = 0; i < cells.size(); ++i) {
            const Cell &c = cells.at(i);
            if (c.isNumber)
                book.setNumber(row, i, c.number, formats.at(i));
            else if (!c.text.isEmpty())
                book.setText(row, i, c.text);
        }
        ++row;
    });
    return book.save(fileName, error);
}

bool writeXml(const QString &fileName, const Source &src, QString *error)
{
    QSaveFile file(fileName);
    if (!open(file, error))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<?mso-application progid=\"Excel.Sheet\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
           " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n";
    // A worksheet name follows the same rules as in a binary workbook.
    Biff8Writer names;
    names.addSheet(titleFor(fileName));
    out << " <Worksheet ss:Name=\"" << xmlText(names.sheetName(0), true) << "\">\n  <Table>\n   <Row>";
    for (int i = 0; i < src.columnCount(); ++i)
        out << "<Cell><Data ss:Type=\"String\">" << xmlText(src.caption(i)) << "</Data></Cell>";
    out << "</Row>\n";
    src.forEachRow([&](const QVector<Cell> &cells) {
        out << "   <Row>";
        for (const Cell &c : cells) {
            if (c.isNumber)
                out << "<Cell><Data ss:Type=\"Number\">" << numberText(c.number) << "</Data></Cell>";
            else if (c.text.isEmpty())
                out << "<Cell/>";
            else
                out << "<Cell><Data ss:Type=\"String\">" << xmlText(c.text) << "</Data></Cell>";
        }
        out << "</Row>\n";
    });
    out << "  </Table>\n </Worksheet>\n</Workbook>\n";
    out.flush();
    return commit(file, error);
}

bool writeTxt(const QString &fileName, const Source &src, QString *error)
{
    QSaveFile file(fileName);
    if (!open(file, error))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (int i = 0; i < src.columnCount(); ++i)
        out << src.caption(i);
    out << "\r\n";
    src.forEachRow([&](const QVector<Cell> &cells) {
        for (const Cell &c : cells)
            out << c.text;
        out << "\r\n";
    });
    out.flush();
    return commit(file, error);
}

bool writeHtml(const QString &fileName, const Source &src, QString *error)
{
    QSaveFile file(fileName);
    if (!open(file, error))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    const QString title = xmlText(titleFor(fileName));
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" << title
        << "</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>";
    for (int i = 0; i < src.columnCount(); ++i)
        out << "<th>" << xmlText(src.caption(i)) << "</th>";
    out << "</tr>\n";
    src.forEachRow([&](const QVector<Cell> &cells) {
        out << "<tr>";
        for (const Cell &c : cells)
            out << (c.isNumber ? "<td align=\"right\">" : "<td>") << xmlText(c.text) << "</td>";
        out << "</tr>\n";
    });
    out << "</table>\n</body>\n</html>\n";
    out.flush();
    return commit(file, error);
}

} // namespace

Format formatOf(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("XLS"))
        return Format::Xls;
    if (ext == QLatin1String("XML"))
        return Format::Xml;
    if (ext == QLatin1String("TXT"))
        return Format::Txt;
    if (ext == QLatin1String("HTML"))
        return Format::Html;
    return Format::Unsupported;
}

QString titleFor(const QString &fileName)
{
    return QFileInfo(fileName).completeBaseName();
}

QString fileFilter()
{
    return QStringLiteral("Excel文件 (*.xls);;XML文件 (*.xml);;文本文件 (*.txt);;网页文件 (*.html)");
}

namespace {

bool writeSource(const QString &fileName, Source &src, QString *error)
{
    const Format format = formatOf(fileName);
    src.numberTexts = format == Format::Txt || format == Format::Html;
    switch (format) {
    case Format::Xls: return writeXls(fileName, src, error);
    case Format::Xml: return writeXml(fileName, src, error);
    case Format::Txt: return writeTxt(fileName, src, error);
    case Format::Html: return writeHtml(fileName, src, error);
    case Format::Unsupported: break;
    }
    if (error)
        *error = QStringLiteral("不支持的导出格式");
    return false;
}

} // namespace

bool write(const QString &fileName, QAbstractItemModel *model, const QList<int> &columns, QString *error)
{
    ModelSource src(model, columns);
    return writeSource(fileName, src, error);
}

bool write(const QString &fileName, DataGrid *grid, QString *error, const std::function<bool(qint64)> &goOn,
           bool *stopped)
{
    if (stopped)
        *stopped = false;
    grid->exportModel()->refresh();
    GridSource src(grid, goOn);
    try {
        return writeSource(fileName, src, error);
    } catch (const Stopped &) {
        if (stopped)
            *stopped = true;
        if (error)
            error->clear();
        return false;
    }
}

} // namespace GridExport

namespace {

// The save dialog: the file name with its extension, or empty when the
// operator cancelled or chose a format we do not write (told so).
QString chooseExportFile(QWidget *parent)
{
    QString folder;
    if (Config::exists())
        folder = Config::ini().readString(QStringLiteral("CONFIG"), QStringLiteral("DAOCHULUJING"));

    QString filter;
    QString fileName = Dialogs::saveFile(parent, QStringLiteral("导出为"), folder, GridExport::fileFilter(),
                                         &filter, QStringLiteral("xls"));
    if (fileName.isEmpty())
        return QString();
    // A name without extension takes the default one, as the dialog would.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");

    if (GridExport::formatOf(fileName) == GridExport::Format::Unsupported) {
        Dialogs::message(parent, QStringLiteral("不支持的导出格式"), QStringLiteral("温馨提示"));
        return QString();
    }
    return fileName;
}

void tellFailure(QWidget *parent, const QString &error)
{
    Dialogs::message(parent, QStringLiteral("导出失败：") + error, QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
}

} // namespace

void ExportGridDialog(QWidget *parent, QAbstractItemModel *model, const QList<int> &columns,
                      const std::function<bool()> &beforeWriting)
{
    const QString fileName = chooseExportFile(parent);
    if (fileName.isEmpty())
        return;
    if (beforeWriting && !beforeWriting())
        return;
    QString error;
    if (!GridExport::write(fileName, model, columns, &error))
        tellFailure(parent, error);
}

void ExportGridDialog(DataGrid *grid)
{
    const QString fileName = chooseExportFile(grid);
    if (fileName.isEmpty())
        return;
    // The rows are written as they are read, under the wait window with the
    // rows written so far and "停止"; a stop writes no file and says nothing.
    QString error;
    bool stopped = false;
    bool written = false;
    try {
        StoppableWait wait(QStringLiteral("正在导出,请稍候..."));
        const WaitProgress progress(&wait);
        try {
            written = GridExport::write(fileName, grid, &error, [&wait](qint64 rows) {
                wait.setRows(rows);
                return wait.poll();
            }, &stopped);
        } catch (const SqlError &) {
            if (!wait.stopped())
                throw;
            stopped = true;
        }
    } catch (const SqlError &e) {
        Dialogs::message(grid, FailureText::message(QStringLiteral("读取记录失败"), e), Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
        return;
    }
    if (!written && !stopped)
        tellFailure(grid, error);
}
