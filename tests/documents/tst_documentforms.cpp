/*
 * Tests that the document forms' table matches the posting definitions, and that the ScratchLines
 * text helpers and line adding behave as the forms rely on. tableMatchesPostingKinds looks up each
 * form's posting kind by its business type. The data-driven slots pass typed texts through
 * quantityText, priceText and settledText. addLine creates its own TestDatabase for each row,
 * loads the posting fixture, adds one line to t_buy_rk and reads the table back.
 */
#include <QtTest>

#include "documents/documentforms.h"
#include "documents/posting.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"

class TestDocumentForms : public QObject
{
    Q_OBJECT

private slots:
    // Every form's row agrees with the posting of its business type on the
    // scratch table, its query and the config.ini keys.
    void tableMatchesPostingKinds()
    {
        // The table holds exactly 12 forms, so adding or removing a form means changing this
        // count.
        QCOMPARE(DocumentForms::all().size(), 12);
        for (const DocumentFormInfo *i : DocumentForms::all()) {
            const PostingKind *k = postingKind(i->ywlx);
            // If postingKind finds no kind for the business type, this fails and names the form
            // before k is dereferenced.
            QVERIFY2(k, qPrintable(i->form));
            QCOMPARE(i->scratch, k->scratch);
            QCOMPARE(i->dataset, k->dataset);
            QCOMPARE(i->printKey, k->printCheck);
            QCOMPARE(i->section, k->section);
        }
    }

    void quantityAndPriceTexts_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantityUsed");
        QTest::addColumn<QString>("priceUsed");
        QTest::newRow("empty") << "" << "" << "1" << "0";
        QTest::newRow("zero") << "0" << "0" << "1" << "0";
        // According to these rows, only an empty text or the exact text "0" falls back to the
        // default. "0.0" passes through unchanged.
        QTest::newRow("zero written otherwise stays") << "0.0" << "2" << "0.0" << "2";
        QTest::newRow("negative kept") << "-2" << "-1.5" << "-2" << "-1.5";
    }
    void quantityAndPriceTexts()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, quantityUsed);
        QFETCH(QString, priceUsed);
        QCOMPARE(ScratchLines::quantityText(quantity), quantityUsed);
        QCOMPARE(ScratchLines::priceText(price), priceUsed);
    }

    void settledFollowsFooter_data()
    {
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("settled");
        // 100.00 minus the discount 10 gives 90.00, shown with two places. An empty footer gives
        // "0" whatever the discount, and 5.00 − 7.5 keeps its sign as -2.50.
        QTest::newRow("footer rounded shown, discount") << "100.00" << "10" << "90.00";
        QTest::newRow("no footer") << "" << "10" << "0";
        QTest::newRow("discount above total") << "5.00" << "7.5" << "-2.50";
    }
    void settledFollowsFooter()
    {
        QFETCH(QString, footer);
        QFETCH(QString, discount);
        QFETCH(QString, settled);
        QCOMPARE(ScratchLines::settledText(footer, discount), settled);
    }

    void codeBoxInGoodsKeyMode()
    {
        QVERIFY(DocumentForms::codeTextAccepted(DocumentForms::GoodsKeyMode, "0123"));
        QVERIFY(!DocumentForms::codeTextAccepted(DocumentForms::GoodsKeyMode, "a"));
        QVERIFY(!DocumentForms::codeTextAccepted(DocumentForms::GoodsKeyMode, "-"));
        // With mode 1, letters are accepted where GoodsKeyMode refused them.
        QVERIFY(DocumentForms::codeTextAccepted(1, "abc"));
    }

    void addLine_data()
    {
        QTest::addColumn<QString>("goodsid");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("rows");
        QTest::newRow("nothing picked") << "" << "1" << "1" << "" << "请重新选择商品信息！" << "";
        QTest::newRow("goods gone") << "99" << "1" << "1" << "" << "请检查商品信息后重新录入！" << "";
        // The empty quantity and price become 1 and 0 before add is called, so the row holds total
        // 1, price 0 and amount 0.
        QTest::newRow("defaults") << "1" << "" << "" << "" << "" << "1|商品甲||1|0|0|";
        // Amount from the unrounded values: 3 × 0.3333333 = 0.9999999 -> 1.
        QTest::newRow("rounded to six") << "2" << "3" << "0.3333333" << "仓库A" << ""
                                        << "2|商品乙|仓库A|3|0.333333|1|";
    }
    void addLine()
    {
        QFETCH(QString, goodsid);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, store);
        QFETCH(QString, message);
        QFETCH(QString, rows);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        ScratchLines lines(tdb.db(), "t_buy_rk");
        // The texts go through quantityText and priceText first, as the form's boxes would pass
        // them.
        const ScratchLineResult r = lines.add(goodsid, ScratchLines::quantityText(quantity),
                                              ScratchLines::priceText(price), store);
        QCOMPARE(r.added, message.isEmpty());
        QCOMPARE(r.message, message);
        // The focus is checked only for refused lines, and it must land on the cxtxtdt4 box.
        if (!r.added)
            QCOMPARE(r.focus, QStringLiteral("cxtxtdt4"));
        // rowsText joins the columns with '|'. An expected empty string means no line was written.
        QCOMPARE(rowsText("select goodsid, goods, store, total, price, amount, bz from t_buy_rk"), rows);
    }
};

QTEST_MAIN(TestDocumentForms)
#include "tst_documentforms.moc"
