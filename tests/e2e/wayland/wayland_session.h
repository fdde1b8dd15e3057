#pragma once

#include "suite_main.h"

class SwaySession;

// What the suite runs with: the compositor it started; the program it tests and where it
// leaves its screenshots for a person to look at are VelmoraExecutable and ScreenshotFolder.
SwaySession& Compositor();
