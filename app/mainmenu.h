#pragma once
#include <QPair>
#include <QString>
#include <QVector>

#include "app/rights.h"

// The main menu as data: every item with its caption, the right it checks,
// the wording of the refusal, the caller mode it sets, the form it opens and
// the buttons of the main window that run it. The main window builds its menu
// bar and wires its buttons from this table.
namespace MainMenu {

enum class Action {
    OpenForm,      // guarded (when a right is named) opener of a registered form
    Relogin,       // "用户登录"
    RightsEditor,  // "权限管理": the administrator opens it without a check
    Nothing,       // "使用帮助" has no action
    WebHome,       // the maker's home page
    WebGuestbook,  // the maker's guest-book page
    Calculator,
    Notepad,
    Exit,          // closes the main window, which asks first
    Separator,
};

struct Button
{
    QString objectName;
    QString caption;
};

struct Item
{
    QString group;        // objectName of the menu ("N1" .. "N6", "N7")
    QString objectName;   // "N103"; empty for a separator
    QString caption;
    QString right;        // empty: no check
    Rights::Wording wording = Rights::Wording::A;
    QString form;         // the registered form name for OpenForm / RightsEditor
    QString modeName;     // caller mode set before creating the form; empty: none
    int modeValue = 0;
    Action action = Action::OpenForm;
    QVector<Button> buttons;  // toolbar, top strip, dashboard, report panel and report board
};

struct Group
{
    QString objectName;
    QString caption;
};

QVector<Group> groups();       // in menu-bar order
const QVector<Item> &items();  // in menu order, separators included
const Item *find(const QString &objectName);
// The item that a button runs; nullptr for a button of no item.
const Item *itemOfButton(const QString &buttonObjectName);
// The caller mode variable by name; nullptr when unknown.
int *callerMode(const QString &modeName);

// True when the item can run: its form (if any) is registered.
bool isLive(const Item &item);
// The guarded opener of an item: checks the right (showing the refusal and
// opening nothing when it is missing), sets the caller mode, creates the form,
// shows it modally and frees it. Also runs the items that leave the program
// (web pages, calculator, notepad). Re-login and exit belong to the main
// window and do nothing here. True when a form was opened.
bool open(const Item &item, QWidget *parent);
bool open(const QString &objectName, QWidget *parent);

// The maker's web pages (left to this program to choose).
QString homePage();
QString guestbookPage();

} // namespace MainMenu
