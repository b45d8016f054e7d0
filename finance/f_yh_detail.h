#pragma once
#include "app/f_reportbase.h"

#include "app/pick.h"

class QPushButton;

// The money accounts (t_yh_detail through the shared query yhdetail): kept
// here in mode 1 (新增, 修改, 删除 for operators with the right "账户管理";
// a double click opens the account's journal), and the account picker of the
// document and finance forms in modes 2 to 16 (账户选择, a double click or
// Enter writes the account name into the caller's box). The caller sets
// yhdetailmode just before opening it.
class Tt_yh_detail : public Tt_reportbase
{
    Q_OBJECT
public:
    explicit Tt_yh_detail(QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    // Where the picker of a mode writes; false for the modes that pick nothing.
    static bool pickTarget(int mode, Pick::Target *target);

    QPushButton *btn7 = nullptr;   // 新增
    QPushButton *btn5 = nullptr;   // 修改
    QPushButton *btn6 = nullptr;   // 删除
    QPushButton *btn21 = nullptr;  // 账户选择

    void FormShow() override;
    void FirstQuery() override;
    void btn7Click();
    void btn5Click();
    void btn6Click();
    void btn21Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openJournal();

    int m_mode = 0;
};
