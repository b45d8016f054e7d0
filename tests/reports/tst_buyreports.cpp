#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "formdriving.h"
#include "../documents/postingfixture.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "documents/f_buy_rk.h"
#include "documents/posting.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "reports/f_buy_detail.h"
#include "reports/f_buy_hz.h"
#include "reports/f_jb_cg_detail.h"
#include "masterdata/goodslist.h"
#include "testdatabase.h"

namespace {

QDate daysAgo(int days) { return QDate::currentDate().addDays(-days); }

// Posts one document of a kind: lines "goodsid|store|price|quantity".
void post(const QString &ywlx, const QString &partner, const QString &handler, const QStringList &lines,
          const QDate &date = QDate::currentDate())
{
    // QVERIFY and QVERIFY2 return only from this void helper, so a failed lookup or posting is
    // recorded while the calling test keeps running.
    const PostingKind *kind = postingKind(ywlx);
    QVERIFY(kind);
    // Each line goes into the kind's scratch table before the header is posted. The header always
    // names 仓库A, but each line carries its own store, as in "1|仓库B|6|2".
    for (const QString &line : lines)
        addScratchLine(kind->scratch, line);
    PostingHeader h;
    h.warehouse = QStringLiteral("仓库A");
    h.partner = partner;
    h.handler = handler;
    h.businessDate = date;
    h.operatorId = 1;
    const PostingResult r = PostDocument(*kind, h);
    QVERIFY2(r.posted(), qPrintable(r.message + r.error));
}

// Classes 饮料 > 汽水, 果汁 and 食品; goods 1 可乐 (汽水), 2 橙汁 (果汁),
// 3 面包 (食品), 12 可可 (饮料). Suppliers 供应商甲 (2) and 供应商乙 (4), a
// customer 客户乙 (3); handlers 张三 (2) and 李四 (5).
// Posted: today 供应商甲/张三 receives 10 × 1 at 5 and 4 × 2 at 3; today
// 供应商乙/李四 receives 2 × 1 at 6 (仓库B) and 1 × 12 at 7; today 供应商甲/张三
// returns 3 × 1 at 5; 40 days ago 供应商甲/张三 received 5 × 3 at 2; today
// 客户乙 buys 1 × 2.
void fixture()
{
    // Master data goes in first, because the postings below name these stores, goods, partners and
    // handlers.
    const QStringList rows = {
        "insert into t_store_info (store, parentname, IsBase) values ('仓库A', '全部', 0), ('仓库B', '全部', 0)",
        "insert into t_goods_class (class, parentname, IsBase, bz) values ('饮料', '全部', 0, ''), "
        "('汽水', '饮料', 0, ''), ('果汁', '饮料', 0, ''), ('食品', '全部', 0, '')",
        "insert into t_goods_info (goodsid, goods, class, pym, tm, zbtm, spec, unit, color) values "
        "(1, '可乐', '汽水', 'kl', '6901', 'Z1', '罐', '听', '红'), (2, '橙汁', '果汁', 'cz', '6902', 'Z2', '', '瓶', ''), "
        "(3, '面包', '食品', 'mb', '6903', 'Z3', '', '个', ''), (12, '可可', '饮料', 'kk', '6912', 'Z12', '', '袋', '')",
        "insert into t_company_info (companyid, companyinfo, khmc) values (2, '供应商甲', '供货商'), "
        "(3, '客户乙', '销售商'), (4, '供应商乙', '供货商')",
        "insert into t_user_info (userid, name, userbh) values (2, '张三', 'zs'), (5, '李四', 'ls')",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
    // Today's purchase quantities come to 10 + 4 + 2 + 1 - 3 = 14 and the amounts to 50 + 12 + 12
    // + 7 - 15 = 66. These are the footers later tests check. The sale and the receipt from 40
    // days ago fall outside them.
    post("购进入库", "供应商甲", "张三", {"1|仓库A|5|10", "2|仓库A|3|4"});
    post("购进入库", "供应商乙", "李四", {"1|仓库B|6|2", "12|仓库A|7|1"});
    post("购进退货", "供应商甲", "张三", {"1|仓库A|5|3"});
    post("购进入库", "供应商甲", "张三", {"3|仓库A|2|5"}, daysAgo(40));
    post("销售出库", "客户乙", "张三", {"2|仓库A|9|1"});
}

// The rows as "goodsid×total", sorted.
QStringList lines(Dataset *d)
{
    QStringList out;
    if (!d->isActive())
        return {"<closed>"};
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->valueAt(r, d->fieldIndex("goodsid")).toString() + "×" +
                   QString::number(d->valueAt(r, d->fieldIndex("total")).toDouble());
    out.sort();
    return out;
}

// Sorts a copy so that expected lists can be written in any order and still compare equal to the
// output of lines().
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Returns the index of the first record whose field equals value, or -1 when none does; callers
// QVERIFY the result before using it.
int rowOf(Dataset *d, const QString &field, const QVariant &value)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, d->fieldIndex(field)) == value)
            return r;
    return -1;
}

