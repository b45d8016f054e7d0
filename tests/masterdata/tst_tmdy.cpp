/*
 * Exercises the barcode label form Tt_tmdy. Batches typed into its prefix, start, count and suffix
 * boxes are queued as rows of t_tmdy, and the grid, the wait window, the messages and the print
 * menus are then checked against that queue. init gives each test its own TestDatabase, and
 * cleanup destroys the form before the database, so the form is closed while its tables still
 * exist. RecordingPresenter is installed through PrintTemplates::setPresenter to record print and
 * design calls. GoodsLabels::generateBatch fills the queue directly when a test needs rows before
 * the form opens.
 */
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>

#include "app/appsetup.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "masterdata/f_tmdy.h"
#include "masterdata/goodslabels.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"
#include "waitrecorder.h"

// The label form driven through its controls, from an empty queue to the
// rows it leaves in t_tmdy and the labels it prints.
namespace {

// Looks up a named control of type W. If none exists, it warns with the name and returns null, so
// the log shows which control was missing.
template <class W>
W *child(QWidget *form, const char *name)
{
    W *w = form->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Reads the queued barcodes in ID order, which is the order the batch checks compare.
QStringList queuedBarcodes()
{
    QStringList out;
    QSqlQuery q = Sql::exec("select tm from t_tmdy order by ID");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Records each call as kind:name. print also counts the report:barcode elements in the template
// and, when pdfPath is set, renders the data to that file so the test can check it is not empty.
// barcodesInTemplate stays -1 until print runs.
struct RecordingPresenter : PrintTemplates::Presenter
{
    QStringList calls;
    QString pdfPath;
    int barcodesInTemplate = -1;
    void print(QWidget *, const QDomDocument &tpl, const Dataset *data, const QString &name) override
    {
        calls << "print:" + name;
        barcodesInTemplate = tpl.elementsByTagName("report:barcode").size();
        if (!pdfPath.isEmpty())
            PrintTemplates::renderToPdf(tpl.documentElement(), data, pdfPath, nullptr);
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "preview:" + name;
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design:" + name;
    }
};

} // namespace

class TestTmdy : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    // Reset in cleanup before tdb, so the form never outlives its database.
    std::unique_ptr<Tt_tmdy> form;

    void openForm()
    {
        form.reset(new Tt_tmdy);
        form->show();
        // Waits until the window is active, so the later key clicks and focus checks reach the
        // form.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Clears each box, then types into it key by key, so the boxes' input filters act as they
    // would for an operator. The boxes are filled in the order prefix, start, count, suffix.
    void typeBatch(const QString &prefix, const QString &start, const QString &count, const QString &suffix)
    {
        for (auto [name, text] : {std::pair{"cxtxtdt1", prefix}, std::pair{"cxtxtdt5", start},
                                  std::pair{"cxtxtdt3", count}, std::pair{"cxtxtdt2", suffix}}) {
            auto *box = child<QLineEdit>(form.get(), name);
            box->clear();
            QTest::keyClicks(box, text);
        }
    }

private slots:
    void init()
    {
        tdb.reset(new TestDatabase);
        QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
    }
    void cleanup()
    {
        form.reset();
        tdb.reset();
    }

    void registered()
    {
        QVERIFY(FormRegistry::contains("Tt_tmdy"));
    }

    // The queue from earlier runs shows; the shipped templates are put in place.
    void showsTheQueue()
    {
        // Queues barcodes 1 and 2 before the form opens, so the grid must load the existing queue.
        GoodsLabels(tdb->db()).generateBatch("", "1", "2", "");
        openForm();
        auto *grid = child<DataGrid>(form.get(), "cxgrd1");
        QCOMPARE(grid->viewRowCount(), 2);
        QCOMPARE(grid->footerText("goods"), QString("记录:2"));
        // Opening the form is enough to put every template file in place.
        for (const QString &name : Tt_tmdy::templateNames())
            QVERIFY(QFile::exists(PrintTemplates::templatePath(name)));
    }

    void batchThroughTheBoxes()
    {
        openForm();
        WaitRecorder wait;
        typeBatch("A", "8", "3", "B");
        child<QPushButton>(form.get(), "btn8")->click();
        // Numbers run from the start for count values, 8, 9 and 10, each between prefix and
        // suffix, with no zero padding.
        QCOMPARE(queuedBarcodes(), (QStringList{"A8B", "A9B", "A10B"}));
        // WaitRecorder collects the wait window's text; the window is hidden again once the batch
        // ends.
        QCOMPARE(wait.texts, QStringList{"正在批量生成条码请稍候..."});
        QVERIFY(!FrmWait()->isVisible());
        QCOMPARE(child<DataGrid>(form.get(), "cxgrd1")->viewRowCount(), 3);

        // Past 2^31 the numbers go on.
        typeBatch("", "2147483647", "2", "");
        child<QPushButton>(form.get(), "btn8")->click();
        // 2147483647 is the largest 32-bit signed value, and the next barcode is expected to read
        // 2147483648.
        QCOMPARE(queuedBarcodes().mid(3), (QStringList{"2147483647", "2147483648"}));
    }

    // Start and count are number boxes: letters and blanks are not typed,
    // a point is (a count of 10.005 is refused, not read as 10005).
    void startAndCountTakeNumbers()
    {
        openForm();
        auto *start = child<QLineEdit>(form.get(), "cxtxtdt5");
        // Letters, the minus sign and the space are dropped, while digits and the point are kept,
        // giving 123.5.
        QTest::keyClicks(start, "1a-2 3.5");
        QCOMPARE(start->text(), QString("123.5"));
        auto *prefix = child<QLineEdit>(form.get(), "cxtxtdt1");
        // The prefix box has no filter, so it keeps letters and the minus sign.
        QTest::keyClicks(prefix, "a-");
        QCOMPARE(prefix->text(), QString("a-"));
    }

    // What the boxes refuse is said naming the box, before the wait window
    // shows; the focus is on that box with its text selected and nothing is
    // queued.
    void batchBoxRefused_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row gives the start, the count, the single expected message and the box that must
        // take focus.
        QTest::newRow("count 10.005") << "1" << "10.005" << "生成数量必须是整数" << "cxtxtdt3";
        // A 22-digit count is reported as too large rather than as not an integer.
        QTest::newRow("count of 22 digits") << "1" << QString(22, '9') << "生成数量必须小于10000" << "cxtxtdt3";
        QTest::newRow("count 10000") << "1" << "10000" << "生成数量必须小于10000" << "cxtxtdt3";
        QTest::newRow("start of 22 digits") << QString(22, '9') << "3" << "起始数必须小于10000000000000" << "cxtxtdt5";
        QTest::newRow("start 1.5") << "1.5" << "3" << "起始数必须是整数" << "cxtxtdt5";
        QTest::newRow("start negative") << "-1" << "3" << "起始数不能小于0" << "cxtxtdt5";
        // The start 9999999999999 is itself accepted, but adding the count 2 passes 13 digits, so
        // the range message names the start box.
        QTest::newRow("last past 13 digits") << "9999999999999" << "2" << "起始数加生成数量超出了范围！" << "cxtxtdt5";
    }
    void batchBoxRefused()
    {
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        openForm();
        WaitRecorder wait;
        typeBatch("A", start, count, "");
        Dialogs::Script script;
        child<QPushButton>(form.get(), "btn8")->click();
        QCOMPARE(script.texts(), QStringList{message});
        // No wait text was recorded, so the refusal comes before the wait window shows.
        QVERIFY(wait.texts.isEmpty());
        QVERIFY(queuedBarcodes().isEmpty());
        QVERIFY(form->focusWidget());
        QCOMPARE(form->focusWidget()->objectName(), focus);
        // Checks that the whole text of the refused box is selected.
        QCOMPARE(static_cast<QLineEdit *>(form->focusWidget())->selectedText(),
                 child<QLineEdit>(form.get(), qPrintable(focus))->text());
    }

    void emptyBoxRefused_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::newRow("no start") << "" << "3";
        QTest::newRow("no count") << "5" << "";
    }
    // Either empty box gives the same single message, and focus goes to the start box in both
    // cases.
    void emptyBoxRefused()
    {
        QFETCH(QString, start);
        QFETCH(QString, count);
        openForm();
        typeBatch("A", start, count, "");
        Dialogs::Script script;
        child<QPushButton>(form.get(), "btn8")->click();
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.lastText(), QString("起始数和生成数量必须输入！"));
        QVERIFY(queuedBarcodes().isEmpty());
        QCOMPARE(form->focusWidget(), child<QLineEdit>(form.get(), "cxtxtdt5"));
    }

    // A refused batch and a failed write: the operator is told, nothing is
    // queued (the batch is one transaction), the wait window is gone.
    void refusedOrFailedBatch()
    {
        openForm();
        Dialogs::Script script;
        // A count of 10000 is refused, and focus moves to the count box.
        typeBatch("", "1", "10000", "");
        child<QPushButton>(form.get(), "btn8")->click();
        QCOMPARE(script.lastText(), QString("生成数量必须小于10000"));
        QCOMPARE(form->focusWidget(), child<QLineEdit>(form.get(), "cxtxtdt3"));

        // The trigger aborts only the insert of X3. Since X1 and X2 are gone afterwards too, the
        // whole batch runs as one transaction.
        Sql::exec("create trigger no_third before insert on t_tmdy when new.tm='X3' "
                  "begin select raise(abort, '写入被拒绝'); end");
        typeBatch("X", "1", "5", "");
        bool waitShownAtMessage = true;
        // Runs while the failure message shows and notes whether the wait window is still visible
        // at that moment.
        script.onMessage = [&](const Dialogs::Shown &, Dialogs::Answer *) {
            waitShownAtMessage = FrmWait() && FrmWait()->isVisible();
            return false;
        };
        child<QPushButton>(form.get(), "btn8")->click();
        QVERIFY(script.lastText().startsWith("批量生成条码失败！"));
        QVERIFY(script.lastText().contains("写入被拒绝"));
        QVERIFY(!waitShownAtMessage);
        QVERIFY(queuedBarcodes().isEmpty());
    }

    void countZeroQueuesNothing()
    {
        openForm();
        // A count of 0 shows no message and queues nothing.
        typeBatch("A", "1", "0", "");
        Dialogs::Script script;
        child<QPushButton>(form.get(), "btn8")->click();
        QVERIFY(script.shown.isEmpty());
        QVERIFY(queuedBarcodes().isEmpty());
    }

    void enterMovesThroughTheBoxes()
    {
        openForm();
        // Enter moves prefix, suffix, start, count, then the button, which differs from the order
        // typeBatch fills the boxes.
        const QStringList order{"cxtxtdt1", "cxtxtdt2", "cxtxtdt5", "cxtxtdt3", "btn8"};
        child<QLineEdit>(form.get(), "cxtxtdt1")->setFocus();
        for (int i = 0; i + 1 < order.size(); ++i) {
            QCOMPARE(form->focusWidget()->objectName(), order.at(i));
            QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(form->focusWidget()->objectName(), QString("btn8"));
        QVERIFY(queuedBarcodes().isEmpty());  // Enter did not press it
        // Enter in the search box cxtxtdt4 moves focus to btn11.
        child<QLineEdit>(form.get(), "cxtxtdt4")->setFocus();
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        QCOMPARE(form->focusWidget()->objectName(), QString("btn11"));
    }

    void deleteAndVoid()
    {
        GoodsLabels(tdb->db()).generateBatch("", "1", "3", "");
        openForm();
        auto *grid = child<DataGrid>(form.get(), "cxgrd1");
        // View row 1 holds barcode 2, which btn6 removes without asking.
        grid->setCurrentViewRow(1);
        child<QPushButton>(form.get(), "btn6")->click();  // no question
        QCOMPARE(queuedBarcodes(), (QStringList{"1", "3"}));
        QCOMPARE(grid->viewRowCount(), 2);

        Dialogs::Script script;
        // Answering No keeps both rows.
        script.answer(Dialogs::Answer::No);
        child<QPushButton>(form.get(), "btn7")->click();
        QCOMPARE(script.lastText(), QString("确定作废本次条码单据吗？"));
        QCOMPARE(script.lastCaption(), QString("小提示"));
        QCOMPARE(queuedBarcodes().size(), 2);
        script.answer(Dialogs::Answer::Yes);
        child<QPushButton>(form.get(), "btn7")->click();
        QVERIFY(queuedBarcodes().isEmpty());
        QCOMPARE(grid->viewRowCount(), 0);
        QCOMPARE(grid->footerText("goods"), QString("记录:0"));

        // Deleting from an empty queue does nothing.
        child<QPushButton>(form.get(), "btn6")->click();
        // Only the two void questions were shown; delete on an empty queue adds no message.
        QCOMPARE(script.shown.size(), 2);
    }

    // 查询条码 opens the goods list as label picker (mode 3); what it picks shows.
    void goodsPickerAddsLabels()
    {
        Sql::exec("insert into t_goods_info (goodsid, goods, tm) values (1, '大米', '6901234567892')");
        // Tt_goods_info is registered as a plain QDialog when it is absent, so btn11 has a form to
        // open; it is removed again afterwards.
        const bool standIn = !FormRegistry::contains("Tt_goods_info");
        if (standIn)
            FormRegistry::add("Tt_goods_info", [](QWidget *p) -> QDialog * { return new QDialog(p); });
        int modeSeen = 0;
        QString codeSeen;
        // While the picker is open, the runner records goodsinfomode and the search text, then
        // adds goods 1 twice, which becomes two queued labels.
        FormRegistry::setModalRunner([&](QDialog *) {
            modeSeen = goodsinfomode;
            codeSeen = child<QLineEdit>(form.get(), "cxtxtdt4")->text();
            AddGoodsLabel(1);  // the pick
            AddGoodsLabel(1);
        });
        openForm();
        QTest::keyClicks(child<QLineEdit>(form.get(), "cxtxtdt4"), "690");
        child<QPushButton>(form.get(), "btn11")->click();
        FormRegistry::setModalRunner(nullptr);
        if (standIn)
            FormRegistry::remove("Tt_goods_info");
        QCOMPARE(modeSeen, 3);
        QCOMPARE(codeSeen, QString("690"));
        QCOMPARE(child<DataGrid>(form.get(), "cxgrd1")->viewRowCount(), 2);
    }

    // 打印条码: each template prints the whole queue with its barcode, only
    // with config.ini; 报表设计 opens the designer on it.
    void printAndDesign()
    {
        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        GoodsLabels(tdb->db()).generateBatch("A", "8", "3", "B");
        openForm();
        auto *prints = child<PrintMenu>(form.get(), "pm1");
        auto *designs = child<PrintMenu>(form.get(), "pm2");
        // One print action for each template; the third is named after 针式打印3.
        QCOMPARE(prints->actions().size(), 3);
        QCOMPARE(prints->actions().at(2)->text(), QString("<针式打印3>打印"));
        QCOMPARE(designs->actions().at(0)->text(), QString("<针式打印1>设计"));

        // The template file is removed; printing writes it back before use.
        QFile::remove(PrintTemplates::templatePath("针式打印1"));  // put back on use
        prints->printAction(0)->trigger();
        // Without config.ini, the print action calls no presenter.
        QVERIFY(presenter.calls.isEmpty());  // no config.ini
        tdb->folder().writeConfig("[PRINTS]\nPRINTS=1\n");
        // aboutToShow is emitted as opening the menu would, after PRINTS=1 has been written.
        emit prints->aboutToShow();
        presenter.pdfPath = tdb->filePath("labels.pdf");
        prints->printAction(0)->trigger();
        designs->designAction(2)->trigger();
        PrintTemplates::setPresenter(nullptr);
        QCOMPARE(presenter.calls, (QStringList{"print:针式打印1", "design:针式打印3"}));
        // The template printed holds one barcode element, filled for each queued row.
        QCOMPARE(presenter.barcodesInTemplate, 1);
        QVERIFY(QFileInfo(presenter.pdfPath).size() > 0);
        QCOMPARE(queuedBarcodes().size(), 3);  // printing keeps the queue
    }
};

// QTEST_MAIN is not used, so AppSetup::configure runs on the application before any test.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::configure(app);
    TestTmdy t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tmdy.moc"
