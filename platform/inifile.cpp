#include "platform/inifile.h"

#include "common/gbktext.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLockFile>
#include <QTextCodec>

#include <functional>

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

// A line of GBK bytes that decodes and encodes back unchanged.
bool isGbk(const QByteArray &line)
{
    return Gbk::encode(Gbk::decode(line)) == line;
}

// Text that reads as Chinese: besides ASCII only CJK characters, their
// punctuation and full-width forms, kana and Hangul. Short GBK text is often
// valid UTF-8 too ("值" is D6 B5), but then reads as Hebrew, Cyrillic or
// Latin letters, never as this.
bool readsAsChinese(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80 || c.isSurrogate() || (u >= 0x2000 && u <= 0x206F) || (u >= 0x3000 && u <= 0x30FF)
            || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
            continue;
        return false;
    }
    return true;
}

// A non-ASCII line that is UTF-8 beyond doubt: valid UTF-8 that reads as Chinese.
bool isUtf8Text(const QByteArray &line)
{
    return isUtf8(line) && readsAsChinese(QString::fromUtf8(line));
}

// The file's lines as bytes, and as text for matching. A line that is not
// changed is written back byte for byte, so text in another encoding (a
// comment saved by another editor) survives a write.
//
// Each line is decoded on its own, so one line pasted from an older file
// garbles no other. The file as a whole is UTF-8 when it starts with a
// byte-order mark or when at least as many of its non-ASCII lines are UTF-8
// text as are not; then every valid UTF-8 line is read as UTF-8, any other
// as GBK, and a write turns its GBK lines into UTF-8 too. In a GBK file a
// line is UTF-8 only when it is UTF-8 text beyond doubt. A GBK file is
// written back as GBK, unless it must hold a character GBK lacks: then it
// becomes UTF-8, so nothing is saved as "?".
struct Lines
{
    QList<QByteArray> raw;
    QStringList text;
    bool utf8 = false;
    bool bom = false;

    QString decode(const QByteArray &line) const
    {
        if (isAscii(line) || (utf8 ? isUtf8(line) : isUtf8Text(line)))
            return QString::fromUtf8(line);
        return Gbk::decode(line);
    }
    QByteArray encode(const QString &t) const { return utf8 ? t.toUtf8() : Gbk::encode(t); }

    // Lines read as GBK become UTF-8; lines that are neither stay as they are.
    void convertToUtf8()
    {
        for (int i = 0; i < raw.size(); ++i) {
            const QByteArray asUtf8 = text.at(i).toUtf8();
            if (raw.at(i) != asUtf8 && isGbk(raw.at(i)))
                raw[i] = asUtf8;
        }
        utf8 = true;
    }
    void makeRoomFor(const QString &t)
    {
        if (!utf8 && !fitsGbk(t))
            convertToUtf8();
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
        lines->bom = true;
    }
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    lines->raw = bytes.split('\n');
    if (!lines->raw.isEmpty() && lines->raw.last().isEmpty())
        lines->raw.removeLast();
    int utf8Lines = 0, otherLines = 0;
    for (const QByteArray &l : lines->raw)
        if (!isAscii(l))
            ++(isUtf8Text(l) ? utf8Lines : otherLines);
    lines->utf8 = lines->bom || (utf8Lines > 0 && utf8Lines >= otherLines);
    for (const QByteArray &l : lines->raw)
        lines->text << lines->decode(l);
    if (lines->utf8 && otherLines > 0)
        lines->convertToUtf8();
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

// The file a write replaces: behind a symbolic link, the file it points to.
QFileInfo writtenFile(const QString &path)
{
    const QFileInfo link(path);
    return QFileInfo(link.exists() ? link.canonicalFilePath() : link.isSymLink() ? link.symLinkTarget() : path);
}

// Our temporary files beside the file are ".<name>.XXXXXX"; the lock that
// orders the writers of several program copies is ".<name>.lock".
QString tempPattern(const QFileInfo &file)
{
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".XXXXXX");
}

QString lockName(const QFileInfo &file)
{
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock");
}

// A writer waits this long for another copy of the program to finish its write.
constexpr int LockWaitMs = 10000;

// The whole file or nothing: the text goes into a temporary file beside it,
// which is synced and then renamed over the old one, and the folder synced
// (without durable, neither is synced: the rename alone keeps the file whole).
// Any failure removes the temporary file and leaves the old one as it was.
// A new file is readable by its owner only, as it may hold a password; an
// existing one keeps its permissions and owner, except that ownerOnly takes
// the group's and others' rights away.
bool writeFile(const QFileInfo &info, const Lines &lines, bool ownerOnly, bool durable)
{
    QByteArray bytes = lines.bom ? Utf8Bom : QByteArray();
    for (const QByteArray &l : lines.raw)
        bytes += l + "\r\n";

    const QByteArray finalName = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray tempName = QFile::encodeName(tempPattern(info));

    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0)
        return false;
    struct stat old;
    if (::stat(finalName.constData(), &old) == 0) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give the file away; anyone else keeps it as theirs.
        }
        ::fchmod(fd, old.st_mode & (ownerOnly ? 07700 : 07777));
    }
    bool ok = writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tempName.constData(), finalName.constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    return !durable || syncFolder(folder);
}

