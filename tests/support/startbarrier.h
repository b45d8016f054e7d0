#pragma once
// Workstations started at one moment, for the race tests: each child process
// says "ready" on its standard output once it has everything prepared and
// then waits for the word on its standard input; the parent gives the word
// to all of them at once, after every one is ready. No sleeps: the children
// meet at the barrier however slowly each of them started.
#include <QList>

class QProcess;

namespace StartBarrier {

// In the child: says "ready" and waits for the parent's word.
void wait();

// In the parent: waits until every child has said "ready" (false when one
// did not within timeoutMs or ended), then releases them all together.
bool release(const QList<QProcess *> &children, int timeoutMs = 60000);

} // namespace StartBarrier
