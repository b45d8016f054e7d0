#pragma once
// Driving forms in the tests: a new form shown as the active window, Enter on
// a control, typing over a box, Esc on a combo's open list, the focused
// control's name, and choosing a row on the real goods-from-stock picker.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "database/f_dm.h"
#include "modaloperator.h"
#include "platform/datagrid.h"
#include "platform/dataset.h"
#include "stock/f_store_fb.h"

// A new form of class F, shown and active.
template <class F>
std::unique_ptr<F> openActive()
{
    std::unique_ptr<F> form(new F);
    activateWindow(form.get());
    return form;
}

inline void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// The text box of that name on the form.
inline QLineEdit *lineBox(QWidget &form, const char *name)
{
    return form.findChild<QLineEdit *>(QLatin1String(name));
}

// Typed into a control as the keyboard does: ASCII key by key, any other
// character as one key event carrying it, as an input method delivers it.
inline void typeKeys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            typeText(w, QString(c));
    }
}

// The operator goes into the box and types over its whole text, key by key
// (ASCII text).
inline void retype(QWidget &form, const char *name, const QString &text)
{
    QLineEdit *b = lineBox(form, name);
    b->setFocus();
    b->selectAll();
    for (const QChar c : text)
        QTest::keyClick(b, c.toLatin1());
}

// The operator opens a combo box's list (a click on its arrow) and presses Esc. Returns
// the entries the list showed; the list must have opened, and the Esc must
// have closed only the list: the form stays open with the combo's text.
inline QStringList escapeFromOpenList(QWidget *form, QComboBox *box)
{
    activateWindow(form);
    const QString text = box->currentText();
    box->setFocus();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
    QWidget *list = box->view()->window();
    if (!list->isVisible())
        return {};
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    if (list->isVisible() || !form->isVisible() || box->currentText() != text)
        return {QStringLiteral("<Esc did not close only the list>")};
    return entries;
}

// The objectName of the control with the focus; an unnamed part of a control
// (a combo box's line edit) counts as the control.
inline QString focusName(QWidget *form)
{
    QWidget *f = form->focusWidget();
    while (f && f != form && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// The operator double-clicks the grid row shown at `viewRow` (data rows
// counted, group rows left out); the first click makes it the current row.
inline void doubleClickViewRow(DataGrid *grid, int viewRow)
{
    QTableView *view = grid->view();
    const QModelIndex index = view->model()->index(grid->groupModel()->rowOfPosition(viewRow), 1);
    view->scrollTo(index);
    const QPoint p = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
}

// The same on the row showing that dataset row.
inline void doubleClickRow(DataGrid *grid, int datasetRow)
{
    doubleClickViewRow(grid, grid->viewRow(datasetRow));
}

// The same on the current row.
inline void doubleClickCurrentRow(DataGrid *grid)
{
    doubleClickViewRow(grid, grid->currentViewRow());
}

// On the goods-from-stock picker the operator chooses the first row of the
// warehouse and picks it; false when no row of that warehouse is listed.
inline bool pickWarehouseRow(QDialog *dialog, const QString &store)
{
    auto *picker = static_cast<Tt_store_fb *>(dialog);
    picker->show();
    Dataset *rows = t_dm->storedetail;
    for (int row = 0; row < rows->recordCount(); ++row) {
        rows->moveTo(row);
        if (rows->asString("store") == store) {
            picker->cxgrd1->setCurrentViewRow(picker->cxgrd1->viewRow(row));
            picker->btn1Click();
            return true;
        }
    }
    return false;
}
