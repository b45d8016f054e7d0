// Every number box of every form, typed with hostile texts and stored.
//
// Each form the registry knows is opened in each caller mode it has, as the
// administrator, on a copy of one small shop that gives member points on
// every goods. Its number boxes are found by what they are, not by a list:
// line edits with a number validator, a validator or key filter that takes
// digits only, or named as the forms name their number boxes (cxclcdt..),
// and spin boxes. Each box in turn takes each hostile text, the other boxes
// hold plain values, and the form's storing buttons are pressed; a line the
// line editor changed is then approved in its document. Afterwards the cells
// written are read back; a number that cannot be right there is listed with
// its form, box, text and column, as is a refusal that leaves the focus
// elsewhere than on the box refused. A form that holds a number box and
// stores nothing fails, unless it is listed with its reason.
//
// Before the hostile texts, each form in each mode is stored untouched, and
// once more with every number box typed back as it shows, on a copy of the
// shop whose prices, quantities, goods figures and lines have four to six
// places (and an account's opening amount its cents): nothing it writes may
// be such a figure cut to the places a box showed.
//
// The document forms are also saved as their pickers fill them, on books
// whose average costs, latest purchase prices, strategy prices (the member
// price, a discount price, included) and received quantities have four to
// six places: each figure a picker takes from the books must reach the box,
// the line and the posted document as it stands there, and a movement at
// the average cost must leave the average where it was (an emptied
// warehouse with no value). A figure that moves is listed, not only one
// that is cut; so is a save that writes nothing.

#include "app/callermodes.h"
#include "app/formregistry.h"
#include "app/session.h"
#include "database/f_dm.h"
#include "database/workstationlines.h"
#include "documents/documentforms.h"
#include "documents/f_xg.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/printtemplates.h"
#include "platform/sqlexec.h"
#include "pos/f_lsjs.h"
#include "pos/f_mecx.h"
#include "common/numbers.h"
#include "formdriving.h"
#include "hostiletexts.h"
#include "testdatabase.h"
#include "../documents/postingfixture.h"
#include "../masterdata/importworkbook.h"
#include "masterdata/openingimport.h"
#include "promotions/bundleposting.h"
#include "../promotions/memberfixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QDoubleValidator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The part of the forms this run crawls (see main).
int crawlPart = 0;
int crawlParts = 1;

// Forms opened from the form under test so far.
int formsOpened = 0;

// The texts typed into every box: what no box may store, the largest whole
// number a 64-bit column holds, a negative, a third decimal, full-width
// digits and blank.
QStringList crawlTexts()
{
    return unstorableNumberTexts()
           + QStringList{QStringLiteral("9223372036854775807"), QStringLiteral("-5"), QStringLiteral("10.005"),
                         fullWidthDigits("30"), QString()};
}

// Boxes whose plain value stores nothing, and why: "tag" for every box of
// a form in a mode, "tag box" for one box. Every other box stores with a
// plain value, or the crawl fails: a box it cannot store it cannot test.
QString whyNothingStored(const QString &tag, const QString &box)
{
    static const QHash<QString, QString> reasons = {
        {"Tt_mm -", "no number box; a password is changed with the old one (the password tests)"},
        {"Tt_qx_mm -", "no number box; the drawer password is asked before anything is stored"},
        {"Tt_user_qx -", "no number box; saving the rights as they are changes no row"},
        {"Tt_gyxt -", "no number box; the about box stores nothing"},
        {"Tt_sale_wm -", "a listing: 生效特价 and 失效特价 list the special prices, they store nothing"},
        {"Tt_company_wh 3 -", "no number box; the copy of a partner keeps its name, refused as a duplicate"},
        {"Tt_member 0 -", "no number box; 充值 opens the top-up, crawled as Tt_member_cz"},
        {"Tt_member 2 -", "no number box; 充值 opens the top-up, crawled as Tt_member_cz"},
    };
    return reasons.value(tag + ' ' + box, reasons.value(tag));
}

// Refusals of a text in one box that take the operator to another box, and
// why: "tag box" of the box typed into.
QString whyFocusElsewhere(const QString &tag, const QString &box)
{
    static const QHash<QString, QString> reasons = {
        {"Tt_qxjb cxclcdt14", "本次入款 blank is 0: then 本次出款 goes beyond the drawer, and its refusal names it and goes there"},
        {"Tt_tmdy cxtxtdt3", "either batch box empty: one message names both boxes and takes the operator to the start"},
    };
    return reasons.value(tag + ' ' + box);
}

// The caller modes a form is opened in; a form not listed is opened once.
struct FormModes
{
    const char *form;
    int *mode;
    QList<int> values;
};
const QList<FormModes> &formModes()
{
    static const QList<FormModes> list = {
        {"Tt_goods_wh", &goodswhmode, {1, 2, 3, 4, 5, 6}},
        {"Tt_company_wh", &companywhmode, {1, 2, 3}},
        {"Tt_company_fz", &companyfzmode, {1, 2}},
        {"Tt_user_wh", &userwhmode, {1, 2}},
        {"Tt_user_fz", &userfzmode, {1, 2}},
        {"Tt_goods_price_wh", &goodspricewhmode, {1, 2}},
        {"Tt_goods_price", &goodspricemode, {0, 1, 2, 3}},
        {"Tt_price_cl", &priceclmode, {0, 1, 2, 5}},
        {"Tt_qcdr", &qcdrmode, {1, 2}},
        {"Tt_xg", &xgmode, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"Tt_company_info", &companyinfomode, {0, 2}},
        {"Tt_sale_ls_th", &salelsthmode, {0, 2}},
        {"Tt_rc", &rcmode, {0, 2}},
        {"Tt_rc_wh", &rcwhmode, {1, 2}},
        {"Tt_member", &membermode, {0, 2}},
        {"Tt_member_wh", &memberwhmode, {1, 2}},
        {"Tt_member_dj", &memberdjmode, {0, 1, 2}},
        {"Tt_member_dj_wh", &memberdjwhmode, {0, 1}},
        {"Tt_member_zp", &memberzpmode, {0, 1}},
        {"Tt_zp_detail", &zpdetailmode, {0, 1}},
        {"Tt_zp_wh", &zpwhmode, {1, 2}},
        {"Tt_member_cz", &memberczmode, {1, 2, 3, 4, 5}},
        {"Tt_member_gz", &membergzmode, {0, 1, 4, 5}},
        {"Tt_cfkb", &cfkbmode, {0, 2}},
        {"Tt_yh_wh", &yhwhmode, {1, 2}},
    };
    return list;
}

// Editors that take what they edit from the list that opens them: the list
// is open (on the shop's last row) while the editor is crawled.
struct Opener
{
    const char *form;
    const char *opener;
    int *mode;
    int value;
};
const QList<Opener> &openers()
{
    static const QList<Opener> list = {{"Tt_goods_price_wh", "Tt_goods_price", &goodspricemode, 1}};
    return list;
}

// Whether the shop and what is planted in it have figures of four to six
// places (the untouched saves), or plain ones.
bool fineFigures = false;

// One line of goods 1 in a scratch table of this workstation, as the forms
// add it: 2 × 5.00 = 10.00 from 仓库A; with fine figures 1.2555 × 0.333333,
// its amount by the line rule.
void plantLine(const QString &table)
{
    double price = 5, quantity = 2;
    if (fineFigures) {
        price = 0.333333;
        quantity = 1.2555;
    }
    Sql::exec(QStringLiteral("insert into %1 (goodsid, goods, spec, unit, company, color, store, price, total, amount, "
                             "bz, workstation) select goodsid, goods, spec, unit, company, color, '仓库A', :p, :q, :a, '', "
                             ":workstation from t_goods_info where goodsid=1")
                  .arg(table),
              WorkstationLines::params({{QStringLiteral("p"), price}, {QStringLiteral("q"), quantity},
                                        {QStringLiteral("a"), LineFigures::amount(quantity, price)}}))
        .finish();
}

// The counter's open slip: one line of goods 1 at the price, sold twice
// (at 8.00, the retail price, 16.00), or once.
void plantSlip(double price = 8, double quantity = 2)
{
    Sql::exec(QStringLiteral("insert into t_sale (goodsid, goods, spec, unit, company, color, store, price, total, amount, "
                             "bqj, dpzk, bz, workstation) select goodsid, goods, spec, unit, company, color, '仓库A', :p, "
                             ":q, :a, 8, 100, '', :workstation from t_goods_info where goodsid=1"),
              WorkstationLines::params({{QStringLiteral("p"), price}, {QStringLiteral("q"), quantity},
                                        {QStringLiteral("a"), LineFigures::amount(quantity, price)}}))
        .finish();
}

// What the caller of the line editor keeps open: its scratch query on the
// planted line.
void openEditedLine(int mode)
{
    const XgMode *m = Tt_xg::modeOf(mode);
    if (!m)
        return;
    if (m->scratch == QLatin1String("t_sale"))
        fineFigures ? plantSlip(0.333333, 1.2555) : plantSlip();
    else
        plantLine(m->scratch);
    Dataset *lines = t_dm->query(m->query);
    lines->open(QStringLiteral("select * from ") + m->scratch);
    lines->first();
}

// The document the line editor's line belongs to, approved as its operator
// approves it after the edit (defined below).
void approveEditedDocument(int mode);

// What a form needs from its opener before a value in it can store: the rows
// the opener or a picker stands on (planted after the shop is copied) and
// what the pickers write into the form (filled after it opened). Mode -1:
// every mode.
struct Stage
{
    QString form;
    int mode;
    std::function<void(int mode)> plant;
    std::function<void(QDialog *)> fill;
    // Line edits that take only numbers though nothing about them says so:
    // number boxes all the same.
    QStringList numberBoxes;
    // The other number boxes keep what the form (or fill) put there: the
    // boxes depend on each other, and 1 in each would not store.
    bool keepOthers = false;
    // Buttons that store though their caption names no storing verb.
    QStringList storing;
    // What the operator does next with what the form stored.
    std::function<void(int mode)> after;
    // The boxes the stage is for; empty: every box of the form.
    QStringList boxes;
    // When given, the only storing buttons pressed are those whose caption
    // holds one of these words.
    QStringList storingOnly;
};

template<class T>
void setChild(QDialog *form, const char *name, const QString &text)
{
    if (auto *w = form->findChild<T *>(QLatin1String(name)))
        w->setText(text);
}

// The documents with a settled amount and a discount: an operator types
// them when the document has its lines, and each digit of the discount
// changes the settled amount by the lines' sum. While they are crawled the
// document holds a line already, and only its approval is pressed (a line
// added would set the settled amount to the new sum again).
QList<Stage> documentPaymentStages()
{
    QList<Stage> list;
    for (const DocumentFormInfo *info : DocumentForms::all()) {
        if (!info->payment)
            continue;
        Stage s{info->form, -1, [scratch = info->scratch](int) { plantLine(scratch); }, {}, {}};
        s.boxes = QStringList{QStringLiteral("cxclcdt3"), QStringLiteral("cxclcdt4")};
        s.storingOnly = QStringList{QStringLiteral("审核")};
        list << s;
    }
    return list;
}

