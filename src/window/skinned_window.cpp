#include "window/skinned_window.h"

SkinnedWindow::SkinnedWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                             Behaviour behaviour)
    : toolkit_(toolkit), settings_(settings), windowApi_(windowApi), behaviour_(behaviour) {}

SkinnedWindow::~SkinnedWindow() = default;

void SkinnedWindow::Create(const forms::FormLayout& layout) {
    form_ = toolkit_.CreateForm(layout, *this);
}

void SkinnedWindow::Start() {
    form_->Load();
    form_->Show();
}

void SkinnedWindow::OnLoad() {
    windowApi_.SetWindowOpacity(*form_, behaviour_.opacityPercent);
    RestoreWindowPosition(*form_, toolkit_, settings_, behaviour_.positionKeys);
}

void SkinnedWindow::OnUnload() {
    SaveWindowPosition(*form_, toolkit_, settings_, behaviour_.positionKeys);
}

void SkinnedWindow::OnMouseDown(int area, forms::MouseButton button) {
    // Any button, with any modifier; where the press landed does not matter. The move ends
    // when the button that began it is released.
    if (area == behaviour_.dragSurface) windowApi_.BeginWindowDrag(*form_, button);
}
