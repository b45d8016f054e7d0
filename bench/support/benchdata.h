#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

// The benchmark database of a busy shop's year and the timing helpers the
// benchmark programs share. The fill writes through the program's connection
// "con1" (t_dm connected to a fresh database).
namespace BenchData {

// The short mode (the environment variable MEROVAN_BENCH_SHORT set, as CTest
// runs every benchmark): a small database and few rounds, so that a broken
// benchmark fails the build in seconds. Its figures mean nothing and no
// benchmark judges them then.
bool shortMode();

// The sizes of the database; open() makes them small in the short mode.
extern int Goods;      // 10,000
extern int Partners;   // 2,000
extern int Users;      // 20
extern int Members;    // 5,000
extern int Documents;  // 300,000
const int Stores = 3;

QString storeName(int i);       // "仓库1" .. "仓库3"
QStringList goodsClasses();     // the eight classes under "全部"; each has sub-classes <name>1 and <name>2

// Goods with their class tree, stock, batch counters and prices; partners,
// employees and members.
void fillMasterData();
// 300,000 documents with 1,000,000 lines, settlements and cash-journal rows.
void fillDocuments();
void fill();  // both
// The warehouses 仓库1 .. 仓库3 in t_store_info (the tree of warehouses), which
// the postings check; added when missing.
void ensureWarehouses();

// Goods the shop never bought: none of its warehouses took a receipt of
// them and they have no last purchase price (t_packno holds their batch
// counter and no price), and they came in once by other means at 12.00, the
// goods' overall price. Each has a year of retail lines, NeverPricedLines of
// them (100,000; 500 in the short mode), one line of each goods in a
// document of NeverPricedGoods lines, from every warehouse in turn.
const int NeverPricedGoods = 20;
extern int NeverPricedLines;
// Their keys; adds the goods and their history when the file lacks them.
// Outside a transaction, before a Replay copies the file.
QVector<int> neverPricedGoods();
// Stands their stock at 0 units again: every warehouse row at 0 units, value
// 0.00 and price 0 (a row never priced, which costs at the goods' cost), the
// goods' row at 0 units and 0.00 keeping its price 12.00, and no purchase
// price. Through the program's connection, inside the caller's transaction,
// so that a StatementLog records it for the copy.
void unprice(const QVector<int> &goods);

// Connects t_dm to path, creating and filling the database first when the
// file does not exist. Prints what it does; false with a message on stderr.
bool open(const QString &path);

struct Figure
{
    double median = 0;
    double p95 = 0;  // 95th percentile (nearest rank)
    double max = 0;
    int rows = 0;
};

// Runs `run` (which returns a row count) `runs` times (at most rounds(runs)
// in the short mode); the median, the 95th percentile and the slowest run in
// milliseconds.
int rounds(int runs);
// The figure of times taken otherwise, in milliseconds (at least one).
Figure figureOf(std::vector<double> ms, int rows);
template<typename F>
Figure measure(int runs, F run)
{
    runs = rounds(runs);
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        rows = run(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return figureOf(std::move(ms), rows);
}

// One line of figures; with a target for the median (and one for the 95th
// percentile), "ok" or "OVER TARGET" (no verdict in the short mode).
void print(const char *what, const Figure &f, double target = 0, double p95Target = 0);
// Whether a figure counts as over its target: never in the short mode, where
// the figures mean nothing.
bool over(double value, double target);
// The same for the median and the 95th percentile (a target of 0: none).
bool over(const Figure &f, double target, double p95Target);

} // namespace BenchData