const QList<Stage> &stages()
{
    static const QList<Stage> list = documentPaymentStages() + QList<Stage>{
        // The line editor edits the line its caller stands on; the caller's
        // document is approved after the edit.
        {"Tt_xg", -1, openEditedLine, {}, {}, false, {}, approveEditedDocument},
        {"Tt_xg", 7, {}, {}, {QStringLiteral("cxtxtdt3")}},
        // The settlement of the open slip, as the counter hands it over.
        // A slip of 1.00, which a plain 1 in any payment box pays, for the
        // member 张三, whose card holds 35.50.
        {"Tt_lsjs", -1, [](int) { plantSlip(1, 1); },
         [](QDialog *d) {
             SaleScreen screen;
             screen.total = QStringLiteral("1.00");
             screen.card = QStringLiteral("C001");
             screen.memberName = QStringLiteral("张三");
             screen.businessDate = QDate::currentDate();
             static_cast<Tt_lsjs *>(d)->setScreen(screen);
         },
         {}, true},
        // 满10元折0.5元 on a slip of 16.00, the typed box changed.
        {"Tt_mecx", -1, [](int) { plantSlip(); },
         [](QDialog *d) {
             static_cast<Tt_mecx *>(d)->setStrategy(QStringLiteral("零售价"));
             setChild<QLineEdit>(d, "cxclcdt1", QStringLiteral("10"));
             setChild<QLineEdit>(d, "cxclcdt6", QStringLiteral("0.5"));
         },
         {}, true},
        // The receipt line the purchase detail picks: goods 1 in 仓库A.
        {"Tt_bill_zk", -1, {},
         [](QDialog *d) {
             setChild<QLabel>(d, "lbl2", QStringLiteral("1"));
             setChild<QLabel>(d, "lbl3", QStringLiteral("仓库A"));
         },
         {}},
        // The goods picker's goods, the warehouse and price strategy pickers'
        // choices.
        {"Tt_sale_ls_th", -1, {},
         [](QDialog *d) {
             if (auto *store = d->findChild<QComboBox *>(QStringLiteral("cbb2")))
                 store->setEditText(QStringLiteral("仓库A"));
             setChild<QLineEdit>(d, "cxtxtdt3", QStringLiteral("零售价"));
             setChild<QLabel>(d, "lbl2", QStringLiteral("商品甲"));
             setChild<QLabel>(d, "lbl3", QStringLiteral("1"));
         },
         {}},
        // The split takes the bundle record an operator clicks in the list.
        {"Tt_cfkb", -1, {},
         [](QDialog *d) {
             auto *list = d->findChild<QAbstractButton *>(QStringLiteral("btn7"));
             auto *records = d->findChild<DataGrid *>(QStringLiteral("cxGrid2"));
             if (!list || !records)
                 return;
             list->click();
             QCoreApplication::processEvents();
             QTableView *view = records->view();
             if (view->model()->rowCount() > 0)
                 emit view->clicked(view->model()->index(0, 1));
         },
         {}},
        // The import row the goods editor edits.
        {"Tt_goods_wh", 6,
         [](int) {
             Sql::exec(fineFigures
                           ? QStringLiteral("insert into t_goods_dr (goods, class, spec, unit, company, price, total, lsj, "
                                            "hyj, kcsx, kcxx) values ('导入甲', '饮料', '', '瓶', '', 5.1635, 1.2555, "
                                            "3.1635, 2.9895, 100.125, 1.0055)")
                           : QStringLiteral("insert into t_goods_dr (goods, class, spec, unit, company, price, total, lsj, "
                                            "hyj) values ('导入甲', '饮料', '', '瓶', '', 5, 2, 8, 7)"))
                 .finish();
             t_dm->goodsdr->open(QStringLiteral("select * from t_goods_dr"));
             t_dm->goodsdr->last();
         },
         {}},
        // A new strategy price: the goods has none yet.
        {"Tt_goods_price_wh", 1, [](int) { Sql::exec(QStringLiteral("delete from t_goods_price")).finish(); }, {}},
        // Points to redeem and a card to transfer to.
        {"Tt_member_cz", -1,
         [](int) { Sql::exec(QStringLiteral("update t_member set jf=1000, dzqb=100")).finish(); },
         [](QDialog *d) { setChild<QLineEdit>(d, "cxtxtdt6", QStringLiteral("C002")); }},
        // 批量生成条码 makes the labels of the batch boxes.
        {"Tt_tmdy", -1, {}, {}, {}, false, {QStringLiteral("btn8")}},
        // The employee picker's code.
        {"Tt_ygkq", -1, {},
         [](QDialog *d) {
             if (auto *code = d->findChild<QComboBox *>(QStringLiteral("cbb1")))
                 code->setEditText(QStringLiteral("zs"));
         },
         {}},
    };
    return list;
}

// The stages of a form in a mode while a box is crawled (none: the form as
// a whole).
QList<const Stage *> stagesOf(const QString &form, int mode, const QString &box = QString())
{
    QList<const Stage *> found;
    for (const Stage &s : stages())
        if (form == s.form && (s.mode == -1 || s.mode == mode) && (s.boxes.isEmpty() || s.boxes.contains(box)))
            found << &s;
    return found;
}

// The verbs of the buttons that store ("加入入库单", "审核入库(F8)",
// "零售结算(F8)", "确定兑换"), in the order an operator presses them: a line
// is added before the document is approved.
const QStringList &storingVerbs()
{
    static const QStringList list = {QStringLiteral("加入"), QStringLiteral("确定"), QStringLiteral("保存"),
                                     QStringLiteral("审核"), QStringLiteral("结款"), QStringLiteral("结算"),
                                     QStringLiteral("确认"), QStringLiteral("充值"), QStringLiteral("兑换"),
                                     QStringLiteral("生效"), QStringLiteral("批准")};
    return list;
}

// Columns that are never negative: the forms that write them refuse it.
const QSet<QString> &neverNegative()
{
    static const QSet<QString> set = {
        "t_goods_info.ckjj",  "t_goods_info.cksj",     "t_goods_info.jjtc",   "t_goods_info.kcsx",
        "t_goods_info.kcxx",  "t_goods_info.hstotal",  "t_goods_info.hgprice", "t_goods_info.hgamount",
        "t_goods_info.dpjf",  "t_goods_price.price",   "t_goods_kb.total",    "t_goods_kb.price",
        "t_goods_kb_detail.total", "t_goods_cx.total", "t_goods_cx.price",    "t_goods_cx_detail.total",
        "t_goods_cx_detail.price", "t_user_info.jbgz", "t_user_info.jt",      "t_member_dj.djjf",
        "t_member_dj.djzk",   "t_zp_detail.xfjf",      "t_zp_detail.cb",      "t_member.djzk",
        "t_tmdy.price",       "t_tmdy.hyprice",        "t_tmdy.total"};
    return set;
}

// Columns whose NULL every reader takes as 0, so a form writes a number there.
const QSet<QString> &neverNull()
{
    static const QSet<QString> set = {"t_member.xfcs", "t_member.czcs", "t_member.jf", "t_member.ydjf",
                                      "t_member.dzqb", "t_stock.total", "t_stock.amount", "t_store.total",
                                      "t_store.amount", "t_goods_price.price", "t_yh_detail.amount"};
    return set;
}

// What a number column holds, by the names the schema gives its columns
// (database/schema_tables.cpp has no other marker; every figure is REAL):
// "jf" (积分) names points; "dzqb"/"xfqb" (电子钱包) a member's balance;
// "amount", "…je" (金额), "yjs"/"wjs" (已/未结算) and "sr"/"zc" (收入/支出)
// name money, which is booked in whole cents. Cost and margin ("cb…",
// "ml…") and the value of the stock (t_stock, t_store, t_jxc and the bundle
// records, at cost) are at six places, as the one valuation step gives them
// (documents/postingsteps.h): outflows at the warehouse's carrying cost, an
// inflow filling a shortfall at the carrying price and the units above 0 at
// its own cost, a row never priced at the goods' cost (database/goodscost.h).
enum class Figure { Other, Money, Points, Balance };
Figure figureOf(const QString &table, const QString &column, const QString &type)
{
    if (!type.startsWith(QLatin1String("REAL")))
        return Figure::Other;
    const QString c = column.toLower();
    if (c.contains(QLatin1String("jf")))
        return Figure::Points;
    if (c == QLatin1String("dzqb") || c == QLatin1String("xfqb"))
        return Figure::Balance;
    static const QStringList atCost = {"t_stock", "t_store", "t_jxc", "t_packno", "t_packthno",
                                       "t_goods_kb", "t_goods_kb_detail", "t_goods_cf"};
    if (atCost.contains(table) || c.startsWith(QLatin1String("cb")) || c.startsWith(QLatin1String("ml")))
        return Figure::Other;
    if (c.startsWith(QLatin1String("amount")) || c.endsWith(QLatin1String("amount")) || c.endsWith(QLatin1String("je"))
        || c == QLatin1String("yjs") || c == QLatin1String("wjs") || c == QLatin1String("sr") || c == QLatin1String("zc"))
        return Figure::Money;
    return Figure::Other;
}

// The kinds of posted document whose lines move goods at cost (a count, a
// transfer, a bundle or its split): their amounts are the stock's value.
const QStringList &kindsAtCost()
{
    static const QStringList list = {"盘点盈亏", "库存报溢", "异动移出", "异动移入", "捆绑", "拆分"};
    return list;
}

// The number cells of the file: "table.column|rowid" -> value.
using Cells = QHash<QString, QVariant>;
struct Column
{
    QString name;
    QString type;
    bool notNull;
};

class FileReader
{
public:
    void learnSchema()
    {
        m_columns.clear();
        QSqlQuery tables(Sql::connection());
        tables.exec("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery info(Sql::connection());
            info.exec(QStringLiteral("pragma table_info(%1)").arg(table));
            QList<Column> cols;
            QStringList all;
            while (info.next()) {
                const QString type = info.value(2).toString().toUpper();
                all << info.value(1).toString().toLower();
                if (type.startsWith("REAL") || type.startsWith("INTEGER"))
                    cols << Column{info.value(1).toString(), type, info.value(3).toInt() != 0};
            }
            if (!cols.isEmpty())
                m_columns.insert(table, cols);
            // Goods lines: the posted ones and those a workstation enters.
            const bool lines = all.contains("price") && all.contains("total") && all.contains("amount")
                               && (all.contains("workstation") || table == QLatin1String("t_bill_detail"));
            if (lines && figureOf(table, QStringLiteral("amount"), QStringLiteral("REAL")) == Figure::Money)
                m_lineTables << table;
        }
    }
    bool holdsLines(const QString &table) const { return m_lineTables.contains(table); }
    Cells read() const
    {
        Cells cells;
        for (auto it = m_columns.constBegin(); it != m_columns.constEnd(); ++it) {
            QStringList names;
            for (const Column &c : it.value())
                names << c.name;
            QSqlQuery q(Sql::connection());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("select rowid, %1 from %2").arg(names.join(','), it.key())))
                continue;
            while (q.next()) {
                const QString row = q.value(0).toString();
                for (int i = 0; i < names.size(); ++i)
                    cells.insert(it.key() + '.' + names.at(i) + '|' + row, q.value(i + 1));
            }
        }
        return cells;
    }
    const Column *column(const QString &tableColumn) const
    {
        const QString table = tableColumn.section('.', 0, 0), name = tableColumn.section('.', 1);
        for (const Column &c : m_columns.value(table))
            if (c.name == name)
                return &c;
        return nullptr;
    }
    qint64 changes() const { return Sql::scalar(QStringLiteral("select total_changes()")).toLongLong(); }

private:
    QHash<QString, QList<Column>> m_columns;
    QSet<QString> m_lineTables;
};

