#pragma once
#include "testenv.h"

#include <QSqlDatabase>
#include <QString>

// A fresh program folder with a fresh, complete database for one test:
//
//   TestDatabase tdb;                 // MEROVAN_HOME = a new temporary folder,
//                                     // data.mdb made by Schema::create,
//                                     // t_dm created when missing and connected
//   Sql::exec("insert into ...");     // "con1" is the test's database
//   t_dm->goodsinfo->open();          // the shared queries work as in the program
//
// The destructor disconnects t_dm (which stays alive for the next test) and
// removes the folder. One TestDatabase at a time: a second one reconnects t_dm
// to its own file. When making or connecting the file fails, ok() is false and
// error() says why:  QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // The database file and the program folder.
    QString path() const { return m_path; }
    const TestProgramFolder &folder() const { return m_folder; }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // The connection "con1".
    QSqlDatabase db() const;

    // Reconnects t_dm to this database (after a test connected it elsewhere).
    bool reconnect();

private:
    TestProgramFolder m_folder;
    QString m_path;
    QString m_error;
    bool m_ok = false;
};

// A bare "con1" on the file `path` (no schema), for the tests of the statement
// layer and the dataset that make their own tables; closeBareConnection()
// after each test.
bool openBareConnection(const QString &path);
void closeBareConnection();
