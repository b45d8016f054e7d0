// Reading workbooks through the reading process: damaged files, sheets whose
// used range runs far past their data, and cells whose value cannot be read.
#include "platform/biff8writer.h"
#include "platform/xlsreader.h"
#include "testenv.h"
#include "xlsfixtures.h"

#include <QFile>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One sheet "商品导入": the header 代号 | 名称 | 进价, then two rows.
Biff8Writer goodsBook()
{
    Biff8Writer book;
    book.addSheet(QStringLiteral("商品导入"));
    book.setText(0, 0, QStringLiteral("代号"));
    book.setText(0, 1, QStringLiteral("名称"));
    book.setText(0, 2, QStringLiteral("进价"));
    book.setNumber(1, 0, 1);
    book.setText(1, 1, QStringLiteral("可乐"));
    book.setNumber(1, 2, 2.5);
    book.setNumber(2, 0, 2);
    book.setText(2, 1, QStringLiteral("雪碧"));
    book.setNumber(2, 2, 12345.678);  // the marker of the cell the tests replace
    return book;
}

QString rowText(const XlsSheet &sheet, int r)
{
    QStringList cells;
    for (const XlsCell &c : sheet.rows.at(r)) {
        switch (c.type) {
        case XlsCell::Type::Empty: cells << QString(); break;
        case XlsCell::Type::Number: cells << QString::number(c.number, 'g', 12); break;
        case XlsCell::Type::Unreadable: cells << QStringLiteral("?"); break;
        default: cells << c.text; break;
        }
    }
    return cells.join('|');
}

} // namespace

class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    void readsASheet()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath("goods.xls");
        QVERIFY(goodsBook().save(path));
        QStringList names;
        QString error;
        QVERIFY2(XlsReader::sheetNames(path, &names, &error), qPrintable(error));
        QCOMPARE(names, QStringList{"商品导入"});
        XlsSheet sheet;
        QVERIFY2(XlsReader::readSheet(path, "商品导入", &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.name, QString("商品导入"));
        QCOMPARE(sheet.columnCount, 3);
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(rowText(sheet, 1), QString("1|可乐|2.5"));
        QVERIFY(!XlsReader::readSheet(path, "会员导入", &sheet, &error));
        QCOMPARE(error, QString("Excel文件中没有工作表[会员导入]"));
    }

    // Files that crash the spreadsheet library: the reading process ends,
    // the program is told the file is damaged and goes on.
    void damagedFilesGiveAMessage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("crash-1") << "crash-1.xls";
        QTest::newRow("crash-2") << "crash-2.xls";
    }
    void damagedFilesGiveAMessage()
    {
        QFETCH(QString, file);
        const QString path = QStringLiteral(TESTS_SOURCE_DIR "/platform/data/damaged-xls/") + file;
        QVERIFY(QFile::exists(path));
        XlsSheet sheet;
        QString error;
        QVERIFY(!XlsReader::readSheet(path, "商品导入", &sheet, &error));
        QVERIFY2(error.startsWith("文件已损坏或格式不支持"), qPrintable(error));
        QVERIFY(error.endsWith(path));
        QStringList names;
        QVERIFY(!XlsReader::sheetNames(path, &names, &error));
        QVERIFY2(error.startsWith("文件已损坏或格式不支持"), qPrintable(error));
    }

    void filesThatAreNoWorkbook_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray("代号,名称\n1,可乐\n") << "不是Excel 97-2003工作簿(*.xls)或文件已损坏:";
        QTest::newRow("empty") << QByteArray() << "不是Excel 97-2003工作簿(*.xls)或文件已损坏:";
        QTest::newRow("cut off") << goodsBook().fileBytes().left(1500) << "";
    }
    void filesThatAreNoWorkbook()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestProgramFolder folder;
        const QString path = folder.filePath("bad.xls");
        QVERIFY(writeFile(path, bytes));
        XlsSheet sheet;
        QString error;
        QVERIFY(!XlsReader::readSheet(path, "商品导入", &sheet, &error));
        QVERIFY2(error.endsWith(path), qPrintable(error));
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(!XlsReader::readSheet(folder.filePath("missing.xls"), "商品导入", &sheet, &error));
        QCOMPARE(error, "找不到文件:" + folder.filePath("missing.xls"));
    }

    // One stray cell at the last row and column spreads the used range over
    // the whole sheet: only the rows and columns up to the data are read.
    void strayCellFarBeyondTheData()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath("stray.xls");
        Biff8Writer book = goodsBook();
        QVERIFY(book.setText(Biff8Writer::MaxRows - 1, Biff8Writer::MaxColumns - 1, QStringLiteral(" ")));
        QVERIFY(book.save(path));
        XlsSheet sheet;
        QString error;
        QVERIFY2(XlsReader::readSheet(path, "商品导入", &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.columnCount, 3);
        QCOMPARE(rowText(sheet, 2), QString("2|雪碧|12345.678"));
    }

    // A sheet with data over more cells than any import needs is refused
    // with its size, not read into memory.
    void oversizedSheetIsRefused()
    {
        TestProgramFolder folder;
        const QString path = folder.filePath("big.xls");
        Biff8Writer book;
        book.addSheet(QStringLiteral("商品导入"));
        book.setText(0, 0, QStringLiteral("代号"));
        book.setNumber(Biff8Writer::MaxRows - 1, 40, 1);
        QVERIFY(book.save(path));
        XlsSheet sheet;
        QString error;
        QVERIFY(!XlsReader::readSheet(path, "商品导入", &sheet, &error));
        QCOMPARE(error, QString("工作表[商品导入]过大（65536行×41列），无法读取"));
    }

    // A formula or an error value has no value the library gives right: it
    // is Unreadable, never taken for an empty cell or for the error's code;
    // in a workbook kept in the mini stream of its file too. TRUE reads 1.
    void cellsWithoutAValue_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("miniStream");
        QTest::addColumn<QString>("read");
        QTest::newRow("formula") << int(XlsFixtures::Cell::Formula) << false << "?";
        QTest::newRow("error value") << int(XlsFixtures::Cell::Error) << false << "?";
        QTest::newRow("true") << int(XlsFixtures::Cell::Boolean) << false << "1";
        QTest::newRow("formula, short workbook") << int(XlsFixtures::Cell::Formula) << true << "?";
    }
    void cellsWithoutAValue()
    {
        QFETCH(int, cell);
        QFETCH(bool, miniStream);
        QFETCH(QString, read);
        TestProgramFolder folder;
        const QString path = folder.filePath("formula.xls");
        const QByteArray stream =
            XlsFixtures::replaceNumberCell(goodsBook().workbookStream(), 12345.678, XlsFixtures::Cell(cell));
        QVERIFY(stream != goodsBook().workbookStream());
        if (miniStream)
            QVERIFY(stream.size() < 4096);
        QVERIFY(writeFile(path, miniStream ? XlsFixtures::compoundWithMiniStream(stream)
                                           : Biff8Writer::compoundDocument(stream)));
        XlsSheet sheet;
        QString error;
        QVERIFY2(XlsReader::readSheet(path, "商品导入", &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(rowText(sheet, 1), QString("1|可乐|2.5"));
        QCOMPARE(rowText(sheet, 2), "2|雪碧|" + read);
        QVERIFY(!sheet.rows.at(2).at(2).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
