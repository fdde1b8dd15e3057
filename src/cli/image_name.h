#pragma once

#include <string_view>
#include <vector>

#include "cli/image_paths.h"

// Whether a file name found in a folder search is an image's: it ends in ".bin", any case.
bool HasImageName(std::string_view name);

// Puts a search's results in the order of their paths, compared as bytes.
void SortByPath(std::vector<ImagePath>& paths);