// A summary form that opens the detail: only its object name, its pickers and
// the shared query's current row are read.
class StandInSummary : public QDialog
{
public:
    explicit StandInSummary(const QString &name)
    {
        setObjectName(name);
        dtp1 = new QDateTimeEdit(this);
        dtp1->setObjectName("dtp1");
        dtp2 = new QDateTimeEdit(this);
        dtp2->setObjectName("dtp2");
    }
    QDateTimeEdit *dtp1;
    QDateTimeEdit *dtp2;
};

// A purchase document form holding the partner box.
class StandInDocument : public QDialog
{
public:
    explicit StandInDocument(const QString &name)
    {
        setObjectName(name);
        cxtxtdt1 = new QLineEdit(this);
        cxtxtdt1->setObjectName("cxtxtdt1");
    }
    QLineEdit *cxtxtdt1;
};

// The price adjustment form as the goods picker sees it: its search combo and
// box, the hidden labels of the picked goods and the quantity and difference.
class StandIn_Tt_bill_zk : public QDialog
{
public:
    StandIn_Tt_bill_zk()
    {
        setObjectName("Tt_bill_zk");
        auto *layout = new QVBoxLayout(this);
        cbb3 = new QComboBox;
        cbb3->setObjectName("cbb3");
        // The items follow the numbering of the host's search modes, which pickerLists sets by
        // index: 0 barcode exact through 4 goods key.
        cbb3->addItems({"按[条码]精确查询", "按[拼音码]模糊查询", "按[商品名称]模糊查询", "按[自编码]精确查询",
                        "按[商品代号]精确查询"});
        cxtxtdt4 = new QLineEdit;
        cxtxtdt4->setObjectName("cxtxtdt4");
        lbl2 = new QLabel;
        lbl2->setObjectName("lbl2");
        // The labels start hidden. A successful pick makes lbl4 visible with its message, while
        // lbl2, lbl3, lbl5 and lbl6 only receive texts.
        lbl2->setVisible(false);
        lbl3 = new QLabel;
        lbl3->setObjectName("lbl3");
        lbl3->setVisible(false);
        lbl4 = new QLabel;
        lbl4->setObjectName("lbl4");
        lbl4->setVisible(false);
        lbl5 = new QLabel;
        lbl5->setObjectName("lbl5");
        lbl5->setVisible(false);
        lbl6 = new QLabel;
        lbl6->setObjectName("lbl6");
        lbl6->setVisible(false);
        cxclcdt1 = new QLineEdit;
        cxclcdt1->setObjectName("cxclcdt1");
        cxclcdt2 = new QLineEdit;
        cxclcdt2->setObjectName("cxclcdt2");
        // Every widget goes into the layout so the dialog shows it and focus can reach cxclcdt2,
        // which pickWritesIntoTheHost checks.
        for (QWidget *w : {static_cast<QWidget *>(cbb3), static_cast<QWidget *>(cxtxtdt4),
                           static_cast<QWidget *>(lbl2), static_cast<QWidget *>(lbl3),
                           static_cast<QWidget *>(lbl4), static_cast<QWidget *>(lbl5), static_cast<QWidget *>(lbl6),
                           static_cast<QWidget *>(cxclcdt1),
                           static_cast<QWidget *>(cxclcdt2)})
            layout->addWidget(w);
    }
    QComboBox *cbb3;
    QLineEdit *cxtxtdt4;
    QLabel *lbl2, *lbl3, *lbl4, *lbl5, *lbl6;
    QLineEdit *cxclcdt1, *cxclcdt2;
};

} // namespace

