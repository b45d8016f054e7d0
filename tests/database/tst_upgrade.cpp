#include "app/f_login.h"
#include "common/numbers.h"
#include "common/passwords.h"
#include "database/f_dm.h"
#include "platform/formwait.h"
#include "database/schema.h"
#include "database/upgrade.h"
#include "platform/workstation.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"
#include "faults.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The create statement of a table without some of its columns.
QString withoutColumns(const QString &create, const QSet<QString> &drop)
{
    const int open = create.indexOf(QLatin1Char('('));
    const int close = create.lastIndexOf(QLatin1Char(')'));
    QStringList kept;
    QString current;
    int depth = 0;
    for (int i = open + 1; i <= close; ++i) {
        const QChar c = create.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')'))
            --depth;
        if ((c == QLatin1Char(',') && depth == 0) || i == close) {
            const QString entry = current.trimmed();
            const QString name = entry.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('"')).toLower();
            if (!drop.contains(name))
                kept << entry;
            current.clear();
        } else {
            current += c;
        }
    }
    return create.left(open + 1) + kept.join(QStringLiteral(", ")) + QLatin1Char(')');
}

struct OldFileOptions
{
    QStringList tablesInOtherCase;  // of the added tables: present, named in upper case
    bool settingsRow = true;
    bool heldSlipsAsView = false;   // t_sale_gdqd is a view, so adding its columns fails
};

// A database as an older release left it: none of the added tables, none of the
// added columns, no stamp column, no views.
void makeOldFile(const QString &path, const OldFileOptions &options = {})
{
    const QString name = QStringLiteral("oldfile");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QHash<QString, QSet<QString>> dropped;
        for (const Upgrade::AddedColumn &c : Upgrade::addedColumns())
            dropped[c.table].insert(c.column.toLower());
        dropped[QStringLiteral("t_jbsz")].insert(QStringLiteral("bbh"));
        const QStringList added = Upgrade::addedTables();
        for (const QString &table : Schema::tableNames()) {
            if (added.contains(table) && !options.tablesInOtherCase.contains(table))
                continue;
            if (table == QLatin1String("t_sale_gdqd") && options.heldSlipsAsView)
                continue;
            QString create = withoutColumns(Schema::createTableStatement(table), dropped.value(table));
            if (options.tablesInOtherCase.contains(table))
                create.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(table)), table.toUpper());
            Sql::exec(db, create);
        }
        if (options.heldSlipsAsView)
            Sql::exec(db, QStringLiteral("create view t_sale_gdqd as select goodsid, total from t_stock"));
        if (options.settingsRow)
            Sql::exec(db, QStringLiteral("insert into t_jbsz (JZBSEQID) values (0)"));
        Sql::exec(db, QStringLiteral("insert into t_goods_info (goodsid, goods) values (1, '旧商品')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Lines and an operator in a file of an older release, written straight
// into it: `lines` document lines of a year, none of them indexed yet, and
// the operator u01 with the password "secret".
void addOldLinesAndOperator(const QString &path, int lines)
{
    const QString name = QStringLiteral("oldlines");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        Sql::exec(db, QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, total, amount, price, "
                                     "store, memberid, companyid, userid, jbrid) "
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < :lines) "
                                     "select i / 4, case i % 3 when 0 then '零售出库' when 1 then '销售出库' "
                                     "else '购进入库' end, printf('2024-%02d-%02d 10:00:00', 1 + i % 12, 1 + i % 28), "
                                     "1 + i % 5000, 1 + i % 7, (1 + i % 7) * 2.5, 2.5, '总仓', i % 300, i % 200, "
                                     "1 + i % 5, 1 + i % 9 from n"),
                  {{QStringLiteral("lines"), lines}});
        Sql::exec(db, QStringLiteral("insert into t_user_info (userid, name, userbh, pass) values (7, '张三', 'u01', :p)"),
                  {{QStringLiteral("p"), Passwords::hash(QStringLiteral("secret"))}});
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A statement of the program's connection that is running now (stepped and
// not yet done) and whose text begins with `head`.
bool running(const char *head)
{
    sqlite3 *const h = Sql::handle(Sql::connection());
    for (sqlite3_stmt *s = h ? sqlite3_next_stmt(h, nullptr) : nullptr; s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s) && QString::fromUtf8(sqlite3_sql(s)).trimmed().startsWith(QLatin1String(head), Qt::CaseInsensitive))
            return true;
    return false;
}

// What the program does while the upgrade rebuilds the lines' index: each
// turn of the event loop is looked at (a zero timer); the first one inside
// the index's statement clicks "登陆" through the window system, as the
// operator would; the wait window's paints are counted.
class UpgradeWatch : public QObject
{
public:
    explicit UpgradeWatch(QWidget *login) : m_login(login)
    {
        m_turn.setInterval(0);
        QObject::connect(&m_turn, &QTimer::timeout, [this] { look(); });
        m_turn.start();
        qApp->installEventFilter(this);
    }
    ~UpgradeWatch() override { qApp->removeEventFilter(this); }

