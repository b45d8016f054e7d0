#include "promotions/specialprices.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "documents/postingsteps.h"
#include "masterdata/pricecascade.h"
#include "platform/sqlexec.h"
#include "promotions/pendinglist.h"

#include <QSqlQuery>
#include <QVector>

#include <optional>
#include <stdexcept>

namespace {

// A price or limit box: empty is 0; otherwise a plain number below its
// bound, as every amount (NumberLimits::money) or quantity box
// (NumberLimits::quantity) is read. More places than six are taken and
// rounded when the line is stored. The refusal: a number too large is said
// as such ("特价必须小于100000000"), any other text as this form says it.
QString readBox(const QString &text, double limit, const QString &caption, double *value)
{
    *value = 0;
    if (text.trimmed().isEmpty())
        return QString();
    const TypedNumber n = TypedNumber::read(text, 12, limit);
    *value = n.value;
    if (n.status == TypedNumber::OutOfRange)
        return QStringLiteral("%1必须小于%2").arg(caption, QString::number(limit, 'f', 0));
    return n.ok() ? QString() : QStringLiteral("请输入正确的") + caption;
}

QString readPrice(const QString &text, double *value)
{
    return readBox(text, NumberLimits::money, QStringLiteral("特价"), value);
}

QString readLimit(const QString &text, double *value)
{
    return readBox(text, NumberLimits::quantity, QStringLiteral("限量"), value);
}

} // namespace

SpecialPrices::SpecialPrices(const QSqlDatabase &db) : m_db(db) {}

QString SpecialPrices::openEnd()
{
    return QStringLiteral("2099-12-30 23:59:59");
}

QString SpecialPrices::approvalTime(const QDateTime &now)
{
    return DateText::stored(now);
}

PromotionResult SpecialPrices::check(const SpecialPriceEntry &e, bool *zeroPrice) const
{
    const QString code = QStringLiteral("cxtxtdt8");
    if (e.goodsKey.trimmed().isEmpty())
        return PromotionResult::refused(QStringLiteral("请重新选择商品信息！"), code);
    if (e.timed) {
        // The boxes show whole seconds; so are they compared.
        const QString start = DateText::stored(e.start), end = DateText::stored(e.end);
        if (start == end)
            return PromotionResult::refused(QStringLiteral("起始时间和终止时间不能相同,请调整终止时间！"),
                                            QStringLiteral("cxdtdt4"));
        if (end < start)
            return PromotionResult::refused(QStringLiteral("终止时间不能早于起始时间,请调整终止时间！"),
                                            QStringLiteral("cxdtdt4"));
    }
    double price = 0, limit = 0;
    QString refusal = readPrice(e.priceText, &price);
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt5"));
    if (price < 0)
        return PromotionResult::refused(QStringLiteral("特价不能为负数,请重新输入！"), QStringLiteral("cxclcdt5"));
    refusal = readLimit(e.limitText, &limit);
    if (!refusal.isEmpty())
        return PromotionResult::refused(refusal, QStringLiteral("cxclcdt6"));
    // A negative limit would count as used up and drop the special at once.
    if (limit < 0)
        return PromotionResult::refused(QStringLiteral("限量不能为负数,请重新输入！"), QStringLiteral("cxclcdt6"));
    if (zeroPrice)
        *zeroPrice = RoundTo6(price) == 0;
    PromotionResult ok;
    ok.outcome = PromotionResult::Done;
    return ok;
}

PromotionResult SpecialPrices::add(const SpecialPriceEntry &e, const QDateTime &now) const
{
    PromotionResult r = check(e);
    if (!r.done())
        return r;
    double price = 0, limit = 0;
    readPrice(e.priceText, &price);
    readLimit(e.limitText, &limit);

    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select goodsid, goods, spec, unit, company, color from t_goods_info "
                                                 "where goodsid=:a"),
                            {{QStringLiteral("a"), e.goodsKey.trimmed().toInt()}});
    if (!q.next())
        return PromotionResult::refused(QStringLiteral("请检查商品信息后重新录入！"), QStringLiteral("cxtxtdt8"));
    QVariantMap line{{QStringLiteral("goodsid"), q.value(0)},  {QStringLiteral("goods"), q.value(1)},
                     {QStringLiteral("spec"), q.value(2)},     {QStringLiteral("unit"), q.value(3)},
                     {QStringLiteral("company"), q.value(4)},  {QStringLiteral("color"), q.value(5)},
                     {QStringLiteral("price"), RoundTo6(price)}, {QStringLiteral("total"), RoundTo6(limit)},
                     {QStringLiteral("bz"), e.summary.trimmed()}};
    q.finish();
    if (e.timed) {
        line.insert(QStringLiteral("qstime"), DateText::stored(e.start));
        line.insert(QStringLiteral("zztime"), DateText::stored(e.end));
    } else {
        line.insert(QStringLiteral("qstime"), DateText::stored(now));
        line.insert(QStringLiteral("zztime"), openEnd());
    }
    PendingList::specialPrices().append(m_db, line);
    return r;
}

