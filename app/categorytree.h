#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class DropDownComboBox;

// One of the five category trees: its table and node-name column. Nodes are
// keyed by name; `parentname` names the parent, `IsBase` 1 marks a top-level
// row. The root of a tree is the row "全部".
struct CategoryTable
{
    QString table;
    QString column;

    // The reasons tree has its own wording in the maintenance messages.
    bool isReasons() const { return table == QLatin1String("t_ydyy"); }
    // The right that adding, modifying and deleting nodes asks for: the right
    // of the main-menu form that keeps the records the tree classifies
    // (商品信息, 客户管理, 用户维护, 仓库维护; the reasons of the other stock
    // movements are warehouse upkeep too).
    QString maintenanceRight() const;
    // A class made without a parent goes below "全部", so that "全部" in the
    // goods and partner lists (which filter by the root's subtree) covers it.
    bool newClassesBelowRoot() const;

    static CategoryTable goodsClasses();   // t_goods_class.class
    static CategoryTable partnerClasses(); // t_kh_class.khmc
    static CategoryTable departments();    // t_bmfl.bmmc
    static CategoryTable warehouses();     // t_store_info.store
    static CategoryTable reasons();        // t_ydyy.ydyy
};

extern const char *const CategoryRootName;  // "全部"

// A node with its children in display order.
struct CategoryNode
{
    QString name;
    QVector<CategoryNode> children;
};

// Reading a tree. Top-level nodes keep the order the rows were stored in; the
// children of a node are shown in the reverse of that order (each child is put
// first under its parent). A name that already stands on the path from the
// top-level node down (a table that is not a tree: a node that is its own
// ancestor) is not followed again, so loading always ends. Rows whose parent
// chain never reaches a top-level row are not part of the tree.
QVector<CategoryNode> ReadCategoryTree(const QSqlDatabase &db, const CategoryTable &table);
// The children of one name, with their subtrees, in display order. ancestors
// holds the names on the path above (the name itself included or not).
QVector<CategoryNode> ReadCategoryChildren(const QSqlDatabase &db, const CategoryTable &table,
                                           const QString &name, const QStringList &ancestors = {});

// Widgets. treefind appends below parentNode the whole subtree of parentName,
// cutting cycles by the names of parentNode and its ancestors in the view.
void treefind(const QSqlDatabase &db, const CategoryTable &table, const QString &parentName,
              QTreeWidgetItem *parentNode);
// Clears the view, adds the top-level rows and their subtrees, expands all.
void LoadCategoryTree(QTreeWidget *view, const QSqlDatabase &db, const CategoryTable &table);
// Every node name of the tree in display order (depth first), as the items
// of a combo box that shows the tree's entries. withRoot false leaves out the
// root "全部", which stands for the whole tree and holds no record of its own
// (no stock lies in a warehouse "全部").
QStringList CategoryNames(const QSqlDatabase &db, const CategoryTable &table, bool withRoot = true);
// The names of the table's rows in stored order, the root "全部" left out:
// the warehouses a document, a return or a bundle may name.
QStringList CategoryRowsBelowRoot(const QSqlDatabase &db, const CategoryTable &table);

// An editable combo box whose list holds the tree's node names (withRoot as
// for CategoryNames), read again each time it drops down; the text stays what
// was typed or picked. Its list opens like any combo's, so Esc closes the
// list and not the form.
DropDownComboBox *CategoryCombo(const QString &objectName, const CategoryTable &table, bool withRoot = true);

// The check every form runs before it lets the operator add, modify or delete
// a node: the table's maintenance right, refused with the standard message.
bool MayMaintainTree(const CategoryTable &table, QWidget *parent);

// The names of every node below the given one, depth first in display order
// (each child, then its own children, then the next child).
QStringList ReadChilTree(const QTreeWidgetItem *node);

// The condition "(column=:tree0 or column=:tree1 ...)" over a node and
// everything below it, the names bound as parameters (never pasted into the
// statement), so any name (quotes, names of columns) filters correctly.
struct SubtreeCondition
{
    QString sql;          // empty when there is no condition
    QVariantMap params;   // ":tree0" -> first name, ...
    bool isEmpty() const { return sql.isEmpty(); }
};
SubtreeCondition MakeSubtreeCondition(const QStringList &names, const QString &column);
// The clicked node and its descendants. rootMeansAll: a click on "全部" gives
// no condition (the report and stock forms); otherwise "全部" filters by every
// name of its subtree like any other node (the goods, partner, employee lists).
// A null node gives no condition.
SubtreeCondition SubtreeConditionOf(const QTreeWidgetItem *node, const QString &column, bool rootMeansAll);

// The maintenance of one tree: add, modify and delete nodes with the checks
// and messages of the tree editors. Forms show result.message and set their
// buttons by the result; the rule touches no widget.
struct TreeEditResult
{
    bool written = false;      // the table changed: reload the view
    QString message;           // shown to the operator when not empty
    bool resetButton = false;  // the button returns to its first caption in the normal colour
    bool clearParent = false;  // the parent box is emptied
};

class CategoryTreeEditor
{
public:
    CategoryTreeEditor(const QSqlDatabase &db, const CategoryTable &table);

    // The second press of "新增": a node below parent ("" or "无": top level).
    TreeEditResult add(const QString &name, const QString &parent, const QString &remark);
    // What the maintenance forms save: add, except that in a tree whose
    // newClassesBelowRoot() holds, a node without a parent goes below "全部"
    // (while "全部" exists).
    TreeEditResult addNode(const QString &name, const QString &parent, const QString &remark);
    // The second press of "修改": the node oldName gets newName, parent and remark.
    // A warehouse is not renamed while it holds stock or lines waiting to be
    // posted name it: those rows would stay under a name the tree no longer has.
    // A new name that another row has is refused, at the top level as below a
    // parent.
    TreeEditResult modify(const QString &oldName, const QString &newName, const QString &parent,
                          const QString &remark);
    // Deletes the selected node. refuseRoot: "全部" cannot be deleted (the
    // tree editor and the goods, partner and employee lists). A warehouse is
    // not deleted while it holds stock or lines waiting to be posted name it;
    // its empty stock rows are deleted with it.
    TreeEditResult remove(const QString &selectedName, bool refuseRoot = true);

    bool exists(const QString &name) const;
    bool hasChildren(const QString &name) const;
    // True when candidate lies below node (following parent links upward).
    bool isDescendant(const QString &candidate, const QString &node) const;
    QString remarkOf(const QString &name) const;

private:
    QString sql(const QString &statement) const;  // fills in table and column
    // The refusal ("...不能" + deed), empty when the warehouse is free.
    QString warehouseInUse(const QString &name, const QString &deed) const;
    // True when a row other than ownName's has the name.
    bool takenByAnother(const QString &name, const QString &ownName) const;

    QSqlDatabase m_db;
    CategoryTable m_table;
};
