#pragma once

#include <windows.h>

#include "forms/form.h"

// Moves `window` by the pointer's distance from the current press of `button`, until that
// button is released or the window loses the mouse capture; returns when the move is over.
// For the buttons other than the left: the system's move loop, started from any other press,
// behaves as a keyboard move and goes on after the release, until the next click.
void FollowPointerWhileHeld(HWND window, forms::MouseButton button);
