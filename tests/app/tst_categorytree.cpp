/*
 * Tests the category trees stored in tables such as t_goods_class, t_store_info, t_bmfl and
 * t_ydyy. In these tables each row names its parent by name in parentname, and IsBase marks
 * top-level rows. The helpers insert rows and turn a tree into text like "全部(C,B(B1,B2),A)", built
 * either from a CategoryNode list or from a QTreeWidget item, so a whole shape compares in one
 * string. The first group reads trees: ReadCategoryTree, LoadCategoryTree, treefind, ReadChilTree
 * and SubtreeConditionOf. The second drives CategoryTreeEditor's add, addNode, modify and remove,
 * and compares the table text before and after. Each test opens its own TestDatabase; as the
 * expected texts show, the tables start with their root row 全部.
 */
#include <QtTest>

#include <QTreeWidget>

#include "database/f_dm.h"
#include "app/categorytree.h"
#include "platform/sqlexec.h"
#include "testdatabase.h"

namespace {

// Name of the root row. The expected shapes and table texts below are built from it.
const QString Root = QStringLiteral("全部");

// An empty parent writes a null parentname with IsBase 1; any other parent writes IsBase 0. bz is
// always ''. Table and column names are pasted into the statement, and the values are bound.
void addClass(const QString &name, const QString &parent, const QString &table = QStringLiteral("t_goods_class"),
              const QString &column = QStringLiteral("class"))
{
    Sql::exec(QStringLiteral("insert into %1 (%2, parentname, IsBase, bz) values (:n, :p, :b, '')").arg(table, column),
              {{"n", name}, {"p", parent.isEmpty() ? QVariant() : QVariant(parent)}, {"b", parent.isEmpty() ? 1 : 0}});
}

// The tree as text: "全部(C,B(D),A)".
QString shape(const QVector<CategoryNode> &nodes)
{
    // A node without children is shown by name alone; otherwise its children follow in brackets,
    // recursively.
    QStringList parts;
    for (const CategoryNode &n : nodes)
        parts << (n.children.isEmpty() ? n.name : n.name + QLatin1Char('(') + shape(n.children) + QLatin1Char(')'));
    return parts.join(QLatin1Char(','));
}

// Same text form for a view item: its text in column 0, then its children in brackets.
QString shape(const QTreeWidgetItem *item)
{
    QStringList parts;
    for (int i = 0; i < item->childCount(); ++i)
        parts << shape(item->child(i));
    return parts.isEmpty() ? item->text(0) : item->text(0) + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QTreeWidgetItem *findItem(QTreeWidget &view, const QString &name)
{
    // Exact, recursive match over the whole view. The first hit is taken, so the tests keep names
    // unique; null when nothing matches.
    const auto items = view.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Returns the first column of every result row as text, for both name lists and single counts.
QStringList names(const QString &statement, const QVariantMap &params = {})
{
    QSqlQuery q = Sql::exec(statement, params);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString tableText(const QString &table = QStringLiteral("t_goods_class"), const QString &column = QStringLiteral("class"))
{
    // Each row becomes name|parent|IsBase|bz in rowid order, joined with ';'. A null parent or bz
    // shows as empty, so the root row reads "全部||1|".
    return names(QStringLiteral("select %2 || '|' || coalesce(parentname,'') || '|' || IsBase || '|' || coalesce(bz,'') "
                                "from %1 order by rowid")
                     .arg(table, column))
        .join(QLatin1Char(';'));
}

} // namespace

class TestCategoryTree : public QObject
{
    Q_OBJECT

private slots:
    void siblingsShowInReverseOrder();
    void cyclesAreCut();
    void unreachableRowsAreNotShown();
    void treefindFillsTheView();
    void readChilTreeIsDepthFirstInDisplayOrder();
    void subtreeCondition_data();
    void subtreeCondition();
    void hostileNamesFilterCorrectly_data();
    void hostileNamesFilterCorrectly();

    void firstSaveIntoEmptyTreeCreatesRoot();
    void addMessages_data();
    void addMessages();
    void addTrimsNames();
    void addNodePlacesParentlessClassesBelowTheRoot_data();
    void addNodePlacesParentlessClassesBelowTheRoot();
    void namesForACombo();
    void renameMovesChildrenButNotRecords();
    void modifyRefusals_data();
    void modifyRefusals();
    void modifyToTopLevel();
    void deleteRules();
    void warehouseDeleteRefusedWhileInUse_data();
    void warehouseDeleteRefusedWhileInUse();
    void warehouseDeleteReadsInsideItsTransaction();
};

void TestCategoryTree::siblingsShowInReverseOrder()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("A", Root);
    addClass("B", Root);
    addClass("C", Root);
    addClass("B2", "B");
    addClass("B1", "B");
    addClass("顶", QString());
    // Siblings come out in reverse: A, B, C is shown as C, B, A, and B2, B1 as B1, B2. The
    // parentless 顶 becomes a second top-level node after 全部.
    QCOMPARE(shape(ReadCategoryTree(tdb.db(), CategoryTable::goodsClasses())), QStringLiteral("全部(C,B(B1,B2),A),顶"));
}

void TestCategoryTree::cyclesAreCut()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // T is a top-level row whose parent link points into its own subtree,
    // S names itself as parent, and a second row "A" hangs below B.
    Sql::exec("insert into t_goods_class (class, parentname, IsBase) values ('T', 'B', 1)");
    addClass("A", "T");
    addClass("B", "A");
    addClass("a", "B");  // the same name as A (names compare without case)
    Sql::exec("insert into t_goods_class (class, parentname, IsBase) values ('S', 'S', 1)");
    // T is shown at the top because its IsBase is 1, whatever its parent says. Below B, "a" is not
    // shown, because it matches A, which is already on the path. S, its own parent, is shown with
    // no children.
    QCOMPARE(shape(ReadCategoryTree(tdb.db(), CategoryTable::goodsClasses())), QStringLiteral("全部,T(A(B)),S"));

    QTreeWidget view;
    LoadCategoryTree(&view, tdb.db(), CategoryTable::goodsClasses());
    // The view gets the same three top-level items: 全部, T and S.
    QCOMPARE(view.topLevelItemCount(), 3);
    QCOMPARE(shape(view.topLevelItem(1)), QStringLiteral("T(A(B))"));
}

void TestCategoryTree::unreachableRowsAreNotShown()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("孤儿", "不存在");
    addClass("孙", "孤儿");
    // 孤儿's parent does not exist and 孤儿 is not a top-level row, so no walk from a top row reaches
    // it or its child; only the root remains.
    QCOMPARE(shape(ReadCategoryTree(tdb.db(), CategoryTable::goodsClasses())), Root);
}

