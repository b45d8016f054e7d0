#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// The benchmark database of a busy shop's year and the timing helpers the
// benchmark programs share. The fill writes through the program's connection
// "con1" (t_dm connected to a fresh database).
namespace BenchData {

const int Goods = 10000;
const int Partners = 2000;
const int Users = 20;
const int Members = 5000;
const int Documents = 300000;
const int Stores = 3;

QString storeName(int i);       // "仓库1" .. "仓库3"
QStringList goodsClasses();     // the eight classes under "全部"; each has sub-classes <name>1 and <name>2

// Goods with their class tree, stock, batch counters and prices; partners,
// employees and members.
void fillMasterData();
// 300,000 documents with 1,000,000 lines, settlements and cash-journal rows.
void fillDocuments();
void fill();  // both

// Connects t_dm to path, creating and filling the database first when the
// file does not exist. Prints what it does; false with a message on stderr.
bool open(const QString &path);

struct Figure
{
    double median = 0;
    double max = 0;
    int rows = 0;
};

// Runs `run` (which returns a row count) `runs` times; the median and the
// slowest run in milliseconds.
template<typename F>
Figure measure(int runs, F run)
{
    std::vector<double> ms;
    Figure f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f.rows = run(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.max = ms.back();
    return f;
}

// One line of figures; with a target, "ok" or "OVER TARGET" for the median.
void print(const char *what, const Figure &f, double target = 0);

} // namespace BenchData
