/*
 * Reads an .xls workbook's sheet names, or one sheet's cells, in a separate helper process.
 * runHelper starts the helper, writes the path and the request to its stdin as UTF-8 lines, and
 * decodes its stdout. helperMain reads the workbook with FreeXL under CPU, memory and core-file
 * limits. For a sheet, readInThisProcess also scans the raw file through CompoundFile and
 * cellsWithoutValue to mark formula and error cells, then writes cells up to the last non-empty
 * row and column. Both sides frame their data with QDataStream Qt_5_15, the mark and a status
 * byte.
 */
#include "platform/xlsreader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTextStream>

#include <freexl.h>
#include <sys/resource.h>

#include <cstdio>
#include <new>

namespace {

// ---------------------------------------------------------------------------
// The reading process's side.

QString openError(const QString &path, int rc)
{
    // Causes are tried in order: a missing file, then FreeXL's out-of-memory code, then an
    // unreadable file. Any other failure is reported as not an .xls workbook or a damaged one.
    if (!QFileInfo::exists(path))
        return QStringLiteral("找不到文件:") + path;
    if (rc == FREEXL_INSUFFICIENT_MEMORY)
        return QStringLiteral("文件过大或已损坏,无法读取Excel文件:") + path;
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

    // Appends the sheet names in FreeXL's order. A failure part-way leaves the names read so far
    // in out.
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

// FreeXL integers and doubles both become Number, and dates and date-times become Date with
// FreeXL's text. A time alone becomes Text. A null cell, or any other type, leaves the XlsCell as
// default-constructed.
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

quint16 u16(const QByteArray &b, qint64 at)
{
    return quint16(quint8(b.at(int(at)))) | quint16(quint8(b.at(int(at + 1)))) << 8;
}

quint32 u32(const QByteArray &b, qint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// The "Workbook" stream of an OLE2 compound file, read only as far as the
// scan for cells FreeXL gives no value needs it. Every offset is checked: the
// file may be damaged.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file) {}

    // Builds the FAT from the header's sector list and the chained DIFAT sectors, then reads the
    // directory chain. It takes the first entry of type 2 named Workbook or Book, with case
    // ignored, and follows that entry's chain in the FAT, or in the mini FAT below the header's
    // cutoff. Any failure returns false and leaves out untouched.
    bool workbookStream(QByteArray *out)
    {
        static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (m_file.size() < 512 || !m_file.startsWith(magic))
            return false;
        // Only a shift of 9 or 12 is accepted, which gives sectors of 512 or 4096 bytes.
        const int shift = u16(m_file, 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1 << shift;
        const quint32 fatSectors = u32(m_file, 0x2C);
        const quint32 directoryStart = u32(m_file, 0x30);
        const quint32 miniCutoff = u32(m_file, 0x38);
        const quint32 miniFatStart = u32(m_file, 0x3C);
        quint32 difat = u32(m_file, 0x44);
        const quint32 difatSectors = u32(m_file, 0x48);

        QVector<quint32> fatList;
        // Up to 109 sector numbers come from the header. The rest come from DIFAT sectors, each
        // ending in the number of the next, until fatSectors numbers are known.
        for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
            fatList << u32(m_file, 0x4C + 4 * i);
        for (quint32 k = 0; k < difatSectors && difat < EndOfChain && quint32(fatList.size()) < fatSectors; ++k) {
            const QByteArray s = sector(difat);
            if (s.size() < m_sectorSize)
                return false;
            // The last four bytes of a DIFAT sector hold the number of the next one, so a 512-byte
            // sector gives 127 entries.
            const int entries = m_sectorSize / 4 - 1;
            for (int i = 0; i < entries && quint32(fatList.size()) < fatSectors; ++i)
                fatList << u32(s, 4 * i);
            difat = u32(s, 4 * entries);
        }
        for (const quint32 f : qAsConst(fatList)) {
            const QByteArray s = sector(f);
            if (s.size() < m_sectorSize)
                return false;
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat << u32(s, 4 * i);
        }

        const QByteArray directory = chain(directoryStart, m_fat, [this](quint32 n) { return sector(n); });
        int found = -1;
        // Entries are 128 bytes each. The name length is counted in bytes, including the
        // terminator, and capped at 64, so 18 bytes give 8 characters.
        for (int e = 0; (e + 1) * 128 <= directory.size(); ++e) {
            const int at = e * 128;
            const int nameBytes = qMin<int>(u16(directory, at + 0x40), 64);
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(directory.constData() + at),
                                                    qMax(0, nameBytes / 2 - 1));
            if (directory.at(at + 0x42) == 2
                && (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0
                    || name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)) {
                found = at;
                break;
            }
        }
        if (found < 0 || directory.size() < 128)
            return false;
        const quint32 start = u32(directory, found + 0x74);
        const quint32 size = u32(directory, found + 0x78);
        QByteArray stream;
        if (size < miniCutoff) {
            // Short streams live in 64-byte sectors of the root's mini stream.
            const QByteArray mini = chain(u32(directory, 0x74), m_fat, [this](quint32 n) { return sector(n); });
            const QByteArray miniFatBytes = chain(miniFatStart, m_fat, [this](quint32 n) { return sector(n); });
            QVector<quint32> miniFat;
            for (int i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat << u32(miniFatBytes, i);
            // Mini sector n is the 64 bytes at n × 64 in the root's mini stream, so mini sector 3
            // starts at byte 192.
            stream = chain(start, miniFat, [&mini](quint32 n) { return mini.mid(int(n) * 64, 64); });
        } else {
            stream = chain(start, m_fat, [this](quint32 n) { return sector(n); });
        }
        *out = stream.left(int(qMin<quint32>(size, quint32(stream.size()))));
        return true;
    }

private:
    static constexpr quint32 EndOfChain = 0xFFFFFFFA;

    QByteArray sector(quint32 n) const
    {
        // Sector 0 follows the header, so with 512-byte sectors, sector 3 starts at byte 2048. A
        // sector starting at or past the end of the file reads empty, and one cut short by the end
        // reads short.
        const qint64 at = (qint64(n) + 1) * m_sectorSize;
        if (at >= m_file.size())
            return QByteArray();
        return m_file.mid(int(at), m_sectorSize);
    }

    // A chain of sectors joined; a loop or a sector outside the table ends it.
    template <typename Read>
    static QByteArray chain(quint32 start, const QVector<quint32> &table, Read read)
    {
        QByteArray out;
        quint32 s = start;
        // The steps bound stops a chain that loops: with a table of 10 entries, at most 11 sectors
        // are read.
        for (int steps = 0; s < EndOfChain && s < quint32(table.size()) && steps <= table.size(); ++steps) {
            const QByteArray part = read(s);
            if (part.isEmpty())
                break;
            out += part;
            s = table.at(int(s));
        }
        return out;
    }

    const QByteArray &m_file;
    int m_sectorSize = 512;
    QVector<quint32> m_fat;
};

quint32 cellKey(quint32 row, quint32 column)
{
    // The row goes in the upper bits and the column's low eight bits in the lowest byte, so row 2,
    // column 5 gives 517. readInThisProcess builds the same key from FreeXL's row and column.
    return row << 8 | (column & 0xFF);
}

// The cells of the sheet whose value FreeXL may not give: formulas (FORMULA
// records; FreeXL gives none for them) and error values such as #DIV/0!
// (BOOLERR records with the error flag; FreeXL gives the error's code as a
// number). The sheet is found by name, else by its place among the worksheets.
struct CellsWithoutValue
{
    QSet<quint32> formulas;
    QSet<quint32> errors;
};

// The first pass walks the workbook globals, collecting each worksheet's stream offset and, in the
// BIFF8 layout, its name. The second pass walks the chosen sheet from its offset. If the stream or
// the sheet is not found, the sets stay empty.
CellsWithoutValue cellsWithoutValue(const QByteArray &file, const QString &sheetName, int sheetIndex)
{
    CellsWithoutValue cells;
    QByteArray book;
    if (!CompoundFile(file).workbookStream(&book))
        return cells;
    struct Sheet
    {
        quint32 offset;
        QString name;
    };
    QVector<Sheet> sheets;
    bool biff8 = true;
    // Each record is a 16-bit type and a 16-bit length, followed by that many bytes. A record that
    // runs past the end of the stream stops the walk.
    for (qint64 at = 0; at + 4 <= book.size();) {
        const quint16 type = u16(book, at);
        const quint16 length = u16(book, at + 2);
        const qint64 data = at + 4;
        if (data + length > book.size())
            break;
        if (type == 0x0809 && at == 0 && length >= 2)
            biff8 = u16(book, data) == 0x0600;
        if (type == 0x000A)
            break;  // the end of the workbook globals
        // Only records whose byte at data offset 5 is 0 are listed, and sheetIndex counts among
        // these. The name is a character count, then a flag whose low bit means two-byte
        // characters, then the characters.
        if (type == 0x0085 && length >= 8 && book.at(int(data + 5)) == 0) {
            const int chars = quint8(book.at(int(data + 6)));
            QString name;
            if (biff8) {
                const bool wide = book.at(int(data + 7)) & 1;
                if (wide && 8 + 2 * chars <= length)
                    name = QString::fromUtf16(reinterpret_cast<const char16_t *>(book.constData() + data + 8), chars);
                else if (!wide && 8 + chars <= length)
                    name = QString::fromLatin1(book.constData() + data + 8, chars);
            }
            sheets.append({u32(book, data), name});
        }
        at = data + length;
    }
    int chosen = -1;
    for (int i = 0; i < sheets.size() && chosen < 0; ++i)
        if (sheets.at(i).name == sheetName)
            chosen = i;
    // A match by name wins. Otherwise FreeXL's index is used, when it lies within the list.
    if (chosen < 0 && sheetIndex < sheets.size())
        chosen = sheetIndex;
    if (chosen < 0)
        return cells;

    // depth counts begin records against end records. Records inside a nested substream, at depth
    // 2 or more, are ignored, and the end of the sheet's own substream stops the walk.
    int depth = 0;
    for (qint64 at = sheets.at(chosen).offset; at + 4 <= book.size();) {
        const quint16 type = u16(book, at);
        const quint16 length = u16(book, at + 2);
        const qint64 data = at + 4;
        if (data + length > book.size())
            break;
        if (type == 0x0809) {
            ++depth;
        } else if (type == 0x000A) {
            if (--depth <= 0)
                break;
        } else if (depth == 1 && type == 0x0006 && length >= 4) {
            cells.formulas.insert(cellKey(u16(book, data), u16(book, data + 2)));
        } else if (depth == 1 && type == 0x0205 && length >= 8 && book.at(int(data + 7)) != 0) {
            cells.errors.insert(cellKey(u16(book, data), u16(book, data + 2)));
        }
        at = data + length;
    }
    return cells;
}

// What the reading process writes: a mark, then 0 and the result or 1 and
// the reason.
constexpr quint32 Mark = 0x4D584C53;

// Numbers count as data even when they are 0. Text, date and time cells count only with some
// non-blank text, so a cell holding only spaces does not extend the range that is read.
bool cellHasData(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_NULL: return false;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value && !QString::fromUtf8(v.value.text_value).trimmed().isEmpty();
    default: return true;
    }
}

void writeCell(QDataStream &out, const XlsCell &cell)
{
    // One type byte comes first, then a double for Number or a string for Text and Date. Other
    // types carry nothing more, so an Unreadable cell's number is not sent.
    out << quint8(cell.type);
    if (cell.type == XlsCell::Type::Number)
        out << cell.number;
    else if (cell.type == XlsCell::Type::Text || cell.type == XlsCell::Type::Date)
        out << cell.text;
}

XlsCell readCell(QDataStream &in)
{
    XlsCell cell;
    quint8 type = 0;
    in >> type;
    // A type byte above Unreadable's value is read as Unreadable.
    cell.type = XlsCell::Type(qMin<quint8>(type, quint8(XlsCell::Type::Unreadable)));
    if (cell.type == XlsCell::Type::Number)
        in >> cell.number;
    else if (cell.type == XlsCell::Type::Text || cell.type == XlsCell::Type::Date)
        in >> cell.text;
    return cell;
}

// Writes the sheet names or the sheet; false with the reason.
bool readInThisProcess(const QString &path, bool sheetNames, const QString &sheetName, QDataStream &out, QString *error)
{
    Workbook book(path);
    if (!book.ok()) {
        *error = openError(path, book.rc());
        return false;
    }
    QStringList names;
    if (!book.names(&names)) {
        *error = QStringLiteral("无法读取Excel文件的工作表:") + path;
        return false;
    }
    if (sheetNames) {
        out << quint32(Mark) << quint8(0) << names;
        return true;
    }
    // The first sheet with that name is read; a request that names no existing sheet fails here.
    const int index = names.indexOf(sheetName);
    if (index < 0) {
        *error = QStringLiteral("Excel文件中没有工作表[") + sheetName + QStringLiteral("]");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK) {
        *error = QStringLiteral("无法读取工作表[") + sheetName + QStringLiteral("]");
        return false;
    }
    QFile file(path);
    // The raw file is read a second time for the scan. When it cannot be opened, no cell is marked
    // unreadable.
    const CellsWithoutValue special =
        file.open(QIODevice::ReadOnly) ? cellsWithoutValue(file.readAll(), sheetName, index) : CellsWithoutValue();
    // An error cell is always unreadable; a formula cell is unreadable only when FreeXL gave it no
    // value.
    auto unreadable = [&special](const FreeXL_CellValue &v, quint32 key) {
        return special.errors.contains(key) || (v.type == FREEXL_CELL_NULL && special.formulas.contains(key));
    };

    // The used range may reach far beyond the data: only up to the last
    // non-empty cell is read.
    qint64 lastRow = -1, lastColumn = -1;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(book.handle(), r, c, &v) != FREEXL_OK) {
                *error = QStringLiteral("无法读取工作表[%1]第%2行第%3列").arg(sheetName).arg(r + 1).arg(c + 1);
                return false;
            }
            // With data at (0,0) and (4,2), lastRow becomes 4 and lastColumn 2, so 5 rows by 3
            // columns are written. A sheet without data gives 0 by 0.
            if (cellHasData(v) || unreadable(v, cellKey(r, c))) {
                lastRow = r;
                lastColumn = qMax<qint64>(lastColumn, c);
            }
        }
    const qint64 rowCount = lastRow + 1, columnCount = lastColumn + 1;
    // The limit is checked in 64 bits, before any of the sheet is written.
    if (rowCount * columnCount > XlsReader::MaxCells) {
        *error = QStringLiteral("工作表[%1]过大（%2行×%3列），无法读取").arg(sheetName).arg(rowCount).arg(columnCount);
        return false;
    }
    out << quint32(Mark) << quint8(0) << sheetName << qint32(columnCount) << qint32(rowCount);
    for (qint64 r = 0; r < rowCount; ++r)
        for (qint64 c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(book.handle(), unsigned(r), unsigned(c), &v);
            XlsCell cell = cellOf(v);
            if (unreadable(v, cellKey(quint32(r), quint32(c)))) {
                cell.type = XlsCell::Type::Unreadable;
                cell.number = 0;
            }
            writeCell(out, cell);
        }
    return true;
}

