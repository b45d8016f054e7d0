/*
 * Lists the price strategies of table t_price_cl in a grid and hands the one picked to another
 * form. The caller mode priceclmode, read through modeInfo, chooses the form and control that
 * receive the name, whether the id and a config.ini entry are also written, and whether the add,
 * rename and delete panel is shown. Every action works on the shared dataset t_dm->adopricecl.
 * Clicking a row copies it into the edit boxes, and each change goes through PriceStrategies
 * before the list is re-read.
 */
#include "masterdata/f_price_cl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "database/f_dm.h"
#include "masterdata/pricestrategies.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_price_cl, [](QWidget *parent) -> QDialog * { return new Tt_price_cl(parent); })

bool Tt_price_cl::modeInfo(int mode, Mode *info)
{
    // An unknown mode still hands back this default-constructed Mode and returns false, so the
    // caller gets an empty target.
    Mode m;
    // An empty focus name means btn1Click moves no focus after the pick.
    auto target = [](const char *form, const char *control, const char *focus = "") {
        return Pick::Target{QLatin1String(form), QLatin1String(control), QLatin1String(focus)};
    };
    switch (mode) {
    // Only mode 1 writes the id as well as the name (into cxtxtdt4), writes nothing to config.ini,
    // and shows the maintenance panel.
    case 1:
        m.target = target("Tt_goods_price_wh", "cbb2", "cxclcdt1");
        m.keyControl = QStringLiteral("cxtxtdt4");
        m.maintains = true;
        break;
    // Modes 2 to 5 also store the picked name in config.ini under their section and key, so the
    // choice is kept after the form closes.
    case 2:
        m.target = target("Tt_sale_ck", "cbb2");
        m.section = QStringLiteral("SALECK");
        m.key = QStringLiteral("JIAGECELUE");
        break;
    case 3:
        m.target = target("TFrmLogin", "cxtxtdt3");
        m.section = QStringLiteral("SALE");
        m.key = QStringLiteral("JIAGECELUE");
        break;
    case 4:
        m.target = target("Tt_sale_ls_th", "cxtxtdt3");
        m.section = QStringLiteral("SALE");
        m.key = QStringLiteral("THJIAGECELUE");
        break;
    case 5:
        m.target = target("Tt_sale_th", "cbb2");
        m.section = QStringLiteral("SALE");
        m.key = QStringLiteral("XSTHJIAGECELUE");
        break;
    default:
        if (info)
            *info = m;
        return false;
    }
    if (info)
        *info = m;
    return true;
}

// The form has a top panel holding the pick button, the grid, and a bottom panel of edit boxes and
// maintenance buttons that FormShow hides unless the mode maintains.
Tt_price_cl::Tt_price_cl(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_price_cl"));
    setWindowTitle(QStringLiteral("价格策略"));
    resize(560, 420);

    pnl3 = named(new QWidget, QStringLiteral("pnl3"));
    btn1 = namedButton(QStringLiteral("策略选择"), QStringLiteral("btn1"));
    auto *top = new QHBoxLayout(pnl3);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(btn1);
    top->addStretch(1);

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("价格策略"), QStringLiteral("jgcl"), QString(), 160);
    GridColumn note;
    note.caption = QStringLiteral("备注");
    note.field = QStringLiteral("bz");
    note.width = 300;
    note.memo = true;
    cxgrd1->addColumn(note);

    pnl6 = named(new QWidget, QStringLiteral("pnl6"));
    cbb1 = named(new QComboBox, QStringLiteral("cbb1"));
    cbb1->setEditable(true);
    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    // The hidden box holds the id of the clicked row; no save reads it.
    cxtxtdt2->setVisible(false);
    btn5 = namedButton(QStringLiteral("新增"), QStringLiteral("btn5"));
    btn6 = namedButton(QStringLiteral("修改"), QStringLiteral("btn6"));
    btn7 = namedButton(QStringLiteral("删除"), QStringLiteral("btn7"));
    btn4 = namedButton(QStringLiteral("退出(Esc)"), QStringLiteral("btn4"));
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(QStringLiteral("价格策略")));
    boxes->addWidget(cbb1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("策略摘要")));
    boxes->addWidget(cxtxtdt1, 2);
    boxes->addWidget(cxtxtdt2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btn5, btn6, btn7, btn4})
        buttons->addWidget(b);
    auto *bottom = new QVBoxLayout(pnl6);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(boxes);
    bottom->addLayout(buttons);

    auto *main = new QVBoxLayout(this);
    main->addWidget(pnl3);
    main->addWidget(cxgrd1, 1);
    main->addWidget(pnl6);

    connect(btn1, &QPushButton::clicked, this, &Tt_price_cl::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &Tt_price_cl::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_price_cl::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_price_cl::btn7Click);
    connect(btn4, &QPushButton::clicked, this, &Tt_price_cl::btn4Click);
    // A single click only fills the boxes, while a double click picks the row just as btn1 does.
    connect(cxgrd1->view(), &QTableView::clicked, this, [this] { cxgrd1CellClick(); });
    connect(cxgrd1, &DataGrid::doubleClicked, this, [this](int) { btn1Click(); });
}

