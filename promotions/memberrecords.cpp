/*
 * Checks and writes member cards, member levels and the gift catalogue, and builds the member
 * list's search, picker and birthday statements. Number boxes go through MemberNumbers::read,
 * which turns a box's text into either a refusal message or a value. Each save returns a
 * PromotionResult that is either a refusal, carrying a message and the name of the box to focus,
 * or Done. A card's save and its delete each run inside one Sql::Transaction, so their checks and
 * writes see the same rows. Level and gift saves write with a single statement and take the
 * inserted row's id as the new key.
 */
#include "promotions/memberrecords.h"
#include "platform/sqllike.h"

#include "app/f_login.h"
#include "app/formkit.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "common/pinyin.h"
#include "masterdata/goodsphoto.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QtMath>

namespace MemberNumbers {

// whenEmpty stands in only for a blank text: pointsText "  " with whenEmpty "0" is read as "0",
// while an empty whenEmpty leaves the blank text to numberRefusal. *value is written on both
// paths, 0 when the text is refused.
QString read(const QString &text, const QString &caption, const NumberRule &rule, double *value,
             const QString &whenEmpty)
{
    const QString t = text.trimmed().isEmpty() && !whenEmpty.isEmpty() ? whenEmpty : text;
    const QString refusal = numberRefusal(t, caption, rule);
    *value = refusal.isEmpty() ? TypedNumber::read(t, rule.decimals, rule.limit).value : 0;
    return refusal;
}

NumberRule points(int sign)
{
    // Two decimal places with Figures::largestPoints as the limit. The int argument is cast to the
    // rule's sign, so callers pass NumberRule::NotNegative, AnySign or Positive.
    return {2, Figures::largestPoints, NumberRule::Sign(sign)};
}

QString text(double value)
{
    // RoundTo6 removes binary noise before formatting, and 'g' with 15 significant digits drops
    // trailing zeros: 0.1 + 0.2 shows as "0.3", and 3.0 shows as "3".
    return QString::number(RoundTo6(value), 'g', 15);
}

} // namespace MemberNumbers

