#include "platform/workstation.h"

#include "platform/config.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QUuid>

namespace Workstation {

namespace {

QString machineKey()
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    return machine.isEmpty() ? QStringLiteral("ID") : QStringLiteral("ID-") + QString::fromLatin1(machine);
}

QString s_testId;

} // namespace

void setIdForTests(const QString &id)
{
    s_testId = id;
}

QString id()
{
    if (!s_testId.isEmpty())
        return s_testId;
    // Per config.ini, as tests switch program folders.
    static QHash<QString, QString> known;
    const QString path = QFileInfo(Config::path()).absoluteFilePath();
    const auto found = known.constFind(path);
    if (found != known.constEnd())
        return found.value();

    const QString key = machineKey();
    QString value = Config::ini().readString(QStringLiteral("WORKSTATION"), key);
    // The log-in writes config.ini before any form opens; without the file
    // nothing creates it here, as its absence means something to other settings.
    if (value.isEmpty() && Config::exists()) {
        // Two copies starting at once in one folder agree on the first id written.
        value = Config::ini().writeStringIfAbsent(QStringLiteral("WORKSTATION"), key,
                                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    if (value.isEmpty())
        value = QString::fromLatin1(
            QCryptographicHash::hash((key + QLatin1Char('|') + path).toUtf8(), QCryptographicHash::Sha1).toHex());
    known.insert(path, value);
    return value;
}

} // namespace Workstation
