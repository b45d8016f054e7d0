/*
 * Exercises the employee master data at two levels: EmployeeRules called directly on a fresh
 * TestDatabase, and the Tt_user_info list and picker, the Tt_user_wh editor and the Tt_user_fz
 * contact editor driven as an operator would drive them. Each test builds its own database and
 * seeds rows with addEmployee or raw SQL. It then checks the Outcome or the texts captured by
 * Dialogs::Script, and the rows left in t_user_info, t_user_fz, t_user_qx and t_bmfl. The globals
 * userinfomode, userwhmode and userfzmode are set before a form is built.
 * FormRegistry::setModalRunner lets a lambda record, fill and close each modal dialog in place.
 */
#include <QtTest>

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/f_login.h"
#include "app/f_mm.h"
#include "app/firstlogin.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "common/passwords.h"
#include "database/f_dm.h"
#include "masterdata/employees.h"
#include "masterdata/f_flwh.h"
#include "masterdata/f_user_fz.h"
#include "masterdata/f_user_info.h"
#include "masterdata/f_user_wh.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "formdriving.h"
#include "rowstext.h"
#include "testdatabase.h"

using Employees::EmployeeRules;
using Employees::Outcome;

namespace {

// Writes the row straight through Sql::exec, so none of EmployeeRules' trimming, hashing or pinyin
// happens. pass and pym stay empty strings, and the department defaults to the root name that
// person() also uses.
void addEmployee(int id, const QString &name, const QString &code, const QString &bm = QStringLiteral("全部"))
{
    Sql::exec("insert into t_user_info (userid, name, userbh, pass, pym, bm, sfz, jbgz) "
              "values (:id, :n, :c, '', '', :bm, '110101199001011234', 3000)",
              {{"id", id}, {"n", name}, {"c", code}, {"bm", bm}});
}

// Only the name, the code and the root department are set, exactly as given. Blanks the caller
// adds reach the rules untouched, which lets tests see the trimming.
Employees::Employee person(const QString &name, const QString &code)
{
    Employees::Employee e;
    e.name = name;
    e.userbh = code;
    e.bm = QStringLiteral("全部");
    return e;
}

// A null or non-numeric scalar reads as 0 through QVariant::toInt.
int count(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params).toInt();
}

// A stand-in for a form that opens the employee picker: a window of the
// opener's class name holding the controls the pick writes and focuses.
class Opener : public QDialog
{
public:
    // The window's object name is the opener form's class name. Every control gets the object name
    // that a pick writes to or focuses, and later lookups go by those names. The prefix picks the
    // widget type: "lbl" gives labels, "rzbtbtn" gives push buttons, and the rest are line edits.
    explicit Opener(const QString &formName)
    {
        setObjectName(formName);
        auto *layout = new QVBoxLayout(this);
        for (const char *name : {"cxtxtdt1", "cxtxtdt2", "cxtxtdt3", "cxtxtdt4", "cxtxtdt5", "cxtxtdt10",
                                 "cxtxtdt12", "cxclcdt3", "lbl3", "lbl18", "lbl11", "rzbtbtn1"}) {
            QWidget *w;
            // The names are const char*, so they are wrapped in QByteArray to test the prefix.
            if (QByteArray(name).startsWith("lbl"))
                w = new QLabel;
            else if (QByteArray(name).startsWith("rzbtbtn"))
                w = new QPushButton;
            else
                w = new QLineEdit;
            w->setObjectName(QLatin1String(name));
            layout->addWidget(w);
        }
        // Editable, so text written into it comes back from currentText even though the combo
        // holds no items.
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->setObjectName("cbb1");
        layout->addWidget(combo);
        // Starts hidden so that attendancePickWritesCodeNameAndStatus can see the pick show it.
        findChild<QLabel *>("lbl11")->hide();
    }
    // A line edit gives its text, a label its text and a combo its current text. A push button, or
    // a name with no control, gives an empty string.
    QString text(const QString &control) const
    {
        QWidget *w = findChild<QWidget *>(control);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return QString();
    }
};

// Selects the grid row of the employee, as a click on it does.
void selectEmployee(Tt_user_info &form, int userId)
{
    // Walks the shared dataset and moves its cursor row by row, so on a match the cursor stays on
    // that employee. The dataset row is mapped to a view row, so a sorted or filtered grid still
    // selects the right line. The grid's click handler is then called as a real click would call
    // it.
    Dataset *q = t_dm->qryuserinfo;
    for (int row = 0; row < q->recordCount(); ++row) {
        q->moveTo(row);
        if (q->asInteger("userid") == userId) {
            form.cxgrd1->setCurrentViewRow(form.cxgrd1->viewRow(row));
            form.cxgrd1Click();
            return;
        }
    }
    // QFAIL returns only from this helper. The test is marked failed, but the caller's following
    // lines still run.
    QFAIL("employee not listed");
}

// Sees what the print items would print, preview or design.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    // Each call appends "verb template dataset", so one ordered list shows which item reached
    // which presenter method with which data.
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *d, const QString &name) override
    {
        calls << "print " + name + " " + d->name();
    }
    void preview(QWidget *, const QDomDocument &, const Dataset *d, const QString &name) override
    {
        calls << "preview " + name + " " + d->name();
    }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *d, const QString &name) override
    {
        calls << "design " + name + " " + d->name();
    }
};

} // namespace

