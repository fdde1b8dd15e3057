#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "forms/toolkit_qt.h"
#include "forms/wayland_window_qt.h"
#include "settings/ini_settings_store_qt.h"
#include "ui/application.h"
#include "ui/file_picker_portal_qt.h"
#include "ui/file_picker_qt.h"
#include "ui/platform_choice.h"
#include "ui/platform_start_qt.h"
#include "window/window_api_qt.h"

namespace {

// Before the runtime starts: it reads the platforms from the environment as it starts.
void ChoosePlatform() {
    const std::optional<std::string> platforms =
        ChoosePlatforms({qEnvironmentVariable("QT_QPA_PLATFORM").toStdString(),
                         qEnvironmentVariable("WAYLAND_DISPLAY").toStdString(),
                         qEnvironmentVariable("DISPLAY").toStdString(),
                         qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString()});
    if (platforms) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platforms));
}

// VELMORA_FILE_DIALOG=own asks for the program's own Open dialog, wherever a portal offers the
// desktop's chooser. Nothing else decides: not the desktop, the Qt theme or a sandbox.
bool OwnDialogWanted() { return qEnvironmentVariable("VELMORA_FILE_DIALOG") == u"own"; }

}  // namespace

// Hands control to the forms runtime with the main window as the start window; the program
// ends when no window is left.
int main(int argc, char** argv) {
    ChoosePlatform();

    std::optional<PlatformStartGuard> starting(std::in_place);
    QApplication runtime(argc, argv);
    starting.reset();
    forms::QtToolkit toolkit;
    QtWindowApi windowApi;
    IniSettingsStore settings;
    QtFilePicker ownDialog;
    PortalFilePicker desktopChooser(ownDialog);
    FilePicker& picker = OwnDialogWanted() ? static_cast<FilePicker&>(ownDialog) : desktopChooser;
    Application application(toolkit, windowApi, settings, picker);
    const int status = application.Run();

    // Qt's Wayland client can hang as it closes its connection: its event thread may quit
    // holding a read that the main thread prepared, and its frame thread then waits for that
    // read for ever (on a busy machine, most times). By now every window has unloaded and every
    // setting was written as it was saved, so the process ends here, and the system closes the
    // connection.
    if (forms::OnWayland()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
