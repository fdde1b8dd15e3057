/*
 * Gives the skinned window base the About window's own position keys and drag area, creates the
 * form from its layout, and unloads it when the close area is clicked.
 */
#include "ui/about_window.h"

#include "settings/setting_names.h"
#include "ui/about_form.h"

namespace {

constexpr SkinnedWindow::Behaviour kBehaviour{
    80, {setting_names::kAboutLeft, setting_names::kAboutTop}, about_form::kImage1};

}  // namespace

AboutWindow::AboutWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings)
    : SkinnedWindow(toolkit, windowApi, settings, kBehaviour) {
    Create(about_form::Layout());
}

void AboutWindow::OnClick(int area) {
    if (area == about_form::kCloseArea) form_->Unload();
}
