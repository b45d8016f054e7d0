#pragma once
#include "platform/inifile.h"

// config.ini of the program folder, the per-workstation settings.
namespace Config {
QString path();
IniFile ini();
// Some features (template printing, the settlement key, spoken amounts) do
// nothing when the file is missing, so callers need to ask.
bool exists();
}
