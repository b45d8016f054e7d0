#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// Reads one worksheet of an Excel 97-2003 workbook (.xls) through FreeXL.
// Cells come back as they are stored: empty, a number, a text, or a date or
// date-time that FreeXL recognised by its cell format (as "yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm:ss" text). A cell whose value FreeXL cannot give (a
// formula, a true/false or error cell) is Unreadable, never taken for empty.
// The file is only read, never changed.
//
// A damaged workbook can crash FreeXL or make it loop or take all memory, so
// the reading runs in a child process, the helper executable
// "merovan-xlsread" beside the program, with a time and a memory limit: a
// crash, a hang or an oversized sheet there is a message to the operator,
// never the end of the program. A sheet whose used range reaches far beyond
// its data (one stray cell at the last row) gives only the rows and columns
// up to its last non-empty cell.
struct XlsCell
{
    enum class Type { Empty, Number, Text, Date, Unreadable };
    Type type = Type::Empty;
    double number = 0;
    QString text;  // Text and Date cells

    bool isEmpty() const
    {
        return type == Type::Empty || ((type == Type::Text || type == Type::Date) && text.trimmed().isEmpty());
    }
};

struct XlsSheet
{
    QString name;
    int columnCount = 0;
    QVector<QVector<XlsCell>> rows;  // every row up to the last non-empty one, each columnCount cells
};

namespace XlsReader {

// The names of the workbook's sheets; false with the reason in error when the
// file cannot be read.
bool sheetNames(const QString &path, QStringList *names, QString *error = nullptr);
// Reads the sheet of that name (exact). False with the reason in error (in
// Chinese, for the operator) when the file cannot be read or has no such sheet.
bool readSheet(const QString &path, const QString &sheetName, XlsSheet *sheet, QString *error = nullptr);

// The most cells a sheet may have up to its last non-empty cell.
constexpr qint64 MaxCells = 2000000;
// The limits of the reading process.
constexpr int TimeLimitSeconds = 30;
constexpr qint64 MemoryLimitBytes = qint64(1536) << 20;

// The helper executable: beside the running executable.
QString helperPath();
// The helper's main: "merovan-xlsread PATH" writes the sheet names,
// "merovan-xlsread PATH SHEET" the sheet, to standard output.
int helperMain(int argc, char *argv[]);

} // namespace XlsReader