// The places of a figure as it is written (twelve at most).
int placesOf(double v)
{
    QString text = QString::number(v, 'f', 12);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

// Whether a figure is `fine` cut to fewer of its places (3.16 or 3.2 of
// 3.1635, 1235 of 1234.56); a whole number only where `whole` allows it.
bool cutFrom(double v, double fine, bool whole)
{
    const int places = placesOf(fine);
    for (int n = 0; n < places; ++n) {
        const double cut = RoundToDecimals(fine, n);
        if (cut != fine && cut == v && (whole || cut != std::trunc(cut)))
            return true;
    }
    return false;
}

// A posted document of a kind at cost holds the value of the stock it moves,
// which the stock keeps at six places; nothing is paid or owed on it.
bool documentAtCost(const QString &table, const QString &rowid)
{
    if (table != QLatin1String("t_bill_header") && table != QLatin1String("t_bill_detail"))
        return false;
    return kindsAtCost().contains(
        Sql::scalar(QStringLiteral("select ywlx from %1 where rowid=:r").arg(table), {{QStringLiteral("r"), rowid.toLongLong()}})
            .toString());
}

// A goods line whose amount is not its quantity × price in cents, as the
// forms compute it (within the rounding of a cent); empty when it holds
// together or is a line at cost.
QString lineFault(const QString &table, const QString &rowid)
{
    const bool posted = table == QLatin1String("t_bill_detail");
    QSqlQuery q = Sql::exec(QStringLiteral("select price, total, amount, %1 from %2 where rowid=:r")
                                .arg(posted ? QStringLiteral("ywlx") : QStringLiteral("''"), table),
                            {{QStringLiteral("r"), rowid.toLongLong()}});
    if (!q.next() || (posted && kindsAtCost().contains(q.value(3).toString())))
        return QString();
    // A count's or transfer's lines: the line editor keeps no price there.
    for (const XgMode &m : Tt_xg::modes())
        if (m.scratch == table && !m.price)
            return QString();
    bool okPrice = false, okTotal = false, okAmount = false;
    const double price = q.value(0).toDouble(&okPrice), total = q.value(1).toDouble(&okTotal),
                 amount = q.value(2).toDouble(&okAmount);
    if (!okPrice || !okTotal || !okAmount || !std::isfinite(price * total) || !std::isfinite(amount))
        return QString();  // the cell's own check names it
    if (std::fabs(amount - price * total) <= 0.005 + 1e-9 * std::max(1.0, std::fabs(amount)))
        return QString();
    return QStringLiteral("line %1 (%2): amount %3 is not quantity %4 × price %5")
        .arg(rowid, q.value(3).toString())
        .arg(amount, 0, 'g', 17)
        .arg(total, 0, 'g', 17)
        .arg(price, 0, 'g', 17);
}

// The double nearest to a whole number of cents, as the cents type writes it.
bool wholeCents(double v)
{
    const std::optional<qint64> cents = Cents::tryFromAmount(v);
    return cents && Cents::toAmount(*cents) == v;
}

// What is wrong with a number written into a column; empty when nothing.
// `numberExpected`: the same box with a plain value wrote a number there.
QString fault(const Column &c, const QString &tableColumn, const QVariant &now, const QVariant &before,
              bool numberExpected, Figure figure)
{
    if (now.isNull()) {
        if (before.isValid() && !before.isNull())
            return QStringLiteral("a number became NULL");
        if (c.notNull)
            return QStringLiteral("NULL in a NOT NULL column");
        if (neverNull().contains(tableColumn))
            return QStringLiteral("NULL where 0 is meant");
        if (numberExpected)
            return QStringLiteral("NULL where a plain value writes a number");
        return QString();
    }
    bool ok = false;
    const double v = now.toDouble(&ok);
    if (!ok)
        return QStringLiteral("text \"%1\" in a number column").arg(now.toString().left(40));
    if (!std::isfinite(v))
        return QStringLiteral("non-finite %1").arg(now.toString());
    // Points stay within the bound the member boxes keep them to; balances
    // within the one the member's wallet keeps.
    if (figure == Figure::Points && !Figures::inRange(v, Figures::largestPoints))
        return QStringLiteral("%1 points beyond the member boxes' bound").arg(v, 0, 'g', 17);
    if (figure == Figure::Balance && !Figures::inRange(v, Figures::largestStoredValue))
        return QStringLiteral("%1 beyond the wallet's bound").arg(v, 0, 'g', 17);
    if (c.type.startsWith("REAL") && std::fabs(v) > 1e9)
        return QStringLiteral("%1 beyond 1e9").arg(v, 0, 'g', 17);
    if (std::fabs(v) > 1e12)
        return QStringLiteral("%1 beyond 1e12").arg(v, 0, 'g', 19);
    if (v < 0 && neverNegative().contains(tableColumn))
        return QStringLiteral("negative %1").arg(v);
    if ((figure == Figure::Money || figure == Figure::Balance) && !wholeCents(v))
        return QStringLiteral("%1 not in whole cents").arg(v, 0, 'g', 17);
    return QString();
}

struct NumberBox
{
    QString name;
    QString caption;
    QString tabs;   // objectName of the page control the box lies on
    int page = -1;  // and its page
};

bool takesNumbers(const QValidator *v)
{
    if (!v)
        return false;
    if (qobject_cast<const QDoubleValidator *>(v) || qobject_cast<const QIntValidator *>(v))
        return true;
    // The program's own number validator: a sign, digits and a point.
    QString number = QStringLiteral("-12.5"), word = QStringLiteral("ab");
    int pos = 0;
    return v->validate(number, pos) != QValidator::Invalid && v->validate(word, pos) == QValidator::Invalid;
}

// Whether a line edit takes a number as digits only: a validator of digits,
// or a key filter of its own. A box without a validator is tried once, as
// the operator would, when it can be typed into: a "5" and an "a" are each
// typed into it emptied, and Enter is pressed in it empty; a box whose Enter
// opens a picker or fills it is a key of goods or partners (代号), whose
// picker fills it, not a number box. Its text is put back afterwards; what
// the trial left behind in the form (a goods picked) goes with the form,
// which the crawl opens again before it types (everyNumberBox). The answer
// holds for the box of that name in every copy of the form.
QHash<QString, bool> digitsOnlyBoxes;

bool takesDigitsOnly(QLineEdit *edit)
{
    if (const QValidator *v = edit->validator()) {
        QString digit = QStringLiteral("5"), letter = QStringLiteral("a");
        int pos = 0;
        return v->validate(digit, pos) != QValidator::Invalid && v->validate(letter, pos) == QValidator::Invalid;
    }
    const QString key = QLatin1String(edit->window()->metaObject()->className()) + '/' + edit->objectName();
    const auto known = digitsOnlyBoxes.constFind(key);
    if (known != digitsOnlyBoxes.constEnd())
        return known.value();
    if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
        return false;  // tried when it can be typed into
    const QString text = edit->text();
    auto emptied = [edit] {
        const QSignalBlocker quiet(edit);
        edit->clear();
    };
    auto takes = [edit, emptied](const QString &key) {
        emptied();
        const QSignalBlocker quiet(edit);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(edit, &press);
        return edit->text() == key;
    };
    bool digits = takes(QStringLiteral("5")) && !takes(QStringLiteral("a"));
    if (digits) {
        emptied();
        const int opened = formsOpened;
        QPointer<QLineEdit> box(edit);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (!box)
            return false;
        digits = opened == formsOpened && edit->text().isEmpty();
    }
    {
        const QSignalBlocker quiet(edit);
        edit->setText(text);
    }
    digitsOnlyBoxes.insert(key, digits);
    return digits;
}

// The number boxes of the form under test that nothing about them marks as
// such.
QStringList extraNumberBoxes;
// Whether the other number boxes keep their values while one is crawled.
bool keepNumberBoxes = false;

bool isNumberBox(QWidget *w)
{
    if (qobject_cast<QAbstractSpinBox *>(w))
        return !qobject_cast<QDateTimeEdit *>(w);
    auto *edit = qobject_cast<QLineEdit *>(w);
    if (!edit || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) || qobject_cast<QComboBox *>(edit->parentWidget()))
        return false;
    const QString name = edit->objectName();
    return takesNumbers(edit->validator()) || extraNumberBoxes.contains(name) || name.startsWith(QLatin1String("cxclcdt"))
           || name.startsWith(QLatin1String("cxcrncydt")) || name.startsWith(QLatin1String("cxspndt"))
           || (edit->echoMode() == QLineEdit::Normal && takesDigitsOnly(edit));
}

bool usable(QWidget *w, QWidget *form)
{
    if (!w->isVisibleTo(form) || !w->isEnabled())
        return false;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    return true;
}

// The caption an operator reads for a box: its label's buddy, else the
// nearest label on its left in the same row.
QString captionOf(QWidget *box, QWidget *form)
{
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    for (QLabel *l : labels)
        if (l->buddy() == box)
            return l->text();
    const QRect r(box->mapTo(form, QPoint(0, 0)), box->size());
    QLabel *best = nullptr;
    int bestGap = 1 << 30;
    for (QLabel *l : labels) {
        if (!l->isVisibleTo(form) || l->text().trimmed().isEmpty())
            continue;
        const QRect lr(l->mapTo(form, QPoint(0, 0)), l->size());
        const int gap = r.left() - lr.right();
        if (gap < -2 || std::abs(lr.center().y() - r.center().y()) > r.height() / 2 + 2)
            continue;
        if (gap < bestGap) {
            bestGap = gap;
            best = l;
        }
    }
    return best ? best->text() : QString();
}

// The page control and page a widget lies on (none outside pages).
QPair<QTabWidget *, int> pageOf(QWidget *w)
{
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
        QWidget *stack = p->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            if (tabs->indexOf(p) >= 0)
                return {tabs, tabs->indexOf(p)};
    }
    return {nullptr, -1};
}

QList<QAbstractButton *> storingButtons(QWidget *form);

// The number boxes on every page of the form; `stores` tells whether a
// storing button is on any page.
QList<NumberBox> numberBoxes(QWidget *form, bool *stores)
{
    QList<NumberBox> boxes;
    QStringList names;
    *stores = false;
    auto collect = [&] {
        *stores = *stores || !storingButtons(form).isEmpty();
        for (QWidget *w : form->findChildren<QWidget *>())
            if (isNumberBox(w) && usable(w, form) && !names.contains(w->objectName())) {
                names << w->objectName();
                const auto page = pageOf(w);
                boxes << NumberBox{w->objectName(), captionOf(w, form),
                                   page.first ? page.first->objectName() : QString(), page.second};
            }
    };
    collect();
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(form))
            continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (!tabs->isTabEnabled(page))
                continue;
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            collect();
        }
        tabs->setCurrentIndex(shown);
    }
    return boxes;
}

QString plainCaption(const QAbstractButton *b)
{
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    const int paren = t.indexOf(QLatin1Char('('));
    if (paren > 0)
        t.truncate(paren);
    return t.trimmed();
}

// The form under test (its class), its buttons that store though their
// caption names no storing verb, and the words of the only storing
// buttons pressed while its box is crawled, when given.
QString crawledForm;
QStringList extraStoringButtons;
QStringList onlyStoringButtons;

// The buttons of a form that store: the form's own and those whose caption
// begins or ends with a storing verb, in the order of the verbs.
QList<QAbstractButton *> buttonsThatStore(QWidget *form)
{
    QList<QAbstractButton *> buttons;
    const QList<QAbstractButton *> all = form->findChildren<QAbstractButton *>();
    if (QLatin1String(form->metaObject()->className()) == crawledForm)
        for (const QString &name : extraStoringButtons)
            for (QAbstractButton *b : all)
                if (b->objectName() == name && b->isVisibleTo(form))
                    buttons << b;
    for (const QString &verb : storingVerbs())
        for (QAbstractButton *b : all) {
            const QString caption = plainCaption(b);
            if ((caption.startsWith(verb) || caption.endsWith(verb)) && !qobject_cast<QCheckBox *>(b)
                && !qobject_cast<QRadioButton *>(b) && b->isVisibleTo(form) && !buttons.contains(b))
                buttons << b;
        }
    return buttons;
}

// Those of them whose caption holds one of the words.
QList<QAbstractButton *> storingButtonsSaying(QWidget *form, const QStringList &words)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : buttonsThatStore(form))
        for (const QString &word : words)
            if (plainCaption(b).contains(word) && !buttons.contains(b))
                buttons << b;
    return buttons;
}

// The buttons the crawl presses to store a form.
QList<QAbstractButton *> storingButtons(QWidget *form)
{
    if (QLatin1String(form->metaObject()->className()) == crawledForm && !onlyStoringButtons.isEmpty())
        return storingButtonsSaying(form, onlyStoringButtons);
    return buttonsThatStore(form);
}

// What a pressed button let escape: a form must say what went wrong, so an
// exception out of its handler is an offence of the box and text that caused
// it, and the crawl goes on with the next.
QStringList escaped;

void click(QAbstractButton *b)
{
    try {
        b->click();
    } catch (const std::exception &e) {
        escaped << QStringLiteral("%1 threw: %2").arg(b->text(), QString::fromUtf8(e.what()));
    } catch (...) {
        escaped << QStringLiteral("%1 threw").arg(b->text());
    }
}

// The first message the storing buttons of a form showed, and the control
// of the form that had the focus once the button that showed it was done.
struct FirstMessage
{
    bool shown = false;
    QString text;
    QPointer<QWidget> focus;
};

// Presses the storing buttons of a form in their order while it is open;
// `first`, when given, takes the first message `script` recorded.
void pressStoringButtons(QWidget *form, const Dialogs::Script *script = nullptr, FirstMessage *first = nullptr)
{
    for (QAbstractButton *b : storingButtons(form)) {
        if (!form->isVisible())
            break;
        if (!b->isEnabled() || !b->isVisibleTo(form))
            continue;
        const int said = script ? script->shown.size() : 0;
        b->setFocus();
        click(b);
        QCoreApplication::processEvents();
        if (first && !first->shown && script->shown.size() > said && form->isVisible()) {
            first->shown = true;
            first->text = script->shown.at(said).text.simplified().left(60);
            first->focus = form->focusWidget();
        }
    }
}

// The operator types over the box's whole text.
void typeOver(QWidget *box, const QString &text)
{
    box->setFocus();
    QWidget *target = box;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Delete);
        return;
    }
    typeKeys(target, text);
}

