/*
 * Tests the document register form Tt_store_info against a small shop database that shop() fills
 * with numbered documents of many kinds. Each test opens the register in a caller mode by setting
 * the global storeinfomode before the form is built. It then drives the search boxes, date presets
 * and buttons, and reads the listed document numbers back from the shared t_dm->billheader
 * dataset. Printouts replaces the print presenter, records each print or preview and extracts the
 * rendered PDF's text with pdftotext. RegisterSession replaces the modal runner, so a document
 * form that opens the register runs scripted steps inside it; the import tests use this to check
 * what lands in the scratch tables.
 */
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "formdriving.h"
#include "operatorrights.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "common/datetext.h"
#include "common/gbktext.h"
#include "database/f_dm.h"
#include "documents/f_buy_rk.h"
#include "documents/f_store_info.h"
#include "documents/posting.h"
#include "documents/storeinfo.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "postingfixture.h"
#include "testdatabase.h"
#include "waitrecorder.h"

#include <algorithm>
#include <memory>

namespace {

// Taken once at start-up, so every test and every data row compares against the same day.
const QDate Today = QDate::currentDate();
// Yesterday at 18:30 in stored form. It is the qxfsrq of documents 12, 112 and 200 and the fsrq
// the hand-over caller row selects, which ties those three together.
const QString Handover = DateText::stored(QDateTime(Today.addDays(-1), QTime(18, 30, 0)));

// Posts the lines "goodsid|store|price|quantity" as a document of the kind,
// with 张三 as handler; the document number.
int post(const QString &ywlx, const QString &partner, const QString &warehouse, const QStringList &lines,
         const QDate &day = Today, int operatorId = 2, const QString &inWarehouse = QString())
{
    // An unknown kind stops the whole run instead of failing one test, because the numbers shop()
    // compares depend on every earlier posting.
    const PostingKind *kind = postingKind(ywlx);
    if (!kind)
        qFatal("no posting kind %s", qPrintable(ywlx));
    // The lines go into the kind's scratch table first; PostDocument reads them from there, and
    // after a posting the scratch table is empty again.
    for (const QString &line : lines)
        addScratchLine(kind->scratch, line);
    PostingHeader h;
    h.partner = partner;
    h.warehouse = warehouse;
    h.inWarehouse = inWarehouse;
    h.handler = QStringLiteral("张三");
    h.businessDate = day;
    h.operatorId = operatorId;
    // The returned bseqid is what the fixture checks. For the transfer it is the number of the
    // incoming half.
    const PostingResult r = PostDocument(*kind, h);
    if (!r.posted())
        qFatal("posting %s failed: %s %s", qPrintable(ywlx), qPrintable(r.message), qPrintable(r.error));
    return r.bseqid;
}

// A document header as the cashier and the bundling write them (they post
// outside the document forms), at a time of day.
void insertHeader(int bseqid, const QString &ywlx, const QDateTime &fsrq, const QVariant &companyid,
                  const QString &store, int userid, const QString &qxfsrq = QString())
{
    // fsrq and czrq share one value and the amount is always 10. An empty qxfsrq is stored as
    // NULL, so only the documents given a hand-over belong to one.
    Sql::exec("insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, store, userid, qxfsrq) "
              "values (:b, :y, :f, :f, :c, 10, :s, :u, :q)",
              {{"b", bseqid}, {"y", ywlx}, {"f", DateText::stored(fsrq)}, {"c", companyid}, {"s", store},
               {"u", userid}, {"q", qxfsrq.isEmpty() ? QVariant() : QVariant(qxfsrq)}});
}

// Seconds and minutes default to zero, so at(day, 0) is the first second of the day.
QDateTime at(const QDate &day, int h, int m = 0, int s = 0)
{
    return QDateTime(day, QTime(h, m, s));
}

// The shop of the posting tests, a second operator 李四, and documents of
// every sort, today unless said:
//   1 购进入库 供应商甲 仓库A (张三)      2 销售出库 客户乙 仓库A (李四)
//   3 采购订单 供应商甲: 商品甲 3 x 4, 商品乙 1 x 6
//   4 销售订单 客户乙: 商品甲 2 x 9, 商品丙 1 x 5
//   5 异动移出 仓库A -> 6 异动移入 仓库B
//   7 采购订单 供应商甲, 400 days ago: 商品甲 5 x 3
//   8 采购订单 客户乙
//   12 零售出库 10:00, 112 零售退回 11:00 (both of yesterday's hand-over, no partner, 仓库A)
//   120 捆绑 12:00 (李四, 仓库B, no partner), 130 a kind outside the boxes (no partner)
//   200 零售出库 30 days ago, of yesterday's hand-over
void shop(const TestDatabase &tdb)
{
    // Order matters: the fixture and the second user come before the session, and the posts run in
    // sequence so their numbers come out as compared. A failed QCOMPARE here returns from shop and
    // marks the test failed, leaving the later documents missing.
    loadPostingFixture();
    // User 3 is the operator of document 2 and of header 120, which is why the operator search for
    // 李 finds exactly those two.
    Sql::exec("insert into t_user_info (userid, name, userbh) values (3, '李四', 'ls')");
    Session::start(2, "张三", tdb.path(), QString());
    QCOMPARE(post("购进入库", "供应商甲", "仓库A", {"1|仓库A|5|2"}), 1);
    QCOMPARE(post("销售出库", "客户乙", "仓库A", {"1|仓库A|8|1"}, Today, 3), 2);
    QCOMPARE(post("采购订单", "供应商甲", "", {"1||4|3", "2||6|1"}), 3);
    QCOMPARE(post("销售订单", "客户乙", "", {"1||9|2", "3||5|1"}), 4);
    // The transfer's number is that of its incoming half.
    QCOMPARE(post("异动移出", "", "仓库A", {"3|仓库A||1"}, Today, 2, "仓库B"), 6);
    // Dated 400 days back, so it is outside every list of today. It still shows up in caller mode
    // 6 and in the purchase receipt's import list, which ignore the date.
    QCOMPARE(post("采购订单", "供应商甲", "", {"1||3|5"}, Today.addDays(-400)), 7);
    // A purchase order whose partner is a customer. An exact partner search with the box
    // cxchckbx14 finds it, and the sales delivery's import list leaves it out.
    QCOMPARE(post("采购订单", "客户乙", "", {"2||1|1"}), 8);
    // Written directly with a NULL companyid, so these documents have no partner; both carry the
    // hand-over stamp.
    insertHeader(12, "零售出库", at(Today, 10), QVariant(), "仓库A", 2, Handover);
    insertHeader(112, "零售退回", at(Today, 11), QVariant(), "仓库A", 2, Handover);
    insertHeader(120, "捆绑", at(Today, 12), QVariant(), "仓库B", 3);
    // No kind box covers this kind, so ticking every box drops 130 from the list.
    insertHeader(130, "其它单据", at(Today, 13), QVariant(), "仓库A", 2);
    // Thirty days old, so only the hand-over mode (10) lists it alongside 12 and 112.
    insertHeader(200, "零售出库", at(Today.addDays(-30), 9), QVariant(), "仓库A", 2, Handover);
}

std::unique_ptr<Tt_store_info> openRegister(int mode)
{
    // The form reads this global while it is being built, so it must be set before construction.
    storeinfomode = mode;
    std::unique_ptr<Tt_store_info> form(new Tt_store_info);
    activateWindow(form.get());
    return form;
}

// The document numbers the register lists, in ascending order.
QList<int> listed()
{
    // An inactive dataset yields an empty list, so modes that open no list compare equal to
    // IdList{}.
    QList<int> ids;
    Dataset *ds = t_dm->billheader;
    if (!ds->isActive())
        return ids;
    const int column = ds->fieldIndex("bseqid");
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, column).toInt();
    // Sorted, so the comparisons ignore the grid's own row order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Makes the listed document current, as a click on its row does.
bool selectDocument(Tt_store_info &form, int bseqid)
{
    // Returns false when the number is not listed. Otherwise it reports whether the grid followed
    // the dataset to a current row, as a click would leave it.
    Dataset *ds = t_dm->billheader;
    const int column = ds->fieldIndex("bseqid");
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->valueAt(row, column).toInt() == bseqid) {
            ds->moveTo(row);
            return form.cxgrd1->currentViewRow() >= 0;
        }
    return false;
}

