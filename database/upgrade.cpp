#include "database/upgrade.h"

#include "database/f_dm.h"
#include "platform/formwait.h"
#include "database/schema.h"
#include "database/workstationlines.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QSet>
#include <QSqlQuery>

namespace Upgrade {

QString version()
{
    return QString::fromLatin1(Schema::CurrentVersion);
}

QStringList addedTables()
{
    return {QStringLiteral("t_buy_tj"),   QStringLiteral("t_rc"),           QStringLiteral("t_tmdy"),
            QStringLiteral("t_ydyy"),     QStringLiteral("t_ygkq"),         QStringLiteral("t_jbkq"),
            QStringLiteral("t_qjkq"),     QStringLiteral("t_goods_dr"),     QStringLiteral("t_member_dr"),
            QStringLiteral("t_company_dr"), QStringLiteral("t_goods_kb"),   QStringLiteral("t_goods_cf"),
            QStringLiteral("t_goods_cx"), QStringLiteral("t_goods_cx_detail"), QStringLiteral("t_goods_kb_detail"),
            QStringLiteral("t_member_sc")};
}

QVector<AddedColumn> addedColumns()
{
    static const char *const list[][3] = {
        {"t_bill_detail", "kb", "bit"},
        {"t_bill_detail", "cf", "bit"},
        {"t_bill_detail", "cx", "bit"},
        {"t_jxc", "totaltj", "double"},
        {"t_jxc", "amounttj", "double"},
        {"t_jxc", "totalkb", "double"},
        {"t_jxc", "amountkb", "double"},
        {"t_jxc", "totalcf", "double"},
        {"t_jxc", "amountcf", "double"},
        {"t_sale", "bqj", "double"},
        {"t_sale_gdqd", "bqj", "double"},
        {"t_sale_gdqd", "ywlx", "varchar(20)"},
        // The number of a held slip: two holds in one second stay two slips.
        {"t_sale_gdqd", "gdid", "integer"},
        // The special-price record a counter line was priced by.
        {"t_sale", "cxid", "integer"},
        {"t_sale_gdqd", "cxid", "integer"},
        {"t_rc", "mr", "bit"},
        {"t_goods_info", "jpgbs", "varchar(2)"},
        {"t_goods_info", "kb", "bit"},
        {"t_goods_info", "zp", "bit"},
        {"t_goods_info", "hsunit", "varchar(20)"},
        {"t_goods_info", "hstotal", "double"},
        {"t_goods_info", "batch", "varchar(30)"},
        {"t_goods_info", "validdate", "date"},
        {"t_goods_info", "productiondate", "varchar(10)"},
        {"t_goods_info", "approval", "varchar(50)"},
        {"t_goods_info", "hg", "bit"},
        {"t_goods_info", "hgamount", "double"},
        {"t_goods_info", "hgprice", "double"},
        {"t_bill_header", "qkje", "double"},
        {"t_member", "jpg", "image"},
        {"t_member", "jpgbs", "varchar(2)"},
        {"t_jbsz", "QIANXIANGMIMA", "varchar(20)"},
        {"t_jbsz", "QUANCHANGZHEKOU", "bit"},
        {"t_jbsz", "ZHEKOULEIXING", "VARCHAR(2)"},
        {"t_jbsz", "ZHEKOULEIBIE", "varchar(20)"},
        {"t_jbsz", "ZHEKOU", "integer"},
        // The texts of a deleted goods, kept on its document lines.
        {"t_bill_detail", "goods", "varchar(100)"},
        {"t_bill_detail", "spec", "varchar(30)"},
        {"t_bill_detail", "unit", "varchar(20)"},
        {"t_bill_detail", "company", "varchar(50)"},
        {"t_bill_detail", "color", "varchar(20)"},
        {"t_bill_detail", "class", "varchar(50)"},
        {"t_bill_detail", "pym", "varchar(50)"},
        {"t_bill_detail", "tm", "varchar(30)"},
        {"t_bill_detail", "zbtm", "varchar(30)"},
        // Operators who must change their password at the next log-in.
        {"t_user_info", "xgmm", "bit"},
        // The member an activity log row belongs to (card numbers are reused).
        {"t_member_gz", "memberid", "integer"},
        // The bundle record a split took apart.
        {"t_goods_cf", "kbseqid", "integer"},
        // What a counter receipt printed beside the document, for its reprint.
        {"t_bill_header", "czyname", "varchar(20)"},
        {"t_bill_header", "hyname", "varchar(50)"},
        {"t_bill_header", "hyjf", "double"},
        // The purchase line a price adjustment line was picked from.
        {"t_buy_tj", "rkid", "integer"},
    };
    QVector<AddedColumn> out;
    for (const auto &row : list)
        out.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2])});
    // The workstation that entered a scratch line.
    for (const QString &table : WorkstationLines::tables())
        out.append({table, WorkstationLines::column(), QStringLiteral("varchar(40)")});
    return out;
}

