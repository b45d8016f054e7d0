#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// Reads one worksheet of an Excel 97-2003 workbook (.xls) through FreeXL.
// Cells come back as they are stored: empty, a number, a text, or a date or
// date-time that FreeXL recognised by its cell format (as "yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm:ss" text). The file is only read, never changed.
struct XlsCell
{
    enum class Type { Empty, Number, Text, Date };
    Type type = Type::Empty;
    double number = 0;
    QString text;  // Text and Date cells

    bool isEmpty() const { return type == Type::Empty || (type != Type::Number && text.trimmed().isEmpty()); }
};

struct XlsSheet
{
    QString name;
    int columnCount = 0;
    QVector<QVector<XlsCell>> rows;  // every row of the used range, each columnCount cells
};

namespace XlsReader {

// The names of the workbook's sheets; false with the reason in error when the
// file cannot be read.
bool sheetNames(const QString &path, QStringList *names, QString *error = nullptr);
// Reads the sheet of that name (exact). False with the reason in error (in
// Chinese, for the operator) when the file cannot be read or has no such sheet.
bool readSheet(const QString &path, const QString &sheetName, XlsSheet *sheet, QString *error = nullptr);

} // namespace XlsReader
