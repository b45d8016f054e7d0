/*
 * Builds the text receipt of a posted retail sale or return as a list of lines and sends it by the
 * routes that the t_jbsz row switches on. readSettings fills Settings; counterReceipt reads the
 * document's header and lines into a Content; compose lays that Content out with the settings'
 * header lines, footers and feed. counterReceiptSends writes output.txt once per route and
 * collects one send for each, and printCounterReceipt sends them all together once preparation
 * ends. reprint gathers the cashier, member and shop name stored with the document and goes
 * through the same path, so a reprint matches the counter's receipt.
 */
#include "documents/textreceipt.h"

#include "common/datetext.h"
#include "common/gbktext.h"
#include "common/numbers.h"
#include "common/sharedroutines.h"
#include "platform/config.h"
#include "platform/failuretext.h"
#include "platform/programfolder.h"
#include "platform/receiptport.h"
#include "platform/sqlexec.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>
#include <stdexcept>

namespace TextReceipt {

const char *const Rule = "-----------------------------";
const char *const ColumnHeads = "商品名称       数量 单价 金额";
const char *const PrinterColumnHeads = "商品名称      数量 单价 金额";

namespace {

const char *const SaleKind = "零售出库";
const char *const ReturnKind = "零售退回";

// A zero or negative count gives an empty string, which is how centred and rightAligned keep an
// over-wide text whole.
QString spaces(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

// A negative zero after rounding prints as "0", never "-0".
double noNegativeZero(double value) { return value == 0 ? 0.0 : value; }

// Both helpers read by column name; flag treats any nonzero integer as on and a null value as off.
QString text(const QSqlQuery &q, const char *field) { return q.value(QLatin1String(field)).toString(); }
bool flag(const QSqlQuery &q, const char *field) { return q.value(QLatin1String(field)).toInt() != 0; }

} // namespace

QString Settings::copyPort() const
{
    QString port;
    // When both routes are on, the USB port name wins because it is assigned second; with neither
    // on, the result is empty.
    if (portRoute)
        port = portName;
    if (printerRoute)
        port = usbPortName;
    return port.trimmed();
}

int Settings::feedLines() const
{
    const QString t = feed.trimmed();
    // An empty or non-numeric ZOUZHI gives the default of 2. "0" or "-3" give 0 feed lines, and "
    // 4 " gives 4 after trimming.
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
    // Only the first row of t_jbsz is used. A failing query reaches the caller as the SqlError
    // that copyFileToPort catches.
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
    // All four footers are kept in order, empty ones too; compose skips the empty ones.
    s->footers = QStringList{text(q, "YEWEIONE"), text(q, "YEWEITWO"), text(q, "YEWEITHREE"), text(q, "YEWEIFOUR")};
    s->feed = text(q, "ZOUZHI");
    return true;
}

// Widths are GBK columns: a 10-column text in 32 gets (32 − 10) / 2 = 11 spaces, and a text wider
// than the width gets none.
QString centred(const QString &text, int width) { return spaces((width - Gbk::width(text)) / 2) + text; }

QString rightAligned(const QString &text, int width) { return spaces(width - Gbk::width(text)) + text; }

// Rounds to cents first, so −0.004 becomes −0 and prints "0.00".
QString money(double value) { return DisplayFormat::number(noNegativeZero(RoundTo2(value)), "0.00"); }

QString quantityText(double value) { return DisplayFormat::number(noNegativeZero(value), QString()); }

// Rounds to six places and keeps the shortest text when it has more than two decimals; otherwise
// it falls back to money. So 0.945 prints "0.945", while 1.5 prints "1.50" and 3 prints "3.00".
QString priceText(double value)
{
    const double price = noNegativeZero(RoundTo6(value));
    const QString shortestText = DisplayFormat::number(price, QString());
    const int dot = shortestText.indexOf(QLatin1Char('.'));
    return dot >= 0 && shortestText.size() - dot - 1 > 2 ? shortestText : money(price);
}

QString nameField(const QString &goods)
{
    // An odd-width name is cut to 13 columns and an even one to 14. "A" plus 8 Chinese characters
    // (17 columns) cuts to "A" plus 6 (13 columns) and is padded with one space to 14.
    const int columns = Gbk::width(goods) % 2 ? 13 : 14;
    const QString cut = Gbk::cut(goods, columns);
    return cut + spaces(14 - Gbk::width(cut));
}

namespace {

const int PaperColumns = 32;
const int FiguresEnd = 28;  // where the amounts of an ordinary item line end

// A figure right-aligned in its room; one that fills it or more keeps a
// blank before it unless what precedes ends in one.
QString figure(const QString &before, const QString &text, int width)
{
    // The widths are rooms, not limits. A quantity "12" fills its 2 columns, so after a name field
    // that ends in a character, not a space, it becomes " 12".
    if (Gbk::width(text) >= width && !before.endsWith(QLatin1Char(' ')))
        return QLatin1Char(' ') + text;
    return rightAligned(text, width);
}

QString itemFigures(const QString &before, const Item &item)
{
    // Figures are appended to the text before them so that each figure() call sees what precedes
    // it; only the appended part is returned.
    QString line = before;
    line += figure(line, quantityText(item.total), 2);
    line += figure(line, priceText(item.price), 6);
    line += figure(line, money(item.amount), 6);
    return line.mid(before.size());
}

} // namespace

QString itemLine(const Item &item)
{
    const QString name = nameField(item.goods);
    return name + itemFigures(name, item);
}

QStringList itemLines(const Item &item)
{
    const QString line = itemLine(item);
    // A line within the 32 paper columns prints as one line.
    if (Gbk::width(line) <= PaperColumns)
        return {line};
    // The name on its own line, the figures below it ending where the
    // amounts of the other lines end.
    QString name = nameField(item.goods);
    // Drops the name field's padding so the name line ends at its last character.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // The figures are rebuilt with nothing before them, trimmed of their leading blank, and
    // right-aligned to end at column 28, where single-line amounts end (14 + 2 + 6 + 6).
    return {name, rightAligned(itemFigures(QString(), item).trimmed(), FiguresEnd)};
}

QStringList headerLines(const Settings &s)
{
    QStringList lines;
    if (!s.header1.isEmpty())
        lines << centred(s.header1, 32);
    // Only header2 adds a blank line after itself; header1 alone is followed directly by the shop
    // name.
    if (!s.header2.isEmpty())
        lines << centred(s.header2, 32) << QStringLiteral(" ");
    return lines;
}

QStringList compose(const Settings &s, const Content &c)
{
    QStringList lines = headerLines(s);
    // The shop name is centred in shopWidth (32 or 30 by route), not in the header's fixed 32, and
    // a blank line follows it.
    lines << centred(c.shopName, c.shopWidth) << QStringLiteral(" ");
    lines << c.dateCaption + c.dateText;
    lines << QString::fromLatin1(Rule) << c.columnHeads << QString::fromLatin1(Rule);
    for (const Item &item : c.items)
        lines += itemLines(item);
    lines << QString::fromLatin1(Rule);
    lines += c.totals;
    if (!c.memberLine.isEmpty())
        lines << c.memberLine;
    // "%-10s": padded to 10 columns, a longer name kept whole.
    const QString op = c.operatorName + spaces(10 - Gbk::width(c.operatorName));
    // With BSEQID off, blanks follow 单号: so the caption still prints.
    const QString number = s.printNumber ? QStringLiteral(" 单号:") + c.number : QStringLiteral(" 单号:   ");
    // Port-route returns put the operator and the number on separate lines; every other receipt
    // joins them.
    if (c.numberOnItsOwnLine)
        lines << op << number;
    else
        lines << op + number;
    for (const QString &footer : s.footers)
        if (!footer.isEmpty())
            lines << rightAligned(footer, 16);
    // The trailing blank lines feed the paper, 2 by default.
    for (int i = 0; i < s.feedLines(); ++i)
        lines << QStringLiteral(" ");
    return lines;
}

QString spoolPath() { return ProgramFolder::filePath(QStringLiteral("output.txt")); }

bool writeSpool(const QStringList &lines, QString *error)
{
    QByteArray bytes;
    // Each line becomes device bytes followed by CR LF, the last line included.
    for (const QString &line : lines)
        bytes += Gbk::deviceBytes(line) + "\r\n";
    QFile file(spoolPath());
    // Truncate replaces the previous receipt. A short write or a failed flush reports the file's
    // name and error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("无法写入小票文件 %1：%2").arg(file.fileName(), file.errorString());
        return false;
    }
    file.close();
    // close() can still fail while writing out buffered data, so its error is checked separately.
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
        // A failed settings read fails the copy. A missing settings row does not: the port stays
        // empty and is passed on that way.
        if (readSettings(db, &s))
            port = s.copyPort();
    } catch (const SqlError &e) {
        *error = FailureText::message(QStringLiteral("读取小票设置失败"), e);
        return false;
    }
    return ReceiptPort::copyFileToPort(filePath, port, error);
}

