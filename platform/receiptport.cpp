/*
 * Sends receipt bytes either to a port device through DevicePort::write or as a raw CUPS job, each
 * prepared as a Send closure and run later. Preparation happens on the calling thread: config.ini
 * is read, a file is read and split into lines re-ended with CR LF, and the caller's CUPS
 * scheduler is captured. Running a CUPS Send hands the libcups calls to a detached thread set to
 * that scheduler and waits at most DevicePort::TimeoutMs. A Send that cannot be prepared is still
 * a Send, one that fails with its message, so sendAtOnce can run any mix of them in parallel and
 * report one entry for each.
 */
#include "platform/receiptport.h"

#include "platform/config.h"
#include "platform/deviceport.h"

#include <QFile>
#include <QRegularExpression>

#include <cups/cups.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ReceiptPort {

namespace {

const char *const PortsSection = "PORTS";
const char *const QueueKey = "RECEIPTPRINTER";

// The lines of a file as a text reader sees them: split at LF, a CR before
// the LF dropped, no empty line after a final line end.
bool readLines(const QString &filePath, QList<QByteArray> *lines, QString *error)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取小票文件 %1：%2").arg(filePath, file.errorString());
        return false;
    }
    // A read error during readAll shows only through file.error(), so it is checked before the
    // bytes are used.
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法读取小票文件 %1：%2").arg(filePath, file.errorString());
        return false;
    }
    // Cleared only after the file has been read, so a failed read leaves the caller's list as it
    // was.
    lines->clear();
    // Walks from LF to LF, and a last piece without an LF still counts as a line. Example
    // "a\r\n\nb" gives "a", "" and "b", while "a\n" gives only "a" because the loop stops at the
    // end instead of adding an empty piece.
    int start = 0;
    while (start < all.size()) {
        int end = all.indexOf('\n', start);
        const int next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        QByteArray line = all.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines->append(line);
        start = next;
    }
    return true;
}

// Every line, the last included, gets CR LF: lines "a" and "b" give "a\r\nb\r\n", and no lines
// give no bytes.
QByteArray joinCrLf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// Must be read before another libcups call replaces the last error.
QString cupsError() { return QString::fromUtf8(cupsLastErrorString()); }

// The result of the timed libcups steps; it starts as a failure, and error holds the operator's
// message when ok is false.
struct CupsAnswer
{
    bool ok = false;
    QString error;
};

// libcups keeps its scheduler setting per thread: a job made ready on one
// thread and sent from another keeps the scheduler of the first.
struct Scheduler
{
    QByteArray server;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;

    // Called while preparing, on the caller's thread, so a server the caller set there also holds
    // on the worker thread.
    static Scheduler ofThisThread() { return {cupsServer(), ippPort(), cupsEncryption()}; }
    void useOnThisThread() const
    {
        cupsSetServer(server.constData());
        ippSetPort(port);
        cupsSetEncryption(encryption);
    }
    // The scheduler as the operator knows it: its socket or host and port.
    QString name() const
    {
        const QString host = QString::fromUtf8(server);
        // A server starting with '/' is a socket path and is shown alone; otherwise it is host and
        // port, as in "localhost:631".
        return host.startsWith(QLatin1Char('/')) ? host : QStringLiteral("%1:%2").arg(host).arg(port);
    }
};

QString noAnswer(const QString &printer, const Scheduler &scheduler)
{
    // The seconds are TimeoutMs divided by 1000.0, so a timeout that is not a whole number of
    // seconds shows its fraction.
    return QStringLiteral("%1（打印服务 %2）无响应：%3 秒内没有应答，请检查打印服务是否在运行")
        .arg(printer, scheduler.name(), QString::number(DevicePort::TimeoutMs / 1000.0));
}

