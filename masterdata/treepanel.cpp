/*
 * Builds the list forms' maintenance panel: a frame with a grid whose first three rows each hold a
 * label and a box spanning columns 1–2, with the three buttons on row 3. The panel and boxes
 * always get the same object names; callers choose only the two labels and the add button's name.
 */
#include "masterdata/treepanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/formkit.h"

TreePanel buildTreePanel(QWidget *form, const QString &nameLabel, const QString &parentLabel,
                         const QString &addButtonName)
{
    TreePanel p;
    p.panel = named(new QFrame, QStringLiteral("pnl19"));
    auto *grid = new QGridLayout(p.panel);
    p.name = named(new QLineEdit, QStringLiteral("edt11"));
    p.parent = named(new QLineEdit, QStringLiteral("edt17"));
    p.remark = named(new QLineEdit, QStringLiteral("edt18"));
    grid->addWidget(new QLabel(nameLabel), 0, 0);
    grid->addWidget(p.name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(parentLabel), 1, 0);
    grid->addWidget(p.parent, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("备注")), 2, 0);
    grid->addWidget(p.remark, 2, 1, 1, 2);
    // The form is passed only to the buttons; the labels and boxes are placed in the panel's grid.
    p.add = namedButton(QStringLiteral("新增"), addButtonName, form);
    p.modify = namedButton(QStringLiteral("修改"), QStringLiteral("btn18"), form);
    p.remove = namedButton(QStringLiteral("删除"), QStringLiteral("btn19"), form);
    grid->addWidget(p.add, 3, 0);
    grid->addWidget(p.modify, 3, 1);
    grid->addWidget(p.remove, 3, 2);
    return p;
}
