#include "platform/receiptport.h"

#include "platform/config.h"
#include "platform/deviceport.h"

#include <QFile>
#include <QRegularExpression>

#include <cups/cups.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ReceiptPort {

namespace {

const char *const PortsSection = "PORTS";
const char *const QueueKey = "RECEIPTPRINTER";

// The lines of a file as a text reader sees them: split at LF, a CR before
// the LF dropped, no empty line after a final line end.
bool readLines(const QString &filePath, QList<QByteArray> *lines, QString *error)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取小票文件 %1：%2").arg(filePath, file.errorString());
        return false;
    }
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法读取小票文件 %1：%2").arg(filePath, file.errorString());
        return false;
    }
    lines->clear();
    int start = 0;
    while (start < all.size()) {
        int end = all.indexOf('\n', start);
        const int next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        QByteArray line = all.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines->append(line);
        start = next;
    }
    return true;
}

QByteArray joinCrLf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

QString cupsError() { return QString::fromUtf8(cupsLastErrorString()); }

struct CupsAnswer
{
    bool ok = false;
    QString error;
};

// The scheduler as the operator knows it: its socket or host and port.
QString schedulerName()
{
    const QString server = QString::fromUtf8(cupsServer());
    return server.startsWith(QLatin1Char('/')) ? server : QStringLiteral("%1:%2").arg(server).arg(ippPort());
}

QString noAnswer(const QString &printer)
{
    return QStringLiteral("%1（打印服务 %2）无响应：%3 秒内没有应答，请检查打印服务是否在运行")
        .arg(printer, schedulerName(), QString::number(DevicePort::TimeoutMs / 1000.0));
}

// libcups waits minutes for a scheduler that takes the connection and does
// not answer, and keeps its scheduler setting per thread. The steps run on a
// thread of their own, set to this thread's scheduler, and the caller waits
// for them at most DevicePort::TimeoutMs: false then, and the steps end on
// their own later with their answer dropped.
bool answeredInTime(std::function<CupsAnswer()> steps, CupsAnswer *answer)
{
    struct Shared
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        CupsAnswer answer;
    };
    const auto shared = std::make_shared<Shared>();
    const QByteArray server = cupsServer();
    const int port = ippPort();
    const http_encryption_t encryption = cupsEncryption();
    std::thread([shared, steps = std::move(steps), server, port, encryption] {
        cupsSetServer(server.constData());
        ippSetPort(port);
        cupsSetEncryption(encryption);
        const CupsAnswer found = steps();
        const std::lock_guard<std::mutex> hold(shared->lock);
        shared->answer = found;
        shared->done = true;
        shared->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(shared->lock);
    if (!shared->ended.wait_for(hold, std::chrono::milliseconds(DevicePort::TimeoutMs), [&] { return shared->done; }))
        return false;
    *answer = shared->answer;
    return true;
}

// The scheduler's default destination; empty when there is none.
QString defaultQueue()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t *dest = cupsGetDest(nullptr, nullptr, count, dests);
    const QString name = dest ? QString::fromUtf8(dest->name) : QString();
    cupsFreeDests(count, dests);
    return name;
}

// One raw job of the bytes to the queue.
CupsAnswer sendJob(const QString &queue, const QByteArray &data, const QString &title)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        return {false, QStringLiteral("打印机 %1 无法建立打印任务：%2").arg(queue, cupsError())};
    QString failure;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        failure = cupsError();
    else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE)
        failure = cupsError();
    if (!failure.isEmpty()) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return {false, QStringLiteral("向打印机 %1 发送小票失败：%2").arg(queue, failure)};
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        return {false, QStringLiteral("打印机 %1 没有接收小票：%2").arg(queue, cupsError())};
    return {true, QString()};
}

} // namespace

QString devicePath(const QString &portName)
{
    const QString name = portName.trimmed();
    if (name.isEmpty())
        return QString();
    const QString configured = Config::ini().readString(PortsSection, name);
    if (!configured.isEmpty())
        return configured;
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-6])$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression usb(QStringLiteral("^USB00([1-6])$"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = lpt.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
    m = usb.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/usb/lp%1").arg(m.captured(1).toInt() - 1);
    return QString();
}

bool copyFileToPort(const QString &filePath, const QString &portName, QString *error)
{
    if (portName.trimmed().isEmpty()) {
        *error = QStringLiteral("没有设置小票打印机端口，请在系统设置中选择端口");
        return false;
    }
    const QString device = devicePath(portName);
    if (device.isEmpty()) {
        *error = QStringLiteral("不认识的小票打印机端口：%1").arg(portName);
        return false;
    }
    QList<QByteArray> lines;
    if (!readLines(filePath, &lines, error))
        return false;
    return DevicePort::write(device, joinCrLf(lines), QStringLiteral("小票打印机端口 %1").arg(portName),
                             DevicePort::Append, error);
}

bool writeToPort(const QString &deviceName, const QString &portName, const QByteArray &data, QString *error)
{
    if (portName.trimmed().isEmpty()) {
        *error = QStringLiteral("没有设置%1端口").arg(deviceName);
        return false;
    }
    const QString device = devicePath(portName);
    if (device.isEmpty()) {
        *error = QStringLiteral("不认识的%1端口：%2").arg(deviceName, portName);
        return false;
    }
    return DevicePort::write(device, data, QStringLiteral("%1端口 %2").arg(deviceName, portName),
                             DevicePort::Truncate | DevicePort::CloseErrorIgnored, error);
}

bool printRaw(const QByteArray &data, const QString &title, QString *error)
{
    const QString configured = Config::ini().readString(PortsSection, QueueKey);
    CupsAnswer answer;
    const bool answered = answeredInTime(
        [=] {
            const QString queue = configured.isEmpty() ? defaultQueue() : configured;
            if (queue.isEmpty())
                return CupsAnswer{false, QStringLiteral("没有默认打印机，无法打印小票")};
            return sendJob(queue, data, title);
        },
        &answer);
    if (!answered) {
        *error = noAnswer(configured.isEmpty() ? QStringLiteral("默认打印机") : QStringLiteral("打印机 ") + configured);
        return false;
    }
    if (!answer.ok)
        *error = answer.error;
    return answer.ok;
}

bool printRawTo(const QString &queue, const QByteArray &data, const QString &title, QString *error)
{
    if (queue.isEmpty()) {
        *error = QStringLiteral("没有指定打印机");
        return false;
    }
    CupsAnswer answer;
    if (!answeredInTime([=] { return sendJob(queue, data, title); }, &answer)) {
        *error = noAnswer(QStringLiteral("打印机 ") + queue);
        return false;
    }
    if (!answer.ok)
        *error = answer.error;
    return answer.ok;
}

bool printFileRaw(const QString &filePath, const QString &title, QString *error)
{
    QList<QByteArray> lines;
    if (!readLines(filePath, &lines, error))
        return false;
    return printRaw(joinCrLf(lines), title, error);
}

} // namespace ReceiptPort