void closeCallerQueries()
{
    // Runs before every test and data row. It closes the caller queries one row may have opened,
    // so the next one does not open the register on a stale caller row. t_dm can still be null
    // before the first database opens.
    if (!t_dm)
        return;
    for (const char *name : {"jsdetaildetail", "szdetaildetail", "yfjsdetail", "ysjsdetail", "qxjb"})
        t_dm->query(name)->close();
}

// The sales delivery as far as the register uses it: the partner box, the
// settled amount and the line grid over the scratch table t_sale_ck.
class StandIn_Tt_sale_ck : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *cxtxtdt1;
    QLineEdit *cxclcdt3;
    DataGrid *cxgrd1;

    // The dialog and its widgets carry the object names the register and its import code look up:
    // the partner box, the settled amount and the grid's view.
    StandIn_Tt_sale_ck()
    {
        setObjectName("Tt_sale_ck");
        cxtxtdt1 = new QLineEdit(this);
        cxtxtdt1->setObjectName("cxtxtdt1");
        cxclcdt3 = new QLineEdit(this);
        cxclcdt3->setObjectName("cxclcdt3");
        cxgrd1 = new DataGrid(this);
        cxgrd1->setObjectName("cxgrd1");
        cxgrd1->view()->setObjectName("cxgrdbtblvwGrid1DBTableView1");
        cxgrd1->addColumn("代号", "goodsid");
        cxgrd1->addColumn("商品名称", "goods");
        cxgrd1->addColumn("数量", "total", "0.00");
        cxgrd1->addColumn("出库单价", "price", "0.00");
        cxgrd1->addColumn("金额", "amount", "0.00");
        cxgrd1->setFooterVisible(true);
        // The footer sums quantity and amount and counts goods, in the same formats the register's
        // own grids use.
        cxgrd1->addFooterItem(SummaryKind::Sum, "total", "0.00");
        cxgrd1->addFooterItem(SummaryKind::Sum, QString(), "0.00", "amount");
        cxgrd1->addFooterItem(SummaryKind::Count, "goods", "记录:0");
        cxgrd1->addFooterItem(SummaryKind::Sum, "amount", "0.00");
        // Bound to t_dm->saleck, the dataset the import refreshes. The tests read its recordCount
        // to see whether the delivery was shown the new lines.
        cxgrd1->setDataset(t_dm->saleck);
        auto *column = new QVBoxLayout(this);
        column->addWidget(cxtxtdt1);
        column->addWidget(cxclcdt3);
        column->addWidget(cxgrd1);
        // Opened at construction, so lines added to t_sale_ck before the dialog is built show at
        // once.
        t_dm->saleck->open("select * from t_sale_ck");
    }
};

// Records what the print item would print or preview, and renders it.
struct Printouts : PrintTemplates::Presenter
{
    // One entry per call, in call order, as the action followed by the template name.
    QStringList calls;  // "print 购进入库", "preview 库存盈亏"
    QString pdf;        // the last one, rendered

    // Owned by each Printouts, so the rendered file is removed along with it.
    QTemporaryDir dir;
    // Installs itself while it lives and removes itself on destruction, so later tests never reach
    // a destroyed presenter.
    Printouts() { PrintTemplates::setPresenter(this); }
    ~Printouts() override { PrintTemplates::setPresenter(nullptr); }

    // Renders to the same out.pdf each time, overwriting it, then reads the text back with
    // pdftotext in layout mode. A failed render only warns, and the checks on pdf then fail. If
    // pdftotext cannot run, pdf stays empty.
    void render(const QDomDocument &tpl, const Dataset *data)
    {
        QString error;
        const QString path = dir.filePath("out.pdf");
        if (!PrintTemplates::renderToPdf(tpl.documentElement(), data, path, &error))
            qWarning("render failed: %s", qPrintable(error));
        QProcess p;
        p.start("pdftotext", {"-layout", path, "-"});
        p.waitForFinished(30000);
        pdf = QString::fromUtf8(p.readAllStandardOutput());
    }
    void print(QWidget *, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        calls << "print " + name;
        render(tpl, data);
    }
    void preview(QWidget *, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        calls << "preview " + name;
        render(tpl, data);
    }
    // A design call is only recorded and nothing is rendered, so pdf keeps the text of the last
    // printout.
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design " + name;
    }
};

using IdList = QList<int>;

} // namespace

// Needed so the QTest data columns can hold IdList values through addColumn<IdList> and QFETCH.
Q_DECLARE_METATYPE(IdList)

