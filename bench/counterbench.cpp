// The counter on the benchmark database, through the cashier's screen as
// the cashier meets it: a scan to a priced line (the barcode typed into the
// entry box and Enter), and the pinyin and name lookups (the code and Enter;
// the stock picker, which the screen keeps between lookups, opens on the rows
// the code selects, is shown and painted, Enter on its first row runs the
// price cascade and closes it) to the priced entry row: median, 95th
// percentile and slowest. Then a 20-line retail sale and a 20-line retail return, each
// against the bare transaction of exactly the statements it wrote, replayed
// through the SQLite C API on a copy of the file (see bench/support/replay.h).
//
//   bench_counterbench [database file]
//
// Without an argument the database is made in a temporary folder and
// removed afterwards. Special prices (every tenth goods) and member levels
// are added to it; the sales change its stock.

#include "database/f_dm.h"
#include "platform/sqlexec.h"
#include "pos/retailreturn.h"
#include "pos/retailsale.h"
#include "pos/slip.h"
#include "bench/support/benchdata.h"
#include "bench/support/replay.h"

#include "app/formregistry.h"
#include "app/session.h"
#include "pos/login.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int LinesPerSale = 20;
// A lookup through the picker to the priced entry row, in milliseconds.
const double LookupMedian = 10;
const double LookupP95 = 20;

QString barcode(int g)
{
    return QStringLiteral("69%1").arg(g, 11, 10, QLatin1Char('0'));
}

void promotionsAndLevels()
{
    if (Sql::scalar(QStringLiteral("select count(*) from t_member_dj")).toInt() > 0)
        return;
    Sql::Transaction t;
    Sql::exec(QStringLiteral("insert into t_member_dj (hydj, djzk, zkqy) values ('金卡', 95, 1), ('普通', 100, 0)")).finish();
    Sql::exec(QStringLiteral("update t_member set hydj=case when memberid % 2 = 0 then '金卡' else '普通' end")).finish();
    Sql::exec(QStringLiteral("insert into t_goods_cx_detail (goodsid, price, total, xtotal, qstime, zztime, yx) "
                             "select goodsid, 1.5, 0, 0, '2000-01-01 00:00:00', '2999-01-01 00:00:00', 1 "
                             "from t_goods_info where goodsid % 10 = 0")).finish();
    t.commit();
}

// Enter pressed in a control, as the keyboard delivers it.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The cashier's screen: a code typed into the entry box and Enter. The stock
// picker it opens is shown and painted, and the cashier presses Enter on the
// row the list stands on (the modal runner stands for the picker's event
// loop). Returns 1 when the entry row holds a price.
class Counter
{
public:
    Counter()
    {
        FormRegistry::setModalRunner([](QDialog *d) {
            d->show();
            QApplication::processEvents();  // shown and painted
            if (QWidget *focus = d->focusWidget())
                pressEnter(focus);
            d->hide();
        });
        m_screen.show();
        QApplication::processEvents();
        m_mode = m_screen.findChild<QComboBox *>(QStringLiteral("cbb1"));
        m_code = m_screen.findChild<QLineEdit *>(QStringLiteral("cxtxtdt4"));
        m_price = m_screen.findChild<QLineEdit *>(QStringLiteral("cxclcdt2"));
        m_card = m_screen.findChild<QLineEdit *>(QStringLiteral("cxtxtdt7"));
    }
    ~Counter() { FormRegistry::setModalRunner(nullptr); }

    void lookupMode(int item) { m_mode->setCurrentIndex(item); }
    void card(const QString &card) { m_card->setText(card); }
    int enter(const QString &code)
    {
        m_price->clear();
        m_code->setFocus();
        m_code->setText(code);
        pressEnter(m_code);
        return m_price->text().isEmpty() ? 0 : 1;
    }
    int slipLines() { return Sql::scalar(QStringLiteral("select count(*) from t_sale")).toInt(); }
    void clearSlip()
    {
        Slip(t_dm->connection()).clear();
        m_screen.reloadSlip();
    }

private:
    TFrmLogin m_screen;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_code = nullptr, *m_price = nullptr, *m_card = nullptr;
};

