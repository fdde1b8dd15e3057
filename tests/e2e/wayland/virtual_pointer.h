#pragma once

#include <cstdint>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// A pointer device of its own on a wlroots compositor's seat, through the wlr virtual-pointer
// protocol: what a person's mouse would do, for a headless compositor that has none. Each call
// returns once the compositor has handled it.
class VirtualPointer {
public:
    // Linux's input event codes, as a mouse reports them.
    enum class Button : std::uint32_t { Left = 0x110, Right = 0x111, Middle = 0x112 };

    // Connects to the compositor at `socket` (a path) whose outputs cover `width` x `height`.
    VirtualPointer(const std::string& socket, int width, int height);
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;
    ~VirtualPointer();

    // Connected, and the compositor offers the protocol.
    bool Ready() const { return pointer_ != nullptr; }

    void MoveTo(int x, int y);
    void Press(Button button);
    void Release(Button button);

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
    void SetButton(Button button, bool down);
    // Ends the event group and waits until the compositor has seen it.
    void Send();

    int width_;
    int height_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
};
