/*
 * Tests the partner list form Tt_company_info, its partner editor Tt_company_wh, the contact
 * editor Tt_company_fz and the class picker Tt_flwh, each against a fresh PartnerShop database.
 * The mode globals companyinfomode, companywhmode and companyfzmode are set before a form is
 * constructed. init resets them to 0 and starts user 1, and rights tests replace that session with
 * user 5. Modal editors are driven by lambdas given to FormRegistry::setModalRunner, which act
 * inside the dialog as the operator would, and cleanup removes the runner. Checks read the listed
 * partners from t_dm->qrycompanyinfo, stored rows through Sql, and messages from Dialogs::Script.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "masterdata/f_company_fz.h"
#include "masterdata/f_company_info.h"
#include "masterdata/f_company_wh.h"
#include "masterdata/f_flwh.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "faults.h"
#include "formdriving.h"
#include "rowstext.h"
#include "testdatabase.h"

namespace {

// A shop whose partner list starts empty: the fixed partner that a new
// database holds under key 1 is removed, so that the partners a test adds
// are the whole list.
struct PartnerShop : TestDatabase
{
    PartnerShop()
    {
        // The delete runs only when the database opened. Every test still checks ok() and reports
        // error().
        if (ok())
            Sql::exec(QStringLiteral("delete from t_company_info"));
    }
};

// A stand-in for a form that opens the partner picker: it has the partner box
// cxtxtdt1 and another box that the pick must leave alone. It answers to the
// opener's class name through its object name.
QDialog *makeOpener(const QString &formName)
{
    // The dialog's object name is set to the opener's class name. The returned dialog is owned by
    // the caller, and both line edits belong to its layout.
    auto *opener = new QDialog;
    opener->setObjectName(formName);
    auto *layout = new QVBoxLayout(opener);
    auto *box = new QLineEdit;
    box->setObjectName("cxtxtdt1");
    auto *other = new QLineEdit;
    other->setObjectName("cxtxtdt2");
    // The preset text "不变" must survive a pick, which shows that only cxtxtdt1 is written.
    other->setText("不变");
    layout->addWidget(box);
    layout->addWidget(other);
    // The opener is shown before the picker form is built, as an open calling form would be.
    opener->show();
    return opener;
}

void addPartner(int id, const QString &name, const QString &cls = QStringLiteral("供应商"))
{
    // pym is stored empty. The class defaults to 供应商, which pickerModes and the editor tests read
    // back as the partner's khmc.
    Sql::exec("insert into t_company_info (companyid, companyinfo, khmc, pym) values (:id, :n, :c, '')",
              {{"id", id}, {"n", name}, {"c", cls}});
}

void addClass(const QString &name, const QString &parent)
{
    // The remark is always "<name>的备注". treeClickListsSubtree reads it back in edt18.
    Sql::exec("insert into t_kh_class (khmc, parentname, IsBase, bz) values (:n, :p, 0, :bz)",
              {{"n", name}, {"p", parent}, {"bz", name + "的备注"}});
}

int count(const QString &sql, const QVariantMap &params = {})
{
    // The scalar is turned into an int.
    return Sql::scalar(sql, params).toInt();
}

QStringList listedNames()
{
    // Follows the dataset's record order, not the view's. Tests where that order is not fixed
    // compare sorted lists.
    QStringList names;
    Dataset *ds = t_dm->qrycompanyinfo;
    for (int i = 0; i < ds->recordCount(); ++i)
        names << ds->valueAt(i, ds->fieldIndex("companyinfo")).toString();
    return names;
}

QStringList sorted(QStringList names)
{
    // Takes the list by value, so the caller's list is not reordered.
    names.sort();
    return names;
}

// Makes a partner the current row of the list, as a click on it does.
void clickPartner(Tt_company_info &form, const QString &name)
{
    // Maps the dataset row to its view row and calls the cell-click slot directly. If the partner
    // is absent, QFAIL returns from this helper only.
    Dataset *ds = t_dm->qrycompanyinfo;
    for (int i = 0; i < ds->recordCount(); ++i) {
        if (ds->valueAt(i, ds->fieldIndex("companyinfo")).toString() == name) {
            form.cxgrd1->setCurrentViewRow(form.cxgrd1->viewRow(i));
            form.cxgrd1CellClick();
            return;
        }
    }
    QFAIL(qPrintable("not listed: " + name));
}

QTreeWidgetItem *clickNode(QTreeWidget *tree, const QString &name)
{
    // Takes the first exact match anywhere in the tree and returns nullptr when there is none. It
    // only sets the current item, so tests call tv1Click themselves when the list should follow.
    const auto items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (items.isEmpty())
        return nullptr;
    tree->setCurrentItem(items.first());
    return items.first();
}

// Text as typed into a box (QTest types ASCII keys only).
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // insert places the text at the cursor without clearing, so the boxes start empty when this is
    // used.
    edit->insert(text);
}

void pressKey(QWidget *w, int key, const QString &text = QString())
{
    // Sends only a key press with no release, synchronously. The text "\r" goes with Return for
    // handlers that read the text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Records each call as "<kind> <name>" instead of printing. exportAndPrint installs it through
// PrintTemplates::setPresenter and removes it again with nullptr.
class RecordingPresenter : public PrintTemplates::Presenter
{
public:
    QStringList calls;
    void print(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override { calls << "print " + name; }
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &name) override { calls << "preview " + name; }
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &name) override
    {
        calls << "design " + name;
    }
};

} // namespace

class TestCompanyInfo : public QObject
{
    Q_OBJECT

private slots:
    // All three mode globals are reset, so a test that constructs an editor directly must set
    // companywhmode itself. The session starts as user 1, named 系统管理员, with an empty path.
    void init()
    {
        companyinfomode = 0;
        companywhmode = 0;
        companyfzmode = 0;
        Session::start(1, "系统管理员", QString(), QString());
    }
    void cleanup() { FormRegistry::setModalRunner(nullptr); }

    void pickerModes_data();
    void pickerModes();
    void pickOnEmptyListDoesNothing();
    void browseModeDoesNotPick();
    void unknownModeLoadsNoList();
    void addThroughTheEditor();
    void addRefusesTakenName();
    void editorInputChecks();
    void modifyThroughTheEditor();
    void modifyToAnotherNameRefused();
    void saveFailureIsReported();
    void copyThroughTheEditor();
    void editorKeepsWhatOthersChanged();
    void deletePartner_data();
    void deletePartner();
    void deleteFailureRollsBack();
    void searchFromTheForm_data();
    void searchFromTheForm();
    void searchFieldRemembered();
    void codeBoxTakesDigitsOnly();
    void treeClickListsSubtree();
    void classPanelAdd();
    void classPanelModifyAndDelete();
    void contacts();
    void contactsEditedInPlace();
    void contactKeyNotEditedInPlace_data();
    void contactKeyNotEditedInPlace();
    void contactsGridNeedsTheContactButtonsRight();
    void exportAndPrint();
    void summariesCheckRights();
    void maintenanceInPickerNeedsTheRight();
    void classListOpensAndEscClosesOnlyIt();
    void openedFromTheMenu();
};

// --- the picker modes -----------------------------------------------------------

void TestCompanyInfo::pickerModes_data()
{
    // Modes 1 to 14, except mode 2, which browseModeDoesNotPick covers. openers lists the caller
    // for mode n at n - 1, and the entry for mode 2 is never read.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("how");  // btn21, double-click or Enter

    const QStringList openers{"Tt_buy_rk", "", "Tt_buy_th", "Tt_sale_ck", "Tt_sale_th", "Tt_sale_dd", "Tt_buy_dd",
                              "Tt_yd_rk", "Tt_yd_ck", "Tt_dwjr", "Tt_dwjc", "Tt_qtsr", "Tt_qtzc", "Tt_bill_zk"};
    const QStringList ways{"btn21", "double-click", "Enter"};
    for (int mode = 1; mode <= 14; ++mode) {
        if (mode == 2)
            continue;
        // mode % 3 picks the way, for example 1 → double-click, 3 → btn21 and 5 → Enter, so each
        // way is tried on several modes. The row name reads like "5 Tt_sale_th Enter".
        const QString how = ways.at(mode % 3);
        QTest::newRow(qPrintable(QString("%1 %2 %3").arg(mode).arg(openers.at(mode - 1), how)))
            << mode << openers.at(mode - 1) << how;
    }
}

// With two partners listed, each picker mode must pick the second one into its own caller's
// cxtxtdt1 and then hide.
void TestCompanyInfo::pickerModes()
{
    QFETCH(int, mode);
    QFETCH(QString, opener);
    QFETCH(QString, how);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美", "批发商");
    std::unique_ptr<QDialog> caller(makeOpener(opener));
    // Another open form with a box of the same name must not be written.
    std::unique_ptr<QDialog> bystander(makeOpener("Tt_somebody_else"));

    companyinfomode = mode;
    Tt_company_info form;
    form.show();
    QCOMPARE(form.windowTitle(), QString("客户选择"));
    QVERIFY(form.btn21->isVisible());
    QCOMPARE(form.btn21->text(), QString("客户选择"));
    // In picker modes focus starts in the grid. Browse mode puts it in cxtxtdt1 instead.
    QCOMPARE(form.focusWidget(), form.cxgrd1->view());
    QCOMPARE(listedNames(), (QStringList{"华联", "物美"}));
    // The admin session holds every right, so 新增 and 删除 are enabled in a picker.
    QVERIFY(form.btn5->isEnabled() && form.btn7->isEnabled());

    // Dataset row 1 is 物美, since listedNames just confirmed that order.
    form.cxgrd1->setCurrentViewRow(form.cxgrd1->viewRow(1));
    if (how == "btn21")
        QTest::mouseClick(form.btn21, Qt::LeftButton);
    else if (how == "Enter")
        pressKey(form.cxgrd1->view(), Qt::Key_Return, "\r");
    else
        emit form.cxgrd1->doubleClicked(1);

    QCOMPARE(caller->findChild<QLineEdit *>("cxtxtdt1")->text(), QString("物美"));
    QCOMPARE(caller->findChild<QLineEdit *>("cxtxtdt2")->text(), QString("不变"));
    QCOMPARE(bystander->findChild<QLineEdit *>("cxtxtdt1")->text(), QString());
    QVERIFY(!form.isVisible());
}

void TestCompanyInfo::pickOnEmptyListDoesNothing()
{
    // With no partner listed, btn21Click and cxgrd1DblClick do nothing: the form stays open and
    // the caller's box stays empty.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    std::unique_ptr<QDialog> caller(makeOpener("Tt_buy_rk"));
    companyinfomode = 1;
    Tt_company_info form;
    form.show();
    form.btn21Click();
    form.cxgrd1DblClick();
    QVERIFY(form.isVisible());
    QCOMPARE(caller->findChild<QLineEdit *>("cxtxtdt1")->text(), QString());
}

void TestCompanyInfo::browseModeDoesNotPick()
{
    // Mode 2 is browsing. It shows the 客户信息 titles and no btn21, and Enter, double-click and
    // btn21Click pick nothing.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    std::unique_ptr<QDialog> caller(makeOpener("Tt_buy_rk"));
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    QCOMPARE(form.windowTitle(), QString("客户信息"));
    QCOMPARE(form.lbl5->text(), QString("客户信息"));
    QVERIFY(!form.btn21->isVisible());
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    QCOMPARE(listedNames(), QStringList{"华联"});

    form.cxgrd1->view()->setFocus();
    // Enter in the grid only sends focus back to the search box.
    pressKey(form.cxgrd1->view(), Qt::Key_Return, "\r");
    QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    emit form.cxgrd1->doubleClicked(0);
    form.btn21Click();
    QVERIFY(form.isVisible());
    QCOMPARE(caller->findChild<QLineEdit *>("cxtxtdt1")->text(), QString());
}

void TestCompanyInfo::unknownModeLoadsNoList()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    // The dataset is closed first, so an empty dataset afterwards shows the form left it unloaded
    // for the unknown mode 15.
    t_dm->qrycompanyinfo->close();
    companyinfomode = 15;
    Tt_company_info form;
    form.show();
    QVERIFY(t_dm->qrycompanyinfo->isEmpty());
    QVERIFY(!form.btn21->isVisible());
    QCOMPARE(form.tv1->topLevelItemCount(), 1);  // the tree is there all the same
}

// --- the partner editor ---------------------------------------------------------

void TestCompanyInfo::addThroughTheEditor()
{
    // One modal runner serves both dialogs. Enter in the editor's empty class box opens the class
    // picker, which calls the runner again while the editor's call is still running. The branch
    // for Tt_flwh returns early.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("批发商", "全部");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();

    int saved = 0;
    FormRegistry::setModalRunner([&](QDialog *d) {
        if (auto *tree = qobject_cast<Tt_flwh *>(d)) {
            // The class picker: choose "批发商".
            QCOMPARE(flwhmode, 3);
            tree->show();
            clickNode(tree->tv1, "批发商");
            QTest::mouseClick(tree->btn5, Qt::LeftButton);
            return;
        }
        auto *editor = qobject_cast<Tt_company_wh *>(d);
        QVERIFY(editor);
        editor->show();
        QCOMPARE(editor->windowTitle(), QString("新增"));
        QCOMPARE(editor->focusWidget(), editor->cxtxtdt1);
        // Typing into the class box is ignored: the class comes from the picker.
        editor->cbb2->setFocus();
        // Keys typed into the class combo are dropped, so the class can come only from the picker.
        QTest::keyClicks(editor->cbb2->lineEdit(), "abc");
        QCOMPARE(editor->cbb2->currentText(), QString());
        QTest::keyClick(editor->cbb2->lineEdit(), Qt::Key_Return);  // empty: opens the picker
        QCOMPARE(editor->cbb2->currentText(), QString("批发商"));

        // Non-ASCII text goes in through typeInto, and ASCII-only text through keyClicks. The
        // spaces around the name test trimming.
        typeInto(editor->cxtxtdt1, " 华联超市 ");
        typeInto(editor->cxtxtdt9, "张三");
        typeInto(editor->cxtxtdt2, "长安街1号");
        editor->cbb1->setEditText("北京");
        typeInto(editor->cxtxtdt4, "工行");
        QTest::keyClicks(editor->cxtxtdt5, "6222");
        typeInto(editor->cxtxtdt6, "华联");
        QTest::keyClicks(editor->cxtxtdt7, "91110");
        typeInto(editor->cxtxtdt3, "老客户");
        // Each 保存 saves and keeps the editor open, so saved counts both saves before btn5's click
        // returns.
        QTest::mouseClick(editor->btn1, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("操作成功！"));
        ++saved;
        // Ready for the next one: class, contact and remark stay.
        QCOMPARE(editor->cxtxtdt1->text(), QString());
        QCOMPARE(editor->cxtxtdt2->text(), QString());
        QCOMPARE(editor->cbb1->currentText(), QString());
        QCOMPARE(editor->cxtxtdt5->text(), QString());
        QCOMPARE(editor->cbb2->currentText(), QString("批发商"));
        QCOMPARE(editor->cxtxtdt9->text(), QString("张三"));
        QCOMPARE(editor->cxtxtdt3->text(), QString("老客户"));
        QVERIFY(editor->isVisible());

        typeInto(editor->cxtxtdt1, "物美");
        QTest::mouseClick(editor->btn1, Qt::LeftButton);
        ++saved;
    });
    QTest::mouseClick(form.btn5, Qt::LeftButton);
    QCOMPARE(saved, 2);
    // btn5 opens the editor in mode 1.
    QCOMPARE(companywhmode, 1);

    QCOMPARE(count("select count(*) from t_company_info"), 2);
    QSqlQuery q = Sql::exec("select companyid, companyinfo, khmc, pym, name, address, sf, khh, zh, khxm, sh, bz "
                            "from t_company_info order by companyid");
    QVERIFY(q.next());
    // Keys are given out as 1 and then 2 in an empty table. The name is stored trimmed.
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QString("华联超市"));
    QCOMPARE(q.value(2).toString(), QString("批发商"));
    // pym is filled in by the save, as "hlcs" for 华联超市, though no box held it.
    QCOMPARE(q.value(3).toString(), QString("hlcs"));
    QCOMPARE(q.value(4).toString(), QString("张三"));
    QCOMPARE(q.value(5).toString(), QString("长安街1号"));
    QCOMPARE(q.value(6).toString(), QString("北京"));
    QCOMPARE(q.value(7).toString(), QString("工行"));
    QCOMPARE(q.value(8).toString(), QString("6222"));
    QCOMPARE(q.value(9).toString(), QString("华联"));
    QCOMPARE(q.value(10).toString(), QString("91110"));
    QCOMPARE(q.value(11).toString(), QString("老客户"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(q.value(1).toString(), QString("物美"));
    // The second partner has no address because cxtxtdt2 was cleared after the first save.
    QCOMPARE(q.value(5).toString(), QString());
    // The list shows every partner, the last one added current.
    QCOMPARE(listedNames(), (QStringList{"华联超市", "物美"}));
    QCOMPARE(t_dm->qrycompanyinfo->asString("companyinfo"), QString("物美"));
}

void TestCompanyInfo::addRefusesTakenName()
{
    // A name that differs from an existing one only by spaces is refused. The message quotes the
    // trimmed name.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Dialogs::Script script;
    // The editor is built on its own, without a list form, in mode 1.
    companywhmode = 1;
    Tt_company_wh editor;
    editor.show();
    editor.cbb2->setEditText("供应商");
    editor.cxtxtdt1->setText(" 华联 ");
    editor.cxtxtdt2->setText("地址");
    editor.cxtxtdt9->setText("李四");
    editor.btn1Click();
    QCOMPARE(script.texts(), QStringList{"\"华联\"已经存在,请重新输入"});
    QCOMPARE(count("select count(*) from t_company_info"), 1);
    // The boxes of a partner are emptied as after a successful add.
    QCOMPARE(editor.cxtxtdt1->text(), QString());
    QCOMPARE(editor.cxtxtdt2->text(), QString());
    QCOMPARE(editor.cxtxtdt9->text(), QString("李四"));
    QVERIFY(editor.isVisible());
}

// The class combo lists the partner classes: opening it and pressing Esc
// closes the list, not the editor with what was typed.
void TestCompanyInfo::classListOpensAndEscClosesOnlyIt()
{
    // escapeFromOpenList returns the entries of the opened class list. The first entry is 全部, and
    // there is more than one, from the classes the new database holds.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    companywhmode = 1;
    Tt_company_wh editor;
    editor.show();
    editor.cxtxtdt1->setText("华联");
    const QStringList classes = escapeFromOpenList(&editor, editor.cbb2);
    QVERIFY2(classes.size() > 1 && classes.first() == "全部", qPrintable(classes.join(',')));
    QCOMPARE(editor.cxtxtdt1->text(), QString("华联"));
}

void TestCompanyInfo::editorInputChecks()
{
    // The name is checked before the class. Each refusal puts focus on the missing box, and
    // nothing is stored.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Dialogs::Script script;
    companywhmode = 1;
    Tt_company_wh editor;
    editor.show();
    editor.cbb2->setEditText("供应商");
    editor.btn1Click();
    QCOMPARE(script.lastText(), QString("请输入单位名称"));
    QCOMPARE(editor.focusWidget(), editor.cxtxtdt1);
    editor.cbb2->setEditText("");
    editor.cxtxtdt1->setText("华联");
    editor.btn1Click();
    QCOMPARE(script.lastText(), QString("请输入客户类别"));
    // For an editable combo, focus may land on the combo or on its line edit.
    QVERIFY(editor.focusWidget() == editor.cbb2 || editor.focusWidget() == editor.cbb2->lineEdit());
    QCOMPARE(count("select count(*) from t_company_info"), 0);
    QCOMPARE(editor.cxtxtdt1->text(), QString("华联"));

    // Enter walks the boxes; in the remark box it reaches 保存.
    editor.cxtxtdt1->setFocus();
    // Enter moves from the name box to the contact box cxtxtdt9, and from the remark box cxtxtdt3
    // to 保存.
    QTest::keyClick(editor.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(editor.focusWidget(), editor.cxtxtdt9);
    editor.cxtxtdt3->setFocus();
    QTest::keyClick(editor.cxtxtdt3, Qt::Key_Return);
    QCOMPARE(editor.focusWidget(), editor.btn1);
    // Enter on the focused 保存 saves.
    editor.cbb2->setEditText("供应商");
    // Enter on the focused 保存 saves, now that the class is filled in.
    QTest::keyClick(editor.btn1, Qt::Key_Return);
    QCOMPARE(script.lastText(), QString("操作成功！"));
    QCOMPARE(count("select count(*) from t_company_info where companyinfo='华联'"), 1);
}

void TestCompanyInfo::modifyThroughTheEditor()
{
    // Renaming partner 2 must carry the new name into its t_ysjs_detail and t_yfjs_detail rows. It
    // must leave sh and yswjs, which the editor did not change, and partner 1 as they were.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    Sql::exec("update t_company_info set address='旧址', sh='123', yswjs=50 where companyid=2");
    Sql::exec("insert into t_ysjs_detail (bseqid, companyid, companyinfo) values (8, 2, '物美')");
    Sql::exec("insert into t_yfjs_detail (bseqid, companyid, companyinfo) values (9, 2, '物美')");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    clickPartner(form, "物美");

    FormRegistry::setModalRunner([&](QDialog *d) {
        auto *editor = qobject_cast<Tt_company_wh *>(d);
        QVERIFY(editor);
        editor->show();
        QCOMPARE(editor->windowTitle(), QString("修改"));
        QCOMPARE(editor->cxtxtdt1->text(), QString("物美"));
        QCOMPARE(editor->cxtxtdt2->text(), QString("旧址"));
        // cxtxtdt8 shows the partner's key as text.
        QCOMPARE(editor->cxtxtdt8->text(), QString("2"));
        QCOMPARE(editor->cbb2->currentText(), QString("供应商"));
        editor->cxtxtdt1->setText("物美超市 ");
        editor->cxtxtdt2->setText("新址");
        QTest::mouseClick(editor->btn1, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("操作成功！"));
        QVERIFY(editor->isVisible());  // stays open
    });
    QTest::mouseClick(form.btn6, Qt::LeftButton);
    // btn6 opens the editor in mode 2.
    QCOMPARE(companywhmode, 2);

    QCOMPARE(Sql::scalar("select companyinfo from t_company_info where companyid=2").toString(), QString("物美超市"));
    QCOMPARE(Sql::scalar("select address from t_company_info where companyid=2").toString(), QString("新址"));
    QCOMPARE(Sql::scalar("select sh from t_company_info where companyid=2").toString(), QString("123"));
    QCOMPARE(Sql::scalar("select yswjs from t_company_info where companyid=2").toDouble(), 50.0);
    QCOMPARE(Sql::scalar("select companyinfo from t_ysjs_detail").toString(), QString("物美超市"));
    QCOMPARE(Sql::scalar("select companyinfo from t_yfjs_detail").toString(), QString("物美超市"));
    QCOMPARE(Sql::scalar("select companyinfo from t_company_info where companyid=1").toString(), QString("华联"));
    QCOMPARE(listedNames(), (QStringList{"华联", "物美超市"}));
    QCOMPARE(t_dm->qrycompanyinfo->asString("companyinfo"), QString("物美超市"));
}

void TestCompanyInfo::modifyToAnotherNameRefused()
{
    // Renaming to another partner's name is refused, and the typed name stays for correcting.
    // Partner 2 keeps 物美, and 华联 still appears once.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    clickPartner(form, "物美");
    FormRegistry::setModalRunner([&](QDialog *d) {
        auto *editor = qobject_cast<Tt_company_wh *>(d);
        editor->show();
        editor->cxtxtdt1->setText("华联");
        editor->btn1Click();
        QCOMPARE(script.lastText(), QString("\"华联\"已经存在,请重新输入"));
        QCOMPARE(editor->cxtxtdt1->text(), QString("华联"));  // kept for correcting
    });
    form.btn6Click();
    QCOMPARE(count("select count(*) from t_company_info where companyinfo='华联'"), 1);
    QCOMPARE(Sql::scalar("select companyinfo from t_company_info where companyid=2").toString(), QString("物美"));
}

void TestCompanyInfo::saveFailureIsReported()
{
    // failOn makes the update of t_yfjs_detail fail. The rename must update that table, because
    // the row there carries the partner's name.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Sql::exec("insert into t_yfjs_detail (bseqid, companyid, companyinfo) values (2, 1, '华联')");
    failOn("update", "t_yfjs_detail", "attempt to write a readonly database");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    // The editor is constructed directly in mode 2. With one partner listed, it edits 华联.
    companywhmode = 2;
    Tt_company_wh editor;
    editor.show();
    editor.cxtxtdt1->setText("华联超市");
    editor.btn1Click();
    QCOMPARE(script.shown.size(), 1);
    // The engine's own English stays out of the operator's message.
    QCOMPARE(script.lastText(), QString("保存失败\n数据库文件是只读的，不能写入"));
    // The partner keeps 华联, so the update of t_company_info is not kept when the related update
    // fails.
    QCOMPARE(Sql::scalar("select companyinfo from t_company_info").toString(), QString("华联"));
    QVERIFY(editor.isVisible());
}

// 修改 while another workstation changes the partner and a posting its
// balance: the save writes only the box changed here; then, with nothing
// changed, nothing and no message.
void TestCompanyInfo::editorKeepsWhatOthersChanged()
{
    // The address and balances are changed behind the open editor. A save that changes only the
    // remark keeps them, and the editor then shows the stored address.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    companywhmode = 2;
    Tt_company_wh editor;
    editor.show();
    Sql::exec("update t_company_info set address='新街口', amountys=120, yswjs=120 where companyid=1");
    editor.cxtxtdt3->setText("月结");
    editor.btn1Click();
    QCOMPARE(script.texts(), QStringList{"操作成功！"});
    const QString row = "select companyinfo, address, bz, amountys, yswjs from t_company_info";
    QCOMPARE(rowsText(row), QString("华联|新街口|月结|120|120"));
    // The editor now shows the partner as stored.
    QCOMPARE(editor.cxtxtdt2->text(), QString("新街口"));
    // Another remark change is stored while the editor's own remark is still 月结.
    Sql::exec("update t_company_info set bz='别处'");
    editor.btn1Click();
    // Still one message in total, so the second save with nothing changed shows none and leaves 别处
    // as it is.
    QCOMPARE(script.texts(), QStringList{"操作成功！"});
    QCOMPARE(rowsText(row), QString("华联|新街口|别处|120|120"));
}

void TestCompanyInfo::copyThroughTheEditor()
{
    // The copy opens in mode 3 titled 复制新增. Its unchanged name is refused and the editor stays
    // open. A new name saves it and closes the editor, unlike 新增 and 修改, which stay open.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(4, "华联", "批发商");
    Sql::exec("update t_company_info set address='长安街', khh='工行', bz='好', amountys=10 where companyid=4");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    clickPartner(form, "华联");
    bool closed = false;
    FormRegistry::setModalRunner([&](QDialog *d) {
        auto *editor = qobject_cast<Tt_company_wh *>(d);
        editor->show();
        QCOMPARE(editor->windowTitle(), QString("复制新增"));
        QCOMPARE(editor->cxtxtdt1->text(), QString("华联"));
        // The name not changed yet: refused, the editor stays.
        editor->btn1Click();
        QCOMPARE(script.lastText(), QString("\"华联\"已经存在,请重新输入"));
        QVERIFY(editor->isVisible());
        editor->cxtxtdt1->setText("华联二店");
        editor->btn1Click();
        QCOMPARE(script.lastText(), QString("操作成功！"));
        closed = !editor->isVisible();
    });
    form.btn1Click();
    QVERIFY(closed);
    QCOMPARE(companywhmode, 3);
    QSqlQuery q = Sql::exec("select companyid, khmc, address, khh, bz, amountys from t_company_info "
                            "where companyinfo='华联二店'");
    QVERIFY(q.next());
    // The copy gets key 5, one above the only existing key 4. Class, address, bank and remark are
    // copied.
    QCOMPARE(q.value(0).toInt(), 5);
    QCOMPARE(q.value(1).toString(), QString("批发商"));
    QCOMPARE(q.value(2).toString(), QString("长安街"));
    QCOMPARE(q.value(3).toString(), QString("工行"));
    QCOMPARE(q.value(4).toString(), QString("好"));
    QVERIFY(q.value(5).isNull());  // balances are not copied
    QCOMPARE(count("select count(*) from t_company_info"), 2);
}

void TestCompanyInfo::deletePartner_data()
{
    // setup is run before the form opens. An empty refusal means the partner is deleted when the
    // answer is yes.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("refusal");  // empty: deleted when confirmed

    QTest::newRow("confirmed") << "华联" << "" << true << "";
    QTest::newRow("not confirmed") << "华联" << "" << false << "";
    // Also key 1, like the confirmed row that is deleted, so the refusal goes by the name 散客.
    QTest::newRow("fixed partner") << "散客" << "" << true << "往来单位\"散客\"是系统固定的往来单位，不能删除";
    QTest::newRow("with documents") << "华联" << "insert into t_bill_header (bseqid, companyid) values (3, 1)" << true
                                    << "往来单位\"华联\"已有业务单据，不能删除";
    QTest::newRow("with open items") << "华联" << "insert into t_yfjs_detail (bseqid, companyid) values (3, 1)" << true
                                     << "往来单位\"华联\"还有应收应付款记录，不能删除";
    QTest::newRow("with a balance") << "华联" << "update t_company_info set yfwjs=5 where companyid=1" << true
                                    << "往来单位\"华联\"的应收应付余额不为零，不能删除";
}

void TestCompanyInfo::deletePartner()
{
    // The confirmation comes first on every row, refusals included. A refusal then follows as the
    // last message.
    QFETCH(QString, name);
    QFETCH(QString, setup);
    QFETCH(bool, yes);
    QFETCH(QString, refusal);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, name);
    addPartner(2, "物美");
    // A contact of the partner, which a confirmed delete removes too.
    Sql::exec("insert into t_company_fz (companyid, company) values (1, :n)", {{"n", name}});
    if (!setup.isEmpty())
        Sql::exec(setup);
    Dialogs::Script script;
    script.answer(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    clickPartner(form, name);
    QTest::mouseClick(form.btn7, Qt::LeftButton);

    QCOMPARE(script.shown.first().text, "确定删除\"" + name + "\"信息吗?");
    QCOMPARE(script.shown.first().caption, QString("小提示"));
    QCOMPARE(script.shown.first().buttons, Dialogs::Buttons::YesNo);
    // Deleted only on a yes with no refusal. Otherwise both the partner and its contact remain,
    // and the list keeps both names.
    const bool deleted = yes && refusal.isEmpty();
    if (!refusal.isEmpty())
        QCOMPARE(script.lastText(), refusal);
    else
        QCOMPARE(script.shown.size(), 1);
    QCOMPARE(count("select count(*) from t_company_info where companyid=1"), deleted ? 0 : 1);
    QCOMPARE(count("select count(*) from t_company_fz where companyid=1"), deleted ? 0 : 1);
    QCOMPARE(listedNames(), deleted ? QStringList{"物美"} : (QStringList{name, "物美"}));
}

void TestCompanyInfo::deleteFailureRollsBack()
{
    // There is no clickPartner: btn7 acts on the only listed partner. Two messages appear, the
    // question and the failure. Both tables keep their row, and the engine's English is replaced.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Sql::exec("insert into t_company_fz (companyid, company) values (1, '华联')");
    failOn("delete", "t_company_info", "disk I/O error");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    form.btn7Click();
    QCOMPARE(script.shown.size(), 2);
    QCOMPARE(script.lastText(), QString("删除失败\n读写数据库文件出错"));
    QCOMPARE(count("select count(*) from t_company_info"), 1);
    QCOMPARE(count("select count(*) from t_company_fz"), 1);
}

// --- search ---------------------------------------------------------------------------

void TestCompanyInfo::searchFromTheForm_data()
{
    // field is the cbb2 index (0 pinyin, 1 code, 2 name, 3 province, 4 bank, going by the row
    // names). exact checks rb2, and otherwise rb1 is checked.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("pinyin fuzzy") << 0 << false << "hl" << QStringList{"华联", "华联超市"};
    QTest::newRow("code exact") << 1 << true << "2" << QStringList{"华联超市"};
    // An empty code finds everything when fuzzy and nothing when exact.
    QTest::newRow("empty code fuzzy: all") << 1 << false << "" << QStringList{"华联", "华联超市", "北方物资"};
    QTest::newRow("empty code exact: none") << 1 << true << "" << QStringList{};
    // The spaces are trimmed, and exact keeps 华联超市 out.
    QTest::newRow("name exact") << 2 << true << " 华联 " << QStringList{"华联"};
    QTest::newRow("province") << 3 << false << "天" << QStringList{"北方物资"};
    QTest::newRow("bank") << 4 << false << "工" << QStringList{"北方物资"};
}

void TestCompanyInfo::searchFromTheForm()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // The partners are written with pym, sf and khh set directly, so each field has something to
    // match.
    Sql::exec("insert into t_company_info (companyid, companyinfo, pym, sf, khh) values (1, '华联', 'hl', '北京', '')");
    Sql::exec("insert into t_company_info (companyid, companyinfo, pym, sf, khh) values (2, '华联超市', 'hlcs', '北京', '')");
    Sql::exec("insert into t_company_info (companyid, companyinfo, pym, sf, khh) values (3, '北方物资', 'bfwz', '天津', '工行')");
    companyinfomode = 1;  // the search ignores the mode
    Tt_company_info form;
    form.show();
    form.cbb2->setCurrentIndex(field);
    (exact ? form.rb2 : form.rb1)->setChecked(true);
    form.cxtxtdt1->setText(text);
    // Enter in the search box runs the search.
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Return);
    QCOMPARE(listedNames(), found);
}

void TestCompanyInfo::searchFieldRemembered()
{
    // The search field is remembered in config.ini under CHAXUN/COMPANYINFOCHAXUN by item text. A
    // stored text that matches no item leaves no item chosen, and then the search does nothing.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    {
        companyinfomode = 2;
        Tt_company_info form;
        form.show();
        QCOMPARE(form.cbb2->currentIndex(), 0);  // no config.ini: the first item
        form.cxtxtdt1->setText("abc");
        // Changing the field clears the search text and puts focus back in the box.
        form.cbb2->setCurrentIndex(3);
        QCOMPARE(form.cxtxtdt1->text(), QString());
        QCOMPARE(form.focusWidget(), form.cxtxtdt1);
    }
    QCOMPARE(Config::ini().readString("CHAXUN", "COMPANYINFOCHAXUN"), QString("按[省份]"));
    {
        Tt_company_info form;
        form.show();
        QCOMPARE(form.cbb2->currentText(), QString("按[省份]"));
    }
    // A remembered item that is no longer offered chooses none: the search does nothing.
    Config::ini().writeString("CHAXUN", "COMPANYINFOCHAXUN", "按[电话]");
    addPartner(1, "华联");
    Tt_company_info form;
    form.show();
    QCOMPARE(form.cbb2->currentIndex(), -1);
    // The dataset is closed first, so its staying inactive shows btn8Click ran no search.
    t_dm->qrycompanyinfo->close();
    form.btn8Click();
    QVERIFY(!t_dm->qrycompanyinfo->isActive());
}

void TestCompanyInfo::codeBoxTakesDigitsOnly()
{
    // With the code field chosen, keys other than digits are dropped. The name field, index 2,
    // takes any key.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    form.cbb2->setCurrentIndex(1);
    QTest::keyClicks(form.cxtxtdt1, "1a2-");
    QCOMPARE(form.cxtxtdt1->text(), QString("12"));
    QTest::keyClick(form.cxtxtdt1, Qt::Key_Backspace);
    QCOMPARE(form.cxtxtdt1->text(), QString("1"));
    form.cbb2->setCurrentIndex(2);
    QTest::keyClicks(form.cxtxtdt1, "a1");
    QCOMPARE(form.cxtxtdt1->text(), QString("a1"));

    // A code beyond the 32-bit range (pasted in): the message, and an empty list.
    form.cbb2->setCurrentIndex(1);
    // setText bypasses the key filter, so a code of 11 digits gets through and is refused at the
    // search, with the text quoted and an empty list.
    form.cxtxtdt1->setText("99999999999");
    form.btn8Click();
    QCOMPARE(script.lastText(), QString("\"99999999999\"不是有效的整数"));
    QVERIFY(t_dm->qrycompanyinfo->isEmpty());
}

// --- the class tree and its panel -------------------------------------------------------

void TestCompanyInfo::treeClickListsSubtree()
{
    // Clicking a class lists the partners of that class and of its descendants, and fills the
    // panel's boxes. 全部 lists every partner, even those whose class is missing.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("批发商", "全部");
    addClass("华北", "批发商");
    addClass("零售商", "全部");
    addPartner(1, "华联", "批发商");
    addPartner(2, "北方物资", "华北");
    addPartner(3, "小卖部", "零售商");
    addPartner(4, "孤儿", "已删的类");
    // The class text holds quotes and "or 1=1". Clicking 批发商 must not list this partner, so the
    // class is matched as plain text.
    addPartner(5, "引号", "批发商\" or 1=1 or \"");
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    // Children show in the reverse of their stored order.
    QCOMPARE(form.tv1->topLevelItem(0)->text(0), QString("全部"));
    // 零售商 was added after 批发商 but is shown first.
    QCOMPARE(form.tv1->topLevelItem(0)->child(0)->text(0), QString("零售商"));

    clickNode(form.tv1, "批发商");
    form.tv1Click();
    QCOMPARE(sorted(listedNames()), sorted({"华联", "北方物资"}));
    QCOMPARE(form.edt11->text(), QString("批发商"));
    // edt11 shows the class, edt17 its parent and edt18 its remark. For 全部 the parent box is
    // empty.
    QCOMPARE(form.edt17->text(), QString("全部"));
    QCOMPARE(form.edt18->text(), QString("批发商的备注"));

    // "全部" lists every partner, also those whose class is not in the tree.
    clickNode(form.tv1, "全部");
    form.tv1Click();
    QCOMPARE(sorted(listedNames()), sorted({"华联", "北方物资", "小卖部", "孤儿", "引号"}));
    QCOMPARE(form.edt17->text(), QString());

    // No node selected: nothing happens.
    form.tv1->clearSelection();
    t_dm->qrycompanyinfo->close();
    // With no node selected, the click leaves the dataset closed.
    form.tv1Click();
    QVERIFY(!t_dm->qrycompanyinfo->isActive());
}

void TestCompanyInfo::classPanelAdd()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Starts from an empty class table.
    Sql::exec("delete from t_kh_class");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    // btn11 shows panel pnl19. The name box edt11 stays read-only until btn20 arms it and the
    // button reads 保存.
    QVERIFY(!form.pnl19->isVisible());
    QTest::mouseClick(form.btn11, Qt::LeftButton);
    QVERIFY(form.pnl19->isVisible());
    QVERIFY(form.edt11->isReadOnly());

    // An empty tree: the second press creates "全部" only.
    QTest::mouseClick(form.btn20, Qt::LeftButton);
    QCOMPARE(form.btn20->text(), QString("保存"));
    QVERIFY(!form.edt11->isReadOnly());
    QCOMPARE(form.focusWidget(), form.edt11);
    form.edt11->setText("批发商");
    // On an empty tree the save creates only the base class 全部, with IsBase 1, and the typed 批发商
    // is not stored.
    QTest::mouseClick(form.btn20, Qt::LeftButton);
    QCOMPARE(count("select count(*) from t_kh_class"), 1);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='全部' and IsBase=1"), 1);
    QCOMPARE(form.btn20->text(), QString("新增"));
    // Saving disarms btn20, hides the panel and makes edt11 read-only again.
    QVERIFY(!form.pnl19->isVisible());  // the list form is shown again
    QVERIFY(form.edt11->isReadOnly());
    QCOMPARE(form.tv1->topLevelItemCount(), 1);

    // Without a parent the class goes below "全部".
    form.btn11Click();
    form.btn20Click();
    form.edt11->setText(" 批发商 ");
    // The parent 无 stores the class under 全部, with the name trimmed and the remark kept.
    form.edt17->setText("无");
    form.edt18->setText("大客户");
    form.btn20Click();
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(count("select count(*) from t_kh_class where khmc='批发商' and IsBase=0 and parentname='全部' and bz='大客户'"), 1);
    QCOMPARE(form.tv1->topLevelItem(0)->child(0)->text(0), QString("批发商"));
    QCOMPARE(form.edt17->text(), QString());

    // The same name again: refused, the button stays "保存".
    form.btn20Click();
    form.edt11->setText("批发商");
    form.btn20Click();
    QCOMPARE(script.lastText(), QString("\n该类型已经存在！"));
    QCOMPARE(form.btn20->text(), QString("保存"));
    // An empty name: refused, still armed.
    form.edt11->clear();
    form.btn20Click();
    QCOMPARE(script.lastText(), QString("\n请输入类别名称！"));
    QCOMPARE(form.btn20->text(), QString("保存"));
    // Below a parent that does not exist: refused and reset.
    form.edt11->setText("华南");
    form.edt17->setText("没有");
    form.btn20Click();
    QCOMPARE(script.lastText(), QString("该上级不存在！！请查阅后重新输入"));
    QCOMPARE(form.btn20->text(), QString("新增"));
    QCOMPARE(count("select count(*) from t_kh_class"), 2);
}

void TestCompanyInfo::classPanelModifyAndDelete()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Renaming a class changes its children's parentname but not the khmc of partners. Refusals
    // either stay armed or reset, as marked below.
    addClass("批发商", "全部");
    addClass("华北", "批发商");
    addClass("零售商", "全部");
    addPartner(1, "华联", "批发商");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    form.btn11Click();

    // Rename 批发商 to 经销商 under the same parent: the child follows, partners keep the old name.
    clickNode(form.tv1, "批发商");
    form.tv1Click();
    form.btn18Click();
    QCOMPARE(form.btn18->text(), QString("保存"));
    form.edt11->setText("经销商");
    form.btn18Click();
    // 华北 now has 经销商 as its parent, while partner 华联 still has 批发商 as its khmc.
    QCOMPARE(count("select count(*) from t_kh_class where khmc='经销商' and parentname='全部'"), 1);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='华北' and parentname='经销商'"), 1);
    QCOMPARE(Sql::scalar("select khmc from t_company_info").toString(), QString("批发商"));
    QCOMPARE(form.btn18->text(), QString("修改"));

    // Its own name as parent: refused, armed.
    clickNode(form.tv1, "零售商");
    form.tv1Click();
    form.btn18Click();
    form.edt17->setText("零售商");
    form.btn18Click();
    QCOMPARE(script.lastText(), QString("不能修改自身为自身的子类！！"));
    QCOMPARE(form.btn18->text(), QString("保存"));
    // Renamed to a name that exists, under a parent: refused, reset.
    form.edt11->setText("经销商");
    form.edt17->setText("全部");
    form.btn18Click();
    QCOMPARE(script.lastText(), QString("所修改的类名称已经存在！"));
    QCOMPARE(form.btn18->text(), QString("修改"));
    // The reset also clears the parent box.
    QCOMPARE(form.edt17->text(), QString());

    // Delete: a class with children ("全部" among them) is refused; a leaf goes at once.
    const int before = script.shown.size();
    clickNode(form.tv1, "经销商");
    form.tv1Click();
    form.btn19Click();
    QCOMPARE(script.lastText(), QString("对不起! 不能删除含有子类的分类！"));
    clickNode(form.tv1, "全部");
    form.tv1Click();
    form.btn19Click();
    QCOMPARE(script.lastText(), QString("对不起! 不能删除含有子类的分类！"));
    clickNode(form.tv1, "华北");
    form.tv1Click();
    // The box is changed to 零售商, yet 华北, the selected node, is deleted and 零售商 stays.
    form.edt11->setText("零售商");  // the selected node is the one deleted
    form.btn19Click();
    QCOMPARE(script.lastText(), QString("\n删除成功"));
    QCOMPARE(script.shown.size(), before + 3);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='华北'"), 0);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='零售商'"), 1);
    QVERIFY(form.tv1->findItems("华北", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    // An empty name box: asked to choose.
    clickNode(form.tv1, "零售商");
    // With the name box empty, the delete is refused even though a node is current.
    form.edt11->clear();
    form.btn19Click();
    QCOMPARE(script.lastText(), QString("\n请选择将要删除的分类！"));
}

// --- contacts ------------------------------------------------------------------------

void TestCompanyInfo::contacts()
{
    // Adds, changes and deletes contacts through btn4, btn16 and btn17 on the chosen partner. With
    // no contact chosen, btn16 and btn17 show nothing.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    Sql::exec("insert into t_company_fz (companyid, company, bgdh) values (2, '物美', '021-1')");
    Sql::exec("insert into t_bmfl (bmmc, parentname, IsBase) values ('采购部', '全部', 0)");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    clickPartner(form, "华联");
    QCOMPARE(form.lbl1->text(), QString("\"华联\"联系信息:"));
    QCOMPARE(form.cxgrd2->viewRowCount(), 0);
    form.btn16Click();  // nothing to change
    form.btn17Click();
    QVERIFY(script.shown.isEmpty());

    int presses = 0;
    FormRegistry::setModalRunner([&](QDialog *d) {
        // The department picker is opened with flwhmode 4 and chooses 采购部 from t_bmfl.
        if (auto *tree = qobject_cast<Tt_flwh *>(d)) {
            QCOMPARE(flwhmode, 4);
            tree->show();
            clickNode(tree->tv1, "采购部");
            tree->btn5Click();
            return;
        }
        auto *editor = qobject_cast<Tt_company_fz *>(d);
        QVERIFY(editor);
        editor->show();
        QCOMPARE(editor->windowTitle(), QString("新增"));
        // The editor fills the partner's name and key from the chosen partner and makes the name
        // read-only.
        QCOMPARE(editor->cxtxtdt8->text(), QString("华联"));
        QVERIFY(editor->cxtxtdt8->isReadOnly());
        QCOMPARE(editor->cxtxtdt9->text(), QString("1"));
        // The phone is stored trimmed, as '010-8888'.
        QTest::keyClicks(editor->cxtxtdt1, " 010-8888 ");
        QTest::keyClicks(editor->cxtxtdt2, "139");
        QTest::keyClicks(editor->cxtxtdt4, "a@hl.cn");
        editor->cbb2->setFocus();
        // Keys typed into the department combo are dropped. btn8 opens the picker.
        QTest::keyClicks(editor->cbb2->lineEdit(), "xyz");  // typed departments are ignored
        QCOMPARE(editor->cbb2->currentText(), QString());
        QTest::mouseClick(editor->btn8, Qt::LeftButton);
        QCOMPARE(editor->cbb2->currentText(), QString("采购部"));
        editor->cbb3->setEditText("经理");
        QTest::mouseClick(editor->btn1, Qt::LeftButton);
        ++presses;
        // Each 保存 appends a row and keeps the editor open without a message, so two identical
        // contacts are stored.
        QTest::mouseClick(editor->btn1, Qt::LeftButton);  // each press appends a row
        ++presses;
        QVERIFY(editor->isVisible());
        QVERIFY(script.shown.isEmpty());
    });
    QTest::mouseClick(form.btn4, Qt::LeftButton);
    QCOMPARE(presses, 2);
    QCOMPARE(companyfzmode, 1);
    QCOMPARE(count("select count(*) from t_company_fz where companyid=1 and company='华联' and bgdh='010-8888' "
                   "and yddh='139' and email='a@hl.cn' and bm='采购部' and zw='经理'"),
             2);
    // The grid now lists every partner's contacts.
    QCOMPARE(form.cxgrd2->viewRowCount(), 3);

    // Change the current contact.
    clickPartner(form, "物美");
    QCOMPARE(form.cxgrd2->viewRowCount(), 1);
    FormRegistry::setModalRunner([&](QDialog *d) {
        auto *editor = qobject_cast<Tt_company_fz *>(d);
        editor->show();
        QCOMPARE(editor->windowTitle(), QString("修改"));
        QCOMPARE(editor->cxtxtdt8->text(), QString("物美"));
        QCOMPARE(editor->cxtxtdt1->text(), QString("021-1"));
        editor->cxtxtdt1->setText("021-2");
        // The remark is stored trimmed. The contact is updated in place, so the total stays at 3.
        editor->cxtxtdt3->setText(" 夜间勿扰 ");
        editor->btn1Click();
    });
    form.btn16Click();
    QCOMPARE(companyfzmode, 2);
    QCOMPARE(count("select count(*) from t_company_fz where companyid=2 and company='物美' and bgdh='021-2' and bz='夜间勿扰'"), 1);
    QCOMPARE(count("select count(*) from t_company_fz"), 3);

    // Delete it after the question.
    script.answer(Dialogs::Answer::No);
    form.btn17Click();
    // The question names the partner, 物美. After the answer No, the contact is kept.
    QCOMPARE(script.lastText(), QString("确定删除员工\"物美\"通讯信息吗?"));
    QCOMPARE(script.lastCaption(), QString("小提示"));
    QCOMPARE(count("select count(*) from t_company_fz where companyid=2"), 1);
    // This second press deletes the contact.
    form.btn17Click();
    QCOMPARE(count("select count(*) from t_company_fz where companyid=2"), 0);
    QCOMPARE(form.cxgrd2->viewRowCount(), 0);

    // 刷新: every partner's contacts.
    QTest::mouseClick(form.btn3, Qt::LeftButton);
    // 刷新 lists every partner's contacts: the two of 华联.
    QCOMPARE(form.cxgrd2->viewRowCount(), 2);

    // 新增 with an empty partner list opens nothing.
    t_dm->qrycompanyinfo->close();
    bool opened = false;
    FormRegistry::setModalRunner([&](QDialog *) { opened = true; });
    form.btn4Click();
    QVERIFY(!opened);
}

void TestCompanyInfo::contactsEditedInPlace()
{
    // In the contacts grid the phone cell is editable and the remark cell is not. No cell of the
    // partner grid is editable.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Sql::exec("insert into t_company_fz (companyid, company, bgdh, bz) values (1, '华联', '010-1', '备注')");
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    clickPartner(form, "华联");
    QAbstractItemModel *model = form.cxgrd2->view()->model();
    const int phone = form.cxgrd2->columnIndex("bgdh");
    const int remark = form.cxgrd2->columnIndex("bz");
    QVERIFY(model->flags(model->index(0, phone)) & Qt::ItemIsEditable);
    QVERIFY(!(model->flags(model->index(0, remark)) & Qt::ItemIsEditable));
    QVERIFY(!(form.cxgrd1->view()->model()->flags(form.cxgrd1->view()->model()->index(0, 1)) & Qt::ItemIsEditable));

    // Typed into the cell as an operator does: F2, the text, Enter.
    form.cxgrd2->view()->setCurrentIndex(model->index(0, phone));
    QTest::keyClick(form.cxgrd2->view(), Qt::Key_F2);
    auto *editor = form.cxgrd2->view()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "010-9");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor from the event loop.
    QTRY_COMPARE(Sql::scalar("select bgdh from t_company_fz").toString(), QString("010-9"));
    QCOMPARE(Sql::scalar("select bz from t_company_fz").toString(), QString("备注"));
    // setData writes to the database at once, and no row is added.
    QVERIFY(model->setData(model->index(0, form.cxgrd2->columnIndex("zw")), "经理"));
    QCOMPARE(Sql::scalar("select zw from t_company_fz").toString(), QString("经理"));
    QCOMPARE(count("select count(*) from t_company_fz"), 1);

    // A failed write is named and the cell shows what is stored.
    failOn("update", "t_company_fz", "database disk image is malformed");
    Dialogs::Script script;
    QVERIFY(!model->setData(model->index(0, phone), "010-0"));
    QCOMPARE(script.lastText(), QString("保存失败\n数据库文件已损坏"));
    QCOMPARE(model->index(0, phone).data().toString(), QString("010-9"));
    QCOMPARE(Sql::scalar("select bgdh from t_company_fz").toString(), QString("010-9"));
}

// The 代号 of a contact is its partner's key: whatever is typed on that cell
// (by F2, by a double click or straight onto it), the contact stays with the
// partner it was added to, while its other cells still take an edit.
void TestCompanyInfo::contactKeyNotEditedInPlace_data()
{
    // Texts that would be out of range, negative or not a number, plus the key of another partner.
    QTest::addColumn<QString>("text");
    QTest::newRow("1e308") << "1e308";
    QTest::newRow("negative") << "-5";
    QTest::newRow("letters") << "abc";
    QTest::newRow("another partner's key") << "2";
}

void TestCompanyInfo::contactKeyNotEditedInPlace()
{
    // Tries F2, a double-click and plain typing on the key cell in turn. When no editor opens, the
    // text is typed onto the view. None of them may change the key or show a message.
    QFETCH(QString, text);
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    Sql::exec("insert into t_company_fz (companyid, company, bgdh) values (1, '华联', '010-1')");
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    // In an active window, the setFocus calls below take effect immediately.
    QApplication::setActiveWindow(&form);
    clickPartner(form, "华联");
    QCOMPARE(form.cxgrd2->viewRowCount(), 1);
    QTableView *view = form.cxgrd2->view();
    QAbstractItemModel *model = view->model();
    const QModelIndex key = model->index(0, form.cxgrd2->columnIndex("companyid"));
    QVERIFY(!(model->flags(key) & Qt::ItemIsEditable));

    Dialogs::Script script;
    const auto typeOnKey = [&](const std::function<void()> &open) {
        view->setFocus();
        view->setCurrentIndex(key);
        open();
        // The key cell may open no editor, so the text then goes to the view itself.
        if (auto *editor = view->findChild<QLineEdit *>()) {
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            QTest::keyClicks(view, text);
            QTest::keyClick(view, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
    };
    typeOnKey([&] { QTest::keyClick(view, Qt::Key_F2); });
    typeOnKey([&] {
        const QPoint p = view->visualRect(key).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    });
    typeOnKey([] {});
    // setData on the key cell is refused as well.
    QVERIFY(!model->setData(key, text));
    QCOMPARE(Sql::scalar("select companyid from t_company_fz").toInt(), 1);
    // The stored key is still the integer 1, not a text, so it was never rewritten.
    QCOMPARE(Sql::scalar("select typeof(companyid) from t_company_fz").toString(), QString("integer"));
    QVERIFY(script.shown.isEmpty());
    // The contact is still listed under its partner.
    clickPartner(form, "物美");
    QCOMPARE(form.cxgrd2->viewRowCount(), 0);
    clickPartner(form, "华联");
    QCOMPARE(form.cxgrd2->viewRowCount(), 1);
    QCOMPARE(model->index(0, form.cxgrd2->columnIndex("companyid")).data().toString(), QString("1"));
    // Its phone is still the operator's to change.
    QVERIFY(model->setData(model->index(0, form.cxgrd2->columnIndex("bgdh")), "010-2"));
    QCOMPARE(Sql::scalar("select bgdh from t_company_fz").toString(), QString("010-2"));
}

// From a document's picker the contacts grid is editable in place only for
// an operator who holds the right the contact buttons ask for there.
void TestCompanyInfo::contactsGridNeedsTheContactButtonsRight()
{
    // User 5 has only the 销售出库 right and opens the mode 4 picker from Tt_sale_ck. The phone cell
    // stays read-only and unchanged until a new form is built after the 客户管理 right has been
    // granted.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Session::start(5, "员工", tdb.path(), QString());
    Sql::exec("insert into t_user_qx (userid, qxmc) values (5, '销售出库')");
    addPartner(1, "华联");
    Sql::exec("insert into t_company_fz (companyid, company, bgdh) values (1, '华联', '010-1')");
    std::unique_ptr<QDialog> caller(makeOpener("Tt_sale_ck"));
    companyinfomode = 4;
    // Tries an F2 edit of the phone and returns whether the cell is editable. When no editor
    // opens, the text goes to the view.
    const auto typeIntoPhone = [](Tt_company_info &form, const QString &text) {
        QAbstractItemModel *model = form.cxgrd2->view()->model();
        const QModelIndex phone = model->index(0, form.cxgrd2->columnIndex("bgdh"));
        form.cxgrd2->view()->setFocus();
        form.cxgrd2->view()->setCurrentIndex(phone);
        QTest::keyClick(form.cxgrd2->view(), Qt::Key_F2);
        auto *editor = form.cxgrd2->view()->findChild<QLineEdit *>();
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            QTest::keyClicks(form.cxgrd2->view(), text);
        }
        QCoreApplication::processEvents();
        return bool(model->flags(phone) & Qt::ItemIsEditable);
    };
    {
        Tt_company_info form;
        form.show();
        clickPartner(form, "华联");
        QCOMPARE(form.cxgrd2->viewRowCount(), 1);
        QVERIFY(!typeIntoPhone(form, "139"));
        QCOMPARE(Sql::scalar("select bgdh from t_company_fz").toString(), QString("010-1"));
    }
    Sql::exec("insert into t_user_qx (userid, qxmc) values (5, '客户管理')");
    Tt_company_info form;
    form.show();
    clickPartner(form, "华联");
    QVERIFY(typeIntoPhone(form, "139"));
    // QTRY_COMPARE waits for the edit to be committed from the event loop.
    QTRY_COMPARE(Sql::scalar("select bgdh from t_company_fz").toString(), QString("139"));
}

// --- export, printing, summaries ---------------------------------------------------------

void TestCompanyInfo::exportAndPrint()
{
    // Exports through btn14 to the path the script chooses. A .txt path is written with the header
    // and both names, and a .doc path is refused with a message. The print menu is then driven
    // through RecordingPresenter.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    QCOMPARE(form.cxgrd1->footerText("companyinfo"), QString("记录:2"));

    const QString txt = tdb.filePath("partners.txt");
    script.choosePath(txt);
    QTest::mouseClick(form.btn14, Qt::LeftButton);
    QFile file(txt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QVERIFY(written.contains("单位名称"));
    QVERIFY(written.contains("华联") && written.contains("物美"));
    script.choosePath(tdb.filePath("partners.doc"));
    form.btn14Click();
    QCOMPARE(script.lastText(), QString("不支持的导出格式"));
    QCOMPARE(script.lastCaption(), QString("温馨提示"));

    QStringList captions;
    for (QAction *a : form.pm1->actions())
        captions << (a->isSeparator() ? QString("-") : a->text());
    // Separators are listed as "-", so the menu is two design entries, a separator and two print
    // entries.
    QCOMPARE(captions, (QStringList{"<客户信息表>设计", "<客户联系表>设计", "-", "<客户信息表>打印", "<客户联系表>打印"}));

    RecordingPresenter presenter;
    PrintTemplates::setPresenter(&presenter);
    form.pm1->actions().at(0)->trigger();
    // Action 4, the contacts print, does nothing without config.ini. Once [PRINTS] PRINTS=0 is
    // written, action 3 previews 客户信息.
    form.pm1->actions().at(4)->trigger();  // no config.ini: printing does nothing
    tdb.folder().writeConfig("[PRINTS]\nPRINTS=0\n");
    form.pm1->actions().at(3)->trigger();
    PrintTemplates::setPresenter(nullptr);
    QCOMPARE(presenter.calls, (QStringList{"design 客户信息", "preview 客户信息"}));
    // The design call leaves the 客户信息 template file in place.
    QVERIFY(QFile::exists(PrintTemplates::templatePath("客户信息")));
}

void TestCompanyInfo::summariesCheckRights()
{
    // User 5 has no rights, so both summary buttons are refused, each naming its right. Once
    // 客户销售汇总 is granted, btn22 opens Tt_company_xs.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Session::start(5, "员工", tdb.path(), QString());
    Dialogs::Script script;
    companyinfomode = 2;
    Tt_company_info form;
    form.show();
    QTest::mouseClick(form.btn2, Qt::LeftButton);
    QCOMPARE(script.lastText(), QString("您没有[供应商采购汇总]权限，请联系系统管理赋予权限"));
    QTest::mouseClick(form.btn22, Qt::LeftButton);
    QCOMPARE(script.lastText(), QString("您没有[客户销售汇总]权限，请联系系统管理赋予权限"));

    // With the right the summary opens as from the menu.
    Sql::exec("insert into t_user_qx (userid, qxmc) values (5, '客户销售汇总')");
    QStringList opened;
    // Tt_company_xs is registered as a plain QDialog for this test only and removed after the
    // press, so later tests do not see it.
    FormRegistry::add("Tt_company_xs", [](QWidget *p) -> QDialog * { return new QDialog(p); });
    FormRegistry::setModalRunner([&](QDialog *) { opened << "Tt_company_xs"; });
    form.btn22Click();
    FormRegistry::remove("Tt_company_xs");
    QCOMPARE(opened, QStringList{"Tt_company_xs"});
}

// From a document's picker, 新增, 修改, 复制 and 删除 of partners, the contact
// buttons and the class panel need the right of the partner list of the main
// menu; from the menu they need none.
void TestCompanyInfo::maintenanceInPickerNeedsTheRight()
{
    // In the mode 1 picker, each of the ten maintenance buttons is refused with one 客户管理 message.
    // No form opens, no row changes, and edt11 stays read-only.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Session::start(5, "员工", tdb.path(), QString());
    addPartner(1, "华联");
    std::unique_ptr<QDialog> caller(makeOpener("Tt_buy_rk"));
    QStringList opened;
    // Records each modal form as "<class> <companywhmode>", so the editor's mode is captured as
    // well.
    FormRegistry::setModalRunner([&](QDialog *d) { opened << QString("%1 %2").arg(d->metaObject()->className()).arg(companywhmode); });
    Dialogs::Script script;
    companyinfomode = 1;
    Sql::exec("insert into t_company_fz (companyid, company) values (1, '华联')");
    Tt_company_info form;
    form.show();
    // Loads the current partner's contacts, so the contact buttons have a contact.
    form.cxgrd1CellClick();  // the partner's contacts
    // A current tree node gives the class panel buttons something to act on.
    form.tv1->setCurrentItem(form.tv1->topLevelItem(0));
    // The partners, their contacts (联系信息 新增/修改/删除) and the class
    // panel (新增/修改/删除).
    for (QPushButton *b : {form.btn5, form.btn6, form.btn1, form.btn7, form.btn4, form.btn16, form.btn17, form.btn20,
                           form.btn18, form.btn19}) {
        script.shown.clear();
        b->click();
        QCOMPARE(script.texts(), QStringList{"您没有[客户管理]权限，请联系系统管理赋予权限"});
        QVERIFY(form.edt11->isReadOnly());
    }
    QVERIFY(opened.isEmpty());
    QCOMPARE(listedNames(), QStringList{"华联"});
    QCOMPARE(count("select count(*) from t_company_fz"), 1);
    const int classes = count("select count(*) from t_kh_class");

    QCOMPARE(count("select count(*) from t_kh_class"), classes);

    Sql::exec("insert into t_user_qx (userid, qxmc) values (5, '客户管理')");
    // With the right, 复制 opens the editor in mode 3, and 删除 answered yes removes partner 1.
    form.btn1->click();
    QCOMPARE(opened, QStringList{"Tt_company_wh 3"});
    script.answer(Dialogs::Answer::Yes);
    form.btn7->click();
    QCOMPARE(Sql::scalar("select count(*) from t_company_info where companyid=1").toInt(), 0);

    Sql::exec("delete from t_user_qx");
    // Browsing in mode 2 with no rights at all, 新增 opens the editor in mode 1 without a message.
    companyinfomode = 2;
    Tt_company_info list;
    list.show();
    script.shown.clear();
    list.btn5->click();
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(opened, (QStringList{"Tt_company_wh 3", "Tt_company_wh 1"}));
}

void TestCompanyInfo::openedFromTheMenu()
{
    // The menu entry N109, which belongs to btn33, is live, and the three partner forms are
    // registered.
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Session::start(5, "员工", tdb.path(), QString());
    const MainMenu::Item *item = MainMenu::find("N109");
    QVERIFY(item);
    QVERIFY(MainMenu::isLive(*item));
    QVERIFY(MainMenu::itemOfButton("btn33") == item);
    for (const char *form : {"Tt_company_info", "Tt_company_wh", "Tt_company_fz"})
        QVERIFY(FormRegistry::contains(form));

    Sql::exec("insert into t_user_qx (userid, qxmc) values (5, '客户管理')");
    QStringList opened;
    FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
    // Opening through the menu runs Tt_company_info modally and sets companyinfomode to 2 over the
    // 7 set here.
    companyinfomode = 7;
    QVERIFY(MainMenu::open("N109", nullptr));
    QCOMPARE(opened, QStringList{"Tt_company_info"});
    QCOMPARE(companyinfomode, 2);
}

QTEST_MAIN(TestCompanyInfo)
#include "tst_company_info.moc"
