/*
 * Reads and writes the shop-wide settings row of t_jbsz and this workstation's config.ini keys.
 * One table of Column entries ties each t_jbsz column name to a ShopSettings member and its kind.
 * read() and saveColumns both go through that table, so a column added there is read and can be
 * saved with no other change. CounterOptions::read fills its fields from several config.ini
 * sections, falling back to built-in defaults. The colour and shop-name writers save to config.ini
 * and tell the operator when a write fails.
 */
#include "pos/shopsettings.h"

#include "app/fmain.h"
#include "app/shopname.h"
#include "common/passwords.h"
#include "common/sharedroutines.h"
#include "platform/config.h"
#include "platform/sqlexec.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// One column of t_jbsz and the member that holds it.
struct Column
{
    // Kind says which of the four member pointers below is set; the helper functions that follow
    // set exactly that one and leave the other three null, and the switches in read() and
    // saveColumns dereference only the pointer that matches the kind.
    enum Kind { Flag, Number, Integer, Text };
    const char *name;
    Kind kind;
    bool ShopSettings::*flag = nullptr;
    double ShopSettings::*number = nullptr;
    int ShopSettings::*integer = nullptr;
    QString ShopSettings::*text = nullptr;
};

Column flag(const char *name, bool ShopSettings::*m) { return {name, Column::Flag, m, nullptr, nullptr, nullptr}; }
Column number(const char *name, double ShopSettings::*m) { return {name, Column::Number, nullptr, m, nullptr, nullptr}; }
Column integer(const char *name, int ShopSettings::*m) { return {name, Column::Integer, nullptr, nullptr, m, nullptr}; }
Column text(const char *name, QString ShopSettings::*m) { return {name, Column::Text, nullptr, nullptr, nullptr, m}; }

// Built once on the first call and returned by reference, so the addresses of its elements never
// change; byName in read() and findColumn hand out pointers into it that stay valid for the rest
// of the program.
const QVector<Column> &table()
{
    using S = ShopSettings;
    static const QVector<Column> columns = {
        text("DAYINJI", &S::printerName),
        flag("BINGKOU", &S::parallelReceipt),
        text("BINGKOUJIEKOU", &S::parallelPort),
        flag("USBKOU", &S::usbReceipt),
        text("USBKOUJIEKOU", &S::usbPort),
        flag("QIANXIANGJIEKOUONE", &S::drawerOnPrinter),
        flag("QIANXIANGJIEKOUTWO", &S::drawerOnPort),
        text("QIANXIANGJIEKOU", &S::drawerPort),
        text("QIANXIANGMIMA", &S::drawerPassword),
        number("QIANXIANGYUE", &S::drawerBalance),
        integer("JZBSEQID", &S::lastHandedOver),
        flag("QIYONGGUXIAN", &S::displayEnabled),
        text("GUXIANJIEKOU", &S::displayPort),
        text("BOTELV", &S::displayRate),
        flag("YUNYINNAN", &S::maleVoice),
        flag("YUNYINNV", &S::femaleVoice),
        text("YUNYINWEISHU", &S::voiceDecimals),
        flag("TIAOMAQIANG", &S::scannerMode),
        flag("ZHENGDAN", &S::wholeSlipPoints),
        number("ZHENGDANJIFEN", &S::yuanPerPoint),
        number("ZHENGDANBEISHU", &S::wholeSlipMultiplier),
        flag("DANPIN", &S::perGoodsPoints),
        number("DANPINBEISHU", &S::perGoodsMultiplier),
        text("TAITOUONE", &S::header1),
        text("TAITOUTWO", &S::header2),
        text("YEWEIONE", &S::footer1),
        text("YEWEITWO", &S::footer2),
        text("YEWEITHREE", &S::footer3),
        text("YEWEIFOUR", &S::footer4),
        text("ZOUZHI", &S::feed),
        flag("BSEQID", &S::printNumber),
        flag("ZHERANG", &S::showAllowance),
        flag("YOUHUI", &S::showSaving),
        text("DANWEIMINGCHEN", &S::companyName),
        text("ADDRESS", &S::address),
        text("FUZEREN", &S::personInCharge),
        text("DIANHUA", &S::telephone),
        text("CHUANZHEN", &S::fax),
        text("KAIHUHANG", &S::bank),
        text("KAIHUZHANGHAO", &S::bankAccount),
        text("KAIHUMINGCHENG", &S::accountName),
        flag("QUANCHANGZHEKOU", &S::storeWideDiscount),
        text("ZHEKOULEIXING", &S::discountKind),
        integer("ZHEKOU", &S::discountPercent),
        text("ZHEKOULEIBIE", &S::discountClass),
    };
    return columns;
}

