// The wholesale sales reports over one month of the benchmark database: the
// sales detail as the operator opens it ("查询" over a month: statement, grid,
// footer sums and the repaint), the three summaries and the document-line
// query over the same month. Runs headless.
//
//   bench_salereportbench [data.mdb]   (the database is made when missing)
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "reports/f_bill_detail.h"
#include "reports/f_jb_detail.h"
#include "reports/f_rxs_detail.h"
#include "reports/f_sale_detail.h"
#include "reports/f_sale_hz.h"
#include "bench/support/benchdata.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using BenchData::Figure;

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The wall-clock figure against the target, and the median CPU time of the
// GUI thread, which does not grow when other programs load the machine.
template<typename F>
void measure(const char *what, int runs, F run, double target = 0)
{
    std::vector<double> cpu;
    const Figure wall = BenchData::measure(runs, [&](int i) {
        const double start = threadCpuMs();
        const int rows = run(i);
        cpu.push_back(threadCpuMs() - start);
        return rows;
    });
    std::sort(cpu.begin(), cpu.end());
    BenchData::print(what, wall, target);
    std::printf("%-52s %9.2f ms median CPU of the GUI thread\n", "", cpu[cpu.size() / 2]);
}

const QDate MonthStart(2024, 3, 1);
const QDate MonthEnd(2024, 3, 31);

// "查询" over the month on a shown form, including the repaint of the grid.
int runMonth(Tt_reportbase &form)
{
    form.setRange(MonthStart, MonthEnd);
    form.btn8Click();
    QCoreApplication::processEvents();
    return form.dataset()->recordCount();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("MEROVAN_HOME", tmp.path().toLocal8Bit());  // config.ini of the forms goes there
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;
    std::printf("database %s, %.0f MB\n\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);

    try {
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));  // first read of the file

        // The statement alone, without a form.
        Dataset plain;
        const QString month = Tt_sale_detail::linesStatement(QStringLiteral("(fsrq between :a and :b)"));
        measure("sales detail statement, one month", 10, [&](int) {
                  plain.open(month, {{QStringLiteral(":a"), QDateTime(MonthStart, QTime(0, 0, 0))},
                                     {QStringLiteral(":b"), QDateTime(MonthEnd, QTime(23, 59, 59))}});
                  return plain.recordCount();
              });

        saledetailmode = 1;
        Tt_sale_detail detail;
        detail.show();
        QCoreApplication::processEvents();
        measure("Tt_sale_detail 查询, one month (with grid)", 10, [&](int) { return runMonth(detail); }, 200);
        detail.close();

        Tt_sale_hz ranking;
        ranking.show();
        measure("Tt_sale_hz 查询, one month", 10, [&](int) { return runMonth(ranking); }, 200);
        ranking.close();

        Tt_rxs_detail days;
        days.show();
        measure("Tt_rxs_detail 查询, one month", 10, [&](int) { return runMonth(days); }, 200);
        days.close();

        Tt_jb_detail handlers;
        handlers.show();
        measure("Tt_jb_detail 查询, one month", 10, [&](int) { return runMonth(handlers); }, 200);
        handlers.close();

        billdetailmode = 1;
        Tt_bill_detail lines;
        lines.show();
        lines.cbb2->setCurrentIndex(1);  // 按[代号], empty: every line of the range
        measure("Tt_bill_detail 查询, one month, every type", 5, [&](int) { return runMonth(lines); });
        lines.typeChecks.at(5)->setChecked(true);  // 销售出库
        measure("Tt_bill_detail 查询, one month, 销售出库", 10, [&](int) { return runMonth(lines); }, 200);
        lines.close();
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