void TestCategoryTree::treefindFillsTheView()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("仓一", Root, "t_store_info", "store");
    addClass("仓二", Root, "t_store_info", "store");
    addClass("货架", "仓一", "t_store_info", "store");
    QTreeWidget view;
    auto *top = new QTreeWidgetItem(&view, QStringList{Root});
    // treefind fills in the children of an item the caller made, starting from the named parent
    // row.
    treefind(tdb.db(), CategoryTable::warehouses(), Root, top);
    QCOMPARE(shape(top), QStringLiteral("全部(仓二,仓一(货架))"));

    LoadCategoryTree(&view, tdb.db(), CategoryTable::warehouses());
    QCOMPARE(view.topLevelItemCount(), 1);
    // After loading into a view that already held the hand-made item, there is one top-level item,
    // so the load replaces the view's content. Parents of the nodes come out expanded.
    QVERIFY(findItem(view, "货架")->parent()->isExpanded());
}

void TestCategoryTree::readChilTreeIsDepthFirstInDisplayOrder()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("A", Root);
    addClass("C", "A");
    addClass("B", "A");  // shown first: B, C
    addClass("D", "B");
    QTreeWidget view;
    LoadCategoryTree(&view, tdb.db(), CategoryTable::goodsClasses());
    // Only the descendants, without A itself, depth first in the order shown: B, then B's child D,
    // then C. A leaf or a null item gives an empty list.
    QCOMPARE(ReadChilTree(findItem(view, "A")), (QStringList{"B", "D", "C"}));
    QCOMPARE(ReadChilTree(findItem(view, "D")), QStringList());
    QCOMPARE(ReadChilTree(nullptr), QStringList());
}

