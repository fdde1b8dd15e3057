#pragma once

// While it lives, around the start of the forms runtime: when no platform can be reached (no
// display, or none that lets the program in), the program says so and ends with status 1,
// instead of Qt's abort. Qt's own messages still show as they would.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
    ~PlatformStartGuard();
};
