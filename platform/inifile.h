#pragma once
#include <QString>
#include <QPair>
#include <QStringList>
#include <QVector>

// An INI file with the behaviour of the Windows profile functions that
// config.ini was written for: sections and keys compared without regard to
// case, lines kept in their order (comments and foreign lines too, byte for
// byte even when they are not GBK), values read raw and trimmed, no escaping,
// text in GBK with CR LF line ends. Each line is decoded on its own (UTF-8
// when it is valid UTF-8, else GBK); a file that is mostly UTF-8 (or has a
// byte-order mark) is written as UTF-8, the mark kept and its GBK lines
// converted; a GBK file that must store a character GBK lacks becomes UTF-8.
// Every call reads the file afresh, so two objects on one file never
// disagree; the first write creates a missing file, readable by its owner only.
//
// Several copies of the program may save into one file at once: each write
// takes the lock ".<name>.lock" beside the file, reads the file again,
// changes its one key and writes, so no copy loses another's key.
class IniFile
{
public:
    using Keys = QVector<QPair<QString, QString>>;  // section, key

    explicit IniFile(const QString &path);

    // Keys that hold a secret (a password): a write that leaves one of them
    // with a value makes the file readable and writable by its owner only.
    void setSecretKeys(const Keys &keys) { m_secrets = keys; }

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
    // Several keys of one section in one write, which happens only when a
    // value differs from the file's (true then too).
    bool writeValues(const QString &section, const QVector<QPair<QString, QString>> &values);
    // The keys and values of a section in the file's order, read at once.
    QVector<QPair<QString, QString>> readValues(const QString &section) const;

    // A file whose loss is harmless (a grid's layout) is still replaced whole
    // through a temporary file and a rename, but not synced to the disk.
    void setDurable(bool durable) { m_durable = durable; }
    // The key's value when it has one; else writes value and gives it. An
    // empty text when the file cannot be written.
    QString writeStringIfAbsent(const QString &section, const QString &key, const QString &value);

    // Removes the temporary files ".<name>.XXXXXX" that a write cut off by a
    // crash left beside the file. Run at program start.
    void removeLeftovers() const;

private:
    QStringList readLines() const;

    QString m_path;
    Keys m_secrets;
    bool m_durable = true;
};
