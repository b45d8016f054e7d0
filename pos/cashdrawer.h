#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <stdexcept>

class QWidget;

// The cash drawer, opened by the ESC/POS pulse through each route the
// settings row switches on: a raw job to the CUPS queue DAYINJI when the
// drawer hangs on the receipt printer (QIANXIANGJIEKOUONE), and the bytes
// written to the port QIANXIANGJIEKOU when it hangs on the computer
// (QIANXIANGJIEKOUTWO); both set: the printer first. Ports are the receipt
// printer's (ReceiptPort: LPT1..6, USB001..006, overridable in config.ini).
// Neither route waits longer than DevicePort::TimeoutMs: a port that does not
// take the pulse fails as "钱箱端口 LPT1（…）无响应…", and the next opening
// tries it again.

// The port route failed: its message is the one the operator sees.
class DrawerError : public std::runtime_error
{
public:
    explicit DrawerError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace CashDrawer {

// ESC "p" 0 60 255: pulse on pin 2 for 120 ms, then 510 ms off.
extern const QByteArray MoneyBoxPulse;

// Reads the settings row and sends the pulse. The printer route fails
// silently (no such queue, no scheduler); the port route throws DrawerError,
// so a sale or return that opens the drawer inside its transaction rolls
// back. Nothing is sent when neither route is on. Throws SqlError when the
// settings cannot be read.
void OpenMoneyBox(const QSqlDatabase &db);

// One raw job of the bytes to the named queue; true when the scheduler took it.
bool PrintRaw(const QString &printerName, const QString &documentName, const QByteArray &data);

// Writes the pulse to the port; throws DrawerError when the port cannot be
// opened or written, or does not take the pulse in time.
void WriteToPort(const QString &portName);

// The drawer button "开钱箱(F4)" of the cashier and return screens: an
// operator with the right "开钱箱需密码" is asked for the password in
// Tt_qx_mm, which opens the drawer itself; anyone else opens it at once.
// A port failure is shown to the operator.
void OpenOnDemand(QWidget *parent);
// The drawer steps after a correct password or without the right: a port
// failure is shown to the operator.
void OpenShowingErrors(QWidget *parent);

} // namespace CashDrawer