// Full-width digits as the boxes take them from an input method.
QString halfWidth(QString text)
{
    for (QChar &c : text)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar('0' + (c.unicode() - 0xFF10));
    return text;
}

QString boxText(QWidget *box)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->text();
    return static_cast<QLineEdit *>(box)->text();
}

// In a picker the operator takes the first row of its list (or the first
// node of its tree below the root): Enter on it, else a double click, else
// its choosing button.
void pickFirst(QDialog *picker)
{
    for (DataGrid *grid : picker->findChildren<DataGrid *>()) {
        if (!grid->isVisibleTo(picker) || grid->view()->model()->rowCount() == 0)
            continue;
        QTableView *view = grid->view();
        const QModelIndex first = view->model()->index(grid->groupModel()->rowOfPosition(0), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (picker->isVisible())
            doubleClickViewRow(grid, 0);
        break;
    }
    for (QTreeWidget *tree : picker->findChildren<QTreeWidget *>()) {
        if (!picker->isVisible() || !tree->isVisibleTo(picker) || tree->topLevelItemCount() == 0)
            continue;
        QTreeWidgetItem *item = tree->topLevelItem(0);
        while (item->childCount() > 0)
            item = item->child(0);
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Return);
        QCoreApplication::processEvents();
        break;
    }
    for (QAbstractButton *b : picker->findChildren<QAbstractButton *>()) {
        if (!picker->isVisible())
            break;
        if (b->isVisibleTo(picker) && b->isEnabled() && plainCaption(b).contains(QStringLiteral("选择"))
            && !plainCaption(b).contains(QStringLiteral("图片"))) {
            b->click();
            QCoreApplication::processEvents();
        }
    }
}

// The operator fills the form around the box under test: a picker's box by
// Enter (its picker opens and the first row is picked), other text boxes
// with a new text, empty lists with their last entry, the other number
// boxes with 1. Returns the box under test.
// The "..." button right of a box in its row, which opens the box's picker.
QAbstractButton *pickerButtonOf(QWidget *box, QWidget *form)
{
    const QRect r(box->mapTo(form, QPoint(0, 0)), box->size());
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        const QString t = b->text().trimmed();
        if ((t != QLatin1String("...") && t != QString(QChar(0x2026))) || !b->isVisibleTo(form) || !b->isEnabled())
            continue;
        const QRect br(b->mapTo(form, QPoint(0, 0)), b->size());
        if (br.left() >= r.right() - 2 && br.left() - r.right() < 40 && std::abs(br.center().y() - r.center().y()) < r.height())
            return b;
    }
    return nullptr;
}

QWidget *fillPage(QDialog *form, const QString &target, int *serial)
{
    QWidget *box = nullptr;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!form->isVisible())
            break;
        if (!usable(w, form))
            continue;
        if (isNumberBox(w)) {
            if (w->objectName() == target && !box) {
                box = w;
                continue;
            }
            if (keepNumberBoxes)
                continue;
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
                if (spin->text().trimmed().isEmpty() || spin->text() == QLatin1String("0"))
                    typeOver(spin, QStringLiteral("1"));
            } else {
                static_cast<QLineEdit *>(w)->setText(QStringLiteral("1"));
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!e->text().isEmpty() || qobject_cast<QComboBox *>(e->parentWidget())
                || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
                continue;
            if (e->echoMode() != QLineEdit::Normal) {
                e->setText(QStringLiteral("8888"));  // a password and its repetition
                continue;
            }
            e->setFocus();
            const int opened = formsOpened;
            QTest::keyClick(e, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (e->text().isEmpty() && e->isVisible() && opened == formsOpened) {
                // Its "..." button beside it opens its picker.
                if (QAbstractButton *more = pickerButtonOf(e, form)) {
                    more->click();
                    QCoreApplication::processEvents();
                    if (!e->text().isEmpty() || opened != formsOpened)
                        continue;
                }
                e->setFocus();
                typeKeys(e, QStringLiteral("8%1").arg(++*serial));
            }
        } else if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
            // A period ends after it starts.
            if (captionOf(date, form).contains(QStringLiteral("终止")))
                date->setDateTime(QDateTime::currentDateTime().addDays(2));
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (!c->currentText().isEmpty())
                continue;
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!c->currentText().isEmpty() || !form->isVisible())
                continue;
            if (c->count() == 0) {
                c->showPopup();
                c->hidePopup();
            }
            if (c->count() > 0) {
                c->setCurrentIndex(c->count() - 1);
                if (c->isEditable())
                    c->setEditText(c->itemText(c->count() - 1));
            } else if (c->isEditable()) {
                c->setFocus();
                typeKeys(c, QStringLiteral("8%1").arg(++*serial));
            }
        }
    }
    return box;
}

// Every page of the form filled (only the box's page when the form was
// filled before), the box's page last, which stays shown.
QWidget *fillAroundBox(QDialog *form, const NumberBox &target, int *serial, bool everyPage)
{
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        if (!everyPage)
            break;
        if (!tabs->isVisibleTo(form))
            continue;
        for (int page = 0; page < tabs->count() && form->isVisible(); ++page) {
            if (!tabs->isTabEnabled(page) || (tabs->objectName() == target.tabs && page == target.page))
                continue;
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            fillPage(form, target.name, serial);
        }
    }
    if (!target.tabs.isEmpty()) {
        if (auto *tabs = form->findChild<QTabWidget *>(target.tabs)) {
            tabs->setCurrentIndex(target.page);
            QCoreApplication::processEvents();
        }
    }
    return fillPage(form, target.name, serial);
}

void approveEditedDocument(int mode)
{
    const XgMode *m = Tt_xg::modeOf(mode);
    if (!m)
        return;
    std::unique_ptr<QDialog> caller(FormRegistry::create(m->caller, nullptr));
    if (!caller)
        return;
    caller->setAttribute(Qt::WA_DeleteOnClose, false);
    caller->show();
    QApplication::setActiveWindow(caller.get());
    QCoreApplication::processEvents();
    // The header as an operator fills it; the lines and the money boxes
    // stay as the edit left them.
    const bool keep = keepNumberBoxes;
    keepNumberBoxes = true;
    int serial = 0;
    fillAroundBox(caller.get(), NumberBox(), &serial, true);
    keepNumberBoxes = keep;
    // A transfer moves the line from 仓库A, where the pickers' first row
    // also puts the goods in: the operator picks the other warehouse.
    if (m->caller == QLatin1String("Tt_store_yd"))
        if (auto *in = caller->findChild<QLineEdit *>(QStringLiteral("cxtxtdt2")))
            if (auto *out = caller->findChild<QLineEdit *>(QStringLiteral("cxtxtdt1")))
                in->setText(out->text() == QStringLiteral("仓库B") ? QStringLiteral("仓库A") : QStringLiteral("仓库B"));
    for (QAbstractButton *b : storingButtonsSaying(caller.get(), {QStringLiteral("审核"), QStringLiteral("结算")})) {
        if (!caller->isVisible() || !b->isEnabled())
            continue;
        b->setFocus();
        click(b);
        QCoreApplication::processEvents();
    }
}

// The shared queries the editors take their current row from, opened on the
// shop as the lists open them.
void openSharedQueries()
{
    for (const QString &name : t_dm->queryNames()) {
        const QString sql = t_dm->designStatement(name);
        if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive) || sql.contains(QLatin1Char(':')))
            continue;
        try {
            Dataset *rows = t_dm->query(name);
            rows->open(sql);
            rows->last();  // the shop's own rows come after the system's
        } catch (...) {
        }
    }
}

QtMessageHandler qtHandler = nullptr;
// The offscreen platform's notes on every window shown say nothing here.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        qtHandler(type, context, text);
}
// Printing, previews and the designer show nothing here.
struct NoPrinter : PrintTemplates::Presenter
{
    void print(QWidget *, const QDomDocument &, const Dataset *, const QString &) override {}
    void preview(QWidget *, const QDomDocument &, const Dataset *, const QString &) override {}
    void design(QWidget *, const QString &, const QDomDocument &, const Dataset *, const QString &) override {}
};

} // namespace

class TestNumberBoxCrawl : public QObject
{
    Q_OBJECT

public:
    std::unique_ptr<TestDatabase> m_tdb;
    QString m_template;
    QString m_fineTemplate;  // the shop with figures of four to six places
    FileReader m_file;
    QStringList m_modalLoops;
    NoPrinter m_printer;
    // The form and caller mode under test, and the box crawled.
    QString m_form;
    int m_mode = 0;
    QString m_box;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyNumberBox_data();
    void everyNumberBox();
    void everyImportCell_data();
    void everyImportCell();
    void counterEntryRow_data();
    void counterEntryRow();
    void everyDocumentFilledByPicker_data();
    void everyDocumentFilledByPicker();

private:
    struct Written
    {
        QSet<QString> numbers, nulls;  // columns written with a number, with NULL
    };
    // The offences among the cells a store changed, each prefixed by
    // `where`; `record` collects the columns a plain value wrote, which
    // `plain` holds for the other texts.
    QStringList scan(const Cells &before, const Cells &after, Written *record, const Written &plain,
                     const QString &where, const QString &messages) const;
    bool freshShop(QString *error);
    int crawlGridCells(int *mode, QStringList *offences, QStringList *unreached);
    void storeUntouched(const QString &form, int *mode, int value, const std::function<void(int)> &after,
                        const Dialogs::Script &script, QStringList *offences);
    QStringList cutFigures(const Cells &before, const Cells &after, const QString &where) const;
    QDialog *open(const QString &form, int *mode, int value);
};

