#pragma once

#include "ui/file_picker.h"

// The open-file dialog on Qt: the program's own (OpenFileDialog), with the request's filter,
// folder and title. Not the desktop's, whose filters cannot be told how Windows matches names
// and which hands back text where a Linux name is bytes.
class QtFilePicker final : public FilePicker {
public:
    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;
    bool BlanksBelongToNames() const override { return true; }
};
