/*
 * Checks the Partners rules (add, modify, remove, deleteRefusal and the contact methods) and the
 * partner-class tree. Each test runs against a PartnerShop whose partner table starts empty, and
 * seeds rows with raw SQL so stored data can be untrimmed or inconsistent. Each call wraps
 * tdb.db() in a new Partners object, so no state is kept between calls. modify takes the record as
 * shown and as edited and writes only the fields that differ. Database failures surface as
 * SqlError, and the tests then read the tables to confirm that every step of the save was rolled
 * back together.
 */
#include <QtTest>

#include "masterdata/partners.h"
#include "platform/sqlexec.h"
#include "rowstext.h"
#include "testdatabase.h"

namespace {

// A shop whose partner list starts empty: the fixed partner that a new
// database holds under key 1 is removed, so that the partners a test adds
// are the whole list.
struct PartnerShop : TestDatabase
{
    // The table is emptied only when the database opened. Otherwise the test's QVERIFY2 reports
    // tdb.error().
    PartnerShop()
    {
        if (ok())
            Sql::exec(QStringLiteral("delete from t_company_info"));
    }
};

// Raw insert that bypasses Partners, so names can be stored untrimmed and pym is left empty.
void addPartner(int id, const QString &name, const QString &cls = QStringLiteral("供应商"))
{
    Sql::exec("insert into t_company_info (companyid, companyinfo, khmc, pym) values (:id, :n, :c, '')",
              {{"id", id}, {"n", name}, {"c", cls}});
}

// Raw insert of a contact row with a fixed phone number.
void addContact(int id, const QString &company)
{
    Sql::exec("insert into t_company_fz (companyid, company, bgdh) values (:id, :c, '010-1')",
              {{"id", id}, {"c", company}});
}

// Returns the first column of the first row as an int, for count queries.
int count(const QString &sql, const QVariantMap &params = {})
{
    return Sql::scalar(sql, params).toInt();
}

// Only the name and class are set, so companyid and the other fields keep their defaults.
PartnerRecord record(const QString &name, const QString &cls = QStringLiteral("供应商"))
{
    PartnerRecord r;
    r.companyinfo = name;
    r.khmc = cls;
    return r;
}

} // namespace

// Slots with a _data twin run once per row of that table.
class TestPartners : public QObject
{
    Q_OBJECT

private slots:
    void addTrimsAndDrawsKey();
    void inputChecks_data();
    void inputChecks();
    void duplicateNames_data();
    void duplicateNames();
    void modifyCarriesNameIntoOpenItems();
    void modifyOfVanishedPartnerFails();
    void modifyKeepsWhatOthersChanged();
    void modifyRollsBackOnFailure();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteTakesContacts();
    void deleteRollsBackOnFailure();
    void contacts();
    void search_data();
    void search();
    void classAddedWithoutParentGoesUnderRoot();
};

void TestPartners::addTrimsAndDrawsKey()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(7, "老客户");
    // Key 12 is used by a document though no partner has it, so key drawing must look beyond
    // t_company_info.
    Sql::exec("insert into t_bill_header (bseqid, companyid) values (1, 12)");  // a key in use elsewhere

    PartnerRecord r = record("  北京 华联 ", " 批发商 ");
    r.address = " 长安街1号 ";
    r.sf = " 北京 ";
    r.bz = "  ";
    // Every text field is trimmed before the write.
    const PartnerOutcome o = Partners(tdb.db()).add(r);
    QVERIFY(o.written);
    QCOMPARE(o.message, QString("操作成功！"));
    // The largest key is max(7, 12) = 12, so the new partner gets 13.
    QCOMPARE(o.companyid, 13);  // the largest key anywhere plus one

    const PartnerRecord stored = Partners(tdb.db()).read(13);
    QCOMPARE(stored.companyinfo, QString("北京 华联"));
    QCOMPARE(stored.khmc, QString("批发商"));
    QCOMPARE(stored.address, QString("长安街1号"));
    QCOMPARE(stored.sf, QString("北京"));
    QCOMPARE(stored.bz, QString(""));
    // pym is built from the trimmed name, with the inner space left out.
    QCOMPARE(Sql::scalar("select pym from t_company_info where companyid=13").toString(), QString("bjhl"));
    // A new partner owes and is owed nothing: the balances start empty.
    QVERIFY(Sql::scalar("select amountys from t_company_info where companyid=13").isNull());
}

