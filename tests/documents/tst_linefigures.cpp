#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/formregistry.h"
#include "app/session.h"
#include "documents/documentform.h"
#include "documents/documentforms.h"
#include "documents/posting.h"
#include "documents/priceadjustmentlines.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "formdriving.h"
#include "modaloperator.h"
#include "plantedfigures.h"
#include "postingfixture.h"
#include "testdatabase.h"

#include <QFile>

#include <memory>

// The figures of a document line, from the boxes the operator types them
// into to the tables: every quantity and price is a plain decimal in range,
// and the posting books no figure it could not count.

namespace {

const QString tooManyNines = QString(22, QLatin1Char('9'));
const QString oneE308 = QStringLiteral("1") + QString(308, QLatin1Char('0'));
const QString fourHundredNines = QString(400, QLatin1Char('9'));
const QString digits309 = QString(309, QLatin1Char('9'));

// Everything the posting writes, as text.
QString books()
{
    QStringList out;
    for (const char *sql : {"select goodsid, total, amount, price from t_stock order by goodsid",
                            "select store, goodsid, total, amount, price from t_store order by store, goodsid",
                            "select * from t_jxc order by goodsid", "select * from t_packno order by goodsid",
                            "select * from t_packthno order by goodsid", "select count(*) from t_bill_detail",
                            "select count(*) from t_bill_header", "select * from t_company_info order by companyid",
                            "select count(*) from t_js_detail", "select count(*) from t_sz_detail",
                            "select * from t_yh_detail order by yhname", "select count(*) from t_yfjs_detail",
                            "select count(*) from t_ysjs_detail"})
        out << rowsText(QString::fromLatin1(sql));
    return out.join(QStringLiteral("\n"));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A header every kind's checks accept.
PostingHeader everyKindsHeader()
{
    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.inWarehouse = QStringLiteral("仓库B");
    h.partner = QStringLiteral("供应商甲");
    h.handler = QStringLiteral("张三");
    h.priceStrategy = QStringLiteral("平均成本价");
    h.operatorId = 2;
    return h;
}

// The caption of a form's quantity box, as its label shows it.
QString quantityCaption(const QString &form)
{
    if (form == QLatin1String("Tt_check_ck"))
        return QStringLiteral("实盘数量");
    if (form == QLatin1String("Tt_check_rk"))
        return QStringLiteral("溢出数量");
    return QStringLiteral("数量");
}

// The operator empties the box and types the text (as one key event, as a
// scanner or an input method delivers it).
void typeOver(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

// The operator types over the selected text of a box that refills itself
// when emptied (the discount becomes "0").
void typeOverSelection(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    typeText(box, text);
}

} // namespace

class TestLineFigures : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    // The rule every line box reads by: the refusal names the box.
    void figuresAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quantity");  // refusal of a quantity box; empty: taken
        QTest::addColumn<QString>("price");     // refusal of a price box
        const QString qBig = "数量必须小于1000000", pBig = "单价必须小于100000000";
        const QString qNaN = "数量必须是数字", pNaN = "单价必须是数字";
        QTest::newRow("22 nines") << tooManyNines << qBig << pBig;
        QTest::newRow("1 and 308 zeros") << oneE308 << qBig << pBig;
        QTest::newRow("400 nines") << fourHundredNines << qBig << pBig;
        QTest::newRow("309 digits") << digits309 << qBig << pBig;
        QTest::newRow("a million") << "1000000" << qBig << "";
        QTest::newRow("100 million") << "100000000" << qBig << pBig;
        QTest::newRow("minus alone") << "-" << qNaN << pNaN;
        QTest::newRow("point alone") << "." << qNaN << pNaN;
        QTest::newRow("nan") << "nan" << qNaN << pNaN;
        QTest::newRow("inf") << "inf" << qNaN << pNaN;
        QTest::newRow("exponent") << "1e5" << qNaN << pNaN;
        QTest::newRow("0.0") << "0.0" << "数量不能为0" << "";
        QTest::newRow("minus zero") << "-0" << "数量不能为0" << "";
        QTest::newRow("0 at six places") << "0.0000004" << "数量不能为0" << "";
        QTest::newRow("full-width 30") << "３０" << "" << "";
        QTest::newRow("negative kept") << "-2.5" << "" << "";
        QTest::newRow("just below the limits") << "999999.999999" << "" << "";
    }
    void figuresAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QCOMPARE(LineFigures::quantityRefusal(text, "数量"), quantity);
        QCOMPARE(LineFigures::priceRefusal(text, "单价"), price);
        QCOMPARE(LineFigures::quantityRefusal(text, "数量", LineFigures::Zero::Allowed).isEmpty(),
                 quantity.isEmpty() || quantity == "数量不能为0");
        if (text == "３０")
            QCOMPARE(LineFigures::value(text), 30.0);
    }

    // The entry row of every document form: a text that is no figure the
    // line takes is refused by the add button with a message naming the box
    // and the focus on it, or turned away by the box as it arrives; nothing
    // reaches the scratch table. Full-width digits are digits.
    void entryRowOfEveryForm_data()
    {
        QTest::addColumn<QString>("form");
        for (const DocumentFormInfo *i : DocumentForms::all())
            QTest::newRow(qPrintable(i->form)) << i->form;
    }
    void entryRowOfEveryForm()
    {
        QFETCH(QString, form);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        Dialogs::Script script;
        FormRegistry::setModalRunner([](QDialog *) {});
        std::unique_ptr<QDialog> dialog(FormRegistry::create(form, nullptr));
        auto *doc = qobject_cast<DocumentForm *>(dialog.get());
        QVERIFY(doc);
        activateWindow(doc);
        const QString scratch = doc->info().scratch;
        QLineEdit *quantity = lineBox(*doc, "cxclcdt1");
        QLineEdit *price = lineBox(*doc, "cxclcdt2");
        auto *add = doc->findChild<QPushButton *>("btn11");
        // What the goods picker leaves: the goods, and the warehouse where the form keeps one.
        auto pick = [doc] {
            doc->findChild<QLabel *>("lbl2")->setText("1");
            if (auto *store = doc->findChild<QLabel *>("lbl3"))
                store->setText("仓库A");
        };
        const bool adjustment = form == "Tt_bill_zk";
        const bool count = form == "Tt_check_ck";
        const bool withPrice = price->isVisibleTo(doc);
        const QString qCaption = quantityCaption(form), pCaption = adjustment ? "差价" : "单价";

        struct Box
        {
            QLineEdit *box;
            QString big;
            QString nan;
            QString zero;  // what 0.0 gets; empty: taken
        };
        QList<Box> boxes{{quantity, qCaption + "必须小于1000000", qCaption + "必须是数字",
                          adjustment ? "调整数量为0,该商品不需要进行调价操作！"
                                     : count ? QString() : qCaption + "不能为0"}};
        if (withPrice)
            boxes << Box{price, pCaption + "必须小于100000000", pCaption + "必须是数字",
                         adjustment ? "差价为0,该商品不需要进行调价操作！" : QString()};
        for (const Box &b : boxes) {
            const QList<QPair<QString, QString>> texts{{tooManyNines, b.big}, {oneE308, b.big},
                                                       {fourHundredNines, b.big}, {digits309, b.big},
                                                       {"-", b.nan}, {".", b.nan}, {"0.0", b.zero},
                                                       {"nan", b.nan}, {"inf", b.nan}, {"1e5", b.nan}};
            for (const auto &t : texts) {
                if (t.second.isEmpty())
                    continue;  // a figure the line takes
                pick();
                typeOver(quantity, "2");
                if (withPrice)
                    typeOver(price, "5");
                typeOver(b.box, t.first);
                if (b.box->text().isEmpty())
                    continue;  // turned away as it arrived
                const int said = script.shown.size();
                add->click();
                const QString what = form + " " + b.box->objectName() + " " + t.first.left(12);
                QVERIFY2(script.shown.size() == said + 1, qPrintable(what));
                QVERIFY2(script.lastText() == t.second, qPrintable(what + ": " + script.lastText()));
                QVERIFY2(focusName(doc) == b.box->objectName(), qPrintable(what + ": " + focusName(doc)));
                QCOMPARE(rowsText("select count(*) from " + scratch), QStringLiteral("0"));
            }
        }

        // Typed through a Chinese input method: ３０ at ５.
        pick();
        typeOver(quantity, "３０");
        if (withPrice)
            typeOver(price, "５");
        const int said = script.shown.size();
        add->click();
        QVERIFY2(script.shown.size() == said, qPrintable(script.lastText()));
        QCOMPARE(rowsText("select goodsid, total from " + scratch), QStringLiteral("1|30"));
        if (withPrice)
            QCOMPARE(rowsText("select price, amount from " + scratch), QStringLiteral("5|150"));
    }

    // The last guard of the posting: a scratch line whose figure no box
    // would take (written by an older version, or by hand) is not posted, by
    // any kind; the posting fails with its own message and writes nothing.
    void postingRefusesFiguresOutOfRange_data()
    {
        QTest::addColumn<QString>("ywlx");
        for (const PostingKind *k : postingKinds())
            QTest::newRow(qPrintable(k->ywlx)) << k->ywlx;
    }
    void postingRefusesFiguresOutOfRange()
    {
        QFETCH(QString, ywlx);
        const PostingKind *kind = postingKind(ywlx);
        QStringList changes{"total = 1e308", "price = -1e100", "amount = 1e15"};
        // Every planted figure in each figure column; NULL and text are no
        // figure, not 0. A count's line has no price or amount of its own:
        // there only NULL is 0.
        const bool countOnly = kind->stockSign == StockSign::SetToCount || kind->stockSign == StockSign::AddSurplus;
        for (const char *column : {"total", "price", "amount"})
            for (const PlantedFigure &f : plantedFigures())
                if (!(countOnly && f.sql == "null" && qstrcmp(column, "total") != 0))
                    changes << QString::fromLatin1(column) + " = " + f.sql;
        for (const QString &change : changes) {
            TestDatabase tdb;
            QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
            loadPostingFixture();
            addScratchLine(kind->scratch, "1|仓库A|5|2");
            addScratchLine(kind->scratch, "3|仓库A|6|1");
            Sql::exec("update " + kind->scratch + " set " + change + " where goodsid = 1");
            const QString before = books();
            const PostingResult r = PostDocument(*kind, everyKindsHeader());
            QVERIFY2(r.outcome == PostingResult::Failed, qPrintable(change + ": " + r.message));
            QCOMPARE(r.message, kind->failure + "\n商品【商品甲】的数量、单价或金额超出范围");
            QCOMPARE(books(), before);
            QCOMPARE(rowsText("select count(*) from " + kind->scratch), QStringLiteral("2"));
        }
    }

    // A line holds together, whatever wrote it: a priced line's amount is its
    // quantity × price in cents as the forms compute it, and no kind takes a
    // quantity of 0 where its form refuses one. A refused line names the
    // goods, and the file stays as it was.
    void linesHoldTogether_data()
    {
        QTest::addColumn<QString>("ywlx");
        QTest::addColumn<QString>("line");     // 商品甲's "total|price|amount" planted; empty: entered by the form
        QTest::addColumn<QString>("refusal");  // empty: posts
        QTest::addColumn<QString>("booked");   // the priced line's amount in t_bill_detail, in size
        const QString zero = "商品【商品甲】的数量不能为0", disagrees = "商品【商品甲】的金额与数量×单价不符";
        // What each rule makes of a line: a priced kind, a kind that values
        // the quantity itself (transfer, surplus), the stocktaking's count.
        const struct
        {
            const char *name;
            const char *line;
            QString priced, quantity, count;
            const char *booked;
        } cases[] = {
            {"quantity -0 with amount 7.50", "-0.0|5|7.5", zero, zero, "", ""},
            {"quantity 0", "0|5|0", zero, zero, "", ""},
            {"quantity 0 at six places", "0.0000004|5|0", zero, zero, "", ""},
            {"no money for the goods", "2|5|0", disagrees, "", "", ""},
            {"amount a cent off", "2|5|10.01", disagrees, "", "", ""},
            {"amount 7.50 off", "2|5|17.5", disagrees, "", "", ""},
            {"7-decimal amount past the cent", "2|5|10.0050001", disagrees, "", "", ""},
            {"7-decimal amount within the cent", "2|5|9.9950001", "", "", "", "10"},
            {"amount within a cent's rounding", "2|5|10.004", "", "", "", "10"},
            {"negative quantity and amount", "-2|5|-10", "", "", "", "10"},
            // No slack that grows with the figures: the six places the line
            // keeps make 333,332.67 and 50,000,000.00 exactly.
            {"amount 50 cents off at 999,999 x 0.333333", "999999|0.333333|333333.17", disagrees, "", "", ""},
            {"amount 25.00 off at 1 x 50,000,000", "1|50000000|50000025", disagrees, "", "", ""},
            {"999,999 x 0.333333 as the forms make it", "999999|0.333333|333332.67", "", "", "", "333332.67"},
            // Typed 0.0123449, the line keeps the price 0.012345 and charges
            // what it keeps: 1000 × 0.012345 is 12.35.
            {"entered with a 7-place price", "", "", "", "", "12.35"},
        };
        for (const PostingKind *k : postingKinds())
            for (const auto &c : cases) {
                const bool priced = k->lineRule == LineRule::Priced;
                if (!priced && !*c.line)
                    continue;  // no price box
                const QString refusal = priced ? c.priced : k->lineRule == LineRule::Quantity ? c.quantity : c.count;
                QTest::newRow(qPrintable(k->ywlx + ": " + c.name))
                    << k->ywlx << QString::fromLatin1(c.line) << refusal
                    << (priced && refusal.isEmpty() ? QString::fromLatin1(c.booked) : QString());
            }
    }
    void linesHoldTogether()
    {
        QFETCH(QString, ywlx);
        QFETCH(QString, line);
        QFETCH(QString, refusal);
        QFETCH(QString, booked);
        const PostingKind *kind = postingKind(ywlx);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        if (line.isEmpty()) {
            const ScratchLineResult added =
                kind->ywlx == "购进调价"
                    ? PriceAdjustmentLines(Sql::connection()).add("1", "1000", "0.0123449", "仓库A")
                    : ScratchLines(Sql::connection(), kind->scratch).add("1", "1000", "0.0123449", "仓库A");
            QVERIFY2(added.added, qPrintable(added.message));
        } else {
            addScratchLine(kind->scratch, "1|仓库A|5|2");
            const QStringList f = line.split('|');
            Sql::exec(QStringLiteral("update %1 set total = %2, price = %3, amount = %4 where goodsid = 1")
                          .arg(kind->scratch, f[0], f[1], f[2]));
        }
        addScratchLine(kind->scratch, "3|仓库A|6|3");
        const QByteArray before = fileBytes(tdb.path());
        const PostingResult r = PostDocument(*kind, everyKindsHeader());
        if (!refusal.isEmpty()) {
            QVERIFY2(r.outcome == PostingResult::Failed, qPrintable(r.message));
            QCOMPARE(r.message, kind->failure + "\n" + refusal);
            QVERIFY(fileBytes(tdb.path()) == before);
            QCOMPARE(rowsText("select count(*) from " + kind->scratch), QStringLiteral("2"));
            return;
        }
        QVERIFY2(r.posted(), qPrintable(r.message + " " + r.error));
        if (!booked.isEmpty())
            QCOMPARE(rowsText("select abs(amount) from t_bill_detail where goodsid = 1"), booked);
    }

    // The settled amount and the discount take cents: what is wrong with a
    // positive number is said as such, a negative one asks for a positive
    // number. Nothing is written.
    void settledAndDiscountTakeCents_data()
    {
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("settled of three places") << "0.001" << "0" << "结算金额最多2位小数" << "cxclcdt3";
        QTest::newRow("discount of three places") << "0" << "0.004" << "优惠金额最多2位小数" << "cxclcdt4";
        QTest::newRow("settled of 100 million") << "100000000" << "0" << "结算金额必须小于100000000" << "cxclcdt3";
        QTest::newRow("discount of 400 nines") << "0" << fourHundredNines << "优惠金额必须小于100000000" << "cxclcdt4";
        QTest::newRow("settled minus alone") << "-" << "0" << "结算金额必须是数字" << "cxclcdt3";
        QTest::newRow("settled inf") << "inf" << "0" << "结算金额必须是数字" << "cxclcdt3";
        QTest::newRow("negative settled") << "-5" << "0" << "结算金额输入正数即可" << "cxclcdt3";
        QTest::newRow("negative discount") << "0" << "-0.5" << "优惠金额输入正数即可" << "cxclcdt4";
    }
    void settledAndDiscountTakeCents()
    {
        QFETCH(QString, settled);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        for (const PostingKind *kind : postingKinds()) {
            if (!kind->account)
                continue;  // a kind without money
            TestDatabase tdb;
            QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
            loadPostingFixture();
            addScratchLine(kind->scratch, "1|仓库A|5|2");
            const QString before = books();
            PostingHeader h = everyKindsHeader();
            h.settled = settled;
            h.discount = discount;
            const PostingResult r = PostDocument(*kind, h);
            QVERIFY2(r.outcome == PostingResult::Refused, qPrintable(kind->ywlx));
            QCOMPARE(r.message, message);
            QCOMPARE(r.focus, focus);
            QCOMPARE(books(), before);
        }
    }

    // The same through the purchase receipt: typed, approved with F8, the
    // message shown and the focus on the box; then two places post.
    void settledBoxOfTheReceipt()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        Dialogs::Script script;
        FormRegistry::setModalRunner([](QDialog *) {});
        addScratchLine("t_buy_rk", "1|仓库A|5|2");
        std::unique_ptr<QDialog> dialog(FormRegistry::create("Tt_buy_rk", nullptr));
        auto *doc = qobject_cast<DocumentForm *>(dialog.get());
        activateWindow(doc);
        doc->cxtxtdt1->setText("供应商甲");
        doc->cxtxtdt3->setText("张三");
        doc->cbb1->setEditText("仓库A");
        doc->cxchckbx1->setChecked(false);
        typeOverSelection(doc->cxclcdt4, "0.004");
        QCOMPARE(doc->cxclcdt3->text(), QStringLiteral("10.00"));
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), QStringLiteral("优惠金额最多2位小数"));
        QCOMPARE(focusName(doc), QStringLiteral("cxclcdt4"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));

        typeOverSelection(doc->cxclcdt4, "0.5");
        typeOverSelection(doc->cxclcdt3, "9.005");
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), QStringLiteral("结算金额最多2位小数"));
        QCOMPARE(focusName(doc), QStringLiteral("cxclcdt3"));
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));

        typeOverSelection(doc->cxclcdt3, "9.5");
        const int said = script.shown.size();
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.size() == said, qPrintable(script.lastText()));
        QCOMPARE(rowsText("select amount, yjs, wjs, yhje from t_bill_header"), QStringLiteral("10|10|0|0.5"));
    }

    // A discount above the document leaves a negative settled amount: it is
    // the discount that is refused, with the document's amount, and the
    // focus goes to it. Nothing is written.
    void discountAboveTheDocument_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("scratch");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("settledShown");
        QTest::newRow("purchase receipt") << "Tt_buy_rk" << "t_buy_rk" << "1308" << "-1302.00";
        QTest::newRow("sales delivery") << "Tt_sale_ck" << "t_sale_ck" << "1308" << "-1302.00";
        QTest::newRow("price adjustment") << "Tt_bill_zk" << "t_buy_tj" << "1308" << "-1302.00";
        QTest::newRow("a cent above") << "Tt_buy_rk" << "t_buy_rk" << "6.01" << "-0.01";
    }
    void discountAboveTheDocument()
    {
        QFETCH(QString, form);
        QFETCH(QString, scratch);
        QFETCH(QString, discount);
        QFETCH(QString, settledShown);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        Dialogs::Script script;
        FormRegistry::setModalRunner([](QDialog *) {});
        addScratchLine(scratch, "1|仓库A|3|2");
        const QString before = books();
        std::unique_ptr<QDialog> dialog(FormRegistry::create(form, nullptr));
        auto *doc = qobject_cast<DocumentForm *>(dialog.get());
        QVERIFY(doc);
        activateWindow(doc);
        doc->cxtxtdt1->setText("供应商甲");
        doc->cxtxtdt3->setText("张三");
        doc->cbb1->setEditText("仓库A");
        doc->cxchckbx1->setChecked(false);
        QCOMPARE(doc->cxclcdt3->text(), QStringLiteral("6.00"));
        typeOverSelection(doc->cxclcdt4, discount);
        QCOMPARE(doc->cxclcdt3->text(), settledShown);
        doc->cxtxtdt4->setFocus();
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.lastText(), QStringLiteral("优惠金额不能大于单据金额6.00"));
        QCOMPARE(QApplication::focusWidget(), doc->cxclcdt4);
        QCOMPARE(books(), before);

        // The whole document taken off still posts.
        typeOverSelection(doc->cxclcdt4, "6");
        const int said = script.shown.size();
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.size() == said, qPrintable(script.lastText()));
        QCOMPARE(rowsText("select amount, yjs, yhje from t_bill_header"), QStringLiteral("6|6|6"));
    }

    // The settled amount follows the discount key by key, so a discount typed
    // too large or with a third place leaves a negative settled amount
    // behind: the discount's own refusal is said, with the focus on it, and
    // nothing is written.
    void discountRefusedBeforeTheSettledAmount_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("scratch");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        const QString tooLarge = QStringLiteral("优惠金额必须小于100000000");
        const QString places = QStringLiteral("优惠金额最多2位小数");
        const struct
        {
            const char *form, *scratch;
        } forms[] = {{"Tt_buy_rk", "t_buy_rk"}, {"Tt_sale_ck", "t_sale_ck"}, {"Tt_bill_zk", "t_buy_tj"}};
        for (const auto &f : forms) {
            QTest::addRow("%s 22 digits", f.form) << f.form << f.scratch << QString(22, '9') << tooLarge;
            QTest::addRow("%s 400 digits", f.form) << f.form << f.scratch << fourHundredNines << tooLarge;
            QTest::addRow("%s 10.005", f.form) << f.form << f.scratch << "10.005" << places;
        }
    }
    void discountRefusedBeforeTheSettledAmount()
    {
        QFETCH(QString, form);
        QFETCH(QString, scratch);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        loadPostingFixture();
        Session::start(2, "张三", tdb.path(), QString());
        Dialogs::Script script;
        FormRegistry::setModalRunner([](QDialog *) {});
        addScratchLine(scratch, "1|仓库A|3|2");
        const QString before = books();
        std::unique_ptr<QDialog> dialog(FormRegistry::create(form, nullptr));
        auto *doc = qobject_cast<DocumentForm *>(dialog.get());
        QVERIFY(doc);
        activateWindow(doc);
        doc->cxtxtdt1->setText("供应商甲");
        doc->cxtxtdt3->setText("张三");
        doc->cbb1->setEditText("仓库A");
        doc->cxchckbx1->setChecked(false);
        doc->cxclcdt4->setFocus();
        doc->cxclcdt4->selectAll();
        typeKeys(doc->cxclcdt4, discount);
        QCOMPARE(doc->cxclcdt4->text(), discount);
        QVERIFY2(doc->cxclcdt3->text().startsWith('-'), qPrintable(doc->cxclcdt3->text()));
        doc->cxtxtdt4->setFocus();
        QTest::keyClick(doc->cxtxtdt4, Qt::Key_F8);
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), doc->cxclcdt4);
        QCOMPARE(books(), before);
    }
};

QTEST_MAIN(TestLineFigures)
#include "tst_linefigures.moc"
