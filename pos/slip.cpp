/*
 * Keeps the cashier's open slip as the rows of t_sale tagged with this workstation, and parked
 * slips in t_sale_gdqd. A line enters by scan (barcode against stock, priced through PriceCascade,
 * quantity 1) or by addEntry (typed quantity and price, checked, then judged by SpecialLimit).
 * Lines can then be deleted, made gifts or repriced by a threshold reduction. hold copies the slip
 * to t_sale_gdqd under a new gdid and clears it; recall appends a held slip back and removes the
 * held rows. Reads go through LineFields and readLine and writes through lineValues and append.
 */
#include "pos/slip.h"
#include "app/formkit.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "documents/documentforms.h"
#include "masterdata/pricecascade.h"
#include "masterdata/speciallimit.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

const QString Table = QStringLiteral("t_sale");

// The order here must match the placeholder order in append and hold, which insert these columns
// positionally.
const char *const LineColumns = "goodsid, goods, spec, unit, company, color, store, price, total, amount, bqj, dpzk, bz, cxid";

// Where each field of a slip line stands in a result ("select *" of the slip
// or of the held slips), found by name once per result rather than per value.
struct LineFields
{
    // Column indexes in the order of names below. A name the result lacks gets -1, and its value
    // then reads as empty or 0 in readLine.
    int at[15];
    explicit LineFields(const QSqlQuery &q)
    {
        static const char *const names[] = {"ID",    "goodsid", "goods", "spec",  "unit",  "company", "color", "store",
                                            "price", "total",   "amount", "bqj",  "dpzk",  "bz",      "cxid"};
        const QSqlRecord r = q.record();
        for (int i = 0; i < 15; ++i)
            at[i] = r.indexOf(QLatin1String(names[i]));
    }
};

SlipLine readLine(const QSqlQuery &q, const LineFields &f)
{
    SlipLine l;
    l.id = q.value(f.at[0]).toLongLong();
    l.goodsid = q.value(f.at[1]).toInt();
    l.goods = q.value(f.at[2]).toString();
    l.spec = q.value(f.at[3]).toString();
    l.unit = q.value(f.at[4]).toString();
    l.company = q.value(f.at[5]).toString();
    l.color = q.value(f.at[6]).toString();
    l.store = q.value(f.at[7]).toString();
    // NULL or text is no figure: the postings' range check refuses it.
    l.price = Sql::figure(q.value(f.at[8]));
    l.total = Sql::figure(q.value(f.at[9]));
    l.amount = Sql::figure(q.value(f.at[10]));
    l.bqj = q.value(f.at[11]).toDouble();
    l.dpzk = q.value(f.at[12]).toInt();
    l.bz = q.value(f.at[13]).toString();
    l.special = q.value(f.at[14]).toLongLong();
    return l;
}

QVariantMap lineValues(const SlipLine &l)
{
    return {{QStringLiteral("goodsid"), l.goodsid}, {QStringLiteral("goods"), l.goods},
            {QStringLiteral("spec"), l.spec},       {QStringLiteral("unit"), l.unit},
            {QStringLiteral("company"), l.company}, {QStringLiteral("color"), l.color},
            {QStringLiteral("store"), l.store},     {QStringLiteral("price"), l.price},
            {QStringLiteral("total"), l.total},     {QStringLiteral("amount"), l.amount},
            {QStringLiteral("bqj"), l.bqj},         {QStringLiteral("dpzk"), l.dpzk},
            {QStringLiteral("bz"), l.bz},           {QStringLiteral("cxid"), l.special ? QVariant(l.special) : QVariant()}};
}

QString shortest(double v)
{
    // Up to 15 significant digits, with no trailing zeros: 12.50 gives "12.5" and 3.0 gives "3".
    return QString::number(v, 'g', 15);
}


// A goods record's descriptive columns; false when it is gone.
bool goodsRecord(const QSqlDatabase &db, int goodsid, SlipLine *l, QString *goodsClass, bool *forbidden)
{
    QSqlQuery g = Sql::exec(db,
                            QStringLiteral("select goods, spec, unit, company, color, class, spjx, bz "
                                           "from t_goods_info where goodsid=:a"),
                            {{QStringLiteral("a"), goodsid}});
    if (!g.next())
        return false;
    l->goodsid = goodsid;
    l->goods = g.value(0).toString();
    l->spec = g.value(1).toString();
    l->unit = g.value(2).toString();
    l->company = g.value(3).toString();
    l->color = g.value(4).toString();
    if (goodsClass)
        *goodsClass = g.value(5).toString();
    if (forbidden)
        *forbidden = g.value(6).toInt() != 0;
    l->bz = g.value(7).toString();
    return true;
}

} // namespace