namespace {

qint64 lastInsertId(QSqlQuery &q)
{
    // The id is read before finish() so it is taken while the query still holds the insert's
    // result; the connection is then left with no pending result.
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

} // namespace

// --- cards ------------------------------------------------------------------------------

MemberRecords::MemberRecords(const QSqlDatabase &db) : m_db(db) {}

QList<MemberRecords::SearchField> MemberRecords::searchFields()
{
    // search() indexes this list by the combo's position, so reordering the entries changes which
    // column each combo entry searches.
    return {{QStringLiteral("按[卡号]"), QStringLiteral("card")},
            {QStringLiteral("按[会员]"), QStringLiteral("member")},
            {QStringLiteral("按[会员]拼音码"), QStringLiteral("pym")},
            {QStringLiteral("按[手机]"), QStringLiteral("sj")},
            {QStringLiteral("按[身份证]"), QStringLiteral("sfz")}};
}

MemberRecords::Search MemberRecords::search(int field, bool exact, const QString &text)
{
    const QList<SearchField> fields = searchFields();
    // An index outside the list gives an empty Search, with no sql and no params.
    if (field < 0 || field >= fields.size())
        return {};
    Search s;
    s.sql = QStringLiteral("select * from t_member");
    // A blank text returns the unfiltered statement and binds no :a.
    if (text.trimmed().isEmpty())
        return s;
    const QString column = fields.at(field).column;
    s.sql += QStringLiteral(" where ")
             + (exact ? column + QStringLiteral("=:a") : SqlLike::contains(column, QStringLiteral(":a")));
    s.params.insert(QStringLiteral("a"), searchValue(text, exact));
    return s;
}

QString MemberRecords::searchValue(const QString &text, bool exact)
{
    // Both modes trim the text, so spaces around what was typed never take part in the comparison.
    return exact ? text.trimmed() : SqlLike::pattern(text.trimmed());
}

QString MemberRecords::pickerStatement()
{
    QStringList terms;
    // All five terms share the one :a, so a single typed value matches a member through any of the
    // five columns.
    for (const char *column : {"member", "card", "sj", "sfz", "pym"})
        terms << SqlLike::contains(QLatin1String(column), QStringLiteral(":a"));
    return QStringLiteral("select * from t_member where ") + terms.join(QStringLiteral(" or "));
}

QString MemberRecords::birthdayStatement()
{
    return QStringLiteral("select * from t_member where (csrq like :a) or (csrq like :b) or (csrq like :c)");
}

QVariantMap MemberRecords::birthdayParams(const QDate &today)
{
    const QStringList days = LoginRules::birthdayPatterns(today);
    // Only the first three patterns are used, bound as a, b and c for today and the next two days;
    // birthdayPatterns has to return at least three.
    return {{QStringLiteral("a"), days.at(0)}, {QStringLiteral("b"), days.at(1)}, {QStringLiteral("c"), days.at(2)}};
}

namespace {

// The columns the card editor writes from its boxes (not the file date, the
// photo, the key or the balances), every text trimmed.
QVariantMap cardColumns(const MemberCard &c, int age)
{
    double discount = 0;
    // Written by the level picker; a text it did not write counts as no discount.
    MemberNumbers::read(c.djzkText, QStringLiteral("等级折扣"), NumberRule{6, 1000, NumberRule::AnySign}, &discount,
                        QStringLiteral("0"));
    // djzk stores the rounded reading, so "85.6" becomes 86. pym is derived from the trimmed name,
    // so it always follows the name written. An invalid birth date is stored as NULL, and ty is
    // stored as 1 or 0.
    return {{QStringLiteral("hydj"), c.hydj.trimmed()},
            {QStringLiteral("djzk"), qRound(discount)},
            {QStringLiteral("card"), c.card.trimmed()},
            {QStringLiteral("member"), c.member.trimmed()},
            {QStringLiteral("pym"), GetPinyinCode(c.member.trimmed())},
            {QStringLiteral("sex"), c.sex.trimmed()},
            {QStringLiteral("age"), age},
            {QStringLiteral("csrq"), c.csrq.isValid() ? QVariant(DateText::stored(c.csrq)) : QVariant()},
            {QStringLiteral("sfz"), c.sfz.trimmed()},
            {QStringLiteral("sj"), c.sj.trimmed()},
            {QStringLiteral("dh"), c.dh.trimmed()},
            {QStringLiteral("address"), c.address.trimmed()},
            {QStringLiteral("bz"), c.bz.trimmed()},
            {QStringLiteral("ty"), c.ty ? 1 : 0}};
}

} // namespace

PromotionResult MemberRecords::save(const MemberCard &c, qint64 memberid, const QDate &today, qint64 *saved,
                                    const MemberCard *shown) const
{
    // The card and level checks return before any transaction opens; each refusal names the box
    // the form should focus.
    const QString card = c.card.trimmed();
    if (card.isEmpty())
        return PromotionResult::refused(QStringLiteral("请选择输入会员卡号"), QStringLiteral("cxtxtdt2"));
    if (c.hydj.trimmed().isEmpty())
        return PromotionResult::refused(QStringLiteral("请选择输入会员等级名称"), QStringLiteral("cxtxtdt7"));

    // Every return or throw below happens before commit(), so nothing written in this call is
    // committed.
    Sql::Transaction transaction(m_db);
    // No two cards share a number: a new card may not take one in use, nor
    // may an edit move a card onto another member's number.
    const QVariant holder = Sql::scalar(m_db, QStringLiteral("select memberid from t_member where card=:a and "
                                                             "memberid<>:b limit 1"),
                                        {{QStringLiteral("a"), card}, {QStringLiteral("b"), memberid}});
    // No row, or a NULL, means no other member holds the number. memberid<>:b leaves the card
    // itself out on an edit; a new card passes 0 here.
    if (holder.isValid() && !holder.isNull())
        return PromotionResult::refused(QStringLiteral("系统中存在相同的卡号，请重新输入新卡号"), QStringLiteral("cxtxtdt2"));
    // An age is a whole number of years below the one bound the member
    // import reads 年龄 by; empty is 0.
    int age = 0;
    // The age is read with 0 decimals and NumberLimits::age as its limit. "35.5" gives
    // TooManyDecimals and the refusal 年龄请输入整数; a blank box is Empty and leaves the age at 0.
    const TypedNumber typedAge = TypedNumber::read(c.ageText, 0, NumberLimits::age);
    switch (typedAge.status) {
    case TypedNumber::Empty: break;
    case TypedNumber::Ok:
        if (typedAge.value < 0)
            return PromotionResult::refused(QStringLiteral("年龄不能小于0"), QStringLiteral("cxtxtdt4"));
        age = int(typedAge.value);
        break;
    case TypedNumber::OutOfRange:
        return PromotionResult::refused(QStringLiteral("年龄必须小于%1").arg(int(NumberLimits::age)), QStringLiteral("cxtxtdt4"));
    case TypedNumber::NotANumber:
    case TypedNumber::TooManyDecimals:
        return PromotionResult::refused(QStringLiteral("年龄请输入整数"), QStringLiteral("cxtxtdt4"));
    }
    QVariantMap v = cardColumns(c, age);
    // A null photo leaves jpg and jpgbs out of the map, so the stored photo is not touched. A new
    // photo is stored as JPEG bytes with kind "0", the kind photo() decodes as JPEG.
    if (!c.photo.isNull()) {
        v.insert(QStringLiteral("jpg"), GoodsPhoto::jpegBytes(c.photo));
        v.insert(QStringLiteral("jpgbs"), QStringLiteral("0"));
    }
    qint64 key = memberid;
    if (key == 0) {
        // The key view sees every key still in use or deleted, inside this transaction.
        key = Sql::scalar(m_db, QStringLiteral("select max(memberid) from t_member_id")).toLongLong() + 1;
        v.insert(QStringLiteral("memberid"), key);
        v.insert(QStringLiteral("jdrq"), DateText::stored(today));
        // A new card has made no purchase or top-up and holds no points or money.
        for (const char *column : {"xfcs", "czcs", "jf", "ydjf", "dzqb"})
            v.insert(QLatin1String(column), 0);
        // The column list and the named binds both come from the map's keys, so every column meets
        // its own value whatever order the keys are in.
        QStringList columns = v.keys();
        QStringList binds;
        for (const QString &col : columns)
            binds << QLatin1Char(':') + col;
        Sql::exec(m_db, QStringLiteral("insert into t_member (%1) values (%2)").arg(columns.join(QLatin1Char(',')),
                                                                                  binds.join(QLatin1Char(','))),
                  v)
            .finish();
    } else {
        // Only what differs from the card as shown: points, money and what
        // another workstation changed meanwhile stay. An age shown is a
        // stored whole number; one that is not reads 0 on both sides.
        const QVariantMap was = shown ? cardColumns(*shown, int(TypedNumber::read(shown->ageText, 0, NumberLimits::age).value))
                                      : QVariantMap();
        // updateChanged compares `was` with `v`. It returns the columns it wrote and sets found to
        // whether a row with this key exists; with no shown card, `was` is empty.
        bool found = false;
        const QStringList written =
            Sql::updateChanged(m_db, QStringLiteral("t_member"), QStringLiteral("memberid"), key, was, v, &found);
        // A card deleted meanwhile throws, so the transaction is left uncommitted and the caller
        // receives SqlError.
        if (!found)
            throw SqlError(QStringLiteral("会员卡已不存在"), QString());
        // The file date is the day of the last edit.
        if (!written.isEmpty())
            Sql::exec(m_db, QStringLiteral("update t_member set jdrq=:d where memberid=:k"),
                      {{QStringLiteral("d"), DateText::stored(today)}, {QStringLiteral("k"), key}})
                .finish();
    }
    transaction.commit();
    // *saved is set only after the commit has succeeded, so a caller never receives the key of a
    // card that was not written.
    if (saved)
        *saved = key;
    PromotionResult r;
    r.outcome = PromotionResult::Done;
    return r;
}

void MemberRecords::clearPhoto(qint64 memberid) const
{
    Sql::exec(m_db, QStringLiteral("update t_member set jpg=null, jpgbs='' where memberid=:a"),
              {{QStringLiteral("a"), memberid}})
        .finish();
}

QImage MemberRecords::photo(qint64 memberid) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select jpg, jpgbs from t_member where memberid=:a"),
                            {{QStringLiteral("a"), memberid}});
    // An unknown key gives a null image.
    if (!q.next())
        return QImage();
    const QByteArray bytes = q.value(0).toByteArray();
    const QString kind = q.value(1).toString().trimmed();
    q.finish();
    // Any kind other than "0" or "1", such as the "" that clearPhoto writes, gives a null image
    // without the bytes being decoded.
    if (kind != QLatin1String("0") && kind != QLatin1String("1"))
        return QImage();
    return GoodsPhoto::decode(bytes);
}

