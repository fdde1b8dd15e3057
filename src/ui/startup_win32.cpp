#include <windows.h>

#include "forms/toolkit_win32.h"
#include "settings/registry_settings_store_win32.h"
#include "ui/application.h"
#include "ui/file_picker_win32.h"
#include "window/window_api_win32.h"

// Hands control to the forms runtime with the main window as the start window; the program
// ends when no window is left.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    forms::Win32Toolkit toolkit(instance);
    Win32WindowApi windowApi;
    RegistrySettingsStore settings;
    Win32FilePicker picker(instance, toolkit);
    Application application(toolkit, windowApi, settings, picker);
    return application.Run();
}
