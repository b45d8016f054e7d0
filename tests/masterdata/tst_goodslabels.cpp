/*
 * Tests the label queue held in table t_tmdy and the label print templates against a fresh test
 * database for each test function. Batch labels go through a GoodsLabels object on that database,
 * while goods labels go through AddGoodsLabel and AddGoodsLabels. Both are checked by reading
 * t_tmdy back with Sql helpers and through the shared query t_dm->tmdy. The template tests render
 * that shared query to PDF, read its page size with pdfinfo and read its barcodes with pdftoppm
 * and zbarimg, so those tools must be on the PATH.
 */
#include <QtTest>

#include <QDir>
#include <QProcess>

#include "app/appsetup.h"
#include "database/f_dm.h"
#include "masterdata/f_tmdy.h"
#include "masterdata/goodslabels.h"
#include "platform/dataset.h"
#include "platform/formwait.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"
#include "waitrecorder.h"

// The label queue's rules without a window, and the shipped label templates
// printed to PDF with barcodes that a decoder reads back.
namespace {

// Barcodes of the whole queue in insertion order (by ID), so tests can compare order and
// duplicates as well as content.
QStringList queuedBarcodes()
{
    QStringList out;
    QSqlQuery q = Sql::exec("select tm from t_tmdy order by ID");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Every goods gets the same spec, unit, company, colour and note; zbtm is "ZB" plus the id, so
// goods 2 gets "ZB2", which goodsLabel expects back on the label.
void addGoods(int goodsid, const QString &name, const QString &tm)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, spec, unit, company, color, bz, tm, zbtm) "
              "values (:a, :n, '500g', '袋', '本地', '白', '备注', :tm, :zb)",
              {{"a", goodsid}, {"n", name}, {"tm", tm}, {"zb", QStringLiteral("ZB%1").arg(goodsid)}});
}

// jgclid is always 1, so price strategies here differ only by their name jgcl.
void addPrice(int goodsid, const QString &jgcl, double price)
{
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (:a, 1, :n, :p)",
              {{"a", goodsid}, {"n", jgcl}, {"p", price}});
}

