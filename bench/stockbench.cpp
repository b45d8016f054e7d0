// Speed of the two stock lists on the benchmark database: 10,000 goods with
// stock in three warehouses (30,000 warehouse rows). Opens each form (its
// whole list), then searches in it. Targets: stock status under 100 ms,
// stock per warehouse (also the goods-from-stock picker) under 50 ms.
//
//   bench_stockbench [database file]
//
// Without an argument the goods are generated into a temporary database.

#include "bench/support/benchdata.h"

#include "app/callermodes.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "database/schema.h"
#include "platform/datagrid.h"
#include "platform/sqlexec.h"
#include "stock/f_stock.h"
#include "stock/f_store_fb.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchData;

namespace {

// Constructs and shows the form as its opener does, lets it paint, closes it.
template<class Form>
int openAndClose()
{
    Form form;
    form.show();
    QApplication::processEvents();
    const int rows = form.cxgrd1->viewRowCount();
    form.close();
    return rows;
}

template<class Form>
int search(Form &form, int item, const QString &text)
{
    form.cbb2->setCurrentIndex(item);
    form.cxtxtdt1->setText(text);
    form.btn8->click();
    QApplication::processEvents();
    return form.cxgrd1->viewRowCount();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;  // the program folder: config.ini and the grid layout go here
    qputenv("MEROVAN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.filePath(QStringLiteral("data.mdb"));
    t_dm = new Tt_dm;
    QString error;
    const bool fresh = !QFileInfo::exists(path);
    if (fresh && !Schema::createDatabaseFile(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    if (!t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return 1;
    }
    try {
        if (fresh)
            fillMasterData(); // one transaction of its own
        Session::start(1, QStringLiteral("admin"), path, QString());
        std::printf("database %s: %s goods, %s warehouse rows\n\n", qPrintable(path),
                    qPrintable(Sql::scalar(QStringLiteral("select count(*) from t_stock")).toString()),
                    qPrintable(Sql::scalar(QStringLiteral("select count(*) from t_store")).toString()));

        openAndClose<Tt_stock>();  // warm-up: the file's pages and the fonts
        print("stock status, open (every goods)", measure(10, [](int) { return openAndClose<Tt_stock>(); }), 100);
        {
            Tt_stock form;
            form.show();
            print("stock status, search name like %商品01%", measure(10, [&](int) {
                      return search(form, 2, QStringLiteral("商品01"));
                  }), 100);
            print("stock status, search code 4711", measure(10, [&](int) {
                      return search(form, 1, QStringLiteral("4711"));
                  }), 100);
            print("stock status, search pinyin like %SP0%", measure(10, [&](int) {
                      return search(form, 0, QStringLiteral("SP0"));
                  }), 100);
        }
        storefbmode = 2;
        print("stock per warehouse, open (every row)", measure(10, [](int) { return openAndClose<Tt_store_fb>(); }), 50);
        {
            Tt_store_fb form;
            form.show();
            print("stock per warehouse, search name like %商品01%", measure(10, [&](int) {
                      return search(form, 2, QStringLiteral("商品01"));
                  }), 50);
            print("stock per warehouse, search code 4711", measure(10, [&](int) {
                      return search(form, 1, QStringLiteral("4711"));
                  }), 50);
            print("stock per warehouse, search pinyin like %SP0%", measure(10, [&](int) {
                      return search(form, 0, QStringLiteral("SP0"));
                  }), 50);
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
