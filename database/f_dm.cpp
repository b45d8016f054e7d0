/*
 * Holds the program's named query datasets and its one SQLite connection, and opens that
 * connection only after checking that the file is a usable database of this program. The
 * constructor registers each dataset through add, which fills lookups by query name and by
 * data-source name that ignore letter case. connectDatabase closes any open connection, checks the
 * path, opens the file without creating it and installs the busy wait that drives the wait window.
 * It then refuses unusable, read-only or unwritable setups before tuning cache and memory map.
 * ensureDefaultDatabase creates data.mdb only when the configuration points at it.
 */
#include "database/f_dm.h"

#include "database/schema.h"
#include "database/sqlitefile.h"
#include "platform/config.h"
#include "platform/formwait.h"
#include "platform/programfolder.h"
#include "platform/sqlexec.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sqlite3.h>

// The global instance pointer; the destructor resets it only while it still points at the instance
// being destroyed, so a pointer to another instance is left alone.
Tt_dm *t_dm = nullptr;

// Registers the query datasets in a fixed order, which is also the order dataSourceNames reports;
// every one is bound to the connection named Sql::ConnectionName, which connectDatabase opens.
Tt_dm::Tt_dm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("t_dm"));
    // An empty fourth argument registers the query without a data-source name, so dataSource
    // cannot find it and dataSourceNames leaves it out.
    add(&storeinfo, QStringLiteral("storeinfo"), QStringLiteral("select * from t_store_info"), QString());
    add(&companyfz, QStringLiteral("companyfz"), QStringLiteral("select * from t_company_fz"), QStringLiteral("dscompanyfz"));
    add(&goodsclass, QStringLiteral("goodsclass"), QStringLiteral("select * from t_goods_class"), QString());
    add(&goodsinfo, QStringLiteral("goodsinfo"), QStringLiteral("select * from t_goods_info"), QStringLiteral("dsgoodsinfo"));
    add(&goodsid, QStringLiteral("goodsid"), QStringLiteral("select * from t_goods_id"), QString());
    add(&goodsprice, QStringLiteral("goodsprice"), QStringLiteral("select * from t_goods_price"), QStringLiteral("dsgoodsprice"));
    add(&priceclid, QStringLiteral("priceclid"), QStringLiteral("select * from t_price_cl_id"), QString());
    add(&buyrk, QStringLiteral("buyrk"), QStringLiteral("select * from t_buy_rk"), QStringLiteral("dsbuyrk"));
    add(&stock, QStringLiteral("stock"), QStringLiteral("select * from t_stock"), QStringLiteral("dsstock"));
    add(&detail, QStringLiteral("detail"), QStringLiteral("select * from t_detail"), QStringLiteral("dsdetail"));
    add(&bseqid, QStringLiteral("bseqid"), QStringLiteral("select * from t_bseqid"), QString());
    add(&packno, QStringLiteral("packno"), QStringLiteral("select * from t_packno"), QString());
    add(&storedetail, QStringLiteral("storedetail"), QStringLiteral("select * from t_store_detail"), QStringLiteral("dsstoredetail"));
    add(&buyth, QStringLiteral("buyth"), QStringLiteral("select * from t_buy_th"), QStringLiteral("dsbuyth"));
    add(&packthno, QStringLiteral("packthno"), QStringLiteral("select * from t_packthno"), QString());
    add(&billdetail, QStringLiteral("billdetail"), QStringLiteral("select * from t_bill_detail"), QStringLiteral("dsbilldetail"));
    add(&stockdetail, QStringLiteral("stockdetail"), QStringLiteral("select * from t_stock_detail"), QStringLiteral("dsstockdetail"));
    add(&store, QStringLiteral("store"), QStringLiteral("select * from t_store"), QStringLiteral("dsstore"));
    add(&goodspricedetail, QStringLiteral("goodspricedetail"), QStringLiteral("select * from t_goods_price_detail"), QStringLiteral("dsgoodspricedetail"));
    add(&jxc, QStringLiteral("jxc"), QStringLiteral("select * from t_jxc"), QStringLiteral("dsjxc"));
    add(&jxcdetail, QStringLiteral("jxcdetail"), QStringLiteral("select * from t_jxc_detail"), QStringLiteral("dsjxcdetail"));
    add(&detaildetail, QStringLiteral("detaildetail"), QStringLiteral("select * from t_detail_detail"), QStringLiteral("dsdetaildetail"));
    add(&saleck, QStringLiteral("saleck"), QStringLiteral("select * from t_sale_ck"), QStringLiteral("dssaleck"));
    add(&saleth, QStringLiteral("saleth"), QStringLiteral("select * from t_sale_th"), QStringLiteral("dssaleth"));
    add(&pricecldetail, QStringLiteral("pricecldetail"), QStringLiteral("select * from t_price_cl_detail"), QString());
    add(&member, QStringLiteral("member"), QStringLiteral("select * from t_member"), QStringLiteral("dsmember"));
    add(&checkrk, QStringLiteral("checkrk"), QStringLiteral("select * from t_check_rk"), QStringLiteral("dscheckrk"));
    add(&checkck, QStringLiteral("checkck"), QStringLiteral("select * from t_check_ck"), QStringLiteral("dscheckck"));
    add(&userinfodetail, QStringLiteral("userinfodetail"), QStringLiteral("select * from t_user_info_detail"), QString());
    add(&companyinfodetail, QStringLiteral("companyinfodetail"), QStringLiteral("select * from t_company_info_detail"), QString());
    add(&log, QStringLiteral("log"), QStringLiteral("select * from t_log"), QString());
    add(&userqx, QStringLiteral("userqx"), QStringLiteral("select * from t_user_qx"), QString());
    add(&jbsz, QStringLiteral("jbsz"), QStringLiteral("select * from t_jbsz"), QString());
    add(&sale, QStringLiteral("sale"), QStringLiteral("select * from t_sale"), QStringLiteral("dssale"));
    add(&jbrdetail, QStringLiteral("jbrdetail"), QStringLiteral("select * from t_jbr_detail"), QStringLiteral("dsjbrdetail"));
    add(&cxydetail, QStringLiteral("cxydetail"), QStringLiteral("select * from t_cxy_detail"), QStringLiteral("dscxydetail"));
    add(&memberdetail, QStringLiteral("memberdetail"), QStringLiteral("select * from t_member_detail"), QStringLiteral("dsmemberdetail"));
    add(&memberhz, QStringLiteral("memberhz"), QStringLiteral("select * from t_member_hz"), QStringLiteral("dsmemberhz"));
    add(&membergz, QStringLiteral("membergz"), QStringLiteral("select * from t_member_gz"), QString());
    add(&membergzdetail, QStringLiteral("membergzdetail"), QStringLiteral("select * from t_member_gz_detail"), QStringLiteral("dsmembergzdetail"));
    add(&yhdetail, QStringLiteral("yhdetail"), QStringLiteral("select * from t_yh_detail"), QStringLiteral("dsyhdetail"));
    add(&salelsth, QStringLiteral("salelsth"), QStringLiteral("select * from t_sale_ls_th"), QStringLiteral("dssalelsth"));
    add(&memberdj, QStringLiteral("memberdj"), QStringLiteral("select * from t_member_dj"), QStringLiteral("dsmemberdj"));
    add(&szdetail, QStringLiteral("szdetail"), QStringLiteral("select * from t_sz_detail"), QStringLiteral("dsszdetail"));
    add(&memberid, QStringLiteral("memberid"), QStringLiteral("select * from t_member_id"), QString());
    add(&zpdetail, QStringLiteral("zpdetail"), QStringLiteral("select * from t_zp_detail"), QStringLiteral("dszpdetail"));
    add(&ysjsdetail, QStringLiteral("ysjsdetail"), QStringLiteral("select * from t_ysjs_detail"), QStringLiteral("dsysjsdetail"));
    add(&yfjsdetail, QStringLiteral("yfjsdetail"), QStringLiteral("select * from t_yfjs_detail"), QStringLiteral("dsyfjsdetail"));
    add(&jsdetaildetail, QStringLiteral("jsdetaildetail"), QStringLiteral("select * from t_js_detail_detail"), QStringLiteral("dsjsdetaildetail"));
    add(&jsbseqid, QStringLiteral("jsbseqid"), QStringLiteral("select * from t_js_bseqid"), QString());
    add(&jsdetail, QStringLiteral("jsdetail"), QStringLiteral("select * from t_js_detail"), QString());
    add(&jsdetailhz, QStringLiteral("jsdetailhz"), QStringLiteral("select * from t_js_detail_hz"), QStringLiteral("dsjsdetailhz"));
    add(&szdetaildetail, QStringLiteral("szdetaildetail"), QStringLiteral("select * from t_sz_detail_detail"), QStringLiteral("dsszdetaildetail"));
    add(&storeyd, QStringLiteral("storeyd"), QStringLiteral("select * from t_store_yd"), QStringLiteral("dsstoreyd"));
    add(&ydrk, QStringLiteral("ydrk"), QStringLiteral("select * from t_yd_rk"), QStringLiteral("dsydrk"));
    add(&ydck, QStringLiteral("ydck"), QStringLiteral("select * from t_yd_ck"), QStringLiteral("dsydck"));
    add(&buydd, QStringLiteral("buydd"), QStringLiteral("select * from t_buy_dd"), QStringLiteral("dsbuydd"));
    add(&saledd, QStringLiteral("saledd"), QStringLiteral("select * from t_sale_dd"), QStringLiteral("dssaledd"));
    add(&qxjb, QStringLiteral("qxjb"), QStringLiteral("select * from t_qxjb"), QStringLiteral("dsqxjb"));
    add(&buytj, QStringLiteral("buytj"), QStringLiteral("select * from t_buy_tj"), QStringLiteral("dsbuytj"));
    add(&rc, QStringLiteral("rc"), QStringLiteral("select * from t_rc"), QStringLiteral("dsrc"));
    add(&rccx, QStringLiteral("rccx"), QStringLiteral("select * from t_rc_cx"), QString());
    add(&ydyy, QStringLiteral("ydyy"), QStringLiteral("select * from t_ydyy"), QStringLiteral("dsydyy"));
    add(&ygkq, QStringLiteral("ygkq"), QStringLiteral("select * from t_ygkq"), QStringLiteral("dsygkq"));
    add(&jbkq, QStringLiteral("jbkq"), QStringLiteral("select * from t_jbkq"), QStringLiteral("dsjbkq"));
    add(&qjkq, QStringLiteral("qjkq"), QStringLiteral("select * from t_qjkq"), QStringLiteral("dsqjkq"));
    add(&goodsdr, QStringLiteral("goodsdr"), QStringLiteral("select * from t_goods_dr"), QStringLiteral("dsgoodsdr"));
    add(&companydr, QStringLiteral("companydr"), QStringLiteral("select * from t_company_dr"), QStringLiteral("dscompanydr"));
    add(&goodskb, QStringLiteral("goodskb"), QStringLiteral("select * from t_goods_kb"), QStringLiteral("dsgoodskb"));
    add(&goodscf, QStringLiteral("goodscf"), QStringLiteral("select * from t_goods_cf"), QStringLiteral("dsgoodscf"));
    add(&goodskbdetail, QStringLiteral("goodskbdetail"), QStringLiteral("select * from t_goods_kb_detail"), QStringLiteral("dsgoodskbdetail"));
    add(&goodscx, QStringLiteral("goodscx"), QStringLiteral("select * from t_goods_cx"), QStringLiteral("dsgoodscx"));
    add(&goodscfdetail, QStringLiteral("goodscfdetail"), QStringLiteral("select * from t_goods_cf_detail"), QStringLiteral("dsgoodscfdetail"));
    add(&goodscxdetail, QStringLiteral("goodscxdetail"), QStringLiteral("select * from t_goods_cx_detail"), QStringLiteral("dsgoodscxdetail"));
    add(&goodscxdetaildetail, QStringLiteral("goodscxdetaildetail"), QStringLiteral("select * from t_goods_cx_detail_detail"), QStringLiteral("dsgoodscxdetaildetail"));
    add(&qrycompanyinfo, QStringLiteral("qrycompanyinfo"), QStringLiteral("select * from t_company_info"), QStringLiteral("dscompanyinfo"));
    add(&qryuserinfo, QStringLiteral("qryuserinfo"), QStringLiteral("select * from t_user_info"), QStringLiteral("dsuserinfo"));
    add(&qryuserfz, QStringLiteral("qryuserfz"), QStringLiteral("select * from t_user_fz"), QStringLiteral("dsuserfz"));
    add(&adouserid, QStringLiteral("adouserid"), QStringLiteral("select * from t_user_id"), QStringLiteral("dsuserid"));
    add(&adobmfl, QStringLiteral("adobmfl"), QStringLiteral("select * from t_bmfl"), QString());
    add(&adocompanyid, QStringLiteral("adocompanyid"), QStringLiteral("select * from t_company_id"), QString());
    add(&adokhclass, QStringLiteral("adokhclass"), QStringLiteral("select * from t_kh_class"), QString());
    add(&adopricecl, QStringLiteral("adopricecl"), QStringLiteral("select * from t_price_cl"), QStringLiteral("dspricecl"));
    add(&header, QStringLiteral("header"), QStringLiteral("select * from t_bill_header"), QStringLiteral("dsheader"));
    add(&billheader, QStringLiteral("billheader"), QStringLiteral("select * from t_header"), QStringLiteral("dsbillheader"));
    add(&log_detail, QStringLiteral("log_detail"), QStringLiteral("select * from t_log_detail"), QStringLiteral("dslogdetail"));
    // Two separate Dataset objects over the same table, found under different query and
    // data-source names.
    add(&salegdqd1, QStringLiteral("salegdqd1"), QStringLiteral("select * from t_sale_gdqd"), QStringLiteral("dssalegdqd1"));
    add(&salegdqd2, QStringLiteral("salegdqd2"), QStringLiteral("select * from t_sale_gdqd"), QStringLiteral("dssalegdqd2"));
    add(&tmdy, QStringLiteral("tmdy"), QStringLiteral("select  *  from t_tmdy"), QStringLiteral("dstmdy"));
    add(&memberdr, QStringLiteral("memberdr"), QStringLiteral("select * from t_memeber_dr"), QStringLiteral("dsmemberdr"));
    // The one registered statement with a filter (rows where kb is true); designStatement returns
    // it with that filter.
    add(&goodskbdetaildetail, QStringLiteral("goodskbdetaildetail"), QStringLiteral("select * from t_goods_kb_detail_detail where kb=true"), QStringLiteral("dsgoodskbdetaildetail"));

    // stockalarm is built directly rather than through add, so query, dataSource and
    // designStatement do not know it and it is reached through the member; its statement picks
    // stock detail rows whose kcxx is at least total.
    stockalarm = new Dataset(QStringLiteral("stockalarm"), this);
    stockalarm->setConnectionName(QLatin1String(Sql::ConnectionName));
    stockalarm->setSql(QStringLiteral("select * from t_stock_detail where kcxx>=total"));
}

