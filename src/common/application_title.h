#pragma once

// The program's name as people see it: the caption of its error boxes, and the application
// its settings are stored under.
inline constexpr const char* kApplicationTitle = "Velmora";
