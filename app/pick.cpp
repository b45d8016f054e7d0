#include "app/pick.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QPointer>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include "app/formkit.h"
#include "common/datetext.h"
#include "platform/dialogs.h"

namespace Pick {

namespace {

bool matches(const QWidget *w, const QString &form, const QByteArray &className)
{
    return w->objectName() == form || w->inherits(className.constData());
}

// findChild with an empty name would return any child.
QWidget *child(QWidget *owner, const QString &name)
{
    return owner && !name.isEmpty() ? owner->findChild<QWidget *>(name) : nullptr;
}

} // namespace

QWidget *findForm(const QString &form)
{
    if (form.isEmpty())
        return nullptr;
    QWidget *hidden = nullptr;
    const QByteArray className = form.toLatin1();
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        QList<QWidget *> candidates{top};
        candidates += top->findChildren<QWidget *>();
        for (QWidget *w : qAsConst(candidates)) {
            if (!matches(w, form, className))
                continue;
            if (w->isVisible())
                return w;
            if (!hidden)
                hidden = w;
        }
    }
    return hidden;
}

QWidget *findControl(const QString &form, const QString &control)
{
    return child(findForm(form), control);
}

QWidget *controlOf(QWidget *form, const QString &control)
{
    return child(form, control);
}

bool writeValue(QWidget *control, const QVariant &value)
{
    if (!control)
        return false;
    const QString text = value.toString();
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const int index = combo->findText(text);
        if (combo->isEditable()) {
            if (index >= 0)
                combo->setCurrentIndex(index);
            combo->setEditText(text);
        } else if (index >= 0) {
            combo->setCurrentIndex(index);
        } else {
            // A fixed list that does not offer the picked value yet: keep the
            // value rather than dropping the operator's choice.
            combo->addItem(text);
            combo->setCurrentIndex(combo->count() - 1);
        }
        return true;
    }
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        if (!ok)
            return false;
        spin->setValue(number);
        return true;
    }
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(control)) {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        spin->setValue(number);
        return true;
    }
    if (auto *dateEdit = qobject_cast<QDateTimeEdit *>(control)) {
        QDateTime moment;
        if (value.type() == QVariant::DateTime)
            moment = value.toDateTime();
        else if (value.type() == QVariant::Date)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else
            moment = DateText::parse(text);
        if (!moment.isValid())
            return false;
        dateEdit->setDateTime(moment);
        return true;
    }
    return false;
}

bool focusControl(QWidget *control)
{
    if (!control)
        return false;
    // While the picker is still in front the box takes the focus only when
    // its window becomes active again: its text is selected now, so that it
    // is replaced by the next scan or typing all the same.
    focusForTyping(control);
    return true;
}

bool deliver(const Target &target, const QVariant &value)
{
    QWidget *owner = findForm(target.form);
    if (!owner)
        return false;
    const bool written = writeValue(child(owner, target.control), value);
    if (!target.focus.isEmpty())
        focusControl(child(owner, target.focus));
    return written;
}

bool focus(const QString &form, const QString &control)
{
    return focusControl(findControl(form, control));
}

void nothingFound(QDialog *picker, QWidget *searchBox, const QString &message)
{
    QPointer<QDialog> shown(picker);
    QPointer<QWidget> box(searchBox);
    QMetaObject::invokeMethod(
        picker,
        [shown, box, message] {
            // A picker closed before this ran (or kept hidden by its opener
            // for the next opening) has nothing more to say.
            if (!shown || !shown->isVisible())
                return;
            Dialogs::showMessage(message, shown);
            shown->close();
            if (box)
                focusControl(box);
        },
        Qt::QueuedConnection);
}

QString noGoodsFound()
{
    return QStringLiteral("没有找到符合条件的商品，请检查后重新输入！");
}

} // namespace Pick
