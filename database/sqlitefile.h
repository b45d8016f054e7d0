#pragma once
#include <QSqlDatabase>
#include <QString>

// The plumbing under the database file and its copies: opening a file without
// ever creating it, the durability settings, our own temporary files beside a
// target, fsync of files and folders, and putting a finished file in place.
//
// Other copies of the program (a second window, another workstation on a
// shared folder) may have the database file open, so it is never replaced by
// a rename: only new files (backups, a new database) are written as a
// temporary file and renamed into place.
namespace SqliteFile {

// "file:/abs/path?mode=MODE" with the characters that mean something in a URI
// escaped. mode "ro" and "rw" never create the file, "rwc" does.
QString uri(const QString &path, const QString &mode);

// Rollback journal (not WAL, which needs shared memory that a shared folder
// does not give) and synchronous=EXTRA, so that a commit survives a power
// cut right after it. A file that is in WAL mode and held by another
// connection stays in WAL mode. Throws SqlError.
void makeDurable(const QSqlDatabase &db);

// A connection of its own on one file, closed and removed when the object
// goes. mode "ro" or "rw"; neither creates the file. Waits up to 5 s for the
// locks of other connections.
class Connection
{
public:
    Connection(const QString &path, const QString &mode);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QSqlDatabase db() const;

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// A new, empty temporary file of ours in a folder ("~merovan-1a2b3c4d.tmp"),
// locked while the object lives, so that removeLeftovers() of another copy of
// the program leaves it alone. Removed with its SQLite side files when the
// object goes, unless it was put in place.
class TempFile
{
public:
    explicit TempFile(const QString &folder);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool isValid() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // Renames the file to target, replacing a file of that name, and syncs
    // the folder. False with the reason when it fails (target untouched).
    bool replace(const QString &target, QString *error = nullptr);
    // Renames the file to target only when no file of that name exists, and
    // syncs the folder. False with the reason otherwise.
    bool placeNew(const QString &target, QString *error = nullptr);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_placed = false;
};

// Whether a file name is one of our temporary files or one of their SQLite
// side files ("-journal", "-wal", "-shm").
bool isTempFileName(const QString &fileName);

// Removes our temporary files in the folder that no running operation holds
// any more (left by a crash or a kill), with their side files. Nothing else
// is touched. Returns how many temporary files were removed.
int removeLeftovers(const QString &folder);

// fsync of a file, and of a folder so that a rename in it is on the disk.
bool syncFile(const QString &path);
bool syncFolder(const QString &folder);

// Whether two paths name the same file (also through links or "..").
bool sameFile(const QString &a, const QString &b);

} // namespace SqliteFile
