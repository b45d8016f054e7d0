/*
 * Maintains partner records in t_company_info and their contact rows in t_company_fz, through a
 * Partners object bound to one connection. add and modify validate with checkInput, trim the
 * record, refuse a name used by another partner, and write inside a transaction. modify writes
 * only the changed columns and carries a new name into the open-item tables. remove first asks
 * deleteRefusal, which refuses fixed partners, partners with documents or open items, and non-zero
 * balances. The last part builds the partner search statement from five search fields.
 */
#include "masterdata/partners.h"

#include <QSqlQuery>

#include "common/numbers.h"
#include "common/pinyin.h"
#include "database/keyalloc.h"
#include "platform/sqlexec.h"
#include "app/reportsearch.h"

// Trims every text field; companyid is copied unchanged.
PartnerRecord PartnerRecord::trimmed() const
{
    PartnerRecord r = *this;
    for (QString *s : {&r.companyinfo, &r.khmc, &r.name, &r.address, &r.sf, &r.khh, &r.zh, &r.khxm, &r.sh, &r.bz})
        *s = s->trimmed();
    return r;
}

// Trims every text field; id and companyid stay as they are.
PartnerContact PartnerContact::trimmed() const
{
    PartnerContact c = *this;
    for (QString *s : {&c.company, &c.bgdh, &c.yddh, &c.czdh, &c.zzdh, &c.email, &c.bm, &c.zw, &c.bz})
        *s = s->trimmed();
    return c;
}

namespace {

// Wraps a name in ASCII double quotes for the operator's messages, so ABC becomes "ABC".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Serves as the named parameters for the insert and the changed-column update; pym is not typed in
// but derived from companyinfo by GetPinyinCode, so it changes and is rewritten whenever the name
// changes.
QVariantMap recordParams(const PartnerRecord &r)
{
    return {{"companyid", r.companyid}, {"companyinfo", r.companyinfo}, {"khmc", r.khmc},
            {"pym", GetPinyinCode(r.companyinfo)}, {"name", r.name}, {"address", r.address},
            {"sf", r.sf}, {"khh", r.khh}, {"zh", r.zh}, {"khxm", r.khxm}, {"sh", r.sh}, {"bz", r.bz}};
}

// The table name is pasted into the SQL text, so only the fixed names in this file are passed;
// companyid is bound.
bool anyRow(const QSqlDatabase &db, const QString &table, int companyid)
{
    return Sql::scalar(db, QStringLiteral("select 1 from %1 where companyid=:a limit 1").arg(table), {{"a", companyid}})
        .isValid();
}

} // namespace

Partners::Partners(const QSqlDatabase &db) : m_db(db) {}

// Names of partners the program itself uses; deleteRefusal compares a partner's trimmed name with
// these and refuses to delete a match.
QStringList Partners::fixedPartners()
{
    return {QStringLiteral("散客"), QStringLiteral("临时往来单位"), QStringLiteral("期初新增"),
            QStringLiteral("账户往来")};
}

// A missing key returns a default record with companyid 0, which deleteRefusal reads as "no longer
// exists".
PartnerRecord Partners::read(int companyid) const
{
    PartnerRecord r;
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select companyid, companyinfo, khmc, name, address, sf, khh, zh, khxm, sh, bz "
                                           "from t_company_info where companyid=:a order by rowid limit 1"),
                            {{"a", companyid}});
    if (!q.next())
        return r;
    r.companyid = q.value(0).toInt();
    r.companyinfo = q.value(1).toString();
    r.khmc = q.value(2).toString();
    r.name = q.value(3).toString();
    r.address = q.value(4).toString();
    r.sf = q.value(5).toString();
    r.khh = q.value(6).toString();
    r.zh = q.value(7).toString();
    r.khxm = q.value(8).toString();
    r.sh = q.value(9).toString();
    r.bz = q.value(10).toString();
    return r;
}

