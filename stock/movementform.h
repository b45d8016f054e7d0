#pragma once
#include "documents/documentform.h"

// The other stock-in and the other stock-out: document forms with a movement
// reason picked from the reason tree, a price strategy that prices the picked
// goods, and the partner's payables history. The two differ in the caller
// modes of their pickers and in where the goods come from.
class MovementForm : public DocumentForm
{
    Q_OBJECT
public:
    QComboBox *cbb2;       // 默认价格策略
    QToolButton *btn16;    // movement reason picker
    QPushButton *btn14;    // 应付历史

public slots:
    void goodsSearch();    // the entry row's look-up, checking the strategy first
    void btn13Click() override;  // account picker in the form's own mode
    void btn14Click();
    void btn16Click();
    void cbb2Change();

protected:
    struct Modes
    {
        int account;       // yhdetailmode of the account picker
        int reason;        // flwhmode of the reason picker
        int payables;      // yfdetailmode of the payables history
    };
    MovementForm(const QString &formName, const Modes &modes, QWidget *parent);

    bool enterPressed(QWidget *control) override;

private:
    Modes m_modes;
    bool m_loadingStrategy = false;
};