// Every page of the PDF as PNG at a scanner-like resolution, then what
// zbarimg reads from them ("CODE-128:A8B", "EAN-13:6901234567892"), in order.
QStringList decodeBarcodes(const QString &pdf, const QString &dir, QString *failure)
{
    // failure must point to a QString; on any error it is set and an empty list is returned, each
    // tool getting at most 60 seconds.
    QProcess toPng;
    // pdftoppm names its pages from the prefix dir/page, which is why only page*.png files are
    // collected below.
    toPng.start("pdftoppm", {"-r", "300", "-gray", "-png", pdf, dir + "/page"});
    if (!toPng.waitForFinished(60000) || toPng.exitCode() != 0) {
        *failure = "pdftoppm: " + QString::fromLocal8Bit(toPng.readAllStandardError());
        return {};
    }
    QStringList pages;
    // The files come back sorted by name; the caller sorts the decoded codes anyway, so page order
    // does not matter to it.
    for (const QString &f : QDir(dir).entryList({"page*.png"}, QDir::Files, QDir::Name))
        pages << dir + "/" + f;
    if (pages.isEmpty()) {
        *failure = "no page rendered";
        return {};
    }
    QStringList found;
    for (const QString &page : pages) {
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", page});
        // Only a timeout is treated as failure here, not the exit code, so a page without a
        // barcode simply adds no lines.
        if (!zbar.waitForFinished(60000)) {
            *failure = "zbarimg did not finish";
            return {};
        }
        // zbarimg exits with 4 when a page holds no barcode.
        found << QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    return found;
}

// pdfinfo prints the size in points, and 25.4 / 72 turns points into millimetres: 595 x 842 pts
// gives about 209.9 x 297.0 mm, that is A4.
QSizeF firstPageSizeMm(const QString &pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(30000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(out);
    // With no match an empty size (0 x 0) comes back, which then fails the 1 mm size check in the
    // caller.
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

} // namespace

// tdb holds the database of the running test function only.
class TestGoodsLabels : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;

private slots:
    // Runs before each test function, so every test starts on an empty database.
    void init()
    {
        tdb.reset(new TestDatabase);
        QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
    }
    // Dropping the database here keeps rows of one test out of the next.
    void cleanup() { tdb.reset(); }

    // Inputs are the raw texts of the form fields. Start must be below 10000000000000 and the last
    // code may be at most 9999999999999: 9999999999998 + 2 - 1 is still allowed, 9999999999999 + 2
    // - 1 is not. Count must be below 10000.
    void batch_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("message");
        // 8, 9, 10 between prefix "A" and suffix "B"; the number is not padded to a fixed width.
        QTest::newRow("prefix and suffix") << "A" << "8" << "3" << "B" << QStringList{"A8B", "A9B", "A10B"}
                                           << QString();
        // Prefix, start and suffix are trimmed, " 007 " counts as 7 and a blank suffix adds
        // nothing.
        QTest::newRow("trimmed, no leading zeros")
            << " X-" << " 007 " << "2" << " " << QStringList{"X-7", "X-8"} << QString();
        QTest::newRow("count 0") << "A" << "1" << "0" << "" << QStringList() << QString();
        QTest::newRow("start empty") << "A" << " " << "3" << "" << QStringList() << "起始数和生成数量必须输入！";
        QTest::newRow("count empty") << "A" << "1" << "" << "" << QStringList() << "起始数和生成数量必须输入！";
        // Codes past 2^31 and 2^32 must not wrap, so the number is not held in a 32-bit int.
        QTest::newRow("past 2^31") << "" << "2147483646" << "3" << ""
                                   << QStringList{"2147483646", "2147483647", "2147483648"} << QString();
        QTest::newRow("past 2^32") << "N" << "4294967295" << "2" << ""
                                   << QStringList{"N4294967295", "N4294967296"} << QString();
        QTest::newRow("up to 13 digits") << "" << "9999999999998" << "2" << ""
                                         << QStringList{"9999999999998", "9999999999999"} << QString();
        QTest::newRow("past 13 digits") << "" << "9999999999999" << "2" << "" << QStringList()
                                        << "起始数加生成数量超出了范围！";
        QTest::newRow("start of 14 digits") << "" << "10000000000000" << "1" << "" << QStringList()
                                            << "起始数必须小于10000000000000";
        QTest::newRow("start of 20 digits") << "" << "99999999999999999999" << "1" << "" << QStringList()
                                            << "起始数必须小于10000000000000";
        QTest::newRow("negative start") << "" << "-5" << "2" << "" << QStringList() << "起始数不能小于0";
        QTest::newRow("start not a number") << "" << "abc" << "2" << "" << QStringList() << "起始数必须是数字";
        QTest::newRow("count not whole") << "" << "1" << "10.005" << "" << QStringList() << "生成数量必须是整数";
        QTest::newRow("count of 22 digits") << "" << "1" << QString(22, '9') << "" << QStringList()
                                            << "生成数量必须小于10000";
        QTest::newRow("too many") << "" << "1" << "10000" << "" << QStringList() << "生成数量必须小于10000";
    }
    void batch()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QString, suffix);
        QFETCH(QStringList, queued);
        QFETCH(QString, message);
        GoodsLabels labels(tdb->db());
        const LabelBatchResult r = labels.generateBatch(prefix, start, count, suffix);
        QCOMPARE(r.message, message);
        // written is true only when at least one row was queued, and count is the number of rows
        // added.
        QCOMPARE(r.written, !queued.isEmpty());
        QCOMPARE(r.count, queued.size());
        QCOMPARE(queuedBarcodes(), queued);
        // Batch rows carry the barcode only.
        QCOMPARE(Sql::scalar("select count(*) from t_tmdy where goodsid is not null or goods is not null "
                             "or xz<>0").toInt(),
                 0);
    }

    // No clearing in between: a second batch appends, even with codes already queued.
    void batchAppendsToTheQueue()
    {
        GoodsLabels labels(tdb->db());
        labels.generateBatch("A", "1", "2", "");
        labels.generateBatch("A", "1", "1", "");
        QCOMPARE(queuedBarcodes(), (QStringList{"A1", "A2", "A1"}));
    }

    // A label of a goods carries its data and its two strategy prices; a
    // missing price stays empty (NULL), and the same goods twice is two labels.
    void goodsLabel()
    {
        addGoods(1, "大米", "6901234567892");
        addGoods(2, "面粉", "");
        addPrice(1, "零售价", 12.5);
        addPrice(1, "会员价", 11);
        addPrice(2, "会员价", 3);
        QVERIFY(AddGoodsLabel(1));
        QVERIFY(AddGoodsLabel(2));
        QVERIFY(AddGoodsLabel(1));
        // An unknown goods id is refused and adds no row, as the count of three rows below shows.
        QVERIFY(!AddGoodsLabel(99));

        QSqlQuery q = Sql::exec("select goodsid, goods, spec, unit, company, color, bz, tm, zbtm, xz, price, "
                                "hyprice from t_tmdy order by ID");
        QList<QStringList> rows;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 12; ++i)
                r << (q.value(i).isNull() ? QString("NULL") : q.value(i).toString());
            rows << r;
        }
        const QStringList rice{"1", "大米", "500g", "袋", "本地", "白", "备注", "6901234567892", "ZB1", "1", "12.5", "11"};
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), rice);
        // Goods 2 has only a member price, so price stays NULL; xz is 1 on goods labels, while
        // batch rows keep it at 0.
        QCOMPARE(rows.at(1), (QStringList{"2", "面粉", "500g", "袋", "本地", "白", "备注", "", "ZB2", "1", "NULL", "3"}));
        QCOMPARE(rows.at(2), rice);
        // The shared query shows the new rows.
        QCOMPARE(t_dm->tmdy->recordCount(), 3);
    }

    // A whole list in one go: its order, the same goods twice, a goods gone
    // since left out, the wait window counting up, and all or nothing.
    void goodsLabelsOfAList()
    {
        addGoods(1, "大米", "6901234567892");
        addGoods(2, "面粉", "6901234567893");
        addPrice(2, "零售价", 4);
        WaitRecorder waits;
        // Four ids are given; 99 is skipped, so three labels are added, goods 2 twice and in list
        // order.
        QCOMPARE(AddGoodsLabels({2, 1, 99, 2}), 3);
        QCOMPARE(queuedBarcodes(), (QStringList{"6901234567893", "6901234567892", "6901234567893"}));
        // The price column holds a real number, so 4 reads back as "4.0"; coalesce makes the
        // missing retail price of goods 1 visible.
        QCOMPARE(Sql::scalar("select group_concat(coalesce(price, 'NULL'), ',') from t_tmdy").toString(),
                 QStringLiteral("4.0,NULL,4.0"));
        QCOMPARE(t_dm->tmdy->recordCount(), 3);
        // The first text counts from 0 and its total is every id given, the missing 99 included.
        QCOMPARE(waits.texts.value(0), QStringLiteral("正在加入条码标签：0/4，请稍候..."));
        QVERIFY(!FrmWait()->isVisible());

        // The trigger aborts only inserts for goods 1, so the list {2, 2, 1} fails on its third
        // id.
        Sql::exec("create trigger refuse before insert on t_tmdy when new.goodsid = 1 "
                  "begin select raise(abort, 'refused'); end");
        QVERIFY_EXCEPTION_THROWN(AddGoodsLabels({2, 2, 1}), SqlError);
        // The two goods 2 rows inserted before the failure are gone again, and the wait window is
        // hidden even though AddGoodsLabels threw.
        QCOMPARE(queuedBarcodes().size(), 3);
        QVERIFY(!FrmWait()->isVisible());
    }

    void removeAndClear()
    {
        GoodsLabels labels(tdb->db());
        labels.generateBatch("", "1", "3", "");
        // remove takes the row ID, so the ID of the row with barcode "2" is looked up first.
        const qint64 second = Sql::scalar("select ID from t_tmdy where tm='2'").toLongLong();
        labels.remove(second);
        labels.remove(second);  // gone already: nothing
        QCOMPARE(queuedBarcodes(), (QStringList{"1", "3"}));
        labels.clear();
        // clear empties the queue completely.
        QCOMPARE(labels.count(), 0);
    }

    // The shipped templates print the queue, one label per page on the label
    // sizes and rows on A4, with barcodes that a scanner reads back.
    void templatePrintsReadableBarcodes_data()
    {
        // decoded holds what zbarimg should print, and pageMm the expected page size in
        // millimetres.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("decoded");
        QTest::addColumn<QSizeF>("pageMm");
        // The same EAN-style digits are read as Code 128 on template 1 and as EAN-13 on template
        // 2, so the symbology comes from the template, not the data.
        QTest::newRow("针式打印1 Code 128") << "针式打印1" << QStringList{"A2147483648B", "6901234567892"}
                                           << QStringList{"CODE-128:A2147483648B", "CODE-128:6901234567892"}
                                           << QSizeF(70, 40);
        QTest::newRow("针式打印2 EAN-13") << "针式打印2" << QStringList{"6901234567892", "4006381333931"}
                                         << QStringList{"EAN-13:6901234567892", "EAN-13:4006381333931"}
                                         << QSizeF(50, 30);
        QTest::newRow("针式打印3 Code 128 on A4") << "针式打印3" << QStringList{"ZB-2024-0001", "A10B"}
                                                  << QStringList{"CODE-128:ZB-2024-0001", "CODE-128:A10B"}
                                                  << QSizeF(210, 297);
    }
    void templatePrintsReadableBarcodes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, decoded);
        QFETCH(QSizeF, pageMm);
        for (int i = 0; i < codes.size(); ++i) {
            // Each code becomes the barcode of its own goods, with exactly one label per goods.
            addGoods(i + 1, QStringLiteral("商品%1").arg(i + 1), codes.at(i));
            addPrice(i + 1, "零售价", 9.9);
            QVERIFY(AddGoodsLabel(i + 1));
        }
        QString error;
        // Templates are loaded from the prints folder, so the shipped ones are installed there
        // first.
        QVERIFY2(Tt_tmdy::installTemplates(&error), qPrintable(error));
        QDomDocument tpl;
        QVERIFY2(PrintTemplates::load(PrintTemplates::templatePath(name), &tpl, &error), qPrintable(error));
        // Every barcode of the template must be printable from the queue's values before
        // rendering.
        QVERIFY(PrintTemplates::unprintableBarcodes(tpl.documentElement(), t_dm->tmdy).isEmpty());

        QTemporaryDir out;
        const QString pdf = out.filePath("labels.pdf");
        QVERIFY2(PrintTemplates::renderToPdf(tpl.documentElement(), t_dm->tmdy, pdf, &error), qPrintable(error));
        const QSizeF size = firstPageSizeMm(pdf);
        // One millimetre of slack on each side absorbs the rounding of the point sizes.
        QVERIFY2(qAbs(size.width() - pageMm.width()) < 1 && qAbs(size.height() - pageMm.height()) < 1,
                 qPrintable(QString("%1 x %2 mm").arg(size.width()).arg(size.height())));
        QString failure;
        QStringList found = decodeBarcodes(pdf, out.path(), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // zbarimg lists the codes of one page in an order of its own.
        found.sort();
        // The expected list is sorted as well, so that both sides are compared in the same order.
        decoded.sort();
        QCOMPARE(found, decoded);
    }

    // A template already in prints/ is the operator's: installing keeps it.
    void installKeepsTheOperatorsTemplates()
    {
        // The folder may not exist yet on a fresh database, and save needs it.
        QDir().mkpath(PrintTemplates::folder());
        // A template of its own, titled "自己的" with only the tm field, stands where template 2
        // would be installed.
        const QDomDocument own = PrintTemplates::generate("自己的", {"tm"}, {});
        QVERIFY(PrintTemplates::save(own, PrintTemplates::templatePath("针式打印2"), nullptr));
        QString error;
        QVERIFY2(Tt_tmdy::installTemplates(&error), qPrintable(error));
        QDomDocument doc;
        QVERIFY(PrintTemplates::load(PrintTemplates::templatePath("针式打印2"), &doc, &error));
        QCOMPARE(doc.elementsByTagName("report:title").at(0).toElement().text(), QString("自己的"));
        QVERIFY(PrintTemplates::load(PrintTemplates::templatePath("针式打印1"), &doc, &error));
        // Template 1 was not there yet and is installed as shipped, with one barcode element.
        QCOMPARE(doc.elementsByTagName("report:barcode").size(), 1);
    }
};

int main(int argc, char **argv)
{
    // A QApplication is needed because the tests show and check the wait window;
    // AppSetup::configure runs before any test.
    QApplication app(argc, argv);
    AppSetup::configure(app);
    TestGoodsLabels t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_goodslabels.moc"
