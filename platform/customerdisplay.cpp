#include "platform/customerdisplay.h"

#include "platform/config.h"

#include <QSerialPort>

namespace CustomerDisplay {

namespace {

QSerialPort *thePort = nullptr;
// The port last asked for (its COM number, speed and device): 0 when none.
// A port that failed stays asked for, so each send tries it again.
int wantedPort = 0;
int wantedRate = 0;
QString wantedDevice;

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

namespace {

// Opens the wanted port and sets the wire; false with the reason.
bool openWanted(QString *error)
{
    QSerialPort *p = port();
    p->setPortName(wantedDevice);
    if (!p->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法打开顾客显示屏端口 COM%1（%2）：%3")
                     .arg(wantedPort)
                     .arg(wantedDevice, reason(p->error(), p->errorString()));
        p->clearError();
        return false;
    }
    if (!p->setBaudRate(wantedRate) || !p->setDataBits(QSerialPort::Data8) || !p->setParity(QSerialPort::NoParity)
        || !p->setStopBits(QSerialPort::OneStop) || !p->setFlowControl(QSerialPort::NoFlowControl)) {
        *error = QStringLiteral("顾客显示屏端口 COM%1（%2）无法设置为 %3 波特：%4")
                     .arg(wantedPort)
                     .arg(wantedDevice)
                     .arg(wantedRate)
                     .arg(reason(p->error(), p->errorString()));
        p->clearError();
        p->close();
        return false;
    }
    return true;
}

} // namespace

bool open(int portNumber, int rate, QString *error)
{
    reset();
    const QString device = devicePath(portNumber);
    if (device.isEmpty() || (rate != 2400 && rate != 9600)) {
        *error = QStringLiteral("顾客显示屏端口设置不正确（COM%1，%2）").arg(portNumber).arg(rate);
        return false;
    }
    wantedPort = portNumber;
    wantedRate = rate;
    wantedDevice = device;
    return openWanted(error);
}

bool send(const QByteArray &command, QString *error)
{
    if (wantedPort == 0)
        return true;
    QSerialPort *p = port();
    if (!p->isOpen() && !openWanted(error))
        return false;
    // The port is open without waiting (O_NONBLOCK): flush() hands the device
    // what it takes at once and never waits for it, so the counter never
    // waits for the display. One that stopped taking bytes fails here once
    // the system's buffer for it is full.
    if (p->write(command) != command.size() || !p->flush()) {
        if (p->error() != QSerialPort::NoError || p->bytesToWrite() > 0) {
            *error = QStringLiteral("顾客显示屏端口 COM%1（%2）无法显示：%3")
                         .arg(wantedPort)
                         .arg(wantedDevice, reason(p->error(), p->errorString()));
            p->clearError();
            p->close();
            return false;
        }
    }
    return true;
}

void reset()
{
    wantedPort = 0;
    wantedRate = 0;
    wantedDevice.clear();
    if (thePort && thePort->isOpen())
        thePort->close();
}

bool isOpen() { return thePort && thePort->isOpen(); }

} // namespace CustomerDisplay
