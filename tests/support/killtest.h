#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// Kill tests: the test runs its own executable again as a child that posts a
// long document in a copy of a prepared database file, printing a mark on
// stdout as each line or step begins. The test kills the child with SIGKILL
// at chosen marks (and at delays after "Commit") and checks after each kill
// that the file is sound and holds either the whole document or none of it.
namespace KillTest {

// The child: prints a mark at once, for the test to wait for.
void tell(const QString &mark);

struct Run
{
    QString label;                           // names the run in the summary line
    QString master;                          // the prepared file, before the posting
    QString work;                            // the copy each child posts in
    QStringList books;                       // queries that show what the posting changes
    QStringList marks;                       // the marks to kill at
    std::function<void(QProcess &)> start;   // starts a child posting in `work`
};

// Posts once whole for the books after the posting, then kills a child at
// each mark and at delays after "Commit". Fails the current test (Qt Test)
// when a file is damaged or half posted, or when no kill landed inside the
// posting.
void killAtEachPoint(const Run &run);

} // namespace KillTest