// The slip (or return slip) of one posting, outside the timing, in one
// transaction whose statements the copy receives too.
QVector<Sql::StatementLog::Entry> fillSlip(int run, bool sale)
{
    const QSqlDatabase db = t_dm->connection();
    Sql::StatementLog log(db);
    Sql::Transaction t(db);
    Slip slip(db);
    ReturnSlip returns(db);
    QString m;
    for (int l = 0; l < LinesPerSale; ++l) {
        const int g = 1 + (run * 379 + l * 131) % BenchData::Goods;
        const QString store = BenchData::storeName(1 + l % BenchData::Stores);
        const bool added = sale ? slip.addEntry(g, store, QStringLiteral("2"), QStringLiteral("12.5"), &m)
                                : returns.add(g, store, QStringLiteral("1"), QStringLiteral("12.5"), &m);
        if (!added)
            throw SqlError(m, QStringLiteral("slip line"));
    }
    t.commit();
    return log.entries;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;  // the program folder: config.ini and the picker's grid layout go here
    qputenv("MEROVAN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.filePath(QStringLiteral("data.mdb"));
    if (!BenchData::open(path))
        return 1;
    try {
        promotionsAndLevels();
        BenchData::ensureWarehouses();
        Sql::exec(QStringLiteral("delete from t_sale")).finish();
        // The counter's settings: retail prices, the scanner adds a barcode
        // itself, no trade-up question.
        {
            QFile config(home.filePath(QStringLiteral("config.ini")));
            if (!config.open(QIODevice::WriteOnly))
                throw SqlError(QStringLiteral("cannot write config.ini"), home.path());
            config.write(QStringLiteral("[SALE]\r\nJIAGECELUE=零售价\r\nQIYONGHUANGOU=0\r\n").toUtf8());
        }
        Sql::exec(QStringLiteral("update t_jbsz set TIAOMAQIANG=1")).finish();
        Session::start(1, QStringLiteral("admin"), path, QString());
        Slip slip(t_dm->connection());
        bool ok = true;

        {
            Counter counter;
            counter.lookupMode(0);
            const BenchData::Figure scan = BenchData::measure(200, [&](int i) {
                if (i % 20 == 0)
                    counter.clearSlip();
                counter.card(i % 2 ? QStringLiteral("VIP2") : QString());
                const int before = counter.slipLines();
                counter.enter(barcode(1 + (i * 7919) % BenchData::Goods));
                return counter.slipLines() - before;
            });
            BenchData::print("scan by barcode to priced line (screen)", scan, 10);
            ok = ok && !BenchData::over(scan.median, 10);
            counter.clearSlip();
            counter.lookupMode(1);
            counter.card(QStringLiteral("VIP2"));
            counter.enter(QStringLiteral("SP00001"));  // the picker's first opening builds it: fonts, layout file
            const BenchData::Figure pinyin = BenchData::measure(100, [&](int i) {
                return counter.enter(QStringLiteral("SP%1").arg(1 + (i * 7919) % BenchData::Goods, 5, 10, QLatin1Char('0')));
            });
            BenchData::print("pinyin lookup through the picker to priced entry row", pinyin, LookupMedian, LookupP95);
            ok = ok && !BenchData::over(pinyin, LookupMedian, LookupP95);
            counter.lookupMode(2);
            counter.card(QString());
            const BenchData::Figure name = BenchData::measure(100, [&](int i) {
                return counter.enter(QStringLiteral("商品%1").arg(1 + (i * 7919) % BenchData::Goods, 5, 10, QLatin1Char('0')));
            });
            BenchData::print("name lookup through the picker to priced entry row", name, LookupMedian, LookupP95);
            ok = ok && !BenchData::over(name, LookupMedian, LookupP95);
            counter.clearSlip();
        }

        // The bare side: the statements each posting wrote, replayed on a
        // copy of the file that receives the same slip lines.
        Sql::exec(QStringLiteral("delete from t_sale_ls_th")).finish();
        Replay replay(t_dm->connection(), path, path + QStringLiteral(".replay"));
        const double saleRatio = replay.pairs("retail sale", LinesPerSale, [](int run) { return fillSlip(run, true); }, [&] {
            RetailSaleInput in;
            in.pay = Settlement::opening(slip.totals().amountText());
            in.card = QStringLiteral("VIP2");
            in.operatorId = 1;
            const RetailSaleResult r = RetailSale::post(t_dm->connection(), in);
            if (!r.posted)
                throw SqlError(r.message, QStringLiteral("retail sale"));
        });
        const double returnRatio = replay.pairs("retail return", LinesPerSale, [](int run) { return fillSlip(run, false); }, [&] {
            RetailReturnInput in;
            in.store = BenchData::storeName(1);
            in.card = QStringLiteral("VIP2");
            in.operatorId = 1;
            const RetailReturnResult r = RetailReturn::post(t_dm->connection(), in);
            if (!r.posted)
                throw SqlError(r.message, QStringLiteral("retail return"));
        });
        ok = ok && !BenchData::over(saleRatio, PostingTarget) && !BenchData::over(returnRatio, PostingTarget);
        t_dm->disconnectDatabase();
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