// libcups waits minutes for a scheduler that takes the connection and does
// not answer. The steps run on a thread of their own, set to the given
// scheduler, and the caller waits for them at most DevicePort::TimeoutMs:
// false then, and the steps end on their own later with their answer
// dropped.
bool answeredInTime(const Scheduler &scheduler, std::function<CupsAnswer()> steps, CupsAnswer *answer)
{
    // Owned jointly by the waiting caller and the worker. After a timeout the caller returns and
    // drops its reference, but the worker still writes into a live object, which is freed when the
    // worker's lambda ends.
    struct Shared
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        CupsAnswer answer;
    };
    const auto shared = std::make_shared<Shared>();
    // The scheduler and steps are captured by value because the detached thread may outlive this
    // call and its stack.
    std::thread([shared, steps = std::move(steps), scheduler] {
        scheduler.useOnThisThread();
        const CupsAnswer found = steps();
        const std::lock_guard<std::mutex> hold(shared->lock);
        shared->answer = found;
        shared->done = true;
        shared->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(shared->lock);
    // The predicate covers spurious wakeups and a worker that finished before the wait began.
    if (!shared->ended.wait_for(hold, std::chrono::milliseconds(DevicePort::TimeoutMs), [&] { return shared->done; }))
        return false;
    *answer = shared->answer;
    return true;
}

// The scheduler's default destination; empty when there is none.
QString defaultQueue()
{
    cups_dest_t *dests = nullptr;
    // cupsGetDest with a null name picks the default among the destinations; the list is freed
    // only after that name is copied.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t *dest = cupsGetDest(nullptr, nullptr, count, dests);
    const QString name = dest ? QString::fromUtf8(dest->name) : QString();
    cupsFreeDests(count, dests);
    return name;
}

// One raw job of the bytes to the queue.
CupsAnswer sendJob(const QString &queue, const QByteArray &data, const QString &title)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    // A job id of 0 means no job was created, so there is nothing to cancel.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        return {false, QStringLiteral("打印机 %1 无法建立打印任务：%2").arg(queue, cupsError())};
    QString failure;
    // The document is declared raw and last (the 1), so the bytes go as one document with no
    // filter.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        failure = cupsError();
    else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE)
        failure = cupsError();
    // The error text was taken before these cleanup calls, which would replace libcups's last
    // error. The job is finished and then cancelled so that no half-sent job stays queued.
    if (!failure.isEmpty()) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return {false, QStringLiteral("向打印机 %1 发送小票失败：%2").arg(queue, failure)};
    }
    // Only the finish tells whether the scheduler accepted the job.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        return {false, QStringLiteral("打印机 %1 没有接收小票：%2").arg(queue, cupsError())};
    return {true, QString()};
}

// Errors found while preparing surface only when the Send runs, like any other failure, so each
// send still yields exactly one result.
Send failing(const QString &message)
{
    return [message](QString *error) {
        *error = message;
        return false;
    };
}

// A raw job to the queue, or with none named to [PORTS] RECEIPTPRINTER, else
// to the default queue.
Send rawJob(const QString &queue, bool orReceiptPrinter, const QByteArray &data, const QString &title)
{
    // Resolved now, on the caller's thread. An empty result means the default queue, which is
    // looked up later inside the timed steps so that this lookup is bounded by the timeout too.
    const QString configured = orReceiptPrinter && queue.isEmpty()
                                   ? Config::ini().readString(PortsSection, QueueKey)
                                   : queue;
    const Scheduler scheduler = Scheduler::ofThisThread();
    return [=](QString *error) {
        CupsAnswer answer;
        const bool answered = answeredInTime(
            scheduler,
            [=] {
                const QString name = configured.isEmpty() ? defaultQueue() : configured;
                if (name.isEmpty())
                    return CupsAnswer{false, QStringLiteral("没有默认打印机，无法打印小票")};
                return sendJob(name, data, title);
            },
            &answer);
        if (!answered) {
            *error = noAnswer(configured.isEmpty() ? QStringLiteral("默认打印机") : QStringLiteral("打印机 ") + configured,
                              scheduler);
            return false;
        }
        if (!answer.ok)
            *error = answer.error;
        return answer.ok;
    };
}

// What the operator checks when the receipt printer's port fails.
const char *const ReceiptPrinterAdvice = "，请检查小票打印机是否连接、开机、有纸";

} // namespace

