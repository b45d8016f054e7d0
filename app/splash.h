#pragma once
#include <QWidget>

// The splash window shown while the program starts: borderless, 492 x 260,
// centred on the screen, one picture filling it.
class Tt_flash : public QWidget
{
    Q_OBJECT
public:
    explicit Tt_flash(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
