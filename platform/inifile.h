#pragma once
#include <QString>
#include <QStringList>

// An INI file with the behaviour of the Windows profile functions that
// config.ini was written for: sections and keys compared without regard to
// case, lines kept in their order (comments and foreign lines too, byte for
// byte even when they are not GBK), values read raw and trimmed, no escaping,
// text in GBK with CR LF line ends. A file that is valid UTF-8 (with or
// without a byte-order mark) is read and written as UTF-8, the mark kept; a
// GBK file that must store a character GBK lacks becomes UTF-8. Every call
// reads the file afresh, so two objects on one file never disagree; the first
// write creates a missing file, readable by its owner only.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool fileExists() const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    // "0" is false, any other number true; absent or not a number gives def.
    bool readBool(const QString &section, const QString &key, bool def = true) const;
    double readFloat(const QString &section, const QString &key, double def = 0) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList readSection(const QString &section) const; // the key names

    // A write replaces the whole file or leaves it as it was (full disk, no
    // permission, a file that cannot be read): false then. A line break in a
    // value is written as a space, so one value stays one line.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);

private:
    QStringList readLines() const;

    QString m_path;
};
