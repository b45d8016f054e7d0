/*
 * Tests the two base forms the program's windows are built on: Tt_base, a document form with
 * header boxes, a goods grid and a row of buttons, and Tt_base_1, a plain frame. KeyedDocument
 * acts like a derived form: it runs the base key handler first, then takes F8 to F11, and records
 * in `log` what each step did. From that log the tests can tell which keys the base takes (Escape)
 * and which it passes on. Other tests check the layout, how Enter acts on buttons, the help
 * button, and the single wait window that ShowWait drives. initTestCase has to see the wait window
 * before any other test creates it.
 */
#include "app/f_base.h"
#include "app/f_base_1.h"
#include "platform/formwait.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// What the derived forms of the program do: call the base handler first, then
// take their own keys. `log` shows the order in which the handlers ran.
class KeyedDocument : public Tt_base
{
public:
    QStringList log;
    // Counts every FormKeyDown call, so a test can tell whether a key reached the form once, twice
    // or not at all.
    int calls = 0;
    // The key comes by reference: a handler takes it by setting it to 0. Comparing with `before`
    // after the base call tells whether the base took the key.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override
    {
        ++calls;
        const int before = key;
        Tt_base::FormKeyDown(key, shift);
        // For Escape the entry reads "base took " and then Qt::Key_Escape's integer value, which
        // is what escClosesWhereverTheFocusIs builds for its comparison.
        log << (key == 0 && before != 0 ? QStringLiteral("base took %1").arg(before) : QStringLiteral("base"));
        if (key >= Qt::Key_F8 && key <= Qt::Key_F11) {
            // Qt's function-key codes are consecutive, so Qt::Key_F8 - Qt::Key_F1 + 1 gives 8 and
            // the entry reads "F8".
            log << QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
            key = 0;
        }
    }
};

// Gives the Escape test a child control to send keys to inside a Tt_base_1.
class PlainForm : public Tt_base_1
{
public:
    QLineEdit *edit;
    explicit PlainForm() : edit(new QLineEdit(this)) { edit->setObjectName("edit"); }
};

} // namespace

class TestBaseForms : public QObject
{
    Q_OBJECT

private slots:
    // The wait window is one object for the whole run: only the start of the
    // run comes before any ShowWait, whichever tests run and in what order.
    void initTestCase()
    {
        // An empty text as the first call makes the window, hidden.
        QVERIFY(!FrmWait());
        // Before this call FrmWait() returns null, so this has to be the first ShowWait of the
        // whole run.
        ShowWait(QString());
        QVERIFY(FrmWait());
        QVERIFY(!FrmWait()->isVisible());
    }

