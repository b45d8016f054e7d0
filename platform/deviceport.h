#pragma once
#include <QByteArray>
#include <QString>

// Writing to a device node (a printer or drawer port, or a FIFO or plain file
// standing for one) without ever waiting on it longer than TimeoutMs. The
// device is opened without waiting for it and takes the bytes as fast as it
// can; one that has not taken them all by the end fails with a message that
// names it. Nothing is kept between writes: the next write tries the device
// afresh. Writes may come from any thread; two writes to one device at once
// go one after the other, the wait counting in the second one's time.
namespace DevicePort {

// The longest one write may take, opening and closing included, in
// milliseconds. A raw print job to the scheduler is held to the same bound.
constexpr int TimeoutMs = 3000;

enum Flag {
    Append = 0x0,            // a plain file keeps what it holds
    Truncate = 0x1,          // a plain file is emptied first
    CloseErrorIgnored = 0x2, // a failing close() still counts as written
};

// Writes data to the device at path, which is never created. `what` names the
// device and its port for the operator ("钱箱端口 LPT1"); the messages add the
// path and the reason: "无法打开…", "写…失败", "…无响应" when the device did
// not take the bytes in time (also when it took some of them). What the
// operator should check depends on the device: the caller adds it. A serial
// device must also have sent them on by then; what it still holds is
// dropped.
bool write(const QString &path, const QByteArray &data, const QString &what, int flags, QString *error);

// The operator's words for a system error number.
QString errnoText(int code);

} // namespace DevicePort