// Searches t_company_info_detail, not t_company_info, and ignores case through collate nocase.
// coalesce lets rows with a NULL key be compared with exceptId, so the default exceptId of 0 in
// add excludes only rows keyed 0 or NULL. No match gives an invalid variant, which toInt turns
// into 0.
int Partners::findByName(const QString &name, int exceptId) const
{
    // Rows written elsewhere (imports, older versions) may carry spaces round
    // the name: they are compared trimmed too.
    return Sql::scalar(m_db,
                       QStringLiteral("select companyid from t_company_info_detail "
                                      "where trim(companyinfo)=:a collate nocase and coalesce(companyid,0)<>:b limit 1"),
                       {{"a", name.trimmed()}, {"b", exceptId}})
        .toInt();
}

// Checks only that the name and then the class are non-empty after trimming; an empty message
// means the input passes, and focus tells the form which box to select.
PartnerOutcome Partners::checkInput(const PartnerRecord &record)
{
    PartnerOutcome o;
    if (record.companyinfo.trimmed().isEmpty()) {
        o.message = QStringLiteral("请输入单位名称");
        o.focus = PartnerOutcome::Field::Name;
    } else if (record.khmc.trimmed().isEmpty()) {
        o.message = QStringLiteral("请输入客户类别");
        o.focus = PartnerOutcome::Field::Class;
    }
    return o;
}

// The duplicate-name check runs before the transaction opens and the new key is drawn inside it; a
// throw from NextCompanyId or the insert propagates and leaves the transaction uncommitted.
PartnerOutcome Partners::add(const PartnerRecord &input)
{
    PartnerOutcome o = checkInput(input);
    if (!o.message.isEmpty())
        return o;
    PartnerRecord r = input.trimmed();
    if (findByName(r.companyinfo) != 0) {
        o.message = quoted(r.companyinfo) + QStringLiteral("已经存在,请重新输入");
        o.focus = PartnerOutcome::Field::Name;
        return o;
    }
    Sql::Transaction transaction(m_db);
    r.companyid = NextCompanyId();
    Sql::exec(m_db,
              QStringLiteral("insert into t_company_info (companyid, companyinfo, khmc, pym, name, address, sf, khh, zh, "
                             "khxm, sh, bz) values (:companyid, :companyinfo, :khmc, :pym, :name, :address, :sf, :khh, "
                             ":zh, :khxm, :sh, :bz)"),
              recordParams(r));
    transaction.commit();
    o.written = true;
    o.companyid = r.companyid;
    o.message = QStringLiteral("操作成功！");
    return o;
}

// shown is the record as the form last loaded it; only the columns whose trimmed values differ
// between shown and input are written.
PartnerOutcome Partners::modify(const PartnerRecord &shown, const PartnerRecord &input)
{
    PartnerOutcome o = checkInput(input);
    if (!o.message.isEmpty())
        return o;
    const PartnerRecord r = input.trimmed();
    Sql::Transaction transaction(m_db);
    // Here the duplicate check runs inside the transaction and excludes the partner's own key, so
    // keeping the same name is not a clash; returning here leaves the transaction uncommitted.
    if (findByName(r.companyinfo, r.companyid) != 0) {
        o.message = quoted(r.companyinfo) + QStringLiteral("已经存在,请重新输入");
        o.focus = PartnerOutcome::Field::Name;
        return o;
    }
    QVariantMap was = recordParams(shown.trimmed());
    QVariantMap now = recordParams(r);
    // The key selects the row and is not a column to change, so it is taken out of both maps.
    was.remove(QStringLiteral("companyid"));
    now.remove(QStringLiteral("companyid"));
    bool found = false;
    // found tells whether the keyed row exists, and the returned list is read as the names of the
    // columns that were written.
    const QStringList written = Sql::updateChanged(m_db, QStringLiteral("t_company_info"), QStringLiteral("companyid"),
                                                   r.companyid, was, now, &found);
    if (!found)
        throw SqlError(QStringLiteral("该往来单位已不存在"), QString());
    o.companyid = r.companyid;
    // When nothing changed, the commit is skipped and the result has companyid set, written false
    // and no message.
    if (written.isEmpty())
        return o;
    // The open items show the partner's name: they follow it.
    if (written.contains(QStringLiteral("companyinfo"))) {
        // Only companyinfo is copied, matched by companyid, so every receivable and payable open
        // item of this partner shows the new name.
        for (const char *table : {"t_ysjs_detail", "t_yfjs_detail"})
            Sql::exec(m_db, QStringLiteral("update %1 set companyinfo=:name where companyid=:id").arg(QLatin1String(table)),
                      {{"name", r.companyinfo}, {"id", r.companyid}});
    }
    transaction.commit();
    o.written = true;
    o.message = QStringLiteral("操作成功！");
    return o;
}

