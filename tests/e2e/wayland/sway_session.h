#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "screenshot.h"
#include "temp_folder.h"

// A point on the compositor's screen, in its pixels.
struct SwayPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SwayPoint&) const = default;
};

inline SwayPoint operator+(SwayPoint a, SwayPoint b) { return {a.x + b.x, a.y + b.y}; }

inline std::ostream& operator<<(std::ostream& out, SwayPoint p) { return out << p.x << "," << p.y; }

struct SwayRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SwayPoint TopLeft() const { return {x, y}; }
};

// A window a program shows, as the compositor has it.
struct SwayWindow {
    std::string title;
    SwayRect bounds;    // the window's own picture, without anything the compositor draws round it
    std::string shell;  // how it reached the compositor: "xdg_shell", or "xwayland" through X11
};

// A headless sway of its own with one output, started as an unprivileged user (sway refuses to
// run as root) in a runtime folder of its own; its clients reach it by the socket's path. With
// `xwayland`, its XWayland runs from the start: sway takes the first free X display for it, so
// that session belongs in namespaces of its own (tests/e2e/in_private_x11.sh). It ends with the
// session.
class SwaySession {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    // Whom sway runs as when the tests run as root: nobody, which every Debian system has.
    static constexpr uid_t kUnprivileged = 65534;

    explicit SwaySession(bool xwayland);
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;
    ~SwaySession();

    // Started, and answering on its IPC socket; otherwise what went wrong.
    bool Running() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The path of the Wayland socket, to hand to a client as WAYLAND_DISPLAY.
    std::string Socket() const { return socket_.string(); }
    // Its XWayland's display, to hand to a client as DISPLAY; empty without one.
    const std::string& X11Display() const { return x11Display_; }

    // What a program of this session gets from it: the variables sway sets for the programs
    // it starts (read from one it started), with XDG_SESSION_DESKTOP as a display manager sets
    // it from the installed session file that starts sway. Empty when it could not be read.
    const std::map<std::string, std::string>& SessionEnvironment() const { return session_; }

    // Runs a sway command (as swaymsg takes it); true when sway carried it out.
    bool Command(const std::string& command);
    // The windows the process `pid` shows now.
    std::vector<SwayWindow> WindowsOf(pid_t pid);
    // The whole output; nothing when grim failed.
    std::optional<Screenshot> TakeScreenshot();
    // The whole output as a PNG file, for a person to look at.
    bool SaveScreenshot(const std::filesystem::path& file);

private:
    std::optional<nlohmann::json> Ask(const std::string& type, const std::string& payload = {});
    // Reads what sway sets for its programs into session_; false when it could not.
    bool ReadSessionEnvironment();

    TempFolder folder_;
    std::filesystem::path runtime_;
    std::filesystem::path socket_;
    std::filesystem::path ipc_;
    std::string x11Display_;
    std::map<std::string, std::string> session_;
    std::unique_ptr<ChildProcess> sway_;
    std::string error_;
};
