#include "app/f_base_1.h"

#include "app/formkit.h"
#include "app/formplacement.h"
#include "platform/dialogs.h"
#include "platform/failuretext.h"
#include "platform/formwait.h"
#include "platform/sqlexec.h"

#include <QApplication>
#include <QKeyEvent>

Tt_base_1::Tt_base_1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    resize(ClientWidth, ClientHeight);
    setFont(formFont());
    setSizeGripEnabled(false);
    FormPlacement::keepFitted(this);
    // Key preview: every key of this window passes FormKeyDown first.
    qApp->installEventFilter(this);
}

Tt_base_1::~Tt_base_1()
{
    qApp->removeEventFilter(this);
}

QFont Tt_base_1::formFont()
{
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QApplication::font().family()});
    f.setPointSize(9);
    return f;
}

void Tt_base_1::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        key = 0;
        close();
    }
}

bool Tt_base_1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this)
        selectOnCodeFocus(watched, event);
    if (event->type() != QEvent::KeyPress || m_previewing || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this)
        return QDialog::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = keyEvent->key();
    FormKeyDown(key, keyEvent->modifiers());
    if (key == 0)
        return true;
    // Hand the key on to the control ourselves, so that FormKeyDown does not
    // see it again while it travels up from the control to the form.
    m_previewing = true;
    QCoreApplication::sendEvent(watched, event);
    m_previewing = false;
    // Delivered (and, when ignored, passed up to the form) above: stop here.
    event->accept();
    return true;
}

void Tt_base_1::keyPressEvent(QKeyEvent *event)
{
    // Enter does not press a default button as in other dialogs; the forms
    // give Enter its meaning in their own controls.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}


bool Tt_base_1::guarded(const std::function<void()> &work)
{
    return guarded(QString(), work);
}

bool Tt_base_1::guarded(const QString &failure, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        ShowWait(QString());
        Dialogs::message(this, FailureText::message(failure, e), Dialogs::applicationTitle(), Dialogs::Icon::Critical);
        return false;
    }
}
