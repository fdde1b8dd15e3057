/*
 * Connects to a Wayland compositor as a client and injects mouse events through a virtual pointer.
 * The constructor binds the manager and a seat from the registry, then creates the pointer from
 * both; without them pointer_ stays null, and moves and button calls do nothing. MoveTo and
 * SetButton each queue one event and finish through Send, which waits for the compositor.
 */
#include "virtual_pointer.h"

#include <wayland-client.h>

#include <chrono>
#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// Event times in milliseconds, as an input device stamps them.
std::uint32_t Now() {
    // The cast keeps the low 32 bits, so the time wraps after about 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

VirtualPointer::VirtualPointer(const std::string& socket, int width, int height)
    : width_(width), height_(height) {
    display_ = wl_display_connect(socket.c_str());
    if (!display_) return;
    registry_ = wl_display_get_registry(display_);
    // Static because libwayland keeps the pointer to the listener rather than a copy.
    static const wl_registry_listener listener{&VirtualPointer::Global,
                                               &VirtualPointer::GlobalRemoved};
    wl_registry_add_listener(registry_, &listener, this);
    // Global runs during this roundtrip and fills manager_ and seat_, which are tested right
    // after.
    wl_display_roundtrip(display_);
    if (!manager_ || !seat_) return;
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
    wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer() {
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_) zwlr_virtual_pointer_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        // Sends the destroy requests still in the buffer before the connection closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
}

// The first seat offered is kept; later ones are ignored.
void VirtualPointer::Global(void* data, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t) {
    auto& self = *static_cast<VirtualPointer*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        self.manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self.seat_) {
        self.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void VirtualPointer::MoveTo(int x, int y) {
    if (!pointer_) return;
    // The position counts as a fraction of the extent: x 512 of 1024 is the middle. A negative
    // value would turn huge in the unsigned cast.
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer_, Now(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    Send();
}

void VirtualPointer::Press(Button button) { SetButton(button, true); }
void VirtualPointer::Release(Button button) { SetButton(button, false); }

void VirtualPointer::SetButton(Button button, bool down) {
    if (!pointer_) return;
    zwlr_virtual_pointer_v1_button(
        pointer_, Now(), static_cast<std::uint32_t>(button),
        down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    Send();
}

// Needs a non-null pointer_, which both callers check first.
void VirtualPointer::Send() {
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
}
