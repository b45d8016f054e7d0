#pragma once
#include <QDateTime>
#include <QString>

class Tt_dm;

// Backups, restore and compaction of the database file. No widgets here.
//
// Every copy of a database is made with VACUUM INTO on a connection of its
// own, opened read-only on the file: the copy is a consistent snapshot of the
// committed data even while the program's connection (or another workstation)
// is writing, and it never depends on statements left open on "con1". Files
// that replace the live database are written beside it and renamed into
// place, so the database file is either the old one or the new one, never
// half of each.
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
// replacing a file of that name. False with the reason on any failure (the
// target is then left as it was).
bool copyDatabase(const QString &database, const QString &target, QString *error = nullptr);

// The backup of the exit dialog: the database copied into the backup folder of
// [CONFIG] DATABFHF (prepared as above, the default folder when it is empty)
// under the time of the copy + ".mdb". Fails when config.ini is missing.
// `target` receives the name written.
bool exitBackup(const QString &database, QString *target = nullptr, QString *error = nullptr);

// Whether `path` is a readable database of this program (it has the settings
// table t_jbsz). False with the reason otherwise.
bool isProgramDatabase(const QString &path, QString *error = nullptr);

// Checks a file chosen to restore from against the live database file. Empty
// when it can be used, otherwise the message for the operator: the file is
// missing, is the live database itself, or is not a database of this program.
QString checkRestoreSource(const QString &source, const QString &liveDatabase);

// Replaces the database of the data module's session (dm.databasePath()) by a
// consistent copy of `source`. Closes the connection first. On success the
// connection stays closed: the program must be left and logged in again. On
// failure the previous database is in place again (put back from
// `safetyCopy` when the file itself was damaged) and the connection reopened;
// false with the reason.
bool replaceDatabase(Tt_dm &dm, const QString &source, const QString &safetyCopy, QString *error = nullptr);

// Compacts the database file in place: a compacted copy is written beside it
// and renamed over it. The caller closes the program's connection first (a
// connection left open would keep writing to the replaced file). False with
// the reason when the copy or the rename fails; the file is untouched then.
bool CompactDataFile(const QString &path, QString *error = nullptr);

} // namespace DatabaseFiles
