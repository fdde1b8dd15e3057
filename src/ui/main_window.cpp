#include "ui/main_window.h"

#include "common/application_title.h"
#include "inspection/field_display.h"
#include "inspection/inspect_firmware_image.h"
#include "settings/setting_names.h"
#include "ui/main_form.h"
#include "ui/window_opacities.h"

namespace {

constexpr SkinnedWindow::Behaviour kBehaviour{
    kMainWindowOpacity, {setting_names::kMainLeft, setting_names::kMainTop}, main_form::kImage1};

}  // namespace

// The user interface one Open command's inspection talks to. Once the window is gone, or a
// newer Open has taken over, there is nobody left to tell about this one's failure.
class MainWindow::OpenHost final : public InspectionHost {
public:
    OpenHost(MainWindow& window, unsigned open) : window_(window), open_(open) {}

    bool Current() const { return window_.form_->IsLoaded() && window_.openCount_ == open_; }

    void ShowError(const std::string& description) override {
        if (Current())
            window_.toolkit_.ShowErrorBox(window_.form_.get(), kApplicationTitle, description);
    }
    void ProcessPendingEvents() override { window_.toolkit_.ProcessPendingEvents(); }

private:
    MainWindow& window_;
    unsigned open_;
};

MainWindow::MainWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                       FilePicker& picker, ShowAbout showAbout)
    : SkinnedWindow(toolkit, windowApi, settings, kBehaviour),
      picker_(picker),
      showAbout_(std::move(showAbout)) {
    // Before the window exists, so that the dialogs it opens get the current visual style.
    toolkit_.EnableCommonControls();
    Create(main_form::Layout());
}

void MainWindow::OnClick(int area) {
    switch (area) {
        case main_form::kCloseArea:
            return CloseCommand();
        case main_form::kOpenArea:
            return OpenCommand();
        default:
            return;
    }
}

void MainWindow::OnFilesDropped(const std::vector<std::string>& paths) {
    // Several files at once: the first is the one the user meant.
    if (!paths.empty()) OpenDroppedFile(paths.front());
}

void MainWindow::OpenCommand() {
    OpenImage(ShowOpenFileDialog(picker_, settings_, toolkit_.DefaultOpenFolder(), *form_, ""));
}

void MainWindow::OpenDroppedFile(const std::string& droppedPath) {
    OpenImage(TakeDroppedFile(settings_, droppedPath));
}

void MainWindow::OpenImage(const std::optional<OpenFileChoice>& choice) {
    // A path of blanks alone trims to nothing: there is nothing to open.
    if (!choice || choice->path.empty()) return;

    OpenHost host(*this, ++openCount_);
    // The name is in place before the inspection, so it shows while an error box is up.
    form_->SetLabelText(main_form::kLabel1, DisplayNameText(choice->fileTitle));
    const FirmwareInfo info = InspectFirmwareImage(choice->path, host);
    if (!host.Current()) return;
    form_->SetLabelText(main_form::kInfo, DisplayReportText(info));
    // Once, with both labels as they now stand and any error box gone: a reader hears the new
    // name with the texts that go with it, and hears an Open that changed nothing too.
    form_->AnnounceTexts();
}

void MainWindow::CloseCommand() {
    const std::optional<forms::Press> press = form_->ClickPress();
    showAbout_(press ? std::optional(press->onScreen) : std::nullopt);
    form_->Unload();
}
