#include "stock/movementform.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/config.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

MovementForm::MovementForm(const QString &formName, const Modes &modes, QWidget *parent)
    : DocumentForm(formName, parent), m_modes(modes)
{
    cxlbl2->setText(QStringLiteral("异动原因"));

    btn16 = named(new FormToolButton(pnl2), QStringLiteral("btn16"));
    btn16->setText(QStringLiteral("..."));
    btn16->setToolTip(QStringLiteral("鼠标单击选择购货单位"));
    cbb2 = named(new QComboBox(pnl6), QStringLiteral("cbb2"));
    cbb2->addItems({QStringLiteral("平均成本价"), QStringLiteral("最近进价")});
    auto *entry = static_cast<QHBoxLayout *>(pnl6->layout());
    entry->insertWidget(0, new QLabel(QStringLiteral("默认价格策略"), pnl6));
    entry->insertWidget(1, cbb2);
    auto *grid = qobject_cast<QGridLayout *>(pnl2->layout());
    if (grid && grid->indexOf(cxtxtdt2) >= 0) {
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(cxtxtdt2), &row, &col, &rs, &cs);
        grid->addWidget(btn16, row, col + cs);
    }

    // Lines of one goods follow each other with one code.
    QList<GridColumn> columns = cxgrd1->columns();
    for (GridColumn &c : columns)
        c.mergeEqual = c.field == QLatin1String("goodsid");
    cxgrd1->setColumns(columns);

    btn14 = namedButton(QStringLiteral(" 应付历史"), QStringLiteral("btn14"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    column->insertWidget(column->indexOf(btn7) + 1, btn14);

    // The look-up checks the price strategy before the picker opens.
    disconnect(btn4, &QToolButton::clicked, this, &DocumentForm::btn4Click);
    connect(btn4, &QToolButton::clicked, this, &MovementForm::goodsSearch);
    connect(btn14, &QPushButton::clicked, this, &MovementForm::btn14Click);
    connect(btn16, &QToolButton::clicked, this, &MovementForm::btn16Click);
    connect(cbb2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!m_loadingStrategy)
            cbb2Change();
    });

    m_loadingStrategy = true;
    if (Config::exists()) {
        const QString strategy = Config::ini().readString(m_info.section, QStringLiteral("JIAGECELUE"));
        const int index = strategy.isEmpty() ? 0 : cbb2->findText(strategy);
        cbb2->setCurrentIndex(index < 0 ? 0 : index);
    }
    m_loadingStrategy = false;
}

void MovementForm::goodsSearch()
{
    if (cbb2->currentText().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请选择一个价格策略"), this);
        cbb2->setFocus();
        return;
    }
    btn4Click();
}

bool MovementForm::enterPressed(QWidget *control)
{
    if (control == cxtxtdt4) {
        goodsSearch();
        return true;
    }
    // The reason may be typed; an empty one is picked from the reason tree.
    if (control == cxtxtdt2) {
        if (cxtxtdt2->text().trimmed().isEmpty())
            btn16Click();
        else
            cxtxtdt4->setFocus();
        return true;
    }
    // After the account comes the reason; after the date, the discount.
    if (control == cxtxtdt5 && !cxtxtdt5->text().trimmed().isEmpty()) {
        cxtxtdt2->setFocus();
        return true;
    }
    if (control == cxdtdt1) {
        cxclcdt4->setFocus();
        return true;
    }
    // Enter on a line edits it, as F9 and a double click do.
    if (control == cxgrd1 || control == cxgrd1->view()) {
        btn5Click();
        return true;
    }
    return DocumentForm::enterPressed(control);
}

void MovementForm::cbb2Change()
{
    Config::remember(m_info.section, QStringLiteral("JIAGECELUE"), cbb2->currentText(), this);
}

// The payables list reads the partner from this form's cxtxtdt1 itself; an
// empty box opens it too (it then lists nothing).
void MovementForm::btn14Click()
{
    if (!Rights::require(QStringLiteral("应付明细"), Rights::Wording::A, this))
        return;
    yfdetailmode = m_modes.payables;
    FormRegistry::openModal(QStringLiteral("Tt_yf_detail"), this);
}

void MovementForm::btn13Click()
{
    yhdetailmode = m_modes.account;
    FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
}

void MovementForm::btn16Click()
{
    flwhmode = m_modes.reason;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}
