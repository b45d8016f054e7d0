/*
 * Each data row opens one form in list mode, where the mode globals are set to 2, picks the key
 * field in the given combo and feeds the search box with keystrokes, input-method commits and
 * pastes. The test then compares the box's text with the characters that got through. A second
 * pass switches the combo to another field and checks that the same box accepts any text. cleanup
 * ends the session after each test function.
 */
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>

#include "modaloperator.h"
#include "app/callermodes.h"
#include "app/session.h"
#include "documents/f_buy_rk.h"
#include "masterdata/f_company_info.h"
#include "masterdata/f_goods_info.h"
#include "masterdata/f_user_info.h"
#include "stock/f_stock.h"
#include "stock/f_store_fb.h"
#include "testdatabase.h"

#include <memory>

// The search boxes of the lists and the code box of the document forms take
// digits only while they search by a goods, partner or employee key (代号):
// typed, composed (input method) or pasted text with any other character is
// refused, full-width digits and Chinese characters included. Under another
// search field they take any text.

namespace {

void compose(QLineEdit *box, const QString &text)
{
    // A commit-only input method event delivers text the way an input method would, without any
    // key events.
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QApplication::sendEvent(box, &composed);
}

QDialog *create(const QString &form)
{
    if (form == "Tt_goods_info")
        return new Tt_goods_info;
    if (form == "Tt_company_info")
        return new Tt_company_info;
    if (form == "Tt_user_info")
        return new Tt_user_info;
    if (form == "Tt_stock")
        return new Tt_stock;
    if (form == "Tt_store_fb")
        return new Tt_store_fb;
    if (form == "Tt_buy_rk")
        return new Tt_buy_rk;
    // An unknown name gives nullptr, which fails the QVERIFY that follows.
    return nullptr;
}

} // namespace

class TestCodeBoxes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Session::clear(); }

    void digitsOnlyWhileSearchingByKey_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("keyItem");
        QTest::addColumn<int>("otherItem");
        QTest::addColumn<QString>("box");
        QTest::newRow("goods list") << "Tt_goods_info" << "cbb2" << 1 << 2 << "cxtxtdt1";
        QTest::newRow("partner list") << "Tt_company_info" << "cbb2" << 1 << 2 << "cxtxtdt1";
        QTest::newRow("employee list") << "Tt_user_info" << "cbb2" << 1 << 2 << "cxtxtdt1";
        QTest::newRow("stock list") << "Tt_stock" << "cbb2" << 1 << 2 << "cxtxtdt1";
        QTest::newRow("stock per warehouse") << "Tt_store_fb" << "cbb2" << 1 << 2 << "cxtxtdt1";
        QTest::newRow("purchase receipt") << "Tt_buy_rk" << "cbb3" << 4 << 2 << "cxtxtdt4";
    }
    void digitsOnlyWhileSearchingByKey()
    {
        QFETCH(QString, form);
        QFETCH(QString, combo);
        QFETCH(int, keyItem);
        QFETCH(int, otherItem);
        QFETCH(QString, box);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Session::start(1, "系统管理员", tdb.path(), QString());
        // The four mode globals are set to 2 before the form is built, so the lists open as lists.
        goodsinfomode = companyinfomode = userinfomode = storefbmode = 2;  // the lists, not pickers
        std::unique_ptr<QDialog> dialog(create(form));
        QVERIFY(dialog);
        dialog->show();
        auto *items = dialog->findChild<QComboBox *>(combo);
        auto *code = dialog->findChild<QLineEdit *>(box);
        QVERIFY(items && code);

        items->setCurrentIndex(keyItem);
        code->clear();
        code->setFocus();
        // Traced: "1a" keeps 1, ３, 五 and the composed 六 are refused, the composed 7 is kept, the
        // paste "8x" is refused as a whole (its 8 is lost too), and the paste 9 is kept, giving
        // "179".
        QTest::keyClicks(code, "1a");
        typeText(code, QStringLiteral("３"));   // a full-width digit
        typeText(code, QStringLiteral("五"));
        compose(code, QStringLiteral("六"));
        compose(code, QStringLiteral("7"));
        QApplication::clipboard()->setText(QStringLiteral("8x"));
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        QApplication::clipboard()->setText(QStringLiteral("9"));
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(code->text(), QStringLiteral("179"));
        // Deleting still works while the box is restricted.
        QTest::keyClick(code, Qt::Key_Backspace);
        QCOMPARE(code->text(), QStringLiteral("17"));

        // Under another field the box is cleared and takes a Chinese character and a letter alike.
        items->setCurrentIndex(otherItem);
        code->clear();
        code->setFocus();
        typeText(code, QStringLiteral("五"));
        QTest::keyClicks(code, "a");
        QCOMPARE(code->text(), QStringLiteral("五a"));
    }
};

QTEST_MAIN(TestCodeBoxes)
#include "tst_codeboxes.moc"
