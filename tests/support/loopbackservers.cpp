/*
 * Starts throwaway HTTP, HTTPS and SMTP servers as python3 children, each with its own temporary
 * folder. start() first makes a self-signed certificate with openssl when TLS is needed, then
 * launches the server and blocks in waitForPort until the child prints the port it chose. A port
 * of 0 means the start failed. Served files live under www/ of the folder, and the SMTP script is
 * given mail.out as its output file, which received() reads back. Each destructor kills its child
 * and waits up to three seconds.
 */
#include "loopbackservers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

static const char *const SystemPython = "/usr/bin/python3";

int waitForPort(QProcess &process, int timeoutMs)
{
    static const QRegularExpression re(QStringLiteral("[Pp][Oo][Rr][Tt]\\s+(\\d+)"));
    // Output accumulates across reads because a line can arrive in pieces: "POR" in one read and
    // "T 8000\n" in the next still match once joined.
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    // The loop also ends when the child exits, for instance when the script fails at startup.
    while (timer.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        // Waiting at most 200 ms per pass means the time-out and the child's exit are checked at
        // least that often.
        process.waitForReadyRead(200);
        seen += process.readAllStandardOutput();
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(seen));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    // 0 on time-out or early exit; callers treat any non-positive port as failure.
    return 0;
}

bool makeCertificate(const QString &certFile, const QString &keyFile)
{
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    // -nodes leaves the key unencrypted so a server can load it without a passphrase. The IP
    // subjectAltName lets clients that match the address against the certificate accept 127.0.0.1.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile});
    // Also false when openssl cannot be started, since waitForFinished returns false for a process
    // that is not running.
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

LoopbackHttpServer::LoopbackHttpServer(bool tls) : m_tls(tls) {}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool LoopbackHttpServer::start()
{
    const QString www = m_dir.filePath(QStringLiteral("www"));
    QDir().mkpath(www);
    // Merged channels make the port line readable through readAllStandardOutput whichever stream
    // the server prints it on.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_tls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        if (!makeCertificate(certificateFile(), key))
            return false;
        m_process.start(QString::fromLatin1(SystemPython),
                        {QStringLiteral("-u"), QStringLiteral(TESTS_SOURCE_DIR "/support/scripts/https_server.py"),
                         certificateFile(), key, www});
    } else {
        // Port "0" lets the system choose a free port, which the server reports in its startup
        // line. -u keeps that line from waiting in Python's output buffer.
        m_process.start(QString::fromLatin1(SystemPython),
                        {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), www});
    }
    m_port = waitForPort(m_process);
    return m_port > 0;
}

void LoopbackHttpServer::writeFile(const QString &name, const QByteArray &content) const
{
    // The name may contain slashes; the missing parent folders under www/ are made first.
    const QString path = m_dir.filePath(QStringLiteral("www/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

void LoopbackHttpServer::removeFile(const QString &name) const
{
    QFile::remove(m_dir.filePath(QStringLiteral("www/") + name));
    // Removes both the file and any redirect set for the same name.
    QFile::remove(m_dir.filePath(QStringLiteral("www/") + name + QStringLiteral(".redirect")));
}

void LoopbackHttpServer::redirect(const QString &name, const QString &location) const
{
    // A redirect is stored as a sibling file "name.redirect" whose content is the Location.
    writeFile(name + QStringLiteral(".redirect"), location.toUtf8());
}

LoopbackSmtpServer::LoopbackSmtpServer(const QString &user, const QString &password, bool implicitTls)
    : m_user(user), m_password(password), m_implicitTls(implicitTls)
{
}

LoopbackSmtpServer::~LoopbackSmtpServer()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool LoopbackSmtpServer::start()
{
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    if (!makeCertificate(certificateFile(), key))
        return false;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The order of arguments is positional for the script. A trailing "smtps" selects TLS from the
    // first byte instead of STARTTLS.
    QStringList arguments{QStringLiteral("-u"), QStringLiteral(TESTS_SOURCE_DIR "/support/scripts/smtp_server.py"),
                          certificateFile(), key, m_user, m_password, m_dir.filePath(QStringLiteral("mail.out"))};
    if (m_implicitTls)
        arguments << QStringLiteral("smtps");
    m_process.start(QString::fromLatin1(SystemPython), arguments);
    m_port = waitForPort(m_process);
    return m_port > 0;
}

QByteArray LoopbackSmtpServer::received() const
{
    QFile f(m_dir.filePath(QStringLiteral("mail.out")));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
