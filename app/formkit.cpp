/*
 * Gives the forms their shared input rules. A combo box runs a callback before its list opens.
 * Event filters swallow typed, pasted or input-method text that a predicate refuses, or all such
 * text for boxes only a picker fills. Helpers select a box's whole text when code gives it the
 * focus. Number boxes get a validator while typing, and on reading they are checked against a
 * NumberRule whose refusal is shown to the operator. The filters are parented to the box they
 * guard, so they live exactly as long as it.
 */
#include "app/formkit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "platform/dialogs.h"

// The callback runs before the base popup, so a list refreshed inside it is the one that drops
// down.
void DropDownComboBox::showPopup()
{
    if (aboutToDropDown)
        aboutToDropDown();
    QComboBox::showPopup();
}

namespace {

// Keys that put text into a box other than by typing it.
bool isPasteKey(const QKeyEvent *e)
{
    // Shift+Insert is tested on its own, beside the platform's Paste sequence, so both count as
    // pasting.
    return e->matches(QKeySequence::Paste) || (e->key() == Qt::Key_Insert && (e->modifiers() & Qt::ShiftModifier));
}

class TypedTextFilter : public QObject
{
public:
    TypedTextFilter(QLineEdit *box, std::function<bool(const QString &)> accepted)
        : QObject(box), m_accepted(std::move(accepted))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *e = static_cast<QKeyEvent *>(event);
            // A paste is judged on the whole clipboard text; returning true swallows the event.
            // Keys without printable text, such as Backspace or arrows, always pass.
            if (isPasteKey(e))
                return !m_accepted(QApplication::clipboard()->text());
            return isTypedCharacter(e) && !m_accepted(e->text());
        }
        case QEvent::InputMethod: {
            const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
            // An empty commit string (a composition still in progress) passes, so the input method
            // can keep composing.
            return !text.isEmpty() && !m_accepted(text);
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<bool(const QString &)> m_accepted;
};

} // namespace

void selectWholeText(QWidget *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        edit->selectAll();
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(box)) {
        // A date edit keeps its own section selection.
        if (!qobject_cast<QDateTimeEdit *>(spin))
            spin->selectAll();
    }
}

void selectOnCodeFocus(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
        return;
    // Only focus given with Qt::OtherFocusReason selects the text; focusForTyping passes exactly
    // that reason.
    if (static_cast<QFocusEvent *>(event)->reason() != Qt::OtherFocusReason)
        return;
    auto *box = static_cast<QWidget *>(watched);
    // A read-only box has nothing to replace.
    if (auto *edit = qobject_cast<QLineEdit *>(box); edit && edit->isReadOnly())
        return;
    selectWholeText(box);
}

void focusForTyping(QWidget *box)
{
    if (!box)
        return;
    box->setFocus(Qt::OtherFocusReason);
    selectWholeText(box);
}

namespace {

class NumberValidator : public QValidator
{
public:
    // With decimals 2 the pattern accepts "", "-", "12.", ".5" and "-12.34", and rejects "12.345".
    // A negative decimals allows any number of places.
    NumberValidator(QObject *parent, int decimals)
        : QValidator(parent),
          m_shape(decimals < 0 ? QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$")
                               : QStringLiteral("^-?[0-9]*(\\.[0-9]{0,%1})?$").arg(decimals))
    {
    }

    State validate(QString &input, int &) const override
    {
        // Intermediate is never returned, so every partial text typed must match the pattern
        // itself, which is why it accepts "" and "-".
        input = asciiDigits(input); // same length, so the cursor stays
        return m_shape.match(input).hasMatch() ? Acceptable : Invalid;
    }

private:
    QRegularExpression m_shape;
};

} // namespace

QValidator *numberValidator(QObject *parent, int decimals)
{
    return new NumberValidator(parent, decimals);
}

