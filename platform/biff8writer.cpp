#include "platform/biff8writer.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <cstring>

// Record layouts follow the published descriptions of the Excel binary file
// format (BIFF8) and of the compound file binary format.

namespace {

// Record types.
enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodepage = 0x0042,
    RecWindow1 = 0x003D,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundsheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecExtsst = 0x00FF,
    RecDimensions = 0x0200,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecWindow2 = 0x023E,
};

// The largest record body; longer data continues in CONTINUE records.
constexpr int MaxRecordData = 8224;
// The default cell format: XF 15, the default cell XF after the 15 style
// XFs; cells with a number format of their own use the XFs after it.
constexpr quint16 CellXf = 15;
// Number formats of our own are numbered from 164, after the built-in ones.
constexpr quint16 FirstCustomFormat = 164;
// XF indexes are 12 bits in a style's parent field; stay well below.
constexpr int MaxNumberFormats = 3000;

void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}
void set32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

bool fitsLatin1(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Characters of s from pos, count of them, as 1 byte (compressed) or UTF-16LE.
void putChars(QByteArray &b, const QString &s, int pos, int count, bool wide)
{
    for (int i = pos; i < pos + count; ++i) {
        const ushort u = s.at(i).unicode();
        if (wide)
            put16(b, u);
        else
            put8(b, quint8(u));
    }
}

// ShortXLUnicodeString: 1-byte length, always stored as UTF-16.
void putShortString(QByteArray &b, const QString &s)
{
    put8(b, quint8(s.size()));
    put8(b, 1);
    putChars(b, s, 0, s.size(), true);
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600);  // BIFF8
    put16(d, kind);    // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB);  // build
    put16(d, 0x07CC);  // year
    put32(d, 0);       // file history
    put32(d, 0x0006);  // lowest version that can read it
    return d;
}

QByteArray font()
{
    QByteArray d;
    put16(d, 220);     // 11 points, in twentieths
    put16(d, 0);       // no italic, strike-out
    put16(d, 0x7FFF);  // window text colour
    put16(d, 400);     // normal weight
    put16(d, 0);       // no super-/subscript
    put8(d, 0);        // no underline
    put8(d, 0);        // family
    put8(d, 134);      // GB2312 character set
    put8(d, 0);
    putShortString(d, QStringLiteral("宋体"));
    return d;
}

QByteArray xf(bool style, quint16 fontIndex, quint16 format = 0)
{
    QByteArray d;
    put16(d, fontIndex);
    put16(d, format);                    // 0: "General"
    put16(d, style ? 0xFFF5 : 0x0001);   // locked; style XFs have parent 0xFFF
    put8(d, 0x20);                       // bottom aligned
    put8(d, 0);                          // no rotation
    put8(d, 0);
    // Which attributes a style leaves open; a cell XF with a format of its
    // own says that it sets the number format.
    put8(d, style ? 0xF4 : (format ? 0x04 : 0x00));
    put32(d, 0);                         // no borders
    put32(d, 0);
    put16(d, 0x20C0);                    // pattern colours 64 and 65 (automatic)
    return d;
}

QString cleanSheetName(const QString &name)
{
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    s = s.trimmed();
    // An apostrophe may not open or close a sheet name.
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    s = s.left(Biff8Writer::MaxSheetNameLength);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    return s;
}

} // namespace

// Where the bytes of a stream or a file go: memory or a file; the first
// failure is kept and what follows it is dropped.
class Biff8Writer::Out
{
public:
    explicit Out(QByteArray *bytes) : m_bytes(bytes) {}
    explicit Out(QIODevice *device) : m_device(device) {}
    void write(const char *data, qint64 size)
    {
        if (!m_error.isEmpty())
            return;
        if (m_bytes)
            m_bytes->append(data, int(size));
        else if (m_device->write(data, size) != size)
            fail(m_device->errorString());
    }
    void write(const QByteArray &b) { write(b.constData(), b.size()); }
    void fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error.isEmpty() ? QStringLiteral("写入文件失败") : error;
    }
    QString error() const { return m_error; }

private:
    QByteArray *m_bytes = nullptr;
    QIODevice *m_device = nullptr;
    QString m_error;
};

