#pragma once
#include <QString>

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

// The maintenance panel pnl19 under the tree of a list form: name, parent
// and remark boxes (edt11, edt17, edt18) with their labels, and the buttons
// 新增 / 修改 (btn18) / 删除 (btn19) in one row. The forms differ only in the
// two labels and the name of the add button.
struct TreePanel
{
    QFrame *panel = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *parent = nullptr;
    QLineEdit *remark = nullptr;
    QPushButton *add = nullptr;
    QPushButton *modify = nullptr;
    QPushButton *remove = nullptr;
};

TreePanel buildTreePanel(QWidget *form, const QString &nameLabel, const QString &parentLabel,
                         const QString &addButtonName);