class TestBuyReports : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // buydetailmode is a global, so it is reset for each test. Clearing the modal runner here
        // and in cleanup stops a lambda that captured a finished test's locals from being called
        // later.
        buydetailmode = 0;
        Session::start(1, "系统管理员", QString(), QString());
        FormRegistry::setModalRunner(nullptr);
    }
    void cleanup() { FormRegistry::setModalRunner(nullptr); }

    void detailModes_data();
    void detailModes();
    void detailSearch_data();
    void detailSearch();
    void menuOpensTodaysLines();
    void deletedGoodsStaysInTheHistory();
    void receiptFormListsItsSupplier();
    void purchaseRanking();
    void handlerSummary();
    void drillDowns_data();
    void drillDowns();
    void drillDownNeedsTheRight_data();
    void drillDownNeedsTheRight();
    void pickerLists_data();
    void pickerLists();
    void pickWritesIntoTheHost_data();
    void pickWritesIntoTheHost();
    void pickOnEmptyListKeepsPicker();
    void pickerSearchesTheRange();
};

// Each caller mode's fixed filter, with the opener it reads.
void TestBuyReports::detailModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opener");   // object name of the stand-in opener
    QTest::addColumn<QString>("value");    // partner box, or the key of the shared query's row
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("title");

    // The five lines posted today to suppliers: both lines of 供应商甲's receipt, both of 供应商乙's and
    // the return. The sale and the 40-day-old receipt are absent.
    const QStringList today{"1×-3", "1×10", "1×2", "12×1", "2×4"};
    QTest::newRow("1: today's purchases") << 1 << "" << "" << today << "采购明细";
    // Mode 3 takes the company key from the shared query's current row (2, 供应商甲) and the range
    // from the summary's pickers, which reach 45 days back, so the old 3×5 receipt is included.
    QTest::newRow("3: a supplier over the summary's range") << 3 << "Tt_company_gz" << "2"
                                                            << QStringList{"1×-3", "1×10", "2×4", "3×5"} << "采购明细";
    // Modes 5 to 7 match the partner name in the opener's cxtxtdt1 over every date. A leading
    // blank or a customer's name gives no row.
    QTest::newRow("5: return form's partner, every date") << 5 << "Tt_buy_th" << "供应商甲"
                                                          << QStringList{"1×-3", "1×10", "2×4", "3×5"} << "采购明细";
    QTest::newRow("6: receipt form's partner") << 6 << "Tt_buy_rk" << "供应商乙" << QStringList{"1×2", "12×1"}
                                               << "采购明细";
    QTest::newRow("7: order form's partner") << 7 << "Tt_buy_dd" << "供应商乙" << QStringList{"1×2", "12×1"}
                                             << "采购明细";
    QTest::newRow("7: blanks around the name find nothing") << 7 << "Tt_buy_dd" << " 供应商乙" << QStringList{}
                                                            << "采购明细";
    QTest::newRow("6: a customer has no purchase lines") << 6 << "Tt_buy_rk" << "客户乙" << QStringList{}
                                                         << "采购明细";
    // Mode 9 leaves the dataset closed, which lines() reports as <closed>.
    QTest::newRow("unknown mode runs nothing") << 9 << "" << "" << QStringList{"<closed>"} << "采购明细";
}

