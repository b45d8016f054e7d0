/*
 * Checks the goods-movement summary and detail reports for stocktaking, overflow, transfer, other
 * stock-in, other stock-out and purchase price adjustment, each described by a MovementReportKind.
 * Every test builds a fresh TestDatabase and posts one fixed set of documents with postMovements.
 * It then opens a Tt_movement_hz summary or a Tt_movement_detail built from the kind. Before a
 * detail is built directly, the test writes the kind's shared detailMode, which the detail reads
 * as it opens. OpenRecorder catches the forms that a double-click drill-down opens, with their
 * date range and the rows they loaded.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "reportkit.h"
#include "reports/movementreports.h"
#include "salefixture.h"
#include "testdatabase.h"

using namespace ReportKit;

namespace {

// Today: goods 1 counted 98 then 100 in 仓库A (a loss of 2 and a gain of 2 at
// 20), goods 2 reported 2 over at 4, goods 3 moved 5 from 仓库A to 仓库B at
// 7.5, goods 4 received 3 at 2.5 and goods 5 issued 10 at 0.05 other ways.
// Goods 4 is revalued by 0.5 on 6 units from 供应商甲.
// Ten days ago: goods 2 received 1 other ways and goods 4 counted 99.
bool postMovements(QString *error)
{
    // Loads the shop's goods, stores and prices first; each document below is then posted on top
    // of it, and the chain of && stops at the first document that fails, leaving its message in
    // error.
    loadReportShop();
    // Stocktaking and overflow documents are posted with this cost method; the other documents
    // pass none.
    const QString avg = QStringLiteral("平均成本价");
    // Posted first, ten days back, so that goods 4's old count lies outside today's default range
    // but inside a thirty-day or drill-down range.
    return postDocument("盘点盈亏", "", "张三", 10, {"4|仓库A||99"}, error, QString(), avg)
        && postDocument("异动入库", "供应商甲", "张三", 10, {"2|仓库A|4|1"}, error)
        && postDocument("盘点盈亏", "", "张三", 0, {"1|仓库A||98"}, error, QString(), avg)
        && postDocument("盘点盈亏", "", "张三", 0, {"1|仓库A||100"}, error, QString(), avg)
        && postDocument("库存报溢", "", "张三", 0, {"2|仓库A|4|2"}, error, QString(), avg)
        && postDocument("异动移出", "", "张三", 0, {"3|仓库A|7.5|5"}, error, "仓库B")
        && postDocument("异动入库", "供应商甲", "张三", 0, {"4|仓库A|2.5|3"}, error)
        && postDocument("异动出库", "客户乙", "张三", 0, {"5|仓库A|0.05|10"}, error)
        && postDocument("购进调价", "供应商甲", "张三", 0, {"4|仓库A|0.5|6"}, error);
}

// Finds the kind whose summaryForm matches the name, by linear search; returns nullptr when none
// matches, which summariesAndDetails checks but the other tests dereference directly.
const MovementReportKind *kindOf(const QString &summary)
{
    for (const MovementReportKind &k : MovementReportKinds())
        if (summary == QLatin1String(k.summaryForm))
            return &k;
    return nullptr;
}

// Detail rows as "goodsid|store|total|amount", sorted.
QStringList detailRows(const Dataset *d)
{
    // An inactive dataset gives an empty list, so a report that ran no query compares equal to one
    // that found nothing.
    QStringList out;
    if (!d->isActive())
        return out;
    // Numbers go through arg(double), so 40.0 prints as 40 and -37.5 as -37.5, as in the expected
    // lines.
    for (int r = 0; r < d->recordCount(); ++r)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(d->valueAt(r, d->fieldIndex("goodsid")).toString(),
                        d->valueAt(r, d->fieldIndex("store")).toString())
                   .arg(d->valueAt(r, d->fieldIndex("total")).toDouble())
                   .arg(d->valueAt(r, d->fieldIndex("amount")).toDouble());
    // Sorting makes the comparison independent of the order the report's query returns rows in.
    out.sort();
    return out;
}

// Column captions in grid order, blank captions included, so a missing or moved column fails the
// comparison.
QStringList captions(DataGrid *grid)
{
    QStringList out;
    for (const GridColumn &c : grid->columns())
        out << c.caption;
    return out;
}

} // namespace

class TestMovementReports : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so a test that switches user does not carry
    // over into the next one.
    void init() { Session::start(1, "系统管理员", QString(), QString()); }
    void summariesAndDetails_data();
    void summariesAndDetails();
    void emptyPeriod();
    void drillDownTakesThePickers_data();
    void drillDownTakesThePickers();
    void emptyKeyRules_data();
    void emptyKeyRules();
    void rememberedSearchField_data();
    void rememberedSearchField();
    void drillDownNeedsTheRight();
};

void TestMovementReports::summariesAndDetails_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("summaryTitle");
    // Each entry is goods id and summed quantity; worked totals: overflow 2 at 4 gives 8.00,
    // stock-in 3 at 2.5 gives 7.50, price adjustment 0.5 on 6 gives 3.00.
    QTest::addColumn<QStringList>("sums");         // goodsid:sl
    QTest::addColumn<QString>("amountFooter");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("detailCaptions");

    const QStringList head{"代号", "商品名称", "规格", "单位", "厂家/产地"};
    // A gain and an equal loss: one row of 0.00; both lines in the detail.
    QTest::newRow("stocktaking") << "Tt_check_ck_hz" << "盈亏汇总" << QStringList{"1:0"} << "0.00"
                                 << QStringList{"1|仓库A|-2|-40", "1|仓库A|2|40"}
                                 << head + QStringList{"盘点仓库", "数量", "盘点成本", "盈亏金额", "颜色", "备注"};
    // One overflow line of 2 units at 4 on goods 2; the older stock-in of goods 2 is not an
    // overflow, so it never appears here.
    QTest::newRow("overflow") << "Tt_check_rk_hz" << "报溢汇总" << QStringList{"2:2"} << "8.00"
                              << QStringList{"2|仓库A|2|8"}
                              << head + QStringList{"仓库", "数量", "报溢成本", "报溢金额", "颜色", "备注"};
    // Both halves of the transfer: the sums are 0.00.
    QTest::newRow("transfer") << "Tt_store_yd_hz" << "移库调拨汇总" << QStringList{"3:0"} << "0.00"
                              << QStringList{"3|仓库A|-5|-37.5", "3|仓库B|5|37.5"}
                              << head + QStringList{"仓库", "数量", "移库成本", "金额", "颜色", "备注"};
    // Only today's receipt of goods 4 is counted; the receipt of goods 2 ten days ago falls
    // outside the summary's default range.
    QTest::newRow("other stock-in") << "Tt_yd_rk_hz" << "其它方式入库汇总" << QStringList{"4:3"} << "7.50"
                                    << QStringList{"4|仓库A|3|7.5"}
                                    << head + QStringList{"仓库", "入库数量", "入库成本", "入库金额", "颜色", "备注"};
    // Issues are stored negative and shown so.
    QTest::newRow("other stock-out") << "Tt_yd_ck_hz" << "其它方式出库汇总" << QStringList{"5:-10"} << "-0.50"
                                     << QStringList{"5|仓库A|-10|-0.5"}
                                     << head + QStringList{"出库仓库", "数量", "出库价", "出库金额", "", "备注"};
    // The price-adjustment detail carries extra document columns, checked through documentColumns
    // in the test.
    QTest::newRow("price adjustment") << "Tt_buy_tj_hz" << "采购调价汇总" << QStringList{"4:6"} << "3.00"
                                      << QStringList{"4|仓库A|6|3"}
                                      << head + QStringList{"存放仓库", "数量", "进价", "金额", "供应商", "流水号",
                                                            "生效日期", "颜色", "备注"};
}

void TestMovementReports::summariesAndDetails()
{
    QFETCH(QString, summary);
    QFETCH(QString, summaryTitle);
    QFETCH(QStringList, sums);
    QFETCH(QString, amountFooter);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, detailCaptions);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postMovements(&error), qPrintable(error));
    const MovementReportKind *kind = kindOf(summary);
    QVERIFY(kind);

    OpenRecorder recorder;
    // Opening through the registry must go through OpenRecorder once; the form then used for the
    // checks is built directly from the kind.
    QVERIFY(FormRegistry::openModal(summary, nullptr));
    QCOMPARE(recorder.opened.size(), 1);
    Tt_movement_hz form(*kind);
    form.show();
    QCOMPARE(form.cxlbl5->text(), summaryTitle);
    // The summary shows the shared data-module dataset detaildetail, and the detail below shows
    // detail, so the two forms do not overwrite each other's rows.
    QCOMPARE(form.dataset(), t_dm->detaildetail);
    QCOMPARE(pairs(form.dataset(), "goodsid", "sl"), sums);
    QCOMPARE(form.grid()->footerText("je"), amountFooter);
    // The goods column footer counts records, for example 记录:1 for one summed goods row.
    QCOMPARE(form.grid()->footerText("goods"), QStringLiteral("记录:%1").arg(sums.size()));
    // Summary forms hide the search panel and the class tree.
    QVERIFY(!form.pnl5->isVisible() && !form.tv1->isVisible());

    *kind->detailMode = 1;
    // Built after detailMode is set to 1; the detail reads the mode when it is built, so the order
    // of these two lines matters.
    Tt_movement_detail detail(*kind);
    detail.show();
    QCOMPARE(detail.objectName(), QLatin1String(kind->detailForm));
    QCOMPARE(detail.dataset(), t_dm->detail);
    QCOMPARE(detailRows(detail.dataset()), lines);
    QCOMPARE(captions(detail.grid()), detailCaptions);
    // The detail's amount footer must match the summary's amount footer, since both sum the same
    // lines.
    QCOMPARE(detail.grid()->footerText("amount"), amountFooter);
    // Only kinds with document columns show the partner and relabel a panel label; the check scans
    // every label because which one is relabelled is not fixed.
    if (kind->documentColumns) {
        QCOMPARE(cell(detail.grid(), 0, "companyinfo"), QStringLiteral("供应商甲"));
        bool relabelled = false;
        for (QLabel *label : detail.pnl5->findChildren<QLabel *>())
            relabelled = relabelled || label->text() == QStringLiteral("汇总方式:");
        QVERIFY(relabelled);
    }
    // The older lines come in with a wider range.
    detail.dtp1->setDate(QDate::currentDate().addDays(-30));
    // The range change takes effect only when the query button is clicked.
    detail.btn8->click();
    // At least as many lines: for stocktaking the wider range adds goods 4's count from ten days
    // back, while other kinds may add none.
    QVERIFY(detailRows(detail.dataset()).size() >= lines.size());
}

void TestMovementReports::emptyPeriod()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postMovements(&error), qPrintable(error));
    // Loops over every kind, so a kind added to MovementReportKinds is covered without a new data
    // row.
    for (const MovementReportKind &kind : MovementReportKinds()) {
        Tt_movement_hz summary(kind);
        summary.show();
        // Five days ago to yesterday holds none of the postings, which are dated today and ten
        // days back.
        summary.dtp1->setDate(QDate::currentDate().addDays(-5));
        summary.dtp2->setDate(QDate::currentDate().addDays(-1));
        summary.btn8->click();
        // Record footer 记录:0 proves the summary ran and found nothing, not that it failed to
        // query.
        QCOMPARE(summary.grid()->footerText("goods"), QStringLiteral("记录:0"));
        *kind.detailMode = 1;
        Tt_movement_detail detail(kind);
        detail.show();
        detail.dtp1->setDate(QDate::currentDate().addDays(-5));
        detail.dtp2->setDate(QDate::currentDate().addDays(-1));
        detail.btn8->click();
        QCOMPARE(detail.grid()->footerText("goods"), QStringLiteral("记录:0"));
        QVERIFY(detailRows(detail.dataset()).isEmpty());
        // Any other opener lists nothing.
        *kind.detailMode = 9;
        // A detail built with a mode it does not know must load no rows rather than an unfiltered
        // list.
        Tt_movement_detail unknown(kind);
        unknown.show();
        QVERIFY(detailRows(unknown.dataset()).isEmpty());
    }
}

void TestMovementReports::drillDownTakesThePickers_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("goods");
    QTest::addColumn<QStringList>("lines");
    // Goods 4 was counted 99 ten days back, giving one loss line of -1 and -3 in amount.
    QTest::newRow("stocktaking, the old count too") << "Tt_check_ck_hz" << 4 << QStringList{"4|仓库A|-1|-3"};
    QTest::newRow("other stock-in, the old receipt too") << "Tt_yd_rk_hz" << 2 << QStringList{"2|仓库A|1|4"};
    // The transfer has only today's lines, so its old-range drill-down is empty and its expected
    // lines are checked later over today.
    QTest::newRow("transfer") << "Tt_store_yd_hz" << 3 << QStringList{"3|仓库A|-5|-37.5", "3|仓库B|5|37.5"};
}

void TestMovementReports::drillDownTakesThePickers()
{
    QFETCH(QString, summary);
    QFETCH(int, goods);
    QFETCH(QStringList, lines);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postMovements(&error), qPrintable(error));
    const MovementReportKind *kind = kindOf(summary);
    Tt_movement_hz form(*kind);
    form.show();
    // Over a month the row of the goods is there.
    form.dtp1->setDate(QDate::currentDate().addDays(-30));
    form.btn8->click();
    // rowOf gives -1 when the goods has no row in the month's summary.
    const int row = rowOf(form.dataset(), "goodsid", goods);
    QVERIFY(row >= 0);
    // The pickers change without a new query; the detail takes them.
    form.dtp1->setDate(QDate::currentDate().addDays(-12));
    form.dtp2->setDate(QDate::currentDate().addDays(-8));
    *kind->detailMode = 0;
    // The lambda runs when the detail opens, capturing its rows at that moment, before later
    // actions change the shared dataset.
    OpenRecorder recorder([](Tt_reportbase *r) { return detailRows(r->dataset()); });
    doubleClickRow(form.grid(), row);
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].form, QLatin1String(kind->detailForm));
    QCOMPARE(*kind->detailMode, 2);
    // The detail's range comes from the pickers as they stand, widened to the start of the first
    // day and the end of the last.
    QCOMPARE(recorder.opened[0].start, QDateTime(QDate::currentDate().addDays(-12), QTime(0, 0)));
    QCOMPARE(recorder.opened[0].end, QDateTime(QDate::currentDate().addDays(-8), QTime(23, 59, 59)));
    const QStringList old = recorder.opened[0].rows;
    // For the transfer the old window must be empty; for the others it must match the expected old
    // lines.
    QVERIFY(old.isEmpty() || goods != 3);
    if (goods != 3)
        QCOMPARE(old, lines);
    // Today's lines of the goods over today.
    form.dtp1->setDate(QDate::currentDate());
    form.dtp2->setDate(QDate::currentDate());
    form.btn8->click();
    if (goods == 3) {
        // Today the transfer row exists again, so a second drill-down opens the detail with both
        // halves of the move.
        doubleClickRow(form.grid(), rowOf(form.dataset(), "goodsid", goods));
        QCOMPARE(recorder.opened.last().rows, lines);
    }
    // An empty summary opens the detail with goods key 0: no rows.
    form.dtp1->setDate(QDate::currentDate().addDays(-3));
    form.dtp2->setDate(QDate::currentDate().addDays(-2));
    form.btn8->click();
    QCOMPARE(form.dataset()->recordCount(), 0);
    // Called directly because the empty grid has no row to double-click.
    form.DrillDown();
    QVERIFY(recorder.opened.last().rows.isEmpty());
}

void TestMovementReports::emptyKeyRules_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("exact");
    // A non-empty node is a class-tree caption that clickNode selects; the table shows that
    // empty-key handling differs by kind.
    QTest::addColumn<QString>("node");  // empty: "查询"
    QTest::addColumn<int>("rows");

    QTest::newRow("stocktaking exact 查询: all") << "Tt_check_ck_hz" << true << "" << 2;
    QTest::newRow("stocktaking exact tree: all") << "Tt_check_ck_hz" << true << "饮料" << 2;
    QTest::newRow("transfer exact 查询: all") << "Tt_store_yd_hz" << true << "" << 2;
    // Exact match with the 全部 node on a transfer gives no rows, while fuzzy match on a real class
    // gives that class's two lines.
    QTest::newRow("transfer exact 全部: none") << "Tt_store_yd_hz" << true << "全部" << 0;
    QTest::newRow("transfer exact class: none") << "Tt_store_yd_hz" << true << "食品" << 0;
    QTest::newRow("transfer fuzzy class: the class") << "Tt_store_yd_hz" << false << "食品" << 2;
    QTest::newRow("transfer fuzzy other class") << "Tt_store_yd_hz" << false << "饮料" << 0;
    QTest::newRow("stock-in exact 查询: none") << "Tt_yd_rk_hz" << true << "" << 0;
    QTest::newRow("stock-in fuzzy 查询: all") << "Tt_yd_rk_hz" << false << "" << 1;
    QTest::newRow("stock-out exact tree: none") << "Tt_yd_ck_hz" << true << "食品" << 0;
    QTest::newRow("stock-out fuzzy 全部: all") << "Tt_yd_ck_hz" << false << "全部" << 1;
    QTest::newRow("price adjustment exact 查询: all") << "Tt_buy_tj_hz" << true << "" << 1;
    QTest::newRow("price adjustment exact tree: all") << "Tt_buy_tj_hz" << true << "饮料" << 1;
}

void TestMovementReports::emptyKeyRules()
{
    QFETCH(QString, summary);
    QFETCH(bool, exact);
    QFETCH(QString, node);
    QFETCH(int, rows);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postMovements(&error), qPrintable(error));
    const MovementReportKind *kind = kindOf(summary);
    *kind->detailMode = 1;
    Tt_movement_detail form(*kind);
    form.show();
    // Index 1 of the search-field box is the own-code field; the text box stays empty for the
    // whole first half of the test.
    form.cbb2->setCurrentIndex(1);  // 按[代号], the box left empty
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    if (node.isEmpty())
        QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    else
        QVERIFY(clickNode(form, node));
    QCOMPARE(form.dataset()->recordCount(), rows);
    // The search text must still be empty after the tree click or Return, so no key was carried
    // into the query.
    QCOMPARE(form.cxtxtdt1->text(), QString());

    // A key is compared whole, fuzzy or exact.
    form.rb1->setChecked(true);
    form.cxtxtdt1->setText("1");
    form.btn8->click();
    // Only stocktaking has goods 1 lines today, the loss and the gain, so every other kind must
    // list nothing.
    const QStringList goodsOne = summary == "Tt_check_ck_hz" ? QStringList{"1", "1"} : QStringList();
    QCOMPARE(column(form.dataset(), "goodsid"), goodsOne);
}

void TestMovementReports::rememberedSearchField_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("writesFirst");
    QTest::newRow("stocktaking writes the first field") << "Tt_check_ck_hz" << true;
    QTest::newRow("overflow writes the first field") << "Tt_check_rk_hz" << true;
    QTest::newRow("transfer writes nothing") << "Tt_store_yd_hz" << false;
    QTest::newRow("stock-out writes nothing") << "Tt_yd_ck_hz" << false;
}

void TestMovementReports::rememberedSearchField()
{
    QFETCH(QString, summary);
    QFETCH(bool, writesFirst);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Removed so the test sees whether merely opening the detail writes the config file.
    QFile::remove(tdb.filePath("config.ini"));
    const MovementReportKind *kind = kindOf(summary);
    *kind->detailMode = 1;
    {
        Tt_movement_detail form(*kind);
        form.show();
        // With no saved setting the search field starts on pinyin code.
        QCOMPARE(form.cbb2->currentText(), QStringLiteral("按[拼音码]"));
        QCOMPARE(QFile::exists(tdb.filePath("config.ini")), writesFirst);
        // Index 3 is the barcode field; the inner scope ends here so the form is destroyed before
        // the saved value is read.
        form.cbb2->setCurrentIndex(3);
    }
    // The choice is stored under section CHAXUN and the kind's own configKey, so each kind
    // remembers its own field.
    QCOMPARE(Config::ini().readString("CHAXUN", QLatin1String(kind->configKey)), QStringLiteral("按[条码]"));
    // A new form of the same kind starts on the remembered field instead of pinyin code.
    Tt_movement_detail again(*kind);
    again.show();
    QCOMPARE(again.cbb2->currentText(), QStringLiteral("按[条码]"));
}

void TestMovementReports::drillDownNeedsTheRight()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    QString error;
    QVERIFY2(postMovements(&error), qPrintable(error));
    // User 7 is granted only the stock-out summary right, not its detail.
    Sql::exec("insert into t_user_info (userid, name, userbh) values (7, '王五', '007')").finish();
    Sql::exec("insert into t_user_qx (userid, qxmc) values (7, '其它方式出库汇总')").finish();
    // Switches the session to user 7 for the rest of this test; init switches back before the next
    // test.
    Session::start(7, "王五", tdb.path(), QString());
    OpenRecorder recorder;
    Tt_movement_hz form(*kindOf("Tt_yd_ck_hz"));
    form.show();
    // Dialogs::Script collects message boxes instead of showing them, so the refusal text can be
    // compared.
    Dialogs::Script script;
    doubleClickRow(form.grid(), 0);
    // A refused drill-down opens no form at all.
    QVERIFY(recorder.opened.isEmpty());
    QCOMPARE(script.texts(), QStringList{"您没有[其它方式出库明细]权限，请联系系统管理赋予权限"});

    // The price adjustment's refusal has the other wording.
    Tt_movement_hz adjustments(*kindOf("Tt_buy_tj_hz"));
    adjustments.show();
    doubleClickRow(adjustments.grid(), 0);
    QVERIFY(recorder.opened.isEmpty());
    // The test pins each refusal text exactly, so the two wordings are compared as they stand.
    QCOMPARE(script.lastText(), QStringLiteral("您没有[采购调价明细]权限，请联系系统管理员赋予权限"));
}

QTEST_MAIN(TestMovementReports)
#include "tst_movementreports.moc"