// An empty result allows deletion; otherwise the first reason found is returned, checked in this
// order: missing partner, fixed name, documents, open items, balances.
QString Partners::deleteRefusal(int companyid) const
{
    const PartnerRecord r = read(companyid);
    if (r.companyid == 0)
        return QStringLiteral("该往来单位已不存在");
    const QString name = QStringLiteral("往来单位") + quoted(r.companyinfo.trimmed());
    if (fixedPartners().contains(r.companyinfo.trimmed()))
        return name + QStringLiteral("是系统固定的往来单位，不能删除");
    for (const char *table : {"t_bill_header", "t_bill_detail", "t_js_detail", "t_sz_detail"}) {
        if (anyRow(m_db, QLatin1String(table), companyid))
            return name + QStringLiteral("已有业务单据，不能删除");
    }
    for (const char *table : {"t_ysjs_detail", "t_yfjs_detail"}) {
        if (anyRow(m_db, QLatin1String(table), companyid))
            return name + QStringLiteral("还有应收应付款记录，不能删除");
    }
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select amountys, ysyjs, yswjs, amountyf, yfyjs, yfwjs from t_company_info "
                                           "where companyid=:a"),
                            {{"a", companyid}});
    // Each of the six balance columns is compared after RoundTo2, so a floating residue that
    // rounds to zero does not block deletion.
    while (q.next()) {
        for (int i = 0; i < 6; ++i) {
            if (RoundTo2(q.value(i).toDouble()) != 0.0)
                return name + QStringLiteral("的应收应付余额不为零，不能删除");
        }
    }
    return QString();
}

// deleteRefusal runs before the transaction; the contacts are deleted before the partner row and
// both deletes are committed together.
PartnerOutcome Partners::remove(int companyid)
{
    PartnerOutcome o;
    o.companyid = companyid;
    o.message = deleteRefusal(companyid);
    if (!o.message.isEmpty())
        return o;
    Sql::Transaction transaction(m_db);
    Sql::exec(m_db, QStringLiteral("delete from t_company_fz where companyid=:a"), {{"a", companyid}});
    Sql::exec(m_db, QStringLiteral("delete from t_company_info where companyid=:a"), {{"a", companyid}});
    transaction.commit();
    o.written = true;
    return o;
}

// Inserts with no transaction and no duplicate check, and returns the ID that the driver reports
// for the new row.
qint64 Partners::addContact(const PartnerContact &input)
{
    const PartnerContact c = input.trimmed();
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("insert into t_company_fz (companyid, company, bgdh, yddh, czdh, zzdh, email, "
                                           "bm, zw, bz) values (:companyid, :company, :bgdh, :yddh, :czdh, :zzdh, "
                                           ":email, :bm, :zw, :bz)"),
                            {{"companyid", c.companyid}, {"company", c.company}, {"bgdh", c.bgdh}, {"yddh", c.yddh},
                             {"czdh", c.czdh}, {"zzdh", c.zzdh}, {"email", c.email}, {"bm", c.bm}, {"zw", c.zw},
                             {"bz", c.bz}});
    return q.lastInsertId().toLongLong();
}

