/*
 * Tests the main menu's table of items against the rights check and the form registry. Most tests
 * log in as a user 5 who holds no rights, open an item or click a button, and expect the refusal
 * text from Rights::refusal. They then grant the right and expect the form to be created.
 * registerProbe swaps a form's factory for one that appends the form name to m_created and returns
 * a bare QDialog, so creations can be counted without building real forms. init empties that list
 * and installs a modal runner that does nothing, so no dialog blocks a test; cleanup clears the
 * runner again.
 */
#include "operatorrights.h"
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/mainmenu.h"
#include "app/rights.h"
#include "app/session.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

// Opens the guarded items through the registry with stand-in forms that only
// record that they were created.
class TestShellMenu : public QObject
{
    Q_OBJECT

    QStringList m_created;

    // Adds or replaces the registry entry for form; each creation through the registry appends
    // form to m_created once, so a test can tell how many times, and whether at all, the form was
    // opened.
    void registerProbe(const QString &form)
    {
        FormRegistry::add(form, [this, form](QWidget *parent) {
            m_created << form;
            return new QDialog(parent);
        });
    }
    // Creates a user row with an empty password and the name used as both name and userbh; the new
    // user starts with no rights, so every guarded item refuses them until grant is called.
    static void addUser(int id, const QString &name)
    {
        Sql::exec("insert into t_user_info (userid, name, userbh, pass) values (:i, :n, :n, '')", {{"i", id}, {"n", name}});
    }

private slots:
    // m_created is cleared here because several tests compare it against an exact list or size.
    void init()
    {
        m_created.clear();
        FormRegistry::setModalRunner([](QDialog *) {});
    }
    void cleanup() { FormRegistry::setModalRunner(nullptr); }

