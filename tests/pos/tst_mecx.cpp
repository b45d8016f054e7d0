#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/f_mecx.h"
#include "pos/slip.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The spend-threshold dialog driven by its controls.
class TestMecx : public QObject
{
    Q_OBJECT
private slots:
    void appliesOrRefuses()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("insert into t_goods_info (goodsid, goods) values (1, '可乐')");
        Slip slip(tdb.db());
        QString m;
        slip.addEntry(1, "仓库A", "2", "125", &m);

        Tt_mecx form;
        form.setStrategy("零售价");
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *x = form.findChild<QLineEdit *>("cxclcdt1");
        auto *y = form.findChild<QLineEdit *>("cxclcdt6");
        QCOMPARE(form.focusWidget(), x);
        QCOMPARE(x->text(), QString("0"));

        // Both left at 0 become 1, and Y equal to X is refused, the slip untouched.
        QTest::keyClick(x, Qt::Key_Return);
        QCOMPARE(x->text(), QString("1"));
        QCOMPARE(form.focusWidget(), y);
        QTest::keyClick(y, Qt::Key_Return);
        QCOMPARE(y->text(), QString("1"));
        Dialogs::Script script;
        QTest::keyClick(&form, Qt::Key_F2);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(form.isVisible());
        QCOMPARE(slip.lines()[0].amount, 250.0);

        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, "100");
        y->setFocus();
        y->selectAll();
        QTest::keyClicks(y, "10");
        QTest::keyClick(y, Qt::Key_Return);
        form.findChild<QPushButton *>("btn1")->click();
        QVERIFY(form.applied());
        QVERIFY(!form.isVisible());
        QCOMPARE(slip.lines()[0].amount, 230.0);
        QCOMPARE(slip.lines()[0].bz, QString("惠:满100元折10元"));
    }
};

QTEST_MAIN(TestMecx)
#include "tst_mecx.moc"
