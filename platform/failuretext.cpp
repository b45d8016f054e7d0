#include "platform/failuretext.h"

#include "platform/sqlexec.h"

#include <QRegularExpression>

namespace FailureText {

namespace {

bool holdsChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// The engine's texts by kind: what an operator can understand and act on.
QString engineReason(const QString &text)
{
    struct Kind
    {
        const char *says;
        const char *reason;
    };
    static const Kind kinds[] = {
        {"UNIQUE constraint failed", "数据重复，已有相同的记录"},
        {"constraint failed", "数据不符合数据库的约束"},
        {"readonly database", "数据库文件是只读的，不能写入"},
        {"disk is full", "磁盘空间不足"},
        {"disk I/O error", "读写数据库文件出错"},
        {"malformed", "数据库文件已损坏"},
        {"not a database", "数据库文件已损坏"},
        {"unable to open database", "无法打开数据库文件"},
        {"no such table", "数据库结构不完整，请升级数据库"},
        {"no such column", "数据库结构不完整，请升级数据库"},
        {"out of memory", "内存不足"},
        {"interrupted", "操作被中断"},
    };
    for (const Kind &k : kinds)
        if (text.contains(QLatin1String(k.says), Qt::CaseInsensitive))
            return QString::fromUtf8(k.reason);
    return QStringLiteral("数据库操作出错");
}

} // namespace

bool busy(const std::exception &e)
{
    const auto *sql = dynamic_cast<const SqlError *>(&e);
    return sql && sql->busy();
}

QString reason(const std::exception &e)
{
    if (busy(e))
        return QStringLiteral("数据库正忙，请稍后再试");
    // A SqlError's message leaves out its statement; what() of other
    // failures carries no statement.
    const auto *sql = dynamic_cast<const SqlError *>(&e);
    QString text = sql ? sql->message() : QString::fromUtf8(e.what());
    // Qt's driver adds its own English after the engine's text.
    text.remove(QRegularExpression(QStringLiteral("\\s*Unable to [^\\n]*$")));
    if (holdsChinese(text))
        return text;
    return sql ? engineReason(text) : QStringLiteral("程序内部错误");
}

QString message(const QString &failure, const std::exception &e)
{
    if (busy(e)) {
        if (failure.isEmpty())
            return reason(e);
        // The failure sits inside one sentence: its own closing mark goes.
        QString inner = failure;
        inner.remove(QRegularExpression(QStringLiteral("[！!。.]+$")));
        return QStringLiteral("数据库正忙，%1，请稍后再试").arg(inner);
    }
    return failure.isEmpty() ? reason(e) : failure + QLatin1Char('\n') + reason(e);
}

} // namespace FailureText