class TestStoreInfo : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and before each data row.
    void init() { closeCallerQueries(); }

    void search_data();
    void search();
    void waitTextFollowsTheSearchKind();
    void serialNumberTakesDigitsOnly();
    void searchFieldIsRemembered();
    void presets_data();
    void presets();
    void callerModes_data();
    void callerModes();
    void retailModesThenEveryKind();
    void drillDownOpensTheLinesBehindTheRight();
    void reprint_data();
    void reprint();
    void retailReprintGoesToTheReceiptPrinter();
    void printTheList();
    void importIntoPurchaseReceipt_data();
    void importIntoPurchaseReceipt();
    void importIntoSalesDelivery();
    void failedImportLeavesTheLines();
    void plantedOrderLines_data();
    void plantedOrderLines();
};

// --- search -----------------------------------------------------------------------

void TestStoreInfo::search_data()
{
    QTest::addColumn<QStringList>("boxes");
    // The index is a position in StoreInfo::searchFields(); search() checks that the combo box
    // caption matches it.
    QTest::addColumn<int>("field");  // 0 往来单位, 1 流水号, 2 仓库, 3 经办人
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<IdList>("expected");

    // The eighteen kind boxes of the register, named as the form names them.
    const QStringList allBoxes = {"cxchckbx1",  "cxchckbx2",  "cxchckbx3",  "cxchckbx4",  "cxchckbx5",  "cxchckbx6",
                                  "cxchckbx7",  "cxchckbx8",  "cxchckbx9",  "cxchckbx10", "cxchckbx11", "cxchckbx12",
                                  "cxchckbx13", "cxchckbx14", "cxchckbx15", "cxchckbx16", "cxchckbx17", "cxchckbx18"};
    // Every document dated today, that is, all but 7 (400 days old) and 200 (30 days old).
    const IdList today = {1, 2, 3, 4, 5, 6, 8, 12, 112, 120, 130};
    QTest::newRow("no box, empty number: every document of the day") << QStringList{} << 1 << false << "" << today;
    QTest::newRow("every box: all but a kind outside them")
        << allBoxes << 1 << false << "" << IdList{1, 2, 3, 4, 5, 6, 8, 12, 112, 120};
    QTest::newRow("移库移入 and 移库移出 list the transfer halves")
        << QStringList{"cxchckbx12", "cxchckbx13"} << 1 << false << "" << IdList{5, 6};
    // From this row and the next, cxchckbx1 lists the purchase receipt, cxchckbx8 the retail sale,
    // and cxchckbx17 and cxchckbx18 the bundle.
    QTest::newRow("购进入库 and 零售出库") << QStringList{"cxchckbx1", "cxchckbx8"} << 1 << false << "" << IdList{1, 12};
    QTest::newRow("捆绑 and 拆分") << QStringList{"cxchckbx17", "cxchckbx18"} << 1 << false << "" << IdList{120};
    // Even a fuzzy search matches the serial number whole: 12 does not bring in 112 or 120.
    QTest::newRow("number fuzzy 12 finds 12 only") << QStringList{} << 1 << false << "12" << IdList{12};
    QTest::newRow("number exact 112") << QStringList{} << 1 << true << "112" << IdList{112};
    // Box 1 allows only the purchase receipt while the number names a retail sale, so both
    // conditions together match nothing.
    QTest::newRow("number and kind that disagree") << QStringList{"cxchckbx1"} << 1 << true << "12" << IdList{};
    // 供应 matches 供应商甲 on documents 1 and 3; 7 has the same partner but is not dated today.
    QTest::newRow("partner fuzzy 供应") << QStringList{} << 0 << false << "供应" << IdList{1, 3};
    // The text is trimmed before matching, so the surrounding spaces do not stop 客户 from matching
    // 客户乙 on 2, 4 and 8.
    QTest::newRow("partner fuzzy, trimmed") << QStringList{} << 0 << false << " 客户 " << IdList{2, 4, 8};
    // An empty box narrows nothing: documents without a partner stay listed.
    QTest::newRow("partner fuzzy empty: every document") << QStringList{} << 0 << false << "" << today;
    QTest::newRow("partner exact empty: every document") << QStringList{} << 0 << true << "" << today;
    QTest::newRow("partner exact and order kind")
        << QStringList{"cxchckbx14"} << 0 << true << "客户乙" << IdList{8};
    // An exact search needs the whole name, so a part of one matches nothing.
    QTest::newRow("partner exact, part of a name") << QStringList{} << 0 << true << "客户" << IdList{};
    // Only the incoming half of the transfer (6) and the bundle (120) carry 仓库B.
    QTest::newRow("warehouse fuzzy B") << QStringList{} << 2 << false << "B" << IdList{6, 120};
    // Purchase and sales headers keep no warehouse; the lines do.
    QTest::newRow("warehouse exact 仓库A") << QStringList{} << 2 << true << "仓库A" << IdList{12, 112, 130};
    // The documents whose operator is 李四: the delivery posted as user 3 and header 120.
    QTest::newRow("operator fuzzy 李") << QStringList{} << 3 << false << "李" << IdList{2, 120};
    // Combines an operator with kind boxes: of 张三's documents, only the two retail ones pass boxes
    // 8 and 9.
    QTest::newRow("operator exact 张三 with retail boxes")
        << QStringList{"cxchckbx8", "cxchckbx9"} << 3 << true << "张三" << IdList{12, 112};
}

void TestStoreInfo::search()
{
    QFETCH(QStringList, boxes);
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(IdList, expected);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);

    // Mode 1 opens with today's documents, so every row starts from the full list of the day.
    auto form = openRegister(1);
    for (const QString &name : boxes) {
        auto *box = form->findChild<QCheckBox *>(name);
        QVERIFY2(box, qPrintable(name));
        box->click();
        QVERIFY(box->isChecked());
    }
    form->cbb2->setCurrentIndex(field);
    QCOMPARE(form->cbb2->currentText(), StoreInfo::searchFields().at(field).caption);
    // rb2 selects exact matching; rb1, the fuzzy one, is on when the form opens.
    if (exact)
        form->rb2->click();
    // The register must open with the focus in the search box, so typing reaches it without a
    // click.
    QCOMPARE(form->focusWidget(), form->cxtxtdt1);
    typeKeys(form->cxtxtdt1, text);
    QCOMPARE(form->cxtxtdt1->text(), text);
    // Return in the search box runs the search, as the search button does.
    QTest::keyClick(form->cxtxtdt1, Qt::Key_Return);
    QCOMPARE(listed(), expected);
    // The footer counts and sums what is listed.
    QCOMPARE(form->cxgrd1->footerText("companyinfo"), QStringLiteral("记录:%1").arg(expected.size()));
}

