// The first log-in after an update, on the benchmark database as the release
// before left it: the lines' index without the member, document number and
// warehouse, which the upgrade replaces by building the current one over the
// year's lines and dropping the older. The upgrade runs as the log-in runs it
// (UpgradeDatabase, under its wait window) while the benchmark watches the
// event loop: every turn of it (a zero timer) and every paint of the wait
// window. Prints the upgrade's time, the turns, the longest time in which the
// program took no event, and the wait window's paints. Runs headless.
//
//   bench_upgradebench [database file]
//
// The file is changed (its lines' index made the older one, then upgraded):
// name a copy. Without an argument the database is made in a temporary
// folder and removed afterwards.

#include "bench/support/benchdata.h"
#include "database/f_dm.h"
#include "database/schema.h"
#include "database/upgrade.h"
#include "platform/dialogs.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The event loop and the wait window while the upgrade runs.
class Watch : public QObject
{
public:
    explicit Watch(const QElapsedTimer &clock) : m_clock(clock)
    {
        m_turn.setInterval(0);
        QObject::connect(&m_turn, &QTimer::timeout, [this] {
            turns.push_back(m_clock.nsecsElapsed() / 1e6);
            running.push_back(runningStatement());
        });
        m_turn.start();
        qApp->installEventFilter(this);
    }
    ~Watch() override { qApp->removeEventFilter(this); }

    std::vector<double> turns;  // ms since the start, one per turn of the event loop
    QStringList running;        // the statement running at each turn ("" between statements)
    int paints = 0;             // of the wait window or its parts

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && FrmWait()) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == FrmWait() || FrmWait()->isAncestorOf(w)))
                ++paints;
        }
        return false;
    }

private:
    static QString runningStatement()
    {
        sqlite3 *const h = Sql::handle(Sql::connection());
        for (sqlite3_stmt *s = h ? sqlite3_next_stmt(h, nullptr) : nullptr; s; s = sqlite3_next_stmt(h, s))
            if (sqlite3_stmt_busy(s))
                return QString::fromUtf8(sqlite3_sql(s)).simplified().left(60);
        return QString();
    }

    const QElapsedTimer &m_clock;
    QTimer m_turn;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MEROVAN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;
    try {
        // The lines' index as the release before made it.
        QString current;
        for (const auto &index : Schema::lookupIndexes())
            if (index.first == QLatin1String("t_bill_detail"))
                current = Schema::indexName(index.first, index.second);
        Sql::exec(QStringLiteral("drop index if exists %1").arg(current)).finish();
        Sql::exec(QStringLiteral("create index if not exists ix_t_bill_detail_ywlx_fsrq_goodsid_total_amount_ml_cb_price_"
                                 "jjtc_jbrid_userid_cxyid_companyid on t_bill_detail (ywlx,fsrq,goodsid,total,amount,ml,"
                                 "cb,price,jjtc,jbrid,userid,cxyid,companyid)"))
            .finish();
        if (!Upgrade::isNeeded(Sql::connection()))
            throw SqlError(QStringLiteral("the file needs no upgrade"), path);
        const int lines = Sql::scalar(QStringLiteral("select count(*) from t_bill_detail")).toInt();
        t_dm->disconnectDatabase();  // the log-in connects again
        std::printf("database %s, %.0f MB, %d lines\n\n", qPrintable(path), QFileInfo(path).size() / 1048576.0, lines);

        QElapsedTimer clock;
        clock.start();
        Watch watch(clock);
        const Dialogs::Script noBox;  // a failure's message is answered, never waited for
        const bool upgraded = UpgradeDatabase(path);
        const double total = clock.nsecsElapsed() / 1e6;
        if (!upgraded || Upgrade::isNeeded(Sql::connection()))
            throw SqlError(QStringLiteral("the upgrade did not complete"), path);
        std::vector<double> at = watch.turns;
        QStringList running = watch.running;
        at.insert(at.begin(), 0.0);
        running.prepend(QStringLiteral("(the start)"));
        at.push_back(total);
        running.append(QStringLiteral("(the end)"));
        // The pauses between turns, longest first.
        std::vector<std::pair<double, size_t>> pauses;
        for (size_t i = 1; i < at.size(); ++i)
            pauses.push_back({at[i] - at[i - 1], i - 1});
        std::sort(pauses.begin(), pauses.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::printf("%-52s %9.0f ms\n", "the upgrade at log-in (UpgradeDatabase)", total);
        std::printf("%-52s %9zu\n", "turns of the event loop meanwhile", watch.turns.size());
        for (size_t i = 0; i < std::min<size_t>(3, pauses.size()); ++i) {
            const size_t after = pauses[i].second;
            std::printf("%-52s %9.0f ms\n", i == 0 ? "the longest times without an event" : "", pauses[i].first);
            std::printf("    from %s\n    to   %s\n", qPrintable(running.value(int(after))),
                        qPrintable(running.value(int(after) + 1)));
        }
        std::printf("%-52s %9d\n", "paints of the wait window", watch.paints);
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    t_dm->disconnectDatabase();
    return 0;
}
