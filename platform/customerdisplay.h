#pragma once
#include <QByteArray>
#include <QString>

// The customer display on a serial port: open it, send it commands, reset it.
// One port for the whole program, opened by whoever calls open() last (the
// cashier screen when it is created, the settings dialog when it saves) and
// kept open until reset() or the next open().
//
// Port N (1..6, "COM1".."COM6") is the device /dev/ttyS(N-1) unless
// config.ini [PORTS] COMN names another device (COM1=/dev/ttyUSB0). The wire
// is 8 data bits, no parity, one stop bit, no flow control.
//
// Sends and the reset are accepted at any time: without an open port they do
// nothing, so a counter without a display works the same.
namespace CustomerDisplay {

// The device path of port 1..6; empty for any other number.
QString devicePath(int port);

// Opens the port at 2400 or 9600 baud, closing a port opened before. False
// with the reason for the operator when the device is missing, busy or
// refuses the speed; nothing is open then.
bool open(int port, int rate, QString *error);

// Writes one command without waiting for the device. False with the port
// and the reason when the device refused it or has stopped taking bytes
// (its buffer full); the port is closed then, so a display that was
// unplugged is reported once and the next sends do nothing. True when no
// port is open.
bool send(const QByteArray &command, QString *error);

// Closes the port.
void reset();

bool isOpen();

} // namespace CustomerDisplay
