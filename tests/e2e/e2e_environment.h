#pragma once

#include <windows.h>

#include <filesystem>

// The Velmora.exe under test, named on the test program's command line.
std::filesystem::path VelmoraExecutable();

// Removes everything the program has stored, as on a machine where it never ran.
void ForgetSettings();
