#pragma once

#include <filesystem>
#include <string>

// What the suite was started with: the window manager it runs under ("none" for a bare X
// server) and the program it tests.
std::string WindowManagerName();
std::filesystem::path VelmoraExecutable();
