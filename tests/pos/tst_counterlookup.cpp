#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/login.h"
#include "pos/slip.h"
#include "formdriving.h"
#include "modaloperator.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The cashier's goods lookup as the cashier meets it: a lookup mode chosen on
// the screen, a code typed and Enter, and the rows the stock picker opens on.
// The barcode, own code and goods code are matched whole; the pinyin code and
// the name anywhere in the goods' own text, where "%", "_" and "\" mean
// themselves. Goods without stock are never listed.
namespace {

// Goods that tell the matches apart: a code that holds another (6901 in
// 16901 and 690123, Z1 in Z12 and Z1A, KL inside BSKL), texts holding the
// wildcards next to goods they would match as wildcards (果_汁 and 果味汁,
// G_Z and GWZ, 69_01 and 69901), and 无库存可乐, which has no stock.
void goods()
{
    Sql::exec("insert into t_price_cl (jgclid, jgcl) values (1, '零售价')");
    Sql::exec("insert into t_goods_info (goodsid, goods, pym, tm, zbtm, class) values "
              "(1, '可乐', 'KL', '6901', 'Z1', '饮料'), "
              "(2, '百事可乐', 'BSKL', '16901', 'Z12', '饮料'), "
              "(3, '可乐零度', 'KLLD', '690123', 'Z1A', '饮料'), "
              "(4, '50%果汁', '50%GZ', '69%01', 'Z%1', '饮料'), "
              "(5, '果_汁', 'G_Z', '69_01', 'Z_1', '饮料'), "
              "(6, '果味汁', 'GWZ', '69901', 'ZX1', '饮料'), "
              "(8, '斜杠\\汁', 'XG\\Z', '6908', 'Z8', '饮料'), "
              "(12, '雪碧', 'XB', '6912', 'Z2', '饮料'), "
              "(7, '无库存可乐', 'WKCKL', '6907', 'Z7', '饮料')");
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values "
              "('仓库A', 1, 5, 10, 2), ('仓库B', 1, 0, 0, 2), ('仓库A', 2, 1, 2, 2), ('仓库B', 3, 1, 2, 2), "
              "('仓库A', 4, 1, 2, 2), ('仓库A', 5, 1, 2, 2), ('仓库A', 6, 1, 2, 2), ('仓库A', 8, 1, 2, 2), "
              "('仓库A', 12, 1, 2, 2)");
    // No scanner: every lookup mode, the barcode too, opens the picker.
    Sql::exec("update t_jbsz set TIAOMAQIANG=0");
    Sql::exec("insert into t_user_info (userid, name, userbh) values (6, '王五', 'ww')");
    Session::start(6, QStringLiteral("王五"), QString(), QString());
}

// The rows the picker's grid shows, as "warehouse:goods code", sorted.
QStringList shownRows(QDialog *picker)
{
    auto *view = picker->findChild<QTableView *>(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    if (!view)
        return {QStringLiteral("<no grid>")};
    QAbstractItemModel *model = view->model();
    int store = -1, code = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        if (caption == QStringLiteral("仓库"))
            store = c;
        else if (caption == QStringLiteral("代号"))
            code = c;
    }
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, store).data().toString() + QLatin1Char(':') + model->index(r, code).data().toString();
    rows.sort();
    return rows;
}

const QStringList Nothing;

QTableView *gridView(QDialog *picker)
{
    return picker->findChild<QTableView *>(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
}

// The goods codes of the picker's grid, top to bottom as shown.
QStringList shownCodes(QDialog *picker)
{
    QTableView *view = gridView(picker);
    QAbstractItemModel *model = view->model();
    int code = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("代号"))
            code = c;
    QStringList codes;
    for (int r = 0; r < model->rowCount(); ++r)
        codes << model->index(r, code).data().toString();
    return codes;
}