void TestNumberBoxCrawl::initTestCase()
{
    qtHandler = qInstallMessageHandler(quietPlatform);
    m_tdb.reset(new TestDatabase);
    QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
    Session::start(1, QStringLiteral("系统管理员"), QString(), QString());
    loadPostingFixture();
    MemberFixture::load();
    const QStringList rows = {
        "insert into t_goods_class (class, parentname, IsBase) values ('饮料', '全部', 0)",
        "update t_goods_info set class='饮料', unit='瓶', tm='690100' || goodsid, pym='sp' || goodsid, ckjj=5, cksj=8",
        "insert into t_goods_price (goodsid, jgclid, jgcl, price) select goodsid, 1, '零售价', 8 from t_goods_info",
        "insert into t_zp_detail (zpmc, xfjf, cb, ydsl, cbje) values ('水杯', 100, 5, 0, 0)",
        "insert into t_company_fz (companyid, company, name) values (2, '供应商甲', '李经理')",
        "insert into t_user_fz (userid, name) values (2, '张三')",
        "insert into t_rc (txtime, bz, mr) values ('2024-01-01 09:00:00', '早班', 0)",
        // A receipt of 供应商甲 and a delivery to 客户乙, each 100.00 open.
        "insert into t_bill_header (bseqid, ywlx, fsrq, czrq, companyid, amount, yjs, wjs, yhje, store, userid, jbrid) "
        "values (900, '购进入库', '2024-01-02 00:00:00', '2024-01-02 10:00:00', 2, 100, 0, 100, 0, '仓库A', 1, 2), "
        "(901, '销售出库', '2024-01-02 00:00:00', '2024-01-02 11:00:00', 3, 100, 0, 100, 0, '仓库A', 1, 2)",
        "insert into t_yfjs_detail (ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, fsrq) "
        "values ('购进入库', 900, 2, '供应商甲', 100, 0, 0, 100, '2024-01-02 00:00:00')",
        "insert into t_ysjs_detail (ywlx, bseqid, companyid, companyinfo, amount, yhje, yjs, wjs, fsrq) "
        "values ('销售出库', 901, 3, '客户乙', 100, 0, 0, 100, '2024-01-02 00:00:00')",
        "update t_company_info set amountyf=100, yfyjs=0, yfwjs=100 where companyid=2",
        "update t_company_info set amountys=100, ysyjs=0, yswjs=100 where companyid=3",
        // Points per goods, at the most the boxes take: 9999 a unit (单品积分)
        // times 999 (单品倍积分), so that a sale's points meet their bound.
        "update t_jbsz set ZHENGDAN=0, DANPIN=1, DANPINBEISHU=999",
        "update t_goods_info set dpjfqy=1, dpjf=9999",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
    // A bundle of goods 1 made in 仓库A, which the split page takes apart.
    BundlePosting bundles(Sql::connection());
    QVERIFY(bundles.addComponent(QStringLiteral("1"), QStringLiteral("仓库A"), QStringLiteral("1"), QString()).done());
    BundleRequest bundle{QStringLiteral("礼盒"), QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("仓库A"),
                         QStringLiteral("张三"), QString(), 1, QDateTime()};
    const PromotionResult made = bundles.approve(bundle);
    QVERIFY2(made.done(), qPrintable(made.message + made.error));
    m_file.learnSchema();
    t_dm->disconnectDatabase();
    m_template = m_tdb->filePath(QStringLiteral("shop.mdb"));
    QVERIFY(QFile::copy(m_tdb->path(), m_template));
    QVERIFY(m_tdb->reconnect());
    // The same shop with the figures an editor shows of four to six places:
    // the goods' reference prices, stock limits and split ratio, a retail
    // and a member price of every goods, an account's opening amount with
    // its cents (the lines are planted so, see plantLine).
    const QStringList fine = {
        "update t_goods_info set ckjj=5.1635, cksj=8.2995, kcsx=100.125, kcxx=1.0055, hstotal=2.5555",
        "update t_goods_price set price=3.1635 where jgcl='零售价'",
        "insert into t_goods_price (goodsid, jgclid, jgcl, price) select goodsid, coalesce((select jgclid from "
        "t_price_cl where jgcl='会员价'), 2), '会员价', 2.9895 from t_goods_info",
        "update t_yh_detail set amount=round(ifnull(amount, 0) + 1234.56 - ifnull(qcje, 0), 2), qcje=1234.56",
        // The bundle's goods was made without a class: a goods saved without
        // one is refused, and the editor stands on it.
        "update t_goods_info set class='饮料' where ifnull(class, '')=''",
    };
    for (const QString &sql : fine)
        Sql::exec(sql).finish();
    t_dm->disconnectDatabase();
    m_fineTemplate = m_tdb->filePath(QStringLiteral("shop-fine.mdb"));
    QVERIFY(QFile::copy(m_tdb->path(), m_fineTemplate));
    QVERIFY(m_tdb->reconnect());

    // The operator in the forms another form opens: a picker's first row is
    // picked, another form's storing buttons are pressed, and it is closed. A form that starts a modal loop of its own is closed at
    // once and named.
    FormRegistry::setModalRunner([](QDialog *d) {
        static int depth = 0;
        ++formsOpened;
        d->show();
        QCoreApplication::processEvents();
        if (depth < 2) {
            ++depth;
            pickFirst(d);
            if (d->isVisible())
                pressStoringButtons(d);
            --depth;
        }
        d->hide();
    });
    PrintTemplates::setPresenter(&m_printer);
    auto *guard = new QTimer(this);
    connect(guard, &QTimer::timeout, this, [this] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        if (QWidget *w = QApplication::activeModalWidget()) {
            m_modalLoops << QString::fromLatin1(w->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    });
    guard->start(20);
}

void TestNumberBoxCrawl::cleanupTestCase()
{
    FormRegistry::setModalRunner(nullptr);
    PrintTemplates::setPresenter(nullptr);
    Session::clear();
    qInstallMessageHandler(qtHandler);
    m_tdb.reset();
}

// The modes keep their last value, as in the program; the next form starts
// from none.
void TestNumberBoxCrawl::cleanup()
{
    for (const FormModes &m : formModes())
        *m.mode = 0;
    for (const Opener &o : openers())
        *o.mode = 0;
    m_box.clear();
}

bool TestNumberBoxCrawl::freshShop(QString *error)
{
    t_dm->disconnectDatabase();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(m_tdb->path() + QLatin1String(suffix));
    if (!QFile::copy(fineFigures ? m_fineTemplate : m_template, m_tdb->path())) {
        *error = QStringLiteral("cannot copy the shop");
        return false;
    }
    QFile(m_tdb->path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!m_tdb->reconnect()) {
        *error = m_tdb->error();
        return false;
    }
    openSharedQueries();
    for (const Stage *stage : stagesOf(m_form, m_mode, m_box))
        if (stage->plant)
            stage->plant(m_mode);
    return true;
}

QDialog *TestNumberBoxCrawl::open(const QString &form, int *mode, int value)
{
    if (mode)
        *mode = value;
    QDialog *d = FormRegistry::create(form, nullptr);
    if (!d)
        return nullptr;
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->show();
    QApplication::setActiveWindow(d);
    QCoreApplication::processEvents();
    if (form == m_form)
        for (const Stage *stage : stagesOf(m_form, m_mode, m_box))
            if (stage->fill) {
                stage->fill(d);
                QCoreApplication::processEvents();
            }
    return d;
}

void TestNumberBoxCrawl::everyNumberBox_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("modeIndex");
    QTest::addColumn<int>("value");
    int index = 0;
    for (const QString &name : FormRegistry::names()) {
        if (index++ % crawlParts != crawlPart)
            continue;
        bool listed = false;
        for (int i = 0; i < formModes().size(); ++i) {
            if (QLatin1String(formModes().at(i).form) != name)
                continue;
            listed = true;
            for (int v : formModes().at(i).values)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name).arg(v))) << name << i << v;
        }
        if (!listed)
            QTest::newRow(qPrintable(name)) << name << -1 << 0;
    }
}

// The messages shown since `from`, as one text.
QString messagesSince(const Dialogs::Script &script, int from)
{
    QStringList said;
    for (int i = from; i < script.shown.size(); ++i)
        said << script.shown.at(i).text.simplified().left(60);
    return said.isEmpty() ? QString() : QStringLiteral("[%1]").arg(said.join(" / "));
}

QString shownText(const QString &text)
{
    return text.size() > 12 ? QStringLiteral("%1…(%2)").arg(text.left(4)).arg(text.size()) : QStringLiteral("\"%1\"").arg(text);
}

QStringList TestNumberBoxCrawl::scan(const Cells &before, const Cells &after, Written *record, const Written &plain,
                                     const QString &where, const QString &messages) const
{
    QStringList found;
    QSet<QString> lineRows;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto was = before.constFind(it.key());
        const QVariant old = was == before.constEnd() ? QVariant() : was.value();
        if (was != before.constEnd() && old == it.value() && old.isNull() == it.value().isNull())
            continue;
        const QString tableColumn = it.key().section('|', 0, 0);
        const QString table = tableColumn.section('.', 0, 0), rowid = it.key().section('|', 1);
        if (record) {
            if (!it.value().isNull())
                record->numbers << tableColumn;
            else
                record->nulls << tableColumn;
        }
        if (m_file.holdsLines(table))
            lineRows << table + '|' + rowid;
        const Column *c = m_file.column(tableColumn);
        const bool numberExpected = !record && plain.numbers.contains(tableColumn) && !plain.nulls.contains(tableColumn);
        Figure figure = figureOf(table, c->name, c->type);
        if (figure == Figure::Money && documentAtCost(table, rowid))
            figure = Figure::Other;
        const QString wrong = fault(*c, tableColumn, it.value(), old, numberExpected, figure);
        if (!wrong.isEmpty())
            found << QStringLiteral("%1: %2 %3 %4").arg(where, tableColumn, wrong, messages);
    }
    for (const QString &row : lineRows) {
        const QString wrong = lineFault(row.section('|', 0, 0), row.section('|', 1));
        if (!wrong.isEmpty())
            found << QStringLiteral("%1: %2 %3 %4").arg(where, row.section('|', 0, 0), wrong, messages);
    }
    return found;
}

void TestNumberBoxCrawl::everyNumberBox()
{
    QFETCH(QString, form);
    QFETCH(int, modeIndex);
    QFETCH(int, value);
    int *mode = modeIndex >= 0 ? formModes().at(modeIndex).mode : nullptr;
    m_form = form;
    m_mode = value;
    extraNumberBoxes.clear();
    extraStoringButtons.clear();
    onlyStoringButtons.clear();
    keepNumberBoxes = false;
    std::function<void(int)> after;
    for (const Stage *stage : stagesOf(form, value)) {
        extraNumberBoxes << stage->numberBoxes;
        extraStoringButtons << stage->storing;
        keepNumberBoxes = keepNumberBoxes || stage->keepOthers;
        if (stage->after)
            after = stage->after;
    }
    QString error;
    QVERIFY2(freshShop(&error), qPrintable(error));
    Dialogs::Script script;
    m_modalLoops.clear();

    std::unique_ptr<QDialog> list;
    for (const Opener &o : openers())
        if (form == QLatin1String(o.form))
            list.reset(open(QLatin1String(o.opener), o.mode, o.value));
    std::unique_ptr<QDialog> dialog(open(form, mode, value));
    QVERIFY(dialog);
    crawledForm = QString::fromLatin1(dialog->metaObject()->className());
    bool stores = false;
    QList<NumberBox> found = numberBoxes(dialog.get(), &stores);
    // A form without number boxes is stored once as filled: what it writes
    // of numbers is read back all the same. Number boxes without a button
    // that stores are named below.
    QStringList heldBoxes;
    for (const NumberBox &b : found)
        heldBoxes << QStringLiteral("%1 (%2)").arg(b.name, b.caption);
    if (!stores)
        found.clear();
    else if (found.isEmpty())
        found << NumberBox();
    // Finding the boxes typed into some of them: the crawl starts again from
    // the shop and a new form.
    dialog.reset();
    QStringList offences;
    storeUntouched(form, mode, value, after, script, &offences);
    QVERIFY2(freshShop(&error), qPrintable(error));

    QStringList unreached;
    int serial = 0;
    Cells shop = m_file.read();
    Cells cells = shop;
    qint64 changes = m_file.changes();
    const QString tag = QString::fromLatin1(QTest::currentDataTag());

    for (const NumberBox &target : found) {
        Written plainWrote;  // where a plain value in this box writes numbers, and NULL
        const bool noBox = target.name.isEmpty();
        // A box with a stage of its own meets the shop as that stage plants it.
        if (stagesOf(form, value, target.name) != stagesOf(form, value, m_box)) {
            m_box = target.name;
            dialog.reset();
            QVERIFY2(freshShop(&error), qPrintable(error));
            shop = m_file.read();
            cells = shop;
            changes = m_file.changes();
        }
        m_box = target.name;
        onlyStoringButtons.clear();
        for (const Stage *stage : stagesOf(form, value, target.name))
            onlyStoringButtons << stage->storingOnly;
        QStringList texts = crawlTexts();
        texts.prepend(QStringLiteral("1"));
        if (noBox)
            texts = QStringList{QStringLiteral("-")};
        for (const QString &text : texts) {
            const bool plain = text == QLatin1String("1") || noBox;
            bool opened = false;
            if (!dialog || !dialog->isVisible() || (!noBox && !dialog->findChild<QWidget *>(target.name))) {
                dialog.reset(open(form, mode, value));
                QVERIFY(dialog);
                opened = true;
            }
            QWidget *box = fillAroundBox(dialog.get(), target, &serial, opened || plain);
            if (!box && !noBox) {
                unreached << target.name + QStringLiteral(" (gone)");
                break;
            }
            QString how = QStringLiteral("stored as filled");
            if (!noBox) {
                typeOver(box, text);
                how = QStringLiteral("typed");
                if (boxText(box) != halfWidth(text)) {
                    if (!qobject_cast<QLineEdit *>(box))
                        continue;  // a spin box refused it
                    // Typing was refused: the box can still get the text from
                    // code or a paste, and must read it as strictly.
                    static_cast<QLineEdit *>(box)->setText(text);
                    how = QStringLiteral("set");
                }
            }
            const int said = script.shown.size();
            escaped.clear();
            const QPointer<QWidget> typedBox(box);
            FirstMessage first;
            pressStoringButtons(dialog.get(), &script, &first);
            if (after && m_file.changes() != changes)
                after(value);
            const qint64 now = m_file.changes();
            if (!escaped.isEmpty()) {
                offences << QStringLiteral("%1: box %2 (%3), %4 %5: %6")
                                .arg(tag, noBox ? QStringLiteral("-") : target.name, target.caption, how,
                                     noBox ? QString() : shownText(text), escaped.join(QStringLiteral("; ")));
                escaped.clear();
            } else if (now == changes) {
                if (plain) {
                    unreached << (noBox ? QStringLiteral("-") : target.name) + ' ' + messagesSince(script, said);
                } else if (!noBox && first.shown && typedBox
                           && !(first.focus && (first.focus == typedBox || typedBox->isAncestorOf(first.focus)))
                           && whyFocusElsewhere(tag, target.name).isEmpty()) {
                    // What the plain value stores, this text was refused
                    // for: the operator is taken to the box to mend it.
                    offences << QStringLiteral("%1: box %2 (%3), %4 %5: refused \"%6\" with the focus on %7")
                                    .arg(tag, target.name, target.caption, how, shownText(text), first.text,
                                         first.focus ? first.focus->objectName() : QStringLiteral("nothing"));
                }
                continue;
            }
            changes = now;
            const QString where = QStringLiteral("%1: box %2 (%3), %4 %5")
                                      .arg(tag, noBox ? QStringLiteral("-") : target.name, target.caption, how,
                                           noBox ? QString() : shownText(text));
            for (const QString &o :
                 scan(cells, m_file.read(), plain ? &plainWrote : nullptr, plainWrote, where, messagesSince(script, said)))
                if (!offences.contains(o))
                    offences << o;
            // Each attempt meets the shop as it was: what one text left
            // behind (a line added, a document half done) is not counted
            // against the next.
            dialog.reset();
            QVERIFY2(freshShop(&error), qPrintable(error));
            cells = shop;
            changes = m_file.changes();
        }
    }
    dialog.reset();
    m_box.clear();
    onlyStoringButtons.clear();
    const int gridCells = crawlGridCells(mode, &offences, &unreached);
    QStringList unexplained;
    if (!stores && !heldBoxes.isEmpty()) {
        const QString reason = whyNothingStored(tag, QStringLiteral("-"));
        if (reason.isEmpty())
            unexplained << QStringLiteral("%1: number boxes %2 and no button that stores them")
                               .arg(tag, heldBoxes.join(QStringLiteral(", ")));
        else if (gridCells == 0)
            QSKIP(qPrintable(QStringLiteral("stores nothing: ") + reason));
    } else if (gridCells == 0 && !stores) {
        QSKIP("stores nothing (no number box)");
    }
    for (const QString &u : unreached) {
        const QString reason = whyNothingStored(tag, u.section(' ', 0, 0));
        if (reason.isEmpty())
            unexplained << QStringLiteral("%1: box %2 stores nothing with a plain value").arg(tag, u);
        else
            qInfo("%s: box %s stores nothing with a plain value: %s", qPrintable(tag), qPrintable(u), qPrintable(reason));
    }
    QVERIFY2(m_modalLoops.isEmpty(), qPrintable(QStringLiteral("modal loops: ") + m_modalLoops.join(", ")));
    for (const QString &o : offences + unexplained)
        qWarning("%s", qPrintable(o));
    QVERIFY2(offences.isEmpty() && unexplained.isEmpty(),
             qPrintable(QStringLiteral("%1 wrong values stored, %2 boxes that store nothing (listed above)")
                            .arg(offences.size())
                            .arg(unexplained.size())));
}

