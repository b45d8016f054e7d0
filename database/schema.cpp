/*
 * Builds a new database: the schema's constants and rights vocabulary, the first rows every new
 * file needs, the reservation of partner key 1, and the new file itself. createDatabaseFile checks
 * the path, makes a temporary file in the target folder, runs create on it, syncs it and only then
 * places it at the target path. create refuses a database that already holds any of its tables,
 * then writes tables with their indexes, the views and the first rows in one transaction.
 * insertFirstRows calls reserveTemporaryPartner, which writes its rows only when
 * temporaryPartnerMissing finds key 1 and the name free.
 */
#include "database/schema.h"

#include "common/pinyin.h"
#include "database/sqlitefile.h"
#include "platform/sqlexec.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Schema {

// insertFirstRows writes this text into t_jbsz.BBH as the version of a new file.
const char *const CurrentVersion = "271";
const char *const AdministratorName = "系统管理员";
const char *const AdministratorCode = "admin";
const char *const TemporaryPartnerName = "临时往来单位";
const char *const TemporaryPartnerClass = "期初新增";

QString rightsRootName() { return QStringLiteral("全部权限"); }

QList<RightGroup> rightGroups()
{
    // Names exactly as the checks ask for them ("促销(特价)明细" with ASCII
    // parentheses, "[库存分布]" with ASCII brackets).
    return {
        {QStringLiteral("信息维护"),
         {QStringLiteral("员工考勤"), QStringLiteral("商品信息"), QStringLiteral("会员管理"),
          QStringLiteral("客户管理"), QStringLiteral("仓库维护"), QStringLiteral("用户维护"),
          QStringLiteral("权限管理"), QStringLiteral("条码标签打印"), QStringLiteral("基础设置"),
          QStringLiteral("备份恢复"), QStringLiteral("数据导入"), QStringLiteral("数据初始化")}},
        {QStringLiteral("采购业务"),
         {QStringLiteral("采购订单"), QStringLiteral("采购入库"), QStringLiteral("采购退货"),
          QStringLiteral("采购调价"), QStringLiteral("直接入库")}},
        {QStringLiteral("销售业务"),
         {QStringLiteral("零售出库"), QStringLiteral("零售退回"), QStringLiteral("钱箱款出入"),
          QStringLiteral("促销维护"), QStringLiteral("零售日统计"), QStringLiteral("收银日汇总"),
          QStringLiteral("收银员收银汇总"), QStringLiteral("销售订单"), QStringLiteral("销售出库"),
          QStringLiteral("销售退回"), QStringLiteral("销售出库日统计")}},
        {QStringLiteral("仓储业务"),
         {QStringLiteral("库存查询"), QStringLiteral("库存分布"), QStringLiteral("盘点盈亏"),
          QStringLiteral("库存报溢"), QStringLiteral("移库调拨"), QStringLiteral("其它方式入库"),
          QStringLiteral("其它方式出库")}},
        {QStringLiteral("统计查询"),
         {QStringLiteral("进销存汇总"), QStringLiteral("单据目录"), QStringLiteral("单据明细"),
          QStringLiteral("商品跟踪"), QStringLiteral("价格查询"), QStringLiteral("会员跟踪"),
          QStringLiteral("采购进货排行"), QStringLiteral("采购进货明细"), QStringLiteral("采购调价汇总"),
          QStringLiteral("采购调价明细"), QStringLiteral("供应商采购汇总"), QStringLiteral("经办人采购汇总"),
          QStringLiteral("零售汇总排行"), QStringLiteral("零售出库明细"), QStringLiteral("促销员零售汇总"),
          QStringLiteral("收银员零售汇总"), QStringLiteral("会员消费汇总"), QStringLiteral("会员消费明细"),
          QStringLiteral("促销(特价)明细"), QStringLiteral("捆绑记录"), QStringLiteral("拆分记录"),
          QStringLiteral("销售出库排行"), QStringLiteral("销售出库明细"), QStringLiteral("客户销售汇总"),
          QStringLiteral("经办人销售出库汇总"), QStringLiteral("库存盘点汇总"), QStringLiteral("库存报溢汇总"),
          QStringLiteral("移库调拨汇总"), QStringLiteral("其它方式入库汇总"), QStringLiteral("其它方式出库汇总"),
          QStringLiteral("库存盘点明细"), QStringLiteral("库存报溢明细"), QStringLiteral("移库调拨明细"),
          QStringLiteral("其它方式入库明细"), QStringLiteral("其它方式出库明细")}},
        {QStringLiteral("财务管理"),
         {QStringLiteral("账户管理"), QStringLiteral("应付结算"), QStringLiteral("应收结算"),
          QStringLiteral("银行存取"), QStringLiteral("对外借入"), QStringLiteral("对外借出"),
          QStringLiteral("其它收入"), QStringLiteral("其它支出"), QStringLiteral("收支一览表"),
          QStringLiteral("客户结算汇总"), QStringLiteral("客户结算明细"), QStringLiteral("应付汇总"),
          QStringLiteral("应收汇总"), QStringLiteral("应付明细"), QStringLiteral("应收明细")}},
        {QStringLiteral("窗体编辑"), {QStringLiteral("[库存分布]")}},
        {QStringLiteral("其它权限"),
         {QStringLiteral("价格维护"), QStringLiteral("钱箱出入款历史"), QStringLiteral("整单打折"),
          QStringLiteral("单价折扣调整"), QStringLiteral("开钱箱需密码")}},
    };
}

