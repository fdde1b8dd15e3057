#include "ui/application.h"

Application::Application(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                         FilePicker& picker)
    : toolkit_(toolkit), windowApi_(windowApi), settings_(settings), picker_(picker) {}

int Application::Run() {
    main_ = std::make_unique<MainWindow>(
        toolkit_, windowApi_, settings_, picker_,
        [this](std::optional<forms::TwipsPoint> closedAt) { ShowAbout(closedAt); });
    main_->Start();
    return toolkit_.Run();
}

void Application::ShowAbout(std::optional<forms::TwipsPoint> closedAt) {
    // Shown once per run: the main window's Close command is its only way in.
    if (about_) return;
    about_ = std::make_unique<AboutWindow>(toolkit_, windowApi_, settings_, closedAt);
    about_->Start();
}
