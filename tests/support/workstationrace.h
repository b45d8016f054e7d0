#pragma once
// Races between workstations on one database file. Each other workstation is
// this test program started again as a child ("--child ROLE ARGS..."), with a
// program folder (and so a workstation id) of its own. The children say
// "ready" when they have done what comes before the race, and all start
// together when the test says "go" to every one of them: one barrier, no
// sleeps.
//
//   test:   WorkstationRace race;
//           race.start({{"edit", db}, {"deposit", db}});
//           QVERIFY(race.allReady());
//           race.go();
//           QVERIFY(race.finished());   // every child exited 0
//   child:  ... prepare ...; waitForGo(); ... race ...; return 0;
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class WorkstationRace
{
public:
    WorkstationRace() = default;
    ~WorkstationRace();
    WorkstationRace(const WorkstationRace &) = delete;
    WorkstationRace &operator=(const WorkstationRace &) = delete;

    // Starts one child per argument list.
    void start(const QList<QStringList> &children);
    // Every child said "ready" within the time.
    bool allReady(int timeoutMs = 60000);
    // Lets every child go at once.
    void go();
    // Every child ended with exit code 0 within the time.
    bool finished(int timeoutMs = 120000);
    // What a child printed after "ready" (and its error output, for a failing test).
    QByteArray output(int child) const;

private:
    struct Child
    {
        std::unique_ptr<QTemporaryDir> folder;
        std::unique_ptr<QProcess> process;
        QByteArray output;
    };
    std::vector<Child> m_children;
};

// In the child: says "ready" and waits until the test says "go".
void waitForGo();
