#include "app/appsetup.h"

#include "common/sharedroutines.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace AppSetup {

void configure(QApplication &app)
{
    // No display name: the desktop would append it to every window's caption,
    // and each caption is the form's own text.
    app.setApplicationName(QStringLiteral("Merovan进销存"));

    static QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    // A font with the Chinese characters; without one every character is a box.
    const QStringList families = QFontDatabase().families();
    for (const QString &family : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")}) {
        if (families.contains(family)) {
            QFont f(family);
            f.setPointSize(10);
            app.setFont(f);
            break;
        }
    }

    // The program's own date and time formats; the system's are left alone.
    SetLocaleFormats();
}

} // namespace AppSetup
