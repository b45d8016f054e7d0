/*
 * Reads, shows and maintains the self-referencing category tables, in which each row names its
 * parent by name. Reading starts from the rows with isbase=1 and recurses through parentname. It
 * carries a set of case-folded names on the current path, so a cyclic table still ends. The result
 * feeds tree widgets, combo lists and parameterised subtree filters. CategoryTreeEditor holds one
 * connection and one table, fills {t} and {n} into its statements, and returns a TreeEditResult
 * that forms turn into messages and button states; modify and remove run their checks and writes
 * in one transaction, and warehouses get an extra in-use check.
 */
#include "app/categorytree.h"

#include <QSet>
#include <QSignalBlocker>
#include <functional>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "app/formkit.h"
#include "app/rights.h"
#include "database/workstationlines.h"
#include "platform/sqlexec.h"

// The root checks in CategoryNames, SubtreeConditionOf, addNode and remove compare against this
// exact text.
const char *const CategoryRootName = "全部";

// Each factory builds a fresh pair; the rest of this file recognises a table by comparing the
// table name only, never the column.
CategoryTable CategoryTable::goodsClasses() { return {QStringLiteral("t_goods_class"), QStringLiteral("class")}; }
CategoryTable CategoryTable::partnerClasses() { return {QStringLiteral("t_kh_class"), QStringLiteral("khmc")}; }
CategoryTable CategoryTable::departments() { return {QStringLiteral("t_bmfl"), QStringLiteral("bmmc")}; }
CategoryTable CategoryTable::warehouses() { return {QStringLiteral("t_store_info"), QStringLiteral("store")}; }
CategoryTable CategoryTable::reasons() { return {QStringLiteral("t_ydyy"), QStringLiteral("ydyy")}; }

QString CategoryTable::maintenanceRight() const
{
    if (table == goodsClasses().table)
        return QStringLiteral("商品信息");
    if (table == partnerClasses().table)
        return QStringLiteral("客户管理");
    if (table == departments().table)
        return QStringLiteral("用户维护");
    return QStringLiteral("仓库维护");  // warehouses and the reasons of stock movements
}

bool CategoryTable::newClassesBelowRoot() const
{
    return table == goodsClasses().table || table == partnerClasses().table;
}

bool MayMaintainTree(const CategoryTable &table, QWidget *parent)
{
    return Rights::require(table.maintenanceRight(), Rights::Wording::A, parent);
}

namespace {

// Names are TEXT COLLATE NOCASE: SQLite folds ASCII letters only, so the
// cycle check folds the same way.
QString foldName(const QString &name)
{
    QString folded = name;
    // Only 'A' to 'Z' change: "Tea" and "TEA" both give "tea", while "全部" comes back unchanged.
    for (QChar &ch : folded) {
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
            ch = QChar(ch.unicode() + ('a' - 'A'));
    }
    return folded;
}

QStringList namesOf(const QSqlDatabase &db, const QString &statement, const QVariantMap &params = {})
{
    // Only the first column of each row is kept, as a string; a NULL value becomes an empty
    // string.
    QSqlQuery q = Sql::exec(db, statement, params);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QVector<CategoryNode> readChildren(const QSqlDatabase &db, const CategoryTable &table, const QString &name,
                                   QSet<QString> &path)
{
    // Rows come in rowid order and the loop below walks them backwards, so children stored A, B, C
    // come out as C, B, A.
    const QStringList rows = namesOf(
        db,
        QStringLiteral("select %1 from %2 where parentname=:parentname order by rowid").arg(table.column, table.table),
        {{QStringLiteral("parentname"), name}});
    QVector<CategoryNode> children;
    // Each child goes first under its parent: the display shows them reversed.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const QString child = rows.at(i);
        const QString key = foldName(child);
        if (path.contains(key))
            continue;  // a cycle: this name is already above
        CategoryNode node{child, {}};
        // The name stays on the path only while its own subtree is read and is removed afterwards,
        // so the same name can appear again under another branch; only a repeat on one downward
        // path is cut.
        path.insert(key);
        node.children = readChildren(db, table, child, path);
        path.remove(key);
        children.append(node);
    }
    return children;
}

void addNodes(QTreeWidgetItem *parent, const QVector<CategoryNode> &nodes)
{
    for (const CategoryNode &node : nodes) {
        // A new item given a parent is appended as its last child, so items keep the order
        // readChildren produced.
        auto *item = new QTreeWidgetItem(parent, QStringList{node.name});
        addNodes(item, node.children);
    }
}

void collectDescendants(const QTreeWidgetItem *node, QStringList &names)
{
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        names << child->text(0);
        collectDescendants(child, names);
    }
}

} // namespace

