#pragma once
#include <QColor>
#include <QList>
#include <QObject>

class QWidget;

// The cashier screen's background and text colours ([YANSE], [ZTYANSE] of
// config.ini). The screen colours its panels, buttons, labels and the two
// boxes of the last sale from CounterOptions when it is shown, and connects
// to the signals below while it is open: the settings dialog emits them the
// moment a colour is chosen (after writing it), so an open cashier screen
// takes the new colour at once.
//
//     connect(CashierColours::instance(), &CashierColours::backgroundChosen, this,
//             [this](const QColor &c) { CashierColours::applyBackground(colouredControls(), c); });
class CashierColours : public QObject
{
    Q_OBJECT
public:
    static CashierColours *instance();

    // Writes the colour to config.ini and tells the open cashier screen;
    // false (nothing told) after telling the operator that config.ini cannot
    // be written.
    static bool chooseBackground(const QColor &colour, QWidget *parent = nullptr);
    static bool chooseText(const QColor &colour, QWidget *parent = nullptr);

    // Colours the controls: their background (filled) or their text.
    static void applyBackground(const QList<QWidget *> &controls, const QColor &colour);
    static void applyText(const QList<QWidget *> &controls, const QColor &colour);

signals:
    void backgroundChosen(const QColor &colour);
    void textChosen(const QColor &colour);

private:
    CashierColours() = default;
};
