#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "app/reportsearch.h"

// Employees are also the operators who log in: one row of t_user_info per
// person, with the log-in code userbh and the password hash pass. These are
// the rules of keeping them, without any window.
namespace Employees {

// The built-in administrator is the row with key 1, whatever its name.
constexpr int AdministratorId = 1;
// The administrator's name, which no other employee may take.
QString administratorName();  // "系统管理员"

// The values the employee editor writes. An invalid date is stored as empty.
struct Employee
{
    QString name;
    QString userbh;
    QString bm;
    QString zw;
    QString sex;
    int age = 0;
    QString sfz;
    QDate csrq;
    QDate sgrq;
    double jbgz = 0;
    double jt = 0;
    QString bz;
};

// One contact row of t_user_fz.
struct Contact
{
    int userid = 0;
    QString name;
    QString bgdh;
    QString yddh;
    QString czdh;
    QString zzdh;
    QString email;
    QString byyx;
    QString xl;
    QString bz;
};

// The education values the contact editor offers.
QStringList educationLevels();

// What a write did. When refused, message is shown to the operator and the
// focus goes to the named field; nothing was written.
struct Outcome
{
    enum class Field { None, Name, Department, Code, Password };
    bool written = false;
    QString message;
    Field focus = Field::None;
    int userId = 0;  // the key of the row written
};

class EmployeeRules
{
public:
    explicit EmployeeRules(const QSqlDatabase &db);

    // A new employee with an initial password (typed twice). The operator
    // must change it at the first log-in. Refused: an empty name, department,
    // code or password, two different passwords, a name already kept, the
    // administrator's name, a code another employee logs in with. The key is
    // drawn with NextUserId. Throws SqlError.
    Outcome add(const Employee &employee, const QString &password, const QString &repeat);

    // Changes an employee in one transaction, writing only the fields in
    // which `employee` differs from `shown` (the employee as the editor showed
    // it), so that what another workstation changed meanwhile stays; the key
    // and the password stay. Refused (checked on the whole of `employee`):
    // the administrator, an empty name, department or code, the
    // administrator's name, a code another employee logs in with. Another
    // employee's name is allowed. Nothing changed: written is false and
    // nothing is written. Throws SqlError.
    Outcome modify(int userId, const Employee &shown, const Employee &employee);

    // Deletes an employee with its contact rows and rights rows in one
    // transaction. Refused: the administrator, the operator who is logged in
    // (operatorId), an employee that documents, settlements or logs of
    // money name. Throws SqlError (then nothing is deleted).
    Outcome remove(int userId, int operatorId);

    // The refusals alone, for the buttons that ask before acting; empty when allowed.
    QString modifyRefusal(int userId) const;
    QString removeRefusal(int userId, int operatorId) const;

    // The employee with the key; false when there is none.
    bool load(int userId, Employee *employee) const;
    // The employee (other than exceptUserId) who logs in with the code,
    // compared trimmed and without regard to case; 0 when none.
    int codeOwner(const QString &code, int exceptUserId = 0) const;
    bool nameExists(const QString &name) const;
    // True when a posted document, settlement, journal row, drawer hand-over,
    // member movement or promotion record names the employee.
    bool hasDocuments(int userId) const;

    // Contacts: a row is added on every call; changes and deletions act on
    // the row's own key, a change writing only the boxes that differ from
    // `shown` (the row as the editor showed it). Texts are trimmed. Throw SqlError.
    qint64 addContact(const Contact &contact);
    void modifyContact(qint64 id, const Contact &shown, const Contact &contact);
    void removeContact(qint64 id);

private:
    Outcome check(const Employee &employee, int userId) const;

    QSqlDatabase m_db;
};

// The employee list's search: item 0 "按[拼音码]" (pym), 1 "按[代号]" (userid,
// a whole number), 2 "按[姓名]" (name); fuzzy or exact over the trimmed text.
// An empty key lists everyone when fuzzy and no one when exact. The value is
// bound as :a.
QStringList searchItems();
SearchCondition searchCondition(int item, bool exact, const QString &text);

// The columns of the list that the log-in's picker may show, before anyone
// has logged in: no personal data, no pay.
QString loginPickerColumns();  // "userid, userbh, name, bm"

} // namespace Employees