    int turnsInIndex = 0;       // event-loop turns while the index was being built
    int waitPaintsInIndex = 0;  // paints of the wait window (or its parts) meanwhile
    QStringList seen;           // what the wait showed: text, modal, "停止" shown

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && FrmWait() && m_inIndex) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == FrmWait() || FrmWait()->isAncestorOf(w)))
                ++waitPaintsInIndex;
        }
        return false;
    }

private:
    void look()
    {
        m_inIndex = running("create index");
        if (!m_inIndex)
            return;
        if (++turnsInIndex > 1)
            return;
        TFrmWait *w = FrmWait();
        seen << (w && w->isVisible() ? w->text() : QStringLiteral("no wait"))
             << (QApplication::activeModalWidget() == w ? QStringLiteral("modal") : QStringLiteral("not modal"))
             << (w && w->stopButton()->isVisible() ? QStringLiteral("停止") : QStringLiteral("no 停止"));
        auto *btn1 = m_login->findChild<QPushButton *>(QStringLiteral("btn1"));
        QTest::mouseClick(m_login->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          btn1->mapTo(m_login, btn1->rect().center()));
    }

    QWidget *m_login;
    QTimer m_turn;
    bool m_inIndex = false;
};

QString stamp()
{
    return Sql::scalar(QStringLiteral("select BBH from t_jbsz")).toString();
}

// A warehouse row written as "一号仓|-1|37.66|37.66" (store, total, amount,
// price); "null" is an empty figure, any other text is stored as text.
QVariantList warehouseRow(const QString &text)
{
    QVariantList values;
    for (const QString &field : text.split(QLatin1Char('|'))) {
        bool number = false;
        const double value = field.toDouble(&number);
        if (field == QLatin1String("null"))
            values << QVariant();
        else
            values << (number ? QVariant(value) : QVariant(field));
    }
    return values;
}

// The goods' warehouse rows in the same form, in the order they were made.
QStringList warehouseRows(int goodsid)
{
    QStringList rows;
    QSqlQuery q = Sql::exec(QStringLiteral("select store, total, amount, price from t_store where goodsid=:g "
                                           "order by rowid"),
                            {{QStringLiteral("g"), goodsid}});
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 4; ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// The goods' stock value in t_stock and t_jxc, and its t_stock price.
struct GoodsValue
{
    double stock = 0;
    double statistics = 0;
    QVariant price;
};

GoodsValue goodsValue(int goodsid)
{
    const QVariantMap g{{QStringLiteral("g"), goodsid}};
    return {Sql::scalar(QStringLiteral("select amount from t_stock where goodsid=:g"), g).toDouble(),
            Sql::scalar(QStringLiteral("select amount from t_jxc where goodsid=:g"), g).toDouble(),
            Sql::scalar(QStringLiteral("select price from t_stock where goodsid=:g"), g)};
}

int tablesNamed(const QString &table)
{
    return Sql::scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(:n)"),
                       {{QStringLiteral("n"), table}})
        .toInt();
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oldFileIsBroughtToTheCurrentSchema();
    void secondRunChangesNothing();
    void tableInOtherLetterCaseCountsAsPresent();
    void failedUpgradeLeavesTheStampOld();
    void fullDiskIsNamedAtLogIn();
    void settingsWithoutRowRunsEveryTime();
    void isNeeded_data();
    void isNeeded();
    void newDatabaseNeedsNoUpgrade();
    void currentStampWithMissingColumnIsUpgraded();
    void activityLogRowsFindTheirMembers();
    void missingLookupIndexesAreAdded();
    void olderLineIndexIsReplaced();
    void temporaryPartnerTakesAFreeKeyOne_data();
    void temporaryPartnerTakesAFreeKeyOne();
    void olderWarehouseRowsArePutRightOnce_data();
    void olderWarehouseRowsArePutRightOnce();
    void waitStaysAliveWhileTheLinesAreIndexed();
};

void TestUpgrade::initTestCase()
{
    if (!t_dm)
        t_dm = new Tt_dm;
}

