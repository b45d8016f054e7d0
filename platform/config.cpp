#include "platform/config.h"

#include "platform/programfolder.h"

#include <QFile>

namespace Config {

QString path() { return ProgramFolder::filePath(QStringLiteral("config.ini")); }

IniFile ini() { return IniFile(path()); }

bool exists() { return QFile::exists(path()); }

} // namespace Config