QString devicePath(const QString &portName)
{
    // Trimmed first, so " LPT1 " counts as LPT1; an empty name is not a port.
    const QString name = portName.trimmed();
    if (name.isEmpty())
        return QString();
    // A [PORTS] entry wins over the built-in mapping for any name, even one that is neither LPT
    // nor USB.
    const QString configured = Config::ini().readString(PortsSection, name);
    if (!configured.isEmpty())
        return configured;
    // Anchored and case-insensitive: lpt3 gives /dev/lp2 and USB006 gives /dev/usb/lp5, while LPT7
    // and USB01 give empty.
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-6])$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression usb(QStringLiteral("^USB00([1-6])$"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = lpt.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
    m = usb.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/usb/lp%1").arg(m.captured(1).toInt() - 1);
    return QString();
}

bool copyFileToPort(const QString &filePath, const QString &portName, QString *error)
{
    // Each of these prepares its Send and runs it at once on the calling thread.
    return fileToPortSend(filePath, portName)(error);
}

bool writeToPort(const QString &deviceName, const QString &portName, const QByteArray &data, QString *error)
{
    return toPortSend(deviceName, portName, data)(error);
}

bool printRaw(const QByteArray &data, const QString &title, QString *error)
{
    return rawJob(QString(), true, data, title)(error);
}

bool printRawTo(const QString &queue, const QByteArray &data, const QString &title, QString *error)
{
    return rawToSend(queue, data, title)(error);
}

bool printFileRaw(const QString &filePath, const QString &title, QString *error)
{
    return fileRawSend(filePath, title)(error);
}

Send fileToPortSend(const QString &filePath, const QString &portName)
{
    // Checked before devicePath so that an unset port gets its own message instead of the
    // unknown-port one.
    if (portName.trimmed().isEmpty())
        return failing(QStringLiteral("没有设置小票打印机端口，请在系统设置中选择端口"));
    const QString device = devicePath(portName);
    if (device.isEmpty())
        return failing(QStringLiteral("不认识的小票打印机端口：%1").arg(portName));
    QList<QByteArray> lines;
    QString error;
    if (!readLines(filePath, &lines, &error))
        return failing(error);
    // The file is read now and the Send carries only the bytes, so the file may change or vanish
    // before the Send runs.
    const QByteArray data = joinCrLf(lines);
    const QString what = QStringLiteral("小票打印机端口 %1").arg(portName);
    return [device, data, what](QString *error) {
        // The device is appended to, not truncated, and any failure gets the paper and power
        // advice added.
        if (DevicePort::write(device, data, what, DevicePort::Append, error))
            return true;
        *error += QString::fromUtf8(ReceiptPrinterAdvice);
        return false;
    };
}

Send toPortSend(const QString &deviceName, const QString &portName, const QByteArray &data)
{
    if (portName.trimmed().isEmpty())
        return failing(QStringLiteral("没有设置%1端口").arg(deviceName));
    const QString device = devicePath(portName);
    if (device.isEmpty())
        return failing(QStringLiteral("不认识的%1端口：%2").arg(deviceName, portName));
    const QString what = QStringLiteral("%1端口 %2").arg(deviceName, portName);
    return [device, data, what](QString *error) {
        // The message names the caller's device and the port; no receipt-printer advice is added.
        return DevicePort::write(device, data, what, DevicePort::Truncate | DevicePort::CloseErrorIgnored, error);
    };
}

Send rawToSend(const QString &queue, const QByteArray &data, const QString &title)
{
    // An empty queue is refused here, because rawJob would otherwise send to the default queue.
    if (queue.isEmpty())
        return failing(QStringLiteral("没有指定打印机"));
    return rawJob(queue, false, data, title);
}

Send fileRawSend(const QString &filePath, const QString &title)
{
    QList<QByteArray> lines;
    QString error;
    if (!readLines(filePath, &lines, &error))
        return failing(error);
    // Uses the same CR LF conversion as the port path, so one file gives the same bytes either
    // way.
    return rawJob(QString(), true, joinCrLf(lines), title);
}

QStringList sendAtOnce(const QVector<Send> &sends)
{
    // One slot per send, sized before any thread starts, so each thread writes only its own slot
    // and no lock is needed.
    std::vector<QString> errors(size_t(sends.size()));
    const auto run = [&](int i) {
        QString error;
        if (!sends.at(i)(&error))
            errors[size_t(i)] = error.isEmpty() ? QStringLiteral("设备写入失败") : error;
    };
    std::vector<std::thread> others;
    // Sends 1 onward get threads while send 0 runs on this thread, so three sends use two extra
    // threads. No sends give an empty list.
    for (int i = 1; i < sends.size(); ++i)
        others.emplace_back(run, i);
    if (!sends.isEmpty())
        run(0);
    for (std::thread &t : others)
        t.join();
    QStringList out;
    for (const QString &e : errors)
        out << e;
    return out;
}

} // namespace ReceiptPort
