#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/biff8writer.h"

// Writes a one-sheet workbook for the import tests: the first row of rows is
// the header row; a QString cell is a text cell, a number a number cell, an
// invalid QVariant an empty cell.
inline Biff8Writer importWorkbook(const QString &sheet, const QList<QVariantList> &rows)
{
    Biff8Writer book;
    book.addSheet(sheet);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            if (!v.isValid())
                continue;
            if (v.userType() == QMetaType::QString)
                book.setText(r, c, v.toString());
            else
                book.setNumber(r, c, v.toDouble());
        }
    return book;
}

inline bool writeImportWorkbook(const QString &path, const QString &sheet, const QList<QVariantList> &rows)
{
    return importWorkbook(sheet, rows).save(path);
}
