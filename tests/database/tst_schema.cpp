/*
 * Checks the database schema built by Schema against fixed expectations: every table and view with
 * the columns the program reads, column types, collations and defaults, the rows a new file starts
 * with, and the list of rights. It also runs the statements the program sends to each view and
 * checks the rows they return. FreshDatabase creates a new file through Schema::createDatabaseFile
 * in a temporary folder and opens it on its own named QSQLITE connection. One instance, filled by
 * insertFixture() in initTestCase, is shared by the tests that only read. Tests that write or need
 * an untouched file make their own under a distinct connection name. Further tests cover the key
 * views, single-table creation, view re-creation, refusal to overwrite an existing file, and the
 * file's path and permission bits.
 */
#include "database/schema.h"
#include "platform/sqlexec.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A name and its expected columns as one blank-separated string, split by words(); used for both
// ExpectedTables and ExpectedViews.
struct ExpectedTable
{
    const char *name;
    // For views a column may carry a table prefix, such as t_goods_info.company, exactly as the
    // view labels it in its result.
    const char *columns;
};

// Every table and the columns the program reads or writes by name.
const ExpectedTable ExpectedTables[] = {
    {"t_bill_detail", "bseqid ywlx fsrq czrq tjyf goodsid companyid price total amount store userid jbrid cxyid ml mll cb jjtc bz memberid jf jfbs kb cf cx pdqtotal byqtotal"},
    {"t_bill_header", "bseqid ywlx fsrq czrq companyid amount yjs wjs yhje store userid jbrid bz xjje ylje czje zdzk zkje mlje ssje zlje kdsl card jfamount qxjb qxfsrq qkje czyname hyname hyjf"},
    {"t_bmfl", "bmmc parentname IsBase bz"},
    {"t_buy_dd", "goodsid goods spec unit company color price total amount bz"},
    {"t_buy_rk", "goodsid goods spec unit company color store price total amount bz"},
    {"t_buy_th", "goodsid goods spec unit company color store price total amount bz"},
    {"t_buy_tj", "ID goodsid goods spec unit company color price total amount dh store bz rkid"},
    {"t_check_ck", "goodsid goods spec unit company color store total bz"},
    {"t_check_rk", "goodsid goods spec unit company color store total bz"},
    {"t_company_dr", "ID companyid company pym address khmc khh zh khxm sh sf name bgdh czdh yddh zzdh email bm zw bz"},
    {"t_company_fz", "companyid company name bgdh yddh czdh zzdh email bm zw bz"},
    {"t_company_info", "companyid companyinfo khmc pym name address sf khh zh khxm sh bz amountys ysyjs yswjs amountyf yfyjs yfwjs"},
    {"t_goods_cf", "ID goodsid price total amount store bseqid jbrid czrq bz"},
    {"t_goods_class", "class parentname IsBase bz"},
    {"t_goods_cx", "ID goodsid goods spec unit company color price total qstime zztime bz"},
    {"t_goods_cx_detail", "ID goodsid price total qstime zztime czrq xtotal jbrid yx bz"},
    {"t_goods_dr", "ID goodsid goods pym class spec unit company price total lsj hyj pfj jjtc kcsx kcxx spjr spjx fkc cksj ckjj zgsj zgqy zdsj zdqy dpjf dpjfqy color ty gtbh zbtm tm bz"},
    {"t_goods_info", "goodsid goods pym tm zbtm class spec unit company color gtbh jjtc kcsx kcxx dpjfqy dpjf spjr spjx fkc ckjj cksj bz jpg jpgbs zp ty kb hg hgamount hgprice hsunit hstotal batch validdate productiondate approval"},
    {"t_goods_kb", "ID goodsid goods spec unit company color price total amount store bz"},
    {"t_goods_kb_detail", "ID goodsid price total amount store jbrid czrq bseqid bz"},
    {"t_goods_price", "goodsid jgclid jgcl price bz"},
    {"t_jbkq", "ID userbh name gzrq jbsj jbyy pzr bz"},
    {"t_jbsz", "DAYINJI BINGKOU BINGKOUJIEKOU USBKOU USBKOUJIEKOU QIANXIANGJIEKOUONE QIANXIANGJIEKOUTWO QIANXIANGJIEKOU QIANXIANGMIMA QIANXIANGYUE JZBSEQID QIYONGGUXIAN GUXIANJIEKOU BOTELV YUNYINNAN YUNYINNV YUNYINWEISHU TIAOMAQIANG ZHENGDAN ZHENGDANJIFEN ZHENGDANBEISHU DANPIN DANPINBEISHU TAITOUONE TAITOUTWO YEWEIONE YEWEITWO YEWEITHREE YEWEIFOUR ZOUZHI BSEQID ZHERANG YOUHUI DANWEIMINGCHEN ADDRESS FUZEREN DIANHUA CHUANZHEN KAIHUHANG KAIHUZHANGHAO KAIHUMINGCHENG QUANCHANGZHEKOU ZHEKOULEIXING ZHEKOULEIBIE ZHEKOU BBH"},
    {"t_js_detail", "jsbseqid jslx ywlx bseqid companyid companyinfo amount jsamount yhje yjs wjs userid jbrid fsrq czrq bz"},
    {"t_jxc", "goodsid total amount totalqc amountqc totalcg amountcg totalxs amountxs totalls amountls totaltj amounttj totalyd amountyd totalby amountby totalyk amountyk totalkb amountkb totalcf amountcf lsml lsmll ml mll"},
    {"t_kh_class", "khmc parentname IsBase bz"},
    {"t_log", "czrq userid czzy"},
    {"t_member", "memberid card member pym hydj djzk sex age csrq sfz sj dh address jdrq bz ty xfcs czcs jf ydjf dzqb jpg jpgbs"},
    {"t_member_dj", "hydj djjf djzk zkqy bz"},
    {"t_member_dr", "ID hydj djzk memeberid card member pym sex age csrq sfz sj dh address jdrq xfcs czcs jf ydjf dzqb bz"},
    {"t_member_gz", "card cznr amount xfjf xfqb fsrq userid bseqid bz xcard total dhzp"},
    {"t_packno", "goodsid packno zjjj zdjj zgjj pjcb"},
    {"t_packthno", "goodsid packthno pjcb"},
    {"t_price_cl", "jgclid jgcl bz"},
    {"t_qjkq", "ID userbh name gzrq qjsj qjyy pzr bz"},
    {"t_qxjb", "fsrq amountsy scjy amountck bcjy yhje mlje ylje ssje zlje czje jzbseqid kdl userid bz"},
    {"t_rc", "ID txtime bz mr"},
    {"t_sale", "goodsid goods spec unit company color store price total amount bqj dpzk bz workstation cxid"},
    {"t_sale_ck", "goodsid goods spec unit company color store price total amount bz"},
    {"t_sale_dd", "goodsid goods spec unit company color price total amount bz"},
    {"t_sale_gdqd", "fsrq goodsid goods spec unit company store color price total bqj amount bz dpzk card jgcl cxyname ywlx cxid"},
    {"t_sale_ls_th", "goodsid goods spec unit company color store price total amount bz"},
    {"t_sale_th", "goodsid goods spec unit company color store price total amount bz"},
    {"t_stock", "goodsid total amount price"},
    {"t_store", "store goodsid total amount price"},
    {"t_store_info", "store parentname IsBase bz"},
    {"t_store_yd", "goodsid goods spec unit company color store total bz"},
    {"t_sz_detail", "jsbseqid szlb szxm bseqid companyid sr srzh zc zczh amount yhje jsfs jbrid userid fsrq kprq bz"},
    {"t_tmdy", "ID goodsid goods spec unit company color price hyprice price1 price2 price3 total amount store tm zbtm xz bz"},
    {"t_user_fz", "userid name bgdh yddh czdh zzdh email byyx xl bz"},
    {"t_user_info", "userid name userbh pass pym bm zw sex age sfz csrq sgrq jbgz jt bz"},
    {"t_user_qx", "userid qxmc"},
    {"t_yd_ck", "goodsid goods spec unit company color store price total amount bz"},
    {"t_yd_rk", "goodsid goods spec unit company color store price total amount bz"},
    {"t_ydyy", "ID ydyy IsBase parentname xz bz"},
    {"t_yfjs_detail", "ywlx bseqid companyid companyinfo amount yhje yjs wjs fsrq bz"},
    {"t_ygkq", "ID userbh name gzrq swsb swxb zwsb zwxb xwsb xwxb cd zt bz"},
    {"t_yh_detail", "yhname qcje sr zc amount bz"},
    {"t_ysjs_detail", "ywlx bseqid companyid companyinfo amount yhje yjs wjs fsrq bz"},
    {"t_zp_detail", "zpmc xfjf cb ydsl cbje"},
    {"t_member_sc", "memberid card member jf dzqb scrq userid"},
};

