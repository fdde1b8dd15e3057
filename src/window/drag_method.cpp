/*
 * Picks the drag method from the platform and the button; the desktop names are searched only for
 * a right button on Wayland.
 */
#include "window/drag_method.h"

namespace {

bool RunsOnMutter(std::string_view desktops) {
    while (!desktops.empty()) {
        const std::size_t colon = desktops.find(':');
        const std::string_view name = desktops.substr(0, colon);
        // A whole name in exact case: "ubuntu:GNOME" matches at its second name, "gnome" does not.
        if (name == "GNOME") return true;
        if (colon == std::string_view::npos) break;
        desktops.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

DragMethod ChooseDragMethod(bool onWayland, std::string_view currentDesktop,
                            forms::MouseButton button) {
    if (!onWayland)
        return button == forms::MouseButton::Left ? DragMethod::SystemMove
                                                  : DragMethod::FollowPointer;
    if (button == forms::MouseButton::Right && RunsOnMutter(currentDesktop))
        return DragMethod::StayPut;
    return DragMethod::SystemMove;
}
