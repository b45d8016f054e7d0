#pragma once
#include "platform/inifile.h"

class QWidget;

// config.ini of the program folder, the per-workstation settings.
namespace Config {
QString path();
// The file; a save that leaves a mail password in it makes it readable by
// its owner only.
IniFile ini();
// Some features (template printing, the settlement key, spoken amounts) do
// nothing when the file is missing, so callers need to ask.
bool exists();

// Settings the operator chose (a search field, a path, a tick): written at
// once; a save that fails (full disk, no permission) is said to the operator
// and gives false, the file keeping its old contents.
bool remember(const QString &section, const QString &key, const QString &value, QWidget *parent = nullptr);
bool rememberBool(const QString &section, const QString &key, bool value, QWidget *parent = nullptr);
// The operator's message of a failed save, for writers of several keys.
void saveFailed(QWidget *parent = nullptr);
}
