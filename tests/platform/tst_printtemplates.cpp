/*
 * Tests the print template layer from end to end: making KReport templates from column lists, then
 * loading, saving, rendering to PDF, previewing and designing them, plus barcode checks and print
 * menus. Before each test, init gives a fresh program folder, the same three goods rows in an
 * SQLite table, and a RecordingPresenter in place of the real print, preview and design dialogs,
 * so each call can be checked by name. Output is checked by running pdftotext and pdftoppm on the
 * PDF written, then searching its text or counting dark pixels in a 72 dpi image of the first
 * page. Message boxes are caught by Dialogs::Script objects, which record each box shown and give
 * back queued answers.
 */
#include "app/appsetup.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/datasetreportsource.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "platform/templatedesigner.h"
#include "testenv.h"

#include <KPropertySet>
#include <KReportDesigner>
#include <KReportPreRenderer>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Records where PrintTemplate and DesignTemplate ended instead of showing a dialog.
struct RecordingPresenter : PrintTemplates::Presenter
{
    // One entry per call, in call order; init clears it so a test sees only its own calls.
    QStringList calls;  // "print:<name>", "preview:<name>", "design:<name>"
    // Path passed to the last design() call; designDoesNotNeedConfigAndMakesTheTemplate checks
    // that it equals templatePath and that the file exists.
    QString designPath;
    // Cleared in init, so by default print() only records the call and writes no file.
    QString pdfPath;    // when set, print() prints there as the print dialog would
    // Renders the same template and dataset the dialog would get, so a PDF shows what
    // PrintTemplate actually handed over; any render error is ignored here, since the PDF's text
    // is checked afterwards.
    void print(QWidget *, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        calls << QStringLiteral("print:") + name;
        if (!pdfPath.isEmpty())
            PrintTemplates::renderToPdf(tpl.documentElement(), data, pdfPath, nullptr);
    }
    // Records the call only; nothing is rendered, so preview paths are checked through
    // presenter.calls alone.
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << QStringLiteral("preview:") + name;
    }
    // Records the name and keeps the path, so a test can check that the template file was made
    // before the designer would open.
    void design(QWidget *, const QString &path, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << QStringLiteral("design:") + name;
        designPath = path;
    }
};