void TestPartners::inputChecks_data()
{
    // Each row gives the typed name and class, the expected message, and the control that should
    // take focus.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");

    QTest::newRow("no name") << "" << "供应商" << "请输入单位名称" << int(PartnerOutcome::Field::Name);
    // A name made only of spaces counts as missing.
    QTest::newRow("blank name") << "   " << "供应商" << "请输入单位名称" << int(PartnerOutcome::Field::Name);
    // When both are missing, the name is reported first.
    QTest::newRow("both missing: the name first") << "" << "" << "请输入单位名称" << int(PartnerOutcome::Field::Name);
    QTest::newRow("no class") << "华联" << " " << "请输入客户类别" << int(PartnerOutcome::Field::Class);
}

void TestPartners::inputChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(QString, message);
    QFETCH(int, focus);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    PartnerRecord r = record(name, cls);
    // add and modify apply the same input checks.
    const PartnerOutcome added = Partners(tdb.db()).add(r);
    QVERIFY(!added.written);
    QCOMPARE(added.message, message);
    QCOMPARE(int(added.focus), focus);
    r.companyid = 1;
    // The stored record is passed as the shown state, so the only difference is the edited name or
    // class.
    const PartnerOutcome changed = Partners(tdb.db()).modify(Partners(tdb.db()).read(r.companyid), r);
    QVERIFY(!changed.written);
    QCOMPARE(changed.message, message);
    // Neither refusal wrote anything: one row remains and its name is unchanged.
    QCOMPARE(count("select count(*) from t_company_info"), 1);
    QCOMPARE(Partners(tdb.db()).read(1).companyinfo, QString("华联"));
}

void TestPartners::duplicateNames_data()
{
    QTest::addColumn<QString>("action");  // add (新增 and 复制新增) or modify
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("add: the same name") << "add" << "华联" << false;
    QTest::newRow("add: spaces round it") << "add" << "  华联 " << false;
    // Letter case is ignored, so abc matches the stored ABC.
    QTest::newRow("add: letters in another case") << "add" << "abc商贸" << false;
    // Spaces on the stored side are ignored too: " 万达 " matches 万达.
    QTest::newRow("add: a stored name with spaces") << "add" << "万达" << false;
    QTest::newRow("add: a new name") << "add" << "华联超市" << true;
    QTest::newRow("modify: another partner's name") << "modify" << "华联" << false;
    QTest::newRow("modify: another partner's name with spaces") << "modify" << " ABC商贸 " << false;
    // A partner may keep its own name, because the duplicate check leaves out its own key.
    QTest::newRow("modify: its own name") << "modify" << "物美" << true;
    QTest::newRow("modify: a new name") << "modify" << "物美超市" << true;
}

void TestPartners::duplicateNames()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "ABC商贸");
    addPartner(3, " 万达 ");  // written by an older import, untrimmed
    addPartner(4, "物美");

    PartnerRecord r = record(name);
    PartnerOutcome o;
    if (action == "add") {
        o = Partners(tdb.db()).add(r);
    } else {
        r.companyid = 4;
        r.address = "新址";
        o = Partners(tdb.db()).modify(Partners(tdb.db()).read(r.companyid), r);
    }
    QCOMPARE(o.written, accepted);
    // Only an accepted add creates a fifth row; modify never changes the count.
    const int rows = action == "add" && accepted ? 5 : 4;
    QCOMPARE(count("select count(*) from t_company_info"), rows);
    if (accepted) {
        QCOMPARE(o.message, QString("操作成功！"));
    } else {
        // The message quotes the typed name trimmed.
        QCOMPARE(o.message, "\"" + name.trimmed() + "\"已经存在,请重新输入");
        QCOMPARE(int(o.focus), int(PartnerOutcome::Field::Name));
        QCOMPARE(Partners(tdb.db()).read(4).companyinfo, QString("物美"));
    }
}

