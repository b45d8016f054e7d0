#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

class Tt_dm;

// Backups, restore and compaction of the database file. No widgets here.
//
// Other copies of the program (a second window, another workstation on a
// shared folder) may have the database file open, so the live file is never
// replaced by a rename: a restore copies into it with SQLite's online backup
// API and a compaction runs VACUUM on it, each one transaction that other
// connections wait for and then see. Backups are made with VACUUM INTO on a
// read-only connection of their own (a consistent snapshot of the committed
// data, whatever "con1" has open) into a temporary file beside the target,
// which is synced and renamed into place.
namespace DatabaseFiles {

// The time as backup names carry it: "yyyy-MM-dd HH-mm-ss" (2026-12-12 22-05-00).
QString timeStamp(const QDateTime &moment = QDateTime::currentDateTime());

// The backup folder used when [CONFIG] DATABFHF is empty: "软件备份" in the
// program folder.
QString defaultBackupFolder();
// [CONFIG] DATABFHF, trimmed; empty when unset or when config.ini is missing.
QString configuredBackupFolder();

// Makes the folder ready for a backup: a named folder that does not exist is
// created (one level); an empty name creates the default folder and stores it
// in [CONFIG] DATABFHF. Returns the folder to write into, or an empty text
// when it cannot be made (error set).
QString prepareBackupFolder(const QString &folder, QString *error = nullptr);

// folder + "/" + stamp + suffix + ".mdb"; suffix is empty, "恢复前的备份" or "优化前的备份".
QString backupFileName(const QString &folder, const QString &stamp, const QString &suffix = QString());

// Copies the database file `database` to `target` as a consistent snapshot,
// replacing a file of that name (never the database file itself). The copy
// gets the permissions of the database file. Our temporary files left in the
// target's folder by an earlier crash are removed first. False with the
// reason on any failure (the target is then left as it was).
bool copyDatabase(const QString &database, const QString &target, QString *error = nullptr);

// The backup of the exit dialog: the database copied into the backup folder of
// [CONFIG] DATABFHF (prepared as above, the default folder when it is empty)
// under the time of the copy + ".mdb". Fails when config.ini is missing.
// `target` receives the name written.
bool exitBackup(const QString &database, QString *target = nullptr, QString *error = nullptr);

// Whether `path` is a readable database of this program (it has the settings
// table t_jbsz and no newer version stamp). False with the reason otherwise.
bool isProgramDatabase(const QString &path, QString *error = nullptr);

// Checks a file chosen to restore from against the live database file. Empty
// when it can be used, otherwise the message for the operator: the file is
// missing, is the live database itself, is not a database of this program,
// was written by a newer version of the program, or is damaged.
QString checkRestoreSource(const QString &source, const QString &liveDatabase);

// Restores the database of the data module's session (dm.databasePath())
// from `source`: its content is copied into the live file through SQLite's
// online backup API, as one transaction, so other copies of the program that
// have the file open wait for it and then go on with the restored data. The
// data module's connection is closed
// first; on success it stays closed (the program must be left and logged in
// again). On failure the live file is as it was and the connection is
// reopened; false with the reason. The restore of the program goes through
// restoreDatabase, which takes the safety copy under the same lock.
bool replaceDatabase(Tt_dm &dm, const QString &source, QString *error = nullptr);

// The restore with its safety copy: as replaceDatabase, and under the same
// exclusive lock, taken before anything is copied, the live file is first
// copied to safetyCopy (a file of that name replaced). So the safety copy
// holds everything other program copies committed before the restore and
// nothing can commit between the two. safetyCopied is called once the copy
// is in place (the form changes its wait text). A failed safety copy
// restores nothing.
bool restoreDatabase(Tt_dm &dm, const QString &source, const QString &safetyCopy,
                     const std::function<void()> &safetyCopied = {}, QString *error = nullptr);

// Compacts the database file in place with VACUUM on a connection of its
// own: one transaction that other connections wait for, after which they
// see the same data in the smaller file. False with the reason when the file
// is missing or the compaction fails (the file is then as it was).
bool CompactDataFile(const QString &path, QString *error = nullptr);

// Removes our temporary files that a crash or a kill left beside the
// database file and in the backup folder (see SqliteFile::removeLeftovers).
// Run at program start.
void removeLeftoverTempFiles();

} // namespace DatabaseFiles
