/*
 * Keeps the employee rows of t_user_info, which are also the log-in rows, and their contact rows
 * in t_user_fz. EmployeeRules first validates a record with check, then add, modify and remove
 * each write inside one Sql::Transaction. The refusal helpers let a window ask before it acts.
 * Every write binds the employee through withRecord, so the inserted columns and the columns
 * compared by Sql::updateChanged share one trimmed form, including the pinyin code derived from
 * the name. A refusal comes back as an Outcome with a message and a focus field, and nothing is
 * written. The free functions supply the list's search condition, the fixed captions and the
 * log-in picker's columns.
 */
#include "masterdata/employees.h"

#include "common/datetext.h"
#include "common/passwords.h"
#include "common/pinyin.h"
#include "database/keyalloc.h"
#include "platform/sqlexec.h"

namespace Employees {

namespace {

// A valid date is bound in DateText's stored form, which load reads back with DateText::parse. An
// invalid QDate, including a default-constructed one, becomes a null string QVariant rather than
// any date text.
QVariant dateValue(const QDate &day)
{
    return day.isValid() ? QVariant(DateText::stored(day)) : QVariant(QVariant::String);
}

// Wraps the text in ASCII double quotes for the refusal messages: ab becomes "ab".
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The other Outcome members keep their defaults, so written stays false and userId 0. Callers test
// written to tell a refusal from success.
Outcome refused(const QString &message, Outcome::Field focus = Outcome::Field::None)
{
    Outcome o;
    o.message = message;
    o.focus = focus;
    return o;
}

// The columns that name an employee on the records of business: documents and
// their lines, settlements, the money journal, drawer hand-overs, member
// movements and promotion records.
const char *const DocumentColumns[][2] = {
    {"t_bill_header", "userid"},    {"t_bill_header", "jbrid"},     {"t_bill_detail", "userid"},
    {"t_bill_detail", "jbrid"},     {"t_bill_detail", "cxyid"},     {"t_js_detail", "userid"},
    {"t_js_detail", "jbrid"},       {"t_sz_detail", "userid"},      {"t_sz_detail", "jbrid"},
    {"t_qxjb", "userid"},           {"t_member_gz", "userid"},      {"t_goods_cx_detail", "jbrid"},
    {"t_goods_kb_detail", "jbrid"}, {"t_goods_cf", "jbrid"},
};

// The employee's columns as bound values, added to the given ones.
QVariantMap withRecord(const Employee &e, QVariantMap params)
{
    // Every text is trimmed and pym is computed from the trimmed name. modify therefore compares
    // the shown and the edited record in the same form, and a change made only in surrounding
    // blanks counts as no change.
    const QVariantMap record{{QStringLiteral("name"), e.name.trimmed()},
                             {QStringLiteral("userbh"), e.userbh.trimmed()},
                             {QStringLiteral("pym"), GetPinyinCode(e.name.trimmed())},
                             {QStringLiteral("sex"), e.sex.trimmed()},
                             {QStringLiteral("sfz"), e.sfz.trimmed()},
                             {QStringLiteral("age"), e.age},
                             {QStringLiteral("csrq"), dateValue(e.csrq)},
                             {QStringLiteral("sgrq"), dateValue(e.sgrq)},
                             {QStringLiteral("bm"), e.bm.trimmed()},
                             {QStringLiteral("zw"), e.zw.trimmed()},
                             {QStringLiteral("jbgz"), e.jbgz},
                             {QStringLiteral("jt"), e.jt},
                             {QStringLiteral("bz"), e.bz.trimmed()}};
    // insert overwrites a key already in params. add passes only id and pass, which are not among
    // these column keys, so nothing of the caller's is replaced.
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        params.insert(it.key(), it.value());
    return params;
}

} // namespace

QString administratorName()
{
    return QStringLiteral("系统管理员");
}

QStringList educationLevels()
{
    return {QStringLiteral("肄业"), QStringLiteral("博士后"), QStringLiteral("博士"), QStringLiteral("研究生"),
            QStringLiteral("本科"), QStringLiteral("大专"),   QStringLiteral("高中"), QStringLiteral("初中"),
            QStringLiteral("小学")};
}

EmployeeRules::EmployeeRules(const QSqlDatabase &db) : m_db(db) {}

// The code is trimmed in C++ and the column in SQL, and both sides are lowered, so " AB" matches a
// stored "ab ". When several rows match, the lowest userid wins. No match converts to 0 through
// toInt, and check reads 0 as no owner.
int EmployeeRules::codeOwner(const QString &code, int exceptUserId) const
{
    return Sql::scalar(m_db,
                       QStringLiteral("select userid from t_user_info where lower(trim(userbh))=lower(:a) "
                                      "and userid<>:b order by userid limit 1"),
                       {{QStringLiteral("a"), code.trimmed()}, {QStringLiteral("b"), exceptUserId}})
        .toInt();
}

// Compares exactly against t_user_info_detail, without trimming the stored column. add calls it
// and modify does not, which is how modify lets an employee share another's name.
bool EmployeeRules::nameExists(const QString &name) const
{
    return Sql::scalar(m_db, QStringLiteral("select count(*) from t_user_info_detail where name=:a"),
                       {{QStringLiteral("a"), name.trimmed()}})
               .toInt()
        > 0;
}

// Runs one probe query per pair in DocumentColumns, at most fourteen, and stops at the first hit.
// The code treats an invalid QVariant from Sql::scalar as no row. Table and column names are
// spliced in with arg because SQL cannot bind identifiers; they come only from the constant table.
bool EmployeeRules::hasDocuments(int userId) const
{
    for (const auto &c : DocumentColumns) {
        const QString sql = QStringLiteral("select 1 from %1 where %2=:a limit 1")
                                .arg(QLatin1String(c[0]), QLatin1String(c[1]));
        if (Sql::scalar(m_db, sql, {{QStringLiteral("a"), userId}}).isValid())
            return true;
    }
    return false;
}

// The checks run in a fixed order and the first failure wins, so an empty name is reported even
// when the code is empty too. userId 0 stands for a new employee: it is not AdministratorId, so
// the reserved name is refused, and codeOwner excludes no real row. On success only written is
// set.
Outcome EmployeeRules::check(const Employee &e, int userId) const
{
    if (e.name.trimmed().isEmpty())
        return refused(QStringLiteral("请输入员工姓名"), Outcome::Field::Name);
    if (e.bm.trimmed().isEmpty())
        return refused(QStringLiteral("请输入员工部门"), Outcome::Field::Department);
    if (e.userbh.trimmed().isEmpty())
        return refused(QStringLiteral("请输入员工编号"), Outcome::Field::Code);
    // Only the row with key 1 may carry the reserved name. The comparison is exact after trimming.
    if (userId != AdministratorId && e.name.trimmed() == administratorName())
        return refused(quoted(administratorName()) + QStringLiteral("是系统保留的名称,请重新输入"),
                       Outcome::Field::Name);
    // A non-zero owner means another row already logs in with this code. Its name is fetched only
    // to build the message.
    if (const int owner = codeOwner(e.userbh, userId)) {
        QString ownerName = Sql::scalar(m_db, QStringLiteral("select name from t_user_info where userid=:a"),
                                        {{QStringLiteral("a"), owner}})
                                .toString();
        return refused(QStringLiteral("编号") + quoted(e.userbh.trimmed()) + QStringLiteral("已经被员工")
                           + quoted(ownerName) + QStringLiteral("使用,请重新输入"),
                       Outcome::Field::Code);
    }
    Outcome ok;
    ok.written = true;
    return ok;
}

Outcome EmployeeRules::add(const Employee &e, const QString &password, const QString &repeat)
{
    // check runs with userId 0. The duplicate name and the two passwords are tested only after it
    // passes.
    Outcome o = check(e, 0);
    if (!o.written)
        return o;
    // o is reused as the final result. Its success flag is cleared here and set again only after
    // the commit.
    o.written = false;
    if (nameExists(e.name))
        return refused(quoted(e.name.trimmed()) + QStringLiteral("已经存在,请重新输入"), Outcome::Field::Name);
    // Trimmed, as the log-in and the password change trim what is typed:
    // " ab " is the password "ab", and one of blanks only is none.
    const QString typed = password.trimmed();
    if (typed.isEmpty())
        return refused(QStringLiteral("请输入员工的初始密码"), Outcome::Field::Password);
    if (typed != repeat.trimmed())
        return refused(QStringLiteral("两次密码输入不一致，请重新输入！"), Outcome::Field::Password);

    // Hashed before the transaction opens, so only the key draw and the insert run inside it.
    const QString hash = Passwords::hash(typed);
    Sql::Transaction tx(m_db);
    const int id = NextUserId();
    // pass comes only from this insert and is never part of withRecord, so modify has no way to
    // change the password. The commit below is reached only when the insert returns without
    // throwing.
    Sql::exec(m_db,
              QStringLiteral("insert into t_user_info (userid, name, userbh, pass, pym, sex, sfz, age, csrq, sgrq, "
                             "bm, zw, jbgz, jt, bz, xgmm) values (:id, :name, :userbh, :pass, :pym, :sex, :sfz, "
                             ":age, :csrq, :sgrq, :bm, :zw, :jbgz, :jt, :bz, 1)"),
              withRecord(e, {{QStringLiteral("id"), id}, {QStringLiteral("pass"), hash}}));
    tx.commit();
    o.written = true;
    o.userId = id;
    return o;
}

QString EmployeeRules::modifyRefusal(int userId) const
{
    if (userId == AdministratorId)
        return QStringLiteral("【系统管理员】不能进行修改操作");
    return QString();
}

// The two key comparisons come before hasDocuments, which can cost up to fourteen queries.
QString EmployeeRules::removeRefusal(int userId, int operatorId) const
{
    if (userId == AdministratorId)
        return QStringLiteral("【系统管理员】不能进行删除操作");
    if (userId == operatorId)
        return QStringLiteral("不能删除当前登录的操作员");
    if (hasDocuments(userId)) {
        const QString name = Sql::scalar(m_db, QStringLiteral("select name from t_user_info where userid=:a"),
                                         {{QStringLiteral("a"), userId}})
                                 .toString();
        return QStringLiteral("员工") + quoted(name) + QStringLiteral("已有业务单据,不能删除");
    }
    return QString();
}

Outcome EmployeeRules::modify(int userId, const Employee &shown, const Employee &e)
{
    const QString refusal = modifyRefusal(userId);
    if (!refusal.isEmpty())
        return refused(refusal);
    // The refusal is tested before the transaction opens. check runs inside it, so the
    // code-uniqueness query and the update share the transaction. Any return before commit leaves
    // tx uncommitted.
    Sql::Transaction tx(m_db);
    Outcome o = check(e, userId);
    if (!o.written)
        return o;
    bool found = false;
    // Both records go in withRecord's form. Judged by how the result is used, the call returns the
    // columns it wrote and sets found when the row exists. An empty list with found true means
    // nothing differed, which gives written false.
    const QStringList written = Sql::updateChanged(m_db, QStringLiteral("t_user_info"), QStringLiteral("userid"), userId,
                                                   withRecord(shown, {}), withRecord(e, {}), &found);
    // A row that another workstation deleted meanwhile comes back as a refusal, not as an
    // exception.
    if (!found)
        return refused(QStringLiteral("该员工已被删除,不能修改"));
    tx.commit();
    o.written = !written.isEmpty();
    o.userId = userId;
    return o;
}

Outcome EmployeeRules::remove(int userId, int operatorId)
{
    const QString refusal = removeRefusal(userId, operatorId);
    if (!refusal.isEmpty())
        return refused(refusal);
    const QVariantMap key{{QStringLiteral("a"), userId}};
    Sql::Transaction tx(m_db);
    // The contact rows and the t_user_qx rows go before the t_user_info row. All three deletes
    // bind the same :a key.
    Sql::exec(m_db, QStringLiteral("delete from t_user_fz where userid=:a"), key);
    Sql::exec(m_db, QStringLiteral("delete from t_user_qx where userid=:a"), key);
    Sql::exec(m_db, QStringLiteral("delete from t_user_info where userid=:a"), key);
    tx.commit();
    Outcome o;
    o.written = true;
    o.userId = userId;
    return o;
}

bool EmployeeRules::load(int userId, Employee *e) const
{
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    // Columns are read by position, so the indices below must follow this select list. fields is
    // filled but never consulted. e must not be null, and it is left untouched when no row is
    // found.
    Sql::select(m_db,
                QStringLiteral("select name, userbh, bm, zw, sex, age, sfz, csrq, sgrq, jbgz, jt, bz "
                               "from t_user_info where userid=:a"),
                {{QStringLiteral("a"), userId}}, &fields, &rows);
    if (rows.isEmpty())
        return false;
    const QVector<QVariant> &r = rows.first();
    e->name = r.at(0).toString();
    e->userbh = r.at(1).toString();
    e->bm = r.at(2).toString();
    e->zw = r.at(3).toString();
    e->sex = r.at(4).toString();
    e->age = r.at(5).toInt();
    e->sfz = r.at(6).toString();
    e->csrq = DateText::parse(r.at(7).toString()).date();
    e->sgrq = DateText::parse(r.at(8).toString()).date();
    e->jbgz = r.at(9).toDouble();
    e->jt = r.at(10).toDouble();
    e->bz = r.at(11).toString();
    return true;
}

qint64 EmployeeRules::addContact(const Contact &c)
{
    // userid is bound as given and not checked against t_user_info.
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("insert into t_user_fz (userid, name, bgdh, yddh, czdh, zzdh, email, "
                                           "byyx, xl, bz) values (:u, :n, :bgdh, :yddh, :czdh, :zzdh, :email, "
                                           ":byyx, :xl, :bz)"),
                            {{QStringLiteral("u"), c.userid},
                             {QStringLiteral("n"), c.name.trimmed()},
                             {QStringLiteral("bgdh"), c.bgdh.trimmed()},
                             {QStringLiteral("yddh"), c.yddh.trimmed()},
                             {QStringLiteral("czdh"), c.czdh.trimmed()},
                             {QStringLiteral("zzdh"), c.zzdh.trimmed()},
                             {QStringLiteral("email"), c.email.trimmed()},
                             {QStringLiteral("byyx"), c.byyx.trimmed()},
                             {QStringLiteral("xl"), c.xl.trimmed()},
                             {QStringLiteral("bz"), c.bz.trimmed()}});
    // The new row's key is whatever the driver reports through lastInsertId.
    return q.lastInsertId().toLongLong();
}

