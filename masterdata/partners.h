#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "app/categorytree.h"

// One partner (customer or supplier) as the partner editor shows it. The six
// balance columns belong to the postings and settlements and are not here.
struct PartnerRecord
{
    int companyid = 0;
    QString companyinfo;  // name
    QString khmc;         // class: a node of t_kh_class
    QString name;         // contact person
    QString address;
    QString sf;           // province
    QString khh;          // bank
    QString zh;           // account number
    QString khxm;         // account holder
    QString sh;           // tax number
    QString bz;           // remark

    PartnerRecord trimmed() const;
};

// One contact row of a partner (t_company_fz).
struct PartnerContact
{
    qint64 id = 0;        // the row's hidden key; 0 for a new row
    int companyid = 0;
    QString company;      // the partner's name when the row was added
    QString bgdh;         // office telephone
    QString yddh;         // mobile
    QString czdh;         // fax
    QString zzdh;         // home telephone
    QString email;
    QString bm;           // department, a node of t_bmfl
    QString zw;           // post
    QString bz;

    PartnerContact trimmed() const;
};

// What a save or a delete did: written or refused with a message, and which
// box should get the focus after a refusal.
struct PartnerOutcome
{
    enum class Field { None, Name, Class };
    bool written = false;
    QString message;      // shown to the operator when not empty
    Field focus = Field::None;
    int companyid = 0;    // the partner written
};

// The rules of the partner list and its editors: adding, changing, copying and
// deleting partners and their contacts. Every name is trimmed before it is
// written or compared. Documents, open items and balances find a partner by
// its name (the pickers hand over the name), so no two partners may carry the
// same name. Writes that touch more than one table run in one transaction;
// a failure rolls back and throws SqlError.
class Partners
{
public:
    explicit Partners(const QSqlDatabase &db);

    // The partners that the postings create on first use and find by name.
    static QStringList fixedPartners();  // "散客", "临时往来单位", "期初新增", "账户往来"

    // The partner of that key; companyid 0 when there is none.
    PartnerRecord read(int companyid) const;
    // The key of the partner of that (trimmed) name, other than exceptId; 0 when none.
    int findByName(const QString &name, int exceptId = 0) const;

    // The checks every save runs first: a name, then a class.
    static PartnerOutcome checkInput(const PartnerRecord &record);

    // 新增 and 复制新增: a new partner with a new key; refused when the name is taken.
    PartnerOutcome add(const PartnerRecord &record);
    // 修改: the partner of record.companyid gets the fields in which the
    // boxes differ from `shown` (the partner as the editor showed it), in one
    // transaction, so that what another workstation changed meanwhile in the
    // other fields stays (the balances are never written here); a new name
    // is carried into its open items. Refused when another partner has the
    // name. Nothing changed: nothing written, no message.
    PartnerOutcome modify(const PartnerRecord &shown, const PartnerRecord &record);

    // Why the partner may not be deleted; empty when it may.
    QString deleteRefusal(int companyid) const;
    // Deletes the partner and its contacts in one transaction, unless refused.
    PartnerOutcome remove(int companyid);

    // Contacts. add appends a row; modify changes the telephone, mail,
    // department, post and remark of the row (partner and name stay), only
    // those that differ from `shown` (the row as the editor showed it).
    qint64 addContact(const PartnerContact &contact);
    void modifyContact(const PartnerContact &shown, const PartnerContact &contact);
    void removeContact(qint64 id);
    PartnerContact readContact(qint64 id) const;

private:
    QSqlDatabase m_db;
};

// The search of the partner list over "select * from t_company_info".
// field: 0 按[拼音码] pym, 1 按[代号] companyid, 2 按[单位名称] companyinfo,
// 3 按[省份] sf, 4 按[开户银行] khh; -1 when no field is chosen (nothing runs).
struct PartnerSearch
{
    bool runs = true;
    QString error;        // a code that is not a whole number
    QString sql;          // the whole statement
    QVariantMap params;
};
QStringList PartnerSearchFields();  // the combo items, in order
PartnerSearch BuildPartnerSearch(int field, bool exact, const QString &text);

