#pragma once
#include <QString>

// The program folder: where config.ini, the default database, prints/, sound/
// and doc/ live. It is the executable's folder unless MEROVAN_HOME names another.
namespace ProgramFolder {
QString path();
QString filePath(const QString &name);
}
