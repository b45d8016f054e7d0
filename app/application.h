#pragma once
#include <QApplication>

class FolderLock;

// The program's application object. An error that a form's handler lets
// escape (a failed statement, a refused write) ends up here instead of ending
// the program: it is shown in one error box and the window stays usable.
class MerovanApplication : public QApplication
{
    Q_OBJECT
public:
    MerovanApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The box of an escaped error: its text, the application's title, the
    // error icon and an OK button.
    static void showError(const std::exception &error);

    // Takes the program folder's lock before anything writes to the folder.
    // False after telling the operator, in one box, which folder it is and
    // what to do, when another running copy holds it or it cannot be locked;
    // the program then ends. The lock lasts as long as the object.
    static bool claimProgramFolder(FolderLock &lock);
};
