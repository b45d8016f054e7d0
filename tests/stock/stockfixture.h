/*
 * Test helpers that write rows straight into the goods, stock, per-warehouse stock and tree-node
 * tables through Sql::exec with bound parameters. Opener is a dialog whose named child controls a
 * picker can find by name with findChild, and whose text reads a control the same way whatever its
 * widget type.
 */
#pragma once
// Small fixtures shared by the stock tests: goods with stock in total and per
// warehouse, rights of the test operator, and a stand-in for a form that opens
// the stock picker.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "app/session.h"
#include "operatorrights.h"
#include "platform/datagrid.h"
#include "platform/sqlexec.h"

namespace StockFixture {

struct Goods
{
    int id;
    QString name;
    // Goods default to the class 饮料 unless a test sets another one.
    QString cls = QStringLiteral("饮料");
    QString pym;
    QString tm;
    QString zbtm;
    double kcxx = 0;  // lower limit
    double kcsx = 0;  // upper limit
};

inline void addGoods(const Goods &g, bool saleBarred = false, bool disabled = false)
{
    // saleBarred is stored as spjx = 1 and disabled as ty = 1. The three hg fields are always
    // written as zero.
    Sql::exec("insert into t_goods_info (goodsid, goods, class, pym, tm, zbtm, kcxx, kcsx, spjx, ty, hg, hgamount, "
              "hgprice) values (:id, :n, :c, :p, :t, :z, :lo, :hi, :sx, :ty, 0, 0, 0)",
              {{"id", g.id}, {"n", g.name}, {"c", g.cls}, {"p", g.pym}, {"t", g.tm}, {"z", g.zbtm},
               {"lo", g.kcxx}, {"hi", g.kcsx}, {"sx", saleBarred ? 1 : 0}, {"ty", disabled ? 1 : 0}});
}

inline void addStock(int goodsId, double total, double price = 2)
{
    // The stored amount is total × price; for example, 5 units at the default price 2 give 10.
    Sql::exec("insert into t_stock (goodsid, total, amount, price) values (:g, :t, :a, :p)",
              {{"g", goodsId}, {"t", total}, {"a", total * price}, {"p", price}});
}

inline void addStore(const QString &store, int goodsId, double total, double price = 2)
{
    // Same derivation as addStock, but for one warehouse's row.
    Sql::exec("insert into t_store (store, goodsid, total, amount, price) values (:s, :g, :t, :a, :p)",
              {{"s", store}, {"g", goodsId}, {"t", total}, {"a", total * price}, {"p", price}});
}

inline void addNode(const QString &table, const QString &column, const QString &name, const QString &parent)
{
    // The table and column names are pasted into the SQL text, so callers must pass literal
    // identifiers. A node with an empty parent is stored with IsBase = 1 as a root.
    Sql::exec(QStringLiteral("insert into %1 (%2, parentname, IsBase, bz) values (:n, :p, :b, '')").arg(table, column),
              {{"n", name}, {"p", parent}, {"b", parent.isEmpty() ? 1 : 0}});
}

// Logs in user 6 by default, under the name 王五.
inline void logIn(int userId = 6)
{
    Session::start(userId, QStringLiteral("王五"), QString(), QString());
}

inline int count(const QString &sql, const QVariantMap &params = {})
{
    // Returns the scalar as an int, so a missing or non-numeric result gives 0.
    return Sql::scalar(sql, params).toInt();
}

// A stand-in for a form that opens the picker: a window of the opener's
// class name with the controls the picker reads and writes.
class Opener : public QDialog
{
public:
    // The object name is the opener's class name, which the picker is expected to match. Labels
    // start hidden.
    explicit Opener(const QString &formName)
    {
        setObjectName(formName);
        auto *layout = new QVBoxLayout(this);
        for (const char *name : {"cxtxtdt1", "cxtxtdt3", "cxtxtdt4", "cxtxtdt7", "cxclcdt1", "cxclcdt2", "cxclcdt3"})
            add(new QLineEdit, name);
        for (const char *name : {"lbl1", "lbl2", "lbl3", "lbl4", "lbl6", "lbl7"}) {
            auto *label = new QLabel;
            label->hide();
            add(label, name);
        }
        // cbb1 and cbb3 list the search fields in this order, so the test's index numbers refer to
        // these five entries.
        const QStringList fields{"条码", "拼音码", "商品名称", "自编码", "商品代号"};
        for (const char *name : {"cbb1", "cbb3"}) {
            auto *combo = new QComboBox;
            combo->addItems(fields);
            add(combo, name);
        }
        // cbb2 is editable so that any text can be put in it, not just a listed item.
        auto *strategy = new QComboBox;
        strategy->setEditable(true);
        add(strategy, "cbb2");
        add(new QCheckBox("默认最后一次进价"), "cxchckbx2");
        grid = new DataGrid;
        grid->view()->setObjectName("cxgrdbtblvwGrid1DBTableView1");
        layout->addWidget(grid);
    }
    void add(QWidget *w, const char *name)
    {
        w->setObjectName(QLatin1String(name));
        layout()->addWidget(w);
    }
    template <class W = QWidget>
    W *control(const QString &name) const { return findChild<W *>(name); }
    QString text(const QString &name) const
    {
        // Returns an empty string for a missing control or a widget type it does not handle.
        QWidget *w = control(name);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return QString();
    }
    // Only sets the field and the text; it never starts a search.
    void search(const QString &combo, int field, const QString &box, const QString &text)
    {
        control<QComboBox>(combo)->setCurrentIndex(field);
        control<QLineEdit>(box)->setText(text);
    }
    DataGrid *grid = nullptr;
};

} // namespace StockFixture
