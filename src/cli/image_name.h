#pragma once

#include <string_view>

// Whether a file name found in a folder search is an image's: it ends in ".bin", any case.
bool HasImageName(std::string_view name);

// Whether the entry `a` of a folder comes before its sibling `b` when whole paths are compared
// as bytes: a folder counts as its name followed by `separator`, since every path under it
// continues so. Sorting each folder's entries by this gives the order of sorting every path of
// the tree, without holding the tree.
bool ComesFirstInPathOrder(std::string_view a, bool aIsFolder, std::string_view b, bool bIsFolder,
                           char separator);