bool readEntryRow(int goodsid, const QString &quantityText, const QString &priceText, QString *quantity,
                  QString *price, QString *message)
{
    message->clear();
    if (goodsid == 0) {
        *message = QStringLiteral("请重新选择商品信息！");
        return false;
    }
    *quantity = quantityText.trimmed();
    *price = priceText.trimmed();
    // An empty price becomes "0" and an empty quantity or one of exactly "0" becomes "1"; a
    // quantity such as "0.0" is not replaced and goes on to the number check, which refuses it.
    if (price->isEmpty())
        *price = QStringLiteral("0");
    if (quantity->isEmpty() || *quantity == QLatin1String("0"))
        *quantity = QStringLiteral("1");
    return true;
}

QString SlipTotals::amountText() const
{
    if (lines == 0)
        return QStringLiteral("0");
    // The exact cent sum is used when every line could be counted in cents; otherwise the sum of
    // doubles, rounded to two places.
    return QString::number(cents ? Cents::toAmount(*cents) : RoundTo2(amount), 'f', 2);
}

QString SlipTotals::quantityText() const
{
    return lines == 0 ? QStringLiteral("0") : QString::asprintf("%.2f", quantity);
}

Slip::Slip(const QSqlDatabase &db)
    : m_db(db)
{
}

int Slip::claimOrphanLines()
{
    Sql::Transaction t(m_db);
    // Rows with no workstation are given to this one, and the special limits of the open slip are
    // settled in the same transaction; the returned count is read before finish releases the
    // query.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("update t_sale set workstation=:workstation where workstation is null "
                                                 "or workstation=''"),
                            WorkstationLines::params());
    const int claimed = q.numRowsAffected();
    q.finish();
    SpecialLimit::settleOpenSlip(m_db);
    t.commit();
    return claimed;
}

QVector<SlipLine> Slip::lines() const
{
    QVector<SlipLine> v;
    QSqlQuery q = Sql::exec(m_db, WorkstationLines::selectOwn(Table), WorkstationLines::params());
    const LineFields fields(q);
    while (q.next())
        v << readLine(q, fields);
    return v;
}

SlipTotals Slip::totals() const
{
    SlipTotals t;
    // cents starts engaged at 0. Once one line's amount cannot be counted in cents it is reset,
    // and the else branch keeps it reset for every later line, so the sum never skips a line.
    t.cents = 0;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select amount, total from t_sale where %1")
                                      .arg(WorkstationLines::condition()),
                            WorkstationLines::params());
    while (q.next()) {
        ++t.lines;
        const double amount = q.value(0).toDouble();
        t.amount += amount;
        t.quantity += q.value(1).toDouble();
        const std::optional<qint64> c = Cents::tryFromAmount(Sql::figure(q.value(0)));
        if (t.cents && c)
            *t.cents += *c;
        else
            t.cents.reset();
    }
    return t;
}

qint64 Slip::lineCents(double amount)
{
    // The stored amount rounded half up from its decimal text: a whole-cent
    // amount as it is; an older six-place one (quantity × price at six
    // places) to the cents the product makes.
    return Cents::fromAmount(amount);
}

Figures::LineAmount Slip::amountMade(const SlipLine &line)
{
    // Lines spread by applyThreshold carry the threshold remark; their price was derived from the
    // amount, while every other line's amount is quantity times price.
    return SpecialLimit::isThresholdRemark(line.bz) ? Figures::LineAmount::PriceFromAmount : Figures::LineAmount::Product;
}

void Slip::append(const SlipLine &line)
{
    Sql::exec(m_db,
              QStringLiteral("insert into t_sale (%1, workstation) values (:goodsid, :goods, :spec, :unit, "
                             ":company, :color, :store, :price, :total, :amount, :bqj, :dpzk, :bz, :cxid, :workstation)")
                  .arg(QLatin1String(LineColumns)),
              WorkstationLines::params(lineValues(line)));
}

QString Slip::saleBlocked(int goodsid) const
{
    // An empty result means the goods may be sold, including when the goods record no longer
    // exists.
    QSqlQuery g = Sql::exec(m_db, QStringLiteral("select goods, spjx from t_goods_info where goodsid=:a"),
                            {{QStringLiteral("a"), goodsid}});
    if (g.next() && g.value(1).toInt() != 0)
        return QStringLiteral("商品:") + g.value(0).toString() + QStringLiteral("已禁销");
    return QString();
}

