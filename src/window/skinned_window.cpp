#include "window/skinned_window.h"

SkinnedWindow::SkinnedWindow(forms::Toolkit& toolkit, SettingsStore& settings, Behaviour behaviour)
    : toolkit_(toolkit), settings_(settings), behaviour_(behaviour) {}

SkinnedWindow::~SkinnedWindow() = default;

void SkinnedWindow::Create(const forms::FormLayout& layout) {
    form_ = toolkit_.CreateForm(layout, *this);
}

void SkinnedWindow::Start() {
    form_->Load();
    form_->Show();
}

void SkinnedWindow::OnLoad() {
    form_->SetOpacity(behaviour_.opacityPercent);
    RestoreWindowPosition(*form_, toolkit_, settings_, behaviour_.positionKeys);
}

void SkinnedWindow::OnUnload() {
    SaveWindowPosition(*form_, toolkit_, settings_, behaviour_.positionKeys);
}

void SkinnedWindow::OnMouseDown(int area, forms::MouseButton) {
    // Any button, with any modifier; where the press landed does not matter.
    if (area == behaviour_.dragSurface) form_->BeginSystemMove();
}