void TestCategoryTree::subtreeCondition_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("rootMeansAll");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("boundNames");

    // Placeholders count up from :tree0: the node itself first, then its descendants in
    // ReadChilTree's order, which for A is B, D, C.
    QTest::newRow("leaf") << "D" << true << "(class=:tree0)" << QStringList{"D"};
    QTest::newRow("two levels") << "A" << true << "(class=:tree0 or class=:tree1 or class=:tree2 or class=:tree3)"
                                << QStringList{"A", "B", "D", "C"};
    // With rootMeansAll the root gives no condition at all, so a report is not filtered. In a list
    // the root stands for its own subtree, all six names.
    QTest::newRow("root in a report") << Root << true << QString() << QStringList();
    QTest::newRow("root in a list") << Root << false
                                    << "(class=:tree0 or class=:tree1 or class=:tree2 or class=:tree3 or class=:tree4 or class=:tree5)"
                                    << QStringList{Root, "E", "A", "B", "D", "C"};
}

void TestCategoryTree::subtreeCondition()
{
    QFETCH(QString, node);
    QFETCH(bool, rootMeansAll);
    QFETCH(QString, sql);
    QFETCH(QStringList, boundNames);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("A", Root);
    addClass("C", "A");
    addClass("B", "A");
    addClass("D", "B");
    addClass("E", Root);
    QTreeWidget view;
    LoadCategoryTree(&view, tdb.db(), CategoryTable::goodsClasses());

    const SubtreeCondition c = SubtreeConditionOf(findItem(view, node), "class", rootMeansAll);
    QCOMPARE(c.sql, sql);
    QStringList bound;
    // Reading the params by name, :tree0 and on, checks the bound values and their numbering in
    // one list.
    for (int i = 0; i < c.params.size(); ++i)
        bound << c.params.value(QStringLiteral(":tree%1").arg(i)).toString();
    QCOMPARE(bound, boundNames);
    // A null item gives an empty condition.
    QVERIFY(SubtreeConditionOf(nullptr, "class", true).isEmpty());
}

void TestCategoryTree::hostileNamesFilterCorrectly_data()
{
    QTest::addColumn<QString>("name");
    // Each name would break or widen the filter if it were pasted into the SQL: a column's name,
    // quotes, and an always-true fragment.
    QTest::newRow("a column's name") << "tm";
    QTest::newRow("double quote") << "12\" 屏";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("or 1=1") << "x\" or 1=1 or class=\"";
}

void TestCategoryTree::hostileNamesFilterCorrectly()
{
    QFETCH(QString, name);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass(name, Root);
    addClass("子", name);
    // Goods 3 carries its class as its barcode: a name pasted between double
    // quotes ("tm") would be read as the column tm and find it.
    const char *insert = "insert into t_goods_info (goodsid, goods, class, tm) values (:id, :g, :c, :tm)";
    Sql::exec(insert, {{"id", 1}, {"g", "一"}, {"c", name}, {"tm", "111"}});
    Sql::exec(insert, {{"id", 2}, {"g", "二"}, {"c", "子"}, {"tm", "222"}});
    Sql::exec(insert, {{"id", 3}, {"g", "三"}, {"c", "别的"}, {"tm", "别的"}});
    // Goods 4 has class x, the first word of the "or 1=1" name, so a pasted name would pick it up
    // as well.
    Sql::exec(insert, {{"id", 4}, {"g", "四"}, {"c", "x"}, {"tm", "444"}});

    QTreeWidget view;
    LoadCategoryTree(&view, tdb.db(), CategoryTable::goodsClasses());
    QTreeWidgetItem *item = findItem(view, name);
    QVERIFY(item);
    const SubtreeCondition c = SubtreeConditionOf(item, "class", true);
    // The name never appears in the SQL text; it only travels as a bound value, and only goods 1
    // and 2, of the class and its child, match.
    QVERIFY(!c.sql.contains(name));
    QCOMPARE(names("select goodsid from t_goods_info where " + c.sql + " order by goodsid", c.params),
             (QStringList{"1", "2"}));
}

