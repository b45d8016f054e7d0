/*
 * Exercises the promotion window, page by page, the way an operator drives it: keys, typing, picks
 * and printouts, each against a fresh test database and a session for user 2. The helpers in the
 * anonymous namespace take the place of the world around the window. Pickers answers each modal
 * form the window opens, and RecordingPresenter records each print, preview or design request.
 * type and pressKey send real key events, so focus moves and key handling run as they do at the
 * counter. Every test slot builds its own TestDatabase, calls setUp, then opens the window;
 * cleanup undoes the shared registrations so each slot starts from the same state.
 */
#include <QtTest>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "operatorrights.h"
#include "formdriving.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/pick.h"
#include "app/session.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "masterdata/pricecascade.h"
#include "masterdata/f_goods_info.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "platform/workstation.h"
#include "promotionfixture.h"
#include "promotions/bundleposting.h"
#include "promotions/f_cfkb.h"
#include "stock/f_store_fb.h"
#include "testdatabase.h"

#include <memory>

using namespace PromotionFixture;

namespace {

// The pickers the window opens. The goods and the goods-from-stock pickers
// are the real ones, on which the operator chooses the row of pickGoods or of
// the warehouse pickStore; the warehouse and employee pickers hand back their
// value as they do. Any other form is only recorded.
struct Pickers
{
    // Names of the modal forms opened, in order; a plain QDialog is listed under its objectName,
    // so the tracking form from registerTracking shows up as "Tt_kcfb".
    QStringList opened;
    // The caller-mode global read as each picker opens, one entry per form in opened, so a test
    // can check which mode the window set before opening it.
    QList<int> modes;
    // Goods id the goods picker selects; tradeUpPage sets it to 11.
    int pickGoods = 13;
    // Warehouse whose stock line the goods-from-stock picker selects; the bundle test changes it
    // before each component.
    QString pickStore = "仓库X";
    // Name the warehouse picker hands back.
    QString warehouse = "仓库Z";

    // Installs the modal runner for as long as this object lives, so no modal form blocks the
    // test; the destructor removes it again.
    Pickers()
    {
        // Each branch first records the mode, then delivers a value through Pick::deliver into the
        // first named box of Tt_cfkb. The second name is where the focus goes next, as the focus
        // checks after each pick confirm.
        FormRegistry::setModalRunner([this](QDialog *d) {
            const QString cls = d->metaObject()->className();
            opened << (cls == "QDialog" ? d->objectName() : cls);
            // The employee picker chooses its target by mode. With 27 it fills the special-price
            // handler, with 25 the bundle handler, and with any other mode the split handler.
            if (cls == "Tt_user_info") {
                modes << userinfomode;
                if (userinfomode == 27)
                    Pick::deliver({"Tt_cfkb", "cxtxtdt10", "cxtxtdt12"}, "张三");
                else if (userinfomode == 25)
                    Pick::deliver({"Tt_cfkb", "cxtxtdt4", "cxtxtdt1"}, "张三");
                else
                    Pick::deliver({"Tt_cfkb", "cxtxtdt3", "rzbtbtn1"}, "张三");
            } else if (cls == "Tt_flwh") {
                // The warehouse picker fills the bundle combo cbb1 for mode 20 and the split combo
                // cbb7 for any other mode.
                modes << flwhmode;
                if (flwhmode == 20)
                    Pick::deliver({"Tt_cfkb", "cbb1", "cxtxtdt4"}, warehouse);
                else
                    Pick::deliver({"Tt_cfkb", "cbb7", "cxtxtdt3"}, warehouse);
            } else if (cls == "Tt_goods_info") {
                modes << goodsinfomode;
                // The goods picker is the real form: it is shown, its dataset cursor is moved to
                // the wanted goods, and its confirm button does the delivering.
                auto *picker = static_cast<Tt_goods_info *>(d);
                picker->show();
                pickRow(t_dm->goodsinfo, "goodsid", QString::number(pickGoods));
                // The row must be current before btn21Click, because the picker hands back
                // whatever row its grid holds.
                picker->btn21Click();
                back(picker);
            } else if (cls == "Tt_store_fb") {
                modes << storefbmode;
                auto *picker = static_cast<Tt_store_fb *>(d);
                picker->show();
                Dataset *rows = t_dm->storedetail;
                // The dataset row number is mapped to a view row, since the grid's sorting can
                // order rows differently from the dataset.
                picker->cxgrd1->setCurrentViewRow(picker->cxgrd1->viewRow(pickRow(rows, "store", pickStore)));
                picker->btn1Click();
                back(picker);
            } else if (cls == "Tt_bill_detail") {
                // Detail and tracking forms are only recorded; nothing is delivered back.
                modes << billdetailmode;
            } else {
                modes << kcfbmode;
            }
        });
    }
    // Without the reset, the next test would call a runner capturing this destroyed object.
    ~Pickers() { FormRegistry::setModalRunner(nullptr); }

    // Walks the dataset from the top and leaves its cursor on the first row whose field matches.
    // It returns that row number, or -1 with a warning when nothing matches, in which case the
    // cursor stays on the last row.
    static int pickRow(Dataset *rows, const char *field, const QString &value)
    {
        for (int row = 0; row < rows->recordCount(); ++row) {
            rows->moveTo(row);
            if (rows->asString(field) == value)
                return row;
        }
        qWarning("the row is not listed");
        return -1;
    }
    // Back to the promotion window, as when the modal picker closes.
    static void back(QDialog *picker)
    {
        // Hiding stands in for the end of the modal loop the runner skipped. Reactivating Tt_cfkb
        // matters because later key presses go to the active window's focus widget.
        picker->hide();
        QWidget *form = Pick::findForm("Tt_cfkb");
        QApplication::setActiveWindow(form);
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the promotion window is not active");
    }
};

// Records each call as one text line, with the print line carrying the dataset's record count, so
// a test can compare the whole sequence with one QStringList.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    // The count comes from data->recordCount(), so a test also checks how many lines would have
    // been printed.
    void print(QWidget *, const QDomDocument &, const Dataset *data, const QString &name) override
    {
        calls << QStringLiteral("print %1 %2").arg(name).arg(data->recordCount());
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "preview " + name;
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design " + name;
    }
};

// Shows the window and waits until it is active, because focus checks and pressKey depend on it.
// On a timeout the test goes on with only a warning.
std::unique_ptr<Tt_cfkb> openForm()
{
    std::unique_ptr<Tt_cfkb> form(new Tt_cfkb);
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("form not active");
    return form;
}


// Text as the operator types it (Chinese arrives as one key event with text).
void type(QWidget *w, const QString &text)
{
    // ASCII goes through keyClicks as press and release. Other characters are sent as a single
    // KeyPress carrying the text with Qt::Key_unknown, which is enough for a line edit to insert
    // them.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(w, QString(c));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
}

void pressKey(Tt_cfkb *form, Qt::Key key)
{
    // Sending to the focus widget lets the key pass through that box's own handling before the
    // window's shortcuts, as a real key does. The window itself is the target only when nothing
    // has focus.
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, key);
}

