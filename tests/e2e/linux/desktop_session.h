#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "suite_main.h"

// What the suite was started with: the window manager it runs under ("none" for a bare X
// server); the program it tests is VelmoraExecutable.
std::string WindowManagerName();
// The FUSE stand-in for a share that never answers (bench/slow_fs.c); empty when not built.
std::string SlowFsExecutable();

// The screen scaling the program is started with: the environment Qt reads it from (empty at
// scale 1) and the device pixels per logical pixel it gives.
struct ScreenScaling {
    std::map<std::string, std::string> environment;
    double factor = 1;
};
ScreenScaling Scaling();