namespace {

QString money2(qint64 cents) { return QString::asprintf("%.2f", Cents::toAmount(cents)); }

// Each stored amount is turned into whole cents so the sums below are exact integer arithmetic.
qint64 stored(const QSqlQuery &q, const char *field) { return Cents::fromAmount(q.value(QLatin1String(field)).toDouble()); }

// 合计, 打折 (with the discount amount when ZHERANG is on), the rounding-off,
// stored-value and bank-card parts when used, and 实收 with 找零, from the
// posted header: the amount due is what the payments made of it, the total
// that plus the discount amount.
QStringList saleTotals(const Settings &s, const QSqlQuery &h)
{
    const qint64 change = stored(h, "zlje"), storedValue = stored(h, "czje"), bankCard = stored(h, "ylje");
    // The amount due adds back what other payments covered: ssje − zlje + ylje + czje + mlje. For
    // example, 100.00 received, 3.50 change, 20.00 stored value and 0.50 round-off give 117.00,
    // and 合计 then adds zkje.
    const qint64 due = stored(h, "ssje") - change + bankCard + storedValue + stored(h, "mlje");
    const qint64 discountAmount = stored(h, "zkje");
    QStringList out;
    out << QStringLiteral("合计:") + rightAligned(money2(due + discountAmount), 8);
    QString discount = QStringLiteral("打折:") + rightAligned(quantityText(h.value(QStringLiteral("zdzk")).toDouble()), 8);
    if (s.showDiscountAmount)
        discount += QStringLiteral(":折让:") + rightAligned(money2(discountAmount), 7);
    out << discount;
    const qint64 roundOff = stored(h, "mlje");
    // The round-off, stored-value and bank-card lines appear only when their amount is nonzero.
    if (roundOff != 0)
        out << QStringLiteral("抹零:") + rightAligned(money2(roundOff), 8);
    if (storedValue != 0)
        out << QStringLiteral("充值卡:") + rightAligned(money2(storedValue), 6);
    if (bankCard != 0)
        out << QStringLiteral("银联卡:") + rightAligned(money2(bankCard), 6);
    out << QStringLiteral("实收:") + rightAligned(money2(stored(h, "ssje")), 8)
               + QStringLiteral(":找零:") + rightAligned(money2(change), 7);
    return out;
}

} // namespace

