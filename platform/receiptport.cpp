#include "platform/receiptport.h"

#include "platform/config.h"

#include <QFile>
#include <QRegularExpression>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ReceiptPort {

namespace {

const char *const PortsSection = "PORTS";
const char *const QueueKey = "RECEIPTPRINTER";

QString errnoText(int code)
{
    switch (code) {
    case ENOENT: return QStringLiteral("设备不存在");
    case ENXIO:
    case ENODEV: return QStringLiteral("设备未连接");
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case EBUSY: return QStringLiteral("设备正忙");
    case EISDIR: return QStringLiteral("是一个文件夹");
    case ENOSPC: return QStringLiteral("设备空间不足");
    case EIO: return QStringLiteral("输入输出错误");
    default: return QStringLiteral("错误 %1（%2）").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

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

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QString cupsError() { return QString::fromUtf8(cupsLastErrorString()); }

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

    // O_CREAT is left out on purpose: a missing device must fail, not become a file.
    const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法打开小票打印机端口 %1（%2）：%3").arg(portName, device, errnoText(errno));
        return false;
    }
    bool ok = true;
    for (const QByteArray &line : lines) {
        if (!writeAll(fd, line + "\r\n")) {
            *error = QStringLiteral("写小票打印机端口 %1（%2）失败：%3").arg(portName, device, errnoText(errno));
            ok = false;
            break;
        }
    }
    if (::close(fd) != 0 && ok) {
        *error = QStringLiteral("关闭小票打印机端口 %1（%2）失败：%3").arg(portName, device, errnoText(errno));
        ok = false;
    }
    return ok;
}

bool writeToPort(const QString &portName, const QByteArray &data, QString *error)
{
    if (portName.trimmed().isEmpty()) {
        *error = QStringLiteral("没有设置端口");
        return false;
    }
    const QString device = devicePath(portName);
    if (device.isEmpty()) {
        *error = QStringLiteral("不认识的端口：%1").arg(portName);
        return false;
    }
    // No O_CREAT: a missing device must fail, not become a file.
    const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法打开端口 %1（%2）：%3").arg(portName, device, errnoText(errno));
        return false;
    }
    const bool ok = writeAll(fd, data);
    if (!ok)
        *error = QStringLiteral("写端口 %1（%2）失败：%3").arg(portName, device, errnoText(errno));
    ::close(fd);
    return ok;
}

QString printerQueue()
{
    const QString configured = Config::ini().readString(PortsSection, QueueKey);
    if (!configured.isEmpty())
        return configured;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t *dest = cupsGetDest(nullptr, nullptr, count, dests);
    const QString name = dest ? QString::fromUtf8(dest->name) : QString();
    cupsFreeDests(count, dests);
    return name;
}

bool printRaw(const QByteArray &data, const QString &title, QString *error)
{
    const QString queue = printerQueue();
    if (queue.isEmpty()) {
        *error = QStringLiteral("没有默认打印机，无法打印小票");
        return false;
    }
    return printRawTo(queue, data, title, error);
}

bool printRawTo(const QString &queue, const QByteArray &data, const QString &title, QString *error)
{
    if (queue.isEmpty()) {
        *error = QStringLiteral("没有指定打印机");
        return false;
    }
    const QByteArray name = queue.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.toUtf8().constData(), 0, nullptr);
    if (job == 0) {
        *error = QStringLiteral("打印机 %1 无法建立打印任务：%2").arg(queue, cupsError());
        return false;
    }
    QString failure;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.toUtf8().constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        failure = cupsError();
    else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE)
        failure = cupsError();
    if (!failure.isEmpty()) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        *error = QStringLiteral("向打印机 %1 发送小票失败：%2").arg(queue, failure);
        return false;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK) {
        *error = QStringLiteral("打印机 %1 没有接收小票：%2").arg(queue, cupsError());
        return false;
    }
    return true;
}

bool printFileRaw(const QString &filePath, const QString &title, QString *error)
{
    QList<QByteArray> lines;
    if (!readLines(filePath, &lines, error))
        return false;
    return printRaw(joinCrLf(lines), title, error);
}

} // namespace ReceiptPort
