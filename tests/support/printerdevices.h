#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Receipt printer devices that a test runs itself.

// A pair of linked ptys (socat): whatever is written to portPath() can be read
// from readerPath().
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    bool start();
    QString portPath() const { return m_dir.filePath(QStringLiteral("port")); }
    QString readerPath() const { return m_dir.filePath(QStringLiteral("reader")); }
    // Reads from the reader side until `size` bytes came or timeoutMs passed.
    QByteArray read(int size, int timeoutMs = 5000);
    // Reads as many bytes as `expected` holds (waiting for them at most
    // timeoutMs) and whatever else has already arrived, without waiting
    // further: compare the answer with `expected`. Asking for exactly what
    // should come never waits out the time-out when it does come.
    QByteArray readLike(const QByteArray &expected, int timeoutMs = 5000);
    // Reads until what came ends with `last` (or timeoutMs passed).
    QByteArray readThrough(const QByteArray &last, int timeoutMs = 5000);

private:
    // Appends what arrives within waitMs; false when nothing did.
    bool readSome(QByteArray *out, int waitMs);

    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_reader = -1;
};

// Port devices that do not take the bytes. Each hands a Watchdog its
// release(): what makes a device take bytes again and go on taking them.

// A FIFO standing for a port device.
class FifoPort
{
public:
    FifoPort();
    ~FifoPort();
    bool create();
    QString path() const { return m_dir.filePath(QStringLiteral("port")); }
    // A reader that is open and reads only when asked.
    bool openReader();
    // Fills the pipe (the reader open): a writer stalls before its first byte.
    bool fill();
    // Closes the reader after `ms` on a thread of its own: a device that goes
    // away while a writer waits on it.
    void closeReaderAfter(int ms);
    // Reads what there is now, without waiting.
    QByteArray readNow();
    // Reads `size` bytes a small chunk at a time with a pause after each, on a
    // thread of its own: a device that takes the bytes slowly. slowlyRead()
    // waits for that thread and gives what it read.
    void readSlowly(int size);
    QByteArray slowlyRead();
    // Opens a reader of its own and reads everything until `ending`.
    void release(const std::atomic<bool> &ending) const;

private:
    QTemporaryDir m_dir;
    int m_reader = -1;
    std::thread m_slow;
    std::thread m_closer;
    QByteArray m_slowBytes;
};

// A pty whose far end has sent XOFF: a serial device with its flow control
// held. The port is the near end's path.
class HeldPty
{
public:
    HeldPty();
    ~HeldPty();
    // Opens the pair (raw, software flow control on) and holds it.
    bool start();
    QString portPath() const { return m_path; }
    // Sends XON and reads everything until `ending`.
    void release(const std::atomic<bool> &ending) const;
    // XON, then what has come within timeoutMs once `size` bytes came.
    QByteArray resume(int size, int timeoutMs = 5000);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// A print scheduler that takes connections and never answers.
class SilentScheduler
{
public:
    SilentScheduler();
    ~SilentScheduler();
    bool start();
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // Stops listening: the connections it held are reset.
    void release();

private:
    std::atomic<int> m_socket{-1};
    int m_port = 0;
};

// Sets free a call that still blocks on a device after `ms`: `release` runs
// on a thread of its own, handed a flag that turns true when the watchdog
// ends, and fired() tells. A test checks !fired() after the call, so a call
// that would block fails the test instead of hanging it.
class Watchdog
{
public:
    // Long past any device's time-out: a call still blocked then would block
    // for good.
    static constexpr int BlockedMs = 20000;

    Watchdog(int ms, std::function<void(const std::atomic<bool> &ending)> release);
    ~Watchdog();
    bool fired() const { return m_fired; }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// A TCP listener on 127.0.0.1 standing for a network receipt printer: it
// keeps every byte it receives.
class RawPrinterListener : public QTcpServer
{
public:
    RawPrinterListener();
    QByteArray received() const { return m_received; }
    int connections() const { return m_connections; }
    void clear() { m_received.clear(); m_connections = 0; }

private:
    QByteArray m_received;
    int m_connections = 0;
};

// A cupsd of the test's own: configuration, spool and logs in a temporary
// folder, listening on a free port of 127.0.0.1. Needs root, as the
// scheduler does. libcups of this process is pointed at it by start().
class LocalCupsServer
{
public:
    LocalCupsServer();
    ~LocalCupsServer();
    bool start();
    void stop();
    QString error() const { return m_error; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // A raw queue sending to socket://127.0.0.1:listenerPort.
    bool addRawQueue(const QString &name, quint16 listenerPort, bool makeDefault = false);

private:
    bool runLpadmin(const QStringList &arguments);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    int m_port = 0;
    QString m_error;
};

// A scheduler of the test's own with one raw queue `queue` sending to the
// listener (which listens already). Without root the scheduler does not
// start: nullptr, and the tests of the printer route skip. As root, a
// scheduler or queue that fails fails the running test (and gives nullptr).
LocalCupsServer *startRawQueue(const QString &queue, const RawPrinterListener &listener);