void TestStoreInfo::waitTextFollowsTheSearchKind()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    auto form = openRegister(1);
    // Records the text of each wait notice the form shows while it searches.
    WaitRecorder waits;
    form->btn8->click();
    form->rb2->click();
    form->btn8->click();
    // Each search button press shows one notice, and its wording follows the fuzzy or exact choice
    // made just before.
    QCOMPARE(waits.texts, (QStringList{"正在模糊查询,请稍候...", "正在精确查询,请稍候..."}));
}

void TestStoreInfo::serialNumberTakesDigitsOnly()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    auto form = openRegister(1);
    // Field 1 is the serial number, which narrows what the box accepts.
    form->cbb2->setCurrentIndex(1);
    // Letters, spaces and signs are dropped as they are typed, so "1a2 -" leaves "12"; a typed
    // Chinese character is refused as well.
    QTest::keyClicks(form->cxtxtdt1, "1a2 -");
    typeKeys(form->cxtxtdt1, "号");
    QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("12"));
    QTest::keyClick(form->cxtxtdt1, Qt::Key_Backspace);
    QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("1"));
    // Another field takes any text.
    form->cbb2->setCurrentIndex(0);
    QVERIFY(form->cxtxtdt1->text().isEmpty());
    QTest::keyClicks(form->cxtxtdt1, "a1");
    QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("a1"));
}

void TestStoreInfo::searchFieldIsRemembered()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    {
        // With no saved setting, the partner field comes first.
        auto form = openRegister(1);
        QCOMPARE(form->cbb2->currentText(), QStringLiteral("按[往来单位]"));
        form->cbb2->setCurrentIndex(2);
    }
    // Closing the form, at the end of the inner scope, saves the chosen field's caption under
    // CHAXUN/STOREINFOCHAXUN.
    QCOMPARE(Config::ini().readString("CHAXUN", "STOREINFOCHAXUN"), QStringLiteral("按[仓库]"));
    auto form = openRegister(1);
    QCOMPARE(form->cbb2->currentText(), QStringLiteral("按[仓库]"));
    // Only the field is remembered: a new form still starts with fuzzy matching and no kind box
    // ticked.
    QVERIFY(form->rb1->isChecked());
    for (QCheckBox *box : form->kindBoxes)
        QVERIFY(!box->isChecked());
}

// --- date presets ---------------------------------------------------------------------

void TestStoreInfo::presets_data()
{
    // Index in cbb1; index 0 is the free range 指定时间段.
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");

    // If today is 15 March, 本月 runs from 1 March to 15 March, 上月 from 1 February to the last day
    // of February, and 前月 from 1 January to 31 January.
    const QDate month(Today.year(), Today.month(), 1);
    const QDate year(Today.year(), 1, 1);
    QTest::newRow("昨天") << 1 << Today.addDays(-1) << Today.addDays(-1);
    QTest::newRow("前天") << 2 << Today.addDays(-2) << Today.addDays(-2);
    // Seven days including today: with today the 15th, the range is the 9th to the 15th.
    QTest::newRow("7天") << 3 << Today.addDays(-6) << Today;
    QTest::newRow("30天") << 4 << Today.addDays(-29) << Today;
    QTest::newRow("本月") << 5 << month << Today;
    QTest::newRow("上月: to the last day of last month") << 6 << month.addMonths(-1) << month.addDays(-1);
    QTest::newRow("前月") << 7 << month.addMonths(-2) << month.addMonths(-1).addDays(-1);
    QTest::newRow("本年") << 8 << year << Today;
    QTest::newRow("去年: to 31 December") << 9 << year.addYears(-1) << year.addDays(-1);
    QTest::newRow("前年") << 10 << year.addYears(-2) << year.addYears(-1).addDays(-1);
}

void TestStoreInfo::presets()
{
    QFETCH(int, preset);
    QFETCH(QDate, start);
    QFETCH(QDate, end);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Session::start(2, "张三", tdb.path(), QString());
    // The database is not given shop(), so only the five headers below exist.
    Sql::exec("insert into t_user_info (userid, name, userbh) values (2, '张三', 'zs')");
    // Each edge of the range, just inside and just outside.
    insertHeader(1, "零售出库", at(start.addDays(-1), 23, 59, 59), QVariant(), "仓库A", 2);
    insertHeader(2, "零售出库", at(start, 0), QVariant(), "仓库A", 2);
    insertHeader(3, "零售出库", at(end, 23, 59, 59), QVariant(), "仓库A", 2);
    insertHeader(4, "零售出库", at(end.addDays(1), 0), QVariant(), "仓库A", 2);
    insertHeader(5, "零售出库", at(Today, 12), QVariant(), "仓库A", 2);

    auto form = openRegister(1);
    const IdList first = listed();
    // Mode 1 opens with today's documents, so 5 is listed before any preset is chosen.
    QVERIFY(first.contains(5));
    form->cbb1->setCurrentIndex(preset);
    // A preset sets the start to midnight and the end to 23:59:59 of its last day.
    QCOMPARE(form->dtp1->dateTime(), at(start, 0));
    QCOMPARE(form->dtp2->dateTime(), at(end, 23, 59, 59));
    QCOMPARE(listed(), first);  // not until 查询
    // The serial number field with an empty box gives no search condition, so only the dates and
    // kinds filter.
    form->cbb2->setCurrentIndex(1);  // no search condition
    form->btn8->click();
    // Header 5 is listed only when the range ends today, as with 7天 or 本年, and not with 昨天 or 上月.
    IdList expected{2, 3};
    if (end == Today)
        expected << 5;
    QCOMPARE(listed(), expected);

    // 指定时间段 keeps the dates.
    form->cbb1->setCurrentIndex(0);
    QCOMPARE(form->dtp1->dateTime(), at(start, 0));
    QCOMPARE(form->dtp2->dateTime(), at(end, 23, 59, 59));
}

// --- caller modes -------------------------------------------------------------------------

