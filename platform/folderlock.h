#pragma once
#include <QString>

// One running copy of the program per program folder. The folder is the
// copy's workstation: its config.ini, its open slip in the shared database
// (kept under the workstation id of that config.ini), its output.txt and its
// devices. A second copy on the same folder would show and post the first
// one's slip, so it must not start.
//
// The lock is an flock() on the file merovan.lock in the folder, held through
// an open descriptor for as long as this object lives. The kernel drops it
// when the process ends in any way (a crash or SIGKILL included), so a copy
// that died leaves no lock behind: the file itself stays and means nothing.
// The descriptor is closed on exec, so a program this copy starts (a
// calculator, a browser) never keeps the folder locked after it ends.
// The file holds the process id and host name of the copy holding it, for
// the message of the copy that is refused.
class FolderLock
{
public:
    enum class State { Unlocked, Locked, HeldByAnother, Failed };

    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock without waiting. Locked when this object holds it (also
    // when it held it already); HeldByAnother when another open of the file
    // holds it (another process, or another FolderLock); Failed when the file
    // cannot be made or locked (error() says why, in Chinese).
    State tryLock();
    State state() const { return m_state; }

    QString folder() const { return m_folder; }
    QString filePath() const;
    // The copy holding the lock as its file names it ("进程 1234，主机 shop1"),
    // empty when the file names none. Read by tryLock when it is refused.
    QString holder() const { return m_holder; }
    QString error() const { return m_error; }

    static QString fileName();

private:
    QString m_folder;
    int m_fd = -1;
    State m_state = State::Unlocked;
    QString m_holder;
    QString m_error;
};
