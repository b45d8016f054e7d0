/*
 * Drives the member dialogs of the promotions forms with simulated clicks and keystrokes against a
 * fresh test database, then checks what they show and what they store. Before each test, init
 * builds a new TestDatabase, loads the member fixture and starts a session for operator 2; cleanup
 * drops the database. Each test sets the mode global of a form before opening it with openForm.
 * Modal dialogs that a form opens are handled by ModalOperator steps keyed by class name, and
 * message boxes are answered and recorded by Dialogs::Script. Results are read back through
 * Sql::exec, Sql::scalar and number, and through the shared t_dm->member dataset.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "operatorrights.h"
#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "hostiletexts.h"
#include "masterdata/openingimport.h"
#include "../masterdata/importworkbook.h"
#include "memberfixture.h"
#include "modaloperator.h"
#include "platform/capturedevice.h"
#include "platform/config.h"
#include "platform/videocap.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/gridexport.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "promotions/f_member.h"
#include "promotions/f_member_cz.h"
#include "promotions/f_member_dj.h"
#include "promotions/f_member_wh.h"
#include "promotions/f_member_zp.h"
#include "promotions/memberrecords.h"
#include "rowstext.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <memory>

using MemberFixture::number;

namespace {

// Builds the form under the given parent and activates it, then processes pending events so that
// work queued by showing the form has run before the test types into it. The returned unique_ptr
// owns the form, so resetting it or leaving scope destroys it (listSearch relies on that to close
// and reopen).
template <class Form>
std::unique_ptr<Form> openForm(QWidget *parent = nullptr)
{
    std::unique_ptr<Form> form(new Form(parent));
    activateWindow(form.get());
    QCoreApplication::processEvents();
    return form;
}

// Reads the card column of every row, then sorts and comma-joins it, so a comparison does not
// depend on row order: rows C003, C001 give "C001,C003". An empty dataset gives "", which is how
// the data rows express "nobody found".
QString cards(Dataset *ds)
{
    QStringList out;
    for (int row = 0; row < ds->recordCount(); ++row)
        out << ds->valueAt(row, ds->fieldIndex("card")).toString();
    out.sort();
    return out.join(',');
}

// Selects the dataset row of a card in a grid, as a click on it would.
bool selectCard(DataGrid *grid, const QString &card)
{
    Dataset *ds = grid->dataset();
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->valueAt(row, ds->fieldIndex("card")).toString() == card) {
            // Moves the dataset cursor instead of clicking the view, so the form acts on that row
            // as its current one. The first matching row wins. When no row carries the card the
            // helper returns false, which is why callers wrap it in QVERIFY.
            ds->moveTo(row);
            return true;
        }
    return false;
}

// A stand-in for the cashier screen's member boxes, named as the real form.
struct CounterStandIn
{
    // Parent of the five boxes. Its object name is set to the name of the calling form
    // ("TFrmLogin", "Tt_sale_ls_th"), and the boxes carry that form's object names; the member
    // forms fill in or read boxes found under this window.
    QWidget window;
    // Raw pointers into children of window, which owns and deletes them.
    QLineEdit *member, *level, *card, *points, *discount;
    explicit CounterStandIn(const QString &name)
    {
        window.setObjectName(name);
        member = box("cxtxtdt1");
        level = box("cxtxtdt6");
        card = box("cxtxtdt7");
        points = box("cxclcdt3");
        discount = box("cxclcdt4");
        window.show();
    }
    // Parents each new box to window, so the box lives exactly as long as the struct.
    QLineEdit *box(const char *name)
    {
        auto *e = new QLineEdit(&window);
        e->setObjectName(name);
        return e;
    }
    // Joins the five boxes in the fixed order member|level|card|points|discount. For example,
    // "X||||" means only the member box holds text and nothing was written into the others.
    QString boxes() const
    {
        return QStringList{member->text(), level->text(), card->text(), points->text(), discount->text()}.join('|');
    }
};

} // namespace

// QtTest runs every private slot as a test, with init before each one and cleanup after it; slots
// ending in _data supply the rows for the slot of the same name.
class TestMemberForms : public QObject
{
    Q_OBJECT

private:
    // Recreated for every test. Its filePath is the folder used for the workbook, the export,
    // Capture.jpg and the prints directory.
    std::unique_ptr<TestDatabase> m_db;

private slots:
    // The order matters: the database must exist before the fixture loads into it. Operator 2 of
    // the session is the userid checked in walletDialog and the operator that grant(2, ...) gives
    // rights to.
    void init()
    {
        m_db.reset(new TestDatabase);
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        MemberFixture::load();
        Session::start(2, "张三", QString(), QString());
    }
    // Dropping the database after each test keeps rows written by one test out of the next.
    void cleanup() { m_db.reset(); }

    // The list's search fields search their own columns, and the chosen one is remembered.
    void listSearch_data()
    {
        // Each row gives the text of the cbb1 entry, whether rb2 (exact) is used instead of rb1,
        // the typed text, and the sorted cards expected. The third row types the ID-number prefix
        // into the mobile search and must find nobody.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cards");
        QTest::newRow("card") << "按[卡号]" << false << "00" << "C001,C002,C003";
        QTest::newRow("mobile") << "按[手机]" << false << "139" << "C002";
        QTest::newRow("mobile is not the ID number") << "按[手机]" << false << "220101" << "";
        QTest::newRow("ID number") << "按[身份证]" << false << "1101011990" << "C001";
        QTest::newRow("pinyin exact") << "按[会员]拼音码" << true << "ls" << "C002";
    }
    void listSearch()
    {
        QFETCH(QString, field);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        // Mode 1 is the plain list: all three fixture members are shown and the pick button btn16
        // stays hidden, unlike in mode 3.
        membermode = 1;
        auto form = openForm<Tt_member>();
        QCOMPARE(form->cxgrd1->dataset()->recordCount(), 3);
        QVERIFY(!form->btn16->isVisible());
        form->cbb1->setCurrentIndex(form->cbb1->findText(field));
        // QComboBox::setCurrentIndex does not emit activated, which fires only on user
        // interaction, so the signal is emitted by hand to run the form's handler that stores the
        // choice.
        emit form->cbb1->activated(form->cbb1->currentIndex());
        (exact ? form->rb2 : form->rb1)->setChecked(true);
        QTest::keyClicks(form->cxtxtdt1, text);
        QTest::keyClick(form->cxtxtdt1, Qt::Key_Return);
        // QTEST compares against the "cards" column of the current data row, reading the shared
        // t_dm->member dataset that the search reopened.
        QTEST(cards(t_dm->member), "cards");
        // The chosen field is written to the ini file under CHAXUN/MEMBERCHAXUN, and the reopened
        // form reads it back into cbb1.
        QCOMPARE(Config::ini().readString("CHAXUN", "MEMBERCHAXUN"), field);
        form.reset();
        // The next opening restores the field.
        auto again = openForm<Tt_member>();
        QCOMPARE(again->cbb1->currentText(), field);
    }

    void birthdayReminder()
    {
        // Puts member 2's birth date two days ahead of today, thirty years back, at midnight. That
        // member is then the only fixture row btn21 lists.
        Sql::exec("update t_member set csrq=:d where memberid=2",
                  {{"d", QDate::currentDate().addDays(2).addYears(-30).toString("yyyy-MM-dd 00:00:00")}})
            .finish();
        membermode = 1;
        auto form = openForm<Tt_member>();
        QTest::mouseClick(form->btn21, Qt::LeftButton);
        QCOMPARE(cards(t_dm->member), QString("C002"));
    }

    // Deleting a card with balances asks twice and leaves a record; the key stays taken.
    void deleteMember()
    {
        // The script answers are consumed in order: Yes to the first confirmation, then No to the
        // warning about remaining balances, so the member must survive this round.
        membermode = 1;
        auto form = openForm<Tt_member>();
        Dialogs::Script script;
        script.answer(Dialogs::Answer::Yes);
        script.answer(Dialogs::Answer::No);
        QVERIFY(selectCard(form->cxgrd1, "C001"));
        QTest::mouseClick(form->btn4, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList({"确定删除会员:张三吗？",
                                              "会员张三尚有积分120、电子钱包35.50元，删除后将无法恢复，确定仍要删除吗？"}));
        QCOMPARE(number("select count(*) from t_member where memberid=1"), 1.0);

        // Clears the recorded texts so the later size check counts only the messages of the third
        // delete.
        script.shown.clear();
        script.answer(Dialogs::Answer::Yes);
        script.answer(Dialogs::Answer::Yes);
        QVERIFY(selectCard(form->cxgrd1, "C001"));
        QTest::mouseClick(form->btn4, Qt::LeftButton);
        QCOMPARE(number("select count(*) from t_member where memberid=1"), 0.0);
        // Exactly one t_log row is written, for the member deleted while still holding balances.
        QCOMPARE(number("select count(*) from t_log"), 1.0);
        QCOMPARE(cards(t_dm->member), QString("C002,C003"));

        // Without balances one question is enough and no record is kept in t_log.
        script.shown.clear();
        script.answer(Dialogs::Answer::Yes);
        QVERIFY(selectCard(form->cxgrd1, "C003"));
        QTest::mouseClick(form->btn4, Qt::LeftButton);
        // C003 gets a single question because it has no balances, and t_log stays at one row.
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(number("select count(*) from t_log"), 1.0);
        // t_member_id still holds 3 after members 1 and 3 are gone, so deleted ids are not given
        // back.
        QCOMPARE(number("select max(memberid) from t_member_id"), 3.0);
    }

    // The counter's picker lists what the member box holds and writes the
    // chosen row into the caller's boxes, also when two members share a name.
    void counterPicker()
    {
        // Member 4 has the same name as member 1 but a different card, level and values. The
        // picker must therefore write the chosen row, not the first row with that name.
        Sql::exec("insert into t_member (memberid, card, member, pym, hydj, djzk, jf) values "
                  "(4, 'C004', '张三', 'zs', '银卡', 100, 7.5)")
            .finish();
        // Named as the cashier form so the picker writes into these boxes.
        CounterStandIn counter("TFrmLogin");
        // The picker opens filtered on this partial name, which is why the list holds exactly C001
        // and C004.
        counter.member->setText("张");
        membermode = 2;
        auto form = openForm<Tt_member>();
        QCOMPARE(cards(t_dm->member), QString("C001,C004"));
        QVERIFY(!form->pnl1->isVisible());  // no right "会员管理"
        QVERIFY(selectCard(form->cxgrd1, "C004"));
        QTest::keyClick(form->cxgrd1->view(), Qt::Key_A);  // any character picks
        // Traced from the inserted row: level 银卡, card C004, jf 7.5 into points, djzk 100 into
        // discount. The member box receives the shared name.
        QCOMPARE(counter.boxes(), QString("张三|银卡|C004|7.5|100"));
        QVERIFY(!form->isVisible());
    }

    void pickerRefusals()
    {
        // With the right granted, pnl1 becomes visible in mode 3, unlike in counterPicker where
        // the operator lacks it.
        grant(2, "会员管理");
        CounterStandIn slip("Tt_sale_ls_th");
        slip.member->setText("王五");
        membermode = 3;
        auto form = openForm<Tt_member>();
        QVERIFY(form->pnl1->isVisible());
        Dialogs::Script script;
        // The list opens on the member box's text, which selects card C003. Picking it is refused
        // because the card is stopped, the slip's boxes stay as they were apart from the member
        // name, and the picker stays open.
        QTest::mouseClick(form->btn16, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("会员卡C003已经停用"));
        QCOMPARE(slip.boxes(), QString("王五||||"));
        QVERIFY(form->isVisible());
        // A search that finds nobody: the picker asks for a choice.
        QTest::keyClicks(form->cxtxtdt1, "nobody");
        QTest::keyClick(form->cxtxtdt1, Qt::Key_Return);
        // After a search that leaves the list empty, btn16 has no row to pick and asks for a
        // choice instead.
        QTest::mouseClick(form->btn16, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("请单击选择一个会员！"));
    }

    // The card editor: a new card through its boxes and the level picker, then
    // the form is ready for the next card.
    void newCard()
    {
        ModalOperator op;
        // Runs when the level picker opens from the card editor: it checks that btn4 is shown in
        // this mode, moves to the last level and confirms with Return.
        op.steps["Tt_member_dj"] = [](QDialog *d) {
            auto *list = static_cast<Tt_member_dj *>(d);
            QVERIFY(list->btn4->isVisible());
            Dataset *levels = list->cxgrd1->dataset();
            levels->moveTo(levels->recordCount() - 1);  // 银卡
            QTest::keyClick(list->cxgrd1->view(), Qt::Key_Return);
        };
        // Mode 1 of the card editor is a new card.
        memberwhmode = 1;
        auto form = openForm<Tt_member_wh>();
        // No birth date until one is given, so the enrolment day is no birthday.
        QCOMPARE(form->cxdtdt1->date(), Tt_member_wh::noBirthDate());
        QVERIFY(form->cxdtdt1->text().trimmed().isEmpty());
        typeText(form->cxtxtdt1, "赵六");
        QTest::keyClicks(form->cxtxtdt2, "C100");
        QTest::keyClicks(form->cxtxtdt7, "typed");  // the level takes no typing
        QCOMPARE(form->cxtxtdt7->text(), QString());
        form->cxtxtdt7->setFocus();
        QTest::keyClick(form->cxtxtdt7, Qt::Key_Return);  // empty: opens the picker
        QCOMPARE(form->cxtxtdt7->text(), QString("银卡"));
        // Picking the level also fills cxclcdt6 with its discount, 100, which is stored as djzk,
        // and the focus moves on to cxtxtdt8.
        QCOMPARE(form->cxclcdt6->text(), QString("100"));
        QCOMPARE(QApplication::focusWidget(), form->cxtxtdt8);
        QTest::keyClicks(form->cxtxtdt8, "13700000007");
        Dialogs::Script script;
        QTest::mouseClick(form->btn2, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("会员赵六新增成功"));
        // Expected values: memberid 4 follows the fixture's three; pym is derived from the typed
        // name; csrq is NULL because no date was given; age is 0 because the age box was left
        // empty.
        QSqlQuery q = Sql::exec("select memberid, member, pym, hydj, djzk, sj, csrq, age from t_member where card='C100'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        QCOMPARE(q.value(1).toString(), QString("赵六"));
        QCOMPARE(q.value(2).toString(), QString("zl"));
        QCOMPARE(q.value(3).toString(), QString("银卡"));
        QCOMPARE(q.value(4).toInt(), 100);
        QCOMPARE(q.value(5).toString(), QString("13700000007"));
        QVERIFY(q.value(6).isNull());
        QCOMPARE(q.value(7).toInt(), 0);
        q.finish();
        // A new card has its counts, points and wallet at 0, not empty.
        QCOMPARE(Sql::scalar("select quote(xfcs) || '|' || quote(czcs) || '|' || quote(jf) || '|' || quote(ydjf) || '|' || "
                             "quote(dzqb) from t_member where card='C100'").toString(),
                 QString("0|0|0.0|0.0|0.0"));
        // Wraps the birthday statement as a subquery and filters it to the new card. Using today's
        // parameters, it must find nothing.
        QCOMPARE(number("select count(*) from (" + MemberRecords::birthdayStatement() + ") where card='C100'",
                        MemberRecords::birthdayParams(QDate::currentDate())),
                 0.0);
        // Ready for the next card, again without a birth date.
        QVERIFY(form->isVisible());
        QCOMPARE(form->cxdtdt1->date(), Tt_member_wh::noBirthDate());
        QCOMPARE(form->cxtxtdt2->text(), QString());
        QCOMPARE(form->cxclcdt6->text(), QString("0"));
        QCOMPARE(QApplication::focusWidget(), form->cxtxtdt1);

        // The same number again is refused on the 基本信息 tab.
        QTest::keyClicks(form->cxtxtdt2, "c100");
        form->cxtxtdt7->setText("金卡");
        // The save is made from tab 1; the refusal switches back to tab 0 and the row count stays
        // at 4.
        form->pgc1->setCurrentIndex(1);
        QTest::mouseClick(form->btn2, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("系统中存在相同的卡号，请重新输入新卡号"));
        QCOMPARE(form->pgc1->currentIndex(), 0);
        QCOMPARE(number("select count(*) from t_member"), 4.0);
    }

    // 年龄 takes digits only; a number too large is said to be too large,
    // with the focus on the box and nothing stored.
    void memberAgeBounds_data()
    {
        // Rows: 199 is stored; an empty box stores 0; 200 is refused. A 22-digit number, far past
        // 64-bit range, must also be reported as too large instead of wrapping into an accepted
        // value.
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");  // t_member.age, empty: no card
        QTest::newRow("199") << "199" << "会员赵六新增成功" << "199";
        QTest::newRow("empty") << "" << "会员赵六新增成功" << "0";
        QTest::newRow("200") << "200" << "年龄必须小于200" << "";
        QTest::newRow("22 digits") << QString(22, '9') << "年龄必须小于200" << "";
    }
    void memberAgeBounds()
    {
        QFETCH(QString, age);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        memberwhmode = 1;
        auto form = openForm<Tt_member_wh>();
        typeText(form->cxtxtdt1, "赵六");
        QTest::keyClicks(form->cxtxtdt2, "C100");
        form->cxtxtdt7->setText("金卡");
        // Select-all then Delete empties whatever the age box starts with, so only the typed
        // digits remain.
        form->cxtxtdt4->setFocus();
        form->cxtxtdt4->selectAll();
        QTest::keyClick(form->cxtxtdt4, Qt::Key_Delete);
        typeText(form->cxtxtdt4, age);
        Dialogs::Script script;
        QTest::mouseClick(form->btn2, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{said});
        // group_concat over no rows yields NULL, which reads as "", so an empty expected value
        // means no card was saved.
        QCOMPARE(Sql::scalar("select group_concat(age) from t_member where card='C100'").toString(), stored);
        // On a refusal the focus must be on the age box and the first tab must be current.
        if (stored.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), form->cxtxtdt4);
            QCOMPARE(form->pgc1->currentIndex(), 0);
        }
    }

    // A member sheet's 年龄 is read by the card editor's bound: an age the
    // editor refuses is refused at the load, naming the cell, and a member
    // the import brings in opens in the editor and saves again as it is.
    void importedMemberSavesAgain_data()
    {
        // The same bound applies whether the cell is numeric (a double) or text (a QString). The
        // error names the sheet, row 2 (the first data row under the header) and the column,
        // followed by the value.
        QTest::addColumn<QVariant>("age");     // the sheet's cell: a QString typed, a double a number
        QTest::addColumn<QString>("refused");  // the load's error; empty: loaded
        QTest::newRow("199") << QVariant(199.0) << QString();
        QTest::newRow("199 typed") << QVariant(QString("199")) << QString();
        QTest::newRow("200") << QVariant(200.0) << QString("工作表[会员导入]第2行[年龄]必须小于200:200");
        QTest::newRow("999 typed") << QVariant(QString("999")) << QString("工作表[会员导入]第2行[年龄]必须小于200:999");
    }
    void importedMemberSavesAgain()
    {
        QFETCH(QVariant, age);
        QFETCH(QString, refused);
        using OpeningImport::Kind;
        QVariantList header, row;
        // One empty cell per header keeps the row aligned with the headers; the four cells needed
        // are then set by their header's index.
        for (const QString &h : OpeningImport::headers(Kind::Members)) {
            header << h;
            row << QVariant();
        }
        row[header.indexOf("等级")] = QString("金卡");
        row[header.indexOf("卡号")] = QString("C300");
        row[header.indexOf("会员")] = QString("赵六");
        row[header.indexOf("年龄")] = age;
        const QString book = m_db->filePath("members.xls");
        QVERIFY(writeImportWorkbook(book, OpeningImport::sheetName(Kind::Members), {header, row}));
        // A refused load leaves t_member_dr empty; an accepted one is moved by importMembers,
        // which reports one member.
        const OpeningImport::LoadResult loaded = OpeningImport::load(m_db->db(), Kind::Members, book);
        if (!refused.isEmpty()) {
            QCOMPARE(loaded.error, refused);
            QCOMPARE(number("select count(*) from t_member_dr"), 0.0);
            return;
        }
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(OpeningImport::importMembers(m_db->db()), 1);

        membermode = 1;
        auto list = openForm<Tt_member>();
        QVERIFY(selectCard(list->cxgrd1, "C300"));
        ModalOperator op;
        Dialogs::Script script;
        // The imported 199 must show as "199" for both cell kinds, and saving it unchanged must
        // close the editor without any message.
        op.steps["Tt_member_wh"] = [&](QDialog *d) {
            auto *form = static_cast<Tt_member_wh *>(d);
            QCOMPARE(form->cxtxtdt4->text(), QString("199"));
            QTest::mouseClick(form->btn2, Qt::LeftButton);
            QVERIFY(!form->isVisible());
        };
        QTest::mouseClick(list->btn3, Qt::LeftButton);
        QCOMPARE(op.opened, QStringList{"Tt_member_wh"});
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(Sql::scalar("select group_concat(age) from t_member where card='C300'").toString(), QString("199"));
    }

    // Another workstation changes the card, and a sale its points, while the
    // editor shows it: the save writes only the box changed here (and the day
    // of the edit); a save with nothing changed writes nothing.
    void editKeepsWhatOthersChanged()
    {
        // Sets the edit day to a fixed past day so that a later save which touches it is visible.
        Sql::exec("update t_member set jdrq='2020-01-01 00:00:00' where card='C002'");
        // Mode 2 edits the current row of t_dm->member, so the dataset is opened on card C002
        // alone before the editor opens.
        t_dm->member->open("select * from t_member where card='C002'");
        memberwhmode = 2;
        const QString card = "select member, sj, address, hydj, jf, bz, jdrq from t_member where card='C002'";
        {
            auto form = openForm<Tt_member_wh>();
            // Changes made by someone else after the editor loaded the row. Saving with nothing
            // typed must overwrite none of them.
            Sql::exec("update t_member set sj='13911111111', address='新街口', hydj='金卡', jf=jf+50 where card='C002'");
            QTest::mouseClick(form->btn2, Qt::LeftButton);
            QVERIFY(!form->isVisible());
        }
        // jf reads 60 (the fixture's 10 plus 50), bz is still null, and the edit day keeps its old
        // value because nothing was saved.
        QCOMPARE(rowsText(card), QString("李四|13911111111|新街口|金卡|60|null|2020-01-01 00:00:00"));
        t_dm->member->open("select * from t_member where card='C002'");
        auto form = openForm<Tt_member_wh>();
        // Another outside change; this time bz is typed. The save writes bz and today's edit day,
        // while address and jf (60 plus 5 = 65) stay as changed outside.
        Sql::exec("update t_member set address='鼓楼', jf=jf+5 where card='C002'");
        typeText(form->cxtxtdt10, "老顾客");
        Dialogs::Script script;
        QTest::mouseClick(form->btn2, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(rowsText(card), QString("李四|13911111111|鼓楼|金卡|65|老顾客|%1 00:00:00")
                                     .arg(QDate::currentDate().toString("yyyy-MM-dd")));
    }

    // Editing: the boxes show the row; an empty birth date stays empty; the card
    // number cannot move onto another member's.
    void editCard()
    {
        membermode = 1;
        auto list = openForm<Tt_member>();
        QVERIFY(selectCard(list->cxgrd1, "C002"));
        ModalOperator op;
        Dialogs::Script script;
        op.steps["Tt_member_wh"] = [&](QDialog *d) {
            auto *form = static_cast<Tt_member_wh *>(d);
            QCOMPARE(form->cxtxtdt1->text(), QString("李四"));
            QCOMPARE(form->cxtxtdt11->text(), QString("2"));
            QCOMPARE(form->cxclcdt2->text(), QString("10"));
            QCOMPARE(form->cxdtdt1->date(), Tt_member_wh::noBirthDate());
            QVERIFY(form->cxdtdt1->text().trimmed().isEmpty());
            // Moving the number onto C001, which another member holds, is refused and leaves the
            // dialog open; C200 is free and saves.
            form->cxtxtdt2->setText("C001");
            QTest::mouseClick(form->btn2, Qt::LeftButton);
            QCOMPARE(script.lastText(), QString("系统中存在相同的卡号，请重新输入新卡号"));
            QVERIFY(form->isVisible());
            form->cxtxtdt2->setText("C200");
            // Ticking cxchckbx1 is stored as ty 1, checked below.
            form->cxchckbx1->setChecked(true);
            QTest::mouseClick(form->btn2, Qt::LeftButton);
            QVERIFY(!form->isVisible());
        };
        QTest::mouseClick(list->btn3, Qt::LeftButton);
        QCOMPARE(op.opened, QStringList{"Tt_member_wh"});
        // csrq stays NULL, jf keeps its 10 and jdrq becomes today.
        QSqlQuery q = Sql::exec("select card, csrq, ty, jf, jdrq from t_member where memberid=2");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("C200"));
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toDouble(), 10.0);
        QCOMPARE(q.value(4).toString(), QDate::currentDate().toString("yyyy-MM-dd 00:00:00"));
        q.finish();
        // The list shows the edited row in place.
        QCOMPARE(t_dm->member->asString("card"), QString("C200"));
        QCOMPARE(t_dm->member->recordCount(), 3);
    }

    // A card without a birth date shows none in the list and in an export.
    void emptyBirthDateShowsEmpty()
    {
        membermode = 1;
        auto list = openForm<Tt_member>();
        // Finds the column by its header text and the row by any cell equal to C002, so the check
        // does not depend on column order.
        QAbstractItemModel *model = list->cxgrd1->view()->model();
        int column = -1, row = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == "出生日期")
                column = c;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == "C002")
                    row = r;
        QVERIFY(column >= 0 && row >= 0);
        QCOMPARE(model->index(row, column).data().toString(), QString());
        const QString path = m_db->filePath("members.txt");
        QVERIFY(GridExport::write(path, model, {column}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        QCOMPARE(lines.mid(1, 3).join('|'), QString("||1990-12-31"));
    }

    // The wallet buttons: a stopped card is refused; a top-up through the dialog.
    void walletDialog_data()
    {
        // Per row: the button's object name, the box that must have the focus, the text typed, the
        // heading expected in lbl6, the cards the list shows afterwards, and the t_member_gz lines
        // as "card cznr xfjf xfqb", with "-" for NULL.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("log");
        QTest::newRow("top-up") << "btn7" << "cxclcdt2" << "50" << "会员充值" << "C001" << "C001 会员充值 - 50";
        QTest::newRow("adjustment") << "btn10" << "cxclcdt2" << "-20" << "会员积分调整" << "C001"
                                    << "C001 会员积分调整 -20 -";
        // The transfer writes two lines, one per side: C002 gains 120 and 35.5, and C001 loses the
        // same amounts.
        QTest::newRow("transfer") << "btn12" << "cxtxtdt6" << "C002" << "会员过户" << "C002"
                                  << "C002 会员过户 120 35.5|C001 会员过户 -120 -35.5";
    }
    void walletDialog()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, heading);
        membermode = 1;
        auto list = openForm<Tt_member>();
        ModalOperator op;
        // The dialog shows C001's 120 and 35.5. F2 submits, which must close the dialog.
        op.steps["Tt_member_cz"] = [&](QDialog *d) {
            auto *form = static_cast<Tt_member_cz *>(d);
            QCOMPARE(form->lbl6->text(), heading);
            QCOMPARE(form->cxtxtdt4->text(), QString("120"));
            QCOMPARE(form->cxtxtdt5->text(), QString("35.5"));
            auto *input = form->findChild<QLineEdit *>(box);
            QCOMPARE(QApplication::focusWidget(), input);
            QTest::keyClicks(input, typed);
            QTest::keyClick(input, Qt::Key_F2);
            QVERIFY(!form->isVisible());
        };
        // The button is looked up by the object name from the data row, so one body covers all
        // three actions.
        auto *stopped = list->findChild<QPushButton *>(button);
        Dialogs::Script script;
        // C003 is stopped, so each action is refused with a message before any dialog opens.
        QVERIFY(selectCard(list->cxgrd1, "C003"));
        QTest::mouseClick(stopped, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("会员卡C003已经停用"));
        QVERIFY(op.opened.isEmpty());

        QVERIFY(selectCard(list->cxgrd1, "C001"));
        QTest::mouseClick(stopped, Qt::LeftButton);
        QCOMPARE(op.opened, QStringList{"Tt_member_cz"});
        QTEST(cards(t_dm->member), "listed");
        QStringList log;
        QSqlQuery q = Sql::exec("select card, cznr, xfjf, xfqb, userid from t_member_gz order by ID");
        while (q.next()) {
            // NULL columns print as "-", and QString::number drops trailing zeros, so 35.50 reads
            // "35.5".
            log << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                     q.value(2).isNull() ? "-" : QString::number(q.value(2).toDouble()),
                                                     q.value(3).isNull() ? "-" : QString::number(q.value(3).toDouble()));
            // Every log line carries userid 2, the operator of the session.
            QCOMPARE(q.value(4).toInt(), 2);
        }
        QTEST(log.join('|'), "log");
    }

    // The amount boxes of the wallet dialog and the redemption take no text
    // that is not a plain number in range; full-width digits are digits.
    void hostileTextInTheAmountBoxes()
    {
        // The wallet dialog works on the current member, so the dataset is opened on member 1.
        t_dm->member->open("select * from t_member where memberid=1");
        Dialogs::Script script;
        // Every hostile text is tried in each of the four modes. Mode 4 also gets a valid 5 in
        // cxclcdt1, so only cxclcdt2 decides the outcome.
        for (int mode : {1, 2, 3, 4}) {
            memberczmode = mode;
            for (const QString &text : hostileNumberTexts()) {
                auto form = openForm<Tt_member_cz>();
                form->cxclcdt2->clear();
                typeText(form->cxclcdt2, text);
                if (mode == 4) {
                    form->cxclcdt1->clear();
                    typeText(form->cxclcdt1, "5");
                }
                QTest::keyClick(form->cxclcdt2, Qt::Key_F2);
                // A dialog still visible after F2 means the text was refused; the failure message
                // names the mode and the text.
                QVERIFY2(form->isVisible(), qPrintable(QString::number(mode) + ' ' + text));
            }
        }
        // The redemption is tried the same way, once for each of its two number boxes, with a gift
        // name set.
        memberzpmode = 1;
        for (const QString &text : hostileNumberTexts()) {
            for (const char *box : {"cxclcdt3", "cxclcdt4"}) {
                auto form = openForm<Tt_member_zp>();
                form->cxtxtdt3->setText("水杯");
                auto *input = form->findChild<QLineEdit *>(box);
                input->clear();
                typeText(input, text);
                // An empty box is the redemption's 0 points or 1 piece: the
                // box took none of the text.
                if (input->text().isEmpty())
                    continue;
                QTest::mouseClick(form->btn1, Qt::LeftButton);
                QVERIFY2(form->isVisible(), qPrintable(QString(box) + ' ' + text));
            }
        }
        // After every attempt, no log row exists and member 1's values are still 120.0|35.5.
        QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
        QCOMPARE(Sql::scalar("select jf || '|' || dzqb from t_member where memberid=1").toString(), QString("120.0|35.5"));

        memberczmode = 1;
        auto form = openForm<Tt_member_cz>();
        form->cxclcdt2->clear();
        // Full-width digits are turned into ASCII "50.5" as typed; the top-up then raises dzqb
        // from 35.5 to 86.
        typeText(form->cxclcdt2, fullWidthDigits("50.5"));
        QCOMPARE(form->cxclcdt2->text(), QString("50.5"));
        QTest::keyClick(form->cxclcdt2, Qt::Key_F2);
        QVERIFY(!form->isVisible());
        QCOMPARE(number("select dzqb from t_member where memberid=1"), 86.0);
    }

    // The level list and dialog: add, edit (the dialog stays open), delete.
    void levels()
    {
        ModalOperator op;
        Dialogs::Script script;
        // Opened directly in mode 1, the level list hides btn4, which the picker path in newCard
        // shows.
        memberdjmode = 1;
        auto list = openForm<Tt_member_dj>();
        QVERIFY(!list->btn4->isVisible());
        QCOMPARE(list->cxgrd1->dataset()->recordCount(), 2);
        op.steps["Tt_member_dj_wh"] = [&](QDialog *d) {
            auto *dlg = static_cast<Tt_member_dj_wh *>(d);
            // An empty name is refused first; then "8x5" loses its letter because the box takes
            // digits only.
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            QCOMPARE(script.lastText(), QString("请输入会员等级名称"));
            typeText(dlg->cxtxtdt1, "钻石卡");
            QTest::keyClicks(dlg->cxtxtdt2, "8x5");  // digits only
            QCOMPARE(dlg->cxtxtdt2->text(), QString("85"));
            dlg->cxchckbx1->setChecked(true);
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            QCOMPARE(script.lastText(), QString("会员等级新增成功"));
            // After a successful add, the dialog clears its name box and checkbox, ready for the
            // next level.
            QCOMPARE(dlg->cxtxtdt1->text(), QString());
            QVERIFY(!dlg->cxchckbx1->isChecked());
        };
        QTest::mouseClick(list->btn1, Qt::LeftButton);
        // Stored as 85|1|0.0: the discount typed, zkqy 1 from the ticked box, and no djjf.
        QCOMPARE(Sql::scalar("select djzk || '|' || zkqy || '|' || djjf from t_member_dj where hydj='钻石卡'").toString(),
                 QString("85|1|0.0"));
        // After the add, the list's current row is the new level.
        QCOMPARE(list->cxgrd1->dataset()->asString("hydj"), QString("钻石卡"));

        // The edit dialog stays open after saving, and a second save updates the same row: the
        // count stays 3 and djzk ends at 75.
        op.steps["Tt_member_dj_wh"] = [&](QDialog *d) {
            auto *dlg = static_cast<Tt_member_dj_wh *>(d);
            QCOMPARE(dlg->cxtxtdt2->text(), QString("85"));
            dlg->cxtxtdt2->setText("80");
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            QCOMPARE(script.lastText(), QString("会员等级修改成功"));
            QVERIFY(dlg->isVisible());
            dlg->cxtxtdt2->setText("75");
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);  // the same row again
        };
        QTest::mouseClick(list->btn2, Qt::LeftButton);
        QCOMPARE(number("select count(*) from t_member_dj"), 3.0);
        QCOMPARE(number("select djzk from t_member_dj where hydj='钻石卡'"), 75.0);

        // Yes answers the delete confirmation, which is the second-to-last message; the last one
        // reports success.
        script.answer(Dialogs::Answer::Yes);
        QTest::mouseClick(list->btn3, Qt::LeftButton);
        QCOMPARE(script.texts().at(script.texts().size() - 2), QString("确定删除会员等级\"钻石卡\"信息吗?"));
        QCOMPARE(script.lastText(), QString("删除成功！"));
        QCOMPARE(number("select count(*) from t_member_dj"), 2.0);
    }

    // With 启用等级折扣 ticked the members pay 等级折扣 per cent of the retail
    // price: it is required, 1 to 100, refused naming the box otherwise and
    // nothing is stored. Unticked, an empty discount is 0 as before.
    void levelDiscountBounds_data()
    {
        // "stored" is djzk|zkqy of the new level. "00" is refused like "0", so the check is on the
        // value, not the text length; unticked, an empty discount stores 0|0.
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");  // djzk|zkqy of the new level, empty: none
        const QString bounds = "启用等级折扣时等级折扣必须在1到100之间";
        QTest::newRow("empty, enabled") << "" << true << "请输入等级折扣" << "";
        QTest::newRow("0, enabled") << "0" << true << bounds << "";
        QTest::newRow("00, enabled") << "00" << true << bounds << "";
        QTest::newRow("250, enabled") << "250" << true << bounds << "";
        QTest::newRow("101, enabled") << "101" << true << bounds << "";
        QTest::newRow("1, enabled") << "1" << true << "会员等级新增成功" << "1|1";
        QTest::newRow("100, enabled") << "100" << true << "会员等级新增成功" << "100|1";
        QTest::newRow("empty, not enabled") << "" << false << "会员等级新增成功" << "0|0";
    }
    void levelDiscountBounds()
    {
        QFETCH(QString, discount);
        QFETCH(bool, enabled);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        ModalOperator op;
        Dialogs::Script script;
        memberdjmode = 1;
        auto list = openForm<Tt_member_dj>();
        QString focus;
        op.steps["Tt_member_dj_wh"] = [&](QDialog *d) {
            auto *dlg = static_cast<Tt_member_dj_wh *>(d);
            typeText(dlg->cxtxtdt1, "钻石卡");
            dlg->cxtxtdt2->setFocus();
            QTest::keyClicks(dlg->cxtxtdt2, discount);
            if (enabled)
                QTest::mouseClick(dlg->cxchckbx1, Qt::LeftButton);
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            // The focus is read inside the step, while the dialog is still reachable, and checked
            // after the dialog returns.
            focus = dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString();
            // A refused value is left in the box as typed.
            if (stored.isEmpty())
                QCOMPARE(dlg->cxtxtdt2->text(), discount);
        };
        QTest::mouseClick(list->btn1, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{said});
        QCOMPARE(Sql::scalar("select group_concat(djzk || '|' || zkqy) from t_member_dj where hydj='钻石卡'").toString(),
                 stored);
        if (stored.isEmpty())
            QCOMPARE(focus, QString("cxtxtdt2"));
    }

    // The redemption from the member list: the gift picked from the catalogue.
    void redemption()
    {
        // Two gifts; the gift list step picks the second one, row 1.
        Sql::exec("insert into t_zp_detail (zpmc, xfjf, cb) values ('水杯', 100, 2.5), ('雨伞', 150, 9)").finish();
        membermode = 1;
        auto list = openForm<Tt_member>();
        QVERIFY(selectCard(list->cxgrd1, "C001"));
        ModalOperator op;
        Dialogs::Script script;
        op.steps["Tt_zp_detail"] = [](QDialog *d) {
            auto *gifts = static_cast<Tt_zp_detail *>(d);
            gifts->cxgrd1->dataset()->moveTo(1);
            QTest::mouseClick(gifts->Button1, Qt::LeftButton);
        };
        op.steps["Tt_member_zp"] = [&](QDialog *d) {
            auto *dlg = static_cast<Tt_member_zp *>(d);
            QCOMPARE(dlg->cxtxtdt2->text(), QString("C001"));
            // The redemption dialog opens on the list's current card, C001, showing its 120.
            QCOMPARE(dlg->cxclcdt7->text(), QString("120"));
            QCOMPARE(QApplication::focusWidget(), dlg->cxtxtdt3);
            QTest::keyClick(dlg->cxtxtdt3, Qt::Key_Return);  // empty: the gift list
            QCOMPARE(dlg->cxtxtdt3->text(), QString("雨伞"));
            // Taken from the picked gift row: 150 is its xfjf and 9 its cb.
            QCOMPARE(dlg->cxclcdt3->text(), QString("150"));
            QCOMPARE(dlg->cxclcdt5->text(), QString("9"));
            dlg->cxclcdt4->setText("2");
            // The card typed over since the look-up: refused, the boxes show the new card.
            dlg->cxtxtdt2->setText("C002");
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            QCOMPARE(script.lastText(), QString("卡号已改变，请先查询会员再兑换"));
            QCOMPARE(dlg->cxtxtdt1->text(), QString("李四"));
            QCOMPARE(dlg->cxtxtdt3->text(), QString("雨伞"));  // the gift stays
            QCOMPARE(number("select count(*) from t_member_gz"), 0.0);
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        };
        QTest::mouseClick(list->btn6, Qt::LeftButton);
        // Recorded in order of opening: the redemption dialog first, then the gift list from
        // inside it.
        QCOMPARE(op.opened, QStringList({"Tt_member_zp", "Tt_zp_detail"}));
        // C002 goes from 10 to -140 and ydjf becomes 150, so the points come off once even though
        // the quantity is 2. The quantity shows in total 2, ydsl 2 and cbje 9 × 2 = 18. C001 keeps
        // its 120.
        QCOMPARE(number("select jf from t_member where card='C002'"), -140.0);
        QCOMPARE(number("select ydjf from t_member where card='C002'"), 150.0);
        QCOMPARE(number("select jf from t_member where card='C001'"), 120.0);
        QCOMPARE(Sql::scalar("select card || '|' || cznr || '|' || xfjf || '|' || total || '|' || dhzp from t_member_gz")
                     .toString(),
                 QString("C002|积分兑换礼品|-150.0|2.0|雨伞"));
        QCOMPARE(number("select ydsl from t_zp_detail where zpmc='雨伞'"), 2.0);
        QCOMPARE(number("select cbje from t_zp_detail where zpmc='雨伞'"), 18.0);
    }

    // Every member form fits a 1024 x 768 screen.
    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        // Eleven forms, each created by name through FormRegistry.
        for (const char *name : {"Tt_member", "Tt_member_wh", "Tt_member_cz", "Tt_member_dj", "Tt_member_dj_wh",
                                 "Tt_member_zp", "Tt_zp_detail", "Tt_zp_wh", "Tt_member_xs_hz", "Tt_member_xs_detail",
                                 "Tt_member_gz"})
            QTest::newRow(name) << name;
    }
    void fitsTheScreen()
    {
        QFETCH(QString, name);
        // Sets the mode of every form to 1, so each one opens in the same mode whichever row runs.
        membermode = memberwhmode = memberczmode = memberdjmode = memberzpmode = zpdetailmode = zpwhmode = 1;
        memberxshzmode = memberxsdetailmode = membergzmode = 1;
        std::unique_ptr<QDialog> form(FormRegistry::create(name, nullptr));
        QVERIFY(form);
        activateWindow(form.get());
        QVERIFY2(form->width() <= 1024 && form->height() <= 768,
                 qPrintable(QStringLiteral("%1x%2").arg(form->width()).arg(form->height())));
        // Besides the shown size, the minimum size hint must fit in 1024 × 740, stricter in height
        // than the screen.
        const QSize least = form->minimumSizeHint();
        QVERIFY2(least.width() <= 1024 && least.height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    }

    // Photos: two new cards in a row keep the photo taken for the first; a
    // photo cleared while editing is gone even when the edit is left unsaved.
    void photos()
    {
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        // A capture backend that yields the single green 64 × 48 frame under one device name; it
        // is removed again once the editors are closed.
        StillImageBackend camera({frame}, {"测试摄像头"});
        Capture::setBackend(&camera);
        Dialogs::Script script;
        {
            memberwhmode = 1;
            auto form = openForm<Tt_member_wh>();
            // Taking a snapshot before the camera is started is refused with a message.
            QTest::mouseClick(form->rzbtbtn2, Qt::LeftButton);  // not ready
            QCOMPARE(script.lastText(), QString("拍摄照片失败"));
            QTest::mouseClick(form->rzbtbtn1, Qt::LeftButton);
            // QTRY_VERIFY polls until the first frame has reached VideoCap1, since frames arrive
            // through events.
            QTRY_VERIFY(!form->VideoCap1->currentFrame().isNull());
            QTest::mouseClick(form->rzbtbtn2, Qt::LeftButton);
            QCOMPARE(form->photo().size(), frame.size());
            QVERIFY(QFile::exists(m_db->filePath("Capture.jpg")));
            // Two saves in a row from the same editor; both cards must carry the photo, with jpgbs
            // '0'.
            for (const char *card : {"C100", "C101"}) {
                form->cxtxtdt2->setText(card);
                form->cxtxtdt7->setText("金卡");
                QTest::mouseClick(form->btn2, Qt::LeftButton);
            }
        }
        Capture::setBackend(nullptr);
        QCOMPARE(number("select count(*) from t_member where card in ('C100','C101') and jpgbs='0' and jpg is not null"),
                 2.0);

        t_dm->member->open("select * from t_member where card='C101'");
        memberwhmode = 2;
        {
            auto form = openForm<Tt_member_wh>();
            QVERIFY(!form->Image1->pixmap(Qt::ReturnByValue).isNull());
            // btn5 clears the picture. btn3 then leaves without saving, yet C101's photo is gone
            // while C100 keeps its own.
            QTest::mouseClick(form->btn5, Qt::LeftButton);
            QVERIFY(form->Image1->pixmap(Qt::ReturnByValue).isNull());
            QTest::mouseClick(form->btn3, Qt::LeftButton);  // leaves without saving
        }
        QCOMPARE(number("select count(*) from t_member where card='C101' and jpg is null and jpgbs=''"), 1.0);
        QCOMPARE(number("select count(*) from t_member where card='C100' and jpg is not null"), 1.0);
    }

    // From the cashier screen the redemption takes the card of its card box;
    // without one it keeps asking for a valid card.
    void redemptionAtTheCounter()
    {
        // One gift. Mode 2 reads the card from the cashier box, which is still empty when the
        // first dialog opens.
        Sql::exec("insert into t_zp_detail (zpmc, xfjf, cb) values ('水杯', 100, 2.5)").finish();
        CounterStandIn counter("TFrmLogin");
        memberzpmode = 2;
        Dialogs::Script script;
        {
            auto dlg = openForm<Tt_member_zp>();
            QCOMPARE(dlg->cxtxtdt2->text(), QString());
            QCOMPARE(dlg->cxclcdt7->text(), QString("0"));
            typeText(dlg->cxtxtdt3, "水杯");
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            // Without a card, the redemption is refused; an unknown card typed and confirmed with
            // Return gets its own message.
            QCOMPARE(script.lastText(), QString("请检查会员卡号输入！"));
            QTest::keyClicks(dlg->cxtxtdt2, "C404");
            QTest::keyClick(dlg->cxtxtdt2, Qt::Key_Return);
            QCOMPARE(script.lastText(), QString("请检查会员卡号输入是否正确"));
        }
        // With C002 in the counter's card box, the next dialog opens already filled with that
        // member.
        counter.card->setText("C002");
        {
            auto dlg = openForm<Tt_member_zp>();
            QCOMPARE(dlg->cxtxtdt1->text(), QString("李四"));
            typeText(dlg->cxtxtdt3, "水杯");
            QTest::keyClick(dlg->cxtxtdt3, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), dlg->cxclcdt3);
            QTest::keyClicks(dlg->cxclcdt3, "3x0");  // digits only
            QCOMPARE(dlg->cxclcdt3->text(), QString("30"));
            // An empty quantity counts as 1, so 30 points come off: C002 goes from 10 to -20, with
            // total 1, ydsl 1 and cbje 2.5 × 1.
            dlg->cxclcdt4->clear();                  // empty quantity counts 1
            QTest::mouseClick(dlg->btn1, Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        }
        QCOMPARE(number("select jf from t_member where card='C002'"), -20.0);
        QCOMPARE(number("select total from t_member_gz where card='C002'"), 1.0);
        QCOMPARE(number("select ydsl from t_zp_detail"), 1.0);
        QCOMPARE(number("select cbje from t_zp_detail"), 2.5);
    }

    // The print items of the two lists design and print their templates over what the list shows.
    void printAndDesign()
    {
        // Records each print, preview and design call instead of showing anything; print also
        // records the row count of the data it receives.
        struct Presenter : PrintTemplates::Presenter
        {
            QStringList calls;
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
        } presenter;
        PrintTemplates::setPresenter(&presenter);
        // Written to the ini before the list opens, so the list is built with it in place.
        Config::ini().writeString("PRINTS", "PRINTS", "1");
        membermode = 1;
        auto list = openForm<Tt_member>();
        // "C00" matches all three fixture cards, so the member print receives 3 rows; the level
        // list holds the fixture's 2.
        QTest::keyClicks(list->cxtxtdt1, "C00");
        QTest::keyClick(list->cxtxtdt1, Qt::Key_Return);
        list->pm1->designAction(0)->trigger();
        list->pm1->printAction(0)->trigger();
        memberdjmode = 1;
        auto levels = openForm<Tt_member_dj>();
        levels->pm1->printAction(0)->trigger();
        // The presenter is unset before the comparison, while it is still alive; designing leaves
        // the template file in the prints folder.
        PrintTemplates::setPresenter(nullptr);
        QCOMPARE(presenter.calls, QStringList({"design 会员信息", "print 会员信息 3", "print 会员等级 2"}));
        QVERIFY(QFile::exists(m_db->filePath("prints/会员信息.kreport")));
    }

    // The catalogue's maintenance needs the right "会员管理".
    void giftCatalogue()
    {
        Sql::exec("insert into t_zp_detail (zpmc, xfjf, cb) values ('水杯', 100, 2.5)").finish();
        zpdetailmode = 1;
        auto gifts = openForm<Tt_zp_detail>();
        ModalOperator op;
        Dialogs::Script script;
        // Without the right, each of btn5, btn7 and btn1 is refused with the same message; no
        // dialog opens and the catalogue keeps its one gift.
        for (QPushButton *b : {gifts->btn5, gifts->btn7, gifts->btn1}) {
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(script.lastText(), QString("您没有[会员管理]权限，请联系系统管理员赋予权限"));
        }
        QVERIFY(op.opened.isEmpty());
        QCOMPARE(number("select count(*) from t_zp_detail"), 1.0);

        grant(2, "会员管理");
        // After the grant, btn5 opens the editor, which saves a second gift; the list's current
        // row becomes the new gift.
        op.steps["Tt_zp_wh"] = [](QDialog *d) {
            auto *editor = static_cast<Tt_zp_wh *>(d);
            typeText(editor->cxtxtdt3, "雨伞");
            editor->cxclcdt3->setText("150");
            editor->cxclcdt1->setText("9");
            QTest::mouseClick(editor->btn1, Qt::LeftButton);
        };
        QTest::mouseClick(gifts->btn5, Qt::LeftButton);
        QCOMPARE(number("select xfjf from t_zp_detail where zpmc='雨伞'"), 150.0);
        QCOMPARE(gifts->cxgrd1->dataset()->asString("zpmc"), QString("雨伞"));
        // Deleting the current gift after a Yes brings the count back to one.
        script.answer(Dialogs::Answer::Yes);
        QTest::mouseClick(gifts->btn1, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("确定删除赠品:雨伞吗？"));
        QCOMPARE(number("select count(*) from t_zp_detail"), 1.0);
    }

    // 修改赠品 shows the gift's cost with its places; typed back as shown it
    // stays, and a cost of six places typed is stored as typed.
    void giftCostTypedBack_data()
    {
        // An empty typed value leaves the cost box as shown. Otherwise select-all makes the
        // keystrokes replace the shown text.
        QTest::addColumn<QString>("typed");  // "": left as shown
        QTest::addColumn<double>("stored");
        QTest::newRow("untouched") << "" << 5.1635;
        QTest::newRow("typed back as shown") << "5.1635" << 5.1635;
        QTest::newRow("six places typed") << "3.123456" << 3.123456;
        QTest::newRow("cents typed") << "5.16" << 5.16;
    }
    void giftCostTypedBack()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        Sql::exec("insert into t_zp_detail (zpmc, xfjf, cb) values ('水杯', 100, 5.1635)").finish();
        grant(2, "会员管理");
        zpdetailmode = 1;
        auto gifts = openForm<Tt_zp_detail>();
        ModalOperator op;
        Dialogs::Script script;
        QString shown;
        op.steps["Tt_zp_wh"] = [&](QDialog *d) {
            auto *editor = static_cast<Tt_zp_wh *>(d);
            shown = editor->cxclcdt1->text();
            if (!typed.isEmpty()) {
                editor->cxclcdt1->setFocus();
                editor->cxclcdt1->selectAll();
                QTest::keyClicks(editor->cxclcdt1, typed);
            }
            QTest::mouseClick(editor->btn1, Qt::LeftButton);
        };
        QTest::mouseClick(gifts->btn7, Qt::LeftButton);
        QCOMPARE(op.opened, QStringList{"Tt_zp_wh"});
        // No message may appear; if one does, its text becomes the failure message.
        QVERIFY2(script.shown.isEmpty(), qPrintable(script.lastText()));
        // The cost 5.1635 is shown with all four places, so saving it untouched keeps it. Six
        // places typed are stored as typed.
        QCOMPARE(shown, QStringLiteral("5.1635"));
        QCOMPARE(number("select cb from t_zp_detail where zpmc='水杯'"), stored);
    }
};

// Creates the application and runs the test object's slots. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestMemberForms)
#include "tst_memberforms.moc"
