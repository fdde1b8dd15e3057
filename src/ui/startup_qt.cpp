#include <QApplication>

#include "forms/toolkit_qt.h"
#include "settings/ini_settings_store_qt.h"
#include "ui/application.h"
#include "ui/file_picker_qt.h"
#include "window/window_api_qt.h"

// Hands control to the forms runtime with the main window as the start window; the program
// ends when no window is left.
int main(int argc, char** argv) {
    // A Wayland session lets no program place its windows; XWayland, where it is there, does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication runtime(argc, argv);
    forms::QtToolkit toolkit;
    QtWindowApi windowApi;
    IniSettingsStore settings;
    QtFilePicker picker;
    Application application(toolkit, windowApi, settings, picker);
    return application.Run();
}