bool Slip::scan(const QString &barcode, const QString &strategy, const QString &card, QString *message,
                QString *displayPrice)
{
    message->clear();
    // Only stock rows holding at least one unit match the barcode; limit 1 takes the first such
    // row and its store.
    QSqlQuery s = Sql::exec(m_db,
                            QStringLiteral("select goodsid, store from t_store_detail where tm=:a and total>=1 limit 1"),
                            {{QStringLiteral("a"), barcode.trimmed()}});
    if (!s.next()) {
        *message = QStringLiteral("该条码商品库存不存在,请检查\"条码输入\"或[商品信息]或库存数量是否充足!");
        return false;
    }
    // Finished before the line is written: an open read would make the
    // insert fail as busy while the other counter writes.
    const int goodsid = s.value(0).toInt();
    const QString store = s.value(1).toString();
    s.finish();
    SlipLine l;
    QString goodsClass;
    bool forbidden = false;
    // A stock row whose goods record is gone returns false with the message still empty, since it
    // was cleared above.
    if (!goodsRecord(m_db, goodsid, &l, &goodsClass, &forbidden))
        return false;
    if (forbidden) {
        *message = QStringLiteral("商品:") + l.goods + QStringLiteral("已禁销");
        return false;
    }
    l.store = store;
    const PriceCascade::Result r = PriceCascade::price(m_db, l.goodsid, goodsClass, strategy, card);
    l.bqj = r.retail;
    l.price = r.scannerPrice();
    l.bz = r.lineRemark();
    l.special = r.special;
    // A scanned line is always one unit at full line discount (dpzk 100), its amount computed from
    // the cascade's price.
    l.total = 1;
    l.amount = LineFigures::amount(l.total, l.price);
    l.dpzk = 100;
    append(l);
    if (displayPrice)
        *displayPrice = shortest(l.price);
    return true;
}

bool Slip::addEntry(const EntryRequest &entry, QString *message, EntryRefusal *refusal)
{
    EntryRefusal ignored;
    // A null refusal is pointed at a local so that the code below can write refusal->box and
    // refusal->next unconditionally.
    if (!refusal)
        refusal = &ignored;
    *refusal = EntryRefusal();
    QString qty, price;
    if (!readEntryRow(entry.goodsid, entry.quantityText, entry.priceText, &qty, &price, message))
        return false;
    // A sale line is goods sold: a quantity above 0 below a million, a price
    // from 0 to below 100 million, any number of places (the line keeps six),
    // full-width digits as digits.
    const int places = 30;
    const struct {
        QString *text;
        const char *caption;
        NumberRule rule;
        const char *box;
    } boxes[] = {{&qty, "数量", {places, NumberLimits::quantity, NumberRule::Positive}, "cxclcdt1"},
                 {&price, "单价", {places, NumberLimits::money, NumberRule::NotNegative}, "cxclcdt2"}};
    for (const auto &b : boxes) {
        *message = numberRefusal(*b.text, QString::fromUtf8(b.caption), b.rule);
        if (!message->isEmpty()) {
            refusal->box = QString::fromLatin1(b.box);
            return false;
        }
        *b.text = asciiDigits(*b.text);
    }
    SlipLine l;
    bool forbidden = false;
    QString goodsClass;
    if (!goodsRecord(m_db, entry.goodsid, &l, &goodsClass, &forbidden)) {
        *message = QStringLiteral("请检查商品信息后重新录入！");
        return false;
    }
    if (forbidden) {
        *message = QStringLiteral("商品:") + l.goods + QStringLiteral("已禁销");
        return false;
    }
    // The row as the picker proposed it (typed back included) is the
    // proposal's figure and record; a price typed over it is the cashier's.
    const bool proposed = entry.proposal && readsAsShown(entry.priceText, entry.proposal->shown);
    const double q = qty.toDouble();
    // For a proposed row the proposal's own text is read, so the line keeps the proposal's exact
    // figure even when the typed text differs only in form.
    const double p = proposed ? asciiDigits(entry.proposal->shown.trimmed()).toDouble() : price.toDouble();
    // A line whose amount the books cannot count is refused at the price box.
    *message = LineFigures::amountRefusal(q, p);
    if (!message->isEmpty()) {
        refusal->box = QStringLiteral("cxclcdt2");
        return false;
    }
    l.price = RoundTo6(p);
    l.total = RoundTo6(q);
    l.amount = LineFigures::amount(l.total, l.price);
    l.bqj = PriceCascade::strategyPrice(m_db, entry.goodsid, QStringLiteral("零售价"));
    l.store = entry.store;
    l.dpzk = 100;
    // Only a proposed row passes the proposal's special record; a typed-over price passes 0, so a
    // special is never claimed for a price the cashier set.
    const SpecialLimit::EntryDecision d = SpecialLimit::entryRecord(m_db, entry.goodsid, l.price, l.total,
                                                                    proposed ? entry.proposal->record : 0);
    // The price the goods sells at now, for the row to show instead.
    const auto proposeAgain = [&](const QString &why) {
        // Looked up afresh at the moment of refusal, so the row is offered the price that now
        // applies and refusal->next carries its record for the next attempt.
        const PriceCascade::Result next = PriceCascade::price(m_db, entry.goodsid, goodsClass, entry.strategy, entry.card);
        refusal->next = EntryProposal{next.entryText(), next.special};
        *message = why + QStringLiteral("，单价已改为") + next.entryText() + QStringLiteral("，请确认后重新加入零售单");
    };
    switch (d.verdict.kind) {
    case SpecialLimit::Verdict::Gives: break;
    case SpecialLimit::Verdict::Gone:
    case SpecialLimit::Verdict::Lapsed:
        refusal->box = QStringLiteral("cxclcdt1");
        proposeAgain(QStringLiteral("特价已取消或已结束"));
        return false;
    // An unreadable count gives only its message; refusal->box stays empty, so no box is named for
    // focus.
    case SpecialLimit::Verdict::CountUnreadable: *message = d.verdict.countRefusal; return false;
    case SpecialLimit::Verdict::LimitLeaves:
        refusal->box = QStringLiteral("cxclcdt1");
        *message = SpecialLimit::leftText(d.verdict.left);
        return false;
    case SpecialLimit::Verdict::SoldOut:
        refusal->box = QStringLiteral("cxclcdt1");
        proposeAgain(QStringLiteral("限量特价已售完"));
        return false;
    }
    // With a record from the decision, the line carries it and its remark; otherwise it keeps the
    // bz copied from the goods record.
    if (d.record != 0) {
        l.special = d.record;
        l.bz = d.remark;
    }
    append(l);
    return true;
}