// Leaves only, without the root or the group names, in tree order: the list starts "员工考勤", "商品信息".
QStringList rightNames()
{
    QStringList names;
    for (const RightGroup &g : rightGroups())
        names << g.rights;
    return names;
}

// Each group's name comes directly before its rights, so the list reads the root, "信息维护", its
// twelve rights, "采购业务", its five rights, and so on.
QStringList allRightRows()
{
    QStringList rows{rightsRootName()};
    for (const RightGroup &g : rightGroups())
        rows << g.name << g.rights;
    return rows;
}

namespace {

// Calls finish on what Sql::exec returns, so any rows the statement yields are discarded and
// nothing stays open between the many statements run here.
void exec(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {})
{
    Sql::exec(db, statement, params).finish();
}

// The rows a new database starts with.
void insertFirstRows(const QSqlDatabase &db)
{
    // The settings row: every switch off, texts empty, counters at 0, points
    // ratios and multipliers at 1 (so switching a points rule on never divides
    // by zero), the discount at 100 per cent (no discount).
    exec(db,
         QStringLiteral(
             "insert into t_jbsz (DAYINJI, BINGKOUJIEKOU, USBKOUJIEKOU, QIANXIANGJIEKOU, QIANXIANGMIMA, "
             "QIANXIANGYUE, JZBSEQID, GUXIANJIEKOU, BOTELV, YUNYINWEISHU, ZHENGDANJIFEN, ZHENGDANBEISHU, "
             "DANPINBEISHU, TAITOUONE, TAITOUTWO, YEWEIONE, YEWEITWO, YEWEITHREE, YEWEIFOUR, ZOUZHI, "
             "DANWEIMINGCHEN, ADDRESS, FUZEREN, DIANHUA, CHUANZHEN, KAIHUHANG, KAIHUZHANGHAO, KAIHUMINGCHENG, "
             "ZHEKOULEIXING, ZHEKOULEIBIE, ZHEKOU, BBH) "
             "values ('', '', '', '', '', 0, 0, '', '', '', 1, 1, 1, '', '', '', '', '', '', '', "
             "'', '', '', '', '', '', '', '', '1', '', 100, :bbh)"),
         {{QStringLiteral("bbh"), QString::fromLatin1(CurrentVersion)}});

    // The root "全部" of every category tree.
    const char *const trees[][2] = {
        {"t_goods_class", "class"}, {"t_kh_class", "khmc"}, {"t_bmfl", "bmmc"}, {"t_store_info", "store"}};
    // Each tree table names its node column differently, so each pair gives the table and that
    // column. The root gets a null parent and IsBase 1, the shape reserveTemporaryPartner looks
    // for when it checks for the partner root.
    for (const auto &t : trees)
        exec(db, QStringLiteral("insert into %1 (%2, parentname, IsBase, bz) values (:n, null, 1, '')")
                     .arg(QLatin1String(t[0]), QLatin1String(t[1])),
             {{QStringLiteral("n"), QStringLiteral("全部")}});
    // t_ydyy gets its own statement because it also has the xz flag; its ID column is a key and is
    // filled automatically.
    exec(db, QStringLiteral("insert into t_ydyy (ydyy, IsBase, parentname, xz, bz) values (:n, 1, null, 0, '')"),
         {{QStringLiteral("n"), QStringLiteral("全部")}});

    // Partner key 1 belongs to the documents without a partner.
    reserveTemporaryPartner(db);

    // The price strategies the program ships with.
    const QStringList strategies{QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("换购价")};
    // Keys follow the list order: 零售价 gets 1, 会员价 gets 2 and 换购价 gets 3.
    for (int i = 0; i < strategies.size(); ++i)
        exec(db, QStringLiteral("insert into t_price_cl (jgclid, jgcl, bz) values (:id, :n, '')"),
             {{QStringLiteral("id"), i + 1}, {QStringLiteral("n"), strategies.at(i)}});

    // The built-in administrator: no password until one is set; holds every right.
    exec(db,
         QStringLiteral("insert into t_user_info (userid, name, userbh, pass, pym, bm, bz) "
                        "values (:id, :name, :code, '', 'xtgly', '', '')"),
         {{QStringLiteral("id"), AdministratorUserId},
          {QStringLiteral("name"), QString::fromUtf8(AdministratorName)},
          {QStringLiteral("code"), QString::fromLatin1(AdministratorCode)}});
    // One t_user_qx row for each entry of allRightRows, root and group names included, the same
    // rows a save of a fully checked tree writes.
    for (const QString &right : allRightRows())
        exec(db, QStringLiteral("insert into t_user_qx (userid, qxmc) values (:id, :q)"),
             {{QStringLiteral("id"), AdministratorUserId}, {QStringLiteral("q"), right}});
}

} // namespace

