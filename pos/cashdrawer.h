#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

#include "platform/receiptport.h"

class QWidget;

// The cash drawer, opened by the ESC/POS pulse through each route the
// settings row switches on: a raw job to the CUPS queue DAYINJI when the
// drawer hangs on the receipt printer (QIANXIANGJIEKOUONE), and the bytes
// written to the port QIANXIANGJIEKOU when it hangs on the computer
// (QIANXIANGJIEKOUTWO); both set: both are sent at once. Ports are the
// receipt printer's (ReceiptPort: LPT1..6, USB001..006, overridable in
// config.ini). Neither route waits longer than DevicePort::TimeoutMs, and a
// failure of either is said, naming the printer or the port; the next
// opening tries again.

// The drawer did not open: its message is the one the operator sees.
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

// The pulse's writes by each route the settings row switches on, made ready
// to send (with a posting's receipt, at once); none when neither is on.
// Throws SqlError when the settings cannot be read.
QVector<ReceiptPort::Send> sends(const QSqlDatabase &db);

// What the operator is told when the drawer did not open: the reasons of
// the routes that failed, and what to check.
QString notOpened(const QStringList &reasons);

// Reads the settings row and sends the pulse. Throws DrawerError when a route
// fails, SqlError when the settings cannot be read. Nothing is sent when
// neither route is on.
void OpenMoneyBox(const QSqlDatabase &db);

// The drawer button "开钱箱(F4)" of the cashier and return screens: an
// operator with the right "开钱箱需密码" is asked for the password in
// Tt_qx_mm, which opens the drawer itself; anyone else opens it at once.
// A failure is shown to the operator.
void OpenOnDemand(QWidget *parent);
// The drawer steps after a correct password or without the right: a failure
// is shown to the operator.
void OpenShowingErrors(QWidget *parent);

} // namespace CashDrawer
