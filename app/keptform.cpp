/*
 * Holds one dialog across modal openings, and reuses it only when it is a ReopenableForm and was
 * made under the same parent. Otherwise the old form is deleted and a new one is created by name.
 * Because the QPointer is null for a form already destroyed elsewhere, each delete is then a
 * no-op.
 */
#include "app/keptform.h"

#include "app/formplacement.h"
#include "app/formregistry.h"

KeptForm::KeptForm(const QString &formName) : m_name(formName)
{
}

KeptForm::~KeptForm()
{
    delete m_form.data();
}

bool KeptForm::openModal(QWidget *parent)
{
    auto *reopenable = dynamic_cast<ReopenableForm *>(m_form.data());
    if (reopenable && m_form->parentWidget() == parent) {
        reopenable->reopen();
        if (!m_form->isMaximized())
            FormPlacement::centre(m_form);
    } else {
        delete m_form.data();
        m_form = FormRegistry::create(m_name, parent);
        // Creation failed after the old form was deleted, so form() gives null from now on.
        if (!m_form)
            return false;
        reopenable = dynamic_cast<ReopenableForm *>(m_form.data());
    }
    FormRegistry::runModal(m_form);
    if (!reopenable)
        delete m_form.data();  // a form that freed itself on close leaves a null pointer
    return true;
}