class TestEmployees : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Forms read these modes when they are built. Resetting them to 0 keeps one test's mode
        // from leaking into the next. Clearing the session and the log-in state matters to tests
        // that check Session::userId or Tt_login::everLoggedIn.
        userinfomode = 0;
        userwhmode = 0;
        userfzmode = 0;
        Session::clear();
        Tt_login::resetForTests();
    }
    // A runner left installed would capture the modal dialogs of later tests. nullptr removes it.
    void cleanup() { FormRegistry::setModalRunner(nullptr); }

    // --- rules -----------------------------------------------------------

    void addWritesTheRowWithAHashedInitialPassword()
    {
        // The fresh database already holds the administrator as userid 1, so the first added
        // employee gets userid 2.
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        EmployeeRules rules(tdb.db());
        // The padded name and code are stored trimmed, as "张三" and "z01". pym is derived from the
        // trimmed name as "zs".
        Employees::Employee e = person("  张三 ", " z01 ");
        e.sex = "男";
        e.age = 30;
        e.csrq = QDate(1994, 2, 3);
        e.jbgz = 3000.5;
        e.zw = "店员";
        const Outcome o = rules.add(e, "init123", "init123");
        QVERIFY2(o.written, qPrintable(o.message));
        QCOMPARE(o.userId, 2);
        Dataset d;
        d.open("select * from t_user_info where userid=2");
        QCOMPARE(d.asString("name"), QString("张三"));
        QCOMPARE(d.asString("userbh"), QString("z01"));
        QCOMPARE(d.asString("pym"), QString("zs"));
        // Dates come back as text in the form yyyy-MM-dd hh:mm:ss, with midnight for a date-only
        // value.
        QCOMPARE(d.asString("csrq"), QString("1994-02-03 00:00:00"));
        QVERIFY(d.value("sgrq").isNull());  // an empty date stays empty
        QCOMPARE(d.asFloat("jbgz"), 3000.5);
        // The stored pass is a hash that verifies against the typed password, never the password
        // itself. A newly added employee is flagged to change it at first log-in.
        QVERIFY(d.asString("pass") != "init123");
        QVERIFY(Passwords::verify(d.asString("pass"), "init123"));
        QVERIFY(FirstLogin::passwordChangeRequired(tdb.db(), 2));
    }

    // The log-in trims what is typed; so does the initial password: " ab "
    // typed at either place is "ab".
    void initialPasswordIsTrimmedAsAtTheLogIn()
    {
        TestDatabase tdb;
        QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
        // " ab " and "ab " both trim to "ab", so the repeat matches and the stored password is
        // "ab".
        const Outcome o = EmployeeRules(tdb.db()).add(person("张三", "z01"), " ab ", "ab ");
        QVERIFY2(o.written, qPrintable(o.message));
        for (const char *typed : {" ab ", "ab"})
            QCOMPARE(LoginRules::attempt(tdb.path(), "z01", typed, QDate::currentDate()).outcome,
                     LoginRules::Result::LoggedIn);
        // The inner blank of "a b" survives trimming, so the attempt is refused as WrongUser, the
        // outcome this log-in gives for a wrong password.
        QCOMPARE(LoginRules::attempt(tdb.path(), "z01", "a b", QDate::currentDate()).outcome,
                 LoginRules::Result::WrongUser);
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The Field values are stored as int because the data column holds int. The test compares
        // int(o.focus) against them.
        const int name = int(Outcome::Field::Name), bm = int(Outcome::Field::Department),
                  code = int(Outcome::Field::Code), pass = int(Outcome::Field::Password);
        // A name of blanks trims to empty and gets the same refusal as no name.
        QTest::newRow("no name") << " " << "全部" << "n1" << "p" << "p" << "请输入员工姓名" << name;
        QTest::newRow("no department") << "李四" << "" << "n1" << "p" << "p" << "请输入员工部门" << bm;
        QTest::newRow("no code") << "李四" << "全部" << "  " << "p" << "p" << "请输入员工编号" << code;
        // " 王五 " trims to the name seeded as userid 5, and the message quotes the trimmed name.
        QTest::newRow("duplicate name") << " 王五 " << "全部" << "n1" << "p" << "p" << "\"王五\"已经存在,请重新输入" << name;
        QTest::newRow("administrator's name") << "系统管理员" << "全部" << "n1" << "p" << "p"
                                              << "\"系统管理员\"是系统保留的名称,请重新输入" << name;
        // " W01 " trims to "W01" and still collides with the seeded "w01", so codes compare
        // without case. The message names the code as trimmed and the employee who holds it.
        QTest::newRow("duplicate code, other case and blanks") << "李四" << "全部" << " W01 " << "p" << "p"
                                                               << "编号\"W01\"已经被员工\"王五\"使用,请重新输入" << code;
        // "ADMIN" collides with the administrator's code in the same case-blind way.
        QTest::newRow("the administrator's code") << "李四" << "全部" << "ADMIN" << "p" << "p"
                                                  << "编号\"ADMIN\"已经被员工\"系统管理员\"使用,请重新输入" << code;
        QTest::newRow("no password") << "李四" << "全部" << "n1" << "" << "" << "请输入员工的初始密码" << pass;
        // Three blanks trim to nothing and are refused like an empty password, before the repeat
        // is compared.
        QTest::newRow("blanks only") << "李四" << "全部" << "n1" << "   " << "   " << "请输入员工的初始密码" << pass;
        QTest::newRow("passwords differ") << "李四" << "全部" << "n1" << "p1" << "p2"
                                          << "两次密码输入不一致，请重新输入！" << pass;
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, bm);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TestDatabase tdb;
        // The seeded employee is what the duplicate rows collide with.
        addEmployee(5, "王五", "w01");
        Employees::Employee e = person(name, code);
        e.bm = bm;
        const Outcome o = EmployeeRules(tdb.db()).add(e, password, repeat);
        QVERIFY(!o.written);
        QCOMPARE(o.message, message);
        QCOMPARE(int(o.focus), focus);
        // Two rows means the administrator plus the seeded employee, so every refusal left the
        // table unwritten.
        QCOMPARE(count("select count(*) from t_user_info"), 2);
    }

    void modify()
    {
        TestDatabase tdb;
        addEmployee(5, "王五", "w01");
        addEmployee(6, "赵六", "z01");
        // A real hash is set so that the check at the end proves modify leaves the password alone.
        Sql::exec("update t_user_info set pass=:p where userid=6", {{"p", Passwords::hash("pw")}});
        EmployeeRules rules(tdb.db());

        Employees::Employee shown;
        // shown is the snapshot that modify compares each edit against.
        QVERIFY(rules.load(6, &shown));
        // userid 1 is refused whatever the fields say.
        Outcome o = rules.modify(1, shown, person("管理员", "admin"));
        QCOMPARE(o.message, QString("【系统管理员】不能进行修改操作"));
        o = rules.modify(6, shown, person("系统管理员", "z01"));
        QCOMPARE(o.message, QString("\"系统管理员\"是系统保留的名称,请重新输入"));
        // "w01 " is trimmed before the check, so it collides with the seeded "w01" and is quoted
        // without the blank.
        o = rules.modify(6, shown, person("赵六", "w01 "));
        QCOMPARE(o.message, QString("编号\"w01\"已经被员工\"王五\"使用,请重新输入"));
        // After the three refusals, the row is still exactly as seeded.
        QCOMPARE(count("select count(*) from t_user_info where name='赵六' and userbh='z01'"), 1);

        // Another employee's name is accepted; the key and the password stay.
        Employees::Employee e = person("王五", "Z01");
        e.bz = "备注";
        o = rules.modify(6, shown, e);
        QVERIFY2(o.written, qPrintable(o.message));
        Dataset d;
        d.open("select * from t_user_info where userid=6");
        QCOMPARE(d.asString("name"), QString("王五"));
        QCOMPARE(d.asString("userbh"), QString("Z01"));
        QCOMPARE(d.asString("pym"), QString("ww"));
        QCOMPARE(d.asString("bz"), QString("备注"));
        QVERIFY(Passwords::verify(d.asString("pass"), "pw"));
    }

    // Another workstation changes the employee after this editor showed it:
    // the save writes only what was changed here; nothing changed, nothing written.
    void modifyKeepsWhatOthersChanged()
    {
        TestDatabase tdb;
        addEmployee(6, "赵六", "z01");
        EmployeeRules rules(tdb.db());
        Employees::Employee shown;
        QVERIFY(rules.load(6, &shown));
        // This write happens after load, as if from another workstation. shown still holds the old
        // salary, position and ID number.
        Sql::exec("update t_user_info set jbgz=3000.125, zw='店长', sfz='1101' where userid=6");
        Employees::Employee edited = shown;
        edited.bz = "新备注";
        edited.jt = 200;
        // Only bz and jt differ from shown, so only those two are written. The other workstation's
        // 3000.125, 店长 and 1101 survive.
        Outcome o = rules.modify(6, shown, edited);
        QVERIFY2(o.written, qPrintable(o.message));
        const QString row = "select name, userbh, zw, sfz, jbgz, jt, bz from t_user_info where userid=6";
        QCOMPARE(rowsText(row), QString("赵六|z01|店长|1101|3000.125|200|新备注"));
        Sql::exec("update t_user_info set bz='别处' where userid=6");
        // With shown equal to edited, no field differs. written is false but the message is empty,
        // which is how a save with nothing to do differs from a refusal. The outside bz stays.
        o = rules.modify(6, edited, edited);
        QVERIFY(!o.written);
        QVERIFY(o.message.isEmpty());
        QCOMPARE(rowsText(row), QString("赵六|z01|店长|1101|3000.125|200|别处"));
    }

    void removeRefusals_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("operatorId");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("message");
        // The administrator cannot be removed, whoever the operator is.
        QTest::newRow("administrator") << 1 << 5 << "" << "【系统管理员】不能进行删除操作";
        // An operator whose id equals the employee's cannot remove that employee.
        QTest::newRow("the operator logged in") << 6 << 6 << "" << "不能删除当前登录的操作员";
        // A reference from a bill header's handler, a bill line's promoter or a hand-over's
        // cashier each blocks removal. The message names the employee.
        QTest::newRow("handler of a document")
            << 6 << 1 << "insert into t_bill_header (bseqid, ywlx, jbrid) values (1, '销售出库', 6)"
            << "员工\"赵六\"已有业务单据,不能删除";
        QTest::newRow("promoter of a line")
            << 6 << 1 << "insert into t_bill_detail (bseqid, cxyid) values (1, 6)" << "员工\"赵六\"已有业务单据,不能删除";
        QTest::newRow("cashier of a hand-over")
            << 6 << 1 << "insert into t_qxjb (userid) values (6)" << "员工\"赵六\"已有业务单据,不能删除";
    }
    void removeRefusals()
    {
        QFETCH(int, userId);
        QFETCH(int, operatorId);
        QFETCH(QString, document);
        QFETCH(QString, message);
        TestDatabase tdb;
        addEmployee(6, "赵六", "z01");
        if (!document.isEmpty())
            Sql::exec(document);
        const Outcome o = EmployeeRules(tdb.db()).remove(userId, operatorId);
        QVERIFY(!o.written);
        QCOMPARE(o.message, message);
        // On every refusal the employee row remains.
        QCOMPARE(count("select count(*) from t_user_info where userid=:a", {{"a", userId}}), 1);
    }

    void removeTakesContactsAndRightsInOneTransaction()
    {
        TestDatabase tdb;
        addEmployee(6, "赵六", "z01");
        addEmployee(7, "钱七", "q01");
        for (int id : {6, 7}) {
            // Both employees get one contact row and one rights row, so the test can see that only
            // the removed employee's rows go.
            Sql::exec("insert into t_user_fz (userid, name, yddh) values (:a, 'x', '139')", {{"a", id}});
            Sql::exec("insert into t_user_qx (userid, qxmc) values (:a, '商品信息')", {{"a", id}});
        }
        // A failing last step keeps all three tables as they were.
        Sql::exec("create trigger refuse before delete on t_user_info when old.userid=7 "
                  "begin select raise(abort, 'refused'); end");
        // The abort surfaces as an SqlError thrown out of remove, not as a refused Outcome.
        QVERIFY_EXCEPTION_THROWN(EmployeeRules(tdb.db()).remove(7, 1), SqlError);
        QCOMPARE(count("select count(*) from t_user_fz where userid=7"), 1);
        QCOMPARE(count("select count(*) from t_user_qx where userid=7"), 1);

        QVERIFY(EmployeeRules(tdb.db()).remove(6, 1).written);
        QCOMPARE(count("select count(*) from t_user_info where userid=6"), 0);
        QCOMPARE(count("select count(*) from t_user_fz where userid=6"), 0);
        QCOMPARE(count("select count(*) from t_user_qx where userid=6"), 0);
        // Deleting userid 6 leaves userid 7's rights row, because the deletes are keyed by userid.
        QCOMPARE(count("select count(*) from t_user_qx where userid=7"), 1);
    }

    void search_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // The item is the search field: 0 is pinyin, 1 is the key and 2 is the name. exact picks
        // rb2 over rb1. " zs " is trimmed, and both seeded employees carry pym "zs".
        QTest::newRow("pinyin fuzzy") << 0 << false << " zs " << QStringList{"张三", "张山"};
        QTest::newRow("pinyin exact") << 0 << true << "zs" << QStringList{"张三", "张山"};
        // Among userids 1, 5, 6 and 7, only 5 contains "5".
        QTest::newRow("key fuzzy") << 1 << false << "5" << QStringList{"张三"};
        // An empty fuzzy search lists everyone, the administrator included. An empty exact search
        // lists no one.
        QTest::newRow("key empty fuzzy lists all") << 1 << false << "" << QStringList{"系统管理员", "张三", "张山", "李四"};
        QTest::newRow("key empty exact lists none") << 1 << true << "" << QStringList{};
        QTest::newRow("name fuzzy") << 2 << false << "张" << QStringList{"张三", "张山"};
        // An exact name search for "张" matches no whole name.
        QTest::newRow("name exact") << 2 << true << "张" << QStringList{};
        // A single quote is taken as text to match. It finds nothing and shows no error, which the
        // check of script.shown confirms.
        QTest::newRow("quote in text") << 2 << false << "'" << QStringList{};
    }
    void search()
    {
        QFETCH(int, item);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        TestDatabase tdb;
        addEmployee(5, "张三", "a");
        addEmployee(6, "张山", "b");
        addEmployee(7, "李四", "c");
        // addEmployee leaves pym empty, so two rows get "zs" to give the pinyin search two hits.
        Sql::exec("update t_user_info set pym='zs' where userid in (5, 6)");
        userinfomode = 2;
        Dialogs::Script script;
        Tt_user_info form;
        form.show();
        form.cbb2->setCurrentIndex(item);
        (exact ? form.rb2 : form.rb1)->setChecked(true);
        form.cxtxtdt1->setText(text);
        form.btn8->click();
        QStringList listed;
        for (int row = 0; row < form.cxgrd1->viewRowCount(); ++row)
            listed << form.cxgrd1->sourceModel()->data(form.cxgrd1->sourceModel()->index(form.cxgrd1->datasetRow(row), 2)).toString();
        listed.sort();
        names.sort();
        QCOMPARE(listed, names);
        // The footer under the name column counts the listed rows, for example "记录:2" for the two
        // pinyin hits.
        QCOMPARE(form.cxgrd1->footerText("name"), QString("记录:%1").arg(names.size()));
        QVERIFY(script.shown.isEmpty());
    }

    void keySearchTakesOnlyWholeNumbers()
    {
        TestDatabase tdb;
        userinfomode = 2;
        Dialogs::Script script;
        Tt_user_info form;
        form.show();
        form.cbb2->setCurrentIndex(1);
        // Choosing the search item is saved to the config under CHAXUN/USERINFOCHAXUN.
        QVERIFY(Config::exists());  // the choice is remembered
        QCOMPARE(Config::ini().readString("CHAXUN", "USERINFOCHAXUN"), QString("按[代号]"));
        form.cxtxtdt1->setFocus();
        // In key mode the box drops the letter, so "1a2" becomes "12".
        QTest::keyClicks(form.cxtxtdt1, "1a2");
        QCOMPARE(form.cxtxtdt1->text(), QString("12"));
        // 99999999999 is beyond a 32-bit int, whose largest value is 2147483647, so Enter shows
        // the refusal and lists nothing.
        form.cxtxtdt1->setText("99999999999");
        QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
        QCOMPARE(script.lastText(), QString("\"99999999999\"不是有效的整数"));
        QCOMPARE(form.cxgrd1->viewRowCount(), 0);
    }

    // --- forms driven as an operator would ---------------------------------

    // The pay boxes typed by the operator: never negative, never beyond 100
    // million, and an emptied box is refused by its name with nothing written.
    void payBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // A stored value containing '|' means the save succeeds. Anything else is the one message
        // expected.
        QTest::addColumn<QString>("stored");  // jbgz|jt, or the refusal
        QTest::newRow("salary -5") << "cxclcdt2" << "-5" << "基本工资必须是数字";  // the box keeps only the "-"
        QTest::newRow("allowance -5") << "cxclcdt3" << "-5" << "津贴必须是数字";
        QTest::newRow("salary emptied") << "cxclcdt2" << "" << "请输入基本工资";
        QTest::newRow("allowance emptied") << "cxclcdt3" << "" << "请输入津贴";
        QTest::newRow("allowance point") << "cxclcdt3" << "." << "津贴必须是数字";
        // Twenty-two nines end up stored as 99999999.
        QTest::newRow("salary of 22 nines") << "cxclcdt2" << QString(22, '9') << "99999999|0";
        // The box drops the "e", so "1e308" is stored as 1308.
        QTest::newRow("salary 1e308") << "cxclcdt2" << "1e308" << "1308|0";
        QTest::newRow("salary 2500.5") << "cxclcdt2" << "2500.5" << "2500.5|0";
    }
    void payBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestDatabase tdb;
        Dialogs::Script script;
        userwhmode = 1;
        Tt_user_wh editor;
        activateWindow(&editor);
        // Name, department, code and matching initial passwords are filled so that only the pay
        // box decides whether the save passes.
        editor.cxtxtdt1->setText("孙八");
        editor.cbb2->setEditText("全部");
        editor.cxtxtdt4->setText("s08");
        editor.cxtxtdt5->setText("start1");
        editor.cxtxtdt6->setText("start1");
        auto *pay = editor.findChild<QDoubleSpinBox *>(box);
        pay->setFocus();
        // Ctrl+A then Delete empties the box, so the typed text replaces its value instead of
        // adding to it.
        QTest::keyClick(pay, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pay, Qt::Key_Delete);
        QTest::keyClicks(pay, text);
        editor.btn1->click();
        if (stored.contains('|')) {
            QCOMPARE(script.texts().join(';'), QString());
            // SQLite renders reals with ".0", so "2500.5|0.0" becomes "2500.5|0" after the ".0|"
            // and trailing ".0" are stripped.
            QCOMPARE(Sql::scalar("select jbgz || '|' || jt from t_user_info where name='孙八'").toString()
                         .replace(".0|", "|").remove(QRegularExpression("\\.0$")),
                     stored);
        } else {
            QCOMPARE(script.texts(), QStringList{stored});
            // A refusal puts focus back on the box it names and writes no row.
            QCOMPARE(editor.focusWidget(), static_cast<QWidget *>(pay));
            QCOMPARE(count("select count(*) from t_user_info where name='孙八'"), 0);
        }
    }

    void addModifyAndDeleteThroughTheForms()
    {
        TestDatabase tdb;
        // A department under the root gives the department picker something to choose.
        Sql::exec("insert into t_bmfl (bmmc, parentname, IsBase, bz) values ('销售部', '全部', 0, '')");
        Session::start(1, "系统管理员", tdb.path(), QString());
        userinfomode = 2;
        Dialogs::Script script;
        QStringList opened;
        std::function<void(QDialog *)> drive;
        // The runner records each modal dialog's class, shows it and hands it to whichever drive
        // lambda the current phase has set. The dialog counts as done when the runner returns, so
        // each drive closes its editor itself.
        FormRegistry::setModalRunner([&](QDialog *d) {
            opened << d->metaObject()->className();
            d->show();
            if (drive)
                drive(d);
        });
        Tt_user_info list;
        list.show();
        // In mode 2 the pick button is hidden and the salary column is shown, the reverse of the
        // picker modes.
        QVERIFY(list.btn21->isHidden());
        QVERIFY(list.cxgrd1->isColumnVisible("jbgz"));

        // 新增: the department comes from the department picker.
        drive = [&](QDialog *d) {
            // The editor's btn8 opens the department picker through the same runner, nested inside
            // the editor's call. That is why opened lists Tt_user_wh before Tt_flwh. btn5 hands
            // the chosen department back to cbb2.
            if (auto *tree = qobject_cast<Tt_flwh *>(d)) {
                tree->tv1->setCurrentItem(tree->tv1->findItems("销售部", Qt::MatchRecursive).first());
                tree->btn5->click();
                return;
            }
            auto *editor = qobject_cast<Tt_user_wh *>(d);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QString("新增"));
            QVERIFY(editor->lbl1->text().contains("首次登录时必须修改初始密码"));
            editor->cxtxtdt1->setText("孙八");
            editor->btn8->click();
            QCOMPARE(editor->cbb2->currentText(), QString("销售部"));
            editor->cxtxtdt4->setText("s08");
            editor->cbb1->setCurrentText("女");
            editor->cxclcdt1->setValue(25);
            editor->cxclcdt2->setValue(2500);
            Tt_user_wh::setDate(editor->cxdtdt2, QDate(2024, 3, 1));
            editor->cxtxtdt3->setText("新人");
            // Blanks around the initial password go, as at every log-in.
            editor->cxtxtdt5->setText(" start1 ");
            editor->cxtxtdt6->setText("start1  ");
            editor->btn1->click();
            // The editor stays open for the next employee, person boxes emptied.
            QCOMPARE(editor->cxtxtdt1->text(), QString());
            QCOMPARE(editor->cxclcdt1->value(), 0);
            QCOMPARE(editor->cbb2->currentText(), QString("销售部"));
            QCOMPARE(editor->cxtxtdt4->text(), QString("s08"));
            QVERIFY(!Tt_user_wh::dateOf(editor->cxdtdt2).isValid());
            // The same name again is refused with the same reset.
            editor->cxtxtdt1->setText("孙八");
            editor->cxtxtdt4->setText("s09");
            editor->cxtxtdt5->setText("x");
            editor->cxtxtdt6->setText("x");
            editor->btn1->click();
            // The second add of the same name is refused with the duplicate-name message.
            QCOMPARE(script.lastText(), QString("\"孙八\"已经存在,请重新输入"));
            editor->close();
        };
        list.btn5->click();
        QCOMPARE(opened, QStringList({"Tt_user_wh", "Tt_flwh"}));
        QCOMPARE(count("select count(*) from t_user_info where name='孙八'"), 1);
        Dataset row;
        row.open("select * from t_user_info where name='孙八'");
        const int id = int(row.asInteger("userid"));
        QCOMPARE(row.asString("bm"), QString("销售部"));
        QCOMPARE(row.asString("sex"), QString("女"));
        QCOMPARE(row.asInteger("age"), 25);
        QCOMPARE(row.asFloat("jbgz"), 2500.0);
        QCOMPARE(row.asString("sgrq"), QString("2024-03-01 00:00:00"));
        QCOMPARE(row.asString("bz"), QString("新人"));
        QVERIFY(Passwords::verify(row.asString("pass"), "start1"));
        // After the editor closes, the list's dataset stands on the newly added row.
        QCOMPARE(t_dm->qryuserinfo->asInteger("userid"), id);  // the list stands on the new row

        // 修改 of the administrator is refused; of the new employee, the form is filled.
        selectEmployee(list, 1);
        opened.clear();
        list.btn6->click();
        QCOMPARE(script.lastText(), QString("【系统管理员】不能进行修改操作"));
        QVERIFY(opened.isEmpty());
        selectEmployee(list, id);
        drive = [&](QDialog *d) {
            auto *editor = qobject_cast<Tt_user_wh *>(d);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QString("修改"));
            // In 修改 the password box is hidden. The check at the end shows the save left the hash
            // verifying "start1".
            QVERIFY(editor->cxtxtdt5->isHidden());
            QCOMPARE(editor->cxtxtdt1->text(), QString("孙八"));
            QCOMPARE(editor->cbb2->currentText(), QString("销售部"));
            QCOMPARE(editor->cxclcdt2->value(), 2500.0);
            QCOMPARE(Tt_user_wh::dateOf(editor->cxdtdt2), QDate(2024, 3, 1));
            QVERIFY(!Tt_user_wh::dateOf(editor->cxdtdt1).isValid());
            editor->cxtxtdt1->setText("孙捌");
            // The administrator's code collides and is refused. The next try with "s8" is saved.
            editor->cxtxtdt4->setText("admin");
            editor->btn1->click();
            QCOMPARE(script.lastText(), QString("编号\"admin\"已经被员工\"系统管理员\"使用,请重新输入"));
            editor->cxtxtdt4->setText("s8");
            editor->btn1->click();
            editor->close();
        };
        list.btn6->click();
        row.open("select * from t_user_info where userid=:a", {{"a", id}});
        QCOMPARE(row.asString("name"), QString("孙捌"));
        QCOMPARE(row.asString("userbh"), QString("s8"));
        // The start date, not touched in this edit, keeps its value.
        QCOMPARE(row.asString("sgrq"), QString("2024-03-01 00:00:00"));
        QVERIFY(Passwords::verify(row.asString("pass"), "start1"));

        // A contact row, then 删除 asks and takes the contact rows along.
        selectEmployee(list, id);
        drive = [&](QDialog *d) {
            auto *editor = qobject_cast<Tt_user_fz *>(d);
            QVERIFY(editor);
            QCOMPARE(editor->cxtxtdt8->text(), QString("孙捌"));
            // The mobile number is stored trimmed, which the query below matches as '13900000000'.
            editor->cxtxtdt2->setText(" 13900000000 ");
            editor->cbb2->setCurrentText("本科");
            editor->btn1->click();
            editor->close();
        };
        list.btn4->click();
        QCOMPARE(count("select count(*) from t_user_fz where userid=:a and yddh='13900000000' and xl='本科'",
                       {{"a", id}}),
                 1);
        // Selecting again reloads the contact grid and its caption for this employee.
        selectEmployee(list, id);
        QCOMPARE(list.lbl1->text(), QString("\"孙捌\"联系信息:"));
        QCOMPARE(list.cxgrd2->viewRowCount(), 1);

        // The No answer keeps the employee. The next click deletes both the employee and the
        // contact rows, so its question was accepted.
        script.answer(Dialogs::Answer::No);
        list.btn7->click();
        QCOMPARE(script.lastText(), QString("确定删除员工\"孙捌\"信息吗?"));
        QCOMPARE(script.lastCaption(), QString("小提示"));
        QCOMPARE(count("select count(*) from t_user_info where userid=:a", {{"a", id}}), 1);
        list.btn7->click();
        QCOMPARE(count("select count(*) from t_user_info where userid=:a", {{"a", id}}), 0);
        QCOMPARE(count("select count(*) from t_user_fz where userid=:a", {{"a", id}}), 0);

        // The operator logged in is not deleted.
        selectEmployee(list, 1);
        list.btn7->click();
        QCOMPARE(script.lastText(), QString("【系统管理员】不能进行删除操作"));
    }

    // Clicking a department lists the employees of that department and of its child departments.
    // For 门店 that is 甲 of 门店 and 乙 of 一店, two rows, but not 丙 of 财务. edt11 and edt17 then show the
    // department and its parent.
    void departmentTreeFiltersTheList()
    {
        TestDatabase tdb;
        Sql::exec("insert into t_bmfl (bmmc, parentname, IsBase, bz) values ('门店', '全部', 0, ''), "
                  "('一店', '门店', 0, ''), ('财务', '全部', 0, '')");
        addEmployee(5, "甲", "a", "门店");
        addEmployee(6, "乙", "b", "一店");
        addEmployee(7, "丙", "c", "财务");
        userinfomode = 2;
        Dialogs::Script script;
        Tt_user_info form;
        form.show();
        form.tv1->setCurrentItem(form.tv1->findItems("门店", Qt::MatchRecursive).first());
        form.tv1Click();
        QCOMPARE(form.cxgrd1->viewRowCount(), 2);
        QCOMPARE(form.edt11->text(), QString("门店"));
        QCOMPARE(form.edt17->text(), QString("全部"));
    }

    // A contact row changed here keeps what another workstation changed in
    // its other boxes meanwhile.
    void contactChangeKeepsWhatOthersChanged()
    {
        TestDatabase tdb;
        addEmployee(6, "赵六", "z01");
        EmployeeRules rules(tdb.db());
        Employees::Contact shown;
        shown.userid = 6;
        shown.name = "赵六";
        shown.bgdh = "010-1";
        // addContact returns the new row's ID, which keys both the outside update and
        // modifyContact.
        const qint64 id = rules.addContact(shown);
        Sql::exec("update t_user_fz set email='z@b.cn', bgdh='010-2' where ID=:id", {{"id", id}});
        Employees::Contact edited = shown;
        edited.yddh = " 139 ";
        // Only yddh differs from shown, so it alone is written, trimmed to "139". The outside bgdh
        // and email stay.
        rules.modifyContact(id, shown, edited);
        QCOMPARE(rowsText("select bgdh, yddh, email from t_user_fz"), QString("010-2|139|z@b.cn"));
    }

    // The editor in 修改 while another workstation changes the employee: the
    // save writes only the box changed here, and a pay with more places than
    // its box shows stays exact.
    void editorKeepsWhatOthersChanged()
    {
        TestDatabase tdb;
        Session::start(1, "系统管理员", tdb.path(), QString());
        addEmployee(6, "赵六", "z01");
        // 2500.125 has more decimal places than the salary box shows. Because the box is never
        // edited, that salary is never written back.
        Sql::exec("update t_user_info set jbgz=2500.125, jt=100 where userid=6");
        // The editor is built only after the shared dataset stands on userid 6, the employee it
        // shows in mode 2.
        t_dm->qryuserinfo->open("select * from t_user_info where userid=6");
        userwhmode = 2;
        Tt_user_wh editor;
        editor.show();
        Sql::exec("update t_user_info set zw='店长', jt=150 where userid=6");
        editor.cxtxtdt3->setText("新备注");
        Dialogs::Script script;
        editor.btn1->click();
        QCOMPARE(script.texts(), QStringList());
        const QString row = "select name, zw, jbgz, jt, bz from t_user_info where userid=6";
        QCOMPARE(rowsText(row), QString("赵六|店长|2500.125|150|新备注"));
        // Saved again untouched: nothing is written.
        Sql::exec("update t_user_info set bz='别处' where userid=6");
        // The second save finds nothing changed against what the editor showed, so the outside bz
        // stays.
        editor.btn1->click();
        QCOMPARE(rowsText(row), QString("赵六|店长|2500.125|150|别处"));
    }

    // The 部门 combo lists the departments, on a new install its root: Esc on
    // the open list closes the list and keeps the editor with what was typed.
    // A department is picked, never typed.
    void departmentListOpensAndEscClosesOnlyIt()
    {
        TestDatabase tdb;
        Session::start(1, "系统管理员", tdb.path(), QString());
        userwhmode = 1;
        Tt_user_wh editor;
        editor.show();
        editor.cxtxtdt1->setText("孙捌");
        // escapeFromOpenList gives back the items the opened list held. A new install lists only
        // the root.
        QCOMPARE(escapeFromOpenList(&editor, editor.cbb2), QStringList{"全部"});
        QCOMPARE(editor.cxtxtdt1->text(), QString("孙捌"));
        QVERIFY(editor.isVisible());
        Sql::exec("insert into t_bmfl (bmmc, parentname, IsBase, bz) values ('销售部', '全部', 0, '')");
        // The list is read again each time it opens, so the department inserted meanwhile appears.
        QCOMPARE(escapeFromOpenList(&editor, editor.cbb2), (QStringList{"全部", "销售部"}));
        QVERIFY(editor.isVisible());
        editor.cbb2->setFocus();
        // The typed "cw" is not taken, and the current text stays empty.
        QTest::keyClicks(editor.cbb2, "cw");
        QCOMPARE(editor.cbb2->currentText(), QString());
        // An Esc without the list open still closes the editor.
        QTest::keyClick(editor.cbb2, Qt::Key_Escape);
        QVERIFY(!editor.isVisible());
    }

    // Every picker mode writes the chosen employee into its opener.
    void pickerModes_data()
    {
        // Each row gives the picker mode, the opener's class, the control that receives the name,
        // and the control that should then hold focus. An empty focus is not checked.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("focus");
        QTest::newRow("1") << 1 << "Tt_buy_rk" << "cxtxtdt3" << "";
        QTest::newRow("3") << 3 << "Tt_buy_th" << "cxtxtdt3" << "";
        QTest::newRow("4") << 4 << "Tt_sale_ck" << "cxtxtdt3" << "";
        QTest::newRow("5") << 5 << "Tt_sale_th" << "cxtxtdt3" << "";
        QTest::newRow("6") << 6 << "Tt_check_ck" << "cxtxtdt3" << "";
        QTest::newRow("7") << 7 << "Tt_check_rk" << "cxtxtdt3" << "";
        QTest::newRow("9") << 9 << "TFrmLogin" << "cxtxtdt5" << "cxtxtdt4";
        QTest::newRow("10") << 10 << "Tt_sale_ls_th" << "cxtxtdt5" << "cxtxtdt3";
        QTest::newRow("11") << 11 << "Tt_yfjs_detail" << "cxtxtdt3" << "cxclcdt3";
        QTest::newRow("12") << 12 << "Tt_ysjs_detail" << "cxtxtdt3" << "cxclcdt3";
        QTest::newRow("13") << 13 << "Tt_store_yd" << "cxtxtdt3" << "cxtxtdt4";
        QTest::newRow("14") << 14 << "Tt_sale_dd" << "cxtxtdt3" << "cxtxtdt2";
        QTest::newRow("15") << 15 << "Tt_buy_dd" << "cxtxtdt3" << "cxtxtdt2";
        QTest::newRow("16") << 16 << "Tt_yd_rk" << "cxtxtdt3" << "cxtxtdt2";
        QTest::newRow("17") << 17 << "Tt_yd_ck" << "cxtxtdt3" << "cxtxtdt2";
        QTest::newRow("18") << 18 << "Tt_yh_cq" << "cxtxtdt2" << "cxtxtdt2";
        QTest::newRow("19") << 19 << "Tt_dwjr" << "cxtxtdt2" << "cxtxtdt2";
        QTest::newRow("20") << 20 << "Tt_dwjc" << "cxtxtdt2" << "cxtxtdt2";
        QTest::newRow("21") << 21 << "Tt_qtsr" << "cxtxtdt2" << "cxtxtdt2";
        QTest::newRow("22") << 22 << "Tt_qtzc" << "cxtxtdt2" << "cxtxtdt2";
        QTest::newRow("23") << 23 << "Tt_bill_zk" << "cxtxtdt3" << "cxtxtdt3";
        QTest::newRow("25") << 25 << "Tt_cfkb" << "cxtxtdt4" << "cxtxtdt1";
        QTest::newRow("26") << 26 << "Tt_cfkb" << "cxtxtdt3" << "rzbtbtn1";
        QTest::newRow("27") << 27 << "Tt_cfkb" << "cxtxtdt10" << "cxtxtdt12";
    }
    void pickerModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, form);
        QFETCH(QString, control);
        QFETCH(QString, focus);
        TestDatabase tdb;
        addEmployee(5, "张三", "z01");
        addEmployee(6, "李四", "l01");
        Opener opener(form);
        opener.show();
        userinfomode = mode;
        Dialogs::Script script;
        Tt_user_info picker(&opener);
        picker.show();
        QCOMPARE(picker.windowTitle(), QString("员工选择"));
        QCOMPARE(picker.cxlbl5->text(), QString("员工选择"));
        QVERIFY(!picker.btn21->isHidden());
        QVERIFY(!picker.cxgrd1->isColumnVisible("jbgz") && !picker.cxgrd1->isColumnVisible("jt"));
        // Modes 8 and above hide the maintenance buttons and the panel, and lower modes show them.
        // Mode 7 shows them, mode 9 hides them.
        const bool slim = mode >= 8;
        for (QWidget *w : std::initializer_list<QWidget *>{picker.btn2, picker.btn5, picker.btn6, picker.btn7,
                                                          picker.btn4, picker.btn16, picker.btn17, picker.btn12,
                                                          picker.btn13, picker.btn14, picker.pnl4})
            QCOMPARE(w->isHidden(), slim);
        // Three rows are listed: the administrator and the two seeded employees.
        QCOMPARE(picker.cxgrd1->viewRowCount(), 3);
        selectEmployee(picker, 6);
        // Double-click, Enter and the button all pick; here the double-click.
        emit picker.cxgrd1->doubleClicked(picker.cxgrd1->currentViewRow());
        // The picked employee's name lands in the opener's control and the picker hides.
        QCOMPARE(opener.text(control), QString("李四"));
        QVERIFY(!picker.isVisible());
        if (!focus.isEmpty())
            QCOMPARE(opener.focusWidget(), opener.findChild<QWidget *>(focus));
    }

    // From a document's picker, 新增, 修改 and 删除 of employees, contacts and
    // departments need the right of the employee list of the main menu; from
    // the menu they need none.
    void maintenanceInPickerNeedsTheRight()
    {
        TestDatabase tdb;
        addEmployee(6, "李四", "l01");
        // The operator logged in is userid 6, who holds no rights rows.
        Session::start(6, "李四", tdb.path(), QString());
        QStringList opened;
        // This runner only records. A dialog that got past the rights check would appear in
        // opened.
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        Opener opener("Tt_buy_rk");
        opener.show();
        userinfomode = 1;
        Dialogs::Script script;
        Sql::exec("insert into t_user_fz (userid, name, bgdh) values (6, '李四', '010-1')");
        Tt_user_info picker(&opener);
        picker.show();
        selectEmployee(picker, 6);
        // Selecting the employee loads the contact row, so the contact buttons have a row to act
        // on.
        QCOMPARE(t_dm->qryuserfz->recordCount(), 1);
        // Selecting the tree's root gives the department buttons a target.
        picker.tv1->setCurrentItem(picker.tv1->topLevelItem(0));
        // The records, their contacts (联系信息 新增/修改/删除) and the
        // department panel (新增/修改/删除).
        for (QPushButton *b : {picker.btn5, picker.btn6, picker.btn7, picker.btn4, picker.btn16, picker.btn17,
                               picker.btn1, picker.btn18, picker.btn19}) {
            script.shown.clear();
            b->click();
            QCOMPARE(script.texts(), QStringList{QStringLiteral("您没有[用户维护]权限，请联系系统管理赋予权限")});
            QVERIFY(picker.edt11->isReadOnly());
        }
        QVERIFY(opened.isEmpty());
        QCOMPARE(Sql::scalar("select count(*) from t_user_fz").toInt(), 1);
        // No department was added, changed or deleted: only the root remains.
        QCOMPARE(Sql::scalar("select group_concat(bmmc) from t_bmfl").toString(), QStringLiteral("全部"));
        // With the right granted, 新增 opens the editor in mode 1.
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '用户维护')");
        picker.btn5->click();
        QCOMPARE(opened, QStringList{"Tt_user_wh"});
        QCOMPARE(userwhmode, 1);

        // In the main-menu mode the same button opens the editor with no rights row at all.
        userinfomode = 2;
        Sql::exec("delete from t_user_qx");
        Tt_user_info list;
        list.show();
        script.shown.clear();
        list.btn5->click();
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(opened.size(), 2);
    }

    void attendancePickWritesCodeNameAndStatus()
    {
        TestDatabase tdb;
        addEmployee(6, "李四", "l01");
        Opener opener("Tt_ygkq");
        opener.show();
        // Mode 24 is the attendance form's pick, and the Enter key picks.
        userinfomode = 24;
        Tt_user_info picker(&opener);
        picker.show();
        selectEmployee(picker, 6);
        picker.cxgrd1->view()->setFocus();
        QTest::keyClick(picker.cxgrd1->view(), Qt::Key_Return);
        // The code goes into the combo, the name into lbl18, and the status line into lbl11, which
        // is then shown.
        QCOMPARE(opener.text("cbb1"), QString("l01"));
        QCOMPARE(opener.text("lbl18"), QString("李四"));
        QCOMPARE(opener.text("lbl11"), QString("员工:李四正在进行考勤操作..."));
        QVERIFY(!opener.findChild<QLabel *>("lbl11")->isHidden());
    }

    void mainMenuModeDoesNotPick()
    {
        TestDatabase tdb;
        addEmployee(6, "李四", "l01");
        Opener opener("Tt_buy_rk");
        userinfomode = 2;
        Tt_user_info form;
        form.show();
        selectEmployee(form, 6);
        // In mode 2 neither the double-click nor Enter picks. The form stays open, the opener's
        // control stays empty and focus remains in the search box.
        emit form.cxgrd1->doubleClicked(form.cxgrd1->currentViewRow());
        form.cxgrd1->view()->setFocus();
        QTest::keyClick(form.cxgrd1->view(), Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(opener.text("cxtxtdt3"), QString());
        QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    }

    void modeOutsideTheListShowsNothing()
    {
        TestDatabase tdb;
        // 28 lies outside the picker modes listed above, and the grid then shows no rows.
        userinfomode = 28;
        Tt_user_info form;
        form.show();
        QCOMPARE(form.cxgrd1->viewRowCount(), 0);
    }

    // The log-in's picker: before anyone logged in, no personal data is read or shown.
    void loginPickerShowsNoPersonalData()
    {
        TestDatabase tdb;
        addEmployee(6, "李四", "l01");
        Sql::exec("insert into t_user_fz (userid, name, yddh) values (6, '李四', '139')");
        Dialogs::Script script;
        QStringList visible;
        QStringList fields;
        bool contactsHidden = false;
        // Inside the runner the picker is inspected while open: its visible columns, the field
        // names of the shared dataset and whether the contact grid and its button are shown. Then
        // userid 6 is picked with btn21.
        FormRegistry::setModalRunner([&](QDialog *d) {
            auto *picker = qobject_cast<Tt_user_info *>(d);
            QVERIFY(picker);
            picker->show();
            for (const GridColumn &c : picker->cxgrd1->visibleColumns())
                visible << c.field;
            fields = t_dm->qryuserinfo->fieldNames();
            contactsHidden = !picker->cxgrd2->isVisibleTo(picker) && !picker->btn3->isVisibleTo(picker);
            selectEmployee(*picker, 6);
            picker->btn21->click();
        });
        Tt_login login;
        login.show();
        login.findChild<QPushButton *>("btn4")->click();
        // The log-in's picker button opens the picker in mode 8.
        QCOMPARE(userinfomode, 8);
        QCOMPARE(visible, QStringList({"bm", "userbh", "name"}));
        for (const QString &field : fields)
            QVERIFY2(QStringList({"userid", "userbh", "name", "bm"}).contains(field), qPrintable(field));
        QVERIFY(contactsHidden);
        // The pick fills the code box and the name label, then moves focus to the password box.
        QCOMPARE(login.findChild<QLineEdit *>("cxtxtdt1")->text(), QString("l01"));
        QCOMPARE(login.findChild<QLabel *>("lbl3")->text(), QString("李四"));
        QCOMPARE(login.focusWidget(), login.findChild<QLineEdit *>("cxtxtdt2"));
    }

    // A new employee logs in with the initial password and must change it first.
    void firstLogInForcesThePasswordChange()
    {
        TestDatabase tdb;
        QVERIFY(EmployeeRules(tdb.db()).add(person("周九", "zj"), "first", "first").written);
        Session::start(1, "系统管理员", tdb.path(), QString());
        Dialogs::Script script;
        std::function<void(Tt_mm *)> atPasswordChange;
        int changes = 0;
        FormRegistry::setModalRunner([&](QDialog *d) {
            auto *mm = qobject_cast<Tt_mm *>(d);
            QVERIFY(mm);
            ++changes;
            mm->show();
            atPasswordChange(mm);
        });
        // logIn types the code in upper case, "ZJ" against the stored "zj", so the log-in matches
        // codes without case. It returns whether the attempt ended logged in.
        auto logIn = [&](const QString &password) {
            Tt_login login;
            login.show();
            login.findChild<QLineEdit *>("cxtxtdt1")->setText("ZJ");
            login.findChild<QLineEdit *>("cxtxtdt2")->setText(password);
            login.findChild<QPushButton *>("btn1")->click();
            return login.outcome() == Tt_main::LoginOutcome::LoggedIn;
        };

        // Closed without a change: the log-in does not complete, the session stays.
        atPasswordChange = [](Tt_mm *mm) { mm->close(); };
        QVERIFY(!logIn("first"));
        QCOMPARE(changes, 1);
        QCOMPARE(script.texts().mid(script.texts().size() - 2),
                 QStringList({"您是首次登录，请先修改初始密码", "未修改初始密码，不能登录"}));
        QCOMPARE(Session::userId(), 1);
        QVERIFY(!Tt_login::everLoggedIn());

        // Keeping the initial password is refused; a new one completes the log-in.
        atPasswordChange = [&](Tt_mm *mm) {
            mm->findChild<QLineEdit *>("cxtxtdt1")->setText("first");
            mm->findChild<QLineEdit *>("cxtxtdt2")->setText("first");
            mm->findChild<QLineEdit *>("cxtxtdt3")->setText("first");
            mm->findChild<QPushButton *>("btn1")->click();
            QCOMPARE(script.lastText(), QString("请设置一个不同于初始密码的新密码！"));
            mm->findChild<QLineEdit *>("cxtxtdt2")->setText("mine");
            mm->findChild<QLineEdit *>("cxtxtdt3")->setText("mine");
            mm->findChild<QPushButton *>("btn1")->click();
            mm->close();
        };
        QVERIFY(logIn("first"));
        QCOMPARE(changes, 2);
        QCOMPARE(Session::userName(), QString("周九"));
        // Once the change is saved, the first-login flag is cleared for userid 2.
        QVERIFY(!FirstLogin::passwordChangeRequired(tdb.db(), 2));

        // From then on the new password logs in directly.
        QVERIFY(!logIn("first"));
        QVERIFY(logIn("mine"));
        QCOMPARE(changes, 2);
    }

    void rightsButton()
    {
        TestDatabase tdb;
        addEmployee(6, "李四", "l01");
        userinfomode = 2;
        Dialogs::Script script;
        QStringList opened;
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        Tt_user_info form;
        form.show();
        // The administrator opens the rights editor without holding the right.
        Sql::exec("delete from t_user_qx where userid=1");
        Session::start(1, "系统管理员", tdb.path(), QString());
        form.btn2->click();
        QCOMPARE(opened, QStringList{"Tt_user_qx"});
        // Another operator needs "权限管理".
        Session::start(6, "李四", tdb.path(), QString());
        form.btn2->click();
        QCOMPARE(script.lastText(), QString("您没有[权限管理]权限，请联系系统管理赋予权限"));
        QCOMPARE(opened.size(), 1);
        Sql::exec("insert into t_user_qx (userid, qxmc) values (6, '权限管理')");
        form.btn2->click();
        QCOMPARE(opened.size(), 2);
    }

    void exportAndTemplates()
    {
        TestDatabase tdb;
        // The config is written before the form is built.
        tdb.folder().writeConfig("[PRINTS]\nPRINTS=0\n");
        addEmployee(6, "李四", "l01");
        Sql::exec("insert into t_user_fz (userid, name, yddh) values (6, '李四', '13900000000')");
        userinfomode = 2;
        Dialogs::Script script;
        Tt_user_info form;
        form.show();
        const QString file = tdb.filePath("员工.txt");
        // The script answers the save-file dialog with this path, and the export writes every
        // listed employee there, the administrator included.
        script.choosePath(file);
        form.btn14->click();
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY(text.contains("李四") && text.contains("l01") && text.contains("系统管理员"));
        QCOMPARE(script.fileCaptions, QStringList{"导出为"});

        RecordingPresenter presenter;
        PrintTemplates::setPresenter(&presenter);
        form.btn3->click();  // 刷新: every contact row
        QStringList captions;
        // Separators are recorded as "-", so the menu reads as two design items, a separator and
        // two print items.
        for (QAction *a : form.pm1->actions())
            captions << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(captions, QStringList({"<员工信息表>设计", "<员工联系表>设计", "-", "<员工信息表>打印", "<员工联系表>打印"}));
        for (QAction *a : form.pm1->actions())
            if (!a->isSeparator())
                a->trigger();
        PrintTemplates::setPresenter(nullptr);
        // Each item reaches the presenter with its template name and dataset. With PRINTS=0 in the
        // config, the print items come out as previews.
        QCOMPARE(presenter.calls, QStringList({"design 用户信息 qryuserinfo", "design 用户联络信息 qryuserfz",
                                               "preview 用户信息 qryuserinfo", "preview 用户联络信息 qryuserfz"}));
        // The design run leaves a template file on disk under the template's name.
        QVERIFY(QFile::exists(PrintTemplates::templatePath("用户信息")));
    }

    void openedByNameFromTheRegistry()
    {
        // Each of the three forms must be known to the registry by its class name so that other
        // forms can open it by name.
        for (const char *form : {"Tt_user_info", "Tt_user_wh", "Tt_user_fz"})
            QVERIFY2(FormRegistry::contains(form), form);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT test class lives in
// this .cpp file.
QTEST_MAIN(TestEmployees)
#include "tst_employees.moc"
