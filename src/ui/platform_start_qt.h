#pragma once

// While it lives, around the start of the forms runtime: when no platform can be reached (no
// display, or none that lets the program in), the program says so in its own line and ends
// with status 1, instead of Qt's abort and its advice to reinstall; when the first platform
// fails and one behind it comes up, what Qt said of the failed ones is not shown. Anything
// else Qt says meanwhile shows as it would, once the runtime has started.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
    ~PlatformStartGuard();
};
