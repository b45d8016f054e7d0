#pragma once
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QStyle>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

#include "common/numbers.h"

class QLineEdit;
class QValidator;

// Controls are found by their objectName (tests, pickers, the menu), so every
// form names them through these.
template <class W>
W *named(W *widget, const QString &objectName)
{
    widget->setObjectName(objectName);
    return widget;
}

// A control that appears and disappears while the operator works (a note of
// the goods just picked) keeps its room when hidden, so that nothing around
// it moves under the mouse.
template <class W>
W *keepingItsPlace(W *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    // An empty label is shorter than one holding Chinese text (the CJK font
    // is taller): keep the room of a line of text from the start.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QLabel probe(QStringLiteral("汉字"));
        probe.setFont(label->font());
        label->setMinimumHeight(probe.sizeHint().height());
    }
    return widget;
}

// A combo box that tells its owner before its list drops down, so that the
// list can be read again from the database.
class DropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToDropDown;
    void showPopup() override;
};

inline bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Hands the key presses of one control to a handler, after the form's key
// preview; the handler returns true when it consumed the key.
class KeyPressHandler : public QObject
{
public:
    using Handler = std::function<bool(QKeyEvent *)>;
    KeyPressHandler(QObject *parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    Handler m_handler;
};

// A key that types a character: its text is printable (a space counts). Tab,
// Backspace, Delete, Esc and Enter carry control characters and do not count,
// nor do keys without text (arrows, F-keys).
inline bool isTypedCharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

// Keys that would change a box's text other than by typing: paste, cut, undo
// and redo.
inline bool isEditingShortcut(const QKeyEvent *e)
{
    return e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
           || e->matches(QKeySequence::Redo) || (e->key() == Qt::Key_Insert && (e->modifiers() & Qt::ShiftModifier));
}

// A key that a box filled only by its picker (partner, handler, account)
// refuses: typed characters and the editing shortcuts. Enter, Backspace and
// Delete (which only shorten or clear the box) pass.
inline bool isRefusedByPickerBox(const QKeyEvent *e)
{
    if (isEnterKey(e->key()) || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return false;
    return isTypedCharacter(e) || isEditingShortcut(e);
}

// A button that Enter presses while it has the focus, as Space does. It never
// becomes a dialog's default button, so Enter typed in a text box never
// presses it: the forms give Enter its meaning in their boxes. Its least
// width is its caption's (the style otherwise keeps a text button at least
// 75 pixels wide), which a long row of buttons uses (shrinkingToCaption).
template <class Button>
class EnterPressedButton : public Button
{
public:
    using Button::Button;

    QSize minimumSizeHint() const override
    {
        QSize least = Button::minimumSizeHint();
        const QString caption = this->text();
        if (!caption.isEmpty() && this->icon().isNull()) {
            const int margin = this->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
            const int frame = this->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
            least.setWidth(qMin(least.width(),
                                this->fontMetrics().horizontalAdvance(caption) + 2 * (margin + frame) + 4));
        }
        return least;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (isEnterKey(event->key())) {
            event->accept();
            if (!event->isAutoRepeat() && this->isEnabled())
                this->click();
            return;
        }
        Button::keyPressEvent(event);
    }
};
using FormButton = EnterPressedButton<QPushButton>;
using FormToolButton = EnterPressedButton<QToolButton>;

// A named push button of the forms: Enter presses it when it has the focus,
// and it is never pressed by Enter in a box.
// A button of a long row (a list form's tool bar) that narrows down to its
// caption when the screen is too small for the row at its usual width.
template <class B>
B *shrinkingToCaption(B *button)
{
    button->setSizePolicy(QSizePolicy::Maximum, button->sizePolicy().verticalPolicy());
    return button;
}

inline QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent = nullptr)
{
    auto *button = named(new FormButton(caption, parent), objectName);
    button->setAutoDefault(false);
    return button;
}

// Enter in a box moves the focus to the next control.
void enterMovesTo(QWidget *box, QWidget *next);

// --- text boxes --------------------------------------------------------------------

// Selects the whole text of a box (a line edit, an editable combo box, a spin
// box), so that the next scan or typing replaces it. Other widgets are left
// alone.
void selectWholeText(QWidget *box);

// A box that receives the focus from code (a form moving on after Enter or
// after a line was added, a refusal pointing at a box, a picker handing the
// focus back) has its whole text selected: a barcode scanned next replaces
// the last one instead of being appended to it. The base forms pass every
// event of their window here; focus that comes by mouse or Tab keeps Qt's
// own behaviour.
void selectOnCodeFocus(QObject *watched, QEvent *event);

// Gives a box the focus from code with its whole text selected, also when it
// has the focus already (no focus change happens when the button pressed
// takes no focus, or the box never lost it).
void focusForTyping(QWidget *box);

// The characters a number box accepts: an optional minus sign, digits and one
// decimal point ("-", "12.", ".5" while typing), with at most `decimals`
// places when it is not negative. Full-width digits, point and minus typed
// through a Chinese input method become their ASCII forms as they arrive.
QValidator *numberValidator(QObject *parent, int decimals = -1);

// Refuses every text typed, composed through an input method or pasted into
// the box that accepted() turns down; Backspace, Delete, Enter and the keys
// that move the cursor always pass.
void filterTypedText(QLineEdit *box, std::function<bool(const QString &)> accepted);

// A box whose text is a key of digits (a goods or partner 代号): while
// active() holds (always when it is empty), a character other than an ASCII
// digit 0-9 is refused, full-width digits and Chinese characters included.
void acceptDigitsOnly(QLineEdit *box, std::function<bool()> active = {});

// True when a text holds a character other than 0-9.
bool holdsNonDigit(const QString &text);

// isRefusedByPickerBox for any event of a box filled by its picker: also
// text composed through an input method is refused. True for an event to
// swallow.
bool refusedInPickerBox(QEvent *event);

// Makes a box (a line edit, or an editable combo box and its line edit) one
// that only its picker fills: refusedInPickerBox swallows typed characters,
// editing shortcuts and text committed through an input method, and the box
// takes no drop and has no context menu (no paste). `keys`, when given, sees
// every key press first (Enter opening the picker) and returns true for a
// key it consumed. Returns the filter, which the box owns; installing it on
// the box again changes nothing.
QObject *pickerOnly(QWidget *box, KeyPressHandler::Handler keys = {});

// A box for a number (quantity, price, amount, rate): digits with an optional
// sign and decimal point, as the calculator edits of the forms take them
// (numberValidator).
inline QLineEdit *numberEdit(const QString &objectName, QWidget *parent = nullptr, int decimals = -1)
{
    auto *e = named(new QLineEdit(parent), objectName);
    e->setValidator(numberValidator(e, decimals));
    e->setMaximumWidth(90);
    return e;
}

// What a number box may hold when it is read: places after the point, the
// size it stays below (NumberLimits) and its sign.
struct NumberRule {
    enum Sign { AnySign, NotNegative, Positive };
    int decimals;
    double limit;
    Sign sign;
    static NumberRule money(Sign sign = NotNegative) { return {2, NumberLimits::money, sign}; }
    static NumberRule price(Sign sign = NotNegative) { return {6, NumberLimits::money, sign}; }
    static NumberRule quantity(Sign sign = Positive) { return {6, NumberLimits::quantity, sign}; }
};

// The refusal for a text that does not satisfy the rule, naming the box by
// its caption ("实收必须是数字..."); empty when the text is acceptable.
QString numberRefusal(const QString &text, const QString &caption, const NumberRule &rule);

// Reads a number box by its rule. A text the rule refuses (an empty one
// included) is said to the operator in a message naming the box by its
// caption, the box gets the focus with its text selected, and the answer is
// nullopt: nothing that cannot be read is ever taken as 0.
std::optional<double> readNumberBox(QLineEdit *box, const QString &caption, const NumberRule &rule);