namespace {

// The page cache while the upgrade builds indexes, in KiB (see run()).
const int IndexBuildCacheKb = 4096;

QString jetToSqlite(const QString &jetType)
{
    const QString t = jetType.trimmed().toLower();
    if (t == QLatin1String("bit"))
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    if (t == QLatin1String("double"))
        return QStringLiteral("REAL");
    if (t == QLatin1String("integer"))
        return QStringLiteral("INTEGER");
    if (t == QLatin1String("image"))
        return QStringLiteral("BLOB");
    if (t == QLatin1String("date"))
        return QStringLiteral("TEXT");
    return QStringLiteral("TEXT COLLATE NOCASE");  // varchar(n), memo
}

QSet<QString> userTables(const QSqlDatabase &db)
{
    QSet<QString> names;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select name from sqlite_master where type='table' "
                                               "and name not like 'sqlite\\_%' escape '\\'"));
    while (q.next())
        names.insert(q.value(0).toString().toLower());
    q.finish();
    return names;
}

// The lookup indexes a file lacks, as statements (only on tables it has).
QStringList missingLookupIndexes(const QSqlDatabase &db, const QSet<QString> &present)
{
    QSet<QString> indexes;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select name from sqlite_master where type='index'"));
    while (q.next())
        indexes.insert(q.value(0).toString().toLower());
    q.finish();
    QStringList statements;
    for (const auto &index : Schema::lookupIndexes()) {
        if (present.contains(index.first.toLower()) &&
            !indexes.contains(Schema::indexName(index.first, index.second).toLower()))
            statements << Schema::indexStatement(index.first, index.second);
    }
    return statements;
}

} // namespace

QString columnDefinition(const QString &table, const QString &column, const QString &jetType)
{
    const QString fromSchema = Schema::columnDefinition(table, column);
    return fromSchema.isEmpty() ? column + QLatin1Char(' ') + jetToSqlite(jetType) : fromSchema;
}

void ensureStampColumn(const QSqlDatabase &db)
{
    if (!Sql::columnExists(db, QStringLiteral("t_jbsz"), QStringLiteral("BBH")))
        Sql::exec(db, QStringLiteral("alter table t_jbsz add BBH varchar(10) null")).finish();
}

// Activity log rows written before they named their member: a row goes to
// the card deleted (t_member_sc) with that number on or after the row's day,
// the earliest such; otherwise to the member holding the number now. So a
// deleted card's history stays with it and a reused number starts clean.
static void assignLogMembers(const QSqlDatabase &db)
{
    Sql::exec(db, QStringLiteral("update t_member_gz set memberid=coalesce("
                                 "(select s.memberid from t_member_sc s where s.card=t_member_gz.card "
                                 "and substr(s.scrq, 1, 10)>=substr(t_member_gz.fsrq, 1, 10) order by s.scrq, s.ID limit 1), "
                                 "(select m.memberid from t_member m where m.card=t_member_gz.card "
                                 "order by m.memberid limit 1)) "
                                 "where memberid is null"))
        .finish();
}

bool isNeeded(const QSqlDatabase &db)
{
    const QVariant stamp = Sql::scalar(db, QStringLiteral("select BBH from t_jbsz"));
    const QString text = stamp.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw SqlError(QStringLiteral("数据库版本号不是数字：%1").arg(text), QStringLiteral("select BBH from t_jbsz"));
    if (value != version().toInt())
        return value < version().toInt();
    // A file already stamped with this version may still lack a table or
    // column that a later build of the program added.
    const QSet<QString> present = userTables(db);
    for (const QString &table : addedTables())
        if (!present.contains(table.toLower()))
            return true;
    for (const AddedColumn &c : addedColumns())
        if (present.contains(c.table.toLower()) && !Sql::columnExists(db, c.table, c.column))
            return true;
    if (!missingLookupIndexes(db, present).isEmpty())
        return true;
    return Schema::temporaryPartnerMissing(db);
}

