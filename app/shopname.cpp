#include "app/shopname.h"

#include "common/sharedroutines.h"
#include "platform/config.h"

QString ReadShopName()
{
    return DecodeBase64(Config::ini().readString(QStringLiteral("DATAQUIV"), QStringLiteral("DANWEIMINGCHENG")));
}

bool WriteShopName(const QString &name)
{
    IniFile ini = Config::ini();
    return ini.writeString(QStringLiteral("DATAQUIV"), QStringLiteral("DANWEIMINGCHENG"), EncodeBase64(name));
}
