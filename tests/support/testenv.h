#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh, empty program folder for one test: MEROVAN_HOME points at it while
// the object lives.
class TestProgramFolder
{
public:
    TestProgramFolder();
    ~TestProgramFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes config.ini (GBK, CR LF) from text written with "\n" line ends.
    void writeConfig(const QString &text) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