QStringList counterReceipt(const QSqlDatabase &db, const Settings &s, Route route, const CounterFacts &f)
{
    const QVariantMap byNumber{{QStringLiteral("a"), f.bseqid}};
    Content c;
    c.shopName = f.shopName;
    // Port route: 32-column shop name, 日期: and ColumnHeads. Printer route: 30 columns, a sale or
    // return caption and the heads one space shorter.
    c.shopWidth = route == Route::Port ? 32 : 30;
    c.dateCaption = route == Route::Port ? QStringLiteral("日期:")
                    : f.isReturn           ? QStringLiteral("退回日期:")
                                           : QStringLiteral("销售日期:");
    c.columnHeads = QString::fromUtf8(route == Route::Port ? ColumnHeads : PrinterColumnHeads);

    QSqlQuery h = Sql::exec(db, QStringLiteral("select czrq, fsrq, zdzk, zkje, ssje, zlje, ylje, czje, mlje, hyjf "
                                               "from t_bill_header where bseqid=:a"),
                            byNumber);
    // Without a header row the receipt is still built: no date unless printedAt is given, no sale
    // totals, but the lines are read.
    const bool found = h.next();
    QDateTime printed = f.printedAt;
    // An explicit printedAt wins; otherwise czrq is used, or fsrq when czrq is blank.
    if (!printed.isValid() && found) {
        const QString moment = text(h, "czrq").trimmed();
        printed = DateText::parse(moment.isEmpty() ? text(h, "fsrq") : moment);
    }
    c.dateText = printed.toString(QStringLiteral("yy-MM-dd hh:mm:ss"));

    // A sale at a whole-slip percentage books each line's share of the
    // amount due; its receipt prints the lines as the slip had them, before
    // the percentage, which 合计, 打折 and 折让 then take off once: every line
    // multiplies out and the lines add up to 合计.
    const double percent = found && !f.isReturn ? h.value(QStringLiteral("zdzk")).toDouble() : 100.0;
    // Only 1 ≤ percent < 100 restates the lines. For example, zdzk 80 turns a stored price of 8.00
    // into 8.00 × 100 / 80 = 10.00, and quantity 2 then gives 20.00.
    const bool beforeDiscount = percent >= 1 && percent < 100;
    QSqlQuery d = Sql::exec(db, QStringLiteral("select goods, total, price, amount from t_detail where bseqid=:a order by ID"),
                            byNumber);
    double lineSum = 0;
    while (d.next()) {
        Item item{d.value(0).toString(), d.value(1).toDouble(), d.value(2).toDouble(), d.value(3).toDouble()};
        if (beforeDiscount) {
            item.price = RoundTo6(item.price * 100 / percent);
            item.amount = RoundTo2(RoundTo6(item.total * item.price));
        }
        c.items << item;
        // lineSum adds the stored amounts, not the restated ones, rounding at each step; only the
        // return's 退款 line uses it.
        lineSum = RoundTo6(lineSum + d.value(3).toDouble());
    }

    if (f.isReturn)
        c.totals << QStringLiteral("退款:") + rightAligned(money(-lineSum), 8);
    else if (found)
        c.totals = saleTotals(s, h);

    if (!f.memberName.trimmed().isEmpty()) {
        // The member's points as they stood after the document, kept with it;
        // a document posted before they were kept shows today's points.
        QVariant points = found ? h.value(QStringLiteral("hyjf")) : QVariant();
        if (points.isNull()) {
            QSqlQuery m = Sql::exec(db, QStringLiteral("select jf from t_member where card=:a limit 1"),
                                    {{QStringLiteral("a"), f.card.trimmed()}});
            if (m.next())
                points = m.value(0).toDouble();
        }
        // When neither the document nor t_member gives points, only a printer-route return falls
        // back to the points box; otherwise no member line prints.
        if (!points.isNull())
            c.memberLine = QStringLiteral("会员:") + rightAligned(f.memberName, 8) + QStringLiteral(":积分:")
                           + rightAligned(quantityText(points.toDouble()), 7);
        else if (f.isReturn && route == Route::Printer && !f.pointsBox.isEmpty())
            c.memberLine = QStringLiteral("会员:") + rightAligned(f.memberName, 8) + QStringLiteral(":积分:")
                           + rightAligned(f.pointsBox, 7);
    }
    c.operatorName = f.operatorName;
    c.number = QString::number(f.bseqid);
    c.numberOnItsOwnLine = f.isReturn && route == Route::Port;
    return compose(s, c);
}