// Every view with the columns the program reads from it.
const ExpectedTable ExpectedViews[] = {
    {"t_detail", "bseqid ywlx fsrq goodsid goods spec unit company color class pym tm zbtm price total amount store companyid companyinfo jbrid name userid cxyid ml mll jjtc bz"},
    {"t_detail_detail", "goodsid goods spec unit company color price total amount ml cb jjtc companyid companyinfo khmc userid name fsrq ywlx"},
    {"t_header", "bseqid ywlx fsrq companyinfo amount store xjje ylje czje zdzk zkje mlje ssje zlje yhje kdsl card userid name qxjb qxfsrq bz"},
    {"t_stock_detail", "goodsid goods spec unit company color class pym tm zbtm total price amount kcsx kcxx bz"},
    {"t_store_detail", "store goodsid goods spec unit company color class pym tm zbtm total price amount hg hgamount hgprice bz"},
    {"t_jxc_detail", "goodsid goods spec unit t_goods_info.company color class pym tm zbtm total amount totalqc totalcg totaltj totalls totalxs totalby totalyd totalyk totalkb totalcf amountqc amountcg amounttj amountls amountxs amountby amountyk amountyd amountkb amountcf lsml lsmll ml mll"},
    {"t_goods_price_detail", "goodsid goods spec unit company color pym tm zbtm jgcl jgclid price bz"},
    {"t_price_cl_detail", "jgcl"},
    {"t_user_info_detail", "name userid"},
    {"t_company_info_detail", "companyinfo"},
    {"t_js_detail_detail", "bseqid jsbseqid ywlx jslx fsrq companyid companyinfo pym amount yhje jsamount yjs wjs bz t_jbr.name jbrname"},
    {"t_js_detail_hz", "companyid companyinfo fsrq ywlx amount yjs wjs yhje"},
    {"t_sz_detail_detail", "jsbseqid fsrq szxm companyid companyinfo pym amount yhje sr srzh zc zczh t_jbr.name bz szlb bseqid"},
    {"t_jbr_detail", "userid name fsrq ywlx total amount ml"},
    {"t_cxy_detail", "userid name fsrq ywlx total amount jjtc ml"},
    {"t_member_detail", "bseqid ywlx fsrq card member memberid sj pym class goodsid goods spec unit company color total price amount ml mll jjtc bz"},
    {"t_member_hz", "card member memberid fsrq total amount ml cb jjtc"},
    {"t_member_gz_detail", "bseqid fsrq card member memberid pym sj dh sfz cznr amount xfjf xfqb dhzp total xcard name bz userid"},
    {"t_goods_cf_detail", "goodsid goods pym tm zbtm t_goods_cf.total t_stock.total store name czrq price amount bz bseqid"},
    {"t_goods_kb_detail_detail", "bseqid goodsid goods spec unit company color pym tm zbtm t_goods_kb_detail.total t_stock.total store name czrq price amount kb bz"},
    {"t_goods_cx_detail_detail", "goodsid goods spec unit company color pym tm zbtm price qstime zztime total xtotal yx name czrq bz ID"},
    {"t_log_detail", "czrq czzy name"},
    {"t_rc_cx", "txtime"},
    {"t_bseqid", "bseqid"},
    {"t_js_bseqid", "jsbseqid"},
    {"t_goods_id", "goodsid"},
    {"t_company_id", "companyid"},
    {"t_user_id", "userid"},
    {"t_price_cl_id", "jgclid"},
    {"t_member_id", "memberid card"},
};

// Splits on single blanks and drops empty parts, so a doubled blank in a list cannot produce an
// empty column name.
QStringList words(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// A new database file in a temporary folder, open on its own connection.
class FreshDatabase
{
public:
    // The file is created first and the connection is opened only if that worked; on failure
    // m_error holds the reason and ok() is false. The connection name must differ from every other
    // live FreshDatabase, since QSqlDatabase::addDatabase with a name in use replaces that
    // connection.
    explicit FreshDatabase(const QString &connection = QStringLiteral("tst_schema"))
        : m_connection(connection)
    {
        // The file sits inside m_dir, so it is deleted with the temporary folder when the object
        // goes.
        m_path = m_dir.filePath(QStringLiteral("data.mdb"));
        QString error;
        m_created = Schema::createDatabaseFile(m_path, &error);
        m_error = error;
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(m_path);
        if (m_created)
            m_db.open();
    }
    // The handle is closed and the member reset before removeDatabase, because Qt reports the
    // connection as still in use while any QSqlDatabase copy of it lives.
    ~FreshDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    // True only when the file was created and the connection opened, so a file that exists but
    // failed to open still counts as not ok.
    bool ok() const { return m_created && m_db.isOpen(); }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return m_db; }
    QString path() const { return m_path; }
    // Runs one statement and finishes it at once, so no open statement lingers on the connection;
    // typesBehave relies on a failing statement throwing SqlError out of here.
    void run(const QString &statement, const QVariantMap &params = {}) const
    {
        Sql::exec(m_db, statement, params).finish();
    }
    // The first column of the first row; tests use isNull() on it to detect an empty maximum.
    QVariant value(const QString &statement, const QVariantMap &params = {}) const
    {
        return Sql::scalar(m_db, statement, params);
    }

private:
    // Declared before m_db, so it is destroyed after m_db: the folder and file go only once the
    // connection is closed.
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_path;
    QString m_error;
    bool m_created = false;
    QSqlDatabase m_db;
};

struct ColumnInfo
{
    QString type;
    bool notNull = false;
    QString defaultValue;
};

QHash<QString, ColumnInfo> columnsOf(const QSqlDatabase &db, const QString &table)
{
    QHash<QString, ColumnInfo> result;
    QSqlQuery q = Sql::exec(db, QStringLiteral("pragma table_info(%1)").arg(table));
    while (q.next())
        result.insert(q.value(1).toString().toLower(),
                      {q.value(2).toString(), q.value(3).toInt() != 0, q.value(4).toString()});
    return result;
}