void TestPartners::modifyCarriesNameIntoOpenItems()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    // Both open-item tables get a stale name for partner 1 and a current one for partner 2.
    for (const char *table : {"t_ysjs_detail", "t_yfjs_detail"}) {
        Sql::exec(QString("insert into %1 (bseqid, companyid, companyinfo) values (1, 1, '旧名')").arg(table));
        Sql::exec(QString("insert into %1 (bseqid, companyid, companyinfo) values (2, 2, '物美')").arg(table));
    }
    Sql::exec("insert into t_js_detail (jsbseqid, companyid, companyinfo) values (1, 1, '旧名')");

    PartnerRecord r = Partners(tdb.db()).read(1);
    r.companyinfo = " 华联超市 ";
    r.address = "新街口";
    // The rename reaches open items by companyid, so only partner 1's rows change.
    QVERIFY(Partners(tdb.db()).modify(Partners(tdb.db()).read(r.companyid), r).written);
    QCOMPARE(Partners(tdb.db()).read(1).address, QString("新街口"));
    // pym is rebuilt from the trimmed new name.
    QCOMPARE(Sql::scalar("select pym from t_company_info where companyid=1").toString(), QString("hlcs"));
    for (const char *table : {"t_ysjs_detail", "t_yfjs_detail"}) {
        QCOMPARE(Sql::scalar(QString("select companyinfo from %1 where companyid=1").arg(table)).toString(),
                 QString("华联超市"));
        QCOMPARE(Sql::scalar(QString("select companyinfo from %1 where companyid=2").arg(table)).toString(),
                 QString("物美"));
    }
    // The settlement journal keeps the name it was written with.
    QCOMPARE(Sql::scalar("select companyinfo from t_js_detail").toString(), QString("旧名"));

    // Saved again without a change: nothing is written, not even the open items.
    Sql::exec("update t_ysjs_detail set companyinfo='x' where companyid=1");
    // Comparing a record with itself gives no difference, so modify reports not written with an
    // empty message. The 'x' set just above survives, proving the open items were not rewritten.
    const PartnerRecord same = Partners(tdb.db()).read(1);
    const PartnerOutcome unchanged = Partners(tdb.db()).modify(same, same);
    QVERIFY(!unchanged.written);
    QVERIFY(unchanged.message.isEmpty());
    QCOMPARE(Sql::scalar("select companyinfo from t_ysjs_detail where companyid=1").toString(), QString("x"));
}

// Another workstation changes the partner, and a posting its balances,
// after this editor showed it: the save writes only the fields changed here.
void TestPartners::modifyKeepsWhatOthersChanged()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    const PartnerRecord shown = Partners(tdb.db()).read(1);
    // Another workstation's update lands between the read and the save.
    Sql::exec("update t_company_info set address='新街口', khh='工行', amountys=120, yswjs=120 where companyid=1");
    PartnerRecord edited = shown;
    edited.bz = "月结";
    edited.sh = "9111";
    // Only bz and sh differ between shown and edited, so address, khh, amountys and yswjs keep the
    // other workstation's values.
    QVERIFY(Partners(tdb.db()).modify(shown, edited).written);
    QCOMPARE(rowsText("select companyinfo, address, khh, sh, bz, amountys, yswjs from t_company_info"),
             QString("华联|新街口|工行|9111|月结|120|120"));
}

void TestPartners::modifyOfVanishedPartnerFails()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_ysjs_detail (bseqid, companyid, companyinfo) values (1, 9, '旧名')");
    PartnerRecord r = record("新名");
    r.companyid = 9;
    // Partner 9 does not exist, so modify throws SqlError and renames none of its open items.
    QVERIFY_EXCEPTION_THROWN(Partners(tdb.db()).modify(Partners(tdb.db()).read(r.companyid), r), SqlError);
    QCOMPARE(Sql::scalar("select companyinfo from t_ysjs_detail").toString(), QString("旧名"));
}

void TestPartners::modifyRollsBackOnFailure()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    Sql::exec("insert into t_ysjs_detail (bseqid, companyid, companyinfo) values (1, 1, '华联')");
    Sql::exec("insert into t_yfjs_detail (bseqid, companyid, companyinfo) values (2, 1, '华联')");
    // The last step fails: the partner and the first open item keep the old name.
    Sql::exec("create trigger keep_item before update on t_yfjs_detail begin select raise(abort, 'locked'); end");
    PartnerRecord r = Partners(tdb.db()).read(1);
    r.companyinfo = "华联超市";
    QVERIFY_EXCEPTION_THROWN(Partners(tdb.db()).modify(Partners(tdb.db()).read(r.companyid), r), SqlError);
    // The partner row and t_ysjs_detail keep the old name, so all the updates roll back together.
    QCOMPARE(Partners(tdb.db()).read(1).companyinfo, QString("华联"));
    QCOMPARE(Sql::scalar("select companyinfo from t_ysjs_detail").toString(), QString("华联"));
}

