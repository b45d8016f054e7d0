#include "platform/inifile.h"

#include "common/gbktext.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

const QByteArray Utf8Bom("\xEF\xBB\xBF");

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

bool fitsGbk(const QString &text)
{
    return Gbk::decode(Gbk::encode(text)) == text;
}

// The file's lines as bytes, and as text for matching. A line that is not
// changed is written back byte for byte, so text in another encoding (a
// comment saved by another editor) survives a write.
//
// The file is GBK unless it is valid UTF-8 as a whole or starts with a
// byte-order mark, as the editors of Linux save it; it is written back in the
// encoding it was read in, the mark kept. A GBK file that must hold a
// character GBK lacks is rewritten as UTF-8, so nothing is saved as "?".
struct Lines
{
    QList<QByteArray> raw;
    QStringList text;
    bool utf8 = false;
    bool bom = false;

    QString decode(const QByteArray &line) const { return utf8 ? QString::fromUtf8(line) : Gbk::decode(line); }
    QByteArray encode(const QString &t) const { return utf8 ? t.toUtf8() : Gbk::encode(t); }

    void makeRoomFor(const QString &t)
    {
        if (utf8 || fitsGbk(t))
            return;
        // A line that is already UTF-8 (another editor's comment) stays.
        for (QByteArray &line : raw)
            if (!isUtf8(line))
                line = Gbk::decode(line).toUtf8();
        utf8 = true;
    }
    void set(int i, const QString &t)
    {
        makeRoomFor(t);
        text[i] = t;
        raw[i] = encode(t);
    }
    void insert(int i, const QString &t)
    {
        makeRoomFor(t);
        text.insert(i, t);
        raw.insert(i, encode(t));
    }
    void append(const QString &t) { insert(text.size(), t); }
    void removeAt(int i)
    {
        text.removeAt(i);
        raw.removeAt(i);
    }
};

// GBK trail bytes are 0x40 and above, so CR and LF always end a line. A
// missing file gives no lines; a file that exists but cannot be read gives
// false, so that a write never replaces settings it could not see.
bool readFile(const QString &path, Lines *lines)
{
    *lines = Lines();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    if (bytes.startsWith(Utf8Bom)) {
        bytes.remove(0, Utf8Bom.size());
        lines->utf8 = lines->bom = true;
    } else {
        lines->utf8 = !isAscii(bytes) && isUtf8(bytes);
    }
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    lines->raw = bytes.split('\n');
    if (!lines->raw.isEmpty() && lines->raw.last().isEmpty())
        lines->raw.removeLast();
    for (const QByteArray &l : lines->raw)
        lines->text << lines->decode(l);
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder at all; that is no failure of ours.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// The whole file or nothing: the text goes into a temporary file beside it,
// which is synced and then renamed over the old one, and the folder synced.
// Any failure removes the temporary file and leaves the old one as it was.
// A new file is readable by its owner only, as it may hold a password; an
// existing one keeps its permissions and owner.
bool writeFile(const QString &path, const Lines &lines)
{
    QByteArray bytes = lines.bom ? Utf8Bom : QByteArray();
    for (const QByteArray &l : lines.raw)
        bytes += l + "\r\n";

    // Behind a symbolic link, the file it points to is replaced.
    const QFileInfo link(path);
    const QString target = link.exists() ? link.canonicalFilePath() : link.isSymLink() ? link.symLinkTarget() : path;
    const QFileInfo info(target);
    const QByteArray finalName = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray tempName = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";

    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0)
        return false;
    struct stat old;
    if (::stat(finalName.constData(), &old) == 0) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give the file away; anyone else keeps it as theirs.
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tempName.constData(), finalName.constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    return syncFolder(folder);
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::fileExists() const { return QFile::exists(m_path); }

QStringList IniFile::readLines() const
{
    Lines lines;
    readFile(m_path, &lines);
    return lines.text;
}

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
    Lines lines;
    if (!readFile(m_path, &lines))
        return false;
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
    Lines lines;
    if (!readFile(m_path, &lines))
        return false;
    int header, end;
    findSection(lines.text, section, &header, &end);
    const int at = header >= 0 ? findKey(lines.text, header, end, key) : -1;
    if (at < 0)
        return true;
    lines.removeAt(at);
    return writeFile(m_path, lines);
}
