#include "platform/gridexport.h"

#include "platform/biff8writer.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/excelformat.h"
#include "platform/formwait.h"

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

// The rows and columns to write, read from the model as they are needed.
class Source
{
public:
    Source(QAbstractItemModel *model, const QList<int> &columns) : m_model(model), m_columns(columns)
    {
        if (m_columns.isEmpty())
            for (int c = 0; c < model->columnCount(); ++c)
                m_columns << c;
    }

    int columnCount() const { return m_columns.size(); }

    QString caption(int i) const
    {
        return m_model->headerData(m_columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
    }

    // The Excel number format that shows the column's numbers as the grid
    // does; empty for General (a model that is no grid's has none).
    QString numberFormat(int i) const
    {
        const QString grid =
            m_model->headerData(m_columns.at(i), Qt::Horizontal, DatasetModel::FormatRole).toString();
        return GridFormat::excelNumberFormat(grid);
    }

    // Every row, depth first: a row, then its children.
    void forEachRow(const std::function<void(const QVector<Cell> &)> &fn) const { visit(QModelIndex(), fn); }

private:
    void visit(const QModelIndex &parent, const std::function<void(const QVector<Cell> &)> &fn) const
    {
        while (m_model->canFetchMore(parent))
            m_model->fetchMore(parent);
        QVector<Cell> cells(m_columns.size());
        const int rows = m_model->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < m_columns.size(); ++i) {
                const QModelIndex index = m_model->index(r, m_columns.at(i), parent);
                Cell &cell = cells[i];
                cell.isNumber = false;
                // A check box shows no text; its yes or no goes out as a word
                // in every format.
                const QVariant check = m_model->data(index, Qt::CheckStateRole);
                if (check.isValid()) {
                    cell.text = check.toInt() == Qt::Unchecked ? QStringLiteral("否") : QStringLiteral("是");
                    continue;
                }
                cell.text = m_model->data(index, Qt::DisplayRole).toString();
                const QVariant edit = m_model->data(index, Qt::EditRole);
                if (isNumberType(edit)) {
                    cell.number = edit.toDouble();
                    cell.isNumber = std::isfinite(cell.number);
                }
            }
            fn(cells);
            const QModelIndex first = m_model->index(r, 0, parent);
            if (m_model->hasChildren(first))
                visit(first, fn);
        }
    }

    QAbstractItemModel *m_model;
    QList<int> m_columns;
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
    Biff8Writer book;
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

bool write(const QString &fileName, QAbstractItemModel *model, const QList<int> &columns, QString *error)
{
    const Source src(model, columns);
    switch (formatOf(fileName)) {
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

} // namespace GridExport

void ExportGridDialog(QWidget *parent, QAbstractItemModel *model, const QList<int> &columns,
                      const std::function<bool()> &beforeWriting)
{
    QString folder;
    if (Config::exists())
        folder = Config::ini().readString(QStringLiteral("CONFIG"), QStringLiteral("DAOCHULUJING"));

    QString filter;
    QString fileName = Dialogs::saveFile(parent, QStringLiteral("导出为"), folder, GridExport::fileFilter(),
                                         &filter, QStringLiteral("xls"));
    if (fileName.isEmpty())
        return;
    // A name without extension takes the default one, as the dialog would.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");

    if (GridExport::formatOf(fileName) == GridExport::Format::Unsupported) {
        Dialogs::message(parent, QStringLiteral("不支持的导出格式"), QStringLiteral("温馨提示"));
        return;
    }
    if (beforeWriting && !beforeWriting())
        return;
    QString error;
    if (!GridExport::write(fileName, model, columns, &error))
        Dialogs::message(parent, QStringLiteral("导出失败：") + error, QStringLiteral("温馨提示"),
                         Dialogs::Icon::Warning);
}

void ExportGridDialog(DataGrid *grid)
{
    // The export model follows the rows by itself; columns shown, hidden or
    // moved since its last refresh are picked up here.
    GridExportModel *model = grid->exportModel();
    model->refresh();
    ExportGridDialog(grid, model, {}, [grid] { return FetchAllRows(grid->dataset(), grid); });
}
