// Label speed: a batch of numbered labels queued in one transaction, and the
// shipped label templates printed to PDF over the queue. Runs headless.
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
    Q_INIT_RESOURCE(resources);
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
    Sql::exec(db, "pragma synchronous=EXTRA").finish();

    QElapsedTimer t;
    t.start();
    GoodsLabels(db).generateBatch("A", "1", QString::number(count), "B");
    std::printf("batch of %d labels: %.0f ms\n", count, t.nsecsElapsed() / 1e6);

    Dataset queue;
    queue.setConnectionName("bench");
    queue.open(QStringLiteral("select * from t_tmdy limit %1").arg(printed));
    for (const char *name : {"针式打印1", "针式打印3"}) {
        QDomDocument tpl;
        if (!PrintTemplates::load(QStringLiteral(":/prints/%1.kreport").arg(QString::fromUtf8(name)), &tpl, &error))
            return 1;
        t.restart();
        if (!PrintTemplates::renderToPdf(tpl.documentElement(), &queue, dir.filePath("labels.pdf"), &error))
            return 1;
        std::printf("%s: %d labels to PDF: %.0f ms\n", name, queue.recordCount(), t.nsecsElapsed() / 1e6);
    }
    return 0;
}