Tt_dm::~Tt_dm()
{
    // Runs in the destructor body, so the shared connection is closed before QObject deletes the
    // datasets that are children of this object.
    disconnectDatabase();
    if (t_dm == this)
        t_dm = nullptr;
}

// Creates a dataset owned by this object and stores it in the caller's member pointer. It is
// recorded under the lowercased name, so query("GoodsInfo") and query("goodsinfo") find the same
// dataset. The data-source name is lowercased likewise for dataSource, while m_dsNameOf keeps its
// original case for dataSourceName. m_names keeps the names as given, in call order.
Dataset *Tt_dm::add(Dataset **member, const QString &name, const QString &statement, const QString &dsName)
{
    auto *ds = new Dataset(name, this);
    ds->setConnectionName(QLatin1String(Sql::ConnectionName));
    ds->setSql(statement);
    *member = ds;
    const QString key = name.toLower();
    m_names << name;
    m_byName.insert(key, ds);
    m_design.insert(key, statement);
    if (!dsName.isEmpty()) {
        m_byDsName.insert(dsName.toLower(), ds);
        m_dsNameOf.insert(key, dsName);
    }
    return ds;
}

Dataset *Tt_dm::query(const QString &name) const
{
    // An unknown name gives nullptr, never a default dataset, so callers have to check the result.
    return m_byName.value(name.toLower(), nullptr);
}

