/*
 * Turns one MoneyMovement into its money traces through the shared PostingSteps: a settlement row,
 * a journal row, or a change to an account. Each public call first runs requireInRange on every
 * figure of the movement. It then passes the money to the steps as whole cents, or as a signed
 * delta for an account. The optional document number, discount and payment way are written only
 * when the movement sets them, so a money action leaves those columns NULL.
 */
#include "documents/moneybooking.h"

#include "common/numbers.h"
#include "documents/postingsteps.h"

namespace {

// Adds a column only when the movement sets it, so that what one kind of
// booking leaves empty stays NULL.
void addWhenSet(QVariantMap &row, const QString &column, const QVariant &value)
{
    if (value.isValid())
        row.insert(column, value);
}

// The last guard of every booking of money, whoever computed it: each figure
// of the movement a finite amount the books can count in cents.
void requireInRange(const MoneyMovement &m)
{
    // The refusal text is fetched once and shared by every figure's check.
    const QString what = Figures::amountRefusal();
    for (double v : {m.amount, m.jsamount, m.yjs, m.wjs, m.money})
        Figures::requireAmount(v, what);
    // A null discount is skipped, so money actions without one are never refused for it.
    if (m.yhje.isValid())
        Figures::requireAmount(m.yhje.toDouble(), what);
}

// The discount as written: in whole cents when the movement sets it.
QVariant storedDiscount(const QVariant &yhje)
{
    return yhje.isValid() ? QVariant(Cents::stored(yhje.toDouble())) : QVariant();
}

} // namespace

void MoneyBooking::postSettlement(const MoneyMovement &m)
{
    // The range check runs before the row is built, so it comes ahead of any insert.
    requireInRange(m);
    QVariantMap row{{QStringLiteral("jsbseqid"), m.jsbseqid},     {QStringLiteral("jslx"), m.jslx},
                    {QStringLiteral("ywlx"), m.ywlx},             {QStringLiteral("companyid"), m.companyid},
                    {QStringLiteral("companyinfo"), m.companyinfo}, {QStringLiteral("amount"), Cents::stored(m.amount)},
                    {QStringLiteral("jsamount"), Cents::stored(m.jsamount)}, {QStringLiteral("yjs"), Cents::stored(m.yjs)},
                    {QStringLiteral("wjs"), Cents::stored(m.wjs)},               {QStringLiteral("userid"), m.userid},
                    {QStringLiteral("jbrid"), m.jbrid},           {QStringLiteral("fsrq"), m.fsrq},
                    {QStringLiteral("czrq"), m.czrq},             {QStringLiteral("bz"), m.bz}};
    addWhenSet(row, QStringLiteral("bseqid"), m.bseqid);
    addWhenSet(row, QStringLiteral("yhje"), storedDiscount(m.yhje));
    m_steps.insertRow(QStringLiteral("t_js_detail"), row);
}

void MoneyBooking::postJournal(const MoneyMovement &m)
{
    requireInRange(m);
    // The direction picks one column pair and the other is left out. For example, Out with money
    // 12.5 writes zc and zczh, and sr and srzh stay NULL.
    const bool in = m.direction == MoneyDirection::In;
    QVariantMap row{{QStringLiteral("jsbseqid"), m.jsbseqid},
                    {QStringLiteral("szlb"), m.szlb},
                    {QStringLiteral("szxm"), m.szxm},
                    {QStringLiteral("companyid"), m.companyid},
                    {in ? QStringLiteral("sr") : QStringLiteral("zc"), Cents::stored(m.money)},
                    {in ? QStringLiteral("srzh") : QStringLiteral("zczh"), m.account},
                    {QStringLiteral("amount"), Cents::stored(m.amount)},
                    {QStringLiteral("jbrid"), m.jbrid},
                    {QStringLiteral("userid"), m.userid},
                    {QStringLiteral("fsrq"), m.fsrq},
                    {QStringLiteral("kprq"), m.czrq},
                    {QStringLiteral("bz"), m.bz}};
    addWhenSet(row, QStringLiteral("bseqid"), m.bseqid);
    addWhenSet(row, QStringLiteral("yhje"), storedDiscount(m.yhje));
    // Only the journal row carries jsfs; postSettlement never writes it.
    addWhenSet(row, QStringLiteral("jsfs"), m.jsfs);
    m_steps.insertRow(QStringLiteral("t_sz_detail"), row);
}

bool MoneyBooking::moveAccount(const MoneyMovement &m, bool createCash)
{
    requireInRange(m);
    const bool in = m.direction == MoneyDirection::In;
    // The direction's column always gets the money as given, while the balance gets a signed
    // delta. For example, Out with 30 adds 30 to zc and -30 to amount.
    return m_steps.moveAccount(m.account, in ? QStringLiteral("sr") : QStringLiteral("zc"), m.money,
                               in ? m.money : -m.money, createCash);
}

bool MoneyBooking::accountExists(const QString &name) const
{
    return m_steps.accountExists(name);
}

QString MoneyBooking::accountPartnerName()
{
    return QStringLiteral("账户往来");
}

int MoneyBooking::ensureAccountPartner()
{
    return m_steps.ensurePartner(accountPartnerName(), QStringLiteral("期初新增"), QStringLiteral("财务临时账号,勿删"));
}