void TestBuyReports::detailModes()
{
    QFETCH(int, mode);
    QFETCH(QString, opener);
    QFETCH(QString, value);
    QFETCH(QStringList, rows);
    QFETCH(QString, title);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    // t_dm->detail is closed before the form is built; the unknown-mode row then expects a closed
    // dataset.
    t_dm->detail->close();
    std::unique_ptr<QDialog> stand;
    if (mode == 3) {
        auto *summary = new StandInSummary(opener);
        // The pickers carry times of 15:00 and 09:00; the form widens them to whole days, 00:00:00
        // and 23:59:59, as checked below.
        summary->dtp1->setDateTime(QDateTime(daysAgo(45), QTime(15, 0)));
        summary->dtp2->setDateTime(QDateTime(QDate::currentDate(), QTime(9, 0)));
        stand.reset(summary);
        // The query returns two rows: company 4, then the bound key. Moving to index 1 makes the
        // key the current row, which shows the form reads the current row and not the first one.
        t_dm->detaildetail->open("select 4 as companyid union all select :k", {{"k", value.toInt()}});
        t_dm->detaildetail->moveTo(1);
    } else if (!opener.isEmpty()) {
        auto *document = new StandInDocument(opener);
        document->cxtxtdt1->setText(value);
        stand.reset(document);
    }
    if (stand)
        stand->show();

    // The mode is set before the form is built, as in every test here.
    buydetailmode = mode;
    Tt_buy_detail form(stand.get());
    form.show();
    QCOMPARE(lines(form.dataset()), sorted(rows));
    QCOMPARE(form.cxlbl5->text(), title);
    // Outside the picker mode, btn1 stays hidden and focus starts in the search box.
    QVERIFY(!form.btn1->isVisible());
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    if (mode == 3) {
        QCOMPARE(form.rangeStart(), QDateTime(daysAgo(45), QTime(0, 0, 0)));
        QCOMPARE(form.rangeEnd(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    } else {
        // Modes 5 to 7 show today although they list every date.
        QCOMPARE(form.rangeStart(), QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    }
    // "查询" replaces the mode's filter by the range.
    form.btn8->click();
    // After 查询 every mode shows the lines in its range. Only mode 3, whose range starts 45 days
    // back, adds the 3×5 receipt.
    QStringList inRange{"1×-3", "1×10", "1×2", "12×1", "2×4"};
    if (mode == 3)
        inRange << "3×5";
    QCOMPARE(lines(form.dataset()), sorted(inRange));
}

// Where the search differs from other reports: the empty key is no condition
// in the fuzzy search but key 0 in the exact one, for "查询" and the tree.
void TestBuyReports::detailSearch_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("node");  // clicked class; empty: "查询"
    QTest::addColumn<QStringList>("rows");

    const QStringList today{"1×-3", "1×10", "1×2", "12×1", "2×4"};
    QTest::newRow("key fuzzy, empty") << 1 << false << "" << "" << today;
    QTest::newRow("key exact, empty") << 1 << true << "" << "" << QStringList{};
    QTest::newRow("key exact") << 1 << true << "12" << "" << QStringList{"12×1"};
    // Fuzzy key 1 returns goods 1 but not goods 12, so even the fuzzy key search matches the whole
    // key.
    QTest::newRow("key fuzzy takes the one key") << 1 << false << "1" << "" << QStringList{"1×-3", "1×10", "1×2"};
    // " k " matches both kl and kk, so the blanks around the text do not block the match. Own code
    // Z1, fuzzy, likewise finds Z1 and Z12 but not Z2.
    QTest::newRow("pinyin fuzzy") << 0 << false << " k " << "" << QStringList{"1×-3", "1×10", "1×2", "12×1"};
    QTest::newRow("name exact") << 2 << true << "橙汁" << "" << QStringList{"2×4"};
    QTest::newRow("barcode exact") << 3 << true << "6912" << "" << QStringList{"12×1"};
    QTest::newRow("own code fuzzy") << 4 << false << "Z1" << "" << QStringList{"1×-3", "1×10", "1×2", "12×1"};
    // A class node covers its child classes: 饮料 brings in the 汽水 and 果汁 goods as well as goods 12
    // itself. Under 全部 only the exact key 2 filters.
    QTest::newRow("tree: class with children") << 0 << false << "" << "饮料" << today;
    QTest::newRow("tree: leaf class") << 0 << false << "" << "汽水" << QStringList{"1×-3", "1×10", "1×2"};
    QTest::newRow("tree: class and search") << 0 << false << "kk" << "饮料" << QStringList{"12×1"};
    QTest::newRow("tree: key exact, empty") << 1 << true << "" << "饮料" << QStringList{};
    QTest::newRow("tree: key fuzzy, empty") << 1 << false << "" << "果汁" << QStringList{"2×4"};
    QTest::newRow("tree: 全部") << 1 << true << "2" << "全部" << QStringList{"2×4"};
}

void TestBuyReports::detailSearch()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QString, node);
    QFETCH(QStringList, rows);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    buydetailmode = 1;
    Tt_buy_detail form;
    form.show();
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    // typeKeys enters the text as key presses; the last check confirms that no rule rewrote it.
    typeKeys(form.cxtxtdt1, text);
    if (node.isEmpty()) {
        QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    } else {
        const auto items = form.tv1->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        form.tv1->setCurrentItem(items.first());
        // tv1Click is called directly after the current item is set, running the class filter
        // together with the search box's condition.
        form.tv1Click();
    }
    QCOMPARE(lines(form.dataset()), sorted(rows));
    QCOMPARE(form.cxtxtdt1->text(), text);  // no rule writes into the box
}

