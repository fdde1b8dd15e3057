/*
 * Maps platform, button and desktop name to a drag method, touching no window itself.
 */
#include "window/drag_method.h"

#include "common/desktop_names.h"

DragMethod ChooseDragMethod(bool onWayland, std::string_view currentDesktop,
                            forms::MouseButton button) {
    if (!onWayland)
        return button == forms::MouseButton::Left ? DragMethod::SystemMove
                                                  : DragMethod::FollowPointer;
    // Only Wayland gets here, so a right press on X11 GNOME still yields FollowPointer.
    if (button == forms::MouseButton::Right && NamesDesktop(currentDesktop, "GNOME"))
        return DragMethod::StayPut;
    return DragMethod::SystemMove;
}
