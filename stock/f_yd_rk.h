#pragma once
#include "documents/documentform.h"

// Other stock-in: goods taken into a warehouse that do not come from a
// purchase (gifts, donations), with a movement reason, and paid wholly or
// partly from a money account. The goods picker prices the picked goods by
// the chosen price strategy.
class Tt_yd_rk : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tt_yd_rk(QWidget *parent = nullptr);

    QComboBox *cbb2;       // 默认价格策略
    QToolButton *btn16;    // movement reason picker
    QPushButton *btn14;    // 应付历史

public slots:
    void goodsSearch();    // the entry row's look-up, checking the strategy first
    void btn14Click();
    void btn16Click();
    void cbb2Change();

protected:
    bool enterPressed(QWidget *control) override;

private:
    bool m_loadingStrategy = false;
};