void TestStoreInfo::callerModes_data()
{
    QTest::addColumn<int>("mode");
    // Opened with a one-row select before the register is built, as if the caller had chosen that
    // row.
    QTest::addColumn<QString>("callerQuery");  // the shared query whose row the caller chose
    QTest::addColumn<QString>("callerRow");    // its select
    QTest::addColumn<bool>("opens");
    QTest::addColumn<IdList>("expected");

    QTest::newRow("1 menu: today's documents")
        << 1 << "" << "" << true << IdList{1, 2, 3, 4, 5, 6, 8, 12, 112, 120, 130};
    QTest::newRow("2 cashier: today's retail") << 2 << "" << "" << true << IdList{12, 112};
    QTest::newRow("3 retail return: today's retail") << 3 << "" << "" << true << IdList{12, 112};
    // Each caller mode lists only the document named by its caller's row, from the query it reads.
    QTest::newRow("4 payables detail") << 4 << "jsdetaildetail" << "select 3 as bseqid" << true << IdList{3};
    QTest::newRow("5 receivables detail") << 5 << "jsdetaildetail" << "select 2 as bseqid" << true << IdList{2};
    QTest::newRow("6 income and expense: whatever its date")
        << 6 << "szdetaildetail" << "select 7 as bseqid" << true << IdList{7};
    QTest::newRow("7 customer settlement") << 7 << "jsdetaildetail" << "select 1 as bseqid" << true << IdList{1};
    QTest::newRow("8 payables settlement") << 8 << "yfjsdetail" << "select 8 as bseqid" << true << IdList{8};
    QTest::newRow("9 receivables settlement") << 9 << "ysjsdetail" << "select 4 as bseqid" << true << IdList{4};
    // The caller's query is open but has no row, so the register opens an empty list.
    QTest::newRow("9 a caller with no row") << 9 << "ysjsdetail" << "select 4 as bseqid where 0" << true << IdList{};
    // The hand-over mode lists every document stamped with the hand-over, 200 included though it
    // is 30 days old.
    QTest::newRow("10 drawer hand-over: every document of it")
        << 10 << "qxjb" << QString("select '%1' as fsrq").arg(Handover) << true << IdList{12, 112, 200};
    // Mode 11 opens an empty list when no purchase receipt is open to receive an import.
    QTest::newRow("11 without a purchase receipt open") << 11 << "" << "" << true << IdList{};
    // Modes 0 and 13 leave billheader closed.
    QTest::newRow("0 opens no list") << 0 << "" << "" << false << IdList{};
    QTest::newRow("13 opens no list") << 13 << "" << "" << false << IdList{};
}

void TestStoreInfo::callerModes()
{
    QFETCH(int, mode);
    QFETCH(QString, callerQuery);
    QFETCH(QString, callerRow);
    QFETCH(bool, opens);
    QFETCH(IdList, expected);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    // Closed first, so isActive afterwards shows only what the form itself opened.
    t_dm->billheader->close();
    if (!callerQuery.isEmpty())
        t_dm->query(callerQuery)->open(callerRow);

    WaitRecorder waits;
    auto form = openRegister(mode);
    QCOMPARE(form->mode(), mode);
    QCOMPARE(t_dm->billheader->isActive(), opens);
    QCOMPARE(listed(), expected);
    // The import button is visible only in mode 11 among these modes.
    QCOMPARE(form->btn3->isVisibleTo(form.get()), mode == 11);
    QCOMPARE(waits.texts.contains("正在打开结算单据目录，请稍候..."), mode == 10);
    // The dates start as today, whole days.
    QCOMPARE(form->dtp1->dateTime(), at(Today, 0));
    QCOMPARE(form->dtp2->dateTime(), at(Today, 23, 59, 59));
}

void TestStoreInfo::retailModesThenEveryKind()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    auto form = openRegister(2);
    // The cashier mode opens with today's retail documents only.
    QCOMPARE(listed(), (IdList{12, 112}));
    // A search with no box ticked and no condition lists every kind, so the retail limit holds
    // only for the opening list.
    form->cbb2->setCurrentIndex(1);
    form->btn8->click();
    QCOMPARE(listed(), (IdList{1, 2, 3, 4, 5, 6, 8, 12, 112, 120, 130}));
}

// --- drill-down ----------------------------------------------------------------------------

void TestStoreInfo::drillDownOpensTheLinesBehindTheRight()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    Dialogs::Script script;
    QStringList opened;
    // The runner records the dialog's name, the global billdetailmode and the register's current
    // document, instead of running the dialog.
    FormRegistry::setModalRunner([&](QDialog *d) {
        opened << QStringLiteral("%1 mode %2 document %3")
                      .arg(d->objectName())
                      .arg(billdetailmode)
                      .arg(t_dm->billheader->asInteger("bseqid"));
    });
    // Without the lines form nothing opens and nothing is asked.
    FormRegistry::remove("Tt_bill_detail");
    {
        auto form = openRegister(1);
        // Selecting a listed document that exists must succeed even with the lines form
        // unregistered.
        QVERIFY(selectDocument(*form, 4));
        doubleClickCurrentRow(form->cxgrd1);
        QVERIFY(opened.isEmpty());
        QVERIFY(script.shown.isEmpty());
    }

    FormRegistry::add("Tt_bill_detail", [](QWidget *parent) -> QDialog * {
        auto *d = new QDialog(parent);
        d->setObjectName("Tt_bill_detail");
        return d;
    });
    // Reset, so the mode recorded below must have been set by the register.
    billdetailmode = 0;
    auto form = openRegister(1);
    QVERIFY(selectDocument(*form, 4));
    doubleClickCurrentRow(form->cxgrd1);
    QVERIFY(opened.isEmpty());
    // Operator 2 lacks the right, so the register shows a message and opens nothing.
    QCOMPARE(script.lastText(), QStringLiteral("您没有[单据明细]权限，请联系系统管理赋予权限"));

    grant(2, "单据明细");
    doubleClickCurrentRow(form->cxgrd1);
    // Once granted, a double click opens the lines form in mode 2 on document 4.
    QCOMPARE(opened, QStringList{"Tt_bill_detail mode 2 document 4"});

    FormRegistry::remove("Tt_bill_detail");
    FormRegistry::setModalRunner(nullptr);
}

// --- reprint -----------------------------------------------------------------------------------

void TestStoreInfo::reprint_data()
{
    QTest::addColumn<int>("bseqid");
    // "0" previews, "1" prints through the print dialog; "none" writes no config.ini and expects
    // nothing at all.
    QTest::addColumn<QString>("prints");  // [PRINTS] PRINTS; "none": no config.ini
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("text");    // the title of the printout
    QTest::addColumn<QStringList>("goods");  // the document's lines

    QTest::newRow("purchase receipt, preview")
        << 1 << "0" << QStringList{"preview 购进入库"} << "采购入库单" << QStringList{"商品甲"};
    QTest::newRow("purchase receipt, print dialog")
        << 1 << "1" << QStringList{"print 购进入库"} << "采购入库单" << QStringList{"商品甲"};
    QTest::newRow("sales order")
        << 4 << "0" << QStringList{"preview 销售订单"} << "销售订单" << QStringList{"商品甲", "商品丙"};
    QTest::newRow("transfer, incoming half")
        << 6 << "0" << QStringList{"preview 异动移入"} << "移库调拨单" << QStringList{"商品丙"};
    // The stocktaking document 盘点盈亏 prints with the template named 库存盈亏.
    QTest::newRow("stocktaking prints 库存盈亏")
        << 140 << "0" << QStringList{"preview 库存盈亏"} << "库存盈亏单" << QStringList{"商品乙"};
    QTest::newRow("without config.ini nothing") << 1 << "none" << QStringList{} << "" << QStringList{};
    QTest::newRow("bundle prints 捆绑") << 120 << "0" << QStringList{"preview 捆绑"} << "商品捆绑单" << QStringList{"商品甲"};
    // A retail sale is not printed through a template; the receipt printer test covers it.
    QTest::newRow("retail sale: not through a template") << 12 << "0" << QStringList{} << "" << QStringList{};
    // Document 150 has a header but no lines, so nothing is printed or previewed.
    QTest::newRow("a document without lines: nothing") << 150 << "0" << QStringList{} << "" << QStringList{};
}

