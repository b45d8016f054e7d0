#pragma once
#include <functional>
#include <QList>
#include <QString>
#include <QtGlobal>

class QAbstractItemModel;
class QWidget;
class DataGrid;

// Export of a grid's rows to a file whose extension chooses the format:
//   .xls   Excel 97-2003 workbook (Biff8Writer, its cells spooled to a
//          temporary file beside the target); a cell whose Qt::EditRole
//          value is a number is written as that exact number, shown in the
//          column's display format (the header's DatasetModel::FormatRole,
//          GridFormat::excelNumberFormat), every other cell as its text.
//          Past 65,536 rows the rows go on in further sheets, each
//          starting with the caption row again.
//   .xml   Excel 2003 XML spreadsheet, UTF-8.
//   .txt   one line per row (CR LF), the cells' texts with no separator and
//          nothing before or after them, UTF-8.
//   .html  an HTML table, UTF-8.
// The first row holds the captions (horizontal header, Qt::DisplayRole); the
// other rows are every row of the model (children of a row follow it), each
// cell as Qt::DisplayRole shows it; a check box cell (Qt::CheckStateRole)
// as "是" or "否". Rows a model has not fetched yet are fetched first.
namespace GridExport {

enum class Format { Unsupported, Xls, Xml, Txt, Html };

// By the extension, without regard to case.
Format formatOf(const QString &fileName);

// Writes the model's columns in the order given (empty: every column in model
// order). Returns false with a reason in error when the format is unsupported
// (nothing is written) or the file cannot be written.
bool write(const QString &fileName, QAbstractItemModel *model, const QList<int> &columns = {},
           QString *error = nullptr);

// Writes a grid's visible columns in their shown order and its rows as
// shown, the same file as through its export model (exportModel()), read
// straight from its dataset: a listing read by keys reads the rows it does
// not hold by key as the writing reaches them, and keeps none of them (the
// pages it held stay as they were). `goOn`, when given, hears the rows written every few
// hundred rows; false stops the writing: nothing is written, false is
// returned with `stopped` set and no error. Throws SqlError when rows
// cannot be read (nothing is written).
bool write(const QString &fileName, DataGrid *grid, QString *error = nullptr,
           const std::function<bool(qint64 rows)> &goOn = {}, bool *stopped = nullptr);

// The name of the sheet (and the page title of .html and .xml) for a file.
QString titleFor(const QString &fileName);

// The save dialog's filter.
QString fileFilter();

} // namespace GridExport

// "导出": asks for a file name (title "导出为", start folder [CONFIG] DAOCHULUJING
// of config.ini when the file exists) and writes every row of the model in the
// columns given by the name's extension. Any other extension shows "不支持的导出格式"
// and writes nothing. Cancel does nothing; success shows no message.
// `beforeWriting`, when given, runs once the name is chosen; false writes nothing.
void ExportGridDialog(QWidget *parent, QAbstractItemModel *model, const QList<int> &columns = {},
                      const std::function<bool()> &beforeWriting = {});
// The same for a grid (GridExport::write for a grid): its visible columns in
// their shown order, rows as shown, written as they are read under the wait
// window with the rows written so far and "停止" (a stop writes no file).
void ExportGridDialog(DataGrid *grid);
