#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes an Excel 97-2003 workbook: BIFF8 records in the "Workbook" stream of
// an OLE2 compound document. It knows worksheets of text and number cells,
// number cells with a number format ("0.00", "#,##0.00", "\"记录:\"0"), and
// nothing else (no formulas, widths or styles beyond the defaults).
// Texts go into the shared string table in UTF-16, so any language survives.
//
// Add a sheet, then its cells row by row (Excel expects cell records in row
// order); then save. A sheet holds at most 65,536 rows and 256 columns.
class Biff8Writer
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxSheetNameLength = 31;
    static constexpr int MaxTextLength = 32767;  // longer texts are cut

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

    // The BIFF8 workbook stream and the whole .xls file. A workbook without
    // sheets gets one empty sheet, as Excel needs at least one.
    QByteArray workbookStream() const;
    QByteArray fileBytes() const;
    // Writes the file; on failure returns false with the reason in error.
    bool save(const QString &path, QString *error = nullptr) const;

    // Wraps one stream as the "Workbook" stream of a compound document
    // (512-byte sectors, no mini stream: shorter streams are padded to 4096).
    static QByteArray compoundDocument(const QByteArray &workbook);

private:
    struct Sheet
    {
        QString name;
        QByteArray cells;  // LABELSST and NUMBER records
        int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    };
    bool place(int row, int column);
    quint32 stringIndex(const QString &text);
    quint16 xfOfFormat(const QString &format);

    QVector<Sheet> m_sheets;
    QStringList m_strings;           // the shared string table, unique texts
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringUses = 0;        // cells that refer to the table
    QStringList m_formats;           // number formats, in the order of their XFs
    QHash<QString, quint16> m_formatXf;
};