void Tt_price_cl::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // The load runs on the first show only, so hiding and showing the form again keeps the cursor
    // and the boxes as they were.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool Tt_price_cl::hasCurrentRow() const
{
    Dataset *list = t_dm ? t_dm->adopricecl : nullptr;
    // This is false when there is no data module or the list is closed, empty or has no current
    // record. Every action that reads the row checks it first.
    return list && list->isActive() && !list->isEmpty() && list->recNo() >= 0;
}

void Tt_price_cl::FormShow()
{
    Mode mode;
    // The return value is ignored, so an unknown mode lays out the form with the default Mode.
    modeInfo(priceclmode, &mode);
    pnl3->setVisible(true);
    pnl6->setVisible(mode.maintains);
    if (!t_dm)
        return;
    cxgrd1->setDataset(t_dm->adopricecl);
    guarded(QStringLiteral("读取价格策略失败！"), [this] { loadStrategies(); });
    cxgrd1->view()->setFocus();
}

// Re-reads every strategy, keeping the strategy of that key current when given.
void Tt_price_cl::loadStrategies(int keepId)
{
    Dataset *list = t_dm->adopricecl;
    list->close();
    list->setSql(QStringLiteral("select * from t_price_cl"));
    list->open();
    // The cursor walks the rows until the id matches. With ids 3, 7, 9 and keepId 7 it stops on
    // row 1. With keepId 5 nothing matches and it is left on row 2, the last one.
    if (keepId != 0) {
        for (int row = 0; row < list->recordCount(); ++row) {
            list->moveTo(row);
            if (list->asInteger(QStringLiteral("jgclid")) == keepId)
                break;
        }
    }
    // The boxes are emptied after each re-read, so they never show a row the cursor has left.
    clearBoxes();
}

void Tt_price_cl::clearBoxes()
{
    cbb1->setEditText(QString());
    cxtxtdt1->clear();
    cxtxtdt2->clear();
}

void Tt_price_cl::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class handles Esc first. Enter is then consumed (key set to 0) only while focus is
    // in the grid, where it picks the current row.
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    if (isEnterKey(key) && focusWidget()
        && (focusWidget() == cxgrd1->view() || cxgrd1->view()->isAncestorOf(focusWidget()))) {
        key = 0;
        btn1Click();
    }
}

void Tt_price_cl::cxgrd1CellClick()
{
    if (!hasCurrentRow())
        return;
    Dataset *list = t_dm->adopricecl;
    cbb1->setEditText(list->asString(QStringLiteral("jgcl")));
    cxtxtdt1->setText(list->asString(QStringLiteral("bz")));
    cxtxtdt2->setText(QString::number(list->asInteger(QStringLiteral("jgclid"))));
}

