#pragma once
#include <QString>
#include <QStringList>

// Says the amounts of a settled sale aloud (SpokenAmounts) on a thread of its
// own, so the posting, the receipt and the closing of the settlement dialog
// never wait for the speaker. Announcements are spoken one after the other in
// the order they were started, never mixed, each with the texts it was given;
// the thread and its queue live until the program ends.
namespace Announcer {

// Reads the workstation's voice options and queues what to say: nothing
// without config.ini or with [SALE] YUNYIN off; the female clips when
// YUNYINNV is on, otherwise the male ones; YUNYINWEISHU decimals.
void announce(const QString &received, const QString &change);

// The files (and empty pauses) an announcement plays under the current options;
// empty when nothing is said.
QStringList plan(const QString &received, const QString &change);

// Tests: waits until every queued announcement has been spoken.
bool waitUntilIdle(int timeoutMs = 10000);

} // namespace Announcer
