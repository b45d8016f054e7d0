/*
 * Describes the whole main menu as one table of Items, built once on first use. Each item carries
 * a group key, an object name, a caption and the buttons that trigger it too. Most items open a
 * form by name after an optional rights check, writing a value into a named caller mode first. The
 * others run fixed actions: relogin, the rights editor, web pages, a calculator or a text editor.
 * Lookups by menu object name or by button object name return pointers into the static table.
 * isLive decides from the form registry whether an item is usable, and open carries it out.
 */
#include "app/mainmenu.h"

#include "app/callermodes.h"
#include "app/makerservices.h"

namespace MainMenu {

namespace {

using W = Rights::Wording;
// Short aliases for the two Wording values that the table rows pass.
constexpr W A = W::A;
constexpr W B = W::B;

// Converts a UTF-8 literal, so the non-ASCII captions and group titles become correct QStrings.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A guarded (or, with an empty right, unguarded) opener of a form.
Item form(const char *group, const char *name, const char *caption, const char *right, W wording,
          const char *formName, const char *mode = "", int value = 0, QVector<Button> buttons = {})
{
    // Mode and value default to empty and zero; open() writes the value only when the mode name is
    // non-empty, so the zero default is never stored.
    Item i;
    i.group = u(group);
    i.objectName = u(name);
    i.caption = u(caption);
    i.right = u(right);
    // The wording is passed with the right to Rights::require when the item is opened.
    i.wording = wording;
    i.form = u(formName);
    i.modeName = u(mode);
    i.modeValue = value;
    i.action = Action::OpenForm;
    i.buttons = std::move(buttons);
    return i;
}

Item special(const char *group, const char *name, const char *caption, Action action,
             QVector<Button> buttons = {})
{
    // Right, form and mode stay empty, so open() and isLive decide by the action alone.
    Item i;
    i.group = u(group);
    i.objectName = u(name);
    i.caption = u(caption);
    i.action = action;
    i.buttons = std::move(buttons);
    return i;
}

Item separator(const char *group)
{
    // A separator has no object name, which is why find() refuses an empty name rather than
    // matching the first separator.
    Item i;
    i.group = u(group);
    i.action = Action::Separator;
    return i;
}

Button b(const char *name, const char *caption)
{
    return {u(name), u(caption)};
}

QVector<Item> buildItems()
{
    // One item may carry several buttons (N200 has btn19 and btn3), and itemOfButton maps any of
    // them back to it. Items with an empty right, such as N101 and N612, open without a rights
    // check.
    QVector<Item> v;
    // [A]系统维护
    v << special("N1", "N100", "用户登录", Action::Relogin, {b("btn2", "登录"), b("btn79", "更换操作员")})
      << form("N1", "N101", "修改密码", "", A, "Tt_mm", "", 0, {b("btn1", "口令"), b("btn78", "修改口令")})
      << form("N1", "N113", "员工考勤", "员工考勤", B, "Tt_ygkq")
      << separator("N1")
      << form("N1", "N103", "商品信息", "商品信息", A, "Tt_goods_info", "goodsinfomode", 2, {b("btn34", "商品信息")})
      << form("N1", "N111", "会员管理", "会员管理", A, "Tt_member", "membermode", 1, {b("btn35", "会员管理")})
      << form("N1", "N109", "客户管理", "客户管理", A, "Tt_company_info", "companyinfomode", 2, {b("btn33", "客户管理")})
      << form("N1", "N104", "仓库维护", "仓库维护", A, "Tt_flwh", "flwhmode", 2, {b("btn7", "仓库维护")})
      << form("N1", "N105", "用户管理", "用户维护", A, "Tt_user_info", "userinfomode", 2, {b("btn31", "用户管理")});
    {
        // Built with form() so it keeps its right and form name, which isLive checks against the
        // registry. Its action is then switched so that open() calls Rights::openRightsEditor
        // instead of opening the form by name.
        Item rights = form("N1", "N112", "权限管理", "权限管理", A, "Tt_user_qx");
        rights.action = Action::RightsEditor;
        v << rights;
    }
    v << form("N1", "N410", "条码标签打印", "条码标签打印", B, "Tt_tmdy")
      << separator("N1")
      << form("N1", "N110", "基础设置", "基础设置", A, "Tt_jcsz", "", 0, {b("btn29", "基础设置")})
      << form("N1", "N115", "数据(Excel)导入", "数据导入", B, "Tt_qcdr", "qcdrmode", 1)
      << form("N1", "N107", "备份恢复", "备份恢复", A, "Tt_bfhf", "", 0, {b("btn30", "备份恢复")})
      << form("N1", "N108", "数据初始化", "数据初始化", A, "Tt_csh", "", 0, {b("btn32", "数据初始化")});

    // [B]采购业务
    v << form("N2", "N203", "采购订单", "采购订单", A, "Tt_buy_dd", "", 0, {b("btn81", "采购订单")})
      << separator("N2")
      << form("N2", "N200", "采购入库", "采购入库", A, "Tt_buy_rk", "", 0, {b("btn19", "采购入库"), b("btn3", "采购入库")})
      << form("N2", "N201", "采购退货", "采购退货", A, "Tt_buy_th", "", 0, {b("btn21", "采购退货")})
      << separator("N2")
      << form("N2", "N206", "采购调价", "采购调价", B, "Tt_bill_zk", "", 0, {b("btn109", "采购调价")})
      << form("N2", "N205", "新增入库", "直接入库", A, "Tt_goods_wh", "goodswhmode", 5, {b("btn94", "新增入库"), b("btn86", "新增入库")});

    // [C]销售业务
    v << form("N3", "N303", "零售(POS)出库", "零售出库", A, "TFrmLogin", "", 0, {b("btn39", "POS零售"), b("btn48", "POS零售")})
      << form("N3", "N309", "零售(POS)退回", "零售退回", B, "Tt_sale_ls_th", "salelsthmode", 1, {b("btn49", "POS零售退回")})
      << form("N3", "N312", "POS钱箱款出入", "钱箱款出入", B, "Tt_qxjb")
      << form("N3", "N409", "促销维护(特价捆绑)", "促销维护", A, "Tt_cfkb", "cfkbmode", 1)
      << separator("N3")
      << form("N3", "N305", "零售(POS)日统计", "零售日统计", B, "Tt_rxs_ls_detail", "", 0, {b("btn47", "日零售汇总"), b("btn61", "[零售日汇总]")})
      << form("N3", "N306", "收银日汇总", "收银日汇总", B, "Tt_sy_rhz", "", 0, {b("btn76", "[收银日汇总]")})
      << form("N3", "N307", "收银员收银汇总", "收银员收银汇总", B, "Tt_syy_hz", "", 0, {b("btn77", "[收银员收银汇总]")})
      << separator("N3")
      << form("N3", "N519", "销售订单", "销售订单", A, "Tt_sale_dd", "", 0, {b("btn82", "销售订单")})
      << separator("N3")
      << form("N3", "N300", "销售出库(批发调拨)", "销售出库", A, "Tt_sale_ck", "", 0, {b("btn18", "销售出库"), b("btn5", "销售出库")})
      << form("N3", "N301", "销售退回(调出退回)", "销售退回", A, "Tt_sale_th", "", 0, {b("btn23", "销售退回")})
      << separator("N3")
      << form("N3", "N518", "销售出库日统计", "销售出库日统计", A, "Tt_rxs_detail", "", 0, {b("btn46", "日销售出库排行"), b("btn66", "[销售出库日汇总]")});

    // [D]仓储业务
    v << form("N4", "N400", "库存查询", "库存查询", A, "Tt_stock", "", 0, {b("btn20", "商品库存"), b("btn4", "库存状况")})
      << form("N4", "N405", "库存分布", "库存分布", A, "Tt_store_fb", "storefbmode", 2)
      << separator("N4")
      << form("N4", "N404", "盘点盈亏", "盘点盈亏", A, "Tt_check_ck", "", 0, {b("btn13", "盘点盈亏")})
      << form("N4", "N403", "库存报溢", "库存报溢", A, "Tt_check_rk", "", 0, {b("btn28", "库存报溢")})
      << form("N4", "N408", "移库调拨", "移库调拨", A, "Tt_store_yd", "", 0, {b("btn83", "移库调拨")})
      << form("N4", "N406", "其它方式入库", "其它方式入库", A, "Tt_yd_rk", "", 0, {b("btn84", "其它方式入库")})
      << form("N4", "N407", "其它方式出库", "其它方式出库", A, "Tt_yd_ck", "", 0, {b("btn85", "其它方式出库")});

    // [E]统计查询
    v << form("N5", "N505", "进销存汇总", "进销存汇总", A, "Tt_jxc", "", 0, {b("btn25", "进销存汇总"), b("btn54", "[进销存汇总]")})
      << form("N5", "N500", "单据目录", "单据目录", A, "Tt_store_info", "storeinfomode", 1, {b("btn14", "单据目录"), b("btn57", "[单据目录]")})
      << form("N5", "N514", "单据明细", "单据明细", A, "Tt_bill_detail", "billdetailmode", 1, {b("btn22", "单据明细"), b("btn58", "[单据明细]")})
      << form("N5", "N515", "商品跟踪", "商品跟踪", A, "Tt_kcfb", "kcfbmode", 2, {b("btn55", "[商品跟踪]")})
      << form("N5", "N516", "价格查询", "价格查询", A, "Tt_goods_price_detail", "", 0, {b("btn56", "[价格查询]")})
      << form("N5", "N531", "会员跟踪", "会员跟踪", B, "Tt_member_gz", "membergzmode", 3, {b("btn75", "[会员跟踪]")})
      << separator("N5")
      << form("N5", "N506", "采购进货排行", "采购进货排行", A, "Tt_buy_hz", "", 0, {b("btn26", "采购进货排行"), b("btn52", "[采购进货排行]")})
      << form("N5", "N502", "采购进货明细", "采购进货明细", A, "Tt_buy_detail", "buydetailmode", 1, {b("btn15", "采购进货明细"), b("btn51", "[采购进货明细]")})
      << form("N5", "N538", "采购调价汇总", "采购调价汇总", B, "Tt_buy_tj_hz", "", 0, {b("btn107", "[采购调价排行]"), b("btn110", "采购调价汇总")})
      << form("N5", "N539", "采购调价明细", "采购调价明细", B, "Tt_buy_tj_detail", "buytjdetailmode", 1, {b("btn108", "[采购调价明细]"), b("btn111", "采购调价明细")})
      << form("N5", "N509", "供应商采购汇总", "供应商采购汇总", A, "Tt_company_gz", "", 0, {b("btn80", "[供应商采购汇总]")})
      << form("N5", "N523", "经办人采购汇总", "经办人采购汇总", B, "Tt_jb_cg_detail", "", 0, {b("btn42", "经办人采购汇总"), b("btn53", "[经办人采购汇总]")})
      << separator("N5")
      << form("N5", "N526", "零售汇总排行", "零售汇总排行", B, "Tt_sale_ls_hz", "", 0, {b("btn45", "商品零售排行"), b("btn59", "[商品零售排行]")})
      << form("N5", "N527", "零售出库明细", "零售出库明细", B, "Tt_sale_ls_detail", "salelsdetailmode", 1, {b("btn44", "商品零售明细"), b("btn60", "[商品零售明细]")})
      << form("N5", "N521", "促销员零售汇总", "促销员零售汇总", B, "Tt_cx_detail", "", 0, {b("btn40", "促销员零售汇总"), b("btn63", "[促销员零售汇总]")})
      << form("N5", "N520", "收银员零售汇总", "收银员零售汇总", B, "Tt_sy_detail", "", 0, {b("btn41", "收银员零售汇总"), b("btn62", "[收银员零售汇总]")})
      << form("N5", "N529", "会员消费汇总", "会员消费汇总", B, "Tt_member_xs_hz", "memberxshzmode", 1, {b("btn73", "[会员消费排行]")})
      << form("N5", "N530", "会员消费明细", "会员消费明细", B, "Tt_member_xs_detail", "memberxsdetailmode", 1, {b("btn74", "[会员消费明细]")})
      << form("N5", "N540", "促销(特价)明细", "促销(特价)明细", B, "Tt_sale_wm", "", 0, {b("btn112", "[促销(特价)明细]")})
      << form("N5", "N541", "捆绑记录", "捆绑记录", B, "Tt_cfkb_hz")
      << form("N5", "N542", "拆分记录", "拆分记录", B, "Tt_kbcf_hz")
      << separator("N5")
      << form("N5", "N507", "销售出库排行", "销售出库排行", A, "Tt_sale_hz", "", 0, {b("btn27", "销售出库排行"), b("btn64", "[销售出库排行]")})
      << form("N5", "N503", "销售出库明细", "销售出库明细", A, "Tt_sale_detail", "saledetailmode", 1, {b("btn16", "销售出库明细"), b("btn65", "[销售库存明细]")})
      << form("N5", "N510", "客户销售汇总", "客户销售汇总", A, "Tt_company_xs", "", 0, {b("btn67", "[客户销售汇总]")})
      << form("N5", "N522", "经办人销售出库汇总", "经办人销售出库汇总", B, "Tt_jb_detail", "", 0, {b("btn43", "经办人销售汇总"), b("btn68", "[经办人销售汇总]")})
      << separator("N5")
      << form("N5", "N511", "库存盘点汇总", "库存盘点汇总", A, "Tt_check_ck_hz", "", 0, {b("btn37", "库存盘点汇总"), b("btn70", "[库存盘点汇总]")})
      << form("N5", "N512", "库存报溢汇总", "库存报溢汇总", A, "Tt_check_rk_hz", "", 0, {b("btn38", "库存报溢汇总"), b("btn69", "[库存报溢汇总]")})
      << form("N5", "N532", "移库调拨汇总", "移库调拨汇总", A, "Tt_store_yd_hz", "", 0, {b("btn95", "移库调拨汇总"), b("btn101", "[移库调拨汇总]")})
      << form("N5", "N533", "其它方式入库汇总", "其它方式入库汇总", A, "Tt_yd_rk_hz", "", 0, {b("btn97", "其它方式入库汇总"), b("btn103", "[其它方式入库汇总]")})
      << form("N5", "N534", "其它方式出库汇总", "其它方式出库汇总", A, "Tt_yd_ck_hz", "", 0, {b("btn99", "其它方式出库汇总"), b("btn105", "[其它方式出库汇总]")})
      << form("N5", "N504", "库存盘点明细", "库存盘点明细", A, "Tt_check_ck_detail", "checkckdetailmode", 1, {b("btn17", "库存盘点明细"), b("btn71", "[库存盘点明细]")})
      << form("N5", "N508", "库存报溢明细", "库存报溢明细", A, "Tt_check_rk_detail", "checkrkdetailmode", 1, {b("btn36", "库存报溢明细"), b("btn72", "[库存报溢明细]")})
      << form("N5", "N535", "移库调拨明细", "移库调拨明细", A, "Tt_store_yd_detail", "storeyddetailmode", 1, {b("btn96", "移库调拨明细"), b("btn102", "[移库调拨明细]")})
      << form("N5", "N536", "其它方式入库明细", "其它方式入库明细", A, "Tt_yd_rk_detail", "ydrkdetailmode", 1, {b("btn98", "其它方式入库明细"), b("btn104", "[其它方式入库明细]")})
      << form("N5", "N537", "其它方式出库明细", "其它方式出库明细", A, "Tt_yd_ck_detail", "ydckdetailmode", 1, {b("btn100", "其它方式出库明细"), b("btn106", "[其它方式出库明细]")});

    // [F]财务管理
    v << form("N7", "N700", "账户管理", "账户管理", A, "Tt_yh_detail", "yhdetailmode", 1)
      << separator("N7")
      << form("N7", "N701", "应付结算", "应付结算", A, "Tt_yfjs_detail", "yfjsdetailmode", 1)
      << form("N7", "N702", "应收结算", "应收结算", A, "Tt_ysjs_detail", "ysjsdetailmode", 1)
      << separator("N7")
      << form("N7", "N712", "银行存取", "银行存取", A, "Tt_yh_cq")
      << form("N7", "N713", "对外借入", "对外借入", A, "Tt_dwjr")
      << form("N7", "N714", "对外借出", "对外借出", A, "Tt_dwjc")
      << form("N7", "N715", "其它收入", "其它收入", A, "Tt_qtsr")
      << form("N7", "N716", "其它支出", "其它支出", A, "Tt_qtzc")
      << separator("N7")
      << form("N7", "N711", "收支一览表", "收支一览表", A, "Tt_sz_detail", "szdetailmode", 1, {b("btn89", "[收支一览]")})
      << form("N7", "N709", "客户结算汇总", "客户结算汇总", A, "Tt_company_js", "", 0, {b("btn92", "[客户结算汇总]")})
      << form("N7", "N710", "客户结算明细", "客户结算明细", A, "Tt_company_js_detail", "companyjsdetailmode", 1, {b("btn93", "[客户结算明细]")})
      << form("N7", "N705", "应付汇总", "应付汇总", A, "Tt_yf_hz", "yfhzmode", 1, {b("btn87", "[应付汇总]")})
      << form("N7", "N703", "应收汇总", "应收汇总", A, "Tt_ys_hz", "yshzmode", 1, {b("btn90", "[应收汇总]")})
      << form("N7", "N706", "应付明细", "应付明细", A, "Tt_yf_detail", "yfdetailmode", 1, {b("btn88", "[应付明细]")})
      << form("N7", "N704", "应收明细", "应收明细", A, "Tt_ys_detail", "ysdetailmode", 1, {b("btn91", "[应收明细]")});

    // [G]帮助
    v << form("N6", "N612", "关于系统", "", A, "Tt_gyxt")
      << special("N6", "N600", "使用帮助", Action::Nothing)
      << special("N6", "N610", "官方网站", Action::WebHome)
      << special("N6", "N608", "在线留言", Action::WebGuestbook)
      << separator("N6")
      << special("N6", "N604", "计算器", Action::Calculator)
      << special("N6", "N605", "记事本", Action::Notepad)
      << separator("N6")
      << special("N6", "N607", "退出系统", Action::Exit, {b("btn9", "退出")});
    return v;
}

} // namespace

// Group keys paired with their titles; the list order, not the key, puts N7 before N6, in step
// with the letters in the titles.
QVector<Group> groups()
{
    return {{u("N1"), u("[A]系统维护")}, {u("N2"), u("[B]采购业务")}, {u("N3"), u("[C]销售业务")},
            {u("N4"), u("[D]仓储业务")}, {u("N5"), u("[E]统计查询")}, {u("N7"), u("[F]财务管理")},
            {u("N6"), u("[G]帮助")}};
}

const QVector<Item> &items()
{
    // A function-local static built on the first call, so the returned reference and every pointer
    // taken from it stay valid until the program ends.
    static const QVector<Item> table = buildItems();
    return table;
}

const Item *find(const QString &objectName)
{
    // Linear scan in table order; the first item whose object name matches wins.
    for (const Item &i : items())
        if (!objectName.isEmpty() && i.objectName == objectName)
            return &i;
    return nullptr;
}

const Item *itemOfButton(const QString &buttonObjectName)
{
    // Scans each item's buttons in table order and returns the first item holding that button
    // name; an unknown name gives null.
    for (const Item &i : items())
        for (const Button &b : i.buttons)
            if (b.objectName == buttonObjectName)
                return &i;
    return nullptr;
}

int *callerMode(const QString &modeName)
{
    // CallerModes() pairs each mode name with a pointer to its storage, and that pointer is
    // returned so the caller can write the value in place. An unknown name gives null, and open()
    // then sets nothing.
    for (const auto &mode : CallerModes())
        if (mode.first == modeName)
            return mode.second;
    return nullptr;
}

QString homePage()
{
    // The maker's site as config.ini [MAKER] WEBSITE names it.
    const QString site = MakerSettings::read().website.trimmed();
    // An empty or whitespace-only setting falls back to the fixed default address.
    if (site.isEmpty())
        return QStringLiteral("https://www.merovan.example/");
    // A trailing slash is added when missing so that guestbookPage can append its relative path
    // directly; a site already ending in a slash is returned unchanged.
    return site.endsWith(QLatin1Char('/')) ? site : site + QLatin1Char('/');
}

QString guestbookPage()
{
    // Appends a fixed relative path and query to the home page, so it follows whatever site the
    // configuration names.
    return homePage() + QStringLiteral("chinese/content.asp?ModuleType=6&ChannelID=8&Action=writegb");
}

} // namespace MainMenu