// The operator clicks the header of the grid's column with that caption.
void clickHeader(QDialog *picker, const QString &caption)
{
    QTableView *view = gridView(picker);
    QHeaderView *header = view->horizontalHeader();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->model()->headerData(c, Qt::Horizontal).toString() != caption)
            continue;
        const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        return;
    }
    QFAIL("no such column");
}

// A goods with stock in 仓库A, added as another workstation would.
void addGoods(int goodsid, const QString &name, const QString &pym)
{
    Sql::exec("insert into t_goods_info (goodsid, goods, pym, tm, zbtm, class) values (:a, :b, :c, :d, :d, '饮料')",
              {{"a", goodsid}, {"b", name}, {"c", pym}, {"d", QStringLiteral("X%1").arg(goodsid)}});
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values ('仓库A', :a, 3, 6, 2)", {{"a", goodsid}});
    Sql::exec("insert into t_goods_price (goodsid, jgcl, price) values (:a, '零售价', 4.5)", {{"a", goodsid}});
}

// Counts the paint events of the widgets it watches, by objectName.
class PaintCount : public QObject
{
public:
    explicit PaintCount(const QList<QWidget *> &watched)
    {
        for (QWidget *w : watched)
            w->installEventFilter(this);
    }
    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << watched->objectName();
        return false;
    }
};

// What the screen has queued, processed and painted.
void settle(QWidget *window)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

} // namespace

