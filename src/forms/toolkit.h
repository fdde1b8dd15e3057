#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"

namespace forms {

struct ScreenMetrics {
    int width = 0;  // twips
    int height = 0;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
};

// When the system takes a second press for the second half of a double click: within `time`
// of the first, inside a rectangle of `width` by `height` twips centred on it.
struct DoubleClickRule {
    std::chrono::milliseconds time{500};
    int width = 4 * 15;
    int height = 4 * 15;
};

// One per program: creates forms and runs the event loop they live in.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Gives the system's dialogs their current visual style; call before the first form.
    virtual void EnableCommonControls() = 0;

    // Creates the form's window, hidden and not yet loaded. `events` must outlive the form.
    virtual std::unique_ptr<Form> CreateForm(const FormLayout& layout, FormEvents& events) = 0;

    // The primary screen's size and pixel size.
    virtual ScreenMetrics Screen() const = 0;

    // Every attached monitor, in the primary screen's coordinates.
    virtual std::vector<TwipsRect> Monitors() const = 0;

    // The system's own double-click time and distance, as the user has set them.
    virtual DoubleClickRule DoubleClick() const = 0;

    // Whether a program may place its own windows and learn where they are; a Wayland
    // session allows neither.
    virtual bool PlacesWindows() const = 0;

    // The error box: a modal message with the stop icon and one OK button, owned by `owner`
    // when it is loaded. Returns once the user has dismissed it. Texts are UTF-8.
    virtual void ShowErrorBox(const Form* owner, const std::string& caption,
                              const std::string& text) = 0;

    // Handles the events already waiting, then returns.
    virtual void ProcessPendingEvents() = 0;

    // Where the open-file dialog starts while no file has been chosen yet (UTF-8, without a
    // trailing separator): the folder that holds the program on Windows; the user's home
    // folder on Linux, where the program lives in a system folder that holds no images.
    virtual std::string DefaultOpenFolder() const = 0;

    // Delivers events until no form is left; returns the program's exit code.
    virtual int Run() = 0;
};

}  // namespace forms
