/*
 * Keeps one process-wide table from form name to factory, which every static call reads or
 * changes. The QObject singleton exists only to emit registered() when a factory is added.
 * openModal creates, runs and frees a form, while runModal only runs one. Both hand the modal run
 * to the replaceable runner when one is set, else to exec().
 */
#include "app/formregistry.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace {
// Registrations run during static initialisation, so the table is created on
// first use rather than as a global of its own.
QHash<QString, FormRegistry::Factory> &factories()
{
    static QHash<QString, FormRegistry::Factory> table;
    return table;
}
std::function<void(QDialog *)> &modalRunner()
{
    static std::function<void(QDialog *)> runner;
    return runner;
}
}

FormRegistry *FormRegistry::instance()
{
    // Created on first use and never deleted; add() reaches it during static initialisation, so it
    // can exist before main().
    static FormRegistry *registry = new FormRegistry;
    return registry;
}

void FormRegistry::add(const QString &formName, Factory factory)
{
    factories().insert(formName, std::move(factory));
    // Emitted for every add, including one that replaces an existing factory.
    emit instance()->registered(formName);
}

void FormRegistry::remove(const QString &formName)
{
    factories().remove(formName);
}

bool FormRegistry::contains(const QString &formName)
{
    return factories().contains(formName);
}

QStringList FormRegistry::names()
{
    QStringList list = factories().keys();
    list.sort();
    return list;
}

QDialog *FormRegistry::create(const QString &formName, QWidget *parent)
{
    const auto it = factories().constFind(formName);
    // An entry holding an empty factory counts as unregistered and gives null, like a missing
    // name.
    if (it == factories().constEnd() || !*it)
        return nullptr;
    return (*it)(parent);
}

bool FormRegistry::openModal(const QString &formName, QWidget *parent)
{
    QPointer<QDialog> form = create(formName, parent);
    if (!form)
        return false;
    if (modalRunner())
        modalRunner()(form);
    else
        form->exec();
    delete form.data();  // a form that freed itself on close leaves a null pointer
    return true;
}

void FormRegistry::runModal(QDialog *form)
{
    if (modalRunner())
        modalRunner()(form);
    else
        form->exec();
}

void FormRegistry::setModalRunner(std::function<void(QDialog *)> runner)
{
    modalRunner() = std::move(runner);
}
