/*
 * Barcode label form. Its grid shows the label queue t_dm->tmdy, read from table t_tmdy. The queue
 * fills when goods are picked through Tt_goods_info or when a numbered batch is generated, and
 * empties one row at a time or all at once. Every change goes through GoodsLabels on t_dm's
 * connection and is followed by reloadQueue, so the grid shows the table as stored. Printing and
 * design run from two PrintMenus over the same template names, and each menu first calls
 * templatesReady. Most handlers return at once when t_dm is null.
 */
#include "masterdata/f_tmdy.h"

#include <QFile>
#include <QGridLayout>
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
#include "masterdata/goodslabels.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "platform/printmenu.h"
#include "platform/printtemplates.h"
#include "platform/shelllaunch.h"
#include "platform/sqlexec.h"

REGISTER_FORM(Tt_tmdy, [](QWidget *parent) -> QDialog * { return new Tt_tmdy(parent); })

QStringList Tt_tmdy::templateNames()
{
    // The template names shared by installTemplates and both print menus. Changing this list
    // changes both what is installed and what the menus offer.
    return {QStringLiteral("针式打印1"), QStringLiteral("针式打印2"), QStringLiteral("针式打印3")};
}

bool Tt_tmdy::installTemplates(QString *error)
{
    // Stops at the first template that fails to install and passes its error up. Templates after
    // it in the list are not tried.
    for (const QString &name : templateNames())
        if (!PrintTemplates::installShipped(name, error))
            return false;
    return true;
}