// A goods deleted after its trade: its lines keep its name and codes, so the
// report still finds and names them by barcode and by class.
void TestBuyReports::deletedGoodsStaysInTheHistory()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    // A return of goods 12 gives it a second line, 12×-1, before the goods is deleted. deleteGoods
    // fills refusal when it will not delete.
    post("购进退货", "供应商乙", "李四", {"12|仓库A|7|1"});
    QString refusal;
    QVERIFY2(GoodsList::deleteGoods(tdb.db(), 12, &refusal), qPrintable(refusal));
    QCOMPARE(Sql::scalar("select count(*) from t_goods_info where goodsid=12").toInt(), 0);

    buydetailmode = 1;
    Tt_buy_detail form;
    form.show();
    // Field index 3 with rb2 is the exact barcode search, as in detailSearch_data.
    form.cbb2->setCurrentIndex(3);
    form.rb2->setChecked(true);
    typeKeys(form.cxtxtdt1, "6912");
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(lines(form.dataset()), (QStringList{"12×-1", "12×1"}));
    QCOMPARE(form.dataset()->valueAt(0, form.dataset()->fieldIndex("goods")).toString(), QStringLiteral("可可"));
    QCOMPARE(form.dataset()->valueAt(0, form.dataset()->fieldIndex("unit")).toString(), QStringLiteral("袋"));

    // Field 1 with rb1 and an empty box is the fuzzy key search with no condition, so the class 饮料
    // is the only filter.
    form.cbb2->setCurrentIndex(1);
    form.rb1->setChecked(true);
    form.cxtxtdt1->clear();
    const auto items = form.tv1->findItems("饮料", Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!items.isEmpty());
    form.tv1->setCurrentItem(items.first());
    form.tv1Click();
    QVERIFY(lines(form.dataset()).contains("12×-1"));
}

void TestBuyReports::menuOpensTodaysLines()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    // Without config.ini the field combo starts at 按[拼音码].
    QFile::remove(tdb.filePath("config.ini"));
    QStringList seen;
    // The runner stands in for the modal loop: it shows the dialog, reads its lines and footers,
    // then switches the field to index 3 so the choice is stored for the next opening.
    FormRegistry::setModalRunner([&](QDialog *d) {
        d->show();
        auto *form = qobject_cast<Tt_buy_detail *>(d);
        QVERIFY(form);
        seen = lines(form->dataset());
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("按[拼音码]"));
        // Five records, with quantity 14 and amount 66, the sums worked out at fixture.
        QCOMPARE(form->grid()->footerText("goods"), QStringLiteral("记录:5"));
        QCOMPARE(form->grid()->footerText("total"), QStringLiteral("14.00"));
        QCOMPARE(form->grid()->footerText("amount"), QStringLiteral("66.00"));
        form->cbb2->setCurrentIndex(3);
    });
    QWidget parent;
    // Menu entry N502 opens Tt_buy_detail in mode 1, today's purchases.
    QVERIFY(MainMenu::open("N502", &parent));
    QCOMPARE(buydetailmode, 1);
    QCOMPARE(seen, sorted({"1×-3", "1×10", "1×2", "12×1", "2×4"}));
    // The field chosen is remembered for the next opening.
    FormRegistry::setModalRunner([&](QDialog *d) {
        d->show();
        seen = QStringList{qobject_cast<Tt_buy_detail *>(d)->cbb2->currentText()};
    });
    QVERIFY(MainMenu::open("N502", &parent));
    // Index 3 is 按[条码] on this form.
    QCOMPARE(seen, QStringList{"按[条码]"});
}

// The purchase receipt form's 采购明细 lists its supplier's lines of every date.
void TestBuyReports::receiptFormListsItsSupplier()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    QStringList seen;
    FormRegistry::setModalRunner([&](QDialog *d) {
        d->show();
        seen = lines(qobject_cast<Tt_buy_detail *>(d)->dataset());
    });
    Tt_buy_rk receipt;
    receipt.show();
    // btn15 opens the detail in mode 6 for the name in the partner box. All four of 供应商甲's lines
    // appear, including the old receipt, and none of 供应商乙's.
    receipt.cxtxtdt1->setText("供应商甲");
    receipt.btn15->click();
    QCOMPARE(buydetailmode, 6);
    QCOMPARE(seen, sorted({"1×-3", "1×10", "2×4", "3×5"}));
}

void TestBuyReports::purchaseRanking()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    Tt_buy_hz form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("采购进货排行"));
    // The ranking hides pnl5 and the class tree, and its dataset is the shared t_dm->detaildetail.
    QVERIFY(!form.pnl5->isVisible());
    QVERIFY(!form.tv1->isVisible());
    Dataset *d = form.dataset();
    QCOMPARE(d, t_dm->detaildetail);
    QCOMPARE(d->recordCount(), 3);  // goods 1, 2 and 12; the sale and last month's receipt are left out
    // Receipts and the return summed together; both count for the prices.
    d->moveTo(rowOf(d, "goodsid", 1));
    QCOMPARE(d->asFloat("sl"), 9.0);
    QCOMPARE(d->asFloat("je"), 47.0);
    QCOMPARE(d->asFloat("zdjj"), 5.0);
    QCOMPARE(d->asFloat("zgjj"), 6.0);
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:3"));
    QCOMPARE(form.grid()->footerText("sl"), QStringLiteral("14.00"));
    QCOMPARE(form.grid()->footerText("je"), QStringLiteral("66.00"));

    // "30天" and "查询" reach last month's receipt.
    form.cbb1->setCurrentIndex(4);
    form.btn8->click();
    QCOMPARE(d->recordCount(), 3);
    form.dtp1->setDate(daysAgo(41));
    form.btn8->click();
    QCOMPARE(d->recordCount(), 4);
}

