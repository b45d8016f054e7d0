// The counter on the benchmark database, through the cashier's screen as
// the cashier meets it: a scan to a priced line (the barcode typed into the
// entry box and Enter), and the pinyin and name lookups (the code and Enter;
// the stock picker, which the screen keeps between lookups, opens in its own
// modal loop on the rows the code selects; once it is shown, active and
// painted, Enter on its first row runs the price cascade and closes it) to
// the priced entry row painted on the screen, the active window again:
// median, 95th percentile and slowest. Then a 20-line retail sale and a 20-line retail return, each
// against the bare transaction of exactly the statements it wrote, replayed
// through the SQLite C API on a copy of the file (see bench/support/replay.h);
// and the same two on goods never priced (BenchData::neverPricedGoods), their
// warehouse rows stood at 0 units and price 0 before each pair.
//
//   bench_counterbench [database file]
//
// Without an argument the database is made in a temporary folder and
// removed afterwards. Special prices (every tenth goods), member levels, and
// the goods never priced with their history are added to it; the sales
// change its stock.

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
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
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

// The cashier at the screen. A scan: the code typed into the entry box and
// Enter. A lookup is timed to what the cashier sees: Enter on the code; the
// stock picker runs its own modal loop (exec) and the cashier presses Enter
// in it once it is shown, the active window and its rows painted; the clock
// stops when the picker is gone, the screen is the active window again and
// its entry row, holding the price, has been painted with nothing of the
// screen left to paint.
//
// The offscreen platform activates a window when it is shown, as a window
// manager does, but hands nothing back when the active window is hidden
// (QApplication::activeWindow() stays null). The counter plays the window
// manager there: when the picker is hidden it asks for the screen's
// activation (QWidget::activateWindow), which the platform delivers through
// the event loop as a window system event.
class Counter : public QObject
{
public:
    Counter()
    {
        m_screen.show();
        QApplication::processEvents();
        m_mode = m_screen.findChild<QComboBox *>(QStringLiteral("cbb1"));
        m_code = m_screen.findChild<QLineEdit *>(QStringLiteral("cxtxtdt4"));
        m_quantity = m_screen.findChild<QLineEdit *>(QStringLiteral("cxclcdt1"));
        m_price = m_screen.findChild<QLineEdit *>(QStringLiteral("cxclcdt2"));
        m_card = m_screen.findChild<QLineEdit *>(QStringLiteral("cxtxtdt7"));
        m_price->installEventFilter(this);
        m_quantity->installEventFilter(this);
        // The operator at the picker: looks at each turn of its event loop.
        m_operator.setInterval(0);
        QObject::connect(&m_operator, &QTimer::timeout, [this] { atPicker(); });
    }

    void lookupMode(int item) { m_mode->setCurrentIndex(item); }
    void card(const QString &card) { m_card->setText(card); }
    // A scan: 1 when the entry row holds a price afterwards.
    int enter(const QString &code)
    {
        m_price->clear();
        m_code->setFocus();
        m_code->setText(code);
        pressEnter(m_code);
        return m_price->text().isEmpty() ? 0 : 1;
    }
    // A lookup through the picker: the milliseconds from Enter on the code to
    // the painted entry row, negative when the entry row holds no price.
    double lookup(const QString &code)
    {
        m_price->clear();
        m_code->setFocus();
        m_code->setText(code);
        settle();  // the typed code on the screen, nothing pending
        if (QApplication::activeWindow() != &m_screen)
            throw SqlError(QStringLiteral("the screen is not the active window"), code);
        m_pickerPainted = m_picked = m_entryPainted = false;
        QElapsedTimer clock;
        clock.start();
        m_clock = &clock;
        m_operator.start();
        pressEnter(m_code);  // returns when the picker's modal loop has ended
        m_operator.stop();
        if (!m_picked)
            throw SqlError(QStringLiteral("the picker never became the active window with its rows painted"), code);
        for (;;) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(&m_screen, QEvent::UpdateRequest);  // what it has left to paint
            if (seen())
                break;
            if (clock.elapsed() > 5000)
                throw SqlError(QStringLiteral("the screen did not come back: picker %1, active window %2, entry row painted %3")
                                   .arg(m_picker && m_picker->isVisible() ? QStringLiteral("shown") : QStringLiteral("gone"),
                                        QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                                     : QStringLiteral("none"),
                                        m_entryPainted ? QStringLiteral("yes") : QStringLiteral("no")),
                               code);
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        return m_price->text().isEmpty() ? -1 : ms;
    }
    int slipLines() { return Sql::scalar(QStringLiteral("select count(*) from t_sale")).toInt(); }
    void clearSlip()
    {
        Slip(t_dm->connection()).clear();
        m_screen.reloadSlip();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == m_pickerRows)
                m_pickerPainted = true;
            else if (m_picked && (watched == m_price || watched == m_quantity))
                m_entryPainted = true;
        } else if (event->type() == QEvent::Hide && watched == m_picker) {
            m_screen.activateWindow();  // the window manager's part
        }
        return false;
    }

