#include "app/session.h"
#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/login.h"
#include "formdriving.h"
#include "modaloperator.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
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
};

QTEST_MAIN(TestCounterLookup)
#include "tst_counterlookup.moc"
