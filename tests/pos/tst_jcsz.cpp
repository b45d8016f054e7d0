#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/session.h"
#include "common/gbktext.h"
#include "common/passwords.h"
#include "platform/config.h"
#include "platform/customerdisplay.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "pos/cashiercolours.h"
#include "pos/counterdisplay.h"
#include "pos/f_jcsz.h"
#include "pos/shopsettings.h"
#include "printerdevices.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

QVariant column(const char *name) { return Sql::scalar(QStringLiteral("select %1 from t_jbsz").arg(name)); }

} // namespace

// The settings dialog driven through its controls, from an empty form to the
// settings row and config.ini.
class TestJcsz : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tt_jcsz> m_form;

    template <class T>
    T *control(const char *name)
    {
        T *w = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    QComboBox *combo(const char *name) { return control<QComboBox>(name); }
    QCheckBox *check(const char *name) { return control<QCheckBox>(name); }
    QRadioButton *radio(const char *name) { return control<QRadioButton>(name); }

    void open()
    {
        m_form.reset(new Tt_jcsz);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void onTab(int tab) { control<QTabWidget>("RzPageControl1")->setCurrentIndex(tab); }
    void type(QLineEdit *box, const QString &text)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        // Non-ASCII text arrives as one key event carrying it, as an input method sends it.
        if (!text.isEmpty()) {
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(box, &typed);
        }
    }
    void save() { control<QPushButton>("RzBitBtn1")->click(); }

private slots:
    void cleanup()
    {
        m_form.reset();
        CounterDisplay::reset();
        FormRegistry::setModalRunner(nullptr);
        Session::clear();
    }

    // The menu item and the cashier screen's "收银设置" use the one guarded
    // opener: without "基础设置" nothing opens.
    void opensOnlyWithTheRight()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Session::start(1, "系统管理员", tdb.path(), QString());
        QStringList opened;
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        Dialogs::Script script;
        QVERIFY(MainMenu::isLive(*MainMenu::find("N110")));
        QVERIFY(MainMenu::open("N110", nullptr));
        QCOMPARE(opened, QStringList{"Tt_jcsz"});

        Sql::exec("delete from t_user_qx where qxmc='基础设置'");
        QVERIFY(!MainMenu::open("N110", nullptr));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(script.lastText(), QString("您没有[基础设置]权限，请联系系统管理赋予权限"));
    }

    // Every control takes its column; the printer name is shown even when no
    // queue has it; numbers as their shortest text; the password never.
    void loads()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        tdb.folder().writeConfig("[PRINTS]\nPRINTS=0\n[DATAQUIV]\nPOSBIAOTI=红星超市\n");
        Sql::exec("update t_jbsz set DAYINJI='旧的打印机', BINGKOU=0, USBKOU=1, BINGKOUJIEKOU='LPT3', "
                  "USBKOUJIEKOU='USB002', QIYONGGUXIAN=1, GUXIANJIEKOU='COM9', BOTELV='2400', QIANXIANGJIEKOUONE=0, "
                  "QIANXIANGJIEKOUTWO=1, QIANXIANGJIEKOU='USB004', YUNYINNAN=1, YUNYINNV=0, YUNYINWEISHU='2', "
                  "ZHENGDAN=0, DANPIN=1, ZHENGDANJIFEN=12.5, ZHENGDANBEISHU=2, DANPINBEISHU=null, TIAOMAQIANG=1, "
                  "TAITOUONE='欢迎', YEWEITHREE='再见', ZOUZHI='4', BSEQID=1, YOUHUI=1, ZHERANG=0, "
                  "DANWEIMINGCHEN='红星商贸', KAIHUZHANGHAO='6222'");
        ShopSettings s = ShopSettings::read(tdb.db());
        s.setDrawerPassword("5599");
        s.saveColumns(tdb.db(), ShopSettings::passwordColumns());

        open();
        QVERIFY(radio("RzRadioButton2")->isChecked());
        QVERIFY(!radio("RzRadioButton1")->isChecked());
        QCOMPARE(combo("cbb1")->currentText(), QString("LPT3"));
        QCOMPARE(combo("cbb2")->currentText(), QString("USB002"));
        QCOMPARE(combo("cbb3")->currentText(), QString("旧的打印机"));
        QVERIFY(check("chk1")->isChecked());
        QCOMPARE(combo("cbb4")->currentText(), QString("COM9"));
        QCOMPARE(combo("cbb5")->currentText(), QString("2400"));
        QVERIFY(radio("RzRadioButton4")->isChecked());
        QCOMPARE(combo("cbb6")->currentText(), QString("USB004"));
        QVERIFY(radio("RzRadioButton5")->isChecked());
        QCOMPARE(edit("edt1")->text(), QString("2"));
        QVERIFY(radio("RzRadioButton8")->isChecked());
        QCOMPARE(edit("edt2")->text(), QString("12.5"));
        QCOMPARE(edit("edt3")->text(), QString("2"));
        QCOMPARE(edit("edt4")->text(), QString("0"));
        QVERIFY(check("chk2")->isChecked());
        QVERIFY(!check("chk3")->isChecked());
        QVERIFY(check("chk7")->isChecked());
        QCOMPARE(edit("edt5")->text(), QString("红星超市"));
        QVERIFY(edit("edt5")->isReadOnly());
        QCOMPARE(edit("edt6")->text(), QString("欢迎"));
        QCOMPARE(edit("edt10")->text(), QString("再见"));
        QCOMPARE(combo("cbb7")->currentText(), QString("4"));
        QVERIFY(check("chk4")->isChecked() && check("chk5")->isChecked() && !check("chk6")->isChecked());
        QCOMPARE(edit("edt12")->text(), QString("红星商贸"));
        QCOMPARE(edit("edt18")->text(), QString("6222"));
        QVERIFY(!control<QLabel>("lbl1")->isVisible());
        // The password is not in any box, masked or not.
        QCOMPARE(edit("edt20")->text(), QString());
        QCOMPARE(edit("edt20")->echoMode(), QLineEdit::Password);
        for (QLineEdit *box : m_form->findChildren<QLineEdit *>())
            QVERIFY(!box->text().contains("5599") && !box->text().contains("argon"));
        QVERIFY(control<QLabel>("lbl2")->text().contains("已设置"));
    }

    // Without config.ini and without a row the controls keep their first
    // state: boxes clear, numbers 1, no radio chosen.
    void loadsNothing()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("delete from t_jbsz");
        open();
        QVERIFY(!check("chk3")->isChecked());
        QVERIFY(!check("chk7")->isChecked());
        QCOMPARE(edit("edt5")->text(), QString());
        QCOMPARE(edit("edt2")->text(), QString("1"));
        QCOMPARE(edit("edt1")->text(), QString("1"));
        QVERIFY(!radio("RzRadioButton7")->isChecked() && !radio("RzRadioButton8")->isChecked());
        QVERIFY(!radio("RzRadioButton5")->isChecked() && !radio("RzRadioButton6")->isChecked());
    }

    // "收银设置": every control to its column, the config.ini boxes to their keys.
    void savesTheCashierTab()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("update t_jbsz set TAITOUONE='不变'");
        open();
        Dialogs::Script script;
        onTab(Tt_jcsz::Cashier);
        radio("RzRadioButton1")->click();
        combo("cbb1")->setCurrentText("LPT2");
        combo("cbb3")->setEditText("前台");
        combo("cbb4")->setCurrentText("COM2");
        combo("cbb5")->setCurrentText("9600");
        radio("RzRadioButton3")->click();
        combo("cbb6")->setCurrentText("USB005");
        radio("RzRadioButton6")->click();
        type(edit("edt1"), "0");
        radio("RzRadioButton7")->click();
        type(edit("edt2"), "10");
        type(edit("edt3"), " 2 ");
        type(edit("edt4"), "3");
        check("chk2")->click();
        check("chk3")->click();  // printed directly
        save();

        QCOMPARE(script.lastText(), QString("收银设置保存成功！"));
        QVERIFY(m_form->isVisible());
        QCOMPARE(column("BINGKOU").toInt(), 1);
        QCOMPARE(column("BINGKOUJIEKOU").toString(), QString("LPT2"));
        QCOMPARE(column("USBKOU").toInt(), 0);
        QCOMPARE(column("DAYINJI").toString(), QString("前台"));
        QCOMPARE(column("QIYONGGUXIAN").toInt(), 0);
        QCOMPARE(column("GUXIANJIEKOU").toString(), QString("COM2"));
        QCOMPARE(column("BOTELV").toString(), QString("9600"));
        QCOMPARE(column("QIANXIANGJIEKOUONE").toInt(), 1);
        QCOMPARE(column("QIANXIANGJIEKOUTWO").toInt(), 0);
        QCOMPARE(column("QIANXIANGJIEKOU").toString(), QString("USB005"));
        QCOMPARE(column("YUNYINNAN").toInt(), 0);
        QCOMPARE(column("YUNYINNV").toInt(), 1);
        QCOMPARE(column("YUNYINWEISHU").toString(), QString("0"));
        QCOMPARE(column("ZHENGDAN").toInt(), 1);
        QCOMPARE(column("DANPIN").toInt(), 0);
        QCOMPARE(column("ZHENGDANJIFEN").toDouble(), 10.0);
        QCOMPARE(column("ZHENGDANBEISHU").toDouble(), 2.0);
        QCOMPARE(column("DANPINBEISHU").toDouble(), 3.0);
        QCOMPARE(column("TIAOMAQIANG").toInt(), 1);
        QCOMPARE(column("TAITOUONE").toString(), QString("不变"));

        const IniFile ini = Config::ini();
        QCOMPARE(ini.readString("PRINTS", "PRINTS"), QString("1"));
        QCOMPARE(ini.readString("DATAQUIV", "KAIJITIXING"), QString("0"));
        QCOMPARE(ini.readString("SALE", "YUNYINNAN"), QString("0"));
        QCOMPARE(ini.readString("SALE", "YUNYINNV"), QString("1"));
        QCOMPARE(ini.readString("SALE", "YUNYINWEISHU"), QString("0"));
    }

    // The voice is written to config.ini on every save, whatever tab is
    // active, while the row keeps the old choice the dialog shows next time.
    void voiceIsSavedFromAnyTab()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("update t_jbsz set YUNYINNAN=0, YUNYINNV=1");
        open();
        Dialogs::Script script;
        radio("RzRadioButton5")->click();
        onTab(Tt_jcsz::Receipt);
        save();
        QCOMPARE(Config::ini().readString("SALE", "YUNYINNAN"), QString("1"));
        QCOMPARE(Config::ini().readString("SALE", "YUNYINNV"), QString("0"));
        QVERIFY(!CounterOptions::read().femaleSpeech());
        open();
        QVERIFY(radio("RzRadioButton6")->isChecked());
    }

    // "POS小票内容设置" and "单位信息" store only their own columns: header
    // lines typed and then saved from "单位信息" are lost.
    void savesOnlyTheActiveTab()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        type(edit("edt6"), " 欢迎光临 ");
        type(edit("edt11"), "谢谢");
        combo("cbb7")->setCurrentText("3");
        check("chk4")->click();
        check("chk6")->click();
        type(edit("edt12"), "  东门便利店 ");
        type(edit("edt15"), "0571-8888");
        onTab(Tt_jcsz::Company);
        save();
        QCOMPARE(script.lastText(), QString("收银设置保存成功！"));
        QCOMPARE(column("DANWEIMINGCHEN").toString(), QString("东门便利店"));
        QCOMPARE(column("DIANHUA").toString(), QString("0571-8888"));
        QCOMPARE(column("TAITOUONE").toString(), QString());
        QCOMPARE(column("BSEQID").toInt(), 0);

        onTab(Tt_jcsz::Receipt);
        save();
        QCOMPARE(column("TAITOUONE").toString(), QString("欢迎光临"));
        QCOMPARE(column("YEWEIFOUR").toString(), QString("谢谢"));
        QCOMPARE(column("ZOUZHI").toString(), QString("3"));
        QCOMPARE(column("BSEQID").toInt(), 1);
        QCOMPARE(column("ZHERANG").toInt(), 1);
        QCOMPARE(column("YOUHUI").toInt(), 0);
    }

    // Saving the company data sets the shop's name: the main window's
    // caption, the counter's Base64 key and the receipt title box.
    void companyNameIsTheShopName()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Dialogs::Script script;
        Tt_main main;
        main.loginRunner = [](Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; };
        main.FormShow();
        QCOMPARE(main.windowTitle(), QString("您的单位名称-DravikMerovan进销存"));
        open();
        type(edit("edt12"), "红星超市");
        onTab(Tt_jcsz::Company);
        save();
        QCOMPARE(main.windowTitle(), QString("红星超市-DravikMerovan进销存"));
        QCOMPARE(Config::ini().readString("DATAQUIV", "POSBIAOTI"), QString("红星超市"));
        QCOMPARE(Config::ini().readString("DATAQUIV", "DANWEIMINGCHENG"),
                 QString::fromLatin1(Gbk::encode("红星超市").toBase64()));
        QCOMPARE(edit("edt5")->text(), QString("红星超市"));
    }

    // "开机提醒" and the colours keep nothing in the row: only config.ini is
    // written; on an empty table a row with every flag off is appended.
    void configOnlyTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("开机提醒") << int(Tt_jcsz::Reminder);
        QTest::newRow("收银界面颜色设置") << int(Tt_jcsz::Colours);
    }
    void configOnlyTabs()
    {
        QFETCH(int, tab);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("delete from t_jbsz");
        open();
        Dialogs::Script script;
        check("chk7")->click();
        type(edit("edt6"), "不保存");
        onTab(tab);
        save();
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz").toInt(), 1);
        QCOMPARE(column("TAITOUONE").toString(), QString());
        QVERIFY(!ShopSettings::read(tdb.db()).drawerOnPort);
        QCOMPARE(Config::ini().readString("DATAQUIV", "KAIJITIXING"), QString("1"));
    }

    // A number box that is empty or not a number fails the save after the
    // config.ini keys are written; the row is unchanged and the form open.
    void numberBoxesMustHoldNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty ratio") << "edt2" << "";
        QTest::newRow("ratio not a number") << "edt2" << "十";
        QTest::newRow("multiplier not a number") << "edt3" << "2x";
        QTest::newRow("per-goods multiplier empty") << "edt4" << " ";
    }
    void numberBoxesMustHoldNumbers()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        check("chk2")->click();
        radio("RzRadioButton5")->click();
        type(edit(qPrintable(box)), text);
        save();
        QCOMPARE(script.texts(), QStringList{"收银设置保存失败"});
        QCOMPARE(column("TIAOMAQIANG").toInt(), 0);
        QCOMPARE(Config::ini().readString("SALE", "YUNYINNAN"), QString("1"));
        QVERIFY(m_form->isVisible());
    }

    // A whole-slip ratio of 0 or less is refused before anything is saved,
    // the box named and focused; with per-goods points it does not matter.
    void wholeSlipRatioMustBePositive_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<bool>("wholeSlip");
        QTest::addColumn<bool>("saved");
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("negative") << "-5" << true << false;
        QTest::newRow("positive") << "0.5" << true << true;
        QTest::newRow("per-goods points") << "0" << false << true;
    }
    void wholeSlipRatioMustBePositive()
    {
        QFETCH(QString, ratio);
        QFETCH(bool, wholeSlip);
        QFETCH(bool, saved);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        radio(wholeSlip ? "RzRadioButton7" : "RzRadioButton8")->click();
        type(edit("edt2"), ratio);
        check("chk7")->click();
        save();
        QCOMPARE(column("ZHENGDAN").toInt(), saved && wholeSlip ? 1 : 0);
        QCOMPARE(column("ZHENGDANJIFEN").toDouble(), saved ? ratio.toDouble() : 1.0);
        if (saved) {
            QCOMPARE(script.lastText(), QString("收银设置保存成功！"));
        } else {
            QCOMPARE(script.texts(), QStringList{"整单积分比例必须大于0，请重新输入！"});
            QCOMPARE(QApplication::focusWidget(), edit("edt2"));
            QVERIFY(!Config::ini().fileExists());
        }
    }

    // Saving with "3、启用顾显" opens the display on the chosen port at once;
    // clearing it later does not close the port.
    void savingOpensTheDisplay()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        PtyPair pty;
        QVERIFY(pty.start());
        tdb.folder().writeConfig("[PORTS]\nCOM6=" + pty.portPath() + "\n");
        open();
        Dialogs::Script script;
        check("chk1")->click();
        combo("cbb4")->setCurrentText("COM6");
        combo("cbb5")->setCurrentText("2400");
        save();
        QVERIFY(CustomerDisplay::isOpen());
        CounterDisplay::show(CounterDisplay::Total, "8.80");
        const QByteArray total("\x1bs2\x1bQA8.80\r");
        QCOMPARE(pty.readLike(total), total);

        check("chk1")->click();
        save();
        QCOMPARE(column("QIYONGGUXIAN").toInt(), 0);
        QVERIFY(CustomerDisplay::isOpen());

        // A port of another name is stored as typed and opens nothing.
        CounterDisplay::reset();
        check("chk1")->click();
        combo("cbb4")->setEditText("COM8");
        save();
        QCOMPARE(column("GUXIANJIEKOU").toString(), QString("COM8"));
        QVERIFY(!CustomerDisplay::isOpen());
        QCOMPARE(script.lastText(), QString("收银设置保存成功！"));
    }

    // The drawer password: saved as a salted hash, checked, never shown;
    // an empty box clears it.
    void drawerPasswordTab()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        onTab(Tt_jcsz::DrawerPassword);
        QTest::keyClicks(edit("edt20"), " 13579 ");
        save();
        const QString stored = column("QIANXIANGMIMA").toString();
        QVERIFY(stored.startsWith("$argon2"));
        QVERIFY(!stored.contains("13579"));
        QVERIFY(Passwords::verify(stored, "13579"));
        QVERIFY(ShopSettings::read(tdb.db()).passwordMatches("13579"));
        QCOMPARE(edit("edt20")->text(), QString());
        QVERIFY(control<QLabel>("lbl2")->text().contains("已设置"));

        save();  // empty box: no password
        QCOMPARE(column("QIANXIANGMIMA").toString(), QString());
        QVERIFY(ShopSettings::read(tdb.db()).passwordMatches(""));
        QVERIFY(control<QLabel>("lbl2")->text().contains("未设置"));
    }

    // A colour is written the moment it is chosen and an open cashier screen
    // is told; the boxes show the stored colours.
    void coloursApplyAtOnce()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        tdb.folder().writeConfig("[YANSE]\nHONGSE=225\nLVSE=240\nLANGSE=255\n");
        QSignalSpy backgrounds(CashierColours::instance(), &CashierColours::backgroundChosen);
        QSignalSpy texts(CashierColours::instance(), &CashierColours::textChosen);
        open();
        QCOMPARE(combo("cxColorComboBox1")->currentData().value<QColor>(), QColor(225, 240, 255));
        QCOMPARE(combo("cxColorComboBox2")->currentData().value<QColor>(), QColor(0, 0, 0));
        QCOMPARE(backgrounds.count(), 0);

        onTab(Tt_jcsz::Colours);
        QComboBox *background = combo("cxColorComboBox1");
        background->setCurrentIndex(background->findText("淡黄"));
        QCOMPARE(backgrounds.count(), 1);
        QCOMPARE(backgrounds.at(0).at(0).value<QColor>(), QColor(255, 255, 225));
        const CounterOptions o = CounterOptions::read();
        QCOMPARE(o.background, QColor(255, 255, 225));
        QComboBox *text = combo("cxColorComboBox2");
        text->setCurrentIndex(text->findText("蓝色"));
        QCOMPARE(texts.count(), 1);
        QCOMPARE(CounterOptions::read().text, QColor(0, 0, 255));
        QCOMPARE(Config::ini().readString("ZTYANSE", "LANGSE"), QString("255"));

        // What the cashier screen does with them.
        QWidget panel;
        QLabel label;
        CashierColours::applyBackground({&panel}, QColor(255, 255, 225));
        CashierColours::applyText({&label}, QColor(0, 0, 255));
        QCOMPARE(panel.palette().color(QPalette::Window), QColor(255, 255, 225));
        QVERIFY(panel.autoFillBackground());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    // "打印机检测": the chosen printer and where it prints; cancelled, nothing.
    // The printer list comes from the scheduler, the default queue first.
    void printers()
    {
        LocalCupsServer cups;
        RawPrinterListener listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        if (!cups.start()) {
            if (::geteuid() != 0)
                QSKIP("the scheduler needs root");
            QFAIL(qPrintable(cups.error()));
        }
        QVERIFY2(cups.addRawQueue("kitchen", listener.serverPort()), qPrintable(cups.error()));
        QVERIFY2(cups.addRawQueue("receipt", listener.serverPort(), true), qPrintable(cups.error()));
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Sql::exec("delete from t_jbsz");
        open();
        QComboBox *list = combo("cbb3");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QString("receipt"));
        QCOMPARE(list->currentText(), QString("receipt"));

        Dialogs::Script script;
        control<QPushButton>("RzBitBtn2")->click();  // cancelled
        QVERIFY(!control<QLabel>("lbl1")->isVisible());
        script.choosePrinter("kitchen");
        control<QPushButton>("RzBitBtn2")->click();
        QVERIFY(control<QLabel>("lbl1")->isVisible());
        QCOMPARE(control<QLabel>("lbl1")->text(),
                 QString("kitchen端口:socket://127.0.0.1:%1").arg(listener.serverPort()));
    }

    // The dialog fits a 1024 x 768 screen.
    void fitsTheScreen()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        QVERIFY(m_form->frameGeometry().width() <= 1024);
        QVERIFY(m_form->frameGeometry().height() <= 740);
    }
};

QTEST_MAIN(TestJcsz)
#include "tst_jcsz.moc"
