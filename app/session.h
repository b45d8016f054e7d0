#pragma once
#include <QObject>
#include <QString>

// The logged-in operator and the database of the session. The log-in writes
// it; the main window's status bar shows it (panel 0 the id, 1 the name, 3 the
// database path, 4 the support note); rights checks and every form that
// stores the operator read it. A re-login replaces it; nothing clears it.
class Session : public QObject
{
    Q_OBJECT
public:
    static Session *instance();

    static int userId() { return instance()->m_userId; }        // 0 before any log-in
    static QString userName() { return instance()->m_userName; }
    static QString databasePath() { return instance()->m_path; }
    static QString supportNote() { return instance()->m_note; }
    static bool loggedIn() { return instance()->m_userId != 0 || !instance()->m_userName.isEmpty(); }

    static void start(int userId, const QString &userName, const QString &databasePath,
                      const QString &supportNote);
    // Tests: back to "nobody logged in".
    static void clear();

signals:
    void changed();

private:
    Session() = default;
    int m_userId = 0;
    QString m_userName;
    QString m_path;
    QString m_note;
};