// Returns the PDF's text as pdftotext prints it to standard output ("-"), read as UTF-8 so Chinese
// captions survive. A run past 30 seconds yields an empty string, which makes every later
// contains() check fail rather than hang.
QString pdfText(const QString &pdf)
{
    // Local process; it is killed when it goes out of scope if it is still running after the wait.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // 30 000 ms is the upper bound for a single conversion, enough for the roughly 270 page PDF of
    // tenThousandRowsPrintToPdf.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page of a PDF at 72 dpi, so one pixel is one point.
QImage pdfPage(const QString &pdf, const QString &dir)
{
    // -singlefile makes pdftoppm write prefix.png with no page number in the name, which is the
    // file read back below.
    QProcess p;
    const QString prefix = dir + QStringLiteral("/page");
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    // The result of the wait is not checked; if no PNG appears, the QImage below is null and
    // callers that test isNull() fail there.
    p.waitForFinished(30000);
    return QImage(prefix + QStringLiteral(".png"));
}

// Counts pixels darker than gray level 100 in an inclusive rectangle; pixels outside the image are
// skipped, so a rectangle running off the page counts only what lies on it.
int darkPixels(const QImage &image, const QRect &rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

// What matters of a template, item by item: kind, section, data source,
// caption, font, format, maximum length and box (to a tenth of a point).
QStringList templateSummary(const QDomDocument &doc)
{
    // One line per section and one per item; the lines are sorted before the title is added, so
    // two documents compare equal whatever order their items are written in.
    QStringList out;
    const QDomNodeList sections = doc.elementsByTagName(QStringLiteral("report:section"));
    for (int s = 0; s < sections.count(); ++s) {
        const QDomElement sec = sections.at(s).toElement();
        const QString type = sec.attribute(QStringLiteral("report:section-type"));
        out << QStringLiteral("section ") + type;
        for (QDomElement e = sec.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // Lengths are normalised by dropping "pt" and printing one decimal, so "10pt" and
            // "10.00pt" both become "10.0"; an absent or non-numeric length becomes "0.0".
            auto len = [&](const char *a) {
                return QString::number(e.attribute(QString::fromLatin1(a)).remove("pt").toDouble(), 'f', 1);
            };
            // A missing text-style element yields an empty font family and size rather than an
            // error, so barcodes and other unstyled items still get a line.
            const QDomElement style = e.firstChildElement(QStringLiteral("report:text-style"));
            // Fields are joined with '|' in a fixed order, so a change in any one field changes
            // the line and the comparison in generatedTemplateLoadsAgain reports it.
            out << QStringList{type,
                               e.tagName(),
                               e.attribute(QStringLiteral("report:name")),
                               e.attribute(QStringLiteral("report:item-data-source")),
                               e.attribute(QStringLiteral("report:caption")),
                               style.attribute(QStringLiteral("fo:font-family")),
                               style.attribute(QStringLiteral("fo:font-size")),
                               e.attribute(QStringLiteral("report:barcode-format")),
                               e.attribute(QStringLiteral("report:barcode-max-length")),
                               len("svg:x"), len("svg:y"), len("svg:width"), len("svg:height")}
                       .join(QLatin1Char('|'));
        }
    }
    // Sorting here makes section and item order irrelevant; the title is appended after it so it
    // always stays the last line.
    out.sort();
    // The title is taken from the root element's first report:title only; a template without one
    // contributes "title " with nothing after it.
    out << QStringLiteral("title ") + doc.documentElement().firstChildElement(QStringLiteral("report:title")).text();
    return out;
}

// Section heights by type. KReport's designer may grow a section to its
// grid, so heights are compared with a tolerance.
QMap<QString, double> sectionHeights(const QDomDocument &doc)
{
    // Keyed by section type; if two sections share a type, QMap::insert keeps the height of the
    // later one.
    QMap<QString, double> out;
    const QDomNodeList sections = doc.elementsByTagName(QStringLiteral("report:section"));
    for (int s = 0; s < sections.count(); ++s) {
        const QDomElement sec = sections.at(s).toElement();
        // A height written as "20pt" becomes 20.0; a missing or unparsable height becomes 0.
        out.insert(sec.attribute(QStringLiteral("report:section-type")),
                   sec.attribute(QStringLiteral("svg:height")).remove("pt").toDouble());
    }
    return out;
}

// A one-row-per-record template with a single barcode item at a known place.
QDomDocument barcodeTemplate(const QString &format)
{
    // The barcode is at x 100pt, y 10pt, 200 by 60pt inside 30pt margins, so on the 72 dpi page
    // image it covers pixels 130..329 by 40..99, the rectangle barcodeRenders checks. The max
    // length of 5 is the value designerSavesBarcodeMaxLength13 expects to be written back as 13.
    const QString xml = QStringLiteral(
        "<report:content xmlns:report=\"http://kexi-project.org/report/2.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
        "<report:title>条码</report:title>"
        "<report:page-style report:page-size=\"A4\" report:print-orientation=\"portrait\" fo:margin-top=\"30pt\" "
        "fo:margin-bottom=\"30pt\" fo:margin-left=\"30pt\" fo:margin-right=\"30pt\">predefined</report:page-style>"
        "<report:body><report:detail><report:section report:section-type=\"detail\" svg:height=\"100pt\">"
        "<report:barcode report:name=\"barcode1\" report:item-data-source=\"tm\" report:barcode-format=\"%1\" "
        "report:barcode-max-length=\"5\" report:horizontal-align=\"left\" svg:x=\"100pt\" svg:y=\"10pt\" "
        "svg:width=\"200pt\" svg:height=\"60pt\" report:z-index=\"0\"/>"
        "</report:section></report:detail></report:body></report:content>").arg(format);
    // setContent's result is not checked; the XML above is fixed, and %1 only receives the format
    // names used in the tests.
    QDomDocument doc;
    doc.setContent(xml);
    return doc;
}

// A template of a custom page whose size was left at 0.
const QString CustomPageWithoutSize = QStringLiteral(
    "<report:content xmlns:report=\"http://kexi-project.org/report/2.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
    "<report:page-style report:custom-page-width=\"0\" report:custom-page-height=\"0\">custom"
    "</report:page-style><report:body><report:detail><report:section report:section-type=\"detail\" "
    "svg:height=\"20pt\"><report:field report:item-data-source=\"goods\" svg:x=\"0pt\" svg:y=\"0pt\" "
    "svg:width=\"100pt\" svg:height=\"10pt\"/></report:section></report:detail></report:body>"
    "</report:content>");

} // namespace

// Each slot is a test case run by QTest in declaration order; a slot with a _data twin runs once
// per row of that table.
class TestPrintTemplates : public QObject
{
    Q_OBJECT
    QTemporaryDir dbDir;
    // Recreated in init and dropped in cleanup, so config.ini and the prints folder never carry
    // over from one test to the next.
    std::unique_ptr<TestProgramFolder> folder;
    // Reopened in init after the table is refilled; several tests reopen it after changing rows,
    // because a Dataset does not see inserts made after its open().
    std::unique_ptr<Dataset> goods;
    // Installed through setPresenter in init and removed in cleanup;
    // dialogsSayWhatBecameOfThePrint removes it early to reach the real dialogs.
    RecordingPresenter presenter;

    // Four columns: two text columns and price and total, the two marked for a sum. With the rows
    // from init the sums are 2.5+3+1.25 = 6.75 and 10+4+1 = 15, the figures the PDF tests look
    // for.
    QList<TemplateColumn> goodsColumns() const
    {
        return {{"tm", "条码", 120, "", false},
                {"goods", "商品名称", 160, "", false},
                {"price", "参考售价", 80, "0.00", true},
                {"total", "数量", 60, "", true}};
    }

private slots:
    // Runs once before every test; the table is only created here, and init empties and refills
    // it.
    void initTestCase()
    {
        // The database file lives in dbDir, so it disappears with the test object.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "con1");
        db.setDatabaseName(dbDir.filePath("t.db"));
        QVERIFY(db.open());
        // finish() is called on every Sql::exec in this file before the next step goes on.
        Sql::exec("create table t_goods (goodsid INTEGER, goods TEXT, tm TEXT, price REAL, total REAL)").finish();
    }

    // Runs before each test, so every test starts with the same three rows, ordered by goodsid.
    void init()
    {
        folder.reset(new TestProgramFolder);
        Sql::exec("delete from t_goods").finish();
        // Row 1 has a valid 13 digit EAN-13, row 2 has 12 digits, and row 3 has a code that is not
        // numeric. The barcode tests rely on these three kinds.
        Sql::exec("insert into t_goods values (1,'可口可乐','6901234567892',2.5,10),"
                  "(2,'雪碧汽水','690123456789',3,4),(3,'矿泉水','ABC-128',1.25,1)").finish();
        goods.reset(new Dataset("goodsinfo"));
        goods->open("select * from t_goods order by goodsid");
        presenter.calls.clear();
        presenter.pdfPath.clear();
        // Every PrintTemplate and DesignTemplate call in a test ends at the recorder rather than
        // opening a dialog.
        PrintTemplates::setPresenter(&presenter);
    }

    void cleanup()
    {
        // Cleared before the folder and dataset are freed, so no later test reaches a presenter
        // whose data is gone.
        PrintTemplates::setPresenter(nullptr);
        goods.reset();
        folder.reset();
    }

    // Covers the value syntax KReport fields use on this data source: a case-insensitive field
    // name, "field|format" for a formatted value, and "sum(field)" for a total over all rows,
    // whatever the current row.
    void dataSourceFormatsAndSums()
    {
        DatasetReportSource source(goods.get());
        QVERIFY(source.moveFirst());
        QCOMPARE(source.value("GOODS").toString(), QString("可口可乐"));
        QCOMPARE(source.value("price|0.00").toString(), QString("2.50"));
        // 2.5 + 3 + 1.25 = 6.75, formatted with the "0.00" pattern.
        QCOMPARE(source.value("sum(price)|0.00").toString(), QString("6.75"));
        // 10 + 4 + 1 = 15; with no format the sum comes back as a number rather than as text.
        QCOMPARE(source.value("sum(total)").toDouble(), 15.0);
        QVERIFY(!source.value("nosuchfield").isValid());
        // Sum names are offered for numeric columns only, so sum(price) is listed and sum(goods)
        // is not.
        QVERIFY(source.fieldNames().contains("sum(price)"));
        QVERIFY(!source.fieldNames().contains("sum(goods)"));
        QVERIFY(source.moveNext());
        QVERIFY(source.moveNext());
        // A third moveNext past the last of three rows fails and leaves the position on the last
        // row, index 2.
        QVERIFY(!source.moveNext());
        QCOMPARE(source.at(), qint64(2));

        KReportDataSource::SortedField byPrice;
        byPrice.setField("price");
        byPrice.setOrder(Qt::DescendingOrder);
        // Sorting is applied by the data source itself; after it, moveFirst lands on the dearest
        // row, 雪碧汽水 at 3.00.
        source.setSorting({byPrice});
        QVERIFY(source.moveFirst());
        QCOMPARE(source.value("goods").toString(), QString("雪碧汽水"));
    }

    // The template made for a missing file prints the rows, Chinese included,
    // and the sums, through the same path the print dialog uses.
    void generatedTemplatePrintsRowsToPdf()
    {
        // PRINTS=1 sends PrintTemplate to the print dialog, here the recorder, which then writes
        // the PDF.
        folder->writeConfig("[PRINTS]\nPRINTS=1\n");
        presenter.pdfPath = folder->filePath("out.pdf");
        // No template file exists yet, so PrintTemplate generates one from goodsColumns and saves
        // it under the prints folder before printing.
        PrintTemplate(nullptr, goods.get(), "商品信息", goodsColumns());
        QCOMPARE(presenter.calls, QStringList{"print:商品信息"});
        QVERIFY(QFile::exists(PrintTemplates::templatePath("商品信息")));
        QCOMPARE(PrintTemplates::templatePath("商品信息"), folder->filePath("prints/商品信息.kreport"));

        // The expected texts cover the title, captions, every row, formatted prices, and the sums
        // line with 6.75 and 15.00.
        const QString text = pdfText(presenter.pdfPath);
        for (const char *expected : {"商品信息", "条码", "商品名称", "参考售价", "可口可乐", "雪碧汽水", "矿泉水",
                                     "6901234567892", "2.50", "3.00", "1.25", "合计", "6.75", "15.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // With an empty column list the generated template has one column per dataset field, headed by
    // the field name, and no sums line since no column asks for one.
    void allFieldsWhenNoColumnsAreGiven()
    {
        QDomDocument doc;
        QString error;
        // loadOrCreate saves a new template when none exists and fills doc with it; error receives
        // the reason on failure.
        QVERIFY2(PrintTemplates::loadOrCreate("全部字段", goods.get(), {}, &doc, &error), qPrintable(error));
        const QString pdf = folder->filePath("all.pdf");
        QVERIFY2(PrintTemplates::renderToPdf(doc.documentElement(), goods.get(), pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        for (const char *expected : {"goodsid", "goods", "tm", "price", "total", "矿泉水", "1.25"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Nothing is summed here, so the sums caption must not appear.
        QVERIFY(!text.contains("合计"));
    }

    // First the empty table, rendered with and without a dataset, must still show headings and a
    // zero sums line; then 120 rows must span several preview pages.
    void manyRowsMakeManyPagesAndEmptyDataPrintsTheHeadings()
    {
        // The table is emptied and the dataset reopened, so it has field names but no rows.
        Sql::exec("delete from t_goods").finish();
        goods->open("select * from t_goods");
        QDomDocument doc = PrintTemplates::generate("空表", goods->fieldNames(), goodsColumns());
        QString error;
        const QString pdf = folder->filePath("empty.pdf");
        QVERIFY2(PrintTemplates::renderToPdf(doc.documentElement(), goods.get(), pdf, &error), qPrintable(error));
        const QString empty = pdfText(pdf);
        QVERIFY(empty.contains("商品名称"));
        // A sum over no rows prints as 0.00, in the price column's format.
        QVERIFY(empty.contains("合计") && empty.contains("0.00"));
        // A form whose dataset is not there yet prints the headings too.
        QVERIFY2(PrintTemplates::renderToPdf(doc.documentElement(), nullptr, pdf, &error), qPrintable(error));
        // The headings come from the template alone; a null dataset is not an error for
        // renderToPdf.
        QVERIFY(pdfText(pdf).contains("商品名称"));

        // 120 rows with a NULL barcode, far more than one A4 page holds, so pageCount must pass 1.
        for (int i = 0; i < 120; ++i)
            Sql::exec("insert into t_goods values (:a,'商品',NULL,1,1)", {{"a", i}}).finish();
        goods->open("select * from t_goods");
        ReportPreviewDialog preview(doc, goods.get(), "空表");
        QVERIFY2(preview.isValid(), qPrintable(preview.errorText()));
        // A fresh preview starts on page 1; nextPage moves by one and lastPage lands on pageCount.
        QVERIFY(preview.pageCount() > 1);
        QCOMPARE(preview.currentPage(), 1);
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 2);
        preview.lastPage();
        QCOMPARE(preview.currentPage(), preview.pageCount());
        // "打印" in the preview goes to the print dialog with a fresh document.
        presenter.pdfPath = folder->filePath("from-preview.pdf");
        // printDocument goes through the presenter, so the call is recorded under the preview's
        // name and the PDF is rendered again from the dataset.
        preview.printDocument();
        QCOMPARE(presenter.calls, QStringList{"print:空表"});
        QVERIFY(pdfText(presenter.pdfPath).contains("商品"));
    }

    // Ten 90pt columns need 900pt, wider than an A4 portrait page, so the generated page turns to
    // landscape and the columns are scaled down to fit.
    void wideColumnsTurnThePage()
    {
        QList<TemplateColumn> cols;
        for (int i = 0; i < 10; ++i)
            cols << TemplateColumn{"goods", QString("列%1").arg(i), 90, "", false};
        QDomDocument doc = PrintTemplates::generate("宽表", goods->fieldNames(), cols);
        const QDomElement page = doc.documentElement().firstChildElement("report:page-style");
        QCOMPARE(page.attribute("report:print-orientation"), QString("landscape"));
        double right = 0;
        const QDomNodeList fields = doc.elementsByTagName("report:field");
        for (int i = 0; i < fields.count(); ++i) {
            const QDomElement f = fields.at(i).toElement();
            right = qMax(right, f.attribute("svg:x").remove("pt").toDouble()
                                    + f.attribute("svg:width").remove("pt").toDouble());
        }
        // A4 landscape is 841.89pt wide; less two 28.35pt margins that leaves 785.19pt, plus a
        // tenth of a point for rounding.
        QVERIFY(right <= 841.89 - 2 * 28.35 + 0.1);
    }

    // Columns shrunk to the page get a font shrunk in step (whole points,
    // at least 6); texts wrap in taller rows instead of being cut off,
    // numbers stay on one line.
    void shrunkColumnsShrinkTheFont_data()
    {
        // columns is the total count, counting the four goodsColumns; fontSize is the expected
        // fo:font-size text.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("fontSize");
        QTest::newRow("fits") << 4 << "10";
        // The comment's 785pt is the printable width of A4 landscape within its margins.
        QTest::newRow("goods list") << 19 << "6";   // 19 x 60pt on 785pt
        QTest::newRow("60 columns") << 60 << "6";
    }
    // Checks the font size of every label and field except the title item, and that exactly the
    // text fields, not price or total, are set to wrap and grow.
    void shrunkColumnsShrinkTheFont()
    {
        QFETCH(int, columns);
        QFETCH(QString, fontSize);
        QList<TemplateColumn> cols = goodsColumns();
        // Extra 80pt text columns are added until the list holds the requested count.
        for (int i = cols.size(); i < columns; ++i)
            cols << TemplateColumn{"goods", QString("列%1").arg(i), 80, "", false};
        const QDomDocument doc = PrintTemplates::generate("宽表", goods->fieldNames(), cols);
        for (const char *tag : {"report:label", "report:field"}) {
            const QDomNodeList items = doc.elementsByTagName(tag);
            for (int i = 0; i < items.count(); ++i) {
                const QDomElement e = items.at(i).toElement();
                // The title item is skipped, since its size does not follow the column scaling.
                if (e.attribute("report:name") != "title")
                    QCOMPARE(e.firstChildElement("report:text-style").attribute("fo:font-size"), fontSize);
            }
        }
        const QDomNodeList fields = doc.elementsByTagName("report:field");
        for (int i = 0; i < fields.count(); ++i) {
            const QDomElement e = fields.at(i).toElement();
            // A field counts as numeric if its data source mentions price or total, which also
            // covers sum(price) and sum(total) on the sums line.
            const bool text = !e.attribute("report:item-data-source").contains("price")
                              && !e.attribute("report:item-data-source").contains("total");
            QCOMPARE(e.attribute("report:word-wrap") == "1", text);
            QCOMPARE(e.attribute("report:can-grow") == "1", text);
        }
    }

    // A name longer than its column prints on a second line of its row.
    void longTextWrapsInsteadOfBeingCut()
    {
        // One row whose name is much longer than the name column, so the wrapped text needs a
        // second line.
        Sql::exec("delete from t_goods").finish();
        Sql::exec("insert into t_goods values (1,'康师傅红烧牛肉面大碗装特辣口味桶装五连包','6901234567892',2.5,1)").finish();
        goods->open("select * from t_goods");
        QDomDocument doc = PrintTemplates::generate("换行", goods->fieldNames(), goodsColumns());
        // Where the second line of the name column lies on the page, in points.
        const QRect secondLine(115, 90, 85, 9);
        // Returns -1 if rendering fails, which fails the first check and differs from the 0
        // expected in the second.
        auto drawn = [&](const QDomDocument &d) {
            const QString pdf = folder->filePath("wrap.pdf");
            QString error;
            if (!PrintTemplates::renderToPdf(d.documentElement(), goods.get(), pdf, &error))
                return -1;
            return darkPixels(pdfPage(pdf, folder->path()), secondLine);
        };
        // More than 30 dark pixels means real glyphs were drawn on the second line, not a stray
        // mark.
        QVERIFY(drawn(doc) > 30);
        // Without wrapping the same text is cut at the column's edge.
        const QDomNodeList fields = doc.elementsByTagName("report:field");
        for (int i = 0; i < fields.count(); ++i) {
            // With word-wrap and can-grow removed the field keeps one line, so the same rectangle
            // must stay blank.
            fields.at(i).toElement().removeAttribute("report:word-wrap");
            fields.at(i).toElement().removeAttribute("report:can-grow");
        }
        QCOMPARE(drawn(doc), 0);
    }

    // Saved, loaded again by KReport's designer and written back, the
    // generated template keeps every item; every text item has the CJK font.
    void generatedTemplateLoadsAgain()
    {
        QDomDocument made;
        QString error;
        QVERIFY(PrintTemplates::loadOrCreate("商品信息", goods.get(), goodsColumns(), &made, &error));
        QDomDocument loaded;
        QVERIFY2(PrintTemplates::load(PrintTemplates::templatePath("商品信息"), &loaded, &error), qPrintable(error));
        // The pre-renderer must accept the template as saved to disk.
        KReportPreRenderer renderer(loaded.documentElement());
        QVERIFY(renderer.isValid());

        TemplateDesigner designer(PrintTemplates::templatePath("商品信息"), loaded, goods.get(), "商品信息");
        // Merely loading must not mark the designer modified, or closing it would ask to save.
        QVERIFY(!designer.isModified());
        const QStringList before = templateSummary(made);
        QCOMPARE(templateSummary(designer.currentTemplate()), before);
        const QMap<QString, double> heights = sectionHeights(made);
        const QMap<QString, double> heightsAfter = sectionHeights(designer.currentTemplate());
        QCOMPARE(heightsAfter.keys(), heights.keys());
        for (const QString &type : heights.keys())
            QVERIFY2(qAbs(heightsAfter.value(type) - heights.value(type)) < 3, qPrintable(type));
        // The designer offers the dataset's field names, so goods must be among them.
        QVERIFY(designer.designer()->fieldNames().contains("goods"));
        auto wrapped = [](const QDomDocument &d) {
            QStringList names;
            const QDomNodeList fields = d.elementsByTagName("report:field");
            for (int i = 0; i < fields.count(); ++i)
                if (fields.at(i).toElement().attribute("report:can-grow") == "1"
                    && fields.at(i).toElement().attribute("report:word-wrap") == "1")
                    names << fields.at(i).toElement().attribute("report:name");
            names.sort();
            return names;
        };
        QCOMPARE(wrapped(designer.currentTemplate()), wrapped(made));
        // Exactly two generated fields wrap, matching the two text columns of goodsColumns, tm and
        // goods.
        QCOMPARE(wrapped(made).size(), 2);

        const QDomNodeList styles = made.elementsByTagName("report:text-style");
        // More than eight text styles means the labels and fields are all covered, not just one or
        // two.
        QVERIFY(styles.count() > 8);
        for (int i = 0; i < styles.count(); ++i)
            QCOMPARE(styles.at(i).toElement().attribute("fo:font-family"), QString("WenQuanYi Micro Hei"));
    }

    // KReport's designer resets a barcode's maximum length to 5 on loading;
    // the saved file says 13 again.
    void designerSavesBarcodeMaxLength13()
    {
        // The template is saved under the prints folder through the same path logic PrintTemplate
        // uses.
        const QString path = PrintTemplates::templatePath("标签");
        QVERIFY(PrintTemplates::save(barcodeTemplate("ean13"), path, nullptr));
        QDomDocument doc;
        QVERIFY(PrintTemplates::load(path, &doc, nullptr));
        TemplateDesigner designer(path, doc, goods.get(), "标签");
        // save() writes the designer's current document back to path and returns false on failure.
        QVERIFY(designer.save());
        QVERIFY(PrintTemplates::load(path, &doc, nullptr));
        const QDomElement barcode = doc.elementsByTagName("report:barcode").at(0).toElement();
        // 13 is written back although the template itself said 5, so the value comes from the save
        // path, not from the file.
        QCOMPARE(barcode.attribute("report:barcode-max-length"), QString("13"));
        // The data source must survive the round trip too, or the barcode would print nothing.
        QCOMPARE(barcode.attribute("report:item-data-source"), QString("tm"));
    }

    // An item drawn into a section gets the CJK font; a new barcode length 13.
    void newItemsGetTheCjkFontAndBarcodeLength_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("label") << "org.kde.kreport.label" << QByteArray("font");
        QTest::newRow("field") << "org.kde.kreport.field" << QByteArray("font");
        QTest::newRow("barcode") << "org.kde.kreport.barcode" << QByteArray("barcode-max-length");
    }
    // Draws one new item with the mouse in the designer and checks the default it gets: the CJK
    // font for labels and fields, max length 13 for barcodes.
    void newItemsGetTheCjkFontAndBarcodeLength()
    {
        QFETCH(QString, entity);
        QFETCH(QByteArray, property);
        QDomDocument doc = PrintTemplates::generate("设计", goods->fieldNames(), goodsColumns());
        TemplateDesigner designer(folder->filePath("prints/设计.kreport"), doc, goods.get(), "设计");
        // The designer must be shown and exposed before the mouse events, or the graphics view has
        // no geometry to hit.
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));

        QSignalSpy inserted(designer.designer(), &KReportDesigner::itemInserted);
        // slotItem arms the tool for the entity; the next press and release in a section draws it
        // there.
        designer.designer()->slotItem(entity);
        QList<QGraphicsView *> views = designer.designer()->findChildren<QGraphicsView *>();
        QVERIFY(!views.isEmpty());
        // The last view found is the one the drag goes into; the press at (20,5) and release at
        // (60,15) draw a 40 by 10 pixel item in it.
        QGraphicsView *view = views.last();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(60, 15));
        // Exactly one itemInserted signal shows the drag made one item.
        QCOMPARE(inserted.count(), 1);
        // The new item is selected after insertion, so its property set is the one to check.
        KPropertySet *set = designer.designer()->selectedItemPropertySet();
        QVERIFY(set && set->contains(property));
        if (property == "font")
            QCOMPARE(set->property(property).value().value<QFont>().family(), QString("WenQuanYi Micro Hei"));
        else
            QCOMPARE(set->property(property).value().toInt(), 13);
        // Inserting an item marks the designer modified.
        QVERIFY(designer.isModified());
        // Chinese captions in the property editor.
        QCOMPARE(set->property("name").caption(), QString("名称"));
    }

    // With a Cancel answer the close is abandoned and nothing is written; with Yes the template is
    // saved to path and the modified flag is cleared.
    void closingAModifiedDesignerAsksToSave()
    {
        const QString path = folder->filePath("prints/关闭.kreport");
        QDomDocument doc = PrintTemplates::generate("关闭", goods->fieldNames(), goodsColumns());
        TemplateDesigner designer(path, doc, goods.get(), "关闭");
        // Forces the modified state without editing, so reject() has to ask.
        designer.designer()->setModified(true);
        Dialogs::Script script;
        script.answer(Dialogs::Answer::Cancel);
        // reject() is the close path, and it asks through Dialogs, which the script answers.
        designer.reject();
        QCOMPARE(script.lastText(), QString("模板已修改，是否保存？"));
        // The prints folder file does not exist before a Yes.
        QVERIFY(!QFile::exists(path));
        script.answer(Dialogs::Answer::Yes);
        designer.reject();
        QVERIFY(QFile::exists(path));
        QVERIFY(!designer.isModified());
    }

    void printOutputFollowsConfig_data()
    {
        // "-" means no config.ini is written at all.
        QTest::addColumn<QString>("config");   // "-": no config.ini
        QTest::addColumn<int>("output");
        QTest::addColumn<QStringList>("calls");
        // Without config.ini printOutput is Nothing: no call, no template and
        // PrintOutcome::Nothing.
        QTest::newRow("no config.ini") << "-" << int(PrintTemplates::Output::Nothing) << QStringList();
        // PRINTS=0 chooses the preview; every other row, missing section or key included, falls
        // back to the print dialog.
        QTest::newRow("PRINTS=0") << "[PRINTS]\nPRINTS=0\n" << int(PrintTemplates::Output::Preview)
                                  << QStringList{"preview:商品信息"};
        QTest::newRow("PRINTS=1") << "[PRINTS]\nPRINTS=1\n" << int(PrintTemplates::Output::PrintDialog)
                                  << QStringList{"print:商品信息"};
        QTest::newRow("key absent") << "[DATA]\nDATAONE=x\n" << int(PrintTemplates::Output::PrintDialog)
                                    << QStringList{"print:商品信息"};
        QTest::newRow("section without the key") << "[PRINTS]\nPRINTER=0\n" << int(PrintTemplates::Output::PrintDialog)
                                                 << QStringList{"print:商品信息"};
        QTest::newRow("empty section") << "[PRINTS]\n" << int(PrintTemplates::Output::PrintDialog)
                                       << QStringList{"print:商品信息"};
    }
    // printOutput is read from config.ini; PrintTemplate must follow it, return Done when a
    // presenter was called, and make the template only when something is output.
    void printOutputFollowsConfig()
    {
        QFETCH(QString, config);
        QFETCH(int, output);
        QFETCH(QStringList, calls);
        // Each test starts from an empty folder, so skipping writeConfig leaves no config.ini.
        if (config != "-")
            folder->writeConfig(config);
        QCOMPARE(int(PrintTemplates::printOutput()), output);
        QCOMPARE(PrintTemplate(nullptr, goods.get(), "商品信息", goodsColumns()),
                 calls.isEmpty() ? PrintOutcome::Nothing : PrintOutcome::Done);
        QCOMPARE(presenter.calls, calls);
        // Without config.ini nothing is printed and no template is made.
        QCOMPARE(QFile::exists(PrintTemplates::templatePath("商品信息")), !calls.isEmpty());
    }

    // The print dialog and the preview themselves: a print dialog the
    // operator cancels prints nothing and says it was cancelled; a preview
    // closed is done, one that cannot be shown has said why and failed.
    void dialogsSayWhatBecameOfThePrint_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("blankPage");
        QTest::addColumn<int>("outcome");
        QTest::newRow("print dialog cancelled") << "[PRINTS]\nPRINTS=1\n" << false << int(PrintOutcome::Cancelled);
        QTest::newRow("preview closed") << "[PRINTS]\nPRINTS=0\n" << false << int(PrintOutcome::Done);
        QTest::newRow("preview of a page without size") << "[PRINTS]\nPRINTS=0\n" << true << int(PrintOutcome::Failed);
    }
    // Uses the real print dialog and preview: a timer rejects whatever modal dialog comes up, and
    // the test counts the dialogs closed and the message boxes the script caught.
    void dialogsSayWhatBecameOfThePrint()
    {
        QFETCH(QString, config);
        QFETCH(bool, blankPage);
        QFETCH(int, outcome);
        folder->writeConfig(config);
        // With blankPage the saved template is the custom page without a size, which the preview
        // refuses before any dialog opens.
        if (blankPage) {
            QDomDocument doc;
            QVERIFY(doc.setContent(CustomPageWithoutSize));
            QVERIFY(PrintTemplates::save(doc, PrintTemplates::templatePath("商品信息"), nullptr));
        }
        // With no presenter PrintTemplate opens the real dialogs, which the timer below closes.
        PrintTemplates::setPresenter(nullptr);
        Dialogs::Script script;
        // The operator closes whatever modal window comes up.
        QTimer closer;
        // Every 10 ms the active modal widget is checked; a QDialog found is rejected and its
        // class name recorded.
        closer.setInterval(10);
        QStringList closed;
        connect(&closer, &QTimer::timeout, [&] {
            // activeModalWidget is null between dialogs, and the cast skips modal widgets that are
            // not QDialogs.
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                closed << d->metaObject()->className();
                d->reject();
            }
        });
        closer.start();
        // PrintTemplate runs the dialog's own event loop, so the timer fires while the call is
        // still in progress.
        QCOMPARE(int(PrintTemplate(nullptr, goods.get(), "商品信息", goodsColumns())), outcome);
        closer.stop();
        // A failed preview opens no dialog but shows one message; cancelled and done paths close
        // one dialog and show no message.
        QCOMPARE(closed.size(), outcome == int(PrintOutcome::Failed) ? 0 : 1);
        QCOMPARE(script.shown.size(), outcome == int(PrintOutcome::Failed) ? 1 : 0);
    }

    // No config.ini is written, so design must work without one and still save the generated
    // template before the presenter is called.
    void designDoesNotNeedConfigAndMakesTheTemplate()
    {
        DesignTemplate(nullptr, goods.get(), "商品信息", goodsColumns());
        QCOMPARE(presenter.calls, QStringList{"design:商品信息"});
        QCOMPARE(presenter.designPath, PrintTemplates::templatePath("商品信息"));
        QVERIFY(QFile::exists(presenter.designPath));
    }

    // A template file that exists but cannot be read fails the print, calls no presenter, and
    // names the file in the message.
    void unreadableTemplateIsReported()
    {
        folder->writeConfig("[PRINTS]\nPRINTS=1\n");
        // The prints folder is made by hand, since nothing else has made it in this test.
        QDir().mkpath(PrintTemplates::folder());
        QFile f(PrintTemplates::templatePath("坏模板"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a template");
        f.close();
        Dialogs::Script script;
        // No column list is passed; with a file present, none is needed.
        QCOMPARE(PrintTemplate(nullptr, goods.get(), "坏模板"), PrintOutcome::Failed);
        QVERIFY(presenter.calls.isEmpty());
        QVERIFY2(script.lastText().contains("坏模板.kreport"), qPrintable(script.lastText()));
    }

    // A file that is not a KReport template, or one without the detail part
    // KReport's renderer and designer take for granted, is refused with a
    // message naming it; nothing opens and the file is left as it was.
    void brokenTemplatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray head = "<report:content xmlns:report=\"http://kexi-project.org/report/2.0\" "
                                "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">";
        QTest::newRow("empty file") << QByteArray() << "格式错误";
        // Byte content that is not text; the length of 10 is given because it contains zero bytes.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01" "FRF\x00\x07", 10) << "格式错误";
        // Well-formed up to a point but unterminated, so parsing fails like the empty file and
        // reports a format error.
        QTest::newRow("cut short") << QByteArray(head + "<report:body><report:detail>") << "格式错误";
        QTest::newRow("other XML") << QByteArray("<html><body>商品</body></html>") << "不是有效的打印模板";
        QTest::newRow("no body") << QByteArray(head + "<report:title>商品</report:title></report:content>")
                                 << "不是有效的打印模板";
        QTest::newRow("no detail") << QByteArray(head + "<report:body><report:section report:section-type="
                                                        "\"header-page-any\" svg:height=\"20pt\"/></report:body>"
                                                        "</report:content>")
                                   << "不是有效的打印模板";
    }
    // Both PrintTemplate and DesignTemplate must refuse the file with one box each, leave it byte
    // for byte as written and call no presenter; a direct prepare must refuse it too.
    void brokenTemplatesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        folder->writeConfig("[PRINTS]\nPRINTS=1\n");
        const QString path = PrintTemplates::templatePath("坏模板");
        QDir().mkpath(PrintTemplates::folder());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();

        Dialogs::Script script;
        PrintTemplate(nullptr, goods.get(), "坏模板", goodsColumns());
        DesignTemplate(nullptr, goods.get(), "坏模板", goodsColumns());
        // Two boxes: one from the print attempt and one from the design attempt.
        QCOMPARE(script.shown.size(), 2);
        for (const Dialogs::Shown &box : script.shown) {
            QVERIFY2(box.text.contains("坏模板.kreport") && box.text.contains(message), qPrintable(box.text));
            QCOMPARE(box.caption, QString("温馨提示"));
        }
        QVERIFY(presenter.calls.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is read back through the same QFile, reopened, to show the refusal did not
        // rewrite it.
        QCOMPARE(f.readAll(), content);

        // Rendering such a template directly is refused too, not a crash.
        QDomDocument doc;
        // Only contents that parse as XML can reach prepare; the empty, binary and cut short rows
        // skip this part.
        if (doc.setContent(content)) {
            QString error;
            QVERIFY(!PrintTemplates::prepare(doc.documentElement(), goods.get(), &error));
            // prepare gives a fixed message of its own, without the file name, unlike the boxes
            // above.
            QCOMPARE(error, QString("打印模板无效"));
        }
    }

    // Templates edited by hand into odd shapes that KReport still reads
    // print and open in the designer.
    void oddTemplatesStillWork_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("empty detail") << "<report:detail/>";
        QTest::newRow("bad lengths and no data source")
            << "<report:detail><report:section report:section-type=\"detail\" svg:height=\"abc\">"
               "<report:field report:name=\"f\" svg:x=\"zz\"/><report:barcode/><report:label/></report:section>"
               "</report:detail>";
        QTest::newRow("group on a missing field")
            << "<report:detail><report:group report:group-column=\"nosuch\"><report:section "
               "report:section-type=\"group-header\" svg:height=\"20pt\"/></report:group><report:section "
               "report:section-type=\"detail\" svg:height=\"20pt\"><report:field report:item-data-source=\"goods\" "
               "svg:x=\"0pt\" svg:y=\"0pt\" svg:width=\"100pt\" svg:height=\"10pt\"/></report:section></report:detail>";
    }
    // Each odd body is written inside a minimal template, then loaded, rendered, saved by the
    // designer and loaded again, with no step allowed to fail.
    void oddTemplatesStillWork()
    {
        QFETCH(QString, body);
        const QString path = PrintTemplates::templatePath("怪模板");
        QDir().mkpath(PrintTemplates::folder());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The body is wrapped in report:content and report:body, so each row supplies only the
        // detail part.
        f.write(("<report:content xmlns:report=\"http://kexi-project.org/report/2.0\" "
                 "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"><report:body>"
                 + body + "</report:body></report:content>").toUtf8());
        f.close();
        QDomDocument doc;
        QString error;
        QVERIFY2(PrintTemplates::load(path, &doc, &error), qPrintable(error));
        QVERIFY2(PrintTemplates::renderToPdf(doc.documentElement(), goods.get(), folder->filePath("odd.pdf"), &error),
                 qPrintable(error));
        // The designer is built on the template as loaded, and its save writes it back to the same
        // path.
        TemplateDesigner designer(path, doc, goods.get(), "怪模板");
        QVERIFY(designer.save());
        // The file the designer wrote must load again, so the odd shape does not corrupt the saved
        // template.
        QVERIFY2(PrintTemplates::load(path, &doc, &error), qPrintable(error));
    }

    // A custom page left without a size would print blank pages in silence.
    void pageWithoutSizeIsRefused()
    {
        // A custom page of 0 by 0 must be refused with the same message by both renderToPdf and
        // the preview.
        QDomDocument doc;
        QVERIFY(doc.setContent(CustomPageWithoutSize));
        QString error;
        // renderToPdf returns false and sets error rather than writing an empty PDF.
        QVERIFY(!PrintTemplates::renderToPdf(doc.documentElement(), goods.get(), folder->filePath("blank.pdf"), &error));
        QCOMPARE(error, QString("打印模板的纸张大小无效"));
        ReportPreviewDialog preview(doc, goods.get(), "无纸");
        QVERIFY(!preview.isValid());
        // The preview reports the error through isValid and errorText, as the preview test earlier
        // expects on success.
        QCOMPARE(preview.errorText(), QString("打印模板的纸张大小无效"));
    }

    // A prints folder that cannot be written: the template that would be
    // generated cannot be saved, and the operator is told so.
    void unwritablePrintsFolderIsReported()
    {
        folder->writeConfig("[PRINTS]\nPRINTS=1\n");
        // A plain file named prints takes the folder's place, so making the folder and saving the
        // template both fail.
        QFile blocker(folder->filePath("prints"));  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        Dialogs::Script script;
        PrintTemplate(nullptr, goods.get(), "商品信息", goodsColumns());
        DesignTemplate(nullptr, goods.get(), "商品信息", goodsColumns());
        // One box from the print attempt and one from the design attempt, both naming the template
        // file.
        QCOMPARE(script.shown.size(), 2);
        for (const Dialogs::Shown &box : script.shown) {
            QVERIFY2(box.text.startsWith("无法保存打印模板") && box.text.contains("商品信息.kreport"),
                     qPrintable(box.text));
            QCOMPARE(box.caption, QString("温馨提示"));
        }
        QVERIFY(presenter.calls.isEmpty());

        // The designer's "保存" reports the same and keeps the changes.
        TemplateDesigner designer(PrintTemplates::templatePath("商品信息"),
                                  PrintTemplates::generate("商品信息", goods->fieldNames(), goodsColumns()),
                                  goods.get(), "商品信息");
        designer.designer()->setModified(true);
        // save fails, shows a third box, and leaves the modified flag set so the changes are not
        // lost.
        QVERIFY(!designer.save());
        QCOMPARE(script.shown.size(), 3);
        QVERIFY(script.lastText().startsWith("无法保存打印模板"));
        QVERIFY(designer.isModified());
    }

    // isPrintableEan13 is checked for the EAN-13 rows only; unprintableBarcodes is checked for
    // every row, against the barcode template of that format.
    void barcodeCheck_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("printable");
        // 690123456789 weighted 1,3,1,3,... sums to 128, so its check digit is (10 - 8) % 10 = 2,
        // making ...892 right and ...891 wrong.
        QTest::newRow("ean13 right digit") << "ean13" << "6901234567892" << true;
        QTest::newRow("ean13 wrong digit") << "ean13" << "6901234567891" << false;
        // Twelve digits are accepted; the check digit is left to be computed.
        QTest::newRow("ean13 of 12 digits") << "ean13" << "690123456789" << true;
        QTest::newRow("ean13 check digit 0") << "ean13" << "4006381333931" << true;
        QTest::newRow("ean13 too short") << "ean13" << "69012345" << false;
        QTest::newRow("ean13 letter") << "ean13" << "69012345678A2" << false;
        QTest::newRow("ean13 of 14 digits") << "ean13" << "69012345678923" << false;
        // Plain ASCII, with a space and a dash, is printable in Code 128.
        QTest::newRow("128 ascii") << "128" << "A8B-2024 x" << true;
        QTest::newRow("128 chinese") << "128" << "条码A1" << false;
        QTest::newRow("128 full-width digit") << "128" << "A１" << false;
        // 3of9 content is not checked, so even Chinese text counts as printable.
        QTest::newRow("3of9 not checked") << "3of9" << "条码" << true;
    }
    void barcodeCheck()
    {
        QFETCH(QString, format);
        QFETCH(QString, code);
        QFETCH(bool, printable);
        if (format == "ean13")
            QCOMPARE(PrintTemplates::isPrintableEan13(code), printable);
        Sql::exec("delete from t_goods").finish();
        // The code is inserted twice around an empty barcode: an unprintable code must be reported
        // once, and the empty one not at all.
        Sql::exec("insert into t_goods (goodsid, tm) values (1, :tm), (2, ''), (3, :tm)", {{"tm", code}}).finish();
        goods->open("select * from t_goods order by goodsid");
        // The expected list is empty for printable codes, otherwise the code once.
        QCOMPARE(PrintTemplates::unprintableBarcodes(barcodeTemplate(format).documentElement(), goods.get()),
                 printable ? QStringList() : QStringList{code});
    }

    // The barcode element draws bars in its rectangle: EAN-13 (12 or 13
    // digits) and Code 128; a wrong EAN-13 check digit draws nothing.
    void barcodeRenders_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("ean13") << "ean13" << "6901234567892" << true;
        QTest::newRow("ean13 of 12 digits") << "ean13" << "690123456789" << true;
        QTest::newRow("ean13 wrong digit") << "ean13" << "6901234567891" << false;
        QTest::newRow("code 128") << "128" << "A8B-20240101" << true;
        QTest::newRow("code 128 longer than 13") << "128" << "ZB-2024-000123-XL" << true;
    }
    // Renders one row through barcodeTemplate and counts dark pixels inside the barcode rectangle
    // and in a same-sized rectangle 10 pixels to its right.
    void barcodeRenders()
    {
        QFETCH(QString, format);
        QFETCH(QString, code);
        QFETCH(bool, drawn);
        Sql::exec("delete from t_goods").finish();
        // One row only, so the first page's detail section holds just this barcode.
        Sql::exec("insert into t_goods (goodsid, tm) values (1, :tm)", {{"tm", code}}).finish();
        goods->open("select * from t_goods");

        const QString pdf = folder->filePath("barcode.pdf");
        QString error;
        QVERIFY2(PrintTemplates::renderToPdf(barcodeTemplate(format).documentElement(), goods.get(), pdf, &error),
                 qPrintable(error));
        const QImage page = pdfPage(pdf, folder->path());
        // A null image means pdftoppm gave no page; checking it here keeps the counts below from
        // meaning anything.
        QVERIFY(!page.isNull());
        // margin 30pt + item at (100, 10), 200 x 60
        const int inside = darkPixels(page, QRect(130, 40, 200, 60));
        // Starts at 340, 10 pixels right of the item's right edge at 330, so bars drawn outside
        // the item show here.
        const int outside = darkPixels(page, QRect(340, 40, 200, 60));
        QCOMPARE(outside, 0);
        if (drawn)
            QVERIFY2(inside > 300, qPrintable(QString::number(inside)));
        else
            QCOMPARE(inside, 0);
    }

    // An unprintable barcode is named to the operator before printing, who can stop.
    void unprintableBarcodeAsksBeforePrinting_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("stop") << false;
        QTest::newRow("print anyway") << true;
    }
    // The dataset holds a 13 digit code with a wrong check digit twice, an empty code, and from
    // init the text code ABC-128, which EAN-13 cannot encode.
    void unprintableBarcodeAsksBeforePrinting()
    {
        QFETCH(bool, goOn);
        Sql::exec("insert into t_goods (goodsid, goods, tm) values (4, '坏条码', '6901234567891'),"
                  "(5, '坏条码2', '6901234567891'), (6, '无条码', '')").finish();
        goods->open("select * from t_goods order by goodsid");
        QVERIFY(PrintTemplates::save(barcodeTemplate("ean13"), PrintTemplates::templatePath("针式打印1"), nullptr));
        // Codes are listed once each, in row order, with the empty code left out; the valid 12 and
        // 13 digit codes are not listed.
        QCOMPARE(PrintTemplates::unprintableBarcodes(barcodeTemplate("ean13").documentElement(), goods.get()),
                 (QStringList{"ABC-128", "6901234567891"}));

        folder->writeConfig("[PRINTS]\nPRINTS=1\n");
        Dialogs::Script script;
        // The answer to the warning decides the outcome: Yes prints and gives Done, No gives
        // Cancelled with no presenter call.
        script.answer(goOn ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        QCOMPARE(PrintTemplate(nullptr, goods.get(), "针式打印1"), goOn ? PrintOutcome::Done : PrintOutcome::Cancelled);
        // One box only, although the bad code appears on two rows.
        QCOMPARE(script.shown.size(), 1);
        QVERIFY(script.lastText().contains("6901234567891"));
        QVERIFY(!script.lastText().contains("6901234567892"));
        QCOMPARE(script.lastCaption(), QString("小提示"));
        // On No the print dialog is never reached.
        QCOMPARE(presenter.calls, goOn ? QStringList{"print:针式打印1"} : QStringList());
    }

    // One entry makes three actions, design, a separator and print; the print action follows
    // config.ini while the design action does not need it.
    void printMenuPairsDesignAndPrint()
    {
        Dataset *provided = goods.get();
        // The lambda supplies the dataset when an action fires, not when the menu is built.
        PrintMenu menu(QList<PrintMenu::Entry>{{"商品信息表", "商品信息"}}, [provided] { return provided; });
        QCOMPARE(menu.designAction(0)->text(), QString("<商品信息表>设计"));
        QCOMPARE(menu.printAction(0)->text(), QString("<商品信息表>打印"));
        QCOMPARE(menu.actions().size(), 3);
        QVERIFY(menu.actions().at(1)->isSeparator());

        // "打印" prints only when config.ini exists.
        menu.printAction(0)->trigger();
        QVERIFY(presenter.calls.isEmpty());
        folder->writeConfig("[PRINTS]\nPRINTS=0\n");
        menu.printAction(0)->trigger();
        menu.designAction(0)->trigger();
        // With PRINTS=0 the print action previews; the design action opens the designer, recorded
        // in that order.
        QCOMPARE(presenter.calls, (QStringList{"preview:商品信息", "design:商品信息"}));
    }

    // Built from a plain name list, PrintOnly gives one print action per name and no separators or
    // design actions; DesignOnly the reverse.
    void printMenuOfOneKind()
    {
        // The lambda returns no dataset, since no action fires in this test.
        PrintMenu prints(QStringList{"针式打印1", "针式打印2", "针式打印3"}, [] { return nullptr; }, nullptr,
                         PrintMenu::Items::PrintOnly);
        QStringList texts;
        for (QAction *a : prints.actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"<针式打印1>打印", "<针式打印2>打印", "<针式打印3>打印"}));
        // designAction returns null when the menu has no design actions.
        QVERIFY(!prints.designAction(0));
        PrintMenu designs(QStringList{"针式打印1", "针式打印2"}, [] { return nullptr; }, nullptr,
                          PrintMenu::Items::DesignOnly);
        QCOMPARE(designs.actions().size(), 2);
        QCOMPARE(designs.designAction(1)->text(), QString("<针式打印2>设计"));
        QVERIFY(!designs.printAction(0));
    }

    // 10,000 rows (about 270 pages) print whole: the first and the last row
    // and the sums over all of them. It takes about a second.
    void tenThousandRowsPrintToPdf()
    {
        // 10,000 rows with names numbered 1 to 10,000, price i*0.5 and total i.
        Sql::exec("delete from t_goods").finish();
        Sql::exec("with recursive n(i) as (select 1 union all select i+1 from n where i<10000) "
                  "insert into t_goods select i, '商品名称第'||i||'号', '690123456789', i*0.5, i from n").finish();
        goods->open("select * from t_goods order by goodsid");
        const QDomDocument doc = PrintTemplates::generate("万行", goods->fieldNames(), goodsColumns());
        const QString pdf = folder->filePath("rows.pdf");
        QString error;
        QVERIFY2(PrintTemplates::renderToPdf(doc.documentElement(), goods.get(), pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // Row 10,000's price is 5000.00; the sums are 0.5 × 50,005,000 = 25,002,500 for price and
        // 1+2+...+10,000 = 50,005,000 for total.
        for (const char *expected : {"商品名称第1号", "商品名称第5000号", "商品名称第10000号", "5000.00",
                                     "25002500.00", "50005000.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Exactly 10,000 name matches shows every row printed once, none lost or repeated across
        // page breaks.
        QVERIFY(text.count(QStringLiteral("商品名称第")) == 10000);
        ReportPreviewDialog preview(doc, goods.get(), "万行");
        // More than 200 pages confirms the preview pages the same 10,000 rows instead of showing
        // one page.
        QVERIFY(preview.pageCount() > 200);
    }

    // templateColumns takes the grid's visible columns in order, with their captions, widths and
    // formats, and marks a column for a sum when the footer has a Sum item on it.
    void columnsFromAGrid()
    {
        DataGrid grid;
        grid.setDataset(goods.get());
        grid.addColumn("商品名称", "goods", QString(), 150);
        grid.addColumn("参考售价", "price", "0.00", 90);
        grid.addColumn("条码", "tm");
        // The hidden tm column is left out, so two columns remain.
        grid.setColumnVisible("tm", false);
        grid.addFooterItem(SummaryKind::Sum, "price", "0.00");
        // A Count footer on goods does not make it summed, so cols[0].sum stays false.
        grid.addFooterItem(SummaryKind::Count, "goods", "记录:0");
        const QList<TemplateColumn> cols = templateColumns(&grid);
        QCOMPARE(cols.size(), 2);
        QCOMPARE(cols.at(0).field, QString("goods"));
        QCOMPARE(cols.at(0).caption, QString("商品名称"));
        QCOMPARE(cols.at(0).width, 150);
        QVERIFY(!cols.at(0).sum);
        QCOMPARE(cols.at(1).displayFormat, QString("0.00"));
        QVERIFY(cols.at(1).sum);
    }
};

// Runs all the test slots under a real QApplication, which the dialogs, the designer and the
// widget tests need.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // App setup is done before any test runs, so every test sees the same settings.
    AppSetup::configure(app);
    TestPrintTemplates t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printtemplates.moc"
