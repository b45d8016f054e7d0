/*
 * Drives the category maintenance boxes and buttons for one CategoryTable and writes through a new
 * CategoryTreeEditor on t_dm's connection. Add and modify each take two presses, with the button's
 * caption holding the state. The first press unlocks the boxes, focuses the name and turns the
 * button into a red 保存. The second press sends the boxes to the editor, and apply then shows its
 * message, clears the parent box, restores the button and runs the form's reload when the table
 * was written. Every button checks MayMaintainTree first.
 */
#include "stock/categorypanel.h"

#include "app/formkit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "database/f_dm.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

namespace {
const char *const SkyBlue = "#A6CAF0";
const char *const Saving = "保存";
}

CategoryPanel::CategoryPanel(QWidget *form, const Controls &controls, const CategoryTable &table,
                             std::function<void()> reload)
    : QObject(form), m_form(form), m_c(controls), m_table(table), m_reload(std::move(reload))
{
}

void CategoryPanel::setEditable(bool editable)
{
    // The read-only state is marked by a sky-blue background; the editable state uses an empty
    // style.
    const QString style = editable ? QString() : QStringLiteral("QLineEdit { background-color: %1; }").arg(SkyBlue);
    for (QLineEdit *e : {m_c.name, m_c.parent, m_c.remark}) {
        e->setReadOnly(!editable);
        if (e->styleSheet() != style)  // a new style sheet polishes the box again
            e->setStyleSheet(style);
    }
}

void CategoryPanel::setSaving(QPushButton *button, bool saving, const QString &firstCaption)
{
    button->setText(saving ? QString::fromUtf8(Saving) : firstCaption);
    const QString style = saving ? QStringLiteral("color: red;") : QString();
    if (button->styleSheet() != style)
        button->setStyleSheet(style);
}

void CategoryPanel::resetButtons()
{
    setSaving(m_c.add, false, QStringLiteral("新增"));
    setSaving(m_c.modify, false, QStringLiteral("修改"));
}

void CategoryPanel::showNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_c.name->setText(node->text(0));
    // The remark is looked up in the table by the trimmed caption on each click; it is not kept on
    // the item.
    m_c.remark->setText(CategoryTreeEditor(t_dm->connection(), m_table).remarkOf(node->text(0).trimmed()));
    m_c.parent->setText(node->parent() ? node->parent()->text(0) : QString());
}

void CategoryPanel::apply(const TreeEditResult &r, QPushButton *button, const QString &firstCaption)
{
    if (!r.message.isEmpty())
        Dialogs::showMessage(r.message, m_form);
    // Each of these steps follows its own flag in the result, so a refusal can keep the 保存 state
    // while the message is shown.
    if (r.clearParent)
        m_c.parent->clear();
    if (r.resetButton)
        setSaving(button, false, firstCaption);
    if (r.written && m_reload)
        m_reload();
}

void CategoryPanel::addClick()
{
    if (!MayMaintainTree(m_table, m_form))
        return;
    setEditable(true);
    // Any caption other than 保存 counts as the first press: the click only arms the button and
    // writes nothing.
    if (m_c.add->text() != QString::fromUtf8(Saving)) {
        focusForTyping(m_c.name);
        setSaving(m_c.add, true, QStringLiteral("新增"));
        return;
    }
    const TreeEditResult r = CategoryTreeEditor(t_dm->connection(), m_table)
                                 .addNode(m_c.name->text(), m_c.parent->text(), m_c.remark->text());
    apply(r, m_c.add, QStringLiteral("新增"));
}

void CategoryPanel::modifyClick()
{
    if (!MayMaintainTree(m_table, m_form))
        return;
    setEditable(true);
    if (m_c.modify->text() != QString::fromUtf8(Saving)) {
        // The name is remembered at the first press, so the second press can find the row after
        // the name box has been retyped.
        m_oldName = m_c.name->text();
        focusForTyping(m_c.name);
        setSaving(m_c.modify, true, QStringLiteral("修改"));
        return;
    }
    const TreeEditResult r = CategoryTreeEditor(t_dm->connection(), m_table)
                                 .modify(m_oldName, m_c.name->text(), m_c.parent->text(), m_c.remark->text());
    apply(r, m_c.modify, QStringLiteral("修改"));
}

void CategoryPanel::removeClick()
{
    if (!MayMaintainTree(m_table, m_form))
        return;
    // The selected node is the one deleted; whether it has children is asked
    // of the table, not of the (possibly older) view.
    QTreeWidgetItem *node = m_c.tree->currentItem();
    // Deleting needs a name in the box and a current item that is also selected.
    if (m_c.name->text().trimmed().isEmpty() || !node || !node->isSelected()) {
        Dialogs::showMessage(QStringLiteral("\n请选择将要删除的分类！"), m_form);
        return;
    }
    const TreeEditResult r = CategoryTreeEditor(t_dm->connection(), m_table).remove(node->text(0), false);
    // The item is removed from the view only when the table was written, which spares a full
    // reload of the tree.
    if (r.written)
        delete node;
    apply(r, m_c.remove, QStringLiteral("删除"));
}
