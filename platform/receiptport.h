#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The receipt printer: a port device written line by line, or one raw job on
// a CUPS queue.
//
// Port names are those the shop settings store: LPT1..LPT6 are /dev/lp0..5,
// USB001..USB006 are /dev/usb/lp0..5. config.ini [PORTS] may name another
// device for any port (LPT1=/dev/usb/lp1). The raw job goes to the queue
// named in config.ini [PORTS] RECEIPTPRINTER, else to the default queue.
//
// No call waits longer than DevicePort::TimeoutMs for a device or the
// scheduler: a port that does not take the bytes, or a scheduler that does
// not answer, fails as "…无响应". Every failure comes back as false with a
// Chinese message for the operator.
//
// Each write also comes as a Send: made ready on the calling thread (config.ini,
// the file and this thread's print scheduler read), then run on any thread.
// sendAtOnce runs the writes of one moment (a sale's drawer pulse and
// receipt) together, so the operator waits for the slowest of them, never for
// one after the other.
namespace ReceiptPort {

// One write, ready to run: false with the operator's message.
using Send = std::function<bool(QString *error)>;

// The device path of a port name, or empty when the name is not a port.
QString devicePath(const QString &portName);

// Writes each line of the file to the port, each followed by CR LF (a file
// with LF or CR LF line ends gives the same bytes). The device is opened for
// writing only and never created: a path that does not exist is refused.
bool copyFileToPort(const QString &filePath, const QString &portName, QString *error);

// Sends the bytes as one raw job (no filter runs) to [PORTS] RECEIPTPRINTER,
// else to the scheduler's default destination.
bool printRaw(const QByteArray &data, const QString &title, QString *error);
// The same to a named queue (an unknown or empty name fails).
bool printRawTo(const QString &queue, const QByteArray &data, const QString &title, QString *error);

// Writes the bytes to the port's device, opened for writing only, truncated
// when it is a plain file, never created. deviceName is what hangs on the
// port ("钱箱"); the messages name it with the port.
bool writeToPort(const QString &deviceName, const QString &portName, const QByteArray &data, QString *error);

// Reads the file line by line and sends the lines, each followed by CR LF,
// as one raw job.
bool printFileRaw(const QString &filePath, const QString &title, QString *error);

// The same writes as Sends. A file that cannot be read or a port that is not
// one gives a Send that fails with that message.
Send fileToPortSend(const QString &filePath, const QString &portName);
Send toPortSend(const QString &deviceName, const QString &portName, const QByteArray &data);
Send rawToSend(const QString &queue, const QByteArray &data, const QString &title);
Send fileRawSend(const QString &filePath, const QString &title);

// Runs the sends at once, each on a thread of its own, and waits for all of
// them: at most about DevicePort::TimeoutMs in all. One entry per send, in
// order: empty when it succeeded, else its message.
QStringList sendAtOnce(const QVector<Send> &sends);

} // namespace ReceiptPort
