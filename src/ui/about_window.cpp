#include "ui/about_window.h"

#include "settings/setting_names.h"
#include "ui/about_form.h"
#include "window/window_position.h"

namespace {

constexpr int kOpacityPercent = 80;
constexpr PositionKeys kPositionKeys{setting_names::kAboutLeft, setting_names::kAboutTop};

}  // namespace

AboutWindow::AboutWindow(forms::Toolkit& toolkit, SettingsStore& settings)
    : toolkit_(toolkit), settings_(settings), form_(toolkit.CreateForm(about_form::Spec(), *this)) {}

AboutWindow::~AboutWindow() = default;

void AboutWindow::Start() {
    form_->Load();
    form_->Show();
}

void AboutWindow::OnLoad() {
    form_->SetOpacity(kOpacityPercent);
    RestoreWindowPosition(*form_, toolkit_, settings_, kPositionKeys);
}

void AboutWindow::OnUnload() { SaveWindowPosition(*form_, toolkit_, settings_, kPositionKeys); }

void AboutWindow::OnClick(int area) {
    if (area == about_form::kCloseArea) form_->Unload();
}

void AboutWindow::OnMouseDown(int area, forms::MouseButton) {
    if (area == about_form::kImage1) form_->BeginSystemMove();
}
