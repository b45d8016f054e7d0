#pragma once
// Retail sales and returns posted as the counter posts them: the lines go
// onto the workstation's slip (or return slip), the payment is settled, and
// RetailSale::post / RetailReturn::post write every table. Report and member
// tests build their history with these, so they read exactly what the counter
// leaves behind.
//
//   CounterPostings::Visit at;
//   at.date = QDate::currentDate();  at.cashier = 2;  at.card = "C001";
//   const int n = CounterPostings::sell(at, {{11, "仓库X", 2, 10}});
//
// A refusal fails the running test (QTest::qFail) and returns 0.

#include <QDate>
#include <QString>
#include <QVector>

namespace CounterPostings {

struct Line
{
    int goodsid = 0;
    QString store;
    double quantity = 0;
    double price = 0;
};

// Who is at the counter and when.
struct Visit
{
    QDate date;          // 发生日期; invalid: today
    int cashier = 1;     // the operator (userid)
    QString salesman;    // the promoter's name; empty: none
    QString card;        // the member's card; empty: no member
};

// How a sale is paid, filled in the settlement dialog's order: the whole-slip
// percentage, 抹零, 充值卡 (from the visit's card), 银联卡, and 实收 with
// `received` handed over in cash (0: exactly the cash still due).
struct Payment
{
    int percent = 100;
    double roundOff = 0;
    double storedValue = 0;
    double bankCard = 0;
    double received = 0;
};

// A sale of the lines paid as `pay` says. Returns the document number.
int sell(const Visit &visit, const QVector<Line> &lines, const Payment &pay);

// A sale of the lines, `bankCard` paid by bank card and the rest in cash with
// `received` handed over (0: exactly the cash due). Returns the document number.
int sell(const Visit &visit, const QVector<Line> &lines, double bankCard = 0, double received = 0);

// Goods brought back over the counter (positive quantities), refunded in cash,
// into the first line's warehouse. Returns the document number.
int takeBack(const Visit &visit, const QVector<Line> &lines);

} // namespace CounterPostings
