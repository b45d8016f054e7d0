#include "platform/inifile.h"

#include "common/gbktext.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// The key of a "key=value" line, or an empty text for any other line.
QString keyOf(const QString &line, QString *value = nullptr)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return QString();
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return QString();
    if (value) {
        QString v = t.mid(eq + 1).trimmed();
        // The profile functions drop one pair of enclosing quotes.
        if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return t.left(eq).trimmed();
}

// Line range [begin, end) of a section's body; begin = -1 when the section is absent.
void findSection(const QStringList &lines, const QString &section, int *header, int *end)
{
    *header = -1;
    *end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (!isSectionLine(lines.at(i), &name))
            continue;
        if (*header >= 0) {
            *end = i;
            return;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            *header = i;
    }
}

int findKey(const QStringList &lines, int header, int end, const QString &key, QString *value = nullptr)
{
    for (int i = header + 1; i < end; ++i) {
        QString v;
        if (keyOf(lines.at(i), &v).compare(key, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = v;
            return i;
        }
    }
    return -1;
}

// The file's lines as bytes, and as text for matching. A line that is not
// changed is written back byte for byte, so text that is not GBK (a comment
// saved by another editor) survives a write.
struct Lines
{
    QList<QByteArray> raw;
    QStringList text;

    void set(int i, const QString &t)
    {
        text[i] = t;
        raw[i] = Gbk::encode(t);
    }
    void insert(int i, const QString &t)
    {
        text.insert(i, t);
        raw.insert(i, Gbk::encode(t));
    }
    void append(const QString &t) { insert(text.size(), t); }
    void removeAt(int i)
    {
        text.removeAt(i);
        raw.removeAt(i);
    }
};

// GBK trail bytes are 0x40 and above, so CR and LF always end a line.
Lines readFile(const QString &path)
{
    Lines lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    QByteArray bytes = f.readAll();
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    lines.raw = bytes.split('\n');
    if (!lines.raw.isEmpty() && lines.raw.last().isEmpty())
        lines.raw.removeLast();
    for (const QByteArray &l : lines.raw)
        lines.text << Gbk::decode(l);
    return lines;
}

bool writeFile(const QString &path, const Lines &lines)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QByteArray &l : lines.raw)
        bytes += l + "\r\n";
    f.write(bytes);
    return f.commit();
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::fileExists() const { return QFile::exists(m_path); }

QStringList IniFile::readLines() const { return readFile(m_path).text; }

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, &header, &end);
    if (header < 0)
        return def;
    QString value;
    return findKey(lines, header, end, key, &value) >= 0 ? value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double v = readString(section, key).toDouble(&ok);
    return ok ? v : def;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, &header, &end);
    return header >= 0 && findKey(lines, header, end, key) >= 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    int header, end;
    findSection(readLines(), section, &header, &end);
    return header >= 0;
}

QStringList IniFile::readSection(const QString &section) const
{
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, &header, &end);
    QStringList keys;
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        const QString k = keyOf(lines.at(i));
        if (!k.isEmpty())
            keys << k;
    }
    return keys;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &rawValue)
{
    // A line break inside a value would start a line of its own, which could
    // name any section or key: typed text never changes other settings.
    QString value = rawValue;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Lines lines = readFile(m_path);
    int header, end;
    findSection(lines.text, section, &header, &end);
    const QString entry = key + QLatin1Char('=') + value;
    if (header < 0) {
        if (!lines.text.isEmpty() && !lines.text.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
        return writeFile(m_path, lines);
    }
    const int at = findKey(lines.text, header, end, key);
    if (at >= 0) {
        // Keep the key's own spelling.
        lines.set(at, keyOf(lines.text.at(at)) + QLatin1Char('=') + value);
    } else {
        int insertAt = end;
        while (insertAt > header + 1 && lines.text.at(insertAt - 1).trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, entry);
    }
    return writeFile(m_path, lines);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    Lines lines = readFile(m_path);
    int header, end;
    findSection(lines.text, section, &header, &end);
    const int at = header >= 0 ? findKey(lines.text, header, end, key) : -1;
    if (at < 0)
        return true;
    lines.removeAt(at);
    return writeFile(m_path, lines);
}
