// Speed of the purchase reports on a busy shop's year (see benchdata.h):
// opening the purchase line list, and "查询" of one month and of the year
// (statement, grid reload, footer and first paint) of the purchase line list
// and the two purchase summaries.
//
//   bench_reportbench [database file]
//
// Without an argument the database is made in a temporary folder and removed
// afterwards.

#include "bench/support/benchdata.h"
#include "bench/support/reportfigures.h"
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
            ReportFigures::measureForm(QStringLiteral("Tt_buy_detail 采购明细"), form);
        }
        {
            Tt_buy_hz form;
            ReportFigures::measureForm(QStringLiteral("Tt_buy_hz 采购进货排行"), form);
        }
        {
            Tt_jb_cg_detail form;
            ReportFigures::measureForm(QStringLiteral("Tt_jb_cg_detail 经办人采购汇总"), form);
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
