#pragma once
#include <QString>

namespace GridFormat {
// The Excel number format that shows a number as GridFormat::text does with
// this grid display format ("0.00", "\"记录:\"0", "0.00\"%\"": literal text
// quoted, "%" not a scaling, sections kept); empty (General) for no format
// and for date formats.
QString excelNumberFormat(const QString &format);
}