// The declared collation of a column, from the table's create statement.
bool isNoCase(const QSqlDatabase &db, const QString &table, const QString &column)
{
    // The create statement as stored in sqlite_master, or an empty string when no object has that
    // name.
    const QString sql = Sql::scalar(db, QStringLiteral("select sql from sqlite_master where name=:n"),
                                    {{QStringLiteral("n"), table}})
                            .toString();
    // The column name must follow an opening parenthesis or a comma and be followed by a blank,
    // then COLLATE NOCASE before the next comma or parenthesis. In '(goodsid INTEGER, goods TEXT
    // COLLATE NOCASE' the name goods matches its own definition only, because the blank keeps
    // goodsid from matching it. The option makes BBH match a lower-case definition too.
    const QRegularExpression re(QStringLiteral("[(,]\\s*%1 [^,)]*COLLATE NOCASE").arg(column),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// A small set of documents, stock, partners, staff and members.
void insertFixture(const FreshDatabase &d)
{
    // Statements run in the order listed. The viewStatements rows depend on their exact values:
    // the goods limits kcsx and kcxx, the stock of 5 and 8, line order inside document 1, the
    // deleted partner 1, and a t_goods_cf row with bseqid 8 that has no header.
    const char *const statements[] = {
        // Staff: 2 handler, 3 operator/cashier, 4 promoter.
        "insert into t_user_info (userid, name, userbh) values (2, '张三', '002')",
        "insert into t_user_info (userid, name, userbh) values (3, '李四', '003')",
        "insert into t_user_info (userid, name, userbh) values (4, '王五', '004')",
        "insert into t_company_info (companyid, companyinfo, khmc, pym) values (10, 'ACME', '供应商', 'acme')",
        // The fixed partner of key 1 deleted: documents of key 1 have no partner row.
        "delete from t_company_info where companyid=1",
        "insert into t_goods_info (goodsid, goods, pym, tm, zbtm, class, spec, unit, company, color, kcsx, kcxx, "
        "hg, hgamount, hgprice, bz) values (1, '可乐', 'kl', '6901', 'K1', '饮料', '500ml', '瓶', '甲厂', '红', 100, "
        "10, 1, 50, 1, '冷藏')",
        "insert into t_goods_info (goodsid, goods, pym, tm, class, company, kcsx, kcxx) "
        "values (2, '雪碧', 'xb', '6902', '饮料', '乙厂', 5, 0)",
        "insert into t_goods_info (goodsid, goods, pym, kb) values (3, '礼盒', 'lh', 1)",
        "insert into t_stock (goodsid, total, amount, price) values (1, 5, 15, 3)",
        "insert into t_stock (goodsid, total, amount, price) values (2, 8, 16, 2)",
        "insert into t_stock (goodsid, total, amount, price) values (3, 2, 20, 10)",
        "insert into t_store (store, goodsid, total, amount, price) values ('主仓', 1, 5, 15, 3)",
        "insert into t_store (store, goodsid, total, amount, price) values ('主仓', 2, 8, 16, 2)",
        "insert into t_store (store, goodsid, total, amount, price) values ('副仓', 1, 0.5, 1.5, 3)",
        "insert into t_jxc (goodsid, total, amount, totalcg, amountcg) values (1, 99, 297, 10, 30)",
        "insert into t_goods_price (goodsid, jgclid, jgcl, price, bz) values (1, 1, '零售价', 5.5, '价签')",
        "insert into t_member (memberid, card, member, pym, sj) values (7, 'C007', '赵六', 'zl', '138')",
        // Document 1: wholesale delivery to ACME, handler 2, operator 3; lines in this order.
        "insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, yjs, wjs, yhje, userid, jbrid) "
        "values (1, '销售出库', '2024-03-05 00:00:00', 10, 13, 3, 10, 0, 3, 2)",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, ml, cb, jjtc, "
        "userid, jbrid, store) values (1, '销售出库', '2024-03-05 00:00:00', 2, 10, 5, 1, 5, 1, 4, 0, 3, 2, '主仓')",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, ml, cb, jjtc, "
        "userid, jbrid, store) values (1, '销售出库', '2024-03-05 00:00:00', 1, 10, 4, 2, 8, 2, 6, 0.5, 3, 2, '主仓')",
        // Document 2: stocktaking, partner 1 that has no row, no handler.
        "insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, userid, jbrid) "
        "values (2, '盘点盈亏', '2024-03-06 00:00:00', 1, -3, 3, 0)",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, userid, jbrid) "
        "values (2, '盘点盈亏', '2024-03-06 00:00:00', 1, 1, 3, -1, -3, 3, 0)",
        // Documents 3 and 4: retail sale and return of member 7 with promoter 4.
        "insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, userid, jbrid, card, xjje, qxjb) "
        "values (3, '零售出库', '2024-03-06 00:00:00', 0, 20, 3, 4, 'C007', 20, 0)",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, ml, cb, jjtc, "
        "userid, cxyid, memberid) values (3, '零售出库', '2024-03-06 00:00:00', 1, 0, 5, -4, 20, 8, 12, 1, 3, 4, 7)",
        "insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, userid, jbrid, card, xjje, qxjb) "
        "values (4, '零售退回', '2024-03-07 00:00:00', 0, -5, 3, 4, 'C007', -5, 1)",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, ml, cb, jjtc, "
        "userid, cxyid, memberid) values (4, '零售退回', '2024-03-07 00:00:00', 1, 0, 5, 1, -5, -2, -3, 0, 3, 4, 7)",
        // A wholesale line wrongly carrying the member: not a member purchase.
        "insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, userid, jbrid) "
        "values (5, '销售出库', '2024-03-07 00:00:00', 10, 100, 3, 2)",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, companyid, price, total, amount, ml, cb, userid, "
        "jbrid, memberid) values (5, '销售出库', '2024-03-07 00:00:00', 2, 10, 100, 1, 100, 98, 2, 3, 2, 7)",
        // Document 6: a bundle of goods 3 from one goods 1.
        "insert into t_bill_header (bseqid, ywlx, fsrq, companyid, amount, userid, jbrid, store) "
        "values (6, '捆绑', '2024-03-08 00:00:00', 0, 0, 3, 2, '主仓')",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, price, total, amount, userid, jbrid, kb) "
        "values (6, '捆绑', '2024-03-08 00:00:00', 1, 3, -1, -3, 3, 2, 1)",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, goodsid, price, total, amount, userid, jbrid, kb) "
        "values (6, '捆绑', '2024-03-08 00:00:00', 3, 3, 1, 3, 3, 2, 1)",
        "insert into t_goods_kb_detail (goodsid, price, total, amount, store, jbrid, czrq, bseqid) "
        "values (3, 3, 1, 3, '主仓', 2, '2024-03-08 09:00:00', 6)",
        "insert into t_goods_cf (goodsid, price, total, amount, store, bseqid, jbrid, czrq) "
        "values (3, 10, 1, 10, '主仓', 8, 2, '2024-03-09 09:00:00')",
        "insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, xtotal, jbrid, yx) "
        "values (1, 4, 0, '2024-03-01 00:00:00', '2099-12-30 23:59:59', '2024-03-01 08:00:00', 0, 2, 1)",
        "insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, czrq, xtotal, jbrid, yx) "
        "values (2, 1, 0, '2024-03-01 00:00:00', '2099-12-30 23:59:59', '2024-03-01 08:00:00', 0, 2, 0)",
        "insert into t_js_detail (jsbseqid, jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, yjs, wjs, "
        "jbrid, fsrq) values (1, '应收', '销售出库', 1, 10, 'ACME', 13, 3, 3, 10, 2, '2024-03-05 00:00:00')",
        "insert into t_js_detail (jsbseqid, jslx, ywlx, bseqid, companyid, companyinfo, amount, jsamount, jbrid, "
        "fsrq) values (2, '应付', '购进入库', 9, 0, '旧单位', 7, 0, 99, '2024-03-05 00:00:00')",
        "insert into t_sz_detail (jsbseqid, szlb, szxm, bseqid, companyid, sr, srzh, amount, jbrid, fsrq) "
        "values (1, '收入', '销售收款', 1, 10, 3, '现金', 3, 2, '2024-03-05 00:00:00')",
        "insert into t_member_gz (memberid, card, cznr, amount, xfjf, fsrq, userid, bseqid) "
        "values (7, 'C007', '消费', 20, 20, '2024-03-06 10:00:00', 3, 3)",
        "insert into t_log (czrq, userid, czzy) values ('2024-03-06 10:00:00', 1, '清空库存')",
        "insert into t_rc (txtime, bz, mr) values ('2024-03-05 10:00:00', '盘点', 0)",
    };
    // The statements contain Chinese names, so they are read as UTF-8.
    for (const char *s : statements)
        d.run(QString::fromUtf8(s));
}

} // namespace