Dataset *Tt_dm::dataSource(const QString &dsName) const
{
    return m_byDsName.value(dsName.toLower(), nullptr);
}

QString Tt_dm::dataSourceName(const QString &queryName) const
{
    // Empty text for an unknown query or for one registered without a data-source name.
    return m_dsNameOf.value(queryName.toLower());
}

QStringList Tt_dm::dataSourceNames() const
{
    // Walks m_names rather than the lookup so the list follows registration order: storeinfo is
    // skipped (no data-source name) and "dscompanyfz" comes first.
    QStringList names;
    for (const QString &q : m_names) {
        const QString ds = dataSourceName(q);
        if (!ds.isEmpty())
            names << ds;
    }
    return names;
}

QString Tt_dm::designStatement(const QString &queryName) const
{
    // The statement as registered in the constructor, e.g. "select * from t_stock" for "STOCK";
    // empty for unknown names and for stockalarm.
    return m_design.value(queryName.toLower());
}

QSqlDatabase Tt_dm::connection() const
{
    return Sql::connection();
}

bool Tt_dm::isConnected() const
{
    // Both tests count: a handle without a driver is not valid, and one closed by
    // disconnectDatabase stays valid but is not open.
    const QSqlDatabase db = Sql::connection();
    return db.isValid() && db.isOpen();
}