// A stand-in for goods tracking, carrying its name.
void registerTracking()
{
    // Registered as a plain QDialog named "Tt_kcfb"; Pickers records it under that objectName, and
    // trackingWaitsForItsForm shows that registering it enables the tracking menu items.
    FormRegistry::add("Tt_kcfb", [](QWidget *parent) -> QDialog * {
        auto *d = new QDialog(parent);
        d->setObjectName("Tt_kcfb");
        return d;
    });
}

// Loads the fixture data, then starts a session as user 2. That is the jbrid and userid the posted
// rows are expected to carry, and the user that grant() gives rights to.
void setUp()
{
    load();
    Session::start(2, "张三", QString(), QString());
}

// The bundle page filled in: ten 礼盒 at 9.90 into 仓库Z, handled by 张三.
void fillBundlePage(Tt_cfkb *form)
{
    // Sets the texts directly, with no key events and no pickers, for tests that care only about
    // what F8 or btn8 does with a filled page.
    form->rzpgcntrl1->setCurrentIndex(1);
    form->cxtxtdt7->setText("礼盒");
    form->cxclcdt2->setText("10");
    form->cxclcdt4->setText("9.9");
    form->cbb1->setEditText("仓库Z");
    form->cxtxtdt4->setText("张三");
}

} // namespace