// The stream's parts: the globals (the sheets' positions filled in), each
// sheet's records before and after its cells, and the stream's length.
struct Biff8Writer::Layout
{
    QByteArray globals;
    QVector<QByteArray> heads, tails;
    QVector<qint64> cellsAt, cellsSize;
    qint64 size = 0;
};

namespace {
// Spooled cell records go to the file about a megabyte at a time.
constexpr int SpoolChunk = 1 << 20;
}

Biff8Writer::Biff8Writer() = default;
Biff8Writer::Biff8Writer(Biff8Writer &&) noexcept = default;
Biff8Writer &Biff8Writer::operator=(Biff8Writer &&) noexcept = default;
Biff8Writer::~Biff8Writer() = default;

bool Biff8Writer::spoolIn(const QString &folder, QString *error)
{
    auto spool = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("~xls-XXXXXX.tmp")));
    if (!spool->open() || spool->write(m_cells) != m_cells.size()) {
        if (error)
            *error = spool->errorString();
        return false;
    }
    m_cells.clear();
    m_spool = std::move(spool);
    return true;
}

void Biff8Writer::cellsWritten()
{
    if (!m_spool || m_cells.size() < SpoolChunk)
        return;
    if (m_spoolError.isEmpty() && m_spool->write(m_cells) != m_cells.size())
        m_spoolError = m_spool->errorString();
    m_cells.clear();  // keeps its capacity for the next megabyte
}

