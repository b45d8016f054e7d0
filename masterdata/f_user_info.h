#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "app/f_base_1.h"

class DataGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "员工维护": the employees with the department tree, their contact rows,
// search, export and printing; opens the employee and contact editors and the
// rights editor. Opened by another form it is that form's employee picker:
// the caller mode userinfomode (set just before the form is created) says
// which form and controls the pick fills. Mode 2 is the main menu's; modes 1
// and 3 to 27 pick; any other value lists nothing.
class Tt_user_info : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_user_info(QWidget *parent = nullptr);

    // Where a picker mode writes: the opener's class, the controls with the
    // field each receives, and the control that gets the focus.
    struct PickTarget
    {
        QString form;
        QList<QPair<QString, QString>> writes;  // control, field
        QString focus;
    };
    static bool pickTarget(int mode, PickTarget *target);
    static bool isPickerMode(int mode);

    void FormShow();
    void btn5Click();   // 新增
    void btn6Click();   // 修改
    void btn7Click();   // 删除
    void btn2Click();   // 权限
    void btn21Click();  // 员工选择
    void btn4Click();   // contacts 新增
    void btn16Click();  // contacts 修改
    void btn17Click();  // contacts 删除
    void btn3Click();   // 刷新
    void btn8Click();   // search
    void cbb2Change();
    void tv1Click();
    void btn11Click();  // 分类操作
    void btn1Click();   // department 新增 / 保存
    void btn18Click();  // department 修改 / 保存
    void btn19Click();  // department 删除
    void btn14Click();  // 导出
    void btn13Click();  // 打印
    void btn12Click();  // 计算
    void btn10Click();  // 帮助
    void btn9Click();   // 退出
    void cxgrd1Click();
    void cxgrd1DblClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // Reloads the list and puts the cursor on the employee (when listed).
    void reloadList(int userId = 0);
    // The key of the current employee; 0 when the list is empty.
    int currentUserId() const;

    QLabel *cxlbl5 = nullptr;
    QPushButton *btn5 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn21 = nullptr;
    QPushButton *btn14 = nullptr;
    QPushButton *btn13 = nullptr;
    QPushButton *btn12 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn9 = nullptr;
    QFrame *pnl4 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QPushButton *btn11 = nullptr;
    QFrame *pnl19 = nullptr;
    QLineEdit *edt11 = nullptr;
    QLineEdit *edt17 = nullptr;
    QLineEdit *edt18 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn18 = nullptr;
    QPushButton *btn19 = nullptr;
    QComboBox *cbb2 = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;
    QPushButton *btn8 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QLabel *lbl1 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn4 = nullptr;
    QPushButton *btn16 = nullptr;
    QPushButton *btn17 = nullptr;
    DataGrid *cxgrd2 = nullptr;
    QMenu *pm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString listStatement() const;  // "select * from t_user_info" or the picker's columns
    void loadTree();
    void setPanelEditable(bool editable);
    void setSaving(QPushButton *button, bool saving, const QString &firstCaption);
    void loadContacts();
    bool mayMaintain();

    int m_mode = 0;
    bool m_shown = false;
    QString m_oldDepartment;  // the department in edt11 when "修改" was first pressed
};
