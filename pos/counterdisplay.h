#pragma once
#include <QByteArray>
#include <QString>

class QWidget;
struct ShopSettings;

// The counter's customer display: a caption lamp (ESC "s" and a digit) and an
// amount (ESC "QA", the text, CR), always sent as that pair. The port is the
// one CustomerDisplay holds; without a port nothing is sent and the counter
// goes on. A port that cannot be opened or stops answering is told to the
// operator once, never on every send; each later show tries the display
// again, and once it has shown, a new failure is told again.
namespace CounterDisplay {

// The lamp digit of each moment of a sale.
enum Lamp {
    Idle = 0,      // cashier screen shown, settlement dialog closed: "0.00"
    Price = 1,     // a line added: its price
    Total = 2,     // settlement dialog opened: the slip total; then what is to pay as it changes
    Received = 3,  // the cash received (实收) as it changes
    Change = 4,    // sale posted: the change
};

QByteArray lampCommand(int digit);
QByteArray amountCommand(const QString &amountText);

// 1..6 for "COM1".."COM6", 0 for any other text.
int portNumber(const QString &portText);
// 2400 or 9600 for "2400" or "9600", 0 for any other text.
int rate(const QString &rateText);

// Opens the display on the port and speed the texts name. Other texts open
// nothing and give false without a message (they are kept as typed).
bool open(const QString &portText, const QString &rateText, QWidget *parent = nullptr);
// When the cashier screen is created: opens the port the settings row names
// when the display is in use (QIYONGGUXIAN).
void start(const ShopSettings &settings, QWidget *parent = nullptr);
// The lamp command followed at once by the amount command.
void show(Lamp lamp, const QString &amountText, QWidget *parent = nullptr);
// When the cashier screen closes.
void reset();

} // namespace CounterDisplay