int Biff8Writer::addSheet(const QString &name)
{
    QSet<QString> taken;
    for (const Sheet &s : qAsConst(m_sheets))
        taken.insert(s.name.toCaseFolded());

    QString base = cleanSheetName(name);
    QString chosen = base;
    if (base.isEmpty()) {
        for (int n = m_sheets.size() + 1;; ++n) {
            chosen = QStringLiteral("Sheet%1").arg(n);
            if (!taken.contains(chosen.toCaseFolded()))
                break;
        }
    } else {
        for (int n = 2; taken.contains(chosen.toCaseFolded()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            chosen = base.left(MaxSheetNameLength - suffix.size()) + suffix;
        }
    }
    Sheet sheet;
    sheet.name = chosen;
    sheet.cellsAt = m_cellsSize;
    m_sheets.append(sheet);
    return m_sheets.size() - 1;
}

bool Biff8Writer::place(int row, int column)
{
    if (m_sheets.isEmpty() || row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    Sheet &s = m_sheets.last();
    if (s.firstRow < 0) {
        s.firstRow = s.lastRow = row;
        s.firstColumn = s.lastColumn = column;
    } else {
        s.firstRow = qMin(s.firstRow, row);
        s.lastRow = qMax(s.lastRow, row);
        s.firstColumn = qMin(s.firstColumn, column);
        s.lastColumn = qMax(s.lastColumn, column);
    }
    return true;
}

quint32 Biff8Writer::stringIndex(const QString &text)
{
    ++m_stringUses;
    auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const quint32 index = quint32(m_strings.size());
    m_strings.append(text);
    m_stringIndex.insert(text, index);
    return index;
}

bool Biff8Writer::setText(int row, int column, const QString &text)
{
    if (!place(row, column))
        return false;
    // The record written straight after the sheet's cells, one per cell.
    put16(m_cells, RecLabelSst);
    put16(m_cells, 10);
    put16(m_cells, quint16(row));
    put16(m_cells, quint16(column));
    put16(m_cells, CellXf);
    put32(m_cells, stringIndex(text.size() > MaxTextLength ? text.left(MaxTextLength) : text));
    m_cellsSize += 14;
    cellsWritten();
    return true;
}

quint16 Biff8Writer::xfOfFormat(const QString &format)
{
    if (format.isEmpty())
        return CellXf;
    auto it = m_formatXf.constFind(format);
    if (it != m_formatXf.constEnd())
        return it.value();
    if (m_formats.size() >= MaxNumberFormats)
        return CellXf;
    const quint16 xf = quint16(CellXf + 1 + m_formats.size());
    m_formats.append(format);
    m_formatXf.insert(format, xf);
    return xf;
}

bool Biff8Writer::setNumber(int row, int column, double value, const QString &format)
{
    if (!place(row, column))
        return false;
    const quint16 xf = xfOfFormat(format);
    put16(m_cells, RecNumber);
    put16(m_cells, 14);
    put16(m_cells, quint16(row));
    put16(m_cells, quint16(column));
    put16(m_cells, xf);
    putDouble(m_cells, value);
    m_cellsSize += 18;
    cellsWritten();
    return true;
}

Biff8Writer::Layout Biff8Writer::layout() const
{
    QVector<Sheet> sheets = m_sheets;
    if (sheets.isEmpty()) {
        Sheet empty;
        empty.name = QStringLiteral("Sheet1");
        empty.cellsAt = m_cellsSize;
        sheets.append(empty);
    }
    Layout layout;

    // Globals up to the sheet list.
    QByteArray &globals = layout.globals;
    record(globals, RecBof, bof(0x0005));
    {
        QByteArray d;
        put16(d, 1200);  // texts are UTF-16
        record(globals, RecCodepage, d);
    }
    {
        QByteArray d;
        put16(d, 0);       // window position and size, in twips
        put16(d, 0);
        put16(d, 0x4000);
        put16(d, 0x2000);
        put16(d, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
        put16(d, 0);       // active sheet
        put16(d, 0);       // first visible tab
        put16(d, 1);       // selected sheets
        put16(d, 600);     // tab bar width ratio
        record(globals, RecWindow1, d);
    }
    // Fonts 0 to 3 (Excel numbers the next one 5, skipping 4).
    for (int i = 0; i < 4; ++i)
        record(globals, RecFont, font());
    // The number formats of the cells: index and XLUnicodeString.
    for (int i = 0; i < m_formats.size(); ++i) {
        QByteArray d;
        put16(d, quint16(FirstCustomFormat + i));
        put16(d, quint16(m_formats.at(i).size()));
        put8(d, 1);  // UTF-16
        putChars(d, m_formats.at(i), 0, m_formats.at(i).size(), true);
        record(globals, RecFormat, d);
    }
    // The 15 style XFs Excel expects, the default cell XF, then one cell XF
    // per number format.
    for (int i = 0; i < 15; ++i)
        record(globals, RecXf, xf(true, 0));
    record(globals, RecXf, xf(false, 0));
    for (int i = 0; i < m_formats.size(); ++i)
        record(globals, RecXf, xf(false, 0, quint16(FirstCustomFormat + i)));
    {
        QByteArray d;
        put16(d, 0x8000);  // built-in style on XF 0
        put8(d, 0);        // "Normal"
        put8(d, 0xFF);
        record(globals, RecStyle, d);
    }

    // Sheet list: positions are filled in once the globals' length is known.
    QVector<int> positionAt;
    for (const Sheet &s : qAsConst(sheets)) {
        QByteArray d;
        put32(d, 0);
        put8(d, 0);  // visible
        put8(d, 0);  // worksheet
        putShortString(d, s.name);
        positionAt << globals.size() + 4;
        record(globals, RecBoundsheet, d);
    }

    // Shared string table, split into CONTINUE records. A string's header
    // never splits; its characters may, and each continuation repeats the
    // byte that says whether they are one or two bytes wide.
    const int stringsPerBucket = qMax(8, (m_strings.size() + 127) / 128);
    QByteArray extsst;
    put16(extsst, quint16(stringsPerBucket));
    {
        QByteArray body;
        quint16 type = RecSst;
        put32(body, m_stringUses);
        put32(body, quint32(m_strings.size()));
        auto flush = [&]() {
            record(globals, type, body);
            body.clear();
            type = RecContinue;
        };
        for (int i = 0; i < m_strings.size(); ++i) {
            const QString &s = m_strings.at(i);
            const bool wide = !fitsLatin1(s);
            const int charSize = wide ? 2 : 1;
            const int need = 3 + s.size() * charSize;
            const int left = MaxRecordData - body.size();
            // Start a new record when the header would not fit, and also when
            // the string would otherwise cover three records but fits in two:
            // some readers (FreeXL) follow only one continuation per string.
            if (left < 3 + (s.isEmpty() ? 0 : charSize)
                || (left + MaxRecordData - 1 < need && need <= 2 * MaxRecordData - 1))
                flush();
            if (i % stringsPerBucket == 0) {
                put32(extsst, quint32(globals.size() + 4 + body.size()));  // stream position
                put16(extsst, quint16(4 + body.size()));                   // position in its record
                put16(extsst, 0);
            }
            put16(body, quint16(s.size()));
            put8(body, wide ? 1 : 0);
            int pos = 0;
            while (pos < s.size()) {
                int room = (MaxRecordData - body.size()) / charSize;
                if (room == 0) {
                    flush();
                    put8(body, wide ? 1 : 0);
                    room = (MaxRecordData - body.size()) / charSize;
                }
                const int take = qMin(room, s.size() - pos);
                putChars(body, s, pos, take, wide);
                pos += take;
            }
        }
        flush();
    }
    record(globals, RecExtsst, extsst);
    record(globals, RecEof, QByteArray());

    // Sheets: each one's records around its cells, and its place.
    qint64 at = globals.size();
    for (int i = 0; i < sheets.size(); ++i) {
        const Sheet &s = sheets.at(i);
        set32(globals, positionAt.at(i), quint32(at));
        QByteArray head;
        record(head, RecBof, bof(0x0010));
        {
            QByteArray d;
            const bool empty = s.firstRow < 0;
            put32(d, empty ? 0 : quint32(s.firstRow));
            put32(d, empty ? 0 : quint32(s.lastRow + 1));
            put16(d, empty ? 0 : quint16(s.firstColumn));
            put16(d, empty ? 0 : quint16(s.lastColumn + 1));
            put16(d, 0);
            record(head, RecDimensions, d);
        }
        QByteArray tail;
        {
            QByteArray d;
            // Grid lines, headers, zeros, default colours, outline symbols;
            // the first sheet is selected and shown.
            put16(d, i == 0 ? 0x06B6 : 0x00B6);
            put16(d, 0);     // top row
            put16(d, 0);     // left column
            put32(d, 0x40);  // grid line colour: automatic
            put16(d, 0);     // zoom of page break preview: default
            put16(d, 0);     // zoom of normal view: default
            put32(d, 0);
            record(tail, RecWindow2, d);
        }
        record(tail, RecEof, QByteArray());
        const qint64 cellsEnd = i + 1 < sheets.size() ? sheets.at(i + 1).cellsAt : m_cellsSize;
        layout.cellsAt << s.cellsAt;
        layout.cellsSize << cellsEnd - s.cellsAt;
        at += head.size() + layout.cellsSize.last() + tail.size();
        layout.heads << head;
        layout.tails << tail;
    }
    layout.size = at;
    return layout;
}

void Biff8Writer::writeStream(Out &out, const Layout &layout) const
{
    out.write(layout.globals);
    // The cells before m_cells are in the spool.
    const qint64 spooled = m_cellsSize - m_cells.size();
    QByteArray chunk;
    for (int i = 0; i < layout.heads.size(); ++i) {
        out.write(layout.heads.at(i));
        qint64 from = layout.cellsAt.at(i);
        const qint64 end = from + layout.cellsSize.at(i);
        if (from < spooled && !m_spool->seek(from))
            out.fail(m_spool->errorString());
        while (from < spooled && from < end && out.error().isEmpty()) {
            chunk = m_spool->read(qMin<qint64>(SpoolChunk, qMin(end, spooled) - from));
            if (chunk.isEmpty())
                out.fail(m_spool->errorString());
            out.write(chunk);
            from += chunk.size();
        }
        if (from < end)
            out.write(m_cells.constData() + (from - spooled), end - from);
        out.write(layout.tails.at(i));
    }
}

QByteArray Biff8Writer::workbookStream() const
{
    const Layout l = layout();
    QByteArray bytes;
    bytes.reserve(int(l.size));
    Out out(&bytes);
    writeStream(out, l);
    return bytes;
}

QByteArray Biff8Writer::compoundDocument(const QByteArray &workbook)
{
    QByteArray bytes;
    Out out(&bytes);
    writeCompound(out, quint32(workbook.size()), [&](Out &o) { o.write(workbook); });
    return bytes;
}

void Biff8Writer::writeCompound(Out &out, quint32 streamSize, const std::function<void(Out &)> &writeStream)
{
    constexpr quint32 SectorSize = 512;
    constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                      DifSect = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;
    constexpr quint32 EntriesPerSector = SectorSize / 4;   // 128
    constexpr quint32 HeaderDifat = 109;

    // Streams under 4096 bytes would belong in the mini stream; padding them
    // keeps every stream in regular sectors.
    const quint32 paddedSize = qMax<quint32>(streamSize, 4096);
    const quint32 streamSectors = (paddedSize + SectorSize - 1) / SectorSize;

    // Sectors: the stream, one directory sector, the FAT sectors, the DIFAT
    // sectors (only when the FAT needs more than the header's 109 places).
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 needDifat = needFat > HeaderDifat ? (needFat - HeaderDifat + 126) / 127 : 0;
        if (needFat <= fatSectors && needDifat <= difatSectors)
            break;
        fatSectors = qMax(fatSectors, needFat);
        difatSectors = qMax(difatSectors, needDifat);
    }
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // Header.
    QByteArray head;
    head.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    head.append(QByteArray(16, '\0'));  // class id
    put16(head, 0x003E);                // minor version
    put16(head, 0x0003);                // major version 3: 512-byte sectors
    put16(head, 0xFFFE);                // little-endian
    put16(head, 9);                     // sector size 2^9
    put16(head, 6);                     // mini sector size 2^6
    head.append(QByteArray(6, '\0'));
    put32(head, 0);                     // directory sectors (always 0 in version 3)
    put32(head, fatSectors);
    put32(head, dirSector);
    put32(head, 0);                     // transactions
    put32(head, 4096);                  // mini stream cut-off
    put32(head, EndOfChain);            // no mini FAT
    put32(head, 0);
    put32(head, difatSectors ? firstDifat : EndOfChain);
    put32(head, difatSectors);
    for (quint32 i = 0; i < HeaderDifat; ++i)
        put32(head, i < fatSectors ? firstFat + i : FreeSect);
    out.write(head);

    // Stream, padded to its sectors.
    writeStream(out);
    out.write(QByteArray(int(streamSectors * SectorSize - streamSize), '\0'));

    // Directory: the root and the workbook stream, then two unused entries.
    QByteArray dir;
    auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        put8(e, type);
        put8(e, 1);  // black
        put32(e, NoStream);  // left sibling
        put32(e, NoStream);  // right sibling
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0'));  // class id, state, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        dir.append(e);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, paddedSize);
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);
    out.write(dir);

    // FAT: the stream's chain, the directory, the FAT and DIFAT sectors.
    QByteArray fat;
    fat.reserve(int(fatSectors * SectorSize));
    for (quint32 i = 0; i < fatSectors * EntriesPerSector; ++i) {
        quint32 v = FreeSect;
        if (i < streamSectors)
            v = i + 1 < streamSectors ? i + 1 : EndOfChain;
        else if (i == dirSector)
            v = EndOfChain;
        else if (i >= firstFat && i < firstFat + fatSectors)
            v = FatSect;
        else if (i >= firstDifat && i < firstDifat + difatSectors)
            v = DifSect;
        put32(fat, v);
    }
    out.write(fat);

    // DIFAT: the FAT sectors past the first 109, 127 per sector, each sector
    // ending with the next one's number.
    QByteArray difat;
    quint32 next = HeaderDifat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < 127; ++i, ++next)
            put32(difat, next < fatSectors ? firstFat + next : FreeSect);
        put32(difat, d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }
    out.write(difat);
}

QByteArray Biff8Writer::fileBytes() const
{
    const Layout l = layout();
    QByteArray bytes;
    Out out(&bytes);
    writeCompound(out, quint32(l.size), [&](Out &o) { writeStream(o, l); });
    return bytes;
}

bool Biff8Writer::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const Layout l = layout();
    Out out(&file);
    if (!m_spoolError.isEmpty())
        out.fail(m_spoolError);
    else
        writeCompound(out, quint32(l.size), [&](Out &o) { writeStream(o, l); });
    if (!out.error().isEmpty() || !file.commit()) {
        if (error)
            *error = out.error().isEmpty() ? file.errorString() : out.error();
        return false;
    }
    return true;
}