// --- maintenance -----------------------------------------------------------

void TestCategoryTree::firstSaveIntoEmptyTreeCreatesRoot()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    // Empties the reasons table, so the tree has no root at all.
    Sql::exec("delete from t_ydyy");
    CategoryTreeEditor editor(tdb.db(), CategoryTable::reasons());
    TreeEditResult r = editor.add(" 报损 ", "", "");
    QVERIFY(r.written);
    QVERIFY(r.message.isEmpty());
    QVERIFY(r.resetButton);
    // In an empty table the first add writes only the root row 全部, not the name it was given.
    QCOMPARE(tableText("t_ydyy", "ydyy"), QStringLiteral("全部||1|"));

    r = editor.add(" 报损 ", "全部", " 破了 ");
    QVERIFY(r.written);
    // The second add places the trimmed name under the new root, with its trimmed note.
    QCOMPARE(tableText("t_ydyy", "ydyy"), QStringLiteral("全部||1|;报损|全部|0|破了"));
}

void TestCategoryTree::addMessages_data()
{
    QTest::addColumn<bool>("reasons");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("resetButton");

    // Most messages start with "\n"; the missing-parent message has none. Reasons use their own
    // wording.
    QTest::newRow("empty name") << false << "  " << "" << "\n请输入类别名称！" << false << false;
    QTest::newRow("empty reason") << true << "" << "" << "\n请输入异动原因！" << false << false;
    QTest::newRow("exists under parent") << false << "饮料" << "全部" << "\n该类已经存在" << false << true;
    QTest::newRow("reason exists under parent") << true << "饮料" << "全部" << "\n该异动原因已经存在" << false << true;
    QTest::newRow("parent missing") << false << "新类" << "没有" << "该上级不存在！！请查阅后重新输入" << false << true;
    // A clash at the top level resets nothing, while a clash under a parent does.
    QTest::newRow("exists at top") << false << "饮料" << "" << "\n该类型已经存在！" << false << false;
    QTest::newRow("reason exists at top") << true << "饮料" << "无" << "\n该异动原因已经存在！" << false << false;
    QTest::newRow("under parent") << false << "新类" << "饮料" << "" << true << true;
    QTest::newRow("top, parent empty") << false << "新类" << "" << "" << true << true;
    QTest::newRow("top, parent 无") << false << "新类" << "无" << "" << true << true;
}

void TestCategoryTree::addMessages()
{
    QFETCH(bool, reasons);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, message);
    QFETCH(bool, written);
    QFETCH(bool, resetButton);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    const CategoryTable table = reasons ? CategoryTable::reasons() : CategoryTable::goodsClasses();
    addClass("饮料", Root, table.table, table.column);
    const QString before = tableText(table.table, table.column);

    const TreeEditResult r = CategoryTreeEditor(tdb.db(), table).add(name, parent, "");
    QCOMPARE(r.message, message);
    QCOMPARE(r.written, written);
    QCOMPARE(r.resetButton, resetButton);
    // In every row clearParent equals resetButton.
    QCOMPARE(r.clearParent, resetButton);
    if (!written) {
        QCOMPARE(tableText(table.table, table.column), before);
    } else {
        // An empty parent and "无" both mean the top level, so the new row gets IsBase 1.
        const bool top = parent.isEmpty() || parent == "无";
        QCOMPARE(Sql::scalar(QStringLiteral("select IsBase from %1 where %2='新类'").arg(table.table, table.column)).toInt(),
                 top ? 1 : 0);
    }
}

