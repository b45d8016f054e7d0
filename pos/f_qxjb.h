#pragma once
#include "app/f_base_1.h"

#include "pos/drawerhandover.h"

#include <QMap>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "钱箱款出入": the drawer hand-over at the end of a shift. It shows the
// sums since the last hand-over (DrawerHandOver::opening), lets the operator
// change the cash taken out and put in, and settles in one transaction; the
// success message comes after the commit. A failure says "结算失败" with the
// reason and leaves the window open; figures that changed since the window
// read them (another counter's hand-over) are shown afresh and nothing is
// booked; a window that could not read them cannot settle.
class Tt_qxjb : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_qxjb(QWidget *parent = nullptr);

    void btn1Click();  // "结款(F2)"
    void btn3Click();  // "钱箱款出入历史"

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *box(const char *name) const { return m_boxes.value(QLatin1String(name)); }
    void amountChanged(QLineEdit *changed);
    void showFigures(const HandOverBoxes &b);

    QMap<QString, QLineEdit *> m_boxes;
    QLineEdit *cxmm1 = nullptr;  // 备注
    QCheckBox *cxchckbx1 = nullptr;
    QPushButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr;
    bool m_filling = false;
};