Tt_tmdy::Tt_tmdy(QWidget *parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_tmdy"));
    setWindowTitle(QStringLiteral("条码打印"));

    auto *title = named(new QLabel(QStringLiteral("条码打印")), QStringLiteral("lbltitle"));
    QFont big = title->font();
    big.setPointSize(14);
    big.setBold(true);
    title->setFont(big);

    cxtxtdt4 = named(new QLineEdit, QStringLiteral("cxtxtdt4"));
    btn11 = namedButton(QStringLiteral("查询条码"), QStringLiteral("btn11"));

    cxgrd1 = named(new DataGrid, QStringLiteral("cxgrd1"));
    cxgrd1->addColumn(QStringLiteral("条码"), QStringLiteral("tm"), QString(), 110);
    GridColumn id;
    id.caption = QStringLiteral("代号");
    id.field = QStringLiteral("goodsid");
    id.width = 50;
    id.mergeEqual = true;
    cxgrd1->addColumn(id);
    cxgrd1->addColumn(QStringLiteral("商品名称"), QStringLiteral("goods"), QString(), 140);
    cxgrd1->addColumn(QStringLiteral("规格"), QStringLiteral("spec"), QString(), 70);
    cxgrd1->addColumn(QStringLiteral("单位"), QStringLiteral("unit"), QString(), 45);
    cxgrd1->addColumn(QStringLiteral("厂家/产地"), QStringLiteral("company"), QString(), 90);
    cxgrd1->addColumn(QStringLiteral("零售价"), QStringLiteral("price"), QStringLiteral("0.00"), 60);
    cxgrd1->addColumn(QStringLiteral("会员价"), QStringLiteral("hyprice"), QStringLiteral("0.00"), 60);
    cxgrd1->addColumn(QStringLiteral("颜色"), QStringLiteral("color"), QString(), 50);
    cxgrd1->addColumn(QStringLiteral("自编条码"), QStringLiteral("zbtm"), QString(), 80);
    GridColumn note;
    note.caption = QStringLiteral("备注");
    note.field = QStringLiteral("bz");
    note.width = 120;
    note.memo = true;
    cxgrd1->addColumn(note);
    cxgrd1->addFooterItem(SummaryKind::Count, QStringLiteral("goods"), QStringLiteral("记录:0"));
    // The grid is read-only. Rows change only through the buttons, followed by a reload from the
    // table.
    cxgrd1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btn6 = namedButton(QStringLiteral("删除(F10)"), QStringLiteral("btn6"));
    btn7 = namedButton(QStringLiteral("作废(F11)"), QStringLiteral("btn7"));
    btn2 = namedButton(QStringLiteral("打印条码"), QStringLiteral("btn2"));
    btn12 = namedButton(QStringLiteral("报表设计"), QStringLiteral("btn12"));
    btn10 = namedButton(QStringLiteral("帮助"), QStringLiteral("btn10"));
    btn1 = namedButton(QStringLiteral("退出"), QStringLiteral("btn1"));

    cxtxtdt1 = named(new QLineEdit, QStringLiteral("cxtxtdt1"));
    cxtxtdt2 = named(new QLineEdit, QStringLiteral("cxtxtdt2"));
    cxtxtdt5 = named(new QLineEdit, QStringLiteral("cxtxtdt5"));
    cxtxtdt3 = named(new QLineEdit, QStringLiteral("cxtxtdt3"));
    // Start and count are number boxes: a point or a sign typed stays in
    // the box and is refused when the batch is made ("10.005" is no count),
    // instead of being dropped and leaving a larger number behind.
    cxtxtdt5->setValidator(numberValidator(cxtxtdt5));
    cxtxtdt3->setValidator(numberValidator(cxtxtdt3));
    btn8 = namedButton(QStringLiteral("批量生成条码"), QStringLiteral("btn8"));

    auto *search = new QHBoxLayout;
    search->addWidget(title);
    search->addStretch(1);
    search->addWidget(new QLabel(QStringLiteral("编码")));
    search->addWidget(cxtxtdt4);
    search->addWidget(btn11);

    auto *batch = new QGridLayout;
    batch->addWidget(new QLabel(QStringLiteral("前缀")), 0, 0);
    batch->addWidget(cxtxtdt1, 0, 1);
    batch->addWidget(new QLabel(QStringLiteral("后缀")), 0, 2);
    batch->addWidget(cxtxtdt2, 0, 3);
    batch->addWidget(new QLabel(QStringLiteral("起始数")), 0, 4);
    batch->addWidget(cxtxtdt5, 0, 5);
    batch->addWidget(new QLabel(QStringLiteral("生成数量")), 0, 6);
    batch->addWidget(cxtxtdt3, 0, 7);
    batch->addWidget(btn8, 0, 8);
    batch->addWidget(new QLabel(QStringLiteral("小提示:尽量一次不要生成太多条码")), 1, 0, 1, 9);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn6, btn7, btn2, btn12, btn10})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btn1);

    auto *main = new QVBoxLayout(this);
    main->addLayout(search);
    main->addWidget(cxgrd1, 1);
    main->addLayout(batch);
    main->addLayout(buttons);

    // The menus get a function instead of the dataset, so they look up t_dm->tmdy each time they
    // use it and get null while t_dm is absent.
    auto queue = [] { return t_dm ? t_dm->tmdy : nullptr; };
    pm1 = new PrintMenu(templateNames(), queue, this, PrintMenu::Items::PrintOnly);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm2 = new PrintMenu(templateNames(), queue, this, PrintMenu::Items::DesignOnly);
    pm2->setObjectName(QStringLiteral("pm2"));
    for (PrintMenu *menu : {pm1, pm2}) {
        // Columns are read from the grid each time a template needs them, not fixed when the menu
        // is built.
        menu->setColumnsProvider([this] { return templateColumns(cxgrd1); });
        // Every item first makes sure the shipped label templates are there.
        connect(menu, &QMenu::aboutToShow, this, [this] { templatesReady(); });
    }

    connect(btn11, &QPushButton::clicked, this, &Tt_tmdy::btn11Click);
    connect(btn6, &QPushButton::clicked, this, &Tt_tmdy::btn6Click);
    connect(btn7, &QPushButton::clicked, this, &Tt_tmdy::btn7Click);
    connect(btn2, &QPushButton::clicked, this, &Tt_tmdy::btn2Click);
    connect(btn12, &QPushButton::clicked, this, &Tt_tmdy::btn12Click);
    connect(btn8, &QPushButton::clicked, this, &Tt_tmdy::btn8Click);
    connect(btn10, &QPushButton::clicked, this, &Tt_tmdy::btn10Click);
    connect(btn1, &QPushButton::clicked, this, &Tt_tmdy::btn1Click);
}

void Tt_tmdy::showEvent(QShowEvent *event)
{
    Tt_base_1::showEvent(event);
    // m_shown limits FormShow to the first show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tt_tmdy::reloadQueue()
{
    // Reopens the whole queue from t_tmdy. Callers wrap this in guarded so an SQL error shows its
    // message instead of escaping.
    t_dm->tmdy->open(QStringLiteral("select * from t_tmdy"));
}

bool Tt_tmdy::templatesReady()
{
    QString error;
    // Returns true only when every template installed; otherwise shows the first error as a
    // warning and returns false.
    if (installTemplates(&error))
        return true;
    Dialogs::message(this, error, QStringLiteral("温馨提示"), Dialogs::Icon::Warning);
    return false;
}

void Tt_tmdy::FormShow()
{
    // Without t_dm the form opens with an unbound, empty grid.
    if (!t_dm)
        return;
    // The grid is bound before the first load. A failed load is reported by guarded, and
    // templatesReady still runs after it.
    cxgrd1->setDataset(t_dm->tmdy);
    guarded(QStringLiteral("读取条码标签失败！"), [this] { reloadQueue(); });
    templatesReady();
}

void Tt_tmdy::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    Tt_base_1::FormKeyDown(key, shift);  // Esc closes the form
    QWidget *focus = focusWidget();
    // Enter moves the focus from the code box to the query button, and through prefix, suffix,
    // start and count to the generate button. key is zeroed only when the focus moves, so Enter
    // anywhere else passes on.
    if (!isEnterKey(key) || !focus)
        return;
    QWidget *next = nullptr;
    if (focus == cxtxtdt4)
        next = btn11;
    else if (focus == cxtxtdt1)
        next = cxtxtdt2;
    else if (focus == cxtxtdt2)
        next = cxtxtdt5;
    else if (focus == cxtxtdt5)
        next = cxtxtdt3;
    else if (focus == cxtxtdt3)
        next = btn8;
    if (next) {
        next->setFocus();
        key = 0;
    }
}

