#pragma once
#include <QKeyEvent>
#include <QPushButton>
#include <QSizePolicy>
#include <QStyle>
#include <QString>
#include <QToolButton>
#include <functional>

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
    return widget;
}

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
