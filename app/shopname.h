#pragma once
#include <QString>

// The shop name kept in config.ini [DATAQUIV] DANWEIMINGCHENG as Base64 of its
// GBK text; a missing key gives the empty text. ReadShopName throws
// Base64Error when the stored value is not Base64.
QString ReadShopName();
bool WriteShopName(const QString &name); // false when config.ini cannot be written
