#include "database/upgrade.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "database/f_dm.h"
#include "database/goodscost.h"
#include "platform/formwait.h"
#include "database/schema.h"
#include "database/workstationlines.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <optional>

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

namespace {

// The first version whose postings leave no warehouse row to put right.
const int RowsPutRightSince = 271;

bool countable(double value)
{
    return Figures::inRange(value, Cents::largestAmount);
}

// A warehouse row whose value does not go with its units.
struct InconsistentRow
{
    qint64 key = 0;
    QString store;
    double total = 0;
    double amount = 0;
    double price = 0;  // NaN when it is no number
};

// The goods' t_stock amount and its t_jxc amount move by `moved`, where the
// rows exist, so that they keep adding up with the warehouse rows. A figure
// that is no number stays as it is: the next posting rebuilds t_stock from
// the warehouse rows and refuses a t_jxc figure by name. t_stock's price is
// the moving average again, or the goods' cost where its warehouses hold
// units of both signs; at 0 units it keeps its last.
void moveGoodsValue(const QSqlDatabase &db, qint64 goodsid, double moved)
{
    bool stock = false;
    double total = 0, amount = 0;
    {
        Sql::Rows r(db, QStringLiteral("select total, amount from t_stock where goodsid=?"), {goodsid});
        if (r.next()) {
            stock = true;
            total = r.row().figure(0);
            amount = r.row().figure(1);
        }
    }
    const double amountAfter = RoundTo6(amount + moved);
    if (stock && countable(total) && countable(amountAfter)) {
        if (RoundTo6(total) != 0) {
            const GoodsHolding holding = GoodsCost::read(db, static_cast<int>(goodsid));
            const double price = holding.bothSigns ? RoundTo6(holding.cost) : MovingAverageCost(amountAfter, total);
            Sql::write(db, QStringLiteral("update t_stock set amount=?, price=? where goodsid=?"),
                       {amountAfter, price, goodsid});
        } else {
            Sql::write(db, QStringLiteral("update t_stock set amount=? where goodsid=?"), {amountAfter, goodsid});
        }
    }

    bool jxc = false;
    double running = 0;
    {
        Sql::Rows r(db, QStringLiteral("select amount from t_jxc where goodsid=?"), {goodsid});
        if (r.next()) {
            jxc = true;
            running = r.row().isNull(0) ? 0.0 : r.row().figure(0);  // empty is 0, as the postings read it
        }
    }
    const double runningAfter = RoundTo6(running + moved);
    if (jxc && countable(runningAfter))
        Sql::write(db, QStringLiteral("update t_jxc set amount=? where goodsid=?"), {runningAfter, goodsid});
}

// Puts right the rows of one goods (read before any of them changes) and
// logs what it did: a row at 0 units holds nothing; a row of the other sign
// is carried at its own price when above 0, else at the goods' cost over
// its rows that need no correction (which falls back to the last purchase
// price), else at 0.
void putRightGoods(const QSqlDatabase &db, qint64 goodsid, const QVector<InconsistentRow> &rows)
{
    // Read before any row changes: a row put right would count in it.
    std::optional<double> goodsCost;
    auto cost = [&] {
        if (!goodsCost) {
            const double c = GoodsCost::read(db, static_cast<int>(goodsid), GoodsCost::Rows::HoldingAtTheirSign).cost;
            goodsCost = c > 0 ? RoundTo6(c) : 0.0;
        }
        return *goodsCost;
    };

    struct Correction
    {
        const InconsistentRow *row;
        double amount;
        double price;
    };
    QVector<Correction> corrections;
    for (const InconsistentRow &row : rows) {
        double price = row.price;
        double amount = 0;
        if (row.total != 0) {
            price = row.price > 0 ? row.price : cost();
            amount = RoundTo6(row.total * price);
        }
        if (countable(amount))
            corrections.append({&row, amount, price});
    }
    if (corrections.isEmpty())
        return;

    double moved = 0;
    QStringList parts;
    for (const Correction &c : qAsConst(corrections)) {
        if (c.row->total == 0)
            Sql::write(db, QStringLiteral("update t_store set amount=? where rowid=?"), {c.amount, c.row->key});
        else
            Sql::write(db, QStringLiteral("update t_store set amount=?, price=? where rowid=?"),
                       {c.amount, c.price, c.row->key});
        moved += c.amount - c.row->amount;
        parts << QStringLiteral("仓库【%1】数量%2 金额%3→%4")
                     .arg(c.row->store, figureText(c.row->total, 6, 0), figureText(c.row->amount, 6),
                          figureText(c.amount, 6));
    }
    moveGoodsValue(db, goodsid, RoundTo6(moved));

    QString name =
        Sql::scalar(db, QStringLiteral("select goods from t_goods_info where goodsid=:g limit 1"), {{"g", goodsid}})
            .toString();
    if (name.isEmpty())
        name = QString::number(goodsid);  // a goods deleted since
    // The log-in runs the upgrade before it knows the operator.
    Sql::write(db, QStringLiteral("insert into t_log (czrq, userid, czzy) values (?, 0, ?)"),
               {DateText::now(),
                QStringLiteral("升级更正库存金额：商品【%1】%2").arg(name, parts.join(QStringLiteral("；")))});
}

} // namespace

// A warehouse row that an older version left with a value on 0 units, or
// with a value of the other sign than its units, is put right once here, so
// that no later movement has to (a sale would take the whole error as its
// cost). Only those rows are read; rows whose figures are no number stay
// as they are (a posting refuses them by name).
static void putRightWarehouseRows(const QSqlDatabase &db)
{
    QMap<qint64, QVector<InconsistentRow>> byGoods;
    Sql::forEach(db,
                 QStringLiteral("select rowid, goodsid, store, total, amount, price from t_store "
                                "where typeof(total) in ('integer', 'real') and typeof(amount) in ('integer', 'real') "
                                "and ((total=0 and amount<>0) or (total>0 and amount<0) or (total<0 and amount>0)) "
                                "order by goodsid, rowid"),
                 {}, [&](const Sql::RowView &r) {
                     InconsistentRow row;
                     row.key = r.integer(0);
                     row.store = QString::fromUtf8(r.utf8(2));
                     row.total = r.figure(3);
                     row.amount = r.figure(4);
                     row.price = r.figure(5);
                     if (countable(row.total) && countable(row.amount))
                         byGoods[r.integer(1)].append(row);
                 });
    for (auto it = byGoods.cbegin(); it != byGoods.cend(); ++it)
        putRightGoods(db, it.key(), it.value());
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
    // Files stamped before this version may hold warehouse rows an older
    // version left wrong; later files hold only rows the shop made (a
    // receipt at a negative price among them), which stay as they are.
    const QString stamp = Sql::scalar(db, QStringLiteral("select BBH from t_jbsz")).toString().trimmed();
    const bool olderRows = stamp.isEmpty() || stamp.toInt() < RowsPutRightSince;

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

    if (olderRows)
        putRightWarehouseRows(db);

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