private:
    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(&m_screen, QEvent::UpdateRequest);
    }
    // Enter on the picker's focused control once it is shown, the active
    // window and its rows painted.
    void atPicker()
    {
        if (!m_picker) {
            m_picker = m_screen.findChild<QDialog *>(QStringLiteral("t_store_fb"));
            if (!m_picker)
                return;
            m_picker->installEventFilter(this);
            m_pickerRows = m_picker->findChild<QTableView *>(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"))->viewport();
            m_pickerRows->installEventFilter(this);
            return;  // its first paint is still to come
        }
        if (!m_picker->isVisible())
            return;
        if (QApplication::activeWindow() != m_picker || !m_pickerPainted) {
            if (m_clock->elapsed() > 5000) {  // never active or painted: closed, and the lookup fails
                m_operator.stop();
                m_picker->close();
            }
            return;
        }
        QCoreApplication::sendPostedEvents(m_picker, QEvent::UpdateRequest);  // as it looks now
        m_operator.stop();
        m_picked = true;
        if (QWidget *focus = m_picker->focusWidget())
            pressEnter(focus);
    }
    // The picker gone, the screen the active window again, its entry row
    // painted since the pick.
    bool seen() const
    {
        return (!m_picker || !m_picker->isVisible()) && QApplication::activeWindow() == &m_screen && m_entryPainted;
    }

    TFrmLogin m_screen;
    QComboBox *m_mode = nullptr;
    QLineEdit *m_code = nullptr, *m_quantity = nullptr, *m_price = nullptr, *m_card = nullptr;
    QTimer m_operator;
    QPointer<QDialog> m_picker;
    QWidget *m_pickerRows = nullptr;
    bool m_pickerPainted = false, m_picked = false, m_entryPainted = false;
    const QElapsedTimer *m_clock = nullptr;  // the running lookup's
};

