/*
 * Defines the five money forms as rows of data. Each builder fills one MoneyFormInfo, and table()
 * assembles the rows once into a static list on first use. info looks a row up by formName and
 * returns a pointer into that list, which stays valid for the life of the program; names lists the
 * formNames in table order. MoneyForm reads these rows for its layout, captions, picker modes,
 * checks and Enter moves, so every objectName here must match a box in the row's order or a
 * button's name.
 */
#include "finance/moneyforms.h"

namespace MoneyForms {

namespace {

// The message is read as UTF-8 so the Chinese literals keep their text; the focus is a plain ASCII
// objectName.
MoneyActionCheck check(MoneyCheck what, const char *message, const char *focus)
{
    return {what, QString::fromUtf8(message), QLatin1String(focus)};
}

// 账户存取: a deposit into or a withdrawal from one account, and the same
// amount the other way through a second account when one is named.
MoneyFormInfo transfer()
{
    // 账户存取 has no partner box, so accountPartner supplies the fixed partner. cxtxtdt1 holds the
    // account and cxtxtdt5 the optional second account.
    MoneyFormInfo i;
    i.formName = QStringLiteral("Tt_yh_cq");
    i.title = QStringLiteral("账户存取");
    i.saveButton = QStringLiteral("btn4");
    i.choosesKind = true;
    i.kinds[0] = MoneyActionKind::Deposit;
    i.kinds[1] = MoneyActionKind::Withdraw;
    i.radioCaptions[0] = QStringLiteral("存入");
    i.radioCaptions[1] = QStringLiteral("取出");
    i.accountPartner = true;
    i.accountBox = QStringLiteral("cxtxtdt1");
    i.secondAccountBox = QStringLiteral("cxtxtdt5");
    i.amountBox = QStringLiteral("cxclcdt1");
    i.order = QStringList{"cxtxtdt2", "cxdtdt1", "cxclcdt1", "cxtxtdt1", "cxtxtdt5", "cxtxtdt4", "cxtxtdt3"};
    i.captions = {{"cxtxtdt2", {"经办人"}},
                  {"cxdtdt1", {"发生日期"}},
                  {"cxclcdt1", {"存入金额", "存入金额", "取出金额"}},
                  {"cxtxtdt1", {"存入账户", "存入账户", "取出账户"}},
                  {"cxtxtdt5", {"转出账户", "转出账户", "转入账户"}},
                  {"cxtxtdt4", {"结算票号"}},
                  {"cxtxtdt3", {"摘要"}}};
    i.userinfomode = 18;
    i.yhdetailmode = 14;
    i.secondYhdetailmode = 16;
    i.szdetailmode = 3;
    // A named second account that does not exist stops the save before
    // anything is written: never half a transfer.
    i.checks[0] = {check(MoneyCheck::HandlerFound, "请选择输入有效[经办人]", "cxtxtdt2"),
                   check(MoneyCheck::Account, "请选择有效【存入账户】", "cxtxtdt1"),
                   check(MoneyCheck::SecondAccount, "请选择有效【转出账户】", "cxtxtdt5"),
                   check(MoneyCheck::Amount, "请输入存入金额", "cxclcdt1")};
    // Both kinds use HandlerFound, which also looks the handler up, and neither has a Partner
    // check because the partner is fixed. The withdrawal checks differ from the deposit checks
    // only in wording.
    i.checks[1] = {check(MoneyCheck::HandlerFound, "请选择输入有效[经办人]", "cxtxtdt2"),
                   check(MoneyCheck::Account, "请选择有效【取出账户】", "cxtxtdt1"),
                   check(MoneyCheck::SecondAccount, "请选择有效【转入账户】", "cxtxtdt5"),
                   check(MoneyCheck::Amount, "请输入取出金额", "cxclcdt1")};
    // The second account is left out of pickOnEmpty because it may stay empty. Enter from cxtxtdt1
    // and from cxtxtdt5 loops between the two account boxes.
    i.pickOnEmpty = QStringList{"cxtxtdt2", "cxtxtdt1"};
    i.enterMoves = {{"cxtxtdt2", "cxclcdt1"}, {"cxclcdt1", "cxtxtdt1"}, {"cxtxtdt1", "cxtxtdt5"},
                    {"cxtxtdt5", "cxtxtdt1"}, {"cxdtdt1", "cxtxtdt3"}, {"cxtxtdt3", "cxtxtdt4"},
                    {"cxtxtdt4", "btn4"}};
    i.firstFocus = QStringLiteral("cxtxtdt2");
    return i;
}

// 对外借入单 and 对外借出单: money borrowed from or lent to a partner.
MoneyFormInfo loan(bool borrowing)
{
    // One builder serves both loan forms: borrowing gives the kinds {Borrow, Repay}, lending gives
    // {Lend, Collect}, and the names, captions and modes follow the same flag.
    MoneyFormInfo i;
    i.formName = borrowing ? QStringLiteral("Tt_dwjr") : QStringLiteral("Tt_dwjc");
    i.title = borrowing ? QStringLiteral("对外借入单") : QStringLiteral("对外借出单");
    i.saveButton = QStringLiteral("rzbtbtnbtn4");
    i.choosesKind = true;
    i.kinds[0] = borrowing ? MoneyActionKind::Borrow : MoneyActionKind::Lend;
    i.kinds[1] = borrowing ? MoneyActionKind::Repay : MoneyActionKind::Collect;
    i.radioCaptions[0] = borrowing ? QStringLiteral("借入") : QStringLiteral("借出");
    i.radioCaptions[1] = borrowing ? QStringLiteral("还款") : QStringLiteral("收回");
    i.partnerBox = QStringLiteral("cxtxtdt1");
    i.accountBox = QStringLiteral("cxtxtdt5");
    i.amountBox = QStringLiteral("cxclcdt3");
    i.order = QStringList{"cxtxtdt1", "cxtxtdt5", "cxclcdt3", "cxtxtdt2", "cxdtdt1", "cxtxtdt4", "cxtxtdt3"};
    i.captions = {{"cxtxtdt1", {"对方单位"}},
                  {"cxtxtdt2", {"经办人"}},
                  {"cxdtdt1", {"发生日期"}},
                  {"cxtxtdt4", {"结算票号"}},
                  {"cxtxtdt3", {"摘要"}}};
    // The account and amount captions follow the radio button; after rb2, a borrowing form shows
    // 还款账户 and 还款金额.
    if (borrowing) {
        i.captions.insert("cxtxtdt5", {"收款账户", "收款账户", "还款账户"});
        i.captions.insert("cxclcdt3", {"借入金额", "借入金额", "还款金额"});
    } else {
        i.captions.insert("cxtxtdt5", {"支出账户", "借出账户", "收回账户"});
        i.captions.insert("cxclcdt3", {"借出金额", "借出金额", "收回金额"});
    }
    i.userinfomode = borrowing ? 19 : 20;
    i.companyinfomode = borrowing ? 10 : 11;
    i.yhdetailmode = borrowing ? 10 : 11;
    i.szdetailmode = borrowing ? 4 : 5;
    i.checks[0] = {check(MoneyCheck::Partner, "请选择有效【对方单位】", "cxtxtdt1"),
                   check(MoneyCheck::Handler, "请选择有效【经办人】", "cxtxtdt2"),
                   check(MoneyCheck::Account, "请选择有效【账户】", "cxtxtdt5"),
                   check(MoneyCheck::Amount, "请输入操作金额", "cxclcdt3")};
    // Both kinds run the same checks in the same order: partner, handler, account, amount.
    i.checks[1] = i.checks[0];
    i.pickOnEmpty = QStringList{"cxtxtdt1", "cxtxtdt5", "cxtxtdt2"};
    // Enter from 经办人 jumps to 摘要, passing over the date and 结算票号; Enter from 摘要 lands on 保存.
    i.enterMoves = {{"cxtxtdt1", "cxtxtdt5"}, {"cxtxtdt5", "cxclcdt3"}, {"cxclcdt3", "cxtxtdt2"},
                    {"cxtxtdt2", "cxtxtdt3"}, {"cxdtdt1", "cxtxtdt3"}, {"cxtxtdt3", "rzbtbtnbtn4"},
                    {"cxtxtdt4", "rzbtbtnbtn4"}};
    i.firstFocus = QStringLiteral("cxtxtdt1");
    return i;
}

// 其它收入单 and 其它支出单: money of no document.
MoneyFormInfo other(bool income)
{
    MoneyFormInfo i;
    i.formName = income ? QStringLiteral("Tt_qtsr") : QStringLiteral("Tt_qtzc");
    i.title = income ? QStringLiteral("其它收入单") : QStringLiteral("其它支出单");
    i.saveButton = QStringLiteral("btn4");
    // choosesKind stays false, so the form gets no radio buttons and both slots hold the same
    // kind.
    i.kinds[0] = i.kinds[1] = income ? MoneyActionKind::OtherIncome : MoneyActionKind::OtherExpense;
    i.partnerBox = QStringLiteral("cxtxtdt1");
    i.accountBox = QStringLiteral("cxtxtdt5");
    i.amountBox = QStringLiteral("cxclcdt3");
    i.order = QStringList{"cxdtdt1", "cxtxtdt2", "cxtxtdt1", "cxtxtdt3", "cxtxtdt5", "cxclcdt3", "cxtxtdt4"};
    // 收入 or 支出 prefixes three of the captions, for example 收入账户 on 其它收入单.
    const QString side = income ? QStringLiteral("收入") : QStringLiteral("支出");
    i.captions = {{"cxdtdt1", {"发生日期"}},
                  {"cxtxtdt2", {"经办人"}},
                  {"cxtxtdt1", {"对方单位"}},
                  {"cxtxtdt3", {side + QStringLiteral("摘要")}},
                  {"cxtxtdt5", {side + QStringLiteral("账户")}},
                  {"cxclcdt3", {side + QStringLiteral("金额")}},
                  {"cxtxtdt4", {"结算票号"}}};
    i.userinfomode = income ? 21 : 22;
    i.companyinfomode = income ? 12 : 13;
    i.yhdetailmode = income ? 12 : 13;
    i.szdetailmode = income ? 6 : 7;
    // On these forms the handler is checked before the partner, which follows the box order.
    i.checks[0] = {check(MoneyCheck::Handler, "请选择有效【经办人】", "cxtxtdt2"),
                   check(MoneyCheck::Partner, "请选择有效【对方单位】", "cxtxtdt1"),
                   check(MoneyCheck::Account, "请选择有效【账户】", "cxtxtdt5"),
                   check(MoneyCheck::Amount, "请输入操作金额", "cxclcdt3")};
    i.checks[1] = i.checks[0];
    i.pickOnEmpty = QStringList{"cxtxtdt2", "cxtxtdt1", "cxtxtdt5"};
    i.enterMoves = {{"cxdtdt1", "cxtxtdt2"}, {"cxtxtdt2", "cxtxtdt1"}, {"cxtxtdt1", "cxtxtdt3"},
                    {"cxtxtdt3", "cxtxtdt5"}, {"cxtxtdt5", "cxclcdt3"}, {"cxclcdt3", "btn4"},
                    {"cxtxtdt4", "btn4"}};
    i.firstFocus = QStringLiteral("cxtxtdt2");
    return i;
}

const QList<MoneyFormInfo> &table()
{
    // Built once on first call; later calls return the same list, so pointers from info stay
    // valid.
    static const QList<MoneyFormInfo> rows = {transfer(), loan(true), loan(false), other(true), other(false)};
    return rows;
}

} // namespace

// Searches the five rows in order and returns null for an unknown name.
const MoneyFormInfo *info(const QString &formName)
{
    for (const MoneyFormInfo &i : table())
        if (i.formName == formName)
            return &i;
    return nullptr;
}

QStringList names()
{
    QStringList out;
    for (const MoneyFormInfo &i : table())
        out << i.formName;
    return out;
}

} // namespace MoneyForms