void TestBuyReports::handlerSummary()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    Tt_jb_cg_detail form;
    form.show();
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("经办人采购汇总"));
    Dataset *d = form.dataset();
    QCOMPARE(d, t_dm->jbrdetail);
    // 张三's lines today total 10 + 4 - 3 = 11 for 50 + 12 - 15 = 47, and 李四's total 2 + 1 = 3 for
    // 12 + 7 = 19. The old receipt is outside today's range and the sale is not a purchase.
    QCOMPARE(d->recordCount(), 2);
    d->moveTo(rowOf(d, "userid", 2));
    QCOMPARE(d->asString("name"), QStringLiteral("张三"));
    QCOMPARE(d->asFloat("cgsl"), 11.0);
    QCOMPARE(d->asFloat("cgje"), 47.0);
    d->moveTo(rowOf(d, "userid", 5));
    QCOMPARE(d->asFloat("cgsl"), 3.0);
    QCOMPARE(d->asFloat("cgje"), 19.0);
    QCOMPARE(form.grid()->footerText("cgsl"), QStringLiteral("14.00"));
    QCOMPARE(form.grid()->footerText("cgje"), QStringLiteral("66.00"));
    // No record count anywhere in the footer.
    for (const char *field : {"userid", "name"})
        QCOMPARE(form.grid()->footerText(field), QString());
}

// A double-click on a summary row opens the detail in its mode, over the
// summary's range, for that row's goods or handler alone.
void TestBuyReports::drillDowns_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");

    // The ranking opens the detail in mode 2 filtered by goods; the handler summary opens it in
    // mode 4 filtered by userid. Because the summary range is widened to 40 days back, the 3×5
    // receipt can be reached.
    QTest::newRow("goods ranking") << "Tt_buy_hz" << "goodsid" << 1 << 2 << QStringList{"1×-3", "1×10", "1×2"};
    QTest::newRow("goods ranking, last month's receipt") << "Tt_buy_hz" << "goodsid" << 3 << 2 << QStringList{"3×5"};
    QTest::newRow("handler summary") << "Tt_jb_cg_detail" << "userid" << 2 << 4
                                     << QStringList{"1×-3", "1×10", "2×4", "3×5"};
    QTest::newRow("handler summary, other handler") << "Tt_jb_cg_detail" << "userid" << 5 << 4
                                                    << QStringList{"1×2", "12×1"};
}

void TestBuyReports::drillDowns()
{
    QFETCH(QString, summary);
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    std::unique_ptr<Tt_reportbase> form;
    if (summary == "Tt_buy_hz")
        form.reset(new Tt_buy_hz);
    else
        form.reset(new Tt_jb_cg_detail);
    form->show();
    // Widening the summary to 40 days ago makes goods 3 a ranking row and adds the old receipt to
    // 张三.
    form->dtp1->setDate(daysAgo(40));
    form->btn8->click();

    QStringList seen;
    QDateTime start;
    int modeSeen = 0;
    FormRegistry::setModalRunner([&](QDialog *d) {
        modeSeen = buydetailmode;
        // The detail is created as a child of the summary form.
        QCOMPARE(d->parentWidget(), form.get());
        d->show();
        auto *detail = qobject_cast<Tt_buy_detail *>(d);
        QVERIFY(detail);
        seen = lines(detail->dataset());
        start = detail->rangeStart();
        // 查询 drops the drill-down's key.
        detail->btn8->click();
        // Clicking 查询 inside the runner lists every line in the range, which is more than the
        // drill-down's own rows.
        QVERIFY(detail->dataset()->recordCount() > rows.size());
    });
    Dataset *d = form->dataset();
    const int row = rowOf(d, field, key);
    QVERIFY(row >= 0);
    doubleClickRow(form->grid(), row);
    QCOMPARE(modeSeen, mode);
    QCOMPARE(seen, sorted(rows));
    QCOMPARE(start, QDateTime(daysAgo(40), QTime(0, 0, 0)));
    // The summary keeps its current row.
    QCOMPARE(d->value(field).toInt(), key);
}