// ---------------------------------------------------------------------------
// The program's side.

QString damaged(const QString &path)
{
    return QStringLiteral("文件已损坏或格式不支持,无法读取Excel文件:") + path;
}

// Runs the reading process on the workbook and gives its answer (after the
// mark and the 0), or false with the reason.
bool runHelper(const QString &path, bool names, const QString &sheetName, QByteArray *answer, QString *error)
{
    const QString helper = XlsReader::helperPath();
    if (!QFileInfo(helper).isExecutable()) {
        *error = QStringLiteral("找不到读取Excel文件的程序:") + helper;
        return false;
    }
    QProcess process;
    process.setProgram(helper);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("无法启动读取Excel文件的程序:") + helper;
        return false;
    }
    // The request as UTF-8 lines, as arguments would pass through the
    // locale's encoding: the path, then "names" or "sheet" and the sheet's name.
    QByteArray request = path.toUtf8() + '\n';
    request += names ? QByteArray("names\n") : "sheet\n" + sheetName.toUtf8() + '\n';
    process.write(request);
    // Closing stdin lets the helper's readAll reach the end of the request.
    process.closeWriteChannel();
    // The wait gives five seconds more than the helper's CPU limit. A helper still running then is
    // killed, and the file is reported as damaged.
    if (!process.waitForFinished((XlsReader::TimeLimitSeconds + 5) * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        *error = QStringLiteral("读取超时,") + damaged(path);
        return false;
    }
    const QByteArray output = process.readAllStandardOutput();
    QDataStream in(output);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 mark = 0;
    quint8 status = 1;
    in >> mark >> status;
    // A crash, a wrong mark, or output too short to hold the mark and the status byte are all
    // reported as a damaged file.
    if (process.exitStatus() != QProcess::NormalExit || mark != Mark || in.status() != QDataStream::Ok) {
        *error = damaged(path);
        return false;
    }
    if (status != 0) {
        QString reason;
        in >> reason;
        *error = reason.isEmpty() ? damaged(path) : reason;
        return false;
    }
    *answer = output.mid(int(in.device()->pos()));
    return true;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace XlsReader {

QString helperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/merovan-xlsread");
}

bool sheetNames(const QString &path, QStringList *names, QString *error)
{
    QByteArray answer;
    QString reason;
    if (!runHelper(path, true, QString(), &answer, &reason)) {
        setError(error, reason);
        return false;
    }
    QDataStream in(answer);
    in.setVersion(QDataStream::Qt_5_15);
    QStringList read;
    in >> read;
    // A short or malformed answer leaves names untouched and reports the file as damaged.
    if (in.status() != QDataStream::Ok) {
        setError(error, damaged(path));
        return false;
    }
    *names = read;
    return true;
}

bool readSheet(const QString &path, const QString &sheetName, XlsSheet *sheet, QString *error)
{
    QByteArray answer;
    QString reason;
    if (!runHelper(path, false, sheetName, &answer, &reason)) {
        setError(error, reason);
        return false;
    }
    QDataStream in(answer);
    in.setVersion(QDataStream::Qt_5_15);
    XlsSheet out;
    qint32 columns = 0, rows = 0;
    in >> out.name >> columns >> rows;
    // The counts are checked again for being negative and against MaxCells before any memory is
    // reserved.
    if (in.status() != QDataStream::Ok || columns < 0 || rows < 0 || qint64(columns) * rows > MaxCells) {
        setError(error, damaged(path));
        return false;
    }
    out.columnCount = columns;
    out.rows.reserve(rows);
    for (qint32 r = 0; r < rows; ++r) {
        QVector<XlsCell> row(columns);
        for (qint32 c = 0; c < columns; ++c)
            row[c] = readCell(in);
        out.rows << row;
    }
    // A stream that runs short among the cells is caught only here. sheet is assigned only on
    // success, so the caller's sheet stays untouched on failure.
    if (in.status() != QDataStream::Ok) {
        setError(error, damaged(path));
        return false;
    }
    *sheet = out;
    return true;
}

int helperMain(int, char *[])
{
    // A damaged file may make the library loop or take all memory; no core
    // file is left behind by a crash.
    const rlimit cpu{rlim_t(TimeLimitSeconds), rlim_t(TimeLimitSeconds + 1)};
    const rlimit memory{rlim_t(MemoryLimitBytes), rlim_t(MemoryLimitBytes)};
    const rlimit core{0, 0};
    // The soft CPU limit is TimeLimitSeconds, and the hard limit is one second later. RLIMIT_AS
    // makes allocations past MemoryLimitBytes fail, and operator new reports such a failure as
    // std::bad_alloc, which is caught below.
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CORE, &core);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> lines = input.readAll().split('\n');
    // The request ends in a newline, so "p\nnames\n" splits into "p", "names" and an empty line.
    // Fewer than two parts, or an empty path, exits with 2 and writes nothing, which runHelper
    // reports as a damaged file.
    if (lines.size() < 2 || lines.first().isEmpty())
        return 2;
    const QString path = QString::fromUtf8(lines.at(0));
    // Any second line other than "names" asks for a sheet, whose name is the third line, or empty
    // when there is none.
    const bool names = lines.at(1) == "names";
    const QString sheetName = QString::fromUtf8(lines.value(2));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    QString error;
    bool ok = false;
    try {
        ok = readInThisProcess(path, names, sheetName, out, &error);
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("文件过大或已损坏,无法读取Excel文件:") + path;
    }
    // A failure drops anything already written, so the caller sees only the mark, status 1 and the
    // reason.
    if (!ok) {
        bytes.clear();
        QDataStream failed(&bytes, QIODevice::WriteOnly);
        failed.setVersion(QDataStream::Qt_5_15);
        failed << quint32(Mark) << quint8(1) << error;
    }
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) && std::fflush(stdout) == 0
               ? 0
               : 2;
}

} // namespace XlsReader
