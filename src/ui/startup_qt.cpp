#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/desktop_names.h"
#include "forms/toolkit_qt.h"
#include "forms/wayland_window_qt.h"
#include "settings/ini_settings_store_qt.h"
#include "ui/application.h"
#include "ui/display_scaling_qt.h"
#include "ui/file_picker_portal_qt.h"
#include "ui/file_picker_qt.h"
#include "ui/platform_choice.h"
#include "ui/platform_start_qt.h"
#include "window/window_api_qt.h"

namespace {

// The installed session file a display manager started this session from: the first of the
// data folders' wayland-sessions and xsessions that holds it, as the display manager looks.
std::string SessionFileDesktopNames(const DisplayEnvironment& environment) {
    const std::optional<std::string> name = SessionFileName(environment);
    if (!name) return {};
    QString dataFolders = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataFolders.isEmpty()) dataFolders = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : dataFolders.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const char* kind : {"wayland-sessions", "xsessions"}) {
            const QFileInfo found(folder + QLatin1Char('/') + QLatin1String(kind) +
                                  QLatin1Char('/') + QString::fromStdString(*name));
            // A regular file only: a reader of anything else could wait for ever.
            QFile file(found.filePath());
            if (!found.isFile() || !file.open(QIODevice::ReadOnly)) continue;
            // A session file is a few lines; anything larger is none.
            const QByteArray text = file.read(64 * 1024);
            return std::string(DesktopNamesOfSessionFile(text.toStdString()));
        }
    }
    return {};
}

// Before the runtime starts: it reads the platforms from the environment as it starts.
void ChoosePlatform() {
    DisplayEnvironment environment;
    for (const char* name : kDisplayVariables)
        if (qEnvironmentVariableIsSet(name))
            environment.variables[name] = qEnvironmentVariable(name).toStdString();
    if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP"))
        environment.sessionFileDesktopNames = SessionFileDesktopNames(environment);
    if (NeedsScaling(environment)) environment.scaling = ProbeDisplayScaling();
    const std::optional<std::string> platforms = ChoosePlatforms(environment);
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

    // Ended by the session's signal, once every window has stored its place: the program ends
    // by that signal, as it would have without a handler, so that a shell or session manager
    // learns why.
    if (const int signal = toolkit.EndingSignal()) {
        std::fflush(nullptr);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }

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
