#include "documents/textreceipt.h"

#include "common/datetext.h"
#include "common/gbktext.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "platform/config.h"
#include "platform/programfolder.h"
#include "platform/receiptport.h"
#include "platform/sqlexec.h"

#include <QFile>
#include <QSqlRecord>

namespace TextReceipt {

const char *const Rule = "-----------------------------";
const char *const ColumnHeads = "商品名称       数量 单价 金额";
const char *const PrinterColumnHeads = "商品名称      数量 单价 金额";

namespace {

const char *const SaleKind = "零售出库";
const char *const ReturnKind = "零售退回";

QString spaces(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

// A negative zero after rounding prints as "0", never "-0".
double noNegativeZero(double value) { return value == 0 ? 0.0 : value; }

QString text(const QSqlQuery &q, const char *field) { return q.value(QLatin1String(field)).toString(); }
bool flag(const QSqlQuery &q, const char *field) { return q.value(QLatin1String(field)).toInt() != 0; }

} // namespace

QString Settings::copyPort() const
{
    QString port;
    if (portRoute)
        port = portName;
    if (printerRoute)
        port = usbPortName;
    return port.trimmed();
}

int Settings::feedLines() const
{
    const QString t = feed.trimmed();
    if (t.isEmpty())
        return 2;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return 2;
    return n > 0 ? n : 0;
}

bool readSettings(const QSqlDatabase &db, Settings *s)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from t_jbsz"));
    if (!q.next())
        return false;
    s->portRoute = flag(q, "BINGKOU");
    s->portName = text(q, "BINGKOUJIEKOU");
    s->printerRoute = flag(q, "USBKOU");
    s->usbPortName = text(q, "USBKOUJIEKOU");
    s->header1 = text(q, "TAITOUONE");
    s->header2 = text(q, "TAITOUTWO");
    s->showDiscountAmount = flag(q, "ZHERANG");
    s->printNumber = flag(q, "BSEQID");
    s->footers = QStringList{text(q, "YEWEIONE"), text(q, "YEWEITWO"), text(q, "YEWEITHREE"), text(q, "YEWEIFOUR")};
    s->feed = text(q, "ZOUZHI");
    return true;
}

QString centred(const QString &text, int width) { return spaces((width - Gbk::width(text)) / 2) + text; }

QString rightAligned(const QString &text, int width) { return spaces(width - Gbk::width(text)) + text; }

QString amount1(double value) { return DisplayFormat::number(noNegativeZero(RoundToDecimals(value, 1)), "0.0"); }

QString quantityText(double value) { return DisplayFormat::number(noNegativeZero(value), QString()); }

QString nameField(const QString &goods)
{
    const int columns = Gbk::width(goods) % 2 ? 13 : 14;
    const QString cut = Gbk::cut(goods, columns);
    return cut + spaces(14 - Gbk::width(cut));
}

QString itemLine(const Item &item)
{
    return nameField(item.goods) + rightAligned(quantityText(item.total), 2)
           + rightAligned(DisplayFormat::number(noNegativeZero(RoundTo2(item.price)), "0.00"), 6)
           + rightAligned(amount1(item.amount), 6);
}

QStringList headerLines(const Settings &s)
{
    QStringList lines;
    if (!s.header1.isEmpty())
        lines << centred(s.header1, 32);
    if (!s.header2.isEmpty())
        lines << centred(s.header2, 32) << QStringLiteral(" ");
    return lines;
}

QStringList compose(const Settings &s, const Content &c)
{
    QStringList lines = headerLines(s);
    lines << centred(c.shopName, c.shopWidth) << QStringLiteral(" ");
    lines << c.dateCaption + c.dateText;
    lines << QString::fromLatin1(Rule) << c.columnHeads << QString::fromLatin1(Rule);
    for (const Item &item : c.items)
        lines << itemLine(item);
    lines << QString::fromLatin1(Rule);
    lines += c.totals;
    if (!c.memberLine.isEmpty())
        lines << c.memberLine;
    // "%-10s": padded to 10 columns, a longer name kept whole.
    const QString op = c.operatorName + spaces(10 - Gbk::width(c.operatorName));
    const QString number = s.printNumber ? QStringLiteral(" 单号:") + c.number : QStringLiteral(" 单号:   ");
    if (c.numberOnItsOwnLine)
        lines << op << number;
    else
        lines << op + number;
    for (const QString &footer : s.footers)
        if (!footer.isEmpty())
            lines << rightAligned(footer, 16);
    for (int i = 0; i < s.feedLines(); ++i)
        lines << QStringLiteral(" ");
    return lines;
}

QString spoolPath() { return ProgramFolder::filePath(QStringLiteral("output.txt")); }

bool writeSpool(const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Gbk::encode(line) + "\r\n";
    QFile file(spoolPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("无法写入小票文件 %1：%2").arg(file.fileName(), file.errorString());
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法写入小票文件 %1：%2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool copyFileToPort(const QSqlDatabase &db, const QString &filePath, QString *error)
{
    Settings s;
    QString port;
    try {
        if (readSettings(db, &s))
            port = s.copyPort();
    } catch (const SqlError &e) {
        *error = QStringLiteral("读取小票设置失败：%1").arg(e.message());
        return false;
    }
    return ReceiptPort::copyFileToPort(filePath, port, error);
}

bool reprint(const QString &bseqid, const QString &operatorName, QString *error)
{
    bool isNumber = false;
    const qlonglong id = bseqid.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return true;
    const QSqlDatabase db = Sql::connection();
    const QVariantMap byNumber{{QStringLiteral("a"), id}};

    Settings s;
    Content c;
    bool sale = false;
    try {
        QSqlQuery h = Sql::exec(db, QStringLiteral("select ywlx, fsrq, amount, zdzk, zkje, ssje, zlje, card "
                                                   "from t_header where bseqid=:a"),
                                byNumber);
        if (!h.next())
            return true;
        const QString kind = text(h, "ywlx");
        sale = kind == QString::fromUtf8(SaleKind);
        if (!sale && kind != QString::fromUtf8(ReturnKind))
            return true;

        QSqlQuery d = Sql::exec(db, QStringLiteral("select goods, total, price, amount from t_detail "
                                                   "where bseqid=:a order by ID"),
                                byNumber);
        while (d.next())
            c.items << Item{text(d, "goods"), d.value(1).toDouble(), d.value(2).toDouble(), d.value(3).toDouble()};
        if (c.items.isEmpty() || !readSettings(db, &s) || (!s.portRoute && !s.printerRoute))
            return true;

        c.dateCaption = QStringLiteral("日期:");
        c.dateText = DisplayFormat::dateTime(DateText::parse(text(h, "fsrq")), QStringLiteral("yy-mm-dd hh:mm:ss"));
        c.columnHeads = QString::fromUtf8(ColumnHeads);
        const double amount = h.value(QStringLiteral("amount")).toDouble();
        if (sale) {
            c.totals << QStringLiteral("合计:") + rightAligned(amount1(amount), 6);
            QString discount = QStringLiteral("打折:") + rightAligned(amount1(h.value(QStringLiteral("zdzk")).toDouble()), 8);
            if (s.showDiscountAmount)
                discount += QStringLiteral(":折让:") + rightAligned(amount1(h.value(QStringLiteral("zkje")).toDouble()), 7);
            c.totals << discount;
            c.totals << QStringLiteral("实收:") + rightAligned(amount1(h.value(QStringLiteral("ssje")).toDouble()), 8)
                            + QStringLiteral(":找零:") + rightAligned(amount1(h.value(QStringLiteral("zlje")).toDouble()), 7);
        } else {
            c.totals << QStringLiteral("退款:") + rightAligned(amount1(-amount), 6);
        }
        const QString card = text(h, "card").trimmed();
        if (!card.isEmpty()) {
            QSqlQuery m = Sql::exec(db, QStringLiteral("select member, jf from t_member where card=:a"),
                                    {{QStringLiteral("a"), card}});
            if (m.next())
                c.memberLine = QStringLiteral("会员:") + rightAligned(text(m, "member"), 8) + QStringLiteral(":积分:")
                               + rightAligned(quantityText(m.value(1).toDouble()), 7);
        }
    } catch (const SqlError &e) {
        *error = QStringLiteral("读取单据失败：%1").arg(e.message());
        return false;
    }
    c.operatorName = operatorName;
    c.number = QString::number(id);

    // A shop name that is not valid Base64 stops the receipt after the
    // header lines; the port route still prints what was written.
    QString nameError;
    if (Config::exists()) {
        try {
            c.shopName = DecodeBase64(Config::ini().readString(QStringLiteral("DATAQUIV"), QStringLiteral("DANWEIMINGCHENG")));
        } catch (const Base64Error &e) {
            nameError = QStringLiteral("单位名称无法解码（config.ini [DATAQUIV] DANWEIMINGCHENG）：%1").arg(e.message());
        }
    }
    const QStringList head = headerLines(s);

    if (s.portRoute) {
        c.shopWidth = 32;
        if (!writeSpool(nameError.isEmpty() ? compose(s, c) : head, error))
            return false;
        if (!copyFileToPort(db, spoolPath(), error))
            return false;
        if (!nameError.isEmpty()) {
            *error = nameError;
            return false;
        }
    }
    if (s.printerRoute) {
        c.shopWidth = 30;
        if (!writeSpool(nameError.isEmpty() ? compose(s, c) : head, error))
            return false;
        if (!nameError.isEmpty()) {
            *error = nameError;
            return false;
        }
        if (!ReceiptPort::printFileRaw(spoolPath(), QStringLiteral("output.txt"), error))
            return false;
    }
    return true;
}

} // namespace TextReceipt
