#pragma once
#include "app/f_base_1.h"

class QLineEdit;
class QPushButton;

// "备份恢复": backs the database of the session up into a file, restores it
// from a backup (the program must then be left), and compacts it. The backup
// folder is a setting of the workstation ([CONFIG] DATABFHF).
class Tt_bfhf : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_bfhf(QWidget *parent = nullptr);

    void FormShow();
    void rzbtbtn1Click();  // 备份
    void rzbtbtn2Click();  // 恢复
    void rzbtbtn3Click();  // 优化
    void rzbtbtn4Click();  // 备份路径
    void rzbtbtn5Click();  // 退出
    void cxtxtdt2PropertiesChange();

    QPushButton *rzbtbtn1 = nullptr;
    QPushButton *rzbtbtn2 = nullptr;
    QPushButton *rzbtbtn3 = nullptr;
    QPushButton *rzbtbtn4 = nullptr;
    QPushButton *rzbtbtn5 = nullptr;
    QLineEdit *cxtxtdt1 = nullptr;  // 程序位置
    QLineEdit *cxtxtdt2 = nullptr;  // the backup folder
    QLineEdit *cxtxtdt3 = nullptr;  // 数据库位置

    static const char *const BackupFilter;  // "All files (*.mdb)", showing every file

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString folderBox() const;
};