// The form stored as it opens, then with each of its number boxes typed
// over with what it shows, on the shop with fine figures, and what the
// operator does next (a document approved). What it writes is checked as
// every store is, and no figure of the shop or of a planted line may come
// back cut to fewer places.
void TestNumberBoxCrawl::storeUntouched(const QString &form, int *mode, int value, const std::function<void(int)> &after,
                                        const Dialogs::Script &script, QStringList *offences)
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    for (bool typedBack : {false, true}) {
        fineFigures = true;
        QString error;
        if (!freshShop(&error)) {
            *offences << QStringLiteral("%1: %2").arg(tag, error);
            break;
        }
        const Cells before = m_file.read();
        const qint64 changes = m_file.changes();
        const int said = script.shown.size();
        std::unique_ptr<QDialog> dialog(open(form, mode, value));
        if (!dialog)
            break;
        if (typedBack) {
            bool stores = false;
            for (const NumberBox &b : numberBoxes(dialog.get(), &stores)) {
                if (auto *tabs = dialog->findChild<QTabWidget *>(b.tabs); tabs && !b.tabs.isEmpty())
                    tabs->setCurrentIndex(b.page);
                QWidget *box = dialog->findChild<QWidget *>(b.name);
                if (box && usable(box, dialog.get()))
                    typeOver(box, boxText(box));
            }
        }
        escaped.clear();
        pressStoringButtons(dialog.get(), &script);
        const QString where = QStringLiteral("%1: stored %2")
                                  .arg(tag, typedBack ? QStringLiteral("with its number boxes typed back as shown")
                                                      : QStringLiteral("untouched"));
        if (m_file.changes() == changes) {
            if (!escaped.isEmpty())
                *offences << where + QStringLiteral(": ") + escaped.join(QStringLiteral("; "));
            continue;
        }
        // What the store wrote (a line the approval then takes away), then
        // what the operator's next step made of it.
        QStringList cuts = cutFigures(before, m_file.read(), where);
        if (after)
            after(value);
        if (!escaped.isEmpty())
            *offences << where + QStringLiteral(": ") + escaped.join(QStringLiteral("; "));
        const Cells now = m_file.read();
        const QString messages = messagesSince(script, said);
        for (const QString &cut : cutFigures(before, now, where))
            if (!cuts.contains(cut))
                cuts << cut;
        QStringList found = scan(before, now, nullptr, Written(), where, messages);
        for (const QString &cut : cuts)
            found << cut + ' ' + messages;
        for (const QString &o : found)
            if (!offences->contains(o))
                *offences << o;
    }
    fineFigures = false;
}

// The number cells a store wrote that hold a figure cut to fewer places: a
// cell whose figure was cut, or a new cell holding a figure of three places or
// more of the same column cut (a goods copied, a line posted), other than a
// whole number there.
QStringList TestNumberBoxCrawl::cutFigures(const Cells &before, const Cells &after, const QString &where) const
{
    auto real = [this](const QString &tableColumn) {
        const Column *c = m_file.column(tableColumn);
        return c && c->type.startsWith(QLatin1String("REAL"));
    };
    QHash<QString, QSet<double>> fine;  // by column name
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QString tableColumn = it.key().section('|', 0, 0);
        bool ok = false;
        const double v = it.value().toDouble(&ok);
        if (ok && !it.value().isNull() && real(tableColumn) && placesOf(v) >= 3)
            fine[tableColumn.section('.', 1).toLower()].insert(v);
    }
    QStringList found;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const QString tableColumn = it.key().section('|', 0, 0);
        const auto was = before.constFind(it.key());
        if ((was != before.constEnd() && was.value() == it.value()) || it.value().isNull() || !real(tableColumn))
            continue;
        bool ok = false;
        const double v = it.value().toDouble(&ok);
        if (!ok)
            continue;
        if (was != before.constEnd()) {
            bool okBefore = false;
            const double old = was.value().toDouble(&okBefore);
            if (okBefore && !was.value().isNull() && cutFrom(v, old, true))
                found << QStringLiteral("%1: %2 (row %3) %4 cut to %5")
                             .arg(where, tableColumn, it.key().section('|', 1))
                             .arg(old, 0, 'g', 15)
                             .arg(v, 0, 'g', 15);
            continue;
        }
        for (double f : fine.value(tableColumn.section('.', 1).toLower()))
            if (cutFrom(v, f, false)) {
                found << QStringLiteral("%1: new %2 (row %3) %4 is %5 cut")
                             .arg(where, tableColumn, it.key().section('|', 1))
                             .arg(v, 0, 'g', 15)
                             .arg(f, 0, 'g', 15);
                break;
            }
    }
    return found;
}

// The cells of the grids that take an edit in place: each editable cell of
// the first row takes each text, typed into its editor and entered.
int TestNumberBoxCrawl::crawlGridCells(int *mode, QStringList *offences, QStringList *unreached)
{
    struct Cell
    {
        QString grid;
        int column;
        QString caption;
    };
    QString error;
    if (!freshShop(&error)) {
        *unreached << QStringLiteral("- ") + error;
        return 0;
    }
    std::unique_ptr<QDialog> dialog(open(m_form, mode, m_mode));
    if (!dialog)
        return 0;
    QList<Cell> targets;
    for (DataGrid *grid : dialog->findChildren<DataGrid *>()) {
        if (!grid->isVisibleTo(dialog.get()) || !grid->isEditable())
            continue;
        QAbstractItemModel *model = grid->view()->model();
        if (model->rowCount() == 0) {
            *unreached << grid->objectName() + QStringLiteral(" (no row to edit)");
            continue;
        }
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->flags(model->index(0, c)) & Qt::ItemIsEditable)
                targets << Cell{grid->objectName(), c, model->headerData(c, Qt::Horizontal).toString()};
    }
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    Dialogs::Script script;
    for (const Cell &target : targets) {
        Written plainWrote;
        const QString name = QStringLiteral("%1[%2]").arg(target.grid, target.caption);
        QStringList texts = crawlTexts() + QStringList{QStringLiteral("abc")};
        texts.prepend(QStringLiteral("1"));
        for (const QString &text : texts) {
            const bool plain = text == QLatin1String("1");
            if (!freshShop(&error)) {
                *unreached << name + ' ' + error;
                break;
            }
            dialog.reset(open(m_form, mode, m_mode));
            auto *grid = dialog->findChild<DataGrid *>(target.grid);
            QTableView *view = grid->view();
            const QModelIndex index = view->model()->index(0, target.column);
            view->setFocus();
            view->setCurrentIndex(index);
            view->edit(index);
            QCoreApplication::processEvents();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (!editor) {
                *unreached << name + QStringLiteral(" (no editor)");
                break;
            }
            const Cells before = m_file.read();
            const qint64 changes = m_file.changes();
            const int said = script.shown.size();
            editor->selectAll();
            if (text.isEmpty())
                QTest::keyClick(editor, Qt::Key_Delete);
            else
                typeKeys(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (m_file.changes() == changes) {
                if (plain)
                    *unreached << name + ' ' + messagesSince(script, said);
                continue;
            }
            const QString where = QStringLiteral("%1: cell %2, typed %3").arg(tag, name, shownText(text));
            for (const QString &o :
                 scan(before, m_file.read(), plain ? &plainWrote : nullptr, plainWrote, where, messagesSince(script, said)))
                if (!offences->contains(o))
                    *offences << o;
        }
    }
    return targets.size();
}

// A cell of an import sheet: a number cell, or a text cell holding a text.
struct SheetCell
{
    QVariant value;
    QString shown() const
    {
        return value.userType() == QMetaType::QString ? QStringLiteral("text ") + shownText(value.toString())
                                                      : QStringLiteral("number %1").arg(value.toDouble(), 0, 'g', 17);
    }
};

QList<SheetCell> hostileCells()
{
    QList<SheetCell> cells;
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308, -1e308, 1e15, -5.0, 10.005})
        cells << SheetCell{v};
    for (const QString &t : crawlTexts() + QStringList{QStringLiteral("abc"), QStringLiteral("-1e308")})
        cells << SheetCell{t};
    return cells;
}

// A row an operator fills in a sheet of the kind: every column plain.
QVariantList plainSheetRow(OpeningImport::Kind kind, int serial)
{
    QVariantList row;
    for (const OpeningImport::Column &c : OpeningImport::columns(kind)) {
        switch (c.type) {
        case OpeningImport::ValueType::Number:
        case OpeningImport::ValueType::Integer: row << 1.0; break;
        case OpeningImport::ValueType::Date: row << QStringLiteral("2024-01-01"); break;
        case OpeningImport::ValueType::Boolean: row << QStringLiteral("是"); break;
        case OpeningImport::ValueType::Text:
            row << (c.field == QLatin1String("class") ? QStringLiteral("饮料") : QStringLiteral("导入%1").arg(serial));
            break;
        }
    }
    return row;
}

// Each number column of each import sheet takes each hostile cell, as a
// number cell and as a text cell; the sheet is loaded into the draft and
// imported into the live tables (goods also into the purchase receipt), and
// what was written is read back.
void TestNumberBoxCrawl::everyImportCell_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("column");  // -1: every column plain
    for (OpeningImport::Kind kind : {OpeningImport::Kind::Goods, OpeningImport::Kind::Members, OpeningImport::Kind::Customers}) {
        const QVector<OpeningImport::Column> columns = OpeningImport::columns(kind);
        const QString sheet = OpeningImport::stagingTable(kind);
        QTest::newRow(qPrintable(sheet + QStringLiteral(" plain"))) << int(kind) << -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).type == OpeningImport::ValueType::Number || columns.at(i).type == OpeningImport::ValueType::Integer)
                QTest::newRow(qPrintable(sheet + ' ' + columns.at(i).field)) << int(kind) << i;
    }
}

