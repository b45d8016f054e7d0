#pragma once
#include <QFrame>
#include <QString>

#include <QElapsedTimer>

#include "platform/sqlexec.h"

class Dataset;
class QLabel;
class QPushButton;
class QTimer;

// The small animation at the left of the wait window: eight dots, one lit,
// stepping round while it runs.
class WaitAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit WaitAnimation(QWidget *parent = nullptr);
    void start();
    void stop();
    bool isRunning() const;
    QSize sizeHint() const override { return QSize(33, 33); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

// The one wait window of the run: borderless, 520 x 44, centred over the main
// window, an animation `ani1` and the text `lbl1`. Driven through ShowWait.
class TFrmWait : public QFrame
{
    Q_OBJECT
public:
    explicit TFrmWait(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    WaitAnimation *animation() const { return m_ani1; }
    // The time so far (lbl2) and "停止" (btnStop), shown only for work that can stop.
    QLabel *progressLabel() const { return m_lbl2; }
    QPushButton *stopButton() const { return m_btnStop; }

    // Centres the window over the program's main window, or the screen.
    void placeOverMainWindow();

private:
    WaitAnimation *m_ani1;
    QLabel *m_lbl1;
    QLabel *m_lbl2;
    QPushButton *m_btnStop;
};

// Shows the wait window with the text, painted at once although the caller
// goes on blocking; an empty text hides it. The window is made by the first
// call and kept for the rest of the run.
void ShowWait(const QString &text);
// The wait window; null before the first ShowWait.
TFrmWait *FrmWait();

// Long work the operator may stop (a report's statement). The work calls
// poll() now and then; once `delayMs` have passed the wait window shows the
// text, the seconds so far and "停止", and no other window takes input while
// it stands. poll() answers false from the moment "停止" was pressed.
// A wait text already standing stays; destroying it takes the window down.
// Work that must run to its end (the schema upgrade at log-in) is waited
// for the same way without "停止" (Stop::NotOffered): the window is painted
// and the program takes its events while it stands, but nothing stops it.
class StoppableWait
{
public:
    enum class Stop { Offered, NotOffered };
    explicit StoppableWait(const QString &text, int delayMs = 500, Stop stop = Stop::Offered);
    ~StoppableWait();
    StoppableWait(const StoppableWait &) = delete;
    StoppableWait &operator=(const StoppableWait &) = delete;

    bool poll();
    bool stopped() const { return m_stopped; }
    // The rows read so far, shown after the time from the next paint on.
    void setRows(qint64 rows) { m_rows = rows; }
    // The wait stands from now on (tests, and work that knows it is long).
    void showNow();

private:
    QString m_text;
    int m_delayMs;
    Stop m_stop;
    QElapsedTimer m_clock;
    qint64 m_lastPaint = -1;
    bool m_shown = false;
    bool m_stopped = false;
    qint64 m_rows = 0;
};

// While one lives, long reading on the program's connection tells the wait
// how far it is and ends at "停止": SQLite asks the wait's poll every few
// thousand steps of a statement, and the selects tell it the rows read so
// far (Sql::RowProgress) every 4,096 rows.
class WaitProgress
{
public:
    explicit WaitProgress(StoppableWait *wait);
    ~WaitProgress();
    WaitProgress(const WaitProgress &) = delete;
    WaitProgress &operator=(const WaitProgress &) = delete;

private:
    static int goOn(void *wait);
    struct sqlite3 *m_handle;
    Sql::RowProgress m_rows;
};

// Reads every row of a listing opened by keys (Dataset::fetchAll) before work
// that needs them all (a filter, a print, a sort the key statement cannot
// make), under a StoppableWait
// that counts the rows; a failure is told to the operator. True when every
// row is in memory; false when stopped or failed.
bool FetchAllRows(Dataset *dataset, QWidget *parent = nullptr);

// Reads the keys of a listing opened by keys again in the order of a field
// (Dataset::orderKeys) under a StoppableWait that counts the keys; a failure
// is told to the operator, a stop is not. The rows shown stay when it does
// not succeed.
enum class KeyOrder { Ordered, NotByKeys, Refused };
KeyOrder OrderKeys(Dataset *dataset, const QString &field, Qt::SortOrder order, QWidget *parent = nullptr);
