#pragma once
// The benchmark database generator and the timing helpers shared by the
// benchmark programs.
#include <QString>

#include <algorithm>
#include <vector>
#include <QElapsedTimer>

namespace BenchData {

const int Goods = 10000;
const int Partners = 2000;
const int Users = 20;
const int Members = 5000;
const int Documents = 300000;
const int Stores = 3;

QString storeName(int i);  // "仓库1" ...

// Into the connected database "con1": goods with stock in total and per
// warehouse, prices, purchase counters and statistics; partners, employees
// and members.
void fillGoodsAndPartners();
// The year's documents with their lines, settlements and journal.
void fillDocuments();
// Both in one transaction.
void fill();

struct Figure
{
    double median = 0;
    double max = 0;
    int rows = 0;
};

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

void print(const char *what, const Figure &f, double target = 0);

} // namespace BenchData
