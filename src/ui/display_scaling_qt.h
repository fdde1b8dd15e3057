#pragma once

#include "ui/platform_choice.h"

// Asks the two displays the session names how they are scaled, before Qt connects to either:
// the Wayland compositor's outputs (their scale and device pixels) and the X server's screen
// (its pixels). Nothing of a display that cannot be reached.
DisplayScaling ProbeDisplayScaling();