void Slip::deleteLine(qint64 id)
{
    // The workstation condition limits the delete to this workstation's rows, so another counter's
    // ID deletes nothing.
    Sql::exec(m_db, QStringLiteral("delete from t_sale where ID=:id and %1").arg(WorkstationLines::condition()),
              WorkstationLines::params({{QStringLiteral("id"), id}}));
}

void Slip::clear()
{
    WorkstationLines::clearOwn(m_db, Table);
}

bool Slip::makeGift(qint64 id, QString *message)
{
    message->clear();
    QSqlQuery q = Sql::exec(m_db,
                            QStringLiteral("select goods, (select zp from t_goods_info g where g.goodsid=t_sale.goodsid), cxid, "
                                           "goodsid from t_sale where ID=:id and %1")
                                .arg(WorkstationLines::condition()),
                            WorkstationLines::params({{QStringLiteral("id"), id}}));
    // An ID that is not this workstation's line returns false with an empty message.
    if (!q.next())
        return false;
    if (q.value(1).toInt() == 0) {
        *message = q.value(0).toString() + QStringLiteral("不能设置为赠品");
        return false;
    }
    // The facts describe the line as a gift at price 0, so settledLine decides whether its current
    // record may stay; the read is finished before the update writes.
    const SpecialLimit::LineFacts line{q.value(3).toInt(), 0, QStringLiteral("赠品"), q.value(2).toLongLong()};
    q.finish();
    const SpecialLimit::LineFacts gift = SpecialLimit::settledLine(m_db, line);
    Sql::exec(m_db,
              QStringLiteral("update t_sale set price=0, amount=0, dpzk=0, bz=:bz, cxid=:x where ID=:id and %1")
                  .arg(WorkstationLines::condition()),
              WorkstationLines::params({{QStringLiteral("id"), id},
                                        {QStringLiteral("bz"), gift.remark},
                                        {QStringLiteral("x"), gift.record ? QVariant(gift.record) : QVariant()}}));
    return true;
}

bool Slip::reachesTradeUp(double amount) const
{
    // True when any stock row flagged hg=1 has a hgamount below the given amount.
    return Sql::exec(m_db, QStringLiteral("select goodsid from t_store_detail where hg=1 and hgamount<:a limit 1"),
                     {{QStringLiteral("a"), amount}})
        .next();
}

