/*
 * Drives the warehouse-transfer form Tt_store_yd against a scratch test database. Typing and Enter
 * move focus through the header boxes and open their pickers, lines are added through the
 * goods-from-stock picker, and F8 or btn8Click posts the scratch table t_store_yd into stock, bill
 * headers and bill details. Pickers replaces FormRegistry's modal runner so that each dialog the
 * form opens is answered during the call, and it records the dialog's class, caller mode and
 * listed stock rows. Each test builds its own TestDatabase and calls setUpShop before opening the
 * form; cleanup clears the Session afterwards. Dialogs::Script captures message boxes and supplies
 * answers to confirmations.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "../documents/postingfixture.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/pick.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "stock/f_store_fb.h"
#include "stock/f_store_yd.h"
#include "formdriving.h"
#include "testdatabase.h"

#include <memory>

namespace {

// The warehouse and employee pickers hand back their value as they do; the
// goods-from-stock picker is the real one, on which the operator chooses the
// row of the warehouse named in pickStore.
struct Pickers
{
    // Class names of the dialogs the form ran, in the order they ran.
    QStringList opened;
    // Holds the caller-mode global each answered picker saw (flwhmode, userinfomode or
    // storefbmode), so a test can check which mode the form set before opening it.
    QList<int> modes;
    // addLine overwrites this before each line.
    QString pickStore = "仓库A";
    QStringList listed;  // the stock picker's rows as store:goodsid, as it last opened

    // The runner is installed here and removed in the destructor, so a Pickers must outlive every
    // dialog the form may open. A runner left installed would answer dialogs in later tests.
    Pickers()
    {
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << cls;
            // Mode 16 is answered with 仓库A for cxtxtdt1. Any other mode is treated as the
            // in-warehouse box and answered with 仓库C for cxtxtdt2.
            if (cls == "Tt_flwh") {
                modes << flwhmode;
                if (flwhmode == 16)
                    Pick::deliver({"Tt_store_yd", "cxtxtdt1", "cxtxtdt2"}, "仓库A");
                else
                    Pick::deliver({"Tt_store_yd", "cxtxtdt2", "cxtxtdt3"}, "仓库C");
            } else if (cls == "Tt_user_info") {
                modes << userinfomode;
                // 张三 is also the employee that setUpShop starts the session with, so the handler
                // check accepts it.
                Pick::deliver({"Tt_store_yd", "cxtxtdt3", "cxtxtdt4"}, "张三");
            } else if (cls == "Tt_store_fb") {
                modes << storefbmode;
                listed.clear();
                // The stock picker runs for real. show() makes it query t_dm->storedetail, whose
                // rows are read back here before a row is chosen.
                d->show();
                for (int row = 0; row < t_dm->storedetail->recordCount(); ++row) {
                    t_dm->storedetail->moveTo(row);
                    listed << t_dm->storedetail->asString("store") + ":" + t_dm->storedetail->asString("goodsid");
                }
                // QFAIL returns only from the lambda, so the failure is recorded while the test
                // function carries on to its next check.
                if (!pickWarehouseRow(d, pickStore))
                    QFAIL("the warehouse's row is not listed");
            }
        });
    }
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }
};

// The form is held in a unique_ptr declared after the TestDatabase, so it is destroyed first at
// the end of each test.
std::unique_ptr<Tt_store_yd> openForm()
{
    return openActive<Tt_store_yd>();
}

// Collects header captions in model order and skips columns the grid hides, so only what the
// operator sees is compared.
QStringList captions(DataGrid *grid)
{
    QAbstractItemModel *m = grid->view()->model();
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->view()->isColumnHidden(c))
            out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Looks goods up by its code and adds it with the quantity typed over the
// picker's "1".
void addLine(Tt_store_yd *form, Pickers &pickers, const QString &goods, const QString &store, const QString &quantity)
{
    // The picker's row must be chosen before Enter opens it. The focus checks after each Enter
    // stop the helper if the form did not move on to the quantity box and then to btn11.
    pickers.pickStore = store;
    form->cbb3->setCurrentIndex(4);  // 按[商品代号]精确查询
    form->cxtxtdt4->setFocus();
    form->cxtxtdt4->selectAll();
    // selectAll comes first, so the typed code replaces whatever the box held.
    QTest::keyClicks(form->cxtxtdt4, goods);
    // Enter runs the stock picker through the installed runner; focus landing on cxclcdt1 shows
    // the pick arrived.
    enter(form->cxtxtdt4);
    QCOMPARE(form->focusWidget(), form->cxclcdt1);
    // An empty quantity types nothing and leaves the picker's 1 in cxclcdt1, which the second line
    // in enterAndApprove relies on.
    if (!quantity.isEmpty())
        QTest::keyClicks(form->cxclcdt1, quantity);
    enter(form->cxclcdt1);
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->btn11));
    QTest::keyClick(form->btn11, Qt::Key_Return);
}

// Adds 仓库C under 全部 as a non-base warehouse, so tests have a valid in-warehouse beside the
// fixture's 仓库A and 仓库B. It then starts a session as employee 2, 张三, on the test database.
void setUpShop(const TestDatabase &tdb)
{
    loadPostingFixture();
    Sql::exec("insert into t_store_info (store, parentname, IsBase) values ('仓库C', '全部', 0)");
    Session::start(2, "张三", tdb.path(), QString());
}

} // namespace

class TestStoreYd : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the session after every test keeps a login from carrying into the next one.
    void cleanup() { Session::clear(); }

    // From an empty scratch table to the two posted halves: goods 1 (10 at
    // 5) and goods 3 (2 at 6) out of 仓库A, both into 仓库C.
    void enterAndApprove()
    {
        // Declared before the form, so the database outlives it.
        TestDatabase tdb;
        setUpShop(tdb);
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        QCOMPARE(form->cxlbl5->text(), QStringLiteral("移库调拨单"));
        QCOMPARE(form->btn8->text(), QStringLiteral("移库审核(F8)"));
        QCOMPARE(form->btn11->text(), QStringLiteral("加入移库单"));
        QCOMPARE(captions(form->cxgrd1),
                 QStringList({"代号", "商品名称", "规格", "单位", "厂家/产地", "实盘数量", "颜色", "调出仓库"}));
        // Focus starts in the goods-code box.
        QCOMPARE(form->focusWidget(), form->cxtxtdt4);

        // Enter in the empty boxes opens their pickers, one after the other.
        form->cxtxtdt1->setFocus();
        enter(form->cxtxtdt1);
        QCOMPARE(form->focusWidget(), form->cxtxtdt2);
        enter(form->cxtxtdt2);
        QCOMPARE(form->focusWidget(), form->cxtxtdt3);
        enter(form->cxtxtdt3);
        // Each header box set its own caller mode before its picker opened.
        QCOMPARE(pickers.modes, QList<int>({16, 17, 13}));
        QCOMPARE(form->cxtxtdt1->text(), QStringLiteral("仓库A"));
        QCOMPARE(form->cxtxtdt2->text(), QStringLiteral("仓库C"));
        QCOMPARE(form->cxtxtdt3->text(), QStringLiteral("张三"));

        // The first line types 3 over the picker's quantity. Mode 7 is the stock-picker mode that
        // modesAndTheirCallers maps to Tt_store_yd.
        addLine(form.get(), pickers, "1", "仓库A", "3");
        QCOMPARE(pickers.modes.last(), 7);
        QVERIFY(form->lbl2->text().isEmpty());
        QVERIFY(form->lbl3->text().isEmpty());
        addLine(form.get(), pickers, "3", "仓库A", "");  // the picker's quantity 1 stays
        QCOMPARE(pickers.listed, QStringList({"仓库A:3"}));  // the 调出仓库's row only
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // Two scratch lines, goods 1 with 3 and goods 3 with 1, so the grid footer sums 3 + 1 =
        // 4.00.
        QCOMPARE(rowsText("select goodsid, goods, store, total from t_store_yd order by ID"),
                 QStringLiteral("1|商品甲|仓库A|3;3|商品丙|仓库A|1"));
        QCOMPARE(form->cxgrd1->footerText("total"), QStringLiteral("4.00"));
        // The next bill sequence number. The later queries compare bseqid offsets 0 and 1 rather
        // than absolute numbers.
        const int first = Sql::scalar("select coalesce(max(bseqid), 0) + 1 from t_bill_header").toInt();

        // F8 approves from a box in the form. Both the scratch table and its dataset end up empty.
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F8);
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_store_yd"), QStringLiteral("0"));
        QCOMPARE(form->scratch()->recordCount(), 0);
        // The header keeps its values for the next transfer.
        QCOMPARE(form->cxtxtdt2->text(), QStringLiteral("仓库C"));

        // Each line leaves its own warehouse at that warehouse's cost.
        QCOMPARE(rowsText("select store, goodsid, total, amount, price from t_store order by store, goodsid"),
                 QStringLiteral("仓库A|1|7|35|5;仓库A|3|1|6|6;仓库B|3|2|18|9;仓库C|1|3|15|5;仓库C|3|1|6|6"));
        // The totals over all warehouses do not change because a transfer only moves stock. Goods
        // 1 is 7 + 3 = 10; goods 3 is 1 + 2 + 1 = 4, worth 6 + 18 + 6 = 30.
        QCOMPARE(rowsText("select goodsid, total, amount from t_stock order by goodsid"),
                 QStringLiteral("1|10|50;3|4|30"));
        QCOMPARE(rowsText("select goodsid, total, amount, totalyd from t_jxc order by goodsid"),
                 QStringLiteral("1|10|50|null"));

        // Both bills are booked against 临时往来单位, which the new database holds as company 1.
        const int partner = Sql::scalar("select companyid from t_company_info where companyinfo='临时往来单位'").toInt();
        QCOMPARE(partner, 1);
        QCOMPARE(rowsText("select khmc from t_company_info where companyinfo='临时往来单位'"), QStringLiteral("期初新增"));
        // The header amount is the sum of its lines, 15 + 6 = 21. It is negative on the out bill
        // and positive on the in bill, with yjs equal to the amount and wjs 0. bz names the other
        // warehouse of the pair.
        QCOMPARE(rowsText(QString("select bseqid - %1, ywlx, companyid = %2, amount, yjs, wjs, store, bz "
                                  "from t_bill_header order by bseqid").arg(first).arg(partner)),
                 QStringLiteral("0|异动移出|1|-21|-21|0||仓库C;1|异动移入|1|21|21|0|仓库C|仓库A"));
        // Lines carry signed values: out lines -3 × 5 = -15 and -1 × 6 = -6 from 仓库A, and the same
        // positive into 仓库C, all with handler id 2.
        QCOMPARE(rowsText(QString("select bseqid - %1, ywlx, goodsid, price, total, amount, store, jbrid "
                                  "from t_bill_detail order by bseqid, goodsid").arg(first)),
                 QStringLiteral("0|异动移出|1|5|-3|-15|仓库A|2;0|异动移出|3|6|-1|-6|仓库A|2;"
                                "1|异动移入|1|5|3|15|仓库C|2;1|异动移入|3|6|1|6|仓库C|2"));
        // No money moves.
        QCOMPARE(rowsText("select (select count(*) from t_yfjs_detail) + (select count(*) from t_sz_detail)"),
                 QStringLiteral("0"));

        // A second transfer creates no second partner.
        addLine(form.get(), pickers, "1", "仓库A", "1");
        // btn8Click approves the same way F8 does.
        form->btn8Click();
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        QCOMPARE(rowsText("select count(*) from t_company_info where companyinfo='临时往来单位'"), QStringLiteral("1"));
        // The second transfer continues the sequence at offsets 2 and 3.
        QCOMPARE(rowsText(QString("select bseqid - %1, ywlx from t_bill_header order by bseqid").arg(first)),
                 QStringLiteral("0|异动移出;1|异动移入;2|异动移出;3|异动移入"));
    }

    // The transfer's own checks: each names its box and writes nothing.
    void checks_data()
    {
        // Each row sets the three header boxes and the warehouse of the single scratch line. An
        // empty message and focus mean the approval must go through.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("lineStore");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no in-warehouse") << "仓库A" << "" << "张三" << "仓库A" << "请选择有效【调入仓库】" << "cxtxtdt2";
        QTest::newRow("in-warehouse not in the tree")
            << "仓库A" << "仓库X" << "张三" << "仓库A" << "请选择有效【调入仓库】" << "cxtxtdt2";
        QTest::newRow("the same warehouse") << "仓库B" << "仓库B" << "张三" << "仓库A"
                                            << "【调出仓库】与【调入仓库】相同仓库,无需做移库调拨" << "cxtxtdt2";
        QTest::newRow("no handler") << "仓库A" << "仓库C" << "" << "仓库A" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("unknown handler") << "仓库A" << "仓库C" << "李四" << "仓库A" << "请选择有效【经办人】" << "cxtxtdt3";
        QTest::newRow("line's warehouse gone, no out-warehouse")
            << "" << "仓库C" << "张三" << "仓库Z" << "请选择有效【调出仓库】" << "cxtxtdt1";
        // With cxtxtdt1 empty the line leaves from its own warehouse, so 2 of goods 1 move from
        // 仓库A (10 to 8) into 仓库C.
        QTest::newRow("empty out-warehouse, line from its own") << "" << "仓库C" << "张三" << "仓库A" << "" << "";
        QTest::newRow("a line out of the in-warehouse") << "" << "仓库A" << "张三" << "仓库A"
                                                       << "商品【商品甲】的调出仓库就是调入仓库【仓库A】,无需做移库调拨"
                                                       << "cxgrd1";
    }
    void checks()
    {
        QFETCH(QString, out);
        QFETCH(QString, in);
        QFETCH(QString, handler);
        QFETCH(QString, lineStore);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase tdb;
        setUpShop(tdb);
        // The fields are goods 1, the line's warehouse, an empty third field and quantity 2.
        addScratchLine("t_store_yd", "1|" + lineStore + "||2");
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt1->setText(out);
        form->cxtxtdt2->setText(in);
        form->cxtxtdt3->setText(handler);
        form->btn8Click();
        if (message.isEmpty()) {
            QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
            QCOMPARE(rowsText("select store, total from t_store where goodsid=1 order by store"),
                     QStringLiteral("仓库A|8;仓库C|2"));
            return;
        }
        // On refusal no bill header is written, the partner is not duplicated and the scratch line
        // stays.
        QCOMPARE(script.lastText(), message);
        QCOMPARE(form->focusWidget()->objectName(), focus);
        QCOMPARE(rowsText("select count(*) from t_bill_header"), QStringLiteral("0"));
        // The fixed partner of a new database stays the only one of its name.
        QCOMPARE(rowsText("select count(*) from t_company_info where companyinfo='临时往来单位'"), QStringLiteral("1"));
        QCOMPARE(rowsText("select count(*) from t_store_yd"), QStringLiteral("1"));
    }

    // The stock picker lists the 调出仓库's rows once one is chosen, every
    // warehouse's while it is empty: a pick cannot leave from elsewhere.
    void pickerListsTheOutWarehouse_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("listed");
        // Goods 3 is stocked in 仓库A and 仓库B, so choosing 仓库B lists only its row and choosing none
        // lists both.
        QTest::newRow("仓库B") << "仓库B" << QStringList{"仓库B:3"};
        QTest::newRow("none chosen") << "" << QStringList{"仓库A:3", "仓库B:3"};
    }
    void pickerListsTheOutWarehouse()
    {
        QFETCH(QString, out);
        QFETCH(QStringList, listed);
        TestDatabase tdb;
        setUpShop(tdb);
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        // The text is set directly because typing into this box is refused (see
        // emptyTransferAndPickerBoxes).
        form->cxtxtdt1->setText(out);
        addLine(form.get(), pickers, "3", "仓库B", "1");
        QCOMPARE(pickers.listed, listed);
        // The line takes the warehouse of the picked row.
        QCOMPARE(rowsText("select goodsid, store, total from t_store_yd"), QStringLiteral("3|仓库B|1"));
    }

    // F8 without lines does nothing; the warehouse boxes take no typing.
    void emptyTransferAndPickerBoxes()
    {
        TestDatabase tdb;
        setUpShop(tdb);
        Dialogs::Script script;
        auto form = openForm();
        // With no scratch lines, approval shows no message.
        form->btn8Click();
        QVERIFY(script.shown.isEmpty());
        for (QLineEdit *box : {form->cxtxtdt1, form->cxtxtdt2, form->cxtxtdt3}) {
            box->setFocus();
            QTest::keyClicks(box, "abc");
            QVERIFY(box->text().isEmpty());
        }
        // Backspace still edits text set by code: one character of 仓库C is removed.
        form->cxtxtdt2->setText("仓库C");
        QTest::keyClick(form->cxtxtdt2, Qt::Key_Backspace);
        QCOMPARE(form->cxtxtdt2->text(), QStringLiteral("仓库"));
        // Adding without a picked goods.
        form->btn11Click();
        QCOMPARE(script.lastText(), QStringLiteral("请重新选择商品信息！"));
        QCOMPARE(form->focusWidget(), form->cxtxtdt4);
        QCOMPARE(rowsText("select count(*) from t_store_yd"), QStringLiteral("0"));
    }

    // Deleting a line and voiding the transfer ask first.
    void deleteAndVoid()
    {
        TestDatabase tdb;
        setUpShop(tdb);
        addScratchLine("t_store_yd", "1|仓库A||2");
        addScratchLine("t_store_yd", "3|仓库B||1");
        Dialogs::Script script;
        auto form = openForm();
        QCOMPARE(form->scratch()->recordCount(), 2);
        // first() makes goods 1 the current line, so F10 deletes it.
        form->scratch()->first();
        script.answers << Dialogs::Answer::Yes;
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F10);
        QCOMPARE(script.lastText(), QStringLiteral("确定删除商品甲吗？"));
        QCOMPARE(rowsText("select goodsid from t_store_yd"), QStringLiteral("3"));
        // A No to voiding keeps the remaining line; the following Yes empties both the table and
        // the dataset.
        script.answers << Dialogs::Answer::No;
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(script.lastText(), QStringLiteral("确定作废本次移库单据吗？"));
        QCOMPARE(rowsText("select count(*) from t_store_yd"), QStringLiteral("1"));
        script.answers << Dialogs::Answer::Yes;
        QTest::keyClick(form->cxtxtdt4, Qt::Key_F11);
        QCOMPARE(rowsText("select count(*) from t_store_yd"), QStringLiteral("0"));
        QCOMPARE(form->scratch()->recordCount(), 0);
    }
};

QTEST_MAIN(TestStoreYd)
#include "tst_store_yd.moc"
