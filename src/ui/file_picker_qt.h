#pragma once

#include "ui/file_picker.h"

// The open-file dialog on Qt: Qt's own file dialog (not the desktop's, whose filters cannot
// be told how Windows matches names), with the request's filter, folder and title.
class QtFilePicker final : public FilePicker {
public:
    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;
};