QString numberRefusal(const QString &text, const QString &caption, const NumberRule &rule)
{
    // Only Ok falls through to the sign checks. For example, money(NotNegative) with "-3" reads as
    // Ok, then gives "不能小于0"; with decimals 0, "1.5" gives "必须是整数". The limit is printed with no
    // decimals.
    const TypedNumber n = TypedNumber::read(text, rule.decimals, rule.limit);
    switch (n.status) {
    case TypedNumber::Empty:
        return QStringLiteral("请输入%1").arg(caption);
    case TypedNumber::NotANumber:
        return QStringLiteral("%1必须是数字").arg(caption);
    case TypedNumber::TooManyDecimals:
        if (rule.decimals == 0)
            return QStringLiteral("%1必须是整数").arg(caption);
        return QStringLiteral("%1最多%2位小数").arg(caption).arg(rule.decimals);
    case TypedNumber::OutOfRange:
        return QStringLiteral("%1必须小于%2").arg(caption, QString::number(rule.limit, 'f', 0));
    case TypedNumber::Ok:
        break;
    }
    if (rule.sign == NumberRule::Positive && n.value <= 0)
        return QStringLiteral("%1必须大于0").arg(caption);
    if (rule.sign == NumberRule::NotNegative && n.value < 0)
        return QStringLiteral("%1不能小于0").arg(caption);
    return QString();
}

std::optional<double> readNumberBox(QLineEdit *box, const QString &caption, const NumberRule &rule)
{
    const QString refusal = numberRefusal(box->text(), caption, rule);
    if (!refusal.isEmpty()) {
        Dialogs::message(box->window(), refusal, Dialogs::applicationTitle(), Dialogs::Icon::Warning);
        focusForTyping(box);
        return std::nullopt;
    }
    // The text is read again unchanged, so the value returned is the one that just passed the
    // rule.
    return TypedNumber::read(box->text(), rule.decimals, rule.limit).value;
}

void enterMovesTo(QWidget *box, QWidget *next)
{
    // Enter is consumed, so the box itself never also handles it; every other key goes on to the
    // box.
    box->installEventFilter(new KeyPressHandler(box, [next](QKeyEvent *e) {
        if (!isEnterKey(e->key()))
            return false;
        next->setFocus();
        return true;
    }));
}

bool holdsNonDigit(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    return false;
}

void filterTypedText(QLineEdit *box, std::function<bool(const QString &)> accepted)
{
    box->installEventFilter(new TypedTextFilter(box, std::move(accepted)));
}

void acceptDigitsOnly(QLineEdit *box, std::function<bool()> active)
{
    // When active is given and returns false, everything is accepted; with no active the
    // digits-only rule always applies.
    filterTypedText(box, [active](const QString &text) { return (active && !active()) || !holdsNonDigit(text); });
}

bool refusedInPickerBox(QEvent *event)
{
    // Unlike the key path, any non-empty input-method commit is refused, even digits.
    if (event->type() == QEvent::InputMethod)
        return !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty();
    return event->type() == QEvent::KeyPress && isRefusedByPickerBox(static_cast<QKeyEvent *>(event));
}

namespace {

class PickerBoxFilter : public QObject
{
public:
    PickerBoxFilter(QObject *parent, KeyPressHandler::Handler keys) : QObject(parent), m_keys(std::move(keys)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The keys handler runs first, so a key it consumes is swallowed before the refusal check
        // is reached.
        if (m_keys && event->type() == QEvent::KeyPress && m_keys(static_cast<QKeyEvent *>(event)))
            return true;
        if (refusedInPickerBox(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    KeyPressHandler::Handler m_keys;
};

} // namespace

QObject *pickerOnly(QWidget *box, KeyPressHandler::Handler keys)
{
    auto *filter = new PickerBoxFilter(box, std::move(keys));
    // An editable combo box hands its keys and input-method text on to its
    // line edit; guard both, whichever of them the event reaches.
    auto *combo = qobject_cast<QComboBox *>(box);
    // When box is the line edit inside an editable combo, its parent is found here. Then
    // pickerOnly(combo) or pickerOnly(combo->lineEdit()) both guard the pair with the one filter,
    // while a plain line edit guards only itself.
    if (!combo && box->parentWidget())
        combo = qobject_cast<QComboBox *>(box->parentWidget());
    QList<QWidget *> guarded{box};
    if (combo && combo->lineEdit() && (combo == box || combo->lineEdit() == box))
        guarded = {combo, combo->lineEdit()};
    for (QWidget *w : guarded) {
        w->installEventFilter(filter);
        w->setContextMenuPolicy(Qt::NoContextMenu);
        w->setAcceptDrops(false);
    }
    return filter;
}
