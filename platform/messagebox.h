#pragma once
#include "platform/dialogs.h"

class QFont;
class QMessageBox;

// The message box behind Dialogs::message, for callers that need the widget
// itself (tests measure it).
namespace Dialogs {

// The box message() shows, not yet shown: at least as wide as its title bar
// needs for the caption (titleBarWidth); a caption too wide for the screen
// is shortened with "…".
QMessageBox *createMessageBox(QWidget *parent, const QString &text, const QString &caption, Icon icon,
                              Buttons buttons);
// The width a title bar needs to show the caption whole in a window of this font.
int titleBarWidth(const QString &caption, const QFont &font);

} // namespace Dialogs
