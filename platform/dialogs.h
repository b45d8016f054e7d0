#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message box and file dialog of the program goes through here, so that
// tests can answer a box and read what it showed (see Dialogs::Script).
namespace Dialogs {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Shown
{
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

// The caption of boxes that give none: the application's title.
QString applicationTitle();
// The caption a box over parent shows: a box given the application's title
// carries the title of the parent's window instead (the operator sees which
// window speaks), unless that window has none. Other captions stay.
QString captionOver(QWidget *parent, const QString &caption);

Answer message(QWidget *parent, const QString &text, const QString &caption,
               Icon icon = Icon::Information, Buttons buttons = Buttons::Ok);
// A plain box with the title of the parent's window (the application's title
// without one) and an OK button.
void showMessage(const QString &text, QWidget *parent = nullptr);
// Yes/No with a question icon; true for Yes.
bool askYesNo(QWidget *parent, const QString &text, const QString &caption);
// OK/Cancel with a question icon; true for OK.
bool askOkCancel(QWidget *parent, const QString &text, const QString &caption);

// File dialogs take a Qt filter ("Excel文件 (*.xls);;文本文件 (*.txt)") or one
// of label and patterns joined by "|"
// ("All files (*.mdb)|*.*"): the dialog then shows each label exactly as
// written and lists the files its patterns match ("*.*" is every file).
// An empty text when the operator cancels.
QString openFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
// defaultSuffix (without the dot) is appended to a name typed without one.
QString saveFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                 QString *selectedFilter = nullptr, const QString &defaultSuffix = QString());
QString folder(QWidget *parent, const QString &caption, const QString &start);
// The print dialog: the name of the printer the operator chose, empty when
// cancelled.
QString printer(QWidget *parent);

// The Qt filter for a filter given as above; labelsOnly tells whether the
// dialog must hide the patterns (a filter of label and patterns joined by "|").
QString qtFileFilter(const QString &filter, bool *labelsOnly = nullptr);

// While a Script lives, no dialog is shown: boxes are recorded and answered
// from the queued answers (then by the default: Yes, or OK), file dialogs take
// the queued paths (then an empty text, as when cancelled), the print dialog
// the queued printer names.
class Script
{
public:
    Script();
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    void answer(Answer a) { answers << a; }
    void choosePath(const QString &path) { paths << path; }
    // The print dialog takes the queued printer names (then an empty name, as when cancelled).
    void choosePrinter(const QString &name) { printers << name; }
    // Called for every box before the queue is read; returns true when it answered.
    std::function<bool(const Shown &, Answer *)> onMessage;

    QList<Shown> shown;
    QList<Answer> answers;
    QStringList paths;
    QStringList printers;
    QStringList fileCaptions;  // captions of the file dialogs asked for
    QStringList fileFolders;   // their start folders, in the same order
    QStringList fileFilters;   // their filters as given (empty for a folder browser)

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QString lastCaption() const { return shown.isEmpty() ? QString() : shown.last().caption; }
    QStringList texts() const;
};

} // namespace Dialogs
