#pragma once
#include <QByteArray>
#include <QString>

// The customer display on a serial port: open it, send it commands, reset it.
// One port for the whole program, asked for by whoever calls open() last
// (the cashier screen when it is created, the settings dialog when it saves)
// and kept until reset() or the next open(). A port that could not be opened
// or stopped taking bytes is closed and opened again by the next send, so a
// display plugged back in or taking bytes again shows again.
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

// Asks for the port at 2400 or 9600 baud and opens it, closing a port opened
// before. False with the reason for the operator when the numbers are not a
// port and speed (nothing is asked for then), or when the device is missing,
// busy or refuses the speed (the sends try it again).
bool open(int port, int rate, QString *error);

// Writes one command without waiting for the device, opening the port first
// when it is closed. False with the port and the reason when it cannot be
// opened or the device refused the command or has stopped taking bytes (its
// buffer full); the port is closed then and the next send tries again. True
// when no port is asked for.
bool send(const QByteArray &command, QString *error);

// Closes the port and asks for none.
void reset();

bool isOpen();

} // namespace CustomerDisplay