QVector<CategoryNode> ReadCategoryChildren(const QSqlDatabase &db, const CategoryTable &table,
                                           const QString &name, const QStringList &ancestors)
{
    // Both the ancestors and the name itself are folded into the path. With ancestors {全部}, a row
    // 全部 found below name is therefore skipped.
    QSet<QString> path;
    for (const QString &a : ancestors)
        path.insert(foldName(a));
    path.insert(foldName(name));
    return readChildren(db, table, name, path);
}

QVector<CategoryNode> ReadCategoryTree(const QSqlDatabase &db, const CategoryTable &table)
{
    // Each top-level row starts with only its own name on the path, so a name under one top-level
    // row never blocks the same name under another.
    const QStringList tops =
        namesOf(db, QStringLiteral("select %1 from %2 where isbase=1 order by rowid").arg(table.column, table.table));
    QVector<CategoryNode> nodes;
    for (const QString &top : tops)
        nodes.append(CategoryNode{top, ReadCategoryChildren(db, table, top)});
    return nodes;
}

void treefind(const QSqlDatabase &db, const CategoryTable &table, const QString &parentName,
              QTreeWidgetItem *parentNode)
{
    if (!parentNode)
        return;
    QStringList ancestors;
    // The walk collects parentNode itself and every item above it in the view, so names already
    // shown on that branch are not repeated below it.
    for (const QTreeWidgetItem *item = parentNode; item; item = item->parent())
        ancestors << item->text(0);
    addNodes(parentNode, ReadCategoryChildren(db, table, parentName, ancestors));
}

void LoadCategoryTree(QTreeWidget *view, const QSqlDatabase &db, const CategoryTable &table)
{
    view->clear();
    const QVector<CategoryNode> nodes = ReadCategoryTree(db, table);
    for (const CategoryNode &node : nodes) {
        auto *item = new QTreeWidgetItem(view, QStringList{node.name});
        addNodes(item, node.children);
    }
    view->expandAll();
}

QStringList CategoryNames(const QSqlDatabase &db, const CategoryTable &table, bool withRoot)
{
    const QString root = QString::fromUtf8(CategoryRootName);
    QStringList names;
    // A std::function, so the lambda can call itself through the captured reference.
    std::function<void(const QVector<CategoryNode> &, bool)> collect = [&](const QVector<CategoryNode> &nodes,
                                                                          bool top) {
        for (const CategoryNode &node : nodes) {
            // The root is dropped only at the top level; a node named 全部 deeper down is still
            // listed with withRoot false.
            if (withRoot || !top || node.name != root)
                names << node.name;
            collect(node.children, false);
        }
    };
    collect(ReadCategoryTree(db, table), true);
    return names;
}

QStringList CategoryRowsBelowRoot(const QSqlDatabase &db, const CategoryTable &table)
{
    // Unlike CategoryNames, this reads the table flat: rows whose parent chain never reaches a
    // top-level row are listed too, in rowid order rather than tree order.
    return namesOf(db,
                   QStringLiteral("select %1 from %2 where %1<>:root order by rowid")
                       .arg(table.column, table.table),
                   {{QStringLiteral(":root"), QString::fromUtf8(CategoryRootName)}});
}