void Tt_price_cl::btn1Click()
{
    // With no current row the form stays open. With a row but an unknown mode it closes without
    // writing anything.
    if (!hasCurrentRow())
        return;
    Dataset *list = t_dm->adopricecl;
    const QString name = list->asString(QStringLiteral("jgcl"));
    const qint64 id = list->asInteger(QStringLiteral("jgclid"));
    Mode mode;
    if (modeInfo(priceclmode, &mode)) {
        Pick::writeValue(Pick::findControl(mode.target.form, mode.target.control), name);
        if (!mode.keyControl.isEmpty())
            Pick::writeValue(Pick::findControl(mode.target.form, mode.keyControl), QString::number(id));
        // A failed config write only warns; the name already written to the target control stays
        // and the form still closes.
        if (!mode.section.isEmpty() && !Config::ini().writeString(mode.section, mode.key, name))
            Dialogs::message(this, QStringLiteral("价格策略未能保存到config.ini"), Dialogs::applicationTitle(),
                             Dialogs::Icon::Warning);
        if (!mode.target.focus.isEmpty())
            Pick::focus(mode.target.form, mode.target.focus);
    }
    close();
}

void Tt_price_cl::btn5Click()
{
    if (!t_dm)
        return;
    PriceResult result;
    if (!guarded(QStringLiteral("新增失败！"), [&] {
            result = PriceStrategies(t_dm->connection()).add(cbb1->currentText(), cxtxtdt1->text());
        }))
        return;
    // A non-empty message means the add was refused or failed. focusName sends the user back to
    // the name box.
    if (!result.message.isEmpty()) {
        Dialogs::showMessage(result.message, this);
        if (result.focusName)
            cbb1->setFocus();
        return;
    }
    // The list is re-read with the new id, so the added strategy becomes the current row.
    guarded(QStringLiteral("读取价格策略失败！"), [&] { loadStrategies(result.id); });
}

void Tt_price_cl::btn6Click()
{
    if (!t_dm)
        return;
    // The name is checked before the row, so an empty name is reported even when no row is
    // selected.
    if (cbb1->currentText().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入价格策略名称"), this);
        cbb1->setFocus();
        return;
    }
    // The strategy renamed is the row the grid stands on.
    if (!hasCurrentRow()) {
        Dialogs::showMessage(QStringLiteral("请选择要修改的价格策略"), this);
        return;
    }
    // The boxes show the grid's row as it was read: only what differs from
    // it is written.
    Dataset *list = t_dm->adopricecl;
    const int id = int(list->asInteger(QStringLiteral("jgclid")));
    PriceStrategy shown;
    shown.id = id;
    shown.name = list->asString(QStringLiteral("jgcl"));
    shown.note = list->asString(QStringLiteral("bz"));
    PriceResult result;
    if (!guarded(QStringLiteral("修改失败！"), [&] {
            result = PriceStrategies(t_dm->connection()).rename(id, shown, cbb1->currentText(), cxtxtdt1->text());
        }))
        return;
    if (!result.message.isEmpty()) {
        Dialogs::showMessage(result.message, this);
        if (result.focusName)
            cbb1->setFocus();
        return;
    }
    guarded(QStringLiteral("读取价格策略失败！"), [&] { loadStrategies(id); });
}

void Tt_price_cl::btn7Click()
{
    if (!hasCurrentRow())
        return;
    Dataset *list = t_dm->adopricecl;
    const QString name = list->asString(QStringLiteral("jgcl"));
    const int id = int(list->asInteger(QStringLiteral("jgclid")));
    // The refusal is decided from the name alone, before the confirmation question and without
    // touching the database.
    const QString refusal = PriceStrategies::removeRefusal(name);
    if (!refusal.isEmpty()) {
        Dialogs::showMessage(refusal, this);
        return;
    }
    if (!Dialogs::askYesNo(this,
                           QStringLiteral("确定删除价格策略\"") + name
                               + QStringLiteral("\"信息吗?所有已有该策略的价格信息将同时删除"),
                           QStringLiteral("小提示")))
        return;
    PriceResult result;
    const bool deleted = guarded(QStringLiteral("删除失败！"), [&] {
        result = PriceStrategies(t_dm->connection()).remove(id);
    });
    if (deleted && !result.message.isEmpty())
        Dialogs::showMessage(result.message, this);
    // The list is re-read even when the delete failed, so the grid always matches the table and
    // the boxes are cleared.
    guarded(QStringLiteral("读取价格策略失败！"), [this] { loadStrategies(); });
}

void Tt_price_cl::btn4Click()
{
    // Leaving this way writes nothing to the calling form or to config.ini.
    close();
}
