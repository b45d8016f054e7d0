#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Opening data brought in from spreadsheets: goods, members and customers.
// A filled workbook is loaded into a staging table (t_goods_dr, t_member_dr,
// t_company_dr), reviewed there, and then copied into the live tables; goods
// staging rows can also become lines of the purchase receipt being entered
// (t_buy_rk), so the opening stock is booked by approving that receipt.
//
// Every run is one transaction: a failure in the middle leaves nothing
// written. Database errors throw SqlError. New keys come from the key
// allocators, which read through the data module: the connection given is
// the data module's one in the program.
namespace OpeningImport {

enum class Kind { Goods, Members, Customers };

// How a sheet's cell becomes the staging column's value.
enum class ValueType {
    Text,     // trimmed text; a number cell gives its digits (barcodes typed as numbers)
    Number,   // a number; empty is 0
    Integer,  // a whole number (rounded); empty is 0
    Date,     // a date cell, a date serial number or a date text; empty is NULL
    Boolean   // 是/否, 1/0, true/false, y/n; empty is no
};

struct Column
{
    QString header;  // the sheet's column header
    QString field;   // the staging column
    ValueType type;
};

QString sheetName(Kind kind);             // "商品导入", "会员导入", "客户导入"
QString stagingTable(Kind kind);          // "t_goods_dr", "t_member_dr", "t_company_dr"
QVector<Column> columns(Kind kind);       // in the order of the blank template
QStringList headers(Kind kind);
// The blank template's path below the program folder ("doc/商品导入.xls").
QString templateName(Kind kind);
// Writes a blank template: one sheet named sheetName(kind), the headers in the first row.
bool writeTemplate(Kind kind, const QString &path, QString *error = nullptr);

// The wording of the operator's messages of a kind.
QString loadingText(Kind kind);           // "正在导入商品信息，请稍候..."
QString loadedText(Kind kind);            // "商品批量导入EXCEL成功!"
QString loadFailedText(Kind kind);        // "商品批量导入EXCEL失败!"

struct LoadResult
{
    bool ok = false;
    int rows = 0;       // staging rows appended
    QString error;      // why nothing was loaded (Chinese, for the operator)
};

// Appends every row of the workbook's sheet below its header row to the
// staging table, in one transaction. Headers are found by name in any order
// (other columns are ignored); a missing header, an unreadable file or a value
// that does not convert loads nothing. An empty row inside the sheet becomes
// a staging row with empty fields. The path is only read, never put into SQL.
LoadResult load(const QSqlDatabase &db, Kind kind, const QString &path);

// Step 4 for goods: each staging row in order either matches a live goods by
// name, spec, unit and maker (the first one found; the goods is left as it
// is) or becomes a new goods; the staging row records the goods key. Then its
// retail price (lsj) and member price (hyj) are written where the goods has no
// price under that strategy, or overwritten when updatePrices.
struct GoodsResult
{
    int rows = 0;
    int created = 0;
    int matched = 0;
};
GoodsResult importGoods(const QSqlDatabase &db, bool updatePrices,
                        const std::function<void(const QString &goods)> &progress = {});

// Step 4 for members: every staging row becomes a new member card, in one
// transaction. A staged age the card editor would refuse (a row staged by an
// older version) throws SqlError "会员[name]的[年龄]超出范围:…" and imports
// nothing. Returns the count.
int importMembers(const QSqlDatabase &db);
// Step 4 for customers: every staging row becomes a new partner with one contact row. Returns the count.
int importCustomers(const QSqlDatabase &db);

// Step 5: each goods staging row whose goods key names a live goods becomes a
// line of t_buy_rk (goods data from the goods record, price and quantity from
// the sheet, amount in whole cents as the receipt form computes it). Rows
// without a goods (step 4 not run) are skipped. Returns the number of lines
// written.
int toPurchaseReceipt(const QSqlDatabase &db, const std::function<void(const QString &goods)> &progress = {});

} // namespace OpeningImport