void Partners::modifyContact(const PartnerContact &shown, const PartnerContact &input)
{
    // company and companyid are not among the compared columns, so modifyContact never moves a
    // contact or changes its company text; only the eight contact fields are written, and only
    // when they differ.
    auto columns = [](const PartnerContact &contact) {
        const PartnerContact c = contact.trimmed();
        return QVariantMap{{"bgdh", c.bgdh}, {"yddh", c.yddh}, {"czdh", c.czdh}, {"zzdh", c.zzdh},
                           {"email", c.email}, {"bm", c.bm}, {"zw", c.zw}, {"bz", c.bz}};
    };
    Sql::Transaction transaction(m_db);
    bool found = false;
    Sql::updateChanged(m_db, QStringLiteral("t_company_fz"), QStringLiteral("ID"), input.id, columns(shown),
                       columns(input), &found);
    // A missing row throws and leaves the transaction uncommitted, whereas removeContact on a
    // missing ID deletes nothing without an error.
    if (!found)
        throw SqlError(QStringLiteral("该联系信息已不存在"), QString());
    transaction.commit();
}

void Partners::removeContact(qint64 id)
{
    Sql::exec(m_db, QStringLiteral("delete from t_company_fz where ID=:id"), {{"id", id}});
}

// A missing ID returns a default contact with id 0.
PartnerContact Partners::readContact(qint64 id) const
{
    PartnerContact c;
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select ID, companyid, company, bgdh, yddh, czdh, zzdh, email, bm, zw, bz "
                                           "from t_company_fz where ID=:id"),
                            {{"id", id}});
    if (!q.next())
        return c;
    c.id = q.value(0).toLongLong();
    c.companyid = q.value(1).toInt();
    c.company = q.value(2).toString();
    c.bgdh = q.value(3).toString();
    c.yddh = q.value(4).toString();
    c.czdh = q.value(5).toString();
    c.zzdh = q.value(6).toString();
    c.email = q.value(7).toString();
    c.bm = q.value(8).toString();
    c.zw = q.value(9).toString();
    c.bz = q.value(10).toString();
    return c;
}

// ---------------------------------------------------------------------------

namespace {

// The list's order gives the field index used by BuildPartnerSearch and the order of the captions
// from PartnerSearchFields; the third value is true only for companyid.
QList<SearchField> partnerFields()
{
    return {{QStringLiteral("按[拼音码]"), QStringLiteral("pym"), false},
            {QStringLiteral("按[代号]"), QStringLiteral("companyid"), true},
            {QStringLiteral("按[单位名称]"), QStringLiteral("companyinfo"), false},
            {QStringLiteral("按[省份]"), QStringLiteral("sf"), false},
            {QStringLiteral("按[开户银行]"), QStringLiteral("khh"), false}};
}

} // namespace

// Captions come in the same order as partnerFields, so a selected index can be passed directly to
// BuildPartnerSearch as field.
QStringList PartnerSearchFields()
{
    QStringList captions;
    for (const SearchField &f : partnerFields())
        captions << f.caption;
    return captions;
}

PartnerSearch BuildPartnerSearch(int field, bool exact, const QString &text)
{
    // An empty code lists every partner when fuzzy, and looks for key 0
    // (normally none) when exact.
    const SearchCondition c = BuildSearchCondition(partnerFields(), SearchRequest{field, exact, text},
                                                   exact ? EmptyKeyRule::KeyZero : EmptyKeyRule::NoCondition,
                                                   QStringLiteral(":a"));
    PartnerSearch s;
    s.runs = c.runs;
    s.error = c.error;
    // When the condition cannot run, only runs and error are set and sql stays empty.
    if (!c.runs)
        return s;
    s.sql = QStringLiteral("select * from t_company_info");
    // An empty condition leaves the select unfiltered, which lists every partner.
    if (!c.sql.isEmpty())
        s.sql += QStringLiteral(" where ") + c.sql;
    // The searched text reaches the query through these parameters, bound to the :a placeholder
    // passed above.
    s.params = c.params;
    return s;
}
