/*
 * Checks the Dialogs wrapper in two ways. With a Dialogs::Script alive, each call is expected to
 * be recorded in the script and answered from its queue or handler, and no window opens. Without a
 * script, a real QMessageBox or QFileDialog opens and a polling QTimer reads and closes it. The
 * timer is started before the blocking call, so its timeouts run inside the dialog's modal event
 * loop and let the call return. The filter rows pin how a pipe-separated filter becomes a Qt
 * filter and when its labels are hidden.
 */
#include "app/appsetup.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {
// What a real box showed, read while it is open.
struct SeenBox
{
    // Read from the box while it is still open, before any button is clicked.
    QString title;
    QString text;
    // Stays NoIcon when no box was ever seen, so the Warning comparison in realBox fails instead
    // of passing by chance.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Every button's text in the box's own order; realBox matches them by prefix, so a text that
    // continues after the expected word still counts.
    QStringList buttons;
};

// Waits for the next modal message box, records it and presses the button
// whose text starts with press.
void answerNextBox(SeenBox *seen, const QString &press)
{
    // Heap-allocated without a parent so it outlives this function; it schedules its own deletion
    // once it has found a box.
    auto *timer = new QTimer;
    // Polls every 10 ms; the ticks are delivered by the nested event loop of the modal box, so the
    // call that opens the box must come after start().
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, press] {
        // Null until the box is shown, or some other kind of modal widget; either way the tick
        // returns and the next one tries again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before anything is clicked, so a later box in the same test is not answered by
        // this timer as well.
        timer->stop();
        timer->deleteLater();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        // All texts are collected before the click, because clicking closes the box.
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        // The first button whose text starts with press is clicked. For example, press "否" in a
        // yes/no box clicks the second button and the call under test returns No.
        for (QAbstractButton *b : box->buttons())
            if (b->text().startsWith(press)) {
                b->click();
                return;
            }
        // No button matched: reject still closes the box so the blocking call returns instead of
        // hanging the test.
        box->reject();
    });
    timer->start();
}
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    // QTEST_MAIN creates a QApplication for a widgets test, so the cast is expected to succeed;
    // initTestCase runs once before the first test.
    void initTestCase() { AppSetup::configure(*qobject_cast<QApplication *>(QCoreApplication::instance())); }

    void scriptRecordsAndAnswers()
    {
        // While this Script lives, the calls below are expected to be recorded and answered by it
        // instead of being shown.
        Dialogs::Script script;
        // Exactly one queued answer, used by the first question only.
        script.answer(Dialogs::Answer::No);
        QVERIFY(!Dialogs::askYesNo(nullptr, "确定要删除吗？", "提示"));
        QVERIFY(Dialogs::askYesNo(nullptr, "再问一次", "提示"));  // queue empty: Yes
        // No caption given; the last check expects the application's name to be recorded for it.
        Dialogs::showMessage("操作成功");
        // Both questions and the message, in call order.
        QCOMPARE(script.shown.size(), 3);
        QCOMPARE(script.shown.at(0).caption, QString("提示"));
        // askYesNo is expected to record a Question icon and YesNo buttons without being told
        // them.
        QCOMPARE(script.shown.at(0).icon, Dialogs::Icon::Question);
        QCOMPARE(script.shown.at(0).buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(script.lastText(), QString("操作成功"));
        QCOMPARE(script.lastCaption(), QString("Merovan进销存"));
    }

    void fileDialogsTakeQueuedPaths()
    {
        Dialogs::Script script;
        // One path for two file dialogs: the save dialog takes it, and the open dialog finds the
        // queue empty and returns an empty string, which is how a cancel reads.
        script.choosePath("/tmp/a.xls");
        QCOMPARE(Dialogs::saveFile(nullptr, "导出为", "/tmp", "*.xls"), QString("/tmp/a.xls"));
        QCOMPARE(Dialogs::openFile(nullptr, "打开", "/tmp", "*.xls"), QString());  // cancelled
        // Captions are recorded for every file dialog, whether it received a path or not.
        QCOMPARE(script.fileCaptions, QStringList({"导出为", "打开"}));
    }

    void scriptRecordsIconsAndButtons()
    {
        Dialogs::Script script;
        // Cancel is queued for the explicit message call, which asks for OkCancel buttons with a
        // Critical icon.
        script.answer(Dialogs::Answer::Cancel);
        QCOMPARE(Dialogs::message(nullptr, "连接失败", "错误", Dialogs::Icon::Critical, Dialogs::Buttons::OkCancel),
                 Dialogs::Answer::Cancel);
        QVERIFY(Dialogs::askOkCancel(nullptr, "继续吗？", "提示")); // queue empty: OK
        QCOMPARE(script.shown.at(0).icon, Dialogs::Icon::Critical);
        QCOMPARE(script.shown.at(0).buttons, Dialogs::Buttons::OkCancel);
        // askOkCancel is expected to record OkCancel buttons by itself.
        QCOMPARE(script.shown.at(1).buttons, Dialogs::Buttons::OkCancel);
        // texts() lists every shown text in call order.
        QCOMPARE(script.texts(), QStringList({"连接失败", "继续吗？"}));

        // A handler answers before the queue is read.
        script.onMessage = [](const Dialogs::Shown &box, Dialogs::Answer *a) {
            *a = box.text.contains("删除") ? Dialogs::Answer::No : Dialogs::Answer::Yes;
            // Returning true means the handler gave the answer.
            return true;
        };
        // The queued Yes would make askYesNo return true; the handler's No must win, and the size
        // check shows the queued Yes was left unread.
        script.answer(Dialogs::Answer::Yes);
        QVERIFY(!Dialogs::askYesNo(nullptr, "确定要删除吗？", "提示"));
        QCOMPARE(script.answers.size(), 1);
    }

    void folderDialogTakesQueuedPath()
    {
        Dialogs::Script script;
        // One path for two folder calls: the first takes it and the second gets an empty string as
        // a cancel.
        script.choosePath("/srv/backup");
        QCOMPARE(Dialogs::folder(nullptr, "选择备份目录", "/home"), QString("/srv/backup"));
        QCOMPARE(Dialogs::folder(nullptr, "选择备份目录", "/home"), QString()); // cancelled
        QCOMPARE(script.fileCaptions, QStringList({"选择备份目录", "选择备份目录"}));
        // fileFolders keeps the start folder each call received, in call order.
        QCOMPARE(script.fileFolders, QStringList({"/home", "/home"}));
    }

    // labelsOnly marks a pipe-form filter, for which hidden is expected back as true; a filter
    // already in Qt form comes back unchanged with hidden false.
    void windowsStyleFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qtFilter");
        QTest::addColumn<bool>("labelsOnly");
        // The label keeps its own parenthesised pattern as written, and the pattern *.* becomes
        // (*) so every file is listed.
        QTest::newRow("every file under a label") << "All files (*.mdb)|*.*" << "All files (*.mdb) (*)" << true;
        // Labels and patterns alternate across the pipes; patterns split on ';' are joined by
        // spaces, and entries are joined by ';;'.
        QTest::newRow("two entries") << "表格|*.xls;*.xlsx|全部|*.*" << "表格 (*.xls *.xlsx);;全部 (*)" << true;
        QTest::newRow("a Qt filter") << "Excel文件 (*.xls);;文本文件 (*.txt)" << "Excel文件 (*.xls);;文本文件 (*.txt)"
                                     << false;
    }
    void windowsStyleFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qtFilter);
        QFETCH(bool, labelsOnly);
        // Starts at the opposite of the expected value, so the comparison proves qtFileFilter
        // wrote hidden rather than leaving it alone.
        bool hidden = !labelsOnly;
        QCOMPARE(Dialogs::qtFileFilter(filter, &hidden), qtFilter);
        QCOMPARE(hidden, labelsOnly);
    }

    // A real open dialog shows the label exactly as written and lists every file.
    void realFileDialogShowsTheLabel()
    {
        QTemporaryDir dir;
        // One file that matches *.mdb, one that does not and one without an extension: listing all
        // three shows the filter lets every file through.
        for (const char *name : {"a.mdb", "b.bak", "c"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList labels;
        QStringList listed;
        auto *timer = new QTimer;
        // 20 ms polling, run by the file dialog's modal event loop.
        timer->setInterval(20);
        // Bounds the wait for the folder listing to about five seconds.
        QElapsedTimer waited;
        waited.start();
        QObject::connect(timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Found by object name; if the view or its model is missing, names stays empty and the
            // tick keeps returning until the five seconds pass.
            auto *view = dialog->findChild<QListView *>("listView");
            QStringList names;
            if (view && view->model())
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
            if (names.size() < 3 && waited.elapsed() < 5000)
                return;  // the folder is read in the background
            timer->stop();
            timer->deleteLater();
            // The filter combo holds the labels the operator sees; the test expects exactly the
            // written label with no pattern added.
            if (auto *combo = dialog->findChild<QComboBox *>("fileTypeCombo"))
                for (int i = 0; i < combo->count(); ++i)
                    labels << combo->itemText(i);
            // Sorted because the view's row order is not what is checked.
            names.sort();
            listed = names;
            // Rejecting the dialog makes openFile return an empty string, which the call below
            // checks.
            dialog->reject();
        });
        timer->start();
        QCOMPARE(Dialogs::openFile(nullptr, "选择恢复文件", dir.path(), "All files (*.mdb)|*.*"), QString());
        QCOMPARE(labels, QStringList{"All files (*.mdb)"});
        QCOMPARE(listed, (QStringList{"a.mdb", "b.bak", "c"}));
    }

    // Without a script the box is a real one: its caption, text, icon and
    // Chinese buttons, and the button pressed is the answer.
    void realBox_data()
    {
        // The enums travel as int in the rows and are cast back in realBox.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("buttonTexts");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no, no") << int(Dialogs::Buttons::YesNo) << QStringList({"是", "否"}) << "否"
                                    << int(Dialogs::Answer::No);
        QTest::newRow("yes/no, yes") << int(Dialogs::Buttons::YesNo) << QStringList({"是", "否"}) << "是"
                                     << int(Dialogs::Answer::Yes);
        QTest::newRow("ok/cancel, cancel") << int(Dialogs::Buttons::OkCancel) << QStringList({"确定", "取消"})
                                           << "取消" << int(Dialogs::Answer::Cancel);
        QTest::newRow("yes/no/cancel, cancel") << int(Dialogs::Buttons::YesNoCancel)
                                               << QStringList({"是", "否", "取消"}) << "取消"
                                               << int(Dialogs::Answer::Cancel);
        QTest::newRow("ok") << int(Dialogs::Buttons::Ok) << QStringList({"确定"}) << "确定"
                            << int(Dialogs::Answer::Ok);
    }
    void realBox()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, buttonTexts);
        QFETCH(QString, press);
        QFETCH(int, answer);
        SeenBox seen;
        // Armed before message() so that its polling runs inside the box's event loop.
        answerNextBox(&seen, press);
        const Dialogs::Answer a = Dialogs::message(nullptr, "确定要删除该记录吗？", "提示", Dialogs::Icon::Warning,
                                                   Dialogs::Buttons(buttons));
        QCOMPARE(int(a), answer);
        QCOMPARE(seen.title, QString("提示"));
        QCOMPARE(seen.text, QString("确定要删除该记录吗？"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        // Same number of buttons, and each expected text found by prefix; their order is not
        // checked.
        QCOMPARE(seen.buttons.size(), buttonTexts.size());
        for (const QString &expected : buttonTexts) {
            bool found = false;
            for (const QString &b : seen.buttons)
                found = found || b.startsWith(expected);
            QVERIFY2(found, qPrintable(seen.buttons.join(' ') + " lacks " + expected));
        }
    }

    // A box given the program's name carries the title of the window it
    // speaks for, in the script and on the screen; a caption of its own
    // stays, and a box without a titled window keeps the program's name.
    void boxCarriesItsWindowsTitle()
    {
        QDialog window;
        window.setWindowTitle("基础设置");
        // control is a child of window, so the box it speaks for is expected to take window's
        // title.
        auto *control = new QLineEdit(&window);
        // A dialog with no title: a box for it keeps the application's name.
        QDialog untitled;
        {
            // The script lives only in this block; after it ends, the same call opens a real box.
            Dialogs::Script script;
            Dialogs::showMessage("保存成功！", control);
            // An explicit applicationTitle() caption counts as the program's name and is replaced
            // by the window's title.
            Dialogs::message(&window, "读取失败", Dialogs::applicationTitle(), Dialogs::Icon::Critical);
            // A caption of its own is kept even though control's window has a title.
            Dialogs::message(control, "不支持的导出格式", "温馨提示");
            Dialogs::showMessage("无标题", &untitled);
            Dialogs::showMessage("无窗口");
            QStringList captions;
            for (const Dialogs::Shown &b : script.shown)
                captions << b.caption;
            QCOMPARE(captions, (QStringList{"基础设置", "基础设置", "温馨提示", "Merovan进销存", "Merovan进销存"}));
        }
        SeenBox seen;
        // Outside the script: a real box, closed through its OK button, whose title on screen must
        // match what the script recorded.
        answerNextBox(&seen, "确定");
        Dialogs::showMessage("保存成功！", control);
        QCOMPARE(seen.title, QString("基础设置"));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
