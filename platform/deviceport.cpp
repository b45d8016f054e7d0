#include "platform/deviceport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace DevicePort {

namespace {

QString timedOut(const QString &what, const QString &path, qint64 taken, qint64 total)
{
    const QString seconds = QString::number(TimeoutMs / 1000.0);
    const QString got = taken == 0 ? QStringLiteral("没有收下数据")
                                   : QStringLiteral("只收下 %1/%2 字节").arg(taken).arg(total);
    return QStringLiteral("%1（%2）无响应：%3 秒内%4").arg(what, path, seconds, got);
}

// One lock per device, so that two writes to one device at once (the drawer
// pulse and the receipt on one port) go one after the other instead of
// mixing their bytes. The map only grows: a shop has a handful of devices.
std::shared_ptr<std::timed_mutex> deviceLock(const QString &path)
{
    static std::mutex mapLock;
    static std::map<QString, std::shared_ptr<std::timed_mutex>> locks;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString key = canonical.isEmpty() ? path : canonical;
    const std::lock_guard<std::mutex> hold(mapLock);
    std::shared_ptr<std::timed_mutex> &lock = locks[key];
    if (!lock)
        lock = std::make_shared<std::timed_mutex>();
    return lock;
}

// Waits until fd can take bytes or the deadline passes. False on an error of
// poll itself (errno set); *ready says whether poll found the device ready.
bool waitWritable(int fd, const QDeadlineTimer &deadline, bool *ready)
{
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
    *ready = r > 0;
    return r >= 0 || errno == EINTR;
}

// Bytes a terminal still holds for the wire; 0 for anything else.
int heldByTerminal(int fd)
{
    int pending = 0;
    if (!::isatty(fd) || ::ioctl(fd, TIOCOUTQ, &pending) != 0)
        return 0;
    return pending;
}

} // namespace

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
    case EPIPE: return QStringLiteral("设备已断开");
    default: return QStringLiteral("错误 %1（%2）").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

bool write(const QString &path, const QByteArray &data, const QString &what, int flags, QString *error)
{
    // A pipe or socket whose reader went away would end the whole program
    // with SIGPIPE on the next write; ignored, the write fails with EPIPE and
    // is said as "设备已断开" like any other lost device.
    static const bool brokenPipeIgnored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    Q_UNUSED(brokenPipeIgnored);
    const QDeadlineTimer deadline(TimeoutMs);
    // Waiting for another write to the same device counts in this one's time.
    const std::shared_ptr<std::timed_mutex> lock = deviceLock(path);
    std::unique_lock<std::timed_mutex> hold(*lock, std::defer_lock);
    if (!hold.try_lock_for(std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())))) {
        *error = timedOut(what, path, 0, data.size());
        return false;
    }
    // O_NONBLOCK: neither the open nor a write waits for the device; poll()
    // waits for it instead, up to the deadline. No O_CREAT: a missing device
    // must fail, not become a file.
    const int mode = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | ((flags & Truncate) ? O_TRUNC : O_APPEND);
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = QStringLiteral("无法打开%1（%2）：%3").arg(what, path, errnoText(errno));
        return false;
    }

    qint64 done = 0;
    int failure = 0;
    bool ready = false;
    while (done < data.size() && failure == 0) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            ready = false;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            failure = errno;
            break;
        }
        if (deadline.hasExpired())
            break;
        // A parallel port's poll() says ready while it refuses: pause
        // instead of spinning.
        if (ready)
            ::usleep(10000);
        if (!waitWritable(fd, deadline, &ready))
            failure = errno;
    }
    // A terminal may hold the bytes while its flow control is held; close()
    // would wait for them to leave.
    int held = failure == 0 ? heldByTerminal(fd) : 0;
    while (held > 0 && !deadline.hasExpired()) {
        ::usleep(10000);
        held = heldByTerminal(fd);
    }

    bool ok = true;
    if (failure != 0) {
        *error = QStringLiteral("写%1（%2）失败：%3").arg(what, path, errnoText(failure));
        ok = false;
    } else if (done < data.size() || held > 0) {
        *error = timedOut(what, path, done - held, data.size());
        ok = false;
    }
    if (!ok && ::isatty(fd))
        ::tcflush(fd, TCOFLUSH);
    if (::close(fd) != 0 && ok && !(flags & CloseErrorIgnored)) {
        *error = QStringLiteral("关闭%1（%2）失败：%3").arg(what, path, errnoText(errno));
        ok = false;
    }
    return ok;
}

} // namespace DevicePort
