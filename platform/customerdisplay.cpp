#include "platform/customerdisplay.h"

#include "platform/config.h"

#include <QSerialPort>

namespace CustomerDisplay {

namespace {

QSerialPort *thePort = nullptr;
int openedPort = 0;  // the COM number and the device of the open port
QString openedDevice;

QSerialPort *port()
{
    if (!thePort)
        thePort = new QSerialPort;  // lives as long as the program, like the driver it stands for
    return thePort;
}

QString reason(QSerialPort::SerialPortError error, const QString &systemText)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("设备不存在");
    case QSerialPort::PermissionError: return QStringLiteral("端口被其他程序占用或没有访问权限");
    case QSerialPort::OpenError: return QStringLiteral("端口已经打开");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("设备不支持该波特率");
    case QSerialPort::WriteError: return QStringLiteral("写端口失败");
    case QSerialPort::ResourceError: return QStringLiteral("设备无响应或已断开");
    default: return systemText;
    }
}

} // namespace

QString devicePath(int portNumber)
{
    if (portNumber < 1 || portNumber > 6)
        return QString();
    const QString configured =
        Config::ini().readString(QStringLiteral("PORTS"), QStringLiteral("COM%1").arg(portNumber));
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

bool open(int portNumber, int rate, QString *error)
{
    reset();
    const QString device = devicePath(portNumber);
    if (device.isEmpty() || (rate != 2400 && rate != 9600)) {
        *error = QStringLiteral("顾客显示屏端口设置不正确（COM%1，%2）").arg(portNumber).arg(rate);
        return false;
    }
    QSerialPort *p = port();
    p->setPortName(device);
    if (!p->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法打开顾客显示屏端口 COM%1（%2）：%3")
                     .arg(portNumber)
                     .arg(device, reason(p->error(), p->errorString()));
        p->clearError();
        return false;
    }
    if (!p->setBaudRate(rate) || !p->setDataBits(QSerialPort::Data8) || !p->setParity(QSerialPort::NoParity)
        || !p->setStopBits(QSerialPort::OneStop) || !p->setFlowControl(QSerialPort::NoFlowControl)) {
        *error = QStringLiteral("顾客显示屏端口 COM%1（%2）无法设置为 %3 波特：%4")
                     .arg(portNumber)
                     .arg(device)
                     .arg(rate)
                     .arg(reason(p->error(), p->errorString()));
        p->clearError();
        p->close();
        return false;
    }
    openedPort = portNumber;
    openedDevice = device;
    return true;
}

bool send(const QByteArray &command, QString *error)
{
    QSerialPort *p = port();
    if (!p->isOpen())
        return true;
    // The port is open without waiting (O_NONBLOCK): flush() hands the device
    // what it takes at once and never waits for it, so the counter never
    // waits for the display. One that stopped taking bytes fails here once
    // the system's buffer for it is full.
    if (p->write(command) != command.size() || !p->flush()) {
        if (p->error() != QSerialPort::NoError || p->bytesToWrite() > 0) {
            *error = QStringLiteral("顾客显示屏端口 COM%1（%2）无法显示：%3")
                         .arg(openedPort)
                         .arg(openedDevice, reason(p->error(), p->errorString()));
            p->clearError();
            p->close();
            return false;
        }
    }
    return true;
}

void reset()
{
    if (thePort && thePort->isOpen())
        thePort->close();
}

bool isOpen() { return thePort && thePort->isOpen(); }

} // namespace CustomerDisplay
