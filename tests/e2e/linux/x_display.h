#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

inline ScreenPoint operator+(ScreenPoint a, ScreenPoint b) { return {a.x + b.x, a.y + b.y}; }

inline std::ostream& operator<<(std::ostream& out, ScreenPoint p) {
    return out << p.x << "," << p.y;
}

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    ScreenPoint TopLeft() const { return {x, y}; }
    ScreenPoint Centre() const { return {x + width / 2, y + height / 2}; }
    bool Contains(ScreenPoint p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

// A window a program shows, as the X server has it: its client window (inside whatever frame a
// window manager gave it), where that is on the screen, and its title.
struct ShownWindow {
    xcb_window_t id = 0;
    std::string title;
    ScreenRect bounds;
};

// The tests' own connection to the display they run on ($DISPLAY). Everything it reports comes
// from the X server, never from the program under test.
class XDisplay {
public:
    XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay();

    bool Connected() const { return connection_ != nullptr; }
    // Why the connection failed: xcb's error code, 0 when connected.
    int ConnectionError() const { return error_; }

    // The mapped windows that carry `pid` as their _NET_WM_PID, at any depth below the root.
    std::vector<ShownWindow> WindowsOf(pid_t pid);
    // Whether a window carries the property `name`, of any type.
    bool HasProperty(xcb_window_t window, const char* name);
    // The names in a window's _NET_WM_STATE.
    std::vector<std::string> StateOf(xcb_window_t window);
    // The windows the window manager manages (_NET_CLIENT_LIST), none without one.
    std::vector<xcb_window_t> ClientList();
    // The window the window manager names as active (_NET_ACTIVE_WINDOW), if any.
    std::optional<xcb_window_t> ActiveWindow();
    // The window that has the X server's keyboard focus, if a window has it.
    std::optional<xcb_window_t> InputFocus();
    // The size of the screen, in device pixels.
    ScreenPoint ScreenSize() const { return screenSize_; }
    // Whether an EWMH window manager has announced itself: _NET_SUPPORTING_WM_CHECK on the root
    // names a window that names itself.
    bool WindowManagerRunning();
    // Whether another client holds the pointer (a window manager in its move, say): X tells
    // only by refusing a grab of our own, which this takes and gives back at once.
    bool PointerHeldByAnother();

private:
    xcb_atom_t Atom(const char* name);
    std::string AtomName(xcb_atom_t atom);
    std::optional<std::vector<std::uint32_t>> Cardinals(xcb_window_t window, xcb_atom_t property,
                                                        xcb_atom_t type);
    std::string Title(xcb_window_t window);
    void Collect(xcb_window_t parent, pid_t pid, std::vector<ShownWindow>& found);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    ScreenPoint screenSize_;
    int error_ = 0;
};

// Real pointer and keyboard input through the XTEST extension, as a person gives it.
void MovePointer(ScreenPoint to);
void PressButton(int button);
void ReleaseButton(int button);
void ClickButton(int button);
// Two clicks as one double click, well inside any desktop's double-click time.
void DoubleClickButton(int button);
void TypeText(const std::string& text);
void PressKey(const std::string& key);