void Tt_dm::disconnectDatabase()
{
    // Without a connection of that name there is nothing to close. The connection is only closed,
    // not removed, so connectDatabase can reuse it.
    if (!QSqlDatabase::contains(QLatin1String(Sql::ConnectionName)))
        return;
    QSqlDatabase db = Sql::connection();
    if (db.isOpen())
        db.close();
}

namespace {

// Milliseconds handed to Sql::setBusyWait on each connectDatabase; a change through
// setBusyWaitLimitMs reaches only connections opened after it.
int g_busyWaitLimitMs = 60000;

// The wait window while a statement waits for another copy of the program;
// what it showed before comes back afterwards (a posting's line text).
void showBusyWait(bool waiting)
{
    // Function-level statics keep state across the repeated calls of one wait: shown marks that
    // the busy text is up, before holds the text to put back.
    static bool shown = false;
    static QString before;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;  // no windows in a program without them
    if (waiting) {
        // Only the first call of a wait captures the previous text; capturing on every call would
        // store the busy text itself and restore that at the end.
        if (!shown) {
            shown = true;
            // When the wait window is absent or hidden, before stays empty and that empty text is
            // what ShowWait gets when the wait ends.
            before = FrmWait() && FrmWait()->isVisible() ? FrmWait()->text() : QString();
        }
        ShowWait(QStringLiteral("数据库正忙，正在等待其他程序完成操作，请稍候..."));
    } else if (shown) {
        shown = false;
        ShowWait(before);
    }
}

} // namespace

