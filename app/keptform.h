#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

// A form that can be shown again after it closed, as if it were new: a form
// its opener keeps (KeptForm) implements it next to QDialog.
class ReopenableForm
{
public:
    virtual ~ReopenableForm() = default;
    // Before each opening but the first: the form takes the caller mode set
    // for this opening and goes back to the state a new form of its kind
    // opens in (what the operator typed, chose, sorted or scrolled to in the
    // last opening goes); its opening steps run again when it is shown.
    virtual void reopen() = 0;
};

// A form opened many times from one opener (the counter's goods lookup, a
// few hundred times a day) and kept between openings: building, laying out
// and polishing a window costs more than the query it shows. The first
// opening creates the form by name (FormRegistry) under the opener; the later
// ones reopen it (ReopenableForm) and show it modally again, centred as a new
// form is. A form that is not a ReopenableForm is created and freed at every
// opening, as FormRegistry::openModal does. The keeper frees the form with
// itself.
class KeptForm
{
public:
    explicit KeptForm(const QString &formName);
    ~KeptForm();
    KeptForm(const KeptForm &) = delete;
    KeptForm &operator=(const KeptForm &) = delete;

    // Shown modally (through the tests' runner when one is set). False
    // (nothing shown) when the name is not registered.
    bool openModal(QWidget *parent);
    QDialog *form() const { return m_form; }  // null before the first opening

private:
    QString m_name;
    QPointer<QDialog> m_form;
};