bool reprint(const QString &bseqid, QString *error)
{
    bool isNumber = false;
    const qlonglong id = bseqid.trimmed().toLongLong(&isNumber);
    // Text that is not a number, or a value outside 1 to the int range, prints nothing and reports
    // success; CounterFacts holds bseqid as an int.
    if (!isNumber || id <= 0 || id > std::numeric_limits<int>::max())
        return true;
    const QSqlDatabase db = Sql::connection();
    const QVariantMap byNumber{{QStringLiteral("a"), id}};

    Settings s;
    CounterFacts f;
    f.bseqid = int(id);
    try {
        QSqlQuery h = Sql::exec(db, QStringLiteral("select h.ywlx, h.card, h.czyname, h.hyname, u.name from t_bill_header h "
                                                   "left join t_user_info u on u.userid=h.userid where h.bseqid=:a"),
                                byNumber);
        // A missing document, or a kind other than the two retail ones, ends as success with
        // nothing printed.
        if (!h.next())
            return true;
        const QString kind = text(h, "ywlx");
        f.isReturn = kind == QString::fromUtf8(ReturnKind);
        if (!f.isReturn && kind != QString::fromUtf8(SaleKind))
            return true;
        // No lines, no settings row, or neither route switched on also ends quietly as success.
        if (!Sql::exec(db, QStringLiteral("select 1 from t_detail where bseqid=:a limit 1"), byNumber).next()
            || !readSettings(db, &s) || (!s.portRoute && !s.printerRoute))
            return true;
        // The cashier and the member as the counter printed them, kept with
        // the document. A document posted before they were kept names the
        // operator who posted it and the member the card names today.
        f.card = text(h, "card").trimmed();
        if (!h.value(QStringLiteral("czyname")).isNull()) {
            f.operatorName = text(h, "czyname");
            f.memberName = text(h, "hyname");
        } else {
            // Column 4 is the joined t_user_info name, null when no user matches, which leaves the
            // operator name empty.
            f.operatorName = h.value(4).toString();
            if (!f.card.isEmpty()) {
                QSqlQuery m = Sql::exec(db, QStringLiteral("select member from t_member where card=:a limit 1"),
                                        {{QStringLiteral("a"), f.card}});
                if (m.next())
                    f.memberName = text(m, "member");
            }
        }
    } catch (const SqlError &e) {
        *error = FailureText::message(QStringLiteral("读取单据失败"), e);
        return false;
    }

    // A shop name that is not valid Base64 stops the receipt after the
    // header lines; the port route still prints what was written.
    QString nameError;
    // Without a config file the shop name stays empty and the receipt still prints.
    if (Config::exists()) {
        try {
            f.shopName = DecodeBase64(Config::ini().readString(QStringLiteral("DATAQUIV"), QStringLiteral("DANWEIMINGCHENG")));
        } catch (const Base64Error &e) {
            nameError = QStringLiteral("单位名称无法解码（config.ini [DATAQUIV] DANWEIMINGCHENG）：%1").arg(e.message());
        }
    }
    return printCounterReceipt(db, s, f, nameError, QStringLiteral("读取单据失败"), error);
}