void TestStoreInfo::reprint()
{
    QFETCH(int, bseqid);
    QFETCH(QString, prints);
    QFETCH(QStringList, calls);
    QFETCH(QString, text);
    QFETCH(QStringList, goods);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    // Extra headers: 140 with partner 1 and 150 with partner 2 and no store.
    insertHeader(140, "盘点盈亏", at(Today, 14), 1, "仓库A", 2);
    insertHeader(150, "采购订单", at(Today, 15), 2, "", 2);
    // Headers written directly have no lines, so one line each is added for 140, 120 and 12, all
    // at price, quantity and amount 1.
    const QString line = "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, price, total, amount, store, userid) "
                         "values (:b, :y, :f, :g, 1, 1, 1, '仓库A', 2)";
    Sql::exec(line, {{"b", 140}, {"y", "盘点盈亏"}, {"f", DateText::stored(at(Today, 14))}, {"g", 2}});
    Sql::exec(line, {{"b", 120}, {"y", "捆绑"}, {"f", DateText::stored(at(Today, 12))}, {"g", 1}});
    Sql::exec(line, {{"b", 12}, {"y", "零售出库"}, {"f", DateText::stored(at(Today, 10))}, {"g", 1}});
    if (prints != "none")
        QVERIFY(Config::ini().writeString("PRINTS", "PRINTS", prints));
    else
        QVERIFY(!Config::exists());

    // Installed before the form is built, so every print call lands in it.
    Printouts printouts;
    storeinfomode = 1;
    auto form = openRegister(1);
    QVERIFY(selectDocument(*form, bseqid));
    form->btn2->click();
    QCOMPARE(printouts.calls, calls);
    if (!text.isEmpty()) {
        QVERIFY2(printouts.pdf.contains(text), qPrintable(printouts.pdf));
        // The document printed is the one chosen, with its lines.
        const QRegularExpression number(QStringLiteral("单号：\\s*%1\\s").arg(bseqid));
        QVERIFY2(printouts.pdf.contains(number), qPrintable(printouts.pdf));
        for (const QString &g : goods)
            QVERIFY2(printouts.pdf.contains(g), qPrintable(g + " missing in:\n" + printouts.pdf));
        // The template name is the word after the space in the first call, for example 购进入库 out of
        // "preview 购进入库".
        QVERIFY(QFile::exists(PrintTemplates::templatePath(calls.first().section(' ', 1))));
    }
    // The register still lists what it listed.
    QCOMPARE(t_dm->billheader->asInteger("bseqid"), bseqid);
}

// A retail document is reprinted as the text receipt on the port t_jbsz names;
// a port that cannot be opened reaches the operator.
void TestStoreInfo::retailReprintGoesToTheReceiptPrinter()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    // A line of 2 at 2.5, amount 5, so the receipt has a total to print.
    Sql::exec("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, price, total, amount, store, userid) "
              "values (12, '零售出库', :f, 1, 2.5, 2, 5, '仓库A', 2)",
              {{"f", DateText::stored(at(Today, 10))}});
    // These settings point the receipt printer at port LPT1, which the PORTS section below maps to
    // a file.
    Sql::exec("update t_jbsz set BINGKOU = 1, BINGKOUJIEKOU = 'LPT1', USBKOU = 0");
    const QString device = tdb.filePath("lp0");
    {
        QFile f(device);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(Config::ini().writeString("PORTS", "LPT1", device));

    Dialogs::Script script;
    storeinfomode = 1;
    auto form = openRegister(1);
    QVERIFY(selectDocument(*form, 12));
    form->btn2->click();
    QVERIFY2(script.shown.isEmpty(), qPrintable(script.texts().join('\n')));
    QFile printed(device);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QString text = Gbk::decode(printed.readAll());
    // The receipt is GBK text with CRLF line ends and a 合计: total line.
    QVERIFY2(text.contains(QStringLiteral("合计:")) && text.contains(QStringLiteral("\r\n")), qPrintable(text));

    // The port now names a path that does not exist.
    QVERIFY(Config::ini().writeString("PORTS", "LPT1", tdb.filePath("no-such-device")));
    form->btn2->click();
    // One message reaches the operator, and the file is not created: the port is opened without
    // creating it.
    QCOMPARE(script.shown.size(), 1);
    QVERIFY(!QFile::exists(tdb.filePath("no-such-device")));
}

void TestStoreInfo::printTheList()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    QVERIFY(Config::ini().writeString("PRINTS", "PRINTS", "0"));
    Printouts printouts;
    auto form = openRegister(1);
    QVERIFY(form->pm1);
    // The print menu's first design and print actions belong to the 单据目录 list.
    QCOMPARE(form->pm1->designAction(0)->text(), QStringLiteral("<单据目录>设计"));
    QCOMPARE(form->pm1->printAction(0)->text(), QStringLiteral("<单据目录>打印"));
    // An exact search on the default partner field narrows the list to 客户乙's documents.
    form->rb2->click();
    typeKeys(form->cxtxtdt1, "客户乙");
    form->btn8->click();
    form->pm1->printAction(0)->trigger();
    QCOMPARE(printouts.calls, QStringList{"preview 单据目录"});
    QVERIFY2(printouts.pdf.contains("客户乙"), qPrintable(printouts.pdf));
    // The printout holds only what the list shows, so the other partner is absent.
    QVERIFY(!printouts.pdf.contains("供应商甲"));
}

// --- order import ----------------------------------------------------------------------------------

// What the operator does in the register opened by a document form: the
// list it shows, then per step: select the document, press the import
// button and answer the question.
struct RegisterSession
{
    // Filled in when the register opens: its list, and its import button's caption and visibility,
    // all read before the steps run.
    IdList listed;
    QString button;
    bool buttonShown = false;
    std::function<void(Tt_store_info &)> steps;