// What the maintenance forms save: a goods or partner class without a parent
// (or "无") goes below "全部", because the goods and partner lists' "全部"
// covers only its own subtree; the other trees keep the node at the top.
void TestCategoryTree::addNodePlacesParentlessClassesBelowTheRoot_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("placed");  // name|parentname|IsBase of the new row
    const struct
    {
        const char *table;
        bool belowRoot;
    } trees[] = {{"t_goods_class", true}, {"t_kh_class", true}, {"t_bmfl", false}, {"t_store_info", false},
                 {"t_ydyy", false}};
    // Each tree gets three rows: parent "", parent "无", and under 饮料.
    for (const auto &t : trees) {
        for (const char *parent : {"", "无"})
            QTest::newRow(qPrintable(QStringLiteral("%1, parent '%2'").arg(t.table, parent)))
                << t.table << parent << (t.belowRoot ? "新类|全部|0" : "新类||1");
        QTest::newRow(qPrintable(QStringLiteral("%1, under a class").arg(t.table))) << t.table << "饮料" << "新类|饮料|0";
    }
}

void TestCategoryTree::addNodePlacesParentlessClassesBelowTheRoot()
{
    QFETCH(QString, table);
    QFETCH(QString, parent);
    QFETCH(QString, placed);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    CategoryTable tree;
    // The CategoryTable is picked by the table name in the row.
    for (const CategoryTable &t : {CategoryTable::goodsClasses(), CategoryTable::partnerClasses(),
                                   CategoryTable::departments(), CategoryTable::warehouses(), CategoryTable::reasons()})
        if (t.table == table)
            tree = t;
    // The table is emptied and then seeded with the root and 饮料, so every tree starts out the
    // same.
    Sql::exec(QStringLiteral("delete from %1").arg(table));
    addClass(Root, QString(), table, tree.column);
    addClass("饮料", Root, table, tree.column);
    // addNode trims " 新类 " like add. For t_goods_class with parent "" the row becomes "新类|全部|0".
    const TreeEditResult r = CategoryTreeEditor(tdb.db(), tree).addNode(" 新类 ", parent, "");
    QVERIFY2(r.written, qPrintable(r.message));
    QCOMPARE(Sql::scalar(QStringLiteral("select %2 || '|' || coalesce(parentname,'') || '|' || IsBase from %1 where %2='新类'")
                             .arg(table, tree.column))
                 .toString(),
             placed);
    // A second class of the same name is refused like any other.
    QVERIFY(!CategoryTreeEditor(tdb.db(), tree).addNode("新类", parent, "").written);
}

// The entries of a tree's combo box: every name in display order.
void TestCategoryTree::namesForACombo()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("饮料", Root);
    addClass("果汁", "饮料");
    addClass("零食", Root);
    // Depth first in display order: 全部, then 零食, added later and so shown first, then 饮料 and its
    // child 果汁.
    QCOMPARE(CategoryNames(tdb.db(), CategoryTable::goodsClasses()), (QStringList{"全部", "零食", "饮料", "果汁"}));
}

void TestCategoryTree::addTrimsNames()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    CategoryTreeEditor editor(tdb.db(), CategoryTable::departments());
    // All three fields are trimmed: " 全部  " matches the root, and the note is stored as "备注".
    QVERIFY(editor.add("  销售部 ", " 全部  ", "  备注 ").written);
    QCOMPARE(tableText("t_bmfl", "bmmc"), QStringLiteral("全部||1|;销售部|全部|0|备注"));
    // A second add with blanks around the same name is recognised as the same name.
    QCOMPARE(editor.add("销售部  ", "全部", "").message, QStringLiteral("\n该类已经存在"));
}

