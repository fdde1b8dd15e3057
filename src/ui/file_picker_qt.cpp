/*
 * Runs the dialog over the request's owner, if it has one; anything but acceptance gives no
 * choice.
 */
#include "ui/file_picker_qt.h"

#include "forms/activation_qt.h"
#include "forms/form_qt.h"
#include "ui/open_file_dialog_qt.h"

std::optional<OpenFileChoice> QtFilePicker::Pick(const OpenFileRequest& request) {
    QWidget* owner = request.owner ? forms::WidgetOf(*request.owner) : nullptr;
    // Declared before the dialog, so it is destroyed after it.
    const forms::FocusReturn focus(owner);
    OpenFileDialog dialog(owner, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}
