#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/toolkit.h"

// A real toolkit with one difference: error boxes are counted instead of shown, so that a
// scripted session never waits for a user to dismiss one. Everything else is forwarded.
class ErrorRecordingToolkit final : public forms::Toolkit {
public:
    explicit ErrorRecordingToolkit(forms::Toolkit& real) : real_(real) {}

    void EnableCommonControls() override { real_.EnableCommonControls(); }
    std::unique_ptr<forms::Form> CreateForm(const forms::FormLayout& layout,
                                            forms::FormEvents& events) override {
        auto form = real_.CreateForm(layout, events);
        forms.push_back(form.get());
        return form;
    }
    forms::ScreenMetrics Screen() const override { return real_.Screen(); }
    forms::DoubleClickRule DoubleClick() const override { return real_.DoubleClick(); }
    std::vector<forms::TwipsRect> Monitors() const override { return real_.Monitors(); }
    bool PlacesWindows() const override { return real_.PlacesWindows(); }
    void ShowErrorBox(const forms::Form*, const std::string&, const std::string&) override {
        ++errorBoxes;
    }
    void ProcessPendingEvents() override { real_.ProcessPendingEvents(); }
    std::string DefaultOpenFolder() const override { return real_.DefaultOpenFolder(); }
    // Runs the session, if any, with the windows up, then the real event loop.
    int Run() override {
        if (session) session();
        return real_.Run();
    }

    // Forms in the order they were created; their owners keep them alive.
    std::vector<forms::Form*> forms;
    int errorBoxes = 0;
    std::function<void()> session;

private:
    forms::Toolkit& real_;
};