int Tt_dm::busyWaitLimitMs()
{
    return g_busyWaitLimitMs;
}

void Tt_dm::setBusyWaitLimitMs(int ms)
{
    // No range check here; the value goes to Sql::setBusyWait as given on the next connect.
    g_busyWaitLimitMs = ms;
}

bool Tt_dm::connectDatabase(const QString &path, QString *error)
{
    // The path is stored before any check, so m_path names the file of the last attempt even when
    // that attempt fails.
    m_path = path.trimmed();
    // Closing first means a failed connect never leaves the previous file's connection open.
    disconnectDatabase();

    // Every refusal goes through here: it closes the connection again, records the text in
    // m_lastConnectError and in *error when given, and yields false for the return.
    auto fail = [&](const QString &text) {
        disconnectDatabase();
        m_lastConnectError = text;
        if (error)
            *error = text;
        return false;
    };

    // Checks in order: empty path, missing file, a folder, unreadable file; each has its own
    // message, and none needs SQLite.
    if (m_path.isEmpty())
        return fail(QStringLiteral("未指定数据库文件"));
    const QFileInfo fi(m_path);
    if (!fi.exists())
        return fail(QStringLiteral("数据库文件不存在：%1").arg(m_path));
    if (!fi.isFile())
        return fail(QStringLiteral("所选的位置是文件夹，不是数据库文件：%1").arg(m_path));
    if (!fi.isReadable())
        return fail(QStringLiteral("没有读取数据库文件的权限：%1").arg(m_path));

    // The named connection is added once and reused on later connects, so its options and file
    // name are set anew each time.
    QSqlDatabase db = QSqlDatabase::contains(QLatin1String(Sql::ConnectionName))
                          ? Sql::connection()
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(Sql::ConnectionName));
    // mode=rw: opening must never create the file. The busy time-out lets a
    // second workstation wait for a posting instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    // QSQLITE_OPEN_URI above makes the driver read this name as a URI, which is how the rw mode
    // built by SqliteFile::uri takes effect.
    db.setDatabaseName(SqliteFile::uri(m_path, QStringLiteral("rw")));
    if (!db.open()) {
        // The driver's own text goes only to the log; the operator gets the message naming the
        // file.
        qWarning("Cannot open %s: %s", qPrintable(m_path), qPrintable(db.lastError().text()));
        return fail(QStringLiteral("无法打开数据库文件：%1").arg(m_path));
    }

    // Installed before checkUsable, so the first reads of the file already run with the busy wait.
    Sql::setBusyWait(db, g_busyWaitLimitMs, showBusyWait);
    // The file is opened before it is judged, since only a read through SQLite shows whether it is
    // a database of this program.
    const Usability check = checkUsable(db, m_path);
    if (!check.usable())
        return fail(check.reason);
    // SQLite opens a file it may not write read-only without a word; every
    // write would then fail with its English text. The journal beside the
    // file needs a writable folder as well.
    if (sqlite3 *handle = Sql::handle(db); handle && sqlite3_db_readonly(handle, "main") == 1)
        return fail(QStringLiteral("数据库文件是只读的，当前用户不能修改它，请检查文件的权限：%1").arg(m_path));
    if (!QFileInfo(fi.absolutePath()).isWritable())
        return fail(QStringLiteral("数据库文件所在的文件夹是只读的，当前用户不能修改数据库，请检查文件夹的权限：%1")
                        .arg(fi.absolutePath()));
    // An SqlError from any of the setup statements ends the connect with the general open message;
    // its text goes only to the log.
    try {
        SqliteFile::makeDurable(db);
        // The year reports read a year of lines (a busy shop's file is 400 to
        // 600 MB): the whole file memory-mapped, so pages are read in place,
        // and up to 256 MB of page cache, so that the year's index and line
        // pages are not thrown out between two reports. Both only take what is read.
        Sql::exec(db, QStringLiteral("pragma cache_size=-262144")).finish();
        // The negative cache size above counts KiB: 262144 KiB is the 256 MB. 2147483648 bytes is
        // 2 GiB, more than the 400 to 600 MB such a file reaches, so the whole file fits the map.
        Sql::exec(db, QStringLiteral("pragma mmap_size=2147483648")).finish();
    } catch (const SqlError &e) {
        qWarning("Cannot set up %s: %s", qPrintable(m_path), e.what());
        return fail(QStringLiteral("无法打开数据库文件：%1").arg(m_path));
    }
    // Success clears the text of an earlier failed attempt as well as the caller's error.
    m_lastConnectError.clear();
    if (error)
        error->clear();
    return true;
}