void TestUpgrade::oldFileIsBroughtToTheCurrentSchema()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    makeOldFile(path);
    QString error;
    QVERIFY2(t_dm->connectDatabase(path, &error), qPrintable(error));
    const QSqlDatabase db = t_dm->connection();

    // The log-in adds the stamp column first; an empty stamp asks for the upgrade.
    QVERIFY(!Sql::columnExists(db, QStringLiteral("t_jbsz"), QStringLiteral("BBH")));
    Upgrade::ensureStampColumn(db);
    QVERIFY(Sql::columnExists(db, QStringLiteral("t_jbsz"), QStringLiteral("bbh")));
    QVERIFY(Upgrade::isNeeded(db));
    // A receipt line being entered before the upgrade.
    Sql::exec(QStringLiteral("insert into t_buy_rk (goodsid, goods, total) values (1, '旧商品', 3)"));

    Dialogs::Script script;
    QVERIFY(UpgradeDatabase(path));
    QVERIFY(script.shown.isEmpty());
    QVERIFY(t_dm->isConnected());
    // The wait message was shown and is gone again.
    QVERIFY(FrmWait());
    QVERIFY(!FrmWait()->isVisible());

    for (const QString &table : Upgrade::addedTables()) {
        QCOMPARE(tablesNamed(table), 1);
        // Exactly the columns the current schema gives the table.
        const QSqlRecord rec = db.record(table);
        QStringList columns;
        for (int i = 0; i < rec.count(); ++i)
            columns << rec.fieldName(i).toLower();
        QStringList expected;
        for (const QString &c : Schema::columnNames(table))
            expected << c.toLower();
        QCOMPARE(columns, expected);
    }
    for (const Upgrade::AddedColumn &c : Upgrade::addedColumns())
        QVERIFY2(Sql::columnExists(db, c.table, c.column), qPrintable(c.table + QLatin1Char('.') + c.column));
    for (const QString &view : Schema::viewNames())
        QVERIFY2(Sql::tableExists(db, view), qPrintable(view));
    QCOMPARE(stamp(), QStringLiteral("271"));
    QVERIFY(!Upgrade::isNeeded(db));

    // Lines entered before workstations were told apart belong to the one
    // that upgraded the file, so its forms still show them.
    QCOMPARE(Sql::scalar(QStringLiteral("select workstation from t_buy_rk")).toString(), Workstation::id());
    // Rows of the old file get the flags as "no".
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_goods_info where kb=false and hg=false")).toInt(), 1);
    // The added tables take rows as the forms write them.
    Sql::exec(QStringLiteral("insert into t_rc (txtime, bz) values ('2024-05-01 09:00:00', '盘点')"));
    QCOMPARE(Sql::scalar(QStringLiteral("select mr from t_rc")).toInt(), 0);
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_rc_cx where txtime=:a"),
                         {{QStringLiteral("a"), QStringLiteral("2024-05-01 09:00:00")}}).toInt(), 1);
    t_dm->disconnectDatabase();
}

void TestUpgrade::secondRunChangesNothing()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    makeOldFile(path);
    QVERIFY(t_dm->connectDatabase(path));
    Upgrade::ensureStampColumn(t_dm->connection());
    Upgrade::run(t_dm->connection());
    Sql::exec(QStringLiteral("insert into t_tmdy (goodsid, goods) values (1, '旧商品')"));
    const int objects = Sql::scalar(QStringLiteral("select count(*) from sqlite_master")).toInt();

    Sql::exec(QStringLiteral("update t_jbsz set BBH='269'"));
    QVERIFY(Upgrade::isNeeded(t_dm->connection()));
    Upgrade::run(t_dm->connection());
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from sqlite_master")).toInt(), objects);
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_tmdy")).toInt(), 1);
    QCOMPARE(stamp(), QStringLiteral("271"));
    t_dm->disconnectDatabase();
}

void TestUpgrade::tableInOtherLetterCaseCountsAsPresent()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    OldFileOptions options;
    options.tablesInOtherCase = QStringList{QStringLiteral("t_rc"), QStringLiteral("t_goods_dr")};
    makeOldFile(path, options);
    QVERIFY(t_dm->connectDatabase(path));
    Upgrade::ensureStampColumn(t_dm->connection());
    Sql::exec(QStringLiteral("insert into T_RC (txtime, bz) values ('2024-05-01 09:00:00', '旧日程')"));

    Upgrade::run(t_dm->connection());
    for (const QString &table : options.tablesInOtherCase) {
        QCOMPARE(tablesNamed(table), 1);
        QCOMPARE(Sql::scalar(QStringLiteral("select name from sqlite_master where type='table' and lower(name)=:n"),
                             {{QStringLiteral("n"), table}}).toString(),
                 table.toUpper());
    }
    // The kept table is checked for its columns like any other.
    QVERIFY(Sql::columnExists(t_dm->connection(), QStringLiteral("t_rc"), QStringLiteral("mr")));
    QCOMPARE(Sql::scalar(QStringLiteral("select bz from t_rc")).toString(), QStringLiteral("旧日程"));
    QCOMPARE(stamp(), QStringLiteral("271"));
    t_dm->disconnectDatabase();
}

