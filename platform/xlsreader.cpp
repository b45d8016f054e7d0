#include "platform/xlsreader.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace {

QString openError(const QString &path, int rc)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("找不到文件:") + path;
    if (rc == FREEXL_INSUFFICIENT_MEMORY)
        return QStringLiteral("内存不足,无法读取Excel文件:") + path;
    if (!QFileInfo(path).isReadable())
        return QStringLiteral("无法读取文件:") + path;
    return QStringLiteral("不是Excel 97-2003工作簿(*.xls)或文件已损坏:") + path;
}

// Opens the workbook and closes it when it goes out of scope.
class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        m_rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    bool ok() const { return m_rc == FREEXL_OK; }
    int rc() const { return m_rc; }
    const void *handle() const { return m_handle; }

    bool names(QStringList *out) const
    {
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return false;
        for (unsigned int s = 0; s < count; ++s) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(s), &name) != FREEXL_OK)
                return false;
            *out << QString::fromUtf8(name);
        }
        return true;
    }

private:
    const void *m_handle = nullptr;
    int m_rc = FREEXL_OK;
};

XlsCell cellOf(const FreeXL_CellValue &v)
{
    XlsCell cell;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.type = XlsCell::Type::Number;
        cell.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.type = XlsCell::Type::Number;
        cell.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.type = XlsCell::Type::Text;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        cell.type = XlsCell::Type::Date;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    case FREEXL_CELL_TIME:
        cell.type = XlsCell::Type::Text;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    default:
        break;
    }
    return cell;
}

} // namespace

namespace XlsReader {

bool sheetNames(const QString &path, QStringList *names, QString *error)
{
    Workbook book(path);
    if (!book.ok()) {
        if (error)
            *error = openError(path, book.rc());
        return false;
    }
    names->clear();
    if (!book.names(names)) {
        if (error)
            *error = QStringLiteral("无法读取Excel文件的工作表:") + path;
        return false;
    }
    return true;
}

bool readSheet(const QString &path, const QString &sheetName, XlsSheet *sheet, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    Workbook book(path);
    if (!book.ok())
        return fail(openError(path, book.rc()));
    QStringList names;
    if (!book.names(&names))
        return fail(QStringLiteral("无法读取Excel文件的工作表:") + path);
    const int index = names.indexOf(sheetName);
    if (index < 0)
        return fail(QStringLiteral("Excel文件中没有工作表[") + sheetName + QStringLiteral("]"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK)
        return fail(QStringLiteral("无法读取工作表[") + sheetName + QStringLiteral("]"));
    XlsSheet out;
    out.name = sheetName;
    out.columnCount = columns;
    out.rows.reserve(int(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        QVector<XlsCell> row(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(book.handle(), r, c, &v) != FREEXL_OK)
                return fail(QStringLiteral("无法读取工作表[%1]第%2行第%3列").arg(sheetName).arg(r + 1).arg(c + 1));
            row[c] = cellOf(v);
        }
        out.rows << row;
    }
    *sheet = out;
    return true;
}

} // namespace XlsReader
