#pragma once

class QApplication;

// What every run of the program (and every test with widgets) sets up once:
// the application title, a CJK font, Qt's Chinese texts for standard buttons
// and the program's own date and time formats.
namespace AppSetup {
void configure(QApplication &app);
}
