/*
 * Resolves the program folder: the non-empty MEROVAN_HOME made absolute, else the executable's
 * folder once an application exists, else the working directory.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {

QString path()
{
    const QByteArray home = qgetenv("MEROVAN_HOME");
    if (!home.isEmpty())
        return QDir(QString::fromLocal8Bit(home)).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString filePath(const QString &name)
{
    return QDir(path()).filePath(name);
}

} // namespace ProgramFolder
