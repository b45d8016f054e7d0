#pragma once
#include <QString>
#include <functional>

#include "app/f_base_1.h"

class DataGrid;
class PrintMenu;
class QLineEdit;
class QPushButton;

// The barcode-label queue (t_tmdy through the shared query tmdy): lists the
// labels waiting to be printed, deletes one or voids them all, adds goods
// through the goods list as label picker, makes numbered batches, and prints
// or designs the three label templates 针式打印1..3.
class Tt_tmdy : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_tmdy(QWidget *parent = nullptr);

    // The label templates; each is put into prints/ from the program's own
    // copy when it is missing there.
    static QStringList templateNames();
    static bool installTemplates(QString *error);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn11Click();  // 查询条码
    void btn6Click();   // 删除(F10)
    void btn7Click();   // 作废(F11)
    void btn2Click();   // 打印条码
    void btn12Click();  // 报表设计
    void btn8Click();   // 批量生成条码
    void btn10Click();  // 帮助
    void btn1Click();   // 退出

    QLineEdit *cxtxtdt4 = nullptr;  // 编码
    QPushButton *btn11 = nullptr;
    DataGrid *cxgrd1 = nullptr;
    QPushButton *btn6 = nullptr;
    QPushButton *btn7 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn12 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;  // 前缀
    QLineEdit *cxtxtdt2 = nullptr;  // 后缀
    QLineEdit *cxtxtdt5 = nullptr;  // 起始数
    QLineEdit *cxtxtdt3 = nullptr;  // 生成数量
    QPushButton *btn8 = nullptr;
    QPushButton *btn10 = nullptr;
    QPushButton *btn1 = nullptr;
    PrintMenu *pm1 = nullptr;  // <针式打印N>打印
    PrintMenu *pm2 = nullptr;  // <针式打印N>设计

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadQueue();
    bool templatesReady();

    bool m_shown = false;
};
