#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/toolkit.h"
#include "ui/dialog.h"
#include "window/window_api.h"

// An in-memory forms backend for the windows' logic: it keeps what a real one would show
// and lets a test press and click areas as a user would.
class MemoryToolkit;

class MemoryForm final : public forms::Form {
public:
    MemoryForm(const forms::FormLayout& layout, forms::FormEvents& events, MemoryToolkit& toolkit);

    void Load() override;
    void Show() override { shown = true; }
    void Unload() override;
    bool IsLoaded() const override { return loaded_ && !destroyed_; }
    void SetLabelText(int label, const std::string& text) override;
    void AnnounceTexts() override;
    std::optional<forms::Press> ClickPress() const override { return clickPress_; }
    forms::TwipsRect Bounds() const override;
    void MoveTo(forms::TwipsPoint topLeft) override;
    std::optional<forms::TwipsPoint> PlacedAt() const override { return placedBySystem; }

    // The system shows the window at `at` instead of where the program put it, as a window
    // manager that centres new windows does. A MoveTo afterwards is the user's move.
    void PlaceElsewhere(forms::TwipsPoint at) {
        position = at;
        placedBySystem = at;
    }

    // A user's left click on the top-most area at `at`, in twips from the form's corner, made
    // `sinceShown` after the form appeared: by default long after, as a person aims at it.
    void ClickAt(forms::TwipsPoint at,
                 std::chrono::milliseconds sinceShown = std::chrono::seconds(10));
    // A screen reader's press of the button on `area`, `sinceShown` after the form appeared.
    void PressButton(int area, std::chrono::milliseconds sinceShown = std::chrono::seconds(10));
    // A user's press of `button` at `at`.
    void PressAt(forms::TwipsPoint at, forms::MouseButton button);
    // A user's drop of files from a file manager; false when the form refused it.
    bool DropFiles(const std::vector<std::string>& paths);

    std::string LabelText(int label) const { return labels_.at(label); }

    const forms::FormLayout layout;
    bool shown = false;
    int loads = 0;
    int unloads = 0;
    // What module API was asked to do to this window.
    std::vector<forms::MouseButton> drags;
    std::optional<int> opacity;
    forms::TwipsPoint position{-1, -1};  // where the system put it before load moved it
    std::optional<forms::TwipsPoint> placedBySystem;
    int labelWritesAfterUnload = 0;
    // What a screen reader was told at each announcement: every label's text, and how many
    // error boxes the program had shown by then.
    struct Announcement {
        std::map<int, std::string> labels;
        std::size_t errorBoxesBefore = 0;
    };
    std::vector<Announcement> announcements;

private:
    const forms::ImageArea* AreaAt(forms::TwipsPoint at) const;

    forms::FormEvents& events_;
    MemoryToolkit& toolkit_;
    std::map<int, std::string> labels_;
    std::optional<forms::Press> clickPress_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool destroyed_ = false;
};

struct ShownErrorBox {
    const forms::Form* owner;
    std::string caption;
    std::string text;
};

class MemoryToolkit final : public forms::Toolkit {
public:
    void EnableCommonControls() override { ++commonControlsEnabled; }
    std::unique_ptr<forms::Form> CreateForm(const forms::FormLayout& layout,
                                            forms::FormEvents& events) override;
    forms::ScreenMetrics Screen() const override { return screen; }
    forms::DoubleClickRule DoubleClick() const override { return doubleClick; }
    std::vector<forms::TwipsRect> Monitors() const override { return monitors; }
    bool PlacesWindows() const override { return placesWindows; }
    void ShowErrorBox(const forms::Form* owner, const std::string& caption,
                      const std::string& text) override;
    void ProcessPendingEvents() override;
    std::string DefaultOpenFolder() const override { return defaultOpenFolder; }
    int Run() override { return 0; }

    // Forms in the order they were created; the toolkit's owner keeps them alive.
    std::vector<MemoryForm*> forms;
    int liveForms = 0;
    int commonControlsEnabled = 0;
    bool commonControlsBeforeFirstForm = false;
    std::vector<ShownErrorBox> errorBoxes;
    // What the user does while an inspection lets pending events through; runs once.
    std::function<void()> duringPendingEvents;

    forms::ScreenMetrics screen{1024 * 15, 768 * 15, 15, 15};
    std::vector<forms::TwipsRect> monitors{{0, 0, 1024 * 15, 768 * 15}};
    std::string defaultOpenFolder = "/opt/velmora";
    bool placesWindows = true;
    forms::DoubleClickRule doubleClick{std::chrono::milliseconds(500), 4 * 15, 4 * 15};
};

// Module API over the in-memory forms: it writes down on each form what was asked of it.
class MemoryWindowApi final : public WindowApi {
public:
    void SetWindowOpacity(forms::Form& window, int percent) override;
    void BeginWindowDrag(forms::Form& window, forms::MouseButton button) override;
};

// The open-file dialog, answered from a script; records what it was asked.
class ScriptedFilePicker final : public FilePicker {
public:
    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;
    bool BlanksBelongToNames() const override { return blanksBelongToNames; }

    std::vector<std::optional<OpenFileChoice>> answers;  // taken front first
    bool blanksBelongToNames = false;                    // as on Windows
    std::vector<OpenFileRequest> requests;
};
