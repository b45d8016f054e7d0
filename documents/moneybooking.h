#pragma once
#include <QString>
#include <QVariant>

class PostingSteps;

// The one way money is booked. A movement of money leaves up to three
// traces, each written here with the same meaning of every column whoever
// books it (the document postings, the finance forms' money actions, the
// drawer hand-over):
//   - a settlement row in t_js_detail,
//   - a journal row in t_sz_detail: money in fills sr/srzh, money out zc/zczh,
//   - the account in t_yh_detail: money in adds to sr and amount, money out
//     adds to zc and takes from amount (an empty column counts as 0).
// Every money figure is written in whole cents (Cents::stored, Cents::added),
// each checked against the largest amount first ("金额超出范围").
// None of them begins or ends a transaction; the caller holds one.

enum class MoneyDirection { In, Out };

struct MoneyMovement
{
    // Both rows.
    int jsbseqid = 0;        // the settlement serial
    int companyid = 0;       // the partner; 0 when not found
    double amount = 0;       // documents: the document total; money actions: the amount entered
    QVariant bseqid;         // the document number; null (not written) on money actions
    QVariant yhje;           // the discount; null (not written) on money actions
    int userid = 0;          // the operator
    int jbrid = 0;           // the handler; 0 when not found
    QString fsrq;            // business date, stored text
    QString czrq;            // posting time, stored text (the journal's kprq)
    QString bz;

    // Settlement row.
    QString jslx;
    QString ywlx;
    QString companyinfo;     // the partner name; empty when not found
    double jsamount = 0;
    double yjs = 0;
    double wjs = 0;

    // Journal row and account.
    QString szlb;
    QString szxm;
    MoneyDirection direction = MoneyDirection::In;
    double money = 0;        // sr or zc of the journal row; what moves the account
    QString account;         // srzh or zczh
    QVariant jsfs;           // documents write ''; null (not written) on money actions
};

class MoneyBooking
{
public:
    explicit MoneyBooking(PostingSteps &steps) : m_steps(steps) {}

    void postSettlement(const MoneyMovement &m);
    void postJournal(const MoneyMovement &m);
    // Moves the account named by m.account by m.money in m.direction. A
    // missing "现金" is created when createCash is set; any other missing
    // account changes nothing. False when no account changed.
    bool moveAccount(const MoneyMovement &m, bool createCash);
    bool accountExists(const QString &name) const;

    // The fixed partner of money moved between the shop's own accounts and of
    // the drawer hand-over, created with its class "期初新增" (under "全部")
    // on first use. Its companyid.
    int ensureAccountPartner();
    static QString accountPartnerName();  // "账户往来"

private:
    PostingSteps &m_steps;
};
