#pragma once
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "platform/dataset.h"

// The data module: the program's one database connection "con1" and the named
// shared queries that every form reuses. A shared query is one object for the
// whole program: a form replaces its statement before each use (setSql, then
// setParam, then open or execSql), and every grid bound to it follows its
// reloaded() signal, so a reload by one form shows in the grids of the others.
//
// Each query starts closed with its design statement ("select * from " + its
// table). Most have a data source name ("ds" + the query name without a
// leading "qry"/"ado"; "dslogdetail" for log_detail) that grids use to find
// their dataset through dataSource().
//
// The program creates the one instance t_dm at start; tests get it from
// TestDatabase (tests/support/testdatabase.h).
class Tt_dm : public QObject
{
    Q_OBJECT
public:
    explicit Tt_dm(QObject *parent = nullptr);
    ~Tt_dm() override;

    // Closes the connection and opens the file at path. Never creates a file:
    // a missing file, a file that is not a database, one without the settings
    // table t_jbsz (not a database of this program), one written by a newer
    // version of the program, a locked or an unreadable one, and one the
    // operator may not write (the file or its folder read-only) gives false,
    // leaves the connection closed and sets error to the reason (Chinese
    // text, also kept in lastConnectError()). The connection keeps a rollback
    // journal and commits with synchronous=EXTRA.
    // Named connectDatabase/disconnectDatabase so as not to hide QObject's
    // connect/disconnect.
    bool connectDatabase(const QString &path, QString *error = nullptr);
    // Why the last connect attempt failed, for the operator ("数据库文件不存在：...",
    // "...数据库版本高于本程序..."); empty after a successful one.
    QString lastConnectError() const { return m_lastConnectError; }

    // Whether an open connection's file can be used as this program's
    // database. The reason is Chinese text for the operator and names path.
    struct Usability
    {
        enum Kind { Usable, NotDatabase, Damaged, Busy, Unreadable, OtherProgram, NewerVersion };
        Kind kind = Usable;
        QString reason;
        bool usable() const { return kind == Usable; }
    };
    static Usability checkUsable(const QSqlDatabase &db, const QString &path);
    // How long a statement waits for another copy of the program (a posting,
    // a compaction, a restore) before it fails with "数据库正忙": a minute,
    // with the wait window from the first second on. Tests shorten it; it
    // holds from the next connect.
    static int busyWaitLimitMs();
    static void setBusyWaitLimitMs(int ms);
    // Closes the connection; the shared queries keep their rows.
    void disconnectDatabase();
    bool isConnected() const;
    // The path of the last connect attempt (also after a failed one).
    QString databasePath() const { return m_path; }
    QSqlDatabase connection() const;

    // A shared query by its name ("goodsinfo", "log_detail", ...), case-insensitive;
    // nullptr when there is none.
    Dataset *query(const QString &name) const;
    // A data source by its name ("dsgoodsinfo", "dscompanyinfo", "dslogdetail", ...),
    // case-insensitive; nullptr for an unknown name and for queries without one.
    Dataset *dataSource(const QString &dsName) const;
    // The data source name of a query, empty when it has none.
    QString dataSourceName(const QString &queryName) const;
    QStringList queryNames() const { return m_names; }
    QStringList dataSourceNames() const;
    // The statement a query was created with.
    QString designStatement(const QString &queryName) const;

    // [DATA] DATAONE of config.ini when set, else data.mdb in the program folder.
    static QString defaultDatabasePath();
    // The database file that a new installation uses: data.mdb in the program folder.
    static QString defaultDatabaseFile();
    // At program start: when DATAONE is unset or names the default file and that
    // file is missing (or empty, as an interrupted creation of older releases
    // left it), creates it with the complete schema. True when there is
    // nothing to do or the file was made (also by another copy of the program
    // at the same moment); false with error text otherwise.
    static bool ensureDefaultDatabase(QString *error = nullptr);

