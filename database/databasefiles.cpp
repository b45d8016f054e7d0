#include "database/databasefiles.h"

#include "database/f_dm.h"
#include "database/sqlitefile.h"
#include "platform/config.h"
#include "platform/programfolder.h"
#include "platform/sqlexec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseFiles {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The copy gets the mode and, where the system lets us, the group of the
// database file, so that whoever may read the database may read its backups
// and nobody else.
void keepPermissions(const QString &copy, const QString &database)
{
    struct stat st;
    const QByteArray source = QFile::encodeName(database);
    if (::stat(source.constData(), &st) != 0)
        return;
    const QByteArray target = QFile::encodeName(copy);
    // Fails when we are not a member of that group: the copy then keeps ours.
    const int groupKept = ::chown(target.constData(), static_cast<uid_t>(-1), st.st_gid);
    Q_UNUSED(groupKept)
    ::chmod(target.constData(), st.st_mode & 07777);
}

// Writes the committed content of the database open on `db` into `target`
// as a byte copy. The caller holds the exclusive lock on that file and has
// changed nothing, so the file holds exactly what was last committed. It is
// read through the connection's own file handle: opening and closing another
// descriptor on the file would drop the process's locks on it.
bool copyLockedFile(sqlite3 *db, const QString &database, const QString &target, QString *error)
{
    sqlite3_file *file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        setError(error, QStringLiteral("无法读取数据库文件：%1").arg(database));
        return false;
    }
    const QString folder = QFileInfo(target).absolutePath();
    SqliteFile::removeLeftovers(folder);
    SqliteFile::TempFile temp(folder);
    if (!temp.isValid()) {
        setError(error, QStringLiteral("无法在文件夹中写入文件：%1").arg(folder));
        return false;
    }
    QFile out(temp.path());
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(temp.path()));
        return false;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(qMin<sqlite3_int64>(chunk.size(), size - at));
        if (file->pMethods->xRead(file, chunk.data(), n, at) != SQLITE_OK) {
            setError(error, QStringLiteral("无法读取数据库文件：%1").arg(database));
            return false;
        }
        if (out.write(chunk.constData(), n) != n) {
            setError(error, QStringLiteral("无法写入文件：%1").arg(temp.path()));
            return false;
        }
        at += n;
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(temp.path()));
        return false;
    }
    keepPermissions(temp.path(), database);
    if (!SqliteFile::syncFile(temp.path())) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(temp.path()));
        return false;
    }
    return temp.replace(target, error);
}

// Copies every page of `source` into the open file `live` with the online
// backup API: one write transaction on the live file, rolled back as a whole
// when anything fails. With safetyCopy named, the live file is first copied
// there under that same lock, after every other connection's commit and
// before the restore, so the copy holds everything committed before it.
bool backupInto(const QString &source, const QString &live, const QString &safetyCopy,
                const std::function<void()> &safetyCopied, QString *error)
{
    SqliteFile::Connection from(source, QStringLiteral("ro"));
    if (!from.isOpen()) {
        setError(error, QStringLiteral("无法打开恢复文件：%1").arg(source));
        return false;
    }
    SqliteFile::Connection to(live, QStringLiteral("rw"));
    if (!to.isOpen()) {
        setError(error, QStringLiteral("无法打开数据库文件：%1").arg(live));
        return false;
    }
    try {
        SqliteFile::makeDurable(to.db());
    } catch (const SqlError &e) {
        setError(error, QStringLiteral("无法打开数据库文件：%1（%2）").arg(live, e.message()));
        return false;
    }
    sqlite3 *target = Sql::handle(to.db());
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", Sql::handle(from.db()), "main");
    if (!backup) {
        setError(error, QStringLiteral("恢复数据库失败：%1").arg(QString::fromUtf8(sqlite3_errmsg(target))));
        return false;
    }
    // Each step waits for other connections' locks up to the busy time-out;
    // a shop posting without a pause gets a few more chances. A step of no
    // pages only takes the exclusive lock on the live file.
    QElapsedTimer waited;
    waited.start();
    auto step = [&](int pages) {
        while (true) {
            const int rc = sqlite3_backup_step(backup, pages);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < 20000) {
                sqlite3_sleep(50);
                continue;
            }
            return rc;
        }
    };
    int rc = SQLITE_OK;
    if (!safetyCopy.isEmpty()) {
        rc = step(0);
        if (rc == SQLITE_OK) {
            if (!copyLockedFile(target, live, safetyCopy, error)) {
                sqlite3_backup_finish(backup);
                return false;
            }
            if (safetyCopied)
                safetyCopied();
        }
    }
    if (rc == SQLITE_OK)
        rc = step(-1);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        setError(error, QStringLiteral("恢复数据库失败：%1").arg(QString::fromUtf8(sqlite3_errmsg(target))));
        return false;
    }
    return true;
}

} // namespace