bool temporaryPartnerMissing(const QSqlDatabase &db)
{
    const QVariantMap params{{QStringLiteral("id"), TemporaryPartnerId},
                             {QStringLiteral("name"), QString::fromUtf8(TemporaryPartnerName)}};
    // Any matching test makes the whole statement 1. Documents of the four listed business types
    // are skipped, so their lines do not count against key 1. Open items, settlements and journal
    // rows that name partner 1 always count.
    const QString statement = QStringLiteral(
        "select exists (select 1 from t_company_info where companyid=:id or companyinfo=:name) "
        "or exists (select 1 from t_bill_header where companyid=:id "
        "and ywlx not in ('盘点盈亏', '库存报溢', '异动移出', '异动移入')) "
        "or exists (select 1 from t_yfjs_detail where companyid=:id) "
        "or exists (select 1 from t_ysjs_detail where companyid=:id) "
        "or exists (select 1 from t_js_detail where companyid=:id) "
        "or exists (select 1 from t_sz_detail where companyid=:id)");
    // A zero means no test matched: key 1 and the name are both free.
    return Sql::scalar(db, statement, params).toInt() == 0;
}

bool reserveTemporaryPartner(const QSqlDatabase &db)
{
    // Without this check, a second call could add another partner with key 1 or the same name.
    if (!temporaryPartnerMissing(db))
        return false;
    const QString root = QStringLiteral("全部");
    const QString partnerClass = QString::fromUtf8(TemporaryPartnerClass);
    const QString name = QString::fromUtf8(TemporaryPartnerName);
    // The class is added only when absent. The root "全部" is added first only when no base row of
    // that name exists. On a file with no partner tree, both rows go in: the root, then "期初新增"
    // under it.
    if (Sql::scalar(db, QStringLiteral("select count(*) from t_kh_class where khmc=:a"), {{QStringLiteral("a"), partnerClass}})
            .toInt() == 0) {
        if (Sql::scalar(db, QStringLiteral("select count(*) from t_kh_class where khmc=:a and IsBase=1"),
                        {{QStringLiteral("a"), root}})
                .toInt() == 0)
            exec(db, QStringLiteral("insert into t_kh_class (khmc, parentname, IsBase, bz) values (:a, null, 1, '')"),
                 {{QStringLiteral("a"), root}});
        exec(db, QStringLiteral("insert into t_kh_class (khmc, parentname, IsBase, bz) values (:a, :b, 0, '')"),
             {{QStringLiteral("a"), partnerClass}, {QStringLiteral("b"), root}});
    }
    // The name is bound to both companyinfo and bz through the same parameter. pym gets the name's
    // pinyin code.
    exec(db, QStringLiteral("insert into t_company_info (companyid, companyinfo, khmc, pym, bz) values (:id, :n, :k, :p, :n)"),
         {{QStringLiteral("id"), TemporaryPartnerId},
          {QStringLiteral("n"), name},
          {QStringLiteral("k"), partnerClass},
          {QStringLiteral("p"), GetPinyinCode(name)}});
    return true;
}