bool Slip::hold(const QString &card, const QString &strategy, const QString &salesman, const QDateTime &moment)
{
    const QVector<SlipLine> current = lines();
    // An empty slip returns false and writes nothing.
    if (current.isEmpty())
        return false;
    const QString fsrq = DateText::stored(moment);  // whole seconds
    Sql::Transaction t(m_db);
    // The next gdid is read inside the transaction that writes it. Every line of this hold shares
    // it and fsrq, and that pair identifies the held slip.
    const qint64 gdid = Sql::scalar(m_db, QStringLiteral("select coalesce(max(gdid),0)+1 from t_sale_gdqd")).toLongLong();
    Sql::Prepared insert(m_db, QStringLiteral("insert into t_sale_gdqd (fsrq, gdid, %1, card, jgcl, cxyname, ywlx, %2) values "
                                              "(:fsrq, :gdid, :goodsid, :goods, :spec, :unit, :company, :color, :store, "
                                              ":price, :total, :amount, :bqj, :dpzk, :bz, :cxid, :card, :jgcl, :cxyname, "
                                              "'零售出库', :workstation)")
                                   .arg(QLatin1String(LineColumns), WorkstationLines::column()));
    for (const SlipLine &l : current) {
        QVariantMap v = WorkstationLines::params(lineValues(l));
        v.insert(QStringLiteral("fsrq"), fsrq);
        v.insert(QStringLiteral("gdid"), gdid);
        v.insert(QStringLiteral("card"), card.trimmed());
        v.insert(QStringLiteral("jgcl"), strategy.trimmed());
        v.insert(QStringLiteral("cxyname"), salesman.trimmed());
        insert.exec(v);
    }
    // Clearing the open slip in the same transaction means the lines end up either held or still
    // on the slip, never both and never neither.
    clear();
    t.commit();
    return true;
}

QString Slip::heldSlipsStatement()
{
    // coalesce groups rows with a NULL gdid under 0, and heldLinesStatement matches the same way,
    // so such rows can still be listed and recalled.
    return QStringLiteral("select fsrq as fssj, cxyname, jgcl, card, coalesce(gdid,0) as gdid from t_sale_gdqd where %1 "
                          "group by fsrq, coalesce(gdid,0), cxyname, jgcl, card order by fsrq, coalesce(gdid,0)")
        .arg(WorkstationLines::condition());
}

QString Slip::heldLinesStatement()
{
    return QStringLiteral("select * from t_sale_gdqd where fsrq=:a and coalesce(gdid,0)=:g and %1 order by ID").arg(WorkstationLines::condition());
}

int Slip::heldLineCount() const
{
    return Sql::scalar(m_db, QStringLiteral("select count(*) from t_sale_gdqd where %1").arg(WorkstationLines::condition()),
                       WorkstationLines::params())
        .toInt();
}

QVector<HeldSlip> Slip::heldSlips() const
{
    QVector<HeldSlip> v;
    QSqlQuery q = Sql::exec(m_db, heldSlipsStatement(), WorkstationLines::params());
    while (q.next())
        v << HeldSlip{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toLongLong()};
    return v;
}

QVector<SlipLine> Slip::heldLines(const HeldSlip &slip) const
{
    QVector<SlipLine> v;
    QSqlQuery q = Sql::exec(m_db, heldLinesStatement(),
                            WorkstationLines::params({{QStringLiteral(":a"), slip.fssj}, {QStringLiteral(":g"), slip.gdid}}));
    const LineFields fields(q);
    while (q.next())
        v << readLine(q, fields);
    return v;
}

MemberBoxes Slip::memberByCard(const QString &card) const
{
    MemberBoxes m;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("select member, hydj, card, jf, djzk from t_member where card=:a limit 1"),
                            {{QStringLiteral("a"), card.trimmed()}});
    if (q.next()) {
        m.found = true;
        m.member = q.value(0).toString();
        m.hydj = q.value(1).toString();
        m.card = q.value(2).toString();
        m.jf = shortest(q.value(3).toDouble());
        m.djzk = shortest(q.value(4).toDouble());
    }
    return m;
}