bool counterReceiptSends(const QSqlDatabase &db, const Settings &s, const CounterFacts &f, const QString &nameError,
                         const QString &failure, QVector<ReceiptPort::Send> *sends, QString *error)
{
    const auto receipt = [&](Route route) {
        // With a name error each route gets only the header lines, so no document read happens.
        return nameError.isEmpty() ? counterReceipt(db, s, route, f) : headerLines(s);
    };
    try {
        if (s.portRoute) {
            if (!writeSpool(receipt(Route::Port), error))
                return false;
            *sends << ReceiptPort::fileToPortSend(spoolPath(), s.copyPort());
            if (!nameError.isEmpty()) {
                *error = nameError;
                return false;
            }
        }
        if (s.printerRoute) {
            // The spool file is rewritten with the printer's lines under the same path that the
            // port's send names.
            if (!writeSpool(receipt(Route::Printer), error))
                return false;
            // The printer route stops before collecting its job.
            if (!nameError.isEmpty()) {
                *error = nameError;
                return false;
            }
            *sends << ReceiptPort::fileRawSend(spoolPath(), QStringLiteral("output.txt"));
        }
    } catch (const SqlError &e) {
        *error = FailureText::message(failure, e);
        return false;
    } catch (const std::range_error &e) {
        *error = FailureText::message(failure, e);
        return false;
    }
    return true;
}

bool printCounterReceipt(const QSqlDatabase &db, const Settings &s, const CounterFacts &f, const QString &nameError,
                         const QString &failure, QString *error)
{
    QVector<ReceiptPort::Send> sends;
    QString stopped;
    const bool ready = counterReceiptSends(db, s, f, nameError, failure, &sends, &stopped);
    // Sends go out even when preparation stopped, so whatever was made ready still prints.
    QStringList failed = ReceiptPort::sendAtOnce(sends);
    if (!ready)
        failed << stopped;
    // Empty messages are dropped, so success means that no send and no preparation step reported
    // anything.
    failed.removeAll(QString());
    if (failed.isEmpty())
        return true;
    *error = failed.join(QLatin1Char('\n'));
    return false;
}

} // namespace TextReceipt
