#pragma once
// Figures no box takes, as a file can hold them in a line (the counter of an
// older version took 13- to 400-digit quantities; a file edited by hand holds
// anything): SQL literals, written straight into a table.
//
//   void postingRefuses_data() { plantedFigureRows(); }   // a column "figure"
//   ...
//   QFETCH(QString, figure);
//   Sql::exec("update t_sale set total = " + figure);
//
// Every posting refuses them before it writes.

#include <QString>
#include <QVector>
#include <QtTest>

struct PlantedFigure
{
    const char *name;
    QString sql;
};

inline QVector<PlantedFigure> plantedFigures()
{
    return {{"inf", QStringLiteral("9e999")}, {"-inf", QStringLiteral("-9e999")}, {"1e22", QStringLiteral("1e22")},
            {"1e13", QStringLiteral("1e13")}, {"NULL", QStringLiteral("null")},     {"text", QStringLiteral("'abc'")}};
}

// The rows, each a column of type QString named "figure".
inline void plantedFigureRows()
{
    QTest::addColumn<QString>("figure");
    for (const PlantedFigure &f : plantedFigures())
        QTest::newRow(f.name) << f.sql;
}
