#pragma once
#include <QDialog>
#include <functional>

class QKeyEvent;

// The plain base of nearly every form: at least 812 x 526 and as large as its
// content asks, maximised when that does not fit the screen, the size the
// operator gave it remembered; the system menu and the maximise box, centred on
// the main window, 宋体 9 pt (FormPlacement::keepFitted). The form sees
// every key before its controls (key preview): FormKeyDown runs first and Esc
// closes the form wherever the focus is.
//
// A derived form that handles keys of its own overrides FormKeyDown, calls the
// base first and sets `key` to 0 for the keys it consumed:
//     void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override
//     {
//         Tt_base_1::FormKeyDown(key, shift);
//         if (key == Qt::Key_F8) { ...; key = 0; }
//     }
// A key left non-zero goes on to the focused control.
//
// A box that receives the focus from code gets its whole text selected
// (selectOnCodeFocus, app/formkit.h), so a scan or typing replaces it.
class Tt_base_1 : public QDialog
{
    Q_OBJECT
public:
    explicit Tt_base_1(QWidget *parent = nullptr);
    ~Tt_base_1() override;

    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);

    // Client size and font of every form of this kind.
    static constexpr int ClientWidth = 812;
    static constexpr int ClientHeight = 526;
    static QFont formFont();

protected:
    // Runs work; a failure it throws is shown to the operator (after the
    // wait window is hidden) as FailureText words it: failure on the line
    // above the reason when given, "数据库正忙，<failure>，请稍后再试" when
    // another workstation kept the database busy. Gives false then.
    bool guarded(const std::function<void()> &work);
    bool guarded(const QString &failure, const std::function<void()> &work);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_previewing = false;
};
