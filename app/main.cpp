#include "app/application.h"
#include "app/appsetup.h"
#include "database/databasefiles.h"
#include "database/f_dm.h"
#include "app/fmain.h"
#include "app/splash.h"
#include "platform/config.h"
#include "platform/dialogs.h"
#include "platform/folderlock.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    MerovanApplication app(argc, argv);
    AppSetup::configure(app);
    // Glyphs of the toolbar where the desktop names no icon theme that has them.
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));

    // One running copy per program folder, taken before anything writes to
    // the folder and held until the program ends.
    FolderLock folderLock(ProgramFolder::path());
    if (!MerovanApplication::claimProgramFolder(folderLock))
        return 1;

    auto *splash = new Tt_flash;
    splash->show();
    splash->repaint();
    app.processEvents();

    Tt_main mainWindow;
    t_dm = new Tt_dm(&app);

    // Temporary files that a crash or a kill cut off, then a new
    // installation's database with the complete schema.
    DatabaseFiles::removeLeftoverTempFiles();
    Config::ini().removeLeftovers();
    QString error;
    if (!Tt_dm::ensureDefaultDatabase(&error))
        Dialogs::showMessage(QStringLiteral("建立数据库失败：") + error);

    delete splash;
    // Showing the main window runs its start sequence: caption, log-in, layout.
    mainWindow.show();
    return app.exec();
}
