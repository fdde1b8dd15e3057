#include "ui/about_window.h"

#include "forms/double_click.h"
#include "settings/setting_names.h"
#include "ui/about_form.h"
#include "ui/window_opacities.h"

namespace {

constexpr SkinnedWindow::Behaviour kBehaviour{kAboutWindowOpacity,
                                              {setting_names::kAboutLeft, setting_names::kAboutTop},
                                              about_form::kImage1};

}  // namespace

AboutWindow::AboutWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                         std::optional<forms::TwipsPoint> closedAt)
    : SkinnedWindow(toolkit, windowApi, settings, kBehaviour), closedAt_(closedAt) {
    Create(about_form::Layout());
}

void AboutWindow::OnClick(int area) {
    if (area != about_form::kCloseArea) return;
    // Close sits where the main window's close mark was: the second half of a double click
    // there, or a screen reader's click made twice, would end the program unasked. A reader's
    // own press of the button is asked for and taken.
    const std::optional<forms::Press> press = form_->ClickPress();
    if (closedAt_ && press && !press->byScreenReader &&
        forms::CompletesDoubleClick(*closedAt_, *press, toolkit_.DoubleClick()))
        return;
    form_->Unload();
}