#include "app/formregistry.h"
#include "platform/dialogs.h"
#include "platform/shelllaunch.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace MainMenu {

bool isLive(const Item &item)
{
    // OpenForm and RightsEditor items are usable only while their form name is registered, so an
    // entry turns live once that form registers. Separators are never live, and every other action
    // always is, including Nothing, which open() ignores.
    switch (item.action) {
    case Action::OpenForm:
    case Action::RightsEditor:
        return FormRegistry::contains(item.form);
    case Action::Separator:
        return false;
    default:
        return true;
    }
}

namespace {
void startFirstFound(const QStringList &programs, QWidget *parent)
{
    // Tries each program in list order and starts only the first one found on the search path,
    // detached from this process. When none is found, a message is shown instead.
    for (const QString &program : programs) {
        if (!QStandardPaths::findExecutable(program).isEmpty()) {
            QProcess::startDetached(program, {});
            return;
        }
    }
    Dialogs::showMessage(QStringLiteral("本机没有找到记事本程序"), parent);
}
}

bool open(const Item &item, QWidget *parent)
{
    // True only when a form was shown, or for the rights editor whatever Rights::openRightsEditor
    // reports. The web, calculator and editor actions return false even when they start.
    switch (item.action) {
    case Action::OpenForm: {
        // The checks run in order: the right first, then registration, then the caller mode, so a
        // refused or unregistered item leaves the mode untouched. Example: N103 passes its right
        // check, writes 2 into goodsinfomode, then opens Tt_goods_info modally.
        if (!item.right.isEmpty() && !Rights::require(item.right, item.wording, parent))
            return false;
        if (!FormRegistry::contains(item.form))
            return false;
        // The mode is written before the form is created, so the value is already in place when it
        // opens; an unknown mode name is skipped silently.
        if (!item.modeName.isEmpty()) {
            if (int *mode = callerMode(item.modeName))
                *mode = item.modeValue;
        }
        return FormRegistry::openModal(item.form, parent);
    }
    case Action::RightsEditor:
        return Rights::openRightsEditor(parent);
    case Action::WebHome:
        ShellLaunch::openUrl(QUrl(homePage()));
        return false;
    case Action::WebGuestbook:
        ShellLaunch::openUrl(QUrl(guestbookPage()));
        return false;
    case Action::Calculator:
        ShellLaunch::runCalculator(parent);
        return false;
    case Action::Notepad:
        startFirstFound({QStringLiteral("gedit"), QStringLiteral("kate"), QStringLiteral("kwrite"),
                         QStringLiteral("mousepad"), QStringLiteral("pluma"), QStringLiteral("leafpad")},
                        parent);
        return false;
    // Nothing, Relogin, Exit and Separator land here and do nothing in this function.
    default:
        return false;
    }
}

bool open(const QString &objectName, QWidget *parent)
{
    // An unknown or empty object name gives false without showing anything.
    const Item *item = find(objectName);
    return item ? open(*item, parent) : false;
}

} // namespace MainMenu