QString timeStamp(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QString defaultBackupFolder()
{
    return ProgramFolder::filePath(QStringLiteral("软件备份"));
}

QString configuredBackupFolder()
{
    if (!Config::exists())
        return QString();
    return Config::ini().readString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")).trimmed();
}

QString prepareBackupFolder(const QString &folder, QString *error)
{
    QString f = folder.trimmed();
    if (f.isEmpty()) {
        f = defaultBackupFolder();
        if (!QFileInfo(f).isDir())
            QDir().mkdir(f);
        Config::ini().writeString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF"), f);
    } else if (!QFileInfo(f).isDir()) {
        QDir().mkdir(f);  // one level, as the folder box names it
    }
    if (!QFileInfo(f).isDir()) {
        setError(error, QStringLiteral("无法创建备份文件夹：%1").arg(f));
        return QString();
    }
    return f;
}

QString backupFileName(const QString &folder, const QString &stamp, const QString &suffix)
{
    return folder + QLatin1Char('/') + stamp + suffix + QStringLiteral(".mdb");
}

bool copyDatabase(const QString &database, const QString &target, QString *error)
{
    const QFileInfo source(database);
    if (database.trimmed().isEmpty() || !source.isFile()) {
        setError(error, QStringLiteral("数据库文件不存在：%1").arg(database));
        return false;
    }
    const QString targetPath = absolute(target);
    const QFileInfo targetInfo(targetPath);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        setError(error, QStringLiteral("文件夹不存在：%1").arg(folder));
        return false;
    }
    if (targetInfo.isDir()) {
        setError(error, QStringLiteral("目标是一个文件夹：%1").arg(targetPath));
        return false;
    }
    // Renaming a copy over the live file would leave every open connection
    // writing into the replaced one.
    if (SqliteFile::sameFile(targetPath, database)) {
        setError(error, QStringLiteral("不能覆盖正在使用的数据库文件：%1").arg(targetPath));
        return false;
    }
    SqliteFile::removeLeftovers(folder);
    SqliteFile::TempFile temp(folder);
    if (!temp.isValid()) {
        setError(error, QStringLiteral("无法在文件夹中写入文件：%1").arg(folder));
        return false;
    }
    {
        SqliteFile::Connection con(database, QStringLiteral("ro"));
        if (!con.isOpen()) {
            setError(error, QStringLiteral("无法打开数据库文件：%1（%2）").arg(database, con.error()));
            return false;
        }
        try {
            Sql::exec(con.db(), QStringLiteral("vacuum into :f"), {{QStringLiteral("f"), temp.path()}}).finish();
        } catch (const SqlError &e) {
            setError(error, QStringLiteral("复制数据库失败：%1").arg(e.message()));
            return false;
        }
    }
    keepPermissions(temp.path(), database);
    if (!SqliteFile::syncFile(temp.path())) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(temp.path()));
        return false;
    }
    return temp.replace(targetPath, error);
}

bool exitBackup(const QString &database, QString *target, QString *error)
{
    if (!Config::exists()) {
        setError(error, QStringLiteral("缺少配置文件：%1").arg(Config::path()));
        return false;
    }
    const QString folder = prepareBackupFolder(configuredBackupFolder(), error);
    if (folder.isEmpty())
        return false;
    const QString name = backupFileName(folder, timeStamp());
    if (target)
        *target = name;
    return copyDatabase(database, name, error);
}

bool isProgramDatabase(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        setError(error, QStringLiteral("文件不存在：%1").arg(path));
        return false;
    }
    SqliteFile::Connection con(path, QStringLiteral("ro"));
    if (!con.isOpen()) {
        setError(error, QStringLiteral("无法打开数据库文件：%1").arg(path));
        return false;
    }
    const Tt_dm::Usability check = Tt_dm::checkUsable(con.db(), path);
    setError(error, check.reason);
    return check.usable();
}

