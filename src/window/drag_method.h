#pragma once

#include <string_view>

#include "forms/form.h"

// How a drag of a window with one button is carried out on the Linux program's platforms.
enum class DragMethod {
    // The window manager's or compositor's own move, which ends at that button's release.
    SystemMove,
    // The program moves the window with the pointer until the button is released.
    FollowPointer,
    // Nothing can move the window with this button and stop at its release: it stays.
    StayPut,
};

// On X11 a window manager's move follows the left button only: begun with another one it goes
// on after the release, until a click that it swallows; the program follows the pointer for
// those. A Wayland compositor's move is the only way a window moves there, and most end it at
// any button's release; mutter (GNOME, `currentDesktop` as XDG_CURRENT_DESKTOP names it) ends
// it only at the left button's and at its resize button's (the middle one unless the user moved
// it to the right), so the right button would leave the window following the pointer.
DragMethod ChooseDragMethod(bool onWayland, std::string_view currentDesktop,
                            forms::MouseButton button);