void TestCategoryTree::renameMovesChildrenButNotRecords()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("饮料", Root);
    addClass("果汁", "饮料");
    addClass("汽水", "饮料");
    Sql::exec("insert into t_goods_info (goodsid, goods, class) values (1, '可乐', '饮料')");

    CategoryTreeEditor editor(tdb.db(), CategoryTable::goodsClasses());
    // Arguments are old name, new name, parent and note, each trimmed.
    const TreeEditResult r = editor.modify("饮料", " 酒水 ", " 全部 ", " 改名 ");
    QVERIFY(r.written);
    QVERIFY(r.message.isEmpty());
    QVERIFY(r.resetButton);
    // The renamed row keeps its place in rowid order, and both children now name 酒水 as their
    // parent.
    QCOMPARE(tableText(), QStringLiteral("全部||1|;酒水|全部|0|改名;果汁|酒水|0|;汽水|酒水|0|"));
    // Goods rows keep the old class name: a rename touches only the tree table.
    QCOMPARE(Sql::scalar("select class from t_goods_info where goodsid=1").toString(), QStringLiteral("饮料"));
}

void TestCategoryTree::modifyRefusals_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("resetButton");

    // An empty old name and a blank new name get the same message. Only the name clashes set
    // resetButton.
    QTest::newRow("nothing chosen") << "" << "X" << "" << "请选择将要修改的分类!谢谢!!" << false;
    QTest::newRow("empty new name") << "饮料" << "  " << "" << "请选择将要修改的分类!谢谢!!" << false;
    QTest::newRow("parent is itself") << "饮料" << "饮料" << " 饮料 " << "不能修改自身为自身的子类！！" << false;
    QTest::newRow("parent is a child") << "饮料" << "饮料" << "果汁" << "不能修改自身为自身的子类！！" << false;
    // 橙汁 is two levels below 饮料, so a parent anywhere in the subtree is refused, not just a direct
    // child.
    QTest::newRow("parent is a grandchild") << "饮料" << "饮料" << "橙汁" << "不能修改自身为自身的子类！！" << false;
    QTest::newRow("new name exists") << "果汁" << "食品" << "饮料" << "所修改的类名称已经存在！" << true;
    // Names are the keys: a second row of a name would go with the first's delete.
    QTest::newRow("new name exists, to the top level") << "果汁" << "食品" << "" << "所修改的类名称已经存在！" << true;
    // 橙汁 renamed 饮料 while moved to the top by "无" is refused, because 饮料 already exists.
    QTest::newRow("new name exists, to the top level by 无") << "橙汁" << "饮料" << "无" << "所修改的类名称已经存在！" << true;
    // The root's name counts as taken too.
    QTest::newRow("new name is the root's") << "食品" << "全部" << "" << "所修改的类名称已经存在！" << true;
    QTest::newRow("parent missing") << "果汁" << "果汁" << "没有" << "所修改的上级不存在！！请查阅后重新输入" << false;
}

void TestCategoryTree::modifyRefusals()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QString, parent);
    QFETCH(QString, message);
    QFETCH(bool, resetButton);

    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("饮料", Root);
    addClass("果汁", "饮料");
    addClass("橙汁", "果汁");
    addClass("食品", Root);
    const QString before = tableText();

    const TreeEditResult r = CategoryTreeEditor(tdb.db(), CategoryTable::goodsClasses()).modify(oldName, newName, parent, "");
    QCOMPARE(r.message, message);
    QVERIFY(!r.written);
    QCOMPARE(r.resetButton, resetButton);
    // Every refusal leaves the table exactly as it was.
    QCOMPARE(tableText(), before);
}

