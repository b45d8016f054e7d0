#pragma once
#include <QString>

// The shop name kept in config.ini [DATAQUIV] DANWEIMINGCHENG as Base64 of its
// GBK text; a missing key gives the empty text. ReadShopName throws
// Base64Error when the stored value is not Base64.
QString ReadShopName();
bool WriteShopName(const QString &name); // false when config.ini cannot be written

// The shop's name as printed documents carry it: the name of config.ini (the
// one the receipts print), else the company name of the settings row
// t_jbsz, else the main window's shop title; empty when none is set. A name
// that is not valid Base64 counts as not set.
QString PrintedShopName();