// The figures of lookups timed by the counter itself (the typing before
// Enter is not timed), computed as BenchData::measure computes them.
template<typename F>
BenchData::Figure lookups(int runs, F lookup)
{
    runs = BenchData::rounds(runs);
    std::vector<double> ms;
    BenchData::Figure f;
    f.rows = 1;
    for (int i = 0; i < runs; ++i) {
        const double t = lookup(i);
        if (t < 0)
            f.rows = 0;
        ms.push_back(qAbs(t));
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p95 = ms[(ms.size() * 95 + 99) / 100 - 1];
    f.max = ms.back();
    return f;
}

// The slip (or return slip) of one posting, outside the timing, in one
// transaction whose statements the copy receives too: goods of the
// benchmark's that change from run to run, or the goods never priced (a line
// of each), whose stock is stood at 0 units and price 0 first.
QVector<Sql::StatementLog::Entry> fillSlip(int run, bool sale, const QVector<int> &neverPriced = {})
{
    const QSqlDatabase db = t_dm->connection();
    Sql::StatementLog log(db);
    Sql::Transaction t(db);
    if (!neverPriced.isEmpty())
        BenchData::unprice(neverPriced);
    Slip slip(db);
    ReturnSlip returns(db);
    QString m;
    for (int l = 0; l < LinesPerSale; ++l) {
        const int g = neverPriced.isEmpty() ? 1 + (run * 379 + l * 131) % BenchData::Goods
                                            : neverPriced.at(l % neverPriced.size());
        const QString store = BenchData::storeName(1 + l % BenchData::Stores);
        // Every tenth goods of the benchmark's has a special price (1.5, no
        // limit): its lines are sold at it, so the sale counts them under
        // their record.
        const QString price = sale && neverPriced.isEmpty() && g % 10 == 0 ? QStringLiteral("1.5") : QStringLiteral("12.5");
        const bool added = sale ? slip.addEntry({g, store, QStringLiteral("2"), price}, &m)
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
            counter.lookup(QStringLiteral("SP00001"));  // the picker's first opening builds it: fonts, layout file
            const BenchData::Figure pinyin = lookups(100, [&](int i) {
                return counter.lookup(QStringLiteral("SP%1").arg(1 + (i * 7919) % BenchData::Goods, 5, 10, QLatin1Char('0')));
            });
            BenchData::print("pinyin lookup through the picker to priced entry row", pinyin, LookupMedian, LookupP95);
            ok = ok && !BenchData::over(pinyin, LookupMedian, LookupP95);
            counter.lookupMode(2);
            counter.card(QString());
            const BenchData::Figure name = lookups(100, [&](int i) {
                return counter.lookup(QStringLiteral("商品%1").arg(1 + (i * 7919) % BenchData::Goods, 5, 10, QLatin1Char('0')));
            });
            BenchData::print("name lookup through the picker to priced entry row", name, LookupMedian, LookupP95);
            ok = ok && !BenchData::over(name, LookupMedian, LookupP95);
            counter.clearSlip();
        }

        // The bare side: the statements each posting wrote, replayed on a
        // copy of the file that receives the same slip lines.
        Sql::exec(QStringLiteral("delete from t_sale_ls_th")).finish();
        const auto sell = [&] {
            RetailSaleInput in;
            in.pay = Settlement::opening(slip.totals().amountText());
            in.card = QStringLiteral("VIP2");
            in.operatorId = 1;
            const RetailSaleResult r = RetailSale::post(t_dm->connection(), in);
            if (!r.posted)
                throw SqlError(r.message, QStringLiteral("retail sale"));
        };
        const auto takeBack = [&] {
            RetailReturnInput in;
            in.store = BenchData::storeName(1);
            in.card = QStringLiteral("VIP2");
            in.operatorId = 1;
            const RetailReturnResult r = RetailReturn::post(t_dm->connection(), in);
            if (!r.posted)
                throw SqlError(r.message, QStringLiteral("retail return"));
        };
        {
            Replay replay(t_dm->connection(), path, path + QStringLiteral(".replay"));
            const double saleRatio = replay.pairs("retail sale", LinesPerSale, [](int run) { return fillSlip(run, true); }, sell);
            const double returnRatio =
                replay.pairs("retail return", LinesPerSale, [](int run) { return fillSlip(run, false); }, takeBack);
            ok = ok && !BenchData::over(saleRatio, PostingTarget) && !BenchData::over(returnRatio, PostingTarget);
        }

        // The same on goods never priced: their warehouse rows stood at 0
        // units and price 0 before each pair, every line costs at the goods'
        // cost.
        const QVector<int> neverPriced = BenchData::neverPricedGoods();
        std::printf("goods never priced (every warehouse row at 0 units and price 0, no receipt, %d lines of history each):\n",
                    Sql::scalar(QStringLiteral("select count(*) from t_bill_detail where goodsid=:g"),
                                {{QStringLiteral("g"), neverPriced.constFirst()}}).toInt());
        {
            Replay replay(t_dm->connection(), path, path + QStringLiteral(".replay"));
            const double saleRatio = replay.pairs(
                "retail sale", LinesPerSale, [&](int run) { return fillSlip(run, true, neverPriced); }, sell);
            const double returnRatio = replay.pairs(
                "retail return", LinesPerSale, [&](int run) { return fillSlip(run, false, neverPriced); }, takeBack);
            ok = ok && !BenchData::over(saleRatio, PostingTarget) && !BenchData::over(returnRatio, PostingTarget);
        }
        t_dm->disconnectDatabase();
        return ok ? 0 : 2;
    } catch (const SqlError &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
