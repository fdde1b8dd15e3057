#pragma once

#include <string>

// What an inspection needs of the user interface, and all it knows of it.
class InspectionHost {
public:
    // Shows `description` (UTF-8) in the program's error box and returns once the user
    // has dismissed it.
    virtual void ShowError(const std::string& description) = 0;

    // Lets the user interface handle the events already waiting, such as a repaint where
    // the open-file dialog covered the window. Other commands may run inside this call.
    virtual void ProcessPendingEvents() = 0;

protected:
    ~InspectionHost() = default;
};