void TestPartners::deleteRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");  // empty: deleted

    const QString docs = "往来单位\"%1\"已有业务单据，不能删除";
    QTest::newRow("plain partner") << "华联" << "" << "";
    // Each fixed name is refused, with the name quoted in the message.
    for (const char *fixed : {"散客", "临时往来单位", "期初新增", "账户往来"})
        QTest::newRow(fixed) << QString::fromUtf8(fixed) << "" << QString("往来单位\"%1\"是系统固定的往来单位，不能删除").arg(QString::fromUtf8(fixed));
    // A fixed name stored with spaces is still recognised, and the message quotes it trimmed.
    QTest::newRow("fixed partner stored with spaces") << " 散客 " << "" << "往来单位\"散客\"是系统固定的往来单位，不能删除";
    // Any reference in document headers, document lines, settlements or the income and expense
    // journal refuses the delete.
    QTest::newRow("document header") << "华联" << "insert into t_bill_header (bseqid, companyid) values (5, 1)" << docs.arg("华联");
    QTest::newRow("document line") << "华联" << "insert into t_bill_detail (bseqid, companyid) values (5, 1)" << docs.arg("华联");
    QTest::newRow("settlement") << "华联" << "insert into t_js_detail (jsbseqid, companyid) values (5, 1)" << docs.arg("华联");
    QTest::newRow("income or expense") << "华联" << "insert into t_sz_detail (jsbseqid, companyid) values (5, 1)" << docs.arg("华联");
    QTest::newRow("receivable item") << "华联" << "insert into t_ysjs_detail (bseqid, companyid, wjs) values (5, 1, 10)"
                                     << "往来单位\"华联\"还有应收应付款记录，不能删除";
    // An open item refuses the delete even with wjs 0.
    QTest::newRow("payable item") << "华联" << "insert into t_yfjs_detail (bseqid, companyid, wjs) values (5, 1, 0)"
                                  << "往来单位\"华联\"还有应收应付款记录，不能删除";
    const QString balance = "往来单位\"华联\"的应收应付余额不为零，不能删除";
    // A nonzero value in any of these balance columns refuses the delete.
    QTest::newRow("receivable balance") << "华联" << "update t_company_info set yswjs=0.01" << balance;
    QTest::newRow("payable balance") << "华联" << "update t_company_info set amountyf=-3" << balance;
    QTest::newRow("settled total") << "华联" << "update t_company_info set yfyjs=120" << balance;
    // 0.004 is below a cent and counts as zero, so the partner is deleted.
    QTest::newRow("balance below a cent") << "华联" << "update t_company_info set yswjs=0.004, amountys=0" << "";
}

void TestPartners::deleteRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, name);
    addContact(1, name);
    if (!setup.isEmpty())
        Sql::exec(setup);

    Partners rules(tdb.db());
    // deleteRefusal only reports the reason. remove repeats the check, writes only when the reason
    // is empty, and returns the same text.
    QCOMPARE(rules.deleteRefusal(1), reason);
    const PartnerOutcome o = rules.remove(1);
    QCOMPARE(o.written, reason.isEmpty());
    QCOMPARE(o.message, reason);
    // Contacts go with the partner, so both tables drop to 0 or both keep 1.
    const int left = reason.isEmpty() ? 0 : 1;
    QCOMPARE(count("select count(*) from t_company_info"), left);
    QCOMPARE(count("select count(*) from t_company_fz"), left);
}

void TestPartners::deleteTakesContacts()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addPartner(2, "物美");
    addContact(1, "华联");
    addContact(1, "华联");
    addContact(2, "物美");
    // Both of partner 1's contacts are removed, and partner 2's stays.
    QVERIFY(Partners(tdb.db()).remove(1).written);
    QCOMPARE(count("select count(*) from t_company_info"), 1);
    QCOMPARE(count("select count(*) from t_company_fz"), 1);
    QCOMPARE(count("select count(*) from t_company_fz where companyid=2"), 1);
    // Once the partner is gone, the refusal reports it as missing.
    QCOMPARE(Partners(tdb.db()).deleteRefusal(1), QString("该往来单位已不存在"));
}

void TestPartners::deleteRollsBackOnFailure()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addPartner(1, "华联");
    addContact(1, "华联");
    // The partner row cannot be deleted, after its contacts were.
    Sql::exec("create trigger keep_partner before delete on t_company_info begin select raise(abort, 'locked'); end");
    // The contacts are deleted before the trigger aborts the partner delete. The rollback restores
    // the contact, so both counts stay at 1.
    QVERIFY_EXCEPTION_THROWN(Partners(tdb.db()).remove(1), SqlError);
    QCOMPARE(count("select count(*) from t_company_info"), 1);
    QCOMPARE(count("select count(*) from t_company_fz"), 1);
}

