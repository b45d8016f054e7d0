#include "printerdevices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <cups/cups.h>

#include <fcntl.h>
#include <poll.h>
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
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + portPath(),
                   QStringLiteral("pty,raw,echo=0,link=") + readerPath()});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && m_socat.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(portPath()) && QFileInfo::exists(readerPath()))
            break;
        QThread::msleep(20);
    }
    if (!QFileInfo::exists(portPath()) || !QFileInfo::exists(readerPath()))
        return false;
    m_reader = ::open(QFile::encodeName(readerPath()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    return m_reader >= 0;
}

bool PtyPair::readSome(QByteArray *out, int waitMs)
{
    pollfd p{m_reader, POLLIN, 0};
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
    while (readSome(&out, 0)) {
    }
    return out;
}

QByteArray PtyPair::readThrough(const QByteArray &last, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.endsWith(last) && timer.elapsed() < timeoutMs)
        readSome(&out, 100);
    return out;
}

// ---- RawPrinterListener ----

RawPrinterListener::RawPrinterListener()
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// ---- LocalCupsServer ----

static int freePort()
{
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
    const QString files = QStringLiteral(
                              "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                              "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                              "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice No\n")
                              .arg(root);
    if (!writeText(root + QStringLiteral("/cups-files.conf"), files)) {
        m_error = QStringLiteral("cannot write cups-files.conf");
        return false;
    }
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
        if (!m_cupsd.waitForStarted(5000)) {
            m_error = QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 && m_cupsd.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (probe.waitForConnected(200)) {
                cupsSetServer(server().toUtf8().constData());
                return true;
            }
            QThread::msleep(50);
        }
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
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(3000);
    }
    cupsSetServer(nullptr);
}

bool LocalCupsServer::runLpadmin(const QStringList &arguments)
{
    QProcess lpadmin;
    lpadmin.setProcessChannelMode(QProcess::MergedChannels);
    lpadmin.start(QStringLiteral("lpadmin"), QStringList{QStringLiteral("-h"), server()} + arguments);
    if (!lpadmin.waitForFinished(15000) || lpadmin.exitStatus() != QProcess::NormalExit || lpadmin.exitCode() != 0) {
        m_error = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(lpadmin.readAll());
        return false;
    }
    return true;
}

bool LocalCupsServer::addRawQueue(const QString &name, quint16 listenerPort, bool makeDefault)
{
    if (!runLpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("socket://127.0.0.1:%1").arg(listenerPort), QStringLiteral("-m"), QStringLiteral("raw")}))
        return false;
    return !makeDefault || runLpadmin({QStringLiteral("-d"), name});
}

LocalCupsServer *startRawQueue(const QString &queue, const RawPrinterListener &listener)
{
    auto *cups = new LocalCupsServer;
    if (!cups->start()) {
        delete cups;
        if (::geteuid() == 0)
            QTest::qFail("the test's cupsd does not start as root", __FILE__, __LINE__);
        return nullptr;
    }
    if (!cups->addRawQueue(queue, listener.serverPort())) {
        QTest::qFail(qPrintable(cups->error()), __FILE__, __LINE__);
        delete cups;
        return nullptr;
    }
    return cups;
}
