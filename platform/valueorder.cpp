#include "platform/valueorder.h"

#include "platform/gridvalues.h"
#include "platform/sqlexec.h"

#include <sqlite3.h>

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>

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

void orderValue(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(context, sqlite3_value_double(v));
        return;
    default: {
        // A blob reads as the text it holds, as the grid's QVariant does.
        const char *data = sqlite3_value_type(v) == SQLITE_BLOB ? static_cast<const char *>(sqlite3_value_blob(v))
                                                                : reinterpret_cast<const char *>(sqlite3_value_text(v));
        const QString folded = QString::fromUtf8(data, sqlite3_value_bytes(v)).toCaseFolded();
        const int n = folded.size();
        unsigned char stack[512];
        unsigned char *out = 2 * n <= int(sizeof stack) ? stack : static_cast<unsigned char *>(sqlite3_malloc(2 * n));
        if (!out) {
            sqlite3_result_error_nomem(context);
            return;
        }
        const ushort *units = folded.utf16();
        for (int i = 0; i < n; ++i) {
            out[2 * i] = uchar(units[i] >> 8);
            out[2 * i + 1] = uchar(units[i] & 0xFF);
        }
        if (out == stack)
            sqlite3_result_blob(context, out, 2 * n, SQLITE_TRANSIENT);
        else
            sqlite3_result_blob(context, out, 2 * n, sqlite3_free);
        return;
    }
    }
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
    const int rc = sqlite3_create_function_v2(h, Function, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, h, &orderValue,
                                              nullptr, nullptr, &dropped);
    if (rc != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromLatin1(Function));
    g_installed.insert(h);
}

QString orderTerm(const QString &expression, Qt::SortOrder order)
{
    return QLatin1String(Function) + QLatin1Char('(') + expression + QLatin1Char(')')
           + (order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString());
}

} // namespace ValueOrder
