// Label speed: a batch of numbered labels queued in one transaction, the
// goods list's "全部记录加入[条码标签]" for 10,000 goods (through the
// program's connection, with the wait window), and the shipped label
// templates printed to PDF over the queue. Runs headless.
#include "database/f_dm.h"
#include "database/schema.h"
#include "masterdata/goodslabels.h"
#include "platform/dataset.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The resources are registered so the ":/prints/..." template paths below resolve.
    Q_INIT_RESOURCE(resources);
    // count sets both the batch size and the number of goods. printed caps the queue rows rendered
    // to PDF.
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const int printed = argc > 2 ? QString(argv[2]).toInt() : 1000;

    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath("data.mdb");
    if (!Schema::createDatabaseFile(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    // Every commit on this connection uses the strictest sync, so the batch time includes it.
    Sql::exec(db, "pragma synchronous=EXTRA").finish();

    QElapsedTimer t;
    t.start();
    GoodsLabels(db).generateBatch("A", "1", QString::number(count), "B");
    std::printf("batch of %d labels: %.0f ms\n", count, t.nsecsElapsed() / 1e6);

    // Goods with a retail and a member price each, as the goods list holds them.
    {
        Sql::Transaction fill(db);
        // Each goods gets one info row and two price rows. The barcode is "69" plus g zero-padded
        // to 11 digits, so g = 7 gives 6900000000007. tm and zbtm are the same.
        for (int g = 1; g <= count; ++g) {
            const QVariantMap p{{"g", g}, {"n", QStringLiteral("商品%1").arg(g)},
                                {"t", QStringLiteral("69%1").arg(g, 11, 10, QLatin1Char('0'))}};
            Sql::exec(db, "insert into t_goods_info (goodsid, goods, spec, unit, tm, zbtm) values (:g, :n, '500g', '袋', :t, :t)", p)
                .finish();
            Sql::exec(db, "insert into t_goods_price (goodsid, jgclid, jgcl, price) values (:g, 1, '零售价', 3.5), (:g, 2, '会员价', 3.2)",
                      p)
                .finish();
        }
        fill.commit();
    }
    // t_dm connects only after the goods are committed, and AddGoodsLabels works through this
    // connection.
    t_dm = new Tt_dm;
    if (!t_dm->connectDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QVector<qint64> goods;
    for (int g = 1; g <= count; ++g)
        goods << g;
    t.restart();
    const int queued = AddGoodsLabels(goods);
    // nsecsElapsed is read twice, so the printed time and the one compared with the 2000 ms target
    // can differ slightly.
    std::printf("every goods of the list (%d) to the queue: %.0f ms%s\n", queued, t.nsecsElapsed() / 1e6,
                t.nsecsElapsed() / 1e6 <= 2000 ? "   ok" : "   OVER TARGET (2 s)");
    // After the disconnect the queue is read again through the "bench" connection.
    t_dm->disconnectDatabase();

    Dataset queue;
    queue.setConnectionName("bench");
    queue.open(QStringLiteral("select * from t_tmdy limit %1").arg(printed));
    for (const char *name : {"针式打印1", "针式打印3"}) {
        QDomDocument tpl;
        // If loading or rendering a template fails, the program exits with 1 without printing
        // error.
        if (!PrintTemplates::load(QStringLiteral(":/prints/%1.kreport").arg(QString::fromUtf8(name)), &tpl, &error))
            return 1;
        t.restart();
        if (!PrintTemplates::renderToPdf(tpl.documentElement(), &queue, dir.filePath("labels.pdf"), &error))
            return 1;
        // Each template is timed from its own restart, so loading it is not counted.
        std::printf("%s: %d labels to PDF: %.0f ms\n", name, queue.recordCount(), t.nsecsElapsed() / 1e6);
    }
    return 0;
}