DropDownComboBox *CategoryCombo(const QString &objectName, const CategoryTable &table, bool withRoot)
{
    auto *box = named(new DropDownComboBox, objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The list is rebuilt from the database on every drop-down, so nodes written by another form
    // since the last opening appear.
    box->aboutToDropDown = [box, table, withRoot] {
        const QStringList names = CategoryNames(Sql::connection(), table, withRoot);
        const QString text = box->currentText();
        // Signals are held while the list is replaced, so clearing and refilling do not report
        // index or text changes to the form.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(names);
        // indexOf gives -1 when the text is no node name, leaving no item selected; setEditText
        // then restores the text that clear() removed.
        box->setCurrentIndex(names.indexOf(text));
        box->setEditText(text);
    };
    return box;
}

QStringList ReadChilTree(const QTreeWidgetItem *node)
{
    QStringList names;
    if (node)
        collectDescendants(node, names);
    return names;
}

SubtreeCondition MakeSubtreeCondition(const QStringList &names, const QString &column)
{
    SubtreeCondition condition;
    if (names.isEmpty())
        return condition;
    QStringList terms;
    // Each name gets its own placeholder: names {A, B} with column class give (class=:tree0 or
    // class=:tree1), with :tree0 bound to A and :tree1 to B.
    for (int i = 0; i < names.size(); ++i) {
        const QString param = QStringLiteral(":tree%1").arg(i);
        terms << column + QLatin1Char('=') + param;
        condition.params.insert(param, names.at(i));
    }
    condition.sql = QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return condition;
}

SubtreeCondition SubtreeConditionOf(const QTreeWidgetItem *node, const QString &column, bool rootMeansAll)
{
    if (!node)
        return {};
    // Only the clicked item's text is compared, so with rootMeansAll any item named 全部 gives no
    // condition.
    if (rootMeansAll && node->text(0) == QString::fromUtf8(CategoryRootName))
        return {};
    // The clicked node comes first, then its descendants as loaded into the view; the widget is
    // read, not the database.
    return MakeSubtreeCondition(QStringList{node->text(0)} + ReadChilTree(node), column);
}

// ---------------------------------------------------------------------------

CategoryTreeEditor::CategoryTreeEditor(const QSqlDatabase &db, const CategoryTable &table)
    : m_db(db), m_table(table)
{
}

QString CategoryTreeEditor::sql(const QString &statement) const
{
    // Plain text substitution. For warehouses, "select count(*) from {t} where {n}=:name" becomes
    // a count over t_store_info by store.
    QString s = statement;
    s.replace(QLatin1String("{t}"), m_table.table);
    s.replace(QLatin1String("{n}"), m_table.column);
    return s;
}

bool CategoryTreeEditor::exists(const QString &name) const
{
    // A count above zero, so duplicate rows also count as existing; matching follows the column's
    // NOCASE collation.
    return Sql::scalar(m_db, sql(QStringLiteral("select count(*) from {t} where {n}=:name")), {{"name", name}})
               .toInt() > 0;
}

bool CategoryTreeEditor::hasChildren(const QString &name) const
{
    // A row that names itself as parent is not a child worth keeping the node for.
    return Sql::scalar(m_db, sql(QStringLiteral("select count(*) from {t} where parentname=:name and {n}<>:name")),
                       {{"name", name}})
               .toInt() > 0;
}

bool CategoryTreeEditor::isDescendant(const QString &candidate, const QString &node) const
{
    // Walk up from the candidate through every row of each name; the visited
    // set ends the walk on a table with a cycle.
    const QString target = foldName(node);
    QSet<QString> seen;
    QStringList pending{candidate};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        const QString key = foldName(current);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Rows with isbase 1 are top level, so their parent is not followed. A name held by
        // several rows contributes every parent those rows list.
        const QStringList parents =
            namesOf(m_db, sql(QStringLiteral("select parentname from {t} where {n}=:name and coalesce(isbase,0)<>1")),
                    {{"name", current}});
        for (const QString &parent : parents) {
            if (parent.isEmpty())
                continue;
            // For a chain C→B→A, isDescendant(C, A) reads B as C's parent, then A as B's parent,
            // and returns true at A.
            if (foldName(parent) == target)
                return true;
            pending << parent;
        }
    }
    return false;
}

