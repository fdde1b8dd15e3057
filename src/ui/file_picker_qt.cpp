#include "ui/file_picker_qt.h"

#include "forms/activation_qt.h"
#include "forms/doubled_click_guard_qt.h"
#include "forms/form_qt.h"
#include "ui/open_file_dialog_qt.h"

std::optional<OpenFileChoice> QtFilePicker::Pick(const OpenFileRequest& request) {
    QWidget* owner = request.owner ? forms::WidgetOf(*request.owner) : nullptr;
    const forms::FocusReturn focus(owner);
    OpenFileDialog dialog(owner, request);
    // Orca clicks twice where it takes its first click for lost, and a person may double-click
    // Open: the second click would land in the dialog, and take its focus from the name box.
    const std::optional<forms::Press> opening =
        request.owner ? request.owner->ClickPress() : std::nullopt;
    std::optional<forms::DoubledClickGuard> guard;
    if (opening) guard.emplace(dialog, opening->onScreen);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}