// A disk that fills during the upgrade at log-in is named to the operator
// (the engine's English stays out); the stamp stays old for the next log-in.
void TestUpgrade::fullDiskIsNamedAtLogIn()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    makeOldFile(path);
    QVERIFY(t_dm->connectDatabase(path));
    Upgrade::ensureStampColumn(t_dm->connection());
    failOn(QStringLiteral("update"), QStringLiteral("t_jbsz"), QStringLiteral("database or disk is full"));
    Dialogs::Script script;
    LoginRules::attempt(path, QStringLiteral("001"), QString(), QDate::currentDate());
    QCOMPARE(script.texts(), QStringList{QStringLiteral("数据库连接失败\n磁盘空间不足")});
    QCOMPARE(script.lastCaption(), QStringLiteral("温馨提示"));
    QCOMPARE(stamp(), QString());
    t_dm->disconnectDatabase();
}

void TestUpgrade::failedUpgradeLeavesTheStampOld()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    OldFileOptions options;
    options.heldSlipsAsView = true;
    makeOldFile(path, options);
    QVERIFY(t_dm->connectDatabase(path));
    Upgrade::ensureStampColumn(t_dm->connection());

    {
        Dialogs::Script script;
        QVERIFY(!UpgradeDatabase(path));
        QCOMPARE(script.shown.size(), 1);
        // The reason in Chinese under the message, never the statement.
        QCOMPARE(script.lastText(), QStringLiteral("数据库连接失败\n数据库操作出错"));
        QCOMPARE(script.lastCaption(), QStringLiteral("温馨提示"));
    }
    // The log-in goes on with the file connected and the stamp still empty,
    // so the next log-in runs the upgrade again.
    QVERIFY(t_dm->isConnected());
    QCOMPARE(stamp(), QString());
    QVERIFY(Upgrade::isNeeded(t_dm->connection()));
    QCOMPARE(tablesNamed(QStringLiteral("t_rc")), 0);

    // Once the obstacle is gone, the next run completes.
    Sql::exec(QStringLiteral("drop view t_sale_gdqd"));
    Sql::exec(Schema::createTableStatement(QStringLiteral("t_sale_gdqd")));
    Dialogs::Script script;
    QVERIFY(UpgradeDatabase(path));
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(stamp(), QStringLiteral("271"));
    QCOMPARE(tablesNamed(QStringLiteral("t_rc")), 1);
    t_dm->disconnectDatabase();
}

void TestUpgrade::settingsWithoutRowRunsEveryTime()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    OldFileOptions options;
    options.settingsRow = false;
    makeOldFile(path, options);
    QVERIFY(t_dm->connectDatabase(path));
    Upgrade::ensureStampColumn(t_dm->connection());
    QVERIFY(Upgrade::isNeeded(t_dm->connection()));
    Dialogs::Script script;
    QVERIFY(UpgradeDatabase(path));
    QVERIFY(script.shown.isEmpty());
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_jbsz")).toInt(), 0);
    QVERIFY(Upgrade::isNeeded(t_dm->connection()));
    QVERIFY(UpgradeDatabase(path));
    t_dm->disconnectDatabase();
}

void TestUpgrade::isNeeded_data()
{
    QTest::addColumn<QVariant>("bbh");
    QTest::addColumn<bool>("needed");
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty") << QVariant(QString()) << true << false;
    QTest::newRow("null") << QVariant() << true << false;
    QTest::newRow("older") << QVariant(QStringLiteral("269")) << true << false;
    QTest::newRow("previous release") << QVariant(QStringLiteral("270")) << true << false;
    QTest::newRow("current") << QVariant(QStringLiteral("271")) << false << false;
    QTest::newRow("newer") << QVariant(QStringLiteral("300")) << false << false;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << false << true;
}

void TestUpgrade::isNeeded()
{
    QFETCH(QVariant, bbh);
    QFETCH(bool, needed);
    QFETCH(bool, fails);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("update t_jbsz set BBH=:a"), {{QStringLiteral("a"), bbh}});
    if (fails) {
        QVERIFY_EXCEPTION_THROWN(Upgrade::isNeeded(tdb.db()), SqlError);
        return;
    }
    QCOMPARE(Upgrade::isNeeded(tdb.db()), needed);
}

// A file stamped with the current version by an earlier build still gets the
// columns and tables added since.
void TestUpgrade::currentStampWithMissingColumnIsUpgraded()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const Upgrade::AddedColumn last = Upgrade::addedColumns().last();
    Sql::exec(QStringLiteral("alter table %1 drop column %2").arg(last.table, last.column));
    QVERIFY(!Sql::columnExists(tdb.db(), last.table, last.column));
    QCOMPARE(stamp(), QStringLiteral("271"));
    QVERIFY(Upgrade::isNeeded(tdb.db()));
    Upgrade::run(tdb.db());
    QVERIFY(Sql::columnExists(tdb.db(), last.table, last.column));
    QVERIFY(!Upgrade::isNeeded(tdb.db()));

    Sql::exec(QStringLiteral("drop table t_ygkq"));
    QVERIFY(Upgrade::isNeeded(tdb.db()));
    Upgrade::run(tdb.db());
    QVERIFY(!Upgrade::isNeeded(tdb.db()));
}

