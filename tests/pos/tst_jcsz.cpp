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
#include "pos/login.h"
#include "pos/shopsettings.h"
#include "faults.h"
#include "hostiletexts.h"
#include "modaloperator.h"
#include "printerdevices.h"
#include "testdatabase.h"

#include <QAbstractButton>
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

    // Every opener (the menu item, the main window's button, the cashier
    // screen's "收银设置") checks "基础设置": without it nothing opens and
    // the operator reads why.
    void opensOnlyWithTheRight_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("menu item") << "N110";
        QTest::newRow("main window button") << "btn29";
        QTest::newRow("cashier screen") << "rzbtbtn6";
    }
    void opensOnlyWithTheRight()
    {
        QFETCH(QString, opener);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        Session::start(2, "收银员", tdb.path(), QString());
        Sql::exec("insert into t_user_qx (userid, qxmc) select 2, qxmc from t_user_qx where userid=1");
        QStringList opened;
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        Dialogs::Script script;
        Tt_main main;
        main.loginRunner = [](Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; };
        std::unique_ptr<TFrmLogin> screen;
        const auto open = [&] {
            if (opener == "N110")
                MainMenu::open("N110", nullptr);
            else if (opener == "btn29")
                main.findChild<QAbstractButton *>("btn29")->click();
            else {
                if (!screen)
                    screen.reset(new TFrmLogin);
                screen->findChild<QAbstractButton *>("rzbtbtn6")->click();
            }
        };
        open();
        QCOMPARE(opened, QStringList{"Tt_jcsz"});

        Sql::exec("delete from t_user_qx where userid=2 and qxmc='基础设置'");
        script.shown.clear();
        open();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(script.texts(), QStringList{"您没有[基础设置]权限，请联系系统管理赋予权限"});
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
        QCOMPARE(edit("edt4")->text(), QString("1"));  // nothing stored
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
        type(edit("edt3"), "2");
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
    // active, and the row keeps the same choice, which the dialog shows next
    // time.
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
        QVERIFY(radio("RzRadioButton5")->isChecked());
    }

    // Three tabs filled and 保存 pressed once on a fourth: every edit is
    // kept, in one save, and the dialog opened again shows them all. A tab
    // nobody touched is not written, so what another workstation saved there
    // meanwhile stays.
    void savesEveryEditedTab()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        onTab(Tt_jcsz::Cashier);
        check("chk2")->click();
        type(edit("edt2"), "20");
        onTab(Tt_jcsz::Receipt);
        type(edit("edt6"), " 欢迎光临 ");
        type(edit("edt11"), "谢谢");
        combo("cbb7")->setCurrentText("3");
        check("chk4")->click();
        check("chk6")->click();
        onTab(Tt_jcsz::Company);
        type(edit("edt12"), "  东门便利店 ");
        type(edit("edt15"), "0571-8888");
        Sql::exec("update t_jbsz set QIANXIANGJIEKOU='USB003'");  // another workstation
        onTab(Tt_jcsz::Reminder);
        save();
        QCOMPARE(script.texts(), QStringList{"收银设置、POS小票内容设置、单位信息、开机提醒保存成功！"});
        QCOMPARE(column("TIAOMAQIANG").toInt(), 1);
        QCOMPARE(column("ZHENGDANJIFEN").toDouble(), 20.0);
        QCOMPARE(column("TAITOUONE").toString(), QString("欢迎光临"));
        QCOMPARE(column("YEWEIFOUR").toString(), QString("谢谢"));
        QCOMPARE(column("ZOUZHI").toString(), QString("3"));
        QCOMPARE(column("BSEQID").toInt(), 1);
        QCOMPARE(column("ZHERANG").toInt(), 1);
        QCOMPARE(column("YOUHUI").toInt(), 0);
        QCOMPARE(column("DANWEIMINGCHEN").toString(), QString("东门便利店"));
        QCOMPARE(column("DIANHUA").toString(), QString("0571-8888"));
        // The cashier tab was saved and wrote its drawer port; the password
        // tab was not touched and keeps its column.
        QCOMPARE(column("QIANXIANGJIEKOU").toString(), QString());
        QCOMPARE(column("QIANXIANGMIMA").toString(), QString());

        // A second save writes nothing new: every tab is as saved.
        Sql::exec("update t_jbsz set TAITOUONE='别处改的'");
        save();
        QCOMPARE(column("TAITOUONE").toString(), QString("别处改的"));

        open();
        QVERIFY(check("chk2")->isChecked());
        QCOMPARE(edit("edt2")->text(), QString("20"));
        QCOMPARE(edit("edt6")->text(), QString("别处改的"));
        QCOMPARE(edit("edt11")->text(), QString("谢谢"));
        QCOMPARE(edit("edt12")->text(), QString("东门便利店"));
        QCOMPARE(edit("edt15")->text(), QString("0571-8888"));
    }

    // The message names what was saved, under the dialog's own title.
    void saveNamesWhatItSaved_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("收银设置") << int(Tt_jcsz::Cashier) << "edt2" << "收银设置保存成功！";
        QTest::newRow("POS小票") << int(Tt_jcsz::Receipt) << "edt6" << "POS小票内容设置保存成功！";
        QTest::newRow("单位信息") << int(Tt_jcsz::Company) << "edt13" << "单位信息保存成功！";
    }
    void saveNamesWhatItSaved()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, message);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        onTab(tab);
        type(edit(qPrintable(box)), "8");
        save();
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(script.lastCaption(), QString("基础设置"));
    }

    // A save the database refuses writes no config.ini key either: the
    // workstation keeps what it had, and the operator reads what failed.
    void databaseFailureLeavesConfigAlone()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        failOn("update", "t_jbsz");
        open();
        Dialogs::Script script;
        onTab(Tt_jcsz::Company);
        check("chk3")->click();
        check("chk7")->click();
        radio("RzRadioButton6")->click();
        type(edit("edt12"), "东门便利店");
        save();
        QVERIFY(!Config::ini().fileExists());
        QCOMPARE(script.shown.size(), 1);
        QVERIFY2(script.lastText().startsWith("收银设置、单位信息、开机提醒保存失败"), qPrintable(script.lastText()));
        QCOMPARE(script.lastCaption(), QString("基础设置"));
        QCOMPARE(column("DANWEIMINGCHEN").toString(), QString());
        QVERIFY(m_form->isVisible());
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
    // written; on an empty table a row is appended, with the edited receipt
    // line and every flag off.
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
        type(edit("edt6"), "也保存");
        onTab(tab);
        save();
        QCOMPARE(Sql::scalar("select count(*) from t_jbsz").toInt(), 1);
        QCOMPARE(column("TAITOUONE").toString(), QString("也保存"));
        QVERIFY(!ShopSettings::read(tdb.db()).drawerOnPort);
        QCOMPARE(Config::ini().readString("DATAQUIV", "KAIJITIXING"), QString("1"));
    }

    // The points boxes take finite numbers above 0 and below their bound,
    // 报价位数 a whole number 0 to 2. Anything else is refused before
    // anything is written (config.ini included), naming the box, which gets
    // the focus on its tab; the row and the form stay as they were.
    void numberBoxesRefuse_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        const QList<QPair<QString, QString>> boxes = {
            {"edt2", "整单积分比例"}, {"edt3", "整单倍积分"}, {"edt4", "单品倍积分"}, {"edt1", "报价位数"}};
        for (const auto &b : boxes)
            for (const QString &text : hostileNumberTexts())
                QTest::newRow(qPrintable(b.first + " " + text.left(20))) << b.first << text << QString();
        QTest::newRow("ratio 0") << "edt2" << "0" << "整单积分比例必须大于0";
        QTest::newRow("ratio negative") << "edt2" << "-5" << "整单积分比例必须大于0";
        QTest::newRow("ratio empty") << "edt2" << "" << "请输入整单积分比例";
        QTest::newRow("multiplier -2") << "edt3" << "-2" << "整单倍积分必须大于0";
        QTest::newRow("multiplier 0") << "edt4" << "0" << "单品倍积分必须大于0";
        QTest::newRow("multiplier 1000") << "edt3" << "1000" << "整单倍积分必须小于1000";
        QTest::newRow("places 3") << "edt1" << "3" << "报价位数必须小于3";
        QTest::newRow("places -1") << "edt1" << "-1" << "报价位数不能小于0";
        QTest::newRow("places 1.5") << "edt1" << "1.5" << "请输入报价位数";  // the box takes no point
    }
    void numberBoxesRefuse()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        check("chk2")->click();
        radio("RzRadioButton5")->click();
        edit(qPrintable(box))->clear();
        typeText(edit(qPrintable(box)), text);
        onTab(Tt_jcsz::Company);
        save();
        QCOMPARE(script.shown.size(), 1);
        if (!refusal.isEmpty())
            QCOMPARE(script.lastText(), refusal);
        QCOMPARE(column("TIAOMAQIANG").toInt(), 0);
        QCOMPARE(column("ZHENGDANJIFEN").toDouble(), 1.0);
        QVERIFY(!Config::ini().fileExists());
        QVERIFY(m_form->isVisible());
        QCOMPARE(control<QTabWidget>("RzPageControl1")->currentIndex(), int(Tt_jcsz::Cashier));
        QCOMPARE(QApplication::focusWidget(), edit(qPrintable(box)));
    }

    // What the boxes keep: full-width digits from a Chinese input method
    // read as digits, fractions of a point, the places 0 to 2.
    void numberBoxesKeep()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        open();
        Dialogs::Script script;
        radio("RzRadioButton8")->click();
        for (const char *name : {"edt1", "edt2", "edt3", "edt4"})
            edit(name)->clear();
        typeText(edit("edt2"), fullWidthDigits("12.5"));
        typeText(edit("edt3"), "0.5");
        typeText(edit("edt4"), "999.99");
        typeText(edit("edt1"), fullWidthDigits("2"));
        save();
        QCOMPARE(script.texts(), QStringList{"收银设置保存成功！"});
        QCOMPARE(column("ZHENGDANJIFEN").toDouble(), 12.5);
        QCOMPARE(column("ZHENGDANBEISHU").toDouble(), 0.5);
        QCOMPARE(column("DANPINBEISHU").toDouble(), 999.99);
        QCOMPARE(column("YUNYINWEISHU").toString(), QString("2"));
        QCOMPARE(Config::ini().readString("SALE", "YUNYINWEISHU"), QString("2"));
        QCOMPARE(CounterOptions::read().voiceDecimals, QString("2"));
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