// m_db is the shared fixture for the read-only tests; every other test builds its own
// FreshDatabase under a connection name of its own.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test; if it fails, QtTest skips every test instead of letting each one
    // fail against a missing fixture.
    void initTestCase()
    {
        m_db.reset(new FreshDatabase(QStringLiteral("tst_schema_fixture")));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        insertFixture(*m_db);
    }
    // Drops the shared database, removing its connection and its temporary folder before the
    // application ends.
    void cleanupTestCase() { m_db.reset(); }

    // One row per ExpectedTables entry, named after the table.
    void everyTableAndColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (const ExpectedTable &t : ExpectedTables)
            QTest::newRow(t.name) << QString::fromLatin1(t.name) << words(t.columns);
    }
    // The name must be a table in sqlite_master, not a view of that name. Each listed column must
    // then appear in its table_info, compared in lower case. Columns the table has beyond the list
    // are allowed.
    void everyTableAndColumn()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QCOMPARE(m_db->value(QStringLiteral("select type from sqlite_master where name=:n"),
                             {{QStringLiteral("n"), table}}).toString(),
                 QStringLiteral("table"));
        const auto actual = columnsOf(m_db->db(), table);
        for (const QString &c : columns)
            QVERIFY2(actual.contains(c.toLower()), qPrintable(table + "." + c));
    }

    // One row per ExpectedViews entry, named after the view.
    void everyViewAndColumn_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("columns");
        for (const ExpectedTable &v : ExpectedViews)
            QTest::newRow(v.name) << QString::fromLatin1(v.name) << words(v.columns);
    }
    // A view is checked the way the program reads it: select * is run and each listed name, dotted
    // ones included, is looked up in the result's record.
    void everyViewAndColumn()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, columns);
        QCOMPARE(m_db->value(QStringLiteral("select type from sqlite_master where name=:n"),
                             {{QStringLiteral("n"), view}}).toString(),
                 QStringLiteral("view"));
        QSqlQuery q = Sql::exec(m_db->db(), QStringLiteral("select * from %1").arg(view));
        const QSqlRecord rec = q.record();
        for (const QString &c : columns)
            QVERIFY2(rec.indexOf(c) >= 0, qPrintable(view + ": " + c));
    }

    // Schema's own name lists must equal the expected sets in both directions. The counts of 61
    // tables and 30 views also catch a name listed twice, which a set would hide.
    void namesMatchTheExpectedLists()
    {
        QSet<QString> tables, views;
        for (const ExpectedTable &t : ExpectedTables)
            tables.insert(QString::fromLatin1(t.name));
        for (const ExpectedTable &v : ExpectedViews)
            views.insert(QString::fromLatin1(v.name));
        const QStringList tableNames = Schema::tableNames();
        const QStringList viewNames = Schema::viewNames();
        QCOMPARE(QSet<QString>(tableNames.begin(), tableNames.end()), tables);
        QCOMPARE(QSet<QString>(viewNames.begin(), viewNames.end()), views);
        QCOMPARE(tableNames.size(), 61);
        QCOMPARE(viewNames.size(), 30);
    }

    // An empty defaultValue means no default; columnTypes then also expects the column to allow
    // null.
    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("noCase");
        QTest::addColumn<QString>("defaultValue");  // "0" for yes/no columns
        QTest::newRow("key counter") << "t_bill_detail" << "bseqid" << "INTEGER" << false << "";
        QTest::newRow("quantity") << "t_bill_detail" << "total" << "REAL" << false << "";
        QTest::newRow("price") << "t_goods_price" << "price" << "REAL" << false << "";
        QTest::newRow("amount") << "t_jxc" << "amountcf" << "REAL" << false << "";
        QTest::newRow("date") << "t_bill_detail" << "fsrq" << "TEXT" << false << "";
        QTest::newRow("date-time") << "t_goods_cx_detail" << "zztime" << "TEXT" << false << "";
        QTest::newRow("goods name") << "t_goods_info" << "goods" << "TEXT" << true << "";
        QTest::newRow("barcode") << "t_goods_info" << "tm" << "TEXT" << true << "";
        QTest::newRow("warehouse") << "t_store" << "store" << "TEXT" << true << "";
        QTest::newRow("settings text") << "t_jbsz" << "BBH" << "TEXT" << true << "";
        QTest::newRow("password hash") << "t_user_info" << "pass" << "TEXT" << false << "";
        QTest::newRow("drawer password hash") << "t_jbsz" << "QIANXIANGMIMA" << "TEXT" << false << "";
        QTest::newRow("flag qxjb") << "t_bill_header" << "qxjb" << "INTEGER" << false << "0";
        QTest::newRow("flag kb") << "t_goods_info" << "kb" << "INTEGER" << false << "0";
        QTest::newRow("flag ty") << "t_goods_info" << "ty" << "INTEGER" << false << "0";
        QTest::newRow("settings flag") << "t_jbsz" << "QUANCHANGZHEKOU" << "INTEGER" << false << "0";
        QTest::newRow("picture") << "t_goods_info" << "jpg" << "BLOB" << false << "";
        QTest::newRow("member photo") << "t_member" << "jpg" << "BLOB" << false << "";
        QTest::newRow("whole points") << "t_goods_info" << "dpjf" << "INTEGER" << false << "";
        QTest::newRow("imported points") << "t_goods_dr" << "dpjf" << "REAL" << false << "";
    }
    // Compares the declared type text, the NOCASE collation found by isNoCase, and the default
    // value. NOT NULL is expected exactly on the columns that have a default.
    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, noCase);
        QFETCH(QString, defaultValue);
        // A column missing from the table yields a default ColumnInfo, whose empty type fails the
        // type comparison.
        const ColumnInfo info = columnsOf(m_db->db(), table).value(column.toLower());
        QCOMPARE(info.type, type);
        QCOMPARE(isNoCase(m_db->db(), table, column), noCase);
        QCOMPARE(info.defaultValue, defaultValue);
        QCOMPARE(info.notNull, !defaultValue.isEmpty());
    }

    // Behaviour the types exist for.
    void typesBehave()
    {
        // A file of its own, because this test writes rows and expects constraint failures.
        FreshDatabase d(QStringLiteral("tst_schema_types"));
        QVERIFY(d.ok());
        // 'Cola' and 'AB12' are stored; the lookup below with 'COLA' and 'ab12' finds the row only
        // through the NOCASE collation of goods and tm.
        d.run(QStringLiteral("insert into t_goods_info (goodsid, goods, tm) values (1, 'Cola', 'AB12')"));
        // Total 3 and amount 10 are written as whole numbers; REAL columns hold them as floating
        // point, so amount/total below yields 3.333… and not 3.
        d.run(QStringLiteral("insert into t_stock (goodsid, total, amount) values (1, 3, 10)"));
        // Texts compare without regard to case.
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_goods_info where goods=:a and tm=:b"),
                         {{QStringLiteral("a"), QStringLiteral("COLA")}, {QStringLiteral("b"), QStringLiteral("ab12")}})
                     .toInt(),
                 1);
        // Whole figures stay floating point: no integer division.
        QCOMPARE(d.value(QStringLiteral("select amount/total from t_stock")).toDouble(), 10.0 / 3.0);
        // Rows added without naming a flag get false.
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_goods_info where kb=false and ty=false and hg=0"))
                     .toInt(),
                 1);
        // Numbers stay empty until written.
        QVERIFY(d.value(QStringLiteral("select kcxx from t_goods_info")).isNull());
        // Password hashes compare exactly.
        d.run(QStringLiteral("update t_user_info set pass='AbC' where userid=1"));
        // Seed user 1 now has pass 'AbC'; a search for 'abc' must find nothing, because pass has
        // no NOCASE collation.
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_user_info where pass='abc'")).toInt(), 0);
        // One stock row per goods, one warehouse row per warehouse and goods, one header per number.
        QVERIFY_EXCEPTION_THROWN(d.run(QStringLiteral("insert into t_stock (goodsid, total) values (1, 1)")), SqlError);
        // The first row for this warehouse and goods 1 is accepted; the identical second one must
        // break the uniqueness of warehouse and goods.
        d.run(QStringLiteral("insert into t_store (store, goodsid) values ('主仓', 1)"));
        QVERIFY_EXCEPTION_THROWN(d.run(QStringLiteral("insert into t_store (store, goodsid) values ('主仓', 1)")),
                                 SqlError);
        // Header number 1 is accepted once, and a second header with 1 must throw.
        d.run(QStringLiteral("insert into t_bill_header (bseqid) values (1)"));
        QVERIFY_EXCEPTION_THROWN(d.run(QStringLiteral("insert into t_bill_header (bseqid) values (1)")), SqlError);
        // Names, barcodes and cards are not unique.
        d.run(QStringLiteral("insert into t_goods_info (goodsid, goods, tm) values (2, 'Cola', 'AB12')"));
        // Two members with the same card 'X' are both accepted, and so was goods 2 with the same
        // name and barcode as goods 1.
        d.run(QStringLiteral("insert into t_member (memberid, card) values (1, 'X')"));
        d.run(QStringLiteral("insert into t_member (memberid, card) values (2, 'X')"));
    }

    void firstRows()
    {
        FreshDatabase d(QStringLiteral("tst_schema_first"));
        QVERIFY(d.ok());
        // A new file holds exactly one settings row in t_jbsz, with BBH '271', JZBSEQID 0,
        // QIANXIANGYUE 0, none of the listed flags set, and a ZHENGDANJIFEN above 0.
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
        QCOMPARE(d.value(QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("271"));
        QCOMPARE(d.value(QStringLiteral("select JZBSEQID from t_jbsz")).toInt(), 0);
        QCOMPARE(d.value(QStringLiteral("select QIANXIANGYUE from t_jbsz")).toDouble(), 0.0);
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_jbsz where ZHENGDAN=true or DANPIN=true or "
                                        "QUANCHANGZHEKOU=true or TIAOMAQIANG=true or BINGKOU=true or USBKOU=true"))
                     .toInt(),
                 0);
        QVERIFY(d.value(QStringLiteral("select ZHENGDANJIFEN from t_jbsz")).toDouble() > 0);

        // Each entry is table:name column. Every tree table has its root row with IsBase=1, and
        // t_kh_class also holds the class of the fixed partner.
        for (const char *tree : {"t_goods_class:class", "t_kh_class:khmc", "t_bmfl:bmmc", "t_store_info:store",
                                 "t_ydyy:ydyy"}) {
            const QStringList tc = QString::fromLatin1(tree).split(QLatin1Char(':'));
            // The partner classes also hold the class of the fixed partner below.
            QCOMPARE(d.value(QStringLiteral("select count(*) from %1").arg(tc[0])).toInt(), tc[0] == "t_kh_class" ? 2 : 1);
            QCOMPARE(d.value(QStringLiteral("select %1 from %2 where IsBase=1").arg(tc[1], tc[0])).toString(),
                     QStringLiteral("全部"));
        }
        // The subquery orders by jgclid, so the three seeded strategy names come out joined in key
        // order.
        QCOMPARE(d.value(QStringLiteral("select group_concat(jgcl, ',') from (select jgcl from t_price_cl order by jgclid)"))
                     .toString(),
                 QStringLiteral("零售价,会员价,换购价"));

        // Exactly one user exists: key 1, the fixed name and userbh 'admin', and an empty pass.
        QSqlQuery admin = Sql::exec(d.db(), QStringLiteral("select * from t_user_info"));
        QVERIFY(admin.next());
        QCOMPARE(admin.value("userid").toInt(), 1);
        QCOMPARE(admin.value("name").toString(), QStringLiteral("系统管理员"));
        QCOMPARE(admin.value("userbh").toString(), QStringLiteral("admin"));
        QVERIFY(admin.value("pass").toString().isEmpty());
        QVERIFY(!admin.next());

        QStringList held;
        // The rights of user 1, read in ID order, must equal Schema::allRightRows() in order, with
        // 100 rows. Every one of the 91 names from rightNames() must be among them, so 9 rows lie
        // outside the plain right names.
        QSqlQuery qx = Sql::exec(d.db(), QStringLiteral("select qxmc from t_user_qx where userid=1 order by ID"));
        while (qx.next())
            held << qx.value(0).toString();
        QCOMPARE(held, Schema::allRightRows());
        QCOMPARE(held.size(), 100);
        for (const QString &right : Schema::rightNames())
            QVERIFY2(held.contains(right), qPrintable(right));
        // Partner key 1 is the partner of the documents that name none, in a
        // class below the root; the next partner drawn gets key 2.
        QCOMPARE(d.value(QStringLiteral("select companyid || '|' || companyinfo || '|' || khmc || '|' || pym || '|' || bz "
                                        "from t_company_info"))
                     .toString(),
                 QStringLiteral("1|临时往来单位|期初新增|lswldw|临时往来单位"));
        // The fixed partner is the only partner row in a new file.
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_company_info")).toInt(), 1);
        QCOMPARE(d.value(QStringLiteral("select IsBase || '|' || parentname from t_kh_class where khmc='期初新增'")).toString(),
                 QStringLiteral("0|全部"));
        // t_company_id already reports 1 on a new file, so key 1 is never drawn for a new partner.
        QCOMPARE(d.value(QStringLiteral("select max(companyid) from t_company_id")).toInt(), 1);
        // Nothing else: no accounts or warehouses beyond the roots.
        for (const char *empty : {"t_yh_detail", "t_goods_info", "t_bill_header", "t_member_dj"})
            QCOMPARE(d.value(QStringLiteral("select count(*) from %1").arg(QLatin1String(empty))).toInt(), 0);
    }

    // 91 right names with no duplicates, since the set has the same size as the list, and 8
    // groups. Names that differ only by brackets, such as '[库存分布]' and '库存分布', are separate
    // rights. The first and last names are fixed, so the order is checked as well.
    void rightNames()
    {
        const QStringList names = Schema::rightNames();
        QCOMPARE(names.size(), 91);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 91);
        QCOMPARE(Schema::rightGroups().size(), 8);
        QCOMPARE(Schema::rightsRootName(), QStringLiteral("全部权限"));
        QVERIFY(names.contains(QStringLiteral("促销(特价)明细")));
        QVERIFY(names.contains(QStringLiteral("[库存分布]")));
        QVERIFY(names.contains(QStringLiteral("库存分布")));
        QCOMPARE(names.first(), QStringLiteral("员工考勤"));
        QCOMPARE(names.last(), QStringLiteral("开钱箱需密码"));
    }

    // Statements the program runs on the views, on the fixture.
    void viewStatements_data()
    {
        // Each row gives a statement with its bound parameters, the expected row count, a column
        // read from the first row, and the value expected there.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("column");    // checked on the first row
        QTest::addColumn<QVariant>("expected");

        // Builds a QVariantMap from a brace list, so each row's parameters fit into a single cell.
        auto p = [](std::initializer_list<std::pair<QString, QVariant>> list) {
            QVariantMap m;
            for (const auto &kv : list)
                m.insert(kv.first, kv.second);
            return m;
        };
        const QVariantMap none;
        // Covers all of March 2024, which holds every fixture document.
        const QString from = QStringLiteral("2024-03-01 00:00:00"), to = QStringLiteral("2024-03-31 23:59:59");

        // Document 1's lines were inserted goods 2 first and then goods 1, so a first row of '雪碧'
        // shows the view returns them in insert order.
        QTest::newRow("t_detail by document, lines in posting order")
            << "select * from t_detail where bseqid=:a" << p({{"a", 1}}) << 2 << "goods" << QVariant("雪碧");
        // In t_detail, name follows the line's jbrid, 2 → '张三'; t_header below gives the
        // operator's name for the same document, userid 3.
        QTest::newRow("t_detail handler name")
            << "select * from t_detail where bseqid=:a" << p({{"a", 1}}) << 2 << "name" << QVariant("张三");
        QTest::newRow("t_detail partner name")
            << "select * from t_detail where bseqid=:a" << p({{"a", 1}}) << 2 << "companyinfo" << QVariant("ACME");
        QTest::newRow("t_detail goods class")
            << "select * from t_detail where bseqid=:a and class=:c" << p({{"a", 1}, {"c", "饮料"}}) << 2 << "tm"
            << QVariant("6902");
        // Document 2 names partner 1, whose row the fixture deleted; the line must still be
        // returned, with a null companyinfo.
        QTest::newRow("t_detail line without partner or handler")
            << "select * from t_detail where bseqid=:a" << p({{"a", 2}}) << 1 << "companyinfo" << QVariant();
        QTest::newRow("t_detail retail line without handler")
            << "select * from t_detail where bseqid=:a" << p({{"a", 3}}) << 1 << "cxyid" << QVariant(4);
        // In document 6 only goods 1 has a negative total, so total<0 picks the one component
        // line.
        QTest::newRow("t_detail components of a bundle")
            << "select * from t_detail where bseqid=:a and total<0" << p({{"a", 6}}) << 1 << "goodsid" << QVariant(1);
        // Goods 1 after 03-05 23:59:59 and before 03-07 23:59:59 gives documents 2, 3 and 4;
        // document 1 (03-05 00:00) and document 6 (03-08) fall outside. The first row is document
        // 2.
        QTest::newRow("t_detail goods tracking")
            << "select * from t_detail where goodsid=:a and fsrq>:b and fsrq<:c"
            << p({{"a", 1}, {"b", "2024-03-05 23:59:59"}, {"c", "2024-03-07 23:59:59"}}) << 3 << "bseqid" << QVariant(2);
        // March's lines of this ywlx are goods 2 for 5, goods 1 for 8, and goods 2 again for 100.
        // That makes two groups, and goods 1 comes first with xsje 8.
        QTest::newRow("t_detail_detail sums per goods")
            << "select goodsid, sum(total) as xssl, sum(amount) as xsje, sum(ml) as xsml, sum(cb) as xscb, "
               "sum(ml)*100.0/sum(amount) as xsmll, min(price) as zdjj, max(price) as zgjj from t_detail_detail "
               "where ywlx='销售出库' and fsrq between :a and :b group by goodsid order by goodsid"
            << p({{"a", from}, {"b", to}}) << 2 << "xsje" << QVariant(8.0);
        // Goods 2 has ml 1 + 98 = 99 and amount 5 + 100 = 105, so the rate is 99 × 100 / 105 ≈
        // 94.29. The 100.0 keeps the division in floating point.
        QTest::newRow("t_detail_detail margin rate of a group")
            << "select sum(ml)*100.0/sum(amount) as xsmll from t_detail_detail where ywlx='销售出库' and goodsid=2"
            << none << 1 << "xsmll" << QVariant(99.0 * 100.0 / 105.0);
        // Only document 3 has this ywlx; its userid 3 gives '李四', so name here is the operator and
        // not the promoter.
        QTest::newRow("t_detail_detail name is the operator")
            << "select userid, name, sum(amount) as je from t_detail_detail where ywlx='零售出库' group by userid, name"
            << none << 1 << "name" << QVariant("李四");
        // Partner 10 is the only partner with this khmc; its lines are two in document 1 and one
        // in document 5, three rows in all.
        QTest::newRow("t_detail_detail partner class")
            << "select * from t_detail_detail where (khmc='供应商') and fsrq between :a and :b"
            << p({{"a", from}, {"b", to}}) << 3 << "companyinfo" << QVariant("ACME");
        QTest::newRow("t_header name is the operator")
            << "select * from t_header where bseqid=:a" << p({{"a", 1}}) << 1 << "name" << QVariant("李四");
        // Of the two retail documents, only document 3 has qxjb 0, so the sum is its xjje of 20;
        // document 4's -5 is left out.
        QTest::newRow("t_header hand-over sums")
            << "select sum(xjje) as xsxj from t_header where qxjb=false and (ywlx='零售出库' or ywlx='零售退回')"
            << none << 1 << "xsxj" << QVariant(20.0);
        // Four headers have no partner row: document 2 with the deleted partner 1, and documents
        // 3, 4 and 6 with companyid 0. Documents 1 and 5 name partner 10.
        QTest::newRow("t_header keeps documents without a partner row")
            << "select * from t_header where companyinfo is null" << none << 4 << "" << QVariant();
        // Goods 1 has kcxx 10 ≥ stock 5; goods 2 has 0 < 8; goods 3 has no kcxx, so its comparison
        // is null. One row is left.
        QTest::newRow("t_stock_detail lower-limit alarm")
            << "select * from t_stock_detail where kcxx>=total" << none << 1 << "goods" << QVariant("可乐");
        QTest::newRow("t_stock_detail lower-limit alarm, limit set")
            << "select * from t_stock_detail where kcxx>=total and kcxx<>0" << none << 1 << "bz" << QVariant("冷藏");
        // Only goods 2 has a kcsx, 5, below its stock of 8; goods 1 has 100 against 5.
        QTest::newRow("t_stock_detail upper-limit alarm")
            << "select * from t_stock_detail where kcsx<total and kcsx<>0" << none << 1 << "goodsid" << QVariant(2);
        // Barcode 6901 is goods 1, held in two warehouses: 5 in '主仓' and 0.5 in '副仓'. Only the
        // first has at least 1.
        QTest::newRow("t_store_detail cashier barcode")
            << "select * from t_store_detail where tm=:a and total>=1" << p({{"a", "6901"}}) << 1 << "store"
            << QVariant("主仓");
        // Goods 1 has hg set and hgamount 50 < 60; it has two warehouse rows, so two rows come
        // back, each with hgprice 1.
        QTest::newRow("t_store_detail trade-up offer")
            << "select * from t_store_detail where  hg=true and hgamount<:a" << p({{"a", 60}}) << 2 << "hgprice"
            << QVariant(1.0);
        QTest::newRow("t_store_detail one warehouse")
            << "select * from t_store_detail where store=:c  and tm=:a" << p({{"c", "副仓"}, {"a", "6901"}}) << 1
            << "total" << QVariant(0.5);
        // Goods 2 was inserted without ty, so its default 0 matches false; its color was never
        // written and comes back null.
        QTest::newRow("t_store_detail disabled mark")
            << "select * from t_store_detail where goodsid=:a and ty=false" << p({{"a", 2}}) << 1 << "color"
            << QVariant();
        // The maker column is labelled with its table prefix, so it is read by that dotted name.
        QTest::newRow("t_jxc_detail dotted maker")
            << "select * from t_jxc_detail where goodsid=:a" << p({{"a", 1}}) << 1 << "t_goods_info.company"
            << QVariant("甲厂");
        // total must be the stock of 5 from t_stock, not the 99 held in t_jxc.
        QTest::newRow("t_jxc_detail total is the current stock")
            << "select * from t_jxc_detail where goodsid=:a" << p({{"a", 1}}) << 1 << "total" << QVariant(5.0);
        // Of the pinyin codes kl, xb and lh, only kl contains k; that row is goods 1, with
        // amountcg 30.
        QTest::newRow("t_jxc_detail purchases")
            << "select * from t_jxc_detail where pym like :a" << p({{"a", "%k%"}}) << 1 << "amountcg" << QVariant(30.0);
        QTest::newRow("t_goods_price_detail price of a strategy")
            << "select * from t_goods_price_detail where goodsid=:a and jgcl=:b" << p({{"a", 1}, {"b", "零售价"}}) << 1
            << "bz" << QVariant("价签");
        QTest::newRow("t_price_cl_detail name check")
            << "select * from t_price_cl_detail where jgcl=:a" << p({{"a", "会员价"}}) << 1 << "jgcl"
            << QVariant("会员价");
        QTest::newRow("t_user_info_detail name to key")
            << "select * from t_user_info_detail where name=:a" << p({{"a", "王五"}}) << 1 << "userid" << QVariant(4);
        // 'acme' finds the stored 'ACME' because the partner name compares without case.
        QTest::newRow("t_company_info_detail name check, any case")
            << "select * from t_company_info_detail where companyinfo=:a" << p({{"a", "acme"}}) << 1 << "companyinfo"
            << QVariant("ACME");
        // The dotted column name has to be quoted in the select list; jbrid 2 gives '张三' under
        // both labels.
        QTest::newRow("t_js_detail_detail handler, dotted")
            << "select \"t_jbr.name\", jbrname from t_js_detail_detail where jslx=:a" << p({{"a", "应收"}}) << 1
            << "t_jbr.name" << QVariant("张三");
        QTest::newRow("t_js_detail_detail handler for the receivables list")
            << "select * from t_js_detail_detail where jslx=:a and companyid=:c" << p({{"a", "应收"}, {"c", 10}}) << 1
            << "jbrname" << QVariant("张三");
        // The second settlement names handler 99 and partner 0, neither of which has a row; it is
        // still returned, with the partner name stored on the settlement itself.
        QTest::newRow("t_js_detail_detail row with unknown handler and partner")
            << "select * from t_js_detail_detail where jslx=:a" << p({{"a", "应付"}}) << 1 << "companyinfo"
            << QVariant("旧单位");
        // Documents 1 and 5 are the sales of partner 10 in March: 13 + 100 = 113, in one group.
        QTest::newRow("t_js_detail_hz per partner")
            << "select companyid, companyinfo, sum(amount) as amounthj, sum(yjs) as yjshj, sum(wjs) as wjshj, "
               "sum(yhje) as yhhj from t_js_detail_hz where fsrq between :a and :b and (ywlx='销售出库' or "
               "ywlx='销售退回') group by companyid, companyinfo"
            << p({{"a", from}, {"b", to}}) << 1 << "amounthj" << QVariant(113.0);
        // The cash-journal row matches by srzh; its handler, jbrid 2, is read under the dotted
        // label.
        QTest::newRow("t_sz_detail_detail by account")
            << "select * from t_sz_detail_detail where srzh=:c or zczh=:d" << p({{"c", "现金"}, {"d", "现金"}}) << 1
            << "t_jbr.name" << QVariant("张三");
        QTest::newRow("t_sz_detail_detail kind and document")
            << "select * from t_sz_detail_detail where szlb=:a and bseqid=:b" << p({{"a", "收入"}, {"b", 1}}) << 1
            << "pym" << QVariant("acme");
        // Handler 2's sales lines amount to 5 + 8 + 100 = 113, in one group.
        QTest::newRow("t_jbr_detail per handler")
            << "select userid, name, sum(total) as cgsl, sum(amount) as cgje from t_jbr_detail where "
               "(ywlx='销售出库' or ywlx='销售退回') and fsrq between :a and :b group by userid, name"
            << p({{"a", from}, {"b", to}}) << 1 << "cgje" << QVariant(113.0);
        // Promoter 4 is on both retail lines, so there is one group, named after user 4.
        QTest::newRow("t_cxy_detail per promoter")
            << "select userid, name, sum(jjtc) as xsjj from t_cxy_detail where (ywlx='零售出库' or ywlx='零售退回') "
               "group by userid, name"
            << none << 1 << "name" << QVariant("王五");
        // Member 7 is on three lines, but document 5 is wholesale; only the two retail lines may
        // appear.
        QTest::newRow("t_member_detail retail lines of a member only")
            << "select * from t_member_detail where memberid=:c" << p({{"c", 7}}) << 2 << "card" << QVariant("C007");
        QTest::newRow("t_member_detail member pinyin")
            << "select * from t_member_detail where bseqid=:c" << p({{"c", 3}}) << 1 << "pym" << QVariant("zl");
        // Member 7's March retail amounts are 20 and -5, a sum of 15, which is non-zero, so the
        // group is kept.
        QTest::newRow("t_member_hz summary")
            << "select memberid, card, member, sum(total) as xssl, sum(amount) as xsje, sum(ml) as xsml, "
               "sum(cb) as xscb, sum(jjtc) as xsjj from t_member_hz where fsrq between :a and :b "
               "group by memberid, card, member having sum(amount)<>0"
            << p({{"a", from}, {"b", to}}) << 1 << "xsje" << QVariant(15.0);
        QTest::newRow("t_member_gz_detail with member and operator")
            << "select * from t_member_gz_detail where memberid=:a" << p({{"a", 7}}) << 1 << "name" << QVariant("李四");
        QTest::newRow("t_member_gz_detail operator key")
            << "select * from t_member_gz_detail where fsrq between :a and :b" << p({{"a", from}, {"b", to}}) << 1
            << "userid" << QVariant(3);
        // The t_goods_cf row for goods 3 carries bseqid 8; goods 3 has 2 in stock, read through
        // the t_stock.total label.
        QTest::newRow("t_goods_cf_detail by document")
            << "select * from t_goods_cf_detail where bseqid=:a and \"t_goods_cf.total\">0" << p({{"a", 8}}) << 1
            << "t_stock.total" << QVariant(2.0);
        QTest::newRow("t_goods_cf_detail handler")
            << "select * from t_goods_cf_detail where czrq between :a and :b" << p({{"a", from}, {"b", to}}) << 1
            << "name" << QVariant("张三");
        // The only kb row is goods 3, with 1 unit bundled against a stock of 2.
        QTest::newRow("t_goods_kb_detail_detail dotted filter")
            << "select * from t_goods_kb_detail_detail where \"t_stock.total\">0 and \"t_goods_kb_detail.total\">0 "
               "and kb=true"
            << none << 1 << "t_goods_kb_detail.total" << QVariant(1.0);
        // Only goods 1's special price has yx set; it runs to 2099, after the given time.
        QTest::newRow("t_goods_cx_detail_detail in force")
            << "select * from t_goods_cx_detail_detail where yx=true and zztime>:a" << p({{"a", "2024-03-06 12:00:00"}})
            << 1 << "goods" << QVariant("可乐");
        // Both special-price rows share this czrq and handler 2, so both are returned.
        QTest::newRow("t_goods_cx_detail_detail approval time")
            << "select * from t_goods_cx_detail_detail where czrq=:a" << p({{"a", "2024-03-01 08:00:00"}}) << 2 << "name"
            << QVariant("张三");
        // The log names userid 1, the seeded administrator.
        QTest::newRow("t_log_detail operator name")
            << "select * from t_log_detail" << none << 1 << "name" << QVariant("系统管理员");
        // Due reminders are found by exact time; one second later, in the next row, nothing
        // matches.
        QTest::newRow("t_rc_cx due now")
            << "select * from t_rc_cx where txtime=:a" << p({{"a", "2024-03-05 10:00:00"}}) << 1 << "bz"
            << QVariant("盘点");
        QTest::newRow("t_rc_cx not due")
            << "select * from t_rc_cx where txtime=:a" << p({{"a", "2024-03-05 10:00:01"}}) << 0 << "" << QVariant();
        // 'c007' finds card 'C007', as the program's card check needs.
        QTest::newRow("t_member_id card check")
            << "select * from t_member_id where card=:a" << p({{"a", "c007"}}) << 1 << "memberid" << QVariant(7);
        // Headers run 1 to 6, so the maximum is 6 even though a t_goods_cf row holds bseqid 8.
        QTest::newRow("t_bseqid")
            << "select max(bseqid) as id from t_bseqid" << none << 1 << "id" << QVariant(6);
        // t_js_detail holds settlement serials 1 and 2, and the cash journal 1, so the maximum is
        // 2.
        QTest::newRow("t_js_bseqid")
            << "select max(jsbseqid) as id from t_js_bseqid" << none << 1 << "id" << QVariant(2);
        QTest::newRow("t_goods_id")
            << "select max(goodsid) as id from t_goods_id" << none << 1 << "id" << QVariant(3);
        QTest::newRow("t_company_id")
            << "select max(companyid) as id from t_company_id" << none << 1 << "id" << QVariant(10);
        // No staff row has key 99; it comes from the jbrid of the second settlement.
        QTest::newRow("t_user_id, unknown handler on a settlement")
            << "select max(userid) as id from t_user_id" << none << 1 << "id" << QVariant(99);
        // The three seeded strategies hold keys 1 to 3.
        QTest::newRow("t_price_cl_id")
            << "select max(jgclid) as id from t_price_cl_id" << none << 1 << "id" << QVariant(3);
        QTest::newRow("t_member_id")
            << "select max(memberid) as id from t_member_id" << none << 1 << "id" << QVariant(7);
    }
    // Counts every row and reads column from the first row only; an empty column name skips the
    // value check. An invalid expected value means the value must be null. Doubles compare within
    // 1e-9, so a computed rate like 99 × 100 / 105 passes. Anything else compares as text, so 4
    // and '4' match.
    void viewStatements()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(int, rows);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        QSqlQuery q = Sql::exec(m_db->db(), sql, params);
        int count = 0;
        QVariant first;
        while (q.next()) {
            if (count == 0 && !column.isEmpty()) {
                QVERIFY2(q.record().indexOf(column) >= 0, qPrintable(column));
                first = q.value(column);
            }
            ++count;
        }
        QCOMPARE(count, rows);
        if (column.isEmpty())
            return;
        if (!expected.isValid())
            QVERIFY2(first.isNull(), qPrintable(first.toString()));
        else if (expected.userType() == QMetaType::Double)
            QVERIFY2(qAbs(first.toDouble() - expected.toDouble()) < 1e-9, qPrintable(first.toString()));
        else
            QCOMPARE(first.toString(), expected.toString());
    }

    // A posting writes its lines before its header and asks for the number
    // each time: the lines must not raise it.
    void documentNumberFromHeadersOnly()
    {
        // A new file: no header exists, so the maximum must be empty.
        FreshDatabase d(QStringLiteral("tst_schema_bseqid"));
        QVERIFY(d.ok());
        const QString next = QStringLiteral("select max(bseqid) as id from t_bseqid");
        QVERIFY(d.value(next).isNull());  // the first document gets number 1
        // Two lines with number 1 and no header still leave the maximum empty, so the header
        // written next would also get 1.
        d.run(QStringLiteral("insert into t_bill_detail (bseqid, goodsid) values (1, 1)"));
        d.run(QStringLiteral("insert into t_bill_detail (bseqid, goodsid) values (1, 2)"));
        QVERIFY(d.value(next).isNull());
        d.run(QStringLiteral("insert into t_bill_header (bseqid) values (1)"));
        // Only the saved header raises the maximum to 1.
        QCOMPARE(d.value(next).toInt(), 1);
    }

    // A key still carried by other rows is never drawn again, even after its
    // master row is gone.
    void keysStayTaken_data()
    {
        // Each row saves key 500 in one referencing table only. 500 lies above every seeded key:
        // partner 1, user 1 and strategies 1 to 3.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("insert");
        QTest::newRow("goods: stock") << "t_goods_id" << "goodsid" << "insert into t_stock (goodsid) values (500)";
        QTest::newRow("goods: warehouse stock") << "t_goods_id" << "goodsid"
                                                << "insert into t_store (store, goodsid) values ('主仓', 500)";
        QTest::newRow("goods: statistics") << "t_goods_id" << "goodsid" << "insert into t_jxc (goodsid) values (500)";
        QTest::newRow("goods: document line") << "t_goods_id" << "goodsid"
                                              << "insert into t_bill_detail (goodsid) values (500)";
        QTest::newRow("goods: price") << "t_goods_id" << "goodsid"
                                      << "insert into t_goods_price (goodsid) values (500)";
        QTest::newRow("goods: batch counter") << "t_goods_id" << "goodsid"
                                              << "insert into t_packno (goodsid) values (500)";
        QTest::newRow("goods: scratch line") << "t_goods_id" << "goodsid"
                                             << "insert into t_buy_rk (goodsid) values (500)";
        QTest::newRow("goods: held slip") << "t_goods_id" << "goodsid"
                                          << "insert into t_sale_gdqd (goodsid) values (500)";
        QTest::newRow("goods: special price") << "t_goods_id" << "goodsid"
                                              << "insert into t_goods_cx_detail (goodsid) values (500)";
        QTest::newRow("partner: header") << "t_company_id" << "companyid"
                                         << "insert into t_bill_header (bseqid, companyid) values (1, 500)";
        QTest::newRow("partner: open payable") << "t_company_id" << "companyid"
                                               << "insert into t_yfjs_detail (companyid) values (500)";
        QTest::newRow("partner: open receivable") << "t_company_id" << "companyid"
                                                  << "insert into t_ysjs_detail (companyid) values (500)";
        QTest::newRow("partner: settlement") << "t_company_id" << "companyid"
                                             << "insert into t_js_detail (companyid) values (500)";
        QTest::newRow("partner: contact") << "t_company_id" << "companyid"
                                          << "insert into t_company_fz (companyid) values (500)";
        QTest::newRow("employee: rights") << "t_user_id" << "userid"
                                          << "insert into t_user_qx (userid, qxmc) values (500, '商品信息')";
        QTest::newRow("employee: handler of a line") << "t_user_id" << "userid"
                                                     << "insert into t_bill_detail (jbrid) values (500)";
        QTest::newRow("employee: promoter of a line") << "t_user_id" << "userid"
                                                      << "insert into t_bill_detail (cxyid) values (500)";
        QTest::newRow("employee: operator of a header") << "t_user_id" << "userid"
                                                        << "insert into t_bill_header (bseqid, userid) values (1, 500)";
        QTest::newRow("employee: log") << "t_user_id" << "userid" << "insert into t_log (userid) values (500)";
        QTest::newRow("employee: contact") << "t_user_id" << "userid"
                                           << "insert into t_user_fz (userid) values (500)";
        QTest::newRow("member: retail line") << "t_member_id" << "memberid"
                                             << "insert into t_bill_detail (memberid) values (500)";
        QTest::newRow("member: deleted card") << "t_member_id" << "memberid"
                                              << "insert into t_member_sc (memberid) values (500)";
        QTest::newRow("strategy: price") << "t_price_cl_id" << "jgclid"
                                         << "insert into t_goods_price (jgclid) values (500)";
        QTest::newRow("settlement serial: cash journal") << "t_js_bseqid" << "jsbseqid"
                                                         << "insert into t_sz_detail (jsbseqid) values (500)";
    }
    // Each row builds a new file under the same connection name; the previous row's object was
    // already destroyed and its connection removed.
    void keysStayTaken()
    {
        QFETCH(QString, view);
        QFETCH(QString, column);
        QFETCH(QString, insert);
        FreshDatabase d(QStringLiteral("tst_schema_keys"));
        QVERIFY(d.ok());
        d.run(insert);
        // The view's maximum must be 500, although no master row has that key.
        QCOMPARE(d.value(QStringLiteral("select max(%1) as id from %2").arg(column, view)).toInt(), 500);
    }

    // Each key view is answered from indexes, not by reading whole tables.
    // Only the card list of t_member_id is read whole for its maximum.
    void keyViewsUseIndexes_data()
    {
        // allowedScan is a plan prefix that this row may scan in full; empty allows none.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("allowedScan");
        QTest::newRow("t_bseqid") << "select max(bseqid) as id from t_bseqid" << "";
        QTest::newRow("t_js_bseqid") << "select max(jsbseqid) as id from t_js_bseqid" << "";
        QTest::newRow("t_goods_id") << "select max(goodsid) as id from t_goods_id" << "";
        QTest::newRow("t_company_id") << "select max(companyid) as id from t_company_id" << "";
        QTest::newRow("t_user_id") << "select max(userid) as id from t_user_id" << "";
        QTest::newRow("t_price_cl_id") << "select max(jgclid) as id from t_price_cl_id" << "";
        // The card list of members is the one table read whole here; the trailing blank keeps this
        // prefix from also allowing a scan of t_member_dj or t_member_gz.
        QTest::newRow("t_member_id") << "select max(memberid) as id from t_member_id" << "SCAN t_member ";
        QTest::newRow("t_member_id card check") << "select * from t_member_id where card=:a" << "";
    }
    void keyViewsUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, allowedScan);
        // The statement is prefixed with explain query plan; 'C007' is bound only for the
        // statement that names :a.
        QSqlQuery q = Sql::exec(m_db->db(), QStringLiteral("explain query plan ") + sql,
                                sql.contains(QLatin1String(":a")) ? QVariantMap{{QStringLiteral("a"), QStringLiteral("C007")}}
                                                                  : QVariantMap{});
        int searches = 0;
        while (q.next()) {
            // Column 3 of each plan row is its text, such as 'SEARCH … USING INDEX …' or 'SCAN …'.
            const QString detail = q.value(3).toString();
            // The outer read of the view's few rows is a scan of the view itself.
            if (detail.startsWith(QLatin1String("SCAN t_")) && !detail.startsWith(QLatin1String("SCAN t_member_id"))
                && (allowedScan.isEmpty() || !detail.startsWith(allowedScan)))
                QFAIL(qPrintable(detail));
            // At least one SEARCH is required, so a plan that looks nothing up fails even when it
            // has no forbidden scan.
            if (detail.startsWith(QLatin1String("SEARCH ")))
                ++searches;
        }
        QVERIFY(searches > 0);
    }

    void schemaStatements()
    {
        // An unknown table gives an empty statement, not a failure.
        QVERIFY(Schema::createTableStatement(QStringLiteral("t_nothing")).isEmpty());
        // The name is found in any case, and the statement can run on a file that already has the
        // table.
        QVERIFY(Schema::createTableStatement(QStringLiteral("T_RC"))
                    .startsWith(QLatin1String("create table if not exists t_rc (")));
        // The definition text holds name, type and constraints; flags come with NOT NULL DEFAULT
        // 0, other columns with the type alone.
        QCOMPARE(Schema::columnDefinition(QStringLiteral("t_bill_detail"), QStringLiteral("kb")),
                 QStringLiteral("kb INTEGER NOT NULL DEFAULT 0"));
        QCOMPARE(Schema::columnDefinition(QStringLiteral("t_jxc"), QStringLiteral("totaltj")),
                 QStringLiteral("totaltj REAL"));
        QCOMPARE(Schema::columnDefinition(QStringLiteral("t_member"), QStringLiteral("jpg")),
                 QStringLiteral("jpg BLOB"));
        // t_bseqid is built from headers and not from lines, which is why lines do not raise the
        // document number.
        QVERIFY(Schema::createViewStatement(QStringLiteral("t_bseqid")).contains(QLatin1String("t_bill_header")));
        QVERIFY(!Schema::createViewStatement(QStringLiteral("t_bseqid")).contains(QLatin1String("t_bill_detail")));

        // One table alone, as the upgrade of an older file creates it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_schema_mem"));
        // An in-memory database with only this table and its indexes; each of the table's listed
        // columns must then exist.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        Sql::exec(db, Schema::createTableStatement(QStringLiteral("t_goods_kb_detail"))).finish();
        for (const QString &index : Schema::indexStatements(QStringLiteral("t_goods_kb_detail")))
            Sql::exec(db, index).finish();
        for (const QString &c : Schema::columnNames(QStringLiteral("t_goods_kb_detail")))
            QVERIFY(Sql::columnExists(db, QStringLiteral("t_goods_kb_detail"), c));
        // Views can be dropped and made again on a complete schema.
        db.close();
        // The handle is dropped before removeDatabase, for the same reason as in ~FreshDatabase.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tst_schema_mem"));

        FreshDatabase d(QStringLiteral("tst_schema_views"));
        QVERIFY(d.ok());
        // Only t_detail is missing and the other 29 views still exist; createViews must not fail
        // on them and brings the count back to 30.
        d.run(QStringLiteral("drop view t_detail"));
        Schema::createViews(d.db());
        QCOMPARE(d.value(QStringLiteral("select count(*) from sqlite_master where type='view'")).toInt(), 30);
    }

    void createRefusesAnExistingDatabase()
    {
        FreshDatabase d(QStringLiteral("tst_schema_twice"));
        QVERIFY(d.ok());
        d.run(QStringLiteral("insert into t_goods_info (goodsid, goods) values (1, 'kept')"));
        // Closed before reading, so the bytes compared below are the file as last written.
        d.db().close();
        const QByteArray before = [&] {
            QFile f(d.path());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QString error;
        // A second create on the same path must fail with an error text and leave every byte of
        // the file as it was.
        QVERIFY(!Schema::createDatabaseFile(d.path(), &error));
        QVERIFY(!error.isEmpty());
        QFile f(d.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // create() on a database that already has the tables refuses too.
        QVERIFY(d.db().open());
        // The tables exist, so create() throws; settings still has one row and rights still 100,
        // so no seed rows were added before the failure.
        QVERIFY_EXCEPTION_THROWN(Schema::create(d.db()), SqlError);
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_jbsz")).toInt(), 1);
        QCOMPARE(d.value(QStringLiteral("select count(*) from t_user_qx")).toInt(), 100);
    }

    void createDatabaseFilePaths()
    {
        QTemporaryDir dir;
        // A name with blanks and Chinese characters.
        const QString path = dir.filePath(QStringLiteral("我的 数据#1.mdb"));
        QString error;
        // The blank, the '#' and the Chinese characters must all survive as part of the file name.
        QVERIFY2(Schema::createDatabaseFile(path, &error), qPrintable(error));
        QVERIFY(QFile::exists(path));
        // No connection whose name starts with schema_create is left behind after a create.
        for (const QString &name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.startsWith(QLatin1String("schema_create")), qPrintable(name));
        {
            // Opened in its own block, so this handle is gone before removeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_schema_path"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QCOMPARE(Sql::scalar(db, QStringLiteral("select BBH from t_jbsz")).toString(), QStringLiteral("271"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_schema_path"));
        // Nothing at the plain name: the URI was not taken literally.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

        // It holds password hashes and members' data: other accounts may not
        // read it, whatever the umask; the owner's group may.
        const mode_t previousMask = ::umask(0);
        const QString open = dir.filePath(QStringLiteral("open.mdb"));
        QVERIFY2(Schema::createDatabaseFile(open, &error), qPrintable(error));
        ::umask(077);
        const QString strict = dir.filePath(QStringLiteral("strict.mdb"));
        QVERIFY2(Schema::createDatabaseFile(strict, &error), qPrintable(error));
        ::umask(previousMask);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(open).constData(), &st), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits
        // of st_mode.
        QCOMPARE(int(st.st_mode & 07777), 0660);
        QCOMPARE(::stat(QFile::encodeName(strict).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);

        // A folder that does not exist: refused, nothing left behind.
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/data.mdb"));
        // The parent folders do not exist: the call fails with an error and leaves no file behind.
        QVERIFY(!Schema::createDatabaseFile(missing, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(missing));
    }

private:
    // Created in initTestCase and reset in cleanupTestCase, so its connection lives exactly as
    // long as the test run.
    std::unique_ptr<FreshDatabase> m_db;
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
