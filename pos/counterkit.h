#pragma once
#include <QString>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// What the counter's screens share: the options they remember in config.ini
// and the printing of a posted document through its template.
namespace CounterKit {

// Opens the form registered as `form` over `parent` each time the button is
// clicked, after setting its caller mode (*mode = value) when one is given.
void openOnClick(QAbstractButton *button, QWidget *parent, const QString &form, int *mode = nullptr, int value = 0);

// The goods code box of a counter screen: Enter looks the typed code up
// (search), or, with the box empty, moves the focus to `settle` when
// slipHasLines() says there is something to settle. In the goods-number
// lookup (the fifth of `modes`) it takes digits only.
void connectCodeBox(QLineEdit *box, QComboBox *modes, std::function<void()> search,
                    std::function<bool()> slipHasLines, QWidget *settle);

// Remembers the box's state under `key` of `section` each time the operator
// clicks it (a failed save is said to the operator over `form`).
void rememberChecked(QWidget *form, QCheckBox *box, const QString &section, const QString &key);

// The two kinds of slip printed after a posting, POS slip and template slip,
// as a pair of radio buttons of which one is chosen: choosing one stores both
// keys at once.
struct SlipKinds
{
    QRadioButton *pos = nullptr;
    QRadioButton *dot = nullptr;
    QString section, posKey, dotKey;
};
void connectSlipKinds(QWidget *form, const SlipKinds &kinds);
// Shows the stored choice (when either key is set) and writes it back.
void showSlipKinds(const SlipKinds &kinds, bool posSet, bool dotSet);

// Prints a posted document's lines (t_detail) through the template `name`;
// nothing without lines. Throws SqlError when the lines cannot be read.
void printThroughTemplate(QWidget *parent, int bseqid, const QString &name);

} // namespace CounterKit
