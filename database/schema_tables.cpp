#include "database/schema.h"

#include <QHash>

// The tables of the whole system as data. Each column is "name:kind":
//   key   INTEGER PRIMARY KEY AUTOINCREMENT (row key; also keeps the line order)
//   int   INTEGER                  keys, counters, whole numbers
//   real  REAL                     quantities, prices, amounts, rates
//   text  TEXT COLLATE NOCASE      texts compare without regard to case
//   date  TEXT                     always "yyyy-MM-dd HH:mm:ss"
//   bit   INTEGER NOT NULL DEFAULT 0   yes/no, 1 is true
//   blob  BLOB                     pictures
//   hash  TEXT                     password hashes: compared exactly, never case-folded
// Number columns carry no default: NULL means "empty" and reads as 0.
// Indexes are "col" or "col1,col2"; a leading "!" makes the index unique.

namespace {

struct TableDef
{
    const char *name;
    const char *columns;
    const char *indexes;
};

// The views join every document line to its goods, partner and handler by
// key; these indexes hold the names the views read, so that each join is one
// index search without a visit to the table row (database/schema.h).
#define GOODS_LOOKUP "goodsid,goods,spec,unit,company,color,class,pym,tm,zbtm"
#define PARTNER_LOOKUP "companyid,companyinfo,khmc"
// The summaries add up the lines of some business types in a date range by
// goods, person, partner or day: this index holds every column they read, so
// a year of lines is read from it alone, without a visit to each line's row.
// It stands in for the plain (ywlx, fsrq) index. The last three serve the
// line listings: the member lets the members' retail lines visit only their
// own rows, and the document number and the warehouse are read from here
// when a listing is put in their order.
#define LINE_SUMS "ywlx,fsrq,goodsid,total,amount,ml,cb,price,jjtc,jbrid,userid,cxyid,companyid,memberid,bseqid,store"
#define HANDLER_LOOKUP "userid,name"

// The common shape of the scratch tables that hold the lines of a document
// being entered; `workstation` names the workstation that entered the line
// (database/workstationlines.h).
#define SCRATCH_LINE "ID:key goodsid:int goods:text spec:text unit:text company:text color:text store:text " \
                     "price:real total:real amount:real bz:text workstation:text"

const TableDef Tables[] = {
    // Settings row.
    {"t_jbsz",
     "DAYINJI:text BINGKOU:bit BINGKOUJIEKOU:text USBKOU:bit USBKOUJIEKOU:text QIANXIANGJIEKOUONE:bit "
     "QIANXIANGJIEKOUTWO:bit QIANXIANGJIEKOU:text QIANXIANGMIMA:hash QIANXIANGYUE:real JZBSEQID:int "
     "QIYONGGUXIAN:bit GUXIANJIEKOU:text BOTELV:text YUNYINNAN:bit YUNYINNV:bit YUNYINWEISHU:text "
     "TIAOMAQIANG:bit ZHENGDAN:bit ZHENGDANJIFEN:real ZHENGDANBEISHU:real DANPIN:bit DANPINBEISHU:real "
     "TAITOUONE:text TAITOUTWO:text YEWEIONE:text YEWEITWO:text YEWEITHREE:text YEWEIFOUR:text ZOUZHI:text "
     "BSEQID:bit ZHERANG:bit YOUHUI:bit DANWEIMINGCHEN:text ADDRESS:text FUZEREN:text DIANHUA:text "
     "CHUANZHEN:text KAIHUHANG:text KAIHUZHANGHAO:text KAIHUMINGCHENG:text QUANCHANGZHEKOU:bit "
     "ZHEKOULEIXING:text ZHEKOULEIBIE:text ZHEKOU:int BBH:text",
     ""},

    // Category trees: the node name is the key, parents are linked by name.
    {"t_goods_class", "class:text parentname:text IsBase:int bz:text", "class;parentname"},
    {"t_kh_class", "khmc:text parentname:text IsBase:int bz:text", "khmc;parentname"},
    {"t_bmfl", "bmmc:text parentname:text IsBase:int bz:text", "bmmc;parentname"},
    {"t_store_info", "store:text parentname:text IsBase:int bz:text", "store;parentname"},
    {"t_ydyy", "ID:key ydyy:text IsBase:int parentname:text xz:bit bz:text", "ydyy;parentname"},

    // Master data.
    {"t_goods_info",
     "goodsid:int goods:text pym:text tm:text zbtm:text class:text spec:text unit:text company:text color:text "
     "gtbh:text jjtc:real kcsx:real kcxx:real dpjfqy:bit dpjf:int spjr:bit spjx:bit fkc:bit ckjj:real cksj:real "
     "bz:text jpg:blob jpgbs:text zp:bit ty:bit kb:bit hg:bit hgamount:real hgprice:real hsunit:text "
     "hstotal:real batch:text validdate:date productiondate:text approval:text",
     "goodsid;tm;zbtm;pym;goods;class;" GOODS_LOOKUP},
    {"t_price_cl", "jgclid:int jgcl:text bz:text", "jgclid;jgcl"},
    {"t_goods_price", "ID:key goodsid:int jgclid:int jgcl:text price:real bz:text", "goodsid,jgcl;jgclid"},
    {"t_company_info",
     "companyid:int companyinfo:text khmc:text pym:text name:text address:text sf:text khh:text zh:text "
     "khxm:text sh:text bz:text amountys:real ysyjs:real yswjs:real amountyf:real yfyjs:real yfwjs:real",
     "companyid;companyinfo;khmc;pym;" PARTNER_LOOKUP},
    {"t_company_fz",
     "ID:key companyid:int company:text name:text bgdh:text yddh:text czdh:text zzdh:text email:text bm:text "
     "zw:text bz:text",
     "companyid"},
    // xgmm: 1 while the operator still has the initial password the
    // administrator gave and must change it at the next log-in.
    {"t_user_info",
     "userid:int name:text userbh:text pass:hash pym:text bm:text zw:text sex:text age:int sfz:text csrq:date "
     "sgrq:date jbgz:real jt:real bz:text xgmm:bit",
     "userid;userbh;name;" HANDLER_LOOKUP},
    {"t_user_fz",
     "ID:key userid:int name:text bgdh:text yddh:text czdh:text zzdh:text email:text byyx:text xl:text bz:text",
     "userid"},
    {"t_user_qx", "ID:key userid:int qxmc:text", "userid,qxmc"},

    // Stock and statistics.
    {"t_stock", "goodsid:int total:real amount:real price:real", "!goodsid"},
    {"t_store", "store:text goodsid:int total:real amount:real price:real", "!store,goodsid;goodsid"},
    {"t_jxc",
     "goodsid:int total:real amount:real totalqc:real amountqc:real totalcg:real amountcg:real totalxs:real "
     "amountxs:real totalls:real amountls:real totaltj:real amounttj:real totalyd:real amountyd:real "
     "totalby:real amountby:real totalyk:real amountyk:real totalkb:real amountkb:real totalcf:real "
     "amountcf:real lsml:real lsmll:real ml:real mll:real",
     "!goodsid"},
    {"t_packno", "goodsid:int packno:int zjjj:real zdjj:real zgjj:real pjcb:real", "!goodsid"},
    {"t_packthno", "goodsid:int packthno:int pjcb:real", "!goodsid"},

    // Posted documents.
    {"t_bill_header",
     "bseqid:int ywlx:text fsrq:date czrq:date companyid:int amount:real yjs:real wjs:real yhje:real store:text "
     "userid:int jbrid:int bz:text xjje:real ylje:real czje:real zdzk:real zkje:real mlje:real ssje:real "
     "zlje:real kdsl:int card:text jfamount:real qxjb:bit qxfsrq:date qkje:real "
     // What a counter receipt prints beside the document: the cashier's name,
     // the member's name and the member's points after the document.
     "czyname:text hyname:text hyjf:real",
     "!bseqid;ywlx,fsrq;fsrq;companyid;userid;jbrid;card;qxfsrq"},
    {"t_bill_detail",
     "ID:key bseqid:int ywlx:text fsrq:date czrq:date tjyf:text goodsid:int companyid:int price:real "
     "total:real amount:real store:text userid:int jbrid:int cxyid:int ml:real mll:real cb:real jjtc:real "
     "bz:text memberid:int jf:real jfbs:bit kb:bit cf:bit cx:bit pdqtotal:real byqtotal:real "
     // The goods' texts, written when the goods record is deleted, so that
     // the history still names what was traded.
     "goods:text spec:text unit:text company:text color:text class:text pym:text tm:text zbtm:text",
     "bseqid;goodsid,fsrq;" LINE_SUMS ";fsrq;companyid;userid;jbrid;cxyid;memberid"},

    // Scratch lines of the documents being entered.
    {"t_buy_rk", SCRATCH_LINE, "goodsid"},
    {"t_buy_th", SCRATCH_LINE, "goodsid"},
    {"t_buy_dd", SCRATCH_LINE, "goodsid"},
    {"t_sale_dd", SCRATCH_LINE, "goodsid"},
    {"t_sale_ck", SCRATCH_LINE, "goodsid"},
    {"t_sale_th", SCRATCH_LINE, "goodsid"},
    {"t_yd_rk", SCRATCH_LINE, "goodsid"},
    {"t_yd_ck", SCRATCH_LINE, "goodsid"},
    {"t_store_yd", SCRATCH_LINE, "goodsid"},
    {"t_check_ck", SCRATCH_LINE, "goodsid"},
    {"t_check_rk", SCRATCH_LINE, "goodsid"},
    // rkid: the purchase line (t_bill_detail.ID) the adjustment line was
    // picked from; the quantities adjusted against it are bounded by its own.
    {"t_buy_tj",
     "ID:key goodsid:int goods:text spec:text unit:text company:text color:text price:real total:real "
     "amount:real dh:text store:text bz:text workstation:text rkid:int",
     "goodsid"},

    // Point of sale.
    {"t_sale",
     "ID:key goodsid:int goods:text spec:text unit:text company:text color:text store:text price:real "
     "total:real amount:real bqj:real dpzk:int bz:text workstation:text cxid:int",
     "goodsid"},
    {"t_sale_gdqd",
     "ID:key fsrq:date goodsid:int goods:text spec:text unit:text company:text store:text color:text "
     "price:real total:real bqj:real amount:real bz:text dpzk:int card:text jgcl:text cxyname:text ywlx:text "
     "workstation:text gdid:int cxid:int",
     "fsrq;goodsid"},
    {"t_sale_ls_th", SCRATCH_LINE, "goodsid"},
    {"t_qxjb",
     "ID:key fsrq:date amountsy:real scjy:real amountck:real bcjy:real yhje:real mlje:real ylje:real "
     "ssje:real zlje:real czje:real jzbseqid:int kdl:int userid:int bz:text",
     "fsrq;userid"},
    {"t_rc", "ID:key txtime:date bz:text mr:bit", "txtime"},

    // Promotions and members.
    {"t_goods_cx",
     "ID:key goodsid:int goods:text spec:text unit:text company:text color:text price:real total:real "
     "qstime:date zztime:date bz:text workstation:text",
     "goodsid"},
    {"t_goods_cx_detail",
     "ID:key goodsid:int price:real total:real qstime:date zztime:date czrq:date xtotal:real jbrid:int yx:bit "
     "bz:text",
     "goodsid;czrq;jbrid"},
    {"t_goods_kb",
     "ID:key goodsid:int goods:text spec:text unit:text company:text color:text price:real total:real "
     "amount:real store:text bz:text workstation:text",
     "goodsid"},
    {"t_goods_kb_detail",
     "ID:key goodsid:int price:real total:real amount:real store:text jbrid:int czrq:date bseqid:int bz:text",
     "goodsid;bseqid;czrq;jbrid"},
    {"t_goods_cf",
     "ID:key goodsid:int price:real total:real amount:real store:text bseqid:int jbrid:int czrq:date bz:text "
     "kbseqid:int",
     "goodsid;bseqid;czrq;jbrid"},
    {"t_member",
     "memberid:int card:text member:text pym:text hydj:text djzk:int sex:text age:int csrq:date sfz:text "
     "sj:text dh:text address:text jdrq:date bz:text ty:bit xfcs:int czcs:int jf:real ydjf:real dzqb:real "
     "jpg:blob jpgbs:text",
     "memberid;card,memberid;member;pym;csrq"},
    {"t_member_dj", "ID:key hydj:text djjf:real djzk:int zkqy:bit bz:text", "hydj"},
    {"t_member_gz",
     "ID:key card:text cznr:text amount:real xfjf:real xfqb:real fsrq:date userid:int bseqid:int bz:text "
     "xcard:text total:real dhzp:text memberid:int",
     "card;fsrq;userid;bseqid"},
    {"t_zp_detail", "ID:key zpmc:text xfjf:real cb:real ydsl:real cbje:real", "zpmc"},
    // Deleted member cards: their keys stay taken, and what they held is kept.
    {"t_member_sc",
     "ID:key memberid:int card:text member:text jf:real dzqb:real scrq:date userid:int",
     "memberid;card"},

    // Finance.
    {"t_js_detail",
     "ID:key jsbseqid:int jslx:text ywlx:text bseqid:int companyid:int companyinfo:text amount:real "
     "jsamount:real yhje:real yjs:real wjs:real userid:int jbrid:int fsrq:date czrq:date bz:text",
     "jsbseqid;bseqid;companyid;fsrq;userid;jbrid"},
    {"t_sz_detail",
     "ID:key jsbseqid:int szlb:text szxm:text bseqid:int companyid:int sr:real srzh:text zc:real zczh:text "
     "amount:real yhje:real jsfs:text jbrid:int userid:int fsrq:date kprq:date bz:text",
     "jsbseqid;bseqid;companyid;fsrq;userid;jbrid"},
    {"t_yh_detail", "ID:key yhname:text qcje:real sr:real zc:real amount:real bz:text", "yhname"},
    {"t_yfjs_detail",
     "ID:key ywlx:text bseqid:int companyid:int companyinfo:text amount:real yhje:real yjs:real wjs:real "
     "fsrq:date bz:text",
     "bseqid;companyid;fsrq"},
    {"t_ysjs_detail",
     "ID:key ywlx:text bseqid:int companyid:int companyinfo:text amount:real yhje:real yjs:real wjs:real "
     "fsrq:date bz:text",
     "bseqid;companyid;fsrq"},

    // Administration.
    {"t_log", "ID:key czrq:date userid:int czzy:text", "czrq;userid"},
    {"t_tmdy",
     "ID:key goodsid:int goods:text spec:text unit:text company:text color:text price:real hyprice:real "
     "price1:real price2:real price3:real total:real amount:real store:text tm:text zbtm:text xz:bit bz:text",
     "goodsid"},
    {"t_ygkq",
     "ID:key userbh:text name:text gzrq:date swsb:text swxb:text zwsb:text zwxb:text xwsb:text xwxb:text "
     "cd:int zt:int bz:text",
     "userbh,gzrq;gzrq"},
    {"t_jbkq", "ID:key userbh:text name:text gzrq:date jbsj:real jbyy:text pzr:text bz:text", "userbh,gzrq;gzrq"},
    {"t_qjkq", "ID:key userbh:text name:text gzrq:date qjsj:real qjyy:text pzr:text bz:text", "userbh,gzrq;gzrq"},

    // Staging rows of the spreadsheet import.
    {"t_goods_dr",
     "ID:key goodsid:int goods:text pym:text class:text spec:text unit:text company:text price:real total:real "
     "lsj:real hyj:real pfj:real jjtc:real kcsx:real kcxx:real spjr:bit spjx:bit fkc:bit cksj:real ckjj:real "
     "zgsj:real zgqy:bit zdsj:real zdqy:bit dpjf:real dpjfqy:bit color:text ty:bit gtbh:text zbtm:text "
     "tm:text bz:text",
     "goodsid"},
    {"t_member_dr",
     "ID:key hydj:text djzk:int memeberid:int card:text member:text pym:text sex:text age:int csrq:date "
     "sfz:text sj:text dh:text address:text jdrq:date xfcs:int czcs:int jf:real ydjf:real dzqb:real bz:text",
     ""},
    {"t_company_dr",
     "ID:key companyid:int company:text pym:text address:text khmc:text khh:text zh:text khxm:text sh:text "
     "sf:text name:text bgdh:text czdh:text yddh:text zzdh:text email:text bm:text zw:text bz:text",
     ""},
};

#undef SCRATCH_LINE

QString sqlType(const QString &kind)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("key"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
        {QStringLiteral("int"), QStringLiteral("INTEGER")},
        {QStringLiteral("real"), QStringLiteral("REAL")},
        {QStringLiteral("text"), QStringLiteral("TEXT COLLATE NOCASE")},
        {QStringLiteral("date"), QStringLiteral("TEXT")},
        {QStringLiteral("bit"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("blob"), QStringLiteral("BLOB")},
        {QStringLiteral("hash"), QStringLiteral("TEXT")},
    };
    const QString t = types.value(kind);
    Q_ASSERT_X(!t.isEmpty(), "Schema", "unknown column kind");
    return t;
}

const TableDef *findTable(const QString &table)
{
    for (const TableDef &t : Tables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// "name:kind" pairs of one table.
QList<QPair<QString, QString>> columnsOf(const TableDef &t)
{
    QList<QPair<QString, QString>> result;
    const QStringList parts = QString::fromLatin1(t.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const int colon = p.indexOf(QLatin1Char(':'));
        result.append({p.left(colon), p.mid(colon + 1)});
    }
    return result;
}

} // namespace

namespace Schema {

QStringList tableNames()
{
    QStringList names;
    for (const TableDef &t : Tables)
        names << QString::fromLatin1(t.name);
    return names;
}

QStringList columnNames(const QString &table)
{
    QStringList names;
    if (const TableDef *t = findTable(table))
        for (const auto &c : columnsOf(*t))
            names << c.first;
    return names;
}

QString columnDefinition(const QString &table, const QString &column)
{
    if (const TableDef *t = findTable(table))
        for (const auto &c : columnsOf(*t))
            if (c.first.compare(column, Qt::CaseInsensitive) == 0)
                return c.first + QLatin1Char(' ') + sqlType(c.second);
    return QString();
}

QString createTableStatement(const QString &table)
{
    const TableDef *t = findTable(table);
    if (!t)
        return QString();
    QStringList defs;
    for (const auto &c : columnsOf(*t))
        defs << c.first + QLatin1Char(' ') + sqlType(c.second);
    return QStringLiteral("create table if not exists %1 (%2)")
        .arg(QLatin1String(t->name), defs.join(QStringLiteral(", ")));
}

QString indexName(const QString &table, QString columns)
{
    const bool unique = columns.startsWith(QLatin1Char('!'));
    if (unique)
        columns.remove(0, 1);
    return QStringLiteral("%1_%2_%3")
        .arg(unique ? QStringLiteral("ux") : QStringLiteral("ix"), table, columns.replace(QLatin1Char(','), QLatin1Char('_')));
}

QString indexStatement(const QString &table, QString columns)
{
    const bool unique = columns.startsWith(QLatin1Char('!'));
    const QString name = indexName(table, columns);
    if (unique)
        columns.remove(0, 1);
    return QStringLiteral("create %1index if not exists %2 on %3 (%4)")
        .arg(unique ? QStringLiteral("unique ") : QString(), name, table, columns);
}

QStringList indexStatements(const QString &table)
{
    QStringList result;
    const TableDef *t = findTable(table);
    if (!t)
        return result;
    const QStringList indexes = QString::fromLatin1(t->indexes).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &cols : indexes)
        result << indexStatement(QLatin1String(t->name), cols);
    return result;
}

QList<QPair<QString, QString>> lookupIndexes()
{
    return {{QStringLiteral("t_goods_info"), QStringLiteral(GOODS_LOOKUP)},
            {QStringLiteral("t_company_info"), QStringLiteral(PARTNER_LOOKUP)},
            {QStringLiteral("t_user_info"), QStringLiteral(HANDLER_LOOKUP)},
            {QStringLiteral("t_bill_detail"), QStringLiteral(LINE_SUMS)}};
}

QStringList supersededIndexes()
{
    return {QStringLiteral("ix_t_bill_detail_ywlx_fsrq"),
            QStringLiteral("ix_t_bill_detail_ywlx_fsrq_goodsid_total_amount_ml_cb_price_jjtc_jbrid_userid_cxyid_companyid")};
}

} // namespace Schema
