#include "platform/valueorder.h"

#include "platform/gridvalues.h"
#include "platform/sqlexec.h"

#include <sqlite3.h>

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>

#include <cstring>

namespace ValueOrder {

const char *const Function = "valueorder";

Key keyOf(const QVariant &value)
{
    Key k;
    if (value.isNull()) {
        k.kind = 0;
    } else if (GridValues::isNumeric(value)) {
        k.kind = 1;
        k.number = value.toDouble();
    } else {
        k.kind = 2;
        k.text = value.toString().toCaseFolded();
    }
    return k;
}

bool less(const Key &a, const Key &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    if (a.kind == 2)
        return a.text < b.text;
    return false;
}

namespace {

// The sort key of one row as a text that SQLite's sorter compares byte by
// byte (its quickest comparison, and one field only): a kind byte (NULL 1,
// number 2, text 3), the value, and the row's key, so that no two keys are
// equal and equal values keep the order of their keys.
//   number: the double's bits made to compare as unsigned big-endian bytes
//   text:   the case-folded UTF-16 code units, each written as UTF-8 writes
//           a code point (surrogates one by one), so that bytes compare as
//           the code units do; bytes 0 and 1 escaped (1 1, 1 2) and a 0 at
//           the end, so that a shorter text comes first
//   key:    the 64-bit key, its bits turned over for a descending order, so
//           that equal values still come by rising key
void putBigEndian(QByteArray &out, quint64 v)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

void putByte(QByteArray &out, uchar b)
{
    if (b < 2) {
        out.append(char(1));
        out.append(char(b + 1));
    } else {
        out.append(char(b));
    }
}

void putUnit(QByteArray &out, ushort u)
{
    if (u < 0x80) {
        putByte(out, uchar(u));
    } else if (u < 0x800) {
        out.append(char(0xC0 | (u >> 6)));
        out.append(char(0x80 | (u & 0x3F)));
    } else {
        out.append(char(0xE0 | (u >> 12)));
        out.append(char(0x80 | ((u >> 6) & 0x3F)));
        out.append(char(0x80 | (u & 0x3F)));
    }
}

void orderValue(sqlite3_context *context, int, sqlite3_value **argv)
{
    thread_local QByteArray key;
    key.resize(0);
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        key.append(char(1));
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(v);
        if (d == 0)
            d = 0;  // -0 and 0 are one value
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits = (bits >> 63) ? ~bits : (bits | (quint64(1) << 63));
        key.append(char(2));
        putBigEndian(key, bits);
        break;
    }
    default: {
        // A blob reads as the text it holds, as the grid's QVariant does.
        const bool blob = sqlite3_value_type(v) == SQLITE_BLOB;
        const auto *data = static_cast<const uchar *>(blob ? sqlite3_value_blob(v) : sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        key.append(char(3));
        bool ascii = true;
        for (int i = 0; i < size && ascii; ++i)
            ascii = data[i] < 0x80;
        if (ascii) {
            for (int i = 0; i < size; ++i) {
                const uchar c = data[i];
                putByte(key, c >= 'A' && c <= 'Z' ? uchar(c + ('a' - 'A')) : c);
            }
        } else {
            const QString folded = QString::fromUtf8(reinterpret_cast<const char *>(data), size).toCaseFolded();
            for (const QChar c : folded)
                putUnit(key, c.unicode());
        }
        key.append(char(0));
        break;
    }
    }
    quint64 id = quint64(sqlite3_value_int64(argv[1])) ^ (quint64(1) << 63);
    if (sqlite3_value_int(argv[2]) != 0)
        id = ~id;
    putBigEndian(key, id);
    sqlite3_result_text(context, key.constData(), key.size(), SQLITE_TRANSIENT);
}

// The connections the function is installed on; a connection that closes
// drops its function and with it its place here (SQLite may call that while
// ensure() holds the lock, when installing fails).
QRecursiveMutex g_lock;
QSet<sqlite3 *> g_installed;

void dropped(void *handle)
{
    QMutexLocker lock(&g_lock);
    g_installed.remove(static_cast<sqlite3 *>(handle));
}

} // namespace

void ensure(const QSqlDatabase &db)
{
    sqlite3 *const h = Sql::handle(db);
    if (!h)
        return;
    QMutexLocker lock(&g_lock);
    if (g_installed.contains(h))
        return;
    // Installed once: installing it again would expire every kept statement.
    const int rc = sqlite3_create_function_v2(h, Function, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, h, &orderValue,
                                              nullptr, nullptr, &dropped);
    if (rc != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromLatin1(Function));
    g_installed.insert(h);
}

QString orderTerm(const QString &expression, const QString &key, Qt::SortOrder order)
{
    const bool descending = order == Qt::DescendingOrder;
    return QLatin1String(Function) + QLatin1Char('(') + expression + QLatin1Char(',') + key
           + (descending ? QStringLiteral(",1) desc") : QStringLiteral(",0)"));
}

} // namespace ValueOrder
