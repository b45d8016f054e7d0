// The sales reports on the benchmark database: the wholesale sales detail,
// ranking, daily and handler summaries, the retail ranking, daily summary and
// line list, the members' retail lines, the cashier, promoter and till
// summaries, and the document-line query, each "查询" over one month and over the year on the shown form
// (statement, grid, footer sums and the repaint). Runs headless.
//
//   bench_salereportbench [data.mdb [form]]   (the database is made when missing;
//                                            with a form class, only that form)
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "promotions/f_member_xs.h"
#include "reports/f_bill_detail.h"
#include "reports/f_jb_detail.h"
#include "reports/f_rxs_detail.h"
#include "reports/f_sale_detail.h"
#include "reports/f_sale_hz.h"
#include "reports/cashierreports.h"
#include "reports/retailreports.h"
#include "bench/support/benchdata.h"
#include "bench/support/reportfigures.h"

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
    if (argc > 2)
        ReportFigures::setOnly(QString::fromLocal8Bit(argv[2]));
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

        // Every report of the sales side: a month and the year, the rows each produced.
        // A line listing's form is freed when measured, as a closed report
        // is: no other grid follows the shared line query meanwhile.
        saledetailmode = 1;
        {
            Tt_sale_detail detail;
            ReportFigures::measureForm(QStringLiteral("Tt_sale_detail 销售出库明细"), detail);
        }
        Tt_sale_hz ranking;
        ReportFigures::measureForm(QStringLiteral("Tt_sale_hz 销售出库排行"), ranking);
        Tt_rxs_detail days;
        ReportFigures::measureForm(QStringLiteral("Tt_rxs_detail 销售出库日汇总"), days);
        Tt_jb_detail handlers;
        ReportFigures::measureForm(QStringLiteral("Tt_jb_detail 经办人销售汇总"), handlers);

        Tt_sale_ls_hz retailRanking;
        ReportFigures::measureForm(QStringLiteral("Tt_sale_ls_hz 零售出库排行"), retailRanking);
        Tt_rxs_ls_detail retailDays;
        ReportFigures::measureForm(QStringLiteral("Tt_rxs_ls_detail 零售日汇总"), retailDays);
        salelsdetailmode = 1;
        {
            Tt_sale_ls_detail retailLines;
            ReportFigures::measureForm(QStringLiteral("Tt_sale_ls_detail 零售出库明细"), retailLines);
        }
        memberxsdetailmode = 1;
        {
            Tt_member_xs_detail memberLines;
            ReportFigures::measureForm(QStringLiteral("Tt_member_xs_detail 会员消费明细"), memberLines);
        }
        const QList<QPair<Tt_cashier_summary::Kind, const char *>> cashierKinds = {
            {Tt_cashier_summary::Kind::Cashiers, "Tt_sy_detail 收银员汇总"},
            {Tt_cashier_summary::Kind::Promoters, "Tt_cx_detail 促销员汇总"},
            {Tt_cashier_summary::Kind::TillDays, "Tt_sy_rhz 收银日汇总"},
            {Tt_cashier_summary::Kind::TillCashiers, "Tt_syy_hz 收银员收银汇总"}};
        for (const auto &k : cashierKinds) {
            Tt_cashier_summary summary(k.first);
            ReportFigures::measureForm(QString::fromUtf8(k.second), summary);
        }

        billdetailmode = 1;
        Tt_bill_detail lines;
        lines.cbb2->setCurrentIndex(1);  // 按[代号], empty: every line of the range
        ReportFigures::measureForm(QStringLiteral("Tt_bill_detail 单据明细, every type"), lines, 3, 1);
        lines.typeChecks.at(5)->setChecked(true);  // 销售出库
        ReportFigures::measureForm(QStringLiteral("Tt_bill_detail 单据明细, 销售出库"), lines);
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