    RegisterSession()
    {
        // Runs in place of showing the dialog modally and ignores dialogs other than the register.
        // It captures this, so the session must stay where it is while the runner is installed.
        FormRegistry::setModalRunner([this](QDialog *d) {
            auto *form = qobject_cast<Tt_store_info *>(d);
            if (!form)
                return;
            activateWindow(form);
            listed = ::listed();
            button = form->btn3->text();
            buttonShown = form->btn3->isVisibleTo(form);
            if (steps)
                steps(*form);
        });
    }
    // Uninstalls the runner, so later tests show their dialogs normally.
    ~RegisterSession() { FormRegistry::setModalRunner(nullptr); }
};

void TestStoreInfo::importIntoPurchaseReceipt_data()
{
    QTest::addColumn<QString>("deleted");       // goods deleted before the import
    QTest::addColumn<IdList>("imports");        // documents imported one after the other
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    // Rows are joined by ";" and fields by "|", in scratch-table order.
    QTest::addColumn<QString>("lines");         // goodsid|goods|price|total|amount of the scratch lines
    QTest::addColumn<QString>("settled");

    // The line entered before the import: goods 3 at 7 x 1.
    const QString before = "3|商品丙|7|1|7";
    const QString order3 = ";1|商品甲|4|3|12;2|商品乙|6|1|6";
    // The settled amount is 7 + (12 + 6) x 2 = 43.00.
    QTest::newRow("an order twice gives each line twice")
        << "" << IdList{3, 3} << true
        << QStringList{"确定把[采购订单]:[3]加入入库单吗？", "订单导入成功！", "确定把[采购订单]:[3]加入入库单吗？",
                       "订单导入成功！"}
        << before + order3 + order3 << "43.00";
    // 7 + 15 = 22.00 from the order dated 400 days back.
    QTest::newRow("an old order of the partner") << "" << IdList{7} << true
                                                 << QStringList{"确定把[采购订单]:[7]加入入库单吗？", "订单导入成功！"}
                                                 << before + ";1|商品甲|3|5|15" << "22.00";
    // Goods 2 is deleted, so only goods 1's line arrives: 7 + 12 = 19.00.
    QTest::newRow("a deleted goods is skipped")
        << "2" << IdList{3} << true << QStringList{"确定把[采购订单]:[3]加入入库单吗？", "订单导入成功！"}
        << before + ";1|商品甲|4|3|12" << "19.00";
    // Order 7's only goods is deleted: the import reports success and adds nothing.
    QTest::newRow("every goods deleted: success, no line")
        << "1" << IdList{7} << true << QStringList{"确定把[采购订单]:[7]加入入库单吗？", "订单导入成功！"} << before
        << "7.00";
    QTest::newRow("answered No") << "" << IdList{3} << false << QStringList{"确定把[采购订单]:[3]加入入库单吗？"}
                                 << before << "7.00";
    // The operator picks a receipt instead of an order: it is refused without a question.
    QTest::newRow("not a purchase order") << "" << IdList{1} << true << QStringList{"非采购订单,导入失败！"} << before
                                          << "7.00";
}

void TestStoreInfo::importIntoPurchaseReceipt()
{
    QFETCH(QString, deleted);
    QFETCH(IdList, imports);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, lines);
    QFETCH(QString, settled);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    // A line entered earlier stays first.
    addScratchLine("t_buy_rk", "3|仓库A|7|1");
    if (!deleted.isEmpty())
        Sql::exec("delete from t_goods_info where goodsid=:g", {{"g", deleted.toInt()}});

    Tt_buy_rk receipt;
    activateWindow(&receipt);
    QCOMPARE(receipt.cxclcdt3->text(), QStringLiteral("7.00"));
    // Choosing the partner enables btn16, the button that opens the register for import.
    QVERIFY(Pick::deliver({"Tt_buy_rk", "cxtxtdt1", ""}, QStringLiteral("供应商甲")));
    QVERIFY(receipt.btn16->isEnabled());

    Dialogs::Script script;
    // Every question is answered Yes or No as the row says, and the script reports it as handled.
    script.onMessage = [&](const Dialogs::Shown &, Dialogs::Answer *a) {
        *a = answer ? Dialogs::Answer::Yes : Dialogs::Answer::No;
        return true;
    };
    RegisterSession session;
    session.steps = [&](Tt_store_info &form) {
        if (imports == IdList{1}) {
            // The operator lists the receipts instead and picks one.
            form.findChild<QCheckBox *>("cxchckbx1")->click();
            form.cbb2->setCurrentIndex(1);
            form.btn8->click();
        }
        for (int id : imports) {
            QVERIFY(selectDocument(form, id));
            form.btn3->click();
        }
    };
    // Opens the register through the modal runner; the steps run before this returns.
    receipt.btn16->click();

    // Every purchase order of the receipt's partner, whatever its date.
    QCOMPARE(session.listed, (IdList{3, 7}));
    QVERIFY(session.buttonShown);
    // In this mode the import button reads 订单入库.
    QCOMPARE(session.button, QStringLiteral("订单入库"));
    QCOMPARE(script.texts(), messages);
    QCOMPARE(rowsText("select goodsid, goods, price, total, amount from t_buy_rk order by ID"), lines);
    // The receipt shows the lines and their amount as the settled amount.
    QCOMPARE(receipt.scratch()->recordCount(), lines.count(';') + 1);
    QCOMPARE(receipt.cxclcdt3->text(), settled);
    // The order stays as it was.
    QCOMPARE(rowsText("select count(*) from t_bill_detail where bseqid in (3, 7)"), QStringLiteral("3"));
}