// Log rows written before they named their member: a row goes to the card
// deleted with its number on or after its day, else to the member holding the
// number now; a number nobody holds leaves it without a member.
void TestUpgrade::activityLogRowsFindTheirMembers()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("drop view t_member_gz_detail"));
    Sql::exec(QStringLiteral("alter table t_member_gz drop column memberid"));
    Sql::exec(QStringLiteral("insert into t_member (memberid, card, member) values (7, 'C1', '新会员')"));
    Sql::exec(QStringLiteral("insert into t_member_sc (memberid, card, member, scrq) values (3, 'C1', '旧会员', "
                             "'2024-03-01 10:00:00')"));
    Sql::exec(QStringLiteral("insert into t_member_gz (card, cznr, fsrq) values "
                             "('C1', '会员充值', '2024-02-01 09:00:00'), ('C1', '会员充值', '2024-03-01 08:00:00'), "
                             "('C1', '会员充值', '2024-04-01 09:00:00'), ('C9', '会员充值', '2024-04-01 09:00:00')"));
    QVERIFY(Upgrade::isNeeded(tdb.db()));
    Upgrade::run(tdb.db());
    QCOMPARE(Sql::scalar(QStringLiteral("select group_concat(coalesce(memberid, '-'), ';') from "
                                        "(select memberid from t_member_gz order by ID)"))
                 .toString(),
             QStringLiteral("3;3;7;-"));
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_member_gz_detail where memberid=7 and member='新会员'"))
                 .toInt(),
             1);
}

// A file stamped with this version but made before the name indexes of the
// document-line views gets them, and the views then read the names from them.
void TestUpgrade::missingLookupIndexesAreAdded()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    for (const auto &index : Schema::lookupIndexes())
        Sql::exec(QStringLiteral("drop index %1").arg(Schema::indexName(index.first, index.second)));
    QVERIFY(Upgrade::isNeeded(tdb.db()));
    Upgrade::run(tdb.db());
    QVERIFY(!Upgrade::isNeeded(tdb.db()));
    for (const auto &index : Schema::lookupIndexes())
        QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=:a"),
                             {{QStringLiteral("a"), Schema::indexName(index.first, index.second)}})
                     .toInt(),
                 1);

    QSqlQuery plan = Sql::exec(QStringLiteral("explain query plan select goods, spec, unit, companyinfo, name "
                                              "from t_detail where fsrq between '2024-01-01' and '2024-01-31'"));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    for (const char *table : {"SEARCH g USING COVERING INDEX", "SEARCH c USING COVERING INDEX",
                              "SEARCH u USING COVERING INDEX"})
        QVERIFY2(steps.join(QLatin1Char('|')).contains(QLatin1String(table)), qPrintable(steps.join(QLatin1Char('|'))));
}

// A file stamped with this version whose index of the document lines lacks
// the member, document number and warehouse (as the release before made it)
// gets the current one and loses the older: the members' retail lines then
// visit only their own rows, and a listing in document-number order reads
// the index alone.
void TestUpgrade::olderLineIndexIsReplaced()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const QString older = QStringLiteral("ix_t_bill_detail_ywlx_fsrq_goodsid_total_amount_ml_cb_price_jjtc_jbrid_userid_"
                                         "cxyid_companyid");
    QString current;
    for (const auto &index : Schema::lookupIndexes())
        if (index.first == QLatin1String("t_bill_detail"))
            current = Schema::indexName(index.first, index.second);
    QVERIFY(current.endsWith(QLatin1String("_memberid_bseqid_store")));
    Sql::exec(QStringLiteral("drop index %1").arg(current));
    Sql::exec(QStringLiteral("create index %1 on t_bill_detail (ywlx,fsrq,goodsid,total,amount,ml,cb,price,jjtc,jbrid,"
                             "userid,cxyid,companyid)")
                  .arg(older));
    Sql::exec(QStringLiteral("insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, total, amount, memberid) values "
                             "(1, '零售出库', '2024-01-02 00:00:00', 1, 1, 5, 7), "
                             "(2, '零售出库', '2024-01-02 00:00:00', 1, 1, 6, null)"));
    QVERIFY(Upgrade::isNeeded(tdb.db()));
    Upgrade::run(tdb.db());
    QVERIFY(!Upgrade::isNeeded(tdb.db()));
    auto indexCount = [](const QString &name) {
        return Sql::scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=:a"),
                           {{QStringLiteral("a"), name}})
            .toInt();
    };
    QCOMPARE(indexCount(older), 0);
    QCOMPARE(indexCount(current), 1);
    auto plan = [](const QString &statement) {
        QSqlQuery q = Sql::exec(QStringLiteral("explain query plan ") + statement);
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        return steps.join(QLatin1Char('|'));
    };
    const QString members = plan(QStringLiteral("select ID, total, amount from t_member_detail where fsrq between "
                                                "'2024-01-01' and '2024-01-31'"));
    QVERIFY2(members.contains(QStringLiteral("SEARCH d USING COVERING INDEX ") + current), qPrintable(members));
    const QString byNumber = plan(QStringLiteral("select ID, bseqid, store from t_bill_detail where fsrq between "
                                                 "'2024-01-01' and '2024-01-31' and ywlx in ('零售出库', '销售出库')"));
    QVERIFY2(byNumber.contains(QStringLiteral("USING COVERING INDEX ") + current), qPrintable(byNumber));
}

