#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// The 32-column text receipt of the retail counter and of the reprint from
// the document register. Widths count GBK bytes, so a Chinese character is
// two columns. The receipt is written to output.txt in the program folder
// (GBK, CR LF) and then sent by each route the settings row t_jbsz switches
// on: the port (BINGKOU) first, then one raw job on the receipt printer queue
// (USBKOU).
namespace TextReceipt {

// The receipt settings of the first row of t_jbsz.
struct Settings
{
    bool portRoute = false;       // BINGKOU
    QString portName;             // BINGKOUJIEKOU
    bool printerRoute = false;    // USBKOU
    QString usbPortName;          // USBKOUJIEKOU
    QString header1, header2;     // TAITOUONE, TAITOUTWO
    bool showDiscountAmount = false;  // ZHERANG
    bool printNumber = false;     // BSEQID
    QStringList footers;          // YEWEIONE .. YEWEIFOUR, empty ones included
    QString feed;                 // ZOUZHI, lines fed at the end ("2" when empty)

    // The port the copy goes to: BINGKOUJIEKOU, or USBKOUJIEKOU when the
    // USB switch is on as well.
    QString copyPort() const;
    int feedLines() const;
};
// False when t_jbsz has no row.
bool readSettings(const QSqlDatabase &db, Settings *settings);

// Layout pieces, each a whole line (or field) of the receipt.
QString centred(const QString &text, int width);      // (width - length) div 2 spaces, then the text
QString rightAligned(const QString &text, int width); // longer texts are kept whole
QString amount1(double value);                        // "0.0"
QString quantityText(double value);                   // shortest decimal text
// The goods name in its 14 columns: its first 14 columns, or 13 and a space
// when the name's own length is odd, cut back to a whole character and
// filled with spaces so a Chinese character is never split.
QString nameField(const QString &goods);

struct Item
{
    QString goods;
    double total = 0;
    double price = 0;
    double amount = 0;
};
QString itemLine(const Item &item);

enum class Route { Port, Printer };

// One receipt as it is printed: the parts that differ between the sale, the
// return, the two routes and the reprint are filled in by the caller.
struct Content
{
    QString shopName;
    int shopWidth = 32;                // 32 on the port route, 30 on the printer route
    QString dateCaption;               // "日期:"
    QString dateText;                  // "yy-mm-dd hh:mm:ss"
    QString columnHeads;
    QVector<Item> items;
    QStringList totals;                // the lines after the items
    QString memberLine;                // empty: no member line
    QString operatorName;
    QString number;                    // the document number, printed when BSEQID is on
    bool numberOnItsOwnLine = false;
};

extern const char *const Rule;          // 29 hyphens
extern const char *const ColumnHeads;   // "商品名称       数量 单价 金额"
// The counter's own receipt on the printer route words its heads with one space less.
extern const char *const PrinterColumnHeads;  // "商品名称      数量 单价 金额"

// The lines before the shop name (the two header lines).
QStringList headerLines(const Settings &settings);
// Every line of the receipt, in order.
QStringList compose(const Settings &settings, const Content &content);

// The spool file output.txt in the program folder.
QString spoolPath();
// Writes the lines to output.txt, GBK with CR LF.
bool writeSpool(const QStringList &lines, QString *error);
// Copies output.txt (or another file) line by line to the port that the
// settings row chooses.
bool copyFileToPort(const QSqlDatabase &db, const QString &filePath, QString *error);

// Prints a posted retail sale or return again from the document as it was
// posted, through the data module's connection. True also when there is
// nothing to print (no such document, not a retail one, no lines, no settings
// row, no route on); false with the message for the operator when the spool
// file, the port or the print job fails.
bool reprint(const QString &bseqid, const QString &operatorName, QString *error);

} // namespace TextReceipt