QString CategoryTreeEditor::remarkOf(const QString &name) const
{
    // When several rows share the name, the earliest stored row gives the remark.
    return Sql::scalar(m_db, sql(QStringLiteral("select bz from {t} where {n}=:name order by rowid limit 1")),
                       {{"name", name}})
        .toString();
}

TreeEditResult CategoryTreeEditor::add(const QString &nameText, const QString &parentText, const QString &remarkText)
{
    const bool reasons = m_table.isReasons();
    const QString name = nameText.trimmed();
    const QString parent = parentText.trimmed();
    const QString remark = remarkText.trimmed();
    TreeEditResult r;

    // The first save into an empty tree creates its root, whatever was typed.
    if (Sql::scalar(m_db, sql(QStringLiteral("select count(*) from {t}"))).toInt() == 0) {
        // The root gets IsBase 1 and a null parent; the typed name, parent and remark are not
        // saved, and no message is set.
        Sql::exec(m_db, sql(QStringLiteral("insert into {t} ({n}, IsBase, parentname, bz) values (:name, 1, null, '')")),
                  {{"name", QString::fromUtf8(CategoryRootName)}});
        r.written = true;
        r.resetButton = true;
        r.clearParent = true;
        return r;
    }
    if (name.isEmpty()) {
        r.message = reasons ? QStringLiteral("\n请输入异动原因！") : QStringLiteral("\n请输入类别名称！");
        return r;
    }
    // With a named parent, the name must be new and the parent must exist. Both refusals also
    // reset the button and clear the parent box.
    if (!parent.isEmpty() && parentText != QStringLiteral("无")) {
        if (exists(name)) {
            r.message = reasons ? QStringLiteral("\n该异动原因已经存在") : QStringLiteral("\n该类已经存在");
            r.resetButton = true;
            r.clearParent = true;
            return r;
        }
        if (!exists(parent)) {
            r.message = QStringLiteral("该上级不存在！！请查阅后重新输入");
            r.resetButton = true;
            r.clearParent = true;
            return r;
        }
        Sql::exec(m_db,
                  sql(QStringLiteral("insert into {t} ({n}, IsBase, parentname, bz) values (:name, 0, :parent, :bz)")),
                  {{"name", name}, {"parent", parent}, {"bz", remark}});
        r.written = true;
        r.resetButton = true;
        r.clearParent = true;
        return r;
    }
    // At the top level, a duplicate is refused without resetting the button or clearing the parent
    // box, unlike the refusals below a parent.
    if (exists(name)) {
        r.message = reasons ? QStringLiteral("\n该异动原因已经存在！") : QStringLiteral("\n该类型已经存在！");
        return r;
    }
    // A top-level row made here gets an empty parentname, whereas the first row of an empty tree
    // gets null.
    Sql::exec(m_db, sql(QStringLiteral("insert into {t} ({n}, IsBase, parentname, bz) values (:name, 1, '', :bz)")),
              {{"name", name}, {"bz", remark}});
    r.written = true;
    r.resetButton = true;
    r.clearParent = true;
    return r;
}

