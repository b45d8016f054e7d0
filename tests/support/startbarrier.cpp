/*
 * Implements both sides of a start barrier: the child prints "ready" and blocks on a line from
 * stdin, and the parent reads each child's stdout until "ready", then writes "go" to all.
 */
#include "startbarrier.h"

#include <QProcess>

#include <cstdio>

namespace StartBarrier {

void wait()
{
    std::printf("ready\n");
    std::fflush(stdout);
    char word[16];
    // The word is not checked; any line or end of input ends the wait.
    if (!std::fgets(word, sizeof word, stdin))
        return;
}

bool release(const QList<QProcess *> &children, int timeoutMs)
{
    for (QProcess *child : children) {
        QByteArray said;
        // Reads may deliver partial lines, so output is gathered until the whole "ready\n" has
        // arrived.
        while (!said.contains("ready\n")) {
            // The timeout applies to each wait for data, not to the whole release.
            if (!child->waitForReadyRead(timeoutMs))
                return false;
            said += child->readLine();
        }
    }
    for (QProcess *child : children)
        child->write("go\n");
    for (QProcess *child : children)
        child->waitForBytesWritten(timeoutMs);
    return true;
}

} // namespace StartBarrier
