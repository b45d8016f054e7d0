#pragma once
#include <QString>
#include <QVariant>

class QDialog;
class QWidget;

// How a picker (the goods, partner, employee, tree and price-strategy lists)
// hands the chosen value back to the form that opened it: it writes the value
// into a named control of that form and moves the focus to a named control.
// Forms are found among the open windows by class name (a Q_OBJECT class such
// as "Tt_buy_rk") or by object name; controls by objectName. A form or a
// control that is not open is simply absent: nothing is written, and the call
// reports false.
namespace Pick {

struct Target
{
    QString form;     // class or object name of the opener, e.g. "Tt_buy_rk"
    QString control;  // objectName of the control that receives the value
    QString focus;    // objectName of the control that gets the focus; empty: none
};

// The open form of that class or object name; a visible one is preferred.
QWidget *findForm(const QString &form);
// A control of the open form; nullptr when either is missing.
QWidget *findControl(const QString &form, const QString &control);
// A control of a form found before (findForm), for a caller that reads
// several; nullptr when the form is null or has no such control.
QWidget *controlOf(QWidget *form, const QString &control);

// Writes a value into one control: QLineEdit and QLabel take the text,
// QComboBox selects the item of that text (an editable one takes it as its
// edit text; a fixed list without the item gets it appended and selected),
// QSpinBox/QDoubleSpinBox the number, QDateTimeEdit (and QDateEdit) the date
// or date-time. False when the control is null or of another kind, or a
// number or date does not convert.
bool writeValue(QWidget *control, const QVariant &value);

// Gives the control the focus inside its window (also while another modal
// window is still in front: the control takes it when its window is active),
// its text selected so that the next scan or typing replaces it.
bool focusControl(QWidget *control);

// writeValue into target.control of target.form, then the focus to
// target.focus when one is named. True when the value was written.
bool deliver(const Target &target, const QVariant &value);
// Only the focus part, for pickers that move the focus without writing.
bool focus(const QString &form, const QString &control);

// A picker whose listing for the opener's search found nothing says so
// (message), closes, and hands the focus back to the opener's search box with
// its text selected, ready for the next scan. Called while the picker is
// being shown; the message and the closing follow once it is on screen.
void nothingFound(QDialog *picker, QWidget *searchBox, const QString &message);
// The message of a goods picker that found nothing.
QString noGoodsFound();

} // namespace Pick
