#pragma once

#include <functional>
#include <string>
#include <vector>

#include "inspection/inspection_host.h"

// Records what an inspection asks of the user interface.
class RecordingHost final : public InspectionHost {
public:
    void ShowError(const std::string& description) override { errors.push_back(description); }
    void ProcessPendingEvents() override {
        ++pendingEventPasses;
        if (onPendingEvents) onPendingEvents();
    }

    std::vector<std::string> errors;
    int pendingEventPasses = 0;
    // Runs inside the pending-events pass: what another command would do at that moment.
    std::function<void()> onPendingEvents;
};
