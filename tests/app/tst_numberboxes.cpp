#include "app/formkit.h"
#include "hostiletexts.h"
#include "modaloperator.h"
#include "platform/dialogs.h"

#include <QtTest>

// Amount and quantity boxes: what the operator can put in, and how the form
// reads it back.
class TestNumberBoxes : public QObject
{
    Q_OBJECT
private slots:
    void hostileTextNeverEntersOrReads()
    {
        QWidget form;
        QLineEdit *box = numberEdit(QStringLiteral("amount"), &form, 2);
        form.show();
        Dialogs::Script script;
        for (const QString &text : hostileNumberTexts()) {
            box->clear();
            typeText(box, text);
            // A text the box takes is still never read as a number.
            QVERIFY2(!readNumberBox(box, QStringLiteral("实收"), NumberRule::money()), qPrintable(text));
        }
        QCOMPARE(script.shown.size(), hostileNumberTexts().size());
        QCOMPARE(script.shown.first().text, QStringLiteral("请输入实收"));
        box->clear();
        typeText(box, QStringLiteral("69012345678901234567"));
        QCOMPARE(box->text(), QStringLiteral("69012345678901234567"));
        QVERIFY(!readNumberBox(box, QStringLiteral("实收"), NumberRule::money()));
        QCOMPARE(script.shown.last().text, QStringLiteral("实收必须小于100000000"));
        QCOMPARE(box->selectedText(), box->text());
    }

    // A number too large for the box is said to be so, written out or in
    // scientific notation; one the box cannot read at all is no number. The
    // box gets the focus either way.
    void tooLargeIsSaidSo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("1e308") << "1e308" << QStringLiteral("实收必须小于100000000");
        QTest::newRow("-1e308") << "-1e308" << QStringLiteral("实收必须小于100000000");
        QTest::newRow("1E+400") << "1E+400" << QStringLiteral("实收必须小于100000000");
        QTest::newRow("400 digits") << QString(400, '9') << QStringLiteral("实收必须小于100000000");
        QTest::newRow("1e3") << "1e3" << QStringLiteral("实收必须是数字");
        QTest::newRow("inf") << "inf" << QStringLiteral("实收必须是数字");
    }
    void tooLargeIsSaidSo()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QWidget form;
        auto *box = new QLineEdit(&form);  // a box without a validator takes any text
        auto *other = new QLineEdit(&form);
        form.show();
        activateWindow(&form);
        other->setFocus();
        typeText(box, text);
        Dialogs::Script script;
        QVERIFY(!readNumberBox(box, QStringLiteral("实收"), NumberRule::money()));
        QCOMPARE(script.texts(), QStringList{refusal});
        QCOMPARE(QApplication::focusWidget(), box);
    }

    void fullWidthDigitsAreDigits()
    {
        QWidget form;
        QLineEdit *box = numberEdit(QStringLiteral("card"), &form, 2);
        form.show();
        typeText(box, fullWidthDigits(QStringLiteral("30.5")));
        QCOMPARE(box->text(), QStringLiteral("30.5"));
        QCOMPARE(*readNumberBox(box, QStringLiteral("银联卡"), NumberRule::money()), 30.5);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("negative quantity") << "-3" << true << QStringLiteral("数量必须大于0");
        QTest::newRow("zero quantity") << "0" << true << QStringLiteral("数量必须大于0");
        QTest::newRow("minus zero quantity") << "-0" << true << QStringLiteral("数量必须大于0");
        QTest::newRow("a million") << "1000000" << true << QStringLiteral("数量必须小于1000000");
        QTest::newRow("fractional quantity") << "0.5" << true << QString();
        QTest::newRow("negative amount") << "-50" << false << QStringLiteral("数量不能小于0");
        QTest::newRow("zero amount") << "0" << false << QString();
        QTest::newRow("three places") << "1.005" << false << QStringLiteral("数量最多2位小数");
        QTest::newRow("exponent") << "1e3" << false << QStringLiteral("数量必须是数字");
    }
    void rules()
    {
        QFETCH(QString, text);
        QFETCH(bool, quantity);
        QFETCH(QString, refusal);
        const NumberRule rule = quantity ? NumberRule::quantity() : NumberRule::money();
        QCOMPARE(numberRefusal(text, QStringLiteral("数量"), rule), refusal);
    }

    // A box for a whole number refuses a fraction as such.
    void wholeNumbers()
    {
        const NumberRule places{0, 3, NumberRule::NotNegative};
        QCOMPARE(numberRefusal("1.5", QStringLiteral("报价位数"), places), QStringLiteral("报价位数必须是整数"));
        QCOMPARE(numberRefusal("2", QStringLiteral("报价位数"), places), QString());
        QCOMPARE(numberRefusal("3", QStringLiteral("报价位数"), places), QStringLiteral("报价位数必须小于3"));
    }

    // The box refuses as it is typed what can never become a number.
    void validatorShapesTyping()
    {
        QLineEdit box;
        box.setValidator(numberValidator(&box, 2));
        QTest::keyClicks(&box, QStringLiteral("12.345"));
        QCOMPARE(box.text(), QStringLiteral("12.34"));
        box.clear();
        QTest::keyClicks(&box, QStringLiteral("-1x2"));
        QCOMPARE(box.text(), QStringLiteral("-12"));
    }
};

QTEST_MAIN(TestNumberBoxes)
#include "tst_numberboxes.moc"
