#pragma once
#include <QStringList>

#include "app/f_base_1.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "权限设置": the users on the left, the chosen user's rights as a check tree
// on the right. Users are told apart by their key, so two users of one name
// keep their own rights; a save replaces the user's rights in one transaction.
class Tt_user_qx : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_user_qx(QWidget *parent = nullptr);

    // The user being edited (0 when the list is empty) and the changed flag.
    int editedUserId() const { return m_userId; }
    bool isChanged() const { return m_changed; }

    QTreeWidget *policeTree() const { return PoliceTree; }
    QTreeWidget *purviewTree() const { return PurviewTree; }
    QTreeWidgetItem *userItem(int userId) const;
    QTreeWidgetItem *rightItem(const QString &text) const;  // first node of that text, tree order
    // Names of every node that is checked or partly checked, in tree order.
    QStringList checkedNames() const;

    void PoliceTreeClick(QTreeWidgetItem *item);
    void LoadUserRights(int userId);
    // True when saved; a failure shows its message and keeps the old rights.
    bool btn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void setLabel(const QString &itemText);

    QTreeWidget *PoliceTree = nullptr;
    QTreeWidget *PurviewTree = nullptr;
    QLabel *lbl1 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    int m_userId = 0;
    bool m_changed = false;
};
