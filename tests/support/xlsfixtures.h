#pragma once
#include <QByteArray>

// Workbooks with what our own writer never makes, for the reading tests.
namespace XlsFixtures {

// The cell a number cell holding `marker` stood in, as a formula "=42" (its
// result 42 kept, as a spreadsheet program saves it), as the true/false cell
// TRUE or as the error value #DIV/0!. The stream is the BIFF8 "Workbook"
// stream of Biff8Writer.
enum class Cell { Formula, Boolean, Error };
QByteArray replaceNumberCell(const QByteArray &workbookStream, double marker, Cell cell);

// A compound document holding the stream in the mini stream, as files
// written by spreadsheet programs do with a workbook shorter than 4096 bytes.
QByteArray compoundWithMiniStream(const QByteArray &workbookStream);

} // namespace XlsFixtures