PromotionResult SpecialPrices::approve(const QString &handler, const QString &summary, const QDateTime &now) const
{
    const int jbrid = PostingSteps(m_db).employeeId(handler.trimmed());
    if (jbrid < 0)
        return PromotionResult::refused(QStringLiteral("不存在该经办人，请重新选择有效【经办人】"),
                                        QStringLiteral("cxtxtdt10"));
    const PendingList pending = PendingList::specialPrices();
    if (pending.isEmpty(m_db))
        return PromotionResult();

    const QString czrq = approvalTime(now);
    try {
        Sql::Transaction transaction(m_db);
        struct Line
        {
            int goodsid;
            QVariant price, qstime, zztime;
            bool goodsExists;
            QString goods;
            std::optional<double> limit;
        };
        // This workstation's lines, read inside the transaction: what is
        // approved is what is deleted.
        QVector<Line> lines;
        QVector<qint64> ids;
        {
            QSqlQuery q = Sql::exec(m_db, QStringLiteral("select p.goodsid, p.price, p.total, p.qstime, p.zztime, p.ID, "
                                                         "exists (select 1 from t_goods_info g "
                                                         "where g.goodsid = p.goodsid), p.goods from (%1) p order by p.ID")
                                              .arg(pending.listStatement()),
                                    PendingList::params());
            while (q.next()) {
                lines.append({q.value(0).toInt(), q.value(1), q.value(3), q.value(4), q.value(6).toBool(),
                              q.value(7).toString(), PriceCascade::specialLimit(q.value(2))});
                ids.append(q.value(5).toLongLong());
            }
        }
        // The last guard of the lines, whatever wrote them, before anything is
        // written: a price and a limit each a number from 0 within the bounds;
        // an empty limit is none, as the counter reads it.
        for (const Line &l : qAsConst(lines)) {
            const double price = Sql::figure(l.price);
            const QString refusal = Figures::lineRefusal(l.goods);
            Figures::require(price, NumberLimits::money, refusal);
            if (price < 0 || !l.limit)
                throw std::range_error(refusal.toStdString());
        }
        // Lines are written one after the other, so that of two lines for one
        // goods the later stays in force.
        for (const Line &l : qAsConst(lines)) {
            if (!l.goodsExists)
                continue;
            replaceRunning(l.goodsid, l.qstime.toString(), czrq);
            Sql::exec(m_db, QStringLiteral("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, "
                                           "jbrid, yx, bz) values (:g, :p, :t, :s, :e, :c, :j, 1, :bz)"),
                      {{QStringLiteral("g"), l.goodsid}, {QStringLiteral("p"), l.price}, {QStringLiteral("t"), *l.limit},
                       {QStringLiteral("s"), l.qstime}, {QStringLiteral("e"), l.zztime}, {QStringLiteral("c"), czrq},
                       {QStringLiteral("j"), jbrid}, {QStringLiteral("bz"), summary.trimmed()}})
                .finish();
        }
        // Lines whose goods was deleted go with the rest.
        pending.removePosted(m_db, ids);
        transaction.commit();
    } catch (const std::exception &e) {
        return PromotionResult::failed(QStringLiteral("促销审核失败"), e);
    }
    PromotionResult done;
    done.outcome = PromotionResult::Done;
    return done;
}

void SpecialPrices::replaceRunning(int goodsid, const QString &start, const QString &czrq) const
{
    QVariantMap goods{{QStringLiteral("a"), goodsid}, {QStringLiteral("b"), czrq}};
    // A record without a start (written before starts were kept) has started.
    if (start.isEmpty() || start <= czrq) {
        Sql::exec(m_db, QStringLiteral("update t_goods_cx_detail set yx=0 where goodsid=:a and yx=1 and zztime>:b"), goods)
            .finish();
        return;
    }
    // A record that would start with the new one or after it never runs. The
    // one in force now (or starting before the new one) keeps its period: the
    // counter charges the new one from its start, as the record started last,
    // and the earlier one again when the new one ends or is cancelled.
    goods.insert(QStringLiteral("s"), start);
    Sql::exec(m_db, QStringLiteral("update t_goods_cx_detail set yx=0 where goodsid=:a and yx=1 and zztime>:b "
                                   "and qstime>=:s"),
              goods)
        .finish();
}

void SpecialPrices::cancel(qint64 recordId, const QDateTime &now) const
{
    Sql::exec(m_db, QStringLiteral("update t_goods_cx_detail set yx=0, zztime=:e where ID=:id"),
              {{QStringLiteral("e"), DateText::stored(now)}, {QStringLiteral("id"), recordId}})
        .finish();
}
