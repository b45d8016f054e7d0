#pragma once
#include "app/f_base_1.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The base of the six stock documents (purchase receipt and return, sales
// delivery and return, stocktaking and surplus): the frame of Tt_base_1 with
// the document layout. The captions left open here are set by each document.
// Controls are public, as the document forms and their tests reach them by
// name.
class Tt_base : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_base(QWidget *parent = nullptr);

    // Sky blue of the panels.
    static QColor panelColor();

    // top bar
    QLabel *cxlbl5;
    QPushButton *btn10;   // 帮助
    // header panel
    QFrame *pnl2;
    QLabel *cxlbl1, *cxlbl2, *cxlbl3;
    QLineEdit *cxtxtdt1, *cxtxtdt2, *cxtxtdt3;
    QToolButton *btn2, *btn3;
    QFrame *pnl3;
    QDateEdit *cxdtdt1;
    QComboBox *cbb1;
    // right panel
    QFrame *pnl5;
    QPushButton *btn5, *btn6, *btn7, *btn8;
    // centre
    DataGrid *cxgrd1;
    // bottom panel
    QFrame *pnl6;
    QLineEdit *cxtxtdt4;
    QToolButton *btn4;
    QPushButton *btn11;
    QCheckBox *cxchckbx1;
    // bottom bar
    QFrame *pnl4;
    QPushButton *btn1;    // 退出

public slots:
    void btn1Click();   // closes the form
    void btn10Click();  // opens the help file
};
