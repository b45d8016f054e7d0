// Speed of the purchase reports on a busy shop's year (see benchdata.h):
// opening the purchase line list and listing one month of purchase lines
// through its "查询" (statement, grid reload, footer and first paint), and
// the two purchase summaries over the same months.
//
//   bench_reportbench [database file]
//
// Without an argument the database is made in a temporary folder and removed
// afterwards.

#include "bench/support/benchdata.h"
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "reports/f_buy_detail.h"
#include "reports/f_buy_hz.h"
#include "reports/f_jb_cg_detail.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace BenchData;

namespace {

// One month of 2024 on the form's pickers, then "查询" and a paint.
int queryMonth(Tt_reportbase &form, int i)
{
    const QDate start(2024, 3 + i % 8, 1);
    form.setRange(start, start.addMonths(1).addDays(-1));
    form.btn8->click();
    QApplication::processEvents();
    return form.dataset()->recordCount();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;
    std::printf("database %s, %.0f MB\n\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);

    try {
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));  // first read of the file pages

        buydetailmode = 1;
        print("采购明细: create and show (class tree, today's lines)", measure(10, [](int) {
                  Tt_buy_detail form;
                  form.show();
                  QApplication::processEvents();
                  return form.dataset()->recordCount();
              }), 200);
        {
            Tt_buy_detail form;
            form.show();
            print("采购明细: 查询 of one month", measure(8, [&](int i) { return queryMonth(form, i); }), 200);
        }
        {
            Tt_buy_hz form;
            form.show();
            print("采购进货排行: 查询 of one month", measure(8, [&](int i) { return queryMonth(form, i); }), 200);
        }
        {
            Tt_jb_cg_detail form;
            form.show();
            print("经办人采购汇总: 查询 of one month", measure(8, [&](int i) { return queryMonth(form, i); }), 200);
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
