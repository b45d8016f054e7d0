// Speed of the goods list on the benchmark database (10,000 goods in a class
// tree of 25 nodes): opening the list from the main menu, a fuzzy search by
// pinyin code, and switching between classes in the tree. Target: each under
// 50 ms. Runs headless.
//
//   bench_goodsbench [database file]
//
// Without an argument the goods and other master data of the benchmark
// database are made in a temporary folder (the documents are not needed
// here); with one, that database is used (it is made in full when missing).

#include "app/callermodes.h"
#include "bench/support/benchdata.h"
#include "database/f_dm.h"
#include "database/schema.h"
#include "masterdata/f_goods_info.h"
#include "platform/datagrid.h"
#include "platform/sqlexec.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace BenchData;

namespace {

QTreeWidgetItem *node(QTreeWidget *tree, const QString &name)
{
    const auto items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MEROVAN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const bool given = argc > 1;
    const QString path = given ? QString::fromLocal8Bit(argv[1]) : home.filePath(QStringLiteral("data.mdb"));
    t_dm = new Tt_dm;

    QString error;
    const bool exists = QFileInfo::exists(path);
    if (!exists && !Schema::createDatabaseFile(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    if (!t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return 1;
    }
    try {
        if (!exists) {
            QElapsedTimer timer;
            timer.start();
            if (given)
                fill();
            else
                fillMasterData();
            std::printf("filled in %.1f s\n", timer.elapsed() / 1000.0);
        }
        std::printf("database %s: %s goods, %s classes\n\n", qPrintable(path),
                    qPrintable(Sql::scalar(QStringLiteral("select count(*) from t_goods_info")).toString()),
                    qPrintable(Sql::scalar(QStringLiteral("select count(*) from t_goods_class")).toString()));

        // Opening from the main menu: the form is made, shown (class tree and
        // every goods into the grid) and painted once.
        goodsinfomode = 2;
        print("open the goods list (10,000 goods), first paint", measure(15, [](int) {
                  Tt_goods_info form;
                  form.show();
                  QApplication::processEvents();
                  const int rows = t_dm->goodsinfo->recordCount();
                  form.close();
                  return rows;
              }), 50);

        Tt_goods_info form;
        form.show();
        QApplication::processEvents();
        form.cbb2->setCurrentIndex(0);  // 按[拼音码]
        form.rb1->setChecked(true);     // 模糊查询
        print("fuzzy search by pinyin code (pym like %sp0012%)", measure(30, [&](int i) {
                  form.cxtxtdt1->setText(QStringLiteral("sp%1").arg(12 + i % 5, 4, 10, QLatin1Char('0')));
                  form.btn8Click();
                  QApplication::processEvents();
                  return t_dm->goodsinfo->recordCount();
              }), 50);
        form.cxtxtdt1->setText(QStringLiteral("s"));
        print("fuzzy search matching every goods (pym like %s%)", measure(15, [&](int) {
                  form.btn8Click();
                  QApplication::processEvents();
                  return t_dm->goodsinfo->recordCount();
              }), 50);

        const QStringList classes = goodsClasses();
        print("switch class: a class with its two sub-classes", measure(30, [&](int i) {
                  form.tv1->setCurrentItem(node(form.tv1, classes.at(i % classes.size())));
                  form.tv1Click();
                  QApplication::processEvents();
                  return t_dm->goodsinfo->recordCount();
              }), 50);
        print("switch class: one sub-class", measure(30, [&](int i) {
                  form.tv1->setCurrentItem(node(form.tv1, classes.at(i % classes.size()) + QStringLiteral("1")));
                  form.tv1Click();
                  QApplication::processEvents();
                  return t_dm->goodsinfo->recordCount();
              }), 50);
        print("switch class: the root (25 classes, every goods)", measure(15, [&](int) {
                  form.tv1->setCurrentItem(node(form.tv1, QStringLiteral("全部")));
                  form.tv1Click();
                  QApplication::processEvents();
                  return t_dm->goodsinfo->recordCount();
              }), 50);
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
