/*
 * Drives the promotion-detail form Tt_sale_wm against a fresh test database in each slot. A slot
 * loads the fixture, may add four t_goods_cx_detail records, then opens and activates the form. It
 * clicks the form's buttons, menus and search box and reads the grid back through listed().
 * Config.ini, Session, the form registry's modal runner, Dialogs::Script and a recording print
 * presenter sit between the form and the outside. cleanup() resets the session and the presenter
 * after every slot.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "common/datetext.h"
#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "promotionfixture.h"
#include "promotions/f_sale_wm.h"
#include "testdatabase.h"

#include <memory>

using namespace PromotionFixture;

namespace {

// Four records: today's 商品A in force and 商品B switched off and ended;
// 商品C of an earlier day that expired while marked in force; 商品A of an
// earlier day replaced while its end is still ahead.
void addRecords()
{
    // Today's two records take this stored text as both qstime and czrq, so the form's opening
    // period lists them. The other two carry fixed 2024 dates and appear only once dtp1 is moved
    // back.
    const QString today = DateText::stored(QDateTime::currentDateTime());
    // Goods 11, 12 and 13 are the 商品A, 商品B and 商品C of the comment above, as the code and name rows
    // of search_data confirm. The bz texts are what listed() returns, so expected strings name
    // records by them.
    Sql::exec("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, jbrid, yx, bz) values "
              "(11, 1.2, 10, :t, '2099-12-30 23:59:59', :t, 2, 1, '今天'), "
              "(12, 3.5, 0, :t, '2020-01-01 00:00:00', :t, 2, 0, '今天停'), "
              "(13, 6, 0, '2024-01-01 00:00:00', '2024-02-01 00:00:00', '2024-01-01 10:00:00', 2, 1, '过期'), "
              "(11, 1.3, 0, '2024-01-02 00:00:00', '2099-12-30 23:59:59', '2024-01-02 10:00:00', 2, 0, '被替换')",
              {{"t", today}});
}

QString listed(Tt_sale_wm *form)
{
    // The grid is reduced to its bz values only, read from the dataset behind cxgrd1 rather than
    // from the visible cells.
    QStringList out;
    Dataset *ds = form->cxgrd1->dataset();
    for (int row = 0; row < ds->recordCount(); ++row)
        out << ds->valueAt(row, ds->fieldIndex("bz")).toString();
    // Sorting makes the result independent of row order: rows 今天停 then 今天 give "今天,今天停", and an
    // empty dataset gives an empty string.
    out.sort();
    return out.join(',');
}

std::unique_ptr<Tt_sale_wm> openForm()
{
    // Each slot declares the returned pointer after its TestDatabase, so the form is destroyed
    // before the database goes away.
    std::unique_ptr<Tt_sale_wm> form(new Tt_sale_wm);
    form->show();
    QApplication::setActiveWindow(form.get());
    // A failed activation only warns; the comparisons that follow then show what went wrong.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("form not active");
    return form;
}

// The print, preview and design calls only append "verb name" to calls. printAndDesign can thus
// check which action ran, in what order and with which template name.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override { calls << "print " + name; }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "preview " + name;
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design " + name;
    }
};

} // namespace

class TestSaleWm : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every slot. Without it, the session started in tracking would remain,
    // and the presenter pointer would still refer to the stack object of printAndDesign.
    void cleanup()
    {
        Session::clear();
        PrintTemplates::setPresenter(nullptr);
    }

    void controls()
    {
        TestDatabase tdb;
        load();
        auto form = openForm();
        QCOMPARE(form->cxlbl5->text(), QString("促销明细"));
        QCOMPARE(form->findChild<QPushButton *>("btn3")->text(), QString("查询"));
        QCOMPARE(form->findChild<QPushButton *>("btn2")->text(), QString("计算"));
        QCOMPARE(form->findChild<QPushButton *>("btn1")->text(), QString("退出"));
        QCOMPARE(form->btn6->text(), QString("商品跟踪  "));
        QCOMPARE(form->mniN3->text(), QString("<促销明细>打印"));
        QCOMPARE(form->mniN1->text(), QString("<促销明细>设计"));
        QCOMPARE(form->N1->text(), QString("取消特价"));
        QStringList fields;
        for (int i = 0; i < form->cbb2->count(); ++i)
            fields << form->cbb2->itemText(i);
        // The order matters: search_data addresses these fields by index (0 pinyin, 1 code, 2
        // name, 3 barcode).
        QCOMPARE(fields, QStringList({"按[拼音码]", "按[代号]", "按[商品名称]", "按[条码]", "按[自编码]"}));
        // Fuzzy matching is the default.
        QVERIFY(form->rb1->isChecked());
    }

    // Opening lists today's approvals; the two filters ignore the period; a
    // record that expired while still marked in force is in neither.
    void periodAndFilters()
    {
        TestDatabase tdb;
        load();
        addRecords();
        auto form = openForm();
        QCOMPARE(listed(form.get()), QString("今天,今天停"));
        // The footer counts the two listed records and sums their total, 10 + 0 = 10.00.
        QCOMPARE(form->cxgrd1->footerText("goods"), QString("记录:2"));
        QCOMPARE(form->cxgrd1->footerText("total"), QString("10.00"));
        // btn4 keeps 今天 alone because 过期 is marked in force but its end has passed.
        form->btn4->click();
        QCOMPARE(listed(form.get()), QString("今天"));
        // btn5 keeps 今天停 alone because 被替换 is switched off but its end is still ahead, so only
        // records both switched off and ended count.
        form->btn5->click();
        QCOMPARE(listed(form.get()), QString("今天停"));
        // Both older records were approved on 2024-01-01 and 2024-01-02, so moving the start back
        // and querying brings them in beside today's.
        form->dtp1->setDate(QDate(2024, 1, 1));
        form->btn3->click();
        QCOMPARE(listed(form.get()), QString("今天,今天停,被替换,过期"));
    }

    // field is the cbb2 index. "商品" exact matches no whole name, and an empty code is read as code
    // 0, which no record has.
    void search_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("listed");
        QTest::newRow("name, fuzzy") << 2 << false << "商品" << "今天,今天停,被替换,过期";
        QTest::newRow("name, exact: the whole name only") << 2 << true << "商品" << "";
        QTest::newRow("name, exact") << 2 << true << "商品A" << "今天,被替换";
        QTest::newRow("pinyin, fuzzy") << 0 << false << "pb" << "今天停";
        QTest::newRow("code, fuzzy") << 1 << false << "13" << "过期";
        QTest::newRow("code, exact") << 1 << true << "11" << "今天,被替换";
        QTest::newRow("code, empty: code 0") << 1 << false << "" << "";
        QTest::newRow("barcode, exact") << 3 << true << "690002" << "今天停";
    }
    void search()
    {
        QFETCH(int, field);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        TestDatabase tdb;
        load();
        addRecords();
        auto form = openForm();
        form->dtp1->setDate(QDate(2024, 1, 1));
        // Selecting another index first makes the change to field emit even when field is already
        // current. The form then writes the caption to config.ini, which the next comparison reads
        // back.
        form->cbb2->setCurrentIndex(field == 0 ? 1 : 0);
        form->cbb2->setCurrentIndex(field);
        QCOMPARE(Config::ini().readString("CHAXUN", "CXCHAXUN"), form->cbb2->currentText());
        (exact ? form->rb2 : form->rb1)->setChecked(true);
        // Chinese arrives as one key event with its text.
        if (text.toLatin1() == text.toUtf8()) {
            // toLatin1 and toUtf8 agree only when every character is ASCII, so only such text is
            // typed key by key.
            QTest::keyClicks(form->cxtxtdt1, text);
        } else {
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(form->cxtxtdt1, &typed);
        }
        // Return in the search box runs the query without a button click.
        QTest::keyClick(form->cxtxtdt1, Qt::Key_Return);
        QTEST(listed(form.get()), "listed");
    }

    void codeBoxTakesDigitsOnly()
    {
        TestDatabase tdb;
        load();
        auto form = openForm();
        // Index 1 is the code field. The box drops the letter, so "1x2" becomes "12".
        form->cbb2->setCurrentIndex(1);
        QTest::keyClicks(form->cxtxtdt1, "1x2");
        QCOMPARE(form->cxtxtdt1->text(), QString("12"));
    }

    // "取消特价" switches the selected record off and ends it now, without
    // querying again; the filters then see it as switched off.
    void cancelling()
    {
        TestDatabase tdb;
        load();
        addRecords();
        Dialogs::Script script;
        auto form = openForm();
        form->btn4->click();
        QCOMPARE(listed(form.get()), QString("今天"));
        // After btn4 the only row is 今天, so it is the selected record the menu acts on.
        form->N1->trigger();
        // The record must be switched off (yx=0) and its end must not be later than now.
        QCOMPARE(count("select count(*) from t_goods_cx_detail where bz='今天' and yx=0 and zztime<=:n",
                       {{"n", DateText::now()}}),
                 1);
        QCOMPARE(listed(form.get()), QString("今天"));  // still shown until the next query
        // Cancelling asks nothing and reports nothing.
        QVERIFY(script.shown.isEmpty());
        form->btn4->click();
        QCOMPARE(listed(form.get()), QString());
        form->N1->trigger();  // an empty list: nothing
        QTest::qWait(1100);  // the end is in the past from the next second on
        // From the next second on, 今天 counts as both switched off and ended, so it joins 今天停.
        form->btn5->click();
        QCOMPARE(listed(form.get()), QString("今天,今天停"));
    }

    void tracking()
    {
        TestDatabase tdb;
        load();
        addRecords();
        // Userid 2 has no right to 商品跟踪 until the insert below.
        Session::start(2, "张三", QString(), QString());
        QStringList opened;
        FormRegistry::add("Tt_kcfb", [](QWidget *parent) -> QDialog * {
            auto *d = new QDialog(parent);
            d->setObjectName("Tt_kcfb");
            return d;
        });
        // The runner replaces the modal run and records the name with kcfbmode as it stands at
        // that moment. The expected "Tt_kcfb 7" therefore shows the form set the mode before
        // opening.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->objectName() + " " + QString::number(kcfbmode); });
        Dialogs::Script script;
        auto form = openForm();
        QVERIFY(form->btn6->isEnabled());
        form->btn6->click();
        // Without the right, the message is shown and no form is opened.
        QCOMPARE(script.lastText(), QString("您没有[商品跟踪]权限，请联系系统管理赋予权限"));
        QVERIFY(opened.isEmpty());
        Sql::exec("insert into t_user_qx (userid, qxmc) values (2, '商品跟踪')");
        form->btn6->click();
        // The runner and registration are removed before the comparisons, because a failing
        // QCOMPARE returns from the slot and would leave them set.
        FormRegistry::setModalRunner(nullptr);
        FormRegistry::remove("Tt_kcfb");
        QCOMPARE(opened, QStringList({"Tt_kcfb 7"}));
        // This form opens after Tt_kcfb is unregistered and finds btn6 disabled.
        auto without = openForm();
        QVERIFY(!without->btn6->isEnabled());
    }

    void printAndDesign()
    {
        TestDatabase tdb;
        load();
        addRecords();
        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        auto form = openForm();
        form->mniN3->trigger();  // no config.ini: nothing
        // Design runs without the PRINTS setting.
        form->mniN1->trigger();
        Config::ini().writeString("PRINTS", "PRINTS", "1");
        form->mniN3->trigger();
        // Both calls use the template 促销记录, and no preview happens.
        QCOMPARE(presenter.calls, QStringList({"design 促销记录", "print 促销记录"}));
    }
};

QTEST_MAIN(TestSaleWm)
#include "tst_sale_wm.moc"
