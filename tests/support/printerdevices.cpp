/*
 * Test doubles for receipt printer ports, each run by the test itself: a socat pty pair whose far
 * end is read back, a FIFO that can be filled, read slowly or closed, a pty held by XOFF, a TCP
 * listener that never accepts, a Qt TCP server that records bytes, and a cupsd of its own.
 * FifoPort and HeldPty have a release(ending) that drains the device until the flag turns true; a
 * Watchdog runs such a function on its own thread when the call under test is still blocked after
 * its delay. The reading helpers poll in short waits so their time-outs are checked regularly.
 * LocalCupsServer writes its configuration into a temporary folder, starts cupsd on a free port
 * and points this process's libcups at it until stop().
 */
#include "printerdevices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// ---- PtyPair ----

PtyPair::PtyPair() = default;

PtyPair::~PtyPair()
{
    if (m_reader >= 0)
        ::close(m_reader);
    m_socat.kill();
    m_socat.waitForFinished(3000);
}

bool PtyPair::start()
{
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    // socat links two ptys through symlinks at the two paths; raw,echo=0 passes bytes unchanged
    // and sends nothing back to the writer.
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + portPath(),
                   QStringLiteral("pty,raw,echo=0,link=") + readerPath()});
    QElapsedTimer timer;
    timer.start();
    // socat creates the links some time after it starts, so they are polled every 20 ms for up to
    // 5 s. The loop ends early if socat exits.
    while (timer.elapsed() < 5000 && m_socat.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(portPath()) && QFileInfo::exists(readerPath()))
            break;
        QThread::msleep(20);
    }
    // Checked again after the loop, which covers both the time-out and an early exit of socat.
    if (!QFileInfo::exists(portPath()) || !QFileInfo::exists(readerPath()))
        return false;
    // O_NONBLOCK keeps read() from blocking, so readSome waits in poll() instead. O_NOCTTY keeps
    // the pty from becoming this process's controlling terminal.
    m_reader = ::open(QFile::encodeName(readerPath()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    return m_reader >= 0;
}

bool PtyPair::readSome(QByteArray *out, int waitMs)
{
    pollfd p{m_reader, POLLIN, 0};
    // A time-out, an error, or events without POLLIN, such as POLLHUP alone, all count as nothing
    // arrived.
    if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN))
        return false;
    char buffer[4096];
    const ssize_t n = ::read(m_reader, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    out->append(buffer, int(n));
    return true;
}

QByteArray PtyPair::read(int size, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < size && timer.elapsed() < timeoutMs)
        readSome(&out, 100);
    return out;
}

QByteArray PtyPair::readLike(const QByteArray &expected, int timeoutMs)
{
    QByteArray out = read(expected.size(), timeoutMs);
    // A zero wait drains only what is already buffered, so surplus bytes appear in the result and
    // fail the comparison.
    while (readSome(&out, 0)) {
    }
    return out;
}

QByteArray PtyPair::readThrough(const QByteArray &last, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // With last "\n", the loop stops once the accumulated bytes end in a newline. If more bytes
    // follow it in the same chunk, endsWith stays false and the loop runs until the time-out.
    while (!out.endsWith(last) && timer.elapsed() < timeoutMs)
        readSome(&out, 100);
    return out;
}

// ---- FifoPort ----

namespace {

// Reads everything from fd until `ending`.
void readUntil(int fd, const std::atomic<bool> &ending)
{
    char buffer[65536];
    // The flag is checked once per pass of at most about 50 ms; the bytes read are discarded.
    while (!ending) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        if (::read(fd, buffer, sizeof buffer) <= 0)
            ::usleep(5000);  // nobody writes: poll() does not wait then
    }
}

} // namespace

FifoPort::FifoPort() = default;

FifoPort::~FifoPort()
{
    // Both threads use m_reader, so they are joined before the descriptor is closed.
    if (m_closer.joinable())
        m_closer.join();
    if (m_slow.joinable())
        m_slow.join();
    if (m_reader >= 0)
        ::close(m_reader);
}

bool FifoPort::create()
{
    // Fails when the temporary folder could not be made or when the FIFO already exists.
    return m_dir.isValid() && ::mkfifo(QFile::encodeName(path()).constData(), 0600) == 0;
}

bool FifoPort::openReader()
{
    // A pending closer is joined first so it cannot close the reader that is about to be stored.
    if (m_closer.joinable())
        m_closer.join();
    // A non-blocking open for reading succeeds on a FIFO even while no writer has it open.
    m_reader = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return m_reader >= 0;
}

void FifoPort::closeReaderAfter(int ms)
{
    // The thread sets m_reader to -1 before closing, so the destructor does not close the same
    // descriptor a second time.
    m_closer = std::thread([this, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        const int reader = m_reader;
        m_reader = -1;
        ::close(reader);
    });
}

