#pragma once
#include <QByteArray>
#include <QString>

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
namespace ReceiptPort {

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

} // namespace ReceiptPort
