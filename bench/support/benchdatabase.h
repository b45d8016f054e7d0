#pragma once
#include <QString>

// The benchmark database: a busy shop's year (10,000 goods, 2,000 partners,
// 300,000 documents with 1,000,000 lines), shared by the benchmark programs.
namespace BenchDatabase {

extern const int Goods;
extern const int Partners;
extern const int Users;
extern const int Members;
extern const int Documents;
extern const int Stores;

// "仓库1" ... "仓库3", the warehouses the generated documents use.
QString storeName(int i);

// Fills the connected, freshly created database (t_dm connected to it).
void fill();

// Connects t_dm to path, creating and filling the database first when the
// file does not exist. Prints what it does; false with a message on stderr.
bool open(const QString &path);

} // namespace BenchDatabase
