/*
 * Tests the document-line report Tt_bill_detail on a shop built by loadShop. The shop holds posted
 * purchase, sale, transfer, opening-stock and old-sale documents, a sale of a goods deleted since,
 * a bundling with its split, and one hand-written line. The global billdetailmode decides which
 * lines the form loads on opening; modes 2 to 5 read the shared t_dm datasets and the
 * Tt_store_info pickers. Later queries combine the period box cbb1, the search field cbb2, fuzzy
 * rb1 or exact rb2, the text and the ticked type boxes. Expected rows use capital words that
 * numbered() replaces with the document numbers the postings received.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/storeinfo.h"
#include "masterdata/goodslist.h"
#include "masterdata/openingstock.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "reports/f_bill_detail.h"
#include "salefixture.h"
#include "testdatabase.h"
#include "waitrecorder.h"

namespace {

QDate day(int daysBack) { return QDate::currentDate().addDays(-daysBack); }
QString stamp(int daysBack) { return day(daysBack).toString("yyyy-MM-dd") + " 00:00:00"; }

// The document register as the document-line query reads it: its two date
// pickers; the document is the current row of the shared query billheader.
class StandIn_Tt_store_info : public QWidget
{
public:
    QDateTimeEdit *dtp1 = new QDateTimeEdit(this);
    QDateTimeEdit *dtp2 = new QDateTimeEdit(this);
    StandIn_Tt_store_info()
    {
        // The form is constructed with no pointer to this widget, so the object names must match.
        // Mode 2 takes its range from these two pickers.
        setObjectName("Tt_store_info");
        dtp1->setObjectName("dtp1");
        dtp2->setObjectName("dtp2");
    }
};

// Each number is 0 when its posting was refused, which loadShop checks before going on.
struct Shop
{
    int purchase = 0;   // today, goods 1
    int sale = 0;       // today, goods 2 and 3 to 客户乙 by 张三
    int transfer = 0;   // today, goods 3 from 仓库A to 仓库B
    int opening = 0;    // today, goods 4
    int oldSale = 0;    // three days ago, goods 2 to 客户丙 by 李四
    int gone = 0;       // today, goods 99 to 客户乙 by 张三; the goods deleted since
    BundleTrail bundle; // two days ago: goods 1 and 2 into 饮料套装, one split again
};

// Documents of several business types, a bundling and a splitting as the
// promotion page posts them, a sale of a goods deleted since, and one line
// no posting of this program writes: a type no box stands for, of a goods
// whose texts the line never kept (as an older version left them).
bool loadShop(Shop *shop, QString *error)
{
    loadReportShop();
    // Goods 99 gets stock so it can be sold before it is deleted.
    Sql::exec("insert into t_goods_info (goodsid, goods, class, pym, tm) values (99, '旧货', '食品', 'jh', '6999')");
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (99, 1, 5, 5)");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', 99, 1, 5, 5)");
    // postDocument writes a refusal into error and continues, so the message left is that of the
    // last refused posting.
    shop->purchase = postDocument("购进入库", "供应商甲", "张三", 0, {"1|仓库A|20|10"}, error);
    shop->sale = postDocument("销售出库", "客户乙", "张三", 0, {"2|仓库A|10|2", "3|仓库A|10|1"}, error);
    shop->transfer = postDocument("异动移出", "", "张三", 0, {"3|仓库A|7.5|1"}, error, "仓库B");
    shop->oldSale = postDocument("销售出库", "客户丙", "李四", 3, {"2|仓库A|10|5"}, error);
    shop->gone = postDocument("销售出库", "客户乙", "张三", 0, {"99|仓库A|5|1"}, error);
    OpeningStockEntry entry;
    entry.goodsid = 4;
    entry.price = 3;
    entry.quantity = 5;
    entry.warehouse = "仓库A";
    entry.operatorId = 1;
    const OpeningStockResult opening = OpeningStock::addToGoods(entry);
    shop->opening = opening.bseqid;
    if (!opening.saved() && error)
        *error = opening.message + " " + opening.error;
    // Any refused posting fails the load here, before the goods deletion and the bundling.
    if (!shop->purchase || !shop->sale || !shop->transfer || !shop->oldSale || !shop->gone || !shop->opening)
        return false;
    QString refusal;
    if (!GoodsList::deleteGoods(Sql::connection(), 99, &refusal)) {
        *error = "deleting goods 99: " + refusal;
        return false;
    }
    // One 饮料套装 is made from 2 each of goods 1 and 2 at 15:20 two days back, and one is split an
    // hour later.
    shop->bundle = bundleAndSplit("饮料套装", {"1|2", "2|2"}, "1", "1", QDateTime(day(2), QTime(15, 20)), error);
    // split stays 0 when either the bundling or the split was refused.
    if (!shop->bundle.split)
        return false;
    // Goods 98 has no t_goods_info row, and no type box stands for 积分兑换.
    Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, store, jbrid) "
              "values (950, '积分兑换', '" + stamp(0) + "', 98, 1, 0, -1, 0, '仓库A', 2)");
    return true;
}

// The rows as "bseqid ywlx goodsid:quantity", sorted.
QStringList lines(const Dataset *d)
{
    QStringList out;
    if (!d->isActive())
        return out;
    // arg(double) gives the shortest form, so a total of 2.0 shows as 2 and -2.0 as -2, matching
    // the expected rows.
    for (int r = 0; r < d->recordCount(); ++r)
        out << QStringLiteral("%1 %2 %3:%4")
                   .arg(d->valueAt(r, d->fieldIndex("bseqid")).toString(), d->valueAt(r, d->fieldIndex("ywlx")).toString(),
                        d->valueAt(r, d->fieldIndex("goodsid")).toString())
                   .arg(d->valueAt(r, d->fieldIndex("total")).toDouble());
    out.sort();
    return out;
}

// Returns the distinct ywlx values, sorted; an empty dataset gives an empty list.
QStringList kinds(const Dataset *d)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->valueAt(r, d->fieldIndex("ywlx")).toString();
    out.removeDuplicates();
    out.sort();
    return out;
}

// Document numbers of the shop in place of their names in expected rows.
QString numbered(QString s, const Shop &shop)
{
    // The transfer posts an 异动移入 and an 异动移出 line, while Shop keeps only the number postDocument
    // returned. Each half is therefore looked up by its type, which this shop uses once.
    const auto half = [](const char *ywlx) {
        return Sql::scalar("select bseqid from t_bill_detail where ywlx=:y", {{"y", QString::fromUtf8(ywlx)}}).toString();
    };
    // No replaced word is part of another and the inserted numbers are digits only, so the order
    // of the replacements does not change the result.
    return s.replace("PURCHASE", QString::number(shop.purchase))
        .replace("SALE", QString::number(shop.sale))
        .replace("OLD", QString::number(shop.oldSale))
        .replace("OPENING", QString::number(shop.opening))
        .replace("GONE", QString::number(shop.gone))
        .replace("BUNDLE", QString::number(shop.bundle.bundle))
        .replace("SPLIT", QString::number(shop.bundle.split))
        .replace("BOX", QString::number(shop.bundle.goods))
        .replace("TIN", half("异动移入"))
        .replace("TOUT", half("异动移出"));
}

void tick(Tt_bill_detail &form, const QStringList &captions)
{
    for (QCheckBox *box : form.typeChecks) {
        // "*" ticks every box; otherwise only boxes whose caption is listed are ticked. No box is
        // ever unticked.
        if (captions.contains(box->text()) || captions == QStringList{"*"})
            box->setChecked(true);
    }
}

} // namespace

class TestBillDetail : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The form reads billdetailmode when constructed, so each slot starts from 0 and sets its
        // own mode before building the form.
        billdetailmode = 0;
        Session::start(1, "系统管理员", QString(), QString());
    }
    void typeCondition();
    void modes_data();
    void modes();
    void businessTypes_data();
    void businessTypes();
    void search_data();
    void search();
    void waitTextFollowsTheSwitch();
    void searchFieldWrittenFirst();
    void menuOpensMode1();
};

void TestBillDetail::typeCondition()
{
    // No captions give no condition at all; captions are quoted inside one in() list.
    QCOMPARE(Tt_bill_detail::typeCondition({}), QString());
    QCOMPARE(Tt_bill_detail::typeCondition({"购进入库", "购进退货"}), QStringLiteral("(ywlx in ('购进入库','购进退货'))"));
    // Every box stands for one stored type; the transfer boxes for the stored halves.
    QCOMPARE(StoreInfo::kindBoxes().size(), 18);
    // Each box stands for its own stored type, as the two set sizes of 18 show. The transfer boxes
    // map to the 异动 halves, not to their 移库移入 caption.
    QStringList names, types;
    for (const auto &b : StoreInfo::kindBoxes()) {
        names << b.box;
        types << b.ywlx;
    }
    QCOMPARE(names.toSet().size(), 18);
    QCOMPARE(types.toSet().size(), 18);
    QVERIFY(types.contains("异动移入") && types.contains("异动移出") && !types.contains("移库移入"));
}

void TestBillDetail::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("startBack");
    QTest::addColumn<int>("endBack");

    QTest::newRow("1: today's lines")
        << 1
        << QStringList{"PURCHASE 购进入库 1:10", "SALE 销售出库 2:2",  "SALE 销售出库 3:1", "TOUT 异动移出 3:-1",
                       "TIN 异动移入 3:1",     "OPENING 期初入库 4:5", "950 积分兑换 98:-1", "GONE 销售出库 99:1"}
        << 0 << 0;
    // The register shows the last 30 days; its current row is the old sale.
    QTest::newRow("2: the register's document, whatever its date")
        << 2 << QStringList{"OLD 销售出库 2:5"} << 29 << 0;
    // The bundling takes its components out, hence -2 each; the split in mode 5 puts them back.
    QTest::newRow("3: the bundling's parts") << 3 << QStringList{"BUNDLE 捆绑 1:-2", "BUNDLE 捆绑 2:-2"} << 2 << 2;
    QTest::newRow("4: the same from the bundle log") << 4 << QStringList{"BUNDLE 捆绑 1:-2", "BUNDLE 捆绑 2:-2"} << 2
                                                     << 2;
    QTest::newRow("5: the splitting's parts") << 5 << QStringList{"SPLIT 拆分 1:2", "SPLIT 拆分 2:2"} << 2 << 2;
    // An unknown mode lists nothing, and its range is today.
    QTest::newRow("other: nothing") << 9 << QStringList() << 0 << 0;
}

void TestBillDetail::modes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QFETCH(int, startBack);
    QFETCH(int, endBack);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Shop shop;
    QString error;
    QVERIFY2(loadShop(&shop, &error), qPrintable(error));
    // Numbers are put in before sorting because they change the order.
    for (QString &r : rows)
        r = numbered(r, shop);
    rows.sort();

    StandIn_Tt_store_info store;
    // The picker times are not midnight. The expected range from day 29 00:00:00 to today 23:59:59
    // shows that the form widens the range to whole days.
    store.dtp1->setDateTime(QDateTime(day(29), QTime(8, 0)));
    store.dtp2->setDateTime(QDateTime(day(0), QTime(9, 0)));
    store.show();
    t_dm->billheader->open("select * from t_header order by bseqid");
    // The cursor is moved to the old sale, which is the document mode 2 reads.
    while (!t_dm->billheader->eof() && t_dm->billheader->asInteger("bseqid") != shop.oldSale)
        t_dm->billheader->next();
    t_dm->goodskbdetaildetail->open("select * from t_goods_kb_detail_detail where kb=true");
    t_dm->goodscfdetail->open("select * from t_goods_cf_detail");
    // Closing detail leaves the form's own query as the only thing that can reopen it. lines()
    // returns nothing for a closed dataset, which the "other" row relies on.
    t_dm->detail->close();

    billdetailmode = mode;
    Tt_bill_detail form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("单据明细"));
    QCOMPARE(form.cbb1->currentIndex(), 0);
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    for (QCheckBox *box : form.typeChecks)
        QVERIFY(!box->isChecked());
    QCOMPARE(form.dataset(), t_dm->detail);
    QCOMPARE(lines(form.dataset()), rows);
    QCOMPARE(form.rangeStart(), QDateTime(day(startBack), QTime(0, 0, 0)));
    QCOMPARE(form.rangeEnd(), QDateTime(day(endBack), QTime(23, 59, 59)));

    if (mode == 2) {
        // "查询" for the same document finds it only inside the range shown.
        form.cbb2->setCurrentIndex(2);  // 按[流水号]
        form.rb2->setChecked(true);
        form.cxtxtdt1->setText(QString::number(shop.oldSale));
        form.btn8->click();
        QCOMPARE(lines(form.dataset()), rows);
        // Index 1 narrows the period to yesterday, which leaves out the sale of three days back.
        form.cbb1->setCurrentIndex(1);  // 昨天
        form.btn8->click();
        QCOMPARE(form.dataset()->recordCount(), 0);
    }
}

void TestBillDetail::businessTypes_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("kinds");

    // 积分兑换 has no box, so ticking all 18 boxes leaves it out.
    const QStringList all{"异动移入", "异动移出", "捆绑", "拆分", "期初入库", "积分兑换", "购进入库", "销售出库"};
    QStringList named = all;
    named.removeAll("积分兑换");
    named.sort();
    QStringList everything = all;
    everything.sort();
    QTest::newRow("none: every line") << QStringList() << everything;
    QTest::newRow("opening stock") << QStringList{"期初入库"} << QStringList{"期初入库"};
    // The 移库移入 box selects the stored in-half, 异动移入.
    QTest::newRow("transfer in: the stored in-half") << QStringList{"移库移入"} << QStringList{"异动移入"};
    QTest::newRow("two types") << QStringList{"购进入库", "销售出库"} << QStringList{"购进入库", "销售出库"};
    QTest::newRow("all 18: other types left out") << QStringList{"*"} << named;
    QTest::newRow("a type without lines") << QStringList{"零售退回"} << QStringList();
}

void TestBillDetail::businessTypes()
{
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, kinds);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Shop shop;
    QString error;
    QVERIFY2(loadShop(&shop, &error), qPrintable(error));
    billdetailmode = 1;
    Tt_bill_detail form;
    form.show();
    // Thirty days cover every line of the shop, the oldest being three days back.
    form.cbb1->setCurrentIndex(4);  // 30天
    form.cbb2->setCurrentIndex(1);  // 按[代号], empty: no key condition
    tick(form, ticked);
    // Return in the search box runs the query.
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(::kinds(form.dataset()), kinds);
    // With nothing ticked, the form must list every line of t_bill_detail. With boxes ticked, the
    // count is taken from the grid itself, so only the footer is checked against it.
    const int expected = ticked.isEmpty()
        ? Sql::scalar("select count(*) from t_bill_detail").toInt()
        : form.dataset()->recordCount();
    QCOMPARE(form.dataset()->recordCount(), expected);
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:%1").arg(expected));

    // 按[拼音码], fuzzy, empty: no condition, so every line, also those of
    // goods without a quick-search code and of the deleted goods.
    const auto linesOf = [&form](int goodsid) {
        // Counts the dataset's lines of one goodsid.
        int n = 0;
        for (int r = 0; r < form.dataset()->recordCount(); ++r)
            n += form.dataset()->valueAt(r, form.dataset()->fieldIndex("goodsid")).toInt() == goodsid;
        return n;
    };
    // Goods 98 has no goods row and goods 99 was deleted. The pinyin query below must keep their
    // lines.
    const int withoutCode = linesOf(98), deleted = linesOf(99);
    form.cbb2->setCurrentIndex(0);
    form.btn8->click();
    QCOMPARE(form.dataset()->recordCount(), expected);
    QCOMPARE(linesOf(98), withoutCode);
    QCOMPARE(linesOf(99), deleted);
}

void TestBillDetail::search_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    // Over the last 30 days, no box ticked.
    QTest::newRow("document number, exact") << 2 << true << "SALE" << QStringList{"SALE 销售出库 2:2", "SALE 销售出库 3:1"};
    QTest::newRow("document number, fuzzy finds the one document")
        << 2 << false << "OLD" << QStringList{"OLD 销售出库 2:5"};
    QTest::newRow("partner fuzzy: the partner the column shows")
        << 4 << false << "客户" << QStringList{"GONE 销售出库 99:1", "OLD 销售出库 2:5", "SALE 销售出库 2:2", "SALE 销售出库 3:1"};
    QTest::newRow("partner exact") << 4 << true << "客户丙" << QStringList{"OLD 销售出库 2:5"};
    // Only the transfer's in-half is stored with 仓库B.
    QTest::newRow("warehouse exact: the transfer's in-half") << 5 << true << "仓库B" << QStringList{"TIN 异动移入 3:1"};
    QTest::newRow("handler exact") << 6 << true << "李四" << QStringList{"OLD 销售出库 2:5"};
    // 套装 matches only the bundle goods, which the bundling adds (+1) and the split removes (-1).
    QTest::newRow("goods name fuzzy") << 3 << false << "套装"
                                      << QStringList{"BUNDLE 捆绑 BOX:1", "SPLIT 拆分 BOX:-1"};
    QTest::newRow("barcode exact") << 7 << true << "6904" << QStringList{"OPENING 期初入库 4:5"};
    QTest::newRow("goods key exact") << 1 << true << "4" << QStringList{"OPENING 期初入库 4:5"};
}

void TestBillDetail::search()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Shop shop;
    QString error;
    QVERIFY2(loadShop(&shop, &error), qPrintable(error));
    // The search text is numbered too, because the document-number rows give SALE and OLD.
    text = numbered(text, shop);
    for (QString &r : rows)
        r = numbered(r, shop);
    rows.sort();

    billdetailmode = 1;
    Tt_bill_detail form;
    form.show();
    form.cbb1->setCurrentIndex(4);  // 30天
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
    form.btn8->click();
    QCOMPARE(lines(form.dataset()), rows);
}

void TestBillDetail::waitTextFollowsTheSwitch()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    billdetailmode = 1;
    Tt_bill_detail form;
    WaitRecorder waits;
    form.show();
    // Opening runs its query without showing a wait window.
    QCOMPARE(waits.texts, QStringList());  // opening shows no wait window
    form.btn8->click();
    form.rb2->setChecked(true);
    form.btn8->click();
    // The wait text follows rb1 or rb2 as set at each click.
    QCOMPARE(waits.texts, (QStringList{"正在模糊查询,请稍候...", "正在精确查询,请稍候..."}));

    // A document number that is no whole number: the error, an empty grid.
    form.cbb2->setCurrentIndex(2);
    // In the document-number field, a text that is not a whole number shows one message and leaves
    // the grid empty.
    form.cxtxtdt1->setText("12x");
    Dialogs::Script script;
    form.btn8->click();
    QCOMPARE(script.shown.size(), 1);
    QCOMPARE(form.dataset()->recordCount(), 0);
}

void TestBillDetail::searchFieldWrittenFirst()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Without config.ini, the first form must write its default search field.
    QFile::remove(tdb.filePath("config.ini"));
    billdetailmode = 1;
    {
        Tt_bill_detail form;
        form.show();
        // The search box holds 9 fields, of which index 6 is 按[经办人].
        QCOMPARE(form.cbb2->count(), 9);
        QCOMPARE(Config::ini().readString("CHAXUN", "BILLDETAILCHAXUN"), QStringLiteral("按[拼音码]"));
        form.cbb2->setCurrentIndex(6);
    }
    Tt_bill_detail form;
    form.show();
    QCOMPARE(form.cbb2->currentText(), QStringLiteral("按[经办人]"));
}

void TestBillDetail::menuOpensMode1()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Userid 1, logged in by init(), is given the 单据明细 right that the menu needs.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (1, '单据明细')");
    QString opened;
    int mode = 0;
    // The mode is read inside the runner, so it is the value at the moment the form is opened.
    FormRegistry::setModalRunner([&](QDialog *form) {
        opened = form->metaObject()->className();
        mode = billdetailmode;
    });
    const bool ok = MainMenu::open("N514", nullptr);
    // The runner is reset before the checks, because a failing check returns from the slot.
    FormRegistry::setModalRunner(nullptr);
    QVERIFY(ok);
    QCOMPARE(opened, QStringLiteral("Tt_bill_detail"));
    QCOMPARE(mode, 1);
}

QTEST_MAIN(TestBillDetail)
#include "tst_bill_detail.moc"