void TestCategoryTree::modifyToTopLevel()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("饮料", Root);
    addClass("食品", Root);
    CategoryTreeEditor editor(tdb.db(), CategoryTable::goodsClasses());
    // "无" as the parent moves the class to the top, with no parent and IsBase 1.
    TreeEditResult r = editor.modify("饮料", "酒水", "无", "");
    QVERIFY(r.written);
    QVERIFY(r.message.isEmpty());
    // Keeping its own name is no clash.
    r = editor.modify("食品", "食品", "", "备注");
    QVERIFY(r.written);
    QCOMPARE(tableText(), QStringLiteral("全部||1|;酒水||1|;食品||1|备注"));
}

void TestCategoryTree::deleteRules()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("饮料", Root);
    addClass("果汁", "饮料");
    Sql::exec("insert into t_goods_info (goodsid, goods, class) values (1, '橙汁', '果汁')");
    CategoryTreeEditor editor(tdb.db(), CategoryTable::goodsClasses());

    QCOMPARE(editor.remove("  ").message, QStringLiteral("\n请选择将要删除的分类！"));
    QCOMPARE(editor.remove("饮料").message, QStringLiteral("对不起! 不能删除含有子类的分类！"));
    // The root, which still has children, is refused for its children first.
    QCOMPARE(editor.remove(Root).message, QStringLiteral("对不起! 不能删除含有子类的分类！"));

    TreeEditResult r = editor.remove("果汁");
    QVERIFY(r.written);
    QCOMPARE(r.message, QStringLiteral("\n删除成功"));
    // Deleting a class leaves the goods rows that name it untouched.
    QCOMPARE(Sql::scalar("select class from t_goods_info where goodsid=1").toString(), QStringLiteral("果汁"));
    QVERIFY(editor.remove("饮料").written);

    // The root: refused by the tree editor, deleted by the stock lists' copies.
    r = editor.remove(Root);
    QCOMPARE(r.message, QStringLiteral("对不起! 不能删除[全部]！"));
    QVERIFY(!r.written);
    // With false as the second argument the root may go; it has no children left, and the table
    // ends up empty.
    QVERIFY(editor.remove(Root, false).written);
    QCOMPARE(tableText(), QString());
}

// A warehouse that holds stock, or that lines waiting to be posted name, is
// not deleted: its rows would stay under a name no tree offers, and the stock
// picker would still offer them. Its empty stock rows go with it.
void TestCategoryTree::warehouseDeleteRefusedWhileInUse_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    const QString stock = QStringLiteral("仓库[一号仓]中还有库存，不能删除");
    const QString lines = QStringLiteral("仓库[一号仓]中还有未处理的单据明细，不能删除");
    // Any non-zero quantity or value refuses the delete, negative ones too.
    QTest::newRow("quantity") << "insert into t_store (store, goodsid, total, amount) values ('一号仓', 1, 3, 6)" << stock;
    QTest::newRow("negative quantity")
        << "insert into t_store (store, goodsid, total, amount) values ('一号仓', 1, -2, 0)" << stock;
    QTest::newRow("value without quantity")
        << "insert into t_store (store, goodsid, total, amount) values ('一号仓', 1, 0, 0.01)" << stock;
    // Lines in the delivery, transfer, held-slip and bundle tables count even when another
    // workstation wrote them.
    QTest::newRow("another workstation's delivery line")
        << "insert into t_sale_ck (goodsid, store, total, workstation) values (1, '一号仓', 1, 'other')" << lines;
    QTest::newRow("a transfer line")
        << "insert into t_store_yd (goodsid, store, total, workstation) values (1, '一号仓', 1, 'other')" << lines;
    QTest::newRow("a held slip")
        << "insert into t_sale_gdqd (goodsid, store, total, workstation, gdid) values (1, '一号仓', 1, 'other', 1)"
        << lines;
    QTest::newRow("a pending bundle")
        << "insert into t_goods_kb (goodsid, store, total, workstation) values (1, '一号仓', 1, 'other')" << lines;
    // Stock rows with zero quantity and zero value do not refuse the delete.
    QTest::newRow("empty stock rows only")
        << "insert into t_store (store, goodsid, total, amount) values ('一号仓', 1, 0, 0), ('一号仓', 2, 0, 0)"
        << QString();
}

