#pragma once
#include <QString>

#include "app/f_base_1.h"
#include "app/pick.h"
#include "app/categorytree.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The editor of the five category trees, which doubles as their picker. The
// caller mode flwhmode (set by the opener just before creating the form) says
// which tree and which caller: 1 and 4 departments, 3 partner classes, 5 goods
// classes, 18 and 19 reasons of other stock movements, every other mode from 2
// to 21 warehouses; 0 and modes above 21 load nothing. Every mode can maintain
// its tree; the modes with a target also pick.
class Tt_flwh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_flwh(QWidget *parent = nullptr);

    // What a mode means; false for 0 and modes above 21.
    struct Mode
    {
        CategoryTable table;
        QString caption;      // the window caption
        QString nameLabel;    // lbl11
        QString parentLabel;  // lbl17
        QString prefix;       // lbl1 before the clicked node's name
        Pick::Target target;  // empty form: the mode picks nothing
    };
    static bool modeInfo(int mode, Mode *info);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void tv1Click();
    void btn1Click();  // 新增 / 保存
    void btn2Click();  // 修改 / 保存
    void btn3Click();  // 删除
    void btn4Click();  // 退出(Esc)
    void btn5Click();  // 选择
    void tv1DblClick();
    void tv1KeyPress(const QString &text);
    void treefind(const QString &name, QTreeWidgetItem *node);

    QTreeWidget *tv1 = nullptr;
    QLineEdit *edt11 = nullptr;  // node name
    QLineEdit *edt17 = nullptr;  // parent name
    QLineEdit *edt18 = nullptr;  // remark
    QLabel *lbl11 = nullptr;
    QLabel *lbl17 = nullptr;
    QLabel *lbl1 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;
    QPushButton *btn4 = nullptr;
    QPushButton *btn5 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadTree(const Mode &mode);
    void setBoxesEditable(bool editable);
    void setSaving(QPushButton *button, bool saving, const QString &firstCaption);
    void showEditResult(const TreeEditResult &r, const Mode &mode, QPushButton *button, const QString &firstCaption);

    QString m_oldName;  // the node name in edt11 when "修改" was first pressed
    bool m_shown = false;
};
