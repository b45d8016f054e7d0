/*
 * Builds the rights editor: the left tree lists every row of t_user_info except the one named sys,
 * each item carrying its userid under UserIdRole, and the right tree is built once from
 * Rights::vocabulary() as a root over groups over checkable leaves. Clicking a user runs
 * PoliceTreeClick, which may first save pending edits through btn1Click and then has
 * LoadUserRights clear the tree and check that user's stored leaves. Every check change in the
 * right tree sets m_changed, which a load or a successful save clears. Showing and closing the
 * dialog show and hide the main window's help box rzgrpbx12.
 */
#include "app/f_user_qx.h"
#include "app/formkit.h"

#include "database/f_dm.h"
#include "app/fmain.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/dataset.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/sqlexec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Registers a factory under this class, so the dialog can be opened by its name through the form
// registry.
REGISTER_FORM(Tt_user_qx, [](QWidget *parent) -> QDialog * { return new Tt_user_qx(parent); })

namespace {
// Item data role that holds the userid; the header item "姓名" holds 0, the value LoadUserRights
// treats as "no user".
constexpr int UserIdRole = Qt::UserRole + 1;
}

Tt_user_qx::Tt_user_qx(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_user_qx"));
    setWindowTitle(QStringLiteral("权限设置"));
    auto *layout = new QVBoxLayout(this);
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setStyleSheet(QStringLiteral("font-weight: bold; color: #0000C0;"));
    layout->addWidget(lbl1);

    auto *centre = new QHBoxLayout;
    PoliceTree = new QTreeWidget(this);
    PoliceTree->setObjectName(QStringLiteral("PoliceTree"));
    PoliceTree->setHeaderHidden(true);
    PoliceTree->setFixedWidth(200);
    PoliceTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    centre->addWidget(PoliceTree);
    PurviewTree = new QTreeWidget(this);
    PurviewTree->setObjectName(QStringLiteral("PurviewTree"));
    PurviewTree->setHeaderHidden(true);
    centre->addWidget(PurviewTree, 1);
    layout->addLayout(centre, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn1 = namedButton(QStringLiteral("保存"), QStringLiteral("btn1"), this);
    btn2 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn2"), this);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);

    // The vocabulary tree; parents follow their children (checked, partly
    // checked, unchecked) and pass their own state down.
    auto *root = new QTreeWidgetItem(PurviewTree, {Rights::rootName()});
    // With ItemIsAutoTristate, Qt derives the root's and each group's state from their children
    // and passes a checked or unchecked state set on them down to every child.
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    for (const Rights::Group &g : Rights::vocabulary()) {
        auto *group = new QTreeWidgetItem(root, {g.name});
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        group->setCheckState(0, Qt::Unchecked);
        for (const QString &leaf : g.leaves) {
            auto *item = new QTreeWidgetItem(group, {leaf});
            // Leaves are the only nodes without auto-tristate, so their state is exactly what the
            // operator or LoadUserRights set.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    PurviewTree->expandAll();

    // Also fires for the setCheckState calls made while loading, which is why LoadUserRights
    // clears the flag at its end.
    connect(PurviewTree, &QTreeWidget::itemChanged, this, [this] { m_changed = true; });
    connect(PoliceTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { PoliceTreeClick(item); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    // Closing runs closeEvent, which hides the help box before the base class closes.
    connect(btn2, &QPushButton::clicked, this, &QWidget::close);

    // Runs last, as it enables btn1 and PurviewTree and loads rights into the tree built above.
    FormCreate();
}

void Tt_user_qx::setLabel(const QString &itemText)
{
    lbl1->setText(QLatin1Char('"') + itemText + QStringLiteral("\":权限设置"));
}

void Tt_user_qx::FormCreate()
{
    auto *root = new QTreeWidgetItem(PoliceTree, {QStringLiteral("姓名")});
    root->setData(0, UserIdRole, 0);
    Dataset users;
    // The name sys is bound as a parameter and its row is left out of the list.
    users.open(QStringLiteral("select * from t_user_info where name<>:sys"), {{QStringLiteral("sys"), QStringLiteral("sys")}});
    QString lastText;
    int lastId = 0;
    for (users.first(); !users.eof(); users.next()) {
        const int id = static_cast<int>(users.asInteger(QStringLiteral("userid")));
        // A row with name "张三 " and userid 7 gives the item text "张三[7]"; the id keeps two users
        // of one name apart.
        lastText = users.asString(QStringLiteral("name")).trimmed() + QLatin1Char('[') + QString::number(id) + QLatin1Char(']');
        auto *item = new QTreeWidgetItem(root, {lastText});
        item->setData(0, UserIdRole, id);
        lastId = id;
    }
    root->setExpanded(true);
    setLabel(lastText);
    // Opens on the last listed user; with no user there is nothing to edit.
    const bool any = lastId != 0;
    btn1->setEnabled(any);
    PurviewTree->setEnabled(any);
    // With an empty list lastId stays 0, so this only clears the tree and leaves no user to save.
    LoadUserRights(lastId);
}

void Tt_user_qx::LoadUserRights(int userId)
{
    m_userId = userId;
    QTreeWidgetItem *root = PurviewTree->topLevelItem(0);
    // Through auto-tristate, unchecking the root unchecks every group and leaf, so each load
    // starts from nothing.
    root->setCheckState(0, Qt::Unchecked);
    if (userId != 0) {
        for (const QString &name : Rights::load(t_dm->connection(), userId)) {
            // Only leaves are granted; a stored group or unknown name checks nothing.
            QTreeWidgetItem *item = rightItem(name.trimmed());
            // rightItem prefers a leaf of that text; when only a group or the root carries it, the
            // childCount test leaves the tree unchanged.
            if (item && item->childCount() == 0)
                item->setCheckState(0, Qt::Checked);
        }
    }
    // Cleared after the loading checks so that only the operator's own changes count as edits.
    m_changed = false;
}

QTreeWidgetItem *Tt_user_qx::userItem(int userId) const
{
    for (QTreeWidgetItemIterator it(PoliceTree); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, UserIdRole).toInt() == userId)
            return *it;
    return nullptr;
}

QTreeWidgetItem *Tt_user_qx::rightItem(const QString &text) const
{
    // The first pass finds a leaf of that text wherever it stands; only when none exists does the
    // second pass return the first node of any kind.
    for (QTreeWidgetItemIterator it(PurviewTree); *it; ++it)
        if ((*it)->text(0).trimmed() == text && (*it)->childCount() == 0)
            return *it;
    for (QTreeWidgetItemIterator it(PurviewTree); *it; ++it)
        if ((*it)->text(0).trimmed() == text)
            return *it;
    return nullptr;
}

QStringList Tt_user_qx::checkedNames() const
{
    QStringList names;
    for (QTreeWidgetItemIterator it(PurviewTree); *it; ++it)
        if ((*it)->checkState(0) != Qt::Unchecked)
            names << (*it)->text(0).trimmed();
    return names;
}

void Tt_user_qx::PoliceTreeClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The label follows any click, the header included; a header click then stops here without
    // loading anything.
    setLabel(item->text(0).trimmed());
    if (!item->parent())
        return;
    // The question is asked only with pending edits; answering No drops them, as the load below
    // reads the database again, and the result of btn1Click is not consulted before loading.
    if (m_changed
        && Dialogs::message(this, QStringLiteral("权限已改变，是否保存修改？"), QStringLiteral("提示"),
                            Dialogs::Icon::Warning, Dialogs::Buttons::YesNo)
               == Dialogs::Answer::Yes)
        btn1Click();
    // Clicking the user already loaded reloads him from the database.
    LoadUserRights(item->data(0, UserIdRole).toInt());
}

bool Tt_user_qx::btn1Click()
{
    // With no user loaded nothing is written and no message is shown.
    if (m_userId == 0)
        return false;
    try {
        Rights::save(t_dm->connection(), m_userId, checkedNames());
    } catch (const SqlError &e) {
        Dialogs::message(this, FailureText::message(QStringLiteral("保存失败"), e), QStringLiteral("提示"),
                         Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        return false;
    }
    m_changed = false;
    Dialogs::message(this, QStringLiteral("保存成功！"), QStringLiteral("提示"), Dialogs::Icon::Information,
                     Dialogs::Buttons::Ok);
    return true;
}

void Tt_user_qx::showEvent(QShowEvent *event)
{
    // HelpBox::show does nothing when no main window exists or the name is unknown.
    HelpBox::show(QStringLiteral("rzgrpbx12"));
    Tt_base_1::showEvent(event);
}

void Tt_user_qx::closeEvent(QCloseEvent *event)
{
    HelpBox::hide(QStringLiteral("rzgrpbx12"));
    Tt_base_1::closeEvent(event);
}
