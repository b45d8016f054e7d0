#pragma once
#include "app/f_base_1.h"

class QPushButton;

// "退出系统": the last dialog of a run. It offers a backup of the database
// into the backup folder before the program ends, or ends it at once. It has
// no title bar and Esc does nothing: its two buttons are the way out.
class Tt_tcxt : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_tcxt(QWidget *parent = nullptr);

    void rzbtbtn1Click();  // 备份退出
    void rzbtbtn2Click();  // 直接退出

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // True once the dialog told the application to end.
    bool terminated() const { return m_terminated; }
    // The backup file written by "备份退出".
    QString backupFile() const { return m_backupFile; }

    QPushButton *rzbtbtn1 = nullptr;
    QPushButton *rzbtbtn2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void terminate();
    void FormClose();

    bool m_terminated = false;
    QString m_backupFile;
};
