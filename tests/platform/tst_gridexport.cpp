/*
 * Exercises GridExport, Biff8Writer and ExportGridDialog by writing .xls, spreadsheet XML, .txt
 * and .html files and reading them back with separate readers: FreeXL in-process, xlrd through
 * python3 when it is installed, QXmlStreamReader and plain UTF-8 reads. TableModel stands in for a
 * grid's model, computing cells from lambdas and optionally giving out rows 1000 at a time. Dialog
 * tests queue a path in a Dialogs::Script so no window opens, then check what it recorded.
 * Database tests build their data in a TestProgramFolder and remove their named connection at the
 * end.
 */
#include "platform/biff8writer.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/excelformat.h"
#include "platform/gridexport.h"
#include "platform/sqlexec.h"
#include "platform/formwait.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QXmlStreamReader>
#include <QtTest>

#include <freexl.h>

#include <functional>

namespace {

// A table whose cells are computed: value() is the stored value (EditRole),
// the display text is value() formatted like a grid does ("0.00" for
// fractional numbers) unless display() is set. Rows arrive in pieces of 1000
// through fetchMore(), as with a lazily loading query model.
class TableModel : public QAbstractTableModel
{
public:
    // Header texts; their count is the column count.
    QStringList captions;
    // Total rows; with lazy set, only the fetched part is reported until fetchMore brings in the
    // rest.
    int rows = 0;
    // Cell value for (row, column), returned as is for EditRole and formatted for DisplayRole.
    std::function<QVariant(int, int)> value;
    std::function<QString(int, int)> display;
    // An index past the end of formats yields an empty string, which the export reads as no
    // format.
    QStringList formats;  // the grid's display format per column, as DatasetModel gives it
    bool lazy = false;

    // Zero rows under any valid parent, as a flat table requires.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : (lazy ? m_fetched : rows);
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : captions.size();
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        // Only the root can fetch, and only while some rows are still unreported.
        return !parent.isValid() && lazy && m_fetched < rows;
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        // At most 1000 per call: with 2500 rows, three calls report 1000, 2000 and then 2500.
        const int more = qMin(1000, rows - m_fetched);
        // The counter changes between beginInsertRows and endInsertRows so that attached views and
        // proxies see the new rows.
        beginInsertRows(QModelIndex(), m_fetched, m_fetched + more - 1);
        m_fetched += more;
        endInsertRows();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // EditRole returns the raw value, so an export that reads it gets 1234.567 rather than the
        // shown 1234.57.
        if (role == Qt::EditRole)
            return value(index.row(), index.column());
        if (role != Qt::DisplayRole)
            return QVariant();
        // Without display, doubles show two places (2.5 as 2.50, -12.25 as -12.25) and other
        // values show their string form.
        if (display)
            return display(index.row(), index.column());
        const QVariant v = value(index.row(), index.column());
        if (v.userType() == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', 2);
        return v.toString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        // The per-column format is offered under DatasetModel's role, the same way a real grid
        // model gives it.
        if (o == Qt::Horizontal && role == DatasetModel::FormatRole)
            return formats.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    // Rows reported so far when lazy; it starts at 0, so a lazy model looks empty until fetchMore
    // runs.
    int m_fetched = 0;
};

// The goods list of the tests: 代号 (integer), 商品名称, 条码 (digits kept as
// text), 单价 (money), 备注 (sometimes empty, with characters that need escaping).
struct Goods
{
    // Rows chosen to test the writers: a bar code with leading zeros that must stay text, an empty
    // bar code and an empty remark, markup and quote characters in row 3, a price that needs
    // rounding to show, and a negative price.
    QList<QVariantList> rows = {
        {1, QStringLiteral("可口可乐 330ml"), QStringLiteral("0069000000017"), 2.5, QStringLiteral("冷藏")},
        {2, QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("6920152400017"), 3.0, QString()},
        {3, QStringLiteral("Tom & Jerry <书>"), QStringLiteral("00123"), 1234.567, QStringLiteral("\"引号\" 'a'")},
        {40, QStringLiteral("金龙鱼调和油5L"), QString(), -12.25, QStringLiteral("促销")},
    };
    TableModel model;
    // The lambda captures this and reads rows, so later edits to rows show through the model.
    Goods()
    {
        model.captions = QStringList{QStringLiteral("代号"), QStringLiteral("商品名称"), QStringLiteral("条码"),
                                     QStringLiteral("单价"), QStringLiteral("备注")};
        model.rows = rows.size();
        model.value = [this](int r, int c) { return rows.at(r).at(c); };
    }
    // The text the grid would show, e.g. row 0 column 3 reads "2.50".
    QString text(int r, int c) const { return model.data(model.index(r, c), Qt::DisplayRole).toString(); }
};

// One cell as FreeXL reports it: number holds integer and double cells, text holds both text
// kinds, and type keeps FreeXL's tag; an unread cell stays NULL.
struct XlsCell
{
    int type = FREEXL_CELL_NULL;
    QString text;
    double number = 0;
};

struct XlsSheet
{
    QString name;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Indexed as cells[row][column], sized to the dimensions FreeXL reports.
    QVector<QVector<XlsCell>> cells;
};

// Reads every sheet and cell with FreeXL; fails the test on any error.
QVector<XlsSheet> readWithFreeXl(const QString &path, int *result = nullptr)
{
    QVector<XlsSheet> sheets;
    const void *handle = nullptr;
    // The open's code goes to result straight away so a failed open is visible; later codes
    // overwrite it.
    int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (result)
        *result = rc;
    if (rc != FREEXL_OK) {
        // Closed if the failed open still left a handle.
        if (handle)
            freexl_close(handle);
        return sheets;
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    // Each sheet is made the active one before its dimensions and cells are read, because FreeXL
    // reads cells from the active sheet.
    for (unsigned short s = 0; s < count; ++s) {
        XlsSheet sheet;
        const char *name = nullptr;
        rc = freexl_get_worksheet_name(handle, s, &name);
        if (rc == FREEXL_OK)
            rc = freexl_select_active_worksheet(handle, s);
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(handle, &sheet.rows, &sheet.columns);
        // A failure stops the sheet loop: earlier sheets are returned and result carries the
        // failing code.
        if (rc != FREEXL_OK)
            break;
        sheet.name = QString::fromUtf8(name);
        sheet.cells.resize(int(sheet.rows));
        // The row loop also ends at the first failing cell, leaving the rest of that sheet as NULL
        // cells.
        for (unsigned int r = 0; r < sheet.rows && rc == FREEXL_OK; ++r) {
            sheet.cells[int(r)].resize(sheet.columns);
            for (unsigned short c = 0; c < sheet.columns; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(handle, r, c, &v);
                if (rc != FREEXL_OK)
                    break;
                XlsCell &cell = sheet.cells[int(r)][c];
                cell.type = v.type;
                // Integers are widened to double so both number kinds compare the same way in the
                // tests.
                if (v.type == FREEXL_CELL_INT)
                    cell.number = v.value.int_value;
                else if (v.type == FREEXL_CELL_DOUBLE)
                    cell.number = v.value.double_value;
                else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                    cell.text = QString::fromUtf8(v.value.text_value);
            }
        }
        sheets << sheet;
    }
    // The last code seen; it is FREEXL_OK only if every sheet and cell was read.
    if (result)
        *result = rc;
    freexl_close(handle);
    return sheets;
}

// FreeXL separates integer and double cells; the tests only care that a value is numeric.
bool isNumberCell(const XlsCell &c) { return c.type == FREEXL_CELL_INT || c.type == FREEXL_CELL_DOUBLE; }
// Text comes inline or from the shared string table, and both count as text.
bool isTextCell(const XlsCell &c) { return c.type == FREEXL_CELL_TEXT || c.type == FREEXL_CELL_SST_TEXT; }

// For each sheet the script keeps rows 0 to limit-1 and the last three rows not already taken;
// with 5 rows and limit 100 it gives rows 0 to 4 once. Cell types use xlrd's codes: 0 empty, 1
// text, 2 number.
const char *const XlrdDump = R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1])
limit = int(sys.argv[2])
out = []
for sh in book.sheets():
    rows = []
    for r in list(range(min(sh.nrows, limit))) + list(range(max(limit, sh.nrows - 3), sh.nrows)):
        rows.append([r, [[sh.cell_type(r, c), sh.cell_value(r, c)] for c in range(sh.ncols)]])
    out.append({"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols, "rows": rows})
print(json.dumps(out))
)";

// xlrd's reading of chosen cells with their formats: per cell [sheet, row,
// column, type, value, number format].
const char *const XlrdFormats = R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for spec in sys.argv[2].split(';'):
    s, r = (int(x) for x in spec.split(','))
    sh = book.sheet_by_index(s)
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        out.append([s, r, c, cell.ctype, cell.value, fmt])
print(json.dumps(out))
)";

// True only when python3 exists at that fixed path and can import xlrd; the tests that need xlrd
// skip otherwise.
bool xlrdAvailable()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return false;
    // execute returns the child's exit code, and 0 means the import worked.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")}) == 0;
}