MemberBoxes Slip::recall(const HeldSlip &slip)
{
    Sql::Transaction t(m_db);
    QVector<qint64> taken;
    // Each held line is appended to the open slip with its record settled, and its held ID is kept
    // for removal below.
    for (SlipLine l : heldLines(slip)) {
        // A held line that no box could have made (an older version's) stays held.
        Figures::requireLine(l.goods, l.total, l.price, l.amount);
        // Its record settled: an older version's line at a special gets the
        // one in force at its price, one it gave away or priced otherwise
        // loses the one it carries.
        const SpecialLimit::LineFacts settled = SpecialLimit::settledLine(m_db, {l.goodsid, l.price, l.bz, l.special});
        l.special = settled.record;
        l.bz = settled.remark;
        append(l);
        taken << l.id;
    }
    if (taken.isEmpty())  // recalled meanwhile by another copy of the program on this workstation
        throw SqlError(QStringLiteral("单据明细已被改动，请重新打开单据"), slip.fssj);
    // The member is looked up only when the held slip had a card; otherwise empty boxes with found
    // false are returned.
    const MemberBoxes m = slip.card.trimmed().isEmpty() ? MemberBoxes() : memberByCard(slip.card);
    // The held rows are removed only after every line was appended, inside the same transaction as
    // the appends.
    WorkstationLines::removeRows(m_db, QStringLiteral("t_sale_gdqd"), taken);
    t.commit();
    return m;
}

bool Slip::applyThreshold(double threshold, double reduction, const QString &thresholdText,
                          const QString &reductionText, const QString &strategy, QString *message)
{
    message->clear();
    // Written as negated comparisons so that NaN fails each check too.
    if (!(threshold > 0) || !(threshold < NumberLimits::money)) {
        *message = QStringLiteral("满额金额必须大于0且小于100000000");
        return false;
    }
    if (!(reduction >= 0)) {
        *message = QStringLiteral("折让金额不能小于0");
        return false;
    }
    if (reduction >= threshold) {
        *message = QStringLiteral("折让金额必须小于满额金额");
        return false;
    }
    const QString remark = SpecialLimit::thresholdRemark() + thresholdText.trimmed() + QStringLiteral("元折")
                           + reductionText.trimmed() + QStringLiteral("元");
    Sql::Transaction t(m_db);
    for (const SlipLine &l : lines()) {
        // Only a line sold at a price: a quantity not above 0 or an amount
        // below the threshold (or not a number) is left as it is.
        if (!(l.total > 0) || !(l.amount >= threshold) || !std::isfinite(l.amount))
            continue;
        // The number of whole thresholds in the line. For an amount of 250 with threshold 100 and
        // reduction 10, times is 2, the amount becomes 230, and for quantity 2 the price becomes
        // 115.
        const double times = std::trunc(l.amount / threshold);
        // The amount in whole cents, the price at six places so that the
        // quantity times the price gives the amount to the cent.
        const double amount = RoundTo2(RoundTo2(l.amount) - RoundTo2(reduction) * times);
        const double price = RoundTo6(amount / l.total);
        // With Y below X the amount keeps at least A × (1 − Y/X); the last
        // guard against a line sold below nothing, whatever led to it.
        if (!(amount >= 0) || !(price >= 0)) {
            *message = QStringLiteral("满额促销后商品金额不能小于0");
            return false;
        }
        bool found = false;
        const double s = PriceCascade::strategyPrice(m_db, l.goodsid, strategy, &found);
        int dpzk = 100;
        // dpzk is the new price as a percentage of the strategy price, rounded and capped at 100:
        // price 115 against 125 gives 92. With no strategy price, or one of 0, dpzk stays 100.
        if (found && s != 0) {
            const double d = RoundToDecimals(price / s * 100, 0);
            // The max bound keeps a large negative value within int before the conversion.
            dpzk = d > 100 || !std::isfinite(d) ? 100 : int(std::max(d, -1e9));
        }
        // The spread line keeps its record (its units still count).
        const SpecialLimit::LineFacts spread = SpecialLimit::settledLine(m_db, {l.goodsid, price, remark, l.special});
        Sql::exec(m_db, QStringLiteral("update t_sale set amount=:amount, price=:price, dpzk=:dpzk, bz=:bz, cxid=:x "
                                       "where ID=:id"),
                  {{QStringLiteral("amount"), amount}, {QStringLiteral("price"), price},
                   {QStringLiteral("dpzk"), dpzk}, {QStringLiteral("bz"), spread.remark}, {QStringLiteral("id"), l.id},
                   {QStringLiteral("x"), spread.record ? QVariant(spread.record) : QVariant()}});
    }
    // All matching lines are updated in one transaction.
    t.commit();
    return true;
}