// Sorts the opened file into one of the Usability kinds with a message naming the path; the
// default-constructed Usability returned at the end is the accepted result.
Tt_dm::Usability Tt_dm::checkUsable(const QSqlDatabase &db, const QString &path)
{
    auto refuse = [](Usability::Kind kind, const QString &reason) {
        Usability u;
        u.kind = kind;
        u.reason = reason;
        return u;
    };
    // A zero-byte file is refused before any read: SQLite would take it as an empty database, and
    // the table check below would then call it another program's file.
    if (QFileInfo(path).size() == 0)
        return refuse(Usability::NotDatabase, QStringLiteral("数据库文件是空的：%1").arg(path));
    try {
        // SQLite opens any file lazily; the first read shows whether it is a database.
        Sql::scalar(db, QStringLiteral("select count(*) from sqlite_master"));
        // The settings table t_jbsz marks a file of this program; a readable database without it
        // is refused as another program's.
        if (!Sql::tableExists(db, QStringLiteral("t_jbsz")))
            return refuse(Usability::OtherProgram, QStringLiteral("不是本系统的数据库文件：%1").arg(path));
        // The stamp is checked only when column BBH exists; a t_jbsz without that column passes as
        // usable.
        if (Sql::columnExists(db, QStringLiteral("t_jbsz"), QStringLiteral("BBH"))) {
            // Trimmed, so " 12 " is read as 12.
            const QString stamp = Sql::scalar(db, QStringLiteral("select BBH from t_jbsz")).toString().trimmed();
            bool isNumber = false;
            const int version = stamp.toInt(&isNumber);
            const int ours = QString::fromLatin1(Schema::CurrentVersion).toInt();
            // With a CurrentVersion of 10, for example: stamp "12" is refused as NewerVersion, "9"
            // or "10" pass, "" passes for the upgrade, and "v10" falls to UnknownVersion below.
            if (isNumber && version > ours)
                return refuse(Usability::NewerVersion,
                              QStringLiteral("数据库版本高于本程序（数据库版本%1，本程序版本%2），"
                                             "请使用新版本的程序：%3")
                                  .arg(stamp, QString::fromLatin1(Schema::CurrentVersion), path));
            // An empty stamp is an old file that the upgrade brings up to
            // date; any other stamp that is not a number is no version of ours.
            if (!stamp.isEmpty() && !isNumber)
                return refuse(Usability::UnknownVersion,
                              QStringLiteral("数据库版本无法识别（%1）：%2").arg(stamp, path));
        }
    } catch (const SqlError &e) {
        qWarning("Cannot read %s: %s", qPrintable(path), e.what());
        sqlite3 *handle = Sql::handle(db);
        // Extended result codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is
        // 517, and 517 & 0xff gives 5, SQLITE_BUSY. Without a handle the error counts as plain
        // SQLITE_ERROR and ends as Unreadable.
        const int code = handle ? (sqlite3_errcode(handle) & 0xff) : SQLITE_ERROR;
        // A lock held by another copy of the program is told apart from damage, so the operator is
        // asked to retry rather than told the file is bad.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return refuse(Usability::Busy,
                          QStringLiteral("数据库文件正被其他程序占用，请稍后再试：%1").arg(path));
        if (code == SQLITE_NOTADB)
            return refuse(Usability::NotDatabase, QStringLiteral("不是有效的数据库文件：%1").arg(path));
        if (code == SQLITE_CORRUPT)
            return refuse(Usability::Damaged, QStringLiteral("数据库文件已损坏：%1").arg(path));
        return refuse(Usability::Unreadable, QStringLiteral("无法读取数据库文件：%1").arg(path));
    }
    return Usability();
}