// Partner key 1 belongs to the documents without a partner. An older file
// gets "临时往来单位" there only when no business of anybody else stands on
// key 1 and no partner has that name yet; otherwise everything stays.
void TestUpgrade::temporaryPartnerTakesAFreeKeyOne_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("partners");  // companyid|companyinfo|khmc after the upgrade
    QTest::newRow("key 1 free") << QStringList{"insert into t_company_info (companyid, companyinfo) values (2, '供应商乙')"}
                                << "1|临时往来单位|期初新增;2|供应商乙|";
    QTest::newRow("stocktaking on key 1")
        << QStringList{"insert into t_bill_header (bseqid, ywlx, companyid) values (1, '盘点盈亏', 1)"}
        << "1|临时往来单位|期初新增";
    QTest::newRow("key 1 is a supplier")
        << QStringList{"insert into t_company_info (companyid, companyinfo) values (1, '老供应商')"} << "1|老供应商|";
    QTest::newRow("a deleted supplier's receipt on key 1")
        << QStringList{"insert into t_bill_header (bseqid, ywlx, companyid) values (1, '购进入库', 1)"} << "";
    QTest::newRow("open payable on key 1")
        << QStringList{"insert into t_yfjs_detail (bseqid, companyid, companyinfo) values (1, 1, '旧单位')"} << "";
    QTest::newRow("the name under another key")
        << QStringList{"insert into t_company_info (companyid, companyinfo) values (5, '临时往来单位')"}
        << "5|临时往来单位|";
}

void TestUpgrade::temporaryPartnerTakesAFreeKeyOne()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, partners);
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    makeOldFile(path);
    QString error;
    QVERIFY2(t_dm->connectDatabase(path, &error), qPrintable(error));
    const QSqlDatabase db = t_dm->connection();
    Upgrade::ensureStampColumn(db);
    for (const QString &sql : rows)
        Sql::exec(db, sql);
    Upgrade::run(db);
    QStringList listed;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select companyid, companyinfo, ifnull(khmc, '') from t_company_info "
                                               "order by companyid"));
    while (q.next())
        listed << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    QCOMPARE(listed.join(QLatin1Char(';')), partners);
    if (partners.startsWith(QStringLiteral("1|临时往来单位"))) {
        QCOMPARE(Sql::scalar(db, QStringLiteral("select parentname from t_kh_class where khmc='期初新增'")).toString(),
                 QStringLiteral("全部"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("select pym from t_company_info where companyid=1")).toString(),
                 QStringLiteral("lswldw"));
    }
    QVERIFY(!Upgrade::isNeeded(db));
}

