#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// The forms that the main menu, the navigation buttons and other forms open by
// name ("Tt_goods_info", "Tt_buy_rk" ...). Each form registers a factory in its
// own source file:
//
//     REGISTER_FORM(Tt_goods_info, [](QWidget *parent) { return new Tt_goods_info(parent); })
//
// The executable links the whole core library, so every registration runs
// before main(). A menu item whose form has not registered stays disabled and
// becomes live when the form registers (registered() is emitted).
class FormRegistry : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<QDialog *(QWidget *parent)>;

    static FormRegistry *instance();

    // Replaces an earlier factory of the same name.
    static void add(const QString &formName, Factory factory);
    static void remove(const QString &formName);   // tests
    static bool contains(const QString &formName);
    static QStringList names();

    // Creates the form; nullptr when the name is not registered.
    static QDialog *create(const QString &formName, QWidget *parent);
    // Creates the form, shows it modally and frees it. False (nothing shown)
    // when the name is not registered.
    static bool openModal(const QString &formName, QWidget *parent);
    // Shows a form the caller created and prepared, modally (through the
    // tests' runner when one is set); the caller frees it.
    static void runModal(QDialog *form);

    // Tests: called instead of exec() with the created form (which is freed
    // afterwards); null runs exec().
    static void setModalRunner(std::function<void(QDialog *)> runner);

signals:
    void registered(const QString &formName);

private:
    FormRegistry() = default;
};

struct FormRegistrar
{
    FormRegistrar(const char *formName, FormRegistry::Factory factory)
    {
        FormRegistry::add(QString::fromLatin1(formName), std::move(factory));
    }
};

#define REGISTER_FORM(FormClass, factory) \
    static const FormRegistrar formRegistrar_##FormClass(#FormClass, factory);
