/*
 * Creates the application, shows the main window and runs the event loop. Any exception that
 * escapes is passed to showEscapedError, and the exit code is 0.
 */
#include "Application.h"
#include "HandlerGuard.h"
#include "UnitMain.h"
#include "platform/desktop/MessageBoxWindow.h"

int main(int argc, char** argv)
{
    app::TApplication application(argc, argv);
    application.useInstalledIcon();
    platform::showMessageBoxesAsWindows();
    try {
        app::TfrmMain frmMain;
        frmMain.show();
        application.exec();
    } catch (...) {
        app::showEscapedError(std::current_exception());
    }
    return 0;
}