// A linear, case-insensitive search, so a caller may write "dayinji" for "DAYINJI". It returns
// nullptr for a name the table lacks, which saveColumns turns into an SqlError.
const Column *findColumn(const QString &name)
{
    for (const Column &c : table())
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

// The config.ini section names: Sale is the [SALE] section that CounterOptions::read reads its
// cashier and return flags from; Quiv is [DATAQUIV], which holds the title and startup keys and is
// written by SetShopName.
const char *const Sale = "SALE";
const char *const Quiv = "DATAQUIV";

// One byte of a colour key: an empty key gives the section's default.
int colourByte(const IniFile &ini, const char *section, const char *key, int empty)
{
    const QString text = ini.readString(QLatin1String(section), QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return empty;
    // Text that does not parse as an integer also falls back to the default, while a number
    // outside a byte is clamped: "300" gives 255 and "-5" gives 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? qBound(0, value, 255) : empty;
}

bool rememberColour(const char *section, const QColor &colour, QWidget *parent)
{
    IniFile ini = Config::ini();
    const QString s = QLatin1String(section);
    // The three writes run in order, and && stops at the first failure, so saveFailed reports once
    // and the later bytes of the colour are not attempted.
    if (ini.writeString(s, QStringLiteral("HONGSE"), QString::number(colour.red()))
        && ini.writeString(s, QStringLiteral("LVSE"), QString::number(colour.green()))
        && ini.writeString(s, QStringLiteral("LANGSE"), QString::number(colour.blue())))
        return true;
    Config::saveFailed(parent);
    return false;
}

} // namespace

ShopSettings ShopSettings::read(const QSqlDatabase &db)
{
    ShopSettings s;
    // The first row by rowid is the same row that saveColumns updates through min(rowid), so a
    // settings write is what the next read sees.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from t_jbsz order by rowid limit 1"));
    // With no row the default-constructed object is returned and hasRow stays false, which
    // passwordMatches relies on to refuse every entry.
    if (!q.next())
        return s;
    s.hasRow = true;
    // Each column of the row is matched by name once (in any case, as
    // QSqlRecord matches names); a column an older file lacks reads as empty.
    static const QHash<QString, const Column *> byName = [] {
        QHash<QString, const Column *> h;
        for (const Column &c : table())
            h.insert(QString::fromLatin1(c.name).toLower(), &c);
        return h;
    }();
    const QSqlRecord record = q.record();
    for (int index = 0; index < record.count(); ++index) {
        // Both sides are lowercased before the lookup, so a column the table does not know is
        // skipped and a known column keeps its default when the row lacks it.
        const Column *column = byName.value(record.fieldName(index).toLower());
        if (!column)
            continue;
        const Column &c = *column;
        const QVariant v = q.value(index);
        switch (c.kind) {
        // Any nonzero integer counts as on; NULL and text that is not a number read as 0 and
        // therefore off.
        case Column::Flag: s.*c.flag = v.toInt() != 0; break;
        case Column::Number: s.*c.number = v.toDouble(); break;
        case Column::Integer: s.*c.integer = v.toInt(); break;
        case Column::Text: s.*c.text = v.toString(); break;
        }
    }
    q.finish();
    return s;
}

QStringList ShopSettings::columns()
{
    QStringList out;
    for (const Column &c : table())
        out << QString::fromLatin1(c.name);
    return out;
}

// Every name in these tab lists must also be in table(); otherwise saveColumns throws when the
// dialog saves that tab.
QStringList ShopSettings::cashierColumns()
{
    return names({"DAYINJI", "BINGKOU", "BINGKOUJIEKOU", "USBKOU", "USBKOUJIEKOU", "QIYONGGUXIAN", "QIANXIANGJIEKOU",
                  "QIANXIANGJIEKOUONE", "QIANXIANGJIEKOUTWO", "GUXIANJIEKOU", "BOTELV", "YUNYINNAN", "YUNYINNV",
                  "YUNYINWEISHU", "ZHENGDAN", "DANPIN", "ZHENGDANJIFEN", "ZHENGDANBEISHU", "DANPINBEISHU",
                  "TIAOMAQIANG"});
}

QStringList ShopSettings::receiptColumns()
{
    return names({"ZOUZHI", "TAITOUONE", "TAITOUTWO", "YEWEIONE", "YEWEITWO", "YEWEITHREE", "YEWEIFOUR", "BSEQID",
                  "YOUHUI", "ZHERANG"});
}

QStringList ShopSettings::companyColumns()
{
    return names({"DANWEIMINGCHEN", "ADDRESS", "FUZEREN", "DIANHUA", "CHUANZHEN", "KAIHUHANG", "KAIHUZHANGHAO",
                  "KAIHUMINGCHENG"});
}

QStringList ShopSettings::passwordColumns() { return names({"QIANXIANGMIMA"}); }

void ShopSettings::saveColumns(const QSqlDatabase &db, const QStringList &columns) const
{
    QStringList assignments;
    QStringList placeholders;
    QVariantMap params;
    // For each requested column this builds a named parameter v0, v1, and so on, an assignment
    // "NAME=:vN" for the update and a placeholder ":vN" for the insert. The SQL uses the spelling
    // from the table, not the caller's.
    for (int i = 0; i < columns.size(); ++i) {
        const Column *c = findColumn(columns.at(i));
        if (!c)
            throw SqlError(QStringLiteral("设置表没有列 %1").arg(columns.at(i)), QStringLiteral("t_jbsz"));
        const QString param = QStringLiteral("v%1").arg(i);
        QVariant value;
        switch (c->kind) {
        // Flags are stored as 1 or 0, matching read(), which treats any nonzero value as on.
        case Column::Flag: value = (this->*c->flag) ? 1 : 0; break;
        case Column::Number: value = this->*c->number; break;
        case Column::Integer: value = this->*c->integer; break;
        case Column::Text: value = this->*c->text; break;
        }
        params.insert(param, value);
        assignments << QStringLiteral("%1=:%2").arg(QLatin1String(c->name), param);
        placeholders << QLatin1Char(':') + param;
    }
    QStringList columnNames;
    // Each name has already passed findColumn in the loop above, so the dereference here never
    // meets nullptr.
    for (const QString &name : columns)
        columnNames << QString::fromLatin1(findColumn(name)->name);

    Sql::Transaction tx(db);
    // The row count and the write share one transaction, so the choice between inserting and
    // updating is made on the table as it is written.
    const bool empty = Sql::scalar(db, QStringLiteral("select count(*) from t_jbsz")).toInt() == 0;
    if (empty) {
        // On an empty table, an empty column list still appends a row of defaults so that later
        // reads find one; on a table that already has a row, an empty list writes nothing.
        if (columns.isEmpty())
            Sql::exec(db, QStringLiteral("insert into t_jbsz default values"));
        else
            Sql::exec(db, QStringLiteral("insert into t_jbsz (%1) values (%2)")
                              .arg(columnNames.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                      params);
    } else if (!columns.isEmpty()) {
        Sql::exec(db, QStringLiteral("update t_jbsz set %1 where rowid=(select min(rowid) from t_jbsz)")
                          .arg(assignments.join(QStringLiteral(", "))),
                  params);
    }
    tx.commit();
}

void ShopSettings::setDrawerPassword(const QString &typed)
{
    // Trimming here and in passwordMatches means spaces typed around the password neither change
    // the stored hash nor cause a mismatch.
    drawerPassword = Passwords::hash(typed.trimmed());
}

bool ShopSettings::passwordMatches(const QString &typed) const
{
    // With no settings row this is false whatever is typed, even when drawerPassword is empty.
    return hasRow && Passwords::verify(drawerPassword, typed.trimmed());
}

CounterOptions CounterOptions::read()
{
    CounterOptions o;
    const IniFile ini = Config::ini();
    // Without config.ini every field keeps its initializer and fileExists stays false, which
    // speechOn() checks.
    if (!ini.fileExists())
        return o;
    o.fileExists = true;
    const QString sale = QLatin1String(Sale);
    // Every flag read through flagOf is on when its key is absent, matching the true initializers
    // in the header.
    auto flagOf = [&](const char *key) { return ini.readBool(sale, QLatin1String(key), true); };
    auto textOf = [&](const char *key) { return ini.readString(sale, QLatin1String(key)); };

    o.printReceipt = flagOf("PINTS");
    o.speak = flagOf("YUNYIN");
    o.openDrawer = flagOf("KAIQIANXIANG");
    o.posSlip = flagOf("PINTSDY1");
    o.templateSlip = flagOf("PINTSDY2");
    o.searchMode = textOf("CHAXUN");
    o.priceStrategy = textOf("JIAGECELUE");
    o.tradeUp = flagOf("QIYONGHUANGOU");
    o.maleVoice = flagOf("YUNYINNAN");
    o.femaleVoice = flagOf("YUNYINNV");
    o.voiceDecimals = textOf("YUNYINWEISHU");
    // An empty or missing YUNYINWEISHU becomes "1", the same value as the header's initializer.
    if (o.voiceDecimals.isEmpty())
        o.voiceDecimals = QStringLiteral("1");

    o.returnPrintReceipt = flagOf("THPINTS");
    o.returnSpeak = flagOf("THYUNYIN");
    o.returnOpenDrawer = flagOf("THKAIQIANXIANG");
    o.returnPosSlip = flagOf("THPINTSTHDY1");
    o.returnTemplateSlip = flagOf("THPINTSTHDY2");
    o.returnSearchMode = textOf("THCHAXUN");
    o.returnPriceStrategy = textOf("THJIAGECELUE");

    // An empty key gives white for the background and black for the text, one byte at a time, so a
    // section with only HONGSE set still yields a complete colour.
    o.background = QColor(colourByte(ini, "YANSE", "HONGSE", 255), colourByte(ini, "YANSE", "LVSE", 255),
                          colourByte(ini, "YANSE", "LANGSE", 255));
    o.text = QColor(colourByte(ini, "ZTYANSE", "HONGSE", 0), colourByte(ini, "ZTYANSE", "LVSE", 0),
                    colourByte(ini, "ZTYANSE", "LANGSE", 0));

    const QString quiv = QLatin1String(Quiv);
    o.title = ini.readString(quiv, QStringLiteral("POSBIAOTI"));
    // A DANWEIMINGCHENG value that does not decode makes ReadShopName throw Base64Error; the name
    // is then left empty instead of aborting the read.
    try {
        o.shopName = ReadShopName();
    } catch (const Base64Error &) {
        o.shopName.clear();
    }
    o.startupAlarms = ini.readBool(quiv, QStringLiteral("KAIJITIXING"), true);
    o.printTemplates = ini.readBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true);
    return o;
}

bool CounterOptions::rememberBackground(const QColor &colour, QWidget *parent)
{
    return rememberColour("YANSE", colour, parent);
}

bool CounterOptions::rememberText(const QColor &colour, QWidget *parent)
{
    return rememberColour("ZTYANSE", colour, parent);
}

bool SetShopName(const QString &name, QWidget *parent)
{
    // POSBIAOTI is written first; if it fails, Config::remember has reported it and the encoded
    // name is not attempted, so the two keys are never both half-written.
    if (!Config::remember(QLatin1String(Quiv), QStringLiteral("POSBIAOTI"), name, parent))
        return false;
    if (!WriteShopName(name)) {
        Config::saveFailed(parent);
        return false;
    }
    // t_main may be null when no main window exists; the caption is refreshed only after both keys
    // are saved.
    if (t_main)
        t_main->showShopTitle();
    return true;
}
