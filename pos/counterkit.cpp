/*
 * Small wiring helpers for the counter forms, each connecting a widget's signal or key events to a
 * lambda that captures the widgets by pointer. openOnClick, connectCodeBox, rememberChecked and
 * connectSlipKinds set up behaviour once when a form is built. showSlipKinds sets the pair of
 * slip-kind radio buttons from stored flags and writes the result back to the ini file.
 */
#include "pos/counterkit.h"

#include "stock/storepicker.h"

#include "app/formkit.h"
#include "app/formregistry.h"
#include "documents/voucher.h"
#include "platform/config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace CounterKit {

void openOnClick(QAbstractButton *button, QWidget *parent, const QString &form, int *mode, int value)
{
    QObject::connect(button, &QAbstractButton::clicked, parent, [parent, form, mode, value] {
        // The mode is written before the form opens, so the form can read it while it is shown.
        if (mode)
            *mode = value;
        FormRegistry::openModal(form, parent);
    });
}

void connectCodeBox(QLineEdit *box, QComboBox *modes, std::function<void()> search,
                    std::function<bool()> slipHasLines, QWidget *settle)
{
    box->installEventFilter(new KeyPressHandler(box, [=](QKeyEvent *e) {
        // Enter is always swallowed: with text it searches, with an empty box and lines on the
        // slip it moves focus to settle, otherwise nothing happens.
        if (isEnterKey(e->key())) {
            if (!box->text().trimmed().isEmpty())
                search();
            else if (slipHasLines())
                settle->setFocus();
            return true;
        }
        // The goods-number lookup takes digits only.
        return modes->currentIndex() == int(StorePicker::GoodsLookup::GoodsKey) && isTypedCharacter(e) && holdsNonDigit(e->text());
    }));
}

void rememberChecked(QWidget *form, QCheckBox *box, const QString &section, const QString &key)
{
    QObject::connect(box, &QCheckBox::clicked, form,
                     [form, box, section, key] { Config::rememberBool(section, key, box->isChecked(), form); });
}

void connectSlipKinds(QWidget *form, const SlipKinds &kinds)
{
    auto choose = [form, kinds](QRadioButton *chosen, QRadioButton *other) {
        QObject::connect(chosen, &QRadioButton::clicked, form, [form, kinds, chosen, other] {
            // Both buttons are set explicitly, so the pair stays exclusive whether or not they
            // share a button group.
            chosen->setChecked(true);
            other->setChecked(false);
            Config::ini().writeBool(kinds.section, kinds.posKey, kinds.pos->isChecked());
            // The pos key is written directly; only the dot key goes through rememberBool with the
            // form.
            Config::rememberBool(kinds.section, kinds.dotKey, kinds.dot->isChecked(), form);
        });
    };
    choose(kinds.pos, kinds.dot);
    choose(kinds.dot, kinds.pos);
}

void showSlipKinds(const SlipKinds &kinds, bool posSet, bool dotSet)
{
    // With neither flag stored the buttons and the ini file are left untouched.
    if (!posSet && !dotSet)
        return;
    // Pos wins when both are set: posSet true checks pos and unchecks dot, while posSet false with
    // dotSet true checks dot.
    kinds.pos->setChecked(posSet);
    kinds.dot->setChecked(!posSet);
    IniFile ini = Config::ini();
    ini.writeBool(kinds.section, kinds.posKey, kinds.pos->isChecked());
    ini.writeBool(kinds.section, kinds.dotKey, kinds.dot->isChecked());
}

void printThroughTemplate(QWidget *parent, int bseqid, const QString &name)
{
    Voucher::print(parent, bseqid, name);
}

} // namespace CounterKit
