#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "app/categorytree.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The maintenance panel below the tree of the two stock lists (goods classes
// of the stock status, warehouses of the stock per warehouse): the boxes
// edt11 (name), edt17 (parent), edt18 (remark) and the two-state buttons
// 新增/保存 and 修改/保存 and 删除, over CategoryTreeEditor. After a change
// that wrote the table the form's opening steps run (reload).
class CategoryPanel : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        QTreeWidget *tree = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *parent = nullptr;
        QLineEdit *remark = nullptr;
        QPushButton *add = nullptr;
        QPushButton *modify = nullptr;
        QPushButton *remove = nullptr;
    };
    CategoryPanel(QWidget *form, const Controls &controls, const CategoryTable &table,
                  std::function<void()> reload);

    // The boxes read only on sky blue (false) or editable on white.
    void setEditable(bool editable);
    // Both buttons back to their first caption in the normal colour.
    void resetButtons();
    // The clicked node into the boxes: name, remark, parent's name.
    void showNode(QTreeWidgetItem *node);

    void addClick();
    void modifyClick();
    void removeClick();

    QString nameBeforeEditing() const { return m_oldName; }

private:
    void setSaving(QPushButton *button, bool saving, const QString &firstCaption);
    void apply(const TreeEditResult &r, QPushButton *button, const QString &firstCaption);

    QWidget *m_form;
    Controls m_c;
    CategoryTable m_table;
    std::function<void()> m_reload;
    QString m_oldName;  // the name in edt11 when 修改 was first pressed
};
