#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/receiptport.h"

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
QString money(double value);                          // "0.00", rounded half away from zero
QString quantityText(double value);                   // shortest decimal text
// A unit price with the places it has (up to six; 0.945 stays 0.945, so the
// quantity times it rounds to the amount printed), at least two.
QString priceText(double value);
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
// The item's line: the name field, the quantity right-aligned in 2, the
// price (priceText) in 6 and the amount in 6 with two decimals. A figure wider
// than its room keeps one blank before it; a line wider than the paper (32
// columns) goes on in the next line rather than running its figures together.
QString itemLine(const Item &item);
QStringList itemLines(const Item &item);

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

// The counter's receipt of a posted retail sale or return: what it needs
// besides the document, which it reads itself (time, totals, lines), so the
// receipt printed at the counter and the one printed again later from the
// register are the same bytes. A return prints one "退款:" line (minus the
// lines' amounts, two decimals) instead of the sale's totals, "退回日期:" on
// the printer route, and its operator and number on two lines on the port
// route. Amounts print with two decimals, 实收 too. A sale paid partly by
// bank card or stored value prints those parts too.
// The member line shows the member's points after the document as the
// posting kept them (t_bill_header hyjf); for a document without them, the
// member's points of today.
struct CounterFacts
{
    int bseqid = 0;
    QString memberName;     // 会员 box: no member line when empty
    QString card;           // 卡号 box
    QString operatorName;
    QString shopName;       // decoded DANWEIMINGCHENG
    bool isReturn = false;
    QString pointsBox;      // return screen's 积分: the printer route's member line when the card is unknown (none when empty)
    QDateTime printedAt;    // invalid: the document's posting time (czrq)
};
// The receipt's lines for one route. Throws SqlError.
QStringList counterReceipt(const QSqlDatabase &db, const Settings &settings, Route route, const CounterFacts &facts);

// Makes the counter receipt ready to send by every route the settings switch
// on: output.txt written with the port's lines and their write made ready,
// then written again with the printer's lines and the queue's job made ready.
// A shop name that could not be read (nameError, said to the operator) stops
// after the header lines, which the port still prints. False with the
// operator's message, beginning with `failure` for a database error, when
// reading, the file or the name stops it; what was made ready before still
// goes.
bool counterReceiptSends(const QSqlDatabase &db, const Settings &settings, const CounterFacts &facts,
                         const QString &nameError, const QString &failure, QVector<ReceiptPort::Send> *sends,
                         QString *error);
// The same, sent at once; false with every failure's message, one a line.
bool printCounterReceipt(const QSqlDatabase &db, const Settings &settings, const CounterFacts &facts,
                         const QString &nameError, const QString &failure, QString *error);

// Prints a posted retail sale or return again from the document as it was
// posted, through the data module's connection: byte for byte the receipt
// the counter printed, with the cashier, the member and the member's points
// kept with the document (t_bill_header czyname, hyname, hyjf). True also
// when there is nothing to print (no such document, not a retail one, no
// lines, no settings row, no route on); false with the message for the
// operator when the spool file, the port or the print job fails.
bool reprint(const QString &bseqid, QString *error);

} // namespace TextReceipt