void MemberRecords::remove(qint64 memberid, int userId, const QDateTime &now) const
{
    Sql::Transaction transaction(m_db);
    // The balances are read inside the same transaction as the delete, so the archived values are
    // the ones that are removed.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select card, member, jf, dzqb from t_member where memberid=:a"),
                            {{QStringLiteral("a"), memberid}});
    // A card that is already gone returns without writing anything; the transaction is never
    // committed.
    if (!q.next())
        return;
    const QString card = q.value(0).toString();
    const QString member = q.value(1).toString();
    const double points = q.value(2).toDouble();
    const double wallet = q.value(3).toDouble();
    q.finish();
    // One timestamp serves both the archive row and the log row, so the two can be matched.
    const QString at = DateText::stored(now);
    Sql::exec(m_db,
              QStringLiteral("insert into t_member_sc (memberid, card, member, jf, dzqb, scrq, userid) "
                             "values (:id, :card, :member, :jf, :dzqb, :at, :u)"),
              {{QStringLiteral("id"), memberid},
               {QStringLiteral("card"), card},
               {QStringLiteral("member"), member},
               {QStringLiteral("jf"), points},
               {QStringLiteral("dzqb"), wallet},
               {QStringLiteral("at"), at},
               {QStringLiteral("u"), userId}})
        .finish();
    // A log row is written only when points or stored value is nonzero at six places. Points
    // 0.0000001 with a wallet of 0 write no log; the wallet appears in it with two decimals.
    if (RoundTo6(points) != 0 || RoundTo6(wallet) != 0)
        Sql::exec(m_db, QStringLiteral("insert into t_log (czrq, userid, czzy) values (:at, :u, :z)"),
                  {{QStringLiteral("at"), at},
                   {QStringLiteral("u"), userId},
                   {QStringLiteral("z"), QStringLiteral("删除会员:%1(卡号%2),积分%3,电子钱包%4")
                                             .arg(member, card, MemberNumbers::text(points),
                                                  QString::number(RoundTo2(wallet), 'f', 2))}})
            .finish();
    // The row is deleted last, after its archive row and its log row have been written in the same
    // transaction.
    Sql::exec(m_db, QStringLiteral("delete from t_member where memberid=:a"), {{QStringLiteral("a"), memberid}}).finish();
    transaction.commit();
}

