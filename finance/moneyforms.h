#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "finance/moneyaction.h"

// The five money forms as data: 账户存取 (Tt_yh_cq), 对外借入单 (Tt_dwjr),
// 对外借出单 (Tt_dwjc), 其它收入单 (Tt_qtsr) and 其它支出单 (Tt_qtzc) are one
// form (MoneyForm) configured by their row of this table: title, kinds,
// which box holds what, captions, picker modes, the checks in their order,
// and where Enter moves.
struct MoneyFormInfo
{
    QString formName;            // "Tt_dwjr"
    QString title;               // "对外借入单"
    QString saveButton;          // objectName of 保存
    // The kind, or two kinds chosen by rb1 (selected at start) and rb2.
    bool choosesKind = false;
    MoneyActionKind kinds[2] = {MoneyActionKind::OtherIncome, MoneyActionKind::OtherIncome};
    QString radioCaptions[2];
    bool accountPartner = false; // the fixed partner "账户往来" instead of a partner box

    // Boxes by role (objectNames); an empty name: the form has no such box.
    QString partnerBox;
    QString accountBox;
    QString secondAccountBox;
    QString amountBox;
    // The boxes in the order shown.
    QStringList order;
    // Captions of the boxes: {start} when fixed, else {start, after rb1, after rb2}.
    QMap<QString, QStringList> captions;

    // Picker modes.
    int userinfomode = 0;
    int companyinfomode = 0;
    int yhdetailmode = 0;
    int secondYhdetailmode = 0;
    // 明细: the journal's mode.
    int szdetailmode = 0;

    // The checks before the transaction, by the chosen radio button (the
    // same in both for a form of one kind).
    QList<MoneyActionCheck> checks[2];
    // Enter in a picker box of this list opens its picker when the box is empty.
    QStringList pickOnEmpty;
    // Where Enter moves from each control.
    QMap<QString, QString> enterMoves;
    QString firstFocus;
};

namespace MoneyForms {
const MoneyFormInfo *info(const QString &formName);
QStringList names();
} // namespace MoneyForms