// xlrd's view of the file: per sheet its name, size, the first `limit` rows
// and the last three, each row as [row, [[type, value], ...]].
QJsonArray readWithXlrd(const QString &path, int limit)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(XlrdDump), path,
                                                 QString::number(limit)});
    // Two-minute limit; a timeout or a nonzero exit prints the script's errors and returns an
    // empty array, so the callers' size checks fail.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return QJsonArray();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Cells of the given rows ("sheet,row;sheet,row"), each as "type|value|format".
QStringList readFormatsWithXlrd(const QString &path, const QString &rows)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(XlrdFormats), path, rows});
    // Five-minute limit; on failure the errors are printed and an empty list is returned.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        const QJsonArray a = v.toArray();
        // Numbers (type 2) are printed in shortest round-trip form, so 1234.567 reads "1234.567"
        // and 0.0 reads "0"; other values are taken as text.
        const QString value = a.at(3).toInt() == 2 ? QString::number(a.at(4).toDouble(), 'g', QLocale::FloatingPointShortest) : a.at(4).toString();
        // Joined as type|value|format, e.g. "2|2.5|0.00".
        out << QStringLiteral("%1|%2|%3").arg(a.at(3).toInt()).arg(value, a.at(5).toString());
    }
    return out;
}

// An empty string if the file cannot be opened, which the callers' comparisons then catch.
QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Rows of an Excel 2003 XML spreadsheet: each cell as "type:text" ("" when empty).
QList<QStringList> readXmlRows(const QString &path, QString *sheetName, QString *encoding)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    QList<QStringList> rows;
    // A Row starts a new list and each Cell adds an empty entry, so a cell without Data stays ""
    // and column positions hold.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartDocument())
            *encoding = xml.documentEncoding().toString();
        if (!xml.isStartElement())
            continue;
        // The Name attribute is looked up in the spreadsheet namespace only.
        if (xml.name() == QLatin1String("Worksheet"))
            *sheetName = xml.attributes().value(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"),
                                                QStringLiteral("Name")).toString();
        else if (xml.name() == QLatin1String("Row"))
            rows << QStringList();
        else if (xml.name() == QLatin1String("Cell"))
            rows.last() << QString();
        else if (xml.name() == QLatin1String("Data")) {
            const QString type = xml.attributes().value(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"),
                                                        QStringLiteral("Type")).toString();
            // readElementText reads the Data element through to its end tag.
            rows.last().last() = type + QLatin1Char(':') + xml.readElementText();
        }
    }
    // On a parse error no rows are returned, and the message and line are printed.
    if (xml.hasError()) {
        qWarning() << xml.errorString() << xml.lineNumber();
        return {};
    }
    return rows;
}