void TestPartners::contacts()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Partners rules(tdb.db());
    PartnerContact c;
    c.companyid = 3;
    c.company = " 华联 ";
    c.bgdh = " 010-1 ";
    c.email = "a@b.cn ";
    c.bm = "采购部";
    // The new row's ID is returned. Text fields are trimmed as on add.
    const qint64 id = rules.addContact(c);
    QVERIFY(id > 0);
    PartnerContact stored = rules.readContact(id);
    QCOMPARE(stored.company, QString("华联"));
    QCOMPARE(stored.bgdh, QString("010-1"));
    QCOMPARE(stored.email, QString("a@b.cn"));

    // A change keeps the partner and the name the row was added with, and
    // what another workstation changed meanwhile in the other boxes.
    const PartnerContact shown = stored;
    // Another workstation changes email and bgdh after the row was shown.
    Sql::exec("update t_company_fz set email='new@b.cn', bgdh='010-2' where ID=:id", {{"id", id}});
    // Changes to companyid and company in the edited record are ignored on modify.
    stored.companyid = 99;
    stored.company = "别的";
    stored.yddh = "139";
    stored.zw = " 经理 ";
    // Only yddh and zw differ from shown, so only those are written, trimmed.
    rules.modifyContact(shown, stored);
    const PartnerContact changed = rules.readContact(id);
    QCOMPARE(changed.companyid, 3);
    QCOMPARE(changed.company, QString("华联"));
    QCOMPARE(changed.yddh, QString("139"));
    QCOMPARE(changed.zw, QString("经理"));
    QCOMPARE(changed.email, QString("new@b.cn"));
    QCOMPARE(changed.bgdh, QString("010-2"));

    rules.removeContact(id);
    QCOMPARE(count("select count(*) from t_company_fz"), 0);
    // Modifying a removed contact throws, even when shown and edited are equal and so nothing
    // differs.
    QVERIFY_EXCEPTION_THROWN(rules.modifyContact(shown, changed), SqlError);
    QVERIFY_EXCEPTION_THROWN(rules.modifyContact(changed, changed), SqlError);
}

void TestPartners::search_data()
{
    // field selects the column: 0 pym, 1 companyid, 2 name, 3 sf, 4 khh.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QStringList>("found");

    const QString all = "select * from t_company_info";
    // Fuzzy text is trimmed and wrapped in % for like, with backslash as the escape character.
    QTest::newRow("pinyin fuzzy") << 0 << false << " hl " << all + " where pym like :a escape '\\'" << QVariant("%hl%") << QStringList{"华联", "华联超市"};
    QTest::newRow("pinyin exact") << 0 << true << "hl" << all + " where pym=:a" << QVariant("hl") << QStringList{"华联"};
    // A fuzzy code search binds the number 2 without wildcards, so key 12 does not match.
    QTest::newRow("code fuzzy") << 1 << false << "2" << all + " where companyid like :a" << QVariant(2) << QStringList{"华联超市"};
    QTest::newRow("code exact") << 1 << true << "12" << all + " where companyid=:a" << QVariant(12) << QStringList{"北方物资"};
    // An empty fuzzy code adds no where clause and no parameter, and lists every partner.
    QTest::newRow("empty code fuzzy: everyone") << 1 << false << "" << all << QVariant() << QStringList{"华联", "华联超市", "北方物资"};
    // An empty exact code binds 0, which matches no partner.
    QTest::newRow("empty code exact: key 0") << 1 << true << "" << all + " where companyid=:a" << QVariant(0) << QStringList{};
    QTest::newRow("name fuzzy") << 2 << false << "超市" << all + " where companyinfo like :a escape '\\'" << QVariant("%超市%") << QStringList{"华联超市"};
    QTest::newRow("name exact") << 2 << true << "华联" << all + " where companyinfo=:a" << QVariant("华联") << QStringList{"华联"};
    QTest::newRow("province fuzzy") << 3 << false << "京" << all + " where sf like :a escape '\\'" << QVariant("%京%") << QStringList{"华联", "华联超市"};
    QTest::newRow("bank exact") << 4 << true << "工行" << all + " where khh=:a" << QVariant("工行") << QStringList{"北方物资"};
    // The quote travels in the bound value, so the SQL text stays fixed.
    QTest::newRow("quote in the text") << 2 << false << "a'b" << all + " where companyinfo like :a escape '\\'" << QVariant("%a'b%") << QStringList{};
    // The wildcards of "like" typed by the operator mean themselves: "%" and
    // "_" would otherwise list every partner.
    QTest::newRow("percent sign") << 2 << false << "%" << all + " where companyinfo like :a escape '\\'" << QVariant("%\\%%") << QStringList{};
    // Underscore is escaped the same way as the percent sign.
    QTest::newRow("underscore") << 0 << false << "_" << all + " where pym like :a escape '\\'" << QVariant("%\\_%") << QStringList{};
    // A typed backslash is doubled, so it matches itself.
    QTest::newRow("backslash") << 2 << false << "\\" << all + " where companyinfo like :a escape '\\'" << QVariant("%\\\\%") << QStringList{};
}