QString checkRestoreSource(const QString &source, const QString &liveDatabase)
{
    const QFileInfo s(source);
    if (source.trimmed().isEmpty() || !s.isFile())
        return QStringLiteral("所选的恢复文件不存在！");
    if (SqliteFile::sameFile(source, liveDatabase))
        return QStringLiteral("不能用正在使用的数据库文件恢复！");
    SqliteFile::Connection con(source, QStringLiteral("ro"));
    if (!con.isOpen())
        return QStringLiteral("所选文件不是本系统的数据库文件，不能用于恢复！");
    const Tt_dm::Usability check = Tt_dm::checkUsable(con.db(), source);
    switch (check.kind) {
    case Tt_dm::Usability::Usable: break;
    case Tt_dm::Usability::NewerVersion:
        return QStringLiteral("所选文件的数据库版本高于本程序，不能用于恢复！");
    case Tt_dm::Usability::UnknownVersion:
        return QStringLiteral("所选文件的数据库版本无法识别，不能用于恢复！");
    case Tt_dm::Usability::Damaged:
        return QStringLiteral("所选文件已损坏，不能用于恢复！");
    case Tt_dm::Usability::Busy:
        return QStringLiteral("所选文件正被其他程序占用，请稍后再试！");
    default:
        return QStringLiteral("所选文件不是本系统的数据库文件，不能用于恢复！");
    }
    // Every page is read once: a damaged backup must not replace good data.
    try {
        const QString verdict = Sql::scalar(con.db(), QStringLiteral("pragma quick_check")).toString();
        if (verdict != QLatin1String("ok"))
            return QStringLiteral("所选文件已损坏，不能用于恢复！");
    } catch (const SqlError &) {
        return QStringLiteral("所选文件已损坏，不能用于恢复！");
    }
    return QString();
}

bool restoreDatabase(Tt_dm &dm, const QString &source, const QString &safetyCopy,
                     const std::function<void()> &safetyCopied, QString *error)
{
    const QString live = dm.databasePath();
    if (!isProgramDatabase(source, error))
        return false;
    if (SqliteFile::sameFile(source, live)) {
        setError(error, QStringLiteral("不能用正在使用的数据库文件恢复：%1").arg(source));
        return false;
    }
    if (!safetyCopy.isEmpty()) {
        const QFileInfo copy(absolute(safetyCopy));
        if (!QFileInfo(copy.absolutePath()).isDir()) {
            setError(error, QStringLiteral("文件夹不存在：%1").arg(copy.absolutePath()));
            return false;
        }
        if (copy.isDir() || SqliteFile::sameFile(copy.absoluteFilePath(), live)) {
            setError(error, QStringLiteral("不能覆盖正在使用的数据库文件：%1").arg(copy.absoluteFilePath()));
            return false;
        }
    }
    // The program's own connection must hold no lock while the copy waits for one.
    dm.disconnectDatabase();
    if (backupInto(source, live, safetyCopy, safetyCopied, error))
        return true;
    dm.connectDatabase(live);
    return false;
}

bool replaceDatabase(Tt_dm &dm, const QString &source, QString *error)
{
    return restoreDatabase(dm, source, QString(), {}, error);
}

bool CompactDataFile(const QString &path, QString *error)
{
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("数据库文件不存在：%1").arg(path));
        return false;
    }
    SqliteFile::Connection con(path, QStringLiteral("rw"));
    if (!con.isOpen()) {
        setError(error, QStringLiteral("无法打开数据库文件：%1（%2）").arg(path, con.error()));
        return false;
    }
    try {
        SqliteFile::makeDurable(con.db());
        Sql::exec(con.db(), QStringLiteral("vacuum")).finish();
    } catch (const SqlError &e) {
        setError(error, QStringLiteral("优化数据库失败：%1").arg(e.message()));
        return false;
    }
    return true;
}

void removeLeftoverTempFiles()
{
    const QString database = Tt_dm::defaultDatabasePath();
    SqliteFile::removeLeftovers(QFileInfo(database).absolutePath());
    const QString backups = configuredBackupFolder();
    SqliteFile::removeLeftovers(backups.isEmpty() ? defaultBackupFolder() : backups);
}

} // namespace DatabaseFiles