// Warehouse rows an older version left with a value on 0 units, or with a
// value of the other sign than their units, are put right once by the first
// log-in of this version, on a file of the previous release: the goods'
// t_stock and t_jxc amounts move by the same, and the log says per goods
// what changed. Rows that hold together, and figures that are no number,
// stay as they are. A second run finds nothing more to put right.
void TestUpgrade::olderWarehouseRowsArePutRightOnce_data()
{
    QTest::addColumn<QStringList>("rows");       // the goods' warehouse rows: store|total|amount|price
    QTest::addColumn<QVariant>("lastPurchase");  // t_packno.zjjj; none when invalid
    QTest::addColumn<bool>("statistics");        // the goods has its t_jxc row
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QVariant>("stockPrice");    // t_stock's price after; as before when invalid
    QTest::addColumn<QString>("log");            // the log row; none when empty

    QTest::newRow("carried at its own price, in two warehouses")
        << QStringList{"一号仓|-1|37.66|37.66", "二号仓|4|-2|2.5"} << QVariant() << true
        << QStringList{"一号仓|-1|-37.66|37.66", "二号仓|4|10|2.5"}
        // Units of both signs: the goods' price is what its held units cost.
        << QVariant(2.5)
        << "升级更正库存金额：商品【可乐】仓库【一号仓】数量-1 金额37.66→-37.66；仓库【二号仓】数量4 金额-2.00→10.00";
    // Over the rows that need no correction: 四号仓's value leaves the cost out.
    QTest::newRow("no price of its own: what the goods' held units cost")
        << QStringList{"一号仓|-1|37.66|-5", "二号仓|10|100.07|10.007", "三号仓|-4|-40|10", "四号仓|4|-2|-0.5"}
        << QVariant(8.0) << true
        << QStringList{"一号仓|-1|-10.007|10.007", "二号仓|10|100.07|10.007", "三号仓|-4|-40|10", "四号仓|4|40.028|10.007"}
        << QVariant(10.007)
        << "升级更正库存金额：商品【可乐】仓库【一号仓】数量-1 金额37.66→-10.007；仓库【四号仓】数量4 金额-2.00→40.028";
    QTest::newRow("a value on 0 units")
        << QStringList{"一号仓|0|14.02|14.02", "二号仓|2|20|10"} << QVariant(8.0) << true
        << QStringList{"一号仓|0|0|14.02", "二号仓|2|20|10"} << QVariant(10.0)
        << "升级更正库存金额：商品【可乐】仓库【一号仓】数量0 金额14.02→0.00";
    QTest::newRow("no rows holding at their sign: the last purchase price")
        << QStringList{"一号仓|2|-0.52|-0.26"} << QVariant(3.0) << true << QStringList{"一号仓|2|6|3"} << QVariant(3.0)
        << "升级更正库存金额：商品【可乐】仓库【一号仓】数量2 金额-0.52→6.00";
    QTest::newRow("no statistics row") << QStringList{"一号仓|2|-0.52|-0.26"} << QVariant(3.0) << false
                                       << QStringList{"一号仓|2|6|3"} << QVariant(3.0)
                                       << "升级更正库存金额：商品【可乐】仓库【一号仓】数量2 金额-0.52→6.00";
    QTest::newRow("no cost anywhere") << QStringList{"一号仓|-3|4.5|-1.5"} << QVariant() << true
                                      << QStringList{"一号仓|-3|0|0"} << QVariant(0.0)
                                      << "升级更正库存金额：商品【可乐】仓库【一号仓】数量-3 金额4.50→0.00";
    QTest::newRow("rows that hold together")
        << QStringList{"一号仓|5|50|10", "二号仓|-2|-20|10", "三号仓|0|0|7"} << QVariant(8.0) << true
        << QStringList{"一号仓|5|50|10", "二号仓|-2|-20|10", "三号仓|0|0|7"} << QVariant() << QString();
    QTest::newRow("figures that are no number") << QStringList{"一号仓|-1|abc|5", "二号仓|3|null|2", "三号仓|x|-4|2"}
                                                << QVariant(8.0) << true
                                                << QStringList{"一号仓|-1|abc|5", "二号仓|3|null|2", "三号仓|x|-4|2"}
                                                << QVariant() << QString();
}

void TestUpgrade::olderWarehouseRowsArePutRightOnce()
{
    QFETCH(QStringList, rows);
    QFETCH(QVariant, lastPurchase);
    QFETCH(bool, statistics);
    QFETCH(QStringList, after);
    QFETCH(QVariant, stockPrice);
    QFETCH(QString, log);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Sql::exec(QStringLiteral("insert into t_goods_info (goodsid, goods) values (1, '可乐'), (2, '雪碧')"));
    for (const QString &row : rows) {
        const QVariantList v = warehouseRow(row);
        Sql::exec(QStringLiteral("insert into t_store (store, goodsid, total, amount, price) values (:s, 1, :t, :a, :p)"),
                  {{QStringLiteral("s"), v.at(0)}, {QStringLiteral("t"), v.at(1)}, {QStringLiteral("a"), v.at(2)},
                   {QStringLiteral("p"), v.at(3)}});
    }
    // Another goods whose rows hold together.
    Sql::exec(QStringLiteral("insert into t_store (store, goodsid, total, amount, price) values "
                             "('一号仓', 2, 3, 7.5, 2.5), ('二号仓', 2, 0, 0, 2.5)"));
    // The goods' rows add up to what its warehouses hold, at their average.
    Sql::exec(QStringLiteral("insert into t_stock (goodsid, total, amount, price) select goodsid, sum(total), "
                             "sum(amount), case when sum(total)<>0 then round(sum(amount)/sum(total), 6) else 0 end "
                             "from t_store group by goodsid"));
    Sql::exec(QStringLiteral("insert into t_jxc (goodsid, amount) select goodsid, amount from t_stock where goodsid=2"));
    if (statistics)
        Sql::exec(QStringLiteral("insert into t_jxc (goodsid, amount) select goodsid, amount from t_stock where goodsid=1"));
    if (lastPurchase.isValid())
        Sql::exec(QStringLiteral("insert into t_packno (goodsid, zjjj) values (1, :p)"),
                  {{QStringLiteral("p"), lastPurchase}});
    Sql::exec(QStringLiteral("update t_jbsz set BBH='270'"));
    const GoodsValue before = goodsValue(1);
    const QStringList otherRows = warehouseRows(2);

    Dialogs::Script script;
    const auto r = LoginRules::attempt(tdb.path(), QStringLiteral("admin"), QString(), QDate::currentDate());
    QCOMPARE(r.outcome, LoginRules::Result::LoggedIn);
    QCOMPARE(script.texts(), QStringList());
    QCOMPARE(stamp(), QStringLiteral("271"));

    QCOMPARE(warehouseRows(1), after);
    const GoodsValue now = goodsValue(1);
    const double sum = Sql::scalar(QStringLiteral("select sum(amount) from t_store where goodsid=1")).toDouble();
    QCOMPARE(RoundTo6(now.stock), RoundTo6(sum));
    QCOMPARE(RoundTo6(now.statistics - before.statistics), statistics ? RoundTo6(now.stock - before.stock) : 0.0);
    if (statistics)
        QCOMPARE(RoundTo6(now.statistics), RoundTo6(now.stock));
    QCOMPARE(now.price, stockPrice.isValid() ? stockPrice : before.price);
    QCOMPARE(warehouseRows(2), otherRows);
    // 数据初始化's log lists it, goods by goods.
    QStringList logged;
    QSqlQuery q = Sql::exec(QStringLiteral("select czzy, userid from t_log_detail"));
    while (q.next()) {
        logged << q.value(0).toString();
        QCOMPARE(q.value(1).toInt(), 0);
    }
    QCOMPARE(logged, log.isEmpty() ? QStringList() : QStringList{log});

    // Nothing is left to put right.
    Sql::exec(QStringLiteral("update t_jbsz set BBH='270'"));
    Upgrade::run(tdb.db());
    QCOMPARE(warehouseRows(1), after);
    const GoodsValue again = goodsValue(1);
    QCOMPARE(again.stock, now.stock);
    QCOMPARE(again.statistics, now.statistics);
    QCOMPARE(again.price, now.price);
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from t_log")).toInt(), logged.size());
}