TreeEditResult CategoryTreeEditor::addNode(const QString &name, const QString &parent, const QString &remark)
{
    const bool topLevel = parent.trimmed().isEmpty() || parent == QStringLiteral("无");
    const QString root = QString::fromUtf8(CategoryRootName);
    // add covers the other trees, the first row, an empty name, a named
    // parent and a tree whose root has been renamed away (the class then
    // stands at the top).
    if (!m_table.newClassesBelowRoot() || !topLevel || name.trimmed().isEmpty()
        || !Sql::scalar(m_db, sql(QStringLiteral("select 1 from {t} limit 1"))).isValid() || !exists(root))
        return add(name, parent, remark);

    // Here the goods or partner tree has rows and a root, and no parent was typed. Typing A gives
    // the row (A, IsBase 0, parent 全部, remark).
    TreeEditResult r;
    if (exists(name.trimmed())) {
        r.message = QStringLiteral("\n该类型已经存在！");
        return r;
    }
    Sql::exec(m_db, sql(QStringLiteral("insert into {t} ({n}, IsBase, parentname, bz) values (:name, 0, :parent, :bz)")),
              {{"name", name.trimmed()}, {"parent", root}, {"bz", remark.trimmed()}});
    r.written = true;
    r.resetButton = true;
    r.clearParent = true;
    return r;
}

// Rows outside the tree that name a warehouse and move with stock: its stock
// rows with a quantity or a value, and the lines of any workstation waiting
// to be posted from or into it (document lines, held slips, pending bundles).
// deed: what is refused, "改名" or "删除".
QString CategoryTreeEditor::warehouseInUse(const QString &name, const QString &deed) const
{
    // Only the warehouses table is checked; for every other tree the answer is empty.
    if (m_table.table != CategoryTable::warehouses().table)
        return QString();
    // Stock counts as present when either the quantity or the value is non-zero; a row with both
    // zero does not block.
    if (Sql::scalar(m_db, QStringLiteral("select 1 from t_store where store=:name and (total<>0 or amount<>0) limit 1"),
                    {{"name", name}})
            .isValid())
        return QStringLiteral("仓库[%1]中还有库存，不能%2").arg(name, deed);
    // Every scratch table whose lines name a warehouse (the special-price
    // list names none).
    for (const QString &lines : WorkstationLines::tables()) {
        if (!Sql::columnExists(m_db, lines, QStringLiteral("store")))
            continue;
        if (Sql::scalar(m_db, QStringLiteral("select 1 from %1 where store=:name limit 1").arg(lines), {{"name", name}})
                .isValid())
            return QStringLiteral("仓库[%1]中还有未处理的单据明细，不能%2").arg(name, deed);
    }
    return QString();
}

bool CategoryTreeEditor::takenByAnother(const QString &name, const QString &ownName) const
{
    // The not ({n}=:old) part excludes the node's own rows. Under NOCASE, renaming "tea" to "Tea"
    // matches only its own row and is allowed.
    return Sql::scalar(m_db, sql(QStringLiteral("select count(*) from {t} where {n}=:new and not ({n}=:old)")),
                       {{"new", name}, {"old", ownName}})
               .toInt()
        > 0;
}