bool FifoPort::fill()
{
    // A non-blocking open for writing fails while no reader has the FIFO open, so openReader()
    // must come first.
    const int writer = ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        return false;
    const QByteArray page(4096, 'f');
    // Writes pages until a write fails; on a full pipe a non-blocking write fails with EAGAIN. A
    // partial write returns a positive count and the loop continues.
    while (::write(writer, page.constData(), size_t(page.size())) > 0) {
    }
    // errno is read right after the failing write; any error other than EAGAIN reports the pipe as
    // not full.
    const bool full = errno == EAGAIN;
    ::close(writer);
    return full;
}

QByteArray FifoPort::readNow()
{
    QByteArray out;
    char buffer[65536];
    ssize_t n;
    // On the non-blocking reader the loop ends at EAGAIN when the pipe is empty, or at 0 when no
    // writer is left.
    while ((n = ::read(m_reader, buffer, sizeof buffer)) > 0)
        out.append(buffer, int(n));
    return out;
}

void FifoPort::readSlowly(int size)
{
    // Cleared before the thread starts; after that only the thread touches m_slowBytes until
    // slowlyRead() joins it.
    m_slowBytes.clear();
    m_slow = std::thread([this, size] {
        QElapsedTimer timer;
        timer.start();
        char chunk[2048];
        // Stops after `size` bytes or 20 s. Each pass reads at most 2048 bytes and then sleeps 1
        // ms, which makes the device slow.
        while (m_slowBytes.size() < size && timer.elapsed() < 20000) {
            pollfd p{m_reader, POLLIN, 0};
            ::poll(&p, 1, 100);
            const ssize_t n = ::read(m_reader, chunk, sizeof chunk);
            if (n > 0)
                m_slowBytes.append(chunk, int(n));
            ::usleep(1000);
        }
    });
}

QByteArray FifoPort::slowlyRead()
{
    // Joining the thread makes its writes to m_slowBytes visible here before they are returned.
    if (m_slow.joinable())
        m_slow.join();
    return m_slowBytes;
}

void FifoPort::release(const std::atomic<bool> &ending) const
{
    // Opens a reader of its own, so release works whatever the state of m_reader.
    const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    readUntil(fd, ending);
    ::close(fd);
}

// ---- HeldPty ----

HeldPty::HeldPty() = default;

HeldPty::~HeldPty()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool HeldPty::start()
{
    // The device's port is the slave end; its name comes from ptsname() of the master. The
    // destructor closes whichever ends were opened, also after a later step fails.
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
        return false;
    termios t;
    if (::tcgetattr(m_slave, &t) != 0)
        return false;
    ::cfmakeraw(&t);  // the bytes pass as written
    // A non-blocking master lets release and resume wait in poll() and retry instead of blocking
    // in read().
    if (::tcsetattr(m_slave, TCSANOW, &t) != 0 || ::fcntl(m_master, F_SETFL, O_NONBLOCK) != 0)
        return false;
    m_path = QString::fromLocal8Bit(::ptsname(m_master));
    // Output suspended, as an XOFF from the device leaves it.
    return ::tcflow(m_slave, TCOOFF) == 0;
}

void HeldPty::release(const std::atomic<bool> &ending) const
{
    ::tcflow(m_slave, TCOON);
    // After XON, the master is drained until the Watchdog ends.
    readUntil(m_master, ending);
}

QByteArray HeldPty::resume(int size, int timeoutMs)
{
    ::tcflow(m_slave, TCOON);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    char buffer[4096];
    // Stops after `size` bytes or the time-out, polling for up to 100 ms per pass.
    while (out.size() < size && timer.elapsed() < timeoutMs) {
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 100);
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, int(n));
    }
    return out;
}

// ---- SilentScheduler ----

SilentScheduler::SilentScheduler() = default;

SilentScheduler::~SilentScheduler() { release(); }

bool SilentScheduler::start()
{
    // The zero-initialised port lets bind() choose a free one, which getsockname() reads back.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The checks run in order and stop at the first failure, so a failed socket() skips bind().
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_socket = fd;  // never accepts: the system takes the connections, nobody answers
    return true;
}

void SilentScheduler::release()
{
    // exchange() hands the descriptor to exactly one caller, so a release() followed by the
    // destructor closes the descriptor only once.
    const int fd = m_socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// ---- Watchdog ----

Watchdog::Watchdog(int ms, std::function<void(const std::atomic<bool> &ending)> release)
    : m_thread([this, ms, release] {
          {
              // The wait returns true when the destructor sets m_ending before `ms` has passed;
              // then release never runs. The predicate also covers spurious wake-ups.
              std::unique_lock<std::mutex> hold(m_lock);
              if (m_wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_ending.load(); }))
                  return;
          }
          // Set before release runs, so fired() is already true while release is still draining.
          m_fired = true;
          // m_ending turns true in the destructor, which ends release's loop and lets the join
          // return.
          release(m_ending);
      })
{
}