class TestCounterLookup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Session::clear(); }

    void pickerOpensOnTheRowsTheCodeSelects_data()
    {
        QTest::addColumn<int>("mode");  // the item of the lookup combo cbb1
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("rows");
        const QStringList cola{"仓库A:1", "仓库B:1"};
        QTest::newRow("barcode whole, not inside longer ones") << 0 << "6901" << cola;
        QTest::newRow("barcode with % is that barcode") << 0 << "69%01" << QStringList{"仓库A:4"};
        QTest::newRow("barcode with _ is that barcode") << 0 << "69_01" << QStringList{"仓库A:5"};
        QTest::newRow("barcode typed with blanks") << 0 << " 6901 " << cola;
        QTest::newRow("barcode part finds nothing") << 0 << "690" << Nothing;
        QTest::newRow("pinyin anywhere in the code") << 1 << "KL" << QStringList{"仓库A:1", "仓库A:2", "仓库B:1", "仓库B:3"};
        QTest::newRow("pinyin in small letters") << 1 << "kl" << QStringList{"仓库A:1", "仓库A:2", "仓库B:1", "仓库B:3"};
        QTest::newRow("pinyin %") << 1 << "%" << QStringList{"仓库A:4"};
        QTest::newRow("pinyin _") << 1 << "_" << QStringList{"仓库A:5"};
        QTest::newRow("pinyin G_Z is not GWZ") << 1 << "G_Z" << QStringList{"仓库A:5"};
        QTest::newRow("pinyin backslash") << 1 << "\\" << QStringList{"仓库A:8"};
        QTest::newRow("pinyin of goods without stock") << 1 << "WKC" << Nothing;
        QTest::newRow("name anywhere") << 2 << "可乐" << QStringList{"仓库A:1", "仓库A:2", "仓库B:1", "仓库B:3"};
        QTest::newRow("name %") << 2 << "%" << QStringList{"仓库A:4"};
        QTest::newRow("name 果_汁 is not 果味汁") << 2 << "果_汁" << QStringList{"仓库A:5"};
        QTest::newRow("name with a quote") << 2 << "可'乐" << Nothing;
        QTest::newRow("own code whole") << 3 << "Z1" << cola;
        QTest::newRow("own code with _ is that code") << 3 << "Z_1" << QStringList{"仓库A:5"};
        QTest::newRow("goods code 1 is not 12") << 4 << "1" << cola;
        QTest::newRow("goods code 012") << 4 << "012" << QStringList{"仓库A:12"};
        QTest::newRow("goods code empty: every stock row")
            << 4 << "" << QStringList{"仓库A:1", "仓库A:12", "仓库A:2", "仓库A:4", "仓库A:5", "仓库A:6", "仓库A:8",
                                      "仓库B:1", "仓库B:3"};
    }
    void pickerOpensOnTheRowsTheCodeSelects()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QStringList, rows);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        goods();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        QStringList shown{QStringLiteral("<the picker did not open>")};
        op.steps["Tt_store_fb"] = [&](QDialog *picker) { shown = picker->isVisible() ? shownRows(picker) : Nothing; };
        TFrmLogin screen;
        activateWindow(&screen);
        screen.findChild<QComboBox *>(QStringLiteral("cbb1"))->setCurrentIndex(mode);
        QLineEdit *box = lineBox(screen, "cxtxtdt4");
        box->setFocus();
        typeText(box, code);
        if (code.isEmpty())  // Enter in an empty box is no lookup: the search button
            screen.findChild<QAbstractButton *>(QStringLiteral("btn4"))->click();
        else
            enter(box);
        QCOMPARE(op.opened, QStringList{"Tt_store_fb"});
        QCOMPARE(shown, rows);
        // Nothing found says so once; the code goes back to the cashier.
        QCOMPARE(script.texts(), rows.isEmpty() ? QStringList{"没有找到符合条件的商品，请检查后重新输入！"} : Nothing);
    }

    // The screen keeps its picker between lookups, and each lookup finds it
    // as a new one: the rows of this lookup's code, read now (a goods another
    // workstation added in between is there), in the order listed, on the
    // first row, with none of what the operator typed, ticked or sorted in the
    // picker last time. The search field the operator chose stays chosen, as
    // it is remembered in config.ini.
    void keptPickerOpensAsNewForEachLookup()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        goods();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        ModalOperator op;
        TFrmLogin screen;
        activateWindow(&screen);
        screen.findChild<QComboBox *>(QStringLiteral("cbb1"))->setCurrentIndex(1);  // pinyin
        QLineEdit *code = lineBox(screen, "cxtxtdt4");

        // First lookup: the operator types in the picker's own search box,
        // ticks 精确查询, picks another search field, sorts by 代号 downwards,
        // goes to the last row, and leaves with Esc.
        QPointer<QDialog> first;
        QStringList firstRows, sortedRows;
        op.steps["Tt_store_fb"] = [&](QDialog *picker) {
            first = picker;
            firstRows = shownRows(picker);
            picker->findChild<QComboBox *>(QStringLiteral("cbb2"))->setCurrentIndex(2);
            retype(*picker, "cxtxtdt1", "ABC");
            picker->findChild<QRadioButton *>(QStringLiteral("rb2"))->click();
            clickHeader(picker, QStringLiteral("代号"));
            clickHeader(picker, QStringLiteral("代号"));
            sortedRows = shownCodes(picker);
            QTableView *view = gridView(picker);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Escape);
        };
        code->setFocus();
        typeText(code, QStringLiteral("KL"));
        enter(code);
        QCOMPARE(firstRows, (QStringList{"仓库A:1", "仓库A:2", "仓库B:1", "仓库B:3"}));
        QCOMPARE(sortedRows, (QStringList{"3", "2", "1", "1"}));
        QVERIFY(first && !first->isVisible());
        QVERIFY(lineBox(screen, "cxclcdt2")->text().isEmpty());  // Esc picks nothing
        QCOMPARE(focusName(&screen), QString("cxtxtdt4"));

        // Another workstation adds a goods; the cashier looks up another code.
        addGoods(20, QStringLiteral("可乐新品"), QStringLiteral("KLXP"));
        QDialog *second = nullptr;
        QStringList secondRows, listedCodes, shownInOrder;
        QString searchText, searchField, focused, title;
        bool fuzzy = false, exact = true, tradeUpShown = true;
        int sortColumn = 0, currentRow = -1;
        op.steps["Tt_store_fb"] = [&](QDialog *picker) {
            second = picker;
            secondRows = shownRows(picker);
            shownInOrder = shownCodes(picker);
            Dataset *rows = t_dm->storedetail;
            for (int r = 0; r < rows->recordCount(); ++r) {
                rows->moveTo(r);
                listedCodes << rows->asString("goodsid");
            }
            rows->moveTo(0);
            searchText = lineBox(*picker, "cxtxtdt1")->text();
            fuzzy = picker->findChild<QRadioButton *>(QStringLiteral("rb1"))->isChecked();
            exact = picker->findChild<QRadioButton *>(QStringLiteral("rb2"))->isChecked();
            searchField = picker->findChild<QComboBox *>(QStringLiteral("cbb2"))->currentText();
            QTableView *view = gridView(picker);
            sortColumn = view->horizontalHeader()->sortIndicatorSection();
            currentRow = view->currentIndex().row();
            focused = focusName(picker);
            title = picker->findChild<QLabel *>(QStringLiteral("cxlbl5"))->text();
            tradeUpShown = !view->isColumnHidden(
                static_cast<Tt_store_fb *>(picker)->cxgrd1->columnIndex(QStringLiteral("hgprice")));
            QTest::keyClick(view, Qt::Key_Return);  // picks the row the list stands on
        };
        code->setFocus();
        code->selectAll();
        typeText(code, QStringLiteral("KLX"));
        enter(code);
        QCOMPARE(op.opened, (QStringList{"Tt_store_fb", "Tt_store_fb"}));
        QVERIFY2(first && second == first.data(), "the picker was built again");
        QCOMPARE(secondRows, QStringList{"仓库A:20"});
        QCOMPARE(searchText, QString());
        QVERIFY(fuzzy && !exact);
        QCOMPARE(searchField, QString("按[商品名称]"));
        QCOMPARE(sortColumn, -1);
        QCOMPARE(shownInOrder, listedCodes);
        QCOMPARE(currentRow, 0);
        QCOMPARE(focused, QString("cxgrdbtblvwGrid1DBTableView1"));
        QCOMPARE(title, QString("商品信息"));
        QVERIFY(!tradeUpShown);
        // The pick prices the new goods into the entry row.
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("lbl2"))->text(), QString("20"));
        QCOMPARE(lineBox(screen, "cxclcdt2")->text(), QString("4.50"));
        QCOMPARE(focusName(&screen), QString("cxclcdt1"));
        QCOMPARE(script.texts(), Nothing);

        // A third lookup after more goods arrived lists them in the order of
        // the listing, again from its first row.
        addGoods(21, QStringLiteral("可乐新品二"), QStringLiteral("KLXPE"));
        QStringList thirdRows;
        op.steps["Tt_store_fb"] = [&](QDialog *picker) {
            thirdRows = shownRows(picker);
            QCOMPARE(gridView(picker)->currentIndex().row(), 0);
            QTest::keyClick(gridView(picker), Qt::Key_Escape);
        };
        code->setFocus();
        code->selectAll();
        typeText(code, QStringLiteral("KLX"));
        enter(code);
        QCOMPARE(thirdRows, (QStringList{"仓库A:20", "仓库A:21"}));
    }

    // The screen behind the picker and back again looks as it did: nothing
    // of it is painted again but the code box the focus leaves and takes
    // back, also where the system greys an inactive window's selection.
    void screenIsNotRepaintedBehindThePicker_data()
    {
        QTest::addColumn<bool>("inactiveGrey");
        QTest::newRow("inactive colours alike") << false;
        QTest::newRow("inactive selection grey") << true;
    }

    void screenIsNotRepaintedBehindThePicker()
    {
        QFETCH(bool, inactiveGrey);
        const QPalette system = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(system); });
        if (inactiveGrey) {
            QPalette grey = system;
            grey.setColor(QPalette::Inactive, QPalette::Highlight, grey.color(QPalette::Active, QPalette::Window));
            grey.setColor(QPalette::Inactive, QPalette::HighlightedText, grey.color(QPalette::Active, QPalette::Text));
            QApplication::setPalette(grey);
        }
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        goods();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        QString refusal;
        QVERIFY2(Slip(Sql::connection()).addEntry({12, QStringLiteral("仓库A"), QStringLiteral("1"), QStringLiteral("3")}, &refusal),
                 qPrintable(refusal));
        TFrmLogin screen;
        activateWindow(&screen);
        screen.findChild<QComboBox *>(QStringLiteral("cbb1"))->setCurrentIndex(2);  // name
        QLineEdit *code = lineBox(screen, "cxtxtdt4");
        auto *slip = screen.findChild<QTableView *>(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
        QCOMPARE(slip->model()->rowCount(), 1);
        slip->viewport()->setObjectName(QStringLiteral("slip rows"));
        slip->horizontalHeader()->viewport()->setObjectName(QStringLiteral("slip header"));
        code->setFocus();
        typeText(code, QStringLiteral("可乐"));
        settle(&screen);
        PaintCount count({screen.findChild<QLabel *>(QStringLiteral("lbl1")), screen.findChild<QWidget *>(QStringLiteral("pnl2")),
                          screen.findChild<QWidget *>(QStringLiteral("rzbtbtn1")), slip->viewport(),
                          slip->horizontalHeader()->viewport()});

        // Esc in the picker once it is the active modal window.
        bool closed = false;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (closed || !modal || !modal->isVisible() || QString(modal->metaObject()->className()) != "Tt_store_fb")
                return;
            closed = true;
            QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
        });
        driver.start();
        enter(code);  // returns when the modal picker closed
        QVERIFY(closed);
        activateWindow(&screen);  // the window manager hands the screen back
        settle(&screen);
        QCOMPARE(count.painted, QStringList());
        QCOMPARE(script.texts(), Nothing);
    }

    // The kept picker through the real modal loop: modal over the screen at
    // each opening, Esc closes it and hands the code box back, Enter on a row
    // picks it into the entry row; the screen stays usable between lookups.
    void keptPickerIsModalAtEachOpening()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        goods();
        tdb.folder().writeConfig("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=0\n");
        Dialogs::Script script;
        TFrmLogin screen;
        activateWindow(&screen);
        screen.findChild<QComboBox *>(QStringLiteral("cbb1"))->setCurrentIndex(2);  // name
        QLineEdit *code = lineBox(screen, "cxtxtdt4");

        // At each lookup, once the picker is the active modal window: note it
        // and press the key on its focused control.
        QList<QPointer<QWidget>> seen;
        Qt::Key key = Qt::Key_Escape;
        bool pending = false;
        QTimer driver;
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!pending || !modal || !modal->isVisible() || QString(modal->metaObject()->className()) != "Tt_store_fb")
                return;
            pending = false;
            seen << modal;
            QTest::keyClick(modal->focusWidget(), key);
        });
        driver.start();

        pending = true;
        code->setFocus();
        typeText(code, QStringLiteral("可乐"));
        enter(code);  // returns when the modal picker closed
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first() && !seen.first()->isVisible());
        QCOMPARE(focusName(&screen), QString("cxtxtdt4"));
        QVERIFY(lineBox(screen, "cxclcdt2")->text().isEmpty());

        pending = true;
        key = Qt::Key_Return;
        code->setFocus();
        code->selectAll();
        typeText(code, QStringLiteral("雪碧"));
        enter(code);
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen.at(1) && seen.at(1) == seen.at(0), "the picker was built again");
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("lbl2"))->text(), QString("12"));
        QCOMPARE(focusName(&screen), QString("cxclcdt1"));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(script.texts(), Nothing);
    }
};

QTEST_MAIN(TestCounterLookup)
#include "tst_counterlookup.moc"
