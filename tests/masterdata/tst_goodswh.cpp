/*
 * Drives the goods editor Tt_goods_wh through its widgets over a fresh TestDatabase, and checks
 * the rows each save leaves. The editor's mode comes from the global goodswhmode, set before each
 * form is built: 1 new, 2 modify, 3 copy, 4 and 5 stock entry, 6 import row. Messages are recorded
 * by Dialogs::Script, and modal dialogs such as the class picker are driven through
 * FormRegistry::setModalRunner, which cleanup resets after every test. addGoods seeds goods 1 with
 * three prices and a photo and opens t_dm->goodsinfo, which modes 2 and 3 read from; mode 6 reads
 * t_dm->goodsdr instead.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "masterdata/f_flwh.h"
#include "masterdata/f_goods_info.h"
#include "masterdata/f_goods_wh.h"
#include "masterdata/goodsphoto.h"
#include "masterdata/pricecascade.h"
#include "platform/capturedevice.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "platform/videocap.h"
#include "faults.h"
#include "formdriving.h"
#include "hostiletexts.h"
#include "rowstext.h"
#include "testdatabase.h"

namespace {

int count(const QString &table)
{
    // table is pasted into the SQL, so only fixed test table names are passed.
    return Sql::scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

QVariant goodsValue(int goodsid, const QString &column)
{
    // column is pasted into the query and the key is bound; an invalid result means there is no
    // goods row.
    return Sql::scalar(QStringLiteral("select %1 from t_goods_info where goodsid=:g").arg(column), {{"g", goodsid}});
}

QVariant price(int goodsid, const QString &strategy)
{
    // An invalid QVariant means no price row under that strategy.
    return Sql::scalar("select price from t_goods_price where goodsid=:g and jgcl=:s", {{"g", goodsid}, {"s", strategy}});
}

QString writeJpeg(const TestDatabase &tdb, const QString &name, Qt::GlobalColor colour)
{
    // A 40×30 single-colour JPEG in the test database's folder, used as the file-chooser answer
    // and as addGoods' stored photo.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = tdb.filePath(name);
    image.save(path, "JPG");
    return path;
}

// The class picker, answered by choosing a node, as an operator would.
void answerClassPicker(const QString &node)
{
    // The picker is shown instead of run. It must be a Tt_flwh opened with flwhmode 5; the node is
    // picked by exact text anywhere in the tree and confirmed with btn5, which fills the editor's
    // class.
    FormRegistry::setModalRunner([node](QDialog *d) {
        auto *picker = qobject_cast<Tt_flwh *>(d);
        QVERIFY(picker);
        QCOMPARE(flwhmode, 5);
        picker->show();
        const auto items = picker->tv1->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        picker->tv1->setCurrentItem(items.first());
        picker->btn5->click();
    });
}

void addClasses()
{
    // One class under 全部; the class list later shows both names.
    Sql::exec("insert into t_goods_class (class, parentname, IsBase) values ('饮料', '全部', 0)");
}

// Goods 1 with prices under the three strategies and a photo.
QByteArray addGoods(const TestDatabase &tdb)
{
    // The stored bytes are read back from a real JPEG file, so GoodsPhoto::decode can read what
    // the editor loads.
    QFile f(writeJpeg(tdb, "stored.jpg", Qt::blue));
    f.open(QIODevice::ReadOnly);
    const QByteArray photo = f.readAll();
    // hgprice 9 differs from the 换购价 price 1.25, so the tests can tell which one the editor shows
    // and stores.
    Sql::exec("insert into t_goods_info (goodsid, goods, pym, tm, class, unit, kcsx, dpjf, hg, hgprice, jpg, jpgbs, spjx, zp) "
              "values (1, '可口可乐', 'kkkl', '6901', '饮料', '瓶', 100, 3, 1, 9, :p, '0', 1, 0)",
              {{"p", photo}});
    Sql::exec("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (1, 1, '零售价', 3.5), (1, 2, '会员价', 3.2), "
              "(1, 3, '换购价', 1.25)");
    // Modes 2 and 3 take the goods the shared dataset stands on, so it is reopened after the
    // insert.
    t_dm->goodsinfo->open("select * from t_goods_info");
    return photo;
}

} // namespace

class TestGoodsWh : public QObject
{
    Q_OBJECT

private slots:
    // Tests install modal runners; resetting one after each test keeps it from answering dialogs
    // in the next test.
    void cleanup() { FormRegistry::setModalRunner(nullptr); }
    void modeLayouts_data();
    void modeLayouts();
    void buttonsKeepTheirPlaces();
    void addNewThroughTheControls();
    void modifyKeepsWhatItDoesNotChange();
    void untouchedFiguresKeepTheirPlaces_data();
    void untouchedFiguresKeepTheirPlaces();
    void zeroMemberPriceIsNoPrice();
    void copyMakesAnIndependentGoods();
    void refusedSaves_data();
    void refusedSaves();
    void failedCommitIsReportedAsFailure();
    void numberBoxesRefuse_data();
    void numberBoxesRefuse();
    void typedNumbersStored();
    void stockEntryRefusesAndKeepsTheStock_data();
    void stockEntryRefusesAndKeepsTheStock();
    void keys();
    void classMadeInThePickerGoesBelowTheRoot();
    void classListOpensAndEscClosesOnlyIt();
    void stockEntryNewThenMatchedGoods();
    void stockEntryRefusals();
    void barcodeLookUp();
    void importRowEdit();
    void photoFromTheCamera();
};

void TestGoodsWh::modeLayouts_data()
{
    // Each row gives the window title, the captions of the two price boxes, and whether the
    // stock-entry controls, the key box and tabs 1 and 2 are visible.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("purchase");
    QTest::addColumn<QString>("selling");
    QTest::addColumn<bool>("stockEntry");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("pages");

    QTest::newRow("1") << 1 << "新增" << "参考进价" << "参考售价" << false << false << true;
    QTest::newRow("2") << 2 << "修改" << "参考进价" << "参考售价" << false << true << true;
    QTest::newRow("3") << 3 << "复制新增" << "参考进价" << "参考售价" << false << false << true;
    // Modes 4 and 5 share the stock-entry layout: the two price boxes become initial cost and
    // stock quantity.
    QTest::newRow("4") << 4 << "新品或库存新增" << "初始进价" << "库存数量" << true << false << true;
    QTest::newRow("5") << 5 << "新品或库存新增" << "初始进价" << "库存数量" << true << false << true;
    // Mode 6 hides the two extra pages and shows a reference quantity in place of the selling
    // price.
    QTest::newRow("6") << 6 << "导入修改" << "参考进价" << "参考数量" << false << false << false;
}

void TestGoodsWh::modeLayouts()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, purchase);
    QFETCH(QString, selling);
    QFETCH(bool, stockEntry);
    QFETCH(bool, key);
    QFETCH(bool, pages);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    goodswhmode = mode;
    Tt_goods_wh form;
    form.show();
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.cxlbl15->text(), purchase);
    QCOMPARE(form.cxlbl16->text(), selling);
    QCOMPARE(form.btn4->isVisible(), stockEntry);
    QCOMPARE(form.cxtxtdt10->isVisible(), stockEntry);
    // Widths follow the visible boxes: the barcode box is 169 next to the stock-entry controls and
    // 190 otherwise; the remark box is 190 beside the key box and 450 without it.
    QCOMPARE(form.cxtxtdt6->width(), stockEntry ? 169 : 190);
    QCOMPARE(form.rzgrpbx2->title(),
             stockEntry ? QStringLiteral("库存新增与定价") : QStringLiteral("参考价格与基础价格策略设置"));
    QCOMPARE(form.cxtxtdt9->isVisible(), key);
    QCOMPARE(form.cxtxtdt3->width(), key ? 190 : 450);
    QCOMPARE(form.rzpgcntrl1->isTabVisible(1), pages);
    QCOMPARE(form.rzpgcntrl1->isTabVisible(2), pages);
    // Every mode starts with the focus in the barcode box, the points box at 0, and cxchckbx4 and
    // cxchckbx5 checked.
    QCOMPARE(form.focusWidget(), form.cxtxtdt6);
    QCOMPARE(form.cxtxtdt12->text(), QStringLiteral("0"));
    QVERIFY(form.cxchckbx4->isChecked() && form.cxchckbx5->isChecked());
}

// 保存 and 退出(Esc) stand where they stood in every other mode, and the
// form keeps its size.
void TestGoodsWh::buttonsKeepTheirPlaces()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QRect save, quit;
    QSize size;
    for (int mode = 1; mode <= 6; ++mode) {
        goodswhmode = mode;
        Tt_goods_wh form;
        form.show();
        // Waiting for the window and handling pending events lets the layout settle before the
        // geometry is read.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        const QRect s(form.btn1->mapTo(&form, QPoint(0, 0)), form.btn1->size());
        const QRect q(form.btn2->mapTo(&form, QPoint(0, 0)), form.btn2->size());
        // Mode 1 sets the reference, and each later mode must match its size and the rectangles of
        // both buttons in form coordinates.
        if (mode == 1) {
            save = s, quit = q, size = form.size();
            continue;
        }
        QCOMPARE(form.size(), size);
        QCOMPARE(s, save);
        QCOMPARE(q, quit);
    }
}

void TestGoodsWh::addNewThroughTheControls()
{
    TestDatabase tdb;
    addClasses();
    // With the strategies emptied, the save must create all three, as the count of 3 below shows.
    Sql::exec("delete from t_price_cl");
    goodswhmode = 1;
    Tt_goods_wh form;
    form.show();
    Dialogs::Script script;
    form.cxtxtdt6->setText("6901");
    form.cxtxtdt1->setText(" 可口可乐 ");
    form.cxtxtdt2->setText("500ml");
    form.cxtxtdt4->setText("瓶");
    form.cxtxtdt8->setText("红");
    form.cxtxtdt5->setText("可口可乐公司");
    // Enter in the empty class box opens the class picker, which fills it.
    answerClassPicker("饮料");
    form.cbb2->setFocus();
    // Return in the empty class box opens the picker, which answerClassPicker answers with the
    // class name.
    QTest::keyClick(form.cbb2->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.cbb2->currentText(), QStringLiteral("饮料"));
    form.cxtxtdt7->setText("Z1");
    form.cxtxtdt11->setText("A-01");
    form.cxclcdt8->setText("12");
    form.cxtxtdt13->setText("听");
    form.cxclcdt4->setText("100");
    form.cxclcdt5->setText("5");
    form.cxtxtdt12->clear();
    // The points box keeps only digits, so 2x becomes 2, stored as dpjf 2.
    QTest::keyClicks(form.cxtxtdt12, "2x");
    form.cxclcdt6->setText("2.1");
    form.cxclcdt7->setText("3");
    form.cxclcdt1->setText("3.5");
    // The member price typed with seven places is stored rounded to 3.123457.
    form.cxclcdt2->setText("3.1234567");
    form.cxclcdt3->setText("0.1");
    form.cxchckbx2->setChecked(true);
    form.rzchckbx1->setChecked(true);
    form.cxclcdt9->setText("50");
    form.cxclcdt10->setText("1.5");
    // The script answers the file chooser with the red JPEG; btn12 loads it into the form and its
    // image label.
    script.choosePath(writeJpeg(tdb, "photo.jpg", Qt::red));
    form.btn12->click();
    QVERIFY(!form.photo().isNull());
    QVERIFY(!form.Image1->pixmap(Qt::ReturnByValue).isNull());

    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(form.windowTitle(), QStringLiteral("新增商品"));
    QCOMPARE(count("t_goods_info"), 1);
    const int key = Sql::scalar("select goodsid from t_goods_info").toInt();
    QCOMPARE(key, 1);
    const struct
    {
        const char *column;
        QVariant value;
    } expected[] = {
        {"goods", "可口可乐"}, {"pym", "kkkl"},     {"tm", "6901"},      {"spec", "500ml"}, {"unit", "瓶"},
        {"color", "红"},       {"company", "可口可乐公司"}, {"class", "饮料"}, {"zbtm", "Z1"},   {"gtbh", "A-01"},
        {"hstotal", 12.0},     {"hsunit", "听"},    {"kcsx", 100.0},     {"kcxx", 5.0},     {"dpjf", 2},
        {"ckjj", 2.1},         {"cksj", 3.0},       {"jjtc", 0.1},       {"spjx", 1},       {"spjr", 0},
        {"dpjfqy", 1},         {"zp", 1},           {"hg", 1},           {"hgamount", 50.0}, {"hgprice", 1.5},
        {"jpgbs", "0"},
    };
    for (const auto &e : expected)
        QCOMPARE(goodsValue(key, e.column).toString(), e.value.toString());
    // The stored photo is the form's image encoded by GoodsPhoto::jpegBytes, not the bytes of the
    // chosen file.
    QCOMPARE(goodsValue(key, "jpg").toByteArray(), GoodsPhoto::jpegBytes(form.photo()));
    QCOMPARE(price(key, "零售价").toDouble(), 3.5);
    // Seven places rounded to six, as in the record tests.
    QCOMPARE(price(key, "会员价").toDouble(), 3.123457);
    QCOMPARE(price(key, "换购价").toDouble(), 1.5);
    // All three strategies were created, since the table started empty.
    QCOMPARE(count("t_price_cl"), 3);
    // The shared goods list stands on the new goods.
    QCOMPARE(t_dm->goodsinfo->asInteger("goodsid"), qint64(key));

    // Ready for the next goods: the goods' own boxes are empty, the settings stay.
    QVERIFY(form.isVisible());
    QVERIFY(form.cxtxtdt1->text().isEmpty() && form.cxtxtdt6->text().isEmpty() && form.cbb2->currentText().isEmpty());
    // The reference cost goes back to 0 while the colour and the retail price are kept, and the
    // cxchckbx2 check is cleared.
    QCOMPARE(form.cxclcdt6->text(), QStringLiteral("0"));
    QCOMPARE(form.cxtxtdt8->text(), QStringLiteral("红"));
    QCOMPARE(form.cxclcdt1->text(), QStringLiteral("3.5"));
    QVERIFY(!form.cxchckbx2->isChecked());
    QCOMPARE(form.rzpgcntrl1->currentIndex(), 0);
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    // The second goods is typed over the kept settings, and gets the same photo bytes and colour,
    // so the photo stays in the form too.
    form.cxtxtdt1->setText("雪碧");
    form.cbb2->setEditText("饮料");
    form.btn1->click();
    QCOMPARE(count("t_goods_info"), 2);
    QCOMPARE(goodsValue(2, "jpg").toByteArray(), goodsValue(1, "jpg").toByteArray());
    QCOMPARE(goodsValue(2, "color").toString(), QStringLiteral("红"));
}

void TestGoodsWh::modifyKeepsWhatItDoesNotChange()
{
    TestDatabase tdb;
    const QByteArray photo = addGoods(tdb);
    goodswhmode = 2;
    Tt_goods_wh form;
    form.show();
    // Mode 2 shows the key and formats figures with two places: 100 becomes 100.00 and 3.5 becomes
    // 3.50.
    QCOMPARE(form.cxtxtdt9->text(), QStringLiteral("1"));
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("可口可乐"));
    QCOMPARE(form.cxclcdt4->text(), QStringLiteral("100.00"));
    QCOMPARE(form.cxclcdt1->text(), QStringLiteral("3.50"));
    QCOMPARE(form.cxclcdt10->text(), QStringLiteral("1.25"));  // the strategy price, not hgprice
    QCOMPARE(form.cxtxtdt12->text(), QStringLiteral("3"));
    QVERIFY(form.cxchckbx2->isChecked() && !form.cxchckbx5->isChecked() && form.rzchckbx1->isChecked());
    QCOMPARE(form.photo(), GoodsPhoto::decode(photo));

    Dialogs::Script script;
    form.cxtxtdt1->setText("百事可乐");
    form.cxclcdt1->setText("4");
    // The trade-up box is typed 2 and hg unchecked: the goods' hgprice takes 2 while the 换购价 row
    // keeps 1.25.
    form.cxclcdt10->setText("2");
    form.rzchckbx1->setChecked(false);
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(form.windowTitle(), QStringLiteral("修改商品"));
    QVERIFY(form.isVisible());
    QCOMPARE(goodsValue(1, "goods").toString(), QStringLiteral("百事可乐"));
    QCOMPARE(goodsValue(1, "pym").toString(), QStringLiteral("bskl"));
    QCOMPARE(goodsValue(1, "hgprice").toDouble(), 2.0);
    QCOMPARE(price(1, "零售价").toDouble(), 4.0);
    QCOMPARE(price(1, "换购价").toDouble(), 1.25);
    // The photo was not touched, so the stored bytes stay exactly as inserted.
    QCOMPARE(goodsValue(1, "jpg").toByteArray(), photo);
    QCOMPARE(count("t_goods_price"), 3);
    // The shared dataset is refreshed onto the saved values.
    QCOMPARE(t_dm->goodsinfo->asString("goods"), QStringLiteral("百事可乐"));

    // Clearing the photo of a modified goods takes effect at once.
    form.btn13->click();
    QVERIFY(goodsValue(1, "jpg").isNull());
    // Clearing also empties jpgbs.
    QCOMPARE(goodsValue(1, "jpgbs").toString(), QString());
}

// Figures of four to six places (as the price list or an older version
// leave them) are shown with their places; a box the operator leaves, or
// types back as it shows, keeps its figure exactly when only the remark is
// changed (修改), when the goods is copied (复制新增) and when an import row
// is saved (导入修改). The commission box takes two places when typed, so
// its stored 0.125 is kept, never refused.
void typeOver(QWidget &form, const QString &name, const QString &text);

void TestGoodsWh::untouchedFiguresKeepTheirPlaces_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("typedBack");
    // Six rows: modes 2, 3 and 6, each untouched and typed back.
    for (int mode : {2, 3, 6})
        for (bool typedBack : {false, true})
            QTest::addRow("mode %d, %s", mode, typedBack ? "typed back" : "untouched") << mode << typedBack;
}

void TestGoodsWh::untouchedFiguresKeepTheirPlaces()
{
    QFETCH(int, mode);
    QFETCH(bool, typedBack);
    TestDatabase tdb;
    addGoods(tdb);
    // Figures with two to four places, beyond the two places the boxes show for whole figures.
    Sql::exec("update t_goods_info set ckjj=5.1635, cksj=8.2995, kcsx=100.125, kcxx=1.0055, jjtc=0.125, "
              "hstotal=2.5555, hgamount=10.12, hgprice=1.2345, bz='旧备注'");
    // Retail 3.1635, member 2.9995, trade-up 1.2345.
    Sql::exec("update t_goods_price set price=case jgcl when '零售价' then 3.1635 when '会员价' then 2.9995 else 1.2345 end");
    // The import row carries its own figures, which mode 6 shows and must keep.
    Sql::exec("insert into t_goods_dr (goods, class, unit, tm, price, total, lsj, hyj, kcsx, kcxx, jjtc, pym) values "
              "('雪碧', '饮料', '瓶', '6902', 5.1635, 1.255, 3.1635, 2.9995, 100.125, 1.0055, 0.125, 'xb')");
    // Both datasets are reopened so the form reads the updated figures.
    t_dm->goodsinfo->open("select * from t_goods_info");
    t_dm->goodsdr->open("select * from t_goods_dr");
    const QString goodsFigures = "select hstotal, kcsx, kcxx, ckjj, cksj, jjtc, hgamount, hgprice from t_goods_info "
                                 "where goodsid=:g";
    const QString prices = "select jgcl, price from t_goods_price where goodsid=:g order by jgcl";
    const QString importFigures = "select price, total, lsj, hyj, kcsx, kcxx, jjtc from t_goods_dr";
    // Snapshots taken before the form opens, compared after the save.
    const QString goodsBefore = rowsText(goodsFigures, {{"g", 1}}), pricesBefore = rowsText(prices, {{"g", 1}}),
                  importBefore = rowsText(importFigures);

    goodswhmode = mode;
    Tt_goods_wh form;
    form.show();
    // Mode 6 shows the import row, where cxclcdt7 holds its quantity 1.255 and the split and
    // trade-up boxes are absent; the other modes show the goods row, with cksj in cxclcdt7.
    const QList<QPair<const char *, QString>> shown =
        mode == 6 ? QList<QPair<const char *, QString>>{{"cxclcdt6", "5.1635"}, {"cxclcdt7", "1.255"},
                                                        {"cxclcdt1", "3.1635"}, {"cxclcdt2", "2.9995"},
                                                        {"cxclcdt3", "0.125"},  {"cxclcdt4", "100.125"},
                                                        {"cxclcdt5", "1.0055"}}
                  : QList<QPair<const char *, QString>>{{"cxclcdt6", "5.1635"}, {"cxclcdt7", "8.2995"},
                                                        {"cxclcdt1", "3.1635"}, {"cxclcdt2", "2.9995"},
                                                        {"cxclcdt3", "0.125"},  {"cxclcdt4", "100.125"},
                                                        {"cxclcdt5", "1.0055"}, {"cxclcdt8", "2.5555"},
                                                        {"cxclcdt9", "10.12"},  {"cxclcdt10", "1.2345"}};
    for (const auto &box : shown) {
        auto *edit = form.findChild<QLineEdit *>(box.first);
        QCOMPARE(edit->text(), box.second);
        // Typed back: the box is cleared by key and its own shown text is typed again.
        if (typedBack)
            typeOver(form, box.first, edit->text());
    }
    // Only the remark changes before the save.
    form.cxtxtdt3->selectAll();
    typeText(form.cxtxtdt3, "新备注");
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));

    // Mode 6 writes the remark to the staging row and leaves its figures unchanged.
    if (mode == 6) {
        QCOMPARE(rowsText("select bz from t_goods_dr"), QStringLiteral("新备注"));
        QCOMPARE(rowsText(importFigures), importBefore);
        return;
    }
    // Mode 3 saves a copy as new goods 2, while mode 2 saves goods 1 itself.
    const int key = mode == 2 ? 1 : 2;
    QCOMPARE(goodsValue(key, "bz").toString(), QStringLiteral("新备注"));
    // Whole figure rows and price rows are compared with the snapshots, so any rounding would
    // show.
    QCOMPARE(rowsText(goodsFigures, {{"g", key}}), goodsBefore);
    QCOMPARE(rowsText(prices, {{"g", key}}), pricesBefore);
}

// A member price of 0 is no price: the editor stores no 会员价 row (and
// removes the one a goods had), so the counter charges a member the retail price.
void TestGoodsWh::zeroMemberPriceIsNoPrice()
{
    TestDatabase tdb;
    addGoods(tdb);
    // A member level with no discount and a member with card 8001, so PriceCascade can be asked
    // for a member's price.
    Sql::exec("insert into t_member_dj (hydj, djzk, zkqy) values ('普通', 0, 0)");
    Sql::exec("insert into t_member (memberid, card, member, hydj) values (1, '8001', '张三', '普通')");
    goodswhmode = 2;
    Tt_goods_wh form;
    form.show();
    Dialogs::Script script;
    QCOMPARE(form.cxclcdt2->text(), QStringLiteral("3.20"));
    form.cxclcdt2->selectAll();
    QTest::keyClicks(form.cxclcdt2, "0");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QVERIFY(!price(1, "会员价").isValid());
    QCOMPARE(price(1, "零售价").toDouble(), 3.5);
    // For a member on 会员价 with no such row, PriceCascade falls back to the retail 3.5 and labels
    // it 零售价.
    const PriceCascade::Result charged = PriceCascade::price(Sql::connection(), 1, "饮料", "会员价", "8001");
    QCOMPARE(charged.price, 3.5);
    QCOMPARE(charged.label, QStringLiteral("零售价"));
    form.close();

    // A new goods with a member price of 0 also gets no member row.
    goodswhmode = 1;
    Tt_goods_wh added;
    added.show();
    added.cxtxtdt1->setText("雪碧");
    added.cbb2->setEditText("饮料");
    added.cxclcdt1->selectAll();
    QTest::keyClicks(added.cxclcdt1, "2.5");
    added.cxclcdt2->selectAll();
    QTest::keyClicks(added.cxclcdt2, "0");
    added.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    const int key = Sql::scalar("select goodsid from t_goods_info where goods='雪碧'").toInt();
    QCOMPARE(price(key, "零售价").toDouble(), 2.5);
    QVERIFY(!price(key, "会员价").isValid());
}

void TestGoodsWh::copyMakesAnIndependentGoods()
{
    TestDatabase tdb;
    const QByteArray photo = addGoods(tdb);
    goodswhmode = 3;
    Tt_goods_wh form;
    form.show();
    // The copy shows no key; its save creates a new one.
    QVERIFY(form.cxtxtdt9->text().isEmpty());
    Dialogs::Script script;
    form.cxtxtdt2->setText("1L");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    // The copy closes after its save, unlike modes 1 and 2.
    QVERIFY(!form.isVisible());
    QCOMPARE(count("t_goods_info"), 2);
    QCOMPARE(goodsValue(2, "tm").toString(), QStringLiteral("6901"));
    QCOMPARE(goodsValue(2, "spec").toString(), QStringLiteral("1L"));
    // The photo is compared by decoded image size rather than by bytes.
    QCOMPARE(GoodsPhoto::decode(goodsValue(2, "jpg").toByteArray()).size(), GoodsPhoto::decode(photo).size());
    QCOMPARE(goodsValue(2, "jpgbs").toString(), QStringLiteral("0"));
    QCOMPARE(price(2, "零售价").toDouble(), 3.5);
    QCOMPARE(price(2, "换购价").toDouble(), 1.25);
    // The original's spec stays empty; only the copy has 1L.
    QCOMPARE(goodsValue(1, "spec").toString(), QString());
    // The dataset holds both goods and stands on the copy.
    QCOMPARE(t_dm->goodsinfo->recordCount(), 2);
    QCOMPARE(t_dm->goodsinfo->asInteger("goodsid"), qint64(2));
}

void TestGoodsWh::refusedSaves_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // The split unit is compared after trimming, so " 瓶 " equals the unit 瓶.
    QTest::newRow("split unit equal to the unit") << "cxtxtdt13" << " 瓶 " << "拆零单位不能和基本单位相同！" << "cxtxtdt13";
    QTest::newRow("empty name") << "cxtxtdt1" << "  " << "请输入商品名称" << "cxtxtdt1";
    QTest::newRow("empty class") << "cbb2" << "" << "请输入商品分类" << "cbb2";
    // An emptied number box is refused with a message that names it.
    QTest::newRow("emptied number box") << "cxclcdt4" << "" << "初始化新增失败！\n请输入库存上限" << "cxclcdt4";
    // A comma as decimal mark is not taken as a number.
    QTest::newRow("not a number") << "cxclcdt1" << "3,5" << "初始化新增失败！\n零售价格必须是数字" << "cxclcdt1";
    // Points a piece a shop can mean: a line of a million pieces stays within a member's points.
    QTest::newRow("points too large") << "cxtxtdt12" << "99999999999" << "初始化新增失败！\n单品积分必须小于10000" << "cxtxtdt12";
    // 10000 itself is refused, so the limit is strict.
    QTest::newRow("points 99,999,999") << "cxtxtdt12" << "99999999" << "初始化新增失败！\n单品积分必须小于10000" << "cxtxtdt12";
    QTest::newRow("points at the bound") << "cxtxtdt12" << "10000" << "初始化新增失败！\n单品积分必须小于10000" << "cxtxtdt12";
}

// Nothing is written by a refused save, not even the price strategies.
void TestGoodsWh::refusedSaves()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestDatabase tdb;
    // With the strategies emptied, any partial write would show in the count below.
    Sql::exec("delete from t_price_cl");
    goodswhmode = 1;
    Tt_goods_wh form;
    form.show();
    form.cxtxtdt1->setText("可乐");
    form.cbb2->setEditText("饮料");
    form.cxtxtdt4->setText("瓶");
    // Page 2 is shown before the save so the checks can see the editor go back to page 0 for a
    // refused box there.
    form.rzpgcntrl1->setCurrentIndex(2);
    // cbb2 is a combo box, not a QLineEdit, so findChild returns null and its edit text is set
    // instead.
    if (auto *edit = form.findChild<QLineEdit *>(box))
        edit->setText(text);
    else
        form.cbb2->setEditText(text);
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{message});
    QCOMPARE(count("t_goods_info"), 0);
    QCOMPARE(count("t_price_cl"), 0);
    QCOMPARE(count("t_goods_price"), 0);
    if (!focus.isEmpty()) {
        QWidget *expected = form.findChild<QWidget *>(focus);
        QWidget *w = form.focusWidget();
        // For the combo, the focus lands in its line edit, whose parent is the combo.
        QVERIFY(w == expected || (w && w->parentWidget() == expected));
        // For the split-unit row the page index is not checked.
        if (focus != "cxtxtdt13")
            QCOMPARE(form.rzpgcntrl1->currentIndex(), 0);
    }
    // An empty split unit is accepted whatever the unit.
    if (box == "cxtxtdt13") {
        form.cxtxtdt13->clear();
        form.btn1->click();
        QCOMPARE(count("t_goods_info"), 1);
    }
}

void TestGoodsWh::failedCommitIsReportedAsFailure()
{
    TestDatabase tdb;
    Sql::exec("delete from t_price_cl");
    // The trigger fails every price insert with its own text.
    Sql::exec("create trigger refuse before insert on t_goods_price begin select raise(abort, '磁盘已满'); end");
    goodswhmode = 1;
    Tt_goods_wh form;
    form.show();
    form.cxtxtdt1->setText("可乐");
    form.cbb2->setEditText("饮料");
    Dialogs::Script script;
    form.btn1->click();
    // Exactly one message: the failure, carrying the trigger's text.
    QCOMPARE(script.shown.size(), 1);
    QVERIFY(script.lastText().startsWith("初始化新增失败！"));
    QVERIFY(script.lastText().contains("磁盘已满"));
    QCOMPARE(count("t_goods_info"), 0);
    QCOMPARE(count("t_price_cl"), 0);
    // The typed name stays so the operator can save again.
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("可乐"));
    // The failure leaves no transaction open: the next save works.
    Sql::exec("drop trigger refuse");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(count("t_goods_info"), 1);
}

void typeStockEntry(Tt_goods_wh &form, const QString &name, double price, double quantity, const QString &warehouse);
QVariant one(const QString &sql);

// The operator types over a number box, as one key event per text.
void typeOver(QWidget &form, const QString &name, const QString &text)
{
    QLineEdit *box = form.findChild<QLineEdit *>(name);
    QVERIFY(box);
    box->setFocus();
    box->selectAll();
    // Backspace after selectAll clears the box by a key event, so the box's own key handling takes
    // part.
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty())
        typeText(box, text);
    // A box that dropped or changed keys would fail this comparison.
    QCOMPARE(box->text(), text);
}

// Adds a row per text that the box must refuse: the unstorable ones, blank,
// and -5 and 10.005 where the box has no sign or only cents.
void addRefusedTexts(const char *box, const QString &caption, bool cents, const QString &page = QString())
{
    // The unstorable texts come from hostiletexts; blank and -5 are added for every box.
    QStringList texts = unstorableNumberTexts();
    texts << QString() << QStringLiteral("-5");
    // Boxes limited to cents also refuse three places, as in 10.005.
    if (cents)
        texts << QStringLiteral("10.005");
    for (const QString &text : texts)
        QTest::addRow("%s %s", box, qPrintable(text.left(24))) << box << caption << text << page;
}

void TestGoodsWh::numberBoxesRefuse_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");
    addRefusedTexts("cxclcdt8", "拆零比例", false);
    addRefusedTexts("cxclcdt6", "参考进价", false);
    addRefusedTexts("cxclcdt7", "参考售价", false);
    addRefusedTexts("cxclcdt1", "零售价格", false);
    addRefusedTexts("cxclcdt2", "会员价格", false);
    addRefusedTexts("cxclcdt3", "提成奖金", true);
    addRefusedTexts("cxclcdt4", "库存上限", false);
    addRefusedTexts("cxclcdt5", "库存下限", false);
    addRefusedTexts("cxclcdt9", "换购金额", true, "换购设置");
    addRefusedTexts("cxclcdt10", "换购售价", false, "换购设置");
}

// Every number box of a new goods refuses what it cannot store: the message
// names the box, the box has the focus on its page, and nothing is written.
void TestGoodsWh::numberBoxesRefuse()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, page);

    TestDatabase tdb;
    goodswhmode = 1;
    Tt_goods_wh form;
    activateWindow(&form);
    form.cxtxtdt1->setText("可乐");
    form.cbb2->setEditText("饮料");
    // hg is checked so the two trade-up boxes are checked on save as well.
    form.rzchckbx1->setChecked(true);
    // The trade-up boxes sit on page 2, so that page is shown before typing into them.
    if (!page.isEmpty())
        form.rzpgcntrl1->setCurrentIndex(2);
    typeOver(form, box, text);
    // The test moves away from the box's page, so the check below sees the editor bring that page
    // back with the focus on the box.
    form.rzpgcntrl1->setCurrentIndex(page.isEmpty() ? 2 : 0);
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.shown.size(), 1);
    QVERIFY2(script.lastText().startsWith(QStringLiteral("初始化新增失败！\n")) && script.lastText().contains(caption),
             qPrintable(script.lastText()));
    QCOMPARE(form.focusWidget(), form.findChild<QWidget *>(box));
    QCOMPARE(form.rzpgcntrl1->tabText(form.rzpgcntrl1->currentIndex()), page.isEmpty() ? QStringLiteral("基本信息") : page);
    QCOMPARE(count("t_goods_info"), 0);
    QCOMPARE(count("t_goods_price"), 0);
}

// What the boxes take is stored as typed: full-width digits, a price with
// more places than cents, a points box left empty.
void TestGoodsWh::typedNumbersStored()
{
    TestDatabase tdb;
    goodswhmode = 1;
    Tt_goods_wh form;
    activateWindow(&form);
    form.cxtxtdt1->setText("可乐");
    form.cbb2->setEditText("饮料");
    // Full-width digits are stored as 30.
    typeOver(form, "cxclcdt4", QStringLiteral("３０"));
    // Three places are taken in the cost box, unlike in the commission box.
    typeOver(form, "cxclcdt6", "10.005");
    typeOver(form, "cxclcdt1", "999999.99");
    // An empty points box is stored as 0.
    typeOver(form, "cxtxtdt12", "");
    Dialogs::Script script;
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{"保存成功！"});
    QCOMPARE(goodsValue(1, "kcsx").toDouble(), 30.0);
    QCOMPARE(goodsValue(1, "ckjj").toDouble(), 10.005);
    QCOMPARE(goodsValue(1, "dpjf").toInt(), 0);
    QCOMPARE(price(1, "零售价").toDouble(), 999999.99);
}

void TestGoodsWh::stockEntryRefusesAndKeepsTheStock_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // A quantity of 1000000 is refused as well.
    for (const QString &text : unstorableNumberTexts() + QStringList{"1000000"})
        QTest::addRow("库存数量 %s", qPrintable(text.left(24))) << "cxclcdt7" << "库存数量" << text;
    // A negative initial cost is refused.
    for (const QString &text : unstorableNumberTexts() + QStringList{"-5"})
        QTest::addRow("初始进价 %s", qPrintable(text.left(24))) << "cxclcdt6" << "初始进价" << text;
}

// More stock of an existing goods (mode 5): a refused quantity or price
// leaves the goods' 10 pieces, the document and the cash account as they were.
void TestGoodsWh::stockEntryRefusesAndKeepsTheStock()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    TestDatabase tdb;
    goodswhmode = 5;
    Tt_goods_wh form;
    activateWindow(&form);
    Dialogs::Script script;
    // The first entry adds 10 pieces at 2 into the warehouse.
    typeStockEntry(form, "可口可乐", 2, 10, "一号仓");
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{"保存成功！"});
    const QString before = one("select (select total || '/' || amount from t_stock) || '/' || "
                               "(select group_concat(total) from t_store) || '/' || "
                               "(select count(*) from t_bill_detail) || '/' || "
                               "(select amount from t_yh_detail where yhname='现金')").toString();
    // 10 pieces worth 10 × 2 = 20, 10 in the warehouse, one line, and cash at -20.
    QCOMPARE(before, QStringLiteral("10.0/20.0/10.0/1/-20.0"));

    script.shown.clear();
    // Yes is set in case the same-goods question is asked; only one message appears, so the
    // refusal comes before any question.
    typeStockEntry(form, "可口可乐", 2, 10, "一号仓");
    typeOver(form, box, text);
    script.answer(Dialogs::Answer::Yes);
    form.btn1->click();
    QCOMPARE(script.shown.size(), 1);
    QVERIFY2(script.lastText().startsWith(QStringLiteral("初始化新增失败！\n")) && script.lastText().contains(caption),
             qPrintable(script.lastText()));
    // Focus goes back to the refused box, and the stock snapshot is unchanged.
    QCOMPARE(form.focusWidget(), form.findChild<QWidget *>(box));
    QCOMPARE(one("select (select total || '/' || amount from t_stock) || '/' || "
                 "(select group_concat(total) from t_store) || '/' || "
                 "(select count(*) from t_bill_detail) || '/' || "
                 "(select amount from t_yh_detail where yhname='现金')").toString(), before);
}

// A class made through the editor's "..." without a parent goes below
// "全部", so 全部 in the goods list still shows every goods.
void TestGoodsWh::classMadeInThePickerGoesBelowTheRoot()
{
    TestDatabase tdb;
    addClasses();
    // A session is started for the goods list opened later.
    Session::start(1, "系统管理员", tdb.path(), QString());
    Sql::exec("insert into t_goods_info (goodsid, goods, pym, class) values (7, '可乐', 'kl', '饮料')");
    // The runner clicks btn1 (new), types the name, clicks btn1 again (save, no parent), checks
    // that the class sits under 全部, then selects it and confirms with btn5.
    FormRegistry::setModalRunner([](QDialog *d) {
        auto *picker = qobject_cast<Tt_flwh *>(d);
        QVERIFY(picker);
        activateWindow(picker);
        QTest::mouseClick(picker->btn1, Qt::LeftButton);  // 新增
        // One key event carries the whole text.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日用品"));
        QApplication::sendEvent(picker->edt11, &typed);
        QTest::mouseClick(picker->btn1, Qt::LeftButton);  // 保存, no parent
        const auto items = picker->tv1->findItems(QStringLiteral("日用品"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->parent() ? items.first()->parent()->text(0) : QString(), QStringLiteral("全部"));
        picker->tv1->setCurrentItem(items.first());
        QTest::mouseClick(picker->btn5, Qt::LeftButton);  // 选择
    });
    goodswhmode = 1;
    Tt_goods_wh form;
    form.show();
    Dialogs::Script script;
    QTest::mouseClick(form.btn8, Qt::LeftButton);
    // The runner is cleared before the save so no later dialog is answered by it.
    FormRegistry::setModalRunner(nullptr);
    QCOMPARE(form.cbb2->currentText(), QStringLiteral("日用品"));
    // IsBase 0 with parent 全部.
    QCOMPARE(Sql::scalar("select IsBase || '|' || parentname from t_goods_class where class='日用品'").toString(),
             QStringLiteral("0|全部"));
    form.cxtxtdt1->setText("牙刷");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));

    goodsinfomode = 2;
    Tt_goods_info list;
    list.show();
    // Clicking the top node 全部 lists every goods, including the one under the new class.
    list.tv1->setCurrentItem(list.tv1->topLevelItem(0));
    list.tv1Click();
    QCOMPARE(list.tv1->topLevelItemCount(), 1);
    QCOMPARE(t_dm->goodsinfo->recordCount(), 2);  // 可乐 and 牙刷
}

// The class combo lists the classes: the operator who opens it and presses
// Esc closes the list and keeps the editor with everything typed.
void TestGoodsWh::classListOpensAndEscClosesOnlyIt()
{
    TestDatabase tdb;
    addClasses();
    goodswhmode = 1;
    Tt_goods_wh form;
    form.show();
    form.cxtxtdt1->setText("牙刷");
    // escapeFromOpenList returns the items the open list showed.
    QCOMPARE(escapeFromOpenList(&form, form.cbb2), (QStringList{"全部", "饮料"}));
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("牙刷"));
    QVERIFY(form.isVisible());
    // An Esc without the list open still closes the editor.
    QTest::keyClick(form.cbb2, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

void TestGoodsWh::keys()
{
    TestDatabase tdb;
    goodswhmode = 1;
    Tt_goods_wh form;
    form.show();
    form.cxtxtdt12->clear();
    // Only digits are kept: 1a2.3 becomes 123.
    QTest::keyClicks(form.cxtxtdt12, "1a2.3");
    QCOMPARE(form.cxtxtdt12->text(), QStringLiteral("123"));
    // Keys typed into the class box are ignored, while text set by setEditText is kept.
    QTest::keyClicks(form.cbb2->lineEdit(), "ab1");
    QVERIFY(form.cbb2->currentText().isEmpty());
    form.cbb2->setEditText("饮料");
    form.cbb2->setFocus();
    // Return moves on from the filled class box to cxtxtdt7.
    QTest::keyClick(form.cbb2->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.focusWidget(), form.cxtxtdt7);
    form.cxtxtdt13->setFocus();
    // From the split unit, Return goes to cxclcdt6; from the commission box it goes to the save
    // button.
    QTest::keyClick(form.cxtxtdt13, Qt::Key_Return);
    QCOMPARE(form.focusWidget(), form.cxclcdt6);
    form.cxclcdt3->setFocus();
    QTest::keyClick(form.cxclcdt3, Qt::Key_Return);
    QCOMPARE(form.focusWidget(), form.btn1);
    form.cxtxtdt6->setFocus();
    // Return in the barcode box moves the focus away from it.
    QTest::keyClick(form.cxtxtdt6, Qt::Key_Return);
    QVERIFY(form.focusWidget() != form.cxtxtdt6);
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// Types one goods into an empty stock-entry editor, as an operator would.
void typeStockEntry(Tt_goods_wh &form, const QString &name, double price, double quantity, const QString &warehouse)
{
    form.cxtxtdt6->setText("6901");
    form.cxtxtdt1->setText(name);
    form.cxtxtdt2->setText("500ml");
    form.cxtxtdt4->setText("瓶");
    form.cxtxtdt5->setText("可口可乐公司");
    form.cbb2->setEditText("饮料");
    form.cxtxtdt10->setText(warehouse);
    // QString::number gives 2 for 2.0 and 10 for 10.0.
    form.cxclcdt6->setText(QString::number(price));
    form.cxclcdt7->setText(QString::number(quantity));
    form.cxclcdt1->setText("3.5");
    form.cxtxtdt3->setText("首批");
}

QVariant one(const QString &sql)
{
    return Sql::scalar(sql);
}

// Mode 5 from an empty editor: a new goods with its opening stock, then more
// of the same goods after the question, all on one opening document.
void TestGoodsWh::stockEntryNewThenMatchedGoods()
{
    TestDatabase tdb;
    // User 7 shows up as the userid of the document header.
    Session::start(7, "张三", tdb.path(), QString());
    goodswhmode = 5;
    Tt_goods_wh form;
    form.show();
    Dialogs::Script script;
    typeStockEntry(form, "可口可乐", 2, 10, "一号仓");
    form.btn1->click();
    QCOMPARE(script.texts(), QStringList{"保存成功！"});
    QCOMPARE(count("t_goods_info"), 1);
    const int key = one("select goodsid from t_goods_info").toInt();
    QCOMPARE(goodsValue(key, "ckjj").toDouble(), 2.0);
    // cksj takes the retail price.
    QCOMPARE(goodsValue(key, "cksj").toDouble(), 3.5);  // the retail price
    QCOMPARE(price(key, "零售价").toDouble(), 3.5);
    // Quantity 10, value 10 × 2 = 20, unit price 2.
    QCOMPARE(one("select total || '/' || amount || '/' || price from t_stock").toString(), QStringLiteral("10.0/20.0/2.0"));
    QCOMPARE(one("select store || '/' || total from t_store").toString(), QStringLiteral("一号仓/10.0"));
    QCOMPARE(one("select totalqc || '/' || amountqc from t_jxc").toString(), QStringLiteral("10.0/20.0"));
    // One opening document with value 20, written for user 7.
    QCOMPARE(one("select ywlx || '/' || bz || '/' || amount || '/' || userid from t_bill_header").toString(),
             QStringLiteral("期初入库/期初库存/20.0/7"));
    QCOMPARE(one("select bz from t_bill_detail").toString(), QStringLiteral("首批"));
    QCOMPARE(one("select zc from t_sz_detail").toDouble(), 20.0);
    // Cash carries qcje 20 and amount -20.
    QCOMPARE(one("select qcje || '/' || amount from t_yh_detail where yhname='现金'").toString(), QStringLiteral("20.0/-20.0"));
    // The opening partner row is created once.
    QCOMPARE(one("select count(*) from t_company_info where companyinfo='期初新增'").toInt(), 1);
    QVERIFY(t_dm->stockdetail->isActive());
    // Ready for the next entry.
    QVERIFY(form.isVisible());
    QVERIFY(form.cxtxtdt1->text().isEmpty());
    // The quantity box goes back to 0.
    QCOMPARE(form.cxclcdt7->text(), QStringLiteral("0"));
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);

    // The same goods again: the question comes first; "否" writes nothing.
    script.shown.clear();
    typeStockEntry(form, "可口可乐", 2, 10, "一号仓");
    form.cxclcdt1->setText("9");  // ignored: the goods record stays as it is
    script.answer(Dialogs::Answer::No);
    form.btn1->click();
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(script.shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(script.shown[0].buttons, Dialogs::Buttons::YesNo);
    // The question names the match, and its No choice cancels adding stock.
    QVERIFY(script.shown[0].text.startsWith("【商品信息】中存在相同商品"));
    QVERIFY(script.shown[0].text.contains("选择“否”,取消累加或新增库存"));
    // No writes nothing: still one line.
    QCOMPARE(count("t_bill_detail"), 1);

    script.answer(Dialogs::Answer::Yes);
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(count("t_goods_info"), 1);
    QCOMPARE(price(key, "零售价").toDouble(), 3.5);
    // Yes adds to the same stock, 20 pieces worth 40, with the retail price left as it was.
    QCOMPARE(one("select total || '/' || amount from t_stock").toString(), QStringLiteral("20.0/40.0"));
    // The existing header and money row are updated to 40 instead of new ones being added.
    QCOMPARE(count("t_bill_header"), 1);
    QCOMPARE(count("t_bill_detail"), 2);
    QCOMPARE(one("select amount from t_bill_header").toDouble(), 40.0);
    QCOMPARE(count("t_sz_detail"), 1);
    QCOMPARE(one("select zc from t_sz_detail").toDouble(), 40.0);

    // The same goods with no quantity: nothing to add.
    typeStockEntry(form, "可口可乐", 2, 0, "一号仓");
    form.btn1->click();
    // A matched goods with quantity 0 is refused with this message and nothing is added.
    QCOMPARE(script.lastText(), QString::fromUtf8("【商品信息】中存在相同商品(同条码、同名品名、同规格、同单位、同厂家),无须新增"));
    QCOMPARE(count("t_bill_detail"), 2);
}

void TestGoodsWh::stockEntryRefusals()
{
    TestDatabase tdb;
    goodswhmode = 4;
    Tt_goods_wh form;
    form.show();
    Dialogs::Script script;
    typeStockEntry(form, "雪碧", 2, 5, "");
    form.cxclcdt2->clear();  // an emptied price box counts as 0
    form.rzpgcntrl1->setCurrentIndex(2);
    form.btn1->click();
    // A quantity of 5 needs a warehouse; the editor returns to page 0 with the focus on the
    // warehouse box.
    QCOMPARE(script.texts(), QStringList{"请输入存放仓库"});
    QCOMPARE(form.focusWidget(), form.cxtxtdt10);
    QCOMPARE(form.rzpgcntrl1->currentIndex(), 0);
    QCOMPARE(form.cxclcdt2->text(), QStringLiteral("0"));
    QCOMPARE(count("t_goods_info"), 0);
    QCOMPARE(count("t_company_info"), 1);  // only the fixed partner of a new database

    // A new goods without quantity needs no warehouse and moves no stock.
    form.cxclcdt7->setText("0");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(count("t_goods_info"), 1);
    QCOMPARE(count("t_stock"), 0);
    QCOMPARE(count("t_bill_header"), 0);
    // Still one cash row: no money moved.
    QCOMPARE(one("select count(*) from t_yh_detail where yhname='现金'").toInt(), 1);

    // A write the engine refuses in its own English: the operator reads the
    // failure and its reason in Chinese, never the engine's words or the
    // statement behind them, and nothing of the entry is kept.
    failOn("insert", "t_bill_detail", "UNIQUE constraint failed: t_bill_detail.bseqid");
    // failOn makes the t_bill_detail insert fail with that engine text.
    typeStockEntry(form, "芬达", 2, 5, "一号仓");
    form.btn1->click();
    // The engine's text becomes the Chinese reason after the failure heading.
    QCOMPARE(script.lastText(), QStringLiteral("初始化新增失败！\n数据重复，已有相同的记录"));
    QCOMPARE(count("t_goods_info"), 1);
    QCOMPARE(count("t_stock"), 0);
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("芬达"));
}

// The barcode look-up fills the form from the goods with that barcode.
void TestGoodsWh::barcodeLookUp()
{
    TestDatabase tdb;
    addGoods(tdb);
    goodswhmode = 5;
    Tt_goods_wh form;
    form.show();
    form.cxtxtdt6->setText("6901");
    // btn4 looks up the barcode; a match fills the form and titles it 库存新增.
    form.btn4->click();
    QCOMPARE(form.windowTitle(), QStringLiteral("库存新增"));
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("可口可乐"));
    QCOMPARE(form.cxclcdt1->text(), QStringLiteral("3.50"));
    QCOMPARE(form.cxclcdt4->text(), QStringLiteral("100.00"));
    // An unknown barcode turns the title to 新品新增.
    form.cxtxtdt6->setText("0000");
    form.btn4->click();
    QCOMPARE(form.windowTitle(), QStringLiteral("新品新增"));
}

// Mode 6 edits the current staging row of the import and closes.
void TestGoodsWh::importRowEdit()
{
    TestDatabase tdb;
    Sql::exec("insert into t_goods_dr (goods, class, unit, tm, price, total, lsj, pym) "
              "values ('可乐', '饮料', '瓶', '6901', 2, 10, 3, 'kl'), ('雪碧', '饮料', '瓶', '6902', 2, 5, 3, 'xb')");
    // The dataset stands on the second row (index 1), which mode 6 edits.
    t_dm->goodsdr->open("select * from t_goods_dr order by ID");
    t_dm->goodsdr->moveTo(1);
    goodswhmode = 6;
    Tt_goods_wh form;
    form.show();
    QCOMPARE(form.cxtxtdt1->text(), QStringLiteral("雪碧"));
    QCOMPARE(form.cxclcdt7->text(), QStringLiteral("5.00"));
    Dialogs::Script script;
    form.cxtxtdt1->clear();
    form.btn1->click();
    // An empty name is refused and nothing is saved.
    QCOMPARE(script.texts(), QStringList{"请输入商品名称"});
    form.cxtxtdt1->setText(" 雪碧 ");
    form.cxclcdt7->setText("8");
    form.cxclcdt2->setText("2.8");
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    QVERIFY(!form.isVisible());
    QCOMPARE(one("select goods || '/' || total || '/' || hyj || '/' || pym from t_goods_dr where tm='6902'").toString(),
             QStringLiteral("雪碧/8.0/2.8/xb"));
    QCOMPARE(one("select total from t_goods_dr where tm='6901'").toDouble(), 10.0);
    // The other staging row is untouched, and no goods row is created.
    QCOMPARE(count("t_goods_info"), 0);
    QCOMPARE(t_dm->goodsdr->asString("goods"), QStringLiteral("雪碧"));
}

// A photo taken from the camera is stored as JPEG with the kind flag "0" and
// shown again when the goods is opened.
void TestGoodsWh::photoFromTheCamera()
{
    TestDatabase tdb;
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    // A capture backend that serves one still frame.
    StillImageBackend camera({frame}, {"测试摄像头"});
    Capture::setBackend(&camera);
    goodswhmode = 1;
    {
        Tt_goods_wh form;
        form.show();
        Dialogs::Script script;
        // Not ready yet: no photo.
        form.rzbtbtn2->click();
        QCOMPARE(script.texts(), QStringList{"拍摄照片失败"});
        QVERIFY(form.photo().isNull());
        // rzbtbtn1 opens the driver and the preview; QTRY waits until a frame arrives.
        form.rzbtbtn1->click();
        QVERIFY(form.VideoCap1->DriverOpen());
        QVERIFY(form.VideoCap1->VideoPreview());
        QTRY_VERIFY(!form.VideoCap1->currentFrame().isNull());
        // The capture takes the frame as the photo and writes Capture.jpg to the test database's
        // folder.
        form.rzbtbtn2->click();
        QCOMPARE(form.photo().size(), frame.size());
        QVERIFY(!form.Image1->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(QFile::exists(tdb.filePath("Capture.jpg")));
        form.cxtxtdt1->setText("可乐");
        form.cbb2->setEditText("饮料");
        form.btn1->click();
        QCOMPARE(script.lastText(), QStringLiteral("保存成功！"));
    }
    // The form is gone by now, so the backend can be cleared.
    Capture::setBackend(nullptr);
    QCOMPARE(goodsValue(1, "jpgbs").toString(), QStringLiteral("0"));
    QVERIFY(goodsValue(1, "jpg").toByteArray().startsWith("\xff\xd8"));

    // Reopened so mode 2 loads the saved goods and its photo.
    t_dm->goodsinfo->open("select * from t_goods_info");
    goodswhmode = 2;
    Tt_goods_wh again;
    again.show();
    QCOMPARE(again.photo().size(), frame.size());
    QVERIFY(!again.Image1->pixmap(Qt::ReturnByValue).isNull());
}

QTEST_MAIN(TestGoodsWh)
#include "tst_goodswh.moc"
