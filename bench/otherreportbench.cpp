// The stock-movement, partner, tracking and log reports over one month and
// over the whole year of the benchmark database: "查询" on the shown form
// (statement, grid, footer sums and the repaint), with the query plan of each
// statement checked for an index. The benchmark database holds purchases and
// sales only; this program adds, once, 2% of its lines again as stocktaking,
// overflow, transfer, other stock-in and -out and price-adjustment lines, and
// bundle and split records.
//
//   bench_otherreportbench [data.mdb [form]]   (the database is made when missing;
//                                              with a form class, only that form)
#include "app/callermodes.h"
#include "database/f_dm.h"
#include "platform/dataset.h"
#include "platform/sqlexec.h"
#include "reports/bundlelogs.h"
#include "reports/f_goods_price_detail.h"
#include "reports/f_jxc.h"
#include "reports/f_kcfb.h"
#include "reports/movementreports.h"
#include "reports/partnersummaries.h"
#include "bench/support/benchdata.h"
#include "bench/support/reportfigures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using BenchData::Figure;

namespace {

void addMovements()
{
    if (Sql::scalar(QStringLiteral("select count(*) from t_bill_detail where ywlx='盘点盈亏'")).toInt() > 0)
        return;
    std::printf("adding movement lines and bundle records...\n");
    Sql::Transaction t;
    Sql::exec(QStringLiteral(
                  "insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, tjyf, goodsid, companyid, price, total, amount, "
                  "store, userid, jbrid) "
                  "select bseqid + 1000000, case bseqid % 7 when 0 then '盘点盈亏' when 1 then '库存报溢' "
                  "when 2 then '异动移入' when 3 then '异动移出' when 4 then '异动入库' when 5 then '异动出库' "
                  "else '购进调价' end, fsrq, czrq, tjyf, goodsid, companyid, price, total, amount, store, userid, jbrid "
                  "from t_bill_detail where bseqid % 50 = 0"))
        .finish();
    for (const char *table : {"t_goods_kb_detail", "t_goods_cf"})
        Sql::exec(QStringLiteral("insert into %1 (goodsid, price, total, amount, store, jbrid, czrq, bseqid, bz) "
                                 "select goodsid, price, total, amount, store, jbrid, czrq, bseqid, '' "
                                 "from t_bill_detail where bseqid % 100 = 0")
                      .arg(QLatin1String(table)))
            .finish();
    t.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("MEROVAN_HOME", tmp.path().toLocal8Bit());
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;
    if (argc > 2)
        ReportFigures::setOnly(QString::fromLocal8Bit(argv[2]));
    std::printf("database %s, %.0f MB\n\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);

    try {
        addMovements();
        Sql::scalar(QStringLiteral("select count(*) from t_bill_detail"));

        for (const MovementReportKind &kind : MovementReportKinds()) {
            Tt_movement_hz summary(kind);
            ReportFigures::measureForm(QString::fromLatin1(kind.summaryForm), summary);
            *kind.detailMode = 1;
            Tt_movement_detail detail(kind);
            ReportFigures::measureForm(QString::fromLatin1(kind.detailForm), detail);
        }
        for (auto side : {Tt_partner_summary::Side::Purchases, Tt_partner_summary::Side::Sales}) {
            Tt_partner_summary summary(side);
            ReportFigures::measureForm(summary.objectName(), summary);
        }
        for (auto kind : {Tt_bundle_log::Kind::Bundling, Tt_bundle_log::Kind::Splitting}) {
            Tt_bundle_log log(kind);
            log.cbb2->setCurrentIndex(1);  // 按[代号], empty: every posting
            ReportFigures::measureForm(log.objectName(), log);
        }
        kcfbmode = 2;
        Tt_kcfb tracking;
        tracking.cbb2->setCurrentIndex(1);
        ReportFigures::measureForm(QStringLiteral("Tt_kcfb (grouped)"), tracking);
        for (QCheckBox *box : tracking.typeChecks)
            box->setChecked(true);
        ReportFigures::measureForm(QStringLiteral("Tt_kcfb (grouped, every type ticked)"), tracking);

        if (argc <= 2) {
            // No date range: every goods, every price.
            BenchData::print("Tt_jxc opening, every goods", BenchData::measure(3, [&](int) {
                                 std::unique_ptr<Tt_jxc> form(new Tt_jxc);
                                 form->show();
                                 QCoreApplication::processEvents();
                                 return form->dataset()->recordCount();
                             }), 1000);
            BenchData::print("Tt_goods_price_detail opening, every price", BenchData::measure(3, [&](int) {
                                 std::unique_ptr<Tt_goods_price_detail> form(new Tt_goods_price_detail);
                                 form->show();
                                 QCoreApplication::processEvents();
                                 return form->dataset()->recordCount();
                             }), 1000);
            ReportFigures::checkPlan(QStringLiteral("Tt_jxc 按[代号] 1"),
                      QStringLiteral("select * from t_jxc_detail where goodsid=:a").replace(":a", ":c"));
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