    void items_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("wording");  // 0 A, 1 B, -1 no check
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("value");
        // One row per guarded item; value is only checked when mode is not empty, and items
        // without a right use wording -1 and an empty right.
        const struct
        {
            const char *item, *caption, *right;
            int wording;
            const char *form, *mode;
            int value;
        } rows[] = {
            {"N101", "修改密码", "", -1, "Tt_mm", "", 0},
            {"N113", "员工考勤", "员工考勤", 1, "Tt_ygkq", "", 0},
            {"N103", "商品信息", "商品信息", 0, "Tt_goods_info", "goodsinfomode", 2},
            {"N111", "会员管理", "会员管理", 0, "Tt_member", "membermode", 1},
            {"N109", "客户管理", "客户管理", 0, "Tt_company_info", "companyinfomode", 2},
            {"N104", "仓库维护", "仓库维护", 0, "Tt_flwh", "flwhmode", 2},
            {"N105", "用户管理", "用户维护", 0, "Tt_user_info", "userinfomode", 2},
            {"N410", "条码标签打印", "条码标签打印", 1, "Tt_tmdy", "", 0},
            {"N110", "基础设置", "基础设置", 0, "Tt_jcsz", "", 0},
            {"N115", "数据(Excel)导入", "数据导入", 1, "Tt_qcdr", "qcdrmode", 1},
            {"N107", "备份恢复", "备份恢复", 0, "Tt_bfhf", "", 0},
            {"N108", "数据初始化", "数据初始化", 0, "Tt_csh", "", 0},
            {"N203", "采购订单", "采购订单", 0, "Tt_buy_dd", "", 0},
            {"N200", "采购入库", "采购入库", 0, "Tt_buy_rk", "", 0},
            {"N201", "采购退货", "采购退货", 0, "Tt_buy_th", "", 0},
            {"N206", "采购调价", "采购调价", 1, "Tt_bill_zk", "", 0},
            {"N205", "新增入库", "直接入库", 0, "Tt_goods_wh", "goodswhmode", 5},
            {"N303", "零售(POS)出库", "零售出库", 0, "TFrmLogin", "", 0},
            {"N309", "零售(POS)退回", "零售退回", 1, "Tt_sale_ls_th", "salelsthmode", 1},
            {"N312", "POS钱箱款出入", "钱箱款出入", 1, "Tt_qxjb", "", 0},
            {"N409", "促销维护(特价捆绑)", "促销维护", 0, "Tt_cfkb", "cfkbmode", 1},
            {"N305", "零售(POS)日统计", "零售日统计", 1, "Tt_rxs_ls_detail", "", 0},
            {"N306", "收银日汇总", "收银日汇总", 1, "Tt_sy_rhz", "", 0},
            {"N307", "收银员收银汇总", "收银员收银汇总", 1, "Tt_syy_hz", "", 0},
            {"N519", "销售订单", "销售订单", 0, "Tt_sale_dd", "", 0},
            {"N300", "销售出库(批发调拨)", "销售出库", 0, "Tt_sale_ck", "", 0},
            {"N301", "销售退回(调出退回)", "销售退回", 0, "Tt_sale_th", "", 0},
            {"N518", "销售出库日统计", "销售出库日统计", 0, "Tt_rxs_detail", "", 0},
            {"N400", "库存查询", "库存查询", 0, "Tt_stock", "", 0},
            {"N405", "库存分布", "库存分布", 0, "Tt_store_fb", "storefbmode", 2},
            {"N404", "盘点盈亏", "盘点盈亏", 0, "Tt_check_ck", "", 0},
            {"N403", "库存报溢", "库存报溢", 0, "Tt_check_rk", "", 0},
            {"N408", "移库调拨", "移库调拨", 0, "Tt_store_yd", "", 0},
            {"N406", "其它方式入库", "其它方式入库", 0, "Tt_yd_rk", "", 0},
            {"N407", "其它方式出库", "其它方式出库", 0, "Tt_yd_ck", "", 0},
            {"N505", "进销存汇总", "进销存汇总", 0, "Tt_jxc", "", 0},
            {"N500", "单据目录", "单据目录", 0, "Tt_store_info", "storeinfomode", 1},
            {"N514", "单据明细", "单据明细", 0, "Tt_bill_detail", "billdetailmode", 1},
            {"N515", "商品跟踪", "商品跟踪", 0, "Tt_kcfb", "kcfbmode", 2},
            {"N516", "价格查询", "价格查询", 0, "Tt_goods_price_detail", "", 0},
            {"N531", "会员跟踪", "会员跟踪", 1, "Tt_member_gz", "membergzmode", 3},
            {"N506", "采购进货排行", "采购进货排行", 0, "Tt_buy_hz", "", 0},
            {"N502", "采购进货明细", "采购进货明细", 0, "Tt_buy_detail", "buydetailmode", 1},
            {"N538", "采购调价汇总", "采购调价汇总", 1, "Tt_buy_tj_hz", "", 0},
            {"N539", "采购调价明细", "采购调价明细", 1, "Tt_buy_tj_detail", "buytjdetailmode", 1},
            {"N509", "供应商采购汇总", "供应商采购汇总", 0, "Tt_company_gz", "", 0},
            {"N523", "经办人采购汇总", "经办人采购汇总", 1, "Tt_jb_cg_detail", "", 0},
            {"N526", "零售汇总排行", "零售汇总排行", 1, "Tt_sale_ls_hz", "", 0},
            {"N527", "零售出库明细", "零售出库明细", 1, "Tt_sale_ls_detail", "salelsdetailmode", 1},
            {"N521", "促销员零售汇总", "促销员零售汇总", 1, "Tt_cx_detail", "", 0},
            {"N520", "收银员零售汇总", "收银员零售汇总", 1, "Tt_sy_detail", "", 0},
            {"N529", "会员消费汇总", "会员消费汇总", 1, "Tt_member_xs_hz", "memberxshzmode", 1},
            {"N530", "会员消费明细", "会员消费明细", 1, "Tt_member_xs_detail", "memberxsdetailmode", 1},
            {"N540", "促销(特价)明细", "促销(特价)明细", 1, "Tt_sale_wm", "", 0},
            {"N541", "捆绑记录", "捆绑记录", 1, "Tt_cfkb_hz", "", 0},
            {"N542", "拆分记录", "拆分记录", 1, "Tt_kbcf_hz", "", 0},
            {"N507", "销售出库排行", "销售出库排行", 0, "Tt_sale_hz", "", 0},
            {"N503", "销售出库明细", "销售出库明细", 0, "Tt_sale_detail", "saledetailmode", 1},
            {"N510", "客户销售汇总", "客户销售汇总", 0, "Tt_company_xs", "", 0},
            {"N522", "经办人销售出库汇总", "经办人销售出库汇总", 1, "Tt_jb_detail", "", 0},
            {"N511", "库存盘点汇总", "库存盘点汇总", 0, "Tt_check_ck_hz", "", 0},
            {"N512", "库存报溢汇总", "库存报溢汇总", 0, "Tt_check_rk_hz", "", 0},
            {"N532", "移库调拨汇总", "移库调拨汇总", 0, "Tt_store_yd_hz", "", 0},
            {"N533", "其它方式入库汇总", "其它方式入库汇总", 0, "Tt_yd_rk_hz", "", 0},
            {"N534", "其它方式出库汇总", "其它方式出库汇总", 0, "Tt_yd_ck_hz", "", 0},
            {"N504", "库存盘点明细", "库存盘点明细", 0, "Tt_check_ck_detail", "checkckdetailmode", 1},
            {"N508", "库存报溢明细", "库存报溢明细", 0, "Tt_check_rk_detail", "checkrkdetailmode", 1},
            {"N535", "移库调拨明细", "移库调拨明细", 0, "Tt_store_yd_detail", "storeyddetailmode", 1},
            {"N536", "其它方式入库明细", "其它方式入库明细", 0, "Tt_yd_rk_detail", "ydrkdetailmode", 1},
            {"N537", "其它方式出库明细", "其它方式出库明细", 0, "Tt_yd_ck_detail", "ydckdetailmode", 1},
            {"N700", "账户管理", "账户管理", 0, "Tt_yh_detail", "yhdetailmode", 1},
            {"N701", "应付结算", "应付结算", 0, "Tt_yfjs_detail", "yfjsdetailmode", 1},
            {"N702", "应收结算", "应收结算", 0, "Tt_ysjs_detail", "ysjsdetailmode", 1},
            {"N712", "银行存取", "银行存取", 0, "Tt_yh_cq", "", 0},
            {"N713", "对外借入", "对外借入", 0, "Tt_dwjr", "", 0},
            {"N714", "对外借出", "对外借出", 0, "Tt_dwjc", "", 0},
            {"N715", "其它收入", "其它收入", 0, "Tt_qtsr", "", 0},
            {"N716", "其它支出", "其它支出", 0, "Tt_qtzc", "", 0},
            {"N711", "收支一览表", "收支一览表", 0, "Tt_sz_detail", "szdetailmode", 1},
            {"N709", "客户结算汇总", "客户结算汇总", 0, "Tt_company_js", "", 0},
            {"N710", "客户结算明细", "客户结算明细", 0, "Tt_company_js_detail", "companyjsdetailmode", 1},
            {"N705", "应付汇总", "应付汇总", 0, "Tt_yf_hz", "yfhzmode", 1},
            {"N703", "应收汇总", "应收汇总", 0, "Tt_ys_hz", "yshzmode", 1},
            {"N706", "应付明细", "应付明细", 0, "Tt_yf_detail", "yfdetailmode", 1},
            {"N704", "应收明细", "应收明细", 0, "Tt_ys_detail", "ysdetailmode", 1},
            {"N612", "关于系统", "", -1, "Tt_gyxt", "", 0},
        };
        for (const auto &r : rows)
            QTest::newRow(r.item) << QString(r.item) << QString::fromUtf8(r.caption) << QString::fromUtf8(r.right)
                                  << r.wording << QString(r.form) << QString(r.mode) << r.value;
    }

    // Every guarded item: its caption, right, refusal, caller mode and form.
    void items()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, right);
        QFETCH(int, wording);
        QFETCH(QString, form);
        QFETCH(QString, mode);
        QFETCH(int, value);
        // The item must exist in the menu table under this object name before any of its fields
        // can be compared.
        const MainMenu::Item *it = MainMenu::find(item);
        QVERIFY(it);
        QCOMPARE(it->caption, caption);
        QCOMPARE(it->right, right);
        QCOMPARE(it->form, form);
        QCOMPARE(it->modeName, mode);
        // A mode name must resolve to a caller-mode variable, otherwise open would have nothing to
        // set.
        if (!mode.isEmpty()) {
            QVERIFY2(MainMenu::callerMode(mode), qPrintable(mode));
            QCOMPARE(it->modeValue, value);
        }

        // A fresh database per row, so rights granted to user 5 in one row do not carry into the
        // next.
        TestDatabase tdb;
        addUser(5, "员工");
        Session::start(5, "员工", tdb.path(), QString());
        // Remembered so the probe is only removed for forms the test itself added; an already
        // registered form keeps the probe in its place.
        const bool wasRegistered = FormRegistry::contains(form);
        QStringList opened;
        FormRegistry::setModalRunner([&](QDialog *d) { opened << d->metaObject()->className(); });
        registerProbe(form);
        int *modeVar = mode.isEmpty() ? nullptr : MainMenu::callerMode(mode);
        // A sentinel no real mode uses: if a refused open still wrote the mode, the check after
        // refusal sees a value other than -99.
        if (modeVar)
            *modeVar = -99;

        Dialogs::Script script;
        // With the probe registered, a successful open creates exactly one probe dialog and the
        // no-op modal runner returns at once.
        const bool open = MainMenu::open(*it, nullptr);
        if (wording < 0) {
            QVERIFY(open);
            QVERIFY(script.shown.isEmpty());
        } else {
            // Refused: the message names the right; no mode changes, nothing is created.
            QVERIFY(!open);
            // wording 0 selects Rights::Wording::A and 1 selects B; the two texts differ only in
            // the name of whom to ask, as refusalWordings shows.
            QCOMPARE(script.lastText(), Rights::refusal(right, wording == 0 ? Rights::Wording::A : Rights::Wording::B));
            QVERIFY(m_created.isEmpty());
            if (modeVar)
                QCOMPARE(*modeVar, -99);
            // After the grant the same item must open, so the refusal came from the missing right
            // and not from the item itself.
            grant(5, right);
            QVERIFY(MainMenu::open(*it, nullptr));
        }
        // Exactly one creation: the refused open created nothing and the allowed one created the
        // form once.
        QCOMPARE(m_created, QStringList{form});
        if (modeVar)
            QCOMPARE(*modeVar, value);
        if (!wasRegistered)
            FormRegistry::remove(form);
    }

    // Wording A ends with 系统管理赋予权限 and B with 系统管理员赋予权限; the bracketed right name is inserted
    // unchanged.
    void refusalWordings()
    {
        QCOMPARE(Rights::refusal("用户维护", Rights::Wording::A), QStringLiteral("您没有[用户维护]权限，请联系系统管理赋予权限"));
        QCOMPARE(Rights::refusal("会员跟踪", Rights::Wording::B), QStringLiteral("您没有[会员跟踪]权限，请联系系统管理员赋予权限"));
    }

    // Item object names must be unique among non-separator items, and button object names unique
    // across all items, since both sets are shared across the whole table.
    void everyItemHasAUniqueName()
    {
        QSet<QString> items, buttons;
        for (const MainMenu::Item &i : MainMenu::items()) {
            if (i.action == MainMenu::Action::Separator)
                continue;
            QVERIFY2(!items.contains(i.objectName), qPrintable(i.objectName));
            items << i.objectName;
            for (const MainMenu::Button &b : i.buttons) {
                QVERIFY2(!buttons.contains(b.objectName), qPrintable(b.objectName));
                buttons << b.objectName;
            }
        }
        // Every right that an item checks is a leaf of the rights tree.
        const QStringList leaves = Rights::leafNames();
        // An item with an empty right is not checked; any other right must be a leaf name, so a
        // parent node of the rights tree cannot guard an item.
        for (const MainMenu::Item &i : MainMenu::items())
            if (!i.right.isEmpty())
                QVERIFY2(leaves.contains(i.right), qPrintable(i.right));
    }

    // Each row tag is the button's caption; several buttons can lead to one item, as btn4 and
    // btn20 both lead to N400.
    void buttonsRunTheirItems_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        QTest::newRow("库存状况") << "btn4" << "N400";
        QTest::newRow("商品库存") << "btn20" << "N400";
        QTest::newRow("[销售库存明细]") << "btn65" << "N503";
        QTest::newRow("[采购调价排行]") << "btn107" << "N538";
        QTest::newRow("用户管理") << "btn31" << "N105";
        QTest::newRow("口令") << "btn1" << "N101";
        QTest::newRow("退出") << "btn9" << "N607";
        QTest::newRow("[零售日汇总]") << "btn61" << "N305";
    }
    void buttonsRunTheirItems()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        QVERIFY(MainMenu::itemOfButton(button));
        QCOMPARE(MainMenu::itemOfButton(button)->objectName, item);
    }

    // Every button of the main window that the table names shows its caption
    // and runs its item: the item's right is checked, or its form opens.
    void everyButtonRunsItsItem()
    {
        // User 5 holds no rights, so every guarded button must refuse and only items without a
        // right may open a form.
        TestDatabase tdb;
        addUser(5, "员工");
        Session::start(5, "员工", tdb.path(), QString());
        QStringList probes;
        // Probes are added only for forms reached by a button and not yet registered, and listed
        // so they can be removed at the end.
        for (const MainMenu::Item &i : MainMenu::items())
            if (!i.form.isEmpty() && !i.buttons.isEmpty() && !FormRegistry::contains(i.form)) {
                registerProbe(i.form);
                probes << i.form;
            }
        int opened = 0;
        // Counts every dialog the registry would run modally; reset before each click so each
        // button is judged alone.
        FormRegistry::setModalRunner([&](QDialog *) { ++opened; });
        Dialogs::Script script;
        Tt_main main;
        int checked = 0;
        for (const MainMenu::Item &i : MainMenu::items()) {
            if (i.action != MainMenu::Action::OpenForm)
                continue;
            for (const MainMenu::Button &b : i.buttons) {
                // The main window must hold a button with the table's object name, showing the
                // table's caption after trimming spaces.
                auto *button = main.findChild<QAbstractButton *>(b.objectName);
                QVERIFY2(button, qPrintable(b.objectName));
                QCOMPARE(button->text().trimmed(), b.caption);
                QVERIFY2(button->isEnabled(), qPrintable(b.objectName));
                opened = 0;
                script.shown.clear();
                button->click();
                // An item without a right opens exactly one dialog; a guarded one opens none and
                // shows the refusal in the item's own wording.
                if (i.right.isEmpty()) {
                    QCOMPARE(opened, 1);
                } else {
                    QVERIFY2(opened == 0, qPrintable(b.objectName));
                    QCOMPARE(script.lastText(), Rights::refusal(i.right, i.wording));
                }
                ++checked;
            }
        }
        // A lower bound on the number of buttons checked, so an emptied or mismatched table cannot
        // pass by checking nothing.
        QVERIFY(checked > 90);
        for (const QString &form : probes)
            FormRegistry::remove(form);
    }

    // Granting only 收银员收银汇总 is enough to open N307; no other right is needed.
    void cashierSummaryNeedsOnlyItsOwnRight()
    {
        TestDatabase tdb;
        addUser(5, "收银");
        Session::start(5, "收银", tdb.path(), QString());
        registerProbe("Tt_syy_hz");
        Dialogs::Script script;
        QVERIFY(!MainMenu::open("N307", nullptr));
        QCOMPARE(script.lastText(), QStringLiteral("您没有[收银员收银汇总]权限，请联系系统管理员赋予权限"));
        grant(5, "收银员收银汇总");
        QVERIFY(MainMenu::open("N307", nullptr));
        FormRegistry::remove("Tt_syy_hz");
    }

    void rightsEditorAdministratorExemption()
    {
        TestDatabase tdb;
        registerProbe("Tt_user_qx");
        // Removes every right row of user 1, so the open that follows can only succeed through an
        // exemption.
        Sql::exec("delete from t_user_qx where userid=1");
        addUser(5, "系统管理员");  // the same name, but not the built-in administrator
        Dialogs::Script script;
        Session::start(1, "系统管理员", tdb.path(), QString());
        // User 1 opens the rights editor with no rights rows and no message shown.
        QVERIFY(MainMenu::open("N112", nullptr));
        QVERIFY(script.shown.isEmpty());

        // User 5 has the same name as user 1 but is refused, so the exemption rests on the user id
        // and not on the name.
        Session::start(5, "系统管理员", tdb.path(), QString());
        QVERIFY(!MainMenu::open("N112", nullptr));
        QCOMPARE(script.lastText(), QStringLiteral("您没有[权限管理]权限，请联系系统管理赋予权限"));
        grant(5, "权限管理");
        QVERIFY(MainMenu::open("N112", nullptr));
        // One probe dialog for user 1 and one for user 5 after the grant.
        QCOMPARE(m_created.size(), 2);
    }

    // A right granted is honoured by the very next check.
    void rightsAreReadAtEveryCheck()
    {
        // CheckRight is asked right after each change to t_user_qx, with no new session in
        // between, so it must read the table each time.
        TestDatabase tdb;
        addUser(5, "员工");
        Session::start(5, "员工", tdb.path(), QString());
        QVERIFY(!CheckRight("库存查询"));
        grant(5, "库存查询");
        QVERIFY(CheckRight("库存查询"));
        // A right is matched by its whole name; 库存 is only a prefix of the granted right and is
        // refused.
        QVERIFY(!CheckRight("库存"));
        Sql::exec("delete from t_user_qx where userid=5");
        QVERIFY(!CheckRight("库存查询"));
    }

    // Signed in as user 1 so no right stops an item and only the registry decides whether it is
    // enabled.
    void itemsFollowTheRegistry()
    {
        TestDatabase tdb;
        Session::start(1, "系统管理员", tdb.path(), QString());
        Dialogs::Script script;
        // Removed before the main window is built, so N113 starts with no form behind it.
        FormRegistry::remove("Tt_ygkq");
        Tt_main main;
        main.loginRunner = [](Tt_main *) { return Tt_main::LoginOutcome::LoggedIn; };
        QAction *n113 = main.findChild<QAction *>("N113");
        QVERIFY(n113);
        // An item whose form is not registered is disabled.
        QVERIFY(!n113->isEnabled());
        QVERIFY(main.findChild<QAction *>("N101")->isEnabled());
        // btn34 may be enabled only when Tt_goods_info is registered.
        QVERIFY(!main.findChild<QPushButton *>("btn34")->isEnabled() || FormRegistry::contains("Tt_goods_info"));
        registerProbe("Tt_ygkq");
        // The same action turns enabled after the registration, without building a new main
        // window.
        QVERIFY(n113->isEnabled());
        n113->trigger();
        QCOMPARE(m_created, QStringList{"Tt_ygkq"});
        FormRegistry::remove("Tt_ygkq");
    }

    void mainWindowButtonsOpenThroughTheirItem()
    {
        TestDatabase tdb;
        addUser(5, "员工");
        Session::start(5, "员工", tdb.path(), QString());
        Dialogs::Script script;
        // Remembered so the probe is removed only if the test added Tt_stock itself.
        const bool had = FormRegistry::contains("Tt_stock");
        registerProbe("Tt_stock");
        Tt_main main;
        // Both buttons lead to N400, and each must show N400's refusal while user 5 lacks 库存查询.
        for (const char *button : {"btn4", "btn20"}) {
            main.findChild<QAbstractButton *>(button)->click();
            QCOMPARE(script.lastText(), QStringLiteral("您没有[库存查询]权限，请联系系统管理赋予权限"));
        }
        QVERIFY(m_created.isEmpty());
        grant(5, "库存查询");
        main.findChild<QAbstractButton *>("btn4")->click();
        main.findChild<QAbstractButton *>("btn20")->click();
        main.findChild<QAction *>("N400")->trigger();
        // Two button clicks and one trigger of the N400 action, each creating the form once.
        QCOMPARE(m_created.size(), 3);
        if (!had)
            FormRegistry::remove("Tt_stock");
    }
};

QTEST_MAIN(TestShellMenu)
#include "tst_shellmenu.moc"