QString Tt_dm::defaultDatabaseFile()
{
    // data.mdb in the program folder, whatever the configuration says.
    return ProgramFolder::filePath(QStringLiteral("data.mdb"));
}

QString Tt_dm::defaultDatabasePath()
{
    // [DATA] DATAONE, trimmed; an empty or absent value falls back to data.mdb in the program
    // folder.
    const QString configured = Config::ini().readString(QStringLiteral("DATA"), QStringLiteral("DATAONE")).trimmed();
    return configured.isEmpty() ? defaultDatabaseFile() : configured;
}

bool Tt_dm::ensureDefaultDatabase(QString *error)
{
    const QString file = defaultDatabaseFile();
    // A configured database elsewhere is the operator's choice; the default
    // file is only made for an installation that uses it.
    if (QFileInfo(defaultDatabasePath()).absoluteFilePath() != QFileInfo(file).absoluteFilePath())
        return true;
    // A creation that was cut off leaves its temporary file, never data.mdb.
    SqliteFile::removeLeftovers(QFileInfo(file).absolutePath());
    // An existing non-empty file, a folder of that name, or an empty file that cannot be removed
    // is left in place and counted as success; only a removed empty file goes on to creation.
    const QFileInfo existing(file);
    if (existing.exists()) {
        // An empty file holds nothing (older releases left one when their
        // first start was cut off); it is made anew.
        if (!existing.isFile() || existing.size() > 0 || !QFile::remove(file))
            return true;
    }
    // On failure createDatabaseFile's reason is left in error, and the outcome is then judged by
    // what is on disk.
    if (Schema::createDatabaseFile(file, error))
        return true;
    // Another copy of the program, started at the same moment, made it first.
    const QFileInfo made(file);
    // Success when a non-empty file now exists, whoever wrote it; otherwise false.
    return made.isFile() && made.size() > 0;
}