void create(const QSqlDatabase &db)
{
    // Every table is checked before anything is written, so a file holding any one of them is
    // rejected with nothing changed. The message names the first table found.
    for (const QString &table : tableNames())
        if (Sql::tableExists(db, table))
            throw SqlError(QStringLiteral("数据库中已有数据表 %1，不能重新建立").arg(table), QString());

    // Nothing is kept unless commit is reached. An exception from any step below leaves it
    // unreached.
    Sql::Transaction tx(db);
    // Each table's indexes follow it directly. The views come after all tables, since they read
    // them, and the first rows come last.
    for (const QString &table : tableNames()) {
        exec(db, createTableStatement(table));
        for (const QString &index : indexStatements(table))
            exec(db, index);
    }
    createViews(db);
    insertFirstRows(db);
    tx.commit();
}

bool createDatabaseFile(const QString &path, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // The absolute path is used in every message and as the final place of the file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (path.trimmed().isEmpty())
        return fail(QStringLiteral("数据库文件名为空"));
    if (QFileInfo::exists(absolute))
        return fail(QStringLiteral("数据库文件已存在：%1").arg(absolute));
    const QString folder = QFileInfo(absolute).absolutePath();
    // The folder is never created here; it must already exist.
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("无法建立数据库文件：%1（文件夹不存在）").arg(absolute));

    // The database is built in a temporary file and put in place only when
    // complete, so an interrupted first start never leaves a data.mdb that
    // cannot be used. Temporary files of earlier interrupted starts go first.
    SqliteFile::removeLeftovers(folder);
    SqliteFile::TempFile temp(folder);
    if (!temp.isValid())
        return fail(QStringLiteral("无法建立数据库文件：%1（%2）").arg(absolute, temp.error()));
    // It will hold password hashes and members' data: other accounts may not
    // read it, the owner's group may (workstations of one shop share it).
    struct stat made;
    const QByteArray tempName = QFile::encodeName(temp.path());
    // The mask keeps only the owner's and group's read and write bits as the file was made. For
    // example, 0644 becomes 0640 and 0600 stays 0600. Execute bits and every bit for other
    // accounts are cleared.
    if (::stat(tempName.constData(), &made) != 0 || ::chmod(tempName.constData(), made.st_mode & 0660) != 0)
        return fail(QStringLiteral("无法建立数据库文件：%1").arg(absolute));

    QString failure;
    {
        // The connection lives only inside this block, so it is closed before the file is synced
        // and moved.
        SqliteFile::Connection con(temp.path(), QStringLiteral("rw"));
        if (!con.isOpen()) {
            failure = QStringLiteral("无法建立数据库文件：%1（%2）").arg(absolute, con.error());
        } else {
            // Only SqlError is caught, the error create throws. Its message becomes the failure
            // text.
            try {
                create(con.db());
            } catch (const SqlError &e) {
                failure = QStringLiteral("建立数据库失败：%1").arg(e.message());
            }
        }
    }
    // The sync runs only after a successful build, so data reaches the disk before the file takes
    // its final name.
    if (failure.isEmpty() && !SqliteFile::syncFile(temp.path()))
        failure = QStringLiteral("无法写入数据库文件：%1").arg(temp.path());
    // Never over a file that appeared meanwhile (a second copy of the program
    // starting at the same moment may already be using it).
    if (failure.isEmpty())
        temp.placeNew(absolute, &failure);
    if (!failure.isEmpty())
        return fail(failure);
    return true;
}

} // namespace Schema