class TestCfkb : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test slot. Tests install presenters that live on their own stack, so
    // leaving one set would let the next slot print through a destroyed object.
    void cleanup()
    {
        FormRegistry::remove("Tt_kcfb");
        Session::clear();
        PrintTemplates::setPresenter(nullptr);
    }

    // Checks each tab title and the header label that follows the page. It also checks the
    // price-priority text on the help page and that the window fits a 1024×768 screen.
    void pagesAndHeaders()
    {
        TestDatabase tdb;
        setUp();
        auto form = openForm();
        QCOMPARE(form->rzpgcntrl1->currentIndex(), 0);
        // Tab titles and headers differ only on page 0, where the header reads 特价设置.
        const QStringList tabs{"促销(特价)设置", "捆绑促销", "捆绑拆分", "全场打折", "商品换购", "促销帮助"};
        const QStringList headers{"特价设置", "捆绑促销", "捆绑拆分", "全场打折", "商品换购", "促销帮助"};
        for (int page = 0; page < tabs.size(); ++page) {
            QCOMPARE(form->rzpgcntrl1->tabText(page), tabs.at(page));
            form->rzpgcntrl1->setCurrentIndex(page);
            QCOMPARE(form->cxlbl5->text(), headers.at(page));
        }
        QVERIFY(form->rztbshtTabSheet6->findChild<QLabel *>()->text().contains(
            "价格策略优先顺序:促销(特)价>全场折扣>会员折扣价>会员价>零售价"));
        QVERIFY(form->width() <= 1024 && form->height() <= 768);
    }

    // F8, F10 and F11 run the buttons of the page shown, with their questions
    // and messages; Esc closes the window on every page.
    void keysPerPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");  // the box the key leads to; empty: none
        // Each row is one page with one key: F8 on an empty page asks for its first missing field,
        // F11 asks before voiding, and F10 on an empty list says nothing.
        QTest::newRow("0 F8") << 0 << int(Qt::Key_F8) << "不存在该经办人，请重新选择有效【经办人】";
        QTest::newRow("0 F10, empty list") << 0 << int(Qt::Key_F10) << "";
        QTest::newRow("0 F11") << 0 << int(Qt::Key_F11) << "确定作废本次特价促销单据吗？";
        QTest::newRow("1 F8") << 1 << int(Qt::Key_F8) << "请选择或输入被捆绑成的商品自编名称";
        QTest::newRow("1 F10, empty list") << 1 << int(Qt::Key_F10) << "";
        QTest::newRow("1 F11") << 1 << int(Qt::Key_F11) << "确定作废本次捆绑促销单据吗？";
        QTest::newRow("2 F8") << 2 << int(Qt::Key_F8) << "单击选择一个需要拆分的商品";
        QTest::newRow("2 F10") << 2 << int(Qt::Key_F10) << "";
        QTest::newRow("2 F11") << 2 << int(Qt::Key_F11) << "";
        // Pages 3 to 5 ignore all three keys; addRow names these rows with the key code in hex.
        for (int page = 3; page <= 5; ++page)
            for (int key : {int(Qt::Key_F8), int(Qt::Key_F10), int(Qt::Key_F11)})
                QTest::addRow("%d key %x", page, key) << page << key << "";
    }
    void keysPerPage()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(QString, shown);
        TestDatabase tdb;
        setUp();
        Dialogs::Script script;
        // Every question is answered No, so no F11 voids anything and the window stays open until
        // Esc.
        script.answer(Dialogs::Answer::No);
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(page);
        pressKey(form.get(), Qt::Key(key));
        // An empty shown column means the key must show nothing at all.
        QCOMPARE(script.texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        QVERIFY(form->isVisible());
        pressKey(form.get(), Qt::Key_Escape);
        // Esc is pressed on the same page, proving it closes the window wherever it is.
        QVERIFY(!form->isVisible());
    }

    // Page 0 from an empty window to the special price the counter reads.
    void specialPriceFromEmptyToRecord()
    {
        TestDatabase tdb;
        setUp();
        Pickers pickers;
        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        Dialogs::Script script;
        auto form = openForm();
        // The window opens with the goods code box focused, the period box ticked and the limit at
        // "0".
        QCOMPARE(form->focusWidget(), form->cxtxtdt8);
        QVERIFY(form->cxchckbx3->isChecked());
        QCOMPARE(form->cxclcdt6->text(), QString("0"));
        // No config.ini: no search mode chosen, print unticked.
        QCOMPARE(form->cbb4->currentIndex(), -1);
        QVERIFY(!form->cxchckbx2->isChecked());

        form->cxtxtdt10->setFocus();
        // enter() on the empty handler box opens the employee picker in mode 27, which fills the
        // handler and moves on to the remark box.
        enter(form->cxtxtdt10);  // empty: the employee picker
        QCOMPARE(form->cxtxtdt10->text(), QString("张三"));
        QCOMPARE(form->focusWidget(), form->cxtxtdt12);
        type(form->cxtxtdt12, "五月特价");
        // Choosing the search mode writes it to config.ini at once and returns focus to the goods
        // box, as the next two checks show.
        form->cbb4->setCurrentIndex(4);  // 按[商品代号]精确查询
        QCOMPARE(Config::ini().readString("GOODSCX", "CXCHAXUN"), QString("按[商品代号]精确查询"));
        QCOMPARE(form->focusWidget(), form->cxtxtdt8);
        // In code search mode the box takes digits only, so typing "1a3" leaves "13".
        type(form->cxtxtdt8, "1a3");  // the letter is dropped
        QCOMPARE(form->cxtxtdt8->text(), QString("13"));
        // The goods picker opens in mode 14 and its choice fills the code label and proposes a
        // price of 8. The status line names the goods, and focus moves to the price box.
        enter(form->cxtxtdt8);
        QCOMPARE(pickers.opened, QStringList({"Tt_user_info", "Tt_goods_info"}));
        QCOMPARE(pickers.modes, QList<int>({27, 14}));
        QCOMPARE(form->lbl15->text(), QString("13"));
        QCOMPARE(form->cxclcdt5->text(), QString("8"));
        QCOMPARE(form->lbl3->text(), QString("正在处理促销商品：[13]商品C..."));
        QCOMPARE(form->focusWidget(), form->cxclcdt5);

        // An end one second before the start is refused.
        const QDateTime start(QDate(2024, 5, 1), QTime(8, 0, 0));
        // End one second earlier than start: the smallest gap still refused, with focus sent to
        // the end box.
        form->cxdtdt3->setDateTime(start);
        form->cxdtdt4->setDateTime(start.addSecs(-1));
        form->btn16->click();
        QCOMPARE(script.lastText(), QString("终止时间不能早于起始时间,请调整终止时间！"));
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->cxdtdt4));
        form->cxdtdt4->setDateTime(start.addDays(1));

        // A negative price is refused; 0 is confirmed first.
        form->cxclcdt5->setText("-1");
        form->cxclcdt5->setFocus();
        // Enter on the price box moves focus on without checking; only btn16 rejects the negative
        // and sends focus back.
        enter(form->cxclcdt5);
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->btn16));
        enter(form->btn16);
        QCOMPARE(script.lastText(), QString("特价不能为负数,请重新输入！"));
        QCOMPARE(form->focusWidget(), form->cxclcdt5);
        form->cxclcdt5->setText("0");
        // Answering No to the zero-price question adds no line, so t_goods_cx stays empty.
        script.answer(Dialogs::Answer::No);
        form->btn16->click();
        QCOMPARE(script.lastText(), QString("特价为0,确定按0元特价销售该商品吗？"));
        QCOMPARE(count("select count(*) from t_goods_cx"), 0);
        form->cxclcdt5->setText("6.5");

        // Without a period: from now to the open end.
        form->cxchckbx3->click();
        form->btn16->click();
        QCOMPARE(rowsText("select goodsid, goods, price, total, zztime, bz from t_goods_cx"),
                 QString("13|商品C|6.5|0|2099-12-30 23:59:59|五月特价"));
        // After the line is added, the grid shows one record and the entry boxes are cleared for
        // the next goods, with the limit back at "0".
        QCOMPARE(form->cxGrid1->footerText("goods"), QString("记录:1"));
        QVERIFY(form->cxclcdt5->text().isEmpty());
        QCOMPARE(form->cxclcdt6->text(), QString("0"));
        QVERIFY(form->cxtxtdt8->text().isEmpty() && form->lbl15->text().isEmpty() && form->lbl3->text().isEmpty());
        QCOMPARE(form->focusWidget(), form->cxtxtdt8);

        // Approved with the printout.
        form->cxchckbx2->click();
        QCOMPARE(Config::ini().readString("PRINTS", "CXPRINTS"), QString("1"));
        // F8 approves the pending list. The line moves from t_goods_cx into t_goods_cx_detail as
        // active (yx 1) under handler 2, and the single-line list is printed once.
        pressKey(form.get(), Qt::Key_F8);
        QCOMPARE(rowsText("select goodsid, price, total, zztime, jbrid, yx, bz from t_goods_cx_detail"),
                 QString("13|6.5|0|2099-12-30 23:59:59|2|1|五月特价"));
        // The query the counter uses: an active line, for goods 13, not yet ended.
        QCOMPARE(rowsText("select price from t_goods_cx_detail where yx=true and zztime>:a and goodsid=13",
                      {{"a", DateText::now()}}),
                 QString("6.5"));
        QCOMPARE(count("select count(*) from t_goods_cx"), 0);
        QCOMPARE(form->cxGrid1->footerText("goods"), QString("记录:0"));
        QCOMPARE(presenter.calls, QStringList({"print 促销特价单 1"}));

        // The next opening remembers the mode and the print box.
        form->close();
        // A second window reads both settings back from config.ini.
        auto again = openForm();
        QCOMPARE(again->cbb4->currentText(), QString("按[商品代号]精确查询"));
        QVERIFY(again->cxchckbx2->isChecked());
    }

    // A special price approved today to start tomorrow: the special in force
    // now is still charged until tomorrow, then the new one for its week, then
    // the earlier one again; read back from the records and from what the
    // counter charges at those moments.
    void specialPriceStartingTomorrow()
    {
        TestDatabase tdb;
        setUp();
        // An earlier special of 6.5 running from 2024 to the open end is already active for goods
        // 13.
        Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, jbrid, yx, bz) values "
                  "(13, 6.5, 0, '2024-01-01 00:00:00', '2099-12-30 23:59:59', '2024-01-01 00:00:00', 2, 1, '旧')");
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        form->cxtxtdt10->setFocus();
        enter(form->cxtxtdt10);
        form->cbb4->setCurrentIndex(4);
        type(form->cxtxtdt8, "13");
        enter(form->cxtxtdt8);
        QCOMPARE(form->lbl15->text(), QString("13"));
        form->cxclcdt5->selectAll();
        type(form->cxclcdt5, "5");
        // The new special of 5 runs from midnight tomorrow for seven days.
        const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(0, 0, 0));
        form->cxdtdt3->setDateTime(tomorrow);
        form->cxdtdt4->setDateTime(tomorrow.addDays(7));
        form->btn16->click();
        pressKey(form.get(), Qt::Key_F8);
        QCOMPARE(script.texts(), QStringList());
        // Approving keeps the earlier line active beside the new one; the rows are ordered by ID,
        // the earlier one first.
        QCOMPARE(rowsText("select price, zztime, yx from t_goods_cx_detail order by ID"),
                 QString("6.5|2099-12-30 23:59:59|1;5|%1|1").arg(DateText::stored(tomorrow.addDays(7))));

        // Asks the price cascade for goods 13 of class 饮料 at retail price at a given moment, with
        // an empty fourth argument.
        const auto charged = [](const QDateTime &at) {
            return PriceCascade::price(Sql::connection(), 13, "饮料", "零售价", "", at).price;
        };
        QCOMPARE(charged(QDateTime::currentDateTime()), 6.5);
        // One second before tomorrow the earlier special still applies. From tomorrow the new one
        // does, and at its stored end moment the earlier one applies again, so that end is not
        // itself covered.
        QCOMPARE(charged(tomorrow.addSecs(-1)), 6.5);
        QCOMPARE(charged(tomorrow), 5.0);
        QCOMPARE(charged(tomorrow.addDays(7)), 6.5);
    }

    // The per cent of either row is a whole number from 1 to 100: 0 would
    // sell every goods at 0, and is refused naming the box like any other
    // text out of bounds; the settings row keeps what it held.
    // The special price's 特价 and 限量 through the form: blank is 0 (no
    // limit), a negative or malformed text is refused as such, a number too
    // large is said to be too large; a refusal adds no line and leaves the
    // focus on its box.
    void specialPriceBoxBounds_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // A stored value holding '|' is the expected price|total pair; any other text is the
        // expected refusal message.
        QTest::addColumn<QString>("stored");  // t_goods_cx price|total, or the refusal
        const QString negative = "限量不能为负数,请重新输入！";
        const QString wrong = "请输入正确的限量";
        QTest::newRow("限量 -5") << "cxclcdt6" << "-5" << negative;
        QTest::newRow("限量 -0.5") << "cxclcdt6" << "-0.5" << negative;
        QTest::newRow("限量 a million") << "cxclcdt6" << "1000000" << "限量必须小于1000000";
        // Twenty-two nines are far beyond what the box's limit can hold, yet they must still be
        // reported as too large, not as malformed text.
        QTest::newRow("限量 22 nines") << "cxclcdt6" << QString(22, '9') << "限量必须小于1000000";
        QTest::newRow("限量 point") << "cxclcdt6" << "." << wrong;
        QTest::newRow("限量 minus") << "cxclcdt6" << "-" << wrong;
        QTest::newRow("限量 blank") << "cxclcdt6" << "" << "5|0";
        QTest::newRow("限量 0") << "cxclcdt6" << "0" << "5|0";
        // Full-width digits are turned into ASCII as they are typed; asciiDigits gives the text
        // the box should then show, here "30".
        QTest::newRow("限量 full-width 30") << "cxclcdt6" << "３０" << "5|30";
        QTest::newRow("特价 100 million") << "cxclcdt5" << "100000000" << "特价必须小于100000000";
        QTest::newRow("特价 400 nines") << "cxclcdt5" << QString(400, '9') << "特价必须小于100000000";
        QTest::newRow("特价 minus") << "cxclcdt5" << "-" << "请输入正确的特价";
        QTest::newRow("特价 negative") << "cxclcdt5" << "-1" << "特价不能为负数,请重新输入！";
        // The largest two-decimal price below the limit is accepted and stored unchanged.
        QTest::newRow("特价 99999999.99") << "cxclcdt5" << "99999999.99" << "99999999.99|0";
    }
    void specialPriceBoxBounds()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestDatabase tdb;
        setUp();
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        form->cbb4->setCurrentIndex(4);  // 按[商品代号]精确查询
        type(form->cxtxtdt8, "13");
        enter(form->cxtxtdt8);
        QCOMPARE(form->lbl15->text(), QString("13"));
        // Unticking the period box removes the start and end checks from each row, leaving only
        // the typed box to be judged.
        form->cxchckbx3->click();  // from now on, without an end
        form->cxclcdt5->setText("5");
        auto *typed = form->findChild<QLineEdit *>(box);
        QVERIFY(typed);
        typed->setFocus();
        typed->selectAll();
        // Select all and Delete empties the box through key events, so the blank row really leaves
        // an empty text.
        QTest::keyClick(typed, Qt::Key_Delete);
        type(typed, text);
        QCOMPARE(typed->text(), asciiDigits(text));
        form->btn16->click();
        // Both branches check that the only message shown is the expected one, or that none is
        // shown.
        if (!stored.contains('|')) {
            QCOMPARE(script.texts(), QStringList{stored});
            QCOMPARE(form->focusWidget(), typed);
            QCOMPARE(count("select count(*) from t_goods_cx"), 0);
        } else {
            QCOMPARE(script.texts(), QStringList());
            QCOMPARE(rowsText("select goodsid, price, total from t_goods_cx"), "13|" + stored);
        }
    }

    void storeDiscountPercentBounds_data()
    {
        // Row 1 is rb5 with box cxclcdt7 and type 1; row 2 is rb6 with box cxclcdt8 and type 2.
        QTest::addColumn<int>("row");  // 1 全场打折, 2 分类打折
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // ZHEKOULEIXING|ZHEKOU, or the refusal
        const QString store = "【全场打折】的折扣请输入1到100之间的整数";
        const QString byClass = "【分类打折】的折扣请输入1到100之间的整数";
        QTest::newRow("全场 0") << 1 << "0" << store;
        QTest::newRow("分类 0") << 2 << "0" << byClass;
        // "00" is refused like "0", so a text is judged by its number, not by its characters.
        QTest::newRow("分类 00") << 2 << "00" << byClass;
        QTest::newRow("全场 101") << 1 << "101" << store;
        QTest::newRow("分类 empty") << 2 << "" << byClass;
        QTest::newRow("全场 1") << 1 << "1" << "1|1";
        QTest::newRow("分类 100") << 2 << "100" << "2|100";
        QTest::newRow("全场 full-width 90") << 1 << "９０" << "1|90";
    }
    void storeDiscountPercentBounds()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestDatabase tdb;
        setUp();
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(3);
        form->rzchckbx1->click();
        (row == 1 ? form->rb5 : form->rb6)->click();
        form->cbb9->setEditText("饮料");
        QLineEdit *box = row == 1 ? form->cxclcdt7 : form->cxclcdt8;
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        type(box, text);
        form->btn13->click();
        // Every refusal message starts with 【, so that character tells the two kinds of row apart.
        if (stored.startsWith("【")) {
            QCOMPARE(script.lastText(), stored);
            QCOMPARE(form->focusWidget(), static_cast<QWidget *>(box));
            // A refusal leaves the settings row as the fixture holds it: off, type 1, 100 per
            // cent.
            QCOMPARE(rowsText("select QUANCHANGZHEKOU, ZHEKOULEIXING, ZHEKOU from t_jbsz"), QString("0|1|100"));
        } else {
            QCOMPARE(script.texts(), QStringList());
            QCOMPARE(rowsText("select ZHEKOULEIXING, ZHEKOU from t_jbsz where QUANCHANGZHEKOU=1"), stored);
        }
    }

    // F10 deletes the chosen pending line after asking, F11 voids the list;
    // the special-price and the bundle pages alike.
    void pendingLinesDeletedAndVoided_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("voidQuestion");
        QTest::newRow("special prices") << 0 << "t_goods_cx" << "cxGrid1" << "确定作废本次特价促销单据吗？";
        QTest::newRow("bundle") << 1 << "t_goods_kb" << "cxGrid3" << "确定作废本次捆绑促销单据吗？";
    }
    void pendingLinesDeletedAndVoided()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, grid);
        QFETCH(QString, voidQuestion);
        TestDatabase tdb;
        setUp();
        if (page == 0) {
            // Two pending lines for this workstation. The bundle page gets its two components
            // through addComponent instead.
            Sql::exec("insert into t_goods_cx (goodsid, goods, price, total, workstation) values (11, '商品A', 1, 0, :w), "
                      "(12, '商品B', 2, 0, :w)",
                      {{"w", Workstation::id()}});
        } else {
            PromotionFixture::addComponent(11, 1, "仓库X");
            PromotionFixture::addComponent(12, 2, "仓库Y");
        }
        // Another workstation's line is neither shown, deleted nor voided here.
        Sql::exec("insert into " + table + " (goodsid, goods, total, workstation) values (13, '商品C', 1, 'other')");
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(page);
        auto *list = form->findChild<DataGrid *>(grid);
        QVERIFY(list);
        QCOMPARE(list->footerText("goods"), QString("记录:2"));
        // View row 1 is the second line, 商品B, the one the question below names.
        list->setCurrentViewRow(1);
        script.answer(Dialogs::Answer::No);
        // The scripted No answers only this question; the second F10 meets no No and deletes the
        // line.
        pressKey(form.get(), Qt::Key_F10);
        QCOMPARE(script.lastText(), QString("确定删除商品B吗？"));
        QCOMPARE(count("select count(*) from " + table), 3);
        pressKey(form.get(), Qt::Key_F10);
        // The other workstation's 商品C survives both the delete and, further down, the void.
        QCOMPARE(rowsText("select goods from " + table + " order by ID"), QString("商品A;商品C"));
        QCOMPARE(list->footerText("goods"), QString("记录:1"));
        script.answer(Dialogs::Answer::No);
        pressKey(form.get(), Qt::Key_F11);
        QCOMPARE(script.lastText(), voidQuestion);
        // After the No, both remaining rows are still there; the next F11 voids this workstation's
        // line only.
        QCOMPARE(count("select count(*) from " + table), 2);
        pressKey(form.get(), Qt::Key_F11);
        QCOMPARE(rowsText("select goods, workstation from " + table), QString("商品C|other"));
        QCOMPARE(list->footerText("goods"), QString("记录:0"));
    }

    // Page 1 from an empty window to the posted bundle.
    void bundleFromEmptyToPosting()
    {
        TestDatabase tdb;
        setUp();
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(1);
        // Opening the bundle page puts focus on the component code box.
        QCOMPARE(form->focusWidget(), form->cxtxtdt1);

        // The bundle goods' name from the goods picker: an ordinary goods
        // proposes its name with "(促)".
        form->cxtxtdt7->setFocus();
        // enter() on the empty name box opens the goods picker, which proposes the chosen goods'
        // name with "(促)" and moves on to the quantity.
        enter(form->cxtxtdt7);
        QCOMPARE(form->cxtxtdt7->text(), QString("商品C(促)"));
        QCOMPARE(form->focusWidget(), form->cxclcdt2);
        type(form->cxclcdt2, "10");
        enter(form->cxclcdt2);
        type(form->cxclcdt4, "9.9");
        enter(form->cxclcdt4);
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->cbb1));
        // The warehouse picker in mode 20 fills cbb1 and moves focus to the handler box, whose
        // picker in mode 25 sends focus back to the component box.
        enter(form->cbb1);  // empty: the warehouse picker
        QCOMPARE(form->cbb1->currentText(), QString("仓库Z"));
        QCOMPARE(form->focusWidget(), form->cxtxtdt4);
        enter(form->cxtxtdt4);  // empty: the employee picker
        QCOMPARE(form->cxtxtdt4->text(), QString("张三"));
        QCOMPARE(form->focusWidget(), form->cxtxtdt1);
        form->cxtxtdt2->setText("礼盒");

        // Two components from the stock of their warehouses.
        form->cbb3->setCurrentIndex(4);
        for (const auto &[goods, store, quantity] :
             {std::tuple<QString, QString, QString>{"11", "仓库X", "2"}, {"12", "仓库Y", ""}}) {
            pickers.pickStore = store;
            form->cxtxtdt1->setFocus();
            form->cxtxtdt1->clear();
            type(form->cxtxtdt1, "x" + goods);
            QCOMPARE(form->cxtxtdt1->text(), goods);
            // Each code opens the goods-from-stock picker. It selects that goods' line in
            // pickStore and fills the code and warehouse labels.
            enter(form->cxtxtdt1);
            QCOMPARE(form->lbl6->text(), goods);
            QCOMPARE(form->lbl7->text(), store);
            QCOMPARE(form->focusWidget(), form->cxclcdt3);
            form->cxclcdt3->clear();
            type(form->cxclcdt3, quantity);
            enter(form->cxclcdt3);
            QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->btn11));
            enter(form->btn11);
            // Adding a component resets the quantity to "0" and clears the labels, so a second add
            // needs a new pick.
            QCOMPARE(form->cxclcdt3->text(), QString("0"));
            QVERIFY(form->lbl6->text().isEmpty() && form->lbl7->text().isEmpty());
        }
        // In order: the goods picker for the name, the warehouse picker, the employee picker, then
        // the stock picker once per component.
        QCOMPARE(pickers.modes, QList<int>({16, 20, 25, 10, 10}));
        QCOMPARE(form->cxGrid3->footerText("goods"), QString("记录:2"));
        QCOMPARE(form->cxGrid3->footerText("total"), QString("3.00"));
        // A second 加入捆绑单 without a new pick.
        form->btn11->click();
        QCOMPARE(script.lastText(), QString("请重新选择商品信息！"));

        pressKey(form.get(), Qt::Key_F8);
        // Ten bundles at the 9.9 typed in: the detail row holds price 7 with amount 70, which is
        // 10 × 7, into 仓库Z.
        QCOMPARE(rowsText("select g.goods, g.kb, k.price, k.total, k.amount, k.store from t_goods_kb_detail k "
                      "join t_goods_info g on g.goodsid = k.goodsid"),
                 QString("商品C(促)|1|7|10|70|仓库Z"));
        // The bill lines take each component out as per-bundle quantity × 10 (2×10 = 20 and 1×10 =
        // 10) and put 10 of the bundle goods 14 in.
        QCOMPARE(rowsText("select goodsid, total from t_bill_detail where ywlx='捆绑' order by ID"),
                 QString("11|-20;12|-10;14|10"));
        QCOMPARE(rowsText("select userid, bz from t_bill_header"), QString("2|礼盒"));
        QCOMPARE(form->cxGrid3->footerText("goods"), QString("记录:0"));
        QVERIFY(form->lbl3->text().isEmpty());
        // The fields keep their text; a second F8 finds nothing to bundle.
        QCOMPARE(form->cxtxtdt7->text(), QString("商品C(促)"));
        // Posting empties the component list but keeps the typed fields, so the second F8 is
        // refused for the empty list and adds no second record.
        pressKey(form.get(), Qt::Key_F8);
        QCOMPARE(script.lastText(), QString("捆绑单中没有商品,请先加入参与捆绑的商品"));
        QCOMPARE(count("select count(*) from t_goods_kb_detail"), 1);
    }

    // The component's 数量 is goods in the bundle: above 0. A negative one
    // would add stock at a negative cost, 0.0 or -0 make bundles of nothing;
    // the box names itself and nothing is added.
    void componentQuantityAboveZero_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::newRow("-5") << "-5";
        QTest::newRow("0.0") << "0.0";
        // "-0" and "0.0" reach the quantity box as typed, as the check after typing shows, and are
        // refused like a plain negative.
        QTest::newRow("-0") << "-0";
    }
    void componentQuantityAboveZero()
    {
        QFETCH(QString, quantity);
        TestDatabase tdb;
        setUp();
        Pickers pickers;
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(1);
        form->cbb3->setCurrentIndex(4);
        form->cxtxtdt1->setFocus();
        type(form->cxtxtdt1, "x11");
        enter(form->cxtxtdt1);
        QCOMPARE(form->lbl6->text(), QString("11"));
        QCOMPARE(form->focusWidget(), form->cxclcdt3);
        form->cxclcdt3->clear();
        type(form->cxclcdt3, quantity);
        QCOMPARE(form->cxclcdt3->text(), quantity);
        enter(form->cxclcdt3);
        enter(form->btn11);
        QCOMPARE(script.lastText(), QString("数量必须大于0"));
        // Nothing is added to the pending table or the grid.
        QCOMPARE(count("select count(*) from t_goods_kb"), 0);
        QCOMPARE(form->cxGrid3->footerText("goods"), QString("记录:0"));
    }

    // The bundle's and the split's figures out of range say why, as the
    // component box does; an empty box or "0" still asks for the figure.
    // The box named gets the focus and nothing is written.
    void bundleAndSplitFiguresSayWhy_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("bundle quantity -5") << false << "cxclcdt2" << "-5" << "捆绑数量必须大于0";
        QTest::newRow("bundle quantity 0.0") << false << "cxclcdt2" << "0.0" << "捆绑数量必须大于0";
        QTest::newRow("bundle quantity a million") << false << "cxclcdt2" << "1000000" << "捆绑数量必须小于1000000";
        QTest::newRow("bundle quantity 400 digits") << false << "cxclcdt2" << QString(400, '9') << "捆绑数量必须小于1000000";
        // A plain "0" reads as an unfilled figure and gets the asking message, while "0.0" gets
        // the range one.
        QTest::newRow("bundle quantity 0") << false << "cxclcdt2" << "0" << "请输入被捆绑商品的捆绑数量";
        QTest::newRow("bundle price -9.9") << false << "cxclcdt4" << "-9.9" << "捆绑售价必须大于0";
        QTest::newRow("bundle price 100 million") << false << "cxclcdt4" << "100000000" << "捆绑售价必须小于100000000";
        QTest::newRow("bundle price empty") << false << "cxclcdt4" << "" << "请输入被捆绑商品的捆绑售价";
        QTest::newRow("split quantity -3") << true << "cxclcdt1" << "-3" << "拆分数量必须大于0";
        QTest::newRow("split quantity a million") << true << "cxclcdt1" << "1000000" << "拆分数量必须小于1000000";
        QTest::newRow("split quantity 0") << true << "cxclcdt1" << "0" << "请输入拆分商品的拆分数量";
    }
    void bundleAndSplitFiguresSayWhy()
    {
        QFETCH(bool, split);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDatabase tdb;
        setUp();
        addComponent(11, 2, "仓库X");
        addComponent(12, 1, "仓库Y");
        std::unique_ptr<Tt_cfkb> form;
        if (split) {
            BundleRequest request;
            request.name = "礼盒";
            request.quantityText = "10";
            request.priceText = "9.9";
            request.warehouse = "仓库Z";
            request.handler = "张三";
            // The split page needs a posted bundle to choose, so one is approved directly through
            // BundlePosting, not through the form.
            QVERIFY(BundlePosting(Sql::connection()).approve(request).done());
            form = openForm();
            form->rzpgcntrl1->setCurrentIndex(2);
            QTableView *view = form->cxGrid2->view();
            // Clicking column 1 of the first row chooses the record, which fills the bundle name
            // label.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 1)).center());
            QCOMPARE(form->lbl11->text(), QString("礼盒"));
            form->cbb7->setEditText("仓库Z");
            form->cxtxtdt3->setText("张三");
        } else {
            form = openForm();
            fillBundlePage(form.get());
        }
        // The snapshot is taken after the page is filled, so the comparison below covers only what
        // F8 might write.
        const QString before = snapshot();
        auto *typed = form->findChild<QLineEdit *>(box);
        typed->setFocus();
        typed->selectAll();
        QTest::keyClick(typed, Qt::Key_Delete);
        typeText(typed, text);
        QCOMPARE(typed->text(), text);
        // Focus is moved away first, so the check that focus returns shows that the refusal itself
        // sends it to the named box.
        form->cxtxtdt1->setFocus();
        Dialogs::Script script;
        pressKey(form.get(), Qt::Key_F8);
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), typed);
        QCOMPARE(snapshot(), before);
    }

    // A failure in the middle: the operator is told, the list stays.
    // The warehouse combos of the bundle and split pages list the warehouses,
    // not the root "全部", which holds no stock: opening one and pressing Esc
    // closes the list, not the window with what was typed.
    void warehouseListOpensAndEscClosesOnlyIt()
    {
        TestDatabase tdb;
        setUp();
        // The fixture holds the 全部 warehouse, so its absence from the lists comes from the combos'
        // filling and not from missing data.
        QCOMPARE(Sql::scalar("select count(*) from t_store_info where store='全部'").toInt(), 1);
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(1);
        form->cxtxtdt7->setText("礼盒");
        const QList<QPair<int, QComboBox *>> pages{{1, form->cbb1}, {2, form->cbb7}};
        for (const auto &[page, combo] : pages) {
            form->rzpgcntrl1->setCurrentIndex(page);
            combo->setEditText("仓库Z");
            combo->setFocus();
            // The click lands six pixels in from the right edge, where the drop-down arrow is, so
            // the list really pops up.
            QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo->width() - 6, combo->height() / 2));
            QWidget *list = combo->view()->window();
            QVERIFY(list->isVisible());
            QVERIFY(combo->findText("仓库Z") >= 0);
            QCOMPARE(combo->findText("全部"), -1);
            // Esc is sent to the popup view; the window and the typed name on page 1 must survive
            // it.
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            QVERIFY(!list->isVisible());
            QVERIFY(form->isVisible());
            QCOMPARE(combo->currentText(), QString("仓库Z"));
        }
        QCOMPARE(form->cxtxtdt7->text(), QString("礼盒"));
    }

    void bundleFailureIsSaid()
    {
        TestDatabase tdb;
        setUp();
        addComponent(11, 2, "仓库X");
        addComponent(12, 1, "仓库Y");
        // The insert into t_jxc fails for the second component only, after the first has been
        // written within the same posting.
        failInsertWhen("t_jxc", "new.goodsid = 12");
        Dialogs::Script script;
        auto form = openForm();
        fillBundlePage(form.get());
        const QString before = snapshot();
        form->btn8->click();
        QVERIFY(script.lastText().startsWith("捆绑失败"));
        // An unchanged snapshot shows the first component's writes were undone too; the list keeps
        // both lines to try again.
        QCOMPARE(snapshot(), before);
        QCOMPARE(form->cxGrid3->footerText("goods"), QString("记录:2"));
    }

    // The bundle voucher prints after the bundle is made: a print the
    // operator cancels or that fails leaves the bundle made and is said.
    void bundleVoucherNotPrinted_data()
    {
        // The PrintOutcome the presenter returns, passed through the data table as an int.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("said");
        const QString again = QStringLiteral("\n可在【单据目录】中用“票据补打”重新打印。");
        QTest::newRow("printed") << int(PrintOutcome::Done) << QString();
        QTest::newRow("cancelled") << int(PrintOutcome::Cancelled) << QStringLiteral("单据已保存，票据打印已取消。") + again;
        QTest::newRow("failed") << int(PrintOutcome::Failed) << QStringLiteral("单据已保存，但票据打印失败。") + again;
    }
    void bundleVoucherNotPrinted()
    {
        QFETCH(int, answer);
        QFETCH(QString, said);
        // Overrides present to record one line and return the outcome the row asks for, so each
        // print result can be reached.
        struct AnsweringPresenter : RecordingPresenter
        {
            PrintOutcome answer = PrintOutcome::Done;
            PrintOutcome present(PrintTemplates::Output, QWidget *, const QDomDocument &, const Dataset *data,
                                 const QString &name) override
            {
                calls << QStringLiteral("present %1 %2").arg(name).arg(data->recordCount());
                return answer;
            }
        } presenter;
        presenter.answer = PrintOutcome(answer);
        TestDatabase tdb;
        setUp();
        // Print switched on in config.ini and the box on the page ticked, so btn8 posts and then
        // prints.
        QVERIFY(Config::ini().writeBool("PRINTS", "PRINTS", true));
        PrintTemplates::setPresenter(&presenter);
        addComponent(11, 2, "仓库X");
        addComponent(12, 1, "仓库Y");
        Dialogs::Script script;
        auto form = openForm();
        fillBundlePage(form.get());
        form->cxchckbx1->setChecked(true);
        form->btn8->click();
        // Unset at once, as the presenter lives only in this slot.
        PrintTemplates::setPresenter(nullptr);
        // The voucher carries three lines, matching the three bill lines checked below.
        QCOMPARE(presenter.calls, QStringList{"present 捆绑 3"});
        // A printed voucher shows no message; for the other outcomes the last message is compared
        // in full.
        QCOMPARE(said.isEmpty() ? QString() : script.lastText(), said);
        QCOMPARE(count("select count(*) from t_goods_kb_detail"), 1);
        QCOMPARE(rowsText("select goodsid, total from t_bill_detail where ywlx='捆绑' order by ID"),
                 QString("11|-20;12|-10;14|10"));
    }

    // Page 2: the record chosen in the bundle list, split, listed.
    void splitFromRecordToSplitRecord()
    {
        TestDatabase tdb;
        setUp();
        addComponent(11, 2, "仓库X");
        addComponent(12, 1, "仓库Y");
        BundleRequest request;
        request.name = "礼盒";
        request.quantityText = "10";
        request.priceText = "9.9";
        request.warehouse = "仓库Z";
        request.handler = "张三";
        const PromotionResult bundle = BundlePosting(Sql::connection()).approve(request);
        QVERIFY(bundle.done());
        // The right for bill details is granted up front; the tracking right is granted later, to
        // see it refused first.
        grant(2, "单据明细");
        registerTracking();

        Pickers pickers;
        pickers.warehouse = "仓库X";
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(2);
        // The split page opens on today's date with the one bundle record listed and no splits
        // yet.
        QCOMPARE(form->focusWidget(), form->cxtxtdt9);
        QCOMPARE(form->cxdtdt1->date(), QDate::currentDate());
        QCOMPARE(form->cxGrid2->footerText("goods"), QString("记录:1"));
        QCOMPARE(form->cxGrid4->footerText("goods"), QString("记录:0"));

        QTableView *view = form->cxGrid2->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
        QCOMPARE(form->lbl11->text(), QString("礼盒"));
        // The labels show the bundle's goods id and bill sequence as BundlePosting returned them,
        // and the quantity box proposes all 10.
        QCOMPARE(form->lbl14->text(), QString::number(bundle.goodsid));
        QCOMPARE(form->lbl16->text(), QString::number(bundle.bseqid));
        QCOMPARE(form->cxclcdt1->text(), QString("10"));

        form->cxclcdt1->setText("4");
        form->cxclcdt1->setFocus();
        enter(form->cxclcdt1);
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->cbb7));
        // Warehouse picker in mode 21 fills cbb7; the employee picker in mode 26 fills the split
        // handler and focuses rzbtbtn1.
        enter(form->cbb7);  // empty: the warehouse picker
        QCOMPARE(form->cbb7->currentText(), QString("仓库X"));
        enter(form->cxtxtdt3);  // empty: the employee picker
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->rzbtbtn1));
        QCOMPARE(pickers.modes, QList<int>({21, 26}));
        pressKey(form.get(), Qt::Key_F8);
        // Splitting 4 of the 10 gives an amount of 28, which is 4 × 7, taken from 仓库Z where the
        // bundle was posted.
        QCOMPARE(rowsText("select goodsid, total, amount, store from t_goods_cf"),
                 QString("%1|4|28|仓库Z").arg(bundle.goodsid));
        QVERIFY(form->lbl11->text().isEmpty() && form->lbl14->text().isEmpty() && form->lbl16->text().isEmpty());
        QCOMPARE(form->cxclcdt1->text(), QString("4"));  // quantity, warehouse and handler stay
        pressKey(form.get(), Qt::Key_F8);
        QCOMPARE(script.lastText(), QString("单击选择一个需要拆分的商品"));

        // The lists, by goods code.
        form->btn6->click();
        QCOMPARE(form->cxGrid4->footerText("goods"), QString("记录:1"));
        form->cbb6->setCurrentIndex(1);  // 按[代号]
        QCOMPARE(Config::ini().readString("GOODSCX", "KBCFCHAXUN"), QString("按[代号]"));
        // In code mode the search box keeps digits only, so "9x9" becomes "99", which matches no
        // bundle.
        type(form->cxtxtdt9, "9x9");
        QCOMPARE(form->cxtxtdt9->text(), QString("99"));
        enter(form->cxtxtdt9);
        QCOMPARE(form->cxGrid2->footerText("goods"), QString("记录:0"));
        form->cxtxtdt9->setText(QString::number(bundle.goodsid));
        enter(form->cxtxtdt9);
        QCOMPARE(form->cxGrid2->footerText("goods"), QString("记录:1"));
        // The bundle's stock left is 10 − 4 = 6.00.
        QCOMPARE(form->cxGrid2->footerText("t_stock.total"), QString("6.00"));

        // The records' menus: details behind "单据明细", tracking behind "商品跟踪".
        form->N3->trigger();
        form->mni3->trigger();
        // mid(2) skips the warehouse and employee pickers. The two detail menu items open the same
        // form with different modes.
        QCOMPARE(pickers.opened.mid(2), QStringList({"Tt_bill_detail", "Tt_bill_detail"}));
        QCOMPARE(pickers.modes.mid(2), QList<int>({3, 5}));
        form->N2->trigger();
        QCOMPARE(script.lastText(), QString("您没有[商品跟踪]权限，请联系系统管理赋予权限"));
        form->mni2->trigger();
        QCOMPARE(script.lastText(), QString("您没有[商品跟踪]权限，请联系系统管理赋予权限"));
        // Refused without the right, so no form was opened.
        QCOMPARE(pickers.opened.size(), 4);
        grant(2, "商品跟踪");
        form->N2->trigger();
        form->mni2->trigger();
        // Once granted, both tracking items open the registered form, each with its own mode.
        QCOMPARE(pickers.opened.mid(4), QStringList({"Tt_kcfb", "Tt_kcfb"}));
        QCOMPARE(pickers.modes.mid(4), QList<int>({5, 6}));
    }

    // Goods tracking is offered only while its form is part of the program.
    void trackingWaitsForItsForm()
    {
        TestDatabase tdb;
        setUp();
        FormRegistry::remove("Tt_kcfb");
        auto form = openForm();
        // The two menu items follow the registry both ways, even while the window is open.
        QVERIFY(!form->N2->isEnabled() && !form->mni2->isEnabled());
        registerTracking();
        QVERIFY(form->N2->isEnabled() && form->mni2->isEnabled());
        FormRegistry::remove("Tt_kcfb");
    }

    void storeDiscountPage()
    {
        TestDatabase tdb;
        setUp();
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(3);
        // The page opens with the class per cent box focused, while the fresh settings row leaves
        // rb5 chosen.
        QCOMPARE(form->focusWidget(), form->cxclcdt8);
        // As the fresh settings row holds it: off, "全场打折" at 100.
        QVERIFY(!form->rzchckbx1->isChecked());
        QVERIFY(form->rb5->isChecked());
        QCOMPARE(form->cxclcdt7->text(), QString("100"));

        // The class combo holds three entries, with 饮料 second.
        form->cbb9->showPopup();
        QCOMPARE(form->cbb9->count(), 3);
        QCOMPARE(form->cbb9->itemText(1), QString("饮料"));
        form->cbb9->hidePopup();
        form->rzchckbx1->click();
        form->rb6->click();
        form->cbb9->setEditText("零食");
        form->cxclcdt8->setText("120");
        form->btn13->click();
        // 120 is out of range, so the box keeps focus and nothing is saved.
        QCOMPARE(script.lastText(), QString("【分类打折】的折扣请输入1到100之间的整数"));
        QCOMPARE(form->focusWidget(), form->cxclcdt8);
        form->cxclcdt8->setText("85");
        enter(form->cxclcdt8);
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->btn13));
        enter(form->btn13);
        QCOMPARE(rowsText("select ZHEKOULEIXING, ZHEKOU, ZHEKOULEIBIE from t_jbsz where QUANCHANGZHEKOU=true"),
                 QString("2|85|零食"));
        // Only the earlier refusal was shown; a successful save adds no message.
        QCOMPARE(script.shown.size(), 1);  // saved without a message

        form->close();
        // A new window reads the switch, type, class and per cent back from t_jbsz.
        auto again = openForm();
        again->rzpgcntrl1->setCurrentIndex(3);
        QVERIFY(again->rzchckbx1->isChecked() && again->rb6->isChecked());
        QCOMPARE(again->cbb9->currentText(), QString("零食"));
        QCOMPARE(again->cxclcdt8->text(), QString("85"));
    }

    // On a file whose discount columns are empty (as the upgrade leaves them)
    // the switch alone is refused: a discount without a type would price nothing.
    void storeDiscountNeedsAType()
    {
        TestDatabase tdb;
        setUp();
        // Empties the discount columns so neither radio button is chosen when the page opens.
        Sql::exec("update t_jbsz set QUANCHANGZHEKOU=0, ZHEKOULEIXING=NULL, ZHEKOU=NULL, ZHEKOULEIBIE=NULL");
        Dialogs::Script script;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(3);
        QVERIFY(!form->rb5->isChecked() && !form->rb6->isChecked());
        form->rzchckbx1->click();
        form->btn13->click();
        QCOMPARE(script.lastText(), QString("启用全场折扣时请选择【全场打折】或【分类打折】"));
        // The refusal sends focus to the first radio button and leaves the row unchanged, with the
        // type still NULL.
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->rb5));
        QCOMPARE(rowsText("select QUANCHANGZHEKOU, ZHEKOULEIXING from t_jbsz"), QString("0|null"));

        form->rb5->click();
        form->cxclcdt7->selectAll();
        type(form->cxclcdt7, "90");
        form->btn13->click();
        QCOMPARE(rowsText("select QUANCHANGZHEKOU, ZHEKOULEIXING, ZHEKOU from t_jbsz"), QString("1|1|90"));
        QCOMPARE(script.shown.size(), 1);
    }

    // Trade-up is this workstation's switch in config.ini; the list of goods
    // open to it stays as the window opened it.
    void tradeUpPage()
    {
        TestDatabase tdb;
        setUp();
        // Goods 12, 商品B, becomes the only trade-up goods.
        Sql::exec("update t_goods_info set hg=1, hgamount=50, hgprice=3 where goodsid=12");
        Pickers pickers;
        pickers.pickGoods = 11;
        auto form = openForm();
        form->rzpgcntrl1->setCurrentIndex(4);
        QVERIFY(!form->rzchckbx2->isChecked());  // no config.ini
        QCOMPARE(form->cxgrd1->footerText("goods"), QString("记录:1"));
        // Each click on the switch is saved to config.ini at once, as "1" and then "0".
        form->rzchckbx2->click();
        QCOMPARE(Config::ini().readString("SALE", "QIYONGHUANGOU"), QString("1"));
        form->rzchckbx2->click();
        QCOMPARE(Config::ini().readString("SALE", "QIYONGHUANGOU"), QString("0"));

        // A goods look-up on page 0 leaves the list alone.
        form->rzpgcntrl1->setCurrentIndex(0);
        form->cbb4->setCurrentIndex(4);
        // btn15 opens the goods picker on page 0, which chooses goods 11. The trade-up list keeps
        // its one row, 商品B.
        form->btn15->click();
        QCOMPARE(form->lbl15->text(), QString("11"));
        QCOMPARE(form->cxgrd1->footerText("goods"), QString("记录:1"));
        QCOMPARE(form->cxgrd1->dataset()->asString("goods"), QString("商品B"));
    }

    // The menu items open both windows behind their rights.
    void openedFromTheMenu()
    {
        TestDatabase tdb;
        setUp();
        QStringList opened;
        // Records the class of each form a menu item opens, without running it.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        Dialogs::Script script;
        // Both menu entries must be live for the refusals below to come from the rights check.
        QVERIFY(MainMenu::isLive(*MainMenu::find("N409")) && MainMenu::isLive(*MainMenu::find("N540")));
        QVERIFY(!MainMenu::open("N409", nullptr));
        QCOMPARE(script.lastText(), QString("您没有[促销维护]权限，请联系系统管理赋予权限"));
        QVERIFY(!MainMenu::open("N540", nullptr));
        QCOMPARE(script.lastText(), QString("您没有[促销(特价)明细]权限，请联系系统管理员赋予权限"));
        grant(2, QStringList{"促销维护", "促销(特价)明细"});
        // Reset first, so the check below shows that opening from the menu set the mode.
        cfkbmode = 0;
        QVERIFY(MainMenu::open("N409", nullptr));
        QVERIFY(MainMenu::open("N540", nullptr));
        FormRegistry::setModalRunner(nullptr);
        QCOMPARE(opened, QStringList({"Tt_cfkb", "Tt_sale_wm"}));
        QCOMPARE(cfkbmode, 1);
    }

    // "报表设计" designs the special-price printout on page 0 only.
    void reportDesignOnPageZeroOnly()
    {
        TestDatabase tdb;
        setUp();
        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        auto form = openForm();
        // The last click is made on page 0; only that one reaches the presenter, and as design.
        for (int page = 5; page >= 0; --page) {
            form->rzpgcntrl1->setCurrentIndex(page);
            form->btn12->click();
        }
        QCOMPARE(presenter.calls, QStringList({"design 促销特价单"}));
    }
};

// Builds the test application and runs every private slot of TestCfkb, with cleanup after each
// one.
QTEST_MAIN(TestCfkb)
#include "tst_cfkb.moc"