void EmployeeRules::modifyContact(qint64 id, const Contact &shown, const Contact &c)
{
    // Only these eight detail columns are compared and written. userid and name keep their stored
    // values, and the row is found by its ID column.
    auto columns = [](const Contact &contact) {
        return QVariantMap{{QStringLiteral("bgdh"), contact.bgdh.trimmed()},
                           {QStringLiteral("yddh"), contact.yddh.trimmed()},
                           {QStringLiteral("czdh"), contact.czdh.trimmed()},
                           {QStringLiteral("zzdh"), contact.zzdh.trimmed()},
                           {QStringLiteral("email"), contact.email.trimmed()},
                           {QStringLiteral("byyx"), contact.byyx.trimmed()},
                           {QStringLiteral("xl"), contact.xl.trimmed()},
                           {QStringLiteral("bz"), contact.bz.trimmed()}};
    };
    Sql::Transaction tx(m_db);
    Sql::updateChanged(m_db, QStringLiteral("t_user_fz"), QStringLiteral("ID"), id, columns(shown), columns(c));
    tx.commit();
}

void EmployeeRules::removeContact(qint64 id)
{
    // A single delete with no transaction. An unknown id deletes nothing.
    Sql::exec(m_db, QStringLiteral("delete from t_user_fz where ID=:id"), {{QStringLiteral("id"), id}});
}

QStringList searchItems()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[姓名]")};
}

SearchCondition searchCondition(int item, bool exact, const QString &text)
{
    const QStringList items = searchItems();
    // Built in searchItems' order so that item indexes line up. Only the userid entry is flagged
    // true, the whole-number field. An exact search with an empty key uses KeyZero, and a fuzzy
    // one adds no condition.
    const QList<SearchField> fields{{items.at(0), QStringLiteral("pym"), false},
                                    {items.at(1), QStringLiteral("userid"), true},
                                    {items.at(2), QStringLiteral("name"), false}};
    SearchRequest request;
    request.fieldIndex = item;
    request.exact = exact;
    request.text = text;
    return BuildSearchCondition(fields, request, exact ? EmptyKeyRule::KeyZero : EmptyKeyRule::NoCondition,
                                QStringLiteral(":a"));
}

QString loginPickerColumns()
{
    return QStringLiteral("userid, userbh, name, bm");
}

} // namespace Employees