void TestStoreInfo::importIntoSalesDelivery()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    // Goods 1 gets a spec, unit, maker and colour, which the import copies onto its line; goods 3
    // keeps them empty.
    Sql::exec("update t_goods_info set spec='500ml', unit='瓶', company='甲厂', color='红' where goodsid=1");

    StandIn_Tt_sale_ck delivery;
    activateWindow(&delivery);
    delivery.cxtxtdt1->setText("客户乙");
    Dialogs::Script script;
    script.answer(Dialogs::Answer::Yes);
    RegisterSession session;
    session.steps = [&](Tt_store_info &form) {
        QVERIFY(selectDocument(form, 4));
        form.btn3->click();
    };
    // Mode 12 is the import for a sales delivery; openModal builds the register with the delivery
    // as its parent.
    storeinfomode = 12;
    QVERIFY(FormRegistry::openModal("Tt_store_info", &delivery));

    // Only 客户乙's sales order; 8 is a purchase order of the same partner.
    QCOMPARE(session.listed, IdList{4});
    QCOMPARE(session.button, QStringLiteral("订单出库"));
    QCOMPARE(script.texts(), (QStringList{"确定把[销售订单]:[4]加入出库单吗？", "订单导入成功！"}));
    QCOMPARE(script.shown.first().caption, QStringLiteral("小提示"));
    QCOMPARE(rowsText("select goodsid, goods, spec, unit, company, color, price, total, amount, store, bz "
                      "from t_sale_ck order by ID"),
             QStringLiteral("1|商品甲|500ml|瓶|甲厂|红|9|2|18|null|null;3|商品丙|null|null|null|null|5|1|5|null|null"));
    QCOMPARE(t_dm->saleck->recordCount(), 2);
    // 18 + 5 = 23.00 settled.
    QCOMPARE(delivery.cxclcdt3->text(), QStringLiteral("23.00"));

    // The imported lines post as a delivery.
    PostingHeader h;
    h.partner = "客户乙";
    h.warehouse = "仓库A";
    h.handler = "张三";
    h.operatorId = 2;
    QVERIFY(PostDocument(*postingKind("销售出库"), h).posted());
    // Posting consumes the imported scratch lines like any others.
    QCOMPARE(rowsText("select count(*) from t_sale_ck"), QStringLiteral("0"));
}

void TestStoreInfo::failedImportLeavesTheLines()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    // An existing line, 2 x 1.5, amount 3.
    addScratchLine("t_sale_ck", "2|仓库A|1.5|2");
    // The second line of the order is refused.
    Sql::exec("create trigger refuse_goods3 before insert on t_sale_ck when new.goodsid = 3 "
              "begin select raise(abort, '不接受此商品'); end");

    StandIn_Tt_sale_ck delivery;
    activateWindow(&delivery);
    delivery.cxtxtdt1->setText("客户乙");
    delivery.cxclcdt3->setText("3");
    Dialogs::Script script;
    script.answer(Dialogs::Answer::Yes);
    RegisterSession session;
    session.steps = [&](Tt_store_info &form) {
        QVERIFY(selectDocument(form, 4));
        form.btn3->click();
    };
    storeinfomode = 12;
    QVERIFY(FormRegistry::openModal("Tt_store_info", &delivery));

    // The question, then the failure message.
    QCOMPARE(script.shown.size(), 2);
    // The message starts with the refusal line and adds the database's error text below it.
    QCOMPARE(script.shown.at(1).text.section('\n', 0, 0), QStringLiteral("订单导入失败，出库单未作任何改动！"));
    QVERIFY(script.shown.at(1).text.contains("不接受此商品"));
    QVERIFY(!script.texts().contains("订单导入成功！"));
    // Only the earlier line remains, so goods 1's insert was undone along with the failed one.
    QCOMPARE(rowsText("select goodsid, price, total, amount from t_sale_ck order by ID"), QStringLiteral("2|1.5|2|3"));
    QCOMPARE(t_dm->saleck->recordCount(), 1);
    // The settled amount keeps what the delivery showed.
    QCOMPARE(delivery.cxclcdt3->text(), QStringLiteral("3"));
    // No transaction is left open: the next write goes through.
    Sql::exec("delete from t_sale_ck");
}

// An order line an older file left with an empty or unreadable figure. Its
// price and quantity are what was agreed and cannot be told from the rest:
// the import is refused naming the order, the goods and the figure, and the
// delivery keeps its lines. An empty amount is quantity × price as the forms
// compute it (in whole cents).
void TestStoreInfo::plantedOrderLines_data()
{
    // An SQL assignment spliced into an update of order 4's line of 商品甲.
    QTest::addColumn<QString>("planted");  // on the order's line of 商品甲
    QTest::addColumn<QString>("refusal");  // empty: imported
    QTest::addColumn<QString>("lines");    // goodsid|price|total|amount of the delivery's lines
    const QString before = "2|1.5|2|3";
    QTest::newRow("price empty") << "price = null" << "销售订单【4】的商品【商品甲】单价为空" << before;
    QTest::newRow("price text") << "price = 'abc'" << "销售订单【4】的商品【商品甲】单价不是数字" << before;
    // A literal beyond double's range, which reads back as infinity.
    QTest::newRow("price inf") << "price = 9e999" << "销售订单【4】的商品【商品甲】单价超出范围" << before;
    QTest::newRow("quantity empty") << "total = null" << "销售订单【4】的商品【商品甲】数量为空" << before;
    QTest::newRow("amount text") << "amount = 'abc'" << "销售订单【4】的商品【商品甲】金额不是数字" << before;
    // 9 x 2 gives 18 for the missing amount.
    QTest::newRow("amount empty") << "amount = null" << "" << before + ";1|9|2|18;3|5|1|5";
    QTest::newRow("amount empty, a price of three places")
        << "price = 0.335, total = 3, amount = null" << "" << before + ";1|0.335|3|1.01;3|5|1|5";
}

void TestStoreInfo::plantedOrderLines()
{
    QFETCH(QString, planted);
    QFETCH(QString, refusal);
    QFETCH(QString, lines);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    shop(tdb);
    addScratchLine("t_sale_ck", "2|仓库A|1.5|2");
    // Only order 4's line for goods 1 is changed; goods 3's line stays 5 x 1.
    Sql::exec("update t_bill_detail set " + planted + " where bseqid = 4 and goodsid = 1");

    StandIn_Tt_sale_ck delivery;
    activateWindow(&delivery);
    delivery.cxtxtdt1->setText("客户乙");
    Dialogs::Script script;
    script.answer(Dialogs::Answer::Yes);
    RegisterSession session;
    session.steps = [&](Tt_store_info &form) {
        QVERIFY(selectDocument(form, 4));
        form.btn3->click();
    };
    storeinfomode = 12;
    QVERIFY(FormRegistry::openModal("Tt_store_info", &delivery));

    // A refusal follows the failure line on its own line; without one, the import succeeds.
    QCOMPARE(script.texts(), (QStringList{"确定把[销售订单]:[4]加入出库单吗？",
                                         refusal.isEmpty() ? QString("订单导入成功！")
                                                           : "订单导入失败，出库单未作任何改动！\n" + refusal}));
    // On a refusal the delivery still has only the line it had before.
    QCOMPARE(rowsText("select goodsid, price, total, amount from t_sale_ck order by ID"), lines);
}

// Runs the test object under a QApplication, since the forms are widgets.
QTEST_MAIN(TestStoreInfo)
#include "tst_store_info.moc"
