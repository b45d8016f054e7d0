/*
 * Reads and writes the shop name as Base64 in config.ini, and picks the printed name from three
 * sources in turn, taking the first one that is non-empty after trimming.
 */
#include "app/shopname.h"

#include "common/sharedroutines.h"
#include "platform/config.h"
#include "platform/sqlexec.h"

QString ReadShopName()
{
    return DecodeBase64(Config::ini().readString(QStringLiteral("DATAQUIV"), QStringLiteral("DANWEIMINGCHENG")));
}

bool WriteShopName(const QString &name)
{
    IniFile ini = Config::ini();
    return ini.writeString(QStringLiteral("DATAQUIV"), QStringLiteral("DANWEIMINGCHENG"), EncodeBase64(name));
}

QString PrintedShopName()
{
    QString name;
    try {
        name = ReadShopName().trimmed();
    } catch (const Base64Error &) {
        name.clear();
    }
    if (name.isEmpty())
        name = Sql::scalar(QStringLiteral("select DANWEIMINGCHEN from t_jbsz limit 1")).toString().trimmed();
    if (name.isEmpty())
        name = Config::ini().readString(QStringLiteral("DATAQUIV"), QStringLiteral("POSBIAOTI")).trimmed();
    return name;
}