void Tt_tmdy::btn11Click()
{
    // The goods list as label picker reads the text of cxtxtdt4 itself and
    // queues a label for each goods picked.
    goodsinfomode = 3;
    FormRegistry::openModal(QStringLiteral("Tt_goods_info"), this);
    // The queue is reloaded after the picker closes so the labels it added show.
    if (t_dm)
        guarded(QStringLiteral("读取条码标签失败！"), [this] { reloadQueue(); });
}

void Tt_tmdy::btn6Click()
{
    Dataset *queue = t_dm ? t_dm->tmdy : nullptr;
    // Deleting needs an open, non-empty queue with a current row.
    if (!queue || !queue->isActive() || queue->isEmpty() || queue->recNo() < 0)
        return;
    // The row index is saved before the delete so the cursor can return near it. Example: deleting
    // index 3 of six rows leaves the cursor on index 3, now the next label. Deleting the last,
    // index 5, leaves five rows, so qMin moves the cursor to index 4.
    const int row = queue->recNo();
    const qint64 id = queue->asInteger(QStringLiteral("ID"));
    guarded(QStringLiteral("删除失败！"), [&] {
        GoodsLabels(t_dm->connection()).remove(id);
        reloadQueue();
        if (!queue->isEmpty())
            queue->moveTo(qMin(row, queue->recordCount() - 1));
    });
}

void Tt_tmdy::btn7Click()
{
    if (!t_dm)
        return;
    if (!Dialogs::askYesNo(this, QStringLiteral("确定作废本次条码单据吗？"), QStringLiteral("小提示")))
        return;
    guarded(QStringLiteral("作废失败！"), [this] {
        // Clears the whole queue after one confirmation, then reloads it.
        GoodsLabels(t_dm->connection()).clear();
        reloadQueue();
    });
}

void Tt_tmdy::btn2Click()
{
    // pm1 holds only print items; the design items are on pm2, opened by btn12.
    pm1->popupAtCursor();
}

void Tt_tmdy::btn12Click()
{
    pm2->popupAtCursor();
}

void Tt_tmdy::btn8Click()
{
    if (!t_dm)
        return;
    // A refusal is said before the wait window shows, with the focus on
    // the box it names.
    qint64 start = 0, count = 0;
    // checkBatch parses start and count from the two boxes. A non-empty message is a refusal, and
    // focusStart tells which box it concerns.
    const LabelBatchResult refused = GoodsLabels::checkBatch(cxtxtdt5->text(), cxtxtdt3->text(), &start, &count);
    if (!refused.message.isEmpty()) {
        Dialogs::showMessage(refused.message, this);
        focusForTyping(refused.focusStart ? cxtxtdt5 : cxtxtdt3);
        return;
    }
    ShowWait(QStringLiteral("正在批量生成条码请稍候..."));
    LabelBatchResult result;
    QString failure;
    try {
        // generateBatch is given the raw box texts again, not the start and count parsed above. A
        // message it returns is shown after the reload, with the focus on the box it names.
        result = GoodsLabels(t_dm->connection())
                     .generateBatch(cxtxtdt1->text(), cxtxtdt5->text(), cxtxtdt3->text(), cxtxtdt2->text());
    } catch (const SqlError &e) {
        failure = FailureText::message(QStringLiteral("批量生成条码失败！"), e);
    }
    ShowWait(QString());  // also after a failure, before its message
    // The queue is reloaded whether or not generation failed, so the grid matches the table either
    // way.
    guarded(QStringLiteral("读取条码标签失败！"), [this] { reloadQueue(); });
    if (!failure.isEmpty()) {
        Dialogs::message(this, failure, Dialogs::applicationTitle(),
                         Dialogs::Icon::Critical);
    } else if (!result.message.isEmpty()) {
        Dialogs::showMessage(result.message, this);
        focusForTyping(result.focusStart ? cxtxtdt5 : cxtxtdt3);
    }
}

void Tt_tmdy::btn10Click()
{
    ShellLaunch::openHelp();
}

void Tt_tmdy::btn1Click()
{
    // Closes directly, without a confirmation.
    close();
}
