/*
 * Points MEROVAN_HOME at a new temporary folder for the object's lifetime and writes config.ini
 * there in GBK with CR LF line ends.
 */
#include "testenv.h"

#include "common/gbktext.h"

#include <QFile>

TestProgramFolder::TestProgramFolder()
{
    m_previous = qgetenv("MEROVAN_HOME");
    qputenv("MEROVAN_HOME", m_dir.path().toLocal8Bit());
}

TestProgramFolder::~TestProgramFolder()
{
    // A variable that was set but empty is unset afterwards, since empty and unset look alike
    // here.
    if (m_previous.isEmpty())
        qunsetenv("MEROVAN_HOME");
    else
        qputenv("MEROVAN_HOME", m_previous);
}

void TestProgramFolder::writeConfig(const QString &text) const
{
    QFile f(filePath(QStringLiteral("config.ini")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QString t = text;
    // Only bare "\n" is expected in text; an existing "\r\n" would become "\r\r\n".
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    f.write(Gbk::encode(t));
}
