#include "app/appsetup.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppSetup::configure(app);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Merovan进销存"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