QString MemberRecords::deleteQuestion(const QString &member)
{
    return QStringLiteral("确定删除会员:") + member + QStringLiteral("吗？");
}

QString MemberRecords::balancesQuestion(const QString &member, double points, double wallet)
{
    // An empty result tells the caller to skip the second question. Points 0 and wallet 0.000000
    // give "".
    if (RoundTo6(points) == 0 && RoundTo6(wallet) == 0)
        return QString();
    return QStringLiteral("会员%1尚有积分%2、电子钱包%3元，删除后将无法恢复，确定仍要删除吗？")
        .arg(member, MemberNumbers::text(points), QString::number(RoundTo2(wallet), 'f', 2));
}

// --- levels -----------------------------------------------------------------------------

MemberLevels::MemberLevels(const QSqlDatabase &db) : m_db(db) {}

PromotionResult MemberLevels::save(qint64 id, const QString &name, const QString &pointsText,
                                   const QString &discountText, bool discountOn, const QString &remark,
                                   qint64 *saved) const
{
    if (name.trimmed().isEmpty())
        return PromotionResult::refused(QStringLiteral("请输入会员等级名称"), QStringLiteral("cxtxtdt1"));
    double points = 0, discount = 0;
    // Blank points read as "0"; a negative number is refused at the points box.
    QString refusal = MemberNumbers::read(pointsText, QStringLiteral("等级积分"),
                                          MemberNumbers::points(NumberRule::NotNegative), &points, QStringLiteral("0"));
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt1"));
    // With the level discount enabled its members pay that per cent of the
    // retail price: it is required, 1 to 100 (0 would give the goods away).
    refusal = MemberNumbers::read(discountText, QStringLiteral("等级折扣"), NumberRule{0, 1000, NumberRule::NotNegative},
                                  &discount, discountOn ? QString() : QStringLiteral("0"));
    // With the discount on, a blank box is refused by the read itself, and usableDiscount refuses
    // values the rule accepts but the 1-to-100 message excludes, such as 0. With it off, a blank
    // box counts as 0.
    if (refusal.isEmpty() && discountOn && !PriceCascade::usableDiscount(discount))
        refusal = QStringLiteral("启用等级折扣时等级折扣必须在1到100之间");
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxtxtdt2"));
    // The rule allows 0 decimals, so qRound only converts the value to a whole number. Points are
    // stored rounded to six places.
    QVariantMap v{{QStringLiteral("hydj"), name.trimmed()},
                  {QStringLiteral("djzk"), qRound(discount)},
                  {QStringLiteral("bz"), remark},
                  {QStringLiteral("djjf"), RoundTo6(points)},
                  {QStringLiteral("zkqy"), discountOn ? 1 : 0}};
    qint64 key = id;
    // id 0 inserts a row and takes its database-assigned ID as the key; any other id updates the
    // row with that ID.
    if (id == 0) {
        QSqlQuery q = Sql::exec(m_db, QStringLiteral("insert into t_member_dj (hydj, djzk, bz, djjf, zkqy) "
                                                     "values (:hydj, :djzk, :bz, :djjf, :zkqy)"),
                                v);
        key = lastInsertId(q);
    } else {
        v.insert(QStringLiteral("id"), id);
        Sql::exec(m_db, QStringLiteral("update t_member_dj set hydj=:hydj, djzk=:djzk, bz=:bz, djjf=:djjf, zkqy=:zkqy "
                                       "where ID=:id"),
                  v)
            .finish();
    }
    if (saved)
        *saved = key;
    PromotionResult r;
    r.outcome = PromotionResult::Done;
    return r;
}

