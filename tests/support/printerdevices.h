#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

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