void TestUpgrade::newDatabaseNeedsNoUpgrade()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    Upgrade::ensureStampColumn(tdb.db());
    QCOMPARE(stamp(), QStringLiteral("271"));
    QVERIFY(!Upgrade::isNeeded(tdb.db()));
    // Running it anyway is harmless: every table and column is there already.
    const int objects = Sql::scalar(QStringLiteral("select count(*) from sqlite_master")).toInt();
    Upgrade::run(tdb.db());
    QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from sqlite_master")).toInt(), objects);
    for (const QString &table : Schema::tableNames())
        QCOMPARE(tablesNamed(table), 1);
}

// A file of the previous release with many lines: "登陆" shows the upgrade's
// wait, which stays alive while the lines' index is built (the program takes
// its events and paints the wait meanwhile), takes the input of the whole
// program without offering "停止" (a click on "登陆" reaches nothing, so the
// log-in is not run again inside the upgrade), and is gone when the log-in
// goes on.
void TestUpgrade::waitStaysAliveWhileTheLinesAreIndexed()
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    makeOldFile(path);
    addOldLinesAndOperator(path, 400000);

    Dialogs::Script script;
    Tt_login dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QLineEdit *>(QStringLiteral("cxtxtdt3"))->setText(path);
    dialog.findChild<QLineEdit *>(QStringLiteral("cxtxtdt1"))->setText(QStringLiteral("u01"));
    dialog.findChild<QLineEdit *>(QStringLiteral("cxtxtdt2"))->setText(QStringLiteral("secret"));
    auto *btn1 = dialog.findChild<QPushButton *>(QStringLiteral("btn1"));
    QSignalSpy pressed(btn1, &QPushButton::clicked);
    {
        UpgradeWatch watch(&dialog);
        QTest::mouseClick(btn1, Qt::LeftButton);
        QVERIFY2(watch.turnsInIndex > 1, qPrintable(QString::number(watch.turnsInIndex)));
        QVERIFY2(watch.waitPaintsInIndex > 0, qPrintable(QString::number(watch.waitPaintsInIndex)));
        QCOMPARE(watch.seen, QStringList({QStringLiteral("正在升级数据库，请稍候..."), QStringLiteral("modal"),
                                          QStringLiteral("no 停止")}));
    }
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(script.texts(), QStringList());
    QCOMPARE(dialog.outcome(), Tt_main::LoginOutcome::LoggedIn);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!FrmWait()->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(stamp(), QStringLiteral("271"));
    QVERIFY(!Upgrade::isNeeded(t_dm->connection()));
    // The indexes were built with a small page cache; the session goes on
    // with the one the connection was made with.
    const qint64 cacheAfter = Sql::scalar(QStringLiteral("pragma cache_size")).toLongLong();
    QVERIFY(t_dm->connectDatabase(path));
    QCOMPARE(cacheAfter, Sql::scalar(QStringLiteral("pragma cache_size")).toLongLong());
    t_dm->disconnectDatabase();
}

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