void TestNumberBoxCrawl::everyImportCell()
{
    QFETCH(int, kind);
    QFETCH(int, column);
    const auto k = OpeningImport::Kind(kind);
    m_form = QStringLiteral("Tt_qcdr");
    m_mode = 1;
    extraNumberBoxes.clear();
    keepNumberBoxes = false;
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The tab, path box and buttons of the kind: load, then the live import
    // steps in their order.
    struct Steps
    {
        const char *tab, *path, *load;
        QStringList imports;
    };
    const Steps steps = k == OpeningImport::Kind::Goods     ? Steps{"rztbshtTabSheet1", "edt1", "btn11", {"btn15", "btn17"}}
                        : k == OpeningImport::Kind::Members ? Steps{"rztbshtTabSheet2", "edt2", "btn6", {"btn28"}}
                                                            : Steps{"rztbshtTabSheet3", "edt3", "btn9", {"btn31"}};
    QList<SheetCell> cells = column < 0 ? QList<SheetCell>{} : hostileCells();
    cells.prepend(SheetCell{});  // the plain sheet first: what it writes
    Written plainWrote;
    QStringList offences, unexplained;
    QString error;
    for (int i = 0; i < cells.size(); ++i) {
        const bool plain = i == 0;
        QVERIFY2(freshShop(&error), qPrintable(error));
        QVariantList row = plainSheetRow(k, i);
        if (!plain)
            row[column] = cells.at(i).value;
        const QString path = m_tdb->filePath(QStringLiteral("import%1.xls").arg(i));
        QVariantList header;
        for (const QString &h : OpeningImport::headers(k))
            header << h;
        QVERIFY(writeImportWorkbook(path, OpeningImport::sheetName(k), {header, row}));
        Dialogs::Script script;
        qcdrmode = 1;
        std::unique_ptr<QDialog> dialog(open(QStringLiteral("Tt_qcdr"), nullptr, 0));
        QVERIFY(dialog);
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("rzpgcntrl1"));
        QVERIFY(tabs);
        tabs->setCurrentWidget(dialog->findChild<QWidget *>(QLatin1String(steps.tab)));
        dialog->findChild<QLineEdit *>(QLatin1String(steps.path))->setText(path);
        const Cells before = m_file.read();
        const qint64 changes = m_file.changes();
        for (const QString &button : QStringList{QLatin1String(steps.load)} + steps.imports) {
            if (auto *b = dialog->findChild<QAbstractButton *>(button)) {
                click(b);
                QCoreApplication::processEvents();
            }
        }
        const QString where = QStringLiteral("%1: %2").arg(tag, plain ? QStringLiteral("plain sheet") : cells.at(i).shown());
        if (!escaped.isEmpty()) {
            offences << where + QStringLiteral(": ") + escaped.join(QStringLiteral("; "));
            escaped.clear();
            continue;
        }
        if (m_file.changes() == changes) {
            if (plain)
                unexplained << where + QStringLiteral(" stores nothing ") + messagesSince(script, 0);
            continue;
        }
        for (const QString &o : scan(before, m_file.read(), plain ? &plainWrote : nullptr, plainWrote, where, messagesSince(script, 0)))
            if (!offences.contains(o))
                offences << o;
    }
    qcdrmode = 0;
    for (const QString &o : offences + unexplained)
        qWarning("%s", qPrintable(o));
    QVERIFY2(offences.isEmpty() && unexplained.isEmpty(),
             qPrintable(QStringLiteral("%1 wrong values stored (listed above)").arg(offences.size() + unexplained.size())));
}

// The counter's entry row filled by its picker from figures of four to six
// places (a retail, member and special price, the level, store-wide and
// class discounts, a trade-up price), with a warehouse's average cost of
// four places, stored as filled and with its price typed back as shown:
// the line is charged the figure the books give (what the scan charges),
// its sale books that price and the stock's own cost. A figure that moves
// is listed, not only one cut; so is a store that writes nothing.
void TestNumberBoxCrawl::counterEntryRow_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("tradeUp");
    QTest::addColumn<double>("figure");  // the price the books give
    const QString rule = QStringLiteral("update t_jbsz set QUANCHANGZHEKOU=1, ZHEKOULEIXING='%1', ZHEKOU=%2, "
                                        "ZHEKOULEIBIE='饮料'");
    QTest::newRow("retail price") << QString() << QString() << QString() << false << 3.1635;
    QTest::newRow("member price") << QString() << "C002" << "李四" << false << 2.9895;
    QTest::newRow("member level 95 %, in cents") << QString() << "C001" << "张三" << false << 3.01;
    QTest::newRow("store-wide 95 %") << rule.arg(1).arg(95) << QString() << QString() << false << 3.005325;
    QTest::newRow("class 85 %") << rule.arg(2).arg(85) << QString() << QString() << false << 2.688975;
    QTest::newRow("special") << QStringLiteral("insert into t_goods_cx_detail (goodsid, price, total, qstime, zztime, "
                                               "yx) values (1, 0.123456, 0, '2000-01-01 00:00:00', "
                                               "'2999-01-01 00:00:00', 1)")
                             << QString() << QString() << false << 0.123456;
    QTest::newRow("trade-up price")
        << QStringLiteral("insert into t_goods_price (goodsid, jgclid, jgcl, price) values (1, 9, '换购价', 1.2555);"
                          "update t_goods_info set hg=1, hgamount=0 where goodsid=1")
        << QString() << QString() << true << 1.2555;
}

void TestNumberBoxCrawl::counterEntryRow()
{
    QFETCH(QString, setup);
    QFETCH(QString, card);
    QFETCH(QString, member);
    QFETCH(bool, tradeUp);
    QFETCH(double, figure);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const double quantity = 1.2555, cost = 0.0049;  // 10,000 units valued 49.00
    m_form = QStringLiteral("TFrmLogin");
    m_mode = 0;
    m_tdb->folder().writeConfig(QStringLiteral("[SALE]\nJIAGECELUE=零售价\nQIYONGHUANGOU=1\nPINTS=0\nKAIQIANXIANG=0\n"));
    QStringList offences;
    for (bool typedBack : {false, true}) {
        const QString where = QStringLiteral("%1: %2").arg(tag, typedBack ? QStringLiteral("typed back as shown")
                                                                             : QStringLiteral("as filled"));
        fineFigures = true;
        QString error;
        QVERIFY2(freshShop(&error), qPrintable(error));
        fineFigures = false;
        QStringList rows = setup.split(';', Qt::SkipEmptyParts);
        rows << QStringLiteral("update t_store set total=10000, amount=49, price=0.0049 where goodsid=1 and store='仓库A'")
             << QStringLiteral("update t_stock set total=10000, amount=49, price=0.0049 where goodsid=1");
        for (const QString &sql : rows)
            Sql::exec(sql).finish();
        if (tradeUp)
            plantSlip();  // the trade-up needs a slip to reach its threshold
        const Cells before = m_file.read();
        Dialogs::Script script;
        std::unique_ptr<QDialog> screen(open(m_form, nullptr, 0));
        QVERIFY(screen);
        auto *price = screen->findChild<QLineEdit *>(QStringLiteral("cxclcdt2"));
        QVERIFY(price);
        if (!card.isEmpty()) {
            setChild<QLineEdit>(screen.get(), "cxtxtdt7", card);
            setChild<QLineEdit>(screen.get(), "cxtxtdt1", member);
        }
        if (tradeUp) {
            click(screen->findChild<QAbstractButton *>(QStringLiteral("rzbtbtn12")));
        } else {
            screen->findChild<QComboBox *>(QStringLiteral("cbb1"))->setCurrentIndex(4);  // 按[商品代号]精确查询
            setChild<QLineEdit>(screen.get(), "cxtxtdt4", QStringLiteral("1"));
            click(screen->findChild<QAbstractButton *>(QStringLiteral("btn4")));
        }
        QCoreApplication::processEvents();
        const QString shown = price->text();
        if (typedBack)
            typeOver(price, shown);
        typeOver(screen->findChild<QLineEdit *>(QStringLiteral("cxclcdt1")), QString::number(quantity));
        const qint64 lastLine = Sql::scalar(QStringLiteral("select coalesce(max(ID), 0) from t_sale")).toLongLong();
        click(screen->findChild<QAbstractButton *>(QStringLiteral("rzbtbtn7")));
        QCoreApplication::processEvents();
        QSqlQuery line = Sql::exec(QStringLiteral("select price, total, amount from t_sale where ID>:id and goodsid=1"),
                                   {{QStringLiteral("id"), lastLine}});
        if (!line.next()) {
            offences << QStringLiteral("%1: 加入零售单 (单价 \"%2\") stores nothing %3")
                            .arg(where, shown, messagesSince(script, 0));
            continue;
        }
        const double linePrice = line.value(0).toDouble(), lineAmount = line.value(2).toDouble();
        line.finish();
        const double amount = LineFigures::amount(quantity, figure);
        if (!(std::fabs(linePrice - figure) < 1e-9) || !(std::fabs(lineAmount - amount) < 1e-9))
            offences << QStringLiteral("%1: 单价 shown \"%2\": t_sale %3 × %4 = %5 where the books give %6 × %4 = %7")
                            .arg(where, shown)
                            .arg(linePrice, 0, 'g', 15)
                            .arg(quantity, 0, 'g', 15)
                            .arg(lineAmount, 0, 'g', 15)
                            .arg(figure, 0, 'g', 15)
                            .arg(amount, 0, 'g', 15);

        // The sale of the slip (no trade-up offered at it).
        Sql::exec(QStringLiteral("update t_goods_info set hg=0")).finish();
        const int said = script.shown.size();
        QTest::keyClick(screen->focusWidget() ? screen->focusWidget() : screen.get(), Qt::Key_F8);
        QCoreApplication::processEvents();
        // The line's price, amount and cost, and what the warehouse is
        // valued at after every line of the goods the sale holds was sold at
        // its cost.
        QSqlQuery sold = Sql::exec(QStringLiteral("select d.price, d.amount, d.cb, s.amount, (select sum(total) from "
                                                  "t_bill_detail x where x.bseqid=d.bseqid and x.goodsid=1) from t_bill_detail d, t_store s "
                                                  "where d.goodsid=1 and d.total=:q and s.goodsid=1 and s.store='仓库A'"),
                                   {{QStringLiteral("q"), quantity}});
        if (!sold.next()) {
            offences << QStringLiteral("%1: 零售结算 stores nothing %2").arg(where, messagesSince(script, said));
            continue;
        }
        const double bookedPrice = sold.value(0).toDouble(), booked = sold.value(1).toDouble(),
                     bookedCost = sold.value(2).toDouble(), stockValue = sold.value(3).toDouble(),
                     soldUnits = sold.value(4).toDouble();
        sold.finish();
        const double lineCost = RoundTo6(quantity * cost);
        const double valueLeft = RoundTo6(49 - RoundTo6(soldUnits * cost));
        if (!(std::fabs(bookedPrice - figure) < 1e-9) || !(std::fabs(booked - amount) < 1e-9))
            offences << QStringLiteral("%1: the sale books %2 × %3 = %4 where the books give %5 × %3 = %6")
                            .arg(where)
                            .arg(bookedPrice, 0, 'g', 15)
                            .arg(quantity, 0, 'g', 15)
                            .arg(booked, 0, 'g', 15)
                            .arg(figure, 0, 'g', 15)
                            .arg(amount, 0, 'g', 15);
        if (!(std::fabs(bookedCost - lineCost) < 1e-9) || !(std::fabs(stockValue - valueLeft) < 1e-6))
            offences << QStringLiteral("%1: the sale's cost %2 leaves 仓库A valued %3 where %4 units at %5 cost %6 "
                                       "and leave %7")
                            .arg(where)
                            .arg(bookedCost, 0, 'g', 15)
                            .arg(stockValue, 0, 'g', 15)
                            .arg(quantity, 0, 'g', 15)
                            .arg(cost, 0, 'g', 15)
                            .arg(lineCost, 0, 'g', 15)
                            .arg(valueLeft, 0, 'g', 15);
        const Cells after = m_file.read();
        const QString messages = messagesSince(script, 0);
        for (const QString &o : scan(before, after, nullptr, Written(), where, messages) + cutFigures(before, after, where))
            if (!offences.contains(o))
                offences << o;
        screen.reset();
    }
    QFile::remove(m_tdb->folder().filePath(QStringLiteral("config.ini")));
    m_form.clear();
    for (const QString &o : offences)
        qWarning("%s", qPrintable(o));
    QVERIFY2(offences.isEmpty(), qPrintable(QStringLiteral("%1 offences (listed above)").arg(offences.size())));
}

