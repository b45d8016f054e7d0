#pragma once
#include "documents/documentforms.h"

#include <QSqlDatabase>
#include <QString>

// The lines of the stocktaking and the surplus: a goods with the quantity
// counted or found in excess and the warehouse it concerns, without price or
// value (the posting values them by the form's price strategy).
class CountLines
{
public:
    // What a blank quantity box stands for. A count of 0 is a real count (the
    // warehouse holds none); a surplus of nothing is taken as one piece.
    enum class Blank { Zero, OneAlsoForZero };

    CountLines(const QSqlDatabase &db, const QString &table);

    static QString quantityText(const QString &typed, Blank blank);

    // Appends one line for the picked goods (its id as the hidden label holds
    // it; empty: nothing picked), once the quantity passes LineFigures (the
    // box named by `caption`; 0 only where a blank box stands for 0, a
    // negative count kept): the goods' texts from its record, the warehouse
    // as given, the quantity rounded to six decimals, an empty remark.
    ScratchLineResult add(const QString &goodsIdText, const QString &quantityTyped, Blank blank, const QString &store,
                          const QString &caption);

private:
    QSqlDatabase m_db;
    QString m_table;
};