    // The shared queries.
    Dataset *storeinfo = nullptr;
    Dataset *companyfz = nullptr;
    Dataset *goodsclass = nullptr;
    Dataset *goodsinfo = nullptr;
    Dataset *goodsid = nullptr;
    Dataset *goodsprice = nullptr;
    Dataset *priceclid = nullptr;
    Dataset *buyrk = nullptr;
    Dataset *stock = nullptr;
    Dataset *detail = nullptr;
    Dataset *bseqid = nullptr;
    Dataset *packno = nullptr;
    Dataset *storedetail = nullptr;
    Dataset *buyth = nullptr;
    Dataset *packthno = nullptr;
    Dataset *billdetail = nullptr;
    Dataset *stockdetail = nullptr;
    Dataset *store = nullptr;
    Dataset *goodspricedetail = nullptr;
    Dataset *jxc = nullptr;
    Dataset *jxcdetail = nullptr;
    Dataset *detaildetail = nullptr;
    Dataset *saleck = nullptr;
    Dataset *saleth = nullptr;
    Dataset *pricecldetail = nullptr;
    Dataset *member = nullptr;
    Dataset *checkrk = nullptr;
    Dataset *checkck = nullptr;
    Dataset *userinfodetail = nullptr;
    Dataset *companyinfodetail = nullptr;
    Dataset *log = nullptr;
    Dataset *userqx = nullptr;
    Dataset *jbsz = nullptr;
    Dataset *sale = nullptr;
    Dataset *jbrdetail = nullptr;
    Dataset *cxydetail = nullptr;
    Dataset *memberdetail = nullptr;
    Dataset *memberhz = nullptr;
    Dataset *membergz = nullptr;
    Dataset *membergzdetail = nullptr;
    Dataset *yhdetail = nullptr;
    Dataset *salelsth = nullptr;
    Dataset *memberdj = nullptr;
    Dataset *szdetail = nullptr;
    Dataset *memberid = nullptr;
    Dataset *zpdetail = nullptr;
    Dataset *ysjsdetail = nullptr;
    Dataset *yfjsdetail = nullptr;
    Dataset *jsdetaildetail = nullptr;
    Dataset *jsbseqid = nullptr;
    Dataset *jsdetail = nullptr;
    Dataset *jsdetailhz = nullptr;
    Dataset *szdetaildetail = nullptr;
    Dataset *storeyd = nullptr;
    Dataset *ydrk = nullptr;
    Dataset *ydck = nullptr;
    Dataset *buydd = nullptr;
    Dataset *saledd = nullptr;
    Dataset *qxjb = nullptr;
    Dataset *buytj = nullptr;
    Dataset *rc = nullptr;
    Dataset *rccx = nullptr;
    Dataset *ydyy = nullptr;
    Dataset *ygkq = nullptr;
    Dataset *jbkq = nullptr;
    Dataset *qjkq = nullptr;
    Dataset *goodsdr = nullptr;
    Dataset *companydr = nullptr;
    Dataset *goodskb = nullptr;
    Dataset *goodscf = nullptr;
    Dataset *goodskbdetail = nullptr;
    Dataset *goodscx = nullptr;
    Dataset *goodscfdetail = nullptr;
    Dataset *goodscxdetail = nullptr;
    Dataset *goodscxdetaildetail = nullptr;
    Dataset *qrycompanyinfo = nullptr;
    Dataset *qryuserinfo = nullptr;
    Dataset *qryuserfz = nullptr;
    Dataset *adouserid = nullptr;
    Dataset *adobmfl = nullptr;
    Dataset *adocompanyid = nullptr;
    Dataset *adokhclass = nullptr;
    Dataset *adopricecl = nullptr;
    Dataset *header = nullptr;
    Dataset *billheader = nullptr;
    Dataset *log_detail = nullptr;
    Dataset *salegdqd1 = nullptr;
    Dataset *salegdqd2 = nullptr;
    Dataset *tmdy = nullptr;
    Dataset *memberdr = nullptr;
    Dataset *goodskbdetaildetail = nullptr;

    // The rows of the main window's tab "库存下限报警": goods at or below
    // their lower stock limit as the log-in found them. A dataset of its own,
    // not one of the named shared queries, so that the stock list reloading
    // stockdetail never changes what the tab shows.
    Dataset *stockalarm = nullptr;

private:
    Dataset *add(Dataset **member, const QString &name, const QString &statement, const QString &dsName);

    QString m_path;
    QString m_lastConnectError;
    QStringList m_names;
    QHash<QString, Dataset *> m_byName;      // lower-case query name
    QHash<QString, Dataset *> m_byDsName;    // lower-case data source name
    QHash<QString, QString> m_dsNameOf;      // lower-case query name -> data source name
    QHash<QString, QString> m_design;        // lower-case query name -> statement
};

extern Tt_dm *t_dm;
