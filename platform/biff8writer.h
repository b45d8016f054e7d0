#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QTemporaryFile;

// Writes an Excel 97-2003 workbook: BIFF8 records in the "Workbook" stream of
// an OLE2 compound document. It knows worksheets of text and number cells,
// number cells with a number format ("0.00", "#,##0.00", "\"记录:\"0"), and
// nothing else (no formulas, widths or styles beyond the defaults).
// Texts go into the shared string table in UTF-16, so any language survives.
//
// Add a sheet, then its cells row by row (Excel expects cell records in row
// order); then save. A sheet holds at most 65,536 rows and 256 columns. A big
// workbook spools its cell records to a temporary file beside the target
// (spoolIn); the shared string table stays in memory, as it comes before the
// sheets.
class Biff8Writer
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxSheetNameLength = 31;
    static constexpr int MaxTextLength = 32767;  // longer texts are cut

    Biff8Writer();
    Biff8Writer(Biff8Writer &&) noexcept;
    Biff8Writer &operator=(Biff8Writer &&) noexcept;
    ~Biff8Writer();

    // Adds a sheet and makes it the one that receives cells; returns its index.
    // Characters Excel refuses in a sheet name ([ ] : * ? / \) become "_", the
    // name is cut to 31 characters, and an empty or repeated name is replaced
    // by one that is free ("Sheet1", "name (2)").
    int addSheet(const QString &name);
    int sheetCount() const { return m_sheets.size(); }
    QString sheetName(int index) const { return m_sheets.at(index).name; }

    // Cells of the current sheet. False (nothing written) when the cell lies
    // outside the sheet's limits or no sheet was added.
    bool setText(int row, int column, const QString &text);
    // The value is stored exactly; format is an Excel number format the cell
    // shows it in (empty: General).
    bool setNumber(int row, int column, double value, const QString &format = QString());

    // Cell records go to a temporary file in that folder (the target's) as
    // they are made, not into memory; the file goes with the writer. False
    // with the reason when it cannot be made.
    bool spoolIn(const QString &folder, QString *error = nullptr);

    // The BIFF8 workbook stream and the whole .xls file. A workbook without
    // sheets gets one empty sheet, as Excel needs at least one.
    QByteArray workbookStream() const;
    QByteArray fileBytes() const;
    // Writes the file (streamed: the cell records are copied from the spool
    // in parts); on failure returns false with the reason in error and
    // leaves no file.
    bool save(const QString &path, QString *error = nullptr) const;

    // Wraps one stream as the "Workbook" stream of a compound document
    // (512-byte sectors, no mini stream: shorter streams are padded to 4096).
    static QByteArray compoundDocument(const QByteArray &workbook);

private:
    struct Sheet
    {
        QString name;
        qint64 cellsAt = 0;  // where its LABELSST and NUMBER records start among all sheets' cells
        int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    };
    // Where the bytes of a stream or a file go.
    class Out;
    struct Layout;
    bool place(int row, int column);
    quint32 stringIndex(const QString &text);
    quint16 xfOfFormat(const QString &format);
    void cellsWritten();
    Layout layout() const;
    void writeStream(Out &out, const Layout &layout) const;
    static void writeCompound(Out &out, quint32 streamSize, const std::function<void(Out &)> &writeStream);

    QVector<Sheet> m_sheets;
    QStringList m_strings;           // the shared string table, unique texts
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringUses = 0;        // cells that refer to the table
    QStringList m_formats;           // number formats, in the order of their XFs
    QHash<QString, quint16> m_formatXf;
    // Every sheet's cell records one after the other: those not yet in the
    // spool (all of them without one), then the spool's.
    mutable QByteArray m_cells;
    qint64 m_cellsSize = 0;
    std::unique_ptr<QTemporaryFile> m_spool;
    mutable QString m_spoolError;
};