// Sets key=value in the section, adding the section or the key where missing.
void setValue(Lines &lines, const QString &section, const QString &key, const QString &value)
{
    int header, end;
    findSection(lines.text, section, &header, &end);
    const QString entry = key + QLatin1Char('=') + value;
    if (header < 0) {
        if (!lines.text.isEmpty() && !lines.text.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
        return;
    }
    const int at = findKey(lines.text, header, end, key);
    if (at >= 0) {
        // Keep the key's own spelling.
        lines.set(at, keyOf(lines.text.at(at)) + QLatin1Char('=') + value);
        return;
    }
    int insertAt = end;
    while (insertAt > header + 1 && lines.text.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, entry);
}

// A line break inside a value would start a line of its own, which could
// name any section or key: typed text never changes other settings.
QString oneLine(QString value)
{
    return value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Reads the file, lets edit change its lines and writes it back, all under
// the lock; edit returns false when there is nothing to write.
bool changeFile(const QString &path, const IniFile::Keys &secrets, bool durable,
                const std::function<bool(Lines &)> &edit)
{
    const QFileInfo file = writtenFile(path);
    // Two copies of the program saving at once would each write the file as
    // they read it and lose the other's key: the read and the write happen
    // under one lock.
    QLockFile lock(lockName(file));
    if (!lock.tryLock(LockWaitMs))
        return false;
    Lines lines;
    if (!readFile(file.absoluteFilePath(), &lines))
        return false;
    if (!edit(lines))
        return true;
    bool secret = false;
    for (const auto &key : secrets) {
        int header, end;
        findSection(lines.text, key.first, &header, &end);
        QString value;
        if (header >= 0 && findKey(lines.text, header, end, key.second, &value) >= 0 && !value.isEmpty())
            secret = true;
    }
    return writeFile(file, lines, secret, durable);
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
    const QString value = oneLine(rawValue);
    return changeFile(m_path, m_secrets, m_durable, [&](Lines &lines) {
        setValue(lines, section, key, value);
        return true;
    });
}

QString IniFile::writeStringIfAbsent(const QString &section, const QString &key, const QString &value)
{
    QString stored;
    const bool ok = changeFile(m_path, m_secrets, m_durable, [&](Lines &lines) {
        int header, end;
        findSection(lines.text, section, &header, &end);
        if (header >= 0 && findKey(lines.text, header, end, key, &stored) >= 0 && !stored.isEmpty())
            return false;
        stored = value;
        setValue(lines, section, key, value);
        return true;
    });
    return ok ? stored : QString();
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
    return changeFile(m_path, m_secrets, m_durable, [&](Lines &lines) {
        int header, end;
        findSection(lines.text, section, &header, &end);
        const int at = header >= 0 ? findKey(lines.text, header, end, key) : -1;
        if (at < 0)
            return false;
        lines.removeAt(at);
        return true;
    });
}

bool IniFile::writeValues(const QString &section, const QVector<QPair<QString, QString>> &values)
{
    const auto edit = [&](Lines &lines) {
        bool changed = false;
        for (const auto &kv : values) {
            const QString value = oneLine(kv.second);
            int header, end;
            findSection(lines.text, section, &header, &end);
            QString stored;
            if (header >= 0 && findKey(lines.text, header, end, kv.first, &stored) >= 0 && stored == value)
                continue;
            setValue(lines, section, kv.first, value);
            changed = true;
        }
        return changed;
    };
    // Most saves find every value stored already (a grid's layout saved as
    // it was read, at every close): that is seen without the lock, whose
    // file is created and synced. Any change is read again under the lock.
    Lines current;
    if (readFile(writtenFile(m_path).absoluteFilePath(), &current) && !edit(current))
        return true;
    return changeFile(m_path, m_secrets, m_durable, edit);
}

QVector<QPair<QString, QString>> IniFile::readValues(const QString &section) const
{
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, &header, &end);
    QVector<QPair<QString, QString>> values;
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        QString v;
        const QString k = keyOf(lines.at(i), &v);
        if (!k.isEmpty())
            values.append({k, v});
    }
    return values;
}

void IniFile::removeLeftovers() const
{
    const QFileInfo file = writtenFile(m_path);
    QLockFile lock(lockName(file));
    if (!lock.tryLock(LockWaitMs))
        return;
    // Under the lock no copy of the program is writing, so every temporary
    // file of ours is one that a crash or a kill left.
    const QString prefix = QStringLiteral(".") + file.fileName() + QStringLiteral(".");
    QDir folder(file.absolutePath());
    const QStringList names = folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        folder.remove(name);
}
