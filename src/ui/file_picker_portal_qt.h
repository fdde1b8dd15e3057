#pragma once

#include <QDBusConnection>
#include <chrono>
#include <optional>

#include "ui/file_picker.h"

// The desktop's own file chooser, asked through the XDG desktop portal
// (org.freedesktop.portal.FileChooser on the session bus) as every program of the desktop asks
// it, and inside a sandbox the only way to the user's files. It is called directly, not
// through Qt's portal theme, which carries the folder and the chosen file as text and so loses
// names that are not UTF-8: the folder goes as its bytes, and the chosen file comes back as
// the bytes of its URL. Where no portal answers on the bus, its call fails, it does not answer
// within `answerWait` or it goes away while its chooser is up, `fallback`, the program's own
// dialog, is shown instead: never an Open that does nothing. A portal that did not answer in
// time is not asked again in this run. A portal that is not running yet is started by the bus
// at the first call, which on a cold or busy machine takes far longer than a running portal's
// answer: that first call may wait `kStartWait`, the bus's own limit on a start.
class PortalFilePicker final : public FilePicker {
public:
    static constexpr std::chrono::milliseconds kAnswerWait{5000};
    static constexpr std::chrono::milliseconds kStartWait{25000};

    // `bus`: the session bus unless another is given; it is reached at the first Open.
    explicit PortalFilePicker(FilePicker& fallback, std::optional<QDBusConnection> bus = {},
                              std::chrono::milliseconds answerWait = kAnswerWait);

    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;
    bool BlanksBelongToNames() const override { return true; }

    // How an ask of the portal ended: a file chosen, the chooser cancelled or closed, or no
    // portal to be had.
    enum class Outcome { Chosen, Cancelled, NoPortal };

private:
    Outcome AskPortal(const OpenFileRequest& request, std::optional<OpenFileChoice>& choice);

    FilePicker& fallback_;
    std::optional<QDBusConnection> bus_;
    std::chrono::milliseconds answerWait_;
    bool portalSilent_ = false;
    unsigned requests_ = 0;
};
