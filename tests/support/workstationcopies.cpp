/*
 * Runs the test executable again in a given program folder through MEROVAN_HOME, and serves the
 * "--id" request in that child by printing its workstation id. idIn() pairs with
 * answerIdRequest(): the parent starts "--id", waits, and reads the printed line.
 */
#include "workstationcopies.h"

#include "platform/workstation.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace WorkstationCopies {

QProcess *start(const QString &folder, const QStringList &arguments)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MEROVAN_HOME"), folder);
    p->setProcessEnvironment(env);
    // Only stderr is forwarded; stdout stays readable by the parent.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), arguments);
    return p;
}

QString idIn(const QString &folder)
{
    QProcess *p = start(folder, {QStringLiteral("--id")});
    // If the child does not finish in 30 seconds, whatever output it has given is read anyway,
    // possibly an empty id.
    p->waitForFinished(30000);
    const QString id = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    delete p;
    return id;
}

bool answerIdRequest(int argc, char **argv)
{
    if (argc < 2 || qstrcmp(argv[1], "--id") != 0)
        return false;
    // An application object exists while Workstation::id() is computed.
    QCoreApplication app(argc, argv);
    std::printf("%s\n", Workstation::id().toUtf8().constData());
    return true;
}

} // namespace WorkstationCopies