// t_lines of `rows` lines, each goods named by its number.
void fillNumberedGoods(int rows)
{
    Sql::exec("create table t_lines (ID INTEGER PRIMARY KEY AUTOINCREMENT, goods TEXT)").finish();
    // One transaction around all the inserts, committed once after the last row.
    Sql::Transaction t(Sql::connection());
    for (int i = 0; i < rows; ++i)
        Sql::exec("insert into t_lines (goods) values (:g)", {{"g", QString::number(i)}}).finish();
    t.commit();
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void xlsReadsBackWithFreeXl()
    {
        QTemporaryDir dir;
        Goods g;
        const QString path = dir.filePath(QStringLiteral("商品信息.xls"));
        QString error;
        // No columns listed: the checks below expect all five, in model order.
        QVERIFY2(GridExport::write(path, &g.model, {}, &error), qPrintable(error));

        int rc = 0;
        const QVector<XlsSheet> sheets = readWithFreeXl(path, &rc);
        QCOMPARE(rc, FREEXL_OK);
        QCOMPARE(sheets.size(), 1);
        const XlsSheet &s = sheets.first();
        // The sheet is expected to be named after the file's base name.
        QCOMPARE(s.name, QStringLiteral("商品信息"));
        // The caption row plus four data rows.
        QCOMPARE(int(s.rows), 5);
        QCOMPARE(int(s.columns), 5);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(s.cells[0][c].text, g.model.captions.at(c));
        for (int r = 0; r < g.rows.size(); ++r) {
            const auto &row = s.cells[r + 1];
            // Numbers stay numbers; everything else is the displayed text.
            QVERIFY(isNumberCell(row[0]));
            QCOMPARE(row[0].number, g.rows[r][0].toDouble());
            QVERIFY(isNumberCell(row[3]));
            QCOMPARE(row[3].number, g.rows[r][3].toDouble());
            for (int c : {1, 2, 4}) {
                // An empty shown text is expected as a NULL cell, not as an empty string.
                if (g.text(r, c).isEmpty()) {
                    QCOMPARE(row[c].type, FREEXL_CELL_NULL);
                } else {
                    QVERIFY(isTextCell(row[c]));
                    QCOMPARE(row[c].text, g.text(r, c));
                }
            }
        }
        // A bar code of digits stays text with its leading zeros.
        QCOMPARE(s.cells[1][2].text, QStringLiteral("0069000000017"));
    }

    void xlsReadsBackWithXlrd()
    {
        if (!xlrdAvailable())
            QSKIP("python3-xlrd is not installed");
        QTemporaryDir dir;
        Goods g;
        const QString path = dir.filePath(QStringLiteral("库存.xls"));
        QVERIFY(GridExport::write(path, &g.model));
        const QJsonArray book = readWithXlrd(path, 100);
        QCOMPARE(book.size(), 1);
        const QJsonObject sheet = book.at(0).toObject();
        QCOMPARE(sheet.value("name").toString(), QStringLiteral("库存"));
        QCOMPARE(sheet.value("nrows").toInt(), 5);
        QCOMPARE(sheet.value("ncols").toInt(), 5);
        const QJsonArray rows = sheet.value("rows").toArray();
        // The value of cell 1 in row 0: the second caption.
        QCOMPARE(rows.at(0).toArray().at(1).toArray().at(1).toArray().at(1).toString(), QStringLiteral("商品名称"));
        const QJsonArray third = rows.at(3).toArray().at(1).toArray();  // 'Tom & Jerry' row
        QCOMPARE(third.at(0).toArray().at(0).toInt(), 2);                // XL_CELL_NUMBER
        QCOMPARE(third.at(0).toArray().at(1).toDouble(), 3.0);
        QCOMPARE(third.at(1).toArray().at(0).toInt(), 1);                // XL_CELL_TEXT
        QCOMPARE(third.at(1).toArray().at(1).toString(), QStringLiteral("Tom & Jerry <书>"));
        // Stored exactly, not rounded to the 1234.57 shown.
        QCOMPARE(third.at(3).toArray().at(1).toDouble(), 1234.567);
        // Row 4 is the last goods row, whose bar code is empty.
        const QJsonArray fifth = rows.at(4).toArray().at(1).toArray();
        QCOMPARE(fifth.at(2).toArray().at(0).toInt(), 0);                // empty cell
    }

    // Strings longer than one record are continued in CONTINUE records, the
    // characters one byte wide when they fit, else two. FreeXL reads a string
    // over at most two records; xlrd reads any length.
    void xlsLongTextsContinue()
    {
        QTemporaryDir dir;
        const QString wide = QString(QStringLiteral("商品名称")).repeated(1500);       // 6,000 chars, 12,000 bytes
        const QString narrow = QString(QStringLiteral("abcdefghij")).repeated(1200);  // 12,000 bytes
        const QString longWide = QString(QStringLiteral("备注")).repeated(16000);     // 32,000 chars
        // 32,700 characters, all of them one byte wide.
        const QString longNarrow = QString(QStringLiteral("0123456789")).repeated(3270);
        Biff8Writer book;
        book.addSheet(QStringLiteral("长文本"));
        QVERIFY(book.setText(0, 0, QStringLiteral("x")));
        QVERIFY(book.setText(0, 1, wide));
        QVERIFY(book.setText(1, 0, narrow));
        // A non-ASCII character that still fits one byte leads the text.
        QVERIFY(book.setText(1, 1, QStringLiteral("ü") + narrow));
        // Rows and columns count from 0, so MaxRows and MaxColumns are one past the last cell, and
        // setText and setNumber refuse them.
        QVERIFY(!book.setText(Biff8Writer::MaxRows, 0, QStringLiteral("too far")));
        QVERIFY(!book.setNumber(0, Biff8Writer::MaxColumns, 1));
        const QString path = dir.filePath(QStringLiteral("long.xls"));
        QVERIFY(book.save(path));
        int rc = 0;
        const QVector<XlsSheet> sheets = readWithFreeXl(path, &rc);
        QCOMPARE(rc, FREEXL_OK);
        QCOMPARE(sheets.first().name, QStringLiteral("长文本"));
        QCOMPARE(sheets.first().cells[0][1].text, wide);
        QCOMPARE(sheets.first().cells[1][0].text, narrow);
        QCOMPARE(sheets.first().cells[1][1].text, QStringLiteral("ü") + narrow);

        // Strings longer than two records are checked only through xlrd.
        if (!xlrdAvailable())
            QSKIP("python3-xlrd is not installed");
        // The same book is saved again with more rows, overwriting the file.
        QVERIFY(book.setText(2, 0, longWide));
        QVERIFY(book.setText(2, 1, longNarrow));
        QVERIFY(book.setText(3, 0, longNarrow + QStringLiteral("尾")));  // cut at 32,767 characters
        QVERIFY(book.save(path));
        const QJsonArray rows = readWithXlrd(path, 10).at(0).toObject().value("rows").toArray();
        const QJsonArray row2 = rows.at(2).toArray().at(1).toArray();
        QCOMPARE(row2.at(0).toArray().at(1).toString(), longWide);
        QCOMPARE(row2.at(1).toArray().at(1).toString(), longNarrow);
        // The third text row comes back cut to MaxTextLength, so the last character added is lost.
        QCOMPARE(rows.at(3).toArray().at(1).toArray().at(0).toArray().at(1).toString(),
                 (longNarrow + QStringLiteral("尾")).left(Biff8Writer::MaxTextLength));
        // Row 1 still reads back unchanged after the second save.
        QCOMPARE(rows.at(1).toArray().at(1).toArray().at(1).toArray().at(1).toString(), QStringLiteral("ü") + narrow);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("expected");
        // Each of / : [ ] * ? becomes "_", so the ten characters stay ten.
        QTest::newRow("forbidden characters") << QStringList{QStringLiteral("a/b:c[1]*?")}
                                              << QStringList{QStringLiteral("a_b_c_1___")};
        // Forty characters are cut to 31.
        QTest::newRow("too long") << QStringList{QString(40, QChar(0x5546))} << QStringList{QString(31, QChar(0x5546))};
        // Repeated names get " (2)", " (3)" in the order they were added.
        QTest::newRow("repeated") << QStringList{QStringLiteral("销售"), QStringLiteral("销售"), QStringLiteral("销售")}
                                  << QStringList{QStringLiteral("销售"), QStringLiteral("销售 (2)"), QStringLiteral("销售 (3)")};
        // Empty names become Sheet plus their 1-based position.
        QTest::newRow("empty") << QStringList{QString(), QString()} << QStringList{"Sheet1", "Sheet2"};
    }

    void sheetNames()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        Biff8Writer book;
        for (const QString &n : given) {
            book.addSheet(n);
            // One number cell for each sheet added.
            book.setNumber(0, 0, 1);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.xls"));
        QVERIFY(book.save(path));
        int rc = 0;
        const QVector<XlsSheet> sheets = readWithFreeXl(path, &rc);
        QCOMPARE(rc, FREEXL_OK);
        QStringList names;
        for (const XlsSheet &s : sheets)
            names << s.name;
        QCOMPARE(names, expected);
    }

    // Many rows: a shared string table of thousands of CONTINUE records, a
    // file past 7 MB (more FAT sectors than the header lists, so DIFAT
    // sectors), and rows past one sheet's 65,536 going on in a second sheet.
    void xlsManyRows_data()
    {
        QTest::addColumn<int>("rows");
        // All three counts go past one sheet; 70007 leaves an uneven rest, and 100000 is the
        // largest file.
        QTest::newRow("70000") << 70000;
        QTest::newRow("70007") << 70007;
        QTest::newRow("100000") << 100000;
    }

    void xlsManyRows()
    {
        QFETCH(int, rows);
        QTemporaryDir dir;
        TableModel m;
        m.captions = QStringList{QStringLiteral("代号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                                 QStringLiteral("金额"), QStringLiteral("厂家/产地")};
        m.rows = rows;
        // Only 1000 rows are loaded when the export starts, so the writer has to fetch the rest
        // itself.
        m.lazy = true;
        // Only the amount column carries a format.
        m.formats = QStringList{QString(), QString(), QString(), QStringLiteral("0.00"), QString()};
        m.value = [](int r, int c) -> QVariant {
            switch (c) {
            case 0: return r + 1;
            case 1: return QStringLiteral("测试商品名称第%1号（大包装）").arg(r + 1);
            case 2: return QStringLiteral("规格%1×%2").arg(r % 97).arg(r % 13);
            case 3: return r * 0.25;
            default: return QStringLiteral("中华人民共和国广东省深圳市南山区%1号工厂").arg(r);
            }
        };
        const QString path = dir.filePath(QStringLiteral("明细.xls"));
        QString error;
        QVERIFY2(GridExport::write(path, &m, {}, &error), qPrintable(error));
        // The header lists 109 FAT sectors, each covering 128 sectors of 512 bytes (7,143,424
        // bytes); a larger file needs DIFAT sectors.
        QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);

        int rc = 0;
        const QVector<XlsSheet> sheets = readWithFreeXl(path, &rc);
        QCOMPARE(rc, FREEXL_OK);
        // Each sheet holds the caption row plus MaxRows - 1 data rows.
        const int perSheet = Biff8Writer::MaxRows - 1;
        // Ceiling division: 70000 rows at 65,535 per sheet makes two sheets.
        QCOMPARE(sheets.size(), (rows + perSheet - 1) / perSheet);
        QCOMPARE(sheets.at(0).name, QStringLiteral("明细"));
        QCOMPARE(sheets.at(1).name, QStringLiteral("明细 (2)"));
        int dataRow = 0;
        for (const XlsSheet &s : sheets) {
            QCOMPARE(int(s.columns), 5);
            QCOMPARE(s.cells[0][1].text, QStringLiteral("商品名称"));
            // dataRow counts across sheets, so the second sheet's first data row follows the first
            // sheet's last one.
            for (unsigned int r = 1; r < s.rows; ++r, ++dataRow) {
                const auto &row = s.cells[int(r)];
                if (row[0].number != dataRow + 1 || row[1].text != m.value(dataRow, 1).toString()
                    || row[4].text != m.value(dataRow, 4).toString() || row[3].number != dataRow * 0.25)
                    QFAIL(qPrintable(QStringLiteral("row %1 of sheet %2 differs").arg(r).arg(s.name)));
            }
        }
        QCOMPARE(dataRow, rows);

        if (xlrdAvailable()) {
            const QJsonArray book = readWithXlrd(path, 2);
            QCOMPARE(book.size(), sheets.size());
            const QJsonObject last = book.last().toObject();
            // The last sheet holds the rows left after the full sheets, plus its caption row: for
            // 70000, 70000 - 65535 + 1 = 4466.
            QCOMPARE(last.value("nrows").toInt(), rows - perSheet * (sheets.size() - 1) + 1);
            const QJsonArray lastRow = last.value("rows").toArray().last().toArray().at(1).toArray();
            QCOMPARE(lastRow.at(0).toArray().at(1).toDouble(), double(rows));
            QCOMPARE(lastRow.at(1).toArray().at(1).toString(), m.value(rows - 1, 1).toString());
            // The amounts keep their format on every sheet, to the last row.
            const int lastSheetRow = rows - perSheet * (sheets.size() - 1);
            const QStringList cells =
                readFormatsWithXlrd(path, QStringLiteral("0,1;%1,%2").arg(sheets.size() - 1).arg(lastSheetRow));
            QCOMPARE(cells.size(), 10);
            // Column 3 of the first data row: amount 0 with the grid's "0.00".
            QCOMPARE(cells.at(3), QStringLiteral("2|0|0.00"));
            // The first code, 1, has no format and stays General.
            QCOMPARE(cells.at(0), QStringLiteral("2|1|General"));
            // The last amount, (rows - 1) * 0.25, e.g. 17499.75 for 70000, still carries "0.00".
            QCOMPARE(cells.at(8), QStringLiteral("2|%1|0.00").arg(QString::number((rows - 1) * 0.25, 'g', QLocale::FloatingPointShortest)));
        }
    }

    // A workbook past one sheet whose cells go to the spool beside the file
    // in parts of about a megabyte: the file saved is byte for byte the
    // workbook built in memory (the sheets' places, the stream's length,
    // the FAT), and the spool goes with the writer.
    void xlsSpooledAsInMemory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("明细.xls"));
        Biff8Writer inMemory;
        {
            Biff8Writer spooled;
            QString error;
            // Cell data goes to a spool in dir; after the block only the saved file may remain
            // there.
            QVERIFY2(spooled.spoolIn(dir.path(), &error), qPrintable(error));
            for (Biff8Writer *book : {&spooled, &inMemory}) {
                // Starting at MaxRows makes the first pass open a sheet, and a new one opens each
                // time row reaches MaxRows again.
                int row = Biff8Writer::MaxRows;
                // 70007 rows: MaxRows - 1 go into the first sheet and the rest into a second.
                for (int r = 0; r < 70007; ++r, ++row) {
                    if (row == Biff8Writer::MaxRows) {
                        book->addSheet(QStringLiteral("明细"));
                        book->setText(0, 0, QStringLiteral("金额"));
                        row = 1;
                    }
                    book->setNumber(row, 0, r * 0.25, QStringLiteral("0.00"));
                    book->setText(row, 1, QStringLiteral("商品%1").arg(r % 5000));
                    // Rows whose r is a multiple of 7 leave column 2 empty, so the rows differ in
                    // cell count.
                    if (r % 7)
                        book->setNumber(row, 2, r);
                }
            }
            QCOMPARE(spooled.sheetCount(), 2);
            QVERIFY2(spooled.save(path, &error), qPrintable(error));
            // The in-memory writer's bytes are the reference.
            const QByteArray bytes = inMemory.fileBytes();
            QVERIFY(bytes.size() > 3 * 1024 * 1024);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The saved file, the spooled writer's own bytes and a compound document rebuilt from
            // its workbook stream must all equal the reference.
            QVERIFY(f.readAll() == bytes);
            QVERIFY(spooled.fileBytes() == bytes);
            QVERIFY(Biff8Writer::compoundDocument(spooled.workbookStream()) == bytes);
        }
        // The spooled writer is gone by now; only the saved file may be left, hidden files
        // included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("明细.xls")});
    }

    void xmlReadsBack()
    {
        QTemporaryDir dir;
        Goods g;
        const QString path = dir.filePath(QStringLiteral("商品信息.xml"));
        QVERIFY(GridExport::write(path, &g.model));
        QString sheetName, encoding;
        const QList<QStringList> rows = readXmlRows(path, &sheetName, &encoding);
        // The XML declaration is expected to name UTF-8.
        QCOMPARE(encoding, QStringLiteral("UTF-8"));
        QCOMPARE(sheetName, QStringLiteral("商品信息"));
        QCOMPARE(rows.size(), 5);
        QStringList captions;
        for (const QString &c : g.model.captions)
            captions << QStringLiteral("String:") + c;
        QCOMPARE(rows.at(0), captions);
        for (int r = 0; r < g.rows.size(); ++r) {
            QCOMPARE(rows.at(r + 1).size(), 5);
            // Integers come out as Number with their plain text, e.g. "Number:40".
            QCOMPARE(rows.at(r + 1).at(0), QStringLiteral("Number:") + g.rows[r][0].toString());
            QCOMPARE(rows.at(r + 1).at(3).section(':', 0, 0), QStringLiteral("Number"));
            // Prices are compared as doubles, so 1234.567 must come back unrounded whatever its
            // text form.
            QCOMPARE(rows.at(r + 1).at(3).section(':', 1).toDouble(), g.rows[r][3].toDouble());
            for (int c : {1, 2, 4})
                QCOMPARE(rows.at(r + 1).at(c), g.text(r, c).isEmpty() ? QString() : QStringLiteral("String:") + g.text(r, c));
        }
    }

    // No separator and nothing around the cells: each line is the row's
    // texts run together. Every row is written, also those a lazy model has
    // not loaded yet.
    void txtReadsBack()
    {
        QTemporaryDir dir;
        Goods g;
        const QString path = dir.filePath(QStringLiteral("商品.txt"));
        QVERIFY(GridExport::write(path, &g.model));
        const QStringList lines = readUtf8(path).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);  // captions, 4 rows, the empty rest after the last line end
        QCOMPARE(lines.at(0), g.model.captions.join(QString()));
        for (int r = 0; r < g.rows.size(); ++r) {
            QString expected;
            for (int c = 0; c < 5; ++c)
                expected += g.text(r, c);
            QCOMPARE(lines.at(r + 1), expected);
        }
        // The first row in full: the price shows as 2.50 and the bar code keeps its leading zeros.
        QCOMPARE(lines.at(1), QStringLiteral("1可口可乐 330ml00690000000172.50冷藏"));
        QCOMPARE(lines.last(), QString());

        TableModel lazy;
        lazy.captions = QStringList{QStringLiteral("号")};
        lazy.rows = 2500;
        lazy.lazy = true;
        // Each row holds its index; only the first 1000 are loaded before the write.
        lazy.value = [](int r, int) { return QVariant(r); };
        QVERIFY(GridExport::write(path, &lazy));
        // 2500 rows plus the caption line plus the empty rest: 2502 pieces.
        QCOMPARE(readUtf8(path).split(QStringLiteral("\r\n")).size(), 2500 + 2);
    }

    void htmlReadsBack()
    {
        QTemporaryDir dir;
        Goods g;
        const QString path = dir.filePath(QStringLiteral("商品信息.html"));
        QVERIFY(GridExport::write(path, &g.model));
        const QString html = readUtf8(path);
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"UTF-8\"/>")));
        // The ampersand and angle brackets are written as entities.
        QVERIFY(html.contains(QStringLiteral("Tom &amp; Jerry &lt;书&gt;")));

        // Well-formed: read it as XML.
        QXmlStreamReader xml(html);
        QString title;
        QStringList headers;
        QList<QStringList> rows;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("title"))
                title = xml.readElementText();
            else if (xml.name() == QLatin1String("th"))
                headers << xml.readElementText();
            else if (xml.name() == QLatin1String("tr") && !headers.isEmpty())
                rows << QStringList();
            else if (xml.name() == QLatin1String("td"))
                rows.last() << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(title, QStringLiteral("商品信息"));
        QCOMPARE(headers, g.model.captions);
        QCOMPARE(rows.size(), g.rows.size());
        for (int r = 0; r < g.rows.size(); ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(rows.at(r).at(c), g.text(r, c));
    }

    // A check box column shows no text; its files say 是 or 否.
    void checkBoxColumnsExportAsYesOrNo()
    {
        TestProgramFolder folder;
        const QString connection = QStringLiteral("checktest");
        {
            // A named connection, so the default connection is left alone; it is removed at the
            // end.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            d.setDatabaseName(folder.filePath(QStringLiteral("check.db")));
            QVERIFY(d.open());
            Sql::exec(d, "create table t_goods (goods TEXT, spjr INTEGER)").finish();
            // 1, 0 and NULL: NULL is expected to read as 否, the same as 0.
            Sql::exec(d, "insert into t_goods values ('雪碧',1),('可乐',0),('矿泉水',NULL)").finish();
        }
        {
            Dataset ds;
            ds.setConnectionName(connection);
            ds.open(QStringLiteral("select goods, spjr from t_goods order by rowid"));
            DataGrid grid;
            grid.addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
            GridColumn forbidden;
            forbidden.caption = QStringLiteral("禁入");
            forbidden.field = QStringLiteral("spjr");
            forbidden.checkBox = true;
            grid.addColumn(forbidden);
            grid.setDataset(&ds);

            Dialogs::Script script;
            // Three queued paths for three dialog calls, taken in order.
            for (const char *name : {"勾选.xls", "勾选.txt", "勾选.html"})
                script.choosePath(folder.filePath(QString::fromUtf8(name)));
            for (int i = 0; i < 3; ++i)
                ExportGridDialog(&grid);
            // No message box, so each of the three exports succeeded.
            QVERIFY(script.shown.isEmpty());

            int rc = 0;
            const QVector<XlsSheet> sheets = readWithFreeXl(folder.filePath(QStringLiteral("勾选.xls")), &rc);
            QCOMPARE(rc, FREEXL_OK);
            QCOMPARE(sheets.first().cells[1][1].text, QStringLiteral("是"));
            QCOMPARE(sheets.first().cells[2][1].text, QStringLiteral("否"));
            QCOMPARE(sheets.first().cells[3][1].text, QStringLiteral("否"));
            QCOMPARE(readUtf8(folder.filePath(QStringLiteral("勾选.txt"))).split(QStringLiteral("\r\n")).mid(0, 4),
                     (QStringList{QStringLiteral("商品名称禁入"), QStringLiteral("雪碧是"), QStringLiteral("可乐否"),
                                  QStringLiteral("矿泉水否")}));
            QVERIFY(readUtf8(folder.filePath(QStringLiteral("勾选.html"))).contains(QStringLiteral("<td>雪碧</td><td>是</td>")));
        }
        // The dataset and grid are gone after the block above, so the connection can be closed and
        // removed.
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }

    // A grid without rows still gives a file with the caption row.
    void emptyGridWritesTheCaptions()
    {
        QTemporaryDir dir;
        Goods g;
        // No rows, but the captions stay.
        g.model.rows = 0;
        for (const char *name : {"空.xls", "空.xml", "空.txt", "空.html"})
            QVERIFY2(GridExport::write(dir.filePath(QString::fromUtf8(name)), &g.model), name);

        int rc = 0;
        const QVector<XlsSheet> sheets = readWithFreeXl(dir.filePath(QStringLiteral("空.xls")), &rc);
        QCOMPARE(rc, FREEXL_OK);
        // Only the caption row.
        QCOMPARE(int(sheets.first().rows), 1);
        QCOMPARE(sheets.first().cells[0][1].text, QStringLiteral("商品名称"));
        QString sheetName, encoding;
        QCOMPARE(readXmlRows(dir.filePath(QStringLiteral("空.xml")), &sheetName, &encoding).size(), 1);
        // The captions run together, followed by one CRLF.
        QCOMPARE(readUtf8(dir.filePath(QStringLiteral("空.txt"))), g.model.captions.join(QString()) + QStringLiteral("\r\n"));
        const QString html = readUtf8(dir.filePath(QStringLiteral("空.html")));
        QVERIFY(html.contains(QStringLiteral("<th>备注</th>")));
        QVERIFY(!html.contains(QStringLiteral("<td")));
    }

    // More columns than an Excel 97 sheet holds: the .xls export is refused
    // with the reason and writes nothing; the text formats take them all.
    void wideGrid()
    {
        QTemporaryDir dir;
        TableModel m;
        // 300 columns, past the 256 an .xls sheet holds.
        for (int c = 0; c < 300; ++c)
            m.captions << QStringLiteral("列%1").arg(c + 1);
        m.rows = 3;
        m.value = [](int r, int c) -> QVariant { return QStringLiteral("值%1-%2").arg(r + 1).arg(c + 1); };

        QString error;
        // Refused before anything is written, with the reason in error.
        QVERIFY(!GridExport::write(dir.filePath(QStringLiteral("宽.xls")), &m, {}, &error));
        QCOMPARE(error, QStringLiteral("Excel文件最多256列"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("宽.xls"))));

        TestProgramFolder folder;
        Dialogs::Script script;
        script.choosePath(dir.filePath(QStringLiteral("宽.xls")));
        // Through the dialog the same reason comes prefixed with "导出失败：" in a message.
        ExportGridDialog(nullptr, &m);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("导出失败：Excel文件最多256列")});
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("宽.xls"))));

        QVERIFY(GridExport::write(dir.filePath(QStringLiteral("宽.txt")), &m));
        const QStringList lines = readUtf8(dir.filePath(QStringLiteral("宽.txt"))).split(QStringLiteral("\r\n"));
        // The text file keeps all 300 columns on every line.
        QVERIFY(lines.at(3).endsWith(QStringLiteral("值3-299值3-300")));
        QVERIFY(GridExport::write(dir.filePath(QStringLiteral("宽.xml")), &m));
        QString sheetName, encoding;
        const QList<QStringList> rows = readXmlRows(dir.filePath(QStringLiteral("宽.xml")), &sheetName, &encoding);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(3).size(), 300);
        QCOMPARE(rows.at(3).last(), QStringLiteral("String:值3-300"));

        // 256 columns still fit a sheet.
        m.captions = m.captions.mid(0, Biff8Writer::MaxColumns);
        QVERIFY(GridExport::write(dir.filePath(QStringLiteral("宽.xls")), &m, {}, &error));
        int rc = 0;
        const QVector<XlsSheet> sheets = readWithFreeXl(dir.filePath(QStringLiteral("宽.xls")), &rc);
        QCOMPARE(rc, FREEXL_OK);
        QCOMPARE(int(sheets.first().columns), 256);
        // Row 3, last column index 255.
        QCOMPARE(sheets.first().cells[3][255].text, QStringLiteral("值3-256"));
    }

    void chosenColumnsInTheirOrder()
    {
        QTemporaryDir dir;
        Goods g;
        const QString path = dir.filePath(QStringLiteral("cols.txt"));
        // Columns {3, 1} in that order: the price, then the name.
        QVERIFY(GridExport::write(path, &g.model, {3, 1}));
        const QStringList lines = readUtf8(path).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(0), QStringLiteral("单价商品名称"));
        // The second data row: price 3.0 shown as 3.00, then the name.
        QCOMPARE(lines.at(2), QStringLiteral("3.00康师傅红烧牛肉面"));
    }

    void extensionChoosesFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::newRow("xls") << "a.xls" << int(GridExport::Format::Xls);
        // Case is ignored.
        QTest::newRow("XLS") << "a.XLS" << int(GridExport::Format::Xls);
        QTest::newRow("Xml") << "a.Xml" << int(GridExport::Format::Xml);
        QTest::newRow("TXT") << "报表.TXT" << int(GridExport::Format::Txt);
        // Only the last suffix counts, so "a.b.html" is Html.
        QTest::newRow("html") << "a.b.html" << int(GridExport::Format::Html);
        // Only xls, xml, txt and html are known; csv, htm and xlsx are Unsupported.
        QTest::newRow("csv") << "a.csv" << int(GridExport::Format::Unsupported);
        QTest::newRow("htm") << "a.htm" << int(GridExport::Format::Unsupported);
        QTest::newRow("xlsx") << "a.xlsx" << int(GridExport::Format::Unsupported);
    }

    void extensionChoosesFormat()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(GridExport::formatOf(name)), format);
    }

    // The dialog: start folder from config.ini, the chosen name's extension
    // decides, no message after success.
    void dialogWritesByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("starts");
        // The .xls rows expect the binary file's fixed leading bytes; the others expect the start
        // of their text.
        QTest::newRow("xls") << "导出.xls" << QByteArray::fromHex("D0CF11E0A1B11AE1");
        QTest::newRow("XLS") << "导出.XLS" << QByteArray::fromHex("D0CF11E0A1B11AE1");
        QTest::newRow("xml") << "导出.xml" << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        QTest::newRow("txt") << "导出.txt" << QByteArray("代号商品名称");
        QTest::newRow("html") << "导出.HTML" << QByteArray("<!DOCTYPE html>");
    }

    void dialogWritesByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, starts);
        TestProgramFolder folder;
        QTemporaryDir out;
        // DAOCHULUJING under [CONFIG] is expected to set the dialog's start folder.
        folder.writeConfig(QStringLiteral("[CONFIG]\nDAOCHULUJING=%1\n").arg(out.path()));
        Goods g;
        Dialogs::Script script;
        script.choosePath(out.filePath(name));
        ExportGridDialog(nullptr, &g.model);
        QCOMPARE(script.fileCaptions, QStringList{QStringLiteral("导出为")});
        // The start folder came from the config file.
        QCOMPARE(script.fileFolders, QStringList{out.path()});
        // Success shows no message.
        QVERIFY(script.shown.isEmpty());
        QFile f(out.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(starts));
    }

    void dialogWithoutConfigStartsNowhereAndCreatesNothing()
    {
        TestProgramFolder folder;
        Goods g;
        Dialogs::Script script;  // no path queued: the operator cancels
        ExportGridDialog(nullptr, &g.model);
        // One dialog call, with an empty start folder.
        QCOMPARE(script.fileFolders, QStringList{QString()});
        QVERIFY(script.shown.isEmpty());
        // Reading the missing configuration must not create it.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("config.ini"))));
        // Nothing at all is written in the program folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    void dialogNameWithoutExtensionGetsXls()
    {
        TestProgramFolder folder;
        QTemporaryDir out;
        Goods g;
        Dialogs::Script script;
        // A name without a suffix.
        script.choosePath(out.filePath(QStringLiteral("报表")));
        ExportGridDialog(nullptr, &g.model);
        QVERIFY(script.shown.isEmpty());
        int rc = 0;
        // Expected to be saved as 报表.xls and to read back cleanly.
        readWithFreeXl(out.filePath(QStringLiteral("报表.xls")), &rc);
        QCOMPARE(rc, FREEXL_OK);
    }

    void dialogRefusesOtherExtensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "导出.csv";
        QTest::newRow("xlsx") << "导出.xlsx";
        QTest::newRow("htm") << "导出.htm";
    }

    void dialogRefusesOtherExtensions()
    {
        QFETCH(QString, name);
        TestProgramFolder folder;
        QTemporaryDir out;
        Goods g;
        Dialogs::Script script;
        script.choosePath(out.filePath(name));
        ExportGridDialog(nullptr, &g.model);
        // The dialog reports the format in an OK-only box captioned 温馨提示 and writes nothing.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("不支持的导出格式")});
        QCOMPARE(script.lastCaption(), QStringLiteral("温馨提示"));
        QCOMPARE(script.shown.first().buttons, Dialogs::Buttons::Ok);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QString error;
        // GridExport::write gives the same reason directly, also without creating a file.
        QVERIFY(!GridExport::write(out.filePath(name), &g.model, {}, &error));
        QCOMPARE(error, QStringLiteral("不支持的导出格式"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A file that cannot be written is reported, not passed over in silence.
    void dialogReportsWriteFailure()
    {
        TestProgramFolder folder;
        QTemporaryDir out;
        Goods g;
        Dialogs::Script script;
        // The parent folder does not exist, so the write fails.
        script.choosePath(out.filePath(QStringLiteral("no-such-folder/导出.xls")));
        ExportGridDialog(nullptr, &g.model);
        QCOMPARE(script.shown.size(), 1);
        QVERIFY(script.lastText().startsWith(QStringLiteral("导出失败：")));
        QCOMPARE(script.lastCaption(), QStringLiteral("温馨提示"));
    }

    // Numbers go out exact, each in the Excel format that shows it as the
    // grid does (1234.567 as 1234.57, -14.2857142857143 as -14.29); texts,
    // dates and columns without a format stay General.
    void xlsCarriesTheGridsNumberFormats_data()
    {
        QTest::addColumn<QString>("gridFormat");
        QTest::addColumn<QString>("excelFormat");
        QTest::newRow("two places") << "0.00" << "0.00";
        QTest::newRow("whole") << "0" << "0";
        QTest::newRow("thousands") << "#,##0.00" << "#,##0.00";
        // The grid's % does not scale the value, so it is quoted as a literal; a bare % in a
        // spreadsheet format would multiply by 100.
        QTest::newRow("percentage not scaled") << "0.00%" << "0.00\"%\"";
        // Literal text before the number is quoted.
        QTest::newRow("caption before") << "记录:0" << "\"记录:\"0";
        QTest::newRow("sections") << "数量:0.00;数量:-0.00" << "\"数量:\"0.00;\"数量:-\"0.00";
        // An empty negative section is filled from the positive one behind a quoted minus, so
        // negatives still show their sign.
        QTest::newRow("empty negative section") << "0.00;;零" << "0.00;\"-\"0.00;\"零\"";
        QTest::newRow("none") << "" << "General";
        // Dates are exported as the shown text, so a date format leaves the column General.
        QTest::newRow("date") << "yyyy-mm-dd" << "General";
    }
    void xlsCarriesTheGridsNumberFormats()
    {
        QFETCH(QString, gridFormat);
        QFETCH(QString, excelFormat);
        // General is returned as an empty string.
        QCOMPARE(GridFormat::excelNumberFormat(gridFormat), excelFormat == "General" ? QString() : excelFormat);
        if (!xlrdAvailable())
            QSKIP("python3-xlrd is not installed");
        QTemporaryDir dir;
        TableModel m;
        m.captions = QStringList{QStringLiteral("金额"), QStringLiteral("名称")};
        m.formats = QStringList{gridFormat, QString()};
        // The first two values need rounding to show, and 0 exercises a zero section where one
        // exists.
        const QList<double> values{1234.567, -14.2857142857143, 0};
        m.rows = values.size();
        m.value = [&](int r, int c) -> QVariant { return c == 0 ? QVariant(values.at(r)) : QVariant("可乐"); };
        const QString path = dir.filePath(QStringLiteral("格式.xls"));
        QString error;
        QVERIFY2(GridExport::write(path, &m, {}, &error), qPrintable(error));
        // Rows 0 to 3 of the first sheet: the captions and the three data rows, two cells each.
        const QStringList cells = readFormatsWithXlrd(path, QStringLiteral("0,0;0,1;0,2;0,3"));
        // Numbers are stored exactly and carry the format; texts and captions stay General.
        QCOMPARE(cells, (QStringList{"1|金额|General", "1|名称|General",
                                     "2|1234.567|" + excelFormat, "1|可乐|General",
                                     "2|-14.2857142857143|" + excelFormat, "1|可乐|General",
                                     "2|0|" + excelFormat, "1|可乐|General"}));
    }

    // A grid written straight from its dataset (as "导出" writes it) gives
    // byte for byte the files its export model gives: shown columns in their
    // order, numbers with their formats, dates as shown (stored dates, a day
    // alone, an impossible date, a text), check boxes, NULLs, a value that is
    // no finite number, group rows with their sums; whole or read by keys,
    // unsorted, sorted in memory or by the key statement. A listing read by
    // keys is read by key while it is written, and keeps none of those rows.
    void gridWrittenAsItsExportModelShowsIt_data()
    {
        // byKeys opens the dataset with openKeyed, which reads rows by key instead of all at once.
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("whole") << false << QString() << false;
        QTest::newRow("whole, sorted, grouped") << false << QString("price") << true;
        QTest::newRow("by keys") << true << QString() << false;
        QTest::newRow("by keys, sorted by the key statement") << true << QString("goods") << false;
        QTest::newRow("by keys, grouped, sorted") << true << QString("fsrq") << true;
    }
    void gridWrittenAsItsExportModelShowsIt()
    {
        QFETCH(bool, byKeys);
        QFETCH(QString, sortField);
        QFETCH(bool, grouped);
        TestProgramFolder folder;
        const QString connection = QStringLiteral("streamtest");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            d.setDatabaseName(folder.filePath(QStringLiteral("lines.db")));
            QVERIFY(d.open());
            Sql::exec(d, "create table t_lines (ID INTEGER PRIMARY KEY AUTOINCREMENT, goods TEXT, price REAL, "
                         "total INTEGER, fsrq TEXT, ts TEXT, ok INTEGER, grp TEXT, bz TEXT)").finish();
            // Six cycling names: a NULL, an empty string, and two names that differ only in case,
            // which sorting must order.
            const QVariantList goods = {QString::fromUtf8("可口可乐 330ml"), QVariant(), QString::fromUtf8("Tom & Jerry <书>"),
                                        QString(""), "apple", "Apple"};
            // The last price is planted as inf below, as a file edited by hand holds it: no statement binds it.
            const QVariantList prices = {2.5, -12.25, QVariant(), 1234.567, 0.0, 0.5};
            // Seven cycling date texts: full times, a day alone, an impossible day, a word, a NULL
            // and unpadded parts.
            const QVariantList days = {"2024-01-02 08:09:10", "2024-03-01", "2024-02-30 00:00:00", QString::fromUtf8("明天"),
                                       QVariant(), "2024-12-31 23:59:59", "2024-1-2 3:04:05"};
            Sql::Transaction t(d);
            // Three pages and 17 rows more, so a keyed export crosses page boundaries.
            for (int i = 0; i < 3 * Dataset::PageRows + 17; ++i)
                Sql::exec(d, "insert into t_lines (goods, price, total, fsrq, ts, ok, grp, bz) "
                             "values (:g, :p, :t, :f, :s, :o, :r, :b)",
                          {{"g", goods.at(i % goods.size())}, {"p", prices.at(i % prices.size())}, {"t", i % 11 - 3},
                           {"f", days.at(i % days.size())}, {"s", days.at((i + 3) % days.size())},
                           {"o", i % 3 == 0 ? QVariant() : QVariant(i % 2)},
                           {"r", i % 4 == 0 ? QVariant() : QVariant(QString::fromUtf8("组%1").arg(i % 3))},
                           {"b", QString::fromUtf8("备注%1").arg(i)}})
                    .finish();
            // 9e999 overflows to infinity in SQLite; ID - 1 is the loop's i, so this hits every
            // row whose price slot was 0.5.
            Sql::exec(d, "update t_lines set price = 9e999 where (ID - 1) % 6 = 5").finish();
            t.commit();
        }
        {
            Dataset ds;
            ds.setConnectionName(connection);
            DataGrid grid;
            grid.resize(600, 300);
            grid.setDataset(&ds);
            grid.addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
            grid.addColumn(QStringLiteral("单价"), QStringLiteral("price"), QStringLiteral("0.00"));
            // A sectioned format with a caption in each section.
            grid.addColumn(QStringLiteral("数量"), QStringLiteral("total"), QStringLiteral("数量:0;数量:-0"));
            grid.addColumn(QStringLiteral("日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"));
            grid.addColumn(QStringLiteral("时间"), QStringLiteral("ts"), QStringLiteral("yyyy-mm-dd hh:nn:ss"));
            GridColumn ok;
            ok.caption = QStringLiteral("审核");
            ok.field = QStringLiteral("ok");
            ok.checkBox = true;
            grid.addColumn(ok);
            grid.addColumn(QStringLiteral("备注"), QStringLiteral("bz"));
            // A field the query does not return.
            grid.addColumn(QStringLiteral("无"), QStringLiteral("nofield"));
            // The hidden column must not be exported.
            grid.setColumnVisible(QStringLiteral("bz"), false);
            // Moves the date column to the front; the checks at the end expect 日期 as the first
            // caption.
            grid.view()->horizontalHeader()->moveSection(3, 0);
            if (grouped)
                grid.setGrouping(QStringLiteral("grp"), QStringLiteral("组"),
                                 {{SummaryKind::Sum, QStringLiteral("price"), QStringLiteral("单价:0.00")},
                                  {SummaryKind::Count, QString(), QStringLiteral("行:0")}},
                                 true);
            // Row statement of the keyed read: the rows whose IDs are in the JSON list bound as
            // :keys.
            const QString rows = "select goods, price, total, fsrq, ts, ok, grp, bz, ID from t_lines "
                                 "where ID in (select value from json_each(:keys))";
            if (byKeys) {
                // Key statement: IDs only, or IDs with grp and price when grouped.
                ds.setSql(grouped ? "select ID, grp, price from t_lines where ID > :a"
                                  : "select ID from t_lines where ID > :a");
                ds.setParam("a", 0);
                // The lambda builds the key statement with an extra field f added, used when the
                // grid sorts by that field.
                ds.openKeyed(rows, grouped ? QStringLiteral("grp") : QString(),
                             [grouped](const QString &f) {
                                 return QString(grouped ? "select ID, grp, price" : "select ID") + "," + f
                                        + " from t_lines where ID > :a";
                             });
            } else {
                ds.open("select goods, price, total, fsrq, ts, ok, grp, bz from t_lines order by ID");
            }
            if (!sortField.isEmpty())
                grid.sortByField(sortField, Qt::DescendingOrder);
            // A keyed dataset has not read every row yet; a whole one has.
            QCOMPARE(ds.isComplete(), !byKeys);

            for (const char *ext : {"xls", "xml", "txt", "html"}) {
                // The same name in two folders: the name is the sheet's title.
                QDir(folder.path()).mkpath(QStringLiteral("直接"));
                QDir(folder.path()).mkpath(QStringLiteral("模型"));
                const QString streamed = folder.filePath(QStringLiteral("直接/明细.") + QLatin1String(ext));
                const QString viaModel = folder.filePath(QStringLiteral("模型/明细.") + QLatin1String(ext));
                QString error;
                qint64 heard = 0;
                // The callback keeps the last count it heard; returning true lets the export go
                // on.
                QVERIFY2(GridExport::write(streamed, &grid, &error, [&heard](qint64 n) {
                             heard = n;
                             return true;
                         }),
                         qPrintable(error));
                // The export keeps no row it read; the export model's file,
                // written next, reads every row.
                QCOMPARE(ds.isComplete(), !byKeys || qstrcmp(ext, "xls") != 0);
                // At least the three full pages were reported.
                QVERIFY(heard >= 3 * Dataset::PageRows);
                QVERIFY2(GridExport::write(viaModel, grid.exportModel(), {}, &error), qPrintable(error));
                QFile a(streamed), b(viaModel);
                QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
                const QByteArray bytes = a.readAll();
                QVERIFY(bytes.size() > 1000);
                // Byte equality for each format, with the extension as the failure message.
                QVERIFY2(bytes == b.readAll(), ext);
            }
            int rc = 0;
            const QVector<XlsSheet> streamed = readWithFreeXl(folder.filePath(QStringLiteral("直接/明细.xls")), &rc);
            QCOMPARE(rc, FREEXL_OK);
            const QVector<XlsSheet> viaModel = readWithFreeXl(folder.filePath(QStringLiteral("模型/明细.xls")), &rc);
            QCOMPARE(rc, FREEXL_OK);
            QCOMPARE(streamed.size(), 1);
            const XlsSheet &s = streamed.first();
            // The caption row plus the group model's rows, group rows included when grouped.
            QCOMPARE(int(s.rows), 1 + grid.groupModel()->rowCount());
            // The moved date column comes first.
            QCOMPARE(s.cells[0][0].text, QStringLiteral("日期"));
            int numbers = 0, texts = 0;
            for (unsigned r = 0; r < s.rows; ++r)
                for (unsigned c = 0; c < s.columns; ++c) {
                    const XlsCell &x = s.cells[int(r)][int(c)], &y = viaModel.first().cells[int(r)][int(c)];
                    QCOMPARE(x.type, y.type);
                    QCOMPARE(x.text, y.text);
                    QCOMPARE(x.number, y.number);
                    numbers += isNumberCell(x);
                    texts += isTextCell(x);
                }
            // Enough of both kinds that the cell-by-cell match is not empty.
            QVERIFY(numbers > 500 && texts > 1000);
        }
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }

    // A long export stopped at the wait window writes no file and says
    // nothing; the rows read so far stay read.
    void stoppedExportWritesNothing()
    {
        TestProgramFolder folder;
        QVERIFY(openBareConnection(folder.filePath(QStringLiteral("stop.db"))));
        fillNumberedGoods(20000);
        {
            Dataset ds;
            DataGrid grid;
            grid.setDataset(&ds);
            grid.addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
            // Key statement; the row statement below adds a recursive count for each row so the
            // export lasts long enough to be stopped.
            ds.setSql("select ID from t_lines order by ID");
            // Every row read costs a count to a few thousand.
            ds.openKeyed("select goods, ID from t_lines where ID in (select value from json_each(:keys)) and "
                         "(with recursive n(x) as (select 1 union all select x + 1 from n where x < 2000 + ID % 2) "
                         "select count(*) from n) > 0");
            QTimer presser;
            // Every 20 ms the stop button is clicked once the wait window shows it.
            presser.setInterval(20);
            QObject::connect(&presser, &QTimer::timeout, [] {
                TFrmWait *w = FrmWait();
                if (w && w->isVisible() && w->stopButton()->isVisible())
                    QTest::mouseClick(w->stopButton(), Qt::LeftButton);
            });
            presser.start();
            const QString file = folder.filePath(QStringLiteral("停止.xls"));
            Dialogs::Script script;
            script.choosePath(file);
            ExportGridDialog(&grid);
            presser.stop();
            // A stopped export shows no message.
            QVERIFY(script.shown.isEmpty());
            QVERIFY(!QFile::exists(file));
            // Rows read before the stop stay read, but not all of them were.
            QVERIFY(!ds.isComplete());
        }
        closeBareConnection();
    }

    // The wait window hears the rows written, never fewer than before, while
    // the export reads a listing's rows by key a batch at a time.
    void exportCountsTheRowsWritten()
    {
        TestProgramFolder folder;
        QVERIFY(openBareConnection(folder.filePath(QStringLiteral("count.db"))));
        const int rows = 10000;
        fillNumberedGoods(rows);
        {
            Dataset ds;
            DataGrid grid;
            grid.setDataset(&ds);
            grid.addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
            ds.setSql("select ID from t_lines order by ID");
            ds.openKeyed("select goods, ID from t_lines where ID in (select value from json_each(:keys))");
            QVector<qint64> heard;
            // Anything reported to either callback is appended to heard.
            const Sql::RowProgress window([&heard](qint64 n) {
                heard << n;
                return true;
            });
            QString error;
            QVERIFY2(GridExport::write(folder.filePath(QStringLiteral("计数.txt")), &grid, &error,
                                       [&heard](qint64 n) {
                                           heard << n;
                                           return true;
                                       }),
                     qPrintable(error));
            // For 10000 rows the last count is 10000 / 256 * 256 = 39 * 256 = 9984.
            QCOMPARE(heard.last(), qint64(rows / 256 * 256));
            // The counts never go down.
            for (int i = 1; i < heard.size(); ++i)
                QVERIFY2(heard.at(i) >= heard.at(i - 1), qPrintable(QString::number(heard.at(i))));
        }
        closeBareConnection();
    }

    // An export stopped midway, or into a folder that cannot be written:
    // false, with the stop or the reason, and nothing left in the folder
    // (neither the file nor the .xls spool nor the file's own temporary
    // file).
    void gridExportStoppedOrFailedLeavesNothing_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("folder");
        for (const char *ext : {"xls", "xml", "txt", "html"}) {
            // Three cases per format: stopped by the callback, a missing nested folder, and a path
            // below a plain file.
            QTest::newRow(QByteArray("stopped ") + ext) << ext << QString();
            QTest::newRow(QByteArray("no such folder ") + ext) << ext << QStringLiteral("无此文件夹/下层");
            QTest::newRow(QByteArray("folder is a file ") + ext) << ext << QStringLiteral("文件");
        }
    }
    void gridExportStoppedOrFailedLeavesNothing()
    {
        QFETCH(QString, ext);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // A plain file named 文件, so that the third case's folder is a file.
        QFile plain(dir.filePath(QStringLiteral("文件")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The folder's listing before the export, matched again afterwards.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVector<DatasetRow> rows;
        for (int r = 0; r < 5000; ++r)
            rows << DatasetRow{QStringLiteral("商品%1").arg(r), r * 0.5};
        Dataset ds;
        DataGrid grid;
        grid.setDataset(&ds);
        grid.addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
        grid.addColumn(QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("0.00"));
        ds.load({QStringLiteral("goods"), QStringLiteral("amount")}, rows);

        const QString path = (folder.isEmpty() ? dir.path() : dir.filePath(folder)) + QStringLiteral("/导出.") + ext;
        // A marker value: it must be cleared on a stop or replaced by a reason on a failure.
        QString error = QStringLiteral("未变");
        bool stopped = true;
        // The callback stops the export once 2048 rows have been reported; stopped starts as true
        // so that a failure has to set it to false.
        const bool written = GridExport::write(path, &grid, &error, [](qint64 n) { return n < 2048; }, &stopped);
        QVERIFY(!written);
        QCOMPARE(stopped, folder.isEmpty());
        if (folder.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY(!error.isEmpty() && error != QStringLiteral("未变"));
        // Nothing new in the folder, hidden files included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // A grid exports its shown columns in their shown order and its rows as
    // sorted; numbers stay numbers, dates go out as the grid shows them.
    void dataGridExportsWhatItShows()
    {
        TestProgramFolder folder;
        const QString connection = QStringLiteral("exporttest");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            d.setDatabaseName(folder.filePath(QStringLiteral("grid.db")));
            QVERIFY(d.open());
            Sql::exec(d, "create table t_goods (goodsid INTEGER, goods TEXT, price REAL, fsrq TEXT, bz TEXT)").finish();
            // The keys are inserted out of order: 10, 9, 100.
            Sql::exec(d, "insert into t_goods values (10,'雪碧',2.5,'2024-01-02 08:09:10','冷藏'),"
                         "(9,'可乐',3,'2024-03-01 00:00:00',NULL),(100,'矿泉水',1,NULL,'整箱')").finish();
        }
        {
            Dataset ds;
            ds.setConnectionName(connection);
            ds.open(QStringLiteral("select goodsid, goods, price, fsrq, bz from t_goods order by rowid"));
            DataGrid grid;
            grid.addColumn(QStringLiteral("代号"), QStringLiteral("goodsid"));
            grid.addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"));
            grid.addColumn(QStringLiteral("单价"), QStringLiteral("price"), QStringLiteral("0.00"));
            grid.addColumn(QStringLiteral("日期"), QStringLiteral("fsrq"), QStringLiteral("yyyy-mm-dd"));
            grid.addColumn(QStringLiteral("备注"), QStringLiteral("bz"));
            grid.setDataset(&ds);
            grid.setColumnVisible(QStringLiteral("bz"), false);
            // Ascending by goodsid, numerically: 9, 10, 100, where text order would put 100 before
            // 9.
            grid.sortByField(QStringLiteral("goodsid"));

            Dialogs::Script script;
            script.choosePath(folder.filePath(QStringLiteral("商品.xls")));
            script.choosePath(folder.filePath(QStringLiteral("商品.txt")));
            ExportGridDialog(&grid);
            ExportGridDialog(&grid);
            QVERIFY(script.shown.isEmpty());

            int rc = 0;
            const QVector<XlsSheet> sheets = readWithFreeXl(folder.filePath(QStringLiteral("商品.xls")), &rc);
            QCOMPARE(rc, FREEXL_OK);
            const XlsSheet &s = sheets.first();
            // The caption row plus three rows, and four columns since bz is hidden.
            QCOMPARE(int(s.rows), 4);
            QCOMPARE(int(s.columns), 4);
            QCOMPARE(s.cells[0][3].text, QStringLiteral("日期"));
            const QList<double> ids{9, 10, 100};
            for (int r = 0; r < 3; ++r) {
                QVERIFY(isNumberCell(s.cells[r + 1][0]));
                QCOMPARE(s.cells[r + 1][0].number, ids.at(r));
            }
            // 雪碧 (key 10) comes second after the sort.
            QCOMPARE(s.cells[2][1].text, QStringLiteral("雪碧"));
            QVERIFY(isNumberCell(s.cells[2][2]));
            QCOMPARE(s.cells[2][2].number, 2.5);
            QCOMPARE(s.cells[2][3].text, QStringLiteral("2024-01-02"));
            if (xlrdAvailable()) {
                // The grid's "0.00" goes with the price; the key and the date have none.
                const QStringList cells = readFormatsWithXlrd(folder.filePath(QStringLiteral("商品.xls")), "0,2");
                QCOMPARE(cells, (QStringList{"2|10|General", "1|雪碧|General", "2|2.5|0.00", "1|2024-01-02|General"}));
            }

            const QStringList lines = readUtf8(folder.filePath(QStringLiteral("商品.txt"))).split(QStringLiteral("\r\n"));
            // The last line ends after the price because the NULL date shows as nothing.
            QCOMPARE(lines.mid(0, 4), (QStringList{QStringLiteral("代号商品名称单价日期"),
                                                   QStringLiteral("9可乐3.002024-03-01"),
                                                   QStringLiteral("10雪碧2.502024-01-02"),
                                                   QStringLiteral("100矿泉水1.00")}));
        }
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
