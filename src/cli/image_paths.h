#pragma once

#include <string>
#include <vector>

// One file to inspect, or a place that could not be searched (or a pattern that matched
// nothing).
struct ImagePath {
    std::string path;     // UTF-8: as given, or as found in a folder
    std::string failure;  // why not, as the platform says it; empty for a file to inspect
};

// What one PATH argument names, in order. A folder is searched, with its subfolders but no
// symbolic link (or junction) to a folder, for regular files whose names end in ".bin" in
// any letter case, sorted by path as bytes. Anything else is taken as it stands, whatever its
// name, for the inspection to read or refuse. On Windows a last component holding '*' or '?'
// is matched, case-blind, against the names in its folder, as cmd.exe users expect.
std::vector<ImagePath> ExpandImagePath(const std::string& argument);