void TestPartners::search()
{
    QFETCH(int, field);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QVariant, param);
    QFETCH(QStringList, found);

    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec("insert into t_company_info (companyid, companyinfo, pym, sf, khh) values (1, '华联', 'hl', '北京', '')");
    Sql::exec("insert into t_company_info (companyid, companyinfo, pym, sf, khh) values (2, '华联超市', 'hlcs', '北京', '')");
    Sql::exec("insert into t_company_info (companyid, companyinfo, pym, sf, khh) values (12, '北方物资', 'bfwz', '天津', '工行')");

    // Every row here gives a search that runs.
    const PartnerSearch s = BuildPartnerSearch(field, exact, text);
    QVERIFY(s.runs);
    QCOMPARE(s.sql, sql);
    QCOMPARE(s.params.value(":a"), param);
    QStringList names;
    // Ordering by key makes the list comparable with the expected order.
    QSqlQuery q = Sql::exec(s.sql + " order by companyid", s.params);
    while (q.next())
        names << q.value("companyinfo").toString();
    QCOMPARE(names, found);
}

void TestPartners::classAddedWithoutParentGoesUnderRoot()
{
    PartnerShop tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // The class table starts empty, root included.
    Sql::exec("delete from t_kh_class");
    // Partner classes use the general tree editor with the partner-class table description.
    const auto AddPartnerClass = [](const QSqlDatabase &db, const QString &name, const QString &parent,
                                    const QString &remark) {
        return CategoryTreeEditor(db, CategoryTable::partnerClasses()).addNode(name, parent, remark);
    };

    // An empty tree: the first save makes the root only, whatever was typed.
    TreeEditResult r = AddPartnerClass(tdb.db(), "批发商", "", "");
    QVERIFY(r.written);
    QCOMPARE(count("select count(*) from t_kh_class"), 1);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='全部' and IsBase=1"), 1);

    // Name and remark are trimmed, and an empty parent puts the class under the root 全部.
    // resetButton tells the editor to reset its button after a write.
    r = AddPartnerClass(tdb.db(), " 批发商 ", "", " 大客户 ");
    QVERIFY(r.written);
    QVERIFY(r.resetButton);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='批发商' and IsBase=0 and parentname='全部' and bz='大客户'"), 1);

    // 无 as the parent is treated like no parent.
    r = AddPartnerClass(tdb.db(), "零售商", "无", "");
    QVERIFY(r.written);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='零售商' and parentname='全部'"), 1);

    // The same name again: refused, the button stays armed.
    r = AddPartnerClass(tdb.db(), "批发商", "", "");
    QVERIFY(!r.written);
    QVERIFY(!r.resetButton);
    // The refusal text begins with a line break.
    QCOMPARE(r.message, QString("\n该类型已经存在！"));

    // With a parent the tree editor's rules hold.
    r = AddPartnerClass(tdb.db(), "华北", "批发商", "");
    QVERIFY(r.written);
    QCOMPARE(count("select count(*) from t_kh_class where khmc='华北' and parentname='批发商'"), 1);
    // A named parent that is not in the table is refused.
    r = AddPartnerClass(tdb.db(), "华南", "不存在", "");
    QVERIFY(!r.written);
    QCOMPARE(r.message, QString("该上级不存在！！请查阅后重新输入"));
    r = AddPartnerClass(tdb.db(), "", "", "");
    QCOMPARE(r.message, QString("\n请输入类别名称！"));

    // A tree whose root was renamed away: the class stands at the top, visible.
    Sql::exec("update t_kh_class set khmc='所有' where khmc='全部'");
    r = AddPartnerClass(tdb.db(), "代理商", "", "");
    QVERIFY(r.written);
    // With no root to hang under, a class added without a parent is itself written with IsBase=1.
    QCOMPARE(count("select count(*) from t_kh_class where khmc='代理商' and IsBase=1"), 1);
}

QTEST_MAIN(TestPartners)
#include "tst_partners.moc"
