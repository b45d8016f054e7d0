#pragma once
#include <QFrame>
#include <QString>

class QLabel;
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

    // Centres the window over the program's main window, or the screen.
    void placeOverMainWindow();

private:
    WaitAnimation *m_ani1;
    QLabel *m_lbl1;
};

// Shows the wait window with the text, painted at once although the caller
// goes on blocking; an empty text hides it. The window is made by the first
// call and kept for the rest of the run.
void ShowWait(const QString &text);
// The wait window; null before the first ShowWait.
TFrmWait *FrmWait();
