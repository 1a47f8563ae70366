#pragma once

#include <QString>

class QWidget;

namespace app {

// The application title, which heads every box of the program: "Configurator"
// until the window has read the program's identity.
QString applicationTitle();
void setApplicationTitle(const QString& title);
// The title as the program entry finds it, before the main window exists.
void resetApplicationTitle();

// The window's message box: titled with the application title, " - " and the
// caption. Returns the button pressed.
int AppMessageBox(QWidget* owner, const QString& caption, const QString& text, unsigned flags);

} // namespace app
