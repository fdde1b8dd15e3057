#pragma once

#include <filesystem>
#include <map>
#include <string>

// What the suite was started with: the window manager it runs under ("none" for a bare X
// server) and the program it tests.
std::string WindowManagerName();
std::filesystem::path VelmoraExecutable();
// The FUSE stand-in for a share that never answers (bench/slow_fs.c); empty when not built.
std::string SlowFsExecutable();

// The screen scaling the program is started with: the environment Qt reads it from (empty at
// scale 1) and the device pixels per logical pixel it gives.
struct ScreenScaling {
    std::map<std::string, std::string> environment;
    double factor = 1;
};
ScreenScaling Scaling();