Watchdog::~Watchdog()
{
    {
        // Setting the flag under the lock keeps the waiting thread from missing the notification
        // between checking the predicate and sleeping.
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
    // The destructor blocks until release returns, so a release that ignored `ending` would hang
    // here.
    m_thread.join();
}

// ---- RawPrinterListener ----

RawPrinterListener::RawPrinterListener()
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Takes every pending connection on each signal, since several can queue up before it is
        // emitted.
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++m_connections;
            // Bytes from all connections go into one buffer in the order they are read.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// ---- LocalCupsServer ----

static int freePort()
{
    // The port is freed when the probe is destroyed, so another process can take it before cupsd
    // does. This is why start() retries.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

static bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

LocalCupsServer::LocalCupsServer() = default;

LocalCupsServer::~LocalCupsServer() { stop(); }

bool LocalCupsServer::start()
{
    const QString root = m_dir.path();
    // The scheduler runs backends as its own user; they must reach the spool.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    for (const char *sub : {"spool", "tmp", "cache", "state", "log"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // Every %1 becomes the temporary folder, so spool, state and logs stay inside it.
    const QString files = QStringLiteral(
                              "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                              "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                              "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice No\n")
                              .arg(root);
    if (!writeText(root + QStringLiteral("/cups-files.conf"), files)) {
        m_error = QStringLiteral("cannot write cups-files.conf");
        return false;
    }
    // Up to three attempts, each with a fresh port; m_error keeps the message of the last failure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        const QString conf = QStringLiteral(
                                 "Listen 127.0.0.1:%1\nLogLevel warn\nDefaultAuthType None\nWebInterface No\n"
                                 "Browsing No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(m_port);
        writeText(root + QStringLiteral("/cupsd.conf"), conf);
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(QStringLiteral("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                                                QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        // A cupsd that cannot be run at all is not retried, since another port would not help.
        if (!m_cupsd.waitForStarted(5000)) {
            m_error = QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        // cupsd counts as ready once a TCP connection to its port succeeds. The loop ends early
        // when cupsd exits.
        while (timer.elapsed() < 10000 && m_cupsd.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (probe.waitForConnected(200)) {
                cupsSetServer(server().toUtf8().constData());
                return true;
            }
            QThread::msleep(50);
        }
        // After a failed attempt, cupsd's own output and its error log go into m_error.
        m_cupsd.kill();
        m_cupsd.waitForFinished(3000);
        QFile log(root + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("cupsd did not answer: ") + QString::fromUtf8(m_cupsd.readAll() + log.readAll());
    }
    return false;
}

void LocalCupsServer::stop()
{
    // A no-op when cupsd is not running, so stop() followed by the destructor is harmless.
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    // SIGTERM first; SIGKILL only if cupsd has not ended within 5 s.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(3000);
    }
    // Points libcups back at its default server.
    cupsSetServer(nullptr);
}

bool LocalCupsServer::runLpadmin(const QStringList &arguments)
{
    QProcess lpadmin;
    lpadmin.setProcessChannelMode(QProcess::MergedChannels);
    // -h sends lpadmin to this cupsd instead of the system's.
    lpadmin.start(QStringLiteral("lpadmin"), QStringList{QStringLiteral("-h"), server()} + arguments);
    if (!lpadmin.waitForFinished(15000) || lpadmin.exitStatus() != QProcess::NormalExit || lpadmin.exitCode() != 0) {
        m_error = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(lpadmin.readAll());
        return false;
    }
    return true;
}

bool LocalCupsServer::addRawQueue(const QString &name, quint16 listenerPort, bool makeDefault)
{
    // -E enables the queue and makes it accept jobs, -v gives the socket URI of the listener, and
    // -m raw sends the bytes without filtering.
    if (!runLpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("socket://127.0.0.1:%1").arg(listenerPort), QStringLiteral("-m"), QStringLiteral("raw")}))
        return false;
    // The default is set only when asked for; both lpadmin calls must succeed.
    return !makeDefault || runLpadmin({QStringLiteral("-d"), name});
}

LocalCupsServer *startRawQueue(const QString &queue, const RawPrinterListener &listener)
{
    auto *cups = new LocalCupsServer;
    if (!cups->start()) {
        delete cups;
        // Without root, the failure only yields nullptr so the caller can skip; as root it fails
        // the running test.
        if (::geteuid() == 0)
            QTest::qFail("the test's cupsd does not start as root", __FILE__, __LINE__);
        return nullptr;
    }
    if (!cups->addRawQueue(queue, listener.serverPort())) {
        // The message is read from cups before it is deleted.
        QTest::qFail(qPrintable(cups->error()), __FILE__, __LINE__);
        delete cups;
        return nullptr;
    }
    return cups;
}