void TestBuyReports::drillDownNeedsTheRight_data()
{
    QTest::addColumn<QString>("summary");
    QTest::newRow("goods ranking") << "Tt_buy_hz";
    QTest::newRow("handler summary") << "Tt_jb_cg_detail";
}

void TestBuyReports::drillDownNeedsTheRight()
{
    QFETCH(QString, summary);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    // An operator who may see the summaries but not the purchase lines.
    Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '王五', '007')").finish();
    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, '采购进货排行'), (7, '经办人采购汇总')").finish();
    Session::start(7, "王五", tdb.path(), QString());
    int opened = 0;
    FormRegistry::setModalRunner([&](QDialog *) { ++opened; });
    std::unique_ptr<Tt_reportbase> form;
    if (summary == "Tt_buy_hz")
        form.reset(new Tt_buy_hz);
    else
        form.reset(new Tt_jb_cg_detail);
    form->show();
    // The script captures the refusal so no dialog blocks, and the runner counts openings.
    Dialogs::Script script;
    doubleClickRow(form->grid(), 0);
    QCOMPARE(opened, 0);
    QCOMPARE(script.texts(), QStringList{"您没有[采购进货明细]权限，请联系系统管理赋予权限"});

    // Granting the right in the database is enough for the next double-click, with no session
    // restart, and no further message appears.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, '采购进货明细')").finish();
    doubleClickRow(form->grid(), 0);
    QCOMPARE(opened, 1);
    QCOMPARE(script.shown.size(), 1);
}

// The goods picker's lists, chosen by the host's search mode: receipt lines
// of any date, never returns.
void TestBuyReports::pickerLists_data()
{
    QTest::addColumn<int>("searchMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("barcode exact") << 0 << "6901" << QStringList{"1×10", "1×2"};
    // The exact barcode search needs the whole code, so 690 finds nothing.
    QTest::newRow("barcode exact, part finds nothing") << 0 << "690" << QStringList{};
    QTest::newRow("pinyin fuzzy") << 1 << "k" << QStringList{"1×10", "1×2", "12×1"};
    // Name fuzzy with blanks around 面 still finds 面包's receipt from 40 days back.
    QTest::newRow("name fuzzy, last month's receipt") << 2 << " 面 " << QStringList{"3×5"};
    QTest::newRow("own code exact") << 3 << "Z12" << QStringList{"12×1"};
    QTest::newRow("goods key") << 4 << "3" << QStringList{"3×5"};
    // An empty goods key adds no condition, so all five receipt lines are listed; the return and
    // the sale never appear.
    QTest::newRow("goods key, empty: every receipt line") << 4 << ""
                                                          << QStringList{"1×10", "1×2", "12×1", "2×4", "3×5"};
}

void TestBuyReports::pickerLists()
{
    QFETCH(int, searchMode);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    StandIn_Tt_bill_zk host;
    host.show();
    // The picker reads the host's cbb3 index and cxtxtdt4 text when it is built in mode 8 with the
    // host as its parent.
    host.cbb3->setCurrentIndex(searchMode);
    host.cxtxtdt4->setText(text);
    buydetailmode = 8;
    Tt_buy_detail form(&host);
    form.show();
    QCOMPARE(lines(form.dataset()), sorted(rows));
    // In this mode the title is 调价商品, btn1 (选择商品) is shown and focus goes to the grid.
    QCOMPARE(form.cxlbl5->text(), QStringLiteral("调价商品"));
    QVERIFY(form.btn1->isVisible());
    QCOMPARE(form.focusWidget(), form.grid()->view());
}

// Each way of picking writes the focused line into the host and closes.
void TestBuyReports::pickWritesIntoTheHost_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button 选择商品") << "button";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter in the grid") << "enter";
}

