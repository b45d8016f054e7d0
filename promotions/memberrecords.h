#pragma once
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include "promotions/promotionresult.h"

// Member cards (t_member), their levels (t_member_dj) and the gift catalogue
// (t_zp_detail): the writes of the card editor, the member list, the level
// dialog and the gift editor. Every statement is bound; a card is addressed by
// its key memberid, never by its card text.

// What the card editor hands over: its boxes as they stand.
struct MemberCard
{
    QString member;      // 会员
    QString card;        // 卡号
    QString sex;         // 性别
    QString ageText;     // 年龄; empty is 0
    QString sfz;         // 身份证
    QString address;     // 地址
    QString hydj;        // 等级 (from the level picker)
    QString djzkText;    // 等级折扣 as the picker wrote it
    QString sj;          // 手机
    QString dh;          // 电话
    QDate csrq;          // 出生日期; null: none, stored as NULL
    QString bz;          // 备注
    bool ty = false;     // 停用
    QImage photo;        // null: the stored photo stays as it is
};

class MemberRecords
{
public:
    explicit MemberRecords(const QSqlDatabase &db);

    // The member list's search fields, in combo order, and the column each searches.
    struct SearchField
    {
        QString caption;
        QString column;
    };
    static QList<SearchField> searchFields();
    // The member list's search: "select * from t_member where <column> like :a"
    // (fuzzy, :a "%" + trimmed text + "%") or "...=:a" (exact, the trimmed
    // text); an empty text adds no condition (every member, also one whose
    // searched column is NULL). sql is empty for an index outside the list.
    struct Search
    {
        QString sql;
        QVariantMap params;
    };
    static Search search(int field, bool exact, const QString &text);
    // The value of :a: "%" + trimmed text + "%" fuzzy, the trimmed text exact.
    static QString searchValue(const QString &text, bool exact);
    // The counter's picker: name, card, mobile, ID number or pinyin code holding :a.
    static QString pickerStatement();
    // The birthdays of today and the next two days, whatever the year
    // (parameters a, b, c from birthdayParams).
    static QString birthdayStatement();
    static QVariantMap birthdayParams(const QDate &today);

    // The card editor's save. memberid 0 makes a new card with the next member
    // key; otherwise that card is updated. Checks in order: card, level, a card
    // number another member holds, a whole-number age from 0 below
    // NumberLimits::age (common/numbers.h; "年龄请输入整数", "年龄必须小于200"),
    // all inside the one transaction that writes. An edit writes only the
    // fields in which `card` differs from *shown (the card as the editor
    // showed it; none: every field), so that points, stored value and what
    // another workstation changed meanwhile stay; nothing changed writes
    // nothing. jdrq becomes `today` when anything is written; a card that is
    // gone throws SqlError. *saved receives the card's key.
    PromotionResult save(const MemberCard &card, qint64 memberid, const QDate &today, qint64 *saved = nullptr,
                         const MemberCard *shown = nullptr) const;
    // "清除图片" on a card being edited: jpg NULL, jpgbs "".
    void clearPhoto(qint64 memberid) const;
    // The stored photo: jpgbs "0" a JPEG, "1" a bitmap, anything else none.
    QImage photo(qint64 memberid) const;

    // Deletes the card in one transaction: the key and what the card held are
    // kept in t_member_sc (so the key is never drawn again), and a card that
    // held points or stored value is recorded in t_log. Nothing when the card is gone.
    void remove(qint64 memberid, int userId, const QDateTime &now) const;
    // The question asked before deleting; a card with points or stored value
    // gets a second one naming them (empty when it holds neither).
    static QString deleteQuestion(const QString &member);
    static QString balancesQuestion(const QString &member, double points, double wallet);

private:
    QSqlDatabase m_db;
};

// The level dialog's save and the level list's delete. Members refer to a
// level by name only, so neither touches t_member.
class MemberLevels
{
public:
    explicit MemberLevels(const QSqlDatabase &db);
    // id 0 appends a level; otherwise that row (the table's ID) is updated.
    // An empty name is refused; empty points count as 0. With the level
    // discount enabled the discount is required, a whole number from 1 to
    // 100; without it an empty discount counts as 0.
    PromotionResult save(qint64 id, const QString &name, const QString &pointsText, const QString &discountText,
                         bool discountOn, const QString &remark, qint64 *saved = nullptr) const;
    void remove(qint64 id) const;

private:
    QSqlDatabase m_db;
};

// The gift editor's save and the gift list's delete (t_zp_detail by its ID).
class GiftCatalogue
{
public:
    explicit GiftCatalogue(const QSqlDatabase &db);
    PromotionResult save(qint64 id, const QString &name, const QString &pointsText, const QString &costText,
                         qint64 *saved = nullptr) const;
    void remove(qint64 id) const;

private:
    QSqlDatabase m_db;
};

struct NumberRule;

namespace MemberNumbers {
// A number box of the member forms read by its rule (app/formkit.h), as the
// counter reads its boxes; `whenEmpty` stands in for an empty box when given.
// The refusal names the box by its caption; empty when the text is read.
QString read(const QString &text, const QString &caption, const NumberRule &rule, double *value,
             const QString &whenEmpty = QString());
// Points typed into a box: two places, below the points bound
// (Figures::largestPoints).
NumberRule points(int sign);
// The text a number box shows for a stored number: shortest decimal form.
QString text(double value);
} // namespace MemberNumbers
