/*
 * Tests Pick, which finds a control by its form's class name and its object name, writes a picked
 * value into it, and can move the focus to another control. Tt_opener provides one control of each
 * supported kind under fixed names. Pick reaches it through the class name "Tt_opener", so each
 * test only has to show one. A separate check confirms that CallerModes maps 54 names to 54
 * distinct global ints, so writing a global is visible through its entry.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/pick.h"

// A stand-in opener with the kinds of controls pickers write into.
class Tt_opener : public QDialog
{
    Q_OBJECT
public:
    Tt_opener()
    {
        auto *layout = new QVBoxLayout(this);
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            layout->addWidget(w);
        };
        add(new QLineEdit, "cxtxtdt1");
        auto *fixed = new QComboBox;
        fixed->addItems({"一号仓", "二号仓"});
        add(fixed, "cbb1");
        auto *editable = new QComboBox;
        editable->setEditable(true);
        add(editable, "cbb2");
        add(new QSpinBox, "spn1");
        add(new QDateTimeEdit, "dtp1");
        add(new QLabel, "lbl1");
        add(new QLineEdit, "cxtxtdt4");
    }
};

class TestPick : public QObject
{
    Q_OBJECT

private slots:
    void callerModesAreDistinctGlobals();
    void writesIntoEachKindOfControl_data();
    void writesIntoEachKindOfControl();
    void deliverWritesAndMovesFocus();
    void missingFormOrControlWritesNothing();
    void prefersTheVisibleForm();
};

void TestPick::callerModesAreDistinctGlobals()
{
    // Each entry pairs a mode's name with a pointer to its global.
    const auto modes = CallerModes();
    QCOMPARE(modes.size(), 54);
    QSet<int *> addresses;
    for (const auto &m : modes)
        addresses.insert(m.second);
    // Distinct addresses mean no two names point at the same variable.
    QCOMPARE(addresses.size(), modes.size());
    flwhmode = 6;
    QCOMPARE(*std::find_if(modes.begin(), modes.end(), [](const auto &m) { return m.first == "flwhmode"; })->second, 6);
    // The global is reset to 0 so no other test starts with this mode set.
    flwhmode = 0;
}

void TestPick::writesIntoEachKindOfControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("shown");

    QTest::newRow("line edit") << "cxtxtdt1" << QVariant("全部") << true << "全部";
    QTest::newRow("fixed combo, item exists") << "cbb1" << QVariant("二号仓") << true << "二号仓";
    // The combo is not editable and has no such item, yet the value must still end up as its
    // current text.
    QTest::newRow("fixed combo, new item") << "cbb1" << QVariant("三号仓") << true << "三号仓";
    QTest::newRow("editable combo") << "cbb2" << QVariant("销售部") << true << "销售部";
    QTest::newRow("spin box") << "spn1" << QVariant(42) << true << "42";
    // A value that is not a number is refused, and the spin box keeps its initial 0.
    QTest::newRow("spin box, not a number") << "spn1" << QVariant("abc") << false << "0";
    QTest::newRow("date-time edit") << "dtp1" << QVariant("2024-02-29 10:11:12") << true << "2024-02-29 10:11:12";
    QTest::newRow("label") << "lbl1" << QVariant("说明") << true << "说明";
}

// Reads a control back as text, with the date-time in the same format the data rows use. A control
// of any other kind gives an empty string.
static QString shownText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    if (auto *d = qobject_cast<QDateTimeEdit *>(w))
        return d->dateTime().toString("yyyy-MM-dd HH:mm:ss");
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

void TestPick::writesIntoEachKindOfControl()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(bool, written);
    QFETCH(QString, shown);

    Tt_opener opener;
    opener.show();
    // An empty third field means no focus target.
    QCOMPARE(Pick::deliver({"Tt_opener", control, QString()}, value), written);
    QCOMPARE(shownText(Pick::findControl("Tt_opener", control)), shown);
}

void TestPick::deliverWritesAndMovesFocus()
{
    Tt_opener opener;
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    // The picker is a modal window in front of the opener.
    QDialog picker;
    // Although the picker is in front, deliver still finds the opener behind it. The focus moves
    // to cxtxtdt4 inside the opener, as its focusWidget shows.
    picker.show();
    QVERIFY(Pick::deliver({"Tt_opener", "cbb1", "cxtxtdt4"}, "二号仓"));
    QCOMPARE(opener.findChild<QComboBox *>("cbb1")->currentText(), QStringLiteral("二号仓"));
    QCOMPARE(opener.focusWidget(), opener.findChild<QWidget *>("cxtxtdt4"));
}

void TestPick::missingFormOrControlWritesNothing()
{
    // No Tt_goods_wh window exists here, so nothing can be written.
    QVERIFY(!Pick::deliver({"Tt_goods_wh", "cbb2", "cxtxtdt4"}, "x"));
    Tt_opener opener;
    opener.show();
    QVERIFY(!Pick::deliver({"Tt_opener", "cbb9", QString()}, "x"));
    // An empty control name is refused rather than matched against an unnamed child.
    QVERIFY(!Pick::deliver({"Tt_opener", QString(), QString()}, "x"));
    QVERIFY(!Pick::focus("Tt_opener", "nothing"));
    for (QLineEdit *e : opener.findChildren<QLineEdit *>())
        QVERIFY(e->text() != "x");
}

void TestPick::prefersTheVisibleForm()
{
    // The hidden opener is created first, yet deliver must write into the shown one and leave the
    // hidden one empty.
    Tt_opener hidden;
    Tt_opener shown;
    shown.show();
    QVERIFY(Pick::deliver({"Tt_opener", "cxtxtdt1", QString()}, "看得见"));
    QCOMPARE(shown.findChild<QLineEdit *>("cxtxtdt1")->text(), QStringLiteral("看得见"));
    QCOMPARE(hidden.findChild<QLineEdit *>("cxtxtdt1")->text(), QString());
}

QTEST_MAIN(TestPick)
#include "tst_pick.moc"
