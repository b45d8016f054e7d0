#include "database/databasefiles.h"

#include "database/f_dm.h"
#include "platform/config.h"
#include "platform/programfolder.h"
#include "platform/sqlexec.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>
#include <unistd.h>

namespace DatabaseFiles {

namespace {

QAtomicInt g_connectionCounter;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// A read-only connection of its own on one file, removed again when done.
class ReadOnlyConnection
{
public:
    explicit ReadOnlyConnection(const QString &path)
        : m_name(QStringLiteral("databasefiles-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        QString uriPath = QDir::fromNativeSeparators(absolute(path));
        uriPath.replace(QLatin1Char('%'), QLatin1String("%25"))
            .replace(QLatin1Char('?'), QLatin1String("%3f"))
            .replace(QLatin1Char('#'), QLatin1String("%23"));
        db.setDatabaseName(QStringLiteral("file:") + uriPath + QStringLiteral("?mode=ro"));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~ReadOnlyConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// A new empty file with a unique name in the folder; empty on failure.
QString createTempFileIn(const QString &folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = folder + QStringLiteral("/~CP%1.tmp")
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile f(name);
        if (f.exists())
            continue;
        if (f.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            return name;
        return QString();
    }
    return QString();
}

bool syncFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
}

// Replaces `to` by `from` in one step (the old file stays until the new one is in place).
bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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
    const QString temp = createTempFileIn(folder);
    if (temp.isEmpty()) {
        setError(error, QStringLiteral("无法在文件夹中写入文件：%1").arg(folder));
        return false;
    }

    bool copied = false;
    {
        ReadOnlyConnection con(database);
        if (!con.isOpen()) {
            setError(error, QStringLiteral("无法打开数据库文件：%1（%2）").arg(database, con.error()));
        } else {
            try {
                Sql::exec(con.db(), QStringLiteral("vacuum into :f"), {{QStringLiteral("f"), temp}});
                copied = true;
            } catch (const SqlError &e) {
                setError(error, QStringLiteral("复制数据库失败：%1").arg(e.message()));
            }
        }
    }
    if (copied && !syncFile(temp)) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(temp));
        copied = false;
    }
    if (copied && targetInfo.exists())
        QFile::setPermissions(temp, QFile::permissions(targetPath));
    if (copied && !renameOver(temp, targetPath)) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(targetPath));
        copied = false;
    }
    if (!copied)
        QFile::remove(temp);
    return copied;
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
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("文件不存在：%1").arg(path));
        return false;
    }
    ReadOnlyConnection con(path);
    if (!con.isOpen()) {
        setError(error, con.error());
        return false;
    }
    try {
        Sql::scalar(con.db(), QStringLiteral("select count(*) from sqlite_master"));
        if (!Sql::tableExists(con.db(), QStringLiteral("t_jbsz"))) {
            setError(error, QStringLiteral("不是本系统的数据库文件：%1").arg(path));
            return false;
        }
    } catch (const SqlError &e) {
        setError(error, QStringLiteral("不是有效的数据库文件：%1（%2）").arg(path, e.message()));
        return false;
    }
    return true;
}

QString checkRestoreSource(const QString &source, const QString &liveDatabase)
{
    const QFileInfo s(source);
    if (source.trimmed().isEmpty() || !s.isFile())
        return QStringLiteral("所选的恢复文件不存在！");
    const QFileInfo live(liveDatabase);
    if (live.exists() && s.canonicalFilePath() == live.canonicalFilePath())
        return QStringLiteral("不能用正在使用的数据库文件恢复！");
    if (!isProgramDatabase(source))
        return QStringLiteral("所选文件不是本系统的数据库文件，不能用于恢复！");
    return QString();
}

bool replaceDatabase(Tt_dm &dm, const QString &source, const QString &safetyCopy, QString *error)
{
    const QString live = dm.databasePath();
    dm.disconnectDatabase();
    if (copyDatabase(source, live, error))
        return true;

    // The rename either happened or not, so the old file is normally still in
    // place; when it is not a usable database any more, the safety copy goes back.
    if (!isProgramDatabase(live)) {
        QString putBack;
        if (!copyDatabase(safetyCopy, live, &putBack) && error)
            *error += QStringLiteral("；无法放回恢复前的备份：") + putBack;
    }
    dm.connectDatabase(live);
    return false;
}

bool CompactDataFile(const QString &path, QString *error)
{
    // VACUUM INTO writes the database anew, without free pages; the copy
    // replaces the file only once it is complete.
    return copyDatabase(path, path, error);
}

} // namespace DatabaseFiles
