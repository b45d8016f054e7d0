/*
 * Starts the test executable as "--child" copies with their own program folders and runs a
 * reusable barrier: children print "ready" and block on stdin, and releaseTogether() writes "go"
 * only after every one has been read as ready. Lines a child prints before each "ready" are stored
 * in a dynamic property on its QProcess, so outputLines() can return them ahead of the rest of its
 * stdout. idIn() and answerIdRequest() serve the "--id" run.
 */
#include "workstations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <QVariant>

#include "platform/workstation.h"

#include <cstdio>
#include <cstdlib>

namespace Workstations {

namespace {
const QByteArray Ready = "ready\n";
const QByteArray Go = "go\n";
// Dynamic property name on each child QProcess; it carries lines across rounds of
// releaseTogether() until outputLines() takes them.
const char *const EarlierLines = "workstationLines";
} // namespace

QProcess *start(const QStringList &arguments, const QString &programFolder)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MEROVAN_HOME"), programFolder);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The arguments follow "--child", so main() can send the run to the child's code.
    p->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    return p;
}

void awaitRelease()
{
    std::fputs(Ready.constData(), stdout);
    std::fflush(stdout);
    char line[16];
    // Exiting on end of input keeps a child from running its race after the parent has gone; the
    // code 3 is then its exit code.
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);  // the parent is gone
}

bool releaseTogether(const QList<QProcess *> &children, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The timer is shared, so timeoutMs bounds the wait for all children together.
    for (QProcess *child : children) {
        // What the child wrote before "ready" (its last round's results) is
        // kept for outputLines.
        QStringList earlier = child->property(EarlierLines).toStringList();
        for (;;) {
            // Only complete lines are taken; partial output stays buffered until its line ends.
            while (!child->canReadLine()) {
                if (timer.elapsed() > timeoutMs || child->state() == QProcess::NotRunning)
                    return false;
                child->waitForReadyRead(100);
            }
            const QByteArray line = child->readLine();
            // Only this exact line counts as the barrier; other text, even with "ready" in it, is
            // kept as output.
            if (line == Ready)
                break;
            if (!line.trimmed().isEmpty())
                earlier << QString::fromUtf8(line.trimmed());
        }
        // Stored back even when nothing new came, so the lines of earlier rounds stay in order.
        child->setProperty(EarlierLines, earlier);
    }
    // "go" goes out only after every child has been seen at the barrier, so none starts before the
    // others are waiting.
    for (QProcess *child : children)
        child->write(Go);
    for (QProcess *child : children)
        child->waitForBytesWritten(1000);
    return true;
}

QStringList outputLines(QProcess *child)
{
    // Lines from before each barrier come first, then the rest of stdout; e.g. "a", then "ready",
    // then "b" gives ["a", "b"].
    QStringList out = child->property(EarlierLines).toStringList();
    // Cleared, so a later call does not return the same lines twice.
    child->setProperty(EarlierLines, QStringList());
    for (const QByteArray &line : child->readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QString::fromUtf8(line.trimmed());
    return out;
}

QString idIn(const QString &programFolder)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MEROVAN_HOME"), programFolder);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--id")});
    // After 30 seconds the output is read anyway; a child that hangs gives an empty or partial id.
    p->waitForFinished(30000);
    const QString id = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    delete p;
    return id;
}

bool answerIdRequest(int argc, char **argv)
{
    if (argc < 2 || qstrcmp(argv[1], "--id") != 0)
        return false;
    QCoreApplication app(argc, argv);
    std::printf("%s\n", Workstation::id().toUtf8().constData());
    return true;
}

} // namespace Workstations