    void plainFormFrame()
    {
        PlainForm form;
        // The frame's fixed size and font, and a maximize button without a minimize button.
        QCOMPARE(form.size(), QSize(812, 526));
        QCOMPARE(form.font().pointSize(), 9);
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    // Each row names a control on Tt_base: a text box, the grid view, a date box and a button.
    // Escape has to close the form from each of them.
    void escClosesWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("code box") << "cxtxtdt4";
        QTest::newRow("header box") << "cxtxtdt1";
        QTest::newRow("grid") << "cxgrdbtblvwGrid1DBTableView1";
        QTest::newRow("date box") << "cxdtdt1";
        QTest::newRow("button") << "btn8";
    }
    void escClosesWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        KeyedDocument form;
        form.show();
        QWidget *target = form.findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        // One entry only: the base took Escape, so the derived form's F-key branch never saw it.
        QCOMPARE(form.log, QStringList{"base took " + QString::number(Qt::Key_Escape)});
    }

    void escClosesAPlainForm()
    {
        PlainForm form;
        form.show();
        QTest::keyClick(form.edit, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    void functionKeysReachTheDerivedFormAfterTheBase_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("F8") << int(Qt::Key_F8) << "F8";
        QTest::newRow("F9") << int(Qt::Key_F9) << "F9";
        QTest::newRow("F10") << int(Qt::Key_F10) << "F10";
        QTest::newRow("F11") << int(Qt::Key_F11) << "F11";
    }
    void functionKeysReachTheDerivedFormAfterTheBase()
    {
        QFETCH(int, key);
        QFETCH(QString, name);
        KeyedDocument form;
        form.show();
        // Focus goes to the grid view, so the key starts in a child control and reaches the form
        // handler from there.
        form.cxgrd1->view()->setFocus();
        QTest::keyClick(form.cxgrd1->view(), Qt::Key(key));
        // "base" first shows that the base left the key alone; the derived form then named it and
        // kept the form open.
        QCOMPARE(form.log, (QStringList{"base", name}));
        QVERIFY(form.isVisible());
    }

    void keysLeftAloneReachTheControlOnce()
    {
        KeyedDocument form;
        form.show();
        form.cxtxtdt4->setFocus();
        QTest::keyClicks(form.cxtxtdt4, "ab");
        QCOMPARE(form.cxtxtdt4->text(), QString("ab"));
        // Two characters make two calls: each key passes the form handler once and still reaches
        // the box.
        QCOMPARE(form.calls, 2);
        // A key nobody takes travels from the box up to the form: seen once.
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F12);
        QCOMPARE(form.calls, 3);
        // A key the form takes never reaches the box.
        QTest::keyClick(form.cxtxtdt4, Qt::Key_F8);
        QCOMPARE(form.calls, 4);
        QCOMPARE(form.cxtxtdt4->text(), QString("ab"));
    }

    void enterPressesNoDefaultButton()
    {
        KeyedDocument form;
        QSignalSpy approve(form.btn8, &QPushButton::clicked);
        QSignalSpy exit(form.btn1, &QPushButton::clicked);
        form.show();
        form.cxtxtdt4->setFocus();
        QTest::keyClick(form.cxtxtdt4, Qt::Key_Return);
        // Return in a text box clicks neither btn8 nor btn1, so no button acts as the form's
        // default.
        QCOMPARE(approve.count() + exit.count(), 0);
        QVERIFY(form.isVisible());
    }

    // Enter presses the button that has the focus, as Space does.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("approve, Return") << "btn8" << int(Qt::Key_Return);
        QTest::newRow("approve, keypad Enter") << "btn8" << int(Qt::Key_Enter);
        QTest::newRow("change") << "btn5" << int(Qt::Key_Return);
        QTest::newRow("form's own button") << "btn11" << int(Qt::Key_Return);
        QTest::newRow("look-up") << "btn4" << int(Qt::Key_Return);
        QTest::newRow("exit") << "btn1" << int(Qt::Key_Return);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        KeyedDocument form;
        auto *target = form.findChild<QAbstractButton *>(button);
        QVERIFY(target);
        QSignalSpy pressed(target, &QAbstractButton::clicked);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(pressed.count(), 1);
        // Only btn1, the exit button, closes the form when pressed. Every other button leaves it
        // visible.
        QCOMPARE(form.isVisible(), button != "btn1");
    }

    void documentLayout()
    {
        Tt_base form;
        const QStringList names{"cxlbl5", "btn10", "pnl2", "cxlbl1", "cxtxtdt1", "cxlbl3", "cxtxtdt3", "cxlbl2",
                                "cxtxtdt2", "btn2", "btn3", "pnl3", "cxdtdt1", "cbb1", "pnl5", "btn5", "btn6",
                                "btn7", "btn8", "cxgrd1", "cxgrdbtblvwGrid1DBTableView1", "pnl6", "cxtxtdt4",
                                "btn4", "btn11", "cxchckbx1", "pnl4", "btn1"};
        // QVERIFY2 prints the missing name, so a renamed widget shows up by name.
        for (const QString &name : names)
            QVERIFY2(form.findChild<QWidget *>(name), qPrintable(name));
        QCOMPARE(form.cxlbl5->text(), QString("单"));
        QCOMPARE(form.btn1->text(), QString("退出"));
        QCOMPARE(form.btn10->text(), QString("帮助"));
        QCOMPARE(form.btn5->text(), QString("修改"));
        QCOMPARE(form.btn6->text(), QString("删除"));
        QCOMPARE(form.btn7->text(), QString("作废"));
        QCOMPARE(form.cxchckbx1->text(), QString("打印票据"));
        QCOMPARE(form.btn2->toolTip(), QString("执行查询"));
        QCOMPARE(form.btn4->toolTip(), QString("执行查询"));
        QStringList captions;
        // Caption and field are joined as "caption/field", so one comparison checks the order, the
        // wording and the binding of the columns.
        for (const GridColumn &c : form.cxgrd1->visibleColumns())
            captions << c.caption + "/" + c.field;
        QCOMPARE(captions, (QStringList{"代号/goodsid", "商品名称/goods", "规格/spec", "单位/unit",
                                        "厂家/产地/company", "数量/total", "颜色/color"}));
        // No rows yet: the count shows 0, the sum nothing.
        QCOMPARE(form.cxgrd1->footerText("goods"), QString("记录:0"));
        // The goods column carries a record count and total a sum; with no rows the sum's footer
        // stays empty rather than showing 0.
        QCOMPARE(form.cxgrd1->footerText("total"), QString());
        QCOMPARE(form.cxgrd1->indicatorWidth(), 30);
        QCOMPARE(form.cxgrd1->indicatorStyle(), DataGrid::IndicatorStyle::Raised);
        QVERIFY(form.cxgrd1->view()->editTriggers() == QAbstractItemView::NoEditTriggers);
    }

    void exitButtonCloses()
    {
        Tt_base form;
        form.show();
        QTest::mouseClick(form.btn1, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }

    void helpButtonOpensTheHelpFile()
    {
        TestProgramFolder folder;
        // The help file is looked for as help/index.html under the program folder that
        // TestProgramFolder provides.
        QVERIFY(QDir(folder.path()).mkpath("help"));
        QFile help(folder.filePath("help/index.html"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("<html></html>");
        help.close();
        ShellLaunch::Script launches;
        Tt_base form;
        QTest::mouseClick(form.btn10, Qt::LeftButton);
        // ShellLaunch::Script records the URL handed to the launcher, so the test checks that
        // exactly one local-file URL was opened.
        QCOMPARE(launches.urls, QList<QUrl>{QUrl::fromLocalFile(folder.filePath("help/index.html"))});
    }

    void missingHelpFileIsReported()
    {
        TestProgramFolder folder;
        ShellLaunch::Script launches;
        Dialogs::Script boxes;
        Tt_base form;
        // The click handler is called directly: no shown window is needed, and the missing file
        // gives one message box and no launch.
        form.btn10Click();
        QVERIFY(launches.urls.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.lastText().startsWith("找不到帮助文件:"));
    }

    void waitWindowShowsTextAndHides()
    {
        ShowWait("正在备份数据库,请稍候...");
        TFrmWait *window = FrmWait();
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<QLabel *>("lbl1")->text(), QString("正在备份数据库,请稍候..."));
        QVERIFY(window->animation()->isRunning());
        QCOMPARE(window->size(), QSize(520, 44));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);

        // A second text: the same window, still shown, the new text.
        int hides = 0;
        // Counts Hide events. A second ShowWait has to change the text without hiding the window
        // and showing it again.
        struct HideCounter : QObject
        {
            int *n;
            explicit HideCounter(int *c) : n(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Hide)
                    ++*n;
                return false;
            }
        } counter(&hides);
        window->installEventFilter(&counter);
        ShowWait("正在升级数据库，请稍候...");
        QCOMPARE(FrmWait(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->text(), QString("正在升级数据库，请稍候..."));
        QCOMPARE(hides, 0);
        int windows = 0;
        // Exactly one TFrmWait may exist among the top-level widgets after two texts.
        for (QWidget *w : QApplication::topLevelWidgets())
            windows += qobject_cast<TFrmWait *>(w) ? 1 : 0;
        QCOMPARE(windows, 1);

        ShowWait(QString());
        QVERIFY(!window->isVisible());
        QVERIFY(!window->animation()->isRunning());
        QCOMPARE(FrmWait(), window);  // hidden, not freed
        window->removeEventFilter(&counter);
    }

    // The caller blocks right after ShowWait, with no event loop to paint
    // later: the text must be drawn before ShowWait returns, when the window
    // comes up and when only the text changes.
    void waitWindowIsPaintedAtOnce()
    {
        // Showing and then hiding makes sure the window and its label exist before the recorder is
        // attached, whichever tests ran first.
        ShowWait("x");
        ShowWait(QString());
        auto *label = FrmWait()->findChild<QLabel *>("lbl1");
        struct PaintRecorder : QObject
        {
            QLabel *label;
            QStringList painted;
            explicit PaintRecorder(QLabel *l) : label(l) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    painted << label->text();
                return false;
            }
        } recorder(label);
        label->installEventFilter(&recorder);
        ShowWait("正在查询数据！请稍候...");
        // No event loop runs between the calls, so any paint recorded here happened inside
        // ShowWait itself.
        const QStringList afterShow = recorder.painted;
        ShowWait("正在备份数据库,请稍候...");
        const QStringList afterChange = recorder.painted;
        label->removeEventFilter(&recorder);
        ShowWait(QString());
        QVERIFY(afterShow.contains("正在查询数据！请稍候..."));
        // mid(afterShow.size()) keeps only the paints after the first call, so the second text has
        // to be painted by the second ShowWait.
        QVERIFY(afterChange.mid(afterShow.size()).contains("正在备份数据库,请稍候..."));
    }
};

QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