void TestCategoryTree::warehouseDeleteRefusedWhileInUse()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("一号仓", Root, "t_store_info", "store");
    addClass("二号仓", Root, "t_store_info", "store");
    Sql::exec("insert into t_store (store, goodsid, total, amount) values ('二号仓', 1, 0, 0)");
    Sql::exec(setup);
    // The stock row count taken before the delete, so a refusal can be shown to leave those rows
    // in place.
    const QString storeRows = names("select count(*) from t_store where store='一号仓'").join(QString());

    // Every path (the warehouse tree, the stock lists' panels) deletes through the editor.
    for (bool refuseRoot : {true, false}) {
        // The padded name is trimmed before it is matched.
        const TreeEditResult r = CategoryTreeEditor(tdb.db(), CategoryTable::warehouses()).remove(" 一号仓 ", refuseRoot);
        if (message.isEmpty()) {
            QVERIFY(r.written);
            QCOMPARE(r.message, QStringLiteral("\n删除成功"));
            QCOMPARE(tableText("t_store_info", "store"), QStringLiteral("全部||1|;二号仓|全部|0|"));
            QCOMPARE(names("select count(*) from t_store where store='一号仓'"), QStringList{"0"});
            // The other warehouse's empty stock row stays; only the deleted warehouse's rows go.
            QCOMPARE(names("select count(*) from t_store where store='二号仓'"), QStringList{"1"});
            return;
        }
        QCOMPARE(r.message, message);
        QVERIFY(!r.written);
        QCOMPARE(tableText("t_store_info", "store"), QStringLiteral("全部||1|;一号仓|全部|0|;二号仓|全部|0|"));
        QCOMPARE(names("select count(*) from t_store where store='一号仓'").join(QString()), storeRows);
    }
}

// Two workstations: stock another workstation posts into the warehouse while
// the delete waits for the database is seen by the delete, which reads its
// check inside the transaction that deletes.
void TestCategoryTree::warehouseDeleteReadsInsideItsTransaction()
{
    TestDatabase tdb;
    QVERIFY2(tdb.ok(), qPrintable(tdb.error()));
    addClass("一号仓", Root, "t_store_info", "store");
    {
        // A second connection to the same database file acts as the other workstation.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(tdb.path());
        QVERIFY(other.open());
        // The other workstation's posting holds the database, its stock written but not yet committed.
        Sql::exec(other, QStringLiteral("BEGIN IMMEDIATE")).finish();
        Sql::exec(other, QStringLiteral("insert into t_store (store, goodsid, total, amount) values ('一号仓', 1, 4, 8)"))
            .finish();
        bool committed = false;
        // The callback commits the other connection the first time the delete waits. The stock row
        // therefore appears only after the delete has started and before it gets the lock.
        Sql::setBusyWait(tdb.db(), 10000, [&](bool waiting) {
            if (waiting && !committed) {
                Sql::exec(other, QStringLiteral("COMMIT")).finish();
                committed = true;
            }
        });
        const TreeEditResult r = CategoryTreeEditor(tdb.db(), CategoryTable::warehouses()).remove("一号仓", false);
        // Replaces the callback before `other` and `committed`, which the old lambda holds by
        // reference, go out of scope.
        Sql::setBusyWait(tdb.db(), 10000, [](bool) {});
        QVERIFY(committed);
        // The refusal shows the stock check read the committed row, so it ran inside the deleting
        // transaction and not before it.
        QCOMPARE(r.message, QStringLiteral("仓库[一号仓]中还有库存，不能删除"));
        QVERIFY(!r.written);
        other.close();
    }
    // Called after the block, once the `other` handle has been destroyed, so the connection is no
    // longer in use when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(tableText("t_store_info", "store"), QStringLiteral("全部||1|;一号仓|全部|0|"));
    QCOMPARE(names("select total from t_store where store='一号仓'"), QStringList{"4"});
}

QTEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