void MemberLevels::remove(qint64 id) const
{
    Sql::exec(m_db, QStringLiteral("delete from t_member_dj where ID=:a"), {{QStringLiteral("a"), id}}).finish();
}

// --- gifts ------------------------------------------------------------------------------

GiftCatalogue::GiftCatalogue(const QSqlDatabase &db) : m_db(db) {}

PromotionResult GiftCatalogue::save(qint64 id, const QString &name, const QString &pointsText,
                                    const QString &costText, qint64 *saved) const
{
    if (name.trimmed().isEmpty())
        return PromotionResult::refused(QStringLiteral("请输入赠品名称"), QStringLiteral("cxtxtdt3"));
    double points = 0, cost = 0;
    // Blank points and a blank cost both count as 0; negative points are refused at their own box,
    // cxclcdt3.
    QString refusal = MemberNumbers::read(pointsText, QStringLiteral("消耗积分"),
                                          MemberNumbers::points(NumberRule::NotNegative), &points, QStringLiteral("0"));
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt3"));
    // The cost is read by the shared price rule and refused at cxclcdt1 when the rule rejects it.
    refusal = MemberNumbers::read(costText, QStringLiteral("成本"), NumberRule::price(), &cost, QStringLiteral("0"));
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt1"));
    // The name is trimmed, so redeem(), which also trims the gift name, finds this row by an exact
    // match on zpmc.
    QVariantMap v{{QStringLiteral("zpmc"), name.trimmed()},
                  {QStringLiteral("xfjf"), RoundTo6(points)},
                  {QStringLiteral("cb"), RoundTo6(cost)}};
    qint64 key = id;
    // id 0 inserts a row and returns its new ID; any other id updates that row.
    if (id == 0) {
        QSqlQuery q = Sql::exec(m_db, QStringLiteral("insert into t_zp_detail (zpmc, xfjf, cb) values (:zpmc, :xfjf, :cb)"),
                                v);
        key = lastInsertId(q);
    } else {
        v.insert(QStringLiteral("id"), id);
        Sql::exec(m_db, QStringLiteral("update t_zp_detail set zpmc=:zpmc, xfjf=:xfjf, cb=:cb where ID=:id"), v).finish();
    }
    if (saved)
        *saved = key;
    PromotionResult r;
    r.outcome = PromotionResult::Done;
    return r;
}

void GiftCatalogue::remove(qint64 id) const
{
    Sql::exec(m_db, QStringLiteral("delete from t_zp_detail where ID=:a"), {{QStringLiteral("a"), id}}).finish();
}
