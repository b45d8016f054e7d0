/*
 * Reads and writes the program folder's config.ini. ini() opens the file with one key marked as
 * secret. remember and rememberBool write one setting each and, when the write reports failure,
 * show the operator a warning through saveFailed and return false.
 */
#include "platform/config.h"

#include "platform/dialogs.h"
#include "platform/programfolder.h"

#include <QFile>

namespace Config {

QString path() { return ProgramFolder::filePath(QStringLiteral("config.ini")); }

IniFile ini()
{
    // Each call builds a new IniFile for the path, so every remember and rememberBool works on its
    // own instance.
    IniFile file(path());
    // The mail password of the maker's services.
    file.setSecretKeys({{QStringLiteral("MAKER"), QStringLiteral("SMTPPASSWORD")}});
    return file;
}

bool exists() { return QFile::exists(path()); }

void saveFailed(QWidget *parent)
{
    Dialogs::message(parent, QStringLiteral("设置未能保存到 config.ini，请检查程序文件夹是否可写！"),
                     Dialogs::applicationTitle(), Dialogs::Icon::Warning);
}

bool remember(const QString &section, const QString &key, const QString &value, QWidget *parent)
{
    if (ini().writeString(section, key, value))
        return true;
    saveFailed(parent);
    return false;
}

bool rememberBool(const QString &section, const QString &key, bool value, QWidget *parent)
{
    if (ini().writeBool(section, key, value))
        return true;
    saveFailed(parent);
    return false;
}

} // namespace Config