void TestBuyReports::pickWritesIntoTheHost()
{
    QFETCH(QString, how);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    StandIn_Tt_bill_zk host;
    host.show();
    host.cbb3->setCurrentIndex(1);
    // Pinyin kl lists goods 1's two receipts; the one in 仓库B, 2 units at 6, is the one picked.
    host.cxtxtdt4->setText("kl");
    buydetailmode = 8;
    Tt_buy_detail form(&host);
    form.show();
    Dataset *d = form.dataset();
    const int row = rowOf(d, "store", QStringLiteral("仓库B"));
    QVERIFY(row >= 0);
    if (how == "button") {
        // The dataset row is translated to its view row before it is selected.
        form.grid()->setCurrentViewRow(form.grid()->viewRow(row));
        form.btn1->click();
    } else if (how == "double-click") {
        doubleClickRow(form.grid(), row);
    } else {
        form.grid()->setCurrentViewRow(form.grid()->viewRow(row));
        QTest::keyClick(form.grid()->view(), Qt::Key_Return);
    }
    QVERIFY(!form.isVisible());
    // The host receives the goods key, the store, a visible message in lbl4 and quantity 2.00 in
    // cxclcdt1, then focus moves to cxclcdt2.
    QCOMPARE(host.lbl2->text(), QStringLiteral("1"));
    QCOMPARE(host.lbl3->text(), QStringLiteral("仓库B"));
    QVERIFY(host.lbl4->isVisible());
    QCOMPARE(host.lbl4->text(), QStringLiteral("正在调整仓库[仓库B]的商品：可乐..."));
    QCOMPARE(host.cxclcdt1->text(), QStringLiteral("2.00"));
    // The quantity received is kept too, as the bound of the adjusted one,
    // and the line's key, so the lines picked from it are held to it together.
    QCOMPARE(host.lbl5->text(), QStringLiteral("2.00"));
    // lbl6 must equal the text rowsText builds from the IDs of goods 1's lines in 仓库B.
    QCOMPARE(host.lbl6->text(), rowsText("select ID from t_bill_detail where goodsid=1 and store='仓库B'"));
    QCOMPARE(host.focusWidget(), host.cxclcdt2);
}

void TestBuyReports::pickOnEmptyListKeepsPicker()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    StandIn_Tt_bill_zk host;
    host.show();
    host.cbb3->setCurrentIndex(0);
    // Barcode 0000 matches no receipt, so the list is empty. lbl2 is preset to 7 to show that a
    // failed pick leaves the host unchanged.
    host.cxtxtdt4->setText("0000");
    host.lbl2->setText("7");
    buydetailmode = 8;
    Tt_buy_detail form(&host);
    form.show();
    QCOMPARE(form.dataset()->recordCount(), 0);
    Dialogs::Script script;
    // btn1 on an empty list shows 请选择有效调价商品！, keeps the picker open with focus in its search box,
    // and writes nothing into the host.
    form.btn1->click();
    QCOMPARE(script.lastText(), QStringLiteral("请选择有效调价商品！"));
    QVERIFY(form.isVisible());
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    QCOMPARE(host.lbl2->text(), QStringLiteral("7"));
    QVERIFY(!host.lbl4->isVisible());
    QCOMPARE(host.cxclcdt1->text(), QString());
    QCOMPARE(host.lbl5->text(), QString());
    QCOMPARE(host.lbl6->text(), QString());
}

// In the picker, "查询" lists the range's receipts and returns, and a picked
// return line fills the host like a receipt line.
void TestBuyReports::pickerSearchesTheRange()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    fixture();
    StandIn_Tt_bill_zk host;
    host.show();
    host.cbb3->setCurrentIndex(0);
    host.cxtxtdt4->setText("6901");
    buydetailmode = 8;
    Tt_buy_detail form(&host);
    form.show();
    // Field 1 with rb2 is the exact key search. Key 1 over today's range brings in the return line
    // -3 along with the two receipts.
    form.cbb2->setCurrentIndex(1);
    form.rb2->setChecked(true);
    typeKeys(form.cxtxtdt1, "1");
    form.btn8->click();
    Dataset *d = form.dataset();
    QCOMPARE(lines(d), sorted(QStringList({"1×-3", "1×10", "1×2"})));
    // The return line is found by its total, -3.0. Picking it writes -3.00 as both the quantity
    // and the bound, and lbl6 holds the IDs of the return's lines.
    const int row = rowOf(d, "total", -3.0);
    QVERIFY(row >= 0);
    doubleClickRow(form.grid(), row);
    QVERIFY(!form.isVisible());
    QCOMPARE(host.lbl2->text(), QStringLiteral("1"));
    QCOMPARE(host.lbl3->text(), QStringLiteral("仓库A"));
    QCOMPARE(host.cxclcdt1->text(), QStringLiteral("-3.00"));
    QCOMPARE(host.lbl5->text(), QStringLiteral("-3.00"));
    QCOMPARE(host.lbl6->text(), rowsText("select ID from t_bill_detail where ywlx='购进退货'"));
}

QTEST_MAIN(TestBuyReports)
#include "tst_buyreports.moc"