// The books a document's picker takes its figures from, with four to six
// places: goods 1 holds 10,000 units valued 49.00 in 仓库A (an average cost
// of 0.0049), was last bought at 4.2525, and came in on a receipt line of
// 1.2555 units (the price adjustment's picker lists it).
void plantFineBooks()
{
    const QStringList rows = {
        "update t_store set total=10000, amount=49, price=0.0049 where goodsid=1 and store='仓库A'",
        "update t_stock set total=(select sum(total) from t_store where goodsid=1), "
        "amount=(select sum(amount) from t_store where goodsid=1), price=0.0049 where goodsid=1",
        "update t_packno set zjjj=4.2525 where goodsid=1",
        "insert into t_bill_detail (bseqid, ywlx, fsrq, czrq, goodsid, companyid, price, total, amount, store, userid, "
        "jbrid) values (900, '购进入库', '2024-01-02 00:00:00', '2024-01-02 10:00:00', 1, 2, 5.1635, 1.2555, 6.48, "
        "'仓库A', 1, 2)",
    };
    for (const QString &sql : rows)
        Sql::exec(sql).finish();
}

// What is said of a figure: its shortest text.
QString figureSaid(double v)
{
    return QString::number(v, 'g', 15);
}

// One document form, its picker's strategy, the figure the pick takes from
// the books (a statement on the fine books) and where it lands: the box,
// the line's column; the quantity typed, or the price where the pick
// writes the quantity; whether the line moves stock at its average cost.
void TestNumberBoxCrawl::everyDocumentFilledByPicker_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("strategy");  // the strategy combo's item; "默认最后一次进价": that box ticked
    QTest::addColumn<QString>("books");     // the figure the pick takes
    QTest::addColumn<QString>("box");       // the box it fills
    QTest::addColumn<QString>("column");    // the line's column it fills
    QTest::addColumn<QString>("typed");     // typed into the other of quantity and price
    QTest::addColumn<bool>("atCost");       // the line moves goods 1 of 仓库A at its average cost
    const QString average = QStringLiteral("select price from t_store where goodsid=1 and store='仓库A'");
    const QString latest = QStringLiteral("select zjjj from t_packno where goodsid=1");
    const QString retail = QStringLiteral("select price from t_goods_price where goodsid=1 and jgcl='零售价'");
    const QString member = QStringLiteral("select price from t_goods_price where goodsid=1 and jgcl='会员价'");
    const QString received = QStringLiteral("select total from t_bill_detail where goodsid=1 and ywlx='购进入库'");
    QTest::newRow("Tt_yd_ck 平均成本价, the whole stock")
        << "Tt_yd_ck" << "平均成本价" << average << "cxclcdt2" << "price" << "10000" << true;
    QTest::newRow("Tt_yd_ck 最近进价") << "Tt_yd_ck" << "最近进价" << latest << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_yd_rk 平均成本价, the stock again")
        << "Tt_yd_rk" << "平均成本价" << average << "cxclcdt2" << "price" << "10000" << true;
    QTest::newRow("Tt_yd_rk 最近进价") << "Tt_yd_rk" << "最近进价" << latest << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_sale_ck 零售价") << "Tt_sale_ck" << "零售价" << retail << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_sale_ck 会员价") << "Tt_sale_ck" << "会员价" << member << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_sale_th 零售价") << "Tt_sale_th" << "零售价" << retail << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_sale_th 会员价") << "Tt_sale_th" << "会员价" << member << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_buy_th 默认最后一次进价")
        << "Tt_buy_th" << "默认最后一次进价" << latest << "cxclcdt2" << "price" << "3" << false;
    QTest::newRow("Tt_bill_zk received quantity")
        << "Tt_bill_zk" << "" << received << "cxclcdt1" << "total" << "0.5" << false;
}

void TestNumberBoxCrawl::everyDocumentFilledByPicker()
{
    QFETCH(QString, form);
    QFETCH(QString, strategy);
    QFETCH(QString, books);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(bool, atCost);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    m_form.clear();  // no stage of the box crawl: the pickers fill the form
    m_box.clear();
    fineFigures = true;
    QString error;
    const bool fresh = freshShop(&error);
    fineFigures = false;
    QVERIFY2(fresh, qPrintable(error));
    plantFineBooks();
    const double figure = Sql::scalar(books).toDouble();
    const QString shown = figureSaid(figure);
    const auto stockOf = [](const QString &table) {
        QSqlQuery q = Sql::exec(QStringLiteral("select total, amount, price from %1 where goodsid=1%2")
                                    .arg(table, table == QLatin1String("t_store") ? QStringLiteral(" and store='仓库A'")
                                                                                  : QString()));
        return q.next() ? QVector<double>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()}
                        : QVector<double>{0, 0, 0};
    };
    const QVector<double> storeBefore = stockOf(QStringLiteral("t_store"));
    const Cells before = m_file.read();
    const qint64 linesBefore = Sql::scalar(QStringLiteral("select count(*) from t_bill_detail")).toLongLong();
    Dialogs::Script script;
    m_modalLoops.clear();
    const bool keep = keepNumberBoxes;
    keepNumberBoxes = true;  // the header's fill leaves the boxes the pick filled
    extraNumberBoxes.clear();
    std::unique_ptr<QDialog> dialog(open(form, nullptr, 0));
    QVERIFY(dialog);
    QStringList offences;
    auto said = [&script](int from) { return messagesSince(script, from); };

    // The operator names the warehouse and the strategy and fills the
    // header as an operator fills it (pickers pick their first row), then
    // looks the goods up by its code: the picker's first row is goods 1 in
    // 仓库A.
    if (auto *warehouse = dialog->findChild<QComboBox *>(QStringLiteral("cbb1")))
        warehouse->setEditText(QStringLiteral("仓库A"));
    if (strategy == QStringLiteral("默认最后一次进价")) {
        if (auto *tick = dialog->findChild<QCheckBox *>(QStringLiteral("cxchckbx2")))
            tick->setChecked(true);
    } else if (!strategy.isEmpty()) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cbb2"));
        QVERIFY2(combo, "no strategy combo");
        const int item = combo->findText(strategy);
        combo->setCurrentIndex(item);
        if (item < 0)
            combo->setEditText(strategy);
    }
    int serial = 0;
    fillAroundBox(dialog.get(), NumberBox(), &serial, true);
    keepNumberBoxes = keep;
    dialog->findChild<QComboBox *>(QStringLiteral("cbb3"))->setCurrentIndex(DocumentForms::GoodsKeyMode);
    QLineEdit *code = dialog->findChild<QLineEdit *>(QStringLiteral("cxtxtdt4"));
    code->setFocus();
    code->selectAll();
    typeKeys(code, QStringLiteral("1"));
    QTest::keyClick(code, Qt::Key_Return);
    QCoreApplication::processEvents();
    QLineEdit *filled = dialog->findChild<QLineEdit *>(box);
    QVERIFY(filled);
    const TypedNumber inBox = TypedNumber::read(filled->text(), 12, Cents::largestAmount);
    if (!inBox.ok() || inBox.value != RoundTo6(figure))
        offences << QStringLiteral("%1: the pick shows \"%2\" in %3 for the books' %4 %5")
                        .arg(tag, filled->text(), box, shown, said(0));

    // The other figure typed, the line added and the document approved.
    QLineEdit *other = dialog->findChild<QLineEdit *>(box == QLatin1String("cxclcdt1") ? QStringLiteral("cxclcdt2")
                                                                                        : QStringLiteral("cxclcdt1"));
    typeOver(other, typed);
    const QString scratch = DocumentForms::info(form)->scratch;
    int from = script.shown.size();
    for (QAbstractButton *b : storingButtonsSaying(dialog.get(), {QStringLiteral("加入")}))
        click(b);
    QCoreApplication::processEvents();
    QSqlQuery line = Sql::exec(QStringLiteral("select %1 from %2 where goodsid=1").arg(column, scratch));
    if (!line.next()) {
        offences << QStringLiteral("%1: adding the line wrote nothing %2").arg(tag, said(from));
    } else if (line.value(0).toDouble() != RoundTo6(figure)) {
        offences << QStringLiteral("%1: the line's %2 is %3 for the books' %4")
                        .arg(tag, column, figureSaid(line.value(0).toDouble()), shown);
    }
    line.finish();
    const QString typedColumn = column == QLatin1String("price") ? QStringLiteral("total") : QStringLiteral("price");
    const QVariant typedStored =
        Sql::scalar(QStringLiteral("select %1 from %2 where goodsid=1").arg(typedColumn, scratch));
    if (typedStored.isValid() && typedStored.toDouble() != typed.toDouble())
        offences << QStringLiteral("%1: the line's %2 is %3 where %4 was typed")
                        .arg(tag, typedColumn, figureSaid(typedStored.toDouble()), typed);
    from = script.shown.size();
    for (QAbstractButton *b : storingButtonsSaying(dialog.get(), {QStringLiteral("审核")}))
        if (dialog->isVisible() && b->isEnabled())
            click(b);
    QCoreApplication::processEvents();
    const QString messages = said(from);
    QSqlQuery posted = Sql::exec(QStringLiteral("select abs(%1) from t_bill_detail where goodsid=1 and ID>%2 "
                                                "and ywlx<>'购进入库'")
                                     .arg(column)
                                     .arg(linesBefore));
    if (!posted.next()) {
        offences << QStringLiteral("%1: the approval wrote nothing %2").arg(tag, messages);
    } else if (posted.value(0).toDouble() != RoundTo6(figure)) {
        offences << QStringLiteral("%1: the posted line's %2 is %3 for the books' %4 %5")
                        .arg(tag, column, figureSaid(posted.value(0).toDouble()), shown, messages);
    }
    posted.finish();

    // At the average cost the stock's own value moves: the average stays,
    // and a warehouse emptied holds no value.
    QStringList emptied;
    if (atCost) {
        for (const QString &table : {QStringLiteral("t_store"), QStringLiteral("t_stock")}) {
            const QVector<double> now = stockOf(table);
            if (now.at(0) == 0)
                emptied << table;
            if (now.at(0) == 0 ? now.at(1) != 0 : now.at(2) != storeBefore.at(2))
                offences << QStringLiteral("%1: %2 of goods 1 moved from %3 units valued %4 at %5 to %6 valued %7 at %8 %9")
                                .arg(tag, table, figureSaid(storeBefore.at(0)), figureSaid(storeBefore.at(1)),
                                     figureSaid(storeBefore.at(2)), figureSaid(now.at(0)), figureSaid(now.at(1)),
                                     figureSaid(now.at(2)), messages);
        }
    }
    const QString where = tag + QStringLiteral(": saved as its picker filled it");
    const Cells after = m_file.read();
    for (const QString &o : scan(before, after, nullptr, Written(), where, messages) + cutFigures(before, after, where)) {
        // The unit cost an emptied row keeps is the posting's own rule, held
        // by its tests; here the row's quantity and value are checked.
        bool emptiedCost = false;
        for (const QString &table : emptied)
            emptiedCost = emptiedCost || o.startsWith(where + QStringLiteral(": ") + table + QStringLiteral(".price "));
        if (!emptiedCost && !offences.contains(o))
            offences << o;
    }
    dialog.reset();
    QVERIFY2(m_modalLoops.isEmpty(), qPrintable(QStringLiteral("modal loops: ") + m_modalLoops.join(", ")));
    for (const QString &o : offences)
        qWarning("%s", qPrintable(o));
    QVERIFY2(offences.isEmpty(), qPrintable(QStringLiteral("%1 figures moved or saves that wrote nothing (listed above)")
                                                .arg(offences.size())));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestNumberBoxCrawl test;
    // Every offence is listed, however many there are.
    QStringList args = app.arguments();
    // "-part i/n": only every n-th form from the i-th, so that the crawl
    // runs as n tests side by side.
    const int part = args.indexOf(QStringLiteral("-part"));
    if (part > 0 && part + 1 < args.size()) {
        crawlPart = args.at(part + 1).section('/', 0, 0).toInt();
        crawlParts = qMax(1, args.at(part + 1).section('/', 1, 1).toInt());
        args.removeAt(part + 1);
        args.removeAt(part);
    }
    args << QStringLiteral("-maxwarnings") << QStringLiteral("0");
    return QTest::qExec(&test, args);
}
#include "tst_numberboxcrawl.moc"
