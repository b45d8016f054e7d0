#pragma once
#include "app/f_base.h"
#include "documents/documentforms.h"

class Dataset;
class QLabel;
class QLineEdit;
struct PostingHeader;
struct PostingKind;

// The entry form of a document: header boxes filled by their pickers, the
// entry row that looks goods up and adds them as scratch lines, the grid of
// scratch lines with its footer, and the keys F8 approve, F9 edit, F10
// delete, F11 void. Each document form is this class configured by its row
// of the document-form table; the form classes add only what is theirs.
//
// Header boxes that name a record (partner, handler, warehouse, account)
// take Enter and Backspace and no other typing, nor a paste: they are filled
// by their pickers. Enter in an empty one opens its picker, in a filled one
// moves on.
class DocumentForm : public Tt_base
{
    Q_OBJECT
public:
    DocumentForm(const QString &formName, QWidget *parent = nullptr);
    ~DocumentForm() override;

    const DocumentFormInfo &info() const { return m_info; }
    Dataset *scratch() const { return m_scratch; }

    // entry row
    QComboBox *cbb3;          // search mode
    QLineEdit *cxclcdt1;      // quantity
    QLineEdit *cxclcdt2;      // price
    QLabel *lbl1;             // names the picked goods
    QLabel *lbl2;             // hidden: the picked goods' id
    QToolButton *btn9;        // warehouse picker; null without a warehouse
    QPushButton *btn12;       // 报表设计
    // payment fields; null on forms without payment
    QLineEdit *cxclcdt3;      // settled amount
    QLineEdit *cxclcdt4;      // discount
    QLineEdit *cxtxtdt5;      // account
    QToolButton *btn13;

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // The header boxes that only their pickers fill.
    virtual QList<QWidget *> pickerBoxes() const;

public slots:
    void FormShow();
    virtual void btn11Click();   // add line
    virtual void btn4Click();    // goods lookup
    void btn5Click();    // edit line
    void btn6Click();    // delete line
    void btn7Click();    // void
    void btn8Click();    // approve
    void btn12Click();   // template design
    virtual void btn2Click();    // partner picker
    void btn3Click();    // employee picker
    void btn9Click();    // warehouse picker
    virtual void btn13Click();   // account picker
    void cbb1DropDown();
    virtual void cbb3Change();
    virtual void cxchckbx1Click();
    virtual void cxclcdt4PropertiesChange();

    // The settled edit := the footer's document total (or "0").
    virtual void refreshSettled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The warehouse a new line leaves from or enters: the header's.
    virtual QString lineStore() const;
    // What the approval posts: the texts of the header boxes.
    virtual PostingHeader postingHeader() const;

    // Enter in a control: true when consumed.
    virtual bool enterPressed(QWidget *control);
    void openScratch();
    void focusControl(const QString &objectName);
    // True when a key or paste must not reach a box that only its picker fills.
    bool guardPickerBox(QWidget *box, QEvent *event);

    DocumentFormInfo m_info;
    const PostingKind *m_kind = nullptr;

private:
    void openForm(const QString &name, int *mode, int value);

    Dataset *m_scratch = nullptr;
    bool m_shown = false;
    bool m_loading = false;
};