TreeEditResult CategoryTreeEditor::modify(const QString &oldNameText, const QString &newNameText,
                                          const QString &parentText, const QString &remarkText)
{
    const bool reasons = m_table.isReasons();
    const QString oldName = oldNameText.trimmed();
    const QString newName = newNameText.trimmed();
    const QString parent = parentText.trimmed();
    const QString remark = remarkText.trimmed();
    TreeEditResult r;

    if (newName.isEmpty() || oldName.isEmpty()) {
        r.message = QStringLiteral("请选择将要修改的分类!谢谢!!");
        return r;
    }
    // The same parent test as in add: an empty parent box or 无 means top level.
    const bool underParent = !parent.isEmpty() && parentText != QStringLiteral("无");
    // Neither the node itself nor anything below it can become its parent:
    // the node and its subtree would leave the tree.
    if (foldName(parent) == foldName(oldName) || (underParent && isDescendant(parent, oldName))) {
        r.message = QStringLiteral("不能修改自身为自身的子类！！");
        return r;
    }

    // Every refusal below returns before any write and before commit.
    Sql::Transaction transaction(m_db);
    // Read inside the transaction that renames, so no posting of another
    // workstation can put stock under the old name in between.
    if (newName != oldName) {
        r.message = warehouseInUse(oldName, QStringLiteral("改名"));
        r.resetButton = !r.message.isEmpty();  // the operator starts again from the tree
        if (r.resetButton)
            return r;
    }
    if (underParent) {
        if (newName != oldName && takenByAnother(newName, oldName)) {
            r.message = reasons ? QStringLiteral("所修改的异动原因已经存在！") : QStringLiteral("所修改的类名称已经存在！");
            r.resetButton = true;
            r.clearParent = true;
            return r;
        }
        if (!exists(parent)) {
            r.message = QStringLiteral("所修改的上级不存在！！请查阅后重新输入");
            return r;
        }
        // Moving under a parent also clears IsBase, so a former top-level node no longer starts
        // its own tree.
        Sql::exec(m_db,
                  sql(QStringLiteral("update {t} set IsBase=0,ParentName=(:parentname),{n}=(:kindname),bz=(:bz)"
                                     "  where {n}=(:oldkindname)")),
                  {{"parentname", parent}, {"kindname", newName}, {"bz", remark}, {"oldkindname", oldName}});
    } else {
        // Names are the keys of the tree (parent links, filters and deletes
        // go by name): a second row of a name would be deleted with the first.
        if (newName != oldName && takenByAnother(newName, oldName)) {
            r.message = reasons ? QStringLiteral("所修改的异动原因已经存在！") : QStringLiteral("所修改的类名称已经存在！");
            r.resetButton = true;
            r.clearParent = true;
            return r;
        }
        // Without a parent the node becomes top level, with IsBase 1 and a null parent, even if it
        // had a parent before.
        Sql::exec(m_db,
                  sql(QStringLiteral("update {t} set  IsBase=1,ParentName=null,{n}=(:kindname),bz=(:bz)"
                                     "  where {n}=(:oldkindname)")),
                  {{"kindname", newName}, {"bz", remark}, {"oldkindname", oldName}});
    }
    // The children follow their renamed parent.
    Sql::exec(m_db, sql(QStringLiteral("update {t} set parentName=:Parentname where ParentName=:oldname")),
              {{"Parentname", newName}, {"oldname", oldName}});
    transaction.commit();
    r.written = true;
    r.resetButton = true;
    // clearParent stays false after a successful modify, unlike after add.
    return r;
}

TreeEditResult CategoryTreeEditor::remove(const QString &selectedName, bool refuseRoot)
{
    const QString name = selectedName.trimmed();
    TreeEditResult r;
    if (name.isEmpty()) {
        r.message = QStringLiteral("\n请选择将要删除的分类！");
        return r;
    }
    // Read inside the transaction that deletes, so no posting of another
    // workstation can put stock into the warehouse in between.
    Sql::Transaction transaction(m_db);
    // Any child other than a self-parent row blocks the delete, so a branch is removed leaf by
    // leaf from the bottom.
    if (hasChildren(name)) {
        r.message = QStringLiteral("对不起! 不能删除含有子类的分类！");
        return r;
    }
    if (refuseRoot && name == QString::fromUtf8(CategoryRootName)) {
        r.message = QStringLiteral("对不起! 不能删除[全部]！");
        return r;
    }
    // A warehouse that holds stock, or that waiting lines name, stays: its
    // rows would be left under a name no tree offers.
    r.message = warehouseInUse(name, QStringLiteral("删除"));
    if (!r.message.isEmpty())
        return r;
    // Every row with the name is deleted, duplicates included.
    Sql::exec(m_db, sql(QStringLiteral("delete from {t} where {n}=:kindname")), {{"kindname", name}});
    // Its empty stock rows go with it: nothing would list them any more but
    // the goods-from-stock picker.
    if (m_table.table == CategoryTable::warehouses().table)
        Sql::exec(m_db, QStringLiteral("delete from t_store where store=:name"), {{"name", name}});
    transaction.commit();
    r.written = true;
    // A successful delete also carries a message, so the form shows 删除成功 alongside written.
    r.message = QStringLiteral("\n删除成功");
    return r;
}
