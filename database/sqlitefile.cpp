#include "database/sqlitefile.h"

#include "platform/sqlexec.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SqliteFile {

namespace {

QAtomicInt g_connectionCounter;

const char *const TempPrefix = "~merovan-";
const char *const TempSuffix = ".tmp";
const char *const SideSuffixes[] = {"-journal", "-wal", "-shm"};

const QRegularExpression &tempNamePattern()
{
    static const QRegularExpression re(QStringLiteral("^~merovan-[0-9a-f]{8}\\.tmp(-journal|-wal|-shm)?$"));
    return re;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Unlinks the SQLite side files of a database file.
void removeSideFiles(const QString &path)
{
    for (const char *suffix : SideSuffixes)
        ::unlink(encoded(path + QLatin1String(suffix)).constData());
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString uri(const QString &path, const QString &mode)
{
    QString uriPath = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    uriPath.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('?'), QLatin1String("%3f"))
        .replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file:") + uriPath + QStringLiteral("?mode=") + mode;
}

void makeDurable(const QSqlDatabase &db)
{
    // A rollback-mode file gets "delete" at once, without touching the file.
    // Leaving WAL needs the file to itself; when another connection holds it,
    // it stays in WAL, which is durable with synchronous=EXTRA as well.
    try {
        Sql::exec(db, QStringLiteral("pragma journal_mode=delete")).finish();
    } catch (const SqlError &) {
    }
    Sql::exec(db, QStringLiteral("pragma synchronous=EXTRA")).finish();
}

// ------------------------------------------------------------------ Connection

Connection::Connection(const QString &path, const QString &mode)
    : m_name(QStringLiteral("sqlitefile-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000");
    if (mode == QLatin1String("ro"))
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    db.setDatabaseName(uri(path, mode));
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

// -------------------------------------------------------------------- TempFile

TempFile::TempFile(const QString &folder)
{
    const QString dir = QFileInfo(folder).absoluteFilePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = dir + QLatin1Char('/') + QLatin1String(TempPrefix)
                             + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                             + QLatin1String(TempSuffix);
        const QByteArray raw = encoded(name);
        const int fd = ::open(raw.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = QStringLiteral("无法在文件夹中建立临时文件：%1（%2）").arg(dir, systemError());
            return;
        }
        // The lock says "in use" to the leftover cleaning of other copies of
        // the program. It is released by the system however this process ends.
        // Between open and lock a cleaner may have taken the new file for a
        // leftover; then the name no longer leads to this file: try another.
        struct stat opened, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::stat(raw.constData(), &named) != 0
            || !sameInode(opened, named)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = name;
        return;
    }
    m_error = QStringLiteral("无法在文件夹中建立临时文件：%1").arg(dir);
}

TempFile::~TempFile()
{
    if (m_fd < 0)
        return;
    if (!m_placed) {
        removeSideFiles(m_path);
        ::unlink(encoded(m_path).constData());
    }
    ::close(m_fd);
}

bool TempFile::replace(const QString &target, QString *error)
{
    const QString to = QFileInfo(target).absoluteFilePath();
    if (m_fd < 0 || ::rename(encoded(m_path).constData(), encoded(to).constData()) != 0) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1（%2）").arg(to, systemError());
        return false;
    }
    m_placed = true;
    if (!syncFolder(QFileInfo(to).absolutePath())) {
        if (error)
            *error = QStringLiteral("无法写入文件夹：%1").arg(QFileInfo(to).absolutePath());
        return false;
    }
    return true;
}

bool TempFile::placeNew(const QString &target, QString *error)
{
    const QString to = QFileInfo(target).absoluteFilePath();
    const QByteArray from = encoded(m_path);
    const QByteArray dest = encoded(to);
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_fd < 0)
        return fail(m_error);

    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, dest.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // A file system without "rename unless it exists": a hard link fails
        // the same way on an existing name.
        rc = ::link(from.constData(), dest.constData());
        if (rc == 0) {
            ::unlink(from.constData());
        } else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
            // Neither: check, then rename (a file made in between is replaced).
            if (QFileInfo::exists(to)) {
                errno = EEXIST;
                rc = -1;
            } else {
                rc = ::rename(from.constData(), dest.constData());
            }
        }
    }
    if (rc != 0) {
        if (errno == EEXIST)
            return fail(QStringLiteral("文件已存在：%1").arg(to));
        return fail(QStringLiteral("无法写入文件：%1（%2）").arg(to, systemError()));
    }
    m_placed = true;
    if (!syncFolder(QFileInfo(to).absolutePath()))
        return fail(QStringLiteral("无法写入文件夹：%1").arg(QFileInfo(to).absolutePath()));
    return true;
}

// ------------------------------------------------------------------- leftovers

bool isTempFileName(const QString &fileName)
{
    return tempNamePattern().match(fileName).hasMatch();
}

int removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    const QStringList names =
        dir.entryList({QLatin1String(TempPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isTempFileName(name) || !name.endsWith(QLatin1String(TempSuffix)))
            continue;
        const QString path = dir.absoluteFilePath(name);
        const QByteArray raw = encoded(path);
        const int fd = ::open(raw.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A file whose lock we get is held by no running operation.
        struct stat opened, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::stat(raw.constData(), &named) == 0
            && sameInode(opened, named)) {
            removeSideFiles(path);
            if (::unlink(raw.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    // Side files whose temporary file is gone belong to nothing.
    for (const QString &name : names) {
        if (!isTempFileName(name) || name.endsWith(QLatin1String(TempSuffix)))
            continue;
        const QString owner = name.left(name.lastIndexOf(QLatin1Char('-')));
        if (!dir.exists(owner))
            QFile::remove(dir.absoluteFilePath(name));
    }
    return removed;
}

// ------------------------------------------------------------------------ sync

bool syncFile(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems (network shares among them) cannot sync a folder;
    // the rename is then as safe as that file system makes it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(encoded(a).constData(), &sa) != 0 || ::stat(encoded(b).constData(), &sb) != 0)
        return false;
    return sameInode(sa, sb);
}

} // namespace SqliteFile
