/*
 * Reads and writes the store-wide discount kept in table t_jbsz. load takes the four discount
 * columns from the row with the smallest rowid and leaves found false when the table is empty.
 * save first checks the entry. Then, in one transaction, it adds a row when the table has none and
 * updates that same first row, so load and save address the same row.
 */
#include "promotions/storediscount.h"

#include "common/numbers.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>

namespace StoreDiscount {

namespace {

// Both functions pick the settings row through this condition, so they agree on the row even when
// t_jbsz holds several.
const char *FirstRow = "rowid=(select min(rowid) from t_jbsz)";

// A whole number from 1 to 100, as typed (full-width digits as digits): the
// per cent charged, so 0 would give every goods away; the counter's bounds.
bool readPercent(const QString &text, int *percent)
{
    // When TypedDiscount::read rejects the text, the out value is set to 0 and false is returned,
    // so callers need not initialise it.
    const std::optional<int> p = TypedDiscount::read(text);
    *percent = p.value_or(0);
    return p.has_value();
}

} // namespace

StoreDiscountSettings load(const QSqlDatabase &db)
{
    StoreDiscountSettings s;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select QUANCHANGZHEKOU, ZHEKOULEIXING, ZHEKOU, ZHEKOULEIBIE from t_jbsz "
                                               "where %1").arg(QLatin1String(FirstRow)));
    // With no row, the defaults come back: found false, on false, percent 0, with type and class
    // empty.
    if (!q.next())
        return s;
    s.found = true;
    s.on = q.value(0).toInt() != 0;
    s.type = q.value(1).toString();
    s.percent = q.value(2).toInt();
    s.className = q.value(3).toString();
    return s;
}

PromotionResult save(const QSqlDatabase &db, const StoreDiscountEntry &e)
{
    // A discount switched on without a type would price nothing; the counter
    // ignores an unknown type, and the page does not store one.
    if (e.on && e.type != 1 && e.type != 2)
        return PromotionResult::refused(QStringLiteral("启用全场折扣时请选择【全场打折】或【分类打折】"),
                                        QStringLiteral("rb5"));
    // Stays 0 when no type is chosen, and is then never written, because ZHEKOU is only added to
    // the update for types 1 and 2.
    int percent = 0;
    // Only the chosen type's box is checked. With type 1 and "85" in cxclcdt7, 85 is saved
    // whatever cxclcdt8 holds.
    if (e.type == 1 && !readPercent(e.storePercentText, &percent))
        return PromotionResult::refused(QStringLiteral("【全场打折】的折扣请输入1到100之间的整数"),
                                        QStringLiteral("cxclcdt7"));
    if (e.type == 2 && !readPercent(e.classPercentText, &percent))
        return PromotionResult::refused(QStringLiteral("【分类打折】的折扣请输入1到100之间的整数"),
                                        QStringLiteral("cxclcdt8"));

    Sql::Transaction transaction(db);
    // An invalid scalar means no row came back, so a seed row is inserted to give the first-row
    // update a target; both happen within the one transaction.
    if (!Sql::scalar(db, QStringLiteral("select 1 from t_jbsz limit 1")).isValid())
        Sql::exec(db, QStringLiteral("insert into t_jbsz (QUANCHANGZHEKOU) values (0)")).finish();
    QString sets = QStringLiteral("QUANCHANGZHEKOU=:on, ZHEKOULEIBIE=:cls");
    QVariantMap params{{QStringLiteral("on"), e.on ? 1 : 0}, {QStringLiteral("cls"), e.className.trimmed()}};
    if (e.type == 1 || e.type == 2) {
        sets += QStringLiteral(", ZHEKOULEIXING=:type, ZHEKOU=:pct");
        // Stored as text, "1" or "2", which load returns unchanged in StoreDiscountSettings::type.
        params.insert(QStringLiteral("type"), QString::number(e.type));
        params.insert(QStringLiteral("pct"), percent);
    }
    Sql::exec(db, QStringLiteral("update t_jbsz set %1 where %2").arg(sets, QLatin1String(FirstRow)), params).finish();
    transaction.commit();

    PromotionResult done;
    done.outcome = PromotionResult::Done;
    return done;
}

} // namespace StoreDiscount