void run(const QSqlDatabase &db)
{
    Sql::Transaction transaction(db);

    const QSet<QString> present = userTables(db);
    for (const QString &table : addedTables()) {
        if (present.contains(table.toLower()))
            continue;
        const QString create = Schema::createTableStatement(table);
        if (create.isEmpty())
            throw SqlError(QStringLiteral("未知的数据表：%1").arg(table), QString());
        Sql::exec(db, create).finish();
        for (const QString &index : Schema::indexStatements(table))
            Sql::exec(db, index).finish();
    }

    for (const AddedColumn &c : addedColumns()) {
        if (Sql::columnExists(db, c.table, c.column))
            continue;
        Sql::exec(db, QStringLiteral("alter table %1 add %2").arg(c.table, columnDefinition(c.table, c.column, c.jetType)))
            .finish();
        // Lines entered before workstations were told apart go to the
        // workstation that upgrades the file, so they stay in sight.
        if (c.column == WorkstationLines::column())
            Sql::exec(db, QStringLiteral("update %1 set %2=:workstation").arg(c.table, c.column), WorkstationLines::params())
                .finish();
        if (c.table == QLatin1String("t_member_gz") && c.column == QLatin1String("memberid"))
            assignLogMembers(db);
    }

    {
        // An index over a year's lines: SQLite's sorter keeps as many of
        // its entries in memory as the page cache may hold (256 MB on the
        // program's connection: a million lines' entries) and sorts them in
        // one step at the end, seconds in which the statement calls no
        // progress handler and the wait window stands still. With a small
        // page cache while the indexes are built, the sorter sorts the
        // entries in parts of a few megabytes as it reads them and merges the
        // parts as it writes the index, so the wait is painted throughout
        // (the build takes as long). The connection's own page cache comes
        // back however the build ends.
        struct CacheBack
        {
            const QSqlDatabase &db;
            const qint64 size;
            ~CacheBack()
            {
                try {
                    Sql::exec(db, QStringLiteral("pragma cache_size=%1").arg(size)).finish();
                } catch (const SqlError &e) {
                    qWarning("Cannot set the page cache back: %s", e.what());
                }
            }
        } back{db, Sql::scalar(db, QStringLiteral("pragma cache_size")).toLongLong()};
        Sql::exec(db, QStringLiteral("pragma cache_size=-%1").arg(IndexBuildCacheKb)).finish();
        for (const QString &index : missingLookupIndexes(db, userTables(db)))
            Sql::exec(db, index).finish();
    }
    for (const QString &index : Schema::supersededIndexes())
        Sql::exec(db, QStringLiteral("drop index if exists %1").arg(index)).finish();

    // Views may name the tables and columns just added.
    Schema::createViews(db);

    // Partner key 1, when nobody's business stands on it yet, becomes the
    // partner of the documents that name none; otherwise it stays as it is.
    Schema::reserveTemporaryPartner(db);

    // Last, so that an upgrade that failed anywhere runs again at the next log-in.
    Sql::exec(db, QStringLiteral("update t_jbsz set BBH=:a"), {{QStringLiteral("a"), version()}}).finish();
    transaction.commit();
}

} // namespace Upgrade

bool UpgradeDatabase(const QString &path)
{
    if (!t_dm)
        return false;
    const QString file = path.trimmed().isEmpty() ? t_dm->databasePath() : path.trimmed();
    if (!t_dm->connectDatabase(file))
        return false;
    QString failure;
    {
        // The wait stands at once and stays alive while the statements run
        // (rebuilding the lines' index of a busy shop's year takes seconds):
        // SQLite's progress handler paints it with the time so far a few
        // times a second and lets the program take its events, while the wait
        // window takes the input of the whole program, so the log-in is not
        // pressed again meanwhile. The upgrade cannot be stopped. The window
        // goes away however the upgrade ends, before any message.
        StoppableWait wait(QStringLiteral("正在升级数据库，请稍候..."), 0, StoppableWait::Stop::NotOffered);
        wait.showNow();
        const WaitProgress progress(&wait);
        try {
            Upgrade::run(t_dm->connection());
            return true;
        } catch (const std::exception &e) {
            // The operator reads why (a full disk, a file locked by another
            // program) under the message; the statement goes to the log only.
            qWarning("Schema upgrade failed: %s", e.what());
            failure = FailureText::message(QStringLiteral("数据库连接失败"), e);
        }
    }
    Dialogs::message(nullptr, failure, QStringLiteral("温馨提示"), Dialogs::Icon::None, Dialogs::Buttons::Ok);
    return false;
}
