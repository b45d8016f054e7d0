/*
 * Keeps one running copy per folder by holding an exclusive, non-blocking flock on a lock file for
 * as long as a FolderLock lives. tryLock opens or creates the file once, keeps the descriptor for
 * later attempts, and retries calls that a signal interrupts. On success it writes this process's
 * id and host into the file. On refusal it reads that text back from whoever holds the lock.
 * Failures become Chinese reasons through reasonOf, and the holder and error texts are cleared at
 * each attempt.
 */
#include "platform/folderlock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString reasonOf(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("文件夹在只读的磁盘上");
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case ENOLCK:
    case EOPNOTSUPP: return QStringLiteral("所在的文件系统不支持文件锁");
    // Any other code shows its number and the system's text for it.
    default: return QStringLiteral("错误 %1（%2）").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

// "pid host", as writeHolder leaves it.
QString holderText(int fd)
{
    char buffer[512];
    // pread reads from offset 0 whatever the descriptor's position, at most 511 bytes.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return QString();
    const QStringList parts = QString::fromUtf8(buffer, int(n)).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool isNumber = false;
    // A first word that is not a positive number means the file names no holder. "1234 shop1\n"
    // gives "进程 1234，主机 shop1".
    if (parts.isEmpty() || parts.first().toLongLong(&isNumber) <= 0 || !isNumber)
        return QString();
    QString text = QStringLiteral("进程 %1").arg(parts.first());
    if (parts.size() > 1)
        text += QStringLiteral("，主机 %1").arg(parts.mid(1).join(QLatin1Char(' ')));
    return text;
}

// Best effort: the lock holds without it, the refused copy then names no process.
void writeHolder(int fd)
{
    const QByteArray text = QByteArray::number(qint64(::getpid())) + ' ' + QSysInfo::machineHostName().toUtf8() + '\n';
    // Truncating first keeps a shorter text from leaving the tail of an earlier holder's. fsync
    // runs only when the whole text was written.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size())
        ::fsync(fd);
}

} // namespace

FolderLock::FolderLock(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FolderLock::fileName()
{
    return QStringLiteral("merovan.lock");
}

QString FolderLock::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

FolderLock::State FolderLock::tryLock()
{
    // A repeated call while locked returns at once and keeps the descriptor and texts.
    if (m_state == State::Locked)
        return m_state;
    m_holder.clear();
    m_error.clear();
    // After a refusal the descriptor stays open, so a retry reuses it.
    if (m_fd < 0) {
        // Closed on exec, so that a program started from here does not
        // inherit the lock and keep it after this copy ends.
        do
            m_fd = ::open(QFile::encodeName(filePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            m_error = reasonOf(errno);
            return m_state = State::Failed;
        }
    }
    int rc;
    do
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        writeHolder(m_fd);
        return m_state = State::Locked;
    }
    const int code = errno;
    // EWOULDBLOCK is the refusal: another open of the file holds the lock.
    if (code == EWOULDBLOCK) {
        m_holder = holderText(m_fd);
        return m_state = State::HeldByAnother;
    }
    m_error = reasonOf(code);
    return m_state = State::Failed;
}
