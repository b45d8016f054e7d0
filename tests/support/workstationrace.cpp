/*
 * Starts child copies of the test program, each with a temporary program folder of its own, and
 * holds them at a barrier. The order is start(), allReady(), go(), finished(). Lines a child
 * prints before "ready" and its whole stdout after the race gather in that child's output. The
 * destructor kills any child still running.
 */
#include "workstationrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstring>

WorkstationRace::~WorkstationRace()
{
    // Each Child then destroys its process before its folder, since process is declared after
    // folder, so the folder is removed only once the process is gone.
    for (Child &c : m_children)
        if (c.process->state() != QProcess::NotRunning) {
            c.process->kill();
            c.process->waitForFinished(5000);
        }
}

void WorkstationRace::start(const QList<QStringList> &children)
{
    for (const QStringList &args : children) {
        Child c;
        c.folder = std::make_unique<QTemporaryDir>();
        c.process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MEROVAN_HOME"), c.folder->path());
        c.process->setProcessEnvironment(env);
        c.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // "--child" is put before the role arguments, e.g. {"edit", db} becomes "--child edit db".
        c.process->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
        m_children.push_back(std::move(c));
    }
}

bool WorkstationRace::allReady(int timeoutMs)
{
    // One timer for all children, so timeoutMs bounds the whole wait, not each child's.
    QElapsedTimer t;
    t.start();
    for (Child &c : m_children) {
        for (;;) {
            if (c.process->canReadLine()) {
                const QByteArray line = c.process->readLine().trimmed();
                if (line == "ready")
                    break;
                // Lines before "ready" are kept so a failing child's messages can still be shown.
                c.output += line + '\n';
                continue;
            }
            // A child that exited before "ready" fails at once instead of waiting out the timeout.
            if (c.process->state() == QProcess::NotRunning || t.elapsed() > timeoutMs)
                return false;
            // Short polls keep the exit and timeout checks above running regularly.
            c.process->waitForReadyRead(100);
        }
    }
    return true;
}

void WorkstationRace::go()
{
    for (Child &c : m_children) {
        c.process->write("go\n");
        c.process->waitForBytesWritten(5000);
    }
}

bool WorkstationRace::finished(int timeoutMs)
{
    bool ok = true;
    for (Child &c : m_children) {
        // The timeout is per child here, so the total wait can reach timeoutMs times the number of
        // children.
        if (c.process->state() != QProcess::NotRunning && !c.process->waitForFinished(timeoutMs))
            ok = false;
        c.output += c.process->readAllStandardOutput();
        // A crash, a kill or any nonzero exit code makes the result false, even when the wait
        // succeeded.
        ok = ok && c.process->exitStatus() == QProcess::NormalExit && c.process->exitCode() == 0;
    }
    return ok;
}

QByteArray WorkstationRace::output(int child) const
{
    // An index out of range gives an empty array.
    return child >= 0 && child < int(m_children.size()) ? m_children[child].output : QByteArray();
}

void waitForGo()
{
    std::puts("ready");
    std::fflush(stdout);
    char line[16] = {};
    // Lines other than "go" are skipped; end of input also ends the wait.
    while (std::fgets(line, sizeof line, stdin) && std::strncmp(line, "go", 2) != 0) {
    }
}
