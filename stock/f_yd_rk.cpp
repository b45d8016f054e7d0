#include "stock/f_yd_rk.h"

#include "app/callermodes.h"
#include "app/formkit.h"
#include "app/formregistry.h"
#include "app/rights.h"
#include "platform/config.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

REGISTER_FORM(Tt_yd_rk, [](QWidget *parent) -> QDialog * { return new Tt_yd_rk(parent); })

Tt_yd_rk::Tt_yd_rk(QWidget *parent) : DocumentForm(QStringLiteral("Tt_yd_rk"), parent)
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

    btn14 = namedButton(QStringLiteral(" 应付历史"), QStringLiteral("btn14"), pnl5);
    auto *column = static_cast<QVBoxLayout *>(pnl5->layout());
    column->insertWidget(column->indexOf(btn7) + 1, btn14);

    // The look-up checks the price strategy before the picker opens.
    disconnect(btn4, &QToolButton::clicked, this, &DocumentForm::btn4Click);
    connect(btn4, &QToolButton::clicked, this, &Tt_yd_rk::goodsSearch);
    // Its account picker opens in its own mode.
    disconnect(btn13, &QToolButton::clicked, this, &DocumentForm::btn13Click);
    connect(btn13, &QToolButton::clicked, this, [this] {
        yhdetailmode = 8;
        FormRegistry::openModal(QStringLiteral("Tt_yh_detail"), this);
    });
    connect(btn14, &QPushButton::clicked, this, &Tt_yd_rk::btn14Click);
    connect(btn16, &QToolButton::clicked, this, &Tt_yd_rk::btn16Click);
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

void Tt_yd_rk::goodsSearch()
{
    if (cbb2->currentText().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请选择一个价格策略"), this);
        cbb2->setFocus();
        return;
    }
    btn4Click();
}

bool Tt_yd_rk::enterPressed(QWidget *control)
{
    if (control == cxtxtdt4) {
        goodsSearch();
        return true;
    }
    return DocumentForm::enterPressed(control);
}

void Tt_yd_rk::cbb2Change()
{
    Config::ini().writeString(m_info.section, QStringLiteral("JIAGECELUE"), cbb2->currentText());
}

void Tt_yd_rk::btn14Click()
{
    if (cxtxtdt1->text().trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请选择输入供货单位"), this);
        cxtxtdt1->setFocus();
        return;
    }
    if (!Rights::require(QStringLiteral("应付明细"), Rights::Wording::A, this))
        return;
    yfdetailmode = 6;
    FormRegistry::openModal(QStringLiteral("Tt_yf_detail"), this);
}

void Tt_yd_rk::btn16Click()
{
    flwhmode = 19;
    FormRegistry::openModal(QStringLiteral("Tt_flwh"), this);
}
